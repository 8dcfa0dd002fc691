// The frame object itself, its status message and the dispatch of the messages that worker
// threads post to it.

#include "shell/main_frame.h"

#include "foundation/scope_guards.h"
#include "foundation/window_helpers_widgets.h"
#include "mail/folder_views.h"
#include "mail/mail_manager.h"
#include "mail/store_received.h"
#include "platform/messages.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "shell/frame_messages.h"
#include "shell/frame_services.h"
#include "shell/imap_queueing.h"
#include "shell/tesmo_status_bar.h"
#include "transport/account_table.h"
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
    InstallImapMonitorHost(this);
    // Files dropped on the frame become the active composition's attachments.
    setAcceptDrops(true);
}

CMainFrame::~CMainFrame()
{
    if (secondary_ != 0)
        return;
    InstallImapMonitorHost(nullptr);
    SetHangUpFunction(nullptr);
    SetStatusMessageSink(nullptr);
    if (platform::MainFrameReceiver() == this)
        platform::SetMainFrameReceiver(nullptr);
    CMainFrame* self = this;
    Frame.compare_exchange_strong(self, nullptr);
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
        platform::PostFrameMessage(WM_POSTED_STATUS, 0, std::make_unique<QString>(full));
        return;
    }
    SetStatusText(full);
}

void CMainFrame::SetStatusMessageNow(const QString& text, int accountIndex)
{
    SetStatusText(WithAccountName(text, accountIndex));
}

void CMainFrame::ShowWorkingText(const QString& path)
{
    SetStatusText(StringTableText(ProcessingStringId) + u" : "_s
                  + TheAccountManager().MakeFolderDisplayPathFromFull(path));
}

void CMainFrame::SetStatusText(const QString& text)
{
    statusText_ = text;
    // A transfer holding pane 0 keeps it: its progress is the one text there.
    if (statusBar_)
        statusBar_->SetPaneTextGuarded(0, text);
}
