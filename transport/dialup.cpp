#include "transport/dialup.h"

#include "foundation/message_pump.h"
#include "platform/messages.h"
#include "platform/seam.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <algorithm>
#include <deque>
#include <mutex>
#include <utility>

using namespace Qt::StringLiterals;

std::atomic<int> DialDoneFlag{0};
std::atomic<int> DialSuccessFlag{0};
std::atomic<quintptr> OwnConnectionHandle{0};
std::atomic<int> DialedByUsFlag{0};
std::atomic<int> StatusTextHoldFlag{0};
std::atomic<CWaitDiscDialog*> DisconnectWaitWindow{nullptr};

namespace {

std::atomic<platform::DialupService*> BoundService{nullptr};
platform::Seam<DialupWindows> dialupWindowsSeam{"DialupWindows"};
std::atomic<HangUpFunction> InstalledHangUp{nullptr};

// The service's notifications come on a thread of the service while the interface thread may
// be destroying the window: the window and its receiver are read and posted to only under this
// lock, and the window unregisters under it before it goes.
std::mutex DialWindowMutex;
CDialDialog* CurrentDialWindow = nullptr;
QObject* DialReceiver = nullptr;
std::deque<std::pair<unsigned, unsigned>> PendingNotices;

class HangUpStatus : public DialUpStatusQuery {
public:
    int GetConnectStatus(quintptr connection) override
    {
        platform::DialupService* service = BoundService.load();
        return service ? static_cast<int>(service->GetConnectStatus(connection)) : ErrorInvalidHandle;
    }
};
HangUpStatus StatusQuery;

std::mutex RasTableMutex;
RasConnectionTable RasConnections;

}  // namespace

bool LoadRasLibrary()
{
    platform::DialupService* service = platform::LoadDialupService();
    BoundService = service;
    SetDialUpStatusQuery(service ? &StatusQuery : nullptr);
    return service != nullptr;
}

void FreeRasLibrary()
{
    BoundService = nullptr;
    SetDialUpStatusQuery(nullptr);
}

platform::DialupService* RasLibrary()
{
    return BoundService.load();
}

CDialDialog* DialWindow()
{
    std::lock_guard lock(DialWindowMutex);
    return CurrentDialWindow;
}

void SetDialWindow(CDialDialog* window, QObject* receiver)
{
    std::lock_guard lock(DialWindowMutex);
    CurrentDialWindow = window;
    DialReceiver = window ? receiver : nullptr;
    // Notices of an earlier dial never reach a later window.
    if (!window)
        PendingNotices.clear();
}

void DialNotifyCallback(unsigned state, unsigned error)
{
    std::lock_guard lock(DialWindowMutex);
    if (!DialReceiver)
        return;
    // The notice travels in our own queue; the call posted to the window carries nothing, so
    // that no notice data is shared through the event queue's internals.
    PendingNotices.emplace_back(state, error);
    QMetaObject::invokeMethod(
        DialReceiver, [] { DeliverDialNotices(); }, Qt::QueuedConnection);
}

// On the interface thread: hands the queued notices to the dial window, in order.
void DeliverDialNotices()
{
    for (;;) {
        QObject* receiver = nullptr;
        std::pair<unsigned, unsigned> notice;
        {
            std::lock_guard lock(DialWindowMutex);
            if (PendingNotices.empty())
                return;
            notice = PendingNotices.front();
            PendingNotices.pop_front();
            receiver = DialReceiver;
        }
        if (!receiver)
            continue;
        // The message number of the dial window's notice, with the state and the error.
        platform::FrameMessageEvent event(platform::WM_USER + 54, notice.first, notice.second);
        QCoreApplication::sendEvent(receiver, &event);
    }
}

QString RasErrorText(unsigned error, bool withCode)
{
    platform::DialupService* service = BoundService.load();
    const QString text = service ? service->ErrorString(error) : QString();
    if (!text.isEmpty())
        return text;
    return withCode ? u"Undefined RAS Dial Error (%1)."_s.arg(error) : u"Undefined RAS Dial Error."_s;
}

int CountRasConnections()
{
    platform::DialupService* service = BoundService.load();
    if (!service)
        return 0;
    QList<quintptr> connections;
    const unsigned result = service->EnumConnections(&connections);
    std::lock_guard lock(RasTableMutex);
    RasConnections.lastResult = result;
    if (RasConnections.lastResult != 0) {
        RasConnections.count = 0;
        return 0;
    }
    RasConnections.count = static_cast<int>(std::min<qsizetype>(connections.size(), kMaxRasConnections));
    for (int i = 0; i < RasConnections.count; ++i)
        RasConnections.handles[i] = connections[i];
    return RasConnections.count;
}

DialupWindows* SetDialupWindows(DialupWindows* windows)
{
    return dialupWindowsSeam.Set(windows);
}

DialupWindows* InstalledDialupWindows()
{
    return dialupWindowsSeam.Installed();
}

RasConnectionTable RasConnectionsSnapshot()
{
    std::lock_guard lock(RasTableMutex);
    return RasConnections;
}

void SetHangUpFunction(HangUpFunction hangUp)
{
    InstalledHangUp = hangUp;
}

void CallHangUpFunction()
{
    if (HangUpFunction hangUp = InstalledHangUp.load())
        hangUp();
}
