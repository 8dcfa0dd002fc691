#pragma once
// Dial-up around jobs: the binding to the dial-up service, the words the dial window and the
// waiting code share, the table of active connections, and the windows' host through which the
// frame (which sees no widget) opens and closes the dial and countdown windows.
//
// On Linux the service binding finds no service (platform/dialup.h), so nothing is ever dialled
// or hung up and jobs go straight to their servers.

#include "foundation/global_locks.h"
#include "platform/dialup.h"

#include <QByteArray>
#include <QString>
#include <atomic>

class CDialDialog;
class CWaitDiscDialog;
class QObject;
struct DialupBlock;

// Keeps two hang-ups apart.
inline CriticalSection& HangUpLock = DialupHangUpLock;

// Binds the dial-up service; false (and no service) when there is none.
bool LoadRasLibrary();
void FreeRasLibrary();
// The bound service, or null.
platform::DialupService* RasLibrary();

// The dial window while it exists (written only by the window itself, on the interface thread).
CDialDialog* DialWindow();
// The window registers itself with the object that receives the dial notifications, and
// unregisters before it goes away; a notification never reaches a window being destroyed.
void SetDialWindow(CDialDialog* window, QObject* receiver);

extern std::atomic<int> DialDoneFlag;              // the dial window has ended, connected or not
extern std::atomic<int> DialSuccessFlag;           // the dial window ended connected
extern std::atomic<quintptr> OwnConnectionHandle;  // the connection dialled here
extern std::atomic<int> DialedByUsFlag;            // the current connection was dialled here
extern std::atomic<int> StatusTextHoldFlag;        // the status bar keeps the dial window's text
// The open countdown window before an automatic hang-up, or null. Written on the interface
// thread; a job on a worker only tests it.
extern std::atomic<CWaitDiscDialog*> DisconnectWaitWindow;

// The notification of the service: queues (state, error) for the dial window, if there is one.
void DialNotifyCallback(unsigned state, unsigned error);
// On the interface thread: hands the queued notices to the dial window.
void DeliverDialNotices();

// The service's text for a dial error, or "Undefined RAS Dial Error (code)." when it has none
// (withCode), "Undefined RAS Dial Error." otherwise.
QString RasErrorText(unsigned error, bool withCode);

// The table of active connections of the last count.
constexpr int kMaxRasConnections = 10;
struct RasConnectionTable {
    unsigned lastResult = 0;
    int count = 0;
    quintptr handles[kMaxRasConnections] = {};
};
// The number of active dial-up connections (0..10), listed into the table; 0 without the service
// or when listing fails. Jobs count on worker threads while the frame hangs up, so the table is
// read through a copy.
int CountRasConnections();
RasConnectionTable RasConnectionsSnapshot();

// What the frame asks of the dial-up windows; the window library installs it.
class DialupWindows {
public:
    virtual ~DialupWindows() = default;
    // On the interface thread: makes the dial window for the block; it dials at once.
    virtual bool OpenDialWindow(const DialupBlock& block) = 0;
    // Cancels the open dial window as its cancel button does.
    virtual void CancelDialWindow() = 0;
    virtual void OpenDisconnectWaitWindow(int seconds) = 0;
    virtual void CloseDisconnectWaitWindow() = 0;
    // The log-on prompt for the dial-up entry, preset with the pair; IDOK with the pair entered.
    virtual int AskDialLogOn(QString* userName, QString* password) = 0;
    // Esc is held down now.
    virtual bool EscapeDown() = 0;
    // True when an Esc key-down was waiting; it is dropped.
    virtual bool DiscardPendingEscape() = 0;
    // The account dialog (mode 1 receive, 2 send) preset with the account; the account chosen,
    // or -1 when it was cancelled or there is no such dialog.
    virtual int ChooseAccount(int accountIndex, int mode)
    {
        (void)accountIndex, (void)mode;
        return -1;
    }
    // The account dialog's macro form: the parameter recorded for the account chosen, and the
    // account a played parameter names (-1 when it names none).
    virtual QByteArray WriteAccountParameter(int accountIndex)
    {
        (void)accountIndex;
        return {};
    }
    virtual int ReadAccountParameter(const QByteArray& data)
    {
        (void)data;
        return -1;
    }
};
// The frame's hang-up of the connections (the countdown window's end); installed by the frame.
using HangUpFunction = void (*)();
void SetHangUpFunction(HangUpFunction hangUp);
void CallHangUpFunction();

DialupWindows* SetDialupWindows(DialupWindows* windows);
DialupWindows* InstalledDialupWindows();
