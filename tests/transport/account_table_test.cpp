/*
 * Checks the table of fifty mail accounts, from slot defaults, names, flags and menus to folder
 * paths, jobs, the sections of the program data file and the log-on pairs. Plain table logic is
 * tested on a local CAccountManeger; jobs, changes of the current account, whole data files and
 * log-on work on TheAccountManager(), which outlives a test and is therefore put back with
 * ResetGlobalTable(). Indices run from 0 to 49, while folder numbers and menu numbers are the
 * index plus one. The data file splits the table into a part of 20 slots and a part of 30.
 * Dialogs, keyboard state and the log-on prompt are replaced by recorders and stubs.
 */
#include "transport/account_table.h"

#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "foundation/program_data_file.h"
#include "foundation/temporary_data_folder.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"
#include "support/test_files.h"
#include "transport/com_info.h"
#include "support/stored_bytes.h"
#include "support/scoped_install.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// The global table back to its state at start-up: one account NewAcc01 at index 0.
void ResetGlobalTable()
{
    // Flag words and session log-on pairs are kept apart from the slots, so a fresh
    // AccountTableSlot does not clear them and the loop has to reset them one by one.
    CAccountManeger& table = TheAccountManager();
    for (int i = 0; i < kMaxAccounts; ++i) {
        *table.Slot(i) = AccountTableSlot();
        *table.NewsRecord(i) = AccountNewsRecord();
        // SetAccountFlag() changes just the bits it is given. Clearing the whole word first makes
        // the next call leave exactly kNewAccountFlags, with no bit surviving from an earlier
        // test.
        table.SetAccountFlag(i, false, 0xFFFFFFFFu);
        table.SetAccountFlag(i, true, kNewAccountFlags);
        table.SetSessionLogon(i, QString(), QString());
    }
    // Must follow the loop: a reset slot takes the first free NewAcc name, so an old NewAcc01 in
    // another slot would make this one NewAcc02.
    table.ResetAccountSlot(0);
    CurrentAccountIndex = 0;
    SelectedAccountIndex = 0;
}

// Makes accounts used by index, each named "name" + (index + 1).
void UseAccounts(CAccountManeger& table, std::initializer_list<int> indices)
{
    // The reset comes first because it puts the slot in use, and RenameAccount() refuses an unused
    // slot.
    for (int index : indices) {
        table.ResetAccountSlot(index);
        table.RenameAccount(index, u"name"_s + QString::number(index + 1));
    }
}

TEST(AccountTable, StartsWithOneNewAccountOfDefaultPortsAndFlags)
{
    CAccountManeger table;
    EXPECT_EQ(table.CountUsedAccounts(), 1);
    EXPECT_EQ(table.GetAccountName(0), u"NewAcc01"_s);
    const AccountTableSlot& slot = *table.Slot(0);
    EXPECT_EQ(slot.smtpPort, 25);
    EXPECT_EQ(slot.receivePort, 110);
    EXPECT_EQ(table.NewsRecord(0)->nntpPort, 119);
    // The sum of the five bits tested below: 0x80000 + 0x10000 + 0x8000 + 0x2000 + 0x1000 =
    // 0x9b000.
    EXPECT_EQ(table.AccountFlags(0), 0x9b000u);
    // Message-Id, machine-dependent check, sorting sent, received form, skipping read news.
    for (quint32 bit : {0x1000u, 0x2000u, 0x8000u, 0x10000u, 0x80000u})
        EXPECT_TRUE(table.HasAccountFlag(0, bit)) << bit;
    // None of these bits is part of 0x9b000, so a new account starts with them off.
    for (quint32 bit : {0x1u, 0x8u, 0x4000u, 0x40000u, 0x2000000u})
        EXPECT_FALSE(table.HasAccountFlag(0, bit)) << bit;
}

TEST(AccountTable, NewAccountNamesFillTheFirstGap)
{
    CAccountManeger table;
    table.ResetAccountSlot(2);  // NewAcc02
    // Names in use are now NewAcc01 and NewAcc03. The next new name is the lowest free number, 02,
    // not one more than the highest, and slot 5 takes it.
    table.RenameAccount(2, u"NewAcc03"_s);
    EXPECT_EQ(table.MakeNewAccountName(), u"NewAcc02"_s);
    EXPECT_EQ(table.ResetAccountSlot(5), u"NewAcc02"_s);

    // A slot's own old name does not count when it is reset.
    EXPECT_EQ(table.ResetAccountSlot(0), u"NewAcc01"_s);

    // Slot 2 holds NewAcc03 and slot 5 NewAcc02 here. Going up from 0, slot 1 finds 01 to 03 taken
    // and becomes 04, slot 2 gets its own 03 again, slots 3 and 4 become 05 and 06, and slot 5
    // keeps 02. From slot 6 on the number is the index plus one, which ends at NewAcc50.
    for (int i = 0; i < kMaxAccounts; ++i)
        table.ResetAccountSlot(i);
    EXPECT_EQ(table.CountUsedAccounts(), 50);
    EXPECT_EQ(table.GetAccountName(49), u"NewAcc50"_s);
    // The name is worked out from the names in use alone, so it goes on to 51 although no slot is
    // free.
    EXPECT_EQ(table.MakeNewAccountName(), u"NewAcc51"_s);
}

TEST(AccountTable, RenameRefusesEmptyTakenAndOwnNames)
{
    CAccountManeger table;
    UseAccounts(table, {1});
    // The order counts: the five refused calls run while account 0 is still NewAcc01, and the one
    // accepted rename comes last. The refusals are an empty name, the account's own name, the name
    // of account 1, an unused slot and an index past the end.
    struct Case {
        int index;
        QString name;
        int result;
    } cases[] = {
        {0, u""_s, 0},     {0, u"NewAcc01"_s, 0}, {0, u"name2"_s, 0},
        {7, u"free"_s, 0}, {50, u"free"_s, 0},    {0, u"Work"_s, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table.RenameAccount(c.index, c.name), c.result) << c.index << " " << c.name.toStdString();
    EXPECT_EQ(table.GetAccountName(0), u"Work"_s);
    // The first argument is the index left out of the search. With -1 none is left out and "Work"
    // counts as taken; with 0 its own holder is skipped and the name is free.
    EXPECT_TRUE(table.IsAccountNameTaken(-1, u"Work"_s));
    EXPECT_FALSE(table.IsAccountNameTaken(0, u"Work"_s));
    EXPECT_FALSE(table.IsAccountNameTaken(-1, u""_s));
    EXPECT_EQ(table.FindAccountIndexByName(u"name2"_s), 1);
    // Account names are compared with regard to case, so "NAME2" does not find "name2".
    EXPECT_EQ(table.FindAccountIndexByName(u"NAME2"_s), -1);
}

TEST(AccountTable, FlagsOfUnusedSlotsAndIconKinds)
{
    CAccountManeger table;
    // The flag word of an unused slot can be set and read, but the count and the search for a flag
    // look at used slots. Code that needs an existing account therefore can't rely on
    // HasAccountFlag() alone.
    table.SetAccountFlag(3, true, kFlagReceiveTour);  // slot 3 unused
    EXPECT_TRUE(table.HasAccountFlag(3, kFlagReceiveTour));
    EXPECT_EQ(table.CountAccountsWithFlag(kFlagReceiveTour), 0);
    EXPECT_EQ(table.FindFirstAccountWithFlag(kFlagReceiveTour), -1);
    table.SetReceiveTourAccount(0, true);
    EXPECT_EQ(table.CountReceiveTourAccounts(), 1);
    EXPECT_FALSE(table.HasAccountFlag(50, 0xFFFFFFFFu));
    table.SetAccountFlag(50, true, 1);  // ignored, no crash

    // Kinds 0 to 10 are read back as stored; 11 and above, and negative ones, read as 0.
    struct Case {
        int stored;
        int read;
    } kinds[] = {{0, 0}, {10, 10}, {11, 0}, {12, 0}, {15, 0}, {16, 0}, {-1, 0}};
    for (const Case& c : kinds) {
        table.SetAccountIconKind(0, c.stored);
        EXPECT_EQ(table.GetAccountIconKind(0), c.read) << c.stored;
    }
    table.SetAccountIconKind(0, 12);
    // The kind sits in the four bits 0xF00 of the flag word, so 12, or 0xC, appears as 0xC00. The
    // range is applied on reading, not on storing.
    EXPECT_EQ(table.AccountFlags(0) & 0xF00u, 0xC00u);  // stored as given, read as 0
    EXPECT_EQ(table.GetAccountIconKind(50), 0);

    const int indices[] = {0, 3, 50};
    int out[3] = {-1, -1, -1};
    table.GetAccountFlagArray(3, indices, kFlagReceiveTour, out);
    // The three answers are packed into one number: 1 + 1 * 10 + 0 * 100 = 11. Slot 3 answers 1
    // although unused, and index 50 is answered with 0; had its -1 been left in place, the sum
    // would be -89.
    EXPECT_EQ(out[0] + out[1] * 10 + out[2] * 100, 11);
    table.GetAccountFlagArray(0, indices, kFlagReceiveTour, out);  // n outside 1..50: nothing

    // Options differ from flags here: on the unused slot 3 the option reads as 0 and setting it
    // returns nullptr, where the flag could be set.
    EXPECT_EQ(table.HasAccountOption(3, 0x1), 0);
    EXPECT_EQ(table.SetAccountOption(3, true, 0x1), nullptr);
    ASSERT_NE(table.SetAccountOption(0, true, 0x4), nullptr);
    EXPECT_EQ(table.HasAccountOption(0, 0x4), 1);
}

TEST(AccountTable, FromAddresses)
{
    CAccountManeger table;
    UseAccounts(table, {1, 2});
    table.Slot(0)->displayName = u"山田 太郎"_s;
    table.Slot(0)->mailAddress = u"taro@example.jp"_s;
    // The trailing space is part of the test: the address must still come out with a single space
    // before "<".
    table.Slot(1)->displayName = u"Hanako "_s;
    table.Slot(1)->mailAddress = u"h@example.jp"_s;
    // Account 2 has both a mail name and a news name. Setting kFlagNews makes its From address
    // come from the news record, in the single lookup and in the list alike.
    table.Slot(2)->displayName = u"mail name"_s;
    table.NewsRecord(2)->newsDisplayName = u"News Name"_s;
    table.NewsRecord(2)->newsMailAddress = u"news@example.jp"_s;
    table.SetAccountFlag(2, true, kFlagNews);

    EXPECT_EQ(table.MakeFromAddress(0), u"山田 太郎 <taro@example.jp>"_s);
    EXPECT_EQ(table.MakeFromAddress(1), u"Hanako <h@example.jp>"_s);
    EXPECT_EQ(table.MakeFromAddress(2), u"News Name <news@example.jp>"_s);
    // Index 3 is unused and gives an empty address; the list below holds the three used accounts
    // and leaves such slots out.
    EXPECT_EQ(table.MakeFromAddress(3), u""_s);
    QStringList all;
    EXPECT_EQ(table.ListFromAddresses(&all), 3);
    EXPECT_EQ(all.value(2), u"News Name <news@example.jp>"_s);

    table.NewsRecord(2)->newsServer = u"news.example.jp"_s;
    EXPECT_EQ(table.FindNewsAccountByServer(u"news.example.jp"_s, -1), 2);
    // A port of -1 leaves the port out of the match. With 563, a port this test gave to no
    // account, the same server name finds nothing.
    EXPECT_EQ(table.FindNewsAccountByServer(u"news.example.jp"_s, 563), -1);
}

TEST(AccountTable, AccountMenuMnemonics)
{
    CAccountManeger table;
    table.RenameAccount(0, u"name1"_s);
    // With indices 0, 1 and 11 in use, the menu has three account items followed by an entry with
    // command 0 and the remove command, five in all.
    UseAccounts(table, {1, 11});
    const ScopedSetting seamless(bSeamlessAccount, 0);
    const std::vector<AccountMenuItem> items = table.MakeAccountMenuItems();
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].text, u"name1(&1)"_s);
    EXPECT_EQ(items[0].commandId, 34516);
    EXPECT_EQ(items[1].text, u"name2(&2)"_s);
    // The mnemonic is the last digit of the account number, so account 12 reads 1&2 and shares its
    // key with account 2. The command still tells them apart, being 34516 plus the index.
    EXPECT_EQ(items[2].text, u"name12(1&2)"_s);
    EXPECT_EQ(items[2].commandId, 34516 + 11);
    EXPECT_EQ(items[3].commandId, 0);
    EXPECT_EQ(items[4].text, u"タブバーから削除(&D)"_s);
    EXPECT_EQ(items[4].commandId, 35204);
}

// Stands in for the folder tree and the modifier keys. The table asks it while it builds a menu,
// so changing a field between two MakeAccountMenuItems() calls is enough to change the result; it
// has to stay alive as long as it is installed.
class SeamlessServices : public AccountTableServices {
public:
    std::vector<int> TreeAccountOrder() override { return order; }
    bool ControlHeld() override { return ctrl; }
    bool ShiftHeld() override { return shift; }
    std::vector<int> order;
    bool ctrl = false;
    bool shift = false;
};

TEST(AccountTable, SeamlessAccountMenuFollowsTheTreeAndTheModifiers)
{
    CAccountManeger table;
    table.RenameAccount(0, u"a"_s);
    table.ResetAccountSlot(9);
    table.RenameAccount(9, u"j"_s);
    SeamlessServices services;
    services.order = {9, 4, 0};  // 4 is unused
    const ScopedInstall installedServices(SetAccountTableServices, &services);
    const ScopedSetting seamless(bSeamlessAccount, 1);

    // With bSeamlessAccount set, the accounts follow the tree order instead of the index order.
    // Accounts 9 and 0 are listed in that order, 4 is left out, and two closing entries make four
    // items.
    std::vector<AccountMenuItem> items = table.MakeAccountMenuItems();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].text, u"j(1&0)"_s);
    EXPECT_EQ(items[0].commandId, 34516 + 9);
    EXPECT_EQ(items[1].text, u"a(&1)"_s);

    // Modifiers select a command range of fifty, one command for each account index: plain from
    // 34516, Shift from 34566, Control from 34616. Control on account 9 thus gives 34625, and
    // Shift on account 0 gives 34566.
    services.ctrl = true;
    items = table.MakeAccountMenuItems();
    EXPECT_EQ(items[0].text, u"閉じる : j(1&0)"_s);
    EXPECT_EQ(items[0].commandId, 34616 + 9);
    services.shift = true;  // both held: plain items
    EXPECT_EQ(table.MakeAccountMenuItems()[0].commandId, 34516 + 9);
    services.ctrl = false;
    items = table.MakeAccountMenuItems();
    EXPECT_EQ(items[1].text, u"開く : a(&1)"_s);
    EXPECT_EQ(items[1].commandId, 34566);

    services.order.clear();  // no tree: no menu
    EXPECT_TRUE(table.MakeAccountMenuItems().empty());
}

class AccountFolders : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, so the temporary folder has to stand
    // before accounts, which copies the account folder path in force at that moment.
    TemporaryDataFolder data;
    QString accounts = DataFolders.accountFolder;
};

TEST_F(AccountFolders, EveryIndexMapsToItsFolderAndBack)
{
    CAccountManeger table;
    for (int i = 0; i < kMaxAccounts; ++i)
        table.ResetAccountSlot(i);
    for (int i = 0; i < kMaxAccounts; ++i) {
        // Folder numbers start at 1: index 0 belongs to Account1 and index 49 to Account50.
        const QString folder = accounts + u"Account"_s + QString::number(i + 1) + u'/';
        EXPECT_EQ(table.GetAccountFolderPath(i), folder);
        AccountFolderSet set;
        ASSERT_TRUE(table.GetStandardFolderPaths(i, &set));
        EXPECT_EQ(set.inbox, folder + u"受信.ctx"_s);
        EXPECT_EQ(set.sent, folder + u"送信.ctx"_s);
        EXPECT_EQ(set.waiting, folder + u"送信/待ち.ctx"_s);
        EXPECT_EQ(set.drafts, folder + u"送信/草稿.ctx"_s);
        EXPECT_EQ(set.trash, folder + u"ごみ箱.ctx"_s);
        // The waiting and drafts folders lie one level deeper, below the sent folder's name, so
        // the way back to the index must depend on the first folder after the data folder and not
        // on the direct parent.
        for (const QString* path : {&set.inbox, &set.sent, &set.waiting, &set.drafts, &set.trash})
            EXPECT_EQ(table.GetAccountIndexOfFolder(*path), i) << path->toStdString();
        EXPECT_EQ(table.GetAccountNameOfFolder(set.drafts), table.GetAccountName(i));
        EXPECT_EQ(table.GetOwningAccountFolderPath(set.waiting), folder);
    }
    EXPECT_EQ(table.GetAccountFolderPath(50), u""_s);
    EXPECT_EQ(table.GetStandardFolderPath(50, 0), u""_s);
}

TEST_F(AccountFolders, FolderPathsThatNameNoAccount)
{
    CAccountManeger table;
    UseAccounts(table, {6, 49});
    // The number in the folder name is turned back into an index and must belong to a slot in use:
    // Account50 gives 49 and Account7 gives 6, while 51 and 0 fall outside the table and Account2
    // names the unused slot 1. Paths outside the data folder, or without a number after the
    // prefix, give -1 as well.
    struct Case {
        QString path;
        int index;
    } cases[] = {
        {accounts + u"Account50/受信.ctx"_s, 49},
        {accounts + u"Account7/送信.ctx"_s, 6},
        {accounts + u"Account51/受信.ctx"_s, -1},
        {accounts + u"Account0/x.ctx"_s, -1},
        {accounts + u"Account2/受信.ctx"_s, -1},  // slot 1 unused
        {accounts + u"Account"_s, -1},
        {accounts + u"Account7"_s, -1},  // fewer than two characters after the prefix
        {accounts + u"AccountX7/受信.ctx"_s, -1},
        {u"/elsewhere/Account7/受信.ctx"_s, -1},
        {u""_s, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table.GetAccountIndexOfFolder(c.path), c.index) << c.path.toStdString();
}

TEST_F(AccountFolders, DisplayPathsReplaceTheAccountFolderByTheName)
{
    CAccountManeger table;
    // The dot in the name is there on purpose. In "Account1/folder", which has no extension,
    // removing the extension must not cut the result at the dot of "my.acc".
    table.RenameAccount(0, u"my.acc"_s);
    EXPECT_EQ(table.MakeFolderDisplayPath(u"Account1/受信.ctx"_s, true), u"my.acc/受信"_s);
    EXPECT_EQ(table.MakeFolderDisplayPath(u"Account1/送信/待ち.ctx"_s, false), u"my.acc/送信/待ち.ctx"_s);
    EXPECT_EQ(table.MakeFolderDisplayPath(u"Account1/folder"_s, true), u"my.acc/folder"_s);
    // Account 3 is unused, so the path comes back whole, with its extension, even though the
    // extension was to be removed.
    EXPECT_EQ(table.MakeFolderDisplayPath(u"Account3/受信.ctx"_s, true), u"Account3/受信.ctx"_s);
    EXPECT_EQ(table.MakeFolderDisplayPathFromFull(accounts + u"Account1/ごみ箱.ctx"_s), u"my.acc/ごみ箱"_s);
    EXPECT_EQ(table.MakeFolderDisplayPathFromFull(u"x"_s), u"x"_s);

    EXPECT_EQ(table.MakeFolderPathFromDisplayPath(u"my.acc/受信.ctx"_s), accounts + u"Account1/受信.ctx"_s);
    // A display path with nothing after the account name is returned as it came, as is one that
    // starts with an unknown name.
    EXPECT_EQ(table.MakeFolderPathFromDisplayPath(u"my.acc/"_s), u"my.acc/"_s);
    EXPECT_EQ(table.MakeFolderPathFromDisplayPath(u"other/受信.ctx"_s), u"other/受信.ctx"_s);

    EXPECT_EQ(StripDataFolderPrefix(accounts + u"Account1/a.ctx"_s), u"Account1/a.ctx"_s);
    EXPECT_EQ(StripDataFolderPrefix(accounts), u""_s);
    EXPECT_EQ(MakeDataFolderPath(u"Account1/a.ctx"_s), accounts + u"Account1/a.ctx"_s);
    EXPECT_EQ(table.MakeAccountMailboxPath(0, u"受信"_s), accounts + u"Account1/受信.ctx"_s);
}

TEST_F(AccountFolders, CheckedLookupBeepsOrReportsTheMissingFolder)
{
    // Counts the beeps, so that the test can tell a beep from a message, which goes to the
    // ModalRecorder instead.
    class Beeper : public AccountTableServices {
    public:
        void Beep() override { ++beeps; }
        int beeps = 0;
    } services;
    const ScopedInstall installedServices(SetAccountTableServices, &services);
    CAccountManeger table;
    ModalRecorder recorder;
    const QString foreign = DataFolders.baseFolder + u"stray.ctx"_s;
    // The file has to exist: a path that is there but belongs to no account leads to a beep, while
    // a path that is missing leads to a message.
    WriteAll(foreign, "x");
    EXPECT_EQ(table.GetAccountIndexOfFolderChecked(foreign, true), -1);
    EXPECT_EQ(services.beeps, 1);

    const QString missing = accounts + u"Account1/無い.ctx"_s;
    // With false as second argument the result is still -1, but the user is told nothing. The
    // count of 0 below also shows that the beep before it opened no dialog.
    EXPECT_EQ(table.GetAccountIndexOfFolderChecked(missing, false), -1);
    EXPECT_EQ(recorder.count(), 0);
    EXPECT_EQ(table.GetAccountIndexOfFolderChecked(missing, true), -1);
    ASSERT_EQ(recorder.count(), 1);
    // The message shows the full path without its .ctx extension.
    EXPECT_EQ(recorder.texts().value(0), accounts + u"Account1/無い がありません。"_s);
}

TEST_F(AccountFolders, JobsAreMadeForTheirAccountOrRefused)
{
    ResetGlobalTable();
    CAccountManeger& table = TheAccountManager();
    table.ResetAccountSlot(4);

    // The caller owns the job that NewAccountInfo() returns, hence the unique_ptr.
    std::unique_ptr<CComInfo> job(table.NewAccountInfo(4));
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->accountIndex, 4);
    EXPECT_EQ(job->accountFolder, accounts + u"Account5/"_s);
    EXPECT_EQ(job->inboxFolder, accounts + u"Account5/受信.ctx"_s);
    EXPECT_EQ(job->outboxFolder, accounts + u"Account5/送信/待ち.ctx"_s);
    // The account's folder did not exist before; making the job creates it.
    EXPECT_TRUE(QDir(accounts + u"Account5"_s).exists());

    // An unused index gives a job of the current account.
    job.reset(table.NewAccountInfo(7));
    // Index 7 is not in use, so the job falls back to CurrentAccountIndex, which
    // ResetGlobalTable() set to 0.
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->accountIndex, 0);

    // When the account folder cannot be made, no job runs with another account's settings.
    WriteAll(accounts + u"Account5x"_s, "");
    // A plain file now stands where the data folder should be, so no Account folder can be created
    // below it.
    DataFolders.accountFolder = accounts + u"Account5x/"_s;  // a file where the folder should be
    ModalRecorder recorder;
    EXPECT_EQ(table.NewAccountInfo(4), nullptr);
    // Account 0 is the current account and is refused too. Each refusal returns nullptr and shows
    // one message, which makes two.
    EXPECT_EQ(table.NewAccountInfo(0), nullptr);
    ASSERT_EQ(recorder.count(), 2);
    EXPECT_EQ(recorder.texts().value(0), accounts + u"Account5x/Account5 がありません。"_s);
    DataFolders.accountFolder = accounts;
    ResetGlobalTable();
}

TEST_F(AccountFolders, ChangingTheCurrentAccountSavesTheOldOptionsAndLoadsTheNew)
{
    ResetGlobalTable();
    CAccountManeger& table = TheAccountManager();
    table.ResetAccountSlot(1);
    ModalRecorder recorder;
    // Fills CurrentFolderSet for account 0, so that the change below has an account folder in
    // which to save the old options.
    table.SetDefaultAccountPaths(0);
    ASSERT_EQ(CurrentFolderSet.account, accounts + u"Account1/"_s);
    DefaultAccountOptions.signatureTitle = u"first"_s;

    // Two steps in a fixed order: the options in memory are saved to Account1/korvi.acd, then
    // those of account 2 are loaded. Account 2 has no file yet, so its signature title is empty.
    // Loading first would overwrite "first" before it was saved.
    table.ChangeDefaultAccount(1);
    EXPECT_EQ(CurrentAccountIndex, 1);
    EXPECT_EQ(CurrentFolderSet.inbox, accounts + u"Account2/受信.ctx"_s);
    EXPECT_EQ(DefaultAccountOptions.signatureTitle, u""_s);
    EXPECT_TRUE(QFile::exists(accounts + u"Account1/korvi.acd"_s));

    table.ChangeDefaultAccount(0);
    // The title had been replaced in memory, so "first" can come back just from the file written
    // by the first change.
    EXPECT_EQ(DefaultAccountOptions.signatureTitle, u"first"_s);

    // The selected account has its own index and folder set, separate from those of the current
    // account.
    table.SelectCurrentAccount(1);
    EXPECT_EQ(SelectedAccountIndex, 1);
    EXPECT_EQ(SelectedFolderSet.account, accounts + u"Account2/"_s);
    EXPECT_EQ(recorder.count(), 0);
    // ResetGlobalTable() does not touch DefaultAccountOptions, so it is put back by hand or the
    // next test would start with this title.
    DefaultAccountOptions = AccountOptions();
    ResetGlobalTable();
}

// The current account's file was refused at its load: neither the account change nor the save at
// exit writes the defaults over it, which would load whole with delete-after-receive on. A save of
// options the user has confirmed writes again.
TEST_F(AccountFolders, DefaultsInPlaceOfARefusedFileAreNotSavedOverIt)
{
    ResetGlobalTable();
    CAccountManeger& table = TheAccountManager();
    table.ResetAccountSlot(1);
    table.SetDefaultAccountPaths(0);
    const QString path = accounts + u"Account1/korvi.acd"_s;
    AccountOptions kept;
    // Differs from the default of 1, so the value in memory later tells whether the file's options
    // or the defaults are in place.
    kept.deleteAfterReceive = 0;
    AccountRuleBlocks rules;
    CDataFile dataFile;
    ModalRecorder recorder;
    ASSERT_EQ(WriteAccountSettingsFile(path, {kept, rules, dataFile}), 1);
    // Without its last ten bytes the file is refused as a whole. The cut bytes are kept, to
    // compare the file with them after each step that might write to it.
    const QByteArray cut = ReadAll(path).chopped(10);
    WriteAll(path, cut);

    EXPECT_EQ(table.LoadAccountSettingsFile(nullptr, true), 0);
    EXPECT_TRUE(table.DefaultSettingsRefused());
    // The value 1 shows that the defaults are in place and that nothing of the cut file was taken
    // over. The refusal is remembered in the table, which is what holds back the saves below.
    EXPECT_EQ(DefaultAccountOptions.deleteAfterReceive, 1);
    // Would normally save the old account's options first; that save is skipped because of the
    // refusal. The load for account 2 then clears the mark, as it belongs to the options now in
    // memory.
    table.ChangeDefaultAccount(1);
    EXPECT_EQ(CurrentAccountIndex, 1);
    EXPECT_FALSE(table.DefaultSettingsRefused());  // account 2 has no file yet: a new account's defaults
    EXPECT_EQ(ReadAll(path), cut);
    // Loads the cut file a second time, so it is refused and marked again, and the save that
    // follows returns 0 without writing.
    table.ChangeDefaultAccount(0);
    EXPECT_EQ(table.SaveAccountSettingsFile(nullptr), 0);  // as at exit
    EXPECT_EQ(ReadAll(path), cut);
    // No job is made while the defaults stand in for a refused file, because it would run with
    // deleteAfterReceive on.
    EXPECT_EQ(table.NewAccountInfo(0), nullptr);
    EXPECT_EQ(recorder.count(), 3);  // two loads of the cut file and the job that was not made

    // Clearing the mark is the step that allows writing again. The save then replaces the cut
    // file, and a job can be made with the new options.
    table.SetDefaultSettingsRefused(false);
    DefaultAccountOptions.deleteAfterReceive = 0;
    EXPECT_EQ(table.SaveAccountSettingsFile(nullptr), 1);
    std::unique_ptr<CComInfo> job(table.NewAccountInfo(0));
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->options.deleteAfterReceive, 0);
    DefaultAccountOptions = AccountOptions();
    ResetGlobalTable();
}

// ---- The account sections of the program data file

QByteArray WriteSection(const CAccountManeger& table, int kind, bool firstPart)
{
    // The writer fills the room in place, and the result is cut to the bytes really written. Kind
    // is 0 for slots, 1 for flag words and 2 for records, the same numbers the tests below use to
    // choose the reading or measuring call.
    QByteArray room(0x10000, 0);
    DataFileWriter out(std::span<char>(room.data(), room.size()));
    if (kind == 0)
        table.WriteAccountSlotsSection(out, firstPart);
    else if (kind == 1)
        table.WriteFlagWordsSection(out, firstPart);
    else
        table.WriteAccountRecordsSection(out, firstPart);
    return out.Written().toByteArray();
}

TEST(AccountSections, WrittenAndReadBackForBothParts)
{
    CAccountManeger source;
    // Index 3 lies in the first part, 20 is the first slot of the second part and 49 the last one,
    // so both ends of the second part are covered.
    UseAccounts(source, {3, 20, 49});
    AccountTableSlot& slot = *source.Slot(20);
    slot.smtpServer = u"smtp.example.jp"_s;
    slot.receiveServer = u"pop.example.jp"_s;
    slot.receivePort = 995;
    slot.userId = u"user"_s;
    slot.password = u"s3cret-パス"_s;
    slot.displayName = u"表示名"_s;
    slot.mailAddress = u"u@example.jp"_s;
    AccountNewsRecord& record = *source.NewsRecord(49);
    record.newsServer = u"news.example.jp"_s;
    record.newsPassword = u"newsPass9"_s;
    record.pluginModuleName = u"plugin.so"_s;
    record.optionWord = 5;
    source.SetAccountFlag(49, true, kFlagNews);
    source.SetAccountFlag(30, true, 0x4);  // an unused slot keeps its flag word too

    CAccountManeger target;
    // A new table has account 0 in use already. Clearing it means the later comparison passes just
    // when the read sets it from the section.
    target.Slot(0)->inUse = 0;
    for (bool firstPart : {true, false}) {
        for (int kind = 0; kind < 3; ++kind) {
            const QByteArray bytes = WriteSection(source, kind, firstPart);
            // The count word is the size of the part, 20 or 30, however many of its accounts are
            // in use.
            EXPECT_EQ(bytes.left(4), Word(firstPart ? 20 : 30));
            // No password is in the file in the clear.
            EXPECT_FALSE(bytes.contains(Utf16(slot.password)));
            EXPECT_FALSE(bytes.contains(Utf16(record.newsPassword)));
            // The consumed length must equal the section's length, as the sections follow one
            // another in the data file and the next one starts where this one ends.
            const qsizetype consumed = kind == 0   ? target.ReadAccountSlotsSection(bytes, firstPart)
                                       : kind == 1 ? target.ReadFlagWordsSection(bytes, firstPart)
                                                   : target.ReadAccountRecordsSection(bytes, firstPart);
            EXPECT_EQ(consumed, bytes.size());
        }
    }
    for (int i = 0; i < kMaxAccounts; ++i) {
        EXPECT_EQ(target.IsAccountUsed(i), source.IsAccountUsed(i)) << i;
        EXPECT_EQ(target.AccountFlags(i), source.AccountFlags(i)) << i;
        EXPECT_EQ(target.GetAccountName(i), source.GetAccountName(i)) << i;
    }
    const AccountTableSlot& read = *target.Slot(20);
    EXPECT_EQ(read.smtpServer, slot.smtpServer);
    EXPECT_EQ(read.receivePort, 995);
    EXPECT_EQ(read.password, slot.password);
    EXPECT_EQ(read.displayName, slot.displayName);
    EXPECT_EQ(read.mailAddress, slot.mailAddress);
    EXPECT_EQ(target.NewsRecord(49)->newsPassword, u"newsPass9"_s);
    EXPECT_EQ(target.NewsRecord(49)->pluginModuleName, u"plugin.so"_s);
    EXPECT_EQ(target.NewsRecord(49)->optionWord, 5u);
}

TEST(AccountSections, HandBuiltSlotsSectionIsReadAsLaidOut)
{
    // Part 1 with two entries: an unused one, then a used one with every field.
    const QByteArray bytes = Word(2) + Word(0) + Word(1) + Str(u"Home"_s) + Word(587) + Str(u"smtp.h"_s) + Word(110)
                             + Str(u"pop.h"_s) + Str(u"me"_s) + Str(u""_s) + Str(u"Me"_s) + Str(u"me@h"_s);
    // An unused entry is its in-use word 0 and nothing more. A used one goes on with the name, the
    // SMTP port and server, the receive port and server, the user id, the password, the display
    // name and the mail address.
    CAccountManeger table;
    table.Slot(0)->smtpServer = u"kept"_s;
    EXPECT_EQ(CAccountManeger::MeasureAccountSlotsSection(bytes, bytes.size(), true), bytes.size());
    EXPECT_EQ(table.ReadAccountSlotsSection(bytes, true), bytes.size());
    // A new table has account 0 in use, so the entry with 0 does take effect: it frees the slot,
    // though it leaves the other fields alone.
    EXPECT_FALSE(table.IsAccountUsed(0));
    EXPECT_EQ(table.Slot(0)->smtpServer, u"kept"_s);  // an unused entry keeps the other fields
    EXPECT_EQ(table.GetAccountName(1), u"Home"_s);
    EXPECT_EQ(table.Slot(1)->smtpPort, 587);
    EXPECT_EQ(table.Slot(1)->mailAddress, u"me@h"_s);

    // A records entry whose in-use word is 0 leaves the record unchanged.
    table.NewsRecord(0)->newsServer = u"old"_s;
    // Eight bytes: the count 1 and one in-use word 0, with no fields after it.
    const QByteArray records = Word(1) + Word(0);
    EXPECT_EQ(table.ReadAccountRecordsSection(records, true), 8);
    EXPECT_EQ(table.NewsRecord(0)->newsServer, u"old"_s);
}

TEST(AccountSections, MeasuresRefuseHostileSections)
{
    // The shortest kind of used entry, with empty strings after the name; an empty string still
    // takes up its closing zero.
    const QByteArray usedSlot = Word(1) + Str(u"n"_s) + Word(25) + Str(u""_s) + Word(110) + Str(u""_s) + Str(u""_s)
                                + Str(u""_s) + Str(u""_s) + Str(u""_s);
    QByteArray fiftyUnused = Word(50);
    for (int i = 0; i < 50; ++i)
        fiftyUnused += Word(0);
    // A length of 0 means refused. Part 1 accepts a count up to 20 and part 2 up to 30, and both
    // accept exactly 50. The counts 21 and 31 come with enough bytes, 84 and 124, so it is the
    // count that is refused and not missing data. A negative count is taken as an empty section of
    // 4 bytes, whereas a count of 0 is refused for the slots.
    struct Case {
        const char* name;
        int kind;  // 0 slotBytes, 1 flags, 2 records
        bool firstPart;
        QByteArray bytes;
        qsizetype length;
    } cases[] = {
        {"three bytes", 0, true, QByteArray(3, 0), 0},
        {"count zero", 0, true, Word(0), 0},
        {"count 21 in part 1", 0, true, Word(21) + QByteArray(84, 0), 0},
        {"count 31 in part 2", 0, false, Word(31) + QByteArray(124, 0), 0},
        {"count 30 in part 2", 0, false, Word(30) + QByteArray(120, 0), 124},
        {"count 50 in part 1", 0, true, fiftyUnused, 204},
        {"count 50 in part 2", 0, false, fiftyUnused, 204},
        {"negative count", 0, true, Word(-3), 4},
        {"entry beyond the data", 0, true, Word(2) + Word(0), 0},
        {"string without its zero", 0, true, Word(1) + Word(1) + Utf16(u"name"_s), 0},
        {"used slot", 0, true, Word(1) + usedSlot, 4 + usedSlot.size()},
        {"flags beyond the data", 1, true, Word(3) + Word(1) + Word(2), 0},
        {"flags count 51", 1, false, Word(51) + QByteArray(204, 0), 0},
        {"flags", 1, false, Word(2) + Word(1) + Word(2) + Word(99), 12},
        {"flags negative count", 1, true, Word(-1), 4},
        {"record cut in its strings", 2, true, Word(1) + Word(1) + Word(119) + Str(u"s"_s), 0},
        {"record unused", 2, true, Word(1) + Word(0), 8},
    };
    for (const Case& c : cases) {
        // The lengths follow from words of 4 bytes: fifty unused slots take 4 + 50 * 4 = 204, and
        // two flag words 4 + 2 * 4 = 12, with the extra word behind them not counted.
        const qsizetype length
            = c.kind == 0   ? CAccountManeger::MeasureAccountSlotsSection(c.bytes, c.bytes.size(), c.firstPart)
              : c.kind == 1 ? CAccountManeger::MeasureFlagWordsSection(c.bytes, c.bytes.size(), c.firstPart)
                            : CAccountManeger::MeasureAccountRecordsSection(c.bytes, c.bytes.size(), c.firstPart);
        EXPECT_EQ(length, c.length) << c.name;
    }
    // The length given limits the measure as well as the data.
    EXPECT_EQ(CAccountManeger::MeasureFlagWordsSection(Word(2) + Word(1) + Word(2), 8, true), 0);
}

TEST(AccountSections, FiftyEntriesInThePartTwoSectionTouchNoSlotBeyondTheFiftieth)
{
    QByteArray slotBytes = Word(50);
    for (int i = 0; i < 50; ++i)
        slotBytes += Word(1) + Str(u"acc"_s + QString::number(i)) + Word(25) + Str(u""_s) + Word(110) + Str(u""_s)
                     + Str(u""_s) + Str(u""_s) + Str(u""_s) + Str(u""_s);
    CAccountManeger table;
    // Part 2 starts at slot 20, so entry 0 goes there and entry 29 goes to slot 49. Entries 30 to
    // 49 have no slot left; they are read past, so the consumed length is still that of the whole
    // section, but they are not stored.
    EXPECT_EQ(table.ReadAccountSlotsSection(slotBytes, false), slotBytes.size());
    EXPECT_EQ(table.GetAccountName(20), u"acc0"_s);
    EXPECT_EQ(table.GetAccountName(49), u"acc29"_s);
    // Slots below 20 are not touched by part 2, so account 0 keeps the name it got at the start.
    EXPECT_EQ(table.GetAccountName(0), u"NewAcc01"_s);

    // In part 1 a count of 50 fills all fifty accounts.
    EXPECT_EQ(table.ReadAccountSlotsSection(slotBytes, true), slotBytes.size());
    EXPECT_EQ(table.GetAccountName(0), u"acc0"_s);
    EXPECT_EQ(table.GetAccountName(49), u"acc49"_s);
}

TEST(AccountSections, TheProgramDataFileCarriesTheTable)
{
    TemporaryDataFolder data;
    ResetGlobalTable();
    InstallAccountDataFileSections();
    CAccountManeger& table = TheAccountManager();
    // Index 33 lies in the second part, so the name, password and flag checked below travel
    // through the sections of that part.
    table.ResetAccountSlot(33);
    table.RenameAccount(33, u"三十四"_s);
    table.Slot(33)->password = u"pw34"_s;
    table.SetAccountFlag(33, true, kFlagImap4);
    const QString path = data.base() + u"korvi.dat"_s;
    ModalRecorder recorder;
    ASSERT_TRUE(DataFile.SaveDataFile(path, false));

    // Wipes account 33 from memory, so the values found after the load must come from the file.
    ResetGlobalTable();
    ASSERT_TRUE(LoadDataFile(path));
    EXPECT_EQ(table.GetAccountName(33), u"三十四"_s);
    EXPECT_EQ(table.Slot(33)->password, u"pw34"_s);
    EXPECT_TRUE(table.HasAccountFlag(33, kFlagImap4));
    EXPECT_EQ(recorder.count(), 0);
    ResetGlobalTable();
}

// Until the table installs its sections, the data file's stand-ins keep them: both must agree on
// the layout, or a file written by one side is refused by the other.
TEST(AccountSections, TheStandInsAndTheTableReadEachOthersFiles)
{
    const ForeignSection accountSections[] = {
        ForeignSection::AccountSlotsFirst,  ForeignSection::AccountFlagsFirst,  ForeignSection::AccountRecordsFirst,
        ForeignSection::AccountSlotsSecond, ForeignSection::AccountFlagsSecond, ForeignSection::AccountRecordsSecond,
    };
    auto useStandIns = [&accountSections] {
        for (ForeignSection section : accountSections)
            InstallDataFileSection(section, nullptr);
    };
    TemporaryDataFolder data;
    ModalRecorder recorder;
    const QString tableFile = data.base() + u"table.dat"_s;
    const QString standInFile = data.base() + u"stand-in.dat"_s;
    const QString copyFile = data.base() + u"copy.dat"_s;
    CAccountManeger& table = TheAccountManager();

    useStandIns();
    ASSERT_TRUE(DataFile.SaveDataFile(standInFile, false));

    ResetGlobalTable();
    InstallAccountDataFileSections();
    table.ResetAccountSlot(2);
    table.ResetAccountSlot(27);
    AccountNewsRecord& record = *table.NewsRecord(27);
    record.newsServer = u"news.example.jp"_s;
    record.newsPassword = u"ニュース"_s;
    record.optionWord = 6;
    ASSERT_TRUE(DataFile.SaveDataFile(tableFile, false));

    useStandIns();
    ASSERT_TRUE(LoadDataFile(tableFile));
    ASSERT_TRUE(DataFile.SaveDataFile(copyFile, false));
    EXPECT_EQ(ReadAll(copyFile), ReadAll(tableFile));

    InstallAccountDataFileSections();
    // Accounts 0, 2 and 27 are still in use in the table at this point, so the load has to free
    // them for the loop below to pass.
    ASSERT_TRUE(LoadDataFile(standInFile));
    for (int i = 0; i < kMaxAccounts; ++i)
        EXPECT_FALSE(table.IsAccountUsed(i)) << i;
    EXPECT_EQ(recorder.count(), 0);
    ResetGlobalTable();
}

// ---- The session log-on pair

class LogOnRule : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobalTable();
        // SetLogOnPrompt() returns the prompt it replaces, which TearDown() puts back; the lambda
        // captures the fixture and must not stay installed after it. Both strings are passed by
        // reference and serve as preset and as answer, so the presets are recorded before the
        // typed values overwrite them. A cancelled prompt returns false and leaves them as they
        // were.
        saved_ = SetLogOnPrompt([this](LogOnKind kind, QString& user, QString& password) {
            ++prompts;
            lastKind = kind;
            presetUser = user;
            presetPassword = password;
            if (!answerOk)
                return false;
            user = typedUser;
            password = typedPassword;
            return true;
        });
        // Set after passEvery_ was constructed, since members are initialised before SetUp() runs.
        // With 0, a typed pair is kept for the session.
        EnterPassEvery = 0;
    }
    void TearDown() override
    {
        SetLogOnPrompt(saved_);
        // Clears the cached session pairs as well; otherwise the next test might find a pair and
        // not prompt.
        ResetGlobalTable();
    }

    int prompts = 0;
    LogOnKind lastKind = LogOnKind::None;
    QString presetUser, presetPassword;
    bool answerOk = true;
    QString typedUser = u"typed"_s;
    QString typedPassword = u"typedPw"_s;

private:
    LogOnPrompt saved_;
    // Binds to EnterPassEvery for the life of the fixture, as tests here change the setting.
    const ScopedSetting<int> passEvery_{EnterPassEvery};
};

TEST_F(LogOnRule, ACompleteStoredPairNeverAsksNorCaches)
{
    TheAccountManager().Slot(0)->userId = u"u"_s;
    TheAccountManager().Slot(0)->password = u"p"_s;
    QString user, password;
    ASSERT_TRUE(GetCachedLogonOrAsk(0, &user, &password));
    EXPECT_EQ(user, u"u"_s);
    EXPECT_EQ(password, u"p"_s);
    EXPECT_EQ(prompts, 0);
    QString sessionUser, sessionPassword;
    // The stored pair is used straight from the slot, so nothing is put in the session cache.
    TheAccountManager().GetSessionLogon(0, &sessionUser, &sessionPassword);
    EXPECT_TRUE(sessionUser.isEmpty() && sessionPassword.isEmpty());
}

TEST_F(LogOnRule, TheTypedPairIsKeptForTheSessionUnlessEnterPassEvery)
{
    // Just the user id is stored. A pair with an empty password is not complete, so the prompt
    // appears, with the stored user as its preset.
    TheAccountManager().Slot(0)->userId = u"stored"_s;
    QString user, password;
    ASSERT_TRUE(GetCachedLogonOrAsk(0, &user, &password));
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(lastKind, LogOnKind::Pop3);
    EXPECT_EQ(presetUser, u"stored"_s);
    EXPECT_EQ(presetPassword, u""_s);
    EXPECT_EQ(password, u"typedPw"_s);

    // Answered from the session cache: the count stays at 1, and the user is the typed one rather
    // than the stored one, as the pair is cached as a whole.
    ASSERT_TRUE(GetCachedLogonOrAsk(0, &user, &password));
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(user, u"typed"_s);

    // The cached pair is still there, but with EnterPassEvery set it is passed over and the prompt
    // appears again.
    EnterPassEvery = 1;
    ASSERT_TRUE(GetCachedLogonOrAsk(0, &user, &password));
    EXPECT_EQ(prompts, 2);

    TheAccountManager().SetAccountFlag(0, true, kFlagImap4);
    // EnterPassEvery is still 1, so this call prompts too, which is what brings lastKind up to
    // date. The kind follows the account's kFlagImap4 flag and is Pop3 without it.
    GetCachedLogonOrAsk(0, &user, &password);
    EXPECT_EQ(lastKind, LogOnKind::Imap4);
}

TEST_F(LogOnRule, AChangedServerOrUserDropsTheCachedPair)
{
    AccountTableSlot& slot = *TheAccountManager().Slot(0);
    slot.receiveServer = u"pop.example.jp"_s;
    slot.userId = u"stored"_s;
    QString user, password;
    ASSERT_TRUE(GetCachedLogonOrAsk(0, &user, &password));
    ASSERT_EQ(prompts, 1);
    // Nothing has changed between the two calls, so this one uses the cache. It proves that a pair
    // was cached before the changes below have to drop it.
    ASSERT_TRUE(GetCachedLogonOrAsk(0, &user, &password));
    EXPECT_EQ(prompts, 1);
    // The password typed for the old server is never offered to the new one.
    for (const auto& change : std::initializer_list<std::function<void()>>{
             [&] { slot.receiveServer = u"mail.other.example"_s; }, [&] { slot.receivePort = 995; },
             [&] { slot.userId = u"someone"_s; }}) {
        // The changes add up, and each round caches a new pair for the settings as they then are.
        // Every round therefore tests one further change alone: the server, then the port, then
        // the user id. The empty preset shows that the old password was not offered in the new
        // prompt.
        const int before = prompts;
        change();
        ASSERT_TRUE(GetCachedLogonOrAsk(0, &user, &password));
        EXPECT_EQ(prompts, before + 1);
        EXPECT_TRUE(presetPassword.isEmpty());
    }
}

TEST_F(LogOnRule, CancelEndsTheJobAndCachesNothing)
{
    // Makes the prompt report a cancel. The call returns false, and the session pair stays empty,
    // so a later call would have to ask again.
    answerOk = false;
    QString user, password;
    EXPECT_FALSE(GetCachedLogonOrAsk(0, &user, &password));
    QString sessionUser, sessionPassword;
    TheAccountManager().GetSessionLogon(0, &sessionUser, &sessionPassword);
    EXPECT_TRUE(sessionUser.isEmpty() && sessionPassword.isEmpty());
    EXPECT_FALSE(GetCachedLogonOrAsk(50, &user, &password));
}

TEST_F(LogOnRule, WorkersWriteTheSessionCacheConcurrently)
{
    // Four workers log on to their accounts at once while the interface thread reads the cache.
    for (int i = 1; i < 4; ++i)
        TheAccountManager().ResetAccountSlot(i);
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i) {
        // The index is captured by value, since the loop variable changes while the threads run.
        // Each worker writes to its own account, so the final pair of an account is known: the one
        // written with n = 199.
        workers.emplace_back([i] {
            for (int n = 0; n < 200; ++n)
                TheAccountManager().SetSessionLogon(i, u"user"_s + QString::number(n), u"pw"_s + QString::number(n));
        });
    }
    QString user, password;
    // Reads overlap with the writes and may see any of the pairs, so their results are not
    // checked; the loop is there to make both sides use the cache at the same time.
    for (int n = 0; n < 200; ++n)
        TheAccountManager().GetSessionLogon(n % 4, &user, &password);
    // Has to come before the last read, which expects the final write of account 3, and before the
    // vector goes away, because destroying a thread that was not joined ends the program.
    for (auto& worker : workers)
        worker.join();
    TheAccountManager().GetSessionLogon(3, &user, &password);
    EXPECT_EQ(user, u"user199"_s);
    EXPECT_EQ(password, u"pw199"_s);
}

}  // namespace
