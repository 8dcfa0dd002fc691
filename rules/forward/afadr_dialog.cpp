/*
 * A small modal dialog that edits the address in m_address for the folder named in m_folderName:
 * the caller sets both members, DoModal copies them into the controls and runs the dialog, and
 * accept copies the text back.
 */
#include "rules/forward/afadr_dialog.h"

#include "foundation/dialog_buttons_widgets.h"
#include "platform/modal.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CAfadrDialog::CAfadrDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(TemplateId));
    setWindowTitle(u"個別指定"_s);
    auto* folder = new QLabel(this);
    folder->setObjectName(QString::number(FolderNameId));
    address_ = new QLineEdit(this);
    address_->setObjectName(QString::number(AddressId));
    address_->setMaxLength(kMaxAddressLength);
    address_->setMinimumWidth(320);
    auto* fields = new QFormLayout;
    fields->addRow(u"フォルダ:"_s, folder);
    fields->addRow(u"転送先メールアドレス(&T):"_s, address_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(MakeOkCancelButtons(this));
}

void CAfadrDialog::OnInitDialog()
{
    findChild<QLabel*>(QString::number(FolderNameId))->setText(m_folderName);
    address_->setText(m_address.left(kMaxAddressLength));
    address_->selectAll();
    address_->setFocus(Qt::OtherFocusReason);
}

int CAfadrDialog::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CAfadrDialog::accept()
{
    // Reached only through OK, so after Cancel m_address still holds what the caller set. Empty
    // text is accepted too.
    m_address = address_->text();
    QDialog::accept();
}
