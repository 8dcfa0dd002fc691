// The job state and per-message state services: the reset before a job, the new-mail record (also
// from many receiving threads at once), read and seen marks in a folder's status file, the thread
// state of a parent, the IMAP choices, the spam mark and saving a composed message.

#include "fake_mail_services.h"
#include "folder_test_support.h"

#include "foundation/mailer_settings.h"
#include "mail/job_state.h"
#include "mail/mail_manager.h"
#include "mail/parsed_message_record.h"
#include "support/scoped_setting.h"
#include "foundation/text_printers.h"

#include <QFile>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
using namespace mail_fakes;

namespace {

// The settings these services read, put back after each test.
class JobState : public ::testing::Test {
protected:
    // The scoped members below are constructed before this runs, so they have already saved the
    // old values. The pop-up settings are saved but get no start value here; a test whose result
    // depends on them has to set them itself.
    void SetUp() override
    {
        EnNewMailJump = 1;
        TrOnlyCheck = 0;
        EnAutoFwd = 0;
        SpmMode = 0;
        AntiSpamEx = 0;
        EnImap4MflagBit = int(0xFFFFFFFF);
        SyncItemExistCheck = 1;
    }
    // WriteOnly empties an existing file first, and without the Text flag CR LF is written as it
    // stands. A failed ASSERT leaves just this helper, so the calling test goes on.
    void WriteFile(const QString& path, QStringView text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Utf16Le(text));
    }
    // A file that cannot be opened and an empty file both give an empty array; a check for
    // emptiness cannot tell them apart.
    QByteArray ReadFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    const ScopedSetting<int> jump{EnNewMailJump}, onlyCheck{TrOnlyCheck}, timedPopup{TRPopupForNewMail},
        timedDetail{TRPopupDetail};
    const ScopedSetting<int> popup{EnNewMailPopup}, autoForward{EnAutoFwd}, spamMode{SpmMode}, antiSpam{AntiSpamEx};
    const ScopedSetting<int> flagBits{EnImap4MflagBit}, syncCheck{SyncItemExistCheck};
    // The services are declared ahead of the manager, so they are in place when it is constructed
    // and still there when it is destroyed.
    InstalledMailServices services;
    CMailManeger manager;
    CComInfo job;
};

// The sender name is an encoded word and Message-ID has no blank after its colon, so the tests can
// see that both fields come out decoded and trimmed.
const QString kReceived
    = u"From: =?ISO-2022-JP?B?GyRCJUYbKEI=?= <t@example.jp>\r\n"
      "Subject: hello\r\n"
      "Message-ID:<m1@example.jp>\r\n\r\nbody\r\n"_s;

}  // namespace

TEST_F(JobState, ResetBeforeAJobEmptiesTheRingAndEveryLastStore)
{
    services.transport.ring.append({u"a"_s, u"b"_s, u"f"_s, 1, u"i"_s});
    manager.LastStoredFolder[2] = u"/d/a.ctx"_s;
    manager.LastStoredNumber[2] = 4;
    manager.ResetMailManager();
    EXPECT_EQ(services.transport.resets, 1);
    EXPECT_FALSE(services.transport.resetClearedStrings);
    EXPECT_TRUE(services.transport.ring.isEmpty());
    EXPECT_TRUE(manager.LastStoredFolder[2].isEmpty());
    // Message numbers start at 0, so -1 stands for no stored message.
    EXPECT_EQ(manager.LastStoredNumber[2], -1);

    // One slot: only a slot that names a configured account.
    manager.LastStoredFolder[5] = u"/d/b.ctx"_s;
    manager.LastStoredNumber[5] = 1;
    // While slot 5 counts as unused the reset must leave its number at 1; once it is taken off the
    // list the same call sets it to -1.
    services.transport.unusedSlots = {5};
    manager.ResetAccountLastStore(5);
    EXPECT_EQ(manager.LastStoredNumber[5], 1);
    services.transport.unusedSlots.clear();
    manager.ResetAccountLastStore(5);
    EXPECT_EQ(manager.LastStoredNumber[5], -1);
}

TEST_F(JobState, TrashTestOnTheLastStoreFolder)
{
    FakeFolderViews views;
    views.trashFolder = u"/d/ごみ箱.ctx"_s;
    manager.LastStoredFolder[1] = views.trashFolder;
    // Slot 1 holds the path of the trash folder and gives true. Slot 0, which was not filled, and
    // the slot numbers -1 and 50 must give false.
    EXPECT_TRUE(manager.TestAccountFolder(1));
    EXPECT_FALSE(manager.TestAccountFolder(0));
    EXPECT_FALSE(manager.TestAccountFolder(-1));
    EXPECT_FALSE(manager.TestAccountFolder(50));
}

TEST_F(JobState, NewMailRecordFollowsThePopupSettings)
{
    struct Row {
        const char* name;
        int jump, timed, onlyCheck, timedPopup, timedDetail, popup;
        bool recorded;
    };
    // A timed receive that only checks records nothing, even with the other settings all on.
    // Otherwise the jump setting is enough by itself. With jump off, a timed receive goes by the
    // timed pop-up and its detail setting and ignores the ordinary pop-up; outside a timed receive
    // the ordinary pop-up alone decides.
    const Row rows[] = {
        {"jump on records whatever the pop-up says", 1, 0, 0, 0, 0, 0, true},
        {"jump on, timed receive", 1, 1, 0, 0, 0, 0, true},
        {"only checking during a timed receive", 1, 1, 1, 1, 1, 1, false},
        {"only checking outside a timed receive", 0, 0, 1, 0, 0, 1, true},
        {"pop-up off", 0, 0, 0, 1, 1, 0, false},
        {"pop-up on", 0, 0, 0, 0, 0, 1, true},
        {"timed pop-up without detail", 0, 1, 0, 1, 0, 1, false},
        {"timed pop-up with detail", 0, 1, 0, 1, 1, 0, true},
    };
    for (const Row& row : rows) {
        // The ring is emptied and all six inputs are set for each row, so the count is 0 or 1
        // whatever the row before did.
        services.transport.ring.clear();
        EnNewMailJump = row.jump;
        services.frame.timedReceive = row.timed != 0;
        TrOnlyCheck = row.onlyCheck;
        TRPopupForNewMail = row.timedPopup;
        TRPopupDetail = row.timedDetail;
        EnNewMailPopup = row.popup;
        manager.NoteReceivedMessage(0, kReceived, false, -1);
        EXPECT_EQ(services.transport.ring.size(), row.recorded ? 1 : 0) << row.name;
    }
}

TEST_F(JobState, NewMailRecordHoldsTheDecodedFieldsAndTheLastStore)
{
    // The call is given an account slot but no folder or number. Those are taken from the last
    // store of that slot, so they must be set before the message is noted.
    manager.LastStoredFolder[3] = u"/d/受信.ctx"_s;
    manager.LastStoredNumber[3] = 12;
    manager.NoteReceivedMessage(3, kReceived, true, -1);
    ASSERT_EQ(services.transport.ring.size(), 1);
    const RecordedRingEntry& entry = services.transport.ring[0];
    EXPECT_EQ(entry.sender, u"テ <t@example.jp>"_s);
    EXPECT_EQ(entry.subject, u"hello"_s);
    EXPECT_EQ(entry.folder, u"/d/受信.ctx"_s);
    EXPECT_EQ(entry.number, 12);
    EXPECT_EQ(entry.messageId, u"<m1@example.jp>"_s);

    // A long subject is cut to 250 characters.
    const QString longSubject(300, u'x');
    manager.NoteReceivedMessage(3, u"Subject: "_s + longSubject + u"\r\n\r\n"_s, false, -1);
    // The ring is not cleared in between, so this message is entry 1. Of its 300 characters the
    // first 250 remain.
    EXPECT_EQ(services.transport.ring[1].subject, longSubject.left(250));

    // During a timed receive with auto-forwarding on, the message is queued for it too.
    EnAutoFwd = 1;
    services.frame.timedReceive = true;
    manager.NoteReceivedMessage(3, kReceived, false, -1);
    // The queued entry joins folder, number and message id. Folder and number come from the last
    // store of slot 3, as they do for the ring.
    EXPECT_EQ(services.rules.forwards, QStringList({u"/d/受信.ctx|12|<m1@example.jp>"_s}));
    // While forwarded mail is being sent, a received message is not queued, so the count stays at
    // 1.
    services.frame.autoForwardSending = true;
    manager.NoteReceivedMessage(3, kReceived, false, -1);
    EXPECT_EQ(services.rules.forwards.size(), 1);

    // With every new-mail notice off nothing is recorded, but listed mail is still forwarded.
    services.frame.autoForwardSending = false;
    // The timed receive is still on, so with jump off the timed pop-up is the setting that
    // decides. The ring keeps its size while the forward list grows from 1 to 2.
    EnNewMailJump = 0;
    TRPopupForNewMail = 0;
    const qsizetype recorded = services.transport.ring.size();
    manager.NoteReceivedMessage(3, kReceived, false, -1);
    EXPECT_EQ(services.transport.ring.size(), recorded);
    EXPECT_EQ(services.rules.forwards.size(), 2);
}

// Receivers of several accounts record at once; the ring sees every record exactly once.
TEST_F(JobState, NewMailRecordsFromManyThreads)
{
    constexpr int kThreads = 8;
    constexpr int kPerThread = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The slot number is captured by value, because the loop changes t while the threads are
        // running. Each thread uses its own slot, so what they share is the manager and the ring.
        threads.emplace_back([this, t] {
            for (int i = 0; i < kPerThread; ++i)
                manager.NoteReceivedMessage(t, kReceived, false, -1);
        });
    }
    // Joining comes before the size is read, since the threads append until they end. A
    // std::thread destroyed while still joinable would also terminate the program.
    for (std::thread& thread : threads)
        thread.join();
    // Jump is on from SetUp, so each call records: 8 x 200 gives 1600 entries, and a lost or
    // doubled one shows in the count.
    EXPECT_EQ(services.transport.ring.size(), kThreads * kPerThread);
}

TEST_F(JobState, MarkingReadInTheStatusFile)
{
    TestFolder folder;
    FakeFolderViews views;
    views.listFolder = folder.folder();
    // Record 0 unread and new (its third character is the folder's new-mail flag), record 1
    // unread and new, record 2 unread and seen.
    const QString status = u"10100\r\n10000\r\n11000\r\n"_s;
    WriteFile(folder.folder(), status);
    // An empty list of numbers returns false without touching the file.
    EXPECT_FALSE(manager.MarkMessagesRead(folder.folder(), {}));

    // The numbers 52000 and -1 are passed over and record 1 is still marked, unlike number 3
    // further down, which makes the whole call fail. Record 0 remains unread and new, so the flag
    // in its third character stays 1.
    ASSERT_TRUE(manager.MarkMessagesRead(folder.folder(), {1, 52000, -1}));
    EXPECT_EQ(ReadFile(folder.folder()), Utf16Le(u"10100\r\n00000\r\n11000\r\n"));
    EXPECT_EQ(services.list.changed, QStringList({folder.folder()}));
    EXPECT_EQ(services.list.countRefreshed, QStringList({folder.folder()}));
    EXPECT_EQ(views.unreadMarks, QStringList({folder.folder()}));

    // The last new message read: the folder's new-mail flag goes off.
    ASSERT_TRUE(manager.MarkMessagesRead(folder.folder(), {0}));
    EXPECT_EQ(ReadFile(folder.folder()), Utf16Le(u"00000\r\n00000\r\n11000\r\n"));

    // A message already seen does not recompute the flag.
    WriteFile(folder.folder(), u"00100\r\n00000\r\n11000\r\n");
    ASSERT_TRUE(manager.MarkMessagesRead(folder.folder(), {2}));
    EXPECT_EQ(ReadFile(folder.folder()), Utf16Le(u"00100\r\n00000\r\n01000\r\n"));

    // A number beyond the file ends the call without writing anything.
    WriteFile(folder.folder(), status);
    // Number 0 is valid and comes first, yet its change must not reach the file: a caller gets
    // either all marks written or none. With three records, number 3 is the first one beyond the
    // end.
    EXPECT_FALSE(manager.MarkMessagesRead(folder.folder(), {0, 3}));
    EXPECT_EQ(ReadFile(folder.folder()), Utf16Le(status));
    EXPECT_FALSE(manager.MarkMessagesRead(folder.dir() + u"/missing.ctx"_s, {0}));
}

TEST_F(JobState, MarkingSeenAndReadingRecords)
{
    TestFolder folder;
    WriteFile(folder.folder(), u"10100\r\n10000\r\n10004\r\n");
    // Numbers 7 and -1 are skipped here and do not stop the others. Record 1 is still unseen, so
    // the folder flag in record 0 stays on, and the 4 at the end of record 2 must survive.
    manager.MarkMessagesSeenInFile(folder.folder(), {0, 2, 7, -1});
    EXPECT_EQ(ReadFile(folder.folder()), Utf16Le(u"11100\r\n10000\r\n11004\r\n"));
    // With record 1 seen as well, no new message remains and the third character of record 0 goes
    // to 0.
    manager.MarkMessagesSeenInFile(folder.folder(), {1});
    EXPECT_EQ(ReadFile(folder.folder()), Utf16Le(u"11000\r\n11000\r\n11004\r\n"));

    // The record is returned with its CR LF; a number beyond the file or below 0 gives an empty
    // string.
    EXPECT_EQ(manager.ReadStatusRecord(folder.folder(), 2), u"11004\r\n"_s);
    EXPECT_TRUE(manager.ReadStatusRecord(folder.folder(), 3).isEmpty());
    EXPECT_TRUE(manager.ReadStatusRecord(folder.folder(), -1).isEmpty());
    EXPECT_TRUE(manager.IsUnreadButSeen(folder.folder(), 0));
    // The answer needs both marks. Record 0 is now seen but read, record 1 is unread but not seen,
    // and record 5 does not exist, so all three give false.
    WriteFile(folder.folder(), u"01000\r\n10000\r\n");
    EXPECT_FALSE(manager.IsUnreadButSeen(folder.folder(), 0));
    EXPECT_FALSE(manager.IsUnreadButSeen(folder.folder(), 1));
    EXPECT_FALSE(manager.IsUnreadButSeen(folder.folder(), 5));

    // While the list shows the folder, its own record answers.
    FakeFolderViews views;
    views.listFolder = folder.folder();
    services.list.readItems = {1};
    EXPECT_TRUE(manager.IsUnreadButSeen(folder.folder(), 1));

    // A text under one record is left alone.
    WriteFile(folder.folder(), u"10"_s);
    manager.MarkMessagesSeenInFile(folder.folder(), {0});
    EXPECT_EQ(ReadFile(folder.folder()), Utf16Le(u"10"));

    struct Digit {
        QString record;
        int digit;
    };
    // The digit is the second character, and a record too short to have one gives 0. The last row
    // has code 0x45 in that place and expects 5, which is what its low four bits give.
    for (const Digit& row : {Digit{u"13000\r\n"_s, 3}, Digit{u"1"_s, 0}, Digit{QString(), 0}, Digit{u"1\x0045"_s, 5}})
        EXPECT_EQ(manager.GetStatusDigit(row.record), row.digit) << row.record.toStdString();
}

TEST_F(JobState, ParentIdAndThreadState)
{
    // The blank line ends the headers, so the References line after it is body text and the id
    // comes from In-Reply-To.
    EXPECT_EQ(manager.GetParentIdOfMessage(u"In-Reply-To: <p@x>\r\n\r\nReferences: <q@x>\r\n"_s), u"<p@x>"_s);
    TestFolder folder;
    // Each record has eight lines. The seventh ends in the thread state, so 02 gives 2 and 13
    // gives 3. The eighth starts with the message's own id, followed by its parent's id, with \x01
    // as the separator.
    const QString index
        = u"0\r\n10\r\nf\r\nt\r\ns\r\n1\r\n02\r\n<a@x>\x01\x01\r\n"
          "10\r\n10\r\nf\r\nt\r\ns\r\n1\r\n13\r\n<b@x>\x01<a@x>\x01\r\n"_s;
    WriteFile(folder.index(), index);
    // A record may have state 0, so the return value alone cannot report a miss; found tells the
    // two apart.
    bool found = false;
    EXPECT_EQ(manager.GetParentThreadState(u"<b@x>"_s, folder.folder(), &found), 3);
    EXPECT_TRUE(found);
    // This id stands in both records, as the own id of the first and as the parent of the second.
    // The state 2 shows that the own id is what counts.
    EXPECT_EQ(manager.GetParentThreadState(u"<a@x>"_s, folder.folder(), &found), 2);
    EXPECT_TRUE(found);
    // An id that stands only as a parent reference is not a record of its own.
    EXPECT_EQ(manager.GetParentThreadState(u"<c@x>"_s, folder.folder(), &found), 0);
    EXPECT_FALSE(found);
    EXPECT_EQ(manager.GetParentThreadState(QString(), folder.folder(), &found), 0);
    EXPECT_FALSE(found);
    EXPECT_EQ(manager.GetParentThreadState(u"<a@x>"_s, folder.dir() + u"/none.ctx"_s, &found), 0);
    EXPECT_FALSE(found);
}

TEST_F(JobState, ImapFlagChanges)
{
    struct Row {
        const char* name;
        int enabled, serverFlags, jobMark;
        bool seen;
        int mark;
        int changes;  // flags to clear x 65536 + flags to set
    };
    // Bit 1 is the seen flag and bit 4 the mark. An unseen message whose server flags are 1 has
    // bit 1 cleared, giving 65536. Mark 3 against job mark 2 with server flags 5 clears bit 4,
    // giving 4 x 65536. The masks 0xFE and 0xFB switch off one bit each, and 0x100 has an empty
    // low byte, so nothing may change.
    const Row rows[] = {
        {"seen, not yet on the server", 0xFF, 0, 0, true, 0, 1},
        {"seen already on the server", 0xFF, 1, 0, true, 0, 0},
        {"unseen but seen on the server", 0xFF, 1, 0, false, 0, 1 * 65536},
        {"seen bit disabled", 0xFE, 0, 0, true, 0, 0},
        {"mark equals the job's mark", 0xFF, 1, 2, true, 2, 4},
        {"mark differs from a flagged message", 0xFF, 5, 2, true, 3, 4 * 65536},
        {"no job mark", 0xFF, 1, 0, true, 2, 0},
        {"mark bit disabled", 0xFB, 1, 2, true, 2, 0},
        {"only the low byte counts", 0x100, 0, 2, true, 2, 0},
    };
    for (const Row& row : rows) {
        EnImap4MflagBit = row.enabled;
        services.transport.serverFlags = row.serverFlags;
        services.transport.jobMark = row.jobMark;
        manager.ComputeImapFlagChanges(&job, row.seen, row.mark);
        // The result is read from the transport and is not cleared between rows. A row that
        // expects 0 after a non-zero row therefore shows that 0 is passed on too.
        EXPECT_EQ(services.transport.flagChanges, row.changes) << row.name;
    }
}

TEST_F(JobState, ImapTargetFolder)
{
    FakeTransport& t = services.transport;
    t.receiveFolder = u"/imap/INBOX.ctx"_s;
    // Accounts 1 and 2 are IMAP accounts, 0 is an ordinary mail account, and -1 marks a folder
    // that belongs to no account.
    t.folderAccounts = {{u"/imap/INBOX.ctx"_s, 1},
                        {u"/imap/list.ctx"_s, 1},
                        {u"/imap2/x.ctx"_s, 2},
                        {u"/pop/inbox.ctx"_s, 0},
                        {u"/local/a.ctx"_s, -1}};
    t.imapAccounts = {1, 2};
    t.remoteFolders = {u"/imap/INBOX.ctx"_s, u"/imap/list.ctx"_s, u"/imap2/x.ctx"_s};
    struct Row {
        const char* name;
        QString receive, requested, rule;
        bool serverMove;
        int flags;
        QString expected;
        QString moveFolder;
    };
    // The rows copy t.receiveFolder while it still holds the IMAP inbox; the loop overwrites it
    // later. An empty expected folder together with a move folder means the server is to move the
    // message, so there is no local target. A rule folder that does not suit the account falls
    // back to the receive folder.
    const Row rows[] = {
        {"not the receive folder",
         t.receiveFolder,
         u"/other.ctx"_s,
         u"/local/a.ctx"_s,
         false,
         0,
         u"/local/a.ctx"_s,
         {}},
        {"mail account, local rule folder",
         u"/pop/inbox.ctx"_s,
         u"/pop/inbox.ctx"_s,
         u"/local/a.ctx"_s,
         false,
         0,
         u"/local/a.ctx"_s,
         {}},
        {"mail account, rule folder on an IMAP server",
         u"/pop/inbox.ctx"_s,
         u"/pop/inbox.ctx"_s,
         u"/imap/list.ctx"_s,
         false,
         0,
         u"/pop/inbox.ctx"_s,
         {}},
        {"IMAP account, local rule folder",
         t.receiveFolder,
         t.receiveFolder,
         u"/local/a.ctx"_s,
         false,
         0,
         t.receiveFolder,
         {}},
        {"IMAP account taking local rule folders",
         t.receiveFolder,
         t.receiveFolder,
         u"/local/a.ctx"_s,
         false,
         0x8000000,
         u"/local/a.ctx"_s,
         {}},
        {"same account, no server move",
         t.receiveFolder,
         t.receiveFolder,
         u"/imap/list.ctx"_s,
         false,
         0,
         u"/imap/list.ctx"_s,
         {}},
        {"same account, server move", t.receiveFolder, t.receiveFolder, u"/imap/list.ctx"_s, true, 0, QString(),
         u"/imap/list.ctx"_s},
        {"same folder in other case",
         t.receiveFolder,
         t.receiveFolder,
         u"/IMAP/inbox.ctx"_s,
         true,
         0,
         u"/IMAP/inbox.ctx"_s,
         {}},
        {"other IMAP account's folder",
         t.receiveFolder,
         t.receiveFolder,
         u"/imap2/x.ctx"_s,
         true,
         0,
         t.receiveFolder,
         {}},
    };
    for (const Row& row : rows) {
        t.receiveFolder = row.receive;
        t.serverMove = row.serverMove;
        t.accountFlags = {{1, row.flags}};
        // The call sets this just when the server is to move the message, so a value left from an
        // earlier row would look like a move.
        t.serverMoveFolder.clear();
        // The path in other capitals is made known as a remote folder of account 1 when its row
        // comes up. It differs from the receive folder in case alone, so no server move may be
        // asked for although serverMove is on.
        if (row.rule == u"/IMAP/inbox.ctx") {
            t.folderAccounts[row.rule] = 1;
            t.remoteFolders.append(row.rule);
        }
        EXPECT_EQ(manager.ResolveImapTargetFolder(&job, row.requested, row.rule), row.expected) << row.name;
        EXPECT_EQ(t.serverMoveFolder, row.moveFolder) << row.name;
    }
}

TEST_F(JobState, SpamMarkText)
{
    struct Row {
        const char* name;
        int antiSpam, spamMode;
        bool newsOrBoard, imap, spamSwitch, active;
        QString text;
        QString expected;
    };
    const QString spam = u"Subject: viagra\r\n\r\n"_s;
    // The spam text gives the mark in the first row, so an empty result for it later comes from
    // the settings. A news job needs AntiSpamEx 2, as 1 is not enough, while an IMAP job is
    // checked from 1 on. Mode 1 leaves the decision to the job's switch, which suppresses the mark
    // when on; mode 2 suppresses it with the switch off as well.
    const Row rows[] = {
        {"spam", 0, 0, false, false, false, true, spam, u"[SPAM]"_s},
        {"not spam", 0, 0, false, false, false, true, u"Subject: hi\r\n\r\n"_s, QString()},
        {"news job", 1, 0, true, false, false, true, spam, QString()},
        {"news job with the extended check", 2, 0, true, false, false, true, spam, u"[SPAM]"_s},
        {"IMAP job", 0, 0, false, true, false, true, spam, QString()},
        {"IMAP job with the extended check", 1, 0, false, true, false, true, spam, u"[SPAM]"_s},
        {"mode 1 with the job's switch on", 0, 1, false, false, true, true, spam, QString()},
        {"mode 1 with the job's switch off", 0, 1, false, false, false, true, spam, u"[SPAM]"_s},
        {"mode 2", 0, 2, false, false, false, true, spam, QString()},
        {"spam filter not active", 0, 0, false, false, false, false, spam, QString()},
    };
    for (const Row& row : rows) {
        AntiSpamEx = row.antiSpam;
        SpmMode = row.spamMode;
        services.transport.newsOrBoardJob = row.newsOrBoard;
        services.transport.imapJob = row.imap;
        services.transport.spamSwitch = row.spamSwitch;
        services.rules.active = row.active;
        EXPECT_EQ(manager.GetSpamMarkText(&job, row.text), row.expected) << row.name;
    }
}

TEST_F(JobState, SavingAComposedMessage)
{
    TestFolder folder;
    services.transport.remoteFolders = {u"/imap/Drafts.ctx"_s};
    const QString text = u"Subject: draft\r\n\r\nbody\r\n.\r\n"_s;
    // The results show which way a message took: 7 for the direct upload, 5 for the save handed to
    // the frame and 1 for the local store.
    EXPECT_EQ(manager.SaveMessageToFolder(&job, text, u"/imap/Drafts.ctx"_s, 1, nullptr), 7);
    EXPECT_EQ(services.transport.uploads, QStringList({u"/imap/Drafts.ctx|"_s + text}));
    EXPECT_EQ(manager.SaveMessageToFolderFromThread(&job, text, u"/imap/Drafts.ctx"_s, 1, nullptr), 5);
    EXPECT_EQ(services.frame.remoteSaves, QStringList({u"/imap/Drafts.ctx"_s}));
    // Still one upload: the call for use from a thread leaves the transport alone and goes through
    // the frame.
    EXPECT_EQ(services.transport.uploads.size(), 1);

    // A local folder goes to the local store.
    EXPECT_EQ(manager.SaveMessageToFolder(nullptr, text, folder.folder(), 0, nullptr), 1);
    EXPECT_EQ(manager.SaveMessageToFolderFromThread(nullptr, text, folder.folder(), 0, nullptr), 1);
    // Both calls end in the same local store, so the folder holds two messages. A local save works
    // without a job.
    EXPECT_EQ(manager.CountFolderMessages(folder.folder(), nullptr), 2);
}

TEST_F(JobState, StoringAReplacementMarksTheOldMessageRead)
{
    TestFolder folder;
    const QString text = u"Subject: one\r\nMessage-Id: <o@x>\r\n\r\nbody\r\n.\r\n"_s;
    ASSERT_TRUE(manager.StoreLocalMessage(nullptr, text, folder.folder(), 0, nullptr, false));
    // The old message is found by its id in the folder. It is kept and marked read, so the count
    // is 2, with first status character 0 for the old message and 1 for the new one.
    ASSERT_TRUE(manager.StoreMessageAndMarkRead(nullptr, 0, 0, u"<o@x>"_s, folder.folder(),
                                                u"Subject: two\r\n\r\nbody\r\n.\r\n"_s, 0, 0, nullptr));
    EXPECT_EQ(manager.CountFolderMessages(folder.folder(), nullptr), 2);
    EXPECT_EQ(manager.ReadStatusRecord(folder.folder(), 0).left(1), u"0"_s);
    EXPECT_EQ(manager.ReadStatusRecord(folder.folder(), 1).left(1), u"1"_s);
    // The store context lives for the one call.
    EXPECT_EQ(manager.StoreContextKind, -1);
    EXPECT_TRUE(manager.StoreContextStrings[0].isEmpty());
    EXPECT_TRUE(manager.StoreContextStrings[1].isEmpty());
    EXPECT_EQ(manager.StoreOption, 0);
}

TEST_F(JobState, LoadingAStoredMessageIntoARecord)
{
    TestFolder folder;
    const QString text
        = u"From: a@x\r\nSubject: stored\r\nMessage-Id: <s@x>\r\nIn-Reply-To: <p@x>\r\n\r\n"
          "..dotted\r\nbody\r\n.\r\n"_s;
    ASSERT_TRUE(manager.StoreLocalMessage(nullptr, text, folder.folder(), 0, nullptr, false));
    // The index is read after the store, because the record is looked up in the text passed in and
    // an earlier copy would not list the message.
    const QString index = manager.ReadFolderIndex(folder.folder());
    auto record = std::make_unique<ParsedMessageRecord>();
    ASSERT_TRUE(manager.LoadMessageRecord(folder.folder(), index, 0, *record));
    EXPECT_EQ(record->subject, u"stored"_s);
    // The end marker goes with the line end in front of it.
    EXPECT_EQ(record->body, u".dotted\r\nbody"_s);
    // Thread ids are kept as the message has them.
    EXPECT_EQ(record->parentId, u"<p@x>"_s);
    // The PGP support is off: the message never counts as carrying PGP data.
    EXPECT_EQ(record->flags & ParsedMessageRecord::kMayCarryPgpFlag, 0);
    // A number beyond the index gives no message and so no record.
    EXPECT_FALSE(manager.LoadMessageRecord(folder.folder(), index, 1, *record));
}

TEST_F(JobState, DeletingEarlierCopiesOfAComposition)
{
    TestFolder folder;
    // Builds a message with the header by which copies of one composition are recognised; the
    // subject just tells the messages apart.
    auto draft = [](const QString& id, const QString& subject) {
        return u"Subject: "_s + subject + u"\r\nX-Korvi-MessageId: "_s + id + u"\r\n\r\nbody\r\n.\r\n"_s;
    };
    ASSERT_TRUE(manager.StoreLocalMessage(nullptr, draft(u"20261214101010.abcdefghij"_s, u"one"_s), folder.folder(), 0,
                                          nullptr, false));
    ASSERT_TRUE(manager.StoreLocalMessage(nullptr, draft(u"20261214101010.zzzzzzzzzz"_s, u"other"_s), folder.folder(),
                                          0, nullptr, false));
    ASSERT_TRUE(manager.StoreLocalMessage(nullptr, draft(u"20261214101010.abcdefghij"_s, u"two"_s), folder.folder(), 0,
                                          nullptr, false));
    ASSERT_TRUE(manager.StoreLocalMessage(nullptr, u"Subject: plain\r\n\r\nbody\r\n.\r\n"_s, folder.folder(), 0,
                                          nullptr, false));
    // A read copy is not one of the saved copies.
    ASSERT_TRUE(manager.MarkMessagesRead(folder.folder(), {2}));
    services.list.changed.clear();

    // Messages 0 and 2 carry this id, but 2 has been read, so 0 is the one to go. Message 1 has
    // another id and message 3 has no such header.
    manager.DeleteStoredCopies(folder.folder(), u"20261214101010.abcdefghij"_s, 3);
    EXPECT_EQ(services.list.deletedFolder, folder.folder());
    EXPECT_EQ(services.list.deleted, QList<int>({0}));
    EXPECT_EQ(services.list.deleteFlag, 3);
    EXPECT_TRUE(services.frame.remoteDeletes.isEmpty());

    // An empty id marks nothing; a remote IMAP folder also has the server's copies deleted.
    services.list.deleted.clear();
    // The start of an id is enough for a match, as the next call shows, and an empty text would be
    // the start of every id. Without its own check this call would delete all unread compositions.
    manager.DeleteStoredCopies(folder.folder(), QString(), 0);
    EXPECT_TRUE(services.list.deleted.isEmpty());
    services.transport.remoteFolders = {folder.folder()};
    manager.DeleteStoredCopies(folder.folder(), u"20261214101010.zzzz"_s, 0);
    // The shortened id finds message 1, whose full id goes on with more letters. It is still
    // number 1 because the fake list notes deletions without taking messages out of the folder.
    EXPECT_EQ(services.list.deleted, QList<int>({1}));
    EXPECT_EQ(services.frame.remoteDeletes, QStringList({folder.folder() + u"|20261214101010.zzzz"_s}));
}
