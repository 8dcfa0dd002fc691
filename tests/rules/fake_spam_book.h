#pragma once
// Address books for the spam test: a sender is known when a listed address equals it, or (not
// exact) when a listed domain is its domain. No address listed: everyone is known.

#include "rules/reject/spam_manager.h"

#include <QStringList>

class FakeSpamBook : public SpamAddressBook {
public:
    bool IsKnownSender(const QString& address, bool exact) override
    {
        if (addresses.isEmpty() || addresses.contains(address, Qt::CaseInsensitive))
            return true;
        const qsizetype at = address.lastIndexOf(u'@');
        return !exact && at >= 0 && addresses.contains(address.mid(at + 1), Qt::CaseInsensitive);
    }
    QStringList addresses;
};
