#pragma once
// The spam list: received mail that matches an entry, or whose sender is in no address book, is
// stored in the account's trash instead of its normal folder.

#include "rules/reject/reject_manager.h"

#include <QStringList>

class CComInfo;

// The address books' answer for the sender test, installed by the address books. Without it
// every sender counts as known. Called on receive threads.
class SpamAddressBook {
public:
    virtual ~SpamAddressBook() = default;
    // True when the bare address counts as known: equal to a book's address with exact, also
    // within a domain the books list without it. Books with no address know everyone.
    virtual bool IsKnownSender(const QString& address, bool exact) = 0;
};
SpamAddressBook* SetSpamAddressBook(SpamAddressBook* book);

// True when the text holds Japanese: at least 2 x runLength characters long, with a run of
// runLength characters of code 128 or more (spaces and tabs inside the run neither count nor
// break it; any other character below 128 breaks it).
bool ContainsJapaneseText(QStringView text, int runLength);

class CSpamManager {
public:
    virtual ~CSpamManager() = default;

    void LoadList();
    bool SaveList();
    void ResetEntries(int n);
    // In use with an entry, or with the address-book test on.
    bool InUse() const;
    // SpmMode 0, or SpmMode 1 and the job's sorting on; and the list in use.
    bool IsCheckOn(const CComInfo* job) const;
    // True when the message (header, blank line, body) is spam; an entry that matches counts a hit.
    bool IsSpam(QStringView messageText);

    QString ListPath() const;

    SpamRuleList list;
};

CSpamManager& TheSpamManager();
