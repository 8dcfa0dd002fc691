#pragma once
// CEdTBCtrl: a flat one-button tool bar that stands over a classic button of the header bar. Its
// one action carries the command id; a marked button shows its second picture.

#include <QIcon>
#include <QToolBar>

class QAction;

class CEdTBCtrl : public QToolBar {
    Q_OBJECT
public:
    // id: the tool bar's control id (its object name); command: the id its button sends.
    CEdTBCtrl(int id, int command, const QString& caption, const QIcon& normal, const QIcon& marked, QWidget* parent);

    QAction* Button() const { return button_; }
    int Command() const { return command_; }
    bool IsMarked() const { return marked_; }
    // The picture switched; nothing when it is already so.
    void SetMarked(bool marked);
    void SetCaption(const QString& caption);

signals:
    void CommandChosen(int command);

private:
    QAction* button_ = nullptr;
    int command_ = 0;
    bool marked_ = false;
    QIcon normal_;
    QIcon markedIcon_;
};
