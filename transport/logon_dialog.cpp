/*
 * Collects a user name and password in a modal dialog and hands the pair back to the code that has
 * to log on. The installed callback copies the caller's pair, wraps the dialog run in a
 * ModalRequest and passes it to RunModal. Inside that run, DoModal loads the public members into
 * the edits, shows the dialog and copies the edits back on IDOK. The caller's strings change only
 * after IDOK has come back through both layers.
 */
#include "transport/logon_dialog.h"

#include "foundation/dialog_buttons_widgets.h"
#include "platform/modal.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "transport/account_table.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CLogOnDialog::CLogOnDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(u"ログオン"_s);

    userLabel_ = new QLabel(u"ユーザー名(&N):"_s, this);
    userLabel_->setObjectName(QString::number(kUserLabelId));
    userEdit_ = new QLineEdit(this);
    userEdit_->setObjectName(QString::number(kUserEditId));
    userEdit_->setMaxLength(kMaxChars);
    // Room for a whole mail address as a user id.
    userEdit_->setMinimumWidth(userEdit_->fontMetrics().averageCharWidth() * 32);
    userLabel_->setBuddy(userEdit_);

    auto* passwordLabel = new QLabel(u"パスワード(&P):"_s, this);
    passwordEdit_ = new QLineEdit(this);
    passwordEdit_->setObjectName(QString::number(kPasswordEditId));
    passwordEdit_->setMaxLength(kMaxChars);
    passwordEdit_->setEchoMode(QLineEdit::Password);
    passwordLabel->setBuddy(passwordEdit_);

    QDialogButtonBox* buttons = MakeOkCancelButtons(this);

    auto* form = new QFormLayout;
    form->addRow(userLabel_, userEdit_);
    form->addRow(passwordLabel, passwordEdit_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void CLogOnDialog::PrepareForShowing()
{
    userEdit_->setText(userName.left(kMaxChars));
    passwordEdit_->setText(password.left(kMaxChars));
    QString caption;
    // The tests are not exclusive: a later one overwrites the caption, so IMAP4 wins over SMTP and
    // SMTP over POP3. With no flag set, the title and label from the constructor stay.
    if (pop3Flag)
        caption = u"POP3"_s;
    if (smtpFlag)
        caption = u"SMTP"_s;
    if (imap4Flag)
        caption = u"IMAP4"_s;
    if (!caption.isEmpty()) {
        setWindowTitle(caption);
        userLabel_->setText(StringTableText(UserIdLabelStringId));
    }
    // The cursor starts in the password field only when the name is known and the password is
    // missing; in the other cases it starts at the name.
    QLineEdit* focus = (!userName.isEmpty() && password.isEmpty()) ? passwordEdit_ : userEdit_;
    focus->setFocus(Qt::OtherFocusReason);
}

int CLogOnDialog::DoModal()
{
    PrepareForShowing();
    if (exec() != QDialog::Accepted)
        return platform::IDCANCEL;
    userName = userEdit_->text();
    password = passwordEdit_->text();
    return platform::IDOK;
}

void InstallLogOnDialogPrompt()
{
    SetLogOnPrompt([](LogOnKind kind, QString& userId, QString& password) {
        QString typedUser = userId;
        QString typedPassword = password;
        platform::ModalRequest request;
        request.kind = platform::ModalRequest::Kind::Dialog;
        request.text = u"CLogOnDialog"_s;
        request.run = [&] {
            // The dialog is built inside the run, not before it, because Qt widgets must be
            // created on the interface thread. The captured locals are borrowed by reference, so
            // the request must not outlive this callback.
            CLogOnDialog dialog;
            dialog.userName = typedUser;
            dialog.password = typedPassword;
            dialog.pop3Flag = kind == LogOnKind::Pop3;
            dialog.smtpFlag = kind == LogOnKind::Smtp;
            dialog.imap4Flag = kind == LogOnKind::Imap4;
            const int answer = dialog.DoModal();
            if (answer == platform::IDOK) {
                typedUser = dialog.userName;
                typedPassword = dialog.password;
            }
            return answer;
        };
        if (platform::RunModal(request) != platform::IDOK)
            return false;
        userId = typedUser;
        password = typedPassword;
        return true;
    });
}
