/*
 * Two small adapters pass each lookup on to the shared address-book manager at the moment of the
 * call and hold no data; InstallAddressBook registers them.
 */
#include "addressbook/install_address_book.h"

#include "addressbook/adr_maneger.h"
#include "rules/reject/spam_manager.h"
#include "rules/sorting/dist_maneger.h"

namespace {

class BookSpamAddresses final : public SpamAddressBook {
public:
    bool IsKnownSender(const QString& address, bool exact) override
    {
        return TheAdrManeger().IsAddressInBooks(address, exact);
    }
};

class BookSenderGroups final : public DistAddressGroups {
public:
    QString GroupOfAddress(const QString& address) const override
    {
        return TheAdrManeger().MatchAddressForRule(address);
    }
};

}  // namespace

void InstallAddressBook()
{
    // Static, so the pointers handed over stay valid after this function returns.
    static BookSpamAddresses spam;
    static BookSenderGroups groups;
    SetSpamAddressBook(&spam);
    SetDistAddressGroups(&groups);
}
