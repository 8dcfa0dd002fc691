#pragma once
// The header fields the reading view shows in its custom header mode: one name per line in the
// edit, picked from the list of common fields or typed.

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPlainTextEdit;

class CHeaderCustomViewDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 214;
    static constexpr int kNamesEditId = 632;
    static constexpr int kFieldListId = 633;
    static constexpr int kHelpId = 9;
    static constexpr int kHelpContext = 99248;
    static constexpr int kMaxNames = 50;
    // A longer text is refused on OK.
    static constexpr qsizetype kMaxTextChars = 4000;

    explicit CHeaderCustomViewDialog(QWidget* parent = nullptr);
    // Fills the list and the edit from names and gives the edit the focus (also run by DoModal).
    void OnInitDialog();
    // IDOK with names read back, or IDCANCEL.
    int DoModal();
    // The list's selected field goes in at the edit's caret; a beep without one.
    void OnSelectField();
    // OK's check and read-back; false (after a beep, the whole text selected) keeps the dialog open.
    bool TakeNames();

    // In and out: at most kMaxNames header names ("Subject:").
    QStringList names;

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* edit_ = nullptr;
    QListWidget* fields_ = nullptr;
};
