/*
 * Lets the user put the parts of a divided message in order by moving rows of a list up and down.
 * The opener fills the part count, texts and values and then calls DoModal, which has OnInitDialog
 * fill the list before the dialog runs. Each row carries the index of its part, and that index
 * travels with the row, so accept can turn the final order into result values without comparing
 * texts. After a cancel the result values are left as they were.
 */
#include "mail/reasm_dialog.h"

#include "foundation/dialog_buttons_widgets.h"
#include "foundation/system_helpers.h"
#include "platform/modal.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CReasmDialog::CReasmDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(TemplateId));
    setWindowTitle(u"分割メッセージの再構成(非\"message/partial\"用)"_s);

    auto* listLabel = new QLabel(u"結合する順序を正しく並べてください(&J):"_s, this);
    parts_ = new QListWidget(this);
    parts_->setObjectName(QString::number(PartListId));
    parts_->setMinimumWidth(parts_->fontMetrics().averageCharWidth() * 50);
    listLabel->setBuddy(parts_);
    auto* up = new QPushButton(u"&Up"_s, this);
    up->setObjectName(QString::number(UpId));
    auto* down = new QPushButton(u"&Down"_s, this);
    down->setObjectName(QString::number(DownId));
    connect(up, &QPushButton::clicked, this, &CReasmDialog::OnUp);
    connect(down, &QPushButton::clicked, this, &CReasmDialog::OnDown);

    auto* moves = new QVBoxLayout;
    moves->addWidget(up);
    moves->addWidget(down);
    moves->addStretch(1);
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(parts_, 1);
    listRow->addLayout(moves);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(listLabel);
    layout->addLayout(listRow, 1);
    layout->addWidget(MakeOkCancelButtons(this));
}

bool CReasmDialog::OnInitDialog()
{
    if (m_partCount < 2 || m_partCount > MaxParts)
        return false;
    parts_->clear();
    for (int i = 0; i < m_partCount; ++i) {
        auto* item = new QListWidgetItem(m_partTexts[i], parts_);
        // The index identifies the part even when two parts have the same text.
        item->setData(Qt::UserRole, i);
    }
    parts_->setCurrentRow(0);
    parts_->setFocus(Qt::OtherFocusReason);
    return true;
}

int CReasmDialog::DoModal()
{
    if (!OnInitDialog())
        return platform::IDCANCEL;
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CReasmDialog::MoveSelected(int step)
{
    const int row = parts_->currentRow();
    const int target = row + step;
    // Covers an empty selection as well as the first row moved up and the last moved down.
    if (row < 0 || target < 0 || target >= parts_->count())
        return;
    // takeItem hands the item over to this function and insertItem gives it back to the list. The
    // target is right for the shortened list in both directions, and selecting it again lets
    // repeated clicks carry the same part on.
    QListWidgetItem* item = parts_->takeItem(row);
    parts_->insertItem(target, item);
    parts_->setCurrentRow(target);
}

void CReasmDialog::OnUp()
{
    MoveSelected(-1);
}

void CReasmDialog::OnDown()
{
    MoveSelected(1);
}

void CReasmDialog::accept()
{
    // Equal counts also guarantee that item(place) below is never null.
    if (parts_->count() != m_partCount) {
        MessageBeep();
        reject();
        return;
    }
    // With values 10, 20, 30 and the third part moved to the top, the rows carry 2, 0, 1 and the
    // results are 30, 10, 20.
    for (int place = 0; place < m_partCount; ++place)
        m_resultValues[place] = m_partValues[parts_->item(place)->data(Qt::UserRole).toInt()];
    QDialog::accept();
}
