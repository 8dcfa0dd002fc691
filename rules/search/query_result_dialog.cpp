/*
 * Shows the query engine's hits as a sortable list in a modeless window and lets the user open,
 * step through, drag, copy or move the messages they name. Each row stores its result's index in
 * the engine, so sorting only reorders rows, and an action goes from row to index to result
 * record. Refill must run to fill the list; it then sorts and selects the first row. Opening,
 * stepping to another result and moving all pass through OpenResult, which checks that the folder
 * still holds the found message. The rest of the program is reached through a views pointer that
 * may be null. initialised_ is cleared while code changes the selection, so that the selection
 * handler does not open messages by itself.
 */
#include "rules/search/query_result_dialog.h"

#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "resources/string_ids.h"
#include "platform/beep.h"
#include "platform/messages.h"
#include "rules/search/query_maneger.h"
#include "views/list/message_drag_data.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDrag>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {

constexpr char16_t kCellEllipsis[] = u"...";
// Twice the inset: the text starts 2 pixels in, and 2 more stay free at the right edge.
constexpr int kCellMargin = 4;
constexpr int kCellInset = 2;
// The full-width space of Japanese input. It is recognised by its text, since its key code need
// not be Key_Space.
constexpr int kIdeographicSpace = 0x3000;
// Rows carry their result index here.
constexpr int kResultRole = Qt::UserRole;
// A saved position is used only if it lies more than this many pixels short of the frame's right
// and bottom edges.
constexpr int kPlacementMargin = 10;
constexpr int kMinimumListSide = 20;
// Titles in column order. SortBy rebuilds the header from them each time, so they must stay free
// of the direction arrows.
constexpr QStringView kColumnTitles[] = {u"件名", u"差出人", u"日付", u"フォルダ", u"アカウント"};

// The lowest byte is red, the next green, the third blue: 0x0000FF gives pure red and 0xFF0000
// pure blue.
QColor ResultColourOfRef(int colour)
{
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// Returns the setting itself, not a copy, so the constructor reads a width through it and
// SaveGeometrySettings writes one. The column must be 0 to 4, and the order must match
// kColumnTitles.
int* ColumnWidthSetting(int column)
{
    int* widths[]
        = {&QRSubjectColumnPix, &QRSenderColumnPix, &QRDateColumnPix, &QRFolderColumnPix, &QRAccountColumnPix};
    return widths[column];
}

// May return null, so callers test the pointer before they use it.
QueryResultViews* Views()
{
    return TheQueryResultViews();
}

}  // namespace

// Cuts the text to the cell limit before measuring, which bounds the work for very long subjects.
// A width of 100 leaves 96 pixels for the text; text that fits is returned without an ellipsis.
QString FitCellText(const QString& text, const QFontMetrics& metrics, int width)
{
    QString shown = text.left(CExtListCtrl::MaxCellCharacters);
    const int room = width - kCellMargin;
    if (metrics.horizontalAdvance(shown) <= room)
        return shown;
    // Every pass measures the text together with the ellipsis, so the final string fits as a
    // whole. In a cell too narrow even for the ellipsis the loop ends on empty text, and the
    // ellipsis alone is returned.
    while (!shown.isEmpty() && metrics.horizontalAdvance(shown + QString::fromUtf16(kCellEllipsis)) > room)
        shown.chop(1);
    return shown + QString::fromUtf16(kCellEllipsis);
}

void ExtListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    painter->save();
    const bool selected = item.state.testFlag(QStyle::State_Selected);
    QColor back = item.palette.color(QPalette::Base);
    QColor text = item.palette.color(QPalette::Text);
    // The order of the two tests sets the priority: query colours replace the palette's, and the
    // selection then replaces both, so a selected row stays recognisable with custom colours.
    if (EnableQueryColor != 0) {
        back = ResultColourOfRef(QueryBackColor);
        text = ResultColourOfRef(QueryTextColor);
    }
    if (selected) {
        back = item.palette.color(QPalette::Highlight);
        text = item.palette.color(QPalette::HighlightedText);
    }
    painter->fillRect(item.rect, back);
    QRect cell = item.rect;
    if (!item.icon.isNull()) {
        // The icon is centred in the row: a row 20 pixels high puts it 2 pixels from the top.
        const QRect iconRect(cell.left() + kCellInset, cell.top() + (cell.height() - 16) / 2, 16, 16);
        item.icon.paint(painter, iconRect);
        // The text area now begins after the icon, so both the clip and the width given to
        // FitCellText shrink with it.
        cell.setLeft(iconRect.right() + 1);
    }
    painter->setPen(text);
    // The clip must be undone by the restore below, or it would carry over to the cells painted
    // next.
    painter->setClipRect(cell);
    painter->drawText(cell.adjusted(kCellInset, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                      FitCellText(item.text, item.fontMetrics, cell.width()));
    painter->restore();
}

CExtListCtrl::CExtListCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QString::number(CQueryResultDialog::ListId));
    setColumnCount(CQueryResultDialog::ColumnCount);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setItemDelegate(new ExtListDelegate(this));
    // With the input method off, the single-letter commands arrive as plain key presses instead of
    // starting a composition.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // Without clickable sections the header would not emit sectionClicked, which drives the
    // sorting. Qt's own indicator stays off because SortBy writes an arrow into the title.
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
}

// Handles reading and stepping keys before the base class, whose type-to-find search would
// otherwise take the characters.
void CExtListCtrl::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool control = event->modifiers().testFlag(Qt::ControlModifier);
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    QueryResultViews* views = Views();
    // Scrolls the open message first. When that reports false, or there are no views, a plain Up
    // or Down key is posted to this list. That key matches none of the branches below, so it
    // reaches the base class and moves the current row without looping back here.
    const auto page = [&](bool forward, bool toEdge, Qt::Key onEnd) {
        if (!views || !views->ScrollForReading(forward, toEdge))
            QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, onEnd, Qt::NoModifier));
    };
    const bool space = key == Qt::Key_Space || event->text() == QString(QChar(kIdeographicSpace));
    if (key == Qt::Key_Right || key == Qt::Key_Left) {
        page(key == Qt::Key_Right, control, key == Qt::Key_Right ? Qt::Key_Down : Qt::Key_Up);
        return;
    }
    if (space) {
        page(!shift, control, shift ? Qt::Key_Up : Qt::Key_Down);
        return;
    }
    const QString text = event->text();
    if ((text == u"."_s || text == u">"_s) && stepMarked) {
        stepMarked(true);
        return;
    }
    if ((text == u","_s || text == u"<"_s) && stepMarked) {
        stepMarked(false);
        return;
    }
    if ((text == u"c"_s || text == u"C"_s) && closeWindow) {
        closeWindow();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

// Writes the engine's result indexes, not row numbers, as decimal lines: results 0 and 4 give
// "0\n4\n". Returns null when nothing is selected; otherwise the caller takes ownership.
QMimeData* CExtListCtrl::SelectedResultsData() const
{
    const QList<QTreeWidgetItem*> items = selectedItems();
    if (items.isEmpty())
        return nullptr;
    QByteArray rows;
    for (const QTreeWidgetItem* item : items)
        rows += QByteArray::number(item->data(0, kResultRole).toInt()) + '\n';
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kQueryResultDragMimeType), rows);
    return data;
}

void CExtListCtrl::startDrag(Qt::DropActions /*supportedActions*/)
{
    QMimeData* data = SelectedResultsData();
    if (!data)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // Moving is offered only when the setting allows it, and copying remains the default action
    // either way.
    const Qt::DropActions actions = EnableQueryMove != 0 ? Qt::CopyAction | Qt::MoveAction : Qt::CopyAction;
    drag->exec(actions, Qt::CopyAction);
}

void CPrevBtn::mousePressEvent(QMouseEvent* event)
{
    pressed_ = true;
    QPushButton::mousePressEvent(event);
}

void CPrevBtn::mouseReleaseEvent(QMouseEvent* event)
{
    pressed_ = false;
    QPushButton::mouseReleaseEvent(event);
}

// The button follows the list in the tab order, so Tab out of the list lands here and is passed on
// to the message view, while Backtab goes to the message list. Focus that arrives for another
// reason, or while the mouse button is down, stays on the button.
void CPrevBtn::focusInEvent(QFocusEvent* event)
{
    QPushButton::focusInEvent(event);
    if (pressed_ || !Views())
        return;
    if (event->reason() == Qt::BacktabFocusReason)
        Views()->FocusMessageList();
    else if (event->reason() == Qt::TabFocusReason)
        Views()->FocusMessageView();
}

CQueryResultDialog::CQueryResultDialog(CQueryManeger& engine, QWidget* parent) : QDialog(parent), engine_(engine)
{
    setObjectName(QString::number(TemplateId));
    // An accepted close deletes the window, so it must be created with new. The engine is held by
    // reference and has to outlive it.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    list_ = new CExtListCtrl(this);
    QStringList titles;
    for (QStringView title : kColumnTitles)
        titles << title.toString();
    list_->setHeaderLabels(titles);
    for (int column = 0; column < ColumnCount; ++column)
        list_->setColumnWidth(column, *ColumnWidthSetting(column));
    list_->stepMarked = [this](bool forward) { OnNextMarked(forward); };
    list_->closeWindow = [this] { reject(); };
    connect(list_->header(), &QHeaderView::sectionClicked, this, [this](int column) { OnColumnClick(column); });
    connect(list_, &QTreeWidget::itemActivated, this, [this] { OpenCurrentResult(); });
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] {
        // Opens on selection only for a single row, so extending a selection for a drag or move
        // does not switch messages, and only when the change did not come from code that cleared
        // initialised_.
        if (initialised_ && ReadQueryResult != 0 && list_->selectedItems().size() == 1)
            OpenCurrentResult();
    });

    previous_ = new CPrevBtn(u"<<"_s, this);
    previous_->setObjectName(QString::number(PreviousId));
    next_ = new QPushButton(u">>"_s, this);
    next_->setObjectName(QString::number(NextId));
    auto* close = new QPushButton(u"閉じる(&C)"_s, this);
    close->setObjectName(QString::number(CloseId));
    // An auto-default button in a dialog would be clicked by Enter, which is meant to open the
    // current result.
    previous_->setAutoDefault(false);
    next_->setAutoDefault(false);
    close->setAutoDefault(false);
    connect(previous_, &QPushButton::clicked, this, [this] { OnNextMarked(false); });
    connect(next_, &QPushButton::clicked, this, [this] { OnNextMarked(true); });
    connect(close, &QPushButton::clicked, this, &CQueryResultDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(previous_);
    buttons->addWidget(next_);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(list_, 1);
    setTabOrder(list_, previous_);
    setTabOrder(previous_, next_);
    setTabOrder(next_, close);
    // The saved sort order takes effect at the first Refill.
    sortKind_ = QRSortType;
    Place();
    SetOpenQueryResultFocus(this);
}

CQueryResultDialog::~CQueryResultDialog()
{
    // Clears the registration only if it still names this window, so that of a newer result window
    // is left alone.
    if (OpenQueryResultFocus() == this)
        SetOpenQueryResultFocus(nullptr);
}

// Uses the saved geometry if it is enabled and falls inside the frame, otherwise a 640 by 320
// window centred on the frame. With a frame whose right() is 999, a saved left of 988 is accepted
// and 989 is not. Without a frame the bounds are so large that practically any non-negative
// position passes.
void CQueryResultDialog::Place()
{
    resize(640, 320);
    QWidget* frame = parentWidget() ? parentWidget()->window() : nullptr;
    if (QRSavePos != 0 && QRWidth > 0 && QRLeft >= 0 && QRTop >= 0) {
        const QRect bounds = frame ? frame->geometry() : QRect(0, 0, 1 << 20, 1 << 20);
        if (QRLeft < bounds.right() - kPlacementMargin && QRTop < bounds.bottom() - kPlacementMargin) {
            setGeometry(QRLeft, QRTop, QRWidth, std::max(QRHeight, kMinimumListSide));
            return;
        }
    }
    if (frame) {
        const QRect area = frame->geometry();
        if (area.width() >= kMinimumListSide && area.height() >= kMinimumListSide)
            move(area.center() - rect().center());
    }
}

// Returns -1 for a row outside the list; the engine answers that index with an invalid record,
// which OpenResult refuses.
int CQueryResultDialog::ResultOfRow(int row) const
{
    const QTreeWidgetItem* item = list_->topLevelItem(row);
    return item ? item->data(0, kResultRole).toInt() : -1;
}

void CQueryResultDialog::Refill()
{
    initialised_ = 0;
    const int count = engine_.ResultCount();
    setWindowTitle(u"クエリー結果 ( %1 件 )"_s.arg(count));
    list_->clear();
    const QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
    for (int i = 0; i < count; ++i) {
        const QueryResultTexts texts = engine_.GetResultTexts(i);
        auto* item
            = new QTreeWidgetItem(QStringList{texts.subject, texts.sender, texts.date, texts.folder, texts.account});
        item->setData(0, kResultRole, i);
        if (list_->m_drawImage)
            item->setIcon(0, icon);
        list_->addTopLevelItem(item);
    }
    SortBy(sortKind_);
    if (list_->topLevelItemCount() > 0) {
        // Done after sorting, so the first row as shown is selected, and while initialised_ is
        // still 0, so filling the list does not open a message.
        list_->setCurrentItem(list_->topLevelItem(0));
        list_->topLevelItem(0)->setSelected(true);
    }
    initialised_ = 1;
}

void CQueryResultDialog::SortBy(int kind)
{
    sortKind_ = kind;
    const int rows = list_->topLevelItemCount();
    // Remembered as a result index because row numbers change in the sort. It is -1 without a
    // current item, and then no row matches in the last loop.
    const int current = list_->currentItem() ? list_->currentItem()->data(0, kResultRole).toInt() : -1;
    std::vector<QTreeWidgetItem*> items;
    // Taking rows from the end keeps the remaining row numbers valid. The taken items belong to
    // this function until they are added back below.
    for (int row = rows - 1; row >= 0; --row)
        items.push_back(list_->takeTopLevelItem(row));
    std::stable_sort(items.begin(), items.end(), [this, kind](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return engine_.CompareResults(a->data(0, kResultRole).toInt(), b->data(0, kResultRole).toInt(), kind) < 0;
    });
    for (QTreeWidgetItem* item : items)
        list_->addTopLevelItem(item);
    // The sorted column's header carries its direction.
    for (int column = 0; column < ColumnCount; ++column) {
        QString title = kColumnTitles[column].toString();
        // Kinds 1 and 2 belong to column 0, 3 and 4 to column 1, up to 10 for column 4; odd is
        // ascending. Kind 6 gives (6 - 1) / 2 = 2, the date column, with the descending arrow.
        // Kind 0 needs its own test, since (0 - 1) / 2 also rounds to 0 and would mark the first
        // column.
        if (kind != 0 && (kind - 1) / 2 == column)
            title += kind % 2 == 1 ? u" △"_s : u" ▽"_s;
        list_->headerItem()->setText(column, title);
    }
    for (int row = 0; row < list_->topLevelItemCount(); ++row) {
        if (ResultOfRow(row) == current) {
            list_->scrollToItem(list_->topLevelItem(row));
            break;
        }
    }
}

// Repeated clicks on one column cycle through ascending, descending and unsorted: column 2 gives
// 5, 6, then 0. A click on a different column starts with its ascending order.
void CQueryResultDialog::OnColumnClick(int column)
{
    const int ascending = column * 2 + 1;
    int kind = ascending;
    if (sortKind_ == ascending)
        kind = ascending + 1;
    else if (sortKind_ == ascending + 1)
        kind = 0;
    QRSortType = kind;
    SortBy(kind);
}

// Saves the message being edited, selects the result's folder, checks the stored place and only
// then selects the message. Every refusal beeps and returns false, and one that comes after the
// folder was selected leaves that folder shown.
bool CQueryResultDialog::OpenResult(int row)
{
    QueryResultViews* views = Views();
    const int index = ResultOfRow(row);
    const QueryResultRecord& result = engine_.Result(index);
    if (!views || !result.valid || views->ListBusy()) {
        platform::RefusalBeep();
        return false;
    }
    views->SaveEditedMessage();
    if (!views->SelectFolder(result.folder)) {
        platform::RefusalBeep();
        return false;
    }
    // The folder may have changed since the query (a receive, a compaction, a move): the place
    // must still hold the message that was found.
    const std::span<const MessageListRecord> records = views->ShownRecords();
    // Must come before the indexing below: the folder may now hold fewer messages than at the time
    // of the query.
    if (result.index < 0 || result.index >= qsizetype(records.size())) {
        platform::RefusalBeep();
        return false;
    }
    const MessageListRecord& record = records[size_t(result.index)];
    // Offset, length and id must all agree before SelectMessage is called; the short-circuit keeps
    // a different message at that place from being selected.
    if (record.offset != result.offset || record.length != result.length || record.messageId != result.messageId
        || !views->SelectMessage(result.index)) {
        platform::RefusalBeep();
        return false;
    }
    // In a condition run the query string is the whole expression with its braces, not a text to
    // be found in the message.
    if (engine_.QueryPlaceOfRun() != QueryPlaceCondition)
        views->MarkAllMatches(engine_.QueryString());
    return true;
}

bool CQueryResultDialog::OpenCurrentResult()
{
    QTreeWidgetItem* item = list_->currentItem();
    if (!item) {
        platform::RefusalBeep();
        return false;
    }
    return OpenResult(list_->indexOfTopLevelItem(item));
}

void CQueryResultDialog::OnNextMarked(bool forward)
{
    QueryResultViews* views = Views();
    if (!views)
        return;
    const bool noWrap = OuterMarkedWord != 0;
    // With OuterMarkedWord off the search stays in the open message, so the step ends here whether
    // or not a match was found.
    if (views->GoToNextMarkedString(forward, noWrap) || !noWrap)
        return;
    // None left in this message: the next (previous) result, searched from its start (end).
    const int row = list_->currentItem() ? list_->indexOfTopLevelItem(list_->currentItem()) : -1;
    // Without a current row, row is -1: a forward step then goes to the first result, and a
    // backward step gives -2 and is refused.
    const int target = row + (forward ? 1 : -1);
    if (target < 0 || target >= list_->topLevelItemCount()) {
        platform::RefusalBeep();
        return;
    }
    // Changing the current item would fire the selection handler and open the result there too;
    // the explicit OpenResult below does it once and reports failure.
    initialised_ = 0;
    list_->clearSelection();
    list_->setCurrentItem(list_->topLevelItem(target));
    initialised_ = 1;
    if (!OpenResult(target))
        return;
    views->CaretToTextEdge(!forward);
    views->GoToNextMarkedString(forward, noWrap);
}

// Works through the selected results one at a time and stops at the first failure; those already
// handled stay moved or copied. An empty selection counts as done.
bool CQueryResultDialog::MoveResults(const QString& target, bool move)
{
    QueryResultViews* views = Views();
    if (!views || views->ListBusy() || views->Communicating()) {
        platform::RefusalBeep();
        return false;
    }
    std::vector<int> rows;
    for (QTreeWidgetItem* item : list_->selectedItems())
        rows.push_back(list_->indexOfTopLevelItem(item));
    // selectedItems promises no order, so the rows are sorted to be processed from top to bottom.
    std::sort(rows.begin(), rows.end());
    initialised_ = 0;
    bool done = true;
    for (int row : rows) {
        // Each result is opened (and checked to name its message still) before it is moved.
        if (!OpenResult(row) || !views->MoveSelectedTo(target, move)) {
            done = false;
            break;
        }
    }
    initialised_ = 1;
    return done;
}

// Posting lets the drop handler return before the move, and any message box it raises, begins. The
// event carries no data, so target and flag are stored first.
void CQueryResultDialog::PostDrop(const QString& target, bool move)
{
    moveTarget_ = target;
    moveFlag_ = move ? 1 : 0;
    QCoreApplication::postEvent(this, new platform::FrameMessageEvent(kQueryResultDropMessage, 0, 0));
}

bool CQueryResultDialog::event(QEvent* event)
{
    if (event->type() == platform::FrameMessageEvent::eventType()) {
        const auto* message = static_cast<platform::FrameMessageEvent*>(event);
        // Other frame messages fall through to the base class.
        if (message->message() == kQueryResultDropMessage) {
            if (!MoveResults(moveTarget_, moveFlag_ != 0))
                MessageBoxByStringId(moveFlag_ != 0 ? MoveNotCompletedStringId : CopyNotCompletedStringId,
                                     MB_OK | MB_ICONWARNING);
            return true;
        }
    }
    return QDialog::event(event);
}

void CQueryResultDialog::FocusResultList()
{
    // A nested call, made while activation or the focus change is still under way, returns at
    // once.
    if (focusGuard_)
        return;
    focusGuard_ = true;
    activateWindow();
    list_->setFocus(Qt::TabFocusReason);
    focusGuard_ = false;
}

void CQueryResultDialog::reject()
{
    // The Esc that stopped a query is not the one that closes its results.
    if (QueryStoppedFlag != 0) {
        QueryStoppedFlag = 0;
        return;
    }
    close();
}

// Writes the same globals that the constructor and Place read. geometry() excludes the window
// frame, as setGeometry expects, so the window does not drift from one opening to the next.
void CQueryResultDialog::SaveGeometrySettings()
{
    for (int column = 0; column < ColumnCount; ++column)
        *ColumnWidthSetting(column) = list_->columnWidth(column);
    const QRect area = geometry();
    QRLeft = area.left();
    QRTop = area.top();
    QRWidth = area.width();
    QRHeight = area.height();
}

void CQueryResultDialog::closeEvent(QCloseEvent* event)
{
    SaveGeometrySettings();
    SetOpenQueryResultFocus(nullptr);
    QDialog::closeEvent(event);
}
