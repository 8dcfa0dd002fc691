#pragma once
// What the account sheet's receive page (受信, dialog 1567) edits, and its fill and apply steps,
// without the page's window: the current account's receive settings and flags, the receive-tour
// and periodic-receive flags of the accounts the page lists, and the periodic-receive keys that
// its options dialog edits.

#include <QString>

#include <array>
#include <vector>

// The [Mailer] keys of periodic receive, as the periodic-receive dialog edits them.
struct PeriodicReceiveKeys {
    int byBaseTime = 0;
    int intervalMinutes = 0;
    int trAutoDisconnect = 0;
    int trOnlyCheck = 0;
    int disableTRForOffLine = 0;
    int disableTRForTheTime = 0;
    int disableTRStartH = 0;
    int disableTREndH = 0;
    int doNotOpenErrorBoxForTR = 0;
    int enableTRMacro = 0;
    int runTRMacroAlways = 0;
    QString trMacroName;
    int trPopupForNewMail = 0;
    int trPopupSound = 0;
    int nmpSound = 0;
    int trDiscOnlyByMe = 0;
    int trEnDiscWaiting = 0;
    int trDiscWaitingSec = 0;
    int priorTRDisc = 0;
    int trShorterForTelepho = 0;
    int trIntmForTelepho = 0;
    int nmpTRClosingSec = 0;
    int nmpTRClosingType = 0;

    bool operator==(const PeriodicReceiveKeys&) const = default;
};

// The sound fields, in this order: new mail, sending, receiving, manual play.
inline constexpr int kAextSoundCount = 4;
// A sound never chosen on the page; its account sound stays as it is.
inline constexpr int kSoundNotChosen = -1;

struct AextPageFields {
    int deleteAfterReceive = 0;
    int skipReceived = 0;  // flag 0x8
    int autoDelete = 0;
    int autoDeleteDays = 0;
    int sortReceived = 0;
    int keepSource = 0;
    int selectiveLines = 0;
    int receiveTour = 0;      // flag 0x1
    int periodicReceive = 0;  // flag 0x2
    int memoPad = 0;          // flag 0x10
    int charset = 0;
    QString quoteMark;  // without the stored pair of double quotes
    int replyForm = 0;
    QString replyHeader;
    QString forwardHeader;
    QString signature;
    QString extraHeader;
    QString forwardQuoteMark;
    std::array<int, kAextSoundCount> sounds{kSoundNotChosen, kSoundNotChosen, kSoundNotChosen, kSoundNotChosen};
    int newsSkipReceived = 0;  // flag 0x80000
    int saveAsReceived = 0;    // flag 0x10000
    QString logPrefix;
    PeriodicReceiveKeys periodic;
    // The accounts of the list dialogs, in the folder tree's order, with their receive-tour and
    // periodic-receive flags (0 or 1).
    std::vector<int> listedAccounts;
    std::vector<int> listedTourFlags;
    std::vector<int> listedPeriodicFlags;
};

// Copy-in from the current account and the [Mailer] keys.
void FillAextPage(AextPageFields& page);
// Copy-out into them. When the timing of periodic receive changed while it runs, it is switched
// off and on again, so that its countdown starts afresh with the new timing; returns whether it
// was.
bool ApplyAextPage(const AextPageFields& page);
