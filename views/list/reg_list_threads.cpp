// The message list's threads: building the thread order of the shown folder, the items' depths
// and marks as the thread walks read them, and the tree lines in front of a reply.
#include "views/list/reg_list.h"

#include "foundation/mailer_settings.h"
#include "mail/list_cache.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "shell/main_frame.h"
#include "shell/tesmo_status_bar.h"
#include "transport/transfer_progress.h"
#include "views/list/thread_builder.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <bitset>
#include <utility>

namespace {

// A long search shows how far it got in the main frame's status bar, a progress bar and the
// percentage, and clears both at the end. While it shows them, the transfer status word is 0, so
// that the bar takes the pane as its own; the word is put back at the end.
class StatusBarThreadProgress : public ThreadBuildProgress {
public:
    ~StatusBarThreadProgress() override { RestoreTransferStatus(); }
    void Begin(int range) override
    {
        savedTransferStatus_ = TransferStatusWord.exchange(0);
        if (CTesmoStatusBar* bar = Bar()) {
            bar->CreateProgress();
            bar->SetProgressRange(0, range);
        }
        Show(StringTableText(ThreadInfoBuildingStringId).arg(0));
    }
    void Step(int position, int percent) override
    {
        if (CTesmoStatusBar* bar = Bar())
            bar->SetProgressPos(position);
        Show(StringTableText(ThreadInfoBuildingStringId).arg(percent));
    }
    void End() override
    {
        if (CTesmoStatusBar* bar = Bar())
            bar->DestroyProgress();
        Show(QString());
        RestoreTransferStatus();
    }

private:
    void RestoreTransferStatus()
    {
        if (savedTransferStatus_ >= 0)
            TransferStatusWord = std::exchange(savedTransferStatus_, -1);
    }
    static CTesmoStatusBar* Bar()
    {
        CMainFrame* frame = TheMainFrame();
        return frame != nullptr ? frame->StatusBar() : nullptr;
    }
    static void Show(const QString& text)
    {
        if (CMainFrame* frame = TheMainFrame())
            frame->SetStatusMessageNow(text, -1);
    }
    // The word as it was at the start; -1 while nothing is to be put back.
    int savedTransferStatus_ = -1;
};

}  // namespace

bool CRegList::IsThreadDisplayActive() const
{
    return Neighbours().MailWindowExists() && ThreadViewFlag != 0 && !folderPath_.isEmpty();
}

int CRegList::GetItemDepth(int item) const
{
    if (ThreadViewFlag == 0)
        return 0;
    if (item < 0 || item >= itemCount_)
        return -1;
    return Item(item).threadDepth;
}

bool CRegList::ItemHasMark(int item, int number) const
{
    if (!IsValidItem(item) || number < -1 || number > 7)
        return false;
    const int mark = Item(item).mark;
    if (mark == 0)
        return false;
    return number == -1 || mark == number + 1;
}

int CRegList::MakeThreadOrder(std::span<int> order)
{
    StatusBarThreadProgress progress;
    ThreadBuilder builder(std::span<MessageListRecord>(items_.get(), size_t(itemCount_)),
                          ThreadBuildOptionsFromSettings(folderPath_), &progress);
    return builder.MakeThreadOrder(order);
}

int CRegList::MakeThreadOrderIndexed(std::span<int> order)
{
    StatusBarThreadProgress progress;
    ThreadBuilder builder(std::span<MessageListRecord>(items_.get(), size_t(itemCount_)),
                          ThreadBuildOptionsFromSettings(folderPath_), &progress);
    return builder.MakeThreadOrderIndexed(order);
}

bool CRegList::BuildThreadOrder(bool evenWhenEmpty, bool tryListCache)
{
    if (!evenWhenEmpty && rowCount_ == 0)
        return false;
    // The builders read every record's ids and times.
    CompleteIndexFill();
    const int count = itemCount_;
    std::unique_ptr<int[]> order(new (std::nothrow) int[size_t(count) + 1]);
    if (!order)
        return false;
    const std::span<int> table(order.get(), size_t(count) + 1);
    if (tryListCache && listCache_ && !folderPath_.isEmpty()) {
        // The cache keeps the order with the records it was built on: their depths and positions
        // came along with them.
        int length = 0;
        if (listCache_->TakeRowTable(folderPath_, &length, table) && length <= count
            && std::all_of(order.get(), order.get() + length,
                           [count](int item) { return item >= 0 && item < count; })) {
            threadOrder_ = std::move(order);
            threadOrderLength_ = length;
            return length > 0;
        }
    }
    const int length = MakeThreadOrder(table);
    for (int item = 0; item < count; ++item)
        items_[item].row = kNoOrderPosition;
    for (int position = 0; position < length; ++position)
        items_[order[position]].row = quint32(position);
    threadOrder_ = std::move(order);
    threadOrderLength_ = length;
    return length > 0;
}

// ---- tree lines ----

QString CRegList::MakeThreadLinePattern(QString* pattern, int item, int row) const
{
    pattern->clear();
    if (item < 0 || item >= itemCount_)
        return *pattern;
    const int depth = std::min<int>(Item(item).threadDepth, kMaxThreadDepth);
    if (depth < 1)
        return *pattern;
    if (row < 0) {
        *pattern = QString(depth - 1, u'2') + u'1';
        return *pattern;
    }
    const auto replyDepth = [this](int r) {
        const int other = RowToItem(r);
        return IsValidItem(other) ? int(Item(other).threadDepth) : 0;
    };
    // Which levels go on above the row (a line comes down into it) and below it (a line goes on).
    std::bitset<kMaxThreadDepth + 2> above;
    std::bitset<kMaxThreadDepth + 2> below;
    bool passedShallower = false;
    for (int r = row - 1; r >= 0; --r) {
        const int level = replyDepth(r);
        if (level < 1)
            break;
        // A sibling above a shallower row belongs to another branch: its line ended there.
        if (level <= kMaxThreadDepth && !(level == depth && passedShallower))
            above.set(size_t(level));
        if (level < depth)
            passedShallower = true;
    }
    int lowest = depth;
    for (int r = row + 1; r < rowCount_; ++r) {
        const int level = replyDepth(r);
        if (level < 1)
            break;
        if (level <= lowest) {
            below.set(size_t(level));
            lowest = level;
        }
    }
    *pattern = QString(depth, u' ');
    for (int level = 1; level < depth; ++level) {
        if (above.test(size_t(level)) && below.test(size_t(level)))
            (*pattern)[level - 1] = u'2';
    }
    (*pattern)[depth - 1] = below.test(size_t(depth)) ? u'3' : above.test(size_t(depth)) ? u'4' : u'1';
    return *pattern;
}

void CRegList::DrawThreadLines(QPainter* painter, const QString& pattern, const QRect& cell) const
{
    if (cell.height() < 2)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    QPen pen = painter->pen();
    pen.setWidth(1);
    pen.setCosmetic(true);
    painter->setPen(pen);
    for (int i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u' ')
            continue;
        const QRect glyphCell(cell.left() + i * ThreadLineWidthPix, cell.top(), ThreadLineWidthPix, cell.height());
        if (glyphCell.right() > cell.right())
            break;
        DrawThreadGlyph(painter, pattern[i], glyphCell);
    }
    painter->restore();
}

void CRegList::DrawThreadGlyph(QPainter* painter, QChar glyph, const QRect& cell) const
{
    const int x = cell.left() + cell.width() / 2;
    const int top = cell.top();
    const int bottom = cell.top() + cell.height() - 1;
    const int middle = top + cell.height() / 2 - 1;
    const int armEnd = x + cell.width() / 2;
    switch (glyph.unicode()) {
    case u'2':
        painter->drawLine(x, top, x, bottom);
        break;
    case u'3':
        painter->drawLine(x, top, x, bottom);
        painter->drawLine(x, middle, armEnd, middle);
        break;
    case u'4':
        painter->drawLine(x, top, x, middle);
        painter->drawLine(x, middle, armEnd, middle);
        break;
    case u'1':
        painter->drawLine(x, top + 1, x, middle);
        painter->drawLine(x, middle, armEnd, middle);
        break;
    default:
        break;
    }
}
