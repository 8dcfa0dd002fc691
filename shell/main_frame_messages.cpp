// The dispatch of the messages that worker threads and components post or send to the main frame,
// and the handlers that reach no more than the frame's neutral interfaces. Every handler runs on
// the interface thread and frees what a posted message handed over, whatever the outcome.

#include "shell/main_frame.h"

#include "foundation/message_box.h"
#include "foundation/window_helpers_widgets.h"
#include "mail/dollar_variables.h"
#include "mail/folder_views.h"
#include "mail/job_state.h"
#include "mail/mail_manager.h"
#include "mail/store_received.h"
#include "platform/messages.h"
#include "resources/string_ids.h"
#include "shell/frame_messages.h"
#include "shell/frame_services.h"
#include "shell/atab_manager.h"
#include "shell/tab_bar.h"
#include "transport/com_info.h"
#include "transport/rsv_manager.h"
#include "transport/worker_threads.h"
#include "platform/seam.h"

#include <QByteArray>
#include <QEvent>
#include <QStringList>
#include <QToolBar>

#include <memory>

namespace {

// Receives frame messages on the main frame and hands each to its handler. CMainFrame::event
// unpacks the Qt event and OnFrameMessage selects the case by message number. Posted messages
// carry a heap object in lParam, which the receiving side must take over exactly once, mostly
// through TakePosted; sent messages carry addresses of the sender's own objects, which may be used
// only during the call. Work that lies outside the frame goes to the installed
// FrameMessageTargets, with NeutralTargets standing in when none is installed. The Send and Post
// helpers further down pack their arguments in the layout that the matching case unpacks.
FrameMessageTargets NeutralTargets;
platform::Seam<FrameMessageTargets> frameMessageTargetsSeam{"FrameMessageTargets"};

FrameMessageTargets& TargetsNow()
{
    // Looked up on each call, so targets changed through SetFrameMessageTargets take effect at the
    // next lookup.
    FrameMessageTargets* targets = frameMessageTargetsSeam.Installed();
    return targets ? *targets : NeutralTargets;
}

// A posted heap object of type T, owned from here on.
template <typename T>
std::unique_ptr<T> TakePosted(qintptr lParam)
{
    // T must be the type the sender allocated, since the object is deleted through it. Calling
    // this twice for one message would free the object twice; a zero lParam gives an empty
    // pointer, which callers test for.
    return std::unique_ptr<T>(reinterpret_cast<T*>(lParam));
}

// The document pointer of a deferred editor start is used only when it is still an open one.
bool IsOpenComposerDocument(CTesmoDoc* document)
{
    FrameMessageTargets& targets = TargetsNow();
    // Walks the positions from 0 until the targets answer null, so ComposerDocumentAt has to
    // return null past the last document. The pointer asked about is only compared, not
    // dereferenced, because the document may have closed since the post; a null one gives false.
    for (int position = 0;; ++position) {
        CTesmoDoc* open = targets.ComposerDocumentAt(position);
        if (!open)
            return false;
        if (open == document)
            return true;
    }
}

void DispatchPluginEvent(int accountIndex, int event, qintptr word1, qintptr word2)
{
    FrameMessageTargets& targets = TargetsNow();
    // Without loaded plug-ins the event is dropped, not kept for later.
    if (targets.PluginsLoaded())
        targets.DispatchPluginEvent(accountIndex, event, word1, word2);
}

}  // namespace

FrameMessageTargets* SetFrameMessageTargets(FrameMessageTargets* targets)
{
    return frameMessageTargetsSeam.Set(targets);
}

FrameMessageTargets& InstalledFrameMessageTargets()
{
    return TargetsNow();
}

bool CMainFrame::event(QEvent* event)
{
    if (event->type() == platform::FrameMessageEvent::eventType()) {
        auto* message = static_cast<platform::FrameMessageEvent*>(event);
        // The handlers free what a posted message handed over.
        OnFrameMessage(message->message(), message->wParam(), message->TakeLParam());
        // Returning true ends the handling here, even for a message number that OnFrameMessage has
        // no case for.
        return true;
    }
    return QMainWindow::event(event);
}

void CMainFrame::OnFrameMessage(unsigned message, quintptr wParam, qintptr lParam)
{
    FrameMessageTargets& targets = TargetsNow();
    switch (message) {
    case WM_TRAY_ICON_NOTIFY:
        OnTrayNotify(wParam, lParam);
        break;
    case WM_REFRESH_EXT_BAR:
        OnExtBarChanged();
        break;
    case WM_RUN_EXT_MENU_COMMAND:
        OnRunKeyCommand(wParam, lParam);
        break;
    case WM_POSTED_STATUS:
        // The sender allocated the text and handed it over with the post.
        OnPostedStatusMessage(reinterpret_cast<QString*>(lParam));
        break;
    case WM_POSTED_COUNTDOWN:
        OnPostedCountdownText(reinterpret_cast<QString*>(lParam));
        break;
    case WM_SHOW_NEW_MAIL_POPUP:
        OnShowNewMailPopup();
        break;
    case WM_ACTIVATE_DROPPED_COMPOSER:
        targets.ActivateComposerOfActiveView();
        break;
    case WM_RECEIVE_DONE:
    case WM_SEND_COMPOSED_DONE:
    case WM_SEND_QUEUE_DONE:
        // The worker handed its job over with the post.
        OnJobDone(message, wParam, TakePosted<CComInfo>(lParam));
        break;
    case WM_POSTED_PANE_TEXT:
        OnPostedPaneText(int(wParam), reinterpret_cast<QString*>(lParam));
        break;
    // wParam is the address of the folder name and lParam that of the flags, as
    // SendDeleteFolderMessages packs them. The folder is copied into a fresh QString for the
    // target; neither address may be kept after this case.
    case WM_DELETE_FOLDER_MESSAGES:
        // Sent: the folder and the flags are the sender's.
        if (targets.ListExists())
            targets.DeleteFolderMessages(QString(*reinterpret_cast<const QString*>(wParam)),
                                         *reinterpret_cast<const QByteArray*>(lParam));
        break;
    case WM_PURGE_DELETED_MESSAGES:
        if (targets.ListExists())
            targets.PurgeDeletedMessages(QString(*reinterpret_cast<const QString*>(wParam)));
        break;
    case WM_MARK_DOCUMENT_MODIFIED:
        UpdateDocumentTab(wParam != 0 ? 1 : 0, reinterpret_cast<CTesmoDoc*>(lParam));
        break;
    case WM_MESSAGE_STORED:
        // The store handed the notice over with the post.
        OnMessageStored(wParam, TakePosted<StoredMessageNotice>(lParam));
        break;
    case WM_REFRESH_AFTER_RECEIVE:
        if (FrameServices* services = InstalledFrameServices())
            services->RefreshMessageListIfSet();
        break;
    case WM_RECEIVE_FINISHED:
        OnReceiveFinished(static_cast<int>(wParam));
        break;
    case WM_RECEIVE_AFTER_SEND:
        OnReceiveAfterSend(int(wParam));
        break;
    case WM_SHOW_DISCONNECT_WAIT:
        OnShowDisconnectWaitWindow(static_cast<int>(wParam));
        break;
    case WM_CLOSE_DISCONNECT_WAIT:
        OnCloseDisconnectWaitWindow();
        break;
    case WM_MARK_MESSAGE_READ:
        // The notice is freed whether or not it is used. The cast through qintptr keeps the sign
        // of wParam: a posted -1 arrives as all bits set and becomes -1 again.
        if (const auto notice = TakePosted<ReplacedCopyNotice>(lParam))
            TheMailManager().MarkReplacedCopy(int(qintptr(wParam)), *notice);
        break;
    case WM_SHOW_COM_ERROR:
        OnShowComError(reinterpret_cast<QString*>(lParam));
        break;
    case WM_DELETE_STORED_COPIES:
        // Here lParam is the folder and wParam the composition id, the other way round from
        // WM_DELETE_FOLDER_MESSAGES. SendDeleteStoredCopies packs them in this order, so the two
        // must change together.
        TheMailManager().DeleteStoredCopies(*reinterpret_cast<const QString*>(lParam),
                                            QString(*reinterpret_cast<const QString*>(wParam)), 1);
        break;
    case kRunMacroMessage:
        // The name is taken before the switch is tested, so it is freed even when macros are
        // switched off.
        if (const auto name = TakePosted<QString>(lParam); name && !targets.MacrosSwitchedOff())
            targets.RunMacro(QString(*name));
        break;
    case WM_NAVIGATE_TO:
        OnNavigateTo(wParam, lParam);
        break;
    case WM_OPEN_ADDRESS_REQUEST:
        OnOpenAddressRequest(wParam, lParam);
        break;
    case WM_ACCOUNT_PLUGIN_EVENT:
        // This message has the account index in lParam and the event number in wParam; both event
        // words are 0.
        DispatchPluginEvent(int(lParam), int(wParam), 0, 0);
        break;
    case WM_EDITOR_PLUGIN_EVENT:
        if (const auto block = TakePosted<PluginEventBlock>(lParam)) {
            // The block's reserved word becomes the first event word and the document's address
            // the second. The address is passed on as a number and not dereferenced here.
            const PluginEventBlock words = *block;
            DispatchPluginEvent(words.accountIndex, int(wParam), words.reserved,
                                reinterpret_cast<qintptr>(words.document));
        }
        break;
    case WM_IMAP_REREAD:
        OnImapOnlineCommand();
        break;
    case WM_IMAP_KEEP_ALIVE:
        // A keep-alive that arrives while the frame is busy or an operation is flagged is dropped;
        // this case does not post it again.
        if (!IsBusy(0) && FrameOperationFlag == 0)
            OnImapKeepAlive();
        break;
    case WM_IMAP_RECONNECT:
        OnImapReconnect();
        break;
    case WM_IMAP_FOLDER_TEXT_OPERATION:
        if (const auto texts = TakePosted<QStringList>(lParam))
            OnImapOnlineCommand2(wParam, *texts);
        break;
    case WM_START_SCHEDULED_SEND:
        StartScheduledSend(int(wParam));
        break;
    case WM_START_EXTERNAL_EDITOR:
        // The start was deferred, so the document is looked up among the open ones first; if it
        // has closed meanwhile, the message is ignored.
        if (auto* document = reinterpret_cast<CTesmoDoc*>(lParam); IsOpenComposerDocument(document))
            targets.StartExternalEditor(document);
        break;
    case WM_START_HTML_EDITOR:
        if (auto* document = reinterpret_cast<CTesmoDoc*>(lParam); IsOpenComposerDocument(document))
            targets.StartHtmlEditor(document, int(wParam));
        break;
    case WM_ACTIVE_CONTENT_IGNORED:
        MessageBoxByStringId(ActiveContentIgnoredStringId, MB_OK | MB_ICONWARNING);
        break;
    case WM_REPAINT_TOOL_BAR:
        if (QToolBar* bar = MailBar())
            bar->repaint();
        break;
    case WM_IMAP_ONLINE_OPERATION:
        if (const auto texts = TakePosted<QStringList>(lParam))
            OnImapOnlineCommand3(wParam, *texts);
        break;
    case WM_SEND_IMAP_FLAGS:
        OnImapFlagsChanged();
        break;
    case WM_SAVE_MESSAGE_FROM_THREAD:
        // Sent: the request is the worker's; the upload runs here and its result goes back.
        if (auto* request = reinterpret_cast<RemoteFolderSaveRequest*>(lParam))
            request->result = TheMailManager().SaveMessageToFolder(request->job, QString(request->text),
                                                                   QString(request->folder), 0, nullptr);
        break;
    case WM_SET_REPLY_MARK:
        ApplyPostedReplyMark(lParam);
        break;
    // The handlers are asked in a fixed order and the first that accepts the id ends the search:
    // tray, previous document, extension menu keys, help links, periodic commands. commandRouter_
    // gets only what they all declined, and only when it is set.
    case WM_COMMAND:
        if (DispatchTrayCommand(int(wParam)))
            break;
        if (int(wParam) == ID_PREVIOUS_DOCUMENT) {
            OnPreviousDocument();
            break;
        }
        if (OnExtMenuKeyCommand(int(wParam)))
            break;
        if (IsHelpLinkCommand(int(wParam))) {
            OnHelpLink(int(wParam));
            break;
        }
        if (!DispatchPeriodicCommand(int(wParam)) && commandRouter_)
            commandRouter_(int(wParam));
        break;
    default:
        break;
    }
}

void CMainFrame::OnMessageStored(quintptr replacedNumber, std::unique_ptr<StoredMessageNotice> notice)
{
    // The unique_ptr parameter owns the notice, so the references taken into its strings below
    // stay valid until this method returns.
    if (!notice)
        return;
    const QString& folder = notice->strings[0];
    const QString& statusRecord = notice->strings[1];
    bool numbered = false;
    // The sixth string carries the item number as text. "17" gives 17, while text that is no whole
    // number leaves numbered false and the list receives -1.
    const int knownItem = notice->strings[5].toInt(&numbered);
    // The manager is told in every case; the folder views and the message list follow only if they
    // exist.
    TheMailManager().MarkFolderHasNewMail(folder, statusRecord);
    if (FolderViews* views = GetFolderViews())
        views->UpdateUnreadMark(folder);
    if (StoreViewUpdates* list = GetStoreViewUpdates())
        list->AppendStoredMessage(folder, statusRecord, notice->strings[2], int(qintptr(replacedNumber)),
                                  notice->strings[3], notice->strings[4], numbered ? knownItem : -1);
}

// Only the addresses travel, so folder and flags must stay alive until the call returns. The
// result is that of SendFrameMessage.
bool SendDeleteFolderMessages(const QString& folder, const QByteArray& flags)
{
    return platform::SendFrameMessage(WM_DELETE_FOLDER_MESSAGES, reinterpret_cast<quintptr>(&folder),
                                      reinterpret_cast<qintptr>(&flags));
}

bool SendPurgeDeletedMessages(const QString& folder)
{
    return platform::SendFrameMessage(WM_PURGE_DELETED_MESSAGES, reinterpret_cast<quintptr>(&folder), 0);
}

bool SendDeleteStoredCopies(const QString& folder, const QString& compositionId)
{
    return platform::SendFrameMessage(WM_DELETE_STORED_COPIES, reinterpret_cast<quintptr>(&compositionId),
                                      reinterpret_cast<qintptr>(&folder));
}

// The caller keeps ownership of the request. The handler writes request->result, so it is to be
// read only after this call has returned; a null request is ignored by the handler.
bool SendSaveMessageFromThread(RemoteFolderSaveRequest* request)
{
    return platform::SendFrameMessage(WM_SAVE_MESSAGE_FROM_THREAD, 0, reinterpret_cast<qintptr>(request));
}

// Ownership of the block goes with the post, and the WM_EDITOR_PLUGIN_EVENT case takes it back and
// frees it. The document itself is not owned by the block.
void PostEditorPluginEvent(int event, int accountIndex, CTesmoDoc* document)
{
    platform::PostFrameMessage(WM_EDITOR_PLUGIN_EVENT, quintptr(event),
                               std::make_unique<PluginEventBlock>(PluginEventBlock{accountIndex, 0, document}));
}

// Takes over the posted string and frees it on return. A zero lParam does nothing, and the result
// is 0 either way.
qintptr CMainFrame::OnNavigateTo(quintptr, qintptr lParam)
{
    // Copied before the follow-up runs: the handler may post again.
    if (const auto posted = TakePosted<QString>(lParam)) {
        const QString target = *posted;
        TargetsNow().NavigateTo(target);
    }
    return 0;
}

// Works like OnNavigateTo: it owns the posted text, passes on a copy, and returns 0 even when
// there was no text.
qintptr CMainFrame::OnOpenAddressRequest(quintptr, qintptr lParam)
{
    if (const auto posted = TakePosted<QString>(lParam)) {
        const QString text = *posted;
        TargetsNow().OpenAddressRequest(text);
    }
    return 0;
}
