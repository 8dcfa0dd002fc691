/*
 * Builds a modal dialog with three masked fields and checks them when OK is pressed. The caller
 * fills m_currentPassword before DoModal and reads m_newPassword after it has returned IDOK; the
 * dialog itself stores the password nowhere else. showEvent fits the first field to whether a
 * password exists. accept either closes the dialog or hands the field at fault to Refuse and
 * leaves it open.
 */
#include "app/cipher_password_dialog.h"

#include "foundation/dialog_buttons_widgets.h"
#include "foundation/startup_password.h"
#include "platform/beep.h"
#include "platform/modal.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The length limit also cuts text that is pasted, so a field never holds more than kPasswordUnits
// characters.
QLineEdit* PasswordEdit(int id, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(CCipherPasswordDialog::kPasswordUnits);
    edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * CCipherPasswordDialog::kPasswordUnits);
    return edit;
}

}  // namespace

CCipherPasswordDialog::CCipherPasswordDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(u"パスワード"_s);
    current_ = PasswordEdit(kCurrentEditId, this);
    new_ = PasswordEdit(kNewEditId, this);
    repeat_ = PasswordEdit(kRepeatEditId, this);
    currentLabel_ = new QLabel(u"現在のパスワード(&C):"_s, this);
    currentLabel_->setObjectName(QString::number(kCurrentLabelId));
    currentLabel_->setBuddy(current_);
    auto* newLabel = new QLabel(u"新規のパスワード(&N):"_s, this);
    newLabel->setBuddy(new_);
    auto* repeatLabel = new QLabel(u"新規のパスワード再入力(&R):"_s, this);
    repeatLabel->setBuddy(repeat_);

    auto* fields = new QFormLayout;
    fields->addRow(currentLabel_, current_);
    fields->addRow(newLabel, new_);
    fields->addRow(repeatLabel, repeat_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(new QLabel(u"注意：設定したパスワードはどこかに書留めておいてください。"_s, this));
    layout->addWidget(new QLabel(u"忘れると Korvi を起動できなくなります。"_s, this));
    auto* buttons = MakeOkCancelButtons(this);
    buttons->addButton(MakeHelpButton(9, kHelpContext, this), QDialogButtonBox::HelpRole);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Done at showing and not in the constructor, because the caller sets m_currentPassword after the
// dialog is built.
void CCipherPasswordDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    const bool hasPassword = !m_currentPassword.isEmpty();
    currentLabel_->setEnabled(hasPassword);
    current_->setEnabled(hasPassword);
    (hasPassword ? current_ : new_)->setFocus(Qt::OtherFocusReason);
}

void CCipherPasswordDialog::Refuse(QLineEdit* field)
{
    platform::RefusalBeep();
    field->selectAll();
    field->setFocus(Qt::OtherFocusReason);
}

void CCipherPasswordDialog::accept()
{
    // Compared exactly, case included. Without a current password the disabled field is not looked
    // at.
    if (!m_currentPassword.isEmpty() && current_->text() != m_currentPassword) {
        Refuse(current_);
        return;
    }
    const QString typed = new_->text();
    // An empty new password skips both checks below, so text left in the repeat field is ignored
    // and m_newPassword becomes empty.
    if (!typed.isEmpty()) {
        if (!IsAlnumPassword(typed)) {
            Refuse(new_);
            return;
        }
        if (repeat_->text() != typed) {
            Refuse(repeat_);
            return;
        }
    }
    m_newPassword = typed.left(kPasswordUnits);
    QDialog::accept();
}

// Any way out other than accept gives IDCANCEL and leaves m_newPassword as it was.
int CCipherPasswordDialog::DoModal()
{
    return platform::RunModalDialog(u"CCipherPasswordDialog"_s, [this] {
        return exec() == QDialog::Accepted ? int(platform::IDOK) : int(platform::IDCANCEL);
    });
}
