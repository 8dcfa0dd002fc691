#include "transport/ay_socket.h"

#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_pump.h"
#include "foundation/scope_guards.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "transport/transfer_progress.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cstring>
#include <mutex>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <netinet/in.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A piece of SendAll: the payload of one Ethernet frame.
constexpr int SendPieceBytes = 1460;
// ReceiveLine gathers reads while more than this much room is left.
constexpr int LineRoomReserve = 100;
constexpr int LineReadLimit = 2000;
constexpr qint64 ReadBufferBytes = 256 * 1024;

std::mutex settingsMutex;
QString clientCertificateFolder;
QList<QSslCertificate> additionalCaCertificates;

QString certificateFolder()
{
    std::lock_guard lock(settingsMutex);
    if (!clientCertificateFolder.isEmpty())
        return clientCertificateFolder;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/korvi/certificates"_s;
}

QList<QSslCertificate> extraCaCertificates()
{
    std::lock_guard lock(settingsMutex);
    return additionalCaCertificates;
}

int socketErrorNumber(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return WSAECONNREFUSED;
    case QAbstractSocket::RemoteHostClosedError:
        return WSAECONNRESET;
    case QAbstractSocket::HostNotFoundError:
        return WSAHOST_NOT_FOUND;
    case QAbstractSocket::SocketTimeoutError:
        return WSAETIMEDOUT;
    case QAbstractSocket::NetworkError:
        return WSAENETUNREACH;
    case QAbstractSocket::AddressInUseError:
        return WSAEADDRINUSE;
    case QAbstractSocket::DatagramTooLargeError:
        return WSAEMSGSIZE;
    case QAbstractSocket::UnsupportedSocketOperationError:
    case QAbstractSocket::OperationError:
        return WSAEINVAL;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        return WSAECONNABORTED;
    default:
        return WSAENETDOWN;
    }
}

bool cancelSet(int* cancel)
{
    return cancel && std::atomic_ref<int>(*cancel).load(std::memory_order_relaxed) != 0;
}

bool onInterfaceThread()
{
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Sleeps on the thread's event loop until at least one event arrives (the wait timer makes sure
// one does).
void waitMessage()
{
    QEventLoop loop;
    loop.processEvents(QEventLoop::WaitForMoreEvents);
}

// Nanoseconds, so that a deadline of whole milliseconds never passes early by the rounding of
// its start.
qint64 monotonicNs()
{
    return QDeadlineTimer::current().deadlineNSecs();
}

constexpr qint64 kNsPerMs = 1000000;

QString hexText(const char* pattern, unsigned value)
{
    return QString::asprintf(pattern, value);
}

}  // namespace

QString SocketErrorText(int error)
{
    // The numbers the callers keep, and the system's error each stands for.
    static constexpr std::pair<int, int> kSystemErrors[] = {
        {WSAEINTR, EINTR},
        {WSAEINVAL, EINVAL},
        {WSAEWOULDBLOCK, EWOULDBLOCK},
        {WSAEMSGSIZE, EMSGSIZE},
        {WSAEADDRINUSE, EADDRINUSE},
        {WSAENETDOWN, ENETDOWN},
        {WSAENETUNREACH, ENETUNREACH},
        {WSAECONNABORTED, ECONNABORTED},
        {WSAECONNRESET, ECONNRESET},
        {WSAENOTCONN, ENOTCONN},
        {WSAETIMEDOUT, ETIMEDOUT},
        {WSAECONNREFUSED, ECONNREFUSED},
        {WSAEHOSTUNREACH, EHOSTUNREACH},
    };
    if (error == WSAHOST_NOT_FOUND)
        return QString::fromLocal8Bit(gai_strerror(EAI_NONAME));
    for (const auto& [number, systemError] : kSystemErrors) {
        if (number != error)
            continue;
        // The description, not strerror's text: the same words in every locale and thread.
        if (const char* text = strerrordesc_np(systemError))
            return QString::fromLatin1(text);
        break;
    }
    return QString::number(error);
}

struct CAySocket::ClientCredentials {
    QSslCertificate certificate;
    QSslKey key;
};

namespace {

// A client certificate of the user's store: the certificate, any authorities' certificates that
// follow it in its file, and its private key.
struct StoredCertificate {
    QList<QSslCertificate> chain;
    QSslKey key;
};

// The store's certificates in the order of their file names; files without a certificate and a
// key are passed over.
QList<StoredCertificate> readCertificateStore(const QDir& store)
{
    QList<StoredCertificate> stored;
    const QStringList files = store.entryList({u"*.pem"_s}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        QFile pem(store.filePath(file));
        if (!pem.open(QIODevice::ReadOnly))
            continue;
        const QByteArray data = pem.readAll();
        const QList<QSslCertificate> chain = QSslCertificate::fromData(data, QSsl::Pem);
        if (chain.isEmpty())
            continue;
        QSslKey key(data, QSsl::Ec, QSsl::Pem);
        if (key.isNull())
            key = QSslKey(data, QSsl::Rsa, QSsl::Pem);
        if (key.isNull())
            continue;
        stored.append({chain, key});
    }
    return stored;
}

// Qt hands out no OpenSSL session and tells nothing of a server's certificate request, so the
// socket catches the session that its QSslSocket makes: while NegotiateTls starts the
// handshake, the session made on its thread is written to this slot.
thread_local ssl_st** sessionSlot = nullptr;

void noteNewSession(void* parent, void*, CRYPTO_EX_DATA*, int, long, void*)
{
    if (sessionSlot)
        *sessionSlot = static_cast<SSL*>(parent);
}

void watchNewSessions()
{
    static std::once_flag once;
    std::call_once(once,
                   [] { CRYPTO_get_ex_new_index(CRYPTO_EX_INDEX_SSL, 0, nullptr, &noteNewSession, nullptr, nullptr); });
}

struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};
struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
using X509Pointer = std::unique_ptr<X509, X509Free>;

X509Pointer nativeCertificate(const QSslCertificate& certificate)
{
    const QByteArray der = certificate.toDer();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
    return X509Pointer(d2i_X509(nullptr, &p, long(der.size())));
}

// Meant for client authentication: no extended key usage at all, or one that names it.
bool forClientAuthentication(X509* certificate)
{
    const uint32_t usages = X509_get_extended_key_usage(certificate);
    return (usages & (XKU_SSL_CLIENT | XKU_ANYEKU)) != 0;
}

// The certificate or one of the authorities after it in its chain is issued by an authority in
// the list. An empty list names nobody.
bool issuedByOneOf(const std::vector<X509Pointer>& chain, const STACK_OF(X509_NAME) * issuers)
{
    for (const X509Pointer& certificate : chain) {
        for (int i = 0; i < sk_X509_NAME_num(issuers); ++i) {
            if (X509_NAME_cmp(X509_get_issuer_name(certificate.get()), sk_X509_NAME_value(issuers, i)) == 0)
                return true;
        }
    }
    return false;
}

// Gives the session the certificate, its chain and its key; false when OpenSSL refuses them.
bool useCertificate(SSL* ssl, const std::vector<X509Pointer>& chain, const QSslKey& key)
{
    const QByteArray pem = key.toPem();
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    std::unique_ptr<EVP_PKEY, KeyFree> nativeKey(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr)
                                                     : nullptr);
    if (!nativeKey || SSL_use_certificate(ssl, chain.front().get()) != 1
        || SSL_use_PrivateKey(ssl, nativeKey.get()) != 1 || SSL_check_private_key(ssl) != 1)
        return false;
    for (size_t i = 1; i < chain.size(); ++i)
        SSL_add1_chain_cert(ssl, chain[i].get());
    return true;
}

}  // namespace

// ---- The socket window ----

CMySockWnd::CMySockWnd() : timer_(std::make_unique<QTimer>())
{
    timer_->setObjectName(u"My Socket Wnd"_s);
}

CMySockWnd::~CMySockWnd() = default;

void CMySockWnd::SetTimer(int milliseconds)
{
    timer_->start(milliseconds);
}

void CMySockWnd::KillTimer()
{
    timer_->stop();
}

bool CMySockWnd::TimerRunning() const
{
    return timer_->isActive();
}

// ---- Construction ----

CAySocket::CAySocket(int tlsMode, int protocolChoice, int refuseUntrusted, int useClientCertificate)
    : tlsMode_(tlsMode),
      protocolChoice_(protocolChoice),
      refuseUntrusted_(refuseUntrusted),
      useClientCertificate_(useClientCertificate)
{
    if (WorkerThreadSwitch != 0)
        socketWindow_ = std::make_unique<CMySockWnd>();
}

CAySocket::~CAySocket()
{
    if (socket_) {
        // No call-back may reach this object while it goes.
        QObject::disconnect(socket_.get(), nullptr, nullptr, nullptr);
        if (tlsMode_ != SecurityPlain && credentialsHeld_ && contextHeld_ && socket_->isEncrypted()) {
            // Sends the close notify; the flush hands it to the system before the socket closes.
            socket_->disconnectFromHost();
            socket_->flush();
        }
        tlsEstablished_ = 0;
        socket_->abort();
    }
    socketWindow_.reset();
    inlineTimer_.reset();
    contextHeld_ = 0;
    clientCredentials_.reset();
    credentialsHeld_ = 0;
}

bool CAySocket::Create()
{
    if (socket_)
        return false;
    // A worker thread started outside Qt gets its event dispatcher here, before any notifier.
    QEventLoop ensureDispatcher;
    socket_ = std::make_unique<QSslSocket>();
    // A bounded buffer: a fast peer waits in the system's buffers instead of piling up here,
    // where every read would move what is left behind it.
    socket_->setReadBufferSize(ReadBufferBytes);
    connectSignals();
    return true;
}

void CAySocket::connectSignals()
{
    QSslSocket* socket = socket_.get();
    QObject::connect(socket, &QAbstractSocket::connected, socket, [this] { OnConnect(0); });
    QObject::connect(socket, &QIODevice::readyRead, socket, [this] { OnReceive(0); });
    QObject::connect(socket, &QAbstractSocket::disconnected, socket, [this] {
        OnClose(0);
        if (eventFlag_[HandshakeKind] == 0 && !socket_->isEncrypted())
            handshakeDisconnected_ = true;
        eventFlag_[HandshakeKind] = 1;
    });
    QObject::connect(socket, &QIODevice::bytesWritten, socket, [this](qint64) { OnSend(0); });
    QObject::connect(socket, &QSslSocket::encryptedBytesWritten, socket, [this](qint64) { OnSend(0); });
    QObject::connect(socket, &QAbstractSocket::stateChanged, socket, [this](QAbstractSocket::SocketState state) {
        if (state == QAbstractSocket::ConnectingState || state == QAbstractSocket::ConnectedState)
            applyPendingOptions();
    });
    QObject::connect(socket, &QSslSocket::encrypted, socket, [this] {
        eventError_[HandshakeKind] = 0;
        eventFlag_[HandshakeKind] = 1;
    });
    QObject::connect(socket, &QSslSocket::sslErrors, socket, [this](const QList<QSslError>&) {
        certificateCheckFailed_ = true;
        if (refuseUntrusted_ == 0) {
            // The account accepts untrusted servers: the handshake goes on, and NegotiateTls
            // reports the failed check in its error text.
            untrustedAccepted_ = true;
            socket_->ignoreSslErrors();
        }
    });
    QObject::connect(socket, &QAbstractSocket::errorOccurred, socket, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::SocketTimeoutError)
            return;  // a poll that found nothing; the connection is fine
        if (error == QAbstractSocket::RemoteHostClosedError) {
            // The peer's orderly close: a read returns 0.
            OnClose(0);
            if (socket_->bytesToWrite() > 0)
                OnSend(WSAECONNRESET);
            return;
        }
        const int number = socketErrorNumber(error);
        if (error == QAbstractSocket::SslHandshakeFailedError || error == QAbstractSocket::SslInternalError) {
            eventError_[HandshakeKind] = number;
            eventFlag_[HandshakeKind] = 1;
        }
        brokenError_ = number;
        if (socket_->state() != QAbstractSocket::ConnectedState && eventFlag_[SocketEventConnect] == 0)
            OnConnect(number);
        OnSend(number);
        OnReceive(number);
    });
}

// ---- Event call-backs ----

void CAySocket::OnReceive(int error)
{
    eventError_[SocketEventReceive] = error;
    eventFlag_[SocketEventReceive] = 1;
}

void CAySocket::OnClose(int error)
{
    OnReceive(error);
}

void CAySocket::OnSend(int error)
{
    eventError_[SocketEventSend] = error;
    eventFlag_[SocketEventSend] = 1;
}

void CAySocket::OnAccept(int error)
{
    eventError_[SocketEventAccept] = error;
    eventFlag_[SocketEventAccept] = 1;
}

void CAySocket::OnConnect(int error)
{
    eventError_[SocketEventConnect] = error;
    eventFlag_[SocketEventConnect] = 1;
}

// ---- Options ----

int CAySocket::SetOption(int name, const void* value, int length, int level)
{
    if (!socket_ || !value || length <= 0)
        return -1;
    pendingOptions_.append({level, name, QByteArray(static_cast<const char*>(value), length)});
    // Before the connect there is no descriptor yet; the option is applied as soon as there is.
    applyPendingOptions();
    return 0;
}

int CAySocket::SetReceiveBuffer(int bytes)
{
    return SetOption(SO_RCVBUF, &bytes, sizeof bytes, SOL_SOCKET);
}

void CAySocket::applyPendingOptions()
{
    if (!socket_ || socket_->socketDescriptor() < 0)
        return;
    const int descriptor = int(socket_->socketDescriptor());
    for (const PendingOption& option : std::as_const(pendingOptions_))
        ::setsockopt(descriptor, option.level, option.name, option.value.constData(), socklen_t(option.value.size()));
    pendingOptions_.clear();
}

// ---- The wait loop ----

bool CAySocket::flagSet(int kind) const
{
    return kind >= 1 && kind <= PairCount && eventFlag_[kind] != 0;
}

bool CAySocket::WaitSocketEvent(int kind, int* error, int* cancel)
{
    // The interface thread's form pumps the application's events; a socket of a worker thread
    // (it has the socket window) pumps its own thread's events.
    return waitLoop(kind, error, cancel, !socketWindow_ && onInterfaceThread());
}

bool CAySocket::waitLoop(int kind, int* error, int* cancel, bool interfacePump)
{
    int ignored = 0;
    if (!error)
        error = &ignored;
    *error = 0;
    QEventLoop ensureDispatcher;
    const bool timed = EnableWaitingTime2 != 0;
    const int period = ComWaitingMs2 > 0 ? ComWaitingMs2 : 500;
    if (timed) {
        if (socketWindow_) {
            socketWindow_->SetTimer(period);
        } else {
            if (!inlineTimer_)
                inlineTimer_ = std::make_unique<QTimer>();
            inlineTimer_->start(period);
        }
    }
    bool succeeded = false;
    for (;;) {
        if (!(interfacePump ? PumpWaitingMessages() : PumpThreadMessages()))
            break;
        if (flagSet(kind)) {
            succeeded = true;
            break;
        }
        if (CommunicatingFlag == 0) {
            *error = SocketErrorStopped;
            break;
        }
        if (cancelSet(cancel)) {
            *error = SocketErrorCancelled;
            break;
        }
        if (replyDeadlinePassed()) {
            *error = WSAETIMEDOUT;
            break;
        }
        if (!timed)
            continue;
        if (replyDeadlineNs_ >= 0) {
            // The period timer alone would let the wait run up to a period past the deadline.
            if (!deadlineTimer_) {
                deadlineTimer_ = std::make_unique<QTimer>();
                deadlineTimer_->setSingleShot(true);
            }
            const qint64 leftMs = (replyDeadlineNs_ - monotonicNs() + kNsPerMs - 1) / kNsPerMs;
            deadlineTimer_->start(int(std::clamp<qint64>(leftMs, 0, period)));
        }
        waitMessage();
        if (RetrySocketRcv != 0 && kind == SocketEventReceive && !flagSet(kind)) {
            // A notification can be missed; the caller reads once more after each wake-up, and a
            // read that would block simply waits again.
            eventError_[kind] = 0;
            eventFlag_[kind] = 1;
        }
        // The wake-up has dispatched the socket's events already: when it brought the awaited
        // one, another pass over the thread's events would only cost another poll of the system.
        if (flagSet(kind)) {
            succeeded = true;
            break;
        }
    }
    // Both forms stop their timer: a timer left running would wake the thread for nothing.
    if (socketWindow_)
        socketWindow_->KillTimer();
    if (inlineTimer_)
        inlineTimer_->stop();
    if (deadlineTimer_)
        deadlineTimer_->stop();
    if (succeeded)
        *error = eventError_[kind];
    return succeeded;
}

bool CAySocket::replyDeadlinePassed() const
{
    return replyDeadlineNs_ >= 0 && monotonicNs() >= replyDeadlineNs_;
}

SocketReplyDeadline::SocketReplyDeadline(CAySocket& socket, int milliseconds)
    : socket_(socket), milliseconds_(std::max(1, milliseconds)), previous_(socket.replyDeadlineNs_)
{
    Renew();
}

SocketReplyDeadline::~SocketReplyDeadline()
{
    socket_.replyDeadlineNs_ = previous_;
}

void SocketReplyDeadline::Renew()
{
    // An enclosing reply's deadline is never pushed back.
    const qint64 deadline = monotonicNs() + milliseconds_ * kNsPerMs;
    socket_.replyDeadlineNs_ = previous_ >= 0 ? std::min(previous_, deadline) : deadline;
}

bool CAySocket::WaitTimerRunning() const
{
    return (socketWindow_ && socketWindow_->TimerRunning()) || (inlineTimer_ && inlineTimer_->isActive());
}

// ---- Connect, send, receive ----

bool CAySocket::ConnectWait(const QString& host, int port, int* error, int* cancel)
{
    int ignored = 0;
    if (!error)
        error = &ignored;
    *error = 0;
    if (!socket_) {
        *error = WSAENOTCONN;
        return false;
    }
    eventFlag_[SocketEventConnect] = 0;
    eventError_[SocketEventConnect] = 0;
    brokenError_ = 0;
    socket_->connectToHost(host, quint16(port));
    if (socket_->state() == QAbstractSocket::ConnectedState)
        return true;
    if (!WaitSocketEvent(SocketEventConnect, error, cancel))
        return false;
    return *error == 0;
}

int CAySocket::flushWrites(int* error, int* cancel)
{
    for (;;) {
        eventFlag_[SocketEventSend] = 0;
        eventError_[SocketEventSend] = 0;
        socket_->flush();
        if (socket_->bytesToWrite() == 0 && socket_->encryptedBytesToWrite() == 0)
            return 0;
        if (socket_->state() != QAbstractSocket::ConnectedState) {
            *error = brokenError_ ? brokenError_ : WSAECONNRESET;
            return -1;
        }
        if (!WaitSocketEvent(SocketEventSend, error, cancel))
            return -1;
        if (*error != 0)
            return -1;
    }
}

int CAySocket::RawSend(const char* buf, int len, int* error, int flags, int* cancel)
{
    Q_UNUSED(flags);
    int ignored = 0;
    if (!error)
        error = &ignored;
    *error = 0;
    if (!socket_ || socket_->state() != QAbstractSocket::ConnectedState) {
        *error = socket_ && brokenError_ ? brokenError_ : WSAENOTCONN;
        return -1;
    }
    if (len <= 0)
        return 0;
    if (socket_->write(buf, len) != len) {
        *error = socketErrorNumber(socket_->error());
        return -1;
    }
    // Blocking: the call returns once the bytes have been handed to the system.
    if (flushWrites(error, cancel) < 0)
        return -1;
    return len;
}

int CAySocket::RawReceive(char* buf, int len, int* error, int flags, int* cancel)
{
    int ignored = 0;
    if (!error)
        error = &ignored;
    *error = 0;
    if (!socket_) {
        *error = WSAENOTCONN;
        return -1;
    }
    if (len <= 0)
        return 0;
    for (;;) {
        eventFlag_[SocketEventReceive] = 0;
        eventError_[SocketEventReceive] = 0;
        const qint64 available = socket_->bytesAvailable();
        if (available > 0) {
            const qint64 want = std::min<qint64>(len, available);
            const qint64 got = (flags & MSG_PEEK) ? socket_->peek(buf, want) : socket_->read(buf, want);
            if (got < 0) {
                *error = socketErrorNumber(socket_->error());
                return -1;
            }
            return int(got);
        }
        // Nothing buffered: look at the system's buffer once without blocking. A bounded read
        // buffer that was full may have left data there without a notification to come.
        if (socket_->state() == QAbstractSocket::ConnectedState && socket_->waitForReadyRead(0))
            continue;
        if (socket_->state() != QAbstractSocket::ConnectedState) {
            if (brokenError_ != 0) {
                *error = brokenError_;
                return -1;
            }
            return 0;  // the peer closed the connection in order
        }
        acknowledgeAtOnce();
        if (!WaitSocketEvent(SocketEventReceive, error, cancel))
            return -1;
        if (*error != 0)
            return -1;
    }
}

void CAySocket::acknowledgeAtOnce()
{
    // Everything that came is read and more is awaited: acknowledge it now. A server that writes a
    // status line and then its data in a second write holds that data back (Nagle) until the line
    // is acknowledged, and the system would delay that acknowledgement by up to 40 ms per reply.
#ifdef TCP_QUICKACK
    if (socket_ && socket_->socketDescriptor() >= 0) {
        const int on = 1;
        ::setsockopt(int(socket_->socketDescriptor()), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
    }
#endif
}

int CAySocket::Send(const char* buf, int len, int* error, int flags, int* cancel)
{
    // Once TLS is up the socket encrypts every record itself; before, the bytes go out as they are.
    return RawSend(buf, len, error, flags, cancel);
}

int CAySocket::Receive(char* buf, int len, int* error, int flags, int* cancel)
{
    // Once TLS is up the socket hands out decrypted bytes only, never more than len in one call;
    // what a record holds beyond that stays in its buffer for the next call.
    return RawReceive(buf, len, error, flags, cancel);
}

int CAySocket::sendPieces(const char* buf, int len, int flags, int* cancel, void (*report)(void*, int), void* reporter)
{
    int sent = 0;
    while (sent < len) {
        const int piece = std::min(SendPieceBytes, len - sent);
        int error = 0;
        const int n = Send(buf + sent, piece, &error, flags, cancel);
        if (n < 0)
            return -1;
        sent += n;
        if (reporter)
            report(reporter, sent);
    }
    return sent;
}

int CAySocket::SendAll(const char* buf, int len, int flags, CSendProgress* progress, int* cancel)
{
    return sendPieces(
        buf, len, flags, cancel,
        [](void* reporter, int done) { static_cast<CSendProgress*>(reporter)->ShowSending(done); }, progress);
}

int CAySocket::SendAll(const char* buf, int len, int flags, CNewsProgress* progress, int* cancel)
{
    return sendPieces(
        buf, len, flags, cancel,
        [](void* reporter, int done) { static_cast<CNewsProgress*>(reporter)->ShowSending(done); }, progress);
}

int CAySocket::ReceiveLine(char* buf, int len, int* error, int flags, int* cancel)
{
    if (len <= LineRoomReserve || UseReceiveHostFirst == 0)
        return Receive(buf, len, error, flags, cancel);
    int total = 0;
    for (int reads = 0; reads < LineReadLimit; ++reads) {
        if (len - total <= LineRoomReserve)
            break;
        const int n = Receive(buf + total, len - total, error, flags, cancel);
        if (n < 0)
            return -1;
        total += n;
        if (n == 0 || total == len)
            break;
        // A carriage return before the last byte received: the line (or the reply) is complete.
        if (total > 1 && std::memchr(buf, '\r', size_t(total - 1)))
            break;
    }
    return total;
}

// ---- TLS ----

void CAySocket::SetClientCertificateFolder(const QString& folder)
{
    std::lock_guard lock(settingsMutex);
    clientCertificateFolder = folder;
}

int CAySocket::SetAdditionalCaCertificatesFile(const QString& pemPath)
{
    QList<QSslCertificate> certificates;
    if (!pemPath.isEmpty())
        certificates = QSslCertificate::fromPath(pemPath, QSsl::Pem);
    std::lock_guard lock(settingsMutex);
    additionalCaCertificates = certificates;
    return int(certificates.size());
}

bool CAySocket::CreateTlsCredentials(const QString& certificateName, QString& errorText)
{
    if (tlsMode_ == SecurityPlain)
        return true;
    clientCredentials_.reset();
    if (useClientCertificate_ != 0 && !certificateName.isEmpty()) {
        const QDir store(certificateFolder());
        if (!store.exists()) {
            errorText += hexText("**** Error 0x%x returned by CertOpenSystemStore\n", SEC_E_NO_CREDENTIALS);
            errorText += u"\r\nError creating credentials\n"_s;
            return false;
        }
        // The certificate whose subject name is exactly the account's name; a name that merely
        // contains it belongs to somebody else.
        for (const StoredCertificate& stored : readCertificateStore(store)) {
            const QSslCertificate& leaf = stored.chain.first();
            if (!leaf.subjectInfo(QSslCertificate::CommonName).contains(certificateName))
                continue;
            clientCredentials_ = std::make_unique<ClientCredentials>(ClientCredentials{leaf, stored.key});
            break;
        }
        if (!clientCredentials_) {
            errorText += hexText("**** Error 0x%x returned by CertFindCertificateInStore\n", SEC_E_NO_CREDENTIALS);
            errorText += u"\r\nError creating credentials\n"_s;
            return false;
        }
    }
    credentialsHeld_ = 1;
    return true;
}

bool CAySocket::NegotiateTls(const QString& host, QString& errorText)
{
    if (tlsMode_ == SecurityPlain)
        return true;
    if (!socket_ || socket_->state() != QAbstractSocket::ConnectedState) {
        errorText += QString::asprintf("**** Error %d sending data to server (1)\n", WSAENOTCONN);
        errorText += u"\r\nError performing handshake\n"_s;
        return false;
    }
    // Whatever arrived before the handshake was sent before the server could know the client's
    // encryption: after STARTTLS it can only be injected, so it is dropped unread.
    socket_->skip(socket_->bytesAvailable());

    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // SSL 2.0, SSL 3.0 and TLS 1.0 are broken; every choice negotiates TLS 1.2 or newer.
    Q_UNUSED(protocolChoice_);
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    const QList<QSslCertificate> extra = extraCaCertificates();
    if (!extra.isEmpty())
        configuration.addCaCertificates(extra);
    if (clientCredentials_) {
        configuration.setLocalCertificate(clientCredentials_->certificate);
        configuration.setPrivateKey(clientCredentials_->key);
    }
    socket_->setSslConfiguration(configuration);
    socket_->setPeerVerifyName(host);

    eventFlag_[HandshakeKind] = 0;
    eventError_[HandshakeKind] = 0;
    certificateCheckFailed_ = false;
    untrustedAccepted_ = false;
    handshakeDisconnected_ = false;
    certificateRequestText_.clear();
    nativeSession_ = nullptr;
    watchNewSessions();
    sessionSlot = &nativeSession_;
    socket_->startClientEncryption();
    sessionSlot = nullptr;
    // The server's certificate request can only come with its answer to the hello just sent.
    if (nativeSession_)
        SSL_set_cert_cb(nativeSession_, &CAySocket::certificateRequested, this);

    int waitError = 0;
    if (!waitLoop(HandshakeKind, &waitError, nullptr, !socketWindow_ && onInterfaceThread())) {
        errorText += QString::asprintf("**** Error %d reading data from server\n", waitError);
        errorText += u"\r\nError performing handshake\n"_s;
        socket_->abort();
        return false;
    }
    errorText += certificateRequestText_;
    if (!socket_->isEncrypted()) {
        if (certificateCheckFailed_ && refuseUntrusted_ != 0) {
            errorText = StringTableText(UntrustedServerStringId);
        } else {
            if (handshakeDisconnected_ && eventError_[HandshakeKind] == 0)
                errorText += u"**** Server unexpectedly disconnected\n"_s;
            else
                errorText
                    += hexText("**** Error 0x%x returned by InitializeSecurityContext (2)\n", SEC_E_INTERNAL_ERROR);
            errorText += socket_->errorString() + u'\n';
            errorText += u"\r\nError performing handshake\n"_s;
        }
        socket_->abort();
        return false;
    }
    if (certificateCheckFailed_) {
        // Accepted by the account's choice, but never silently.
        errorText = StringTableText(UntrustedServerStringId);
    }
    contextHeld_ = 1;
    credentialsHeld_ = 1;
    tlsEstablished_ = 1;
    return true;
}

int CAySocket::certificateRequested(ssl_st* ssl, void* socket)
{
    static_cast<CAySocket*>(socket)->offerClientCertificate(ssl);
    // Never ends the handshake here: without a certificate the server decides.
    return 1;
}

void CAySocket::offerClientCertificate(ssl_st* ssl)
{
    // The account's own certificate, set before the handshake, is the one it gets.
    if (SSL_get_certificate(ssl) != nullptr)
        return;
    const STACK_OF(X509_NAME)* issuers = SSL_get_client_CA_list(ssl);
    const QDir store(certificateFolder());
    const QList<StoredCertificate> certificates
        = store.exists() ? readCertificateStore(store) : QList<StoredCertificate>();
    for (const StoredCertificate& stored : certificates) {
        std::vector<X509Pointer> chain;
        for (const QSslCertificate& certificate : stored.chain) {
            X509Pointer native = nativeCertificate(certificate);
            if (!native)
                break;
            chain.push_back(std::move(native));
        }
        if (chain.size() != size_t(stored.chain.size()) || !forClientAuthentication(chain.front().get()) || !issuers
            || !issuedByOneOf(chain, issuers))
            continue;
        if (useCertificate(ssl, chain, stored.key))
            return;
        certificateRequestText_
            += hexText("**** Error 0x%x returned by AcquireCredentialsHandle\n", SEC_E_NO_CREDENTIALS);
    }
    certificateRequestText_ += hexText("Error 0x%x finding cert chain\n", CRYPT_E_NOT_FOUND);
}
