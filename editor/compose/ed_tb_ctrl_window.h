#pragma once
// CEdTBCtrl: a flat one-button tool bar that stands over a classic button of the header bar. Its
// one action carries the command id; a marked button shows its second picture. A right-button
// press on it goes to the header bar as a screen point: on the address fields' buttons it opens
// that field's picker in replace mode.

#include <QIcon>
#include <QPoint>
#include <QToolBar>

#include <functional>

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

    // Where a right-button press goes, in screen coordinates (the header bar's handler).
    using RightButtonHandler = std::function<void(CEdTBCtrl& control, QPoint screenPoint)>;
    void SetRightButtonHandler(RightButtonHandler handler) { rightButton_ = std::move(handler); }

    // WM_RBUTTONDOWN: the point of the control turned into screen coordinates and handed on.
    void OnRButtonDown(QPoint point);

signals:
    void CommandChosen(int command);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* button_ = nullptr;
    int command_ = 0;
    bool marked_ = false;
    QIcon normal_;
    QIcon markedIcon_;
    RightButtonHandler rightButton_;
};
