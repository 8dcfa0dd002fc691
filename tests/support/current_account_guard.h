#pragma once
// The live settings an account page reads and writes, kept for one test and put back after it:
// the current account's index, its options block, its table slot, flag word and news record, the
// program data file's values, the mailer values the pages touch and the administrator's locks.
// The account under test is slot 0, made a fresh account with its defaults.

#include "foundation/admin_profile.h"
#include "foundation/mailer_settings.h"
#include "foundation/program_data_file.h"
#include "support/scoped_setting.h"
#include "transport/account_file.h"
#include "transport/account_table.h"

class CurrentAccountGuard {
public:
    static constexpr int kIndex = 0;

    CurrentAccountGuard()
        : slot_(*TheAccountManager().Slot(kIndex)),
          news_(*TheAccountManager().NewsRecord(kIndex)),
          flags_(TheAccountManager().AccountFlags(kIndex))
    {
        TheAccountManager().ResetAccountSlot(kIndex);
        CurrentAccountIndex = kIndex;
        DefaultAccountOptions = AccountOptions();
        AdminLocks = AdminLockFlags();
    }

    ~CurrentAccountGuard()
    {
        CAccountManeger& accounts = TheAccountManager();
        *accounts.Slot(kIndex) = slot_;
        *accounts.NewsRecord(kIndex) = news_;
        accounts.SetAccountFlag(kIndex, false, ~0u);
        accounts.SetAccountFlag(kIndex, true, flags_);
    }

    CurrentAccountGuard(const CurrentAccountGuard&) = delete;
    CurrentAccountGuard& operator=(const CurrentAccountGuard&) = delete;

private:
    const ScopedSetting<int> index_{CurrentAccountIndex};
    const ScopedSetting<AccountOptions> options_{DefaultAccountOptions};
    const ScopedSetting<AccountFolderSet> folders_{CurrentFolderSet};
    const ScopedSetting<CDataFile> dataFile_{DataFile};
    const ScopedSetting<int> maxAttachment_{MaxAttachmentFileMB};
    const ScopedSetting<AdminLockFlags> locks_{AdminLocks};
    AccountTableSlot slot_;
    AccountNewsRecord news_;
    quint32 flags_;
};
