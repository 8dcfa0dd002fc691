/*
 * Checks an account's newsgroup list as single lines and arrays of records, as subsc.lst on disk,
 * and as the list a running receive publishes in memory. Read and Write of the SubscribedList
 * fixture go through TheNewsManager(), while ReadAll and WriteAll handle the raw bytes, so a
 * mistake shared by reader and writer still shows. PendingBodies builds on that fixture with a
 * fake folder tree. Settings, services and receive state outlive a test, so fixtures and scoped
 * helpers put them back.
 */
#include "transport/news_lists.h"

#include "foundation/mailer_settings.h"
#include "foundation/temporary_data_folder.h"
#include "mail/account_flags.h"
#include "platform/file.h"
#include "support/fake_clock.h"
#include "support/scoped_setting.h"
#include "support/test_files.h"
#include "transport/account_table.h"
#include "transport/nntp_client.h"
#include "transport/transfer_progress.h"
#include "transport/worker_threads.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringEncoder>
#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Counts from zero, while the folders on disk count from one: account 3 lives in
// Account/Account4/.
constexpr int kNewsListAccount = 3;

// The bytes subsc.lst holds for a text: UTF-16 little-endian, no byte-order mark.
QByteArray Utf16Le(const QString& text)
{
    // Without the WriteBom flag no mark is added. Each UTF-16 unit takes two bytes, so the 7
    // characters of "g 1 1\r\n" make the 14 bytes the size tests count with.
    QStringEncoder encoder(QStringConverter::Utf16LE);
    return encoder.encode(text);
}

NewsgroupRecord GroupRecord(const QString& name, qint32 next, quint32 flags, const QString& watch = {},
                            const QString& ignore = {})
{
    return NewsgroupRecord{name, next, flags, watch, ignore};
}

void ExpectSameRecord(const NewsgroupRecord& actual, const NewsgroupRecord& expected)
{
    EXPECT_EQ(actual.name, expected.name);
    EXPECT_EQ(actual.nextArticle, expected.nextArticle);
    EXPECT_EQ(actual.flags, expected.flags);
    EXPECT_EQ(actual.watchAuthors, expected.watchAuthors);
    EXPECT_EQ(actual.ignoreAuthors, expected.ignoreAuthors);
}

class SubscribedList : public ::testing::Test {
protected:
    SubscribedList()
    {
        QDir().mkpath(TheAccountManager().GetAccountFolderPath(kNewsListAccount));
        path = GetSubscribedListPath(kNewsListAccount);
    }
    // An ASSERT can leave a test with its fault hook still set, and that hook captures the
    // fixture, so it is cleared here.
    ~SubscribedList() override { platform::SetFileFaultHook({}); }

    // Gives the number of lines taken as records, 0 for a missing or empty file, and -1 for a file
    // that is there but cannot be read.
    int Read() { return TheNewsManager().ReadNewsgroupList(kNewsListAccount, records.data()); }
    void Write(const std::vector<NewsgroupRecord>& list)
    {
        TheNewsManager().WriteNewsgroupList(kNewsListAccount, list.data(), int(list.size()));
    }

    TemporaryDataFolder data;
    QString path;
    NewsgroupRecords records;
};

// kMaxAccounts is the first index past the accounts. It gets an empty path and reads as 0 records,
// not as the -1 of an unreadable file.
TEST_F(SubscribedList, PathsLieInTheAccountFolder)
{
    const QString folder = data.base() + u"Account/Account4/"_s;
    EXPECT_EQ(path, folder + u"subsc.lst"_s);
    EXPECT_EQ(GetAllGroupsListPath(kNewsListAccount), folder + u"newsg.lst"_s);
    EXPECT_EQ(GetRecentGroupsListPath(kNewsListAccount), folder + u"recentg.lst"_s);
    EXPECT_TRUE(GetSubscribedListPath(kMaxAccounts).isEmpty());
    EXPECT_EQ(TheNewsManager().ReadNewsgroupList(kMaxAccounts, records.data()), 0);
}

// A line splits at runs of blanks. Three fields leave both author lists empty, five or more fill
// the record from the first five, and four, two or none clear it. Numbers read as far as their
// digits go: "7z" gives 7 and "abc" gives 0. Flags need the unsigned range, as 2147483649 is
// 0x80000001.
TEST_F(SubscribedList, LinesParseByTheirNumberOfFields)
{
    const struct {
        const char* name;
        QString line;
        NewsgroupRecord expected;
    } cases[] = {
        {"three fields", u"fj.comp 120 1"_s, GroupRecord(u"fj.comp"_s, 120, 1)},
        {"five fields", u"fj.comp 5 3 a@x,b@y c@z\r\n"_s, GroupRecord(u"fj.comp"_s, 5, 3, u"a@x,b@y"_s, u"c@z"_s)},
        {"X for empty lists", u"fj.comp 5 3 X X"_s, GroupRecord(u"fj.comp"_s, 5, 3)},
        {"x is an address", u"fj.comp 5 3 x X"_s, GroupRecord(u"fj.comp"_s, 5, 3, u"x"_s)},
        {"runs of blanks", u"  fj.comp   5  3 \r\n"_s, GroupRecord(u"fj.comp"_s, 5, 3)},
        {"high flag bit", u"g 1 2147483649"_s, GroupRecord(u"g"_s, 1, 0x80000001u)},
        {"unparsable numbers", u"g abc 7z"_s, GroupRecord(u"g"_s, 0, 7)},
        {"six fields take five", u"g 1 1 a b c"_s, GroupRecord(u"g"_s, 1, 1, u"a"_s, u"b"_s)},
        {"four fields", u"fj.comp 5 3 X"_s, {}},
        {"two fields", u"fj.comp 5"_s, {}},
        {"empty", QString(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Old values in every field show whether the parser resets what a line leaves out.
        NewsgroupRecord record = GroupRecord(u"old"_s, 9, 9, u"w"_s, u"i"_s);
        ParseNewsgroupRecordLine(c.line, record);
        ExpectSameRecord(record, c.expected);
    }
}

// Flags are written in decimal: 0x030005 is 3 * 65536 + 5 = 196613. The empty record becomes " 0 0
// X X", which reads back as four fields and so is cleared again, and japan.test stays at index 2.
TEST_F(SubscribedList, RoundTripKeepsEveryRecordAndItsPlace)
{
    const std::vector<NewsgroupRecord> list = {
        GroupRecord(u"fj.comp"_s, 12, 0x030005u, u"a@x.jp,b@y.jp"_s, u"c@z.jp"_s),
        GroupRecord({}, 0, 0),
        GroupRecord(u"japan.test"_s, 0, 4294967295u),
    };
    Write(list);
    EXPECT_EQ(ReadAll(path), Utf16Le(u"fj.comp 12 196613 a@x.jp,b@y.jp c@z.jp\r\n"
                                     u" 0 0 X X\r\n"
                                     u"japan.test 0 4294967295 X X\r\n"_s));
    ASSERT_EQ(Read(), 3);
    for (size_t i = 0; i < list.size(); ++i)
        ExpectSameRecord(records[i], list[i]);
}

// Line b has four fields. Dropping it would move c from index 2 to index 1, so the reader keeps a
// cleared record in its place and counts it.
TEST_F(SubscribedList, MalformedLineKeepsItsPlaceAsAClearedRecord)
{
    WriteAll(path, Utf16Le(u"a 1 1\r\nb 2 1 X\r\nc 3 1 X X\r\n"_s));
    ASSERT_EQ(Read(), 3);
    EXPECT_EQ(records[0].name, u"a"_s);
    ExpectSameRecord(records[1], {});
    EXPECT_EQ(records[2].name, u"c"_s);
}

// The file has 250 lines, more than the reader may take. A filled index 200 also shows that the
// maximum is at least 201.
TEST_F(SubscribedList, ReadsAtMostTheMaximumOfRecords)
{
    QString text;
    for (int i = 0; i < 250; ++i)
        text += u"g%1 %1 1\r\n"_s.arg(i);
    WriteAll(path, Utf16Le(text));
    ASSERT_EQ(Read(), kMaxNewsgroupRecords);
    EXPECT_EQ(records[200].name, u"g200"_s);
    EXPECT_EQ(records[200].nextArticle, 200);
}

// Having no list is a normal state and gives 0, not -1. The stale record shows that the array is
// cleared even when there is no file.
TEST_F(SubscribedList, MissingOrEmptyFileReadsAsNoRecords)
{
    records[0] = GroupRecord(u"stale"_s, 1, 1);
    EXPECT_EQ(Read(), 0);
    ExpectSameRecord(records[0], {});
    WriteAll(path, {});
    EXPECT_EQ(Read(), 0);
}

TEST_F(SubscribedList, WritingNoRecordsDeletesTheFile)
{
    Write({GroupRecord(u"g"_s, 1, 1)});
    ASSERT_TRUE(QFile::exists(path));
    Write({});
    EXPECT_FALSE(QFile::exists(path));
    Write({});  // a missing file is no error
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(SubscribedList, LargestReadableFileIsRead)
{
    // 7 characters; blanks take the rest of the limit, counted in characters of two bytes. The
    // blank line is counted as a record too, hence the 2 below.
    const QString line = u"g 1 1\r\n"_s;
    // A second line of blanks fills the file to the limit.
    const QByteArray bytes = Utf16Le(line + QString(kMaxSubscribedListBytes / 2 - line.size(), u' '));
    ASSERT_EQ(bytes.size(), kMaxSubscribedListBytes);
    WriteAll(path, bytes);
    EXPECT_EQ(Read(), 2);
}

// A list that cannot be read must survive the next write, or every subscription and position in
// it would be lost.
TEST_F(SubscribedList, UnreadableFileIsNeitherReplacedNorDeleted)
{
    // One line is 14 bytes. Whole division can end up to 13 bytes short of the limit, so one more
    // line puts the file past it in any case.
    const QByteArray oversized = Utf16Le(u"g 1 1\r\n"_s).repeated(int(kMaxSubscribedListBytes / 14) + 1);
    ASSERT_GT(oversized.size(), kMaxSubscribedListBytes);
    WriteAll(path, oversized);
    EXPECT_EQ(Read(), -1);
    Write({GroupRecord(u"new"_s, 0, 1)});
    Write({});
    EXPECT_EQ(ReadAll(path), oversized);

    const QByteArray small = Utf16Le(u"g 1 1\r\n"_s);
    WriteAll(path, small);
    // A true answer makes the operation fail. Only opening this one path is hit, so the file is
    // there with good content and yet cannot be read.
    platform::SetFileFaultHook([this](platform::FileOp op, const QString& faulted) {
        return op == platform::FileOp::Open && faulted == path;
    });
    EXPECT_EQ(Read(), -1);
    Write({GroupRecord(u"new"_s, 0, 1)});
    Write({});
    platform::SetFileFaultHook({});
    EXPECT_EQ(ReadAll(path), small);
}

// Each record makes a line of 1,010 characters: "g 1 1 ", 1,000 times a, " X" and the line end, or
// 2,020 bytes. The whole list passes what the reader accepts, so nothing of it is written and the
// earlier file stays readable.
TEST_F(SubscribedList, ListTooLargeToReadBackIsNotWritten)
{
    Write({GroupRecord(u"g"_s, 1, 1)});
    const QByteArray before = ReadAll(path);
    std::vector<NewsgroupRecord> list(kMaxNewsgroupRecords, GroupRecord(u"g"_s, 1, 1, QString(1000, u'a')));
    Write(list);
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(Read(), 1);
}

// The patrol interval starts at bit 16 and the periodic interval at bit 24, below the top bit.
// Patrol 3 turns 0x8000FF07 into 0x8003FF07; never, which is 120 or 0x78, then makes it
// 0xF803FF07.
TEST(NewsgroupRecords, FlagsAndIntervalsKeepTheOtherBits)
{
    NewsgroupRecords records;
    records[0].flags = 0x8000FF07u;
    SetPatrolInterval(records.data(), 0, 3);
    SetPeriodicInterval(records.data(), 0, kGroupIntervalNever);
    EXPECT_EQ(records[0].flags, 0xF803FF07u);
    SetPatrolInterval(records.data(), 0, 127);
    EXPECT_EQ(GetPatrolInterval(records.data(), 0), 127);
    EXPECT_EQ(GetPeriodicInterval(records.data(), 0), kGroupIntervalNever);
    SetGroupFlag(records.data(), 0, kGroupHeadersOnly | kGroupBodiesPending, false);
    EXPECT_EQ(records[0].flags, 0xF87FFF01u);
    // A mask of several flags asks for any of them, not for all: the subscribed bit alone answers
    // true.
    EXPECT_TRUE(HasGroupFlag(records.data(), 0, kGroupHeadersOnly | kGroupSubscribed));
    EXPECT_FALSE(HasGroupFlag(records.data(), 0, kGroupHeadersOnly));

    // Indexes past the array read as nothing and change nothing.
    std::array<NewsgroupRecord, kMaxNewsgroupRecords + 1> guarded;
    // The extra record sits just behind the permitted indexes, where a bound that is off by one
    // would hit it. Its bit would make the ~0u question answer true.
    guarded[kMaxNewsgroupRecords].flags = 0x10000;
    SetGroupFlag(guarded.data(), kMaxNewsgroupRecords, kGroupSubscribed, true);
    SetPatrolInterval(guarded.data(), kMaxNewsgroupRecords, 5);
    EXPECT_EQ(guarded[kMaxNewsgroupRecords].flags, 0x10000u);
    EXPECT_FALSE(HasGroupFlag(guarded.data(), kMaxNewsgroupRecords, ~0u));
    EXPECT_EQ(GetPatrolInterval(guarded.data(), kMaxNewsgroupRecords), 0);

    EXPECT_FALSE(AnyGroupSubscribed(2, guarded.data()));
    guarded[1].flags = kGroupSubscribed;
    EXPECT_TRUE(AnyGroupSubscribed(2, guarded.data()));
    EXPECT_FALSE(AnyGroupSubscribed(1, guarded.data()));
}

// Intervals 0 and 1 are due each round, 3 is due when the counter divides by 3 (at 6, not at 4),
// and never is not due even at counter 0. A patrol receive goes before a periodic one, and a
// receive of neither kind takes the group whatever its interval.
TEST(NewsgroupRecords, DueTestFollowsTheRunningReceive)
{
    const ScopedSetting patrolFlag(PatrolReceiveFlag);
    const ScopedSetting tourFlag(TourReceiveFlag);
    const ScopedSetting patrolCount(PatrolCount);
    const ScopedSetting periodicCount(PeriodicCount);
    const struct {
        const char* name;
        bool patrol;
        bool tour;
        int interval;  // the interval of the receive that runs; the other is 120
        int counter;
        bool due;
    } cases[] = {
        {"periodic 0", false, true, 0, 7, true},
        {"periodic 1", false, true, 1, 7, true},
        {"periodic 3 at 0", false, true, 3, 0, true},
        {"periodic 3 at 6", false, true, 3, 6, true},
        {"periodic 3 at 4", false, true, 3, 4, false},
        {"periodic never, at 0", false, true, kGroupIntervalNever, 0, false},
        {"patrol 3 at 3", true, false, 3, 3, true},
        {"patrol 3 at 5", true, false, 3, 5, false},
        {"patrol wins over periodic", true, true, 2, 2, true},
        {"other receives take every group", false, false, kGroupIntervalNever, 1, true},
    };
    const CNewsManeger& manager = TheNewsManager();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewsgroupRecords records;
        // The interval that should not be looked at is set to never, so picking the wrong one
        // would answer false where true is expected.
        SetPatrolInterval(records.data(), 0, c.patrol ? c.interval : kGroupIntervalNever);
        SetPeriodicInterval(records.data(), 0, c.patrol ? kGroupIntervalNever : c.interval);
        PatrolReceiveFlag = c.patrol;
        TourReceiveFlag = c.tour;
        PatrolCount = c.patrol ? c.counter : 0;
        PeriodicCount = c.patrol ? 0 : c.counter;
        EXPECT_EQ(manager.IsGroupDueThisRound(records.data(), 0), c.due);
    }
}

QStringList Names(const NewsgroupRecords& records, int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(records[size_t(i)].name);
    return names;
}

// A swap needs both neighbours inside the count. With three records, index 3 is the d behind the
// list: moving it up, or moving index 2 down, would pull d in, so neither changes anything.
TEST(NewsgroupRecords, MovesSwapNeighboursAndStopAtTheEnds)
{
    const struct {
        bool up;
        int index;
        QStringList expected;
    } cases[] = {
        {true, 1, {u"b"_s, u"a"_s, u"c"_s}},  {false, 1, {u"a"_s, u"c"_s, u"b"_s}},
        {true, 0, {u"a"_s, u"b"_s, u"c"_s}},  {false, 2, {u"a"_s, u"b"_s, u"c"_s}},
        {true, 3, {u"a"_s, u"b"_s, u"c"_s}},  {false, -1, {u"a"_s, u"b"_s, u"c"_s}},
        {true, -1, {u"a"_s, u"b"_s, u"c"_s}}, {false, 200, {u"a"_s, u"b"_s, u"c"_s}},
    };
    for (const auto& c : cases) {
        NewsgroupRecords records;
        records[0].name = u"a"_s, records[1].name = u"b"_s, records[2].name = u"c"_s, records[3].name = u"d"_s;
        if (c.up)
            MoveNewsgroupRecordUp(records.data(), 3, c.index);
        else
            MoveNewsgroupRecordDown(records.data(), 3, c.index);
        EXPECT_EQ(Names(records, 3), c.expected) << (c.up ? "up " : "down ") << c.index;
        EXPECT_EQ(records[3].name, u"d"_s);
    }
}

// The names stand at 1, 4 and 5 of seven and close up to 0, 1 and 2. Next article 5 at index 2
// shows that the whole record moved, not just its name.
TEST(NewsgroupRecords, CompactionKeepsNamedRecordsInOrder)
{
    NewsgroupRecords records;
    const QStringList names = {{}, u"a"_s, {}, {}, u"b"_s, u"c"_s, {}};
    for (int i = 0; i < names.size(); ++i)
        records[size_t(i)] = GroupRecord(names[i], i, quint32(i));
    ASSERT_EQ(CompactNewsgroupRecords(records.data(), int(names.size())), 3);
    EXPECT_EQ(Names(records, 3), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    EXPECT_EQ(records[2].nextArticle, 5);
    EXPECT_EQ(CompactNewsgroupRecords(records.data(), 0), 0);
}

// Index 1 wins though index 2 matches in case as well: the order decides, not the closer match.
TEST(NewsgroupRecords, FindIgnoresCaseAndTakesTheFirst)
{
    NewsgroupRecords records;
    records[0].name = u"fj.comp"_s, records[1].name = u"FJ.Test"_s, records[2].name = u"fj.test"_s;
    EXPECT_EQ(FindNewsgroupRecord(u"fj.test"_s, records.data(), 3), 1);
    EXPECT_EQ(FindNewsgroupRecord(u"fj.test"_s, records.data(), 1), -1);
    EXPECT_EQ(FindNewsgroupRecord(u"fj"_s, records.data(), 3), -1);
    EXPECT_EQ(FindNewsgroupRecord({}, records.data(), 5), -1);  // does not find the empty records
}

// Asks the file just written. Unlike FindNewsgroupRecord it tells upper from lower case, and a
// record without the subscribed bit counts as not in the list.
TEST_F(SubscribedList, InListOnlyForASubscribedRecordOfExactlyThatName)
{
    Write({GroupRecord(u"fj.comp"_s, 1, kGroupSubscribed), GroupRecord(u"fj.off"_s, 1, kGroupHeadersOnly)});
    EXPECT_EQ(TheNewsManager().IsNewsgroupInList(kNewsListAccount, u"fj.comp"_s), 1);
    EXPECT_EQ(TheNewsManager().IsNewsgroupInList(kNewsListAccount, u"FJ.comp"_s), 0);
    EXPECT_EQ(TheNewsManager().IsNewsgroupInList(kNewsListAccount, u"fj.off"_s), 0);
    EXPECT_EQ(TheNewsManager().IsNewsgroupInList(kNewsListAccount, u"fj"_s), 0);
}

// The account's published lists put back after each test.
class AuthorLists : public ::testing::Test {
protected:
    // The state belongs to the news manager and outlives the test, so lists left here would decide
    // the answers of later tests.
    ~AuthorLists() override { state.watchAuthors.clear(), state.ignoreAuthors.clear(); }
    NewsReceiveState& state = TheNewsManager().ReceiveState(kNewsListAccount);
};

// The address in the From field is compared with whole entries between commas; without an address
// the field's value is used. Nothing stands behind the last comma, and that must not match the
// empty header.
TEST_F(AuthorLists, WholeEntriesMatchIgnoringCase)
{
    state.watchAuthors = u"taro@example.jp,Hanako@Example.com,nobody,"_s;
    const struct {
        const char* name;
        QString header;
        bool watched;
    } cases[] = {
        {"address in a display text", u"Subject: x\r\nFrom: Taro <TARO@example.JP>\r\n\r\n"_s, true},
        {"folded field", u"From: =?ISO-2022-JP?B?GyRCOzMbKEI=?=\r\n <hanako@example.com>\r\n"_s, true},
        {"no address: the value", u"From: Nobody\r\n"_s, true},
        {"end of a listed address", u"From: aro@example.jp\r\n"_s, false},
        {"start of a listed address", u"From: taro@example\r\n"_s, false},
        {"longer address", u"From: xtaro@example.jp\r\n"_s, false},
        {"no From field", u"Subject: taro@example.jp\r\n"_s, false},
        {"empty header", QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsAuthorWatched(kNewsListAccount, c.header), c.watched);
        EXPECT_FALSE(IsAuthorIgnored(kNewsListAccount, c.header));
    }
    state.ignoreAuthors = u"taro@example.jp,"_s;
    state.watchAuthors.clear();
    EXPECT_TRUE(IsAuthorIgnored(kNewsListAccount, u"From: taro@example.jp\r\n"_s));
    EXPECT_FALSE(IsAuthorWatched(kNewsListAccount, u"From: taro@example.jp\r\n"_s));
    EXPECT_FALSE(IsAuthorWatched(kMaxAccounts, u"From: taro@example.jp\r\n"_s));
}

// The tree and its group folders as the folder tree would answer.
class FakeNewsTree : public NewsViewServices {
public:
    bool FolderTreeExists() override { return treeExists; }
    QString MakeNewsGroupFolderPath(int accountIndex, const QString& group) override
    {
        return TheAccountManager().GetAccountFolderPath(accountIndex) + u"News/"_s + group + u".ctx"_s;
    }
    bool FolderExists(const QString& folderPath) override { return existing.contains(folderPath); }

    bool treeExists = true;
    QSet<QString> existing;
};

class PendingBodies : public SubscribedList {
protected:
    PendingBodies()
    {
        previousViews_ = SetNewsViewServices(&tree);
        wasNews_ = TheAccountManager().HasAccountFlag(kNewsListAccount, kFlagNews);
        TheAccountManager().SetAccountFlag(kNewsListAccount, true, kFlagNews);
        folder = tree.MakeNewsGroupFolderPath(kNewsListAccount, u"fj.comp"_s);
        tree.existing.insert(folder);
        // The folder is named after fj.comp and the record is FJ.Comp, so the group is found only
        // when case is ignored.
        Write({GroupRecord(u"fj.test"_s, 5, 1), GroupRecord(u"FJ.Comp"_s, 7, 1)});
    }
    ~PendingBodies() override
    {
        SetNewsViewServices(previousViews_);
        TheAccountManager().SetAccountFlag(kNewsListAccount, wasNews_, kFlagNews);
        NewsReceiveState& state = TheNewsManager().ReceiveState(kNewsListAccount);
        // The records pointer may lead to an array local to the test body, already gone here, so
        // it and its count are reset together.
        state.records = nullptr, state.count = 0, state.listChanged = false;
    }
    void Mark(const QString& path) { TheNewsManager().MarkGroupBodiesPending(kNewsListAccount, path); }

    const ScopedSetting<int> threadProperty_{EnThreadProperty, 1};
    FakeNewsTree tree;
    QString folder;

private:
    NewsViewServices* previousViews_ = nullptr;
    bool wasNews_ = false;
};

// No receive has published a list, so the mark goes into the file. listChanged stays false, as
// there is no published list to save.
TEST_F(PendingBodies, WithoutAReceiveTheFileGetsTheMark)
{
    Mark(folder);
    ASSERT_EQ(Read(), 2);
    EXPECT_EQ(records[0].flags, 1u);
    EXPECT_EQ(records[1].flags, 1u | kGroupBodiesPending);
    EXPECT_FALSE(TheNewsManager().ReceiveState(kNewsListAccount).listChanged);
}

// A published list takes the mark in place of the file. The bytes on disk stay as they were, and
// listChanged tells that the list in memory has changed.
TEST_F(PendingBodies, DuringAReceiveThePublishedListGetsTheMark)
{
    NewsgroupRecords published;
    published[0] = GroupRecord(u"fj.comp"_s, 9, 1);
    NewsReceiveState& state = TheNewsManager().ReceiveState(kNewsListAccount);
    state.records = published.data();
    state.count = 1;
    const QByteArray file = ReadAll(path);
    Mark(folder);
    EXPECT_EQ(published[0].flags, 1u | kGroupBodiesPending);
    EXPECT_TRUE(state.listChanged);
    EXPECT_EQ(ReadAll(path), file);
}

// Each case spoils one condition after the loop has put all of them in order. "fj.other" has a
// folder but no record; elsewhere ends in the right name but lies outside the account folder.
TEST_F(PendingBodies, NothingChangesUnlessTheFolderIsTheGroupsOwn)
{
    const QByteArray file = ReadAll(path);
    const QString other = tree.MakeNewsGroupFolderPath(kNewsListAccount, u"fj.other"_s);
    const QString elsewhere = data.base() + u"fj.comp.ctx"_s;
    const struct {
        const char* name;
        std::function<void()> arrange;
        QString path;
    } cases[] = {
        {"group not in the list", [] {}, other},
        {"folder outside the account", [] {}, elsewhere},
        {"folder missing", [this] { tree.existing.remove(folder); }, folder},
        {"no folder tree", [this] { tree.treeExists = false; }, folder},
        {"thread properties off", [] { EnThreadProperty = 0; }, folder},
        {"not a news account", [] { TheAccountManager().SetAccountFlag(kNewsListAccount, false, kFlagNews); }, folder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tree.treeExists = true;
        tree.existing = {folder, other, elsewhere};
        EnThreadProperty = 1;
        TheAccountManager().SetAccountFlag(kNewsListAccount, true, kFlagNews);
        c.arrange();
        Mark(c.path);
        EXPECT_EQ(ReadAll(path), file);
    }
}

// A stored date is handed back as it is. Without one, the same day a year earlier is taken, and 29
// February 2028 gives 28 February 2027, since 2027 has no 29th.
TEST(NewGroupsStartDate, StoredDateOrOneYearBeforeToday)
{
    FakeClock clock(QDateTime(QDate(2026, 12, 17), QTime(6, 30)));
    EXPECT_EQ(GetNewGroupsStartDate(kNewsListAccount, u"20240101"_s), u"20240101"_s);
    EXPECT_EQ(GetNewGroupsStartDate(kNewsListAccount, {}), u"20251217"_s);
    clock.SetNow(QDateTime(QDate(2028, 2, 29), QTime(0, 0)));
    EXPECT_EQ(GetNewGroupsStartDate(kNewsListAccount, {}), u"20270228"_s);
}

}  // namespace
