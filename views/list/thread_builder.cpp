#include "views/list/thread_builder.h"

#include "foundation/file_io.h"
#include "foundation/mailer_settings.h"
#include "foundation/paths.h"
#include "mail/thread_index.h"

#include <QHash>

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace {

// A hash of an id's UTF-16 text, sixteen bytes to a multiplication: the build hashes every own
// and parent id of the folder once, and ids are short and much alike (a number and a domain).
quint64 Fold(quint64 a, quint64 b)
{
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return quint64(product) ^ quint64(product >> 64);
}

quint64 Load(const char* bytes, size_t size)
{
    quint64 value = 0;
    std::memcpy(&value, bytes, size);
    return value;
}

quint64 IdHash(QStringView id)
{
    constexpr quint64 kOdd1 = 0xA0761D6478BD642FULL;
    constexpr quint64 kOdd2 = 0xE7037ED1A0B428DBULL;
    const char* bytes = reinterpret_cast<const char*>(id.utf16());
    const size_t size = size_t(id.size()) * sizeof(char16_t);
    size_t left = size;
    // The process's own seed: ids chosen to collide in one program collide in no other.
    static const quint64 seed = quint64(QHashSeed::globalSeed());
    quint64 hash = kOdd2 ^ size ^ seed;
    for (; left > 16; bytes += 16, left -= 16)
        hash = Fold(Load(bytes, 8) ^ kOdd1, Load(bytes + 8, 8) ^ hash);
    // The last one to sixteen bytes, read as two words that may overlap.
    quint64 a = 0;
    quint64 b = 0;
    if (left >= 8) {
        a = Load(bytes, 8);
        b = Load(bytes + left - 8, 8);
    } else if (left >= 4) {
        a = Load(bytes, 4);
        b = Load(bytes + left - 4, 4);
    } else if (left > 0) {
        a = Load(bytes, 2);
    }
    return Fold(Fold(a ^ kOdd1, b ^ hash) ^ kOdd2, size ^ kOdd1);
}

// Numbers distinct ids 0, 1, 2 ... in the order first added; the ids are views into the records,
// which outlive the table. Open addressing over a power-of-two table at most half full. The
// callers hash a run of ids first and then look them up, telling the table ahead of time which
// slots they will need: the ids and the slots lie all over memory, and the walk would otherwise
// wait on every one of them.
class IdNumbers {
public:
    explicit IdNumbers(int capacity)
        : slots_(std::bit_ceil(size_t(std::max(capacity, 1)) * 2), Slot{}), mask_(slots_.size() - 1)
    {
        ids_.reserve(size_t(capacity));
    }

    void Prefetch(quint64 hash) const { __builtin_prefetch(&slots_[size_t(hash) & mask_]); }

    // The id's number, a new one when it is not there yet.
    int Add(QStringView id, quint64 hash)
    {
        for (size_t s = size_t(hash) & mask_;; s = (s + 1) & mask_) {
            Slot& slot = slots_[s];
            if (slot.number < 0) {
                slot = Slot{quint32(hash >> 32), int(ids_.size())};
                ids_.push_back(id);
                return slot.number;
            }
            if (slot.tag == quint32(hash >> 32) && ids_[size_t(slot.number)] == id)
                return slot.number;
        }
    }

    // The id's number; -1 when it was never added.
    int Find(QStringView id, quint64 hash) const
    {
        for (size_t s = size_t(hash) & mask_;; s = (s + 1) & mask_) {
            const Slot& slot = slots_[s];
            if (slot.number < 0)
                return -1;
            if (slot.tag == quint32(hash >> 32) && ids_[size_t(slot.number)] == id)
                return slot.number;
        }
    }

    int Size() const { return int(ids_.size()); }

private:
    struct Slot {
        quint32 tag = 0;
        int number = -1;
    };
    std::vector<Slot> slots_;
    size_t mask_;
    std::vector<QStringView> ids_;
};

// How far ahead the id loops ask for memory they are about to read.
constexpr int kPrefetchDistance = 8;

// The hashes of one id field of every record (0 for an empty id).
template <typename IdOf>
std::vector<quint64> HashIds(std::span<const MessageListRecord> items, IdOf idOf)
{
    std::vector<quint64> hashes(items.size(), 0);
    for (size_t i = 0; i < items.size(); ++i) {
        if (i + kPrefetchDistance < items.size())
            __builtin_prefetch(idOf(items[i + kPrefetchDistance]).constData());
        const QString& id = idOf(items[i]);
        if (!id.isEmpty())
            hashes[i] = IdHash(id);
    }
    return hashes;
}

}  // namespace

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

std::vector<ThreadEntry> MakeThreadEntries(std::span<const qint64> times)
{
    std::vector<ThreadEntry> entries(times.size());
    for (size_t k = 0; k < times.size(); ++k)
        entries[k] = ThreadEntry{times[k], int(k)};
    // Equal times keep item order, so that a build is repeatable. A folder is mostly stored in
    // time order already.
    if (!std::is_sorted(entries.begin(), entries.end(),
                        [](const ThreadEntry& a, const ThreadEntry& b) { return a.time < b.time; }))
        std::sort(entries.begin(), entries.end(), [](const ThreadEntry& a, const ThreadEntry& b) {
            return a.time != b.time ? a.time < b.time : a.item < b.item;
        });
    return entries;
}

ThreadBuilder::ThreadBuilder(std::span<MessageListRecord> items, ThreadBuildOptions options,
                             ThreadBuildProgress* progress)
    : items_(items), options_(std::move(options)), progress_(progress)
{
    // What the build asks of every record, read once into arrays of its own: a record spans
    // cache lines of texts the build never looks at.
    itemTime_.resize(items.size());
    itemValid_.resize(items.size());
    hasOwnId_.resize(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        itemTime_[i] = items[i].time;
        itemValid_[i] = items[i].valid != 0;
        hasOwnId_[i] = !items[i].messageId.isEmpty();
    }
    entries_ = MakeThreadEntries(itemTime_);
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
    return item >= 0 && item < Count() && itemValid_[size_t(item)] != 0;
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
    childCursor_.assign(childBegin_.begin(), childBegin_.end());
    const int count = int(entries_.size());
    // Depths are gathered here and written into the records in item order at the end: the walk
    // visits the records in thread order, which is all over the folder.
    placedDepth_.assign(size_t(count), kNotPlaced);
    int length = 0;
    for (int k = 0; k < count && length < int(order.size()); ++k) {
        const int item = entries_[size_t(k)].item;
        if (item < 0)
            continue;
        entries_[size_t(k)].item = -1;
        order[size_t(length++)] = item;
        placedDepth_[size_t(item)] = 0;
        if (hasOwnId_[size_t(item)] && k != count - 1) {
            level_ = 0;
            LinkChildren(k + 1, order, &length, k);
        }
    }
    for (int i = 0; i < count; ++i) {
        if (placedDepth_[size_t(i)] != kNotPlaced)
            items_[size_t(i)].threadDepth = placedDepth_[size_t(i)];
    }
    placedDepth_ = {};
    FreeChildLists();
    return length;
}

int ThreadBuilder::TakeNextChild(int parentEntry, int* childEntry)
{
    if (parentEntry < 0 || parentEntry + 1 >= int(childBegin_.size()))
        return -1;
    // Placed entries stay placed for the rest of the build: the cursor never looks at them again.
    int& cursor = childCursor_[size_t(parentEntry)];
    for (const int end = childBegin_[size_t(parentEntry) + 1]; cursor < end; ++cursor) {
        const int e = children_[size_t(cursor)];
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
        placedDepth_[size_t(child)] = quint8(level_ & 0xFF);
        if (hasOwnId_[size_t(child)]) {
            LinkChildren(start, order, length, childEntry);
            --level_;
        }
    }
}

void ThreadBuilder::FreeChildLists()
{
    children_ = {};
    childBegin_ = {};
    childCursor_ = {};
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

int ThreadBuilder::NumberIds()
{
    const int count = Count();
    // Own ids are numbered through one table of views into the records: no id is copied, and
    // after this every id comparison is an integer comparison.
    IdNumbers keys(count);
    std::vector<quint64> hashes
        = HashIds(items_, [](const MessageListRecord& r) -> const QString& { return r.messageId; });
    ownKey_.assign(size_t(count), -1);
    for (int i = 0; i < count; ++i) {
        if (i + kPrefetchDistance < count)
            keys.Prefetch(hashes[size_t(i + kPrefetchDistance)]);
        if (hasOwnId_[size_t(i)])
            ownKey_[size_t(i)] = keys.Add(items_[size_t(i)].messageId, hashes[size_t(i)]);
    }
    hashes = HashIds(items_, [](const MessageListRecord& r) -> const QString& { return r.parentId; });
    parentKey_.assign(size_t(count), -1);
    for (int i = 0; i < count; ++i) {
        if (i + kPrefetchDistance < count)
            keys.Prefetch(hashes[size_t(i + kPrefetchDistance)]);
        const QString& parent = items_[size_t(i)].parentId;
        if (!parent.isEmpty())
            parentKey_[size_t(i)] = keys.Find(parent, hashes[size_t(i)]);
    }
    return keys.Size();
}

void ThreadBuilder::BuildParentIndex()
{
    const int count = Count();
    const int keyCount = NumberIds();
    answersBegin_.assign(size_t(keyCount) + 1, 0);
    for (int i = 0; i < count; ++i) {
        if (parentKey_[size_t(i)] >= 0)
            ++answersBegin_[size_t(parentKey_[size_t(i)]) + 1];
    }
    for (int k = 0; k < keyCount; ++k)
        answersBegin_[size_t(k) + 1] += answersBegin_[size_t(k)];
    // A counting sort by parent key over the items in entry order, which is (time, item) order,
    // leaves each key's answers in that order.
    parentIndex_.assign(size_t(answersBegin_[size_t(keyCount)]), -1);
    parentPosition_.assign(size_t(count), -1);
    std::vector<int> next(answersBegin_.begin(), answersBegin_.end() - 1);
    for (const int item : entryItem_) {
        if (item < 0 || item >= count || parentKey_[size_t(item)] < 0)
            continue;
        const int position = next[size_t(parentKey_[size_t(item)])]++;
        parentIndex_[size_t(position)] = item;
        parentPosition_[size_t(item)] = position;
    }
}

int ThreadBuilder::SearchStart(int j) const
{
    if (options_.oldDateThreading)
        return 0;
    const int item = entries_[size_t(j)].item;
    const qint64 time = item >= 0 ? itemTime_[size_t(item)] : entryTime_[size_t(j)];
    int start = j + 1;
    for (int r = j - 1; r >= 0; --r) {
        const int other = entries_[size_t(r)].item;
        if (!IsValid(other))
            continue;
        if (itemTime_[size_t(other)] != time)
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
    childBegin_.assign(size_t(count) + 1, 0);
    if (count == 1)
        return;
    BuildParentIndex();
    BuildEntryNumbers();
    children_.reserve(parentIndex_.size());
    ThreadBuildProgress* progress = count > kThreadProgressItems ? progress_ : nullptr;
    if (progress)
        progress->Begin(count / kThreadProgressStep);
    int j = 0;
    for (; j < count; ++j) {
        childBegin_[size_t(j)] = int(children_.size());
        if (progress && j > 0 && j % kThreadProgressStep == 0)
            progress->Step(j / kThreadProgressStep, int(qint64(j) * 100 / count));
        const int item = entries_[size_t(j)].item;
        if (item < 0 || ownKey_[size_t(item)] < 0)
            continue;
        const int start = SearchStart(j);
        if (j == count - 1 && start >= count - 1)
            break;
        FindChildEntries(j, start, ownKey_[size_t(item)]);
    }
    for (; j <= count; ++j)
        childBegin_[size_t(j)] = int(children_.size());
    ownKey_ = {};
    parentKey_ = {};
    answersBegin_ = {};
    parentIndex_ = {};
    parentPosition_ = {};
    if (options_.useThreadFile && !options_.folder.isEmpty())
        threadFileSaved_ = SaveThreadFile();
    entryOf_.clear();
    if (progress)
        progress->End();
}

int ThreadBuilder::FindChildEntries(int j, int start, int ownKey)
{
    const int count = Count();
    if (ownKey < 0 || ownKey + 1 >= int(answersBegin_.size()))
        return 0;
    const int saved = entries_[size_t(j)].item;
    // Nothing is its own child.
    entries_[size_t(j)].item = -1;
    int end = count;
    if (count > options_.fullCheckingCount && count - start > options_.checkingMessageCount)
        end = start + options_.checkingMessageCount;

    // The first answer in entry order within [start, end): the answers to the id lie together in
    // the parent index, in time order, so only those within the window's times are looked at
    // instead of every entry of the window.
    const int low = answersBegin_[size_t(ownKey)];
    const int high = answersBegin_[size_t(ownKey) + 1];
    int first = -1;
    if (start < end && low < high) {
        const qint64 lowTime = entryTime_[size_t(start)];
        const qint64 highTime = entryTime_[size_t(end - 1)];
        const auto from = std::lower_bound(parentIndex_.begin() + low, parentIndex_.begin() + high, lowTime,
                                           [this](int item, qint64 time) { return itemTime_[size_t(item)] < time; });
        for (auto it = from; it != parentIndex_.begin() + high && itemTime_[size_t(*it)] <= highTime; ++it) {
            const int e = entryOf_[size_t(*it)];
            if (e < start || e >= end || found_[size_t(e)] != 0 || entries_[size_t(e)].item < 0)
                continue;
            if (first < 0 || e < first)
                first = e;
        }
    }
    if (first < 0) {
        entries_[size_t(j)].item = saved;
        return 0;
    }
    const size_t before = children_.size();
    found_[size_t(first)] = 1;
    children_.push_back(first);

    // The rest from the index: from the first position of the run of equal times that ends at
    // the first answer (an equal time may sort either way in the two arrays) to the last answer.
    const int p = parentPosition_[size_t(entries_[size_t(first)].item)];
    const qint64 time = itemTime_[size_t(parentIndex_[size_t(p)])];
    int q = p;
    for (int r = p - 1; r >= low; --r) {
        const int other = parentIndex_[size_t(r)];
        if (!IsValid(other))
            continue;
        if (itemTime_[size_t(other)] != time)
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
        children_.push_back(e);
    }
    entries_[size_t(j)].item = saved;
    return int(children_.size() - before);
}

std::span<const int> ThreadBuilder::ChildList(int entry) const
{
    if (entry < 0 || entry + 1 >= int(childBegin_.size()))
        return {};
    return std::span<const int>(children_).subspan(size_t(childBegin_[size_t(entry)]),
                                                   size_t(childBegin_[size_t(entry) + 1] - childBegin_[size_t(entry)]));
}

// ---- the thread file ----

namespace {

// The lines of a thread file's text as views into it. Every line ends in CR LF, as the writer
// writes it: a text cut inside a line, a lone CR, or more lines than the folder has items is no
// file of this folder, and gives false.
bool SplitThreadFileLines(QStringView text, int maxLines, std::vector<QStringView>& lines)
{
    lines.clear();
    lines.reserve(size_t(maxLines));
    // Lines are a few characters long: a plain scan beats a search call per line.
    const char16_t* const begin = text.utf16();
    const char16_t* const end = begin + text.size();
    const char16_t* start = begin;
    for (const char16_t* p = begin; p != end; ++p) {
        if (*p != u'\r')
            continue;
        if (p + 1 == end || p[1] != u'\n' || int(lines.size()) == maxLines)
            return false;
        lines.emplace_back(start, p - start);
        start = ++p + 1;
    }
    return start == end && !lines.empty();
}

}  // namespace

bool ThreadBuilder::LoadThreadFile()
{
    FreeChildLists();
    const int count = Count();
    if (count == 0)
        return true;
    // The file is read whole and its lines are looked at where they lie.
    const WideBuffer file = ReadThreadIndexText(options_.folder);
    std::vector<QStringView> lines;
    if (!file || !SplitThreadFileLines(QStringView(file.data(), file.length()), count, lines))
        return false;
    const int lineCount = int(lines.size());
    if (lineCount < count && count - lineCount > options_.threadAddedCount)
        return false;
    BuildEntryNumbers();
    // The extended lines' texts; the views point into them from here on.
    QHash<int, QString> extendedTexts;
    const bool extended = lineCount < count;
    if (extended) {
        lines.resize(size_t(count));
        ExtendThreadFileLines(lineCount, lines, extendedTexts);
    }
    // The children each line lists, line after line in item order: listed[lineBegin[i] ..
    // lineBegin[i + 1]) are item i's, owners the line of each.
    std::vector<int> lineBegin(size_t(count) + 1, 0);
    std::vector<int> listed;
    std::vector<int> owners;
    listed.reserve(size_t(count));
    owners.reserve(size_t(count));
    bool wellFormed = true;
    for (int i = 0; i < count; ++i) {
        lineBegin[size_t(i)] = int(listed.size());
        if (!IsValid(i) || !hasOwnId_[size_t(i)] || entryOf_[size_t(i)] < 0)
            continue;
        if (!ParseThreadFileLine(lines[size_t(i)], listed)) {
            wellFormed = false;
            break;
        }
        owners.resize(listed.size(), i);
    }
    lineBegin[size_t(count)] = int(listed.size());
    if (!wellFormed || !ListedChildrenAnswer(owners, listed)) {
        entryOf_.clear();
        return false;
    }
    childBegin_.assign(size_t(count) + 1, 0);
    children_.reserve(listed.size());
    for (int e = 0; e < count; ++e) {
        childBegin_[size_t(e)] = int(children_.size());
        const int item = entries_[size_t(e)].item;
        if (item < 0)
            continue;
        const auto first = children_.end() - children_.begin();
        for (int k = lineBegin[size_t(item)]; k < lineBegin[size_t(item) + 1]; ++k)
            children_.push_back(entryOf_[size_t(listed[size_t(k)])]);
        // Entries are in (time, item) order, so children in entry order are older first, equal
        // times by item. The writer writes them so; only another order needs the sort.
        if (!std::is_sorted(children_.begin() + first, children_.end()))
            std::sort(children_.begin() + first, children_.end());
    }
    childBegin_[size_t(count)] = int(children_.size());
    if (extended)
        threadFileSaved_ = SaveThreadFile();
    entryOf_.clear();
    return true;
}

bool ThreadBuilder::ParseThreadFileLine(QStringView line, std::vector<int>& children) const
{
    const size_t first = children.size();
    const auto fail = [&children, first] {
        children.resize(first);
        return false;
    };
    while (!line.isEmpty() && line.front() == u' ')
        line = line.sliced(1);
    while (!line.isEmpty() && line.back() == u' ')
        line.chop(1);
    if (line.isEmpty())
        return true;
    const int count = Count();
    const char16_t* p = line.utf16();
    const char16_t* const end = p + line.size();
    int blanks = 0;
    for (;;) {
        // Only what the writer writes: 1 to 5 decimal digits, one blank apart, and numbers of
        // items the folder has. Anything else is another program's file or a damaged one.
        int value = 0;
        int digits = 0;
        for (; p != end && *p >= u'0' && *p <= u'9'; ++p) {
            if (++digits > kThreadFileIndexDigits)
                return fail();
            value = value * 10 + (*p - u'0');
        }
        if (digits == 0 || value >= count)
            return fail();
        // A deleted child is written as it was found; it has no place now.
        if (IsValid(value) && entryOf_[size_t(value)] >= 0)
            children.push_back(value);
        if (p == end)
            return true;
        if (*p != u' ' || ++blanks > count)
            return fail();
        ++p;
    }
}

bool ThreadBuilder::ListedChildrenAnswer(std::span<const int> owners, std::span<const int> listed) const
{
    // One text comparison per child, exact as the search's. The records and their texts lie
    // all over memory: the records some children ahead, and then their texts, are asked for
    // early, so that the comparisons do not wait on memory one after another.
    const size_t n = listed.size();
    for (size_t k = 0; k < n; ++k) {
        if (k + 2 * kPrefetchDistance < n) {
            __builtin_prefetch(&items_[size_t(listed[k + 2 * kPrefetchDistance])].parentId);
            __builtin_prefetch(&items_[size_t(owners[k + 2 * kPrefetchDistance])].messageId);
        }
        if (k + kPrefetchDistance < n) {
            __builtin_prefetch(items_[size_t(listed[k + kPrefetchDistance])].parentId.constData());
            __builtin_prefetch(items_[size_t(owners[k + kPrefetchDistance])].messageId.constData());
        }
        // A child of another parent: the file is stale.
        const QString& parent = items_[size_t(listed[k])].parentId;
        if (parent.isEmpty() || parent != items_[size_t(owners[k])].messageId)
            return false;
    }
    return true;
}

void ThreadBuilder::ExtendThreadFileLines(int firstNew, std::vector<QStringView>& lines, QHash<int, QString>& texts)
{
    const int count = Count();
    // A new reply's parent is found by number: a parent id that is no item's own id then costs
    // nothing instead of a walk over every older entry.
    const int keyCount = NumberIds();
    const auto text = [&lines, &texts](int line) -> QString& {
        auto it = texts.find(line);
        if (it == texts.end())
            it = texts.insert(line, lines[size_t(line)].toString());
        return *it;
    };
    const auto append = [&text](int line, int child) {
        QString& t = text(line);
        if (!t.isEmpty())
            t += u' ';
        t += QString::number(child);
    };
    // The entries that answer the new items' own ids, in entry order: a new item's own line
    // lists them.
    std::vector<char> wanted(size_t(keyCount), 0);
    for (int i = std::max(firstNew, 0); i < count; ++i) {
        if (ownKey_[size_t(i)] >= 0)
            wanted[size_t(ownKey_[size_t(i)])] = 1;
    }
    QHash<int, std::vector<int>> answers;
    for (int e = 0; e < count; ++e) {
        const int item = entries_[size_t(e)].item;
        if (item >= 0 && parentKey_[size_t(item)] >= 0 && wanted[size_t(parentKey_[size_t(item)])] != 0)
            answers[parentKey_[size_t(item)]].push_back(e);
    }
    for (int i = std::max(firstNew, 0); i < count; ++i) {
        const int e = entryOf_[size_t(i)];
        if (!IsValid(i) || e < 0 || entries_[size_t(e)].item != i)
            continue;
        // A parent id that is no item's own id matches no entry: nothing to walk.
        if (const int parentKey = parentKey_[size_t(i)]; parentKey >= 0) {
            bool matched = false;
            for (int r = e - 1; r >= 0; --r) {
                const int other = entries_[size_t(r)].item;
                if (other < 0)
                    continue;
                if (ownKey_[size_t(other)] == parentKey) {
                    // A parent that is new as well lists its answers in its own line below.
                    if (other < firstNew)
                        append(other, i);
                    matched = true;
                } else if (matched) {
                    break;
                }
            }
        }
        if (ownKey_[size_t(i)] >= 0) {
            text(i).clear();
            const auto found = answers.constFind(ownKey_[size_t(i)]);
            if (found != answers.cend()) {
                for (int r : *found) {
                    if (r > e)
                        append(i, entries_[size_t(r)].item);
                }
            }
        }
    }
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        lines[size_t(it.key())] = *it;
    ownKey_ = {};
    parentKey_ = {};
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
        if (IsValid(i) && e >= 0) {
            for (int childEntry : ChildList(e)) {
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
