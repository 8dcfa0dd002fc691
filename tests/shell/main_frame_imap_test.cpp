// The frame's IMAP4 receive bodies, online operations, reread and request handlers, with the
// client's calls and the views recorded instead of run.

#include "frame_fakes.h"

#include "foundation/account_paths.h"
#include "foundation/message_box.h"
#include "foundation/temporary_data_folder.h"
#include "mail/account_flags.h"
#include "mail/mail_manager.h"
#include "mail/message_export.h"
#include "resources/string_table.h"
#include "shell/frame_messages.h"
#include "shell/imap_frame_steps.h"
#include "shell/imap_queueing.h"
#include "support/scoped_setting.h"
#include "transport/account_file.h"
#include "transport/dialup.h"
#include "transport/imap_folder_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Shortens a path to what the expected lines show: a path ending in "work.ctx" gives "work". An
// empty path gives an empty name, which leaves two blanks in a row in a recorded line.
QString Name(const QString& folder)
{
    return QFileInfo(folder).completeBaseName();
}

// The client's calls and the queue, noted with the folders' names; each succeeds unless told.
class RecordingSteps : public ImapFrameSteps, public CallLog {
public:
    bool ok = true;
    // The append of this number fails (-1: none).
    int failedAppend = -1;
    // Reported by OpenFolder separately from its result, so a call can succeed and still say that
    // the mailbox no longer exists.
    bool gone = false;
    int tooManyRead = 0;
    QByteArray searchResult;

    // Notes the call before answering, so a refused call is recorded as well. A test can therefore
    // tell an operation that failed at the client from one that did not get that far.
    bool Run(const QString& call)
    {
        Note(call);
        return ok;
    }
    bool ReceiveInbox(CComInfo* job, bool ownClient, const ImapLogOnData& l, int* newCount) override
    {
        // The warning mark and the count are written whatever the result will be, as both are
        // outputs beside the return value.
        job->tooManyReadWarning = tooManyRead;
        if (newCount)
            *newCount = 3;
        // "own" or "session" tells which client was to be used, "count" or "all" whether the
        // caller passed a place for the number of new messages.
        return Run(u"receive %1 %2 %3 %4"_s.arg(ownClient ? "own" : "session", l.user, l.password,
                                                newCount ? "count" : "all"));
    }
    bool ReceiveSelected(CComInfo*, const QStringList& chosen, const ImapLogOnData& l) override
    {
        return Run(u"selected %1 %2"_s.arg(chosen.join(u','), l.user));
    }
    bool OpenFolder(CComInfo*, const ImapLogOnData& l, const QString& folder, bool& isGone) override
    {
        isGone = gone;
        return Run(u"open %1 %2"_s.arg(Name(folder), l.user));
    }
    bool RereadFolder(CComInfo*, const ImapLogOnData&, const QString& folder) override
    {
        return Run(u"reread "_s + Name(folder));
    }
    bool RefreshFolderList(CComInfo*, const ImapLogOnData& l) override { return Run(u"refresh list "_s + l.user); }
    bool CreateFolder(CComInfo*, const ImapLogOnData&, const QString& folder, bool asParent, int& result) override
    {
        // A fixed value for the output argument; the recorded line holds the folder and the parent
        // choice alone.
        result = 5;
        return Run(u"create %1 %2"_s.arg(Name(folder)).arg(asParent));
    }
    bool DeleteFolder(CComInfo*, const ImapLogOnData&, const QString& folder) override
    {
        return Run(u"delete folder "_s + Name(folder));
    }
    bool RenameFolder(CComInfo*, const ImapLogOnData&, const QString& oldFolder, const QString& newFolder) override
    {
        return Run(u"rename %1 %2"_s.arg(Name(oldFolder), Name(newFolder)));
    }
    bool MoveOrCopyMessages(CComInfo*, const ImapLogOnData&, const QString& source, const QStringList& uids,
                            const QString& target, bool move) override
    {
        return Run(u"%1 %2 %3 %4"_s.arg(move ? "move" : "copy", Name(source), uids.join(u','), Name(target)));
    }
    bool DeleteMessages(CComInfo*, const ImapLogOnData&, const QString& folder, const QStringList& uids) override
    {
        return Run(u"delete %1 %2"_s.arg(Name(folder), uids.join(u',')));
    }
    bool DownloadBodies(CComInfo*, const ImapLogOnData& l, const QString& folder, const QStringList& uids,
                        int placeValue, const QString& placeText) override
    {
        // The online flag is read while the call runs, so the line proves that it was set at that
        // moment; a look afterwards finds it cleared again. The password is part of the line to
        // show which log-on pair was passed.
        return Run(u"bodies %1 %2 %3 %4 %5 online %6"_s.arg(Name(folder), uids.join(u','))
                       .arg(placeValue)
                       .arg(placeText, l.password)
                       .arg(ImapOnlineOperationFlag.load()));
    }
    bool UpdateFlags(CComInfo*, const ImapLogOnData&, const QString& folder, const QStringList& uids, int mask,
                     bool add) override
    {
        return Run(u"flags %1 %2 %3 %4 online %5"_s.arg(Name(folder), uids.join(u','))
                       .arg(mask)
                       .arg(add ? "add" : "remove")
                       .arg(ImapOnlineOperationFlag.load()));
    }
    bool Append(CComInfo*, const ImapLogOnData&, const QString& folder, int mask, const QByteArray& message, int number,
                int count) override
    {
        // The call is noted first and then refused by its number, so the refused message is the
        // last line of a broken-off upload.
        return Run(u"append %1 %2 %3 %4/%5"_s.arg(Name(folder), QString::fromLatin1(message))
                       .arg(mask)
                       .arg(number)
                       .arg(count))
               && number != failedAppend;
    }
    bool UidSearch(CComInfo*, const ImapLogOnData&, const QString& folder, const QByteArray& criteria,
                   QByteArray& result) override
    {
        result = searchResult;
        return Run(u"search %1 %2"_s.arg(Name(folder), QString::fromLatin1(criteria)));
    }
    // The queueing calls answer 1 without going through Run, so a test that makes the client fail
    // does not make the queue refuse.
    int QueueBodyDownload(const QString& folder, const QString& uidText, const QString& placeText,
                          int placeValue) override
    {
        Note(u"queue bodies %1 %2 %3 %4"_s.arg(Name(folder), uidText, placeText).arg(placeValue));
        return 1;
    }
    int QueueFlagChange(const QString& folder, const QStringList& uids, int mask, bool add) override
    {
        Note(u"queue flags %1 %2 %3 %4"_s.arg(Name(folder), uids.join(u',')).arg(mask).arg(add));
        return 1;
    }
    int QueueUpload(const QString& folder, const QByteArray&, int, int, int, int mode) override
    {
        Note(u"queue upload %1 %2"_s.arg(Name(folder)).arg(mode));
        return 1;
    }
    int QueueSearchDelete(const QString& folder, const QByteArray&, bool) override
    {
        Note(u"queue search "_s + Name(folder));
        return 1;
    }
    // Marks in the shared list where the queue is carried out, which lets tests check that it
    // comes after the operation and is left out for a replay.
    void ProcessPending(CMainFrame&) override { Note("pending"); }
};

// Answers the frame's questions about the message list from plain fields and notes the calls that
// would change something. The questions themselves are not noted, so an empty list means that the
// views were left untouched.
class RecordingViews : public ImapFrameViews, public CallLog {
public:
    QString listFolder;
    bool listExists = true;
    bool hasMessages = false;
    bool moveOk = true;

    QString ListFolderPath() override { return listFolder; }
    bool ListExists() override { return listExists; }
    bool ListHasMessages() override { return hasMessages; }
    bool MoveAllToTrash(const QString& folder) override
    {
        Note(u"to trash "_s + Name(folder));
        return moveOk;
    }
    bool PurgeDeletedMessages(const QString& folder) override
    {
        Note(u"purge "_s + Name(folder));
        return true;
    }
    void RedrawList() override { Note("redraw"); }
    void RefreshItemDisplay(const QString& folder) override { Note(u"tree "_s + Name(folder)); }
    void ReleaseAttachmentsOfDeletedItems(const QString& folder) override { Note(u"release "_s + Name(folder)); }
};

// The current account is the third (index 2), beside a second IMAP4 account (index 1); both
// store their log-on pair unless a test takes it away.
class FrameImapTest : public FrameFixture {
protected:
    // Replaces the client's steps, the views and the hanging up, then brings settings and flags to
    // a known state in which an online operation of account 2 may run. Tests change single values
    // from there.
    void SetUp() override
    {
        FrameFixture::SetUp();
        previousSteps_ = SetImapFrameSteps(&steps);
        previousViews_ = SetImapFrameViews(&views);
        previousDialup_ = SetDialupWindows(&hangUps);
        services.flags = kFlagImap4;
        services.currentAccount = 2;
        // These five settings are held by the ScopedSetting members, so plain assignments are
        // enough here and in the tests. The three flags further down have no such member, which is
        // why TearDown clears them itself.
        EnImap4Online = 1;
        EnSetMflag = 1;
        EnterPassEvery = 0;
        EnableAutoDisconnectSwitch = 0;
        DiscOnlyByMe = 0;
        ImapRereadSkipFlag = 0;
        ImapOnlineOperationFlag = 0;
        FrameOperationFlag = 0;
        // Both accounts get the same complete log-on data, so an operation refused in account 1 is
        // refused for the account it belongs to and not for a missing server or password.
        for (int account : {1, 2}) {
            AccountTableSlot* slot = TheAccountManager().Slot(account);
            slot->inUse = 1;
            slot->receiveServer = u"127.0.0.1"_s;
            slot->receivePort = 143;
            slot->userId = u"alice"_s;
            slot->password = u"pw"_s;
            TheAccountManager().SetAccountFlag(account, true, kFlagImap4);
            // The folder files made by the tests need this directory to exist.
            QDir().mkpath(GetAccountFolderPath(account));
        }
    }
    void TearDown() override
    {
        for (int account : {1, 2}) {
            TheAccountManager().SetAccountFlag(account, false, kFlagImap4);
            // The option set by the reconnect test is taken back for both accounts, whether or not
            // the test used it.
            TheAccountManager().SetAccountOption(account, false, kImapSentOption);
            *TheAccountManager().Slot(account) = AccountTableSlot();
        }
        SetDialupWindows(previousDialup_);
        SetImapFrameViews(previousViews_);
        SetImapFrameSteps(previousSteps_);
        ImapRereadSkipFlag = 0;
        ImapOnlineOperationFlag = 0;
        FrameOperationFlag = 0;
        FrameFixture::TearDown();
    }
    // No separator is added, so the account path has to end in one.
    static QString Folder(int account, const QString& name) { return GetAccountFolderPath(account) + name + u".ctx"_s; }
    // A folder that mirrors a selectable server mailbox.
    static QString RemoteFolder(int account, const QString& name) { return MakeRemote(Folder(account, name)); }
    // The folder's file and the directory its companion files live in.
    static QString MakeRemote(const QString& folder)
    {
        // Removes the four characters of ".ctx", giving the directory named like the folder file
        // without its ending.
        QDir().mkpath(folder.chopped(4));
        QFile(folder).open(QIODevice::WriteOnly);
        WriteImapFolderRemoteFlag(folder, true);
        // Reads the mark back at once. Many tests expect that nothing is asked of the server, and
        // they would also pass for a folder that was merely never marked as remote.
        EXPECT_TRUE(ReadImapFolderRemoteFlag(folder)) << qPrintable(folder);
        return folder;
    }
    // A job runs and it is a receive: what may wait goes into the queue.
    static void ReceiveRuns()
    {
        // The first flag makes the frame busy; the second tells that the job is a receive, which
        // decides between queueing and a beep for the operations that can wait.
        CommunicatingFlag = 1;
        ReceiveJobFlag = 1;
    }
    // Picks the lines about new jobs out of the services' log. An empty result means that an
    // operation was refused, queued or skipped before it made a job.
    QStringList Jobs()
    {
        QStringList made;
        for (const QString& call : services.Calls())
            if (call.startsWith(u"new job"_s))
                made << call;
        return made;
    }

    const ScopedSetting<int> online_{EnImap4Online}, setFlags_{EnSetMflag}, passEvery_{EnterPassEvery},
        autoDisconnect_{EnableAutoDisconnectSwitch}, discOnlyByMe_{DiscOnlyByMe};
    // Constructed with the fixture, before SetUp creates the account folders.
    TemporaryDataFolder data_;
    RecordingSteps steps;
    RecordingViews views;
    HangUps hangUps;
    ImapFrameSteps* previousSteps_ = nullptr;
    ImapFrameViews* previousViews_ = nullptr;
    DialupWindows* previousDialup_ = nullptr;
};

// ---- Receive bodies

TEST_F(FrameImapTest, ReceiveBodiesUseTheirClientAndKeepASuccessAcrossTheHangUp)
{
    EnableAutoDisconnectSwitch = 1;
    struct Case {
        const char* name;
        bool inlineRun;
        bool ok;
        int partOfTour;
        QString call;
        int result;
        int hangUps;
    };
    // A failed receive hangs up just like a good one, and the hang-up does not change the result.
    // As part of a tour the line is kept, so the last case expects no hang-up.
    const Case cases[] = {
        {"thread", false, true, 0, u"receive own alice pw all"_s, 1, 1},
        {"thread fails", false, false, 0, u"receive own alice pw all"_s, 0, 1},
        {"inline", true, true, 0, u"receive session alice pw all"_s, 1, 1},
        {"inline in a tour", true, true, 1, u"receive session alice pw all"_s, 1, 0},
    };
    for (const Case& c : cases) {
        steps.calls.clear();
        hangUps.count = 0;
        steps.ok = c.ok;
        std::unique_ptr<CComInfo> job(services.NewAccountInfo(2));
        // The program's switch and the job's own setting are both on, so the expected number of
        // hang-ups depends on the tour argument alone.
        job->dataFile.dialup.autoDisconnect = 1;
        // Both ways lead to the same step and differ in the client: the thread body brings its
        // own, the inline run uses the session's.
        const int result = c.inlineRun ? frame->ReceiveImapAccountInline(job.get(), c.partOfTour, nullptr, nullptr)
                                       : frame->ReceiveImapAccount(job.get(), c.partOfTour, nullptr, 0);
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(steps.Calls(), QStringList{c.call}) << c.name;
        EXPECT_EQ(hangUps.count.load(), c.hangUps) << c.name;
    }
}

TEST_F(FrameImapTest, ReceiveAsksForAMissingPairOnceAndForgetsItWhenRefused)
{
    // Without a password the stored pair is incomplete, so the log-on is asked for; the answer
    // used from then on is taro with secret.
    TheAccountManager().Slot(2)->password.clear();
    std::unique_ptr<CComInfo> job(services.NewAccountInfo(2));
    // Starts at a value the client does not report, so the 3 below must have been written through
    // the pointer.
    int newMail = -1;
    EXPECT_EQ(frame->ReceiveImapAccount(job.get(), 1, &newMail, 0), 1);
    EXPECT_EQ(newMail, 3);
    EXPECT_EQ(frame->ReceiveImapAccount(job.get(), 0, nullptr, 0), 1);
    EXPECT_EQ(steps.Calls(), (QStringList{"receive own taro secret count", "receive own taro secret all"}));
    // Two receives and one question: the second took the pair remembered from the first.
    EXPECT_EQ(services.Calls().count(u"log on IMAP4"_s), 1);

    // A receive that fails drops the remembered pair, so that a wrong password is not used again
    // without asking.
    steps.ok = false;
    EXPECT_EQ(frame->ReceiveImapAccount(job.get(), 0, nullptr, 0), 0);
    QString user, password;
    TheAccountManager().GetSessionLogon(2, &user, &password);
    EXPECT_TRUE(user.isEmpty() && password.isEmpty());

    // Now the question itself is declined. The receive fails before the client is called at all.
    services.logOnOk = false;
    steps.calls.clear();
    EXPECT_EQ(frame->ReceiveImapAccount(job.get(), 0, nullptr, 0), 0);
    EXPECT_TRUE(steps.Calls().isEmpty());
}

TEST_F(FrameImapTest, TooManyKeptMessagesWarnOnlyWhenNothingIsDeletedAfterReceiving)
{
    steps.tooManyRead = 1;
    // The limit appears in the text of the warning, where the last check looks for it.
    const ScopedSetting<int> warnAt(ReadCountForWarning, 412);
    for (int deleteAfter : {1, 0}) {
        std::unique_ptr<CComInfo> job(services.NewAccountInfo(2));
        job->options.deleteAfterReceive = deleteAfter;
        EXPECT_EQ(frame->ReceiveImapAccount(job.get(), 0, nullptr, 0), 1);
        // The mark is used up in both rounds, also in the one that shows no box; a job used again
        // would not warn a second time for the same receive.
        EXPECT_EQ(job->tooManyReadWarning, 0);
    }
    // One box for two rounds. It belongs to the round that keeps the messages on the server.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.texts().first().contains(u"412"_s));
}

TEST_F(FrameImapTest, InlineReceiveRefusesWhileASessionRuns)
{
    // The inline run would share the session's client, so it must not start while that is in use.
    CommunicatingFlag = 1;
    std::unique_ptr<CComInfo> job(services.NewAccountInfo(2));
    EXPECT_EQ(frame->ReceiveImapAccountInline(job.get(), 0, nullptr, nullptr), 0);
    EXPECT_EQ(services.beeps, 1);
    EXPECT_TRUE(steps.Calls().isEmpty());
}

TEST_F(FrameImapTest, ChosenMessagesAndTheSelectionListGoToTheClient)
{
    std::unique_ptr<CComInfo> job(services.NewAccountInfo(2));
    // The plain services object, not the fixture's fake: its own handling has to pass the chosen
    // messages to the installed steps.
    ReceiveServices neutral;
    const QStringList chosen{u"7_99"_s, u"8_99"_s};
    EXPECT_EQ(neutral.ReceiveChosenImapMessages(job.get(), &chosen, u"h"_s, 143, u"bob"_s, u"x"_s), 1);
    // The user comes from the argument, bob, and not from the account's slot, which holds alice.
    EXPECT_EQ(steps.Calls(), QStringList{"selected 7_99,8_99 bob"});
}

// ---- Request handlers

TEST_F(FrameImapTest, PostedFlagAndBodyRequestsDecodeTheirArguments)
{
    const QString folder = RemoteFolder(2, u"work"_s);
    struct Case {
        const char* name;
        unsigned message;
        quintptr wParam;
        QStringList texts;
        QString call;
    };
    // For a flag request the highest bit of wParam means add and the rest is the mask: 0x80000004
    // adds 4, 0x00000004 removes 4. For a body request wParam is the place value as it stands. The
    // texts are folder, UID and, for a body, the place text.
    const Case cases[] = {
        {"flag added", WM_IMAP_ONLINE_OPERATION, 0x80000004u, {folder, u"17"_s}, u"flags work 17 4 add online 1"_s},
        {"flag removed",
         WM_IMAP_ONLINE_OPERATION,
         0x00000004u,
         {folder, u"17"_s},
         u"flags work 17 4 remove online 1"_s},
        {"body", WM_IMAP_FOLDER_TEXT_OPERATION, 5, {folder, u"9"_s, u"part"_s}, u"bodies work 9 5 part pw online 1"_s},
    };
    for (const Case& c : cases) {
        steps.calls.clear();
        // The argument list is a heap copy whose address travels in lParam; the test gives it up
        // with the call and keeps its own copy in the case.
        frame->OnFrameMessage(c.message, c.wParam, qintptr(new QStringList(c.texts)));
        // The queue is carried out after the operation itself, so that work which had to wait
        // follows without a new request.
        EXPECT_EQ(steps.Calls(), (QStringList{c.call, u"pending"_s})) << c.name;
        EXPECT_EQ(ImapOnlineOperationFlag.load(), 0) << c.name;
        EXPECT_EQ(FrameOperationFlag.load(), 0) << c.name;
    }
    EXPECT_EQ(Jobs(), (QStringList{"new job 2", "new job 2", "new job 2"}));
}

TEST_F(FrameImapTest, RereadRequestOpensTheShownFolderOfTheCurrentAccountOnly)
{
    AccountFolderSet set;
    ASSERT_TRUE(TheAccountManager().GetStandardFolderPaths(2, &set));
    struct Case {
        const char* name;
        QString listFolder;
        QStringList calls;
    };
    // With no folder shown the account is opened, and the empty name leaves two blanks in the
    // line. The third case is in the right account but not remote, the fourth is remote but in
    // account 1; neither reaches the client.
    const Case cases[] = {
        {"remote folder", RemoteFolder(2, u"work"_s), {u"open work alice"_s}},
        {"no folder: the account", QString(), {u"open  alice"_s}},
        {"local sending folder", set.sent, {}},
        {"another account's folder", RemoteFolder(1, u"work"_s), {}},
    };
    for (const Case& c : cases) {
        steps.calls.clear();
        views.listFolder = c.listFolder;
        frame->OnFrameMessage(WM_IMAP_REREAD, 0, 0);
        EXPECT_EQ(steps.Calls(), c.calls) << c.name;
    }
    // While a job runs the request is dropped without a word.
    CommunicatingFlag = 1;
    steps.calls.clear();
    views.listFolder = RemoteFolder(2, u"work"_s);
    frame->OnFrameMessage(WM_IMAP_REREAD, 0, 0);
    EXPECT_TRUE(steps.Calls().isEmpty());
    // Neither count can be negative, so a sum of 0 rules out both a box and a beep.
    EXPECT_EQ(boxes.count() + services.beeps, 0);
}

TEST_F(FrameImapTest, AMailboxGoneFromTheServerLeavesALocalFolder)
{
    const QString folder = RemoteFolder(2, u"old"_s);
    // Set in addition to the remote mark, to check that both are removed. A local folder still
    // marked as not selectable would keep a server state that no longer applies.
    WriteImapFolderNoSelectFlag(folder, true);
    ASSERT_TRUE(ReadImapFolderNoSelectFlag(folder));
    // The step still succeeds; the missing mailbox is reported through its output argument and not
    // as a failure.
    steps.gone = true;
    frame->DoImapFolderOperation(folder);
    EXPECT_FALSE(ReadImapFolderRemoteFlag(folder));
    EXPECT_FALSE(ReadImapFolderNoSelectFlag(folder));
    EXPECT_EQ(views.Calls(), QStringList{"tree old"});
    EXPECT_TRUE(services.Calls().contains(u"refresh"_s));
}

TEST_F(FrameImapTest, ReconnectMarksUnmappedSendingFoldersLocalThenRefreshesTheList)
{
    AccountFolderSet set;
    ASSERT_TRUE(TheAccountManager().GetStandardFolderPaths(2, &set));
    // All three start as remote, so each result below is a change made, or left out, by the
    // reconnect.
    for (const QString& folder : {set.drafts, set.waiting, set.sent})
        MakeRemote(folder);
    // Maps the sent folder alone, which is why it stays remote while drafts and waiting become
    // local.
    TheAccountManager().SetAccountOption(2, true, kImapSentOption);
    frame->OnFrameMessage(WM_IMAP_RECONNECT, 0, 0);
    EXPECT_FALSE(ReadImapFolderRemoteFlag(set.drafts));
    EXPECT_FALSE(ReadImapFolderRemoteFlag(set.waiting));
    EXPECT_TRUE(ReadImapFolderRemoteFlag(set.sent));
    // One call for each of the two folders that changed; the sent folder causes none.
    EXPECT_EQ(views.Calls().size(), 2);
    EXPECT_EQ(steps.Calls(), QStringList{"refresh list alice"});
}

// ---- Online operations

TEST_F(FrameImapTest, FolderOperationsActOnlyInTheCurrentAccount)
{
    // Both accounts have folders with the same names, so the recorded text would be equal for
    // either. An empty list in the second round therefore comes from the account check and not
    // from a different line.
    const QString here = RemoteFolder(2, u"a"_s);
    const QString here2 = RemoteFolder(2, u"b"_s);
    const QString there = RemoteFolder(1, u"a"_s);
    const QString there2 = RemoteFolder(1, u"b"_s);
    struct Case {
        const char* name;
        // One signature for all operations; those that need a single folder ignore the second.
        std::function<void(const QString&, const QString&)> run;
        QString call;
    };
    CMainFrame& f = *frame;
    const Case cases[] = {
        {"create",
         [&](const QString& a, const QString&) {
             int r = 0;
             f.CreateImapFolderOnline(a, true, &r);
         },
         u"create a 1"_s},
        {"delete",
         [&](const QString& a, const QString&) {
             // The index is taken from the folder, so in the second round the call names account 1
             // correctly and is still refused, because that is not the current account.
             f.DeleteImapFolderOnline(TheAccountManager().GetAccountIndexOfFolder(a), a);
         },
         u"delete folder a"_s},
        {"rename", [&](const QString& a, const QString& b) { f.RenameImapFolderOnline(b, a); }, u"rename a b"_s},
        {"move", [&](const QString& a, const QString& b) { f.MoveOrCopyImapMessagesOnline(a, {u"3"_s}, b, true); },
         u"move a 3 b"_s},
        {"copy", [&](const QString& a, const QString& b) { f.MoveOrCopyImapMessagesOnline(a, {u"3"_s}, b, false); },
         u"copy a 3 b"_s},
        {"open", [&](const QString& a, const QString&) { f.DoImapFolderOperation(a); }, u"open a alice"_s},
        {"delete messages", [&](const QString& a, const QString&) { f.ApplyImapFolderChangeOnline(a, {u"3"_s}); },
         u"delete a 3"_s},
    };
    for (const Case& c : cases) {
        steps.calls.clear();
        c.run(here, here2);
        EXPECT_EQ(steps.Calls(), QStringList{c.call}) << c.name;
        steps.calls.clear();
        c.run(there, there2);
        // Deleting messages is the one that works in any IMAP4 account.
        const QStringList elsewhere = QString(c.name) == "delete messages" ? QStringList{c.call} : QStringList{};
        EXPECT_EQ(steps.Calls(), elsewhere) << c.name << " in another account";
    }
    // Moving needs two different folders of one account.
    steps.calls.clear();
    // Both folders are called "a" but belong to different accounts.
    frame->MoveOrCopyImapMessagesOnline(here, {u"3"_s}, there, true);
    // The same path in capitals counts as the same folder, so the comparison of source and target
    // must ignore case.
    frame->MoveOrCopyImapMessagesOnline(here, {u"3"_s}, here.toUpper(), true);
    EXPECT_TRUE(steps.Calls().isEmpty());
}

TEST_F(FrameImapTest, BusyFolderOperationsRefuseAndQueueableOnesWait)
{
    const QString folder = RemoteFolder(2, u"a"_s);
    const QString other = RemoteFolder(2, u"b"_s);
    // A receive is running for every case below, which is the one busy state in which work may be
    // queued.
    ReceiveRuns();
    struct Case {
        const char* name;
        std::function<int()> run;
        int result;
        int boxes;
        int beeps;
        QStringList calls;
    };
    CMainFrame& f = *frame;
    // Operations on folders refuse with a box, opening gives up silently, and deleting messages
    // beeps. One body, flags, an upload and a search are queued and answer 1. Two bodies are not
    // queued, as the queue call takes a single UID. A replayed flag change comes from the queue
    // already, so it beeps and returns 0 instead of being queued again.
    const Case cases[] = {
        {"refresh", [&] { return f.RefreshImapFolderListOnline(); }, 0, 1, 0, {}},
        {"create", [&] { return f.CreateImapFolderOnline(folder, false, nullptr); }, 0, 1, 0, {}},
        {"move", [&] { return f.MoveOrCopyImapMessagesOnline(folder, {u"1"_s}, other, true); }, 0, 1, 0, {}},
        {"open",
         [&] {
             f.DoImapFolderOperation(folder);
             return 0;
         },
         0,
         0,
         0,
         {}},
        {"delete messages", [&] { return f.ApplyImapFolderChangeOnline(folder, {u"1"_s}); }, 0, 0, 1, {}},
        {"one body",
         [&] { return f.DownloadImapBodiesOnline(false, folder, {u"1"_s}, 2, u"p"_s); },
         1,
         0,
         0,
         {u"queue bodies a 1 p 2"_s}},
        {"two bodies",
         [&] {
             return f.DownloadImapBodiesOnline(false, folder, {u"1"_s, u"2"_s}, 2, u"p"_s);
         },
         0,
         0,
         1,
         {}},
        {"flags",
         [&] {
             return f.UpdateImapFlagsOnline(false, folder, {u"1"_s, u"2"_s}, 8, true);
         },
         1,
         0,
         0,
         {u"queue flags a 1,2 8 1"_s}},
        {"upload",
         [&] { return f.AppendImapMessageOnline(false, folder, "m", 0, 1, 1, 2); },
         1,
         0,
         0,
         {u"queue upload a 2"_s}},
        {"search",
         [&] { return f.SearchAndDeleteImapOnline(false, folder, "c", nullptr, true); },
         1,
         0,
         0,
         {u"queue search a"_s}},
        {"flags replayed", [&] { return f.UpdateImapFlagsOnline(true, folder, {u"1"_s}, 8, true); }, 0, 0, 1, {}},
    };
    for (const Case& c : cases) {
        steps.calls.clear();
        // The beeps are reset for each case, while the boxes keep counting through the test and
        // are compared by difference.
        services.beeps = 0;
        const int boxesBefore = boxes.count();
        EXPECT_EQ(c.run(), c.result) << c.name;
        EXPECT_EQ(boxes.count() - boxesBefore, c.boxes) << c.name;
        EXPECT_EQ(services.beeps, c.beeps) << c.name;
        EXPECT_EQ(steps.Calls(), c.calls) << c.name;
    }
    EXPECT_EQ(boxes.texts().first(), StringTableText(59761));
    // Refusing and queueing both happen before a job is made, so a busy frame must leave no job
    // behind.
    EXPECT_TRUE(Jobs().isEmpty());
    EXPECT_EQ(FrameOperationFlag.load(), 0);
}

TEST_F(FrameImapTest, BusyWithoutAReceiveTheQueueableOnesBeep)
{
    const QString folder = RemoteFolder(2, u"a"_s);
    // Busy, but not with a receive job: the same call that was queued in the test above now fails
    // with a beep.
    SelectiveReceiveFlag = 1;
    EXPECT_EQ(frame->UpdateImapFlagsOnline(false, folder, {u"1"_s}, 8, true), 0);
    EXPECT_EQ(services.beeps, 1);
    EXPECT_TRUE(steps.Calls().isEmpty());
}

TEST_F(FrameImapTest, FlagChangesStayLocalWithoutTheSetting)
{
    const QString folder = RemoteFolder(2, u"a"_s);
    EnSetMflag = 0;
    // Success without a call to the client: the caller may go on as if the change had been sent,
    // since the setting keeps it local.
    EXPECT_EQ(frame->UpdateImapFlagsOnline(false, folder, {u"1"_s}, 8, true), 1);
    ReceiveRuns();
    // The setting is looked at before the busy state, so during a receive the change is neither
    // queued nor refused.
    EXPECT_EQ(frame->UpdateImapFlagsOnline(false, folder, {u"1"_s}, 8, true), 1);
    EXPECT_TRUE(steps.Calls().isEmpty());
    EXPECT_TRUE(Jobs().isEmpty());
    EXPECT_EQ(services.beeps + boxes.count(), 0);
}

TEST_F(FrameImapTest, QueueableOperationsTakeTheSlotPairAsItIsAndKeepTheCache)
{
    const QString folder = RemoteFolder(2, u"a"_s);
    TheAccountManager().Slot(2)->password.clear();
    // The slot lacks the password and the cache has one, so the recorded line shows which of the
    // two an operation used.
    TheAccountManager().SetSessionLogon(2, u"alice"_s, u"cached"_s);
    steps.ok = false;
    EXPECT_EQ(frame->DownloadImapBodiesOnline(false, folder, {u"1"_s}, 0, QString()), 0);
    // Three blanks stand before "online": the place text and the password are both empty. The
    // cached password was not used and no question was asked.
    EXPECT_EQ(steps.Calls(), QStringList{"bodies a 1 0   online 1"});
    QString user, password;
    TheAccountManager().GetSessionLogon(2, &user, &password);
    // The client refused, yet the pair stays: an operation that did not take it from the cache has
    // no reason to drop it.
    EXPECT_EQ(password, u"cached"_s);
    EXPECT_EQ(services.Calls().count(u"log on IMAP4"_s), 0);

    // A folder operation completes the pair from the cache and forgets it when refused.
    steps.calls.clear();
    // This one does use the cache, so its failure removes the pair.
    EXPECT_EQ(frame->RefreshImapFolderListOnline(), 0);
    TheAccountManager().GetSessionLogon(2, &user, &password);
    EXPECT_TRUE(password.isEmpty());
}

TEST_F(FrameImapTest, UploadRereadsTheFolderAndModeTwoReleasesAttachments)
{
    const QString folder = RemoteFolder(2, u"sent"_s);
    views.listFolder = folder;
    // Numbers count from 0, so 2 of 3 is the last message and the folder is read again. The final
    // argument is the mode, here 2, which has the attachments released.
    EXPECT_EQ(frame->AppendImapMessageOnline(false, folder, "text", 1, 2, 3, 2), 1);
    EXPECT_EQ(steps.Calls(), (QStringList{"append sent text 1 2/3", "reread sent", "pending"}));
    EXPECT_EQ(views.Calls(), QStringList{"release sent"});
    EXPECT_TRUE(services.Calls().contains(u"refresh"_s));

    // Replayed from the queue, it does not carry out the queue again.
    steps.calls.clear();
    // A replay runs inside the carrying out of the queue; starting that again from here would nest
    // it.
    EXPECT_EQ(frame->AppendImapMessageOnline(true, folder, "text", 1, 2, 3, 0), 1);
    EXPECT_EQ(steps.Calls(), QStringList{"append sent text 1 2/3"});
}

// Rebuilt messages go up one by one with their read and marked state; the folder is read again
// once, after the last. A message the server refuses ends the upload as a failure, so that a move
// never deletes what the server did not take.
TEST_F(FrameImapTest, AnUploadSucceedsOnlyWhenEveryMessageWasStored)
{
    const QString folder = RemoteFolder(2, u"work"_s);
    views.listFolder = folder;
    const QStringList messages{u"one"_s, u"two"_s, u"three"_s};
    // The read flag alone becomes mask 1, no flag 0, and read with the server mark 5, that is 1 +
    // 4.
    const QList<int> rowFlags{kRowReadFlag, 0, kRowReadFlag | kRowServerMarkFlag};
    EXPECT_EQ(frame->UploadToRemoteFolder(folder, messages, rowFlags, 1), 1);
    // The queue is carried out after each stored message, but the reread waits for number 2, the
    // last of three.
    EXPECT_EQ(steps.Calls(), (QStringList{"append work one 1 0/3", "pending", "append work two 0 1/3", "pending",
                                          "append work three 5 2/3", "reread work", "pending"}));

    steps.calls.clear();
    // Refuses the second message. The third is not sent, the folder is not read again, and the
    // result is 0 although one message was stored.
    steps.failedAppend = 1;
    EXPECT_EQ(frame->UploadToRemoteFolder(folder, messages, rowFlags, 1), 0);
    EXPECT_EQ(steps.Calls(), (QStringList{"append work one 1 0/3", "pending", "append work two 0 1/3"}));

    // Nothing to send, no folder, or a local folder: nothing asked of the server.
    steps.calls.clear();
    EXPECT_EQ(frame->UploadToRemoteFolder(folder, {}, {}, 1), 0);
    EXPECT_EQ(frame->UploadToRemoteFolder(QString(), messages, rowFlags, 1), 0);
    // This path was never marked as remote, so there is no mailbox to send to.
    EXPECT_EQ(frame->UploadToRemoteFolder(u"/elsewhere/local.ctx"_s, messages, rowFlags, 1), 0);
    EXPECT_TRUE(steps.Calls().isEmpty());

    // While a receive runs the upload is refused with a beep.
    ReceiveRuns();
    // A single append is queued in this state. The upload of several messages is refused instead,
    // because its result must tell whether the server has stored them.
    EXPECT_EQ(frame->UploadToRemoteFolder(folder, messages, rowFlags, 1), 0);
    EXPECT_EQ(services.beeps, 1);
    EXPECT_TRUE(steps.Calls().isEmpty());
}

TEST_F(FrameImapTest, ServerCopiesAreFoundByTheirIdentityAndDeleted)
{
    const QString folder = RemoteFolder(2, u"sent"_s);
    services.remoteImap = true;
    // The UIDs come back separated by a blank and go to the deletion as a list, shown as "4,9".
    steps.searchResult = "4 9";
    // The quotation mark within the identity has to be sent with a backslash before it, as it
    // stands inside a quoted string of the search command.
    frame->DeleteServerCopies(folder, u"<20260101.ab\"c@host>"_s);
    EXPECT_EQ(steps.Calls(), (QStringList{R"(search sent HEADER X-Korvi-MessageId "<20260101.ab\"c@host>")",
                                          "delete sent 4,9", "pending"}));

    // Nothing found, nothing deleted; an identity that could break the command line, or none,
    // is never searched for.
    steps.calls.clear();
    steps.searchResult.clear();
    frame->DeleteServerCopies(folder, u"<a@b>"_s);
    // A line break would end the command and make the server read the rest as a new one, so such
    // an identity is dropped before the search.
    frame->DeleteServerCopies(folder, u"<a@b>\r\nA1 LOGOUT"_s);
    frame->DeleteServerCopies(folder, QString());
    // Three calls, one search: the line belongs to the first identity, and with an empty result no
    // deletion follows it.
    EXPECT_EQ(steps.Calls(), (QStringList{R"(search sent HEADER X-Korvi-MessageId "<a@b>")", "pending"}));

    // Refused access beeps; a folder that is not remote is left alone.
    steps.calls.clear();
    // The folder still counts as remote but may not be used now, which is worth a beep; the case
    // after it is not a remote folder at all.
    services.imapAccess = false;
    frame->DeleteServerCopies(folder, u"<a@b>"_s);
    EXPECT_EQ(services.beeps, 1);
    services.remoteImap = false;
    frame->DeleteServerCopies(folder, u"<a@b>"_s);
    EXPECT_TRUE(steps.Calls().isEmpty());
}

// ---- Reread

TEST_F(FrameImapTest, RereadAsksBeforeMovingTheShownMessagesToTheTrash)
{
    const QString folder = RemoteFolder(2, u"work"_s);
    // Values other than 0, so that the reset after a yes can be told from a state that was never
    // written.
    WriteImapFolderUidCurrent(folder, 50);
    WriteImapFolderUidValidity(folder, 7);
    views.listFolder = folder;
    views.hasMessages = true;

    // The answer has to wait before the call, because the box is shown and answered inside it.
    boxes.queueAnswer(IDNO);
    frame->OnImapReread();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.texts().first(), StringTableText(59872));
    EXPECT_TRUE(views.Calls().isEmpty());
    // After a no the folder keeps its state: no message is moved, the stored UID stays and the
    // refusal makes no sound.
    EXPECT_EQ(ReadImapFolderUidCurrent(folder), 50u);
    EXPECT_EQ(services.beeps, 0);

    boxes.queueAnswer(IDYES);
    frame->OnImapReread();
    // The messages go to the trash first and are purged from the folder afterwards; the other
    // order would lose them.
    EXPECT_EQ(views.Calls(), (QStringList{"to trash work", "purge work"}));
    // With UID and validity at 0 nothing is remembered of the earlier reading, so the next opening
    // starts from the beginning.
    EXPECT_EQ(ReadImapFolderUidCurrent(folder), 0u);
    EXPECT_EQ(ReadImapFolderUidValidity(folder), 0u);
    // The hold must be released by the end, or the reread posted for this folder could be kept
    // from running.
    EXPECT_EQ(ImapRereadHoldFlag.load(), 0);
    // The request posted for the folder opens it again.
    EXPECT_TRUE(PumpUntil([&] { return !steps.Calls().isEmpty(); }, 2000));
    EXPECT_EQ(steps.Calls(), QStringList{"open work alice"});
}

TEST_F(FrameImapTest, RereadOfTheInboxStartsOverFromAnEmptyReadStore)
{
    AccountFolderSet set;
    ASSERT_TRUE(TheAccountManager().GetStandardFolderPaths(2, &set));
    MakeRemote(set.inbox);
    const QString store = GetAccountFolderPath(2) + u"readuidl.dat"_s;
    QFile storeFile(store);
    ASSERT_TRUE(storeFile.open(QIODevice::WriteOnly));
    storeFile.write("1_5\r\n");
    // Closed before the reread, so that the contents are on disk and an open handle does not stand
    // in the way of removing the file.
    storeFile.close();
    // The list is reported as empty, so no question comes up and no answer needs to be prepared.
    views.listFolder = set.inbox;

    frame->OnImapReread();
    // The file that records what was already received is gone, so the inbox can be fetched again
    // from the start.
    EXPECT_FALSE(QFile::exists(store));
    EXPECT_TRUE(services.Calls().contains(u"record 512 33111"_s));
}

TEST_F(FrameImapTest, RereadLeavesTheTrashAndSkipsAfterTheTreesRequest)
{
    const ScopedSetting<int> current(CurrentAccountIndex, 2);
    const ScopedSetting<AccountOptions> options(DefaultAccountOptions);
    // The name set here matches the folder made next, which is how that folder is known as the
    // trash.
    DefaultAccountOptions.imapTrashFolder = u"Trash"_s;
    const QString trash = RemoteFolder(2, u"Trash"_s);
    views.listFolder = trash;
    views.hasMessages = true;
    // There are messages in the list, so any other remote folder would bring up the question; the
    // trash is left before that, as moving its messages to itself makes no sense.
    frame->RereadImapFolder();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(views.Calls().isEmpty());

    ImapRereadSkipFlag = 1;
    frame->RequestImapReread(true);
    // The skip holds for one request and is used up by it, so a later request is carried out
    // again.
    EXPECT_EQ(ImapRereadSkipFlag.load(), 0);
    // A reread would arrive as a posted message, so the queue of events is emptied before looking
    // for calls.
    QCoreApplication::processEvents();
    EXPECT_TRUE(steps.Calls().isEmpty());
}

// The views the program has until the message list offers its own move: the folder's messages
// go to the account's trash through the mail store, and nothing leaves the folder unless every
// copy is in the trash.
TEST_F(FrameImapTest, TheDefaultMoveToTheTrashGoesThroughTheStore)
{
    AccountFolderSet set;
    ASSERT_TRUE(TheAccountManager().GetStandardFolderPaths(2, &set));
    // The trash needs its companion directory too; RemoteFolder makes the one for the source
    // folder.
    QDir().mkpath(set.trash.chopped(4));
    const QString folder = RemoteFolder(2, u"work"_s);
    CMailManeger& store = TheMailManager();
    for (int i = 0; i < 2; ++i) {
        const QString text
            = u"From: a@example.jp\r\nSubject: 仕事 %1\r\nMessage-ID: <w%1@example.jp>\r\n\r\n本文\r\n"_s.arg(i);
        // The store answers with the place of the new message, 0 and then 1. A failed append stops
        // the test, since the counts below would mean nothing.
        ASSERT_EQ(store.AppendMessageToFolder(nullptr, folder, text, QString(), u"10000\r\n"_s, i + 1), i);
    }
    // The base class itself, not the recorder, so the move really goes through the store.
    ImapFrameViews defaults;
    ASSERT_TRUE(defaults.MoveAllToTrash(folder));
    EXPECT_EQ(store.CountFolderMessages(set.trash, nullptr), 2);
    // Both counts matter: two in the trash shows that the copies were made, none here that the
    // originals were removed after them.
    EXPECT_EQ(store.CountFolderMessages(folder, nullptr), 0);
}

}  // namespace
