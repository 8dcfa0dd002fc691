#pragma once
// The dialogs of the reject list and the spam list, which the frame's list commands open: the
// program's window layer installs them; with nothing installed no dialog opens and nothing is
// added.

#include <QString>

#include <array>

// The five texts of a message the lists match against, one per list item: From, To, Subject,
// X-Mailer, and Received (the reject list) or a text of the body (the spam list).
using FilterFieldTexts = std::array<QString, 5>;

class RuleListDialogs {
public:
    virtual ~RuleListDialogs() = default;
    // The list's dialog, its add dialog opened at once over it with the new entries offered when
    // they are given. 1 when it was closed with OK (the list saved), else 0.
    virtual int OpenRejectListDialog(const FilterFieldTexts* newEntries)
    {
        (void)newEntries;
        return 0;
    }
    virtual int OpenSpamListDialog(const FilterFieldTexts* newEntries)
    {
        (void)newEntries;
        return 0;
    }
};

// Null restores the neutral dialogs; returns the previous ones (null for the neutral ones).
RuleListDialogs* SetRuleListDialogs(RuleListDialogs* dialogs);

// The spam list's body text for a message: the text selected in the reading view up to its first
// tab (at most 100 characters), else the first web address of the message that leads elsewhere
// than the markup consortium's site, left out when it is longer than 100 characters.
QString SpamListBodyText(const QString& selection, const QString& messageText);
