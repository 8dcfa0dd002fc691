// The query: condition strings parsed, terms combined ("or" binding tighter than "and"), the
// record limits, and whole folders searched as the store wrote them (Japanese mail stored by the
// real store, a large folder past the old 52,000-message cut, a full result list).

#include "rules/search/query_maneger.h"

#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "mail/folder_paths.h"
#include "mail/mail_manager.h"
#include "rules/search/find_replace_maneger_a.h"
#include "support/fake_store_rules.h"
#include "support/large_folder.h"
#include "support/scoped_setting.h"
#include "transport/account_table.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Expected outcome of parsing one condition string. A count of 0 means the string is refused, and
// the vectors are then empty. With n accepted terms, texts and kinds hold n entries and joiners
// holds n - 1.
struct ParseCase {
    const char* name;
    QString condition;
    int count;
    std::vector<QString> texts;
    std::vector<int> kinds;
    std::vector<int> joiners;  // between terms
};

// When every joiner is the same, the terms come back ordered by kind and a repeated kind keeps its
// first term: "{b=xyz} and {s=abc}" gives abc, xyz, and "{s=a} or {s=b}" gives one term, a. Mixed
// joiners keep the written order, since moving a term would change the grouping. Six terms are
// refused outright, even though they share a kind and a joiner.
const ParseCase kParseCases[] = {
    {"one_subject_term", u"{s=abc}"_s, 1, {u"abc"_s}, {QueryTermSubject}, {}},
    {"uniform_and_reordered_subject_first",
     u"{b=xyz} and {s=abc}"_s,
     2,
     {u"abc"_s, u"xyz"_s},
     {QueryTermSubject, QueryTermBody},
     {kQueryJoinerAnd}},
    {"mixed_joiners_keep_written_order",
     u"{s=a} or {b=b} and {f=c}"_s,
     3,
     {u"a"_s, u"b"_s, u"c"_s},
     {QueryTermSubject, QueryTermBody, QueryTermSender},
     {kQueryJoinerOr, kQueryJoinerAnd}},
    {"uniform_or_keeps_first_of_a_kind", u"{s=a} or {s=b}"_s, 1, {u"a"_s}, {QueryTermSubject}, {}},
    {"no_blanks_around_joiner",
     u"{s=a}and{f=b}"_s,
     2,
     {u"a"_s, u"b"_s},
     {QueryTermSubject, QueryTermSender},
     {kQueryJoinerAnd}},
    {"brace_inside_text", u"{s=a}}"_s, 1, {u"a}"_s}, {QueryTermSubject}, {}},
    {"all_five_kinds_reordered",
     u"{h=5} and {b=4} and {t=3} and {f=2} and {s=1}"_s,
     5,
     {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s},
     {QueryTermSubject, QueryTermSender, QueryTermRecipient, QueryTermBody, QueryTermHeader},
     {kQueryJoinerAnd, kQueryJoinerAnd, kQueryJoinerAnd, kQueryJoinerAnd}},
    {"japanese_terms",
     u"{s=会議} and {b=資料}"_s,
     2,
     {u"会議"_s, u"資料"_s},
     {QueryTermSubject, QueryTermBody},
     {kQueryJoinerAnd}},
    {"unknown_letter", u"{x=a}"_s, 0, {}, {}, {}},
    {"upper_case_letter", u"{S=abc}"_s, 0, {}, {}, {}},
    {"no_closing_brace", u"{s=abc"_s, 0, {}, {}, {}},
    {"text_after_last_brace", u"{s=abc} tail"_s, 0, {}, {}, {}},
    {"four_characters", u"{s=}"_s, 0, {}, {}, {}},
    {"no_joiner", u"{s=a} {f=b}"_s, 0, {}, {}, {}},
    {"upper_case_joiner", u"{s=a} AND {f=b}"_s, 0, {}, {}, {}},
    {"six_terms", u"{s=1} and {s=2} and {s=3} and {s=4} and {s=5} and {s=6}"_s, 0, {}, {}, {}},
    {"plain_text", u"hello world"_s, 0, {}, {}, {}},
};

class ParseCondition : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseCondition, GivesTheTermsOrRefuses)
{
    const ParseCase& c = GetParam();
    std::array<QString, kQueryTermSlots> texts;
    std::array<int, kQueryTermSlots> joiners{};
    std::array<int, kQueryTermSlots> kinds{};
    // The count has to be a fatal check: the loop below indexes the expected vectors by it. For a
    // refused string the loops do not run, so what the parser leaves in the arrays is not tested.
    ASSERT_EQ(ParseQueryConditionString(c.condition, texts, joiners, kinds), c.count);
    for (int i = 0; i < c.count; ++i) {
        EXPECT_EQ(texts[i], c.texts[size_t(i)]) << i;
        EXPECT_EQ(kinds[i], c.kinds[size_t(i)]) << i;
    }
    for (size_t i = 0; i < c.joiners.size(); ++i)
        EXPECT_EQ(joiners[i], c.joiners[i]) << i;
}

// Googletest builds the test name from this string, so a row's name must be unique in its table
// and use letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ParseCondition, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Builds a list record without any folder. The recipients field is the given text, then U+0001,
// then "appendix"; a recipient search has to stop at that separator, which the "{t=appendix}" row
// checks by expecting no match.
MessageListRecord Record(const QString& subject, const QString& from, const QString& to = {})
{
    MessageListRecord record;
    record.valid = 1;
    record.subject = subject;
    record.from = from;
    record.recipients = to + QChar(0x0001) + u"appendix"_s;
    record.time = 1765000000;
    return record;
}

// Terms over the record's own fields: no folder is read.
struct TermCase {
    const char* name;
    QString condition;
    MessageListRecord record;
    bool matches;
};

// The rows that tell the two precedences apart are the failing ones. "{s=a} or {t=b} and {f=c}"
// over subject a, sender x is (true or false) and false, so false; with "and" binding tighter it
// would be true. Likewise "{f=c} and {s=a} or {t=b}" over sender x, recipient b fails on the
// sender although the last term matches.
const TermCase kTermCases[] = {
    {"or_group_first_member", u"{s=a} or {t=b} and {f=c}"_s, Record(u"a"_s, u"c"_s), true},
    {"or_group_second_member", u"{s=a} or {t=b} and {f=c}"_s, Record(u"x"_s, u"c"_s, u"b"_s), true},
    {"or_group_none", u"{s=a} or {t=b} and {f=c}"_s, Record(u"x"_s, u"c"_s, u"y"_s), false},
    {"and_after_group_fails", u"{s=a} or {t=b} and {f=c}"_s, Record(u"a"_s, u"x"_s), false},
    {"and_then_or_group", u"{f=c} and {s=a} or {t=b}"_s, Record(u"x"_s, u"c"_s, u"b"_s), true},
    {"and_then_or_group_fails_first", u"{f=c} and {s=a} or {t=b}"_s, Record(u"a"_s, u"x"_s, u"b"_s), false},
    {"recipient_stops_at_appendix", u"{t=appendix}"_s, Record(u"a"_s, u"b"_s, u"c"_s), false},
    {"japanese_subject", u"{s=会議}"_s, Record(u"定例会議のお知らせ"_s, u"山田"_s), true},
    {"not_parsed_matches_nothing", u"{s=a"_s, Record(u"a"_s, u"a"_s), false},
};

class MatchTerms : public ::testing::TestWithParam<TermCase> {};

TEST_P(MatchTerms, OrBindsTighterThanAnd)
{
    const TermCase& c = GetParam();
    CFindReplaceManegerA finder;
    CQueryManeger engine(finder);
    engine.limits = QueryLimits();
    std::array<QString, kQueryTermSlots> texts;
    std::array<int, kQueryTermSlots> joiners{};
    std::array<int, kQueryTermSlots> kinds{};
    const int count = ParseQueryConditionString(c.condition, texts, joiners, kinds);
    const std::vector<MessageListRecord> items{c.record};
    // The folder is an empty string because the subject, sender and recipient terms are answered
    // from the record itself. A condition that did not parse arrives here with count 0 and must
    // match nothing, not everything.
    EXPECT_EQ(engine.MatchConditionTerms(QString(), items, 0, count, texts, joiners, kinds), c.matches);
}

INSTANTIATE_TEST_SUITE_P(Cases, MatchTerms, ::testing::ValuesIn(kTermCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One record against one set of limits. The time, read and mark values go into the record; the
// limits hold a mark index, which is counted differently from the record's mark.
struct LimitCase {
    const char* name;
    QueryLimits limits;
    qint64 time;
    int read;
    int mark;
    bool passes;
};

// 20431 * 86400, so the offsets in the table below read directly as times of day: 86340 is
// 23:59:00 and 86400 is the next midnight.
constexpr qint64 kDay = 1765238400;  // a midnight

// The end is given as the midnight that opens the last day, yet the limit takes in that whole day:
// end + 86340 passes and end + 86400 fails.
QueryLimits EndOn(qint64 end)
{
    QueryLimits limits;
    limits.endOn = true;
    limits.end = end;
    return limits;
}

// The start is inclusive: a record at exactly this second passes and one a second earlier fails.
QueryLimits StartOn(qint64 start)
{
    QueryLimits limits;
    limits.startOn = true;
    limits.start = start;
    return limits;
}

// The index is zero-based while a record's mark starts at 1, with 0 for no mark, so index 2
// accepts mark 3 and refuses mark 2. kQueryAnyMark accepts a marked record and refuses an unmarked
// one; an index above 8 lets even an unmarked record through.
QueryLimits Mark(int index)
{
    QueryLimits limits;
    limits.markOn = true;
    limits.markIndex = index;
    return limits;
}

// Sets exactly one of the two flags. For no limit on the read state, start from a default
// QueryLimits instead.
QueryLimits Read(bool unreadOnly)
{
    QueryLimits limits;
    limits.unreadOnly = unreadOnly;
    limits.readOnly = !unreadOnly;
    return limits;
}

const LimitCase kLimitCases[] = {
    {"end_day_23_59_passes", EndOn(kDay), kDay + 86340, 0, 0, true},
    {"next_day_00_00_fails", EndOn(kDay), kDay + 86400, 0, 0, false},
    {"start_at_midnight_passes", StartOn(kDay), kDay, 0, 0, true},
    {"before_start_fails", StartOn(kDay), kDay - 1, 0, 0, false},
    {"unread_only_refuses_read", Read(true), kDay, 1, 0, false},
    {"unread_only_takes_unread", Read(true), kDay, 0, 0, true},
    {"read_only_refuses_unread", Read(false), kDay, 0, 0, false},
    {"any_mark_takes_mark_5", Mark(kQueryAnyMark), kDay, 0, 5, true},
    {"any_mark_refuses_none", Mark(kQueryAnyMark), kDay, 0, 0, false},
    {"index_2_takes_mark_3", Mark(2), kDay, 0, 3, true},
    {"index_2_refuses_mark_2", Mark(2), kDay, 0, 2, false},
    {"index_above_8_takes_all", Mark(9), kDay, 0, 0, true},
};

class RecordLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(RecordLimits, PassOrFail)
{
    const LimitCase& c = GetParam();
    MessageListRecord record;
    record.time = c.time;
    record.read = quint8(c.read);
    record.mark = quint8(c.mark);
    EXPECT_EQ(PassesQueryFilters(record, c.limits), c.passes);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordLimits, ::testing::ValuesIn(kLimitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A message of 山田 to 鈴木 in transfer form, the subject in an encoded word and the body in
// UTF-8 base64, as a POP3 receive hands it to the store.
QByteArray StoredMail(const QString& subject, const QString& body, int n)
{
    return "From: yamada@example.jp\r\nTo: suzuki@example.jp\r\nSubject: =?UTF-8?B?" + subject.toUtf8().toBase64()
           + "?=\r\nMessage-Id: <jp" + QByteArray::number(n)
           + "@example.jp>\r\nDate: Tue, 15 Dec 2026 10:00:00 +0900\r\nMIME-Version: 1.0\r\n"
             "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n"
           + body.toUtf8().toBase64() + "\r\n.\r\n";
}

// What the run asks: never to stop; the hits counted.
class CountingProgress : public QueryProgress {
public:
    // With a negative stopAfter the first test fails and asked is not counted. Otherwise the first
    // stopAfter calls answer false and the next one true, because asked is compared before it is
    // raised.
    bool StopRequested() override { return stopAfter >= 0 && asked++ >= stopAfter; }
    void AddFoundCount(int n) override { found += n; }
    int found = 0;
    int asked = 0;
    int stopAfter = -1;
};

// Runs the engine on folders written by the real store under a temporary directory. The data
// paths, account slot 0, the store's rules step and the query settings are globals shared with
// other tests, so each one changed here is saved first and put back by TearDown or by a scoped
// member.
class QueryFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The trailing slash matters: the folder paths below are made by plain appending.
        const QString base = dir.path() + u'/';
        DataFolders.baseFolder = DataFolders.dataFolder = base;
        DataFolders.accountFolder = base + u"Account/"_s;
        DataFolders.workFolder = base + u"Work/"_s;
        QDir().mkpath(DataFolders.workFolder);
        CAccountManeger& accounts = TheAccountManager();
        // The copy must be taken before the slot is reset, as TearDown writes it back.
        saved_ = *accounts.Slot(0);
        accounts.ResetAccountSlot(0);
        // Slot 0 belongs to the folders under Account1; this name is what a result from the inbox
        // reports as its account.
        accounts.RenameAccount(0, u"仕事"_s);
        // The store now holds a pointer to a member of this fixture, so the former step has to
        // return before the fixture is destroyed.
        previousRules_ = SetStoreRulesStep(&rules_);
        // Needs the account folder path set above, since MakeFolder builds on it.
        inbox = MakeFolder(u"Account1/受信"_s);
        engine.Reset();
        engine.limits = QueryLimits();
    }
    void TearDown() override
    {
        SetStoreRulesStep(previousRules_);
        *TheAccountManager().Slot(0) = saved_;
    }

    // Creates the directory for a folder and returns the path of its .ctx file beside it. The file
    // itself is not created here; storing or large_folder::Write does that.
    QString MakeFolder(const QString& relative)
    {
        QDir().mkpath(DataFolders.accountFolder + relative);
        return DataFolders.accountFolder + relative + u".ctx"_s;
    }
    // ASSERT_TRUE can stand only in a function returning void. When it fails it leaves this
    // helper, not the test that called it.
    void Store(const QString& folder, const QByteArray& message)
    {
        ASSERT_TRUE(TheMailManager().StoreReceivedMessage(nullptr, message, folder, 0, nullptr, nullptr, true, false));
    }
    // Runs one forward search with FindPlace set for just this call, and returns the hits it
    // added. The two flags are cleared first, so a test reads what this run set. The engine's
    // result list carries over from call to call, so a test that wants an empty list calls
    // engine.Reset() before it.
    int Query(const QString& folder, const QString& text, int place)
    {
        const ScopedSetting placeSetting(FindPlace, place);
        full = aborted = false;
        return engine.QueryFolder(folder, text, CFindReplaceManegerA::kForward, false, &full, &aborted, &progress);
    }

    // Member order matters. Members are destroyed in reverse, so the global paths saved by the
    // next member are restored before this directory is removed, and the finder must come before
    // the engine that is built from it.
    QTemporaryDir dir;
    const ScopedSetting<DataFolderPaths> folders{DataFolders};
    const ScopedSetting<int> fast{EnFastQuery, 1};
    const ScopedSetting<int> buffer{QueryBufLenMb, 4};
    FakeStoreRules rules_;
    StoreRulesStep* previousRules_ = nullptr;
    AccountTableSlot saved_;
    CFindReplaceManegerA finder;
    CQueryManeger engine{finder};
    CountingProgress progress;
    QString inbox;
    bool full = false;
    bool aborted = false;
};

TEST_F(QueryFolders, ConditionOfSubjectAndBodyFindsOnlyMessagesWithBoth)
{
    // Message 1 has both words in the right parts. Message 2 lacks 資料 in its body, and message 3
    // has it but lacks 会議 in its subject, so index 0 is the single hit.
    Store(inbox, StoredMail(u"会議の案内"_s, u"会議の資料を添付します。"_s, 1));
    Store(inbox, StoredMail(u"会議の日程"_s, u"日程だけです。"_s, 2));
    Store(inbox, StoredMail(u"資料送付"_s, u"資料を送ります。"_s, 3));
    EXPECT_EQ(Query(inbox, u"{s=会議} and {b=資料}"_s, QueryPlaceCondition), 1);
    ASSERT_EQ(engine.ResultCount(), 1);
    EXPECT_EQ(engine.Result(0).subject, u"会議の案内"_s);
    EXPECT_EQ(engine.Result(0).index, 0);
    EXPECT_EQ(engine.Result(0).messageId, u"<jp1@example.jp>"_s);
    EXPECT_EQ(progress.found, 1);

    // The folder's name is the last part of its path without .ctx; the account's is the one given
    // to slot 0 in SetUp.
    const QueryResultTexts texts = engine.GetResultTexts(0);
    EXPECT_EQ(texts.folder, u"受信"_s);
    EXPECT_EQ(texts.account, u"仕事"_s);
    EXPECT_EQ(engine.QueryPlaceOfRun(), QueryPlaceCondition);
}

TEST_F(QueryFolders, PlacesSearchTheirOwnPartOfTheMessage)
{
    // 鍵 stands in the body alone and 件名 in the subject alone, so a hit under the wrong place shows
    // that a search read beyond its part.
    Store(inbox, StoredMail(u"件名だけ"_s, u"本文には鍵がある"_s, 1));
    struct {
        int place;
        QString text;
        int hits;
    } const cases[] = {
        {QueryPlaceWhole, u"鍵"_s, 1},         {QueryPlaceBody, u"鍵"_s, 1},
        {QueryPlaceHeader, u"鍵"_s, 0},        {QueryPlaceHeader, u"Message-Id"_s, 1},
        {QueryPlaceBody, u"Message-Id"_s, 0},  {QueryPlaceSubject, u"件名"_s, 1},
        {QueryPlaceSubject, u"鍵"_s, 0},       {QueryPlaceSender, u"yamada"_s, 1},
        {QueryPlaceRecipient, u"suzuki"_s, 1}, {QueryPlaceRecipient, u"yamada"_s, 0},
    };
    for (const auto& c : cases) {
        engine.Reset();
        engine.limits = QueryLimits();
        EXPECT_EQ(Query(inbox, c.text, c.place), c.hits) << c.place << " " << c.text.toStdString();
    }
    // The same without the preloaded window: the messages are read from the file.
    const ScopedSetting noCache(QueryBufLenMb, 0);
    engine.Reset();
    engine.limits = QueryLimits();
    EXPECT_EQ(Query(inbox, u"鍵"_s, QueryPlaceBody), 1);
}

TEST_F(QueryFolders, AMessageTakenOutOfTheFolderIsNotFound)
{
    Store(inbox, StoredMail(u"会議 一"_s, u"本文"_s, 1));
    Store(inbox, StoredMail(u"会議 二"_s, u"本文"_s, 2));
    // The first status record marked taken out, as a delete leaves it before the purge.
    QFile status(inbox);
    ASSERT_TRUE(status.open(QIODevice::ReadWrite));
    ASSERT_TRUE(status.seek(0));
    // The explicit length keeps the zero byte; built from the literal alone, the array would end
    // after "0" and half of the two-byte unit would stay unwritten.
    status.write(QByteArray("0\0", 2));
    // Closing flushes the buffered write, which must reach the disk before the query opens the
    // file.
    status.close();
    EXPECT_EQ(Query(inbox, u"会議"_s, QueryPlaceSubject), 1);
    EXPECT_EQ(engine.Result(0).subject, u"会議 二"_s);
}

TEST_F(QueryFolders, UnreadableFolderAddsNothing)
{
    // The path names a file that does not exist; the search reports no hits and leaves the full
    // flag down.
    EXPECT_EQ(Query(inbox + u"-missing.ctx"_s, u"a"_s, QueryPlaceWhole), 0);
    EXPECT_FALSE(full);
    EXPECT_EQ(engine.ResultCount(), 0);
}

TEST_F(QueryFolders, StopEndsTheWalkWithTheHitsSoFar)
{
    ASSERT_TRUE(large_folder::Write(inbox, 50));
    progress.stopAfter = 11;  // one check before the folder, then one a message
    const ScopedSetting stopped(QueryStoppedFlag, 0);
    // Check 1 comes before the folder and checks 2 to 11 let messages 0 to 9 through; check 12
    // answers stop, so ten hits remain out of the fifty messages.
    EXPECT_EQ(Query(inbox, u"週報"_s, QueryPlaceSubject), 10);
    EXPECT_TRUE(aborted);
    EXPECT_EQ(QueryStoppedFlag, 1);
}

TEST_F(QueryFolders, TheThousandAndFirstHitSetsTheFullFlag)
{
    ASSERT_TRUE(large_folder::Write(inbox, 1200));
    // The return value counts the hits that were stored, not the 1200 that match.
    EXPECT_EQ(Query(inbox, u"週報"_s, QueryPlaceSubject), kQueryResultSlots);
    EXPECT_TRUE(full);
    EXPECT_EQ(engine.ResultCount(), kQueryResultSlots);
    // Another folder adds nothing once the list is full.
    EXPECT_EQ(Query(inbox, u"週報"_s, QueryPlaceSubject), 0);
    // Query cleared the flag before this run, so the second search raised it itself.
    EXPECT_TRUE(full);

    // Exactly a thousand hits fill the list without overflowing it.
    engine.Reset();
    engine.limits = QueryLimits();
    // This has to replace the 1200 messages written before; with more than a thousand matches left
    // in the folder the flag would go up again.
    ASSERT_TRUE(large_folder::Write(inbox, 1000));
    EXPECT_EQ(Query(inbox, u"週報"_s, QueryPlaceSubject), kQueryResultSlots);
    EXPECT_FALSE(full);
}

TEST_F(QueryFolders, MessagesPastFiftyTwoThousandAreSearchedToo)
{
    // Ten messages past 52,000, so that the two sought below lie beyond that number. Their texts
    // must be unique in the folder, as one hit is expected for each.
    ASSERT_TRUE(large_folder::Write(inbox, 52010));
    EXPECT_EQ(Query(inbox, large_folder::Subject(52005), QueryPlaceSubject), 1);
    EXPECT_EQ(engine.Result(0).index, 52005);
    // And in the message text, through the sliding window.
    engine.Reset();
    engine.limits = QueryLimits();
    EXPECT_EQ(Query(inbox, large_folder::BodyLine(52007), QueryPlaceBody), 1);
    EXPECT_EQ(engine.Result(0).index, 52007);
}

// A field term is looked for in the whole index text at once; a hit in another line of a record
// (the sender's name holding the subject's text, a message id) must not count, a subject that holds
// the text twice is one hit, a record taken out stays out, and the numbers of the records after
// the hits stay right. The same runs with a regular expression walk the records one by one: both
// ways find the same records.
TEST_F(QueryFolders, FieldTermsOverTheWholeIndexFindWhatTheRecordWalkFinds)
{
    // Takes the standard message and swaps its sender line. The sender is passed as raw header
    // bytes, so an encoded display name can be given.
    const auto mail = [](const QByteArray& from, const QString& subject, int n) {
        QByteArray message = StoredMail(subject, u"本文"_s, n);
        message.replace("From: yamada@example.jp", "From: " + from);
        return message;
    };
    // The sender's name decodes to 請求書係 while the subject lacks 請求書: the text is in this record's
    // index entry, but it counts for a sender search only.
    Store(inbox, mail("=?UTF-8?B?" + u"請求書係"_s.toUtf8().toBase64() + "?= <billing@example.jp>", u"ご案内"_s, 1));
    Store(inbox, mail("yamada@example.jp", u"請求書 第1号"_s, 2));
    Store(inbox, mail("yamada@example.jp", u"請求書 請求書"_s, 3));
    Store(inbox, mail("suzuki@example.jp", u"請求書 第2号"_s, 4));
    Store(inbox, mail("yamada@example.jp", u"jp5 請求書"_s, 5));
    // The last one taken out, as a delete leaves it before the purge.
    QFile status(inbox);
    ASSERT_TRUE(status.open(QIODevice::ReadWrite));
    // A status record is seven two-byte units, 14 bytes, so the fifth record (index 4) starts at
    // byte 56.
    ASSERT_TRUE(status.seek(4 * 7 * 2));
    status.write(QByteArray("0\0", 2));
    status.close();

    // Expected record indexes, one less than the message numbers. "jp" under the subject finds
    // nothing: it is in the addresses and message ids, and the one subject that holds it belongs
    // to the record taken out. "YAMADA" matches in lower case and skips record 3, which is from
    // suzuki.
    struct {
        int place;
        QString text;
        std::vector<int> found;
    } const cases[] = {
        {QueryPlaceSubject, u"請求書"_s, {1, 2, 3}},
        {QueryPlaceSender, u"請求書"_s, {0}},
        {QueryPlaceSubject, u"jp"_s, {}},
        {QueryPlaceSender, u"YAMADA"_s, {1, 2}},
        {QueryPlaceRecipient, u"suzuki"_s, {0, 1, 2, 3}},
        {QueryPlaceCondition, u"{s=請求書} and {f=yamada}"_s, {1, 2}},
        {QueryPlaceCondition, u"{f=請求書} or {s=第2号}"_s, {0, 3}},
    };
    // Searches from an empty list and returns the indexes in the order the results were added, so
    // the comparisons below check order as well as content.
    const auto run = [&](int place, const QString& text) {
        engine.Reset();
        engine.limits = QueryLimits();
        Query(inbox, text, place);
        std::vector<int> found;
        for (int i = 0; i < engine.ResultCount(); ++i)
            found.push_back(engine.Result(i).index);
        return found;
    };
    for (const auto& c : cases) {
        const std::vector<int> inPlace = run(c.place, c.text);
        EXPECT_EQ(inPlace, c.found) << c.place << " " << c.text.toStdString();
        // Lasts to the end of this pass, so that the next case's first run is a plain search
        // again. The terms hold no special characters and mean the same as a regular expression.
        const ScopedSetting<quint16> regex(finder.regularExpression, 1);
        EXPECT_EQ(run(c.place, c.text), inPlace) << c.place << " " << c.text.toStdString();
    }
    // Checks that the details come from the record that was hit: 第1号 is message 2, hence jp2. The
    // address of a result is the recipient's here, not the sender's.
    run(QueryPlaceSubject, u"第1号"_s);
    ASSERT_EQ(engine.ResultCount(), 1);
    EXPECT_EQ(engine.Result(0).messageId, u"<jp2@example.jp>"_s);
    EXPECT_EQ(engine.Result(0).address, u"suzuki@example.jp"_s);
}

TEST_F(QueryFolders, ResultsSortByEveryKind)
{
    Store(inbox, StoredMail(u"b subject"_s, u"x"_s, 1));
    Store(inbox, StoredMail(u"A subject"_s, u"x"_s, 2));
    Store(inbox, StoredMail(u"c subject"_s, u"x"_s, 3));
    ASSERT_EQ(Query(inbox, u"subject"_s, QueryPlaceSubject), 3);
    // Sorts row numbers, not results, through the engine's comparison for one kind. The sort is
    // stable, so rows that compare equal keep the order in which they were found.
    const auto order = [this](int kind) {
        std::vector<int> rows{0, 1, 2};
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return engine.CompareResults(a, b, kind) < 0; });
        return rows;
    };
    EXPECT_EQ(order(0), (std::vector<int>{2, 1, 0}));  // newest found first
    EXPECT_EQ(order(1), (std::vector<int>{1, 0, 2}));  // ignoring case
    EXPECT_EQ(order(2), (std::vector<int>{2, 0, 1}));
    // There are three results, so row 5 and row -1 do not exist; a comparison with such a row
    // gives 0, as for equal rows.
    EXPECT_EQ(engine.CompareResults(0, 5, 1), 0);
    EXPECT_EQ(engine.CompareResults(-1, 0, 1), 0);
}

TEST(QueryResults, AddResultsFailsWhenNotAllFit)
{
    CFindReplaceManegerA finder;
    CQueryManeger engine(finder);
    engine.Reset();
    // One short of full, so of the two records added next the first fits and the second does not.
    // AddResults then returns false but keeps the one that fitted, which is why the count reaches
    // the limit.
    std::vector<QueryResultRecord> hits(kQueryResultSlots - 1);
    for (QueryResultRecord& hit : hits)
        hit.valid = 1;
    EXPECT_TRUE(engine.AddResults(hits));
    std::vector<QueryResultRecord> two(2);
    EXPECT_FALSE(engine.AddResults(two));
    EXPECT_EQ(engine.ResultCount(), kQueryResultSlots);
    // A row past the end gives a record that is not valid, and row -1 gives empty texts.
    EXPECT_FALSE(engine.Result(kQueryResultSlots).valid);
    EXPECT_TRUE(engine.GetResultTexts(-1).subject.isEmpty());
}

}  // namespace
