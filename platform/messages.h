#pragma once
// Numbered messages posted to the main frame. A worker thread never touches a window: it posts a
// message with the same number and two arguments that the frame's handler receives on the
// interface thread, in the order posted.

#include <QEvent>
#include <QtGlobal>

#include <memory>

class QObject;

namespace platform {

constexpr unsigned WM_USER = 0x0400;

// Frees the heap object a posted message's lParam points to.
using PayloadDeleter = void (*)(qintptr lParam);

class FrameMessageEvent : public QEvent {
public:
    // With a deleter, lParam points to a heap object handed over with the message: the event frees
    // it unless a handler took it (a message still queued when its receiver goes is never handled).
    FrameMessageEvent(unsigned message, quintptr wParam, qintptr lParam, PayloadDeleter undelivered = nullptr);
    ~FrameMessageEvent() override;
    FrameMessageEvent(const FrameMessageEvent&) = delete;
    FrameMessageEvent& operator=(const FrameMessageEvent&) = delete;
    static QEvent::Type eventType();

    unsigned message() const { return message_; }
    quintptr wParam() const { return wParam_; }
    // Read only: what lParam points to stays the event's.
    qintptr lParam() const { return lParam_; }
    // lParam for the handler that frees what it points to: the event no longer does.
    qintptr TakeLParam();

private:
    unsigned message_;
    quintptr wParam_;
    qintptr lParam_;
    PayloadDeleter undelivered_;
};

// The object that receives FrameMessageEvents (the main frame, or a test's receiver).
// Returns the previous one.
QObject* SetMainFrameReceiver(QObject* receiver);
QObject* MainFrameReceiver();

// Posts to the main frame; false when there is no frame, in which case the caller still owns
// whatever lParam points to.
bool PostFrameMessage(unsigned message, quintptr wParam, qintptr lParam);
// Posts a message that hands a heap object over (lParam points to it). The handler takes it with
// TakeLParam; when the message is never handled, or there is no frame (false), it is freed.
bool PostFrameMessage(unsigned message, quintptr wParam, qintptr lParam, PayloadDeleter undelivered);
template <typename T>
bool PostFrameMessage(unsigned message, quintptr wParam, std::unique_ptr<T> payload)
{
    const auto deleter = [](qintptr lParam) { delete reinterpret_cast<T*>(lParam); };
    return PostFrameMessage(message, wParam, reinterpret_cast<qintptr>(payload.release()), deleter);
}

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
