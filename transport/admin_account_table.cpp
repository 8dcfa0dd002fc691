#include "transport/admin_account_table.h"

#include "foundation/admin_profile.h"
#include "transport/account_table.h"

namespace {

class AccountTableForProfile : public AdminAccountTable {
public:
    AccountTableSlot* Slot(int index) override { return TheAccountManager().Slot(index); }
    AccountNewsRecord* NewsRecord(int index) override { return TheAccountManager().NewsRecord(index); }
    quint32 FlagWord(int index) const override { return TheAccountManager().AccountFlags(index); }
    void SetFlagWord(int index, quint32 word) override
    {
        CAccountManeger& accounts = TheAccountManager();
        accounts.SetAccountFlag(index, false, ~word);
        accounts.SetAccountFlag(index, true, word);
    }
    void CreateAccount(int index) override { TheAccountManager().ResetAccountSlot(index); }
    void SwitchOffAccount(int index) override
    {
        if (AccountTableSlot* slot = TheAccountManager().Slot(index))
            slot->inUse = 0;
    }
};

}  // namespace

void InstallAdminAccountTable()
{
    static AccountTableForProfile table;
    SetAdminAccountTable(&table);
}
