/*
 * Checks the yes/no questions about accounts, folders, running jobs, macros and the restore
 * password against a fake set of services. The fixture gives the globals known values and installs
 * the fake; a test then changes a global or a field of the fake and asks again. The answers thus
 * depend on two sources: settings such as EnImap4Online, and replies from the installed
 * StateTestServices. Tests without the fixture run with the services that were there before,
 * because the fake puts them back when it is destroyed.
 */
#include "foundation/state_tests.h"

#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"

#include <gtest/gtest.h>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// Accounts in "/data/AccountN/"; slot 2 is a free slot.
class FakeStateServices : public StateTestServices {
public:
    // Installs itself and keeps the services it displaces, so fakes must be destroyed in the
    // reverse order of their creation for the right one to come back.
    FakeStateServices() { previous_ = SetStateTestServices(this); }
    ~FakeStateServices() override { SetStateTestServices(previous_); }

    bool IsNewsAccount(int slot) const override { return kind(slot) == 'n'; }
    bool IsWebBoardAccount(int slot) const override { return kind(slot) == 'w'; }
    bool IsImap4Account(int slot) const override { return kind(slot) == 'i'; }
    bool IsPluginAccount(int slot) const override { return kind(slot) == 'p'; }
    // The reverse of AccountFolderPath: "/data/Account4/x" gives slot 3, and a path under no
    // listed account gives -1. The slash that ends each folder path matters to the prefix test,
    // since "/data/Account1" without it would also match "/data/Account10/".
    int AccountIndexOfFolder(const QString& path) const override
    {
        for (const auto& [slot, kind] : kinds) {
            if (path.startsWith(AccountFolderPath(slot)))
                return slot;
        }
        return -1;
    }
    // Folder names count from 1 and slots from 0, so slot 1 lives in Account2. A slot missing from
    // kinds has an empty path.
    QString AccountFolderPath(int slot) const override
    {
        return kinds.count(slot) != 0 ? u"/data/Account%1/"_s.arg(slot + 1) : QString();
    }
    // Follows ActiveAccountIndex at the time of the call, so a test that switches the account also
    // moves this outbox.
    QString CurrentOutboxPath() const override { return AccountFolderPath(ActiveAccountIndex) + u"送信/待ち.ctx"_s; }
    bool IsSelectableRemoteImapFolder(const QString& path) const override { return path.endsWith(u"remote.ctx"); }
    // Reports a job for kind 0 and no other, so code that asks about a different kind sees an idle
    // program even while busy is set.
    int IsBusy(int kind) const override { return kind == 0 && busy ? 1 : 0; }
    // Answers for receiving alone; a question about sending gets false whatever onlineOperation
    // holds.
    bool IsOnlineOperationBusy(bool receive) const override { return receive && onlineOperation; }
    bool ReceiveMarkedFlag() const override { return receiveMarked; }
    bool IsMainWindowMinimizedOrInTray() const override { return minimised; }
    bool AskStartupPassword() override
    {
        ++prompts;
        return passwordAnswer;
    }
    bool IsMacroPlaying() const override { return macroPlaying; }

    // Slot to kind: 'm' mail, 'n' news, 'w' web board, 'i' IMAP4, 'p' plug-in.
    std::map<int, char> kinds{{0, 'm'}, {1, 'i'}, {3, 'n'}, {4, 'w'}, {5, 'p'}};
    bool busy = false;
    bool onlineOperation = false;
    bool receiveMarked = false;
    bool minimised = false;
    bool macroPlaying = false;
    bool passwordAnswer = false;
    int prompts = 0;

private:
    // A slot that is not in the map yields NUL, which equals none of the kind letters, so all four
    // account questions answer false for it.
    char kind(int slot) const { return kinds.count(slot) != 0 ? kinds.at(slot) : '\0'; }
    StateTestServices* previous_ = nullptr;
};

// services_ is declared last, so it is installed after the globals have their starting values and
// removed before the other members are destroyed.
class StateTestsTest : public ::testing::Test {
protected:
    ScopedSetting<int> active_{ActiveAccountIndex, 0};
    ScopedSetting<int> online_{EnImap4Online, 1};
    ScopedSetting<int> duringCommunication_{EnImap4DwsOnCom, 0};
    ScopedSetting<int> checkMacro_{CheckMacroCom, 0};
    ScopedSetting<int> tray_{TrayIconAlways, 0};
    ScopedSetting<std::atomic<int>> communicating_{CommunicatingFlag, 0};
    FakeStateServices services_;
};

}  // namespace

// The two version lookups reach 0 in different ways: the first library can't be loaded, the second
// loads but lacks the entry point.
TEST(StateTestsSystem, ThisSystemIsNoOldWindows)
{
    EXPECT_FALSE(IsOldWin9x());
    EXPECT_FALSE(IsWindowsNT4());
    EXPECT_TRUE(IsWindowsVistaOrLater());
    EXPECT_EQ(GetDllVersion(u"no-such-library-here.so"_s), 0u);
    EXPECT_EQ(GetDllVersion(u"libc.so.6"_s), 0u);  // loads, but has no DllGetVersion
}

// A plain TEST, so no fake is installed. Account 0 still counts as a mail account, and the IMAP
// check lets the folder through rather than blocking it.
TEST(StateTestsSystem, WithoutServicesThereAreNoAccountsAndNoJobs)
{
    EXPECT_FALSE(IsCurrentAccountImap());
    EXPECT_TRUE(IsMailAccount(0));
    EXPECT_FALSE(IsOutboxFolder(u"/data/Account1/送信/待ち.ctx"_s));
    EXPECT_TRUE(CheckImapFolderAccess(u"/data/Account2/受信.ctx"_s));
    EXPECT_FALSE(IsMacroRunning());
}

// An IMAP4 account (slot 1) counts as a mail account too, while news and web board accounts do
// not.
TEST_F(StateTestsTest, AccountKinds)
{
    EXPECT_TRUE(IsMailAccount(0));
    EXPECT_TRUE(IsMailAccount(1));
    EXPECT_FALSE(IsMailAccount(3));
    EXPECT_FALSE(IsMailAccount(4));
    EXPECT_FALSE(IsCurrentAccountImap());
    ActiveAccountIndex = 1;
    EXPECT_TRUE(IsCurrentAccountImap());
    EXPECT_FALSE(IsCurrentAccountPlugin());
    ActiveAccountIndex = 5;
    EXPECT_TRUE(IsCurrentAccountPlugin());
}

// The active account is 0, yet slot 3's outbox matches: what has to agree is the part after the
// account folder, "送信/待ち.ctx", with letter case ignored.
TEST_F(StateTestsTest, OutboxIsComparedInsideTheAccountFolder)
{
    EXPECT_TRUE(IsOutboxFolder(u"/data/Account1/送信/待ち.ctx"_s));
    EXPECT_TRUE(IsOutboxFolder(u"/data/Account4/送信/待ち.ctx"_s));  // another account's outbox too
    EXPECT_TRUE(IsOutboxFolder(u"/data/Account1/送信/待ち.CTX"_s));
    EXPECT_FALSE(IsOutboxFolder(u"/data/Account1/送信/草稿.ctx"_s));
    EXPECT_FALSE(IsOutboxFolder(u"/data/Account1/送信.ctx"_s));
    EXPECT_FALSE(IsOutboxFolder(u"/data/Account3/送信/待ち.ctx"_s));  // free slot: outside every account
    EXPECT_FALSE(IsOutboxFolder(QString()));
}

// The fake accepts any path ending in "remote.ctx", so the refusal for Account1 must come from the
// account's kind and the last one from the online setting.
TEST_F(StateTestsTest, RemoteImapFolderNeedsOnlineModeAndAnImapAccount)
{
    EXPECT_TRUE(IsRemoteImapFolder(u"/data/Account2/remote.ctx"_s));
    EXPECT_FALSE(IsRemoteImapFolder(u"/data/Account2/local.ctx"_s));
    EXPECT_FALSE(IsRemoteImapFolder(u"/data/Account1/remote.ctx"_s));
    EnImap4Online = 0;
    EXPECT_FALSE(IsRemoteImapFolder(u"/data/Account2/remote.ctx"_s));
}

// Goes from no job to a job that is allowed. While a job runs, an IMAP folder is open to access if
// EnImap4DwsOnCom is set and an online receive operation is running; either one alone is not
// enough. Mail folders and free slots stay accessible throughout.
TEST_F(StateTestsTest, ImapFolderWhileAJobRuns)
{
    const ModalRecorder boxes;
    const QString imapFolder = u"/data/Account2/受信.ctx"_s;
    const QString mailFolder = u"/data/Account1/受信.ctx"_s;
    const QString freeSlotFolder = u"/data/Account3/受信.ctx"_s;
    EXPECT_FALSE(WarnIfImapFolderBusy(imapFolder));  // no job
    EXPECT_TRUE(CheckImapFolderAccess(imapFolder));

    services_.busy = true;
    EXPECT_FALSE(WarnIfImapFolderBusy(mailFolder));
    EXPECT_FALSE(WarnIfImapFolderBusy(QString()));
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(WarnIfImapFolderBusy(imapFolder));
    // Asserted rather than expected, because front() on an empty list is undefined.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.texts().front(), u"IMAP4アカウントでは、通信中には実行できません。"_s);

    EXPECT_TRUE(CheckImapFolderAccess(mailFolder));
    EXPECT_TRUE(CheckImapFolderAccess(freeSlotFolder));
    EXPECT_FALSE(CheckImapFolderAccess(imapFolder));  // not allowed during communication
    EnImap4DwsOnCom = 1;
    EXPECT_FALSE(CheckImapAccountAccess(1));  // allowed, but no online operation runs
    services_.onlineOperation = true;
    EXPECT_TRUE(CheckImapAccountAccess(1));
}

// The rows amount to this: a macro must be playing, and if CheckMacroCom is set, either the
// receive mark must be set or nothing may be communicating. In the last row a macro plays, but
// communication runs without the mark, so the answer is false.
TEST_F(StateTestsTest, MacroRunning)
{
    struct Row {
        int checkCom;
        bool playing;
        bool receiveMarked;
        int communicating;
        bool expected;
    };
    const Row rows[] = {
        {0, false, true, 0, false}, {0, true, false, 1, true}, {1, false, true, 0, false},  // no macro
        {1, true, true, 1, true},                                                           // receive-marked
        {1, true, false, 0, true},                                                          // nothing communicates
        {1, true, false, 1, false},
    };
    for (const Row& row : rows) {
        CheckMacroCom = row.checkCom;
        services_.macroPlaying = row.playing;
        services_.receiveMarked = row.receiveMarked;
        CommunicatingFlag = row.communicating;
        // A failure prints the four inputs as digits, for example 1101 for the last row.
        EXPECT_EQ(IsMacroRunning(), row.expected)
            << row.checkCom << row.playing << row.receiveMarked << row.communicating;
    }
}

// With the tray icon permanently on and the window not minimised, no password is asked for.
// Minimising the window, or turning that setting off, each leads to a prompt whose answer becomes
// the result, hence two prompts in all.
TEST_F(StateTestsTest, PasswordOnRestore)
{
    TrayIconAlways = 1;
    EXPECT_TRUE(CheckPasswordOnRestore());
    EXPECT_EQ(services_.prompts, 0);
    services_.minimised = true;
    EXPECT_FALSE(CheckPasswordOnRestore());
    TrayIconAlways = 0;
    services_.minimised = false;
    services_.passwordAnswer = true;
    EXPECT_TRUE(CheckPasswordOnRestore());
    EXPECT_EQ(services_.prompts, 2);
}
