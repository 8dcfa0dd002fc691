#include "views/list/thread_builder.h"

#include "foundation/file_io.h"
#include "foundation/mailer_settings.h"
#include "foundation/paths.h"
#include "mail/thread_index.h"

#include <QHash>

#include <algorithm>
#include <utility>

ThreadBuildOptions ThreadBuildOptionsFromSettings(const QString& folder)
{
    ThreadBuildOptions options;
    options.indexed = NewRegList != 0;
    options.useThreadFile = EnThxThreading != 0;
    options.oldDateThreading = EnOldDateThreading != 0;
    options.fullCheckingCount = ThFullCheckingCount;
    options.checkingMessageCount = ThCheckingMessageCount;
    options.threadAddedCount = ThreadAddedCount;
    options.folder = folder;
    return options;
}

std::vector<ThreadEntry> MakeThreadEntries(std::span<const MessageListRecord> items)
{
    std::vector<ThreadEntry> entries(items.size());
    for (size_t k = 0; k < items.size(); ++k)
        entries[k] = ThreadEntry{items[k].time, int(k)};
    // Equal times keep item order, so that a build is repeatable.
    std::sort(entries.begin(), entries.end(), [](const ThreadEntry& a, const ThreadEntry& b) {
        return a.time != b.time ? a.time < b.time : a.item < b.item;
    });
    return entries;
}

ThreadBuilder::ThreadBuilder(std::span<MessageListRecord> items, ThreadBuildOptions options,
                             ThreadBuildProgress* progress)
    : items_(items), options_(std::move(options)), progress_(progress), entries_(MakeThreadEntries(items))
{
    entryItem_.resize(entries_.size());
    entryTime_.resize(entries_.size());
    for (size_t e = 0; e < entries_.size(); ++e) {
        entryItem_[e] = entries_[e].item;
        entryTime_[e] = entries_[e].time;
    }
    found_.assign(entries_.size(), 0);
}

bool ThreadBuilder::IsValid(int item) const
{
    return item >= 0 && item < Count() && items_[size_t(item)].valid != 0;
}

void ThreadBuilder::PrepareEntries()
{
    for (ThreadEntry& entry : entries_) {
        if (entry.item >= 0 && entry.item < Count() && !IsValid(entry.item)) {
            items_[size_t(entry.item)].threadDepth = 0;
            entry.item = -1;
        } else if (entry.item >= Count()) {
            entry.item = -1;
        }
    }
}

int ThreadBuilder::MakeThreadOrder(std::span<int> order)
{
    return options_.indexed ? MakeThreadOrderIndexed(order) : MakeThreadOrderPlain(order);
}

// ---- the plain builder ----

int ThreadBuilder::MakeThreadOrderPlain(std::span<int> order)
{
    PrepareEntries();
    const int count = int(entries_.size());
    int length = 0;
    for (int k = 0; k < count && length < int(order.size()); ++k) {
        const int item = entries_[size_t(k)].item;
        if (item < 0)
            continue;
        entries_[size_t(k)].item = -1;
        order[size_t(length++)] = item;
        MessageListRecord& head = items_[size_t(item)];
        head.threadDepth = 0;
        if (!head.messageId.isEmpty() && k != count - 1) {
            level_ = 0;
            LinkChildrenSimple(k + 1, order, &length, head.messageId);
        }
    }
    return length;
}

int ThreadBuilder::TakeNextChildSimple(int start, const QString& parentId)
{
    for (int e = start; e < int(entries_.size()); ++e) {
        const int item = entries_[size_t(e)].item;
        if (item < 0)
            continue;
        const QString& itemParent = items_[size_t(item)].parentId;
        if (!itemParent.isEmpty() && itemParent == parentId) {
            entries_[size_t(e)].item = -1;
            return item;
        }
    }
    return -1;
}

void ThreadBuilder::LinkChildrenSimple(int start, std::span<int> order, int* length, const QString& parentId)
{
    ++level_;
    if (level_ > kMaxThreadDepth || start >= int(entries_.size()))
        return;
    while (*length < int(order.size())) {
        const int child = TakeNextChildSimple(start, parentId);
        if (child < 0)
            return;
        order[size_t((*length)++)] = child;
        MessageListRecord& record = items_[size_t(child)];
        record.threadDepth = quint8(level_ & 0xFF);
        if (!record.messageId.isEmpty()) {
            LinkChildrenSimple(start, order, length, record.messageId);
            --level_;
        }
    }
}

// ---- the indexed builder ----

int ThreadBuilder::MakeThreadOrderIndexed(std::span<int> order)
{
    PrepareEntries();
    BuildChildLists();
    childCursor_.assign(childLists_.size(), 0);
    const int count = int(entries_.size());
    int length = 0;
    for (int k = 0; k < count && length < int(order.size()); ++k) {
        const int item = entries_[size_t(k)].item;
        if (item < 0)
            continue;
        entries_[size_t(k)].item = -1;
        order[size_t(length++)] = item;
        MessageListRecord& head = items_[size_t(item)];
        head.threadDepth = 0;
        if (!head.messageId.isEmpty() && k != count - 1) {
            level_ = 0;
            LinkChildren(k + 1, order, &length, k);
        }
    }
    FreeChildLists();
    return length;
}

int ThreadBuilder::TakeNextChild(int parentEntry, int* childEntry)
{
    if (parentEntry < 0 || parentEntry >= int(childLists_.size()))
        return -1;
    const std::vector<int>& list = childLists_[size_t(parentEntry)];
    // Placed entries stay placed for the rest of the build: the cursor never looks at them again.
    int& cursor = childCursor_[size_t(parentEntry)];
    for (; cursor < int(list.size()); ++cursor) {
        const int e = list[size_t(cursor)];
        const int item = entries_[size_t(e)].item;
        if (item < 0)
            continue;
        entries_[size_t(e)].item = -1;
        *childEntry = e;
        ++cursor;
        return item;
    }
    return -1;
}

void ThreadBuilder::LinkChildren(int start, std::span<int> order, int* length, int parentEntry)
{
    ++level_;
    if (level_ > kMaxThreadDepth || start >= int(entries_.size()))
        return;
    while (*length < int(order.size())) {
        int childEntry = -1;
        const int child = TakeNextChild(parentEntry, &childEntry);
        if (child < 0)
            return;
        order[size_t((*length)++)] = child;
        MessageListRecord& record = items_[size_t(child)];
        record.threadDepth = quint8(level_ & 0xFF);
        if (!record.messageId.isEmpty()) {
            LinkChildren(start, order, length, childEntry);
            --level_;
        }
    }
}

void ThreadBuilder::FreeChildLists()
{
    childLists_.clear();
    childLists_.shrink_to_fit();
    childCursor_.clear();
}

void ThreadBuilder::BuildEntryNumbers()
{
    entryOf_.assign(size_t(Count()), -1);
    for (size_t e = 0; e < entryItem_.size(); ++e) {
        const int item = entryItem_[e];
        if (item >= 0 && item < Count())
            entryOf_[size_t(item)] = int(e);
    }
}

void ThreadBuilder::BuildParentIndex()
{
    parentIndex_.resize(size_t(Count()));
    for (int i = 0; i < Count(); ++i)
        parentIndex_[size_t(i)] = i;
    std::sort(parentIndex_.begin(), parentIndex_.end(), [this](int a, int b) {
        const MessageListRecord& ra = items_[size_t(a)];
        const MessageListRecord& rb = items_[size_t(b)];
        const int byParent = QString::compare(ra.parentId, rb.parentId, Qt::CaseSensitive);
        if (byParent != 0)
            return byParent < 0;
        return ra.time != rb.time ? ra.time < rb.time : a < b;
    });
    parentPosition_.resize(size_t(Count()));
    for (int p = 0; p < Count(); ++p)
        parentPosition_[size_t(parentIndex_[size_t(p)])] = p;
}

std::pair<int, int> ThreadBuilder::ParentIdRange(const QString& ownId) const
{
    const auto parentOf = [this](int item) -> const QString& { return items_[size_t(item)].parentId; };
    const auto low = std::lower_bound(
        parentIndex_.begin(), parentIndex_.end(), ownId,
        [&](int item, const QString& id) { return QString::compare(parentOf(item), id, Qt::CaseSensitive) < 0; });
    const auto high = std::upper_bound(low, parentIndex_.end(), ownId, [&](const QString& id, int item) {
        return QString::compare(id, parentOf(item), Qt::CaseSensitive) < 0;
    });
    return {int(low - parentIndex_.begin()), int(high - parentIndex_.begin())};
}

int ThreadBuilder::SearchStart(int j) const
{
    if (options_.oldDateThreading)
        return 0;
    const int item = entries_[size_t(j)].item;
    const qint64 time = item >= 0 ? items_[size_t(item)].time : entryTime_[size_t(j)];
    int start = j + 1;
    for (int r = j - 1; r >= 0; --r) {
        const int other = entries_[size_t(r)].item;
        if (!IsValid(other))
            continue;
        if (items_[size_t(other)].time != time)
            break;
        start = r;
    }
    return start;
}

void ThreadBuilder::BuildChildLists()
{
    threadFileLoaded_ = false;
    threadFileSaved_ = false;
    if (options_.useThreadFile && !options_.folder.isEmpty() && LoadThreadFile()) {
        threadFileLoaded_ = true;
        return;
    }
    FreeChildLists();
    const int count = Count();
    if (count == 0)
        return;
    childLists_.resize(size_t(count));
    if (count == 1)
        return;
    BuildParentIndex();
    BuildEntryNumbers();
    ThreadBuildProgress* progress = count > kThreadProgressItems ? progress_ : nullptr;
    if (progress)
        progress->Begin(count / kThreadProgressStep);
    for (int j = 0; j < count; ++j) {
        if (progress && j > 0 && j % kThreadProgressStep == 0)
            progress->Step(j / kThreadProgressStep, int(qint64(j) * 100 / count));
        const int item = entries_[size_t(j)].item;
        if (item < 0 || items_[size_t(item)].messageId.isEmpty())
            continue;
        const int start = SearchStart(j);
        if (j == count - 1 && start >= count - 1)
            break;
        childLists_[size_t(j)] = FindChildEntries(j, start, items_[size_t(item)].messageId);
    }
    parentIndex_.clear();
    parentPosition_.clear();
    if (options_.useThreadFile && !options_.folder.isEmpty())
        threadFileSaved_ = SaveThreadFile();
    entryOf_.clear();
    if (progress)
        progress->End();
}

std::vector<int> ThreadBuilder::FindChildEntries(int j, int start, const QString& ownId)
{
    std::vector<int> children;
    const int count = Count();
    const int saved = entries_[size_t(j)].item;
    // Nothing is its own child.
    entries_[size_t(j)].item = -1;
    int end = count;
    if (count > options_.fullCheckingCount && count - start > options_.checkingMessageCount)
        end = start + options_.checkingMessageCount;

    // The first answer in entry order within [start, end): the answers to ownId lie together in
    // the parent index, in time order, so only those within the window's times are looked at
    // instead of every entry of the window.
    const auto [low, high] = ParentIdRange(ownId);
    int first = -1;
    if (!ownId.isEmpty() && start < end && low < high) {
        const qint64 lowTime = entryTime_[size_t(start)];
        const qint64 highTime = entryTime_[size_t(end - 1)];
        const auto from = std::lower_bound(parentIndex_.begin() + low, parentIndex_.begin() + high, lowTime,
                                           [this](int item, qint64 time) { return items_[size_t(item)].time < time; });
        for (auto it = from; it != parentIndex_.begin() + high && items_[size_t(*it)].time <= highTime; ++it) {
            const int e = entryOf_[size_t(*it)];
            if (e < start || e >= end || found_[size_t(e)] != 0 || entries_[size_t(e)].item < 0)
                continue;
            if (first < 0 || e < first)
                first = e;
        }
    }
    if (first < 0) {
        entries_[size_t(j)].item = saved;
        return children;
    }
    found_[size_t(first)] = 1;
    children.push_back(first);

    // The rest from the index: from the first position of the run of equal times that ends at
    // the first answer (an equal time may sort either way in the two arrays) to the last answer.
    const int p = parentPosition_[size_t(entries_[size_t(first)].item)];
    const qint64 time = items_[size_t(parentIndex_[size_t(p)])].time;
    int q = p;
    for (int r = p - 1; r >= low; --r) {
        const int other = parentIndex_[size_t(r)];
        if (!IsValid(other))
            continue;
        if (items_[size_t(other)].time != time)
            break;
        q = r;
    }
    for (int r = q; r < high; ++r) {
        if (r == p)
            continue;
        const int e = entryOf_[size_t(parentIndex_[size_t(r)])];
        if (e < 0)
            continue;
        found_[size_t(e)] = 1;
        children.push_back(e);
    }
    entries_[size_t(j)].item = saved;
    return children;
}

// ---- the thread file ----

bool ThreadBuilder::LoadThreadFile()
{
    FreeChildLists();
    const int count = Count();
    if (count == 0)
        return true;
    int lineCount = 0;
    bool lastLineEnded = false;
    QStringList lines = ReadThreadIndex(options_.folder, &lineCount, count, &lastLineEnded);
    // A file cut inside a line may still name children of the right parents: only whole lines
    // are believed. More lines than items belong to another folder or to a purged one.
    if (lineCount == 0 || !lastLineEnded || lineCount > count)
        return false;
    BuildEntryNumbers();
    bool extended = false;
    if (lineCount < count) {
        if (count - lineCount > options_.threadAddedCount) {
            entryOf_.clear();
            return false;
        }
        ExtendThreadFileLines(lineCount, lines);
        extended = true;
    }
    childLists_.resize(size_t(count));
    for (int e = 0; e < count; ++e) {
        const int item = entries_[size_t(e)].item;
        if (item < 0 || items_[size_t(item)].messageId.isEmpty())
            continue;
        bool wellFormed = true;
        childLists_[size_t(e)] = ParseThreadFileLine(lines[item], items_[size_t(item)].messageId, &wellFormed);
        if (!wellFormed) {
            FreeChildLists();
            entryOf_.clear();
            return false;
        }
    }
    if (extended)
        threadFileSaved_ = SaveThreadFile();
    entryOf_.clear();
    return true;
}

std::vector<int> ThreadBuilder::ParseThreadFileLine(QStringView line, const QString& ownId, bool* wellFormed) const
{
    *wellFormed = true;
    std::vector<int> children;
    line = line.trimmed();
    if (line.isEmpty())
        return children;
    const qsizetype blanks = line.count(u' ');
    if (blanks > Count()) {
        *wellFormed = false;
        return children;
    }
    std::vector<int> items;
    items.reserve(size_t(blanks) + 1);
    for (QStringView token : line.tokenize(u' ')) {
        // Only what the writer writes: 1 to 5 decimal digits, one blank apart, and numbers of
        // items the folder has. Anything else is another program's file or a damaged one.
        if (token.isEmpty() || token.size() > kThreadFileIndexDigits) {
            *wellFormed = false;
            return {};
        }
        int value = 0;
        for (QChar c : token) {
            if (c < u'0' || c > u'9') {
                *wellFormed = false;
                return {};
            }
            value = value * 10 + (c.unicode() - u'0');
        }
        if (value >= Count()) {
            *wellFormed = false;
            return {};
        }
        // A deleted child is written as it was found; it has no place now.
        if (!IsValid(value))
            continue;
        const QString& parent = items_[size_t(value)].parentId;
        if (parent.isEmpty() || parent != ownId) {
            *wellFormed = false;
            return {};
        }
        items.push_back(value);
    }
    std::sort(items.begin(), items.end(), [this](int a, int b) {
        const qint64 ta = items_[size_t(a)].time;
        const qint64 tb = items_[size_t(b)].time;
        return ta != tb ? ta < tb : a < b;
    });
    for (int item : items) {
        const int e = item < int(entryOf_.size()) ? entryOf_[size_t(item)] : -1;
        if (e >= 0)
            children.push_back(e);
    }
    return children;
}

void ThreadBuilder::ExtendThreadFileLines(int firstNew, QStringList& lines) const
{
    const int count = Count();
    // The entries that answer each id, in entry order: the own line of a new item lists them.
    QHash<QString, std::vector<int>> answers;
    for (int e = 0; e < count; ++e) {
        const int item = entries_[size_t(e)].item;
        if (item >= 0 && !items_[size_t(item)].parentId.isEmpty())
            answers[items_[size_t(item)].parentId].push_back(e);
    }
    const auto append = [&lines](int line, int child) {
        QString& text = lines[line];
        if (!text.isEmpty())
            text += u' ';
        text += QString::number(child);
    };
    for (int i = std::max(firstNew, 0); i < count; ++i) {
        const int e = entryOf_[size_t(i)];
        if (!IsValid(i) || e < 0 || entries_[size_t(e)].item != i)
            continue;
        const MessageListRecord& record = items_[size_t(i)];
        if (!record.parentId.isEmpty()) {
            bool matched = false;
            for (int r = e - 1; r >= 0; --r) {
                const int other = entries_[size_t(r)].item;
                if (other < 0)
                    continue;
                if (items_[size_t(other)].messageId == record.parentId) {
                    // A parent that is new as well lists its answers in its own line below.
                    if (other < firstNew)
                        append(other, i);
                    matched = true;
                } else if (matched) {
                    break;
                }
            }
        }
        if (!record.messageId.isEmpty()) {
            lines[i].clear();
            const auto found = answers.constFind(record.messageId);
            if (found != answers.cend()) {
                for (int r : *found) {
                    if (r > e)
                        append(i, entries_[size_t(r)].item);
                }
            }
        }
    }
}

QString ThreadBuilder::BuildThreadFileText() const
{
    const int count = Count();
    const qint64 capacity = qint64(kThreadFileCharsPerItem) * count + kThreadFileSpareChars;
    QString text;
    text.reserve(qsizetype(std::min<qint64>(capacity, 1 << 24)));
    QString line;
    for (int i = 0; i < count; ++i) {
        line.clear();
        const int e = i < int(entryOf_.size()) ? entryOf_[size_t(i)] : -1;
        if (IsValid(i) && e >= 0 && e < int(childLists_.size())) {
            for (int childEntry : childLists_[size_t(e)]) {
                const int child = entryItem_[size_t(childEntry)];
                if (QString::number(child).size() > kThreadFileIndexDigits)
                    return {};
                if (!line.isEmpty())
                    line += u' ';
                line += QString::number(child);
            }
        }
        if (text.size() + line.size() + 2 > capacity - kThreadFileEndMargin)
            return {};
        text += line;
        text += u"\r\n";
    }
    return text;
}

bool ThreadBuilder::SaveThreadFile()
{
    if (options_.folder.isEmpty())
        return false;
    // Written beside and renamed over the old file: a crash never leaves a cut file behind, which
    // could still pass the parent check and give wrong threads.
    return WriteWideBufferToFile(GetThreadInfoPath(options_.folder), BuildThreadFileText(), false);
}
