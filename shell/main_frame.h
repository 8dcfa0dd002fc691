#pragma once
// CMainFrame: the main frame. This part holds the job starters and the busy test, the dial-up
// steps around jobs with the hang-up and stop commands, the status message, and the handlers
// of the messages that worker threads post to it. The frame receives those messages as posted
// events (platform/messages.h) on the interface thread, in the order posted.

#include <QObject>
#include <QString>
#include <atomic>

class CComInfo;
struct DialupBlock;

// The hang-up request of the disconnect command while a session runs; the protocol clients pass
// it to their error reports.
extern std::atomic<int> DisconnectRequestFlag;
// 1 while the message list copies or moves messages to an IMAP4 folder (set by the list).
extern std::atomic<int> ListImapOperationFlag;
// The beep of a refused command: [Settings] BeepSoundType.
extern int BeepSoundType;

// 1 when a command of the kind (0 any, 1 receive, 2 send) must be refused now.
int IsBusy(int kind);

// True when an Esc key-down was waiting (it is dropped).
int DiscardPendingEscape();

// The connection of the last dial was made here and is still active (also when none is).
bool IsOwnDialupConnection();
// The hang-up after a periodic receive may go ahead.
bool MayHangUpAfterPeriodicReceive();

class CMainFrame : public QObject {
    Q_OBJECT
public:
    // Command ids of this part.
    static constexpr int ID_SEND_QUEUED = 33090;
    static constexpr int ID_RECEIVE_MAIL = 33111;
    static constexpr int ID_ABORT_TRANSFER = 33112;
    static constexpr int ID_DISCONNECT = 33113;

    CMainFrame();
    ~CMainFrame() override;

    // ---- Job starters ----
    void OnReceiveMail();
    void OnSendQueued();
    // In threaded mode the job is handed over whatever happens: a start that is refused deletes
    // it. In inline mode the caller keeps the job and deletes it.
    int StartReceive(CComInfo* job, int partOfTour, int* newMailCount, int* forceInline);
    int StartReceiveWithSoundAndIcon(CComInfo* job);
    int StartQueuedSend(CComInfo* job);
    int StartSend(CComInfo* job);
    // The result of the last queued-send command.
    int CommandResult() const { return commandResult_; }

    // ---- Dial-up around jobs, hang-up and stop ----
    int ConnectBeforeJob(CComInfo* job);
    int DialForJob(CComInfo* job);
    int DialInWorkerThread(const DialupBlock& block);
    void HangUpAllConnections();
    void ShowDisconnectWaitWindow(int kind, int force);
    int IsRasConnectionActive(quintptr handle, int resultWhenNone);
    void EnableStopButtons(int enable);
    bool StopButtonsEnabled() const { return stopButtonsEnabled_; }
    void OnAbortTransfer();
    bool OnUpdateAbortTransfer() const;
    void OnDisconnect();
    bool OnUpdateDisconnect() const;
    void OnShowDisconnectWaitWindow(int kind);
    void OnCloseDisconnectWaitWindow();

    // ---- Status messages ----
    // The text in the status bar's first pane, prefixed with the account's name unless
    // accountIndex is -1; posted to the frame from a worker, or whenever post is 1 or worker
    // threads are on.
    void SetStatusMessage(const QString& text, int post, int accountIndex);
    void SetStatusMessageNow(const QString& text, int accountIndex);
    QString StatusText() const { return statusText_; }

    // ---- Messages posted by worker threads ----
    void OnFrameMessage(unsigned message, quintptr wParam, qintptr lParam);

    // ---- Receive bodies, the receive tour and the new-mail pop-up ----

protected:
    bool event(QEvent* event) override;

private:
    int RunInlineReceive(CComInfo* job, int partOfTour, int* newMailCount, int* forceInline);
    int RunInlineSend(CComInfo* job);
    void Beep();
    void SetStatusText(const QString& text);
    void OnJobDone(unsigned message, quintptr wParam, CComInfo* job);
    void RequestStop(bool hangUp);

    int commandResult_ = 0;
    bool stopButtonsEnabled_ = false;
    QString statusText_;
};

// The one main frame, or null.
CMainFrame* TheMainFrame();
