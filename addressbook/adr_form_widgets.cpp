/*
 * Shows the frame's form in one of two shapes: in editing mode a grid of read-only fields that
 * ShowEntry fills, otherwise a picking form that gathers address lines by kind, such as To or Cc.
 * The lines belong to the frame's PickingRows, and the list widget only mirrors them. Each change
 * is made in PickingRows first, and FillRows then rebuilds the list, so row i of the list must
 * stay element i of PickingRows. The picking widgets are made in that shape alone, which is why
 * some methods test for them.
 */
#include "addressbook/adr_form_widgets.h"

#include "addressbook/adr_frame_window.h"
#include "addressbook/adr_list_widgets.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "platform/beep.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QString KindPrefix(int kind, bool news)
{
    switch (kind) {
    case 0:
        return u"宛先: "_s;
    case 1:
        return u"Cc: "_s;
    case 2:
        return news ? u"Followup-To: "_s : u"Bcc: "_s;
    default:
        return u"ReplyTo: "_s;
    }
}

}  // namespace

CAdrForm::CAdrForm(CAdrFrame& frame) : frame_(frame)
{
    setObjectName(QString::number(TemplateId));
    if (frame.IsEditingMode()) {
        auto* grid = new QGridLayout(this);
        for (int row = 0; row < kRows; ++row) {
            labels_[size_t(row)] = new QLabel;
            labels_[size_t(row)]->setObjectName(QString::number(IDC_FIRST_LABEL + row));
            edits_[size_t(row)] = new QLineEdit;
            edits_[size_t(row)]->setObjectName(QString::number(IDC_FIRST_EDIT + row));
            edits_[size_t(row)]->setReadOnly(true);
            edits_[size_t(row)]->setMinimumWidth(100);
            grid->addWidget(labels_[size_t(row)], row, 0);
            grid->addWidget(edits_[size_t(row)], row, 1);
        }
        Clear();
        return;
    }
    auto* layout = new QHBoxLayout(this);
    auto* buttons = new QVBoxLayout;
    const QString captions[] = {u"宛先(&T)"_s, u"&Cc"_s, u"&Bcc"_s, u"&ReplyTo"_s};
    const int ids[] = {IDC_TO, IDC_CC, IDC_BCC, IDC_REPLY_TO};
    for (int kind = 0; kind < 4; ++kind) {
        auto* button = new QPushButton(captions[kind]);
        button->setObjectName(QString::number(ids[kind]));
        // kind is captured by value, as the loop variable is gone by the time of a click; the
        // modifier keys are read at the click itself.
        connect(button, &QPushButton::clicked, this,
                [this, kind] { OnKindButton(kind, QApplication::keyboardModifiers()); });
        kindButtons_[size_t(kind)] = button;
        buttons->addWidget(button);
    }
    rows_ = new QListWidget;
    rows_->setObjectName(QString::number(IDC_ROWS));
    rows_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* side = new QVBoxLayout;
    const auto button = [&](const QString& text, int id, auto&& run) {
        auto* b = new QPushButton(text);
        b->setObjectName(QString::number(id));
        connect(b, &QPushButton::clicked, this, run);
        side->addWidget(b);
    };
    button(u"&OK"_s, IDC_OK, [this] { frame_.ConfirmPicking(); });
    button(u"キャンセル(&L)"_s, IDC_CANCEL, [this] { frame_.close(); });
    button(u"削除(&K)"_s, IDC_DELETE, [this] { DeleteRows(); });
    cutName_ = new QCheckBox(u"名前カット(&Z)"_s);
    cutName_->setObjectName(QString::number(IDC_CUT_NAME));
    cutName_->setChecked(CutAddressNamePart != 0);
    side->addWidget(cutName_);
    side->addStretch();
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addWidget(rows_, 1);
    layout->addLayout(side);
    Refresh();
}

void CAdrForm::ShowEntry(const QString& display, const QString& address, const QString& memo)
{
    if (!frame_.IsEditingMode())
        return;
    // A leading TAB in the address marks a group, which has a name to show but no address.
    const bool group = address.startsWith(u'\t');
    labels_[0]->setText(u"名前: "_s);
    edits_[0]->setText(group ? GetFirstBlankToken(display) : TakeTextBeforeTab(display));
    labels_[1]->setText(u"アドレス: "_s);
    edits_[1]->setText(group ? QString() : address);
    const MemoColumnNames& names = frame_.MemoNames();
    const QString fields = StripMarkPrefix(memo);
    // All memo rows are emptied first, because the loops below skip some of them and the previous
    // entry's text would stay there.
    for (int k = 0; k < kMemoFieldCount; ++k) {
        labels_[size_t(k + 2)]->clear();
        edits_[size_t(k + 2)]->clear();
    }
    for (int k = 0; k < kMemoFieldCount; ++k) {
        if (k == 1 && names[1].isEmpty())
            break;
        if (!names[size_t(k)].isEmpty())
            labels_[size_t(k + 2)]->setText(names[size_t(k)] + u": "_s);
    }
    // Memo k sits in row k + 2, below name and address. With a title for memo 1, "a", TAB, "b"
    // gives a in row 2 and b in row 3; without it row 2 gets the whole text undivided.
    for (int k = 0; k < kMemoFieldCount; ++k) {
        if (k == 0)
            edits_[2]->setText(names[1].isEmpty() ? fields : fields.section(u'\t', 0, 0));
        else if (!names[1].isEmpty())
            edits_[size_t(k + 2)]->setText(fields.section(u'\t', k, k));
    }
}

bool CAdrForm::CutNames() const
{
    return cutName_ && cutName_->isChecked();
}

// False means that there is no book to take entries from; the result is true even when no line was
// added.
bool CAdrForm::AddSelectedEntries(int kind)
{
    const AddressBookRecord* book = frame_.List()->Book();
    if (!book)
        return false;
    const std::vector<int> entries = frame_.ListView()->SelectedEntries();
    AddTextLines(kind, NameAndAddressText(*book, entries, !CutNames()));
    return true;
}

void CAdrForm::AddTextLines(int kind, const QString& text)
{
    auto& rows = frame_.PickingRows();
    if (rows.size() >= size_t(kMaxPickingRows)) {
        platform::RefusalBeep();
        return;
    }
    const int before = int(rows.size());
    for (const QString& line : text.split(u"\r\n"_s, Qt::SkipEmptyParts)) {
        if (rows.size() >= size_t(kMaxPickingRows))
            break;
        // A line is a duplicate only under the same kind, so it may stand under both To and Cc.
        // Lines added in this call count too.
        const bool known
            = std::any_of(rows.begin(), rows.end(), [&](const auto& r) { return r.first == kind && r.second == line; });
        if (!known)
            rows.emplace_back(kind, line);
    }
    // New rows go to the end: with 3 rows before and 2 added, rows 3 and 4 are selected. When
    // nothing was added the list and its selection stay.
    if (int(rows.size()) > before)
        FillRows(before, int(rows.size()) - before);
}

void CAdrForm::OnKindButton(int kind, Qt::KeyboardModifiers keys)
{
    if (kind == 1 && frame_.IsNews()) {
        MessageBoxByStringId(UnsupportedButtonStringId, platform::MB_OK | platform::MB_ICONINFORMATION);
        return;
    }
    // Both keys have to be tested before Ctrl alone, whose test would also match.
    if ((keys & Qt::ControlModifier) && (keys & Qt::ShiftModifier)) {
        frame_.SetTargetKind(kind);
        Refresh();
        return;
    }
    if (keys & Qt::ControlModifier) {
        auto& rows = frame_.PickingRows();
        for (QListWidgetItem* item : rows_->selectedItems())
            rows[size_t(rows_->row(item))].first = kind;
        // FillRows deletes the items, so the selection is kept as row numbers, which stay valid
        // because a change of kind moves no row.
        const int current = rows_->currentRow();
        const QList<QListWidgetItem*> selected = rows_->selectedItems();
        std::vector<int> keep;
        for (QListWidgetItem* item : selected)
            keep.push_back(rows_->row(item));
        FillRows(-1, 0);
        for (int row : keep)
            rows_->item(row)->setSelected(true);
        // NoUpdate moves the current row without replacing the selection just restored.
        rows_->setCurrentRow(current, QItemSelectionModel::NoUpdate);
        return;
    }
    AddSelectedEntries(kind);
}

void CAdrForm::DeleteRows()
{
    if (!rows_)
        return;
    std::vector<int> selected;
    for (QListWidgetItem* item : rows_->selectedItems())
        selected.push_back(rows_->row(item));
    if (selected.empty())
        return;
    // Erasing from the highest row down keeps the smaller numbers valid; selectedItems promises no
    // order, hence the sort.
    std::sort(selected.begin(), selected.end());
    auto& rows = frame_.PickingRows();
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
        rows.erase(rows.begin() + *it);
    // Selects the row that followed the last deleted one: of rows 0 to 4, deleting 1 and 3 gives 3
    // - 2 + 1 = 2, where old row 4 now stands. Past the end the last row is taken, and an emptied
    // list gives -1 and no selection.
    const int next = std::min(selected.back() - int(selected.size()) + 1, int(rows.size()) - 1);
    FillRows(next, next >= 0 ? 1 : 0);
}

void CAdrForm::Refresh()
{
    if (!rows_)
        return;
    const bool news = frame_.IsNews();
    const QString captions[] = {u"宛先(&T)"_s, news ? StringTableText(NewsButtonCaptionStringId) : u"&Cc"_s,
                                news ? u"&Followup-To"_s : u"&Bcc"_s, u"&ReplyTo"_s};
    for (int kind = 0; kind < 4; ++kind)
        kindButtons_[size_t(kind)]->setText((kind == frame_.TargetKind() ? u"*"_s : QString()) + captions[kind]);
    FillRows(-1, 0);
}

void CAdrForm::FillRows(int firstSelected, int selectedCount)
{
    rows_->clear();
    for (const auto& [kind, text] : frame_.PickingRows())
        rows_->addItem(KindPrefix(kind, frame_.IsNews()) + text);
    for (int row = firstSelected; row >= 0 && row < firstSelected + selectedCount && row < rows_->count(); ++row)
        rows_->item(row)->setSelected(true);
    // The last row of the block becomes current; Select adds to the selection, so the rest of the
    // block stays selected.
    if (selectedCount > 0)
        rows_->setCurrentRow(firstSelected + selectedCount - 1, QItemSelectionModel::Select);
}
