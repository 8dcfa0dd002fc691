#pragma once
// Numbered messages posted to the main frame. A worker thread never touches a window: it posts a
// message with the same number and two arguments that the frame's handler receives on the
// interface thread, in the order posted.

#include <QEvent>
#include <QtGlobal>

class QObject;

namespace platform {

constexpr unsigned WM_USER = 0x0400;

class FrameMessageEvent : public QEvent {
public:
    FrameMessageEvent(unsigned message, quintptr wParam, qintptr lParam);
    static QEvent::Type eventType();

    unsigned message() const { return message_; }
    quintptr wParam() const { return wParam_; }
    qintptr lParam() const { return lParam_; }

private:
    unsigned message_;
    quintptr wParam_;
    qintptr lParam_;
};

// The object that receives FrameMessageEvents (the main frame, or a test's receiver).
// Returns the previous one.
QObject* SetMainFrameReceiver(QObject* receiver);
QObject* MainFrameReceiver();

// Posts to the main frame; false when there is no frame, in which case the caller still owns
// whatever lParam points to.
bool PostFrameMessage(unsigned message, quintptr wParam, qintptr lParam);

// Sends to the main frame and returns once its handler has run: at once on the interface thread,
// from a worker through the blocking hand-over, whose wait the stop request can end. False when
// there is no frame or the wait was ended.
bool SendFrameMessage(unsigned message, quintptr wParam, qintptr lParam);

// The application's quit message. Posting it ends the main event loop; every message pump that
// sees it posted stops its wait and reports failure. It stays posted until the main loop has
// ended (tests clear it); the program's exit code is that of the last post.
void PostQuitMessage(int exitCode);
bool QuitMessagePosted();
int QuitExitCode();
void ClearQuitMessage();

}  // namespace platform
