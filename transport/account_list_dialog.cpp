/*
 * Shows the opener's accounts as a list with check boxes and hands the user's choice back. The
 * opener fills the public members first; DoModal then builds the list from them and runs the
 * dialog. Only accept copies the boxes back, so after a cancel the flags are as they were passed.
 */
#include "transport/account_list_dialog.h"

#include "foundation/dialog_buttons_widgets.h"
#include "platform/modal.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "transport/account_table.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

CAlistDialog::CAlistDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(u"巡回受信一覧"_s);
    auto* label = new QLabel(u"一覧(&L):"_s, this);
    list_ = new QListWidget(this);
    list_->setObjectName(QString::number(kListId));
    // Room for an account name with its address.
    list_->setMinimumWidth(list_->fontMetrics().averageCharWidth() * 44);
    label->setBuddy(list_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(list_, 1);
    layout->addWidget(MakeOkCancelButtons(this));
}

int CAlistDialog::Count() const
{
    // The opener sets count, so it is limited before it bounds the array accesses: -3 gives 0.
    return std::clamp(count, 0, kMaxAccounts);
}

void CAlistDialog::OnInitDialog()
{
    list_->clear();
    const CAccountManeger& accounts = TheAccountManager();
    for (int entry = 0; entry < Count(); ++entry) {
        // An unused slot still has its line (empty), so that its check state comes back.
        auto* item = new QListWidgetItem(accounts.GetAccountName(accountIndices[entry]), list_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Only the value 1 counts as checked; another nonzero flag shows an empty box.
        item->setCheckState(checked[entry] == 1 ? Qt::Checked : Qt::Unchecked);
    }
    if (entryToSelect >= 0 && entryToSelect < list_->count())
        list_->setCurrentRow(entryToSelect);
    list_->setFocus(Qt::OtherFocusReason);
    if (mode == ReceiveTourMode)
        setWindowTitle(StringTableText(ReceiveTourListStringId));
    else if (mode == PeriodicReceiveMode)
        setWindowTitle(StringTableText(PeriodicReceiveListStringId));
}

int CAlistDialog::DoModal()
{
    OnInitDialog();
    return platform::RunModalDialog(u"CAlistDialog"_s, [this] {
        return exec() == QDialog::Accepted ? int(platform::IDOK) : int(platform::IDCANCEL);
    });
}

void CAlistDialog::accept()
{
    // Row and entry numbers agree because OnInitDialog adds a line for each entry. The second
    // bound covers a list not filled yet.
    for (int entry = 0; entry < Count() && entry < list_->count(); ++entry)
        checked[entry] = list_->item(entry)->checkState() == Qt::Checked ? 1 : 0;
    QDialog::accept();
}
