#pragma once
// What the account sheet's pages share in their controls: their ids as object names, the refusal
// at an edit and the administrator's lock of a setting of the current account.

#include "foundation/account_records.h"
#include "platform/beep.h"
#include "transport/account_table.h"

#include <QLineEdit>
#include <QString>

#include <array>

// The control with its dialog control id as its object name, which is how the sheet and the tests
// find it.
template <typename Control>
Control* WithId(Control* control, int id)
{
    control->setObjectName(QString::number(id));
    return control;
}

// Refuses leaving the page at the edit: the beep, the focus into it with its text selected.
// Returns false, the page's answer.
inline bool RefuseAtEdit(QLineEdit* edit)
{
    platform::RefusalBeep();
    edit->setFocus();
    edit->selectAll();
    return false;
}

// True when the administrator fixes the setting of the current account.
inline bool LockedForCurrentAccount(const std::array<int, kMaxAccounts>& locks)
{
    return CurrentAccountIndex >= 0 && CurrentAccountIndex < kMaxAccounts && locks[size_t(CurrentAccountIndex)] != 0;
}
