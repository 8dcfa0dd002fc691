// The frame's send and receive commands: the send-then-receive combinations and the switches they
// put back, the cancel header's refusals, the night interval, the auto-forward and IMAP4 switches,
// the folder repair, and the commands' enabling.

#include "auto_forward_fakes.h"
#include "frame_fakes.h"

#include "extensions/plugin_events.h"
#include "mail/account_flags.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "shell/atab_manager.h"
#include "shell/board_services.h"
#include "shell/mail_command_targets.h"
#include "shell/plugin_host.h"
#include "support/fake_clock.h"
#include "support/scoped_setting.h"

#include <QAction>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace {

// The list's folder and selection as the commands ask for them.
class ListTargets : public MailCommandTargets {
public:
    // Both paths are fields rather than constants, so a test can move the selection between two
    // commands without a new targets object.
    QString folder = u"/data/Account3/受信.ctx"_s;
    int selected = 1;
    // Starts out empty, meaning that no folder is selected in the tree. The board tests set it,
    // because the board commands take their board from this path and not from the list's folder.
    std::optional<QString> treeFolder;
    QString ListFolderPath() override { return folder; }
    std::optional<QString> TreeSelectedFolderPath() override { return treeFolder; }
    int SelectedMessageCount() override { return selected; }
};

// Puts fake targets and a recording router under the frame. A command that works by routing other
// commands leaves one line in routed for each, and the tests compare those lines instead of doing
// a real transfer.
class SendReceiveFixture : public FrameFixture {
protected:
    // The base set-up has to come first, because the router is installed on the frame it provides.
    // Both previous values are kept so that TearDown can put them back.
    void SetUp() override
    {
        FrameFixture::SetUp();
        previousTargets_ = SetMailCommandTargets(&targets);
        // The frame's commands go to this router, as the menu bar's dispatch would take them.
        previousRouter_ = frame->SetCommandRouter([this](int id) {
            // The switches are read while the command is being routed. The send-then-receive
            // commands put them back before they return, so a look afterwards could not show what
            // each step ran under. A line reads, for example, "33090 threads=0 hangup=0
            // recording=0".
            routed << u"%1 threads=%2 hangup=%3 recording=%4"_s.arg(id)
                          .arg(WorkerThreadSwitch.load())
                          .arg(EnableAutoDisconnectSwitch)
                          .arg(services.recording ? 1 : 0);
            // Normally the router only notes the command. With failSend it also runs the real send
            // handler, which finds no jobs to make, so that the outer command sees a send that did
            // not start.
            if (id == CMainFrame::ID_SEND_QUEUED && failSend)
                frame->OnSendQueued();
            return true;
        });
    }
    // Undoes SetUp in reverse order. The router goes back while the frame is still there, so the
    // base tear-down comes last.
    void TearDown() override
    {
        frame->SetCommandRouter(previousRouter_);
        SetMailCommandTargets(previousTargets_);
        FrameFixture::TearDown();
    }

    // The frame's commands read this object through the pointer given to SetMailCommandTargets, so
    // it has to live until TearDown has put the previous pointer back.
    ListTargets targets;
    QStringList routed;
    bool failSend = false;
    MailCommandTargets* previousTargets_ = nullptr;
    std::function<bool(int)> previousRouter_;
    // As members, these two settings take effect before SetUp runs and last until after TearDown,
    // so they cover the whole test.
    const ScopedSetting<int> autoDisconnect_{EnableAutoDisconnectSwitch, 1};
    const ScopedSetting<int> multiAfterSend_{EnMultiAfterSend, 0};
};

TEST_F(SendReceiveFixture, SendThenReceiveRunsBothStepsAndPutsTheSwitchesBack)
{
    struct Case {
        const char* name;
        int command;
        int multiAfterSend;
        bool failSend;
        QStringList expected;
    };
    // Each expected list gives the routed commands in order with the switches seen at that moment.
    // In the third case the receive shows threads=1 and hangup=1, because the switches are already
    // back when it is routed, while recording is still held off.
    const Case cases[] = {
        {"34448 inline: the send, then the receive, both without threads, hang-up held, not recorded",
         CMainFrame::ID_SEND_THEN_RECEIVE,
         0,
         false,
         {u"33090 threads=0 hangup=0 recording=0"_s, u"33111 threads=0 hangup=0 recording=0"_s}},
        {"34448 with a send that does not start receives nothing",
         CMainFrame::ID_SEND_THEN_RECEIVE,
         0,
         true,
         {u"33090 threads=0 hangup=0 recording=0"_s}},
        {"34448 with EnMultiAfterSend: the receive on its thread, the hang-up back before it",
         CMainFrame::ID_SEND_THEN_RECEIVE,
         1,
         false,
         {u"33090 threads=0 hangup=0 recording=0"_s, u"33111 threads=1 hangup=1 recording=0"_s}},
        {"34449: the send, then the receive tour",
         CMainFrame::ID_SEND_THEN_PATROL,
         0,
         false,
         {u"33090 threads=0 hangup=0 recording=0"_s, u"33183 threads=0 hangup=0 recording=0"_s}},
        {"34450: the send tour, then the receive tour",
         CMainFrame::ID_SEND_TOUR_THEN_PATROL,
         0,
         false,
         {u"34280 threads=0 hangup=0 recording=0"_s, u"33183 threads=0 hangup=0 recording=0"_s}},
    };
    // Every log and switch is set anew for each case, so no case depends on what the one before it
    // left behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        routed.clear();
        services.calls.clear();
        // Goes together with failSend: no jobs can be made exactly when the router is to run the
        // real send handler.
        services.makeJobs = !c.failSend;
        // Recording, threads and hang-up all start switched on. A 0 in a routed line therefore
        // shows that the command itself turned the switch off, and the checks below show that it
        // turned it on again.
        services.recording = true;
        failSend = c.failSend;
        EnMultiAfterSend = c.multiAfterSend;
        WorkerThreadSwitch = 1;
        EnableAutoDisconnectSwitch = 1;
        ASSERT_TRUE(frame->OnSendReceiveCommand(c.command));
        EXPECT_EQ(routed, c.expected);
        EXPECT_EQ(WorkerThreadSwitch.load(), 1);
        EXPECT_EQ(EnableAutoDisconnectSwitch, 1);
        EXPECT_TRUE(services.recording);
        // The steps run with recording off, but the outer command is still recorded under its own
        // number, for example "record 512 34448".
        EXPECT_TRUE(services.Calls().contains(u"record 512 %1"_s.arg(c.command)));
    }
}

// The busy flag is global, so it is cleared again before the checks. An empty routed list means
// that neither the send nor the receive was reached.
TEST_F(SendReceiveFixture, SendThenReceiveDoesNothingWhileBusy)
{
    CommunicatingFlag = 1;
    frame->OnSendReceiveCommand(CMainFrame::ID_SEND_THEN_RECEIVE);
    CommunicatingFlag = 0;
    EXPECT_TRUE(routed.isEmpty());
    EXPECT_EQ(WorkerThreadSwitch.load(), 1);
}

TEST(CancelControlHeader, OnlyOneBracketedPrintableIdIsTaken)
{
    struct Case {
        const char* name;
        QString id;
        QString expected;
    };
    // The id is copied into a header line that ends in CR LF, so the whole text must pass, not
    // just its ends. "<a@b>\r\nApproved: x" begins with a good id, and "<a\r\nX: y@b>" both starts
    // and ends with the right bracket, yet both are refused.
    const Case cases[] = {
        {"a plain id", u"<abc.123@news.example.jp>"_s, u"Control: cancel <abc.123@news.example.jp>\r\n"_s},
        {"no brackets", u"abc@example.jp"_s, QString()},
        {"empty brackets", u"<>"_s, QString()},
        {"a line break would add a header", u"<a@b>\r\nApproved: x"_s, QString()},
        {"an inner line break", u"<a\r\nX: y@b>"_s, QString()},
        {"two ids", u"<a@b> <c@d>"_s, QString()},
        {"a nested bracket", u"<a<b@c>"_s, QString()},
        {"a blank", u"<a b@c>"_s, QString()},
        {"not ASCII", u"<記事@example.jp>"_s, QString()},
        {"a control character", u"<a\tb@c>"_s, QString()},
        {"empty", QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A refusal is an empty result. QString's comparison treats null and empty as equal, so
        // this check does not tell the two apart.
        EXPECT_EQ(MakeCancelControlHeader(c.id), c.expected);
    }
}

// The night runs across midnight: 23:00 is the first minute inside it and 8:00 the first outside.
// A single test for a time between start and end would never hold, which is why 0:00 is among the
// cases.
TEST_F(SendReceiveFixture, PeriodicIntervalTakesTheNightIntervalFrom2300To0759)
{
    const ScopedSetting<int> night(TRShorterForTelepho, 1);
    const ScopedSetting<int> nightMinutes(TRIntmForTelepho, 60);
    FakeClock clock;
    // The frame takes the time from this clock, so the result does not depend on when the test is
    // run.
    const struct {
        QTime time;
        int expected;
    } cases[] = {{QTime(22, 59), 15}, {QTime(23, 0), 60}, {QTime(7, 59), 60}, {QTime(8, 0), 15}, {QTime(0, 0), 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time.toString().toStdString());
        clock.SetNow(QDateTime(QDate(2026, 12, 18), c.time));
        EXPECT_EQ(frame->PeriodicInterval(15), c.expected);
    }
    // The clock still stands at 0:00 from the last case, which is inside the night. The 15
    // therefore comes from the switch being off and not from the hour.
    TRShorterForTelepho = 0;
    EXPECT_EQ(frame->PeriodicInterval(15), 15);
}

// Switching on needs an account in use, an address and a non-empty list. The test starts with only
// the address missing, then only the list, then has all three. The box count adds up over the
// test, so 2 at the end means one box for each refusal and none for switching on or off.
TEST_F(SendReceiveFixture, AutoForwardSwitchNeedsItsAccountAddressAndList)
{
    FakeAutoForwardQueue queue;
    const ScopedSetting<int> enabled(EnAutoFwd, 0);
    const ScopedSetting<int> from(AutoFwdFromAindex, 0);
    const ScopedSetting<QString> to(AutoFwdToAdr, QString());
    // Account 0 is the one forwarded from. If it were not in use, the refusals below could come
    // from that and would prove nothing about the address or the list.
    ASSERT_TRUE(TheAccountManager().IsAccountUsed(0));
    queue.list = {u"1Account1/受信"_s};

    frame->OnSendReceiveCommand(CMainFrame::ID_TOGGLE_AUTO_FORWARD);
    EXPECT_EQ(EnAutoFwd, 0);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.texts().last(), StringTableText(AutoForwardNotReadyStringId));

    AutoFwdToAdr = u"forward@example.jp"_s;
    queue.list.clear();
    frame->OnSendReceiveCommand(CMainFrame::ID_TOGGLE_AUTO_FORWARD);
    EXPECT_EQ(EnAutoFwd, 0);
    EXPECT_EQ(boxes.count(), 2);

    queue.list = {u"1Account1/受信"_s};
    frame->OnSendReceiveCommand(CMainFrame::ID_TOGGLE_AUTO_FORWARD);
    EXPECT_EQ(EnAutoFwd, 1);
    // Starts as false so that the true below can only have been written by the call.
    bool checked = false;
    EXPECT_TRUE(frame->OnUpdateSendReceiveCommand(CMainFrame::ID_TOGGLE_AUTO_FORWARD, &checked));
    EXPECT_TRUE(checked);
    frame->OnSendReceiveCommand(CMainFrame::ID_TOGGLE_AUTO_FORWARD);
    EXPECT_EQ(EnAutoFwd, 0);
    EXPECT_EQ(boxes.count(), 2);
}

// The command is also sent while it is disabled, which shows that the handler checks the account
// type itself and does not rely on the menu being greyed. The update call accepts a null pointer
// when the check mark is not wanted.
TEST_F(SendReceiveFixture, ImapOnlineSwitchTogglesOnlyForAnImapAccount)
{
    const ScopedSetting<int> online(EnImap4Online, 0);
    services.flags = 0;
    EXPECT_FALSE(frame->OnUpdateSendReceiveCommand(CMainFrame::ID_TOGGLE_IMAP_ONLINE, nullptr));
    frame->OnSendReceiveCommand(CMainFrame::ID_TOGGLE_IMAP_ONLINE);
    EXPECT_EQ(EnImap4Online, 0);
    services.flags = kFlagImap4;
    frame->OnSendReceiveCommand(CMainFrame::ID_TOGGLE_IMAP_ONLINE);
    EXPECT_EQ(EnImap4Online, 1);
    bool checked = false;
    EXPECT_TRUE(frame->OnUpdateSendReceiveCommand(CMainFrame::ID_TOGGLE_IMAP_ONLINE, &checked));
    EXPECT_TRUE(checked);
    frame->OnSendReceiveCommand(CMainFrame::ID_TOGGLE_IMAP_ONLINE);
    EXPECT_EQ(EnImap4Online, 0);
}

TEST_F(SendReceiveFixture, RepairIsRefusedOnARemoteFolderAndAsksFirstOnALocalOne)
{
    services.remoteImap = true;
    frame->OnSendReceiveCommand(CMainFrame::ID_REPAIR_FOLDER);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.texts().last(), StringTableText(RepairRemoteFolderStringId));

    // A local folder: the question, No by default; No leaves the folder alone.
    services.remoteImap = false;
    // The answer is queued before the command, because the box is shown and answered inside the
    // call.
    boxes.queueAnswer(platform::IDNO);
    frame->OnSendReceiveCommand(CMainFrame::ID_REPAIR_FOLDER);
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.texts().last(), StringTableText(RepairFolderQuestionStringId));
    EXPECT_TRUE(boxes.flags().last() & platform::MB_DEFBUTTON2);
    // Zero here shows that no frame operation is left marked as running after the No.
    EXPECT_EQ(FrameOperationFlag.load(), 0);
}

TEST_F(SendReceiveFixture, CommandsAreEnabledAsTheirRulesSay)
{
    struct Case {
        const char* name;
        int id;
        int flags;
        int selected;
        bool busy;
        bool expected;
    };
    // The busy column matters in both directions: 34446 and 34447 stay enabled during a transfer,
    // while the combinations and the repair do not. The row counts differ too: 34507 takes three
    // selected rows, but 34511 takes exactly one.
    const Case cases[] = {
        {"34446 always", CMainFrame::ID_RECEIVE_FROM_ACCOUNT, 0, 0, true, true},
        {"34447 always", CMainFrame::ID_SEND_FROM_ACCOUNT, 0, 0, true, true},
        {"34448 when idle", CMainFrame::ID_SEND_THEN_RECEIVE, 0, 0, false, true},
        {"34448 not while busy", CMainFrame::ID_SEND_THEN_RECEIVE, 0, 0, true, false},
        {"34450 not while busy", CMainFrame::ID_SEND_TOUR_THEN_PATROL, 0, 0, true, false},
        {"34405 on a news account", CMainFrame::ID_RECEIVE_NEWSGROUP, kFlagNews, 0, false, true},
        {"34505 not on a mail account", CMainFrame::ID_RECEIVE_NEWSGROUP_LIST, 0, 0, false, false},
        {"34507 with rows selected", CMainFrame::ID_RECEIVE_SELECTED_BODIES, kFlagNews, 3, false, true},
        {"34507 without a selection", CMainFrame::ID_RECEIVE_SELECTED_BODIES, kFlagNews, 0, false, false},
        {"34511 with one row", CMainFrame::ID_CANCEL_ARTICLE, kFlagNews, 1, false, true},
        {"34511 with two rows", CMainFrame::ID_CANCEL_ARTICLE, kFlagNews, 2, false, false},
        {"35237 when idle", CMainFrame::ID_REPAIR_FOLDER, 0, 0, false, true},
        {"35237 not while busy", CMainFrame::ID_REPAIR_FOLDER, 0, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services.flags = c.flags;
        targets.selected = c.selected;
        CommunicatingFlag = c.busy ? 1 : 0;
        EXPECT_EQ(frame->OnUpdateSendReceiveCommand(c.id, nullptr), c.expected);
        // The flag is global, so it is cleared after each case to keep a busy case from reaching
        // the tests that follow.
        CommunicatingFlag = 0;
    }
}

// The board subsystem's answers for one board, "雑談", and the receives asked of it.
class OneBoard : public BoardListQueries, public BoardReceiver {
public:
    QString browseUrl = u"https://bbs.example.jp/zatsudan/"_s;
    QStringList received;
    bool IsBoardInAccountList(int, const QString& board) override { return board == u"雑談"; }
    QString GetBoardBrowseUrl(int, const QString&) override { return browseUrl; }
    // An empty path stands for a board without a definition file, which makes the edit command
    // beep.
    QString GetBoardDefinitionPath(int, const QString&) override { return {}; }
    int ReceiveBoardAccount(CComInfo*, const QString& board) override
    {
        received << board;
        return 1;
    }
};

// The account type and the tree folder are both right for a board here, so the missing board
// objects are the only reason for the refusals. The command still returns true when it only beeps,
// because the id is its own; false is kept for ids that are not board commands.
TEST_F(SendReceiveFixture, BoardCommandsStayDisabledAndBeepUntilBoardsAreInstalled)
{
    services.flags = kFlagWebBoard;
    targets.treeFolder = u"/data/Account5/雑談.ctx"_s;
    for (const int id : {CMainFrame::ID_RECEIVE_BOARD, CMainFrame::ID_OPEN_BOARD_IN_BROWSER,
                         CMainFrame::ID_EDIT_BOARD_DEFINITION, CMainFrame::ID_OPEN_BOARD_DEFINITION}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(frame->OnUpdateBoardCommand(id));
        const int beeps = services.beeps;
        EXPECT_TRUE(frame->OnBoardCommand(id));
        EXPECT_EQ(services.beeps, beeps + 1);
    }
    EXPECT_FALSE(frame->OnBoardCommand(CMainFrame::ID_CANCEL_ARTICLE));
    // Starts at 7 so that the 0 below shows the call writes the count even when there is nothing
    // to receive with.
    int count = 7;
    EXPECT_EQ(frame->ReceiveBoardAccountNow(nullptr, 0, &count), 0);
    EXPECT_EQ(count, 0);
}

TEST_F(SendReceiveFixture, BoardCommandsReachTheBoardsOfABoardAccount)
{
    OneBoard boards;
    // One object serves as both the queries and the receiver. It is local to the test, so both
    // previous pointers are put back at the end; otherwise the global ones would point at a
    // destroyed object.
    BoardListQueries* previousQueries = SetBoardListQueries(&boards);
    BoardReceiver* previousReceiver = SetBoardReceiver(&boards);
    services.flags = kFlagWebBoard;
    targets.treeFolder = u"/data/Account5/雑談.ctx"_s;
    EXPECT_TRUE(frame->OnUpdateBoardCommand(CMainFrame::ID_RECEIVE_BOARD));
    frame->OnBoardCommand(CMainFrame::ID_RECEIVE_BOARD);
    // The board's name is the tree folder's file name without its extension:
    // "/data/Account5/雑談.ctx" gives "雑談".
    EXPECT_EQ(boards.received, QStringList{u"雑談"_s});

    // A board the group no longer holds is named, not received.
    targets.treeFolder = u"/data/Account5/告知.ctx"_s;
    frame->OnBoardCommand(CMainFrame::ID_RECEIVE_BOARD);
    EXPECT_EQ(boards.received.size(), 1);
    ASSERT_FALSE(boxes.texts().isEmpty());
    EXPECT_EQ(boxes.texts().last(), StringTableText(BoardNotInGroupStringId).arg(u"告知"_s));

    // Only a web address goes to the browser; no definition file: a beep.
    for (const QString& address : {u"ftp://bbs.example.jp/"_s, u"httpx://bbs.example.jp/"_s, u"http"_s}) {
        SCOPED_TRACE(address.toStdString());
        boards.browseUrl = address;
        const int beeps = services.beeps;
        frame->OnBoardCommand(CMainFrame::ID_OPEN_BOARD_IN_BROWSER);
        EXPECT_EQ(services.beeps, beeps + 1);
    }
    const int beeps = services.beeps;
    frame->OnBoardCommand(CMainFrame::ID_EDIT_BOARD_DEFINITION);
    EXPECT_EQ(services.beeps, beeps + 1);

    // Not a board account, or no folder selected: disabled.
    targets.treeFolder.reset();
    // The two conditions are tried one at a time: first the folder is missing on a board account,
    // then the folder is there but the account is a news account.
    EXPECT_FALSE(frame->OnUpdateBoardCommand(CMainFrame::ID_OPEN_BOARD_IN_BROWSER));
    targets.treeFolder = u"/data/Account5/雑談.ctx"_s;
    services.flags = kFlagNews;
    EXPECT_FALSE(frame->OnUpdateBoardCommand(CMainFrame::ID_OPEN_BOARD_IN_BROWSER));
    SetBoardReceiver(previousReceiver);
    SetBoardListQueries(previousQueries);
}

TEST(BoardAddresses, OnlyHttpAndHttpsWithAHostGoToTheBrowser)
{
    struct Case {
        const char* address;
        bool browsable;
    };
    // The scheme is compared without regard to case, so "HTTPS" passes. "http:/etc/passwd" has the
    // right scheme but only one slash and so no host, and a blank in the path is refused as well.
    const Case cases[] = {
        {"http://bbs.example.jp/board/", true},
        {"HTTPS://bbs.example.jp/", true},
        {"ftp://bbs.example.jp/", false},
        {"httpfoo://bbs.example.jp/", false},
        {"http:/etc/passwd", false},
        {"file:///etc/passwd", false},
        {"", false},
        {"http://bbs.example.jp/a b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsBrowsableBoardAddress(QString::fromUtf8(c.address)), c.browsable) << c.address;
}

TEST_F(SendReceiveFixture, TransferAndHangUpQuestions)
{
    EXPECT_EQ(IsAnyTransferRunning(), 0);
    // Each flag is raised alone and cleared before the next, so each is shown to be enough by
    // itself.
    for (std::atomic<int>* flag : {&TourReceiveFlag, &PatrolReceiveFlag, &SelectiveReceiveFlag, &DialingFlag}) {
        *flag = 1;
        EXPECT_EQ(IsAnyTransferRunning(), 1);
        *flag = 0;
    }
    // Nothing was dialled here: nothing to hang up, and with TRDiscOnlyByMe off the answer is 1.
    EXPECT_EQ(HangUpDialupConnection(), 0);
    const ScopedSetting<int> onlyOwn(TRDiscOnlyByMe, 0);
    EXPECT_EQ(HangUpIfAutoDisconnect(), 1);
    // With the setting on, only a connection dialled here may be hung up. There is none, so the
    // answer changes from 1 to 0.
    TRDiscOnlyByMe = 1;
    EXPECT_EQ(HangUpIfAutoDisconnect(), 0);
}

}  // namespace

// ---- Tabs ----

namespace {

// Tab 0 is the mail window and tabs 1 to count are the list's entries, so count entries make count
// + 1 stops. Next goes to 0 from the last entry or beyond; previous goes from 0 to the last. For a
// current tab of 5 with 3 entries, previous gives 3 and not 4, which would still lie past the
// list.
TEST(TabNumbers, NextWrapsToTheMailWindowAndPreviousToTheLast)
{
    struct Case {
        const char* name;
        int current;
        int count;
        int next;
        int previous;
    };
    const Case cases[] = {
        {"no entries: both the mail window's", 0, 0, 0, 0},
        {"from the mail window", 0, 3, 1, 3},
        {"from the first entry", 1, 3, 2, 0},
        {"from the last entry", 3, 3, 0, 2},
        {"a tab past the list", 5, 3, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NextTabNumber(c.current, c.count), c.next);
        EXPECT_EQ(PreviousTabNumber(c.current, c.count), c.previous);
    }
}

TEST_F(SendReceiveFixture, DeletingTheFirstOfThreeTabsLeavesTheOtherTwoInOrder)
{
    CAtabManeger& tabs = TheAtabManager();
    // The tab manager is shared by the whole program, so its value is kept here before the test
    // overwrites the list.
    const ScopedSetting<CAtabManeger> saved(tabs);
    tabs.count = 3;
    tabs.path[0] = u"Account1/"_s;
    tabs.path[1] = u"Account1/受信.ctx"_s;
    tabs.path[2] = u"Account2/"_s;
    EXPECT_FALSE(frame->OnUpdateTabCommand(CMainFrame::ID_DELETE_TAB));
    frame->OnTabCommand(CMainFrame::ID_NEXT_TAB);
    // Tab 1 shows path[0], since tab 0 is the mail window and has no entry. That is why the delete
    // is disabled before this step and removes "Account1/" after it.
    ASSERT_EQ(frame->CurrentTab(), 1);
    EXPECT_TRUE(frame->OnUpdateTabCommand(CMainFrame::ID_DELETE_TAB));
    frame->OnTabCommand(CMainFrame::ID_DELETE_TAB);
    EXPECT_EQ(tabs.count, 2);
    EXPECT_EQ(tabs.path[0], u"Account1/受信.ctx"_s);
    EXPECT_EQ(tabs.path[1], u"Account2/"_s);
    // The remaining entries move down by one and the freed last slot is emptied, so no old path
    // stays behind the new count. The frame goes back to tab 0.
    EXPECT_TRUE(tabs.path[2].isEmpty());
    EXPECT_EQ(frame->CurrentTab(), 0);
    // Select: tab 0 always, an entry only while the list holds it.
    EXPECT_TRUE(frame->OnUpdateTabCommand(CMainFrame::ID_SELECT_TAB_FIRST));
    // Two entries are left, so the offset 2 is the last one that can be selected and 3 is refused.
    EXPECT_TRUE(frame->OnUpdateTabCommand(CMainFrame::ID_SELECT_TAB_FIRST + 2));
    EXPECT_FALSE(frame->OnUpdateTabCommand(CMainFrame::ID_SELECT_TAB_FIRST + 3));
    // From tab 0 the previous tab is the last entry, 2, and the next one after that wraps round to
    // 0.
    frame->OnTabCommand(CMainFrame::ID_PREVIOUS_TAB);
    EXPECT_EQ(frame->CurrentTab(), 2);
    frame->OnTabCommand(CMainFrame::ID_NEXT_TAB);
    EXPECT_EQ(frame->CurrentTab(), 0);
}

}  // namespace

// ---- Plug-in commands ----

namespace {

class RecordingPluginHost : public FramePluginHost {
public:
    QStringList seen;
    bool PluginsLoaded() override { return true; }
    // Claims 35001 as well, although it is among the first twenty ids. When that command is
    // refused, the refusal must therefore come from the frame and not from the host.
    bool OwnsCommand(int id, int) override { return id == 35020 || id == 35001; }
    void RunCommand(int id) override { seen << u"run %1"_s.arg(id); }
    int DispatchPluginEvent(int account, int event, qintptr kind, qintptr menu) override
    {
        // The menu handle differs from run to run, so only whether it is non-zero goes into the
        // line, as 1 or 0.
        seen << u"event %1 %2 %3 menu=%4"_s.arg(account).arg(event).arg(kind).arg(menu != 0);
        return 0;
    }
};

// The menu has no parent, so the caller owns it and has to delete it. Each id is stored as the
// action's data, which is where IdsOf reads it back.
QMenu* MenuWith(std::initializer_list<int> ids)
{
    auto* menu = new QMenu;
    for (int id : ids)
        menu->addAction(QString::number(id))->setData(id);
    return menu;
}

QList<int> IdsOf(const QMenu& menu)
{
    QList<int> ids;
    for (QAction* action : menu.actions())
        ids << action->data().toInt();
    return ids;
}

TEST(PluginMenuItems, TrimmingTakesOffFromTheFirstPluginItemOn)
{
    struct Case {
        const char* name;
        std::initializer_list<int> ids;
        QList<int> left;
    };
    // The plug-in range is 35000 to 35199 with both ends included. Trimming cuts at the first item
    // in that range and does not look at what follows, so in {35202, 35030, 33111} the 33111 goes
    // too, although it is not a plug-in id.
    const Case cases[] = {
        {"no plug-in item", {33111, 35202}, {33111, 35202}},
        {"plug-in items at the end", {33111, 35202, 35020, 35021}, {33111, 35202}},
        {"the range's first id", {35202, 35000}, {35202}},
        {"the range's last id", {35202, 35199}, {35202}},
        {"just outside the range", {34999, 35200}, {34999, 35200}},
        {"everything after the first goes", {35202, 35030, 33111}, {35202}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QMenu> menu(MenuWith(c.ids));
        TrimDynamicMenuItems(menu.get());
        EXPECT_EQ(IdsOf(*menu), c.left);
    }
}

TEST_F(SendReceiveFixture, PluginCommandsBeepInTheFirstTwentyAndTheMenuIsOfferedAfterTrimming)
{
    RecordingPluginHost host;
    FramePluginHost* previous = SetFramePluginHost(&host);
    EXPECT_FALSE(frame->OnUpdatePluginCommand(35001));
    EXPECT_TRUE(frame->OnUpdatePluginCommand(35020));
    EXPECT_TRUE(frame->OnUpdatePluginCommand(CMainFrame::ID_PLUGIN_MANAGER));
    frame->OnPluginCommand(35001);
    EXPECT_EQ(services.beeps, 1);
    frame->OnPluginCommand(35020);
    // The 35020 item stands for one left from an earlier showing of the menu. It has to be gone
    // before the plug-ins are asked, or their items would pile up each time.
    std::unique_ptr<QMenu> menu(MenuWith({33111, CMainFrame::ID_PLUGIN_MANAGER, 35020}));
    frame->RaisePluginMenuEvent(menu.get(), kPluginMenuKindMailWindow);
    EXPECT_EQ(IdsOf(*menu), (QList<int>{33111, CMainFrame::ID_PLUGIN_MANAGER}));
    // The whole list is compared, so it also shows that 35001 never reached the host. The event
    // line holds account 2, event 1001 and kind 3, with a menu handle that is not zero.
    EXPECT_EQ(host.seen, (QStringList{u"run 35020"_s, u"event 2 1001 3 menu=1"_s}));
    // Put back before the last two checks, which need the recording host gone, and before the
    // local host is destroyed.
    SetFramePluginHost(previous);
    // Without plug-ins nothing is enabled and nothing is offered.
    EXPECT_FALSE(frame->OnUpdatePluginCommand(CMainFrame::ID_PLUGIN_MANAGER));
    EXPECT_FALSE(frame->OnUpdatePluginCommand(35020));
}

}  // namespace
