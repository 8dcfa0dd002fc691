// Scheduled sending: the due table.

#include "transport/rsv_manager.h"

CRsvManager::CRsvManager()
{
    dueTable_.fill(-1);
}

void CRsvManager::SetDueIfEarlier(int accountIndex, qint64 time)
{
    if (accountIndex < 0 || accountIndex >= kMaxAccounts)
        return;
    qint64& due = dueTable_[size_t(accountIndex)];
    if (due == -1 || time < due)
        due = time;
}

void CRsvManager::SetDue(int accountIndex, qint64 time)
{
    if (accountIndex >= 0 && accountIndex < kMaxAccounts)
        dueTable_[size_t(accountIndex)] = time;
}

qint64 CRsvManager::DueTime(int accountIndex) const
{
    return accountIndex >= 0 && accountIndex < kMaxAccounts ? dueTable_[size_t(accountIndex)] : -1;
}

int CRsvManager::FindDueAccount()
{
    return -1;
}

CRsvManager& TheRsvManager()
{
    static CRsvManager manager;
    return manager;
}
