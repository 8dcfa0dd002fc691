// The mode switches and saved modes: each under the administrator lock that covers it, the saved
// copies from their start values, and the on/off pairs that set a state rather than toggle it.

#include "frame_fakes.h"

#include "foundation/admin_profile.h"
#include "foundation/frame_settings.h"
#include "mail/account_flags.h"
#include "rules/search/find_replace_maneger_a.h"
#include "shell/mail_command_targets.h"
#include "shell/mode_switches.h"
#include "support/scoped_setting.h"

namespace {

// Compared for equality with the last box of a refused command, so any change to the message text
// shows up in the locked half of the switch test.
const QString kForbidden = u"本コマンドは、管理者により使用が禁止されています。"_s;

// The locks, the saved copies and the settings are process-wide, so the fixture resets the first
// two before and after each test and keeps the settings that the tests change in ScopedSetting
// members.
class ModeSwitchTest : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        // The saved copies outlive a test. Starting them afresh is what lets a test restore a mode
        // it has not saved and expect the start value.
        TheSavedModes() = SavedModes();
        // All bytes zero means nothing is locked; each test then sets just the locks it needs.
        std::memset(static_cast<void*>(&AdminLocks), 0, sizeof AdminLocks);
    }
    void TearDown() override
    {
        std::memset(static_cast<void*>(&AdminLocks), 0, sizeof AdminLocks);
        TheSavedModes() = SavedModes();
        FrameFixture::TearDown();
    }
    // The tests use 3 as the index into the per-account locks and for the account flags, so this
    // number and theirs must change together.
    const ScopedSetting<int> account_{CurrentAccountIndex, 3};
    const ScopedSetting<AdminLockFlags> locks_{AdminLocks};
    const ScopedSetting<int> dialup_{EnableDialUpConnect};
    const ScopedSetting<int> hangUp_{EnableAutoDisconnectSwitch};
    const ScopedSetting<int> threadChange_{EnableThreadChange};
    const ScopedSetting<int> wrap_{DoAutoWrapping};
    const ScopedSetting<int> log_{CollectLog};
    const ScopedSetting<int> timer_{TimerReceiving};
};

// Each switch with the lock that covers it: locked, it shows 207 and leaves its setting alone;
// unlocked, it sets what it names.
struct LockedSwitch {
    int command;
    // Run only after the unlocked half of the case, and sets a single lock, so a refusal can be
    // put down to that one.
    std::function<void()> lock;
    std::function<int()> value;
    // Differs from the value after in every row, so a switch that did nothing and a lock that did
    // not hold are both noticed.
    int before;
    int after;
};

TEST_F(ModeSwitchTest, EachSwitchUnderItsAdministratorLock)
{
    // HTML sending is a flag of the account, not a global, so it needs this pair of helpers to be
    // read and set as 0 or 1 like the other settings.
    const auto html = [] { return TheAccountManager().HasAccountFlag(3, kFlagAllowHtml) ? 1 : 0; };
    const auto setHtml = [](int on) { TheAccountManager().SetAccountFlag(3, on != 0, kFlagAllowHtml); };
    const quint32 keptFlags = TheAccountManager().AccountFlags(3);
    // The dial-up lock covers automatic disconnection too, so four rows share it. The thread row
    // ends at 0 because nothing was saved in this test and the saved copy still has its start
    // value.
    const std::vector<LockedSwitch> cases = {
        {ID_HTML_SENDING_ON, [] { AdminLocks.htmlSending[3] = 1; }, html, 0, 1},
        {ID_HTML_SENDING_OFF, [] { AdminLocks.htmlSending[3] = 1; }, html, 1, 0},
        {ID_HTML_SENDING_TOGGLE, [] { AdminLocks.htmlSending[3] = 1; }, html, 0, 1},
        {ID_DIALUP_ON, [] { AdminLocks.dialup[3] = 1; }, [] { return EnableDialUpConnect; }, 0, 1},
        {ID_DIALUP_OFF, [] { AdminLocks.dialup[3] = 1; }, [] { return EnableDialUpConnect; }, 1, 0},
        {ID_AUTO_DISCONNECT_ON, [] { AdminLocks.dialup[3] = 1; }, [] { return EnableAutoDisconnectSwitch; }, 0, 1},
        {ID_AUTO_DISCONNECT_OFF, [] { AdminLocks.dialup[3] = 1; }, [] { return EnableAutoDisconnectSwitch; }, 1, 0},
        {ID_RESTORE_THREAD_EDIT, [] { AdminLocks.threadEdit = 1; }, [] { return EnableThreadChange; }, 1, 0},
    };
    // Gives all the settings the same starting value, whichever one the case reads, so no case
    // depends on what the one before it left.
    const auto setBefore = [&](const LockedSwitch& c) {
        setHtml(c.before);
        EnableDialUpConnect = EnableAutoDisconnectSwitch = EnableThreadChange = c.before;
    };
    for (const LockedSwitch& c : cases) {
        SCOPED_TRACE(c.command);
        // Takes away the lock of the previous case; otherwise the unlocked half of this one could
        // be refused.
        std::memset(static_cast<void*>(&AdminLocks), 0, sizeof AdminLocks);
        setBefore(c);
        bool checked = false;
        EXPECT_TRUE(frame->ModeCommandState(c.command, &checked));
        EXPECT_TRUE(frame->OnModeCommand(c.command));
        EXPECT_EQ(c.value(), c.after);

        c.lock();
        // The unlocked run has already changed the setting. ID_DIALUP_ON, for one, left it at 1,
        // and without going back to 0 the refusal could not be told from a second switch-on.
        setBefore(c);
        const int boxesBefore = boxes.count();
        // A refused command still counts as handled: the answer is true and the refusal shows only
        // in the box and the unchanged setting.
        EXPECT_TRUE(frame->OnModeCommand(c.command));
        EXPECT_EQ(c.value(), c.before);
        // Fatal, because the next line takes the last box text and needs one to be there.
        ASSERT_EQ(boxes.count(), boxesBefore + 1);
        EXPECT_EQ(boxes.texts().back(), kForbidden);
        // The saving switch and the thread toggle have no update rule of their own.
        if (c.command != ID_RESTORE_THREAD_EDIT) {
            EXPECT_FALSE(frame->ModeCommandState(c.command, &checked));
        }
    }
    // The locks of other accounts and of mail editing leave these alone.
    std::memset(static_cast<void*>(&AdminLocks), 0, sizeof AdminLocks);
    // Account 3 is current, so a lock looked up under the wrong account, or the mail-edit lock
    // taken for the dial-up one, would refuse the command below.
    AdminLocks.dialup[4] = AdminLocks.htmlSending[4] = AdminLocks.mailEdit = 1;
    EnableDialUpConnect = 0;
    EXPECT_TRUE(frame->OnModeCommand(ID_DIALUP_ON));
    EXPECT_EQ(EnableDialUpConnect, 1);
    // SetAccountFlag touches only the bits it is given, so all bits are cleared first and the kept
    // ones then set. Setting the kept ones alone would leave behind a bit the cases had added.
    TheAccountManager().SetAccountFlag(3, false, 0xFFFFFFFFu);
    TheAccountManager().SetAccountFlag(3, true, keptFlags);
}

// No save comes before any of the restores, so the values must come from a fresh SavedModes.
TEST_F(ModeSwitchTest, SavedModesStartFromTheirStartValues)
{
    CFindReplaceManegerA& engine = TheFindReplaceManegerA();
    // The live conditions begin away from the values expected after the restore, such as 1 for
    // match case and 0 for searching in the folder, so a restore that skips one is noticed.
    const ScopedSetting<int> matchCase(engine.matchCase, 1);
    const ScopedSetting<quint16> option(engine.regularExpression, quint16(5));
    const ScopedSetting<int> widths(engine.widthsDistinct, 0);
    const ScopedSetting<int> whole(WholeWord, 1);
    const ScopedSetting<int> escapes(EnableEscapeSequence, 1);
    const ScopedSetting<int> inFolder(FindInFolder, 0);
    const ScopedSetting<int> multi(MultiText, 1);
    const ScopedSetting<int> round(FindRound, 0);
    DoAutoWrapping = 1;
    frame->OnModeCommand(ID_RESTORE_AUTO_WRAP);
    EXPECT_EQ(DoAutoWrapping, 0);

    frame->OnModeCommand(ID_RESTORE_FIND_CONDITIONS);
    EXPECT_EQ(CurrentFindConditions(), (FindConditions{0, 0, 0, 1, 0, 1, 0, 1}));
    // The set above is compared as a whole; these single reads tie some of its values to the
    // engine and to the globals themselves.
    EXPECT_EQ(engine.matchCase, 0);
    EXPECT_EQ(FindInFolder, 1);
    EXPECT_EQ(FindRound, 1);

    EnableThreadChange = 1;
    frame->OnModeCommand(ID_RESTORE_THREAD_EDIT);
    EXPECT_EQ(EnableThreadChange, 0);
}

TEST_F(ModeSwitchTest, SavedSetsComeBackWhole)
{
    // Both dates need more than 32 bits. Cut to 32, 0x1234567890 would come back as 0x34567890, so
    // the saved copy has to keep the full width.
    const ScopedSetting<qint64> start(QueryStartDate, Q_INT64_C(0x1234567890));
    const ScopedSetting<qint64> end(QueryEndDate, Q_INT64_C(0x2345678901));
    const ScopedSetting<int> mark(QueryMarkIndex, 7);
    const ScopedSetting<int> place(FindPlace, 2);
    const ScopedSetting<int> whole(WholeWord, 1);
    const QueryConditions kept = CurrentQueryConditions();
    frame->OnModeCommand(ID_SAVE_QUERY_CONDITIONS);
    // Wipes the live values after the save, so that a restore which did nothing could not pass.
    QueryStartDate = QueryEndDate = 0;
    QueryMarkIndex = FindPlace = WholeWord = 0;
    frame->OnModeCommand(ID_RESTORE_QUERY_CONDITIONS);
    EXPECT_EQ(CurrentQueryConditions(), kept);
    EXPECT_EQ(QueryStartDate, Q_INT64_C(0x1234567890));
    EXPECT_EQ(QueryEndDate, Q_INT64_C(0x2345678901));
    EXPECT_EQ(QueryMarkIndex, 7);
    EXPECT_EQ(WholeWord, 1);

    DoAutoWrapping = 1;
    frame->OnModeCommand(ID_SAVE_AUTO_WRAP);
    // Switching off changes the live setting only; the saved 1 must survive it for the restore
    // below.
    frame->OnModeCommand(ID_AUTO_WRAP_OFF);
    EXPECT_EQ(DoAutoWrapping, 0);
    frame->OnModeCommand(ID_RESTORE_AUTO_WRAP);
    EXPECT_EQ(DoAutoWrapping, 1);
}

// The on and off commands set a state: the one already in force is left as it is.
TEST_F(ModeSwitchTest, OnAndOffSetRatherThanToggle)
{
    TimerReceiving = 1;
    frame->OnModeCommand(ID_PERIODIC_RECEIVE_ON);
    EXPECT_EQ(TimerReceiving, 1);
    frame->OnModeCommand(ID_PERIODIC_RECEIVE_OFF);
    EXPECT_EQ(TimerReceiving, 0);
    // The second switch-off is the telling one: a toggle would bring the timer back to 1 here.
    frame->OnModeCommand(ID_PERIODIC_RECEIVE_OFF);
    EXPECT_EQ(TimerReceiving, 0);

    CollectLog = 0;
    frame->OnModeCommand(ID_TOGGLE_COLLECT_LOG);
    bool checked = false;
    EXPECT_TRUE(frame->ModeCommandState(ID_TOGGLE_COLLECT_LOG, &checked));
    EXPECT_TRUE(checked);
    EXPECT_EQ(CollectLog, 1);

    // Thread editing turns on only outside an IMAP4 account.
    const quint32 keptFlags = TheAccountManager().AccountFlags(3);
    // Account 3 is the current one, so its IMAP4 flag decides whether the toggle may turn thread
    // editing on.
    TheAccountManager().SetAccountFlag(3, true, kFlagImap4);
    EnableThreadChange = 0;
    frame->OnModeCommand(ID_THREAD_EDIT_TOGGLE);
    EXPECT_EQ(EnableThreadChange, 0);
    TheAccountManager().SetAccountFlag(3, false, kFlagImap4);
    frame->OnModeCommand(ID_THREAD_EDIT_TOGGLE);
    EXPECT_EQ(EnableThreadChange, 1);
    frame->OnModeCommand(ID_THREAD_EDIT_TOGGLE);
    EXPECT_EQ(EnableThreadChange, 0);
    // The IMAP4 flag was cleared above; this sets it again if the account had it at the start.
    TheAccountManager().SetAccountFlag(3, true, keptFlags);
}

// The mail window's editing, as the list and reading view answer it.
class FakeMailEdit final : public MailCommandTargets {
public:
    bool IsMailEditMode() override { return on; }
    void SetMailEditMode(bool value) override
    {
        on = value;
        // Turning on shows the message again with the header editing then in force.
        if (value)
            headerEditSeen = EnableHeaderEdit;
    }
    bool on = false;
    // Neither 0 nor 1, so it shows that editing was not turned on since the last reset.
    int headerEditSeen = -1;
};

// The values after hold for a run that is not refused; a refused run is checked against the values
// before.
struct MailEditCase {
    const char* name;
    int command;
    bool before;
    int headerBefore;
    bool after;
    int headerAfter;
};

TEST_F(ModeSwitchTest, MailEditSwitchesUnderTheirLocks)
{
    FakeMailEdit edit;
    // The fake is a local object, so the previous targets have to be put back before the test
    // returns, or the frame would keep a pointer to a dead object.
    MailCommandTargets* previous = SetMailCommandTargets(&edit);
    const ScopedSetting<int> header(EnableHeaderEdit);
    // The plain commands leave header editing as it was: "off" starts and ends with 1. The header
    // commands set both states together.
    const MailEditCase cases[] = {
        {"on", ID_MAIL_EDIT_ON, false, 0, true, 0},
        {"on stays on", ID_MAIL_EDIT_ON, true, 0, true, 0},
        {"off", ID_MAIL_EDIT_OFF, true, 1, false, 1},
        {"on with header editing", ID_MAIL_HEADER_EDIT_ON, false, 0, true, 1},
        {"on with header editing, already editing", ID_MAIL_HEADER_EDIT_ON, true, 0, true, 1},
        {"off with header editing", ID_MAIL_HEADER_EDIT_OFF, true, 1, false, 0},
    };
    for (const MailEditCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Unlocked it sets what it names; each lock that covers it refuses it with 207.
        for (const int lock : {0, 1, 2}) {
            SCOPED_TRACE(lock);
            std::memset(static_cast<void*>(&AdminLocks), 0, sizeof AdminLocks);
            AdminLocks.mailEdit = lock == 1 ? 1 : 0;
            AdminLocks.mailEdit2 = lock == 2 ? 1 : 0;
            const bool headerCommand = c.command == ID_MAIL_HEADER_EDIT_ON || c.command == ID_MAIL_HEADER_EDIT_OFF;
            const bool refused = lock == 1 || (lock == 2 && headerCommand);
            edit.on = c.before;
            edit.headerEditSeen = -1;
            EnableHeaderEdit = c.headerBefore;
            const int boxesBefore = boxes.count();
            EXPECT_TRUE(frame->OnModeCommand(c.command));
            EXPECT_EQ(edit.on, refused ? c.before : c.after);
            EXPECT_EQ(EnableHeaderEdit, refused ? c.headerBefore : c.headerAfter);
            EXPECT_EQ(boxes.count(), boxesBefore + (refused ? 1 : 0));
            // Switched on with header editing, the view took up the new setting.
            if (!refused && c.command == ID_MAIL_HEADER_EDIT_ON) {
                // The fake notes EnableHeaderEdit at the moment editing is turned on, so the
                // setting must be written first; the other order would note 0. The row that is
                // already editing shows that the view is told again even then.
                EXPECT_EQ(edit.headerEditSeen, 1);
            }
        }
    }

    // Saved and restored: the mail-edit state and the header editing come back; a saved off
    // leaves editing off.
    std::memset(static_cast<void*>(&AdminLocks), 0, sizeof AdminLocks);
    // The last loop run was a refused switch-off, which left editing on and the header setting at
    // 1. Restoring the unsaved start values therefore has to change both.
    frame->OnModeCommand(ID_RESTORE_MAIL_HEADER_EDIT);
    EXPECT_FALSE(edit.on);
    EXPECT_EQ(EnableHeaderEdit, 0);
    edit.on = true;
    EnableHeaderEdit = 1;
    frame->OnModeCommand(ID_SAVE_MAIL_HEADER_EDIT);
    frame->OnModeCommand(ID_MAIL_HEADER_EDIT_OFF);
    EXPECT_FALSE(edit.on);
    frame->OnModeCommand(ID_RESTORE_MAIL_HEADER_EDIT);
    EXPECT_TRUE(edit.on);
    EXPECT_EQ(EnableHeaderEdit, 1);
    // The header lock refuses the saving switches, not the plain ones.
    AdminLocks.mailEdit2 = 1;
    // Two commands follow but one box is expected: the save is refused, and the plain switch-off
    // goes through and ends editing.
    const int boxesBefore = boxes.count();
    frame->OnModeCommand(ID_SAVE_MAIL_HEADER_EDIT);
    frame->OnModeCommand(ID_MAIL_EDIT_OFF);
    EXPECT_EQ(boxes.count(), boxesBefore + 1);
    EXPECT_FALSE(edit.on);
    SetMailCommandTargets(previous);
}

}  // namespace
