// Lives in the shell library itself (not its dialog library): the main frame runs it directly.
#include "shell/atab_dialog_box.h"

#include "foundation/dialog_buttons_widgets.h"
#include "foundation/shared_controls_widgets.h"
#include "platform/beep.h"
#include "platform/modal.h"
#include "shell/atab_manager.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The icon keeps to the top while the label takes the remaining width and wraps. Both are children
// of the row and are deleted with it.
QWidget* Note(int iconId, const QString& text, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* icon = new CMemoIcon(row);
    icon->setObjectName(QString::number(iconId));
    auto* label = new QLabel(text, row);
    label->setWordWrap(true);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(label, 1);
    return row;
}

}  // namespace

CAtabDialog::CAtabDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(u"タブバーへ追加"_s);
    auto* caption = new QLabel(u"アカウント/フォルダタブ(&T):"_s, this);
    list_ = new QListWidget(this);
    list_->setObjectName(QString::number(kListId));
    list_->setMinimumSize(320, 180);
    caption->setBuddy(list_);
    auto* up = new QPushButton(u"&Up"_s, this);
    up->setObjectName(QString::number(kUpId));
    auto* down = new QPushButton(u"&Down"_s, this);
    down->setObjectName(QString::number(kDownId));
    connect(up, &QPushButton::clicked, this, [this] { OnUp(); });
    connect(down, &QPushButton::clicked, this, [this] { OnDown(); });
    image_ = new QCheckBox(u"イメージ付加(&M)"_s, this);
    image_->setObjectName(QString::number(kImageId));
    QDialogButtonBox* buttons = MakeOkCancelButtons(this);
    // Drops whatever MakeOkCancelButtons connected to accepted, so that OK reaches accept() only
    // through OnOK. Otherwise the dialog could close before the members took the list's order.
    disconnect(buttons, &QDialogButtonBox::accepted, nullptr, nullptr);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });

    auto* moves = new QVBoxLayout;
    moves->addWidget(up);
    moves->addWidget(down);
    moves->addStretch(1);
    auto* grid = new QGridLayout;
    grid->addWidget(caption, 0, 0);
    grid->addWidget(list_, 1, 0);
    grid->addLayout(moves, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(Note(kKeyNoteIconId, u"キーで切替える場合、[カスタマイズ:キーボード]で割付けます。"_s, this));
    layout->addWidget(Note(kRemoveNoteIconId, u"削除は、タブバー中のタブを右クリックして行います。"_s, this));
    layout->addWidget(image_);
    layout->addWidget(buttons);
}

void CAtabDialog::OnInitDialog()
{
    image_->setChecked(imageFlag != 0);
    list_->clear();
    for (int i = 0; i < std::clamp(count, 0, kAtabMaxDialogEntries); ++i) {
        auto* line = new QListWidgetItem(MakeFolderDisplayName(path[size_t(i)]), list_);
        // Each line carries the index its entry has in the members. It travels with the line when
        // Move shifts it, and OnOK reads it to find the entry again.
        line->setData(Qt::UserRole, i);
    }
    // A remembered line outside the list, such as the default -1, selects nothing here.
    if (selectLine >= 0 && selectLine < list_->count())
        list_->setCurrentRow(selectLine);
    list_->setFocus();
}

// The list is filled anew from the members on every call, so they must be set before it.
int CAtabDialog::DoModal()
{
    OnInitDialog();
    return platform::RunModalDialog(
        u"CAtabDialog"_s, [this] { return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL; });
}

void CAtabDialog::Move(int step)
{
    const int row = list_->currentRow();
    // A line can be current without being selected, so both are checked before anything moves.
    if (row < 0 || !list_->currentItem()->isSelected()) {
        platform::RefusalBeep();
        list_->setFocus();
        return;
    }
    const int target = row + step;
    // Up on the first line or Down on the last does nothing, without a beep.
    if (list_->count() < 2 || target < 0 || target >= list_->count())
        return;
    // takeItem hands the line to the caller and insertItem gives it back to the list. The target
    // needs no correction for the removed line: moving row 1 down in a list of 3 leaves 2 lines,
    // and inserting at 2 appends it.
    QListWidgetItem* line = list_->takeItem(row);
    list_->insertItem(target, line);
    list_->setCurrentRow(target);
}

void CAtabDialog::OnUp()
{
    Move(-1);
}

void CAtabDialog::OnDown()
{
    Move(1);
}

void CAtabDialog::OnOK()
{
    imageFlag = image_->isChecked() ? 1 : 0;
    // The entries are rearranged from snapshots, since writing in place would overwrite entries
    // still to be read. With A, B, C reordered to C, A, B, slot 0 takes C first; slot 1 then needs
    // the old slot 0, which only the snapshot still holds.
    const auto paths = path;
    const auto positions = position;
    count = list_->count();
    for (int i = 0; i < count; ++i) {
        const int from = list_->item(i)->data(Qt::UserRole).toInt();
        path[size_t(i)] = paths[size_t(from)];
        position[size_t(i)] = positions[size_t(from)];
    }
    accept();
}
