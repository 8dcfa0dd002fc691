#pragma once
// Scheduled sending: per account, the earliest time at which a reserved message falls due.

#include "foundation/account_records.h"

#include <QtGlobal>
#include <array>

class CRsvManager {
public:
    CRsvManager();
    virtual ~CRsvManager() = default;

    // Sets the account's due time when it has none or the new one is earlier.
    void SetDueIfEarlier(int accountIndex, qint64 time);
    // Sets it unconditionally (-1: none).
    void SetDue(int accountIndex, qint64 time);
    qint64 DueTime(int accountIndex) const;
    // The account whose reserved messages are due now, or -1.
    int FindDueAccount();

private:
    std::array<qint64, kMaxAccounts> dueTable_;
    std::array<qint64, kMaxAccounts> lastRunTable_{};
};

// The program's one scheduled-send manager.
CRsvManager& TheRsvManager();
