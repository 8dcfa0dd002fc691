/*
 * Edits the auto-forward list and its settings in a modal dialog. OnInitDialog splits each string
 * of m_entries into a check mark, a folder and an own address held as item data; the handlers
 * change only the controls and that data, and accept puts the strings together again. The caller
 * fills the public members, calls DoModal and reads them back after IDOK; a cancelled dialog
 * leaves them as they were. A line's visible text is derived from its data, so SetLineText must
 * follow a change of the data.
 */
#include "rules/forward/afwd_dialog.h"

#include "foundation/dialog_buttons_widgets.h"
#include "platform/beep.h"
#include "platform/modal.h"
#include "rules/forward/afadr_dialog.h"
#include "transport/account_table.h"
#include "transport/auto_forward_services.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kFolderRole = Qt::UserRole;
constexpr int kAddressRole = Qt::UserRole + 1;

}  // namespace

CAfwdDialog::CAfwdDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(TemplateId));
    setWindowTitle(u"自動転送リストへ追加"_s);
    // Only a default: a caller may put another function here before DoModal, as the lines are
    // first built in OnInitDialog.
    m_folderDisplayName
        = [](const QString& relative) { return TheAccountManager().MakeFolderDisplayPath(relative, true); };

    enable_ = new QCheckBox(u"定期受信時、このアカウント/フォルダへの新着メッセージを自動転送(&F)"_s, this);
    enable_->setObjectName(QString::number(EnableId));
    list_ = new QListWidget(this);
    list_->setObjectName(QString::number(ListId));
    list_->setMinimumHeight(140);
    auto* listNote = new QLabel(u"チェックされているフォルダは、下位階層のフォルダにも適用されます。"_s, this);
    auto* remove = new QPushButton(u"削除(&D)"_s, this);
    remove->setObjectName(QString::number(DeleteId));
    auto* toLabel = new QLabel(u"転送先メールアドレス(&T):"_s, this);
    toAddress_ = new QLineEdit(this);
    toAddress_->setObjectName(QString::number(ToAddressId));
    toAddress_->setMaxLength(kMaxAddressLength);
    toLabel->setBuddy(toAddress_);
    auto* own = new QPushButton(u"個別指定(&A)..."_s, this);
    own->setObjectName(QString::number(OwnAddressId));
    auto* fromLabel = new QLabel(u"このアカウントから転送(&R):"_s, this);
    fromAccount_ = new QComboBox(this);
    fromAccount_->setObjectName(QString::number(FromAccountId));
    fromLabel->setBuddy(fromAccount_);
    auto* methodLabel = new QLabel(u"転送方法(&W):"_s, this);
    method_ = new QComboBox(this);
    method_->setObjectName(QString::number(MethodId));
    method_->addItems({u"そっくりそのまま転送"_s, u"分割して転送"_s});
    methodLabel->setBuddy(method_);
    unit_ = MakeNumberField(UnitEditId, UnitSpinId, kMinUnit, kMaxUnit, this);
    maxCount_ = MakeNumberField(MaxCountEditId, MaxCountSpinId, kMinMaxCount, kMaxMaxCount, this);
    auto* unitText = new QLabel(u"文字で分割して、最初の"_s, this);
    auto* countText = new QLabel(u"個まで"_s, this);
    auto* widthNote = new QLabel(u"[↑半角単位]"_s, this);
    // The controls that matter only for divided forwarding, labels included, so that
    // UpdateMethodState can switch them together.
    divisionControls_ = {unit_, maxCount_, unitText, countText, widthNote};

    QDialogButtonBox* buttons = MakeOkCancelButtons(this);
    buttons->addButton(MakeHelpButton(HelpId, HelpContext, this), QDialogButtonBox::HelpRole);

    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(listNote, 1);
    listButtons->addWidget(remove);
    auto* fields = new QGridLayout;
    fields->addWidget(toLabel, 0, 0);
    fields->addWidget(toAddress_, 0, 1);
    fields->addWidget(own, 0, 2);
    fields->addWidget(fromLabel, 1, 0);
    fields->addWidget(fromAccount_, 1, 1, 1, 2);
    fields->addWidget(methodLabel, 2, 0);
    fields->addWidget(method_, 2, 1, 1, 2);
    auto* division = new QHBoxLayout;
    division->addWidget(unit_);
    division->addWidget(unitText);
    division->addWidget(maxCount_);
    division->addWidget(countText);
    division->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(enable_);
    layout->addWidget(list_);
    layout->addLayout(listButtons);
    layout->addLayout(fields);
    layout->addLayout(division);
    layout->addWidget(widthNote);
    layout->addWidget(buttons);

    connect(remove, &QPushButton::clicked, this, &CAfwdDialog::OnDelete);
    connect(own, &QPushButton::clicked, this, &CAfwdDialog::OnOwnAddress);
    connect(list_, &QListWidget::currentRowChanged, this, &CAfwdDialog::UpdateAddressState);
    connect(method_, &QComboBox::currentIndexChanged, this, &CAfwdDialog::UpdateMethodState);
}

void CAfwdDialog::SetLineText(QListWidgetItem* item)
{
    const QString address = item->data(kAddressRole).toString();
    QString text = u' ' + m_folderDisplayName(item->data(kFolderRole).toString());
    if (!address.isEmpty())
        text += u" ---> "_s + address;
    item->setText(text);
}

void CAfwdDialog::OnInitDialog()
{
    enable_->setChecked(m_enabled != 0);
    list_->clear();
    for (const QString& entry : m_entries) {
        auto* item = new QListWidgetItem(list_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(entry.startsWith(u'1') ? Qt::Checked : Qt::Unchecked);
        // An entry is the flag character, the folder and, optionally, a separator with an own
        // address. Without a separator the address stays empty, which means the shared one
        // applies.
        item->setData(kFolderRole, entry.mid(1).section(kAutoForwardFieldSeparator, 0, 0));
        const qsizetype separator = entry.indexOf(kAutoForwardFieldSeparator);
        item->setData(kAddressRole, separator < 0 ? QString() : entry.mid(separator + 1));
        SetLineText(item);
    }
    if (m_selected >= 0 && m_selected < list_->count())
        list_->setCurrentRow(m_selected);
    toAddress_->setText(m_toAddress.left(kMaxAddressLength));
    fromAccount_->clear();
    for (size_t a = 0; a < m_accounts.size(); ++a) {
        fromAccount_->addItem(m_accountNames.value(qsizetype(a)), m_accounts[a]);
        if (m_accounts[a] == m_fromAccountIndex)
            fromAccount_->setCurrentIndex(int(a));
    }
    // A combo box selects its first item by itself when filled, so an unknown account would
    // silently turn into the first one. Clearing the selection makes accept insist on a choice.
    if (fromAccount_->count() > 0 && fromAccount_->findData(m_fromAccountIndex) < 0)
        fromAccount_->setCurrentIndex(-1);
    method_->setCurrentIndex(m_divided != 0 ? 1 : 0);
    unit_->setValue(m_unit);
    maxCount_->setValue(m_maxCount);
    // Called directly because the signals fire only on a change: with no line selected or the
    // method index unchanged, neither update would run.
    UpdateAddressState();
    UpdateMethodState();
}

int CAfwdDialog::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

// The shared address serves only lines without their own, so the field is disabled while a line
// with its own address is selected. Its text is kept.
void CAfwdDialog::UpdateAddressState()
{
    const QListWidgetItem* item = list_->currentItem();
    toAddress_->setEnabled(!item || item->data(kAddressRole).toString().isEmpty());
}

void CAfwdDialog::UpdateMethodState()
{
    const bool divided = method_->currentIndex() == 1;
    for (QWidget* control : divisionControls_)
        control->setEnabled(divided);
}

void CAfwdDialog::OnDelete()
{
    const int row = list_->currentRow();
    if (row < 0)
        return;
    delete list_->takeItem(row);
    // Selects the line that moved up, or the new last one: deleting row 2 of rows 0 to 2 selects
    // row 1. An emptied list gives -1, no selection.
    list_->setCurrentRow(std::min(row, list_->count() - 1));
    // The row number can be the same as before although another line now stands there, so the
    // update is not left to currentRowChanged.
    UpdateAddressState();
}

void CAfwdDialog::OnOwnAddress()
{
    QListWidgetItem* item = list_->currentItem();
    if (!item) {
        platform::RefusalBeep();
        return;
    }
    CAfadrDialog dialog(this);
    dialog.m_folderName = m_folderDisplayName(item->data(kFolderRole).toString());
    dialog.m_address = item->data(kAddressRole).toString();
    if (dialog.DoModal() != platform::IDOK)
        return;
    // An address cleared in the dialog is stored as empty, which returns the line to the shared
    // address.
    item->setData(kAddressRole, dialog.m_address);
    SetLineText(item);
    UpdateAddressState();
}

void CAfwdDialog::accept()
{
    // The shared address may be missing only when every line has its own; unchecked lines count as
    // well, and an empty list passes.
    if (toAddress_->text().isEmpty()) {
        for (int row = 0; row < list_->count(); ++row) {
            if (list_->item(row)->data(kAddressRole).toString().isEmpty()) {
                platform::RefusalBeep();
                // The selected line may have its own address and so have disabled the field; a
                // disabled field cannot take the focus.
                toAddress_->setEnabled(true);
                toAddress_->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
    }
    if (fromAccount_->currentIndex() < 0) {
        platform::RefusalBeep();
        fromAccount_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The members change only from here on, after both checks, so a refusal leaves them untouched.
    m_enabled = enable_->isChecked() ? 1 : 0;
    m_toAddress = toAddress_->text();
    m_fromAccountIndex = fromAccount_->currentData().toInt();
    m_divided = method_->currentIndex() == 1 ? 1 : 0;
    m_unit = unit_->value();
    m_maxCount = maxCount_->value();
    m_entries.clear();
    for (int row = 0; row < list_->count(); ++row) {
        const QListWidgetItem* item = list_->item(row);
        // List order is kept because MatchAutoForwardEntry takes the first entry that fits. The
        // separator is added only with an own address, so a line without one gives just the flag
        // and the folder.
        QString entry = (item->checkState() == Qt::Checked ? u'1' : kAutoForwardUncheckedMark)
                        + item->data(kFolderRole).toString();
        const QString address = item->data(kAddressRole).toString();
        if (!address.isEmpty())
            entry += kAutoForwardFieldSeparator + address;
        m_entries.append(entry);
    }
    m_selected = list_->currentRow();
    QDialog::accept();
}
