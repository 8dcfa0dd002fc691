#pragma once
// What the frame's receive bodies, its receive tour and its new-mail pop-up reach outside the
// frame: the folder tree, the receive bodies of IMAP4, news, board and plug-in accounts, the POP3
// sessions, and the pop-up and result windows. The subsystem that owns each installs it; with
// nothing installed a call does the neutral thing (no tree, nothing received, nothing shown).
// Tests install fakes.

#include "transport/account_table.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class CComInfo;

class ReceiveServices {
public:
    virtual ~ReceiveServices() = default;

    // ---- The folder tree
    virtual bool FolderTreeExists() { return false; }
    // The accounts marked for the periodic receive, in tree order, at most kMaxAccounts; the count.
    virtual int GetSecondTourAccountsInTreeOrder(int* accounts)
    {
        (void)accounts;
        return 0;
    }
    // Selects the account's top-level item (the list closes its folder first); 0 on failure.
    virtual int SelectAccountRoot(int accountIndex)
    {
        (void)accountIndex;
        return 0;
    }
    // Shows or takes away the wait cursor.
    virtual void SetWaitCursor(bool on) { (void)on; }

    // ---- Receive bodies of the other account kinds; each returns its result (1 success)
    // handled = 0 when the plug-in leaves the account to the ordinary receive.
    virtual int ReceivePluginAccount(CComInfo* job, int partOfTour, int* newMailCount, int forceInline, int* handled)
    {
        (void)job, (void)partOfTour, (void)newMailCount, (void)forceInline;
        *handled = 0;
        return 0;
    }
    // The frame's news receive body (nothing received without a frame).
    virtual int ReceiveNewsAccount(CComInfo* job, int partOfTour, int* newMailCount, int forceInline);
    // The frame's board receive step (nothing received without a frame).
    virtual int ReceiveBoardAccount(CComInfo* job, int partOfTour, int* newMailCount);
    // The frame's IMAP4 receive body (nothing received without a frame).
    virtual int ReceiveImapAccount(CComInfo* job, int partOfTour, int* newMailCount, int forceInline);
    // The chosen-message receive of an IMAP4 account on a client made for it.
    virtual int ReceiveChosenImapMessages(CComInfo* job, const QStringList* chosenUidls, const QString& host, int port,
                                          const QString& user, const QString& password);
    // The IMAP4 pending-flag scope of a tour pass: operations queued meanwhile are announced to
    // the frame (WM_SEND_IMAP_FLAGS) when it ends.
    virtual void BeginImapFlagScope();
    virtual void EndImapFlagScope();

    // ---- The shell's other share
    // Nonzero when the patrol-receive option is on for the job.
    virtual int IsPatrolOptionSet(CComInfo* job)
    {
        (void)job;
        return 0;
    }
    // The main window is hidden in the notification area (the frame's own flag).
    virtual bool MainWindowInTray();

    // ---- Receive tours
    // The top-level accounts with the receive-tour flag, in tree order with the selected one
    // first, at most kMaxAccounts; the count.
    virtual int GetTourAccountsInTreeOrder(int* accounts)
    {
        (void)accounts;
        return 0;
    }
    // The top-level accounts that take part in the send tour, in tree order, at most
    // kMaxAccounts; the count.
    virtual int CollectSendTourAccounts(int* accounts)
    {
        (void)accounts;
        return 0;
    }
};
// Installs the services; null restores the neutral ones. Returns the previous one (null for
// the neutral ones).
ReceiveServices* SetReceiveServices(ReceiveServices* services);
ReceiveServices& InstalledReceiveServices();

// The IMAP4 pending-flag scope of a receive tour: flag changes made while it lives are announced
// when it ends.
class CImapMflag {
public:
    CImapMflag() : services_(InstalledReceiveServices()) { services_.BeginImapFlagScope(); }
    ~CImapMflag() { services_.EndImapFlagScope(); }
    CImapMflag(const CImapMflag&) = delete;
    CImapMflag& operator=(const CImapMflag&) = delete;

private:
    ReceiveServices& services_;
};

// The POP3 sessions of the receive bodies. Unless replaced (tests), they run on CPop3Maneger:
// onGlobalClient picks the interface thread's client, else a client is made for the session.
// Each returns 1 when the session reached its normal end.
class Pop3Sessions {
public:
    virtual ~Pop3Sessions() = default;
    virtual int ReceiveAllMail(bool onGlobalClient, CComInfo* job, const QString& host, int port, const QString& user,
                               const QString& password)
        = 0;
    virtual int CheckNewMail(bool onGlobalClient, CComInfo* job, const QString& host, int port, const QString& user,
                             const QString& password, int* newCount)
        = 0;
    // Always on the global client, which holds the selection.
    virtual int ReceiveChosenMail(CComInfo* job, const QStringList* chosenUidls, const QString& host, int port,
                                  const QString& user, const QString& password)
        = 0;
};
// Null restores the POP3 client. Returns the previous replacement (null for the client).
Pop3Sessions* SetPop3Sessions(Pop3Sessions* sessions);
Pop3Sessions& InstalledPop3Sessions();

// ---- The new-mail pop-up and the tour's result dialog

inline constexpr int kNewMailPopupRows = 200;

// One message row of the pop-up, as the ring of received messages holds it. A separator row
// has empty texts and number -1.
struct NewMailPopupRow {
    QString sender;
    QString subject;
    QString folder;
    int number = -1;
    QString idText;
};

struct NewMailPopupContent {
    // By account index: new messages summed since the first pop-up, and of this notice.
    std::array<int, kMaxAccounts> totals{};
    std::array<int, kMaxAccounts> news{};
    // 0 for a fresh pop-up; one more than the pop-up it replaced.
    int replacementCount = 0;
    std::vector<NewMailPopupRow> rows;  // at most kNewMailPopupRows
    int closingType = 0;                // 0 stay, 1 acknowledge, 2 close, 3 and 4 the same unless focused
    int closingSeconds = 0;
};

// The windows behind the pop-up and the result dialog; the shell's window layer installs them
// (InstallNewMailWindows in new_mail_popup_window.h).
class NewMailWindows {
public:
    virtual ~NewMailWindows() = default;
    virtual bool PopupOpen() = 0;
    virtual NewMailPopupContent PopupContent() = 0;
    virtual void DestroyPopup() = 0;
    // Makes the pop-up at the stored place (brought onto the screen); false when it could not.
    virtual bool CreatePopup(const NewMailPopupContent& content, int left, int top, int width, int height,
                             bool focusToItem)
        = 0;
    // The modal list of the new-mail counts of a tour: counts[i] for accounts[i].
    virtual void ShowResultDialog(const int* counts, const int* accounts, int n) = 0;
};
// Returns the previous one; null shows nothing.
NewMailWindows* SetNewMailWindows(NewMailWindows* windows);
NewMailWindows* InstalledNewMailWindows();
