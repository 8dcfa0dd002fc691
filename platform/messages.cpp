#include "platform/messages.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <mutex>

namespace platform {
namespace {
std::mutex receiverMutex;
QPointer<QObject> frameReceiver;
}  // namespace

FrameMessageEvent::FrameMessageEvent(unsigned message, quintptr wParam, qintptr lParam)
    : QEvent(eventType()), message_(message), wParam_(wParam), lParam_(lParam)
{
}

QEvent::Type FrameMessageEvent::eventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QObject* SetMainFrameReceiver(QObject* receiver)
{
    std::lock_guard lock(receiverMutex);
    QObject* previous = frameReceiver.data();
    frameReceiver = receiver;
    return previous;
}

QObject* MainFrameReceiver()
{
    std::lock_guard lock(receiverMutex);
    return frameReceiver.data();
}

bool PostFrameMessage(unsigned message, quintptr wParam, qintptr lParam)
{
    std::lock_guard lock(receiverMutex);
    if (!frameReceiver)
        return false;
    QCoreApplication::postEvent(frameReceiver.data(), new FrameMessageEvent(message, wParam, lParam));
    return true;
}

}  // namespace platform
