/*
 * Lets the user edit the memo column titles, one line edit per column. The caller fills m_names
 * and runs DoModal, which copies the titles into the edits before the dialog opens. OK passes
 * through accept, which copies the edits back; on Cancel m_names keeps its old values.
 */
#include "addressbook/adr_option_dialog.h"

#include "foundation/dialog_buttons_widgets.h"
#include "platform/modal.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CAdrOptionDialog::CAdrOptionDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(TemplateId));
    setWindowTitle(u"オプション"_s);
    auto* form = new QFormLayout;
    for (int k = 0; k < kMemoFieldCount; ++k) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::number(FirstNameEditId + k));
        edit->setMaxLength(kMaxTitleLength);
        edit->setMinimumWidth(220);
        // The buddy makes the label's mnemonic, Alt+0 to Alt+4, focus its edit.
        auto* label = new QLabel(k == 0 ? u"メモ(&0):"_s : u"メモ&%1:"_s.arg(k), this);
        label->setBuddy(edit);
        form->addRow(label, edit);
        edits_[size_t(k)] = edit;
    }
    auto* note = new QLabel(u"設定はアドレス帳を再起動後に有効です。"_s, this);
    QDialogButtonBox* buttons = MakeOkCancelButtons(this);
    QPushButton* help = MakeHelpButton(HelpButtonId, HelpContext, this);
    // Keeps Enter in an edit from pressing Help instead of the default button.
    help->setAutoDefault(false);
    buttons->addButton(help, QDialogButtonBox::HelpRole);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(buttons);
}

int CAdrOptionDialog::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CAdrOptionDialog::OnInitDialog()
{
    for (int k = 0; k < kMemoFieldCount; ++k)
        edits_[size_t(k)]->setText(m_names[size_t(k)].left(kMaxTitleLength));
    edits_[0]->setFocus(Qt::OtherFocusReason);
    edits_[0]->selectAll();
}

void CAdrOptionDialog::accept()
{
    // Read the edits before the base call, which ends exec() in DoModal.
    for (int k = 0; k < kMemoFieldCount; ++k)
        m_names[size_t(k)] = edits_[size_t(k)]->text();
    QDialog::accept();
}
