// The frame object itself, its status message and the dispatch of the messages that worker
// threads post to it.

#include "shell/main_frame.h"

#include "foundation/scope_guards.h"
#include "foundation/window_helpers_widgets.h"
#include "mail/folder_views.h"
#include "mail/mail_manager.h"
#include "mail/store_received.h"
#include "platform/messages.h"
#include "shell/frame_messages.h"
#include "shell/frame_services.h"
#include "shell/tesmo_status_bar.h"
#include "transport/com_info.h"
#include "transport/dialup.h"
#include "transport/rsv_manager.h"
#include "transport/transfer_progress.h"
#include "transport/worker_threads.h"

#include <QEvent>
#include <QMdiArea>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

std::atomic<CMainFrame*> Frame{nullptr};

void StatusMessageThunk(const QString& text, int post, int accountIndex)
{
    if (CMainFrame* frame = Frame.load())
        frame->SetStatusMessage(text, post, accountIndex);
}

void HangUpThunk()
{
    if (CMainFrame* frame = Frame.load())
        frame->HangUpAllConnections();
}

}  // namespace

CMainFrame* TheMainFrame()
{
    return Frame.load();
}

CMainFrame::CMainFrame(int secondary) : secondary_(secondary)
{
    mdiArea_ = new QMdiArea(this);
    setCentralWidget(mdiArea_);
    if (secondary_ != 0)
        return;  // an editor frame's command target receives no posted messages
    Frame = this;
    PrepareShutdown();
    platform::SetMainFrameReceiver(this);
    SetStatusMessageSink(&StatusMessageThunk);
    SetHangUpFunction(&HangUpThunk);
}

CMainFrame::~CMainFrame()
{
    if (secondary_ != 0)
        return;
    SetHangUpFunction(nullptr);
    SetStatusMessageSink(nullptr);
    if (platform::MainFrameReceiver() == this)
        platform::SetMainFrameReceiver(nullptr);
    CMainFrame* self = this;
    Frame.compare_exchange_strong(self, nullptr);
}

bool CMainFrame::event(QEvent* event)
{
    if (event->type() == platform::FrameMessageEvent::eventType()) {
        auto* message = static_cast<platform::FrameMessageEvent*>(event);
        OnFrameMessage(message->message(), message->wParam(), message->lParam());
        return true;
    }
    return QMainWindow::event(event);
}

void CMainFrame::OnFrameMessage(unsigned message, quintptr wParam, qintptr lParam)
{
    switch (message) {
    case WM_POSTED_STATUS:
        // The sender allocated the text and handed it over with the post.
        OnPostedStatusMessage(reinterpret_cast<QString*>(lParam));
        break;
    case WM_POSTED_COUNTDOWN:
        OnPostedCountdownText(reinterpret_cast<QString*>(lParam));
        break;
    case WM_POSTED_PANE_TEXT:
        OnPostedPaneText(int(wParam), reinterpret_cast<QString*>(lParam));
        break;
    case WM_MESSAGE_STORED:
        // The store handed the notice over with the post.
        OnMessageStored(wParam, std::unique_ptr<StoredMessageNotice>(reinterpret_cast<StoredMessageNotice*>(lParam)));
        break;
    case WM_RECEIVE_DONE:
    case WM_SEND_COMPOSED_DONE:
    case WM_SEND_QUEUE_DONE:
        // The worker handed its job over with the post.
        OnJobDone(message, wParam, std::unique_ptr<CComInfo>(reinterpret_cast<CComInfo*>(lParam)));
        break;
    case WM_SHOW_NEW_MAIL_POPUP:
        OnShowNewMailPopup();
        break;
    case WM_RECEIVE_FINISHED:
        OnReceiveFinished(static_cast<int>(wParam));
        break;
    case WM_SHOW_COM_ERROR:
        OnShowComError(reinterpret_cast<QString*>(lParam));
        break;
    case WM_SHOW_DISCONNECT_WAIT:
        OnShowDisconnectWaitWindow(static_cast<int>(wParam));
        break;
    case WM_CLOSE_DISCONNECT_WAIT:
        OnCloseDisconnectWaitWindow();
        break;
    case WM_SET_REPLY_MARK:
        ApplyPostedReplyMark(lParam);
        break;
    case WM_RECEIVE_AFTER_SEND:
        OnReceiveAfterSend(int(wParam));
        break;
    case WM_COMMAND:
        DispatchPeriodicCommand(int(wParam));
        break;
    case WM_START_SCHEDULED_SEND:
        StartScheduledSend(int(wParam));
        break;
    default:
        break;
    }
}

void CMainFrame::OnMessageStored(quintptr replacedNumber, std::unique_ptr<StoredMessageNotice> notice)
{
    if (!notice)
        return;
    const QString& folder = notice->strings[0];
    const QString& statusRecord = notice->strings[1];
    bool numbered = false;
    const int knownItem = notice->strings[5].toInt(&numbered);
    TheMailManager().MarkFolderHasNewMail(folder, statusRecord);
    if (FolderViews* views = GetFolderViews())
        views->UpdateUnreadMark(folder);
    if (StoreViewUpdates* list = GetStoreViewUpdates())
        list->AppendStoredMessage(folder, statusRecord, notice->strings[2], int(qintptr(replacedNumber)),
                                  notice->strings[3], notice->strings[4], numbered ? knownItem : -1);
}

namespace {

// The text preceded by the account's name and " : " unless accountIndex is -1.
QString WithAccountName(const QString& text, int accountIndex)
{
    if (accountIndex != -1) {
        if (FrameServices* services = InstalledFrameServices())
            return services->AccountName(accountIndex) + u" : "_s + text;
    }
    return text;
}

}  // namespace

void CMainFrame::SetStatusMessage(const QString& text, int post, int accountIndex)
{
    const QString full = WithAccountName(text, accountIndex);
    // With worker threads on every text goes through the queue, even from the interface
    // thread, so that the texts appear in the order they were given.
    if (WorkerThreadSwitch != 0 || post == 1) {
        auto* posted = new QString(full);
        if (!platform::PostFrameMessage(WM_POSTED_STATUS, 0, reinterpret_cast<qintptr>(posted)))
            delete posted;
        return;
    }
    SetStatusText(full);
}

void CMainFrame::SetStatusMessageNow(const QString& text, int accountIndex)
{
    SetStatusText(WithAccountName(text, accountIndex));
}

void CMainFrame::SetStatusText(const QString& text)
{
    statusText_ = text;
    if (statusBar_)
        statusBar_->SetPaneTextAndUpdate(0, text);
}
