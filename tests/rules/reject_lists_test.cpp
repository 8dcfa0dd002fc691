// The reject and spam lists: their files, the test of one entry, the reject test of a header, the
// spam test of a received message (entries, Japanese text, the address books) and the reject log.
#include "rules/reject/spam_manager.h"

#include "fake_spam_book.h"

#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "platform/desktop_opener.h"
#include "support/scoped_setting.h"
#include "support/stored_bytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Takes the bytes as UTF-16 in the machine's own byte order and strips nothing, so a byte order
// mark would still be seen by the caller. A file that cannot be opened reads as an empty string.
QString ReadUtf16File(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
}

// A failed open is a fatal failure, but ASSERT_TRUE only leaves this helper; the calling test goes
// on.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

SpamRule Rule(int item, const QString& text, int hits = 0)
{
    return SpamRule{item, text, hits};
}

// Replaces the whole list, so the hit counts start from those in the given rules.
void Fill(SpamRuleList* list, std::initializer_list<SpamRule> rules)
{
    list->Reset(0);
    for (const SpamRule& rule : rules)
        list->Append(rule);
}

// Gives each test its own template and log folders and its own address book. The two managers are
// shared by the whole process, so TearDown empties them; otherwise entries of one test would match
// in the next.
class RejectListsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        DataFolders.templateFolder = dir_.path() + u"/Template/"_s;
        DataFolders.filterLogFolder = dir_.path() + u"/Log/Filter/"_s;
        // The tests write list files straight into these folders, so the folders have to exist
        // before any manager is called.
        QDir().mkpath(DataFolders.templateFolder);
        QDir().mkpath(DataFolders.filterLogFolder);
        // The code under test now holds a pointer to a member of this fixture, so TearDown must
        // put the previous book back before the fixture is destroyed.
        previousBook_ = SetSpamAddressBook(&book_);
    }
    void TearDown() override
    {
        SetSpamAddressBook(previousBook_);
        TheRejectManager().ResetEntries(0);
        TheSpamManager().ResetEntries(0);
    }

    // The tests assign these globals and do not restore them by hand; that is left to the scoped
    // members, which end after TearDown.
    const ScopedSetting<DataFolderPaths> folders_{DataFolders};
    const ScopedSetting<int> checkAdrb_{SpamCheckAdrb}, notJa_{SpamNotJa}, allEq_{SpamAllEq}, charsJa_{SpamCharsJa},
        logKb_{RejectLogFileMaxKb}, euc_{ViewByEuc};
    QTemporaryDir dir_;
    FakeSpamBook book_;
    SpamAddressBook* previousBook_ = nullptr;
};

TEST_F(RejectListsTest, ListFileRoundTripsInTheStoredForm)
{
    CRejectManager& reject = TheRejectManager();
    // The entries differ in item, text and count, one has no hits and one is Japanese, so a
    // swapped column or a lossy encoding would show.
    Fill(&reject.list, {Rule(2, u"sale"_s, 17), Rule(0, u"spam@example.com"_s), Rule(4, u"relay.example"_s, 3),
                        Rule(1, u"日本語の宛先"_s, 0)});
    ASSERT_TRUE(reject.SaveList());
    const QString path = DataFolders.templateFolder + u"rejectm.lst"_s;
    const QString text = ReadUtf16File(path);
    // One line per entry: item, TAB, text, TAB, hit count, CR LF, in UTF-16 and without a byte
    // order mark.
    EXPECT_TRUE(text.startsWith(u"2\tsale\t17\r\n0\tspam@example.com\t0\r\n"_s)) << text.toStdString();
    EXPECT_FALSE(text.startsWith(QChar(0xFEFF)));

    // Memory is emptied first, so what is checked next can only come from the file.
    reject.ResetEntries(0);
    reject.LoadList();
    ASSERT_EQ(reject.list.count, 4);
    EXPECT_EQ(reject.list.entries[2].item, 4);
    EXPECT_EQ(reject.list.entries[2].hitCount, 3);
    EXPECT_EQ(reject.list.entries[3].text, u"日本語の宛先"_s);

    // The last entry gone, the file goes too.
    reject.ResetEntries(0);
    ASSERT_TRUE(reject.SaveList());
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(RejectListsTest, GarbageLinesAreSkippedAndTheFileKeptAside)
{
    const QString path = DataFolders.templateFolder + u"spam.lst"_s;
    // Good lines between a line of an unknown item, one without its TAB, binary noise and a line
    // with no text TAB: none of those may become an (empty "From:") entry.
    const QString text
        = u"2\tsale\t5\r\n7\tfar\t1\r\nxyz\r\n\r\n0\tno-count-tab\r\n\x01\x02\x03\r\n3\tMailer X\t2\r\n"_s;
    WriteFile(path, Utf16(text));
    CSpamManager& spam = TheSpamManager();
    spam.LoadList();
    // Of the seven lines only the first and the last are whole. Item 7 is past the last item, 4,
    // and the other rejected lines lack one or both TABs.
    ASSERT_EQ(spam.list.count, 2);
    EXPECT_EQ(spam.list.entries[0].text, u"sale"_s);
    EXPECT_EQ(spam.list.entries[1].item, 3);
    // The copy holds the complete file as it was, good lines included, not just the lines that
    // were skipped.
    EXPECT_EQ(ReadUtf16File(path + u".bad"_s), text);

    // A file of nothing but garbage: the empty list's save deletes the list, the copy stays.
    WriteFile(path, QByteArray("\xff\xfe garbage \x00\x01 not a list at all", 30));
    spam.LoadList();
    EXPECT_EQ(spam.list.count, 0);
    spam.SaveList();
    EXPECT_TRUE(QFile::exists(path + u".bad"_s));
    // 30 is the length given for the second file, so its copy has replaced the longer one from the
    // first load.
    EXPECT_EQ(QFile(path + u".bad"_s).size(), 30);
}

TEST_F(RejectListsTest, LongFilesKeepTheirFirst3000Lines)
{
    QString text;
    // 500 lines more than the list can hold; the number in the text tells which ones were kept.
    for (int i = 0; i < 3500; ++i)
        text += u"2\tsubject %1\t0\r\n"_s.arg(i);
    WriteFile(DataFolders.templateFolder + u"rejectm.lst"_s, Utf16(text));
    CRejectManager& reject = TheRejectManager();
    reject.LoadList();
    ASSERT_EQ(reject.list.count, kMaxListEntries);
    EXPECT_EQ(reject.list.entries[2999].text, u"subject 2999"_s);
    // A list that is exactly full must be saved and read again without losing an entry.
    reject.SaveList();
    reject.LoadList();
    EXPECT_EQ(reject.list.count, kMaxListEntries);
}

TEST(RejectMatchEntry, Table)
{
    // The position in the array is the item number: 0 From, 1 the recipient, 2 Subject, 3
    // X-Mailer, 4 the fifth item.
    const std::array<QString, SpamItemCount> full{u"Taro <Taro@Example.JP>"_s, u"hanako@example.jp"_s,
                                                  u"Big SALE today"_s, u"Mailer 1.0"_s, u"from relay.example"_s};
    // An empty value stands for a field the message does not have.
    const std::array<QString, SpamItemCount> bare{QString(), QString(), QString(), QString(), QString()};
    struct Row {
        const char* name;
        int item;
        QString text;
        const std::array<QString, SpamItemCount>& values;
        bool match;
    };
    // A text matches anywhere in the value, in any letter case. An empty text matches only a
    // missing From or Subject; for items 3 and 4 it would otherwise hit the many messages without
    // that field. Items -1 and 5 must give false, as they lie outside the array of five.
    const Row rows[] = {
        {"text inside the value", 2, u"SALE"_s, full, true},
        {"other letter case", 0, u"taro@example.jp"_s, full, true},
        {"text not there", 2, u"free"_s, full, false},
        {"received item", 4, u"relay"_s, full, true},
        {"empty text never matches a value", 1, QString(), full, false},
        {"empty From entry catches a missing From", 0, QString(), bare, true},
        {"empty Subject entry catches a missing Subject", 2, QString(), bare, true},
        {"empty X-Mailer entry never matches", 3, QString(), bare, false},
        {"empty fifth entry never matches", 4, QString(), bare, false},
        {"text against a missing field", 2, u"SALE"_s, bare, false},
        {"item out of range", 5, u"SALE"_s, full, false},
        {"negative item", -1, QString(), bare, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CRejectManager::MatchEntry(row.item, row.text, row.values), row.match) << row.name;
}

TEST_F(RejectListsTest, RejectTestCountsTheFirstHitAndGivesTheLogText)
{
    CRejectManager& reject = TheRejectManager();
    // The second and third rules both fit the header below. Only the second may be counted,
    // because the search stops at the first hit.
    Fill(&reject.list, {Rule(2, u"nothing"_s), Rule(2, u"offer"_s), Rule(0, u"example"_s)});
    const QString header = u"From: a@example.com\r\nSubject: An Offer\r\n\r\n"_s;
    QString log;
    EXPECT_TRUE(reject.FilterServerMessages(header, &log));
    EXPECT_EQ(reject.list.entries[0].hitCount, 0);
    EXPECT_EQ(reject.list.entries[1].hitCount, 1);
    EXPECT_EQ(reject.list.entries[2].hitCount, 0);
    EXPECT_TRUE(log.startsWith(u"From: a@example.com\r\nSubject: An Offer\r\n"_s));
    // The logged header is closed by a line with a single dot, which separates the entries of the
    // log.
    EXPECT_TRUE(log.endsWith(u"\r\n\r\n.\r\n"_s));

    // An empty From entry: only mail without From.
    Fill(&reject.list, {Rule(0, QString())});
    EXPECT_FALSE(reject.FilterServerMessages(header, nullptr));
    // Null is allowed for the log text when the caller only wants the answer.
    EXPECT_TRUE(reject.FilterServerMessages(u"To: b@example.com\r\nSubject: x\r\n\r\n"_s, nullptr));
    // An empty header has no From either, but it must not count as a hit, or a message without
    // header text would be rejected.
    EXPECT_FALSE(reject.FilterServerMessages(QString(), nullptr));
}

TEST(JapaneseText, EveryCharacterCounts)
{
    struct Row {
        const char* name;
        QString text;
        int run;
        bool japanese;
    };
    // A run is counted over Japanese characters; blanks and TABs neither count nor break it, while
    // a letter or a line end starts it again. So "日 \t本" is a run of 2 and "日x本" only of 1. The
    // text 日本 alone fails although its run is 2, since the whole text is too short; the eight x in
    // the rows for a run of three keep the length from deciding.
    const Row rows[] = {
        {"two-character subject", u"a@b\r\nc@d\r\n日本\r\nbody"_s, 2, true},
        {"three characters", u"a@b\r\nc@d\r\n日本語\r\nbody"_s, 2, true},
        {"one character only", u"a@b\r\nc@d\r\n日 x\r\nbody"_s, 2, false},
        {"blank inside the run", u"a@b\r\nc@d\r\n日 \t本\r\nbody"_s, 2, true},
        {"letter breaks the run", u"a@b\r\nc@d\r\n日x本\r\nbody"_s, 2, false},
        {"line end breaks the run", u"a@b\r\n日\r\n本\r\nbody"_s, 2, false},
        {"run of three needed", u"xxxxxxxx日本"_s, 3, false},
        {"run of three present", u"xxxxxxxx日本語"_s, 3, true},
        {"too short a text", u"日本"_s, 2, false},
        {"ascii only", u"From me\r\nTo you\r\nBuy now\r\n"_s, 2, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ContainsJapaneseText(row.text, row.run), row.japanese) << row.name;
}

TEST_F(RejectListsTest, SpamTestWithTheAddressBooks)
{
    SpamCheckAdrb = 1;
    SpamNotJa = 1;
    // A run of two Japanese characters is enough to clear a message, which the row with the
    // two-character subject relies on.
    SpamCharsJa = 2;
    SpamAllEq = 1;
    // One whole address and one bare domain; the domain tells the two ways of comparing apart.
    book_.addresses = {u"friend@example.jp"_s, u"example.org"_s};
    CSpamManager& spam = TheSpamManager();
    auto mail = [](const QString& from, const QString& subject) {
        return u"From: "_s + from + u"\r\nTo: me@example.jp\r\nSubject: "_s + subject + u"\r\n\r\nhello\r\n"_s;
    };
    struct Row {
        const char* name;
        QString message;
        int allEq;
        bool spam;
    };
    const Row rows[] = {
        {"unknown sender, no Japanese", mail(u"stranger@example.com"_s, u"Buy"_s), 1, true},
        {"known sender", mail(u"Friend <FRIEND@example.jp>"_s, u"Buy"_s), 1, false},
        {"three-character Japanese subject", mail(u"stranger@example.com"_s, u"日本語"_s), 1, false},
        {"two-character Japanese subject", mail(u"stranger@example.com"_s, u"日本"_s), 1, false},
        {"domain entry, whole address needed", mail(u"x@example.org"_s, u"Buy"_s), 1, true},
        {"domain entry, part of the address", mail(u"x@example.org"_s, u"Buy"_s), 0, false},
        {"empty From", mail(QString(), u"Buy"_s), 1, false},
    };
    for (const Row& row : rows) {
        SpamAllEq = row.allEq;
        EXPECT_EQ(spam.IsSpam(row.message), row.spam) << row.name;
    }

    // No address in any book: every sender is known.
    book_.addresses.clear();
    EXPECT_FALSE(spam.IsSpam(mail(u"stranger@example.com"_s, u"Buy"_s)));
    // The switch off and an empty list: the list is not in use.
    SpamCheckAdrb = 0;
    // The book is filled again so that an empty book cannot be the reason for the result; the
    // switch alone is.
    book_.addresses = {u"friend@example.jp"_s};
    EXPECT_FALSE(spam.IsSpam(mail(u"stranger@example.com"_s, u"Buy"_s)));
}

TEST_F(RejectListsTest, SpamEntriesTestTheBody)
{
    CSpamManager& spam = TheSpamManager();
    // In the spam list item 4 is tested against the body, where the reject list uses it for
    // Received:.
    Fill(&spam.list, {Rule(4, u"unsubscribe"_s)});
    EXPECT_TRUE(spam.IsSpam(u"From: a@b\r\nSubject: hi\r\n\r\nclick to UNSUBSCRIBE\r\n"_s));
    EXPECT_EQ(spam.list.entries[0].hitCount, 1);
    // The word in the header only is not the body.
    EXPECT_FALSE(spam.IsSpam(u"From: a@b\r\nSubject: unsubscribe\r\n\r\nnothing\r\n"_s));
    // With nothing after the blank line there is no body, and the test must not fall back to the
    // header.
    EXPECT_FALSE(spam.IsSpam(u"From: a@b\r\nSubject: unsubscribe\r\n\r\n"_s));
}

TEST_F(RejectListsTest, RejectLogKeepsTheNewestWithinItsLimit)
{
    const QString path = CRejectManager::LogPath();
    CRejectManager& reject = TheRejectManager();
    // Two limits, so that a fixed limit in the code could not pass both rounds.
    for (const int limitKb : {10, 100}) {
        RejectLogFileMaxKb = limitKb;
        // Each round starts without a log, so the size depends only on the entries appended below.
        QFile::remove(path);
        // The limit is compared with the length in UTF-16 characters, not bytes; the file itself
        // takes two bytes for each.
        const qsizetype limit = qsizetype(limitKb) * 1024;
        QString last;
        // An entry is 251 characters plus twice the digits of its number. For 10 KB the 40 entries
        // make 10180, just under the limit of 10240; for 100 KB the 400 entries make 102580, over
        // 102400, so the oldest text has to go.
        for (int i = 0; i < limitKb * 4; ++i) {
            last = u"From: sender%1@example.com\r\nSubject: entry %1 %2\r\n\r\n\r\n.\r\n"_s.arg(i).arg(
                QString(200, u'x'));
            reject.AppendToLog(last);
            const QString log = ReadUtf16File(path);
            ASSERT_LE(log.size(), limit) << limitKb;
            // The newest entry is put at the front, so shortening the log at its end loses the
            // oldest text.
            ASSERT_TRUE(log.startsWith(last));
            // Wherever the log is shortened, it must end with a complete line.
            ASSERT_TRUE(log.endsWith(u"\r\n"_s));
        }
        // Full, not cut short: the limit is the one set (100 stays 100).
        EXPECT_GT(ReadUtf16File(path).size(), limit - 300) << limitKb;
    }
}

}  // namespace

namespace {

TEST_F(RejectListsTest, RejectLogOpensOnlyAsText)
{
    struct Started {
        QString program;
        QStringList arguments;
    };
    // Filled by the starter set below, which only notes the call and reports success, so no
    // program is run by this test.
    std::vector<Started> started;
    const platform::DesktopStarter previousStarter
        = platform::SetDesktopStarter([&started](const QString& program, const QStringList& arguments) {
              started.push_back({program, arguments});
              return true;
          });
    const QString previousViewer = SetRejectLogViewer(u"/usr/bin/text-viewer"_s);
    CRejectManager& reject = TheRejectManager();

    // Without a log file the call fails before it reaches the starter.
    EXPECT_FALSE(reject.ShowLog());  // no log yet
    EXPECT_TRUE(started.empty());

    reject.AppendToLog(u"From: x@example.com\r\nSubject: hi\r\n\r\n\r\n.\r\n"_s);
    const QString path = CRejectManager::LogPath();
    EXPECT_TRUE(reject.ShowLog());
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].program, u"/usr/bin/text-viewer"_s);
    // The chosen viewer gets the absolute path as its only argument; the desktop does not pick a
    // program by the kind of file.
    EXPECT_EQ(started[0].arguments, QStringList{QFileInfo(path).absoluteFilePath()});

    // A log someone made runnable is not opened at all.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    EXPECT_FALSE(reject.ShowLog());
    // Still the one start from before: the refusal comes before the starter is called.
    EXPECT_EQ(started.size(), 1u);

    // The fixture does not restore these two. The starter holds a reference to the local list, so
    // it must be replaced before the test returns.
    SetRejectLogViewer(previousViewer);
    platform::SetDesktopStarter(previousStarter);
}

}  // namespace
