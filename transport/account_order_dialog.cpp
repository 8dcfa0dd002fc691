/*
 * Lets the user rearrange a list of account indices by moving one entry at a time. DoModal fills
 * the list from the opener's order and runs the dialog. The array is the model: a move swaps two
 * of its elements and rebuilds the list from it.
 */
#include "transport/account_order_dialog.h"

#include "foundation/dialog_buttons_widgets.h"
#include "platform/modal.h"
#include "transport/account_table.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

CAorderDialog::CAorderDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(u"アカウント表示順"_s);
    auto* label = new QLabel(u"表示順(&O):"_s, this);
    list_ = new QListWidget(this);
    list_->setObjectName(QString::number(kListId));
    list_->setMinimumWidth(list_->fontMetrics().averageCharWidth() * 40);
    label->setBuddy(list_);
    auto* up = new QPushButton(u"上へ(&U)"_s, this);
    up->setObjectName(QString::number(kUpId));
    auto* down = new QPushButton(u"下へ(&D)"_s, this);
    down->setObjectName(QString::number(kDownId));
    connect(up, &QPushButton::clicked, this, &CAorderDialog::OnUp);
    connect(down, &QPushButton::clicked, this, &CAorderDialog::OnDown);

    auto* moves = new QVBoxLayout;
    moves->addWidget(up);
    moves->addWidget(down);
    moves->addStretch(1);
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(list_, 1);
    listRow->addLayout(moves);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addLayout(listRow, 1);
    layout->addWidget(MakeOkCancelButtons(this));
}

int CAorderDialog::Count() const
{
    return std::clamp(count, 0, kMaxAccounts);
}

void CAorderDialog::Fill(int selected)
{
    list_->clear();
    const CAccountManeger& accounts = TheAccountManager();
    // The row number is the position in order, which MoveSelected relies on when it uses the
    // current row as an array index.
    for (int entry = 0; entry < Count(); ++entry)
        list_->addItem(accounts.GetAccountName(order[entry]));
    if (selected >= 0 && selected < list_->count())
        list_->setCurrentRow(selected);
}

void CAorderDialog::OnInitDialog()
{
    Fill(0);
    list_->setFocus(Qt::OtherFocusReason);
}

int CAorderDialog::DoModal()
{
    OnInitDialog();
    return platform::RunModalDialog(u"CAorderDialog"_s, [this] {
        return exec() == QDialog::Accepted ? int(platform::IDOK) : int(platform::IDCANCEL);
    });
}

// With the order 5, 2, 9 and row 2 selected, step -1 gives 5, 9, 2 and selects row 1, so repeated
// clicks carry the same account on. Without a selection, or at either end, nothing changes.
void CAorderDialog::MoveSelected(int step)
{
    const int selected = list_->currentRow();
    const int target = selected + step;
    if (Count() < 2 || selected < 0 || target < 0 || target >= Count())
        return;
    // The swap works directly on the opener's array and is not undone on cancel, so the opener
    // should take the order over only after IDOK.
    std::swap(order[selected], order[target]);
    Fill(target);
}

void CAorderDialog::OnUp()
{
    MoveSelected(-1);
}

void CAorderDialog::OnDown()
{
    MoveSelected(1);
}
