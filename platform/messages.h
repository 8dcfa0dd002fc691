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

}  // namespace platform
