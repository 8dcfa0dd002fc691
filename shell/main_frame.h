#pragma once
// CMainFrame: the main frame. This part holds the job starters and the busy test, the dial-up
// steps around jobs with the hang-up and stop commands, the status message, and the handlers
// of the messages that worker threads post to it. The frame receives those messages as posted
// events (platform/messages.h) on the interface thread, in the order posted.

#include "resources/menu_table.h"
#include "platform/window_timers.h"
#include "shell/ext_bar.h"
#include "shell/frame_bars.h"
#include "shell/rule_list_dialogs.h"
#include "shell/tab_bar.h"
#include "transport/transfer_progress.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <map>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CComInfo;
class CSoundPage;
class CTesmoDoc;
class CTesmoStatusBar;
class QAction;
class QComboBox;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class CWebProgress;
class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QWheelEvent;
class QMdiArea;
class QToolBar;
class QTimer;
class QToolBar;
struct DialupBlock;
struct ParsedMessageRecord;
struct FolderPropertyRecord;
struct StoredMessageNotice;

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

// The words of a receive tour pass, by the account's position in the pass. A job started by
// the pass writes its count, connected and done words from its thread; the frame's job-done
// handler writes the result. A done word is 0 while its job runs, 1 once it has ended, -1 when
// the pass has taken its result or skipped the account.
extern int TourNewMailCounts[50];
extern std::atomic<int> TourDoneWords[51];
extern int TourResultWords[51];
// 0, then 1 once the pass's first job has connected or 2 when it failed to.
extern std::atomic<int> TourConnectedWord;
extern int TourPosition;
extern int TourSize;

// A session runs or a selective, patrol or tour receive or a dial is in progress.
bool IsSessionBusy();
// When this program opened the dial-up connection, it is hung up; nonzero when it was.
int HangUpDialupConnection();
// Takes the menu's items off from the first in the plug-in command range on; how many.
int TrimDynamicMenuItems(QMenu* menu);
// The tab after and before the current one over the mail window's tab and count entry tabs: next
// wraps to 0, previous from 0 (or no tab) to the last.
int NextTabNumber(int current, int count);
int PreviousTabNumber(int current, int count);
// With TRDiscOnlyByMe on, HangUpDialupConnection's answer; else 1.
int HangUpIfAutoDisconnect();
// A session or any receive tour, patrol, periodic or selective receive, or a dial runs.
int IsAnyTransferRunning();
// A receive of any kind runs: a session, the selective, patrol or periodic receive, or an IMAP4
// online operation.
bool IsReceiveActivityRunning();
// The folder of the record's first attached file, with its trailing separator; "" without one.
QString GetFirstAttachmentFolder(const ParsedMessageRecord& record);
// The view becomes the active pane of the composition frame that holds it.
void SetActiveComposerPaneView(QWidget* view);
// The "Control: cancel " header for a stored Message-ID; empty unless the id is one <...> of
// printable ASCII, so that nothing the article carried can add lines to the header.
QString MakeCancelControlHeader(const QString& messageId);
// Nonzero when the patrol-receive option is on for the job.
int IsPatrolOptionSet(CComInfo* job);

// ---- Receive tours on worker threads ----
// The patrol tour: its number of accounts, and each account's position in it (by account index).
extern int TourAccountCount;
extern int TourPositionTable[];  // kMaxAccounts entries
// The periodic tour: its number of accounts, and the position of the account being started.
extern int PeriodicAccountCount;
extern int PeriodicTourPosition;

// The find box's font: face 4 at 9 points for English texts, else FindBoxFontNo (2 read as 6,
// 3 as 5) at 11 points. The main window's box and a composition frame's box share it.
QFont FindBoxFont(int resolution);

// The mail window's panes (shell/navigation_targets.h).
enum class MailPane;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // Command ids of this part.
    static constexpr int ID_SEND_QUEUED = 33090;
    static constexpr int ID_RECEIVE_MAIL = 33111;
    static constexpr int ID_ABORT_TRANSFER = 33112;
    static constexpr int ID_DISCONNECT = 33113;
    static constexpr int ID_APP_EXIT = 57665;

    // secondary 0 makes the program's main frame; 1 the command target that each separate editor
    // frame owns.
    explicit CMainFrame(int secondary = 0);
    ~CMainFrame() override;

    // ---- Job starters ----
    void OnReceiveMail();
    void OnSendQueued();
    // Each starter takes the job over, threaded or inline: a worker thread hands it on to the
    // frame at its end; an inline run, or a start that is refused, frees it before returning.
    int StartReceive(std::unique_ptr<CComInfo> job, int partOfTour, int* newMailCount, int* forceInline);
    int StartReceiveWithSoundAndIcon(std::unique_ptr<CComInfo> job);
    int StartQueuedSend(std::unique_ptr<CComInfo> job);
    int StartSend(std::unique_ptr<CComInfo> job);
    // The inline receive body on a job the caller keeps.
    int RunInlineReceive(CComInfo* job, int partOfTour, int* newMailCount, int* forceInline);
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
    // Pane 0 says which folder is being worked on: "処理中 : " and its display path.
    void ShowWorkingText(const QString& path);
    QString StatusText() const { return statusText_; }
    // Long work on the interface thread (an import, an export, a rebuild): the status bar's
    // progress bar from 0 to total in pane 0, its position, and its removal. Totals and
    // positions past the bar's int range are scaled down together.
    void BeginStatusProgress(qint64 total);
    void SetStatusProgress(qint64 position);
    void EndStatusProgress();

    // ---- Messages posted by worker threads ----
    void OnFrameMessage(unsigned message, quintptr wParam, qintptr lParam);

    // ---- Receive bodies, the receive tour and the new-mail pop-up ----
    // The receive body of a job of any kind (on the job's thread); 1 on success. Outside a tour
    // it resets the mail manager first and posts the new-mail notice at its end.
    int ReceiveAccount(CComInfo* job, int partOfTour, int* newMailCount, int forceInline);
    // One pass of the periodic receive over the accounts marked for it, several jobs at once,
    // counting new mail only; the job is that of the current account, used for the dial.
    // 1 when every account of the pass was reached.
    int RunReceiveTourPass(std::unique_ptr<CComInfo> job);
    // Receives or deletes the messages chosen in the select-and-receive window.
    void ReceiveChosenMessages(CComInfo* job, const QStringList* chosenUidls);
    // Opens the new-mail pop-up for the accounts, taking over an open one; 1 when one was made.
    int ShowNewMailPopup(const int* accounts, int count);
    // Pumps until the tour's job at the position has connected (or failed to, or ended); true
    // when the wait was aborted (stop request, or the program is ending).
    bool WaitForAccountJob(int tourPosition);
    // WM_USER+59, WM_USER+75 (wParam = account index), WM_USER+80 (lParam = a heap array of four
    // texts: message, log label, protocol log, socket log; freed here).
    int OnShowNewMailPopup();
    int OnReceiveFinished(int accountIndex);
    int OnShowComError(QString* texts);

    // ---- Auto-forward sending and the auto-forward list ----
    static constexpr int ID_AUTO_FORWARD_LIST = 35231;
    // The auto-forward job's body: the divided forward when EnDivAfwd is on, else each queued
    // text as it stands. A run that stops at a failure leaves what it did not send queued for the
    // next run; what it sent leaves the queue at once, so nothing goes out twice.
    int AutoForwardBody(CComInfo* job);
    // The divided forward: each queued message's source message in pieces of DivAfwdUnit
    // characters, at most DivAfwdMaxCount of them. 1 when the queue is empty afterwards.
    int SendAutoForwardMessages(CComInfo* job);
    // Command 35231: edits the auto-forward list and settings, with the current folder offered.
    void OnAutoForwardList();

    // ---- Queued-send bodies ----
    // Send the waiting messages of the job's outbox, by the account's kind, on the send-queue
    // thread (or inline); 1 when every waiting message went (also when none waits). The plug-in
    // body says in handled whether the plug-ins took the account (0: the thread sends by the
    // ordinary kind).
    enum class QueueKind { Smtp, Nntp, Board, Plugin };
    int SendQueueSmtp(CComInfo* job);
    int PostQueueNntp(CComInfo* job);
    int PostQueueBoard(CComInfo* job);
    int SendQueuePlugin(CComInfo* job, int* handled);
    // WM_USER+76 (wParam = account index): the receive after a send, unless a receive is busy.
    void OnReceiveAfterSend(int accountIndex);

    // ---- Receive tours on worker threads ----
    // The patrol receive: every account that takes part in the receive tour, SimThreadCount jobs
    // at a time; without such accounts an ordinary receive of the job's account. The job is that
    // of the current account, used for the dial and the icon; it is freed before the return.
    void RunReceiveTour(std::unique_ptr<CComInfo> job);
    // The periodic receive of the accounts marked for it (only the counting pass with TrOnlyCheck);
    // 1 when every account was reached, also when none is marked.
    int RunReceiveTourForSelection(std::unique_ptr<CComInfo> job);
    // The new-mail notice for the accounts: opens the pop-up when the notice applies and one of
    // them brought new mail; the pop-up's result, else 0.
    int NotifyNewMail(const int* accounts, int count);
    // How a run of tour jobs differs between the counting pass, the patrol and the periodic tour.
    enum class TourKind { CountingPass, Patrol, Periodic };
    struct TourRun {
        TourKind kind = TourKind::Patrol;
        const int* accounts = nullptr;
        int count = 0;
        CComInfo* dialJob = nullptr;
    };
    // Starts a job for each account of the run, SimThreadCount at a time, and waits for them on
    // this thread. Returns the number of accounts reached (started or skipped); hangUpWish takes
    // the automatic-disconnection answer of the last job made.
    int RunTourJobs(const TourRun& run, bool* hangUpWish);
    // A tour may start: nothing busy (else the refusal beep) and a folder tree to take its
    // accounts from.
    bool TourMayStart();
    // The hang-up at the end of a periodic tour or counting pass.
    void HangUpAfterPeriodicTour(bool hangUpWish);
    // Selects the account's root in the folder tree, with the wait cursor shown meanwhile.
    void ReselectTourAccount(int accountIndex);

    // ---- The frame window and its timers ----
    // The area that holds the mail window and the compositions.
    QMdiArea* MdiArea() const { return mdiArea_; }
    int IsSecondary() const { return secondary_; }
    // Timers by id, as the frame's handlers name them: setting a running id restarts it with the
    // new period. Each timeout calls OnTimer with the id.
    void SetTimer(int id, int milliseconds);
    void KillTimer(int id);
    // Fires the timers that run on the program's clock (the key sequence's) whose time has come.
    void FireDueTimers();
    bool IsTimerRunning(int id) const;
    int TimerInterval(int id) const;  // -1 when not running
    // The frame's timer handler: its own ids first, then OnTimerTick for every id.
    void OnTimer(int id);
    // The one-second tick (timer 10) and the default handling of every other id.
    void OnTimerTick(int id);
    // The countdown pane (the periodic receive's time left): posted to the frame when post is 1,
    // else set at once; dropped when the status bar has no such pane.
    void SetCountdownPaneText(const QString& text, int post);
    QString CountdownPaneText() const;
    // The selective-receive tool bar, made hidden when the mail bar is made.
    void CreateRemoteBar();

    // ---- Creation, bars and status panes ----
    // The framework's bar ids, kept as the bars' object names.
    static constexpr int AFX_IDW_TOOLBAR = 0xE800;
    static constexpr int AFX_IDW_STATUS_BAR = 0xE801;
    static constexpr int ID_FIND_COMBO = 194;
    // The separator that keeps a short tab bar as long as its blank buttons.
    static constexpr int ID_TAB_BAR_FILLER = 33224;
    // Makes the bars, the status bar, the fonts and the first timers; 0, or -1 when a bar could
    // not be made.
    int OnCreate();
    // With EnUICustomIcon on, the user's 14 icon files of the template folder (at most 10240
    // bytes each) replace the fixed-text pane's pictures; a missing or refused file keeps the
    // pane's own. Off, the pane's own pictures all.
    void LoadCustomIcons();
    int CreateEditBar();
    // Puts the find box on its place of the edit bar; the bar is shown again unless keepHidden,
    // composers have frames of their own or the tool bar is switched off.
    void LayoutEditBarButtons(bool keepHidden);
    // Closes every composer: forced, by each document's own save-prompt rule; else each modified
    // one is asked to save first. 0 as soon as one refuses or is cancelled, 1 when all closed.
    int CloseAllComposers(int forced);
    // Pane 0 shows "完了".
    void ShowDoneStatus();
    // Gives the status bar the pane set that DisplayCharCode and DisplayCodeEnter choose.
    int SetStatusIndicators();
    void CreateTabBar();
    void CreateExtBar();
    // WM_USER+21: the extension bar's tab selection is cleared after a click.
    void OnExtBarChanged();
    // A flat extension-bar button (34409 + i): menu i opens at the button (WM_USER+22).
    void OnFlatExtButton(int id);
    // ---- Tab-bar and tool-bar layout ----
    // A bar with large buttons takes the sizes LargeButtonSizes gives.
    void SizeLargeButtons(QToolBar* bar);
    // The movable tab bar's length in blank buttons follows the frame's width (or the short length).
    void FitTabBarButtons();
    // TabBarAlign from where the user put the tab bar: 0 own row, 1 the mail bar's row, 2 floating.
    int UpdateTabBarAlign();
    void RefitTabBar();
    // Docks bar on beside's row (or column, vertical), after it or before it; a floating beside
    // leaves bar where it is.
    void DockBarBeside(QToolBar* bar, QToolBar* beside, bool vertical, bool after, bool before);
    // After the bars moved: the alignment word again, and the length when it changed.
    void RecalcLayout();
    // Floats the tab bar where TabBarPositionStr says (a corner on no screen keeps it docked).
    void RestoreFloatingTabBar();
    // TabBarPositionStr and TabBarAlign from where the tab bar is now, for the settings at exit.
    void SaveTabBarPosition();
    // The blank buttons last set on the tab bar, -1 before the first fit.
    int TabBarButtonsSet() const { return tabBarButtonCount_; }
    // The mail bar, the one-second tick and the mail-window fonts; -1 when the bar was not made.
    int CreateMailBar();
    // (Re)fills the mail bar from the mail-bar button list.
    void SetMailBarButtons();
    // The bar fonts, from the user's own font when its switch is on, else the interface font.
    QFont CreateToolBarFont(int resolution) const;
    // The folder tree's font: the user's own with EnableFolderLF, else the view face at
    // ViewFontPoint. The mail window's tree takes it when it is made.
    void CreateFolderTreeFont(int resolution);
    QFont FolderTreeFont() const { return folderTreeFont_; }
    // The fixed-text pane's font: the user's own with EnableTemplateLF, else the view font.
    void CreateTemplatePaneFont(int resolution);
    // The message list's normal and bold fonts: the user's own with EnMlistLF, else the view's
    // face at the list's size.
    void CreateMessageListFonts(int resolution);
    QFont CreateStatusBarFont(int resolution) const;
    QFont CreateTabBarFont(int resolution) const;
    QFont CreateExtBarFont(int resolution) const;
    // Switches bars and panes between the mail window (composer 0) and a composition.
    void OnViewActivated(int composer);
    // Puts the bars back as the settings say when print preview ends (preview 0).
    void OnSetPreviewMode(int preview);
    void SetMacroStatusPane(int stopped, int count);
    void SetReadOnlyPaneText(int viewMode);
    // The code panes for the document (null: the active composition's).
    void UpdateCodePanes(CTesmoDoc* doc);
    void RepaintAllCompositions();
    // The active MDI child when its document belongs to the composition template, and that
    // child's active view; else null.
    QMdiSubWindow* GetActiveComposerFrame() const;
    QWidget* GetActiveComposerView() const;
    bool IsComposerView(const QWidget* view) const;
    // The display operations on every composition view but except (A and B also on the mail
    // window's message view).
    void RelayoutOtherViewsA(QWidget* except);
    void RelayoutOtherViewsB(QWidget* except);
    void RelayoutOtherViewsC(QWidget* except);
    // WM_USER+52 and WM_USER+56: show the posted text and free it; both return 0.
    int OnPostedStatusMessage(QString* text);
    int OnPostedCountdownText(QString* text);
    // A pane's text by the pane's id, set at once and redrawn (nothing when the bar has no such
    // pane); PostPaneText hands it to the frame's queue from any thread, and WM_USER+67 sets it.
    void SetPaneTextNow(int paneId, const QString& text);
    void PostPaneText(int paneId, const QString& text);
    int OnPostedPaneText(int paneId, QString* text);
    // WM_USER+73: a message stored off the interface thread reaches the tree and the list; the
    // handler owns the notice.
    void OnMessageStored(quintptr replacedNumber, std::unique_ptr<StoredMessageNotice> notice);
    // The bars (null before OnCreate) and the text of the status pane with the id ("" when none).
    CTesmoStatusBar* StatusBar() const { return statusBar_; }
    QToolBar* EditBar() const { return editBar_; }
    // The edit bar's find box (CFindComboBox): its text, the focus with the whole text selected,
    // and the refill from the find history (newest first, the first entry selected).
    QString FindBoxText() const;
    void FocusFindBox();
    void RefillFindCombo(const QStringList& history);
    QToolBar* MailBar() const { return mailBar_; }
    CTabBar* TabBar() const { return tabBar_; }
    CExtBar* ExtBar() const { return extBar_; }
    QToolBar* OnlineModeBar() const { return onlineModeBar_; }
    QString PaneText(int paneId) const;
    const MailWindowFonts& MailFonts() const { return mailFonts_; }

    // ---- Periodic and patrol receive and the one-second tick ----
    static constexpr int ID_PATROL_RECEIVE = 33183;
    static constexpr int ID_PATROL_RECEIVE_TRAY = 33729;
    static constexpr int ID_TOGGLE_PERIODIC_RECEIVE = 33192;
    static constexpr int ID_PERIODIC_RECEIVE_TICK = 33193;
    static constexpr int kOneSecondTimerId = 10;
    // Restarts the periodic receive's count of seconds (one count for the program's one tick):
    // when timer 10 starts and when the mode is switched. A tick within an aligned minute that
    // was already under way at the restart does not start a receive.
    void ResetPeriodicCounter();
    int PeriodicCounter() const;
    // The periodic-receive commands posted to the frame or sent by another window, by id; false
    // when the id is none of them.
    bool DispatchPeriodicCommand(int id);
    // Where a command posted to the frame goes when it is not one of the periodic ones (the tool
    // bars post their buttons' commands): the menu bar's dispatch, installed with the menu bar.
    // Returns the previous router.
    std::function<bool(int id)> SetCommandRouter(std::function<bool(int id)> router);
    // The due rule on the count the tick has advanced; updates the countdown; 1 when a periodic
    // receive is due now.
    int IsPeriodicReceiveDue();
    // The time left, in the countdown pane as hours and minutes rounded up; blank for 0.
    void ShowPeriodicCountdown(int secondsLeft);
    // 0 in the hours without periodic receive and, when testConnection is 1, while the receive
    // must wait for a dial-up connection that is not there.
    int IsPeriodicReceiveAllowedNow(int testConnection) const;
    // The interval in minutes for the hour of the clock: the night interval between 23:00 and
    // 07:59 when it is switched on, else the base.
    int PeriodicInterval(int baseMinutes) const;
    void OnTogglePeriodicReceive();
    bool OnUpdateTogglePeriodicReceive(bool* checked) const;
    void OnPeriodicReceiveTick();
    // Each takes the job of the current account over, as the tours do; 1 when every account of
    // the run was reached (the periodic receive gives 0 for an inline counting pass).
    int RunPeriodicReceive(std::unique_ptr<CComInfo> job);
    int RunPeriodicCheckOnly(std::unique_ptr<CComInfo> job);
    void OnPatrolReceive();
    bool OnUpdatePatrolReceive() const;
    void PatrolReceive(std::unique_ptr<CComInfo> job);
    // After a periodic receive: the send job of the auto-forward account (threaded mode only).
    void StartAutoForwardSend();
    // The scheduled-send check the tick makes: the account whose reserved message is due, or -1.
    // Tests may put another in place; null brings back the scheduled-send manager's own.
    using DueAccountCheck = int (*)();
    static DueAccountCheck SetDueAccountCheck(DueAccountCheck check);
    // ---- Selective receive ----
    // The server's messages of the current account are listed into its remote folder; the user
    // marks each to be received, deleted or left, then carries the marks out or cancels.
    static constexpr int ID_SELECTIVE_RECEIVE = 33175;
    static constexpr int ID_SELECTIVE_MARK_RECEIVE = 33177;
    static constexpr int ID_SELECTIVE_MARK_DELETE = 33178;
    static constexpr int ID_SELECTIVE_EXECUTE = 33179;
    static constexpr int ID_SELECTIVE_CANCEL = 33180;
    static constexpr int ID_SELECTIVE_MARK_NONE = 33181;
    // The same commands as buttons of the select-and-receive window.
    static constexpr int IDC_SELECTIVE_MARK_RECEIVE = 562;
    static constexpr int IDC_SELECTIVE_MARK_DELETE = 563;
    static constexpr int IDC_SELECTIVE_EXECUTE = 566;
    static constexpr int IDC_SELECTIVE_CANCEL = 567;
    static constexpr int IDC_SELECTIVE_MARK_NONE = 568;
    void OnSelectiveReceive();
    bool OnUpdateSelectiveReceive() const;
    // action: 0 none, 1 receive, 3 delete (CPop3Maneger's selection actions).
    void OnSelectiveMark(int action);
    // Command 34292 for a mail account: the marked rows of the remote folder become the chosen
    // messages of the selective receive, and its bar shows.
    void SelectMarkedForReceive();
    void OnSelectiveExecute();
    void OnSelectiveCancel();
    // Runs the handler of a bar or window button id of the selective receive; false for any
    // other id.
    bool OnSelectiveCommand(int id);
    // Lists the job's server messages into the remote folder and shows the bar when a selection
    // is held (a news account lists article heads, counting them into newsCount); 1 on success.
    int FetchSelectiveHeaders(CComInfo* job, int* newsCount);
    // The current account's remote folder emptied for a new list, after the warning; empty when
    // the user cancelled, there is no such folder or it could not be emptied.
    QString PrepareRemoteFolder();
    // Ends a POP3 selection on the kept connection, carrying out its actions; the selection is
    // gone afterwards whatever happened.
    void CloseSelectionOnServer();
    // The open list came from an IMAP4 account; the account it came from.
    int SelectiveImapFlag = 0;
    int SelectiveAccountIndex = 0;
    // Shown exactly while a list is open.
    QToolBar* SelectiveReceiveBar = nullptr;
    // ---- IMAP4 receive bodies and online operations ----
    // The receive bodies of an IMAP4 account (receive thread, inline); 1 on success.
    int ReceiveImapAccount(CComInfo* job, int partOfTour, int* newMailCount, int forceInline);
    int ReceiveImapAccountInline(CComInfo* job, int partOfTour, int* newMailCount, int* forceInline);
    // The online operations of the current IMAP4 account's folders and messages, on the
    // interface thread through the monitor's session of the account; 1 on success.
    void DoImapFolderOperation(const QString& folder);
    int RefreshImapFolderListOnline();
    int CreateImapFolderOnline(const QString& folder, bool asParent, int* result);
    void DeleteImapFolderOnline(int accountIndex, const QString& folder);
    void RenameImapFolderOnline(const QString& newPath, const QString& oldPath);
    int MoveOrCopyImapMessagesOnline(const QString& sourceFolder, const QStringList& uids, const QString& targetFolder,
                                     bool move);
    int ApplyImapFolderChangeOnline(const QString& folder, const QStringList& uids);
    // The queueable ones: asked for while a job runs, they wait in the monitor's queue.
    int DownloadImapBodiesOnline(bool fromQueue, const QString& folder, const QStringList& uids, int placeValue,
                                 const QString& placeText);
    int UpdateImapFlagsOnline(bool fromQueue, const QString& folder, const QStringList& uids, int mask, bool add);
    int AppendImapMessageOnline(bool fromQueue, const QString& folder, const QByteArray& message, int mask, int number,
                                int count, int mode);
    int SearchAndDeleteImapOnline(bool fromQueue, const QString& folder, const QByteArray& criteria,
                                  QByteArray* uidText, bool deleteFound);
    // The messages (each with its row flags, kRowReadFlag and kRowServerMarkFlag) stored in the
    // remote folder one by one, stopping at the first the server does not take; mode 1 or 2 then
    // reads the folder again (2 also releasing the attachments of deleted entries). 1 only when
    // every message was stored.
    int UploadToRemoteFolder(const QString& folder, const QStringList& messages, const QList<int>& rowFlags, int mode);
    void DeleteServerCopies(const QString& folder, const QString& messageId);
    // Carries out the monitor's queue in the order it was asked.
    void ProcessPendingImapOperations();
    // Reread: of the folder the list shows, or (accountLevel) of the current account's folder list.
    void RequestImapReread(bool accountLevel);
    void RereadImapFolder();
    // After the current IMAP4 account's server settings changed: its folder list from the server
    // again (online mode only).
    void RefreshCurrentImapAccount();
    // Command "IMAP4サーバーから再読込み(&E)".
    static constexpr int ID_IMAP_REREAD = 35235;
    void OnImapReread();
    // Whether the reread would do anything now: an IMAP4 account in online mode, the list there,
    // nothing running, and the list showing no folder or one it can reread.
    bool OnUpdateImapReread() const;
    void ResetUnmappedSendingFolders(int accountIndex);
    // The names the plug-in, tab and IMAP4 commands use: the standard folders written back as
    // local (ResetUnmappedSendingFolders), and a refresh of the account's folders, from the server
    // in online mode, else by that reset.
    void ResetImapStandardFolders(int accountIndex) { ResetUnmappedSendingFolders(accountIndex); }
    void RequestImapRefresh(int accountIndex);
    // The four queueable operations handed to the monitor's queue, which owns them from then on;
    // 1 when one waits there.
    int QueueImapFolderOperation(const QString& folder, const QString& uidText, const QString& placeText,
                                 int placeValue);
    int QueueImapMessageOperation(const QString& folder, const QStringList& uids, int mask, bool add);
    int QueueImapFlagOperation(const QString& folder, const QByteArray& message, int mask, int number, int count,
                               int mode);
    int QueueImapRenameOperation(const QString& folder, const QByteArray& criteria, bool deleteFound);
    void ClearEditStatusPanes();
    // The request handlers (WM_USER+91, +92, +93, +94, +102, +103); texts are the posted heap array.
    void OnImapOnlineCommand();
    void OnImapKeepAlive();
    void OnImapReconnect();
    void OnImapOnlineCommand2(quintptr placeValue, const QStringList& texts);
    void OnImapOnlineCommand3(quintptr flagWord, const QStringList& texts);
    void OnImapFlagsChanged();
    // ---- Replies from the mail window ----
    static constexpr int ID_REPLY = 33091;
    static constexpr int ID_REPLY_ALL = 33092;
    // Commands 33091 and 33092 (replyAll 1): a reply to each selected message.
    void OnReply(int replyAll);
    // Disabled without a message list; with a composition active, enabled for a plain file only;
    // else while a message is selected.
    bool OnUpdateReply() const;
    // Opens a composition answering each selected message, at most UnitOpeningCount of them (more
    // beep). presetText, when given, is the text quoted instead of the message's body. Returns 0
    // when nothing was selected, else 1.
    int ReplyFromMailWindow(int replyAll, const QString* presetText);
    // The composition's editing font: the tree's selected folder's with EnableCustomFontForEditting,
    // else the defaults when the account's own font is switched on.
    void ApplyFolderFontToComposer(CTesmoDoc* doc);
    // The composition's editing font from the folder: with EnableCustomFontForEditting and a
    // folder, the folder's font (else the account's, else the default); with it off, the defaults
    // when the account's own font is switched on, else the font stays as made.
    void ApplyComposerFont(CTesmoDoc* doc, const QString& folder);
    // The reply commands with a composition in front: a message shown as a plain file is answered
    // from its own text (the editor's selection quoted, else presetText, else the whole message);
    // any other composition only beeps. 0 when no composition is in front, else 1.
    int ReplyFromEditorWindow(int replyAll, const QString* presetText);
    // One reply composition to the message text, written from the account with the folder's reply
    // properties; the composition answers item of folder (-1: none). False when the header could
    // not be parsed or no composition could be opened.
    // fontFolder, when given, chooses the editing font instead of the tree's selected folder.
    bool ReplyToMessage(const QString& text, int replyAll, int account, const FolderPropertyRecord* properties,
                        const QString& quotedText, const QString& folder, int item,
                        const QString* fontFolder = nullptr);
    // The account of the composition in front (-1 without one) and its editing window (null).
    int GetActiveComposerAccount() const;
    QWidget* GetActiveComposerEditView() const;
    // The mail window becomes the active MDI child, unless it already is.
    void ActivateMailWindow();
    // ---- Moving through messages, new mail, focus and joined messages ----
    static constexpr int ID_NEXT_UNREAD = 33707;
    static constexpr int ID_PREVIOUS_UNREAD = 33708;
    static constexpr int ID_NEXT_MARK = 33748;
    static constexpr int ID_PREVIOUS_MARK = 33747;
    static constexpr int ID_NEXT_ANY_MARK = 33765;
    static constexpr int ID_PREVIOUS_ANY_MARK = 33766;
    static constexpr int ID_NEXT_MARK_FIRST = 33749;  // mark 1; 33756 mark 8
    static constexpr int ID_NEXT_MARK_LAST = 33756;
    static constexpr int ID_PREVIOUS_MARK_FIRST = 33757;
    static constexpr int ID_PREVIOUS_MARK_LAST = 33764;
    static constexpr int ID_NEXT_MARK_X = 33767;
    static constexpr int ID_PREVIOUS_MARK_X = 33768;
    static constexpr int ID_NEXT_MARK_Y = 33769;
    static constexpr int ID_PREVIOUS_MARK_Y = 33770;
    static constexpr int ID_NEXT_MESSAGE_ID = 33792;
    static constexpr int ID_PREVIOUS_MESSAGE_ID = 33793;
    static constexpr int ID_NEXT_REFERRING = 33794;
    static constexpr int ID_PREVIOUS_REFERRING = 33795;
    static constexpr int ID_FIRST_NEW_MAIL = 34437;
    static constexpr int ID_LAST_NEW_MAIL = 34438;
    static constexpr int ID_NEXT_NEW_MAIL = 34441;
    static constexpr int ID_PREVIOUS_NEW_MAIL = 34442;
    static constexpr int ID_READ_NEXT_NEW = 34443;
    static constexpr int ID_READ_PREVIOUS_NEW = 34440;
    static constexpr int ID_PAGE_NEXT = 34454;
    static constexpr int ID_PAGE_PREVIOUS = 34455;
    static constexpr int ID_FOCUS_VIEW = 34456;
    static constexpr int ID_FOCUS_LIST = 34457;
    static constexpr int ID_FOCUS_TREE = 34458;
    static constexpr int ID_FOCUS_COMPOSER_EDITOR = 34459;
    static constexpr int ID_FOCUS_COMPOSER_TEMPLATE = 34460;
    static constexpr int ID_FOCUS_COMPOSER_TO = 34461;
    static constexpr int ID_FOCUS_COMPOSER_SUBJECT = 34462;
    static constexpr int ID_JOIN_MESSAGES = 34378;
    static constexpr int ID_MINIMIZE_MAIN_WINDOW = 34445;
    // The commands on the list's selection that its double-click reaches: edit again, open in a
    // message window, open in the external viewer.
    static constexpr int ID_REEDIT_MESSAGE = 33126;
    static constexpr int ID_OPEN_MESSAGE_WINDOW = 34286;
    static constexpr int ID_OPEN_IN_VIEWER = 34444;
    // The commands of this block.
    static bool IsNavigationCommand(int id);
    // Runs one of them; false for any other id.
    bool DispatchNavigationCommand(int id);
    // The enabling and check of one of them; false for any other id.
    bool NavigationCommandState(int id, bool* enabled, bool* checked) const;
    // The jumps: scope 0 the open folder, 1 the current account, 2 every account; mark -1 any.
    void JumpToNextUnread(int scope, int wrapFlag);
    void JumpToPreviousUnread(int scope, int wrapFlag);
    void JumpToNextMark(int scope, int mark);
    void JumpToPreviousMark(int scope, int mark);
    void JumpToMessageId(int scope, const QString& id, int fromStart);
    void JumpToPreviousMessageId(int scope, const QString& id);
    void JumpToReferringMessage(int scope, const QString& id, int fromStart);
    void JumpToPreviousReferringMessage(int scope, const QString& id);
    // A link's requests from a text window: the message with the id, one that refers to it, and a
    // new composition to the address (a mailto-style text is parsed; empty opens a blank one).
    void GoToFolderAndMessage(int scope, const QString& id, int fromStart);
    void GoToReferringMessage(int scope, const QString& id, int fromStart);
    CTesmoDoc* ComposeToAddress(const QString& text);
    // WM_USER+84 and WM_USER+86: the posted text (a news URL; an address or mailto text of the
    // automation object) is taken and freed, then followed; 0.
    qintptr OnNavigateTo(quintptr wParam, qintptr lParam);
    qintptr OnOpenAddressRequest(quintptr wParam, qintptr lParam);
    // Shows a stored message: its account and folder selected, then the item when it still
    // carries the id; a beep when any of it fails.
    void GoToStoredItem(const QString& folder, int item, const QString& id);
    // The selected messages' view texts joined into a new composition (printForm: with form feeds
    // between them, at most kMaxPrintedJoinCount); the document, or null.
    CTesmoDoc* JoinChosenMessages(int printForm);
    // Brings the main window back from minimised; 1.
    int RestoreMainWindow();
    // The text selected in the mail window's reading view; its length (0: nothing selected).
    int GetReadingViewSelection(QString* text) const;
    // The new-mail pop-up closed when it is open.
    void CloseNewMailPopup();
    // ---- Forwards from the mail window ----
    static constexpr int ID_FORWARD = 33093;
    static constexpr int ID_FORWARD_AS_IT_IS = 33796;
    // A forward-and-send whose send fails closes its composition once more than this many are
    // open, so that a long run of failures cannot fill the window with them.
    static constexpr int kMaxComposersKeptAfterFailedSend = 20;
    // The frame's PGP-warning bit: a forwarded message was signed or encrypted.
    static constexpr int kPgpWarningBit = 32;
    // Commands 33093 and 33796 (kind 2, as it is): only while the mail window is active.
    void OnForward(int kind);
    bool OnUpdateForward() const;
    // Opens a composition forwarding each selected message, at most UnitOpeningCount of them
    // (UnitSendingCount with sendNow, which sends each at once); kind 0 forwards, 2 as it is.
    // Returns 0 when nothing was selected, else 1.
    int ForwardFromMailWindow(int kind, int sendNow);
    bool IsMailWindowActive() const;
    // Command 34373: only while the mail window is active, the selected messages' received
    // sources forwarded as attachments of one composition.
    static constexpr int ID_FORWARD_AS_ATTACHMENT = 34373;
    // The most messages one forward as attachments takes; more open nothing.
    static constexpr int kMaxForwardedSources = 20;
    void OnForwardAsAttachment();
    // Kinds 3 and 4: the sources copied to work files (a message without one ends the command,
    // the files made so far removed), then one composition with them attached, its subject the
    // message's or "Encapsulated message (n)". 0 when nothing was opened, else 1.
    int ForwardAsAttachment(int kind);
    int PgpWarningFlags() const { return pgpWarningFlags_; }
    // ---- Editing stored messages again ----
    // Command 33126 on the selected messages of the current account's sending folders: each opens
    // in a composition. One from the outbox or a reserved-sending box is saved into the drafts at
    // once and leaves its folder only when that save succeeded; one from elsewhere that an open
    // composition already edits activates that composition instead.
    void ReEditSelected();
    // Enabled while a message of a folder that can be edited again is selected.
    bool OnUpdateReEdit() const;
    // ---- Marks, display switches and moving through messages ----
    static constexpr int ID_MARK_READ = 33116;
    static constexpr int ID_MARK_UNREAD = 33117;
    static constexpr int ID_VIEW_AS_EUC = 33160;
    static constexpr int ID_THREAD_DISPLAY = 33191;
    static constexpr int ID_NEWEST_FIRST = 33782;
    static constexpr int ID_OLDEST_FIRST = 33783;
    static constexpr int ID_MESSAGE_SOURCE = 35294;
    static constexpr int ID_READ_NEXT = 33703;
    static constexpr int ID_READ_PREVIOUS = 33704;
    static constexpr int ID_READ_NEXT_UNREAD = 33705;
    static constexpr int ID_READ_PREVIOUS_UNREAD = 33706;
    static constexpr int ID_NEXT_MESSAGE = 33771;
    static constexpr int ID_PREVIOUS_MESSAGE = 33772;
    static constexpr int ID_FIRST_MESSAGE = 33773;
    static constexpr int ID_LAST_MESSAGE = 33774;
    static constexpr int ID_DELETE_CURRENT = 33775;
    // Forward and back through the messages read (the navigation history).
    static constexpr int ID_HISTORY_FORWARD = 33776;
    static constexpr int ID_HISTORY_BACK = 33777;
    // Refused while the list works on an IMAP4 server; an edited message is written back before
    // another one is shown.
    void OnHistoryBack();
    void OnHistoryForward();
    // ---- Sound commands ----
    static constexpr int ID_PLAY_ACCOUNT_SOUND = 33722;
    static constexpr int ID_STOP_SOUND = 33721;
    static bool IsSoundCommand(int id);
    bool OnSoundCommand(int id);
    bool OnUpdateSoundCommand(int id) const;
    // Command 33722: the current account's manual-play sound repeats as the current sound.
    void OnPlayAccountSound();
    // The sound page of the settings sheet: filled from the sound table and the switch that
    // silences every sound, and taken back after the sheet's OK.
    static void FillSoundPage(CSoundPage& page);
    static void ApplySoundPage(const CSoundPage& page);
    // ---- (end of sound commands)
    // Whether the id is one of the commands above (the reply and forward ones included).
    static bool IsMailCommand(int id);
    // Runs one of them; false for any other id.
    bool OnMailCommand(int id);
    // Its update rule: enabled, and checked for the switches.
    bool OnUpdateMailCommand(int id, bool* checked) const;
    // ---- The external viewer and the external editors' switches (34444, 34402, 34403, 34432, 34433)
    static constexpr int ID_AUTO_EXTERNAL_EDITOR_ON = 34402;
    static constexpr int ID_AUTO_EXTERNAL_EDITOR_OFF = 34403;
    static constexpr int ID_AUTO_HTML_EDITOR_ON = 34432;
    static constexpr int ID_AUTO_HTML_EDITOR_OFF = 34433;
    static bool IsExternalProgramCommand(int id);
    bool OnExternalProgramCommand(int id);
    // Enabled always; the four switches checked by their setting.
    bool OnUpdateExternalProgramCommand(int id, bool* checked) const;
    // The next viewer copy in the Work folder ("$kov001.txt" after 999 or a negative number); the
    // number is stored back at once.
    static QString MakeViewerCopyName();
    // The text written to the next viewer copy and the viewer started on it, without a shell.
    void OpenTextInViewer(const QString& text);
    // The viewer for each selected message, at most UnitOpeningCount (more: a beep).
    void OpenSelectionInViewer();
    // The composers forget their editors' work files (after a change of the settings).
    void ResetExternalEditorLinks();
    void ResetHtmlEditorLinks();
    // What the external editors changed comes back into the composers.
    void TakeBackExternalEdits();
    void TakeBackHtmlEdits();
    // The program became active again (active) or another program did.
    void OnActivateApp(bool active);
    // Writes the workspace file now.
    void SaveWorkspaceNow();
    // ---- (end of the external viewer and editors)
    // The focus rule of the moving commands: the list becomes the active pane when the settings
    // ask it for the pane that has the focus.
    void ActivateListPaneIfSet();
    // The mail window's pane becomes its active view (the folder tree's Tab and Ctrl+arrow keys).
    void SetActiveMailPaneView(MailPane pane);
    // ---- The account pop-up ----
    // Commands 34516-34665 (account index added): the account made current, its tree branch
    // expanded or collapsed.
    static bool IsAccountMenuCommand(int id);
    // Runs one of them; false for any other id.
    bool OnAccountMenuCommand(int id);
    // Its update rule: enabled for an account index, checked for the current account.
    bool OnUpdateAccountMenuCommand(int id, bool* checked) const;
    // A right click on the tab bar: the account pop-up at the point (global coordinates).
    void OnTabBarContextMenu(const QPoint& globalPos);
    // ---- Mode switches, saved modes (shell/mode_switches.h) ----
    // Runs one of the mode commands; false for any other id.
    bool OnModeCommand(int id);
    // Its update rule: enabled, and *checked for the switches.
    bool ModeCommandState(int id, bool* checked) const;
    // ---- Folder-context commands: send tour, dial-up, windows, this folder, layout ----
    static constexpr int ID_DIALUP_CONNECT = 34281;
    static constexpr int ID_SWITCH_TO_MAILER = 34283;
    static constexpr int ID_CLOSE_ALL_VIEWS = 34287;
    static constexpr int ID_OPEN_THIS_FOLDER = 34338;
    static constexpr int ID_THIS_LAYOUT = 34399;
    static bool IsFolderContextCommand(int id);
    // Runs one of them; false for any other id.
    bool OnFolderContextCommand(int id);
    // Its update rule.
    bool OnUpdateFolderContextCommand(int id) const;
    // 34280: every send-tour account's waiting messages go out, one account after the other on
    // this thread; the command-result word holds the tour's result.
    void OnPatrolSend();
    // The send tour itself; 1 when every account was reached.
    int RunSendTour();
    void OnDialupConnect();
    void OnSwitchToMailer();
    void OnCloseAllViews();
    void OnOpenThisFolder();
    void OnThisLayout();
    // The child frame becomes the active MDI child.
    void ActivateMdiChild(QMdiSubWindow* frame);
    // Files dropped on the frame: with the attaching keys (Ctrl+Shift, or none with
    // PriorAttachmentForDragDrop) the active composition takes them (with AlwaysAttachForDD a new
    // one is started when none is open); else the first kMaxFilesPerDrop are opened.
    static constexpr int kMaxFilesPerDrop = 20;
    void OnDropFiles(const QStringList& paths, Qt::KeyboardModifiers modifiers);
    // Dropped files become the active composition's attachments (the first 20, each path whole);
    // without a composition a beep. True when a composition took them.
    bool AddDroppedFilesToComposer(const QStringList& paths);
    // Every composition view takes up the wrap column that follows its window width again.
    void UpdateComposerWrapColumns();
    // Some composition is (is not) a plain file opened in the editor.
    bool HasPlainFileDocument() const;
    bool HasNonFileComposer() const;
    // The periodic receive may start: its own run and long frame operations are over, and the
    // message list is not inside an operation of its own.
    bool IsIdleForPeriodicReceive() const;
    // The status bar's first pane shows the text (the progress of a long frame operation).
    void ShowStatusText(const QString& text) { SetStatusText(text); }
    // ---- Spam and refusal lists from the selected message ----
    static constexpr int ID_ADD_SELECTED_TO_REJECT_LIST = 35234;
    static constexpr int ID_ADD_SELECTED_TO_SPAM_LIST = 35283;
    // The mail rules' list dialogs (newEntries: the texts offered to add, or null); 1 on OK.
    int OpenRejectListDialog(const FilterFieldTexts* newEntries);
    int OpenSpamListDialog(const FilterFieldTexts* newEntries);
    // The spam-list dialog with the senders' texts offered; nonzero when it was closed with OK.
    int AddSendersToSpamList(const FilterFieldTexts* fields);
    // Command 35234: the reject-list dialog offering the selected message's filter fields.
    void OnAddSelectedToRejectList();
    // Command 35283: the spam-list dialog offering the selected message's texts; on OK with
    // ToTrashCurrentSelected on, the selected messages go to the trash unless the list shows it.
    void OnAddSelectedToSpamList();
    // Both: a message list, no communication, exactly one message selected.
    bool OnUpdateAddSelectedToLists() const;
    // ---- News commands ----
    static constexpr int ID_NEWSGROUP_LIST = 34291;
    static constexpr int ID_RECEIVE_MARKED = 34292;
    static constexpr int ID_RECEIVE_MARKED_NEWS_BODIES = 34506;
    // Command 34291: the newsgroup window of the current news account; after OK its subscribed
    // list and news settings are stored, and the group list is loaded from the server when asked.
    void OnNewsgroupList();
    bool OnUpdateNewsgroupList() const;
    // LIST (date empty) into newsg.lst, or NEWGROUPS since date into recentg.lst; 1 when a list
    // came and was stored.
    int FetchNewsgroupList(CComInfo* job, const QString& date);
    // The text of newsg.lst / recentg.lst (empty when unreadable); with the wait cursor.
    QString ReadAllGroupsListText(int accountIndex);
    QString ReadRecentGroupsListText(int accountIndex);
    // Sorts the file's lines ignoring case and writes it back; *text is set only when it was sorted.
    // A file of more lines beeps and is written back in its own order.
    static constexpr int kMaxSortedGroupListLines = 500000;
    void SortAllGroupsListFile(int accountIndex, QString* text);
    void SortRecentGroupsListFile(int accountIndex, QString* text);
    // Command 34292: nothing for news and board accounts.
    void OnReceiveMarked();
    bool OnUpdateReceiveMarked() const;
    // Command 34506: the bodies of the marked articles of the group folder the list shows.
    void OnReceiveMarkedNewsBodies();
    bool OnUpdateReceiveMarkedNewsBodies() const;
    void ReceiveMarkedNewsBodies(CComInfo* job);
    // The article heads of a news account listed into its remote folder; 1 on success.
    int ListNewsHeadersForSelection(CComInfo* job, int* count);
    // The receive bodies of a news account: inline, and on the receive thread; 1 on success.
    int ReceiveNewsAccountInline(CComInfo* job, int partOfTour, int* newMailCount, int* forceInline);
    int ReceiveNewsAccount(CComInfo* job, int partOfTour, int* newMailCount, int forceInline);
    // The send starter of news and board accounts; takes the job over. 1 when the send was
    // started (threaded) or went through (inline).
    int StartQueuedPost(std::unique_ptr<CComInfo> job);
    // ---- Scheduled sending ----
    // The reserved-send body (on the reserved-send thread): sends the due messages of the job's
    // account's reserved-sending box; plain ones leave it, periodic ones stay with a new stamp,
    // and the account's next due time is stored. 1 on success (also when nothing was due).
    int SendReservedMessages(CComInfo* job);
    // Starts the reserved-send thread for the job (worker threads only); 1 when it started.
    int StartReservedSend(std::unique_ptr<CComInfo> job);
    // WM_START_SCHEDULED_SEND: the reserved send of the account, unless another job or operation runs.
    int StartScheduledSend(int accountIndex);
    // ---- Send and receive commands of the frame ----
    static constexpr int ID_RECEIVE_FROM_ACCOUNT = 34446;
    static constexpr int ID_SEND_FROM_ACCOUNT = 34447;
    static constexpr int ID_SEND_THEN_RECEIVE = 34448;
    static constexpr int ID_SEND_THEN_PATROL = 34449;
    static constexpr int ID_SEND_TOUR_THEN_PATROL = 34450;
    static constexpr int ID_SEND_TOUR = 34280;
    static constexpr int ID_RECEIVE_NEWSGROUP = 34405;
    static constexpr int ID_RECEIVE_NEWSGROUP_LIST = 34505;
    static constexpr int ID_RECEIVE_SELECTED_BODIES = 34507;
    static constexpr int ID_CANCEL_ARTICLE = 34511;
    static constexpr int ID_TOGGLE_AUTO_FORWARD = 35232;
    static constexpr int ID_TOGGLE_IMAP_ONLINE = 35236;
    static constexpr int ID_REPAIR_FOLDER = 35237;
    static bool IsSendReceiveCommand(int id);
    // ---- Board commands of the tree's context menu
    static constexpr int ID_RECEIVE_BOARD = 34666;
    static constexpr int ID_OPEN_BOARD_IN_BROWSER = 34667;
    static constexpr int ID_EDIT_BOARD_DEFINITION = 34680;
    static constexpr int ID_OPEN_BOARD_DEFINITION = 34681;
    static bool IsBoardCommand(int id);
    // Runs one of them (a beep when it cannot run now); false for any other id.
    bool OnBoardCommand(int id);
    bool OnUpdateBoardCommand(int id) const;
    // The board receive steps: the receive body's and the receive starter's. Without the board
    // subsystem nothing is received and the step fails.
    int ReceiveBoardAccountStep(CComInfo* job, int partOfTour, int* newMailCount);
    int ReceiveBoardAccountNow(CComInfo* job, int partOfTour, int* newMailCount);
    // ---- (end of board commands)
    // Runs one of them; false for any other id.
    bool OnSendReceiveCommand(int id);
    // Its update rule: enabled, and checked for the switches.
    bool OnUpdateSendReceiveCommand(int id, bool* checked) const;
    // Commands 34446 and 34447: the account chosen in the account dialog receives or sends.
    void OnReceiveFromAccount();
    void OnSendFromAccount();
    // Commands 34448-34450: first, then second, both sent to the frame as commands. The macro
    // recording, the automatic hang-up and the worker-thread switch are put back on every path.
    void OnSendThenReceive(int first, int second);
    // Commands 34405 and 34505: the newsgroup selected in the tree received, or only its list.
    void OnReceiveNewsgroup(bool listOnly);
    // Command 34507: the bodies of the selected articles.
    void OnReceiveSelectedBodies();
    bool OnUpdateReceiveSelectedBodies() const;
    // Command 34511: a composition that cancels the selected article of the user's own.
    void OnCancelArticle();
    // Commands 35232, 35236 and 35237.
    void OnToggleAutoForward();
    void OnToggleImapOnline();
    void OnRepairFolder();
    // The auto-forward job started on its thread and waited for; 1 when it ran. The word the job
    // ends on outlives the wait, so a wait cut short by the program's end leaves no dangling word.
    int StartAutoForward(std::unique_ptr<CComInfo> job);
    // The names the send and receive commands use for the starters and the countdown window.
    int RunReceiveJob(std::unique_ptr<CComInfo> job);
    int StartSendQueue(std::unique_ptr<CComInfo> job);
    void ShowDialupStatusWindow(int kind) { ShowDisconnectWaitWindow(kind, 0); }
    // 1 when one unread message of the account's reserved-sending box has a sending time.
    int HasPendingReservedMessage(int accountIndex) const;
    // ---- Plug-in commands ----
    static constexpr int ID_PLUGIN_MANAGER = 35202;
    // The plug-ins' command range and the plug-in manager.
    static bool IsPluginCommand(int id);
    bool OnPluginCommand(int id);
    bool OnUpdatePluginCommand(int id) const;
    // Before a menu of the mail window (kind 3) or of a composition (kind 7) shows: the plug-ins'
    // items of last time taken off, then the plug-ins asked to add theirs to the menu.
    void RaisePluginMenuEvent(QMenu* menu, int kind);
    void RaiseComposerPluginMenuEvent(QMenu* menu, int kind);
    // ---- Editor-side commands: the window list, arrangement, close and save all, new message ----
    static constexpr int ID_WINDOW_LIST_FIRST = kFirstWindowListCommand;  // composition 0
    static constexpr int ID_WINDOW_LIST_LAST = kLastWindowListCommand;
    static constexpr int ID_ARRANGE_ICONS = 57649;
    static constexpr int ID_CASCADE = 57650;
    static constexpr int ID_TILE_HORIZONTAL = 57651;  // one above the other
    static constexpr int ID_TILE_VERTICAL = 57652;    // side by side
    static constexpr int ID_CLOSE_ALL_FILES = 32961;
    static constexpr int ID_SAVE_ALL_FILES = 32962;
    static constexpr int ID_TOGGLE_COMMAND_MODE = 33075;    // Command33075Mode
    static constexpr int ID_TOGGLE_PAD_HALF_SPACE = 33174;  // PadHalfSpace
    static constexpr int kMaxListedCompositions = 100;
    static bool IsEditorWindowCommand(int id);
    bool OnEditorWindowCommand(int id);
    // Enabled state; the two toggles also set *checked when it is given.
    bool OnUpdateEditorWindowCommand(int id, bool* checked = nullptr) const;
    int CountCompositions() const;
    void ActivateComposition(int n);
    // The active MDI child when it is the mail window, else null.
    QMdiSubWindow* GetActiveMailWindowFrame() const;
    // The active composition's view (flag set to 0), else null.
    QWidget* GetActiveComposerViewAndFlag(int* flag) const;
    // The editing window of the active composition's view, else of the mail window's message
    // view; null without either.
    QWidget* GetActiveEditEngine() const;
    // The focus to the active composition's view.
    void FocusActiveComposition();
    // A new composition with the account's automatic Cc and Bcc and the selected folder's
    // template or the signature (fromDrop: the signature only).
    void NewMessage(int fromDrop);
    // The file shown around the line (counted from 0) in the jump window: the lines from 200
    // before it, MbxGettedLineCount + 200 of them, the line selected. Only regular files.
    void ShowFileAtLine(const QString& path, qint64 line);
    // The file a quick-find result line's path part names (see ResolveQuickFindPath).
    static QString ResolveQuickFindPath(const QString& pathPart);
    // The four frequently used directories in the File pop-up: the set ones numbered from
    // RecentFileListCount + 1, or the placeholder item when none is set.
    static void RebuildDirectoryMenu(QMenu* filePopup);
    // ---- Tab-bar commands and links to newsgroups ----
    static constexpr int ID_ADD_TO_TAB_BAR = 35203;
    static constexpr int ID_DELETE_TAB = 35204;
    static constexpr int ID_NEXT_TAB = 35205;
    static constexpr int ID_PREVIOUS_TAB = 35206;
    static constexpr int ID_SELECT_TAB_FIRST = 35207;  // tab 0, the mail window's
    static constexpr int ID_SELECT_TAB_LAST = 35227;
    static bool IsTabCommand(int id);
    bool OnTabCommand(int id);
    bool OnUpdateTabCommand(int id) const;
    // The current tab: 0 the mail window's, n the tab-bar list's entry n.
    int CurrentTab() const { return currentTab_; }
    // Shows tab n: the mail window for 0, else its entry's folder.
    void SelectTab(int tab);
    // The tab bar's tabs anew (the account, the tab-bar list, the open compositions), the tab of
    // the active window selected.
    void RebuildTabBar();
    // The user chose tab n of the bar: the mail window's account, a list entry, or a composition.
    void OnTabChosen(int tab);
    // A tab's menu at the screen point: menu 170 for a composition, the account pop-up otherwise.
    void OnTabMenu(int tab, const QPoint& globalPos);
    // The composition's tab becomes the selected one (null: the mail window's).
    void SelectDocumentTab(CTesmoDoc* document);
    // What the tab bar shows of the open compositions (at most kMaxCompositionTabs), titles cut
    // before the sender the document joins to them; the number listed.
    int ListCompositions(std::vector<CompositionTab>* tabs) const;
    // The composition's tab takes the image of its state (1 changed, 0 not).
    void UpdateDocumentTab(int state, CTesmoDoc* document);
    // 35203: the open folder (or the current account) joins the tab-bar list through dialog 364.
    void OnAddToTabBar();
    // The relative path 35203 adds: the list's folder, else the current account's folder.
    QString TabBarPathToAdd() const;
    // Entry tab (0-based, by account 0) or the account's inbox (by account 1) selected in the tree,
    // the remembered message shown; 1 when a folder was selected.
    int OpenTabEntry(int tabOrAccount, int byAccount);
    // A news link: the account serving server:port (-1: 119) selected, then the group's folder; 1
    // once the account was selected.
    int OpenNewsGroupOnServer(const QString& server, int port, const QString& group);
    // A news link no account serves: the current, still empty, account becomes a news account of
    // that server and its settings open; 1 when it did.
    int MakeAccountNewsAccount(const QString& server, int port);
    // ---- Timers, autosave and shut-down ----
    // The frame's timer ids.
    static constexpr int kAutoSaveTimer = 5;           // the autosave period
    static constexpr int kAutoSaveCountdownTimer = 6;  // one second, while the countdown runs
    static constexpr int kKeySequenceTimer = 7;        // the second key of a sequence is late
    static constexpr int kTickTimer = 10;              // the one-second tick
    static constexpr int kSocketWakeTimer = 18;        // wakes the socket wait's pump once
    static constexpr int kPumpWakeTimerA = 23;         // wake the pumping wait loops
    static constexpr int kPumpWakeTimerB = 24;
    static constexpr int kImapKeepAliveTimer = 29;
    static constexpr int kFirstWebFetchTimer = 100;  // web-fetch slot + 100
    static constexpr int kLastWebFetchTimer = 149;
    static constexpr int kWebFetchTimerMs = 500;
    static constexpr int kCountdownStepMs = 1000;
    // The state of a key sequence whose first key was pressed: the second key is awaited.
    struct KeySequenceState {
        int pending = 0;
        int firstKeyIndex = 0;
        int x = 0;
        int y = 0;
    };
    KeySequenceState& KeySequence() { return keySequence_; }
    // ---- Extended menus by key ----
    static constexpr int ID_EXT_MENU_KEY_FIRST = 32969;  // extended menu 1
    static constexpr int ID_EXT_MENU_KEY_LAST = 32988;   // extended menu 20
    // 32969-32988 (open menu id - 32969 by key) and the flat bar's 34409-34428.
    static bool IsExtMenuKeyCommand(int id);
    bool OnExtMenuKeyCommand(int id);
    // Menu id - 32969 at the caret of the focused composition, else at the middle of the frame:
    // at once when it holds one item or has no delay, else after its delay (timer 7) unless an
    // access key comes first.
    void OnExtMenuKey(int id);
    // A key while an access key is awaited: true when it is swallowed (every key is, 256 and up
    // and releases too); a key of an item posts that item's command and ends the wait.
    bool TakeKeySequenceKey(bool press, int virtualKey);
    // WM_USER+22: menu wParam at the point packed in lParam.
    void OnRunKeyCommand(quintptr menuIndex, qintptr point);
    // A menu of one item sends its command; else its pop-up is tracked at (x, y) and the chosen
    // command is posted. 0 when there was nothing to run.
    int RunExtMenuCommand(int menuIndex, int x, int y);
    // A web-fetch slot's reporter, kept until the slot's timer (slot + 100, 500 ms, started here)
    // clears its slot flags and deletes it.
    void KeepWebFetchReporter(int slot, std::unique_ptr<CWebProgress> reporter);
    bool HasWebFetchReporter(int slot) const { return webFetchReporters_.contains(kFirstWebFetchTimer + slot); }
    // The values of the editor pages of the mailer settings that the frame acts on.
    struct EditorSettingsPages {
        int autoSave = 0;
        int autoSaveIntervalSec = 0;  // seconds
        int useExternalEditor = 0;
        int useHtmlEditor = 0;
        // A display string or word of the pages differs from the one in force; the editor
        // display block differs.
        bool displayChanged = false;
        bool editorDisplayChanged = false;
    };
    // Takes the pages' values and restarts, starts or stops the autosave timer as they changed.
    void ApplyEditorSettings(const EditorSettingsPages& pages);
    // Kills the autosave timers, then ends the window.
    int DestroyWindow();
    void OnDestroy();
    // The close: true when the frame closed; false when it stays (an address-book window or a
    // composition kept it, it went to the tray, or a job still runs).
    bool OnClose();
    // The close has passed its refusals: the documents now close without asking again.
    bool IsClosing() const { return closing_; }
    // The session manager's request to save before the session ends.
    int OnQueryEndSession();
    // MailBarAlign and EditBarAlign from the sides the bars are docked on.
    void SaveBarSides();
    // Shows the frame at the placement kept in "WindowPos".
    void ShowAtStart(int showCommand);
    // The buttons of the mail bar's or the edit bar's list, with their images, on the bar (the
    // main frame's own, or a composition frame's); they post their commands to this frame.
    void FillBarButtons(QToolBar* bar, bool mailer);
    // ---- Compositions with a folder's settings, view windows ----
    static constexpr int ID_NEW_WITH_FOLDER_PROPERTIES = 34289;
    static constexpr int ID_REPLY_WITH_FOLDER_PROPERTIES = 34296;
    static constexpr int ID_REPLY_ALL_WITH_FOLDER_PROPERTIES = 34429;
    // Command 34289: the tree's selected folder, confirmed in the folder dialog, gives a new
    // message its new-message properties (59660 when it has none); a transfer running beeps.
    void OnNewWithFolderProperties();
    bool OnUpdateNewWithFolderProperties() const;
    // A new composition for the folder's account (made current) filled from the folder's
    // properties, titled 新規n; null (a beep for a folder of no account) when none was made.
    CTesmoDoc* NewMessageWithFolderProperties(const QString& folder);
    // Commands 34296 and 34429: as 34289 with the folder's reply properties, then a reply (to all,
    // with replyAll) to each selected message written with them.
    void OnReplyWithFolderProperties(int replyAll = 0);
    // The replies of ReplyFromMailWindow with folder's own reply properties (59660 when it has
    // none) and its account (a beep when it has none); 0 when nothing was selected, else 1.
    int ReplyWithFolderProperties(int replyAll, const QString* presetText, const QString& folder);
    // Command 34286: a view window on each selected message, at most UnitOpeningCount (more
    // beep), titled by subject.
    void OpenMessagesInViews();
    // ---- Composer titles ----
    // The kinds of composition a title names: 新規, 返信, 転送, 編集, ビュー.
    enum ComposerTitleKind { TitleNew = 0, TitleReply = 1, TitleForward = 2, TitleEdit = 3, TitleView = 4 };
    // A composition's title: the subject (tag formatted by SubjectTypeForEdit, cut to ViewTitleLen
    // with "...", " - From: " in it made " _ From: " so that the document's own joint stays the
    // only one); without a subject the kind's word and its counter, which then grows. Empty for
    // an unknown kind.
    void MakeComposerTitle(QString* title, int kind, const QString& subject);
    // Titles doc: by its subject for a view window (or any kind with SubjectTitleForOther), else
    // by the kind's counter; refreshTabs makes the tab bar follow.
    void SetComposerTitle(CTesmoDoc* doc, int kind, const QString* subject, int refreshTabs);
    int HiddenToTrayFlag() const { return hiddenToTrayFlag_; }

    // ---- The tray icon and its menu
    static constexpr int kFrameTrayIconId = 2;
    static constexpr int ID_TRAY_NEW_MESSAGE = 33726;
    static constexpr int ID_TRAY_RECEIVE = 33727;
    static constexpr int ID_TRAY_EXIT = 33728;
    static constexpr int ID_TRAY_RESTORE = 33730;
    // The commands the tray items post on: a new message and the receive.
    static constexpr int ID_NEW_MESSAGE_COMMAND = 33089;
    // 1 when the icon is shown afterwards (or already was with TrayIconAlways), else 0; 0 where
    // the desktop has no tray.
    int AddTrayIcon();
    // keepIconGone 0: the window comes back (the icon stays with TrayIconAlways); 1: only the icon
    // goes (the exit).
    void RestoreFromTray(int keepIconGone);
    // The new-mail pop-up's way back to the window: only without TrayIconAlways.
    void RestoreFromTrayForPopup();
    // The icon's call-back: the right button opens the tray menu, a left click restores the
    // window once the start-up password (when set for restores) is given.
    void OnTrayNotify(quintptr iconId, qintptr mouseMessage);
    // The tray menu's commands; false for another id.
    bool DispatchTrayCommand(int id);
    int TrayIconShown() const { return trayIconShown_; }
    // The tray menu's exit was chosen: the close ends the program instead of hiding it.
    bool ExitRequested() const { return exitRequested_; }
    // The tray menu as it pops up at the icon (menu 217); the chosen command is posted here.
    static void FillTrayMenu(QMenu& menu);

    // ---- Restoring and minimising
    static constexpr int SC_MAXIMIZE = 0xF030;
    static constexpr int SC_RESTORE = 0xF120;
    // A maximise or restore of the minimised window first passes the start-up password (false:
    // refused) and leaves the tray; any other command passes.
    bool OnSysCommand(int command);
    // After the size changed: 0 restored, 1 minimised, 2 maximised. Minimised with
    // TrayIconAtMinimized, the window hides behind the tray icon unless a Windows key is held.
    void OnSize(int type);
    // The mail window's reading view when it is that window's active view, else null.
    QWidget* GetActiveMessageView() const;

    // ---- The mouse wheel
    // One notch of the wheel.
    static constexpr int kWheelDelta = 120;
    // The wheel over no window that took it: 0 without an active composition or under a notch;
    // else 1, the view scrolled by WheelLineCount lines a notch when it is in edit mode.
    int OnMouseWheelRoll(int delta);
    void wheelEvent(QWheelEvent* event) override;

    // ---- The user's links in the Help menu ("favor.txt")
    static constexpr int ID_HELP_CONTENTS = 57666;
    static constexpr int ID_FIRST_HELP_LINK = 34690;
    static bool IsHelpLinkCommand(int id);
    // The links appended to the Help menu after a separator (those of an earlier build removed).
    void BuildHelpLinks();
    // The same links at the end of the Help menu of a composer frame's bar, which is filled anew
    // each time (nothing to remove); their commands come back to this frame.
    void AddHelpLinks(QMenuBar* bar);
    // Opens link id's target (nothing for an empty one or the test marker).
    void OnHelpLink(int id);

    // ---- Menus with pictures
    // With EnBitmapMenu on, every command of the menu bar's menus (six levels deep) that has a
    // tool-bar picture shows it; the framework's own commands stay plain.
    void MakeMenusOwnerDrawn();
    // The same for another frame's bar (a composer frame of its own).
    static void MakeMenuBarOwnerDrawn(QMenuBar* bar);
    static void MakeMenuOwnerDrawn(QMenu* menu, int depth);

    // ---- Views the frame remembers
    static constexpr int ID_PREVIOUS_DOCUMENT = 33069;
    static constexpr int kMaxRecentViews = 10;
    // Ctrl+Tab presses in a row, counted from the keys the application sees.
    void WatchCtrlTab();
    void CountCtrlTab(bool press, int key, Qt::KeyboardModifiers modifiers);
    int CtrlTabCount() const { return ctrlTabCount_; }
    // The composition view activated last outside a Ctrl+Tab run, and the command that goes
    // back to it.
    void RememberPreviousCompositionView(QWidget* view);
    QWidget* PreviousCompositionView() const { return previousCompositionView_.data(); }
    void OnPreviousDocument();
    bool OnUpdatePreviousDocument() const;
    // A view being destroyed leaves the recent-view list (and the memory above); 0 when it was
    // not listed.
    int RemoveFromViewList(QWidget* view);
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void OnAutoSaveTimer();
    void OnAutoSaveCountdownTimer();
    void OnWebFetchTimer(int id);
    // The placement kept at the close, as the settings save writes it.
    void KeepPlacementAtClose();
    // The main frame's start: nothing of its placement to save yet; the session's end is heard.
    void PrepareShutdown();
    KeySequenceState keySequence_;
    QPoint ExtMenuKeyPoint() const;
    std::map<int, std::unique_ptr<CWebProgress>> webFetchReporters_;
    // After the tray's exit: a close that was refused shows the window again.
    void ShowAfterRefusedExit();
    int hiddenToTrayFlag_ = 0;
    int trayButtonDown_ = 0;
    bool exitRequested_ = false;
    std::vector<QPointer<QAction>> helpLinkActions_;
    // The links after a separator at the end of the bar's Help menu; what was added.
    std::vector<QPointer<QAction>> AppendHelpLinks(QMenuBar* bar);
    int ctrlTabCount_ = 0;
    QObject* ctrlTabWatch_ = nullptr;
    QPointer<QWidget> previousCompositionView_;
    std::array<QWidget*, kMaxRecentViews> recentViews_{};
    int recentViewCount_ = 0;
    int recentViewIndex_ = 0;
    bool closing_ = false;

public:
protected:
    bool event(QEvent* event) override;

private:
    int RunInlineReceiveWithSoundAndIcon(CComInfo* job);
    int RunInlineSend(CComInfo* job);
    // Starts the send-queue thread on a job marked as the send job (a recorded or played macro
    // waits for its end); 1 when it started.
    int StartSendQueueThread(std::unique_ptr<CComInfo> job);
    // ---- News commands
    QString ReadGroupListText(const QString& path);
    void SortGroupListFile(const QString& path, QString* text);
    // A check without receiving, which news does not offer: said so, nothing counted; 1.
    int RefuseNewsCheckOnly(int* newMailCount);
    // The news receive between the dial and the hang-up.
    int ReceiveNewsGroups(CComInfo* job, int partOfTour, bool ownClient);
    // The one loop of every queued send, threaded or inline.
    int RunSendQueue(CComInfo* job, QueueKind kind, int* handled, bool inlineRun);
    // The POP3 receive of a job, shared by the job thread and the inline run. Empty when it
    // ended before the session (busy, dial failed, log-on cancelled); else the session's result.
    std::optional<int> ReceivePop3Account(CComInfo* job, int partOfTour, int* newMailCount, bool inlineRun);
    // The refresh of the list and, outside a tour, the new-mail notice after a receive.
    void FinishReceive(int accountIndex, int partOfTour, bool inlineRun);
    // Waits for the next ended job among the first started positions of the tour pass; marks it
    // taken and returns its position, or -1 when the pump failed.
    int WaitForTourJob(int started);
    void Beep();
    // The body of the two history commands.
    void MoveInHistory(bool forward);
    void SetStatusText(const QString& text);
    void OnJobDone(unsigned message, quintptr wParam, std::unique_ptr<CComInfo> job);
    void RequestStop(bool hangUp);

    int commandResult_ = 0;
    bool stopButtonsEnabled_ = false;
    std::function<bool(int id)> commandRouter_;
    QString statusText_;
    int secondary_ = 0;
    QMdiArea* mdiArea_ = nullptr;
    std::map<int, std::unique_ptr<QTimer>> timers_;
    // The key sequence's wait runs on the program's clock, so that it can be driven without
    // waiting; created with its first start.
    std::unique_ptr<platform::WindowTimers> clockTimers_;

    // ---- Creation, bars and status panes ----
    QToolBar* NewBar(const QString& title);
    // Gives a new bar the frame's bar id and every side to dock on.
    QToolBar* SetUpBar(QToolBar* bar);
    // Docks the bar on its own row of the side.
    void DockBar(QToolBar* bar, Qt::ToolBarArea side);
    // The tab bar and the extension bar are filled by other parts of the program; until one holds
    // something to show (a button with a text or an image, or a control of its own) it stays hidden
    // whatever its setting says, so that no empty row lies between the menu bar and the windows.
    // The tab bar's blank buttons and its filler only keep its length.
    static bool HasContent(const QToolBar* bar);
    static void ShowFilledBar(QToolBar* bar, bool shown);
    // A stored bar side: 0 top (the default place), 1 left, 2 bottom, 3 right, any other top.
    static Qt::ToolBarArea DockSide(int align);
    void SetPaneTextById(int paneId, const QString& text);
    CTesmoStatusBar* statusBar_ = nullptr;
    QToolBar* editBar_ = nullptr;
    QToolBar* mailBar_ = nullptr;
    CTabBar* tabBar_ = nullptr;
    CExtBar* extBar_ = nullptr;
    QToolBar* onlineModeBar_ = nullptr;
    QComboBox* findBox_ = nullptr;
    QFont tbFont_;
    QFont toolBarFont_;
    QFont statusBarFont_;
    QFont tabBarFont_;
    QFont extBarFont_;
    QFont barFont_;
    QFont secondFont_;
    QFont findBoxFont_;
    MailWindowFonts mailFonts_;
    QFont folderTreeFont_;
    int logPixelsX_ = 96;
    int logPixelsY_ = 96;
    int macroPaneIndex_ = -1;
    int trayIconShown_ = 0;
    // Bit kPgpWarningBit: a message forwarded as it is or sent at once was signed or encrypted.
    int pgpWarningFlags_ = 0;
    int currentTab_ = 0;
    // One counter per ComposerTitleKind for the titles made without a subject.
    std::array<int, 5> composerTitleCounters_{1, 1, 1, 1, 1};
    int tabBarButtonCount_ = -1;
    // The divisor BeginStatusProgress chose so that the total fits the bar's int range.
    qint64 progressScale_ = 1;
    // The show command the frame was first shown with (7: minimised and not active).
    int startShowCommand_ = 1;
    // Set while DockBarBeside moves bars, so that the moves do not lay the bars out again.
    bool dockingBeside_ = false;
    void SetTabBarBlankButtons(int count);

    // The first restore of a frame started minimised has re-laid out the mail window's panes.
    bool panesRelaidAfterStart_ = false;
    // A restore from the window system waits for the start-up password.
    bool restoreAsking_ = false;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The window system's restore cannot be refused beforehand: the content stays hidden until
    // the start-up password passes, and a refusal minimises the window again.
    void changeEvent(QEvent* event) override;
};

// The show command that starts the frame minimised and not active.
inline constexpr quint32 kShowMinNoActive = 7;

// ---- Creation, bars and status panes ----
// 1 once OnCreate has made the bars and timers.
extern int FrameCreatedFlag;
// 1 while the mail window, not a composition, is the active view.
extern int MailWindowActiveFlag;
// Grows by one each time the mail bar's buttons are set.
extern int MailBarStringCounter;

// The one main frame, or null.
CMainFrame* TheMainFrame();
// A drop attaches (rather than opens) with these keys held: Ctrl and Shift together, or, when the
// user prefers attaching, neither.
bool DropAttachesFiles(bool ctrl, bool shift, bool preferAttachment);
// The framework's commands, never given a picture: the recent files, the MDI child list's first
// id, the window arrangement commands, with includeWindowList the window list, and the system
// commands.
int IsFrameworkCommand(int id, bool includeWindowList);

// The ids the Id jumps look for, set from the reading view's selected text.
extern QString JumpMessageId;
extern QString JumpReferenceId;
