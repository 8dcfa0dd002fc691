#pragma once
// The messages that worker threads and the frame's own handlers post to the main frame, each
// named once for the files that post and the one that dispatches them.

#include "platform/messages.h"

inline constexpr unsigned WM_POSTED_STATUS = platform::WM_USER + 52;
inline constexpr unsigned WM_POSTED_COUNTDOWN = platform::WM_USER + 56;
inline constexpr unsigned WM_POSTED_PANE_TEXT = platform::WM_USER + 67;
inline constexpr unsigned WM_SHOW_NEW_MAIL_POPUP = platform::WM_USER + 59;
// Sent: a composition document's modified flag changed (wParam the flag, lParam the document).
inline constexpr unsigned WM_MARK_DOCUMENT_MODIFIED = platform::WM_USER + 72;
inline constexpr unsigned WM_RECEIVE_FINISHED = platform::WM_USER + 75;
inline constexpr unsigned WM_RECEIVE_AFTER_SEND = platform::WM_USER + 76;
inline constexpr unsigned WM_SHOW_DISCONNECT_WAIT = platform::WM_USER + 77;
inline constexpr unsigned WM_CLOSE_DISCONNECT_WAIT = platform::WM_USER + 78;
inline constexpr unsigned WM_SHOW_COM_ERROR = platform::WM_USER + 80;
