#pragma once
// The log-on prompt: a small modal dialog that asks for a user name and a password when a job
// must log on and the stored pair is incomplete, and for the dial-up and SMTP authentication
// pairs. What the user types is never logged or stored here; the receive-side callers keep it
// for the session in the account table (GetCachedLogonOrAsk).

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

class CLogOnDialog : public QDialog {
    Q_OBJECT
public:
    // Control ids, kept as the controls' object names.
    static constexpr int kTemplateId = 144;
    static constexpr int kUserLabelId = 549;
    static constexpr int kUserEditId = 1037;
    static constexpr int kPasswordEditId = 1038;
    static constexpr int kMaxChars = 256;

    explicit CLogOnDialog(QWidget* parent = nullptr);

    // Shows the dialog modally with the preset members; on OK the typed pair is read back.
    // Returns IDOK or IDCANCEL. Call on the interface thread (RunLogOnPrompt hands it over).
    int DoModal();

    QString password;
    QString userName;
    int pop3Flag = 0;
    int smtpFlag = 0;
    int imap4Flag = 0;

private:
    void PrepareForShowing();

    QLabel* userLabel_ = nullptr;
    QLineEdit* userEdit_ = nullptr;
    QLineEdit* passwordEdit_ = nullptr;
};

// Installs the log-on dialog as the account table's log-on prompt; each request runs the dialog
// through the modal hand-over, so a worker thread's prompt shows on the interface thread.
void InstallLogOnDialogPrompt();
