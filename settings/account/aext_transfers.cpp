/*
 * Moves settings between the live state and an AextPageFields, in both directions. FillAextPage
 * reads the current account's options, its flags in the account manager and the global
 * periodic-receive variables, and ApplyAextPage writes the same three back. Both work on whatever
 * account is current when they are called, so it must not change between the fill and the apply.
 * The page also carries parallel lists of account numbers and flags, through which an apply can
 * change accounts other than the current one.
 */
#include "settings/account/aext_transfers.h"

#include "foundation/mailer_settings.h"
#include "shell/main_frame.h"
#include "transport/account_file.h"
#include "transport/account_table.h"

#include <algorithm>

namespace {

// The account's four sounds, in the page's order.
std::array<qint32*, kAextSoundCount> AccountSounds(AccountOptions& options)
{
    // The pointers lead into the options passed in, so this one order serves both the copy-in and
    // the copy-out loop, and index i means the same sound in each.
    return {&options.newMailSound, &options.sendingSound, &options.receivingSound, &options.manualSound};
}

// The values are matched to the members by position, not by name. Two neighbours of the same type
// swapped here would still compile and exchange their settings.
PeriodicReceiveKeys CurrentPeriodicKeys()
{
    return {ByBaseTime,        IntervalMinutes,     TrAutoDisconnect,
            TrOnlyCheck,       DisableTRForOffLine, DisableTRForTheTime,
            DisableTRStartH,   DisableTREndH,       DoNotOpenErrorBoxForTR,
            EnableTRMacro,     RunTRMacroAlways,    TRMacroName,
            TRPopupForNewMail, TRPopupSound,        NMPSound,
            TRDiscOnlyByMe,    TREnDiscWaiting,     TRDiscWaitingSec,
            PriorTRDisc,       TRShorterForTelepho, TRIntmForTelepho,
            NmpTRClosingSec,   NmpTRClosingType};
}

// Counterpart of CurrentPeriodicKeys: a key read there but not stored here would lose the user's
// change on apply.
void StorePeriodicKeys(const PeriodicReceiveKeys& keys)
{
    ByBaseTime = keys.byBaseTime;
    IntervalMinutes = keys.intervalMinutes;
    TrAutoDisconnect = keys.trAutoDisconnect;
    TrOnlyCheck = keys.trOnlyCheck;
    DisableTRForOffLine = keys.disableTRForOffLine;
    DisableTRForTheTime = keys.disableTRForTheTime;
    DisableTRStartH = keys.disableTRStartH;
    DisableTREndH = keys.disableTREndH;
    DoNotOpenErrorBoxForTR = keys.doNotOpenErrorBoxForTR;
    EnableTRMacro = keys.enableTRMacro;
    RunTRMacroAlways = keys.runTRMacroAlways;
    TRMacroName = keys.trMacroName;
    TRPopupForNewMail = keys.trPopupForNewMail;
    TRPopupSound = keys.trPopupSound;
    NMPSound = keys.nmpSound;
    TRDiscOnlyByMe = keys.trDiscOnlyByMe;
    TREnDiscWaiting = keys.trEnDiscWaiting;
    TRDiscWaitingSec = keys.trDiscWaitingSec;
    PriorTRDisc = keys.priorTRDisc;
    TRShorterForTelepho = keys.trShorterForTelepho;
    TRIntmForTelepho = keys.trIntmForTelepho;
    NmpTRClosingSec = keys.nmpTRClosingSec;
    // -1 is stored as 0; every other value goes through unchanged.
    NmpTRClosingType = keys.nmpTRClosingType == -1 ? 0 : keys.nmpTRClosingType;
}

// The quote mark is stored between double quotes, so that its leading and trailing blanks
// survive the file; one quote comes off each end again.
QString UnquotedMark(QString stored)
{
    // A stored "> " with its quotes gives the mark > and its blank. Only one quote goes from each
    // end, so a mark that is itself a single quote, stored as three, comes back as one. Text
    // without quotes stays as it is.
    if (stored.startsWith(u'"'))
        stored.remove(0, 1);
    if (stored.endsWith(u'"'))
        stored.chop(1);
    return stored;
}

}  // namespace

void FillAextPage(AextPageFields& page)
{
    const CAccountManeger& accounts = TheAccountManager();
    const int account = CurrentAccountIndex;
    AccountOptions& options = DefaultAccountOptions;
    // The page holds flags as 0 or 1, and the apply tests them against 0.
    const auto flag = [&](quint32 mask) { return accounts.HasAccountFlag(account, mask) ? 1 : 0; };
    page.deleteAfterReceive = options.deleteAfterReceive;
    page.skipReceived = flag(kFlagSkipReceived);
    page.autoDelete = options.deleteOldOnServer;
    page.autoDeleteDays = options.deleteAfterDays;
    page.sortReceived = options.sortReceived;
    page.keepSource = options.keepReceivedSource;
    page.selectiveLines = options.selectiveReceiveLines;
    page.receiveTour = flag(kFlagReceiveTour);
    page.periodicReceive = flag(kFlagPeriodicReceive);
    page.memoPad = flag(kFlagMemoPad);
    page.charset = options.receiveCharset;
    page.quoteMark = UnquotedMark(options.replyQuoteMark);
    page.replyForm = options.replySubjectForm;
    page.replyHeader = options.replyHeaderTemplate;
    page.forwardHeader = options.forwardHeaderTemplate;
    page.signature = options.signatureTitle;
    page.extraHeader = options.extraHeaderTemplate;
    page.forwardQuoteMark = options.forwardQuoteMark;
    const auto sounds = AccountSounds(options);
    for (int i = 0; i < kAextSoundCount; ++i)
        page.sounds[size_t(i)] = *sounds[size_t(i)];
    page.newsSkipReceived = flag(kFlagSkipReceivedNews);
    page.saveAsReceived = flag(kFlagSaveReceivedForm);
    page.logPrefix = options.logFilePrefix;
    page.periodic = CurrentPeriodicKeys();

    // Emptied first, so that filling the same page again does not list the accounts twice.
    page.listedAccounts.clear();
    page.listedTourFlags.clear();
    page.listedPeriodicFlags.clear();
    for (const int listed : AccountServices().TreeAccountOrder()) {
        // Unused accounts are left out, and once kMaxAccounts are listed the rest of the tree is
        // passed over.
        if (!accounts.IsAccountUsed(listed) || int(page.listedAccounts.size()) == kMaxAccounts)
            continue;
        // The three lists grow together: one index stands for the same account in all of them.
        page.listedAccounts.push_back(listed);
        page.listedTourFlags.push_back(accounts.HasAccountFlag(listed, kFlagReceiveTour) ? 1 : 0);
        page.listedPeriodicFlags.push_back(accounts.HasAccountFlag(listed, kFlagPeriodicReceive) ? 1 : 0);
    }
}

// Returns true when a timing key changed while TimerReceiving was nonzero, even if there is no
// main frame to toggle; otherwise false.
bool ApplyAextPage(const AextPageFields& page)
{
    CAccountManeger& accounts = TheAccountManager();
    const int account = CurrentAccountIndex;
    AccountOptions& options = DefaultAccountOptions;
    options.deleteAfterReceive = page.deleteAfterReceive;
    options.deleteOldOnServer = page.autoDelete;
    options.deleteAfterDays = page.autoDeleteDays;
    options.sortReceived = page.sortReceived;
    options.keepReceivedSource = page.keepSource;
    options.selectiveReceiveLines = page.selectiveLines;
    options.receiveCharset = page.charset;
    // The quotes go on even around an empty mark, which UnquotedMark turns back into an empty one.
    options.replyQuoteMark = u'"' + page.quoteMark + u'"';
    options.replySubjectForm = page.replyForm;
    options.replyHeaderTemplate = page.replyHeader;
    options.forwardHeaderTemplate = page.forwardHeader;
    options.signatureTitle = page.signature;
    options.extraHeaderTemplate = page.extraHeader;
    options.forwardQuoteMark = page.forwardQuoteMark;
    const auto sounds = AccountSounds(options);
    for (int i = 0; i < kAextSoundCount; ++i) {
        // kSoundNotChosen leaves the account's stored sound untouched.
        if (page.sounds[size_t(i)] != kSoundNotChosen)
            *sounds[size_t(i)] = page.sounds[size_t(i)];
    }
    options.logFilePrefix = page.logPrefix;

    // The list dialogs' flags first: the current account's check boxes, which the user saw
    // last, have the last word on its own flags.
    const size_t listed
        = std::min({page.listedAccounts.size(), page.listedTourFlags.size(), page.listedPeriodicFlags.size()});
    // Runs to the shortest list: with lengths 3, 3 and 2 only the first two accounts are written,
    // and no index passes an end.
    for (size_t i = 0; i < listed; ++i) {
        accounts.SetAccountFlag(page.listedAccounts[i], page.listedTourFlags[i] != 0, kFlagReceiveTour);
        accounts.SetAccountFlag(page.listedAccounts[i], page.listedPeriodicFlags[i] != 0, kFlagPeriodicReceive);
    }
    accounts.SetAccountFlag(account, page.receiveTour != 0, kFlagReceiveTour);
    accounts.SetAccountFlag(account, page.periodicReceive != 0, kFlagPeriodicReceive);
    accounts.SetAccountFlag(account, page.skipReceived != 0, kFlagSkipReceived);
    accounts.SetAccountFlag(account, page.memoPad != 0, kFlagMemoPad);
    accounts.SetAccountFlag(account, page.saveAsReceived != 0, kFlagSaveReceivedForm);
    accounts.SetAccountFlag(account, page.newsSkipReceived != 0, kFlagSkipReceivedNews);

    // Taken before the store, which overwrites the globals the comparison below needs.
    const PeriodicReceiveKeys before = CurrentPeriodicKeys();
    StorePeriodicKeys(page.periodic);
    // Only these four keys count as timing; a changed popup sound or macro name, for example, is
    // stored without touching the timer.
    const bool timingChanged = before.byBaseTime != ByBaseTime || before.intervalMinutes != IntervalMinutes
                               || before.trShorterForTelepho != TRShorterForTelepho
                               || before.trIntmForTelepho != TRIntmForTelepho;
    if (!timingChanged || TimerReceiving == 0)
        return false;
    if (CMainFrame* frame = TheMainFrame()) {
        // Called twice so that the second toggle undoes the switch made by the first; a single
        // call would leave the periodic receive switched over.
        frame->OnTogglePeriodicReceive();
        frame->OnTogglePeriodicReceive();
    }
    return true;
}
