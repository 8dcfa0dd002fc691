/*
 * Decides whether this start becomes the running program or passes its command line to the one
 * already there, and carries out what later starts send. HandOverToRunningInstance tries the lock
 * through IsFirstInstance; the winner listens on a socket but holds requests until
 * TakeLaterStartRequests is called. A loser turns its command line into request texts and sends
 * them one by one, waiting for an answer byte after each. On the other side Accept checks the
 * peer's user, Read collects one whole request, and OnDDECommand splits it and calls the installed
 * InstanceRequestHandler. Sender and receiver must agree on the byte format and on the open
 * request's head and tail.
 */
#include "app/single_instance.h"

#include "app/command_line.h"
#include "app/data_folder_setup.h"
#include "app/tesmo_app.h"
#include "foundation/file_argument.h"
#include "foundation/message_box.h"
#include "foundation/mailer_settings.h"
#include "foundation/paths.h"
#include "mail/mail_text_utilities.h"
#include "platform/beep.h"
#include "platform/seam.h"
#include "resources/string_ids.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <QtEndian>
#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

InstanceRequestHandler noInstanceRequestHandler;
// Starts with the handler that does nothing, so Handler() can dereference the pointer before the
// application has installed its own.
platform::Seam<InstanceRequestHandler> instanceRequestHandlerSeam{"InstanceRequestHandler", &noInstanceRequestHandler};

InstanceRequestHandler& Handler()
{
    return *instanceRequestHandlerSeam.Get();
}

constexpr QStringView kOpenHead = u"[open(\"";
constexpr QStringView kOpenTail = u"\")]";
// The sender waits for one byte to arrive and does not look at its value.
constexpr char kDoneByte = 1;

// True when the folder is a real folder (not a link) of ours that no one else may enter.
bool IsPrivateFolder(const QString& folder)
{
    struct stat info {};
    // lstat looks at the name itself, where stat would follow a link and report its target. Of the
    // mode, 0700 passes, while 0750 leaves 050 under the mask and is refused.
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

QString SocketPath(const QString& runtimeFolder, const QString& name)
{
    // Plain joining: the folder must already end in a slash, as InstanceRuntimeFolder returns it.
    return runtimeFolder + name;
}

QString LockPath(const QString& runtimeFolder, const QString& name)
{
    return runtimeFolder + name + u".lock"_s;
}

QByteArray EncodeRequest(const QString& request)
{
    QByteArray bytes(4, '\0');
    // The count is in bytes, not characters: "AB" is sent as 04 00 00 00 41 00 42 00.
    const qint32 size = qint32(request.size() * 2);
    qToLittleEndian(size, bytes.data());
    for (const QChar ch : request) {
        bytes.append(char(ch.unicode() & 0xff));
        bytes.append(char(ch.unicode() >> 8));
    }
    return bytes;
}

}  // namespace

InstanceRequestHandler* SetInstanceRequestHandler(InstanceRequestHandler* handler)
{
    return instanceRequestHandlerSeam.Set(handler);
}

QString InstanceRuntimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // A relative value is passed over like an unset one, since it would name a different folder
    // for each start's current folder.
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime))
        return runtime.endsWith(u'/') ? runtime : runtime + u'/';
    // The temporary folder is everyone's: a folder of that name made by someone else is refused.
    const QString folder = QDir::tempPath() + u"/korvi-runtime-"_s + QString::number(::geteuid());
    // An existing folder is not a failure here, as an earlier start may have made it; the check
    // below decides whether it can be used.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return IsPrivateFolder(folder) ? folder + u'/' : QString();
}

QString InstanceName()
{
    // The name follows the program file, so a copy under another file name has its own lock and
    // socket.
    return GetPathFileTitle(ProgramFilePath()) + u"51"_s;
}

QString MakeOpenRequest(const QString& argument)
{
    return kOpenHead.toString() + argument + kOpenTail.toString();
}

namespace {

// A relative file name means the folder this start runs in; the running program runs elsewhere.
QString AbsoluteFileArgument(const QString& fileArgument)
{
    // Empty must stay empty: absoluteFilePath would turn it into the current folder, and a plain
    // start would then ask to open that folder.
    if (fileArgument.isEmpty() || fileArgument.startsWith(u'/'))
        return fileArgument;
    return QDir::current().absoluteFilePath(fileArgument);
}

}  // namespace

QStringList HandOverArguments(const CTesmoApp::CommandLineBlock& given, bool convToLongFileName)
{
    CTesmoApp::CommandLineBlock commandLine = given;
    commandLine.fileArgument = AbsoluteFileArgument(commandLine.fileArgument);
    const int account = commandLine.AccountNumber();
    const bool onlyFiles = commandLine.address.isEmpty() && commandLine.macroName.isEmpty() && account == 0;
    // One empty argument, not an empty list: it still sends a request, which brings the running
    // window forward.
    if (onlyFiles && commandLine.fileArgument.isEmpty())
        return {QString()};
    // Plain files become one request each. With an address, macro, account or the attach flag,
    // everything goes in a single four-field request, and the account number travels inside the
    // flag word.
    if (onlyFiles && !(commandLine.flags & CTesmoApp::CommandLineBlock::kAttachFlag))
        return SplitFileArgument(commandLine.fileArgument, kMaxHandedOverPaths, convToLongFileName);
    const QChar separator(kRequestFieldSeparator);
    return {commandLine.address + separator + commandLine.macroName + separator + QString::number(commandLine.flags)
            + separator + commandLine.fileArgument};
}

std::optional<uid_t> LocalPeerUid(qintptr socketDescriptor)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    // The kernel supplies these credentials, so they do not depend on anything the peer sends. A
    // failure gives no user id, which IsPeerAllowed refuses.
    if (socketDescriptor < 0 || ::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0
        || size != sizeof credentials)
        return std::nullopt;
    return credentials.uid;
}

bool IsPeerAllowed(std::optional<uid_t> peerUid, uid_t ownUid)
{
    return peerUid && *peerUid == ownUid;
}

// Members are destroyed in reverse order, so the server closes before the lock is released.
// Swapped, a new start could take the lock and listen while the old server was still closing.
struct RunningInstance::Private {
    DataFolderLock lock;
    std::unique_ptr<QLocalServer> server;
    CommandFunction onCommand;
    uid_t peerUid = 0;
    bool held = false;

    void Accept();
    void Read(QLocalSocket* socket);
};

void RunningInstance::Private::Accept()
{
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        // Checked before anything is read, so a peer of another user never reaches the command
        // function.
        if (!IsPeerAllowed(LocalPeerUid(socket->socketDescriptor()), peerUid)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { Read(socket); });
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Bytes may have arrived before readyRead was connected; without this direct call they
        // could wait for a signal that does not come.
        Read(socket);
    }
}

void RunningInstance::Private::Read(QLocalSocket* socket)
{
    // Called again whenever more bytes arrive, and returns without consuming anything until a
    // whole request is there. A connection carries one request.
    if (held || socket->property("korviDone").toBool() || socket->bytesAvailable() < 4)
        return;
    // Only peeked, so the count is still in the buffer for the next call. With a count of 8
    // nothing is taken until 12 bytes are waiting.
    QByteArray head = socket->peek(4);
    const qint32 size = qFromLittleEndian<qint32>(head.constData());
    // The range check comes before the count is used for sizes and sums; an odd count cannot be
    // UTF-16 text.
    if (size < 0 || size > kMaxRequestBytes || size % 2 != 0) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < 4 + size)
        return;
    socket->read(4);
    const QByteArray bytes = socket->read(size);
    QString request;
    request.resize(size / 2);
    // The quint8 casts keep a byte such as E9 from being sign-extended: E9 00 must give 00E9.
    for (qsizetype i = 0; i < request.size(); ++i)
        request[i] = QChar(char16_t(quint8(bytes[2 * i]) | (quint8(bytes[2 * i + 1]) << 8)));
    // Set before the command runs, because an event loop inside it can deliver readyRead and enter
    // Read again for this socket.
    socket->setProperty("korviDone", true);
    // The handler may run a modal box and its event loop: the socket must survive it.
    QPointer<QLocalSocket> guard(socket);
    if (onCommand)
        onCommand(request);
    if (guard) {
        guard->write(&kDoneByte, 1);
        guard->flush();
        guard->disconnectFromServer();
    }
}

RunningInstance::RunningInstance() : d(std::make_unique<Private>()) {}
RunningInstance::~RunningInstance() = default;

bool RunningInstance::Start(const QString& runtimeFolder, const QString& name, CommandFunction onCommand, uid_t peerUid)
{
    if (runtimeFolder.isEmpty())
        return true;
    // The lock comes before the socket file is removed; the other way round, a second start would
    // delete the socket of the program that is running.
    if (!d->lock.TryLock(LockPath(runtimeFolder, name)))
        return false;
    // Whoever held the lock before is gone; a socket it left behind would refuse the name.
    const QString path = SocketPath(runtimeFolder, name);
    QLocalServer::removeServer(path);
    d->onCommand = std::move(onCommand);
    d->peerUid = peerUid;
    d->server = std::make_unique<QLocalServer>();
    d->server->setSocketOptions(QLocalServer::UserAccessOption);
    // The lambda keeps this, which stays valid because the class can be neither copied nor moved
    // and owns the server.
    QObject::connect(d->server.get(), &QLocalServer::newConnection, d->server.get(), [this] { d->Accept(); });
    // Without a server this is still the first instance, as the lock is held; IsListening tells
    // the difference.
    if (!d->server->listen(path))
        d->server.reset();
    return true;
}

bool RunningInstance::IsListening() const
{
    return d->server && d->server->isListening();
}

void RunningInstance::HoldRequests(bool hold)
{
    d->held = hold;
    if (hold || !d->server)
        return;
    // The connections are the server's children in the order they were taken.
    const QList<QLocalSocket*> waiting = d->server->findChildren<QLocalSocket*>(Qt::FindDirectChildrenOnly);
    // The readyRead signals of held sockets have already passed, so each is read here by hand. A
    // command may run an event loop that deletes sockets or holds requests again, hence the
    // guarded pointers and the repeated test of held.
    for (const QPointer<QLocalSocket>& socket : QList<QPointer<QLocalSocket>>(waiting.begin(), waiting.end()))
        if (socket && !d->held)
            d->Read(socket);
}

bool SendRequestToRunningInstance(const QString& runtimeFolder, const QString& name, const QString& request,
                                  int timeoutMs)
{
    if (runtimeFolder.isEmpty())
        return false;
    // One deadline covers connecting, writing and waiting for the answer, so retries do not
    // lengthen the total time.
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    // The running instance takes its lock before it listens: a start in between waits for it.
    for (;;) {
        socket.connectToServer(SocketPath(runtimeFolder, name));
        if (socket.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        if (deadline.hasExpired())
            return false;
        socket.abort();
        QThread::msleep(20);
    }
    socket.write(EncodeRequest(request));
    if (!socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))))
        return false;
    // Ends with false also when the other side drops the connection, since waitForReadyRead then
    // fails.
    while (socket.bytesAvailable() < 1) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            return false;
    }
    socket.disconnectFromServer();
    return true;
}

bool CTesmoApp::IsFirstInstance()
{
    // Asking again must not try the lock a second time, as this process already holds it.
    if (runningInstance)
        return true;
    auto instance = std::make_shared<RunningInstance>();
    // Copied into the lambda, so the value must be set before this call; HandOverToRunningInstance
    // does so.
    const int convToLong = handOverConvToLongFileName;
    if (!instance->Start(InstanceRuntimeFolder(), InstanceName(),
                         [this, convToLong](const QString& command) { OnDDECommand(command, convToLong); }))
        return false;
    // A later start that comes while this one is still starting (a box or the password dialog of
    // the start-up runs the event loop) waits until the main frame and the mail window are there.
    instance->HoldRequests(true);
    runningInstance = std::move(instance);
    return true;
}

void CTesmoApp::TakeLaterStartRequests()
{
    if (runningInstance)
        runningInstance->HoldRequests(false);
}

bool CTesmoApp::SendDdeOpen(const QString& argument)
{
    if (SendRequestToRunningInstance(InstanceRuntimeFolder(), InstanceName(), MakeOpenRequest(argument)))
        return true;
    platform::RefusalBeep();
    return false;
}

// True means this start must end, whether or not the request was delivered; handedOver tells
// which. False means it goes on, either as the first instance or because several are allowed, in
// which case no lock is taken.
bool CTesmoApp::HandOverToRunningInstance(int multiInstance, int convToLongFileName)
{
    if (multiInstance)
        return false;
    handOverConvToLongFileName = convToLongFileName;
    if (IsFirstInstance())
        return false;
    ParseCommandLine();
    handedOver = true;
    // A request that could not be delivered has beeped; the rest would wait in vain.
    for (const QString& argument : HandOverArguments(commandLine, convToLongFileName != 0)) {
        if (!SendDdeOpen(argument)) {
            handedOver = false;
            break;
        }
    }
    // The program that holds the instance did not take the request: this start cannot run beside
    // it on the same data folder, and says so rather than ending as if it had handed over.
    if (!handedOver)
        MessageBoxByStringId(DataFolderInUseStringId, platform::MB_OK | platform::MB_ICONERROR,
                             ProgramDataFileFolder());
    return true;
}

bool CTesmoApp::OnDDECommand(const QString& command, int convToLongFileName)
{
    InstanceRequestHandler& handler = Handler();
    if (!command.startsWith(kOpenHead))
        return handler.OtherCommand(command);
    // A request as this program sends it ends with the closing quote: the argument is all before
    // it, so a quote inside an address survives. Otherwise it ends at the next quote.
    const QStringView rest = QStringView(command).sliced(kOpenHead.size());
    QString argument;
    // The tail is taken from the end, so [open("a"b")] gives a"b. With more text after the tail,
    // as in [open("a.txt")][x], the argument stops at the next quote and is a.txt.
    if (rest.endsWith(kOpenTail)) {
        argument = rest.chopped(kOpenTail.size()).toString();
    } else {
        const qsizetype quote = rest.indexOf(u'"');
        if (quote < 0)
            return handler.OtherCommand(command);
        argument = rest.first(quote).toString();
    }
    if (argument.isEmpty()) {
        handler.RestoreMainWindow();
        return true;
    }

    QString address;
    QString macro;
    QString files;
    int flags = 0;
    const bool fourFields = ParseFourFields(argument, address, macro, flags, files);
    // An argument without the four fields is a plain file and is opened as a document, unless
    // PriorAttachmentForCommandLine sends it on to the composition code.
    if (!fourFields && !PriorAttachmentForCommandLine) {
        if (handler.RestoreMainWindow())
            handler.OpenDocumentFile(argument);
        return true;
    }

    using Block = CommandLineBlock;
    const int account = flags & Block::kAccountNumberMask;
    // A request naming only a macro or an account skips the composition; one with all of them
    // empty opens a blank one.
    if (!address.isEmpty() || !files.isEmpty() || (macro.isEmpty() && account == 0)) {
        // Both flags are needed to add files to the composition already open; otherwise a new one
        // is opened.
        const bool attachToActive = (flags & Block::kAttachFlag) && (flags & Block::kSendFlag);
        if (attachToActive && handler.HasAttachableComposition()) {
            // When the window stays hidden the rest is dropped, yet the request counts as handled.
            if (!handler.RestoreMainWindow())
                return true;
            handler.AttachFilesToComposition(SplitFileArgument(files, kMaxHandedOverPaths, convToLongFileName != 0));
        } else {
            if (!handler.RestoreMainWindow())
                return true;
            if (EnInitialChangeAccount && account > 0)
                handler.SelectAccountRoot(account - 1);
            handler.OpenComposerForMailto(address, files, PriorAttachmentForCommandLine || (flags & Block::kAttachFlag),
                                          EnInvokingCcBcc != 0);
        }
    }
    // Still needed here, because a request with only a macro or an account has not called
    // RestoreMainWindow.
    if (handler.IsMainWindowMinimized())
        handler.PostMainFrameCommand(kRestoreWindowCommandId);
    if (account > 0)
        handler.SelectAccountRoot(account - 1);
    if (!macro.isEmpty()) {
        const QString name = CheckMacroName(macro);
        if (!name.isEmpty())
            handler.RunMacro(name);
    }
    return true;
}
