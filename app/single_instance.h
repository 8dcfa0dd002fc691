#pragma once
// One running instance per user. The first start takes a lock in the user's runtime folder (one
// atomic step: of two starts at the same moment exactly one gets it) and listens on a local socket
// beside it; a later start hands its command line over as "[open(...)]" requests and ends. The
// socket is the user's alone (its folder is, and the server drops a peer of another user).
//
// A request travels as a 4-byte little-endian byte count followed by the request text in UTF-16LE
// (no NUL); the server answers one byte once it has carried the request out, so requests are
// carried out in the order they were sent.

#include "app/tesmo_app.h"
#include "foundation/data_folder.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <unistd.h>

// The restore command the running instance posts to its minimised main frame.
inline constexpr int kRestoreWindowCommandId = 33730;
// The most paths one file argument is split into.
inline constexpr int kMaxHandedOverPaths = 20;
// How long a later start waits for the running instance to take one request.
inline constexpr int kHandOverTimeoutMs = 15000;
// The largest request the server reads; a longer one is dropped with its connection.
inline constexpr qint32 kMaxRequestBytes = 64 * 1024;
// Separates the four fields (address, macro, flag word, file) of a request.
inline constexpr char16_t kRequestFieldSeparator = 0x0001;

// What a request asks of the running instance. The application installs its own; until then
// every request does nothing. Tests install a recording one.
class InstanceRequestHandler {
public:
    virtual ~InstanceRequestHandler() = default;

    // Brings the main frame forward (asking the password on restore when it is set); FALSE when
    // it stays hidden.
    virtual bool RestoreMainWindow() { return false; }
    virtual bool IsMainWindowMinimized() { return false; }
    virtual void PostMainFrameCommand(int commandId) { (void)commandId; }
    // Opens a file as a document.
    virtual void OpenDocumentFile(const QString& path) { (void)path; }
    // TRUE when a composition is active and takes attachments.
    virtual bool HasAttachableComposition() { return false; }
    virtual void AttachFilesToComposition(const QStringList& paths) { (void)paths; }
    // Opens a composition for the address (a mailto: URL) and the file argument.
    virtual void OpenComposerForMailto(const QString& address, const QString& files, bool filesAsAttachments,
                                       bool fillCcAndBcc)
    {
        (void)address, (void)files, (void)filesAsAttachments, (void)fillCcAndBcc;
    }
    // Selects the root of the account (from 0) in the folder tree.
    virtual void SelectAccountRoot(int accountIndex) { (void)accountIndex; }
    virtual void RunMacro(const QString& name) { (void)name; }
    // A command that is not an open request.
    virtual bool OtherCommand(const QString& command)
    {
        (void)command;
        return false;
    }
};

// Null restores the handler that does nothing. Returns the previous one.
InstanceRequestHandler* SetInstanceRequestHandler(InstanceRequestHandler* handler);

// $XDG_RUNTIME_DIR; when unset, a folder of our own in the temporary folder, made readable by the
// user only. Empty when that folder cannot be made so, or is not the user's alone.
QString InstanceRuntimeFolder();
// The running program's file name without its extension, followed by "51".
QString InstanceName();

// "[open(\"" + argument + "\")]".
QString MakeOpenRequest(const QString& argument);
// The requests' arguments a later start sends for its command line, in order.
QStringList HandOverArguments(const CTesmoApp::CommandLineBlock& commandLine, bool convToLongFileName);

// The user id of the process at the other end of a connected local socket; nothing when it
// cannot be found.
std::optional<uid_t> LocalPeerUid(qintptr socketDescriptor);
// A peer may talk to the running instance only when it runs as the same user.
bool IsPeerAllowed(std::optional<uid_t> peerUid, uid_t ownUid);

// The lock and the server of the running instance.
class RunningInstance {
public:
    using CommandFunction = std::function<void(const QString& command)>;

    RunningInstance();
    ~RunningInstance();
    RunningInstance(const RunningInstance&) = delete;
    RunningInstance& operator=(const RunningInstance&) = delete;

    // Takes the lock in the folder and starts the server, which serves peers running as peerUid
    // only; FALSE when another process holds the lock. A folder of "" means there is no usable
    // runtime folder: TRUE, without a server.
    bool Start(const QString& runtimeFolder, const QString& name, CommandFunction onCommand,
               uid_t peerUid = ::geteuid());
    bool IsListening() const;
    // While held, requests wait unread (their senders wait for the answer); on release those that
    // came meanwhile are carried out in the order they came. Not held after Start.
    void HoldRequests(bool hold);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Connects to the running instance's server (waiting while it is still starting), sends one
// request and waits until it was carried out. FALSE when no server took it.
bool SendRequestToRunningInstance(const QString& runtimeFolder, const QString& name, const QString& request,
                                  int timeoutMs = kHandOverTimeoutMs);
