#pragma once
// CComInfo: one account's settings, copied for a send or receive job. The job is made on the
// heap by its starter, belongs to the worker thread while that runs, and is deleted by the main
// frame (or by the starter after an inline run); deleting it ends the busy state of its kind, its
// repeated sound and its tray-icon animation at once.

#include "foundation/program_data_file.h"
#include "transport/account_file.h"

#include <QString>
#include <atomic>
#include <memory>

class CTesmoDoc;
class CSoundRepeatSx;
class CTrayIcon;

// ---- The job's own rule store ----
// What the rules subsystem keeps for one job: the job's copy of the account's rules and what
// they decided for the message stored last. The rules subsystem makes it from the job's rule
// blocks on the job's own thread the first time it needs it; it dies with the job.
class JobRuleStore {
public:
    virtual ~JobRuleStore() = default;
};
// ---- End of the job's own rule store ----

// A receive job exists: set by the receive starters, cleared by the job marked with MarkReceiveJob.
extern std::atomic<int> ReceiveJobFlag;
// A send job exists: set by the send starters, cleared by the job marked with MarkSendJob.
extern std::atomic<int> SendJobFlag;

class CComInfo {
public:
    CComInfo();
    virtual ~CComInfo();
    CComInfo(const CComInfo&) = delete;
    CComInfo& operator=(const CComInfo&) = delete;

    // Starts the account's repeated sound for the event, once per job.
    void StartSoundRepeat(int eventId);
    // Starts the tray-icon animation for this job, once per job; tour picks the tour animation.
    void StartTrayIcon(int tour);
    void MarkSendJob() { ownsSendFlag = 1; }
    void MarkReceiveJob() { ownsReceiveFlag = 1; }

    // The account's dial-up block, string lists and fonts.
    CDataFile dataFile;

    // The account settings that the job machinery reads by name.
    QString accountFolder;        // "Account" + number in the data folder; holds the settings file
    int accountIndex = 0;         // 0..49 in the account table
    QString sentFolder;           // ".ctx" path that receives copies of sent messages
    QString outboxFolder;         // ".ctx" path of the messages waiting to be sent
    int receiveAfterSend = 0;     // a send job of this account starts a receive when it has sent
    int sendingSoundEvent = 0;    // sound event repeated while this account sends
    int receivingSoundEvent = 0;  // sound event repeated while this account receives

    // ---- Account settings loaded from the account file ----
    AccountOptions options;        // the account's options, read when the job is made
    AccountRuleBlocks ruleBlocks;  // its sorting rules and server filter as stored
    QString inboxFolder;           // the standard folders besides sent and outbox
    QString draftsFolder;
    QString trashFolder;

    // ---- The job's own rule store: filled by the rules subsystem, null until first used ----
    std::unique_ptr<JobRuleStore> ruleStore;

    // ---- Job words ----
    // When not 0, the time of receipt (seconds since 1970 UTC) of the message the job stores: it
    // stands for the date of a message whose Date does not parse.
    qint64 receiveTime = 0;
    int tooManyReadWarning = 0;  // the POP3 client found more kept messages than the warning count
    CTesmoDoc* composer = nullptr;
    int closeComposer = 0;  // the send-done handler closes the composer
    // When set, the job-done handlers store 1 here before deleting the job; a starter that must
    // wait for the job's end polls it.
    std::atomic<int>* doneWord = nullptr;
    int receiveArg1 = 0;         // nonzero: part of a receive tour
    int* receiveArg2 = nullptr;  // when set, a POP3 receive only counts new messages into it
    int* resultWord = nullptr;   // when set, the receive-done handler stores the result here
    // When set, the protocol client stores 1 here once connected; the tour polls it.
    std::atomic<int>* connectedWord = nullptr;
    // The newsgroup whose articles the news client stores now (the store files them into its
    // folder); empty outside a group.
    QString newsGroupName;
    QString imapSessionText1;
    int imapSessionFlag = 0;
    QString imapSessionText2;
    int imapSessionWords[4] = {0, 0, 0, 0};
    CSoundRepeatSx* sound = nullptr;
    CTrayIcon* trayIcon = nullptr;
    int ownsSendFlag = 0;
    int ownsReceiveFlag = 0;
};

// What the shell does for a job's sound and icon; installed by the shell, replaced in tests.
class JobEffects {
public:
    virtual ~JobEffects() = default;
    virtual void StartSound(int eventId) = 0;
    virtual void StopSound() = 0;
    virtual void StartTrayAnimation(int accountIndex, int tour) = 0;
    // The job's account, as its start named it.
    virtual void StopTrayAnimation(int accountIndex) = 0;
    // A mail event's sound, played once (entry index, number - 1).
    virtual void PlayEventSoundOnce(int index) { (void)index; }
};
// Returns the previous one; null stands for no sound and no icon.
JobEffects* SetJobEffects(JobEffects* effects);

// Plays an event's sound repeatedly while it lives. Only the first of the process plays: one
// made while another plays does nothing.
class CSoundRepeatSx {
public:
    explicit CSoundRepeatSx(int eventId);
    ~CSoundRepeatSx();
    CSoundRepeatSx(const CSoundRepeatSx&) = delete;
    CSoundRepeatSx& operator=(const CSoundRepeatSx&) = delete;

    bool Playing() const { return playing_; }

private:
    bool playing_ = false;
};

// Plays a mail event's sound once through the installed effects (entry index, number - 1).
void PlayEventSoundOnce(int index);

// Animates the main window's icon while it lives, for one job's account.
class CTrayIcon {
public:
    CTrayIcon(const CComInfo* job, int tour);
    ~CTrayIcon();
    CTrayIcon(const CTrayIcon&) = delete;
    CTrayIcon& operator=(const CTrayIcon&) = delete;

private:
    int accountIndex_ = -1;
};
