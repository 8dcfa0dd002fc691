// The folder files: the byte layout of ".ctx", ".hdx" and ".mbx" after a fixed set of stores,
// reading and counting records, record edits, the unread-count cache and what the tree and list
// are told. Expected file bytes are written out here from the record tables (offsets and lengths
// counted once with Python over the UTF-16LE form of the texts; times from Python's datetime).

#include "folder_test_support.h"

#include "foundation/mailer_settings.h"
#include "foundation/scope_guards.h"
#include "mail/folder_files.h"
#include "mail/mail_manager.h"
#include "mail/message_list_records.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "support/scoped_setting.h"
#include "support/test_files.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <ctime>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

const QString kMessage1
    = u"From: 山田太郎 <taro@example.jp>\r\n"
      u"To: \"Hanako Sato\" <hanako@example.jp>, jiro@example.jp\r\n"
      u"Subject: 会議の件\r\n"
      u"Date: Mon, 14 Dec 2026 09:00:00 +0900\r\n"
      u"Message-Id: <a1@example.jp>\r\n"
      u"\r\n"
      u"本文です。\r\n"
      u".\r\n"_s;
const QString kMessage2
    = u"From: news@example.org\r\n"
      u"Newsgroups: fj.test,fj.misc\r\n"
      u"Subject: Re: long\r\n"
      u" subject line\r\n"
      u"Date: 1 Jan 2027 00:00:00 GMT\r\n"
      u"Message-Id: <b2@example.org>\r\n"
      u"In-Reply-To: <a1@example.jp>\r\n"
      u"X-Korvi-Attachment-File: file.txt\r\n"
      u"\r\n"
      u"..dot-stuffed\r\n"
      u".\r\n"_s;
const QString kMessage3
    = u"From: sender3@example.com\r\n"
      u"To: to3@example.jp\r\n"
      u"Subject: third\r\n"
      u"Date: Tue, 15 Dec 2026 10:30:00 -0500\r\n"
      u"Message-Id: <c3@example.jp>\r\n"
      u"In-Reply-To: taro@example.jp's message <c0@example.jp> of 14 Dec 2026\r\n"
      u"References: <r1@example.jp> <r2@example.jp>\r\n"
      u"\r\n"
      u"body\r\n"
      u".\r\n"_s;

// The three files after storing the three messages (a folded value unfolds as RFC 5322 says:
// the line break goes, the blank that began the continuation line stays): 181, 233 and 258 characters (362, 466 and
// 516 bytes) at byte offsets 0, 362 and 828.
const QString kExpectedStatus
    = u"10000\r\n"     // unread, new, no mark, no reply
      u"10021\r\n"     // mark 2, replied
      u"11000\r\n"_s;  // seen on storing
const QString kExpectedIndex
    = u"0\r\n362\r\n山田太郎 <taro@example.jp>\r\nHanako Sato\r\n会議の件\r\n1797206400\r\n00\r\n"
      u"<a1@example.jp>\x01\x01\r\n"
      u"362\r\n466\r\nnews@example.org\r\nfj.test\r\nRe: long subject line\r\n1798761600\r\n13\r\n"
      u"<b2@example.org>\x01<a1@example.jp>\x01\r\n"
      u"828\r\n516\r\nsender3@example.com\r\nto3@example.jp\x01INBOX\x01"
      u"42\r\nthird\r\n1797348600\r\n00\r\n"
      u"<c3@example.jp>\x01<r2@example.jp>\x01\r\n"_s;

// The settings the folder routines read, put back after the test.
struct SettingsGuard {
    const ScopedSetting<int> prior{PriorNewsgroups}, check{CheckInReplyTo}, adjust{AdjustTimeDifference};
};

void StoreFixedSet(CMailManeger& manager, const QString& folder)
{
    FolderStoreJob imapJob;
    imapJob.accountIndex = 2;
    imapJob.imapKeyText = u"INBOX"_s;
    imapJob.imapKeyNumber = 42;
    const QString unreadNew = manager.BuildStatusRecord(nullptr, folder, 0, 0, 0, false);
    const QString markedReplied = manager.BuildStatusRecord(nullptr, folder, 2, 0, 1, false);
    const QString seen = manager.BuildStatusRecord(&imapJob, folder, 0, 2, 0, true);
    ASSERT_EQ(manager.AppendMessageToFolder(nullptr, folder, kMessage1, QString(), unreadNew, 0), 0);
    ASSERT_EQ(manager.AppendMessageToFolder(nullptr, folder, kMessage2, QString(), markedReplied, 3), 1);
    ASSERT_EQ(manager.AppendMessageToFolder(&imapJob, folder, kMessage3, QString(), seen, 0), 2);
}

TEST(FolderFileLayout, ThreeStoredMessagesGiveTheTablesBytes)
{
    SettingsGuard settings;
    CheckInReplyTo = 1;
    PriorNewsgroups = 0;
    AdjustTimeDifference = 1;
    // The index time is the UTC instant in every zone without daylight time in force.
    for (const char* zone : {"UTC", "Asia/Tokyo"}) {
        SCOPED_TRACE(zone);
        ScopedTimeZone timeZone(zone);
        TestFolder dir;
        CMailManeger manager;
        StoreFixedSet(manager, dir.folder());
        EXPECT_EQ(ReadAll(dir.folder()), Utf16Le(kExpectedStatus));
        EXPECT_EQ(ReadAll(dir.index()), Utf16Le(kExpectedIndex));
        EXPECT_EQ(ReadAll(dir.mailbox()), Utf16Le(kMessage1 + kMessage2 + kMessage3));
        EXPECT_EQ(manager.LastStoredFolder[2], dir.folder());
        EXPECT_EQ(manager.LastStoredNumber[2], 2);
    }
}

TEST(FolderFileLayout, MessagesReadBackThroughTheirIndexRecords)
{
    ScopedTimeZone timeZone("UTC");
    TestFolder dir;
    CMailManeger manager;
    StoreFixedSet(manager, dir.folder());
    const QString index = manager.ReadFolderIndex(dir.folder());
    EXPECT_EQ(index, kExpectedIndex);
    EXPECT_EQ(manager.ReadFolderStatus(dir.folder()), kExpectedStatus);
    const QString messages[] = {kMessage1, kMessage2, kMessage3};
    for (int n = 0; n < 3; ++n) {
        FolderIndexRecord record;
        EXPECT_EQ(manager.ReadMessageText(dir.folder(), n, index, &record), messages[n]);
        EXPECT_EQ(record.lines[FolderIndexRecord::Time].size(), 10);
    }
    // The list's records carry the same offsets and lengths.
    MessageListRecord items[2];
    items[1].offset = 362;
    items[1].length = 466;
    EXPECT_EQ(manager.ReadListItemText(dir.folder(), 1, items, 2), kMessage2);
    EXPECT_EQ(manager.ReadListItemText(dir.folder(), 0, items, 2), QString());  // length 0
    EXPECT_EQ(manager.ReadListItemText(dir.folder(), 2, items, 2), QString());
    items[1].length = 0x3C00000 + 2;
    EXPECT_EQ(manager.ReadListItemText(dir.folder(), 1, items, 2), QString());

    FolderIndexRecord none;
    none.lines[0] = u"stale"_s;
    EXPECT_EQ(manager.ReadMessageText(dir.folder(), 3, index, &none), QString());
    EXPECT_EQ(none.lines[0], QString());
    EXPECT_EQ(manager.ReadMessageText(dir.folder(), -1, index), QString());
}

TEST(FolderFileLayout, AnUndatedMessageTakesTheTimeOfStoring)
{
    ScopedTimeZone timeZone("UTC");
    CMailManeger manager;
    for (const QString& date : {QString(), u"Date: yesterday\r\n"_s}) {
        SCOPED_TRACE(date.toStdString());
        const qint64 before = std::time(nullptr);
        const QString record = manager.BuildIndexRecord(nullptr, u"Subject: x\r\n"_s + date, 0, 10, 0);
        const qint64 after = std::time(nullptr);
        const qint64 time = record.split(u"\r\n"_s)[FolderIndexRecord::Time].toLongLong();
        EXPECT_GE(time, before);
        EXPECT_LE(time, after);
    }
}

TEST(FolderFileLayout, AJobsReceiveTimeStandsForAMissingDate)
{
    SettingsGuard settings;
    AdjustTimeDifference = 0;
    ScopedTimeZone timeZone("UTC");
    CMailManeger manager;
    FolderStoreJob job;
    job.receiveTime = 1797206400;  // 2026-12-14 00:00:00 UTC
    const struct {
        const char* name;
        QString header;
        qint64 expected;
    } cases[] = {
        {"no date", u"Subject: x\r\n"_s, 1797206400},
        {"date that does not parse", u"Subject: x\r\nDate: yesterday\r\n"_s, 1797206400},
        {"date wins", u"Subject: x\r\nDate: Thu, 01 Jan 1970 00:01:00 +0000\r\n"_s, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString record = manager.BuildIndexRecord(&job, c.header, 0, 10, 0);
        EXPECT_EQ(record.split(u"\r\n"_s)[FolderIndexRecord::Time].toLongLong(), c.expected);
    }
}

TEST(FolderRecords, IndexRecordLines)
{
    SettingsGuard settings;
    ScopedTimeZone timeZone("UTC");
    CMailManeger manager;
    const QString date = u"Date: Thu, 01 Jan 1970 00:01:00 +0000\r\n"_s;
    FolderStoreJob numberOnly;
    numberOnly.imapKeyNumber = 7;
    const struct {
        const char* name;
        int priorNewsgroups;
        int checkInReplyTo;
        const FolderStoreJob* job;
        QString header;
        int threadState;
        int line;
        QString expected;
    } cases[] = {
        {"to before newsgroups", 0, 1, nullptr, u"To: a@x, b@x\r\nNewsgroups: g.one\r\n"_s, 0, 3, u"a@x"_s},
        {"prior newsgroups", 1, 1, nullptr, u"To: a@x\r\nNewsgroups: g.one,g.two\r\n"_s, 0, 3, u"g.one"_s},
        {"prior newsgroups, none", 1, 1, nullptr, u"To: a@x\r\n"_s, 0, 3, u"a@x"_s},
        {"folded to", 0, 1, nullptr, u"To: a@x,\r\n b@x\r\n"_s, 0, 3, u"a@x"_s},
        {"imap number without text", 0, 1, &numberOnly, u"To: a@x\r\n"_s, 0, 3,
         u"a@x\x01"
         u"7"_s},
        {"no attachment value", 0, 1, nullptr, u"X-Korvi-Attachment-File: \r\n"_s, 0, 6, u"00"_s},
        {"thread state 15", 0, 1, nullptr, QString(), 15, 6, u"0?"_s},
        {"thread state out of range", 0, 1, nullptr, QString(), 99, 6, u"0?"_s},
        {"in-reply-to kept in brackets", 0, 1, nullptr, u"In-Reply-To: <p@x>\r\n"_s, 0, 7, u"\x01<p@x>\x01"_s},
        {"in-reply-to with short tail", 0, 1, nullptr, u"In-Reply-To: id <p@x> (x)\r\n"_s, 0, 7, u"\x01<p@x>\x01"_s},
        {"in-reply-to unusable, no references", 0, 1, nullptr, u"In-Reply-To: text <p@x> and a long tail\r\n"_s, 0, 7,
         u"\x01\x01"_s},
        {"in-reply-to unusable, check off", 0, 0, nullptr, u"In-Reply-To: text <p@x> and a long tail\r\n"_s, 0, 7,
         u"\x01<p@x>\x01"_s},
        {"references last item", 0, 1, nullptr, u"References: <r1@x>\r\n\t<r2@x>\r\n"_s, 0, 7, u"\x01<r2@x>\x01"_s},
        {"message id unfolded", 0, 1, nullptr, u"Message-Id:\r\n <m@x>\r\n"_s, 0, 7, u"<m@x>\x01\x01"_s},
        {"zone applied", 0, 1, nullptr, u"Date: Thu, 01 Jan 1970 09:01:00 +0900\r\n"_s, 0, 5, u"60"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PriorNewsgroups = c.priorNewsgroups;
        CheckInReplyTo = c.checkInReplyTo;
        const QString header = c.header.contains(u"Date:") ? c.header : c.header + date;
        const QStringList lines = manager.BuildIndexRecord(c.job, header, 20, 5, c.threadState).split(u"\r\n"_s);
        ASSERT_EQ(lines.size(), 9);
        EXPECT_EQ(lines[8], QString());
        EXPECT_EQ(lines[0], u"20"_s);
        EXPECT_EQ(lines[1], u"10"_s);
        EXPECT_EQ(lines[c.line], c.expected);
    }
    EXPECT_TRUE(manager.BuildIndexRecordAtChar(nullptr, date, 7, 3, 0).startsWith(u"14\r\n6\r\n"));
}

TEST(FolderRecords, StatusRecordOfANewMessage)
{
    TestFolder dir;
    CMailManeger manager;
    FolderStoreJob job;
    job.sentFolder = u"/a/送信.ctx"_s;
    job.waitingFolder = u"/a/送信/待ち.ctx"_s;
    job.draftsFolder = u"/a/送信/草稿.ctx"_s;
    const struct {
        const char* name;
        const FolderStoreJob* job;
        QString folder;
        int mark, storeKind, replyKind;
        bool seen;
        QString expected;
    } cases[] = {
        {"plain receive", &job, u"/a/受信.ctx"_s, 0, 2, 0, false, u"10000\r\n"_s},
        {"store kind 1 is seen", &job, u"/a/受信.ctx"_s, 0, 1, 0, false, u"11000\r\n"_s},
        {"seen flag", &job, u"/a/受信.ctx"_s, 0, 2, 0, true, u"11000\r\n"_s},
        {"job's sent folder", &job, u"/a/送信.ctx"_s, 0, 2, 0, false, u"11000\r\n"_s},
        {"job's drafts, case ignored", &job, u"/A/送信/草稿.CTX"_s, 0, 2, 0, false, u"11000\r\n"_s},
        {"mark 8 and encrypted", &job, u"/a/受信.ctx"_s, 8, 2, 4, false, u"10084\r\n"_s},
        {"mark 9 and kind 5 taken as 0", &job, u"/a/受信.ctx"_s, 9, 2, 5, false, u"10000\r\n"_s},
        {"negative mark and kind", &job, u"/a/受信.ctx"_s, -1, 2, -1, false, u"10000\r\n"_s},
        {"no job, other folder", nullptr, u"/a/受信.ctx"_s, 0, 0, 0, false, u"10000\r\n"_s},
        {"store kind 0 ignores the job", &job, u"/a/送信.ctx"_s, 0, 0, 0, false, u"10000\r\n"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(manager.BuildStatusRecord(c.job, c.folder, c.mark, c.storeKind, c.replyKind, c.seen), c.expected);
    }
    // Without a job the outgoing folders are the accounts side's.
    static QString sent;
    sent = dir.dir() + u"/送信.ctx"_s;
    const auto previous = SetCurrentOutgoingFoldersFunction([] { return QStringList{sent}; });
    EXPECT_EQ(manager.BuildStatusRecord(nullptr, sent, 0, 0, 0, false), u"11000\r\n"_s);
    SetCurrentOutgoingFoldersFunction(previous);
}

TEST(FolderRecords, InReplyToUsable)
{
    SettingsGuard settings;
    CMailManeger manager;
    CheckInReplyTo = 1;
    EXPECT_TRUE(manager.IsInReplyToUsable(u"<a@b> trailing text"));
    EXPECT_TRUE(manager.IsInReplyToUsable(u"x <a@b>123456789"));  // ">" at length - 10
    EXPECT_FALSE(manager.IsInReplyToUsable(u"x <a@b>1234567890"));
    EXPECT_FALSE(manager.IsInReplyToUsable(u"no brackets"));
    CheckInReplyTo = 0;
    EXPECT_TRUE(manager.IsInReplyToUsable(u"no brackets"));
}

TEST(FolderReading, EmptyFolderHasNoMessages)
{
    TestFolder dir;
    CMailManeger manager;
    int unread = -1;
    EXPECT_EQ(manager.ReadFolderStatus(dir.folder()), QString());
    EXPECT_EQ(manager.ReadFolderIndex(dir.folder()), QString());
    EXPECT_EQ(manager.CountFolderMessages(dir.folder(), &unread), 0);
    EXPECT_EQ(unread, 0);
    EXPECT_EQ(manager.CountNewMessages(dir.folder()), 0);
    EXPECT_FALSE(manager.HasFolderNewFlag(dir.folder()));
    EXPECT_FALSE(manager.FolderHasUnread(dir.folder()));
    manager.SetFolderNewFlag(dir.folder());
    EXPECT_FALSE(QFile::exists(dir.folder()));
}

TEST(FolderReading, IndexValidity)
{
    CMailManeger manager;
    const QString oneRecord = u"0\r\n2\r\nf\r\nt\r\ns\r\n0\r\n00\r\n\x01\x01\r\n"_s;
    const struct {
        const char* name;
        QString index;
        int n;
        bool valid;
    } cases[] = {
        {"first of one", oneRecord, 0, true},
        {"beyond", oneRecord, 1, false},
        {"negative", oneRecord, -1, false},
        {"second of two", oneRecord + oneRecord, 1, true},
        {"seven lines", oneRecord.left(oneRecord.size() - 4), 0, false},
        {"nine lines", oneRecord + u"x\r\n"_s, 0, false},
        {"empty", QString(), 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(manager.IsMessageIndexValid(c.n, c.index), c.valid);
    }
}

TEST(FolderReading, CountsAndFlagsFromTheStatusText)
{
    TestFolder dir;
    CMailManeger manager;
    // Record 0 carries the folder's new-mail flag; records: unread new, read, unread seen with
    // mark 3, unread new with mark 8, and a broken tail of 3 characters.
    const QString status
        = u"10100\r\n"
          u"01000\r\n"
          u"11030\r\n"
          u"10080\r\n"
          u"100"_s;
    WriteAll(dir.folder(), Utf16Le(status));
    int unread = 0;
    EXPECT_EQ(manager.CountFolderMessages(dir.folder(), &unread), 4);
    EXPECT_EQ(unread, 3);
    EXPECT_EQ(manager.CountNewMessages(dir.folder()), 2);
    EXPECT_TRUE(manager.HasFolderNewFlag(dir.folder()));
    EXPECT_TRUE(manager.FolderHasUnread(dir.folder()));
    const struct {
        int m;
        bool expected;
    } marked[] = {{-1, true}, {2, true}, {7, true}, {0, false}, {6, false}, {8, false}, {-2, false}, {-9, false}};
    for (const auto& c : marked) {
        SCOPED_TRACE(c.m);
        EXPECT_EQ(manager.FolderHasUnreadMarked(dir.folder(), c.m), c.expected);
    }
    EXPECT_TRUE(manager.IsMessageUnread(0, status));
    EXPECT_FALSE(manager.IsMessageUnread(1, status));
    EXPECT_FALSE(manager.IsMessageUnread(5, status));

    // Without the flag no message counts as new.
    WriteAll(dir.folder(), Utf16Le(u"10000\r\n10000\r\n"_s));
    EXPECT_EQ(manager.CountNewMessages(dir.folder()), 0);
    EXPECT_FALSE(manager.HasFolderNewFlag(dir.folder()));
    manager.SetFolderNewFlag(dir.folder());
    EXPECT_EQ(ReadAll(dir.folder()), Utf16Le(u"10100\r\n10000\r\n"_s));
    EXPECT_EQ(manager.CountNewMessages(dir.folder()), 2);

    // A status file shorter than one record is left alone.
    WriteAll(dir.folder(), Utf16Le(u"100"_s));
    manager.SetFolderNewFlag(dir.folder());
    EXPECT_EQ(ReadAll(dir.folder()), Utf16Le(u"100"_s));
}

TEST(FolderRecordEdits, MarkAndReplyKind)
{
    CMailManeger manager;
    QString status = u"10050\r\n10000\r\n"_s;
    manager.SetMessageMark(status, 1, 9);
    EXPECT_EQ(status, u"10050\r\n10000\r\n"_s);
    manager.SetMessageMark(status, 1, 7);
    manager.SetMessageMark(status, 0, 0);
    manager.SetMessageMark(status, 2, 1);
    EXPECT_EQ(status, u"10000\r\n10070\r\n"_s);

    status[4] = QChar(0x40 | u'2');
    EXPECT_EQ(manager.GetReplyKindChar(status, 0), 2);
    manager.SetReplyKindChar(status, 0, 1);
    EXPECT_EQ(status[4].unicode(), 0x40 | u'1');
    manager.SetReplyKindChar(status, 1, 7);  // outside 0..4: none
    EXPECT_EQ(status[11], u'0');
    manager.SetReplyKindChar(status, 1, 4);
    EXPECT_EQ(manager.GetReplyKindChar(status, 1), 4);
    manager.SetReplyKindChar(status, 2, 1);
    EXPECT_EQ(status.size(), 14);
    EXPECT_EQ(manager.GetReplyKindChar(status, 2), 0);
    EXPECT_EQ(manager.GetReplyKindChar(status, -1), 0);
}

TEST(FolderUnreadCount, StoredInTheInfoFileAndCachedForFiftyFolders)
{
    TestFolder dir;
    CMailManeger manager;
    EXPECT_EQ(manager.GetFolderUnreadCount(dir.folder()), -1);
    manager.SetFolderUnreadCount(dir.folder(), 5, false);
    EXPECT_EQ(platform::GetPrivateProfileInt(u"Info", u"UnreadCount", -1, dir.info()), 5);
    manager.AddFolderUnreadCount(dir.folder(), -7, false);
    EXPECT_EQ(manager.GetFolderUnreadCount(dir.folder()), 0);
    manager.AddFolderUnreadCount(dir.folder(), 3, false);
    EXPECT_EQ(manager.GetFolderUnreadCount(dir.folder()), 3);

    // The 51st folder takes the cache entry of the first: only then is the file read again.
    QStringList folders{dir.folder()};
    for (int i = 1; i <= 50; ++i) {
        folders.append(dir.dir() + u"/f"_s + QString::number(i) + u".ctx"_s);
        QDir().mkpath(dir.dir() + u"/f"_s + QString::number(i));
    }
    for (int i = 1; i < 50; ++i)
        manager.SetFolderUnreadCount(folders[i], i, false);
    platform::WritePrivateProfileString(u"Info", u"UnreadCount", u"40", dir.info());
    EXPECT_EQ(manager.GetFolderUnreadCount(dir.folder()), 3);  // still cached
    manager.SetFolderUnreadCount(folders[50], 50, false);
    EXPECT_EQ(manager.GetFolderUnreadCount(dir.folder()), 40);  // read again
    EXPECT_EQ(manager.FolderValueCacheCount, 50);
    // Reading it again took the second entry.
    EXPECT_EQ(manager.FolderValueCache[1].folderPath, dir.folder());
}

TEST(FolderUnreadCount, AddWithoutAKnownCountCountsNewMessages)
{
    TestFolder dir;
    CMailManeger manager;
    WriteAll(dir.folder(), Utf16Le(u"10100\r\n10000\r\n11000\r\n"_s));
    manager.AddFolderUnreadCount(dir.folder(), 1, false);
    EXPECT_EQ(manager.GetFolderUnreadCount(dir.folder()), 2);
    manager.AddFolderUnreadCount(QString(), 1, false);
    manager.AddFolderUnreadCount(dir.folder(), 0, false);
    EXPECT_EQ(manager.GetFolderUnreadCount(dir.folder()), 2);
}

TEST(FolderUnreadCount, TheRunningCountKeepsItsFolderOutOfTheCache)
{
    TestFolder dir;
    CMailManeger manager;
    WriteAll(dir.folder(), Utf16Le(u"10100\r\n10000\r\n11000\r\n"_s));  // two unread new
    const QString other = dir.dir() + u"/other.ctx"_s;
    QDir().mkpath(dir.dir() + u"/other"_s);
    manager.RunningCountActive = 1;
    manager.RunningCountFolder = dir.folder();
    manager.RunningCount = -1;

    EXPECT_EQ(manager.GetFolderUnreadCount(dir.folder()), 2);  // -1: counted again
    EXPECT_EQ(manager.RunningCount, 2);
    manager.MarkFolderHasNewMail(dir.folder(), u"10000\r\n"_s);
    EXPECT_EQ(manager.RunningCount, 3);
    EXPECT_EQ(manager.GetFolderUnreadCount(dir.folder()), 3);
    manager.AddFolderUnreadCount(dir.folder(), -5, false);
    EXPECT_EQ(manager.RunningCount, 0);  // never below 0
    manager.SetFolderUnreadCount(other, 4, false);
    EXPECT_EQ(manager.RunningCount, 0);
    ASSERT_EQ(manager.FolderValueCacheCount, 1);  // only the other folder is cached
    EXPECT_EQ(manager.FolderValueCache[0].folderPath, other);

    // Once the running count stops, the folder's count is read as usual, and the file has it.
    manager.RunningCountActive = 0;
    CMailManeger::WritePendingUnreadCounts();
    EXPECT_EQ(manager.GetFolderUnreadCount(dir.folder()), 0);
    EXPECT_EQ(manager.FolderValueCacheCount, 2);
}

TEST(FolderViewsNotices, NewMailRaisesTheFlagAndTheCount)
{
    TestFolder dir;
    FakeFolderViews views;
    CMailManeger manager;
    WriteAll(dir.folder(), Utf16Le(u"01000\r\n10000\r\n11000\r\n"_s));
    manager.SetFolderUnreadCount(dir.folder(), 0, false);
    manager.MarkFolderHasNewMail(dir.folder(), u"11000\r\n");  // seen: nothing new
    EXPECT_FALSE(manager.HasFolderNewFlag(dir.folder()));
    EXPECT_TRUE(views.labels.isEmpty());
    manager.MarkFolderHasNewMail(dir.folder(), u"10000\r\n10000\r\n1");
    EXPECT_TRUE(manager.HasFolderNewFlag(dir.folder()));
    EXPECT_EQ(manager.GetFolderUnreadCount(dir.folder()), 2);
    EXPECT_EQ(views.labels, QStringList{dir.folder() + u"=2"_s});

    // A kept folder shows its unread messages instead.
    views.labels.clear();
    views.outboxFolder = dir.folder();
    manager.MarkFolderHasNewMail(dir.folder(), u"10000\r\n");
    EXPECT_EQ(manager.GetFolderUnreadCount(dir.folder()), 3);
    EXPECT_EQ(views.labels, QStringList{dir.folder() + u"=2"_s});
    const int resting = EnableRestingMark;
    EnableRestingMark = 0;
    views.labels.clear();
    manager.SetFolderUnreadCount(dir.folder(), 9, true);
    EXPECT_EQ(views.labels, QStringList{dir.folder() + u"=9"_s});
    EnableRestingMark = resting;
}

TEST(FolderViewsNotices, ReplyMarkIsHandedToTheListWhichKnowsWhereItGoes)
{
    ScopedTimeZone timeZone("UTC");
    TestFolder dir;
    FakeFolderViews views;
    views.writeReplyMarks = false;
    CMailManeger manager;
    StoreFixedSet(manager, dir.folder());
    views.listFolder = dir.folder();

    // The folder on show and any other: the list takes the mark (its records or the file).
    manager.SetMessageReplyMark(2, dir.folder(), 0, u"<a1@example.jp>"_s);
    views.listFolder = u"/elsewhere.ctx"_s;
    manager.SetMessageReplyMark(1, dir.folder(), 1, u"<b2@example.org>"_s);
    EXPECT_EQ(views.replyMarks, (QStringList{u"2 "_s + dir.folder() + u" 0 <a1@example.jp>"_s,
                                             u"1 "_s + dir.folder() + u" 1 <b2@example.org>"_s}));
    // The manager itself writes nothing, and hands on no kind other than a reply or a forward.
    manager.SetMessageReplyMark(3, dir.folder(), 0, u"<a1@example.jp>"_s);
    EXPECT_EQ(views.replyMarks.size(), 2);
    EXPECT_EQ(manager.ReadFolderStatus(dir.folder()), kExpectedStatus);
    views.listExists = false;
    manager.SetMessageReplyMark(1, dir.folder(), 1, u"<b2@example.org>"_s);
    EXPECT_EQ(views.replyMarks.size(), 2);

    views.listExists = true;
    EXPECT_TRUE(manager.MessageMatches(dir.folder(), 2, u"<c3@example.jp>"_s, u"third"_s, 1797348600));
    EXPECT_FALSE(manager.MessageMatches(dir.folder(), 2, u"<c3@example.jp>"_s, u"third"_s, 1797348601));
    EXPECT_FALSE(manager.MessageHasId(dir.folder(), 3, u"<c3@example.jp>"_s));
    views.listExists = false;
    EXPECT_FALSE(manager.MessageHasId(dir.folder(), 2, u"<c3@example.jp>"_s));
}

// The main frame's side of a posted reply mark: it sets the mark on the interface thread.
class ReplyMarkFrame : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() != platform::FrameMessageEvent::eventType())
            return QObject::event(e);
        auto* message = static_cast<platform::FrameMessageEvent*>(e);
        if (message->message() == WM_SET_REPLY_MARK) {
            ++posted;
            ApplyPostedReplyMark(message->TakeLParam());
        }
        return true;
    }
    int posted = 0;
};

TEST(FolderViewsNotices, ReplyMarkFromAWorkerThreadIsSetOnTheInterfaceThread)
{
    ScopedTimeZone timeZone("UTC");
    TestFolder dir;
    FakeFolderViews views;
    ReplyMarkFrame frame;
    QObject* const previousFrame = platform::SetMainFrameReceiver(&frame);
    const ScopedSetting workerThreads(WorkerThreadSwitch, 1);
    CMailManeger manager;
    StoreFixedSet(manager, dir.folder());
    views.writeReplyMarks = false;

    views.listFolder = dir.folder();
    std::thread([&] { manager.SetMessageReplyMark(2, dir.folder(), 0, u"<a1@example.jp>"_s); }).join();
    EXPECT_TRUE(views.replyMarks.isEmpty());  // nothing yet
    QCoreApplication::sendPostedEvents(&frame);
    EXPECT_EQ(frame.posted, 1);
    EXPECT_EQ(views.replyMarks, QStringList{u"2 "_s + dir.folder() + u" 0 <a1@example.jp>"_s});

    views.listFolder = u"/elsewhere.ctx"_s;
    std::thread([&] { manager.SetMessageReplyMark(1, dir.folder(), 1, u"<b2@example.org>"_s); }).join();
    QCoreApplication::sendPostedEvents(&frame);
    EXPECT_EQ(views.replyMarks.last(), u"1 "_s + dir.folder() + u" 1 <b2@example.org>"_s);

    // Nothing is posted for a call that sets no mark.
    std::thread([&] { manager.SetMessageReplyMark(3, dir.folder(), 0, u"<a1@example.jp>"_s); }).join();
    QCoreApplication::sendPostedEvents(&frame);
    EXPECT_EQ(frame.posted, 2);

    platform::SetMainFrameReceiver(previousFrame);
}

TEST(FolderFiles, ThreadIndexFileDeleted)
{
    TestFolder dir;
    CMailManeger manager;
    const QString thread = dir.dir() + u"/受信/受信.thx"_s;
    WriteAll(thread, "x");
    manager.DeleteThreadIndexFile(dir.folder());
    EXPECT_FALSE(QFile::exists(thread));
    manager.DeleteThreadIndexFile(QString());
}

}  // namespace
