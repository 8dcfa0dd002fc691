#pragma once
// The prompt for the start-up password: OK closes only when the typed text is exactly the
// password; otherwise it beeps and selects the text for another try. Cancel gives up.

#include "foundation/startup_password.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

class CInputPasswordDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 161;
    static constexpr int kPasswordEditId = 412;
    static constexpr int kPromptId = 413;

    explicit CInputPasswordDialog(QWidget* parent = nullptr);

    // Shows the dialog modally (through the program's modal hand-over): IDOK once the password
    // was typed, IDCANCEL when the user gave up.
    int DoModal();
    void accept() override;

    // Hides the line that asks for the password.
    bool m_hidePrompt = false;
    // What the typed text must equal; the program's start-up password unless set.
    QString m_password = StartupPassword;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* prompt_ = nullptr;
    QLineEdit* edit_ = nullptr;
};

// The program's prompt: the dialog above, over the parent's window.
class PasswordDialogPrompt final : public StartupPasswordPrompt {
public:
    bool Ask(QObject* parent, const QString& password) override;
};
StartupPasswordPrompt& ThePasswordDialogPrompt();
// Installs the dialog as the program's prompt unless another one (a test's) is installed already.
void InstallPasswordDialogPrompt();
