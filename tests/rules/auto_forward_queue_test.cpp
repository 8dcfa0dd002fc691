// The auto-forward list's section byte for byte, which folders an entry catches, and the queue
// files with what each queued message carries to the sending step, however long the queue grows.

#include "rules/forward/auto_fwd_maneger.h"

#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "foundation/program_data_file.h"
#include "mail/job_state.h"
#include "support/scoped_setting.h"
#include "support/stored_bytes.h"
#include "support/test_files.h"
#include "support/scoped_install.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// Checks three layers of auto-forwarding in turn: the list as stored bytes, the choice of the
// entry that catches a folder, and the queue files with their side data. The section tests compare
// against bytes built by hand, so reading and writing cannot hide a shared mistake. The queue
// tests share a fixture that points the global folder paths into a temporary directory. The last
// test works on the program-wide manager instead and has to empty it afterwards. An entry is a
// flag digit, a folder path and, after this U+0001 character, optionally its own addresses.
const QString Sep = QString(QChar(0x0001));

// The writer fills a fixed 64 KiB buffer on the stack, so the written part is copied into the
// returned array before the buffer goes away.
QByteArray WriteSectionBytes(CAutoFwdManeger& manager)
{
    std::array<char, 64 * 1024> room{};
    DataFileWriter out(room);
    manager.WriteSection(out);
    return QByteArray(out.Written().data(), out.Written().size());
}

// ---- The section

TEST(AutoForwardSection, ReadsAndWritesTheListByteForByte)
{
    // The second entry covers what the first lacks: flag 1, Japanese folder names, and an address
    // behind the separator.
    const QStringList entries{u"0user/Inbox.ctx"_s, u"1仕事/受信箱.ctx"_s + Sep + u"keitai@example.jp"_s};
    const QByteArray section = Word(2) + Str(entries[0]) + Str(entries[1]);
    // Bytes after the section must not be counted: both measuring and reading have to stop at
    // section.size(), where the next section would begin.
    const QByteArray following = "next section";
    const QByteArray data = section + following;

    ASSERT_EQ(CAutoFwdManeger::MeasureSection(data), section.size());
    CAutoFwdManeger manager;
    EXPECT_EQ(manager.ReadSection(data), section.size());
    EXPECT_EQ(manager.ForwardList(), entries);
    EXPECT_EQ(WriteSectionBytes(manager), section);
}

TEST(AutoForwardSection, MeasuresBrokenAndEmptyForms)
{
    // A count word of 50 and then fifty entries. The fifty-one row reuses it with mid(4), which
    // drops the four-byte count so that a new one can be put in front.
    const QByteArray full50 = [] {
        QByteArray bytes = Word(50);
        for (int i = 0; i < 50; ++i)
            bytes += Str(u"0a%1.ctx"_s.arg(i));
        return bytes;
    }();
    // A length of 0 marks data that is not a valid section, and entries of -1 tells the loop not
    // to read it. An empty list is valid and still measures 4, the size of its count.
    struct Row {
        const char* name;
        QByteArray data;
        qsizetype length;
        int entries;
    };
    // In the negative-count row the entry that follows is not part of the section: the length
    // stays 4, just as for a count of 0.
    const Row rows[] = {
        {"empty list", Word(0), 4, 0},
        {"negative count is an empty list", Word(-1) + Str(u"0x.ctx"_s), 4, 0},
        {"fifty entries", full50, full50.size(), 50},
        {"fifty-one entries is invalid", Word(51) + full50.mid(4) + Str(u"0b.ctx"_s), 0, -1},
        {"entry without its end", Word(1) + Utf16(u"0user/Inbox.ctx"_s), 0, -1},
        {"count cut short", QByteArray("\x01\x00", 2), 0, -1},
        {"count beyond the entries", Word(2) + Str(u"0a.ctx"_s), 0, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CAutoFwdManeger::MeasureSection(row.data), row.length);
        if (row.entries < 0)
            continue;
        CAutoFwdManeger manager;
        // The list starts with an old entry, so a read that left the list alone would show: the
        // empty rows would end with one entry instead of none.
        manager.SetForwardList({u"0old.ctx"_s});
        EXPECT_EQ(manager.ReadSection(row.data), row.length);
        EXPECT_EQ(manager.ForwardList().size(), row.entries);
    }
}

// The data file holds the section where the stand-in held it: a file written by the manager
// loads again with the list unchanged, and a list is never written with more than 50 entries.
TEST(AutoForwardSection, WritesAtMostFiftyEntries)
{
    CAutoFwdManeger manager;
    QStringList entries;
    // Sixty entries, f0 to f59, are ten more than a section may hold; f0 to f49 must survive, in
    // order.
    for (int i = 0; i < 60; ++i)
        entries << u"0f%1.ctx"_s.arg(i);
    manager.SetForwardList(entries);
    const QByteArray written = WriteSectionBytes(manager);
    // The cap has to reach the count word as well as the entries, because MeasureSection rejects a
    // section that announces 51.
    EXPECT_EQ(written.left(4), Word(50));
    EXPECT_EQ(CAutoFwdManeger::MeasureSection(written), written.size());
    EXPECT_EQ(manager.ForwardList(), entries.mid(0, 50));
}

// ---- Matching

TEST(AutoForwardMatch, EntryCatchesItsFolderAndWithTheFlagTheFoldersBelow)
{
    // The folder is given relative to the accounts folder; an empty one stands for a folder
    // outside it.
    struct Row {
        const char* name;
        QString entry;
        QString folder;
        bool caught;
    };
    // Subfolders of Inbox.ctx lie under Inbox/, without the extension. Inbox2.ctx begins with the
    // same letters but has no slash after Inbox, so a bare prefix comparison would wrongly catch
    // it with flag 1.
    const Row rows[] = {
        {"own folder, flag 0", u"0user/Inbox.ctx"_s, u"user/Inbox.ctx"_s, true},
        {"own folder, flag 1", u"1user/Inbox.ctx"_s, u"user/Inbox.ctx"_s, true},
        {"letter case ignored", u"0User/INBOX.ctx"_s, u"user/inbox.ctx"_s, true},
        {"own address after the folder", u"0user/Inbox.ctx"_s + Sep + u"a@example.jp"_s, u"user/Inbox.ctx"_s, true},
        {"below, flag 1", u"1user/Inbox.ctx"_s, u"user/Inbox/Sub.ctx"_s, true},
        {"deeper below, flag 1", u"1user/Inbox.ctx"_s, u"user/Inbox/Sub/Deeper.ctx"_s, true},
        {"below, flag 0", u"0user/Inbox.ctx"_s, u"user/Inbox/Sub.ctx"_s, false},
        {"sibling with a longer name, flag 1", u"1user/Inbox.ctx"_s, u"user/Inbox2.ctx"_s, false},
        {"sibling with a longer name, flag 0", u"0user/Inbox.ctx"_s, u"user/Inbox2.ctx"_s, false},
        {"parent of the entry's folder", u"1user/Inbox/Sub.ctx"_s, u"user/Inbox.ctx"_s, false},
        {"other account", u"1user/Inbox.ctx"_s, u"other/Inbox.ctx"_s, false},
        {"folder outside the accounts folder", u"1user/Inbox.ctx"_s, QString(), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The result is the index of the catching entry. With a list of one entry that is 0 for a
        // catch and -1 for none.
        EXPECT_EQ(MatchAutoForwardEntry({row.entry}, row.folder), row.caught ? 0 : -1);
    }
}

TEST(AutoForwardMatch, FirstMatchingEntryWins)
{
    const QStringList entries{u"0user/Outbox.ctx"_s, u"1user/Inbox.ctx"_s + Sep + u"first@example.jp"_s,
                              u"0user/Inbox/Sub.ctx"_s + Sep + u"second@example.jp"_s};
    // Entry 2 names this folder exactly, yet entry 1 wins through its flag: list order decides,
    // not the closer match, and with it which address is used.
    EXPECT_EQ(MatchAutoForwardEntry(entries, u"user/Inbox/Sub.ctx"_s), 1);
    EXPECT_EQ(MatchAutoForwardEntry(entries, u"user/Outbox.ctx"_s), 0);
    EXPECT_EQ(MatchAutoForwardEntry(entries, u"user/Trash.ctx"_s), -1);
}

// ---- The queue

class AutoForwardQueueFiles : public ::testing::Test {
protected:
    // Both paths end in a slash because Folder and FileBytes append names directly. Only the work
    // folder is created; the account folder is just a path to compare with.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        DataFolders.accountFolder = dir.path() + u"/Account/"_s;
        DataFolders.workFolder = dir.path() + u"/Work/"_s;
        ASSERT_TRUE(QDir().mkpath(DataFolders.workFolder));
    }
    QString Folder(const QString& relative) const { return DataFolders.accountFolder + relative; }
    QStringList WorkFiles() const { return QDir(DataFolders.workFolder).entryList(QDir::Files, QDir::Name); }
    // A file that cannot be opened reads as empty, so a missing queue file fails a comparison with
    // non-empty bytes.
    QByteArray FileBytes(const QString& name) const
    {
        QFile file(DataFolders.workFolder + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    const ScopedSetting<DataFolderPaths> folders_{DataFolders};
    const ScopedSetting<int> maxLength_{MaxReceiveMailLen, 1024 * 1024};
    QTemporaryDir dir;
    CAutoFwdManeger manager;
};

TEST_F(AutoForwardQueueFiles, QueuesOnlyListedFoldersAsUtf16WithTheirSideData)
{
    manager.SetForwardList({u"0user/Inbox.ctx"_s, u"1user/仕事.ctx"_s + Sep + u"boss@example.jp, me@example.jp"_s});
    const QString first = u"Subject: テスト\r\n\r\n本文\r\n.\r\n"_s;
    const QString second = u"Subject: two\r\n\r\nbody\r\n.\r\n"_s;

    // The refused message must not use up a number: the next one still becomes afmsg0.eml.
    EXPECT_FALSE(manager.QueueForwarding(u"not listed"_s, Folder(u"user/Trash.ctx"_s), 4, u"<t@x>"_s));
    EXPECT_TRUE(manager.QueueForwarding(first, Folder(u"user/Inbox.ctx"_s), 7, u"<a@example.org>"_s));
    // The folder lies below the second entry's 仕事.ctx and is caught through flag 1. Message number
    // 0 is a real value, which is why number starts at -1 below.
    EXPECT_TRUE(manager.QueueForwarding(second, Folder(u"user/仕事/月報.ctx"_s), 0, u"<b@example.org>"_s));

    EXPECT_EQ(manager.QueuedCount(), 2);
    EXPECT_EQ(WorkFiles(), (QStringList{u"afmsg0.eml"_s, u"afmsg1.eml"_s}));
    // The file holds the text exactly: UTF-16LE without a byte-order mark.
    EXPECT_EQ(FileBytes(u"afmsg0.eml"_s), Utf16(first));
    EXPECT_EQ(manager.ReadQueuedMessage(0), first);
    EXPECT_EQ(manager.ReadQueuedMessage(1), second);

    EXPECT_TRUE(manager.HasSourceTables());
    QString folder;
    QString id;
    int number = -1;
    ASSERT_TRUE(manager.QueuedSource(1, &folder, &number, &id));
    EXPECT_EQ(folder, Folder(u"user/仕事/月報.ctx"_s));
    EXPECT_EQ(number, 0);
    EXPECT_EQ(id, u"<b@example.org>"_s);
    // An empty destination means the entry has no address of its own; the sender then falls back
    // to the general forward address.
    EXPECT_EQ(manager.QueuedDestination(0), QString());
    EXPECT_EQ(manager.QueuedDestination(1), u"boss@example.jp, me@example.jp"_s);
    // Index 2 equals the count, the first one out of range.
    EXPECT_FALSE(manager.QueuedSource(2, &folder, &number, &id));

    // Deleting removes the file without renumbering: message 1 stays in afmsg1.eml and the deleted
    // one reads as empty text.
    manager.DeleteQueuedMessage(0);
    EXPECT_EQ(WorkFiles(), QStringList{u"afmsg1.eml"_s});
    EXPECT_EQ(manager.ReadQueuedMessage(0), QString());
    manager.DeleteQueuedMessage(0);  // already gone: quietly nothing

    manager.SetQueuedCount(0);
    EXPECT_EQ(manager.QueuedCount(), 0);
    // Index 1 was answered before the reset; the count now bounds what can be asked for.
    EXPECT_FALSE(manager.QueuedSource(1, &folder, &number, &id));
}

TEST_F(AutoForwardQueueFiles, NothingIsQueuedWithoutAListOrAWritableWorkFolder)
{
    const QString inbox = Folder(u"user/Inbox.ctx"_s);
    // With an empty list nothing can match, and the refusal must come before any source table is
    // set up.
    EXPECT_FALSE(manager.QueueForwarding(u"x"_s, inbox, 0, u"<a@x>"_s));
    EXPECT_FALSE(manager.HasSourceTables());

    manager.SetForwardList({u"0user/Inbox.ctx"_s});
    // The entry matches now, but the file cannot be created in a folder that does not exist. The
    // count must stay 0, or the sending step would find a message without a file.
    DataFolders.workFolder = dir.path() + u"/missing/"_s;
    EXPECT_FALSE(manager.QueueForwarding(u"x"_s, inbox, 0, u"<a@x>"_s));
    EXPECT_EQ(manager.QueuedCount(), 0);
}

// A queued file replaces what an earlier session left under its name, and a byte-order mark at
// the start of a file is not part of the text.
TEST_F(AutoForwardQueueFiles, ReplacesLeftoverFilesAndDropsAByteOrderMark)
{
    // The leftover is longer than the new text, so writing over it without cutting the file would
    // leave its tail behind "new".
    WriteAll(DataFolders.workFolder + u"afmsg0.eml"_s, Utf16(u"old and much longer text"_s));
    manager.SetForwardList({u"0user/Inbox.ctx"_s});
    ASSERT_TRUE(manager.QueueForwarding(u"new"_s, Folder(u"user/Inbox.ctx"_s), 0, u"<n@x>"_s));
    EXPECT_EQ(FileBytes(u"afmsg0.eml"_s), Utf16(u"new"_s));

    WriteAll(DataFolders.workFolder + u"afmsg0.eml"_s, QByteArray("\xFF\xFE", 2) + Utf16(u"body"_s));
    EXPECT_EQ(manager.ReadQueuedMessage(0), u"body"_s);
}

// A run that stopped half-way keeps the count: what it sent is deleted, the rest stays under its
// numbers, and mail received before the next run is queued after it instead of over it.
TEST_F(AutoForwardQueueFiles, AStoppedRunKeepsTheRestAndNewMailQueuesAfterIt)
{
    manager.SetForwardList({u"0user/Inbox.ctx"_s});
    const QString inbox = Folder(u"user/Inbox.ctx"_s);
    for (int n = 0; n < 3; ++n)
        ASSERT_TRUE(manager.QueueForwarding(u"message %1"_s.arg(n), inbox, n, u"<%1@x>"_s.arg(n)));
    manager.DeleteQueuedMessage(0);  // sent; the send of message 1 failed

    // The count is still 3 after the deletion, so this message takes number 3. Numbering by the
    // files present would give 2 and overwrite a message not yet sent.
    ASSERT_TRUE(manager.QueueForwarding(u"message 3"_s, inbox, 3, u"<3@x>"_s));
    EXPECT_EQ(manager.QueuedCount(), 4);
    EXPECT_EQ(manager.ReadQueuedMessage(0), QString());
    for (int n = 1; n < 4; ++n)
        EXPECT_EQ(manager.ReadQueuedMessage(n), u"message %1"_s.arg(n));
    QString folder;
    QString id;
    int number = -1;
    ASSERT_TRUE(manager.QueuedSource(3, &folder, &number, &id));
    EXPECT_EQ(id, u"<3@x>"_s);
}

// However long the queue grows, every message keeps its source and its own address: the one
// after the 200th and the one after the 10,000th too.
TEST_F(AutoForwardQueueFiles, ALongQueueKeepsEveryMessagesSideDataAndAddress)
{
    // Even messages go to the entry with its own address, odd ones to the entry without, so side
    // data shifted by one place would show in the address too.
    manager.SetForwardList({u"0user/Inbox.ctx"_s + Sep + u"own@example.jp"_s, u"0user/Other.ctx"_s});
    constexpr int kCount = 10'002;
    for (int n = 0; n < kCount; ++n) {
        const QString folder = Folder(n % 2 ? u"user/Other.ctx"_s : u"user/Inbox.ctx"_s);
        ASSERT_TRUE(manager.QueueForwarding(u"m"_s, folder, n, u"<%1@x>"_s.arg(n))) << n;
    }
    EXPECT_EQ(manager.QueuedCount(), kCount);
    for (int n : {0, 1, 199, 200, 201, 9'999, 10'000, 10'001}) {
        SCOPED_TRACE(n);
        QString folder;
        QString id;
        int number = -1;
        ASSERT_TRUE(manager.QueuedSource(n, &folder, &number, &id));
        EXPECT_EQ(number, n);
        EXPECT_EQ(id, u"<%1@x>"_s.arg(n));
        EXPECT_EQ(manager.QueuedDestination(n), n % 2 ? QString() : u"own@example.jp"_s);
    }
}

// ---- Installed

// Installed, the manager is the sending step's queue and takes what the mail store hands over;
// a spam test installed before stays in place.
TEST_F(AutoForwardQueueFiles, InstalledItTakesReceivedMailAndKeepsTheSpamTest)
{
    // The counter shows whether a hand-over reaches the rules installed earlier.
    class SpamOnly : public MailRulesServices {
    public:
        bool IsSpamActive() override { return true; }
        bool IsSpamMessage(CComInfo*, QStringView text) override { return text.contains(u"spam"_s); }
        void QueueAutoForward(QStringView, const QString&, int, const QString&) override { ++queued; }
        int queued = 0;
    } spam;
    // The spam rules must be in place before InstallAutoForward runs, since it has to keep what it
    // finds installed.
    const ScopedInstall installedRules(SetMailRulesServices, &spam);
    const ScopedInstall<AutoForwardQueue> noQueue(SetAutoForwardQueue, nullptr);
    InstallAutoForward();

    EXPECT_EQ(&InstalledAutoForwardQueue(), &TheAutoFwdManager());
    MailRulesServices* const rules = TheMailRulesServices();
    ASSERT_NE(rules, nullptr);
    EXPECT_TRUE(rules->IsSpamActive());
    EXPECT_TRUE(rules->IsSpamMessage(nullptr, u"spam here"_s));
    TheAutoFwdManager().SetForwardList({u"0user/Inbox.ctx"_s});
    rules->QueueAutoForward(u"text"_s, Folder(u"user/Inbox.ctx"_s), 1, u"<i@x>"_s);
    // Spam questions go on to the earlier rules, but the hand-over does not: it ends in the queue.
    EXPECT_EQ(spam.queued, 0);
    EXPECT_EQ(TheAutoFwdManager().QueuedCount(), 1);
    EXPECT_EQ(TheAutoFwdManager().ReadQueuedMessage(0), u"text"_s);

    // The program-wide manager outlives the fixture, so its file, count and list are cleared here,
    // while the work folder still points into the temporary directory.
    TheAutoFwdManager().DeleteQueuedMessage(0);
    TheAutoFwdManager().SetQueuedCount(0);
    TheAutoFwdManager().SetForwardList({});
}

}  // namespace
