#include "views/list/list_index_fill.h"

#include "foundation/global_locks.h"
#include "foundation/scope_guards.h"
#include "mail/folder_files.h"
#include "mail/mail_manager.h"

#include <algorithm>
#include <utility>

namespace {

// The worker looks at its stop request this often.
constexpr int kRecordsBetweenStopChecks = 512;
// An item used before the worker is done is read with this many neighbours on either side: the
// rows drawn beside it come in one read of the file.
constexpr int kFillNeighbours = 64;

// The fields a record takes from its index lines; the status fields and the thread view's depth
// and row stay the list's.
void MoveIndexFields(MessageListRecord& source, MessageListRecord* target)
{
    target->offset = source.offset;
    target->length = source.length;
    target->subject = std::move(source.subject);
    target->from = std::move(source.from);
    target->recipients = std::move(source.recipients);
    target->time = source.time;
    target->threadState = source.threadState;
    target->attachment = source.attachment;
    target->messageId = std::move(source.messageId);
    target->parentId = std::move(source.parentId);
}

// The same message: what a rewrite of the index between two reads would change.
bool SameMessage(const MessageListRecord& a, const MessageListRecord& b)
{
    return a.offset == b.offset && a.length == b.length && a.messageId == b.messageId;
}

}  // namespace

ListIndexFill::ListIndexFill(QString indexPath, std::vector<qint64> starts, int count)
    : indexPath_(std::move(indexPath)),
      starts_(std::move(starts)),
      count_(std::clamp(count, 0, std::max(0, int(starts_.size()) - 1))),
      filled_(size_t(count_), false)
{}

ListIndexFill::~ListIndexFill()
{
    stop_ = true;
    if (worker_.joinable())
        worker_.join();
}

bool ListIndexFill::IsFilled(int item) const
{
    return item >= 0 && item < count_ && filled_[size_t(item)];
}

void ListIndexFill::FillRange(int first, int last, MessageListRecord* records)
{
    first = std::max(first, 0);
    last = std::min(last, count_);
    while (first < last && filled_[size_t(first)])
        ++first;
    while (last > first && filled_[size_t(last - 1)])
        --last;
    if (first >= last)
        return;
    QString text;
    {
        CCriticSec guard(IndexFileLock);
        text = ReadIndexRecords(indexPath_, starts_, first, last);
    }
    for (int item = first; item < last; ++item) {
        if (filled_[size_t(item)])
            continue;
        // Unreadable now: the record stays empty until the worker's read fills it.
        if (!text.isEmpty())
            FillRecordFromIndexText(text, starts_[size_t(item)] - starts_[size_t(first)], &records[item]);
        filled_[size_t(item)] = true;
    }
}

void ListIndexFill::Fill(int item, MessageListRecord* records)
{
    if (item < 0 || item >= count_ || filled_[size_t(item)])
        return;
    FillRange(item - kFillNeighbours, item + kFillNeighbours + 1, records);
}

void ListIndexFill::Start(std::function<void()> done)
{
    if (worker_.joinable() || complete_)
        return;
    worker_ = std::thread([this, done = std::move(done)] {
        Parse();
        if (!stop_ && done)
            done();
    });
}

void ListIndexFill::Parse()
{
    const QString text = TheMailManager().ReadIndexFileLocked(indexPath_, kMaxIndexFileChars);
    std::vector<MessageListRecord> parsed(static_cast<size_t>(count_));
    ListTextLines cursor(text);
    QStringView lines[FolderIndexRecord::LineCount];
    for (int n = 0; n < count_; ++n) {
        if (n % kRecordsBetweenStopChecks == 0 && stop_)
            return;
        // Records that no longer lie where they were located: the index was rewritten in
        // between, and this read is the one the list keeps.
        if (!TakeIndexLines(cursor, lines))
            break;
        FillRecordFromIndexLines(lines, &parsed[size_t(n)]);
    }
    parsed_ = std::move(parsed);
    parsedWhole_ = true;
}

void ListIndexFill::Complete(MessageListRecord* records)
{
    if (complete_)
        return;
    if (worker_.joinable())
        worker_.join();
    else if (!parsedWhole_)
        Parse();
    for (int item = 0; item < count_ && size_t(item) < parsed_.size(); ++item) {
        MessageListRecord& parsed = parsed_[size_t(item)];
        if (!filled_[size_t(item)] || !SameMessage(parsed, records[item])) {
            // Keeps the list's own changes of a record read early, unless it is another message.
            MoveIndexFields(parsed, &records[item]);
            filled_[size_t(item)] = true;
        }
    }
    parsed_ = {};
    complete_ = true;
}
