/*
 * Sets up, clears and reads the per-account record of the last stored message, and hands out the
 * one shared manager. Reset and read both take folderStateMutex_, so a reader gets a folder and
 * number that belong together.
 */
#include "mail/mail_manager.h"

#include "mail/job_state.h"

#include <mutex>

CMailManeger::CMailManeger()
{
    // The array has no initialiser of its own, and 0 is a real message number (the first in a
    // folder), so -1 marks "nothing stored".
    for (int& number : LastStoredNumber)
        number = -1;
}

void CMailManeger::ResetAccountLastStore(int accountIndex)
{
    // A slot that names no configured account keeps what it has.
    MailTransportServices* const transport = TheMailTransportServices();
    // Index -1 means all accounts and skips this check; without transport services the reset goes
    // ahead.
    if (accountIndex != -1 && transport && !transport->IsAccountSlotInUse(accountIndex))
        return;
    std::lock_guard lock(folderStateMutex_);
    if (accountIndex == -1) {
        for (int i = 0; i < kAccountSlots; ++i) {
            LastStoredFolder[i].clear();
            LastStoredNumber[i] = -1;
        }
        return;
    }
    if (accountIndex < 0 || accountIndex >= kAccountSlots)
        return;
    LastStoredFolder[accountIndex].clear();
    LastStoredNumber[accountIndex] = -1;
}

bool CMailManeger::ReadLastStore(int accountIndex, QString* folder, int* number) const
{
    folder->clear();
    *number = -1;
    if (accountIndex < 0 || accountIndex >= kAccountSlots)
        return false;
    std::lock_guard lock(folderStateMutex_);
    *folder = LastStoredFolder[accountIndex];
    *number = LastStoredNumber[accountIndex];
    return true;
}

CMailManeger& TheMailManager()
{
    // Constructed on the first call, which C++ makes safe even when several threads arrive
    // together.
    static CMailManeger manager;
    return manager;
}
