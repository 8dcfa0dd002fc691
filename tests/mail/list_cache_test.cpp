#include "mail/list_cache.h"

#include "foundation/mailer_settings.h"
#include "support/scoped_setting.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

class ListCacheTest : public ::testing::Test {
protected:
    // n records whose subjects name the folder and the record.
    static std::vector<MessageListRecord> Records(const QString& folder, int n)
    {
        std::vector<MessageListRecord> items{std::size_t(n)};
        for (int i = 0; i < n; ++i) {
            items[i].subject = folder + u'#' + QString::number(i);
            items[i].offset = quint32(i * 100);
            items[i].messageId = u"<%1@%2>"_s.arg(i).arg(folder);
        }
        return items;
    }

    void PutFolder(const QString& key, int n, std::vector<int> rows = {})
    {
        const auto items = Records(key, n);
        cache_.Put(key, n, items, int(rows.size()), rows);
    }

    bool Cached(const QString& key) { return cache_.GetCachedItemCount(key) != -1; }

    CListCacheManeger cache_;
    // After the cache, so that the cache is made before the test's values are set.
    const ScopedSetting<int> count_{ListCacheCount, 20000}, least_{LeastCacheCount, 1};
};

TEST_F(ListCacheTest, TakesBackExactCopies)
{
    const QString key = u"/data/Account1/受信.ctx"_s;
    PutFolder(key, 3, {2, 0, 1});
    EXPECT_EQ(cache_.GetCachedItemCount(key), 3);

    std::vector<MessageListRecord> items(3 + 2000);
    int count = 0;
    ASSERT_TRUE(cache_.TakeItems(key, &count, items));
    EXPECT_EQ(count, 3);
    const auto expected = Records(key, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(items[i], expected[i]) << i;

    int rows[3] = {};
    ASSERT_TRUE(cache_.TakeRowTable(key, &count, rows));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(rows[0], 2);
    EXPECT_EQ(rows[2], 1);
}

TEST_F(ListCacheTest, KeysDifferingOnlyInCaseAreOneEntry)
{
    PutFolder(u"/data/Account1/Inbox.ctx"_s, 2);
    EXPECT_EQ(cache_.GetCachedItemCount(u"/DATA/account1/INBOX.CTX"_s), 2);
    PutFolder(u"/DATA/ACCOUNT1/inbox.ctx"_s, 5);  // replaces, not adds
    EXPECT_EQ(cache_.GetCachedItemCount(u"/data/Account1/Inbox.ctx"_s), 5);
    EXPECT_TRUE(cache_.Remove(u"/data/account1/inbox.ctx"_s));
    EXPECT_FALSE(Cached(u"/data/Account1/Inbox.ctx"_s));
    EXPECT_FALSE(cache_.Remove(u"/data/Account1/Inbox.ctx"_s));
}

TEST_F(ListCacheTest, RecordLimitZeroIsOffAndOutOfRangeReadsAs20000)
{
    // Three folders of 3000 records: a limit of 5000 keeps only the last; 20000 keeps all three.
    struct Case {
        const char* name;
        int setting;
        bool firstKept;
        bool lastKept;
    } cases[] = {
        {"off", 0, false, false},
        {"100 reads as 20000", 100, true, true},
        {"4999 reads as 20000", 4999, true, true},
        {"negative reads as 20000", -5, true, true},
        {"above 200000 reads as 20000", 200001, true, true},
        {"5000 taken as it is", 5000, false, true},
    };
    for (const auto& c : cases) {
        ListCacheCount = c.setting;
        CListCacheManeger cache;
        for (const QString& key : {u"a"_s, u"b"_s, u"c"_s}) {
            const auto items = Records(key, 3000);
            cache.Put(key, 3000, items, 0, {});
        }
        EXPECT_EQ(cache.GetCachedItemCount(u"a"_s) != -1, c.firstKept) << c.name;
        EXPECT_EQ(cache.GetCachedItemCount(u"c"_s) != -1, c.lastKept) << c.name;
    }
}

TEST_F(ListCacheTest, SmallFoldersAreNotCached)
{
    PutFolder(u"empty"_s, 0);
    EXPECT_FALSE(Cached(u"empty"_s));
    LeastCacheCount = 0;  // taken as 1: an empty folder is still not cached
    PutFolder(u"empty"_s, 0);
    EXPECT_FALSE(Cached(u"empty"_s));
    LeastCacheCount = 4;
    PutFolder(u"three"_s, 3);
    PutFolder(u"four"_s, 4);
    EXPECT_FALSE(Cached(u"three"_s));
    EXPECT_TRUE(Cached(u"four"_s));
}

TEST_F(ListCacheTest, FolderLargerThanTheLimitEmptiesTheCacheAndIsStored)
{
    ListCacheCount = 5000;
    PutFolder(u"a"_s, 10);
    PutFolder(u"b"_s, 10);
    PutFolder(u"big"_s, 6000);
    EXPECT_FALSE(Cached(u"a"_s));
    EXPECT_FALSE(Cached(u"b"_s));
    EXPECT_EQ(cache_.GetCachedItemCount(u"big"_s), 6000);
}

TEST_F(ListCacheTest, HundredAndFirstFolderDropsTheLeastRecentlyUsed)
{
    for (int i = 0; i < 100; ++i)
        PutFolder(QString::number(i), 1);
    // Using folder 0 makes folder 1 the least recently used.
    std::vector<MessageListRecord> items(1);
    int count = 0;
    ASSERT_TRUE(cache_.TakeItems(u"0"_s, &count, items));
    PutFolder(u"new"_s, 1);
    EXPECT_TRUE(Cached(u"0"_s));
    EXPECT_FALSE(Cached(u"1"_s));
    EXPECT_TRUE(Cached(u"2"_s));
    EXPECT_TRUE(Cached(u"new"_s));
}

// Order is observed through the trim: with a limit of 5000 and entries of 2000, a third put keeps
// only the front entry of the two.
TEST_F(ListCacheTest, FailedTakesLeaveTheOrderAlone)
{
    ListCacheCount = 5000;
    PutFolder(u"A"_s, 2000, {1, 2, 3});
    PutFolder(u"B"_s, 2000);  // order: B, A

    int rows[2] = {};
    int count = -7;
    EXPECT_FALSE(cache_.TakeRowTable(u"A"_s, &count, rows));  // room for 2 of 3 rows
    EXPECT_EQ(count, -7);
    std::vector<MessageListRecord> tooSmall(1999);
    EXPECT_FALSE(cache_.TakeItems(u"A"_s, &count, tooSmall));
    EXPECT_EQ(count, -7);
    EXPECT_TRUE(tooSmall[0].subject.isEmpty());  // nothing written into a short array
    PutFolder(u"C"_s, 2000);
    EXPECT_FALSE(Cached(u"A"_s));
    EXPECT_TRUE(Cached(u"B"_s));
}

TEST_F(ListCacheTest, SuccessfulTakesMoveTheEntryToTheFront)
{
    ListCacheCount = 5000;
    PutFolder(u"A"_s, 2000, {1, 2, 3});
    PutFolder(u"B"_s, 2000);
    int rows[3] = {};
    int count = 0;
    EXPECT_TRUE(cache_.TakeRowTable(u"A"_s, &count, rows));
    PutFolder(u"C"_s, 2000);
    EXPECT_TRUE(Cached(u"A"_s));
    EXPECT_FALSE(Cached(u"B"_s));

    // An entry without rows is found (and moved) but reports false.
    EXPECT_FALSE(cache_.TakeRowTable(u"C"_s, &count, rows));
    EXPECT_EQ(count, 0);
    PutFolder(u"D"_s, 2000);
    EXPECT_TRUE(Cached(u"C"_s));
    EXPECT_FALSE(Cached(u"A"_s));
}

TEST_F(ListCacheTest, OffCacheAnswersNotFound)
{
    PutFolder(u"a"_s, 5);
    ListCacheCount = 0;
    std::vector<MessageListRecord> items(5);
    int count = 0;
    EXPECT_EQ(cache_.GetCachedItemCount(u"a"_s), -1);
    EXPECT_FALSE(cache_.TakeItems(u"a"_s, &count, items));
    EXPECT_FALSE(cache_.Remove(u"a"_s));
    EXPECT_EQ(cache_.GetCachedItemCount(QString()), -1);
}

TEST_F(ListCacheTest, CountsBeyondTheCallersSpansAreRefused)
{
    const auto items = Records(u"a"_s, 2);
    cache_.Put(u"a"_s, 3, items, 0, {});
    EXPECT_FALSE(Cached(u"a"_s));
    const int rows[1] = {0};
    cache_.Put(u"a"_s, 2, items, 2, rows);
    EXPECT_FALSE(Cached(u"a"_s));
}

// The list's use of the cache against folders that change: whatever the order of changes, reads,
// leaves and drops, a folder taken from the cache equals a fresh parse of its texts.
TEST_F(ListCacheTest, RandomInterleavingMatchesFreshParse)
{
    ListCacheCount = 5000;
    QRandomGenerator random(20261214);
    std::map<QString, std::vector<MessageListRecord>> folders;  // the "files"
    const QStringList keys = {u"inbox"_s, u"Inbox/sub"_s, u"sent"_s, u"trash"_s, u"big"_s};
    for (int step = 0; step < 2000; ++step) {
        const QString key = keys[int(random.bounded(keys.size()))];
        auto& files = folders[key];
        switch (random.bounded(5)) {
        case 0:  // a store appends records and drops the cached entry, as the store paths do
        case 1: {
            const int added = key == u"big"_s ? 150 : 1 + int(random.bounded(3));
            for (int i = 0; i < added; ++i) {
                MessageListRecord r;
                r.subject = key + u" "_s + QString::number(files.size());
                r.offset = quint32(files.size());
                r.valid = 1;
                files.push_back(r);
            }
            cache_.Remove(key);
            break;
        }
        case 2: {  // the list opens the folder and later leaves it
            std::vector<MessageListRecord> shown;
            const int cached = cache_.GetCachedItemCount(key);
            if (cached != -1) {
                shown.resize(std::size_t(cached) + 2000);
                int count = 0;
                ASSERT_TRUE(cache_.TakeItems(key, &count, shown)) << step;
                shown.resize(std::size_t(count));
                ASSERT_EQ(shown, files) << "step " << step << " folder " << key.toStdString();
            } else {
                shown = files;  // a fresh parse
            }
            cache_.Put(key, int(shown.size()), shown, 0, {});
            break;
        }
        case 3:
            cache_.Remove(keys[int(random.bounded(keys.size()))]);
            break;
        default:
            if (random.bounded(20) == 0)
                cache_.Clear();
            break;
        }
    }
}

}  // namespace
