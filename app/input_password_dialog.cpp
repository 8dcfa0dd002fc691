/*
 * Asks for a password in a modal dialog and reports whether it was typed exactly. Ask builds a
 * fresh dialog for each request, hands it the password and runs DoModal, which turns the result of
 * exec into IDOK or IDCANCEL. A wrong entry is stopped in accept, so the loop in exec goes on
 * until the text matches or the user cancels.
 */
#include "app/input_password_dialog.h"

#include "foundation/dialog_buttons_widgets.h"
#include "foundation/message_box.h"
#include "platform/beep.h"
#include "platform/modal.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int kEditColumns = 32;
}  // namespace

CInputPasswordDialog::CInputPasswordDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(ApplicationTitle());

    prompt_ = new QLabel(u"起動パスワードを入力してください。"_s, this);
    prompt_->setObjectName(QString::number(kPromptId));
    auto* label = new QLabel(u"起動パスワード(&P):"_s, this);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QString::number(kPasswordEditId));
    edit_->setEchoMode(QLineEdit::Password);
    edit_->setMinimumWidth(edit_->fontMetrics().averageCharWidth() * kEditColumns);
    label->setBuddy(edit_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt_);
    layout->addWidget(label);
    layout->addWidget(edit_);
    layout->addWidget(MakeOkCancelButtons(this));
    // Keeps the dialog at its size hint, so it closes up when the prompt line is hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CInputPasswordDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Read at showing, not in the constructor, because callers can set m_hidePrompt only once the
    // dialog exists.
    prompt_->setVisible(!m_hidePrompt);
    edit_->setFocus(Qt::OtherFocusReason);
    // Asked before any other window of the program is up: it must come to the front by itself.
    raise();
    activateWindow();
}

void CInputPasswordDialog::accept()
{
    if (edit_->text() != m_password) {
        platform::RefusalBeep();
        edit_->selectAll();
        edit_->setFocus(Qt::OtherFocusReason);
        return;
    }
    QDialog::accept();
}

int CInputPasswordDialog::DoModal()
{
    return platform::RunModalDialog(u"CInputPasswordDialog"_s, [this] {
        return exec() == QDialog::Accepted ? int(platform::IDOK) : int(platform::IDCANCEL);
    });
}

bool PasswordDialogPrompt::Ask(QObject* parent, const QString& password)
{
    CInputPasswordDialog dialog(qobject_cast<QWidget*>(parent));
    dialog.m_password = password;
    return dialog.DoModal() == platform::IDOK;
}

StartupPasswordPrompt& ThePasswordDialogPrompt()
{
    static PasswordDialogPrompt prompt;
    return prompt;
}

void InstallPasswordDialogPrompt()
{
    // The setter returns the prompt it replaced, so a non-null one is put straight back; a second
    // call therefore changes nothing.
    if (StartupPasswordPrompt* previous = SetStartupPasswordPrompt(&ThePasswordDialogPrompt()))
        SetStartupPasswordPrompt(previous);
}
