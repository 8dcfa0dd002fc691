// Building threads from list records: the order and depths both builders give, the indexed
// builder against a word-for-word transcription of its search, the thread file read and written,
// and the tree-line patterns.

#include "views/list/thread_builder.h"

#include "foundation/paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A message: its name is its own id; parent "" answers nothing.
struct Message {
    // Ids may repeat or be empty: the shared-id case gives two messages the id "s", and the case
    // without ids leaves both blank.
    std::string id;
    std::string parent;
    qint64 time = 0;
    bool deleted = false;
};

// The records start with a nonzero depth, so the zero expected of thread heads and deleted
// messages has to be written by the builder.
std::vector<MessageListRecord> RecordsOf(const std::vector<Message>& messages)
{
    std::vector<MessageListRecord> records;
    for (const Message& m : messages) {
        MessageListRecord record;
        record.valid = m.deleted ? 0 : 1;
        record.messageId = QString::fromStdString(m.id);
        record.parentId = QString::fromStdString(m.parent);
        record.time = m.time;
        record.threadDepth = 9;  // whatever an earlier build left
        records.push_back(record);
    }
    return records;
}

// "name:depth" for every placed item in order; the name is the own id, or "#item" without one.
std::vector<std::string> Placed(const std::vector<MessageListRecord>& records, std::span<const int> order)
{
    // The order holds indexes into records, so the caller must pass just the filled part of its
    // buffer: an entry of -1 would index far outside. Messages sharing an id print the same name
    // and are told apart by their place and depth.
    std::vector<std::string> placed;
    for (int item : order) {
        const QString id = records[size_t(item)].messageId;
        const std::string name = id.isEmpty() ? "#" + std::to_string(item) : id.toStdString();
        placed.push_back(name + ":" + std::to_string(records[size_t(item)].threadDepth));
    }
    return placed;
}

// Builds with one of the two searches and without the thread file. The records are changed in
// place, so the caller can look at the depths of items that were not placed.
std::vector<std::string> Build(std::vector<MessageListRecord>& records, bool indexed)
{
    ThreadBuildOptions options;
    options.indexed = indexed;
    options.useThreadFile = false;
    // MakeThreadOrder returns how many entries it filled; the span below is cut to that length
    // before Placed reads it.
    std::vector<int> order(records.size() + 1, -1);
    ThreadBuilder builder(records, options);
    const int length = builder.MakeThreadOrder(order);
    return Placed(records, std::span<const int>(order.data(), size_t(length)));
}

// A chain of n messages, each answering the one before, a second apart.
std::vector<Message> Chain(int n)
{
    std::vector<Message> chain;
    for (int i = 0; i < n; ++i)
        chain.push_back({"c" + std::to_string(i), i == 0 ? "" : "c" + std::to_string(i - 1), 100 + i});
    return chain;
}

std::vector<std::string> ChainDepths(int n)
{
    // Depths run from 0 to kMaxThreadDepth and then begin again. With a limit of 78, c78 has depth
    // 78, c79 is a new head at 0 and c80 has depth 1.
    std::vector<std::string> placed;
    for (int i = 0; i < n; ++i)
        placed.push_back("c" + std::to_string(i) + ":" + std::to_string(i % (kMaxThreadDepth + 1)));
    return placed;
}

struct BuildCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    std::vector<Message> messages;
    std::vector<std::string> expected;
};

const std::vector<BuildCase>& BuildCases()
{
    // In the two-message cycle a is older, so it becomes a head although it names b as its parent;
    // b then hangs under a, and a is not placed again because its entry is already used up. With
    // the shared id, the earlier s takes both r and q, which leaves the later s a head without
    // replies.
    static const std::vector<BuildCase> cases = {
        {"ChainOfThreeIndentsEachReply", {{"a", "", 1}, {"b", "a", 2}, {"c", "b", 3}}, {"a:0", "b:1", "c:2"}},
        {"ReplyOlderThanItsParentStartsItsOwnThread", {{"p", "", 10}, {"r", "p", 5}}, {"r:0", "p:0"}},
        {"ReplyAtExactlyItsParentsTimeIsAttached", {{"p", "", 10}, {"r", "p", 10}}, {"p:0", "r:1"}},
        {"SiblingsInTimeOrder",
         {{"h", "", 1}, {"x", "h", 5}, {"y", "h", 3}, {"z", "h", 4}},
         {"h:0", "y:1", "z:1", "x:1"}},
        {"UnknownParentMakesAHead", {{"m", "nobody", 1}, {"n", "m", 2}}, {"m:0", "n:1"}},
        {"SharedOwnIdRepliesGoToTheEarlierOnly",
         {{"s", "", 1}, {"s", "", 2}, {"r", "s", 3}, {"q", "s", 4}},
         {"s:0", "r:1", "q:1", "s:0"}},
        {"DeletedMessageIsNotPlacedAndItsRepliesAreHeads",
         {{"a", "", 1}, {"d", "a", 2, true}, {"c", "a", 3}, {"e", "d", 4}},
         {"a:0", "c:1", "e:0"}},
        {"ChainDeeperThan78StartsAgainAtTheHead", Chain(200), ChainDepths(200)},
        {"SelfReplyIsPlacedOnce", {{"s", "s", 1}, {"t", "s", 2}}, {"s:0", "t:1"}},
        {"TwoMessageCycleIsPlacedOnce", {{"a", "b", 1}, {"b", "a", 2}}, {"a:0", "b:1"}},
        {"MessagesWithoutIdsAreHeads", {{"", "", 1}, {"", "", 2}}, {"#0:0", "#1:0"}},
        {"NestedRepliesDepthFirst",
         {{"h", "", 1}, {"a", "h", 2}, {"b", "h", 3}, {"a1", "a", 4}, {"b1", "b", 5}, {"a2", "a1", 6}},
         {"h:0", "a:1", "a1:2", "a2:3", "b:1", "b1:2"}},
    };
    return cases;
}

class ThreadBuildCases : public testing::TestWithParam<BuildCase> {};

TEST_P(ThreadBuildCases, BothBuildersPlaceEveryValidItemOnceAtItsDepth)
{
    for (const bool indexed : {false, true}) {
        SCOPED_TRACE(indexed ? "indexed" : "plain");
        // Fresh records for each builder, since a build writes its depths into them.
        std::vector<MessageListRecord> records = RecordsOf(GetParam().messages);
        EXPECT_EQ(Build(records, indexed), GetParam().expected);
        // Deleted items are missing from the placed list, so their depths need a check of their
        // own.
        for (size_t i = 0; i < records.size(); ++i) {
            if (records[i].valid == 0) {
                EXPECT_EQ(records[i].threadDepth, 0) << "deleted item " << i;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, ThreadBuildCases, testing::ValuesIn(BuildCases()),
                         [](const testing::TestParamInfo<BuildCase>& info) { return std::string(info.param.name); });

// ---- the indexed builder against the search as first written down ----

// The indexed build word for word: the first scan over up to checkingMessageCount entries per
// message, found children marked by a time of all ones. Slow; kept as the measure the fast search
// must equal.
class LiteralIndexedBuild {
public:
    // Holds a reference to the items, which must outlive the object, and writes the depths into
    // them. One object serves one Run: entries_ and parentIndex_ are appended to and not cleared
    // first.
    LiteralIndexedBuild(std::vector<MessageListRecord>& items, const ThreadBuildOptions& options)
        : items_(items), options_(options), n_(int(items.size()))
    {}

    // Sorts the messages by time, finds the children of each one, then walks the entries from the
    // oldest. An entry not yet taken becomes a head, and its replies are placed depth first right
    // behind it before the walk goes on.
    std::vector<int> Run()
    {
        for (int k = 0; k < n_; ++k)
            entries_.push_back({items_[size_t(k)].time, k});
        // Equal times fall back to the item index. std::sort is not stable, so without this the
        // order of such messages would be open, and OriginalItem could not repeat it.
        std::sort(entries_.begin(), entries_.end(), [](const ThreadEntry& a, const ThreadEntry& b) {
            return a.time != b.time ? a.time < b.time : a.item < b.item;
        });
        // Deleted messages lose their item but keep their entry: removing it would shift the
        // positions that the child lists refer to.
        for (ThreadEntry& entry : entries_) {
            if (!Valid(entry.item)) {
                items_[size_t(entry.item)].threadDepth = 0;
                entry.item = -1;
            }
        }
        // Must come before the first message is placed. Placing clears an entry's item, and
        // FindChildEntries passes over cleared entries.
        BuildChildLists();
        std::vector<int> order;
        for (int k = 0; k < n_; ++k) {
            const int item = entries_[size_t(k)].item;
            if (item == -1)
                continue;
            // Cleared before its replies are linked, so that a cycle leading back to this message
            // finds it gone.
            entries_[size_t(k)].item = -1;
            order.push_back(item);
            items_[size_t(item)].threadDepth = 0;
            // A message without an id cannot be answered. At the last entry all the others have
            // been placed or were deleted, so nothing is left to link.
            if (!items_[size_t(item)].messageId.isEmpty() && k != n_ - 1) {
                // LinkChildren raises the level and leaves lowering it to its caller; the call
                // from here is not followed by a decrement, so each head starts from zero again.
                level_ = 0;
                LinkChildren(k + 1, order, k);
            }
        }
        return order;
    }

private:
    // Marks an entry as claimed by a parent. As a signed number it is -1, so real times must not
    // take that value; RandomFolder makes none below zero.
    static constexpr qint64 kAllOnes = qint64(~quint64(0));

    bool Valid(int item) const { return item >= 0 && item < n_ && items_[size_t(item)].valid != 0; }

    // Fills lists_ with the child entries of each message. It works with two orders at once:
    // entries_ by time, and parentIndex_ by the id answered; position_ and entryOf_ lead from an
    // item to its place in each.
    void BuildChildLists()
    {
        lists_.assign(size_t(n_), {});
        if (n_ <= 1)
            return;
        for (int i = 0; i < n_; ++i)
            parentIndex_.push_back(i);
        // Brings all replies to one id together, oldest first, so that once one of them is found
        // the others can be gathered from its neighbours.
        std::sort(parentIndex_.begin(), parentIndex_.end(), [this](int a, int b) {
            const MessageListRecord& ra = items_[size_t(a)];
            const MessageListRecord& rb = items_[size_t(b)];
            if (ra.parentId != rb.parentId)
                return ra.parentId < rb.parentId;
            return ra.time != rb.time ? ra.time < rb.time : a < b;
        });
        position_.assign(size_t(n_), -1);
        for (int p = 0; p < n_; ++p)
            position_[size_t(parentIndex_[size_t(p)])] = p;
        entryOf_.assign(size_t(n_), -1);
        // Deleted messages are mapped too, by looking up the item their entry was made for. They
        // can therefore appear in a child list, where LinkChildren skips them because their entry
        // is cleared.
        for (int e = 0; e < n_; ++e) {
            const int item = entries_[size_t(e)].item;
            entryOf_[size_t(item >= 0 ? item : OriginalItem(e))] = e;
        }
        // Goes from the oldest entry to the newest, so of several messages with the same id the
        // earlier one claims replies first.
        for (int j = 0; j < n_; ++j) {
            const int item = entries_[size_t(j)].item;
            if (item == -1 || items_[size_t(item)].messageId.isEmpty())
                continue;
            // Old-date threading searches from the very first entry, so a reply may be older than
            // its parent. Otherwise the search starts behind the message, moved back over entries
            // of the same time: with times 5, 10, 10, 20 and j = 2, start goes from 3 back to 1.
            int start = 0;
            if (!options_.oldDateThreading) {
                start = j + 1;
                for (int r = j - 1; r >= 0; --r) {
                    const int other = entries_[size_t(r)].item;
                    // Deleted entries do not end a run of equal times; they are stepped over.
                    if (other == -1 || !Valid(other))
                        continue;
                    if (items_[size_t(other)].time != items_[size_t(item)].time)
                        break;
                    start = r;
                }
            }
            // The last entry has nothing behind it, and with no earlier entry of the same time
            // there is no place left to search.
            if (j == n_ - 1 && start >= n_ - 1)
                break;
            lists_[size_t(j)] = FindChildEntries(j, start, items_[size_t(item)].messageId);
        }
    }

    // The item an entry was made for, found again after it was cleared.
    int OriginalItem(int e) const
    {
        // Sorts all records again by the rule Run used, so slot e holds the item entry e had
        // before it was cleared. The claim marks do not disturb this, as they are set in entries_
        // and not in the records.
        std::vector<ThreadEntry> sorted;
        for (int k = 0; k < n_; ++k)
            sorted.push_back({items_[size_t(k)].time, k});
        std::sort(sorted.begin(), sorted.end(), [](const ThreadEntry& a, const ThreadEntry& b) {
            return a.time != b.time ? a.time < b.time : a.item < b.item;
        });
        return sorted[size_t(e)].item;
    }

    // Works in two steps: a scan of the time order, possibly cut to a window, finds one child; the
    // neighbours of that child in parentIndex_ then give the others, however far away in time they
    // are. The result holds entry positions, with the child from the scan first.
    std::vector<int> FindChildEntries(int j, int start, const QString& ownId)
    {
        // Hides the message from its own scan. The range can include j itself, with old-date
        // threading or with equal times before it, and a message that answers itself would
        // otherwise be found as its own child.
        const int saved = entries_[size_t(j)].item;
        entries_[size_t(j)].item = -1;
        // The window applies in large folders when more entries remain than it holds. With 2600
        // messages and limits of 2000 and 500, start 100 gives end 600, while start 2200 leaves
        // 400 entries and the scan runs to the end.
        int end = n_;
        if (n_ > options_.fullCheckingCount && n_ - start > options_.checkingMessageCount)
            end = start + options_.checkingMessageCount;
        std::vector<int> result;
        int p = -1;
        for (int e = start; e < end; ++e) {
            ThreadEntry& entry = entries_[size_t(e)];
            if (entry.time != kAllOnes && entry.item >= 0 && items_[size_t(entry.item)].parentId == ownId) {
                // The mark keeps a later message with the same id from finding this reply in its
                // own scan.
                entry.time = kAllOnes;
                result.push_back(e);
                // position_ is the inverse of parentIndex_, so the test holds for the entry just
                // found and the scan ends with the first child.
                if (parentIndex_[size_t(position_[size_t(entry.item)])] == entry.item) {
                    p = position_[size_t(entry.item)];
                    break;
                }
            }
        }
        // Without a child inside the window the list stays empty, even if replies exist beyond it;
        // unless another message with the same id claims them, they become heads.
        if (p >= 0) {
            // Steps back over records with the time of the child found, passing deleted ones, so
            // that its equals are gathered too. Older replies to the same id stay out: for reply
            // times 30, 50, 50, 70 and a hit on the second 50, the gathering begins at the first
            // 50 and still reaches 70.
            const qint64 time = items_[size_t(parentIndex_[size_t(p)])].time;
            int q = p + 1;
            for (int r = p - 1; r >= 0; --r) {
                const int other = parentIndex_[size_t(r)];
                if (!Valid(other))
                    continue;
                if (items_[size_t(other)].time != time)
                    break;
                q = r;
            }
            for (int r = q; r < n_; ++r) {
                if (r == p)
                    continue;
                const int other = parentIndex_[size_t(r)];
                if (other == -1)
                    break;
                const QString& parent = items_[size_t(other)].parentId;
                if (!parent.isEmpty() && parent == ownId) {
                    // Claim marks are not looked at here. Should an entry stand in two lists, it
                    // is still placed once, because LinkChildren passes over entries already
                    // taken.
                    const int e = entryOf_[size_t(other)];
                    if (e >= 0) {
                        entries_[size_t(e)].time = kAllOnes;
                        result.push_back(e);
                    }
                } else if (r >= p) {
                    // Before p, a different parent just means that the step back by time ran into
                    // another group, so the loop goes on. From p onwards it is the end of this
                    // id's replies.
                    break;
                }
            }
        }
        entries_[size_t(j)].item = saved;
        return result;
    }

    // Places the replies of one entry, each followed by its own replies, using level_ as the
    // depth. Past the deepest level it returns without placing anything; the replies stay unused,
    // and Run later takes the oldest of them as a new head.
    void LinkChildren(int start, std::vector<int>& order, int parentEntry)
    {
        ++level_;
        if (level_ > kMaxThreadDepth || start >= n_ || int(order.size()) >= n_ + 1)
            return;
        for (;;) {
            int childEntry = -1;
            // The list is read from its start in each round, as the recursion below may have used
            // up further entries of it. Deleted messages are skipped here as well.
            for (int e : lists_[size_t(parentEntry)]) {
                if (entries_[size_t(e)].item != -1) {
                    childEntry = e;
                    break;
                }
            }
            if (childEntry < 0)
                return;
            const int child = entries_[size_t(childEntry)].item;
            // Taken before the recursion, so that a reply chain leading back here cannot place it
            // twice.
            entries_[size_t(childEntry)].item = -1;
            order.push_back(child);
            items_[size_t(child)].threadDepth = quint8(level_ & 0xFF);
            if (!items_[size_t(child)].messageId.isEmpty()) {
                LinkChildren(start, order, childEntry);
                // Undoes the increment made by the call above, which leaves the level raised on
                // each of its returns. A child without an id makes no call, so there is nothing to
                // undo for it.
                --level_;
            }
        }
    }

    std::vector<MessageListRecord>& items_;
    ThreadBuildOptions options_;
    int n_;
    // In time order. An item of -1 means deleted or already placed; a time of kAllOnes means
    // claimed by a parent. Positions stay fixed after the sort.
    std::vector<ThreadEntry> entries_;
    // Indexed by the parent's entry and holding entry positions, not item indexes.
    std::vector<std::vector<int>> lists_;
    std::vector<int> parentIndex_;
    std::vector<int> position_;
    std::vector<int> entryOf_;
    // Shared by the whole recursion: the depth of the replies now being placed.
    int level_ = 0;
};

// A folder with what makes threads hard: shared ids, missing and empty ids, equal times, replies
// older than their parents, replies far later than the search window reaches, deleted messages.
std::vector<MessageListRecord> RandomFolder(int count, unsigned seed)
{
    // The generator's sequence is fixed by the C++ standard, and plain remainders are used instead
    // of library distributions, so a seed gives the same folder everywhere. The count must be at
    // least 2, or the divisors below become zero.
    std::mt19937 random(seed);
    const auto chance = [&random](int percent) { return int(random() % 100) < percent; };
    std::vector<MessageListRecord> records(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        MessageListRecord& record = records[size_t(i)];
        record.valid = chance(5) ? 0 : 1;
        // Half as many time values as messages, so equal times are common: 2600 messages share
        // 1300 values.
        record.time = qint64(random() % quint32(count / 2));
        // Ids are drawn from nine tenths as many values as there are messages, which makes some of
        // them shared; about 3 in 100 messages get none.
        if (!chance(3))
            record.messageId = u"<%1@example.jp>"_s.arg(random() % quint32(count * 9 / 10));
    }
    // A second pass, because a parent may be a later record and its id must be set by then.
    for (int i = 0; i < count; ++i) {
        MessageListRecord& record = records[size_t(i)];
        // Of 100 messages about 60 answer a random record, 10 an id that no record has, 5
        // themselves, and 25 nothing. A random record without an id also gives no parent.
        const int roll = int(random() % 100);
        if (roll < 60)
            record.parentId = records[random() % quint32(count)].messageId;
        else if (roll < 70)
            record.parentId = u"<gone%1@example.jp>"_s.arg(i);
        else if (roll < 75)
            record.parentId = record.messageId;
        if (chance(10)) {
            // Long before or long after its parent's neighbours: beyond the window.
            record.time = chance(50) ? qint64(random() % 50) : qint64(count / 2 + random() % 50);
        }
    }
    return records;
}

struct WindowCase {
    const char* name;
    int count;
    int fullCheckingCount;
    int checkingMessageCount;
    bool oldDateThreading;
};

class IndexedAgainstLiteral : public testing::TestWithParam<WindowCase> {};

TEST_P(IndexedAgainstLiteral, SameOrderAndDepthsOnRandomFolders)
{
    const WindowCase& c = GetParam();
    for (unsigned seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        ThreadBuildOptions options;
        options.useThreadFile = false;
        options.fullCheckingCount = c.fullCheckingCount;
        options.checkingMessageCount = c.checkingMessageCount;
        options.oldDateThreading = c.oldDateThreading;
        std::vector<MessageListRecord> expectedItems = RandomFolder(c.count, seed);
        // Copied before either build runs, since both write depths into their records.
        std::vector<MessageListRecord> items = expectedItems;
        const std::vector<int> expected = LiteralIndexedBuild(expectedItems, options).Run();

        std::vector<int> order(items.size() + 1, -1);
        ThreadBuilder builder(items, options);
        const int length = builder.MakeThreadOrderIndexed(order);
        // Compared before the depths, as a different order would make the differences in depth
        // hard to read.
        ASSERT_EQ(std::vector<int>(order.begin(), order.begin() + length), expected);
        int replies = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            ASSERT_EQ(items[i].threadDepth, expectedItems[i].threadDepth) << "item " << i;
            replies += items[i].threadDepth > 0 ? 1 : 0;
        }
        // The folder threads at all, or the comparison proves little.
        EXPECT_GT(replies, c.count / 10);
    }
}

// 2600 messages exceed 2000, so scans are cut to 500 entries. 2000 do not exceed 2000, which
// checks that the limit itself still means a full scan. With old-date threading each scan starts
// at 0, so in a folder of 2300 it covers entries 0 to 499 whichever message is searched for.
INSTANTIATE_TEST_SUITE_P(Threads, IndexedAgainstLiteral,
                         testing::Values(WindowCase{"SettingsMinimumsWindowCuts", 2600, 2000, 500, false},
                                         WindowCase{"AtTheFullCheckingCountNoWindow", 2000, 2000, 500, false},
                                         WindowCase{"OldDateThreadingSearchesFromTheStart", 2300, 2000, 500, true}),
                         [](const testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

// ---- the thread file ----

// A folder whose every reply is newer than its parent and stored after it, with unique ids: the
// threads a search finds are also what the file's extension finds for appended items.
std::vector<MessageListRecord> GrowingFolder(int count)
{
    // The parent lies one to five places back: message 7 has 49 % 5 = 4 and answers 7 - 1 - 4 = 2.
    // Taking the remainder by at most i keeps the parent's index from going below 0, so message 1
    // answers 0.
    std::vector<MessageListRecord> records(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        MessageListRecord& record = records[size_t(i)];
        record.valid = 1;
        record.time = 1000 + i;
        record.messageId = u"<g%1@example.jp>"_s.arg(i);
        // Every fourth message starts a thread; the others answer one of the last few.
        if (i % 4 != 0)
            record.parentId = u"<g%1@example.jp>"_s.arg(i - 1 - (i * 7) % std::min(i, 5));
    }
    return records;
}

class ThreadFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // A folder's companion files live in the folder's own directory.
        ASSERT_TRUE(QDir(dir_.path()).mkpath(u"受信"_s));
        // A second folder, whose thread file the damaged-file test puts in place of the first
        // one's.
        ASSERT_TRUE(QDir(dir_.path()).mkpath(u"送信"_s));
        folder_ = dir_.filePath(u"受信.ctx"_s);
    }

    struct Outcome {
        std::vector<int> order;
        // By item index, not by place in the order, so deleted items have a depth here too.
        std::vector<int> depths;
        // Loaded and saved can both be true: a file that lacks a few lines is read, extended and
        // written again.
        bool loaded = false;
        bool saved = false;
    };
    // One indexed build of the records with the thread file (empty folder: without it).
    Outcome Build(std::vector<MessageListRecord> records, const QString& folder, int threadAddedCount = 1000)
    {
        // The records come by value, so the depths written by the build do not reach the caller
        // and the same records can be built repeatedly.
        ThreadBuildOptions options;
        options.folder = folder;
        options.useThreadFile = !folder.isEmpty();
        options.threadAddedCount = threadAddedCount;
        std::vector<int> order(records.size() + 1, -1);
        ThreadBuilder builder(records, options);
        Outcome outcome;
        // The builder runs while the argument is worked out, so it still sees the buffer at full
        // size; the resize then cuts it to the entries filled.
        order.resize(size_t(builder.MakeThreadOrderIndexed(order)));
        outcome.order = order;
        for (const MessageListRecord& record : records)
            outcome.depths.push_back(record.threadDepth);
        outcome.loaded = builder.ThreadFileLoaded();
        outcome.saved = builder.ThreadFileSaved();
        return outcome;
    }
    QByteArray FileBytes() const
    {
        // A missing file and an empty one both give no bytes; a test that must tell them apart
        // checks for existence itself.
        QFile file(GetThreadInfoPath(folder_));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void WriteFileBytes(const QByteArray& bytes) const
    {
        QFile file(GetThreadInfoPath(folder_));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    static QString Text(const QByteArray& bytes)
    {
        // Reads the units in the machine's own byte order, as Utf16 writes them; this matches the
        // file's UTF-16LE on little-endian machines.
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    }
    static QByteArray Utf16(const QString& text)
    {
        return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    }
    QTemporaryDir dir_;
    QString folder_;
};

TEST_F(ThreadFileTest, SearchWritesTheChildLinesAndTheNextBuildReadsThem)
{
    // h; r1 and r2 answer h, s answers r1; x answered h and is deleted; m has no id.
    std::vector<MessageListRecord> records(6);
    const auto set = [&records](int i, const QString& id, const QString& parent, qint64 time, quint8 valid = 1) {
        records[size_t(i)].messageId = id;
        records[size_t(i)].parentId = parent;
        records[size_t(i)].time = time;
        records[size_t(i)].valid = valid;
    };
    set(0, u"h"_s, {}, 10);
    set(1, u"r1"_s, u"h"_s, 20);
    set(2, u"r2"_s, u"h"_s, 40);
    set(3, u"s"_s, u"r1"_s, 50);
    set(4, u"x"_s, u"h"_s, 30, 0);
    set(5, {}, u"h"_s, 60);
    const Outcome searched = Build(records, folder_);
    EXPECT_FALSE(searched.loaded);
    EXPECT_TRUE(searched.saved);
    // By time the items are 0, 1, 4, 2, 3, 5. Item 0 is the head, 1 brings its reply 3 with it,
    // the deleted 4 is passed over, and 2 and 5 follow as further replies to 0.
    EXPECT_EQ(searched.order, (std::vector<int>{0, 1, 3, 2, 5}));
    // UTF-16LE without a byte-order mark, a line per item, children in the order found (the
    // deleted one too: the reader drops it).
    EXPECT_EQ(FileBytes(), Utf16(u"1 4 2 5\r\n3\r\n\r\n\r\n\r\n\r\n"_s));
    // Written beside and renamed over: nothing else is left in the folder's directory.
    EXPECT_EQ(QDir(dir_.filePath(u"受信"_s)).entryList(QDir::Files), QStringList{u"受信.thx"_s});

    const Outcome loaded = Build(records, folder_);
    EXPECT_TRUE(loaded.loaded);
    // No line was missing, so nothing had to be written.
    EXPECT_FALSE(loaded.saved);
    EXPECT_EQ(loaded.order, searched.order);
    EXPECT_EQ(loaded.depths, searched.depths);
}

TEST_F(ThreadFileTest, MissingLinesAreAddedUpToThreadAddedCountElseTheFileIsRebuilt)
{
    const std::vector<MessageListRecord> records = GrowingFolder(1500);
    // Built without a file: the threads that each way of using the file must reproduce.
    const Outcome expected = Build(records, {});
    struct Case {
        const char* name;
        int lines;
        bool loaded;
    };
    for (const Case& c :
         {Case{"400 lines: 1100 missing, rebuilt", 400, false}, Case{"600 lines: 900 missing, extended", 600, true},
          Case{"1499 lines: the newest missing, extended", 1499, true}}) {
        SCOPED_TRACE(c.name);
        // The whole folder's file, then the file as it was when the folder had fewer messages.
        QFile::remove(GetThreadInfoPath(folder_));
        ASSERT_TRUE(Build(records, folder_).saved);
        const QByteArray whole = FileBytes();
        // Removed again, or the shorter build would meet a file with more lines than it has items.
        QFile::remove(GetThreadInfoPath(folder_));
        ASSERT_TRUE(Build(std::vector<MessageListRecord>(records.begin(), records.begin() + c.lines), folder_).saved);
        // CR LF as four UTF-16LE bytes. The length is given because the zero bytes would otherwise
        // end the string after the first character.
        ASSERT_EQ(FileBytes().count(QByteArray("\r\0\n\0", 4)), c.lines);
        const Outcome outcome = Build(records, folder_);
        EXPECT_EQ(outcome.loaded, c.loaded);
        EXPECT_TRUE(outcome.saved) << "both the search and the extension rewrite the file";
        EXPECT_EQ(outcome.order, expected.order);
        EXPECT_EQ(outcome.depths, expected.depths);
        const QStringList got = Text(FileBytes()).split(u"\r\n"_s);
        const QStringList want = Text(whole).split(u"\r\n"_s);
        ASSERT_EQ(got.size(), want.size());
        for (qsizetype i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], want[i]) << "line " << i;
    }
}

TEST_F(ThreadFileTest, AChildIndexOfSixDigitsWritesAnEmptyFile)
{
    // One more than 100000, so the last index, 100000, is the first with six digits.
    std::vector<MessageListRecord> records(100001);
    for (int i = 0; i < int(records.size()); ++i) {
        records[size_t(i)].valid = 1;
        records[size_t(i)].time = i;
        records[size_t(i)].messageId = u"<n%1>"_s.arg(i);
    }
    // Answers the first message and sorts right behind it, within the first scan's reach.
    records[100000].parentId = u"<n0>"_s;
    // Ties with item 0 in time and has the higher index, so it becomes the second entry.
    records[100000].time = 0;
    const Outcome searched = Build(records, folder_);
    EXPECT_TRUE(searched.saved);
    // Needed beside the size check, since FileBytes gives no bytes for a missing file either.
    EXPECT_TRUE(QFileInfo::exists(GetThreadInfoPath(folder_)));
    EXPECT_EQ(FileBytes().size(), 0);
    EXPECT_EQ(searched.depths[100000], 1);
    const Outcome again = Build(records, folder_);
    EXPECT_FALSE(again.loaded) << "an empty file makes the builder search";
    EXPECT_EQ(again.order, searched.order);
}

TEST_F(ThreadFileTest, AStaleLineDiscardsTheWholeFile)
{
    std::vector<MessageListRecord> records = GrowingFolder(40);
    ASSERT_TRUE(Build(records, folder_).saved);
    // Message 3 now answers message 0 (its header was edited) while the file still lists it under
    // its old parent.
    const QString oldParent = records[3].parentId;
    // Message 3 answered message 2 before: 3 - 1 - 21 % 3 = 2.
    records[3].parentId = records[0].messageId;
    ASSERT_NE(oldParent, records[3].parentId);
    // Taken after the edit, so it shows the threads the new parent gives.
    const Outcome expected = Build(records, {});
    const Outcome outcome = Build(records, folder_);
    EXPECT_FALSE(outcome.loaded);
    EXPECT_TRUE(outcome.saved);
    EXPECT_EQ(outcome.order, expected.order);
    EXPECT_EQ(outcome.depths, expected.depths);
    EXPECT_TRUE(Build(records, folder_).loaded) << "the rewritten file is read next time";
}

struct HostileFile {
    const char* name;
    // The damaged bytes, from the good file's text.
    std::function<QString(const QString& good, int items)> damage;
};

TEST_F(ThreadFileTest, HostileFilesMakeTheBuilderSearchAndThreadsComeOutRight)
{
    // With 60 items the valid indexes end at 59, which makes 60 in the cases below the first one
    // out of range.
    const std::vector<MessageListRecord> records = GrowingFolder(60);
    const Outcome expected = Build(records, {});
    ASSERT_TRUE(Build(records, folder_).saved);
    const QByteArray goodBytes = FileBytes();
    const QString good
        = QString::fromUtf16(reinterpret_cast<const char16_t*>(goodBytes.constData()), goodBytes.size() / 2);
    // Another folder's threads: same size, other parents.
    std::vector<MessageListRecord> other = GrowingFolder(60);
    // Message 5 answers message 2 here, but message 4 in the good file, so the lines are well
    // formed yet name the wrong children.
    for (size_t i = 1; i < other.size(); ++i)
        other[i].parentId = i % 3 == 0 ? QString() : other[i / 2].messageId;
    const QString otherFolder = dir_.filePath(u"送信.ctx"_s);
    ASSERT_TRUE(Build(other, otherFolder).saved);
    QFile otherFile(GetThreadInfoPath(otherFolder));
    ASSERT_TRUE(otherFile.open(QIODevice::ReadOnly));
    const QByteArray otherBytes = otherFile.readAll();
    const QString otherText
        = QString::fromUtf16(reinterpret_cast<const char16_t*>(otherBytes.constData()), otherBytes.size() / 2);

    // Gives the index of the first line that lists children, or -1 if there is none. The callers
    // use it as an index at once, so they need a text with at least one such line.
    const auto firstChildLine = [](const QString& text) {
        QStringList lines = text.split(u"\r\n"_s);
        for (QString& line : lines) {
            if (!line.isEmpty())
                return qsizetype(&line - lines.data());
        }
        return qsizetype(-1);
    };
    // Swaps one line and keeps the number of lines, so that the line's content is what is wrong
    // and not the count.
    const auto replaceLine = [&](const QString& text, const QString& line) {
        QStringList lines = text.split(u"\r\n"_s);
        lines[firstChildLine(text)] = line;
        return lines.join(u"\r\n"_s);
    };
    const std::vector<HostileFile> files = {
        {"Garbage", [](const QString& good, int) { return QString(good).replace(u'1', u'x'); }},
        {"SixDigitNumber",
         [&](const QString& good, int) {
             // Padding with zeros keeps the value: "1" becomes "000001", and the number of digits
             // is the sole fault.
             const QString first = good.split(u"\r\n"_s)[firstChildLine(good)].section(u' ', 0, 0);
             return replaceLine(good, first.rightJustified(6, u'0'));
         }},
        {"NegativeNumber", [&](const QString& good, int) { return replaceLine(good, u"-1"_s); }},
        {"NumberBeyondTheItems", [&](const QString& good, int) { return replaceLine(good, u"60"_s); }},
        {"TooManyBlanks",
         [&](const QString& good, int items) {
             const QString line = good.split(u"\r\n"_s)[firstChildLine(good)];
             return replaceLine(good, line.section(u' ', 0, 0) + QString(items + 1, u' ') + u"1"_s);
         }},
        {"TwoBlanksBetweenNumbers",
         [&](const QString& good, int) {
             // The first child line may hold a single number, where the replacement finds no
             // blank; the appended part makes sure that two blanks stand between numbers.
             const QString line = good.split(u"\r\n"_s)[firstChildLine(good)];
             return replaceLine(good, QString(line).replace(u" "_s, u"  "_s) + u"  1"_s);
         }},
        {"ByteOrderMark", [](const QString& good, int) { return QChar(0xFEFF) + good; }},
        {"LoneCrEndsALine",
         [](const QString& good, int) {
             QString text = good;
             return text.replace(text.indexOf(u"\r\n"_s), 2, u"\r"_s);
         }},
        {"LfLineEnds", [](const QString& good, int) { return QString(good).replace(u"\r\n"_s, u"\n"_s); }},
        {"TabBetweenNumbers",
         [&](const QString& good, int) {
             QString line = good.split(u"\r\n"_s)[firstChildLine(good)];
             return replaceLine(good, line.section(u' ', 0, 0) + u"\t1"_s);
         }},
        {"MoreLinesThanItems", [](const QString& good, int) { return good + u"\r\n\r\n"_s; }},
        {"AnotherFoldersFile", [&](const QString&, int) { return otherText; }},
    };
    for (const HostileFile& file : files) {
        SCOPED_TRACE(file.name);
        // Each case is made from the good text, not from what the previous case left on disk.
        WriteFileBytes(Utf16(file.damage(good, int(records.size()))));
        const Outcome outcome = Build(records, folder_);
        EXPECT_FALSE(outcome.loaded);
        EXPECT_EQ(outcome.order, expected.order);
        EXPECT_EQ(outcome.depths, expected.depths);
        EXPECT_EQ(FileBytes(), goodBytes) << "the search wrote the file again";
    }
}

TEST_F(ThreadFileTest, BlanksAroundALineAndChildrenOutOfTimeOrderStillLoad)
{
    // What another writer may leave that still says the same: blanks at both ends of a line,
    // children listed newest first. The threads are those of the search.
    const std::vector<MessageListRecord> records = GrowingFolder(60);
    const Outcome expected = Build(records, {});
    ASSERT_TRUE(Build(records, folder_).saved);
    QStringList lines = Text(FileBytes()).split(u"\r\n"_s);
    int reordered = 0;
    for (QString& line : lines) {
        // Item lines without children give an empty list and are left as they are, so the number
        // of lines does not change.
        QStringList numbers = line.split(u' ', Qt::SkipEmptyParts);
        if (numbers.size() > 1) {
            std::reverse(numbers.begin(), numbers.end());
            ++reordered;
        }
        if (!numbers.isEmpty())
            line = u"  "_s + numbers.join(u' ') + u" "_s;
    }
    ASSERT_GT(reordered, 0) << "the folder has parents of several replies";
    WriteFileBytes(Utf16(lines.join(u"\r\n"_s)));
    const Outcome outcome = Build(records, folder_);
    EXPECT_TRUE(outcome.loaded);
    // The children now stand newest first in the file, so the order can match only if the builder
    // puts them back in time order.
    EXPECT_EQ(outcome.order, expected.order);
    EXPECT_EQ(outcome.depths, expected.depths);
}

TEST_F(ThreadFileTest, AFileCutAtAnyByteGivesTheRightThreads)
{
    const std::vector<MessageListRecord> records = GrowingFolder(60);
    const Outcome expected = Build(records, {});
    ASSERT_TRUE(Build(records, folder_).saved);
    const QByteArray good = FileBytes();
    // Cuts at odd positions split a UTF-16 unit in two, and a cut at 0 leaves an empty file.
    // Whether a shortened file is loaded is not checked, since a cut may leave whole lines that
    // can still be used; the threads must be right either way.
    for (qsizetype cut = 0; cut < good.size(); ++cut) {
        SCOPED_TRACE(testing::Message() << "cut at " << cut);
        WriteFileBytes(good.left(cut));
        const Outcome outcome = Build(records, folder_);
        EXPECT_EQ(outcome.order, expected.order);
        EXPECT_EQ(outcome.depths, expected.depths);
    }
}

// ---- progress ----

class RecordedProgress : public ThreadBuildProgress {
public:
    void Begin(int range) override { calls.push_back("begin " + std::to_string(range)); }
    void Step(int position, int percent) override
    {
        // Recorded as "position percent" in call order, so that one comparison covers the values,
        // their order and any extra calls.
        calls.push_back(std::to_string(position) + " " + std::to_string(percent));
    }
    void End() override { calls.push_back("end"); }
    std::vector<std::string> calls;
};

TEST(ThreadBuildProgressTest, AboveFiveThousandItemsTheSearchReportsEveryHundredEntries)
{
    struct Case {
        int count;
        std::vector<std::string> expected;
    };
    // 6000 entries in steps of 100 give the range 60. The steps run from "1 1" at entry 100 to "59
    // 98" at entry 5900, with the percentage rounded down; neither entry 0 nor the end is reported
    // as a step.
    std::vector<std::string> sixThousand = {"begin 60"};
    for (int j = 100; j < 6000; j += 100)
        sixThousand.push_back(std::to_string(j / 100) + " " + std::to_string(j * 100 / 6000));
    sixThousand.push_back("end");
    // 5000 is the largest count without progress: not even a begin or an end may arrive.
    for (const Case& c : {Case{5000, {}}, Case{6000, sixThousand}}) {
        std::vector<MessageListRecord> records = GrowingFolder(c.count);
        ThreadBuildOptions options;
        options.useThreadFile = false;
        RecordedProgress progress;
        std::vector<int> order(records.size() + 1);
        ThreadBuilder(records, options, &progress).MakeThreadOrderIndexed(order);
        EXPECT_EQ(progress.calls, c.expected) << c.count << " items";
    }
}

}  // namespace
