#pragma once
// The messages that worker threads and components post or send to the main frame, each named once
// here unless the subsystem that sends it owns the number (the job-done messages in
// transport/worker_threads.h, the stored-message notice in mail/store_received.h, the replaced
// copy in mail/job_state.h, the macro run in mail/dollar_variables.h, the scheduled send in
// transport/rsv_manager.h).
//
// Posted: every heap object that travels with the message becomes the handler's, which frees it.
// Sent (SendFrameMessage): the sender waits for the handler, whose pointers into the sender's
// objects stay valid for the call; the handler frees nothing of them.

#include "platform/messages.h"

#include <QtGlobal>

class CTesmoDoc;
class QByteArray;
class QString;
struct RemoteFolderSaveRequest;

// The tray icon's notification (wParam the icon id, lParam the mouse message).
inline constexpr unsigned WM_TRAY_ICON_NOTIFY = platform::WM_USER + 20;
// The extension bar refreshes itself.
inline constexpr unsigned WM_REFRESH_EXT_BAR = platform::WM_USER + 21;
// Runs key command wParam (0-19) of the extension menu; lParam the screen point (x high, y low) or 0.
inline constexpr unsigned WM_RUN_EXT_MENU_COMMAND = platform::WM_USER + 22;
// The point of WM_RUN_EXT_MENU_COMMAND in one word and back. Each half is signed on its own: a
// point left of or above the primary screen (a negative y) must not spill into x.
inline qintptr PackFramePoint(int x, int y)
{
    return qintptr(qint32((quint32(quint16(x)) << 16) | quint16(y)));
}
inline void UnpackFramePoint(qintptr word, int* x, int* y)
{
    *x = qint16(quint16(quint32(word) >> 16));
    *y = qint16(quint16(quint32(word) & 0xFFFFu));
}
inline constexpr unsigned WM_POSTED_STATUS = platform::WM_USER + 52;
inline constexpr unsigned WM_POSTED_COUNTDOWN = platform::WM_USER + 56;
inline constexpr unsigned WM_SHOW_NEW_MAIL_POPUP = platform::WM_USER + 59;
// A composer opened for dropped files: the frame of the active composer view is activated.
inline constexpr unsigned WM_ACTIVATE_DROPPED_COMPOSER = platform::WM_USER + 61;
inline constexpr unsigned WM_POSTED_PANE_TEXT = platform::WM_USER + 67;
// Sent: the list removes the flagged messages of a folder (wParam the sender's folder QString,
// lParam its QByteArray of per-item flags), then purges the folder's deleted messages (wParam
// the folder).
inline constexpr unsigned WM_DELETE_FOLDER_MESSAGES = platform::WM_USER + 70;
inline constexpr unsigned WM_PURGE_DELETED_MESSAGES = platform::WM_USER + 71;
// Sent: a composition document's modified flag changed (wParam the flag, lParam the document).
inline constexpr unsigned WM_MARK_DOCUMENT_MODIFIED = platform::WM_USER + 72;
// The list is redrawn after a receive when the refresh-after-receive setting is on.
inline constexpr unsigned WM_REFRESH_AFTER_RECEIVE = platform::WM_USER + 74;
inline constexpr unsigned WM_RECEIVE_FINISHED = platform::WM_USER + 75;
// Sent: the receive after a send (wParam the account index).
inline constexpr unsigned WM_RECEIVE_AFTER_SEND = platform::WM_USER + 76;
inline constexpr unsigned WM_SHOW_DISCONNECT_WAIT = platform::WM_USER + 77;
inline constexpr unsigned WM_CLOSE_DISCONNECT_WAIT = platform::WM_USER + 78;
inline constexpr unsigned WM_SHOW_COM_ERROR = platform::WM_USER + 80;
// Sent: the earlier saved copies of a composition go (wParam the sender's composition-id QString,
// lParam the sender's folder QString).
inline constexpr unsigned WM_DELETE_STORED_COPIES = platform::WM_USER + 82;
// A new QString: a folder or message reference, path or URL to go to / the automation's open text.
inline constexpr unsigned WM_NAVIGATE_TO = platform::WM_USER + 84;
inline constexpr unsigned WM_OPEN_ADDRESS_REQUEST = platform::WM_USER + 86;
// Plug-in events: wParam the event code; lParam the account index (account change, tree filled),
// or a new PluginEventBlock (a composer's text changed).
inline constexpr unsigned WM_ACCOUNT_PLUGIN_EVENT = platform::WM_USER + 87;
inline constexpr unsigned WM_EDITOR_PLUGIN_EVENT = platform::WM_USER + 88;
// IMAP4 online mode.
inline constexpr unsigned WM_IMAP_REREAD = platform::WM_USER + 91;
inline constexpr unsigned WM_IMAP_KEEP_ALIVE = platform::WM_USER + 92;
inline constexpr unsigned WM_IMAP_RECONNECT = platform::WM_USER + 93;
// wParam a number, lParam a new QStringList of three (+94) or two (+102) texts.
inline constexpr unsigned WM_IMAP_FOLDER_TEXT_OPERATION = platform::WM_USER + 94;
inline constexpr unsigned WM_IMAP_ONLINE_OPERATION = platform::WM_USER + 102;
inline constexpr unsigned WM_SEND_IMAP_FLAGS = platform::WM_USER + 103;
// Deferred starts of a composer's external editor (lParam the document) and HTML editor (wParam
// the call's flag); nothing when the document was closed meanwhile.
inline constexpr unsigned WM_START_EXTERNAL_EDITOR = platform::WM_USER + 96;
inline constexpr unsigned WM_START_HTML_EDITOR = platform::WM_USER + 97;
// The browser site refused controls of a page: the warning box.
inline constexpr unsigned WM_ACTIVE_CONTENT_IGNORED = platform::WM_USER + 98;
// The tool-style bar is repainted.
inline constexpr unsigned WM_REPAINT_TOOL_BAR = platform::WM_USER + 99;
// Sent: a composed message saved into a remote folder from a worker (lParam the request, whose
// result the handler writes).
inline constexpr unsigned WM_SAVE_MESSAGE_FROM_THREAD = platform::WM_USER + 104;

// The block of a composer's plug-in event; the handler copies and deletes it.
struct PluginEventBlock {
    int accountIndex = 0;
    int reserved = 0;
    CTesmoDoc* document = nullptr;
};

// The senders' side of the sent messages: each waits for the frame's handler; false when there
// is no frame or the wait was ended by the stop request.
bool SendDeleteFolderMessages(const QString& folder, const QByteArray& flags);
bool SendPurgeDeletedMessages(const QString& folder);
bool SendDeleteStoredCopies(const QString& folder, const QString& compositionId);
bool SendSaveMessageFromThread(RemoteFolderSaveRequest* request);
// The posting side of a composer's plug-in event; nothing is left behind when there is no frame.
void PostEditorPluginEvent(int event, int accountIndex, CTesmoDoc* document);
