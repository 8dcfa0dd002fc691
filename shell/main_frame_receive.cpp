// The receive bodies of the frame: the body of a receive job by the account's kind, the POP3
// receive that the job thread and the inline run share, the pass of the periodic receive over
// several accounts, the receive of chosen messages, and the new-mail pop-up with the messages
// that announce new mail and communication errors.

#include "shell/main_frame.h"

#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/message_pump.h"
#include "foundation/scope_guards.h"
#include "mail/mail_manager.h"
#include "platform/messages.h"
#include "resources/string_ids.h"
#include "shell/frame_messages.h"
#include "shell/frame_services.h"
#include "shell/receive_services.h"
#include "transport/account_table.h"
#include "transport/com_info.h"
#include "transport/pop3_client.h"
#include "transport/protocol_logs.h"
#include "transport/recent_messages.h"
#include "transport/worker_threads.h"
#include "platform/seam.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <memory>

// Runs the receives of the frame, from one account's job to a tour over several, and shows what
// they brought. ReceiveAccount picks the protocol by the account's flags and hands the end to
// FinishReceive, which calls or posts depending on the thread. A tour's jobs report through the
// shared arrays and words below, while the interface thread pumps messages and polls them. The
// services, the POP3 sessions and the pop-up windows are reached through replaceable seams. The
// pop-up code merges new counts and rows with those of a pop-up that is still open.
int TourNewMailCounts[50];
std::atomic<int> TourDoneWords[51];
int TourResultWords[51];
std::atomic<int> TourConnectedWord{0};
int TourPosition = 0;
int TourSize = 0;

namespace {

// Answers when no services are installed, so InstalledReceiveServices can return a reference and
// its callers need no null test. The new-mail windows have no such default:
// InstalledNewMailWindows may return null.
ReceiveServices NeutralReceiveServices;
platform::Seam<ReceiveServices> receiveServicesSeam{"ReceiveServices"};
platform::Seam<Pop3Sessions> pop3SessionsSeam{"Pop3Sessions"};
platform::Seam<NewMailWindows> newMailWindowsSeam{"NewMailWindows"};

// The sessions of the POP3 client itself.
class ClientPop3Sessions : public Pop3Sessions {
public:
    // The program-wide client is used only when the caller asks for it, as an inline run does.
    // Otherwise each call makes a client of its own that lives until the session ends, so jobs on
    // different threads do not share one client's state.
    int ReceiveAllMail(bool onGlobalClient, CComInfo* job, const QString& host, int port, const QString& user,
                       const QString& password) override
    {
        if (onGlobalClient)
            return ThePop3Manager().ReceiveAllMail(job, host, port, user, password);
        auto client = std::make_unique<CPop3Maneger>();
        return client->ReceiveAllMail(job, host, port, user, password);
    }
    int CheckNewMail(bool onGlobalClient, CComInfo* job, const QString& host, int port, const QString& user,
                     const QString& password, int* newCount) override
    {
        if (onGlobalClient)
            return ThePop3Manager().CheckNewMail(job, host, port, user, password, newCount);
        auto client = std::make_unique<CPop3Maneger>();
        return client->CheckNewMail(job, host, port, user, password, newCount);
    }
    int ReceiveChosenMail(CComInfo* job, const QStringList* chosenUidls, const QString& host, int port,
                          const QString& user, const QString& password) override
    {
        // There is no choice of client here: chosen messages go through the program-wide one,
        // which is why ReceiveChosenMessages first refuses to start beside another session.
        return ThePop3Manager().ReceiveChosenMail(job, chosenUidls, host, port, user, password);
    }
};
ClientPop3Sessions ClientSessions;

// The receive server of the account and the log-on pair for it; false when the user cancelled
// the prompt (or there is no such account).
struct LogOnData {
    QString host;
    int port = 0;
    QString user;
    QString password;
};
bool GetLogOnData(int accountIndex, LogOnData* data)
{
    // A null slot means that there is no such account; the caller then stops just as it does after
    // a cancelled prompt.
    const AccountTableSlot* slot = TheAccountManager().Slot(accountIndex);
    if (!slot)
        return false;
    data->host = slot->receiveServer;
    data->port = slot->receivePort;
    return GetCachedLogonOrAsk(accountIndex, &data->user, &data->password);
}

void ForgetSessionLogOn(int accountIndex)
{
    TheAccountManager().SetSessionLogon(accountIndex, QString(), QString());
}

// Pumps the interface thread's messages, waking at least every ComWaitingMs2 milliseconds (the
// tour's timer), until done() holds. False when pumping failed (the program is ending).
template <typename Done>
bool PumpUntil(Done done)
{
    QTimer wake;
    // The sleep below ends only when an event arrives, and a word written by another thread is no
    // event. The timer supplies one, so done() is tested again in time; the floor of 10 ms keeps a
    // tiny setting from turning the wait into a busy loop.
    wake.start(std::max(ComWaitingMs2, 10));
    QEventLoop sleeper;
    for (;;) {
        // Messages are pumped before the test, so even a condition that already holds gives a
        // false result when the pump fails.
        if (!PumpWaitingMessages())
            return false;
        if (done())
            return true;
        sleeper.processEvents(QEventLoop::WaitForMoreEvents);
    }
}

}  // namespace

ReceiveServices* SetReceiveServices(ReceiveServices* services)
{
    return receiveServicesSeam.Set(services);
}

ReceiveServices& InstalledReceiveServices()
{
    ReceiveServices* services = receiveServicesSeam.Installed();
    return services ? *services : NeutralReceiveServices;
}

Pop3Sessions* SetPop3Sessions(Pop3Sessions* sessions)
{
    return pop3SessionsSeam.Set(sessions);
}

Pop3Sessions& InstalledPop3Sessions()
{
    Pop3Sessions* sessions = pop3SessionsSeam.Installed();
    return sessions ? *sessions : ClientSessions;
}

NewMailWindows* SetNewMailWindows(NewMailWindows* windows)
{
    return newMailWindowsSeam.Set(windows);
}

NewMailWindows* InstalledNewMailWindows()
{
    return newMailWindowsSeam.Installed();
}

// Unlike the periodic receive's own test of running work, this one counts dialing, and it leaves
// out a held POP3 selection and other frame operations.
bool IsSessionBusy()
{
    return CommunicatingFlag != 0 || SelectiveReceiveFlag != 0 || PatrolReceiveFlag != 0 || TourReceiveFlag != 0
           || DialingFlag != 0;
}

int IsPatrolOptionSet(CComInfo* job)
{
    return InstalledReceiveServices().IsPatrolOptionSet(job);
}

// ---- The receive body of a job ----

int CMainFrame::ReceiveAccount(CComInfo* job, int partOfTour, int* newMailCount, int forceInline)
{
    // The mail manager is reset for a single receive only; within a tour that would happen again
    // for every account.
    FrameServices* services = InstalledFrameServices();
    if (partOfTour == 0 && services)
        services->ResetMailManager();
    ReceiveServices& others = InstalledReceiveServices();
    const int account = job->accountIndex;
    if (TheAccountManager().IsPluginAccount(account)) {
        int handled = 0;
        const int result = others.ReceivePluginAccount(job, partOfTour, newMailCount, forceInline, &handled);
        // A plug-in account that the service did not handle falls through and is received by its
        // flags like any other.
        if (handled) {
            FinishReceive(account, partOfTour, false);
            return result;
        }
    }
    // The order decides when several flags are set: news comes before web board, web board before
    // IMAP4, and an account with none of them is received by POP3.
    const int flags = FrameAccountFlags(account);
    int result = 0;
    if (flags & kFlagNews) {
        result = others.ReceiveNewsAccount(job, partOfTour, newMailCount, forceInline);
    } else if (flags & kFlagWebBoard) {
        result = others.ReceiveBoardAccount(job, partOfTour, newMailCount);
    } else if (flags & kFlagImap4) {
        result = others.ReceiveImapAccount(job, partOfTour, newMailCount, forceInline);
    } else {
        const std::optional<int> session = ReceivePop3Account(job, partOfTour, newMailCount, false);
        // No value means that no session was tried, so the receive ends without FinishReceive: no
        // list refresh and no new-mail notice.
        if (!session)
            return 0;
        result = *session;
    }
    FinishReceive(account, partOfTour, false);
    return result;
}

// Gives no value when the run stopped before a session (client in use, no connection, no log-on),
// 0 when the session failed and 1 when it worked. A non-null newMailCount turns the receive into a
// mere check that counts new mail.
std::optional<int> CMainFrame::ReceivePop3Account(CComInfo* job, int partOfTour, int* newMailCount, bool inlineRun)
{
    job->tooManyReadWarning = 0;
    if (newMailCount)
        *newMailCount = 0;
    // Inline, the interface thread's client serves every session: one already open, or a
    // selection held for select-and-receive, must not be disturbed.
    if (inlineRun && (CommunicatingFlag != 0 || Pop3SelectionCount() != 0)) {
        Beep();
        return std::nullopt;
    }
    if (!ConnectBeforeJob(job))
        return std::nullopt;
    LogOnData logOn;
    if (!GetLogOnData(job->accountIndex, &logOn))
        return std::nullopt;

    Pop3Sessions& sessions = InstalledPop3Sessions();
    const int session
        = newMailCount
              ? sessions.CheckNewMail(inlineRun, job, logOn.host, logOn.port, logOn.user, logOn.password, newMailCount)
              : sessions.ReceiveAllMail(inlineRun, job, logOn.host, logOn.port, logOn.user, logOn.password);
    // A pair that failed may be mistyped: the next receive asks again.
    if (session == 0)
        ForgetSessionLogOn(job->accountIndex);
    const int result = session != 0 ? 1 : 0;
    // The hang-up after the job ends the connection, not the receive: the result stays the
    // session's, so that a receive that worked is never reported as failed.
    if (partOfTour == 0 && job->dataFile.ShouldAutoDisconnect())
        ShowDisconnectWaitWindow(0, 0);
    // The session can set the warning through the job. It is shown only when messages stay on the
    // server, and is cleared afterwards so that a reused job does not repeat it.
    if (job->options.deleteAfterReceive == 0 && job->tooManyReadWarning != 0)
        MessageBoxByStringId(TooManyKeptMessagesStringId, MB_OK | MB_ICONWARNING, QString::number(ReadCountForWarning));
    job->tooManyReadWarning = 0;
    return result;
}

void CMainFrame::FinishReceive(int accountIndex, int partOfTour, bool inlineRun)
{
    FrameServices* services = InstalledFrameServices();
    // The message list is touched directly only on the interface thread; a job thread posts the
    // refresh to it instead.
    if (IsMainUiThread()) {
        if (services)
            services->RefreshMessageListIfSet();
    } else {
        platform::PostFrameMessage(WM_REFRESH_AFTER_RECEIVE, 0, 0);
    }
    // Accounts of a tour are not announced one by one; the pass shows one result for all of them.
    if (partOfTour != 0)
        return;
    if (inlineRun) {
        if (services)
            services->NotifyNewMail(accountIndex, 1);
        return;
    }
    platform::PostFrameMessage(WM_RECEIVE_FINISHED, static_cast<quintptr>(accountIndex), 0);
}

// ---- The receive tour pass ----

bool CMainFrame::WaitForAccountJob(int tourPosition)
{
    // True means that the tour should stop, because of a stop request or a failed pump; false
    // means that the job connected or ended. The connected word is tested first, so a stop request
    // does not count once the connection stands.
    bool aborted = false;
    const bool pumped = PumpUntil([&] {
        // A job that ended without connecting (dial failed, log-on cancelled) never writes its
        // connected word: its end is as good as a connection for the wait.
        if (TourConnectedWord != 0 || TourDoneWords[tourPosition] != 0)
            return true;
        aborted = StopRequestFlag != 0;
        return aborted;
    });
    return !pumped || aborted;
}

// Gives the position of a started job that has ended, or -1 when pumping failed. The exchange from
// 1 to -1 hands out each end only once: with words -1, 1, 1 and three started, the calls give 1,
// then 2. At least one started job must still be untaken, since a stop request does not end this
// wait.
int CMainFrame::WaitForTourJob(int started)
{
    int finished = -1;
    const bool pumped = PumpUntil([&] {
        for (int i = 0; i < started; ++i) {
            int ended = 1;
            if (TourDoneWords[i].compare_exchange_strong(ended, -1)) {
                finished = i;
                return true;
            }
        }
        return false;
    });
    return pumped ? finished : -1;
}

// Gives 1 only when the tour got past its last account: with three accounts, a next position of 2
// gives 0. New mail counted up to then is still shown.
int CMainFrame::RunReceiveTourPass(std::unique_ptr<CComInfo> job)
{
    if (!TourMayStart())
        return 0;
    ReceiveServices& others = InstalledReceiveServices();
    std::fill(std::begin(TourNewMailCounts), std::end(TourNewMailCounts), 0);
    int accounts[kMaxAccounts] = {};
    // The clamp keeps later reads inside accounts, whatever count the service gives; a negative
    // one ends the pass like an empty tour.
    const int n = std::clamp(others.GetSecondTourAccountsInTreeOrder(accounts), 0, kMaxAccounts);
    if (n == 0)
        return 0;
    auto icon = std::make_unique<CTrayIcon>(job.get(), 0);
    // The pass runs from here until its end, whichever way it ends.
    CSetTheFlag tourRuns(TourReceiveFlag, 0);
    CImapMflag imapFlags;
    if (!ConnectBeforeJob(job.get())) {
        icon.reset();
        return 0;
    }
    TourPosition = 0;
    TourSize = n;
    // Taken from the job before the tour and passed by address, so that RunTourJobs can change the
    // wish before the hang-up below reads it.
    bool hangUpWish = job->dataFile.ShouldAutoDisconnect();
    // The icon was built on the job's raw pointer, so it goes well before the job is released.
    icon.reset();
    const int next = RunTourJobs(TourRun{TourKind::CountingPass, accounts, n, job.get()}, &hangUpWish);

    HangUpAfterPeriodicTour(hangUpWish);
    if (next >= n && AcForTimerReceiving != 0)
        ReselectTourAccount(accounts[0]);
    // The dial job ends with the pass's connections, before the result is shown.
    job.reset();

    // Counts are stored by tour position, not by account number, so only the first n entries
    // matter and the dialog needs accounts to name them.
    const bool anyNewMail = std::any_of(TourNewMailCounts, TourNewMailCounts + n, [](int count) { return count != 0; });
    if (anyNewMail && (!others.MainWindowInTray() || SkipTRCheckPopupOnTray == 0)) {
        if (NewMailWindows* windows = InstalledNewMailWindows())
            windows->ShowResultDialog(TourNewMailCounts, accounts, n);
    }
    return next >= n ? 1 : 0;
}

// ---- The receive of chosen messages ----

void CMainFrame::ReceiveChosenMessages(CComInfo* job, const QStringList* chosenUidls)
{
    // Tested before dialing and before the log-on prompt, so that a refused receive neither opens
    // a connection nor asks the user for anything.
    if (IsSessionBusy()) {
        Beep();
        return;
    }
    if (!ConnectBeforeJob(job))
        return;
    LogOnData logOn;
    if (!GetLogOnData(job->accountIndex, &logOn)) {
        SelectiveReceiveFlag = 0;
        return;
    }
    const int result = (FrameAccountFlags(job->accountIndex) & kFlagImap4)
                           ? InstalledReceiveServices().ReceiveChosenImapMessages(
                               job, chosenUidls, logOn.host, logOn.port, logOn.user, logOn.password)
                           : InstalledPop3Sessions().ReceiveChosenMail(job, chosenUidls, logOn.host, logOn.port,
                                                                       logOn.user, logOn.password);
    // As in the POP3 receive, a failed session drops the remembered log-on, since the pair may
    // have been the cause.
    if (result == 0)
        ForgetSessionLogOn(job->accountIndex);
    if (job->dataFile.ShouldAutoDisconnect())
        ShowDisconnectWaitWindow(0, 0);
}

// ---- The new-mail pop-up ----

int CMainFrame::ShowNewMailPopup(const int* accounts, int count)
{
    NewMailWindows* windows = InstalledNewMailWindows();
    if (!windows)
        return 0;
    // Starts with this call's counts only; an open pop-up is merged in further down. Account
    // numbers outside the table are passed over because they index the totals directly.
    NewMailPopupContent content;
    for (int i = 0; accounts && i < count; ++i) {
        const int account = accounts[i];
        if (account < 0 || account >= kMaxAccounts)
            continue;
        const int newMail = TheMailManager().GetAccountNewMailCount(account);
        content.totals[account] = newMail;
        content.news[account] = newMail;
    }

    if (TRPopupDetail != 0 && accounts && count > 0) {
        QString senders[kReceivedRingSize];
        QString subjects[kReceivedRingSize];
        QString folders[kReceivedRingSize];
        int numbers[kReceivedRingSize];
        QString ids[kReceivedRingSize];
        const bool newestFirst = ThreadViewing == 0 && NewItemOnTop != 0;
        const int rows = CollectNewMailForPopup(senders, subjects, folders, numbers, ids, newestFirst);
        // Sorting by the account tree matters only with at least two rows and two accounts. The
        // five arrays are parallel, so they are sorted together to keep each row's fields at one
        // index.
        if (rows >= 2 && count >= 2 && SortNewMailItem != 0) {
            const std::vector<int> order = AccountServices().TreeAccountOrder();
            SortReceivedMessagesByAccountOrder(senders, subjects, folders, numbers, ids, rows, order.data(),
                                               static_cast<int>(order.size()));
        }
        for (int i = 0; i < rows; ++i)
            content.rows.push_back({senders[i], subjects[i], folders[i], numbers[i], ids[i]});
    }

    if (windows->PopupOpen()) {
        // Copied before the window is destroyed, because its content is carried into the new one.
        // Totals add up while the news counts stay those of this call: 3 earlier and 2 now show a
        // total of 5 with 2 new.
        const NewMailPopupContent earlier = windows->PopupContent();
        for (int i = 0; i < kMaxAccounts; ++i)
            content.totals[i] += earlier.totals[i];
        content.replacementCount = earlier.replacementCount + 1;
        if (TRPopupDetail != 0) {
            // New rows come first, then an empty row as divider, then earlier rows until the limit
            // is reached. The divider counts as a row, and the oldest part of the list is what
            // falls off.
            const bool bothHaveRows = !content.rows.empty() && !earlier.rows.empty();
            if (bothHaveRows && content.rows.size() < kNewMailPopupRows)
                content.rows.push_back(NewMailPopupRow{});
            for (const NewMailPopupRow& row : earlier.rows) {
                if (content.rows.size() >= kNewMailPopupRows)
                    break;
                content.rows.push_back(row);
            }
        }
        windows->DestroyPopup();
        // If the old pop-up is still open after the call, no second one is put beside it.
        if (windows->PopupOpen())
            return 0;
    }

    // A tour has its own closing type and time, and its pop-up never asks for the focus.
    const bool tour = TourReceiveFlag != 0;
    content.closingType = tour ? NmpTRClosingType : NmpClosingType;
    content.closingSeconds = tour ? NmpTRClosingSec : NmpClosingSec;
    return windows->CreatePopup(content, NMPLeftPos, NMPTopPos, NMPWidthPix, NMPHeightPix, !tour && NMPFocusToItem != 0)
               ? 1
               : 0;
}

int CMainFrame::OnShowNewMailPopup()
{
    // Without accounts no counts are collected; a pop-up that is already open is rebuilt with its
    // earlier totals and, with details on, its rows.
    ShowNewMailPopup(nullptr, 0);
    return 0;
}

int CMainFrame::OnReceiveFinished(int accountIndex)
{
    // Gives the same notice that FinishReceive gives directly after an inline run.
    if (FrameServices* services = InstalledFrameServices())
        services->NotifyNewMail(accountIndex, 1);
    return 0;
}

// Takes over the array: it must come from new[] and hold at least four strings, and the sender
// must not use it afterwards. It is freed only after the dialog call has returned.
int CMainFrame::OnShowComError(QString* texts)
{
    if (!texts)
        return 0;
    ShowComErrorDialog(ComErrorReport{texts[0], texts[1], texts[2], texts[3]});
    delete[] texts;
    return 0;
}

void CMainFrame::CloseNewMailPopup()
{
    if (NewMailWindows* windows = InstalledNewMailWindows(); windows && windows->PopupOpen())
        windows->DestroyPopup();
}
