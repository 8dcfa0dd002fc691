#include "transport/admin_account_table.h"

#include "foundation/admin_profile.h"
#include "foundation/program_data_file.h"
#include "support/scoped_setting.h"
#include "transport/account_table.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The global table back to one new account at index 0, and no table installed for the profile.
void ResetTableWithoutAdminTable()
{
    CAccountManeger& table = TheAccountManager();
    for (int i = 0; i < kMaxAccounts; ++i) {
        *table.Slot(i) = AccountTableSlot();
        *table.NewsRecord(i) = AccountNewsRecord();
        table.SetAccountFlag(i, false, 0xFFFFFFFFu);
        table.SetAccountFlag(i, true, kNewAccountFlags);
    }
    table.ResetAccountSlot(0);
    SetAdminAccountTable(nullptr);
}

}  // namespace

TEST(AdminAccountTable, DataFileLoadAppliesTheAdministratorsAccounts)
{
    const ScopedSetting<AdministrationProfile> profile(AdminProfile);
    const ScopedSetting<AdminLockFlags> locks(AdminLocks);
    CAccountManeger& table = TheAccountManager();
    ResetTableWithoutAdminTable();
    table.Slot(0)->inUse = 0;   // the administrator's slot starts empty
    table.ResetAccountSlot(3);  // an account the administrator does not define
    table.SetAccountFlag(3, true, 0x4);

    AdminProfile.userRowCount = 1;
    AdminProfile.userRows[0][kRowLogonUser] = u"taro1"_s;
    AdminProfile.templateRecords[0].accountName = u"本社"_s;
    AdminProfile.templateRecords[0].smtpServerName = u"smtp.example.jp"_s;
    AdminProfile.templateRecords[0].receiveServeApop = true;
    ApplyAdminProfile();

    InstallAdminAccountTable();
    AdminDataFileServices services;
    DataFileServices* const previous = SetDataFileServices(&services);
    QTemporaryDir dir;
    const bool loaded = LoadDataFile(dir.filePath(u"absent.dat"_s));
    SetDataFileServices(previous);

    EXPECT_TRUE(loaded);
    const AccountTableSlot& slot = *table.Slot(0);
    EXPECT_EQ(slot.inUse, 1);
    EXPECT_EQ(slot.accountName, u"本社"_s);
    EXPECT_EQ(slot.smtpServer, u"smtp.example.jp"_s);
    EXPECT_EQ(slot.userId, u"taro1"_s);
    // A new account's flags, with the administrator's bits (APOP on; the fixed send switches off).
    EXPECT_EQ(table.AccountFlags(0), (kNewAccountFlags & ~0xB000u) | 0x4u);
    EXPECT_EQ(table.Slot(3)->inUse, 0);
    ResetTableWithoutAdminTable();
}
