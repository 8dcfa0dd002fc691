#pragma once
// CNewByThisDialog: asks for the folder whose settings for new messages a new message, a reply
// or a reply to all takes.

#include <QDialog>

class QLineEdit;

class CNewByThisDialog : public QDialog {
public:
    static constexpr int TemplateId = 251;
    static constexpr int FolderId = 876;
    static constexpr int HelpId = 9;
    static constexpr int MaxFolderChars = 300;

    // commandId: the command that opened the dialog, for its help topic.
    explicit CNewByThisDialog(int commandId = 0, QWidget* parent = nullptr);

    // The title says which kind of message is made: a reply, a reply to all, else a new one.
    bool m_reply = false;
    bool m_replyAll = false;
    // The folder path shown first and, after OK, the one chosen.
    QString m_folder;

    // IDOK or IDCANCEL.
    int DoModal();

private:
    QLineEdit* folder_ = nullptr;
};
