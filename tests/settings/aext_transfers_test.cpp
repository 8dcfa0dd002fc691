// The receive page's fill and apply without its window: a round trip loses nothing, the quote
// mark keeps its blanks through the stored quotes, a sound never chosen stays, the list dialogs'
// flags reach every listed account, and periodic receive restarts only for a change of its timing
// while it runs.

#include "foundation/mailer_settings.h"
#include "settings/account/aext_transfers.h"
#include "support/scoped_setting.h"
#include "transport/account_file.h"
#include "transport/account_table.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Stands in for the folder tree, whose order of accounts decides the order of the page's lists.
class TreeOrder : public AccountTableServices {
public:
    std::vector<int> TreeAccountOrder() override { return order; }
    std::vector<int> order;
};

class AextTransfersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The services in use before are kept, because TearDown has to put them back while this
        // tree still exists.
        previous_ = SetAccountTableServices(&tree);
        CAccountManeger& accounts = TheAccountManager();
        for (int i : {0, 1, 2})
            accounts.ResetAccountSlot(i);
        // The current account is neither first in the table nor first in the tree. With the order
        // 2, 0, 1 no account's list position equals its index, so mixing the two up fails a test.
        CurrentAccountIndex = 1;
        tree.order = {2, 0, 1};
    }
    void TearDown() override
    {
        SetAccountTableServices(previous_);
        // Slot 0 is left out because slot0_ holds its earlier state; slots 1 and 2 were set up
        // only for the test and are taken out of use.
        for (int i : {1, 2})
            TheAccountManager().Slot(i)->inUse = 0;
    }

    // These are constructed with the fixture, before SetUp resets the slots and moves the current
    // account.
    const ScopedSetting<AccountOptions> options_{DefaultAccountOptions};
    const ScopedSetting<AccountTableSlot> slot0_{*TheAccountManager().Slot(0)};
    const ScopedSetting<int> current_{CurrentAccountIndex};
    const ScopedSetting<int> timer_{TimerReceiving, 0};
    const ScopedSetting<int> base_{ByBaseTime, 0}, interval_{IntervalMinutes, 10}, shorter_{TRShorterForTelepho, 0},
        telepho_{TRIntmForTelepho, 30}, nmpSound_{NMPSound, 0}, closing_{NmpTRClosingType, 0},
        popup_{TRPopupForNewMail, 0};
    const ScopedSetting<QString> macro_{TRMacroName};
    TreeOrder tree;

private:
    AccountTableServices* previous_ = nullptr;
};

}  // namespace

// Fills the page from settings that differ from one another and applies it unedited; a value
// stored in the wrong place would show up in the comparison.
TEST_F(AextTransfersTest, ARoundTripChangesNothing)
{
    AccountOptions& options = DefaultAccountOptions;
    options.deleteAfterReceive = 0;
    options.deleteOldOnServer = 1;
    options.deleteAfterDays = 45;
    options.sortReceived = 0;
    options.keepReceivedSource = 0;
    options.selectiveReceiveLines = 33;
    options.receiveCharset = 12;
    // Stored with quotes around it so that the outer blanks survive. Fill takes the quotes off,
    // giving a bar between two blanks, and Apply puts them back.
    options.replyQuoteMark = u"\" | \""_s;
    options.replySubjectForm = 5;
    options.replyHeaderTemplate = u"丁寧な返信"_s;
    options.forwardHeaderTemplate = u"Forward"_s;
    options.signatureTitle = u"会社"_s;
    options.extraHeaderTemplate = u"X-Face"_s;
    options.forwardQuoteMark = u">> "_s;
    options.newMailSound = 7;
    options.sendingSound = 8;
    options.receivingSound = 9;
    options.manualSound = 10;
    options.logFilePrefix = u"wk"_s;
    CAccountManeger& accounts = TheAccountManager();
    for (quint32 flag : {kFlagReceiveTour, kFlagSkipReceived, kFlagMemoPad, kFlagSkipReceivedNews})
        accounts.SetAccountFlag(1, true, flag);
    accounts.SetAccountFlag(1, false, kFlagSaveReceivedForm);
    // A flag on an account other than the current one, so the round trip covers the list as well
    // as the page's own boxes.
    accounts.SetAccountFlag(2, true, kFlagPeriodicReceive);
    IntervalMinutes = 25;
    TRMacroName = u"巡回後"_s;
    NMPSound = 3;
    const AccountOptions optionsBefore = options;
    const std::array<quint32, 3> flagsBefore{accounts.AccountFlags(0), accounts.AccountFlags(1),
                                             accounts.AccountFlags(2)};

    AextPageFields page;
    FillAextPage(page);
    EXPECT_EQ(page.quoteMark, u" | "_s);
    EXPECT_EQ(page.listedAccounts, (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(page.periodic.intervalMinutes, 25);
    // False means periodic receive need not restart: the interval is still 25, and the timer is
    // not running.
    EXPECT_FALSE(ApplyAextPage(page));

    EXPECT_EQ(options, optionsBefore);
    EXPECT_EQ((std::array<quint32, 3>{accounts.AccountFlags(0), accounts.AccountFlags(1), accounts.AccountFlags(2)}),
              flagsBefore);
    EXPECT_EQ(IntervalMinutes, 25);
    EXPECT_EQ(TRMacroName, u"巡回後"_s);
    EXPECT_EQ(NMPSound, 3);
}

TEST_F(AextTransfersTest, TheQuoteMarkKeepsItsBlanksAndAnUnchosenSoundStays)
{
    DefaultAccountOptions.receivingSound = 4;
    AextPageFields page;
    FillAextPage(page);
    page.quoteMark = u"> "_s;
    // In the order new mail, sending, receiving, manual. The third was not chosen, so
    // receivingSound keeps its 4 while the others are stored.
    page.sounds = {12, 0, kSoundNotChosen, 1};
    ApplyAextPage(page);
    EXPECT_EQ(DefaultAccountOptions.replyQuoteMark, u"\"> \""_s);
    EXPECT_EQ(DefaultAccountOptions.newMailSound, 12);
    EXPECT_EQ(DefaultAccountOptions.receivingSound, 4);
    EXPECT_EQ(DefaultAccountOptions.manualSound, 1);

    // A second page is filled from the stored, quoted form and must show the mark as it was typed,
    // with its blank at the end.
    AextPageFields again;
    FillAextPage(again);
    EXPECT_EQ(again.quoteMark, u"> "_s);
}

TEST_F(AextTransfersTest, ListedAccountsKeepTheirFlagsAndTheCurrentAccountsBoxesWin)
{
    CAccountManeger& accounts = TheAccountManager();
    AextPageFields page;
    FillAextPage(page);
    // The flags go by list position, not by account index: here accounts 2 and 0 are ticked and
    // account 1 is not.
    page.listedTourFlags = {1, 1, 0};  // accounts 2, 0, 1
    page.listedPeriodicFlags = {0, 1, 1};
    // The list said 0 for account 1 and this box says 1, so the flag ends up on. For periodic
    // receive it is the other way round, 1 in the list and 0 in the box, and the flag ends up off.
    page.receiveTour = 1;  // the current account (1), ticked after the list
    page.periodicReceive = 0;
    // A value of -1, with nothing selected, must not reach the setting, which stays at 0.
    page.periodic.nmpTRClosingType = -1;
    ApplyAextPage(page);
    EXPECT_TRUE(accounts.HasAccountFlag(2, kFlagReceiveTour));
    EXPECT_FALSE(accounts.HasAccountFlag(2, kFlagPeriodicReceive));
    EXPECT_TRUE(accounts.HasAccountFlag(0, kFlagReceiveTour));
    EXPECT_TRUE(accounts.HasAccountFlag(0, kFlagPeriodicReceive));
    EXPECT_TRUE(accounts.HasAccountFlag(1, kFlagReceiveTour));
    EXPECT_FALSE(accounts.HasAccountFlag(1, kFlagPeriodicReceive));
    EXPECT_EQ(NmpTRClosingType, 0);
}

// ApplyAextPage returns true only if one of the four timing values differs from the live setting
// and the timer runs. Sounds and the pop-up are stored without a restart.
TEST_F(AextTransfersTest, PeriodicReceiveRestartsOnlyWhenItsTimingChangesWhileItRuns)
{
    struct Case {
        const char* name;
        int running;
        void (*change)(PeriodicReceiveKeys&);
        bool restarts;
    };
    const Case cases[] = {
        {"interval, running", 1, [](PeriodicReceiveKeys& k) { k.intervalMinutes = 15; }, true},
        {"aligned to the clock, running", 1, [](PeriodicReceiveKeys& k) { k.byBaseTime = 1; }, true},
        {"shorter for dial-up, running", 1, [](PeriodicReceiveKeys& k) { k.trShorterForTelepho = 1; }, true},
        {"dial-up interval, running", 1, [](PeriodicReceiveKeys& k) { k.trIntmForTelepho = 60; }, true},
        {"interval, stopped", 0, [](PeriodicReceiveKeys& k) { k.intervalMinutes = 15; }, false},
        {"new-mail sound only, running", 1, [](PeriodicReceiveKeys& k) { k.nmpSound = 2; }, false},
        {"pop-up only, running", 1, [](PeriodicReceiveKeys& k) { k.trPopupForNewMail = 1; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew in each round, because Apply stores the changed values; each row then starts
        // from 10 minutes and differs only in its own change.
        const ScopedSetting<int> interval(IntervalMinutes, 10), base(ByBaseTime, 0), shorter(TRShorterForTelepho, 0),
            telepho(TRIntmForTelepho, 30);
        TimerReceiving = c.running;
        AextPageFields page;
        FillAextPage(page);
        c.change(page.periodic);
        // An interval going from 10 to 15 gives true while the timer runs and false while it is
        // stopped.
        EXPECT_EQ(ApplyAextPage(page), c.restarts);
    }
}
