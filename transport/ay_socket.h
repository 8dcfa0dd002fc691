#pragma once
// CAySocket: the blocking socket with optional TLS that the POP3, SMTP, IMAP4 and NNTP clients
// use. It stands on a QSslSocket (OpenSSL) that belongs to the thread that created it. The
// socket's events only record flags; every blocking call starts the operation and, when it would
// block, waits in a loop that pumps the thread's events until the matching flag is set, the user
// stops the session (CommunicatingFlag cleared: error 4) or the caller's cancel word is set
// (error 9). A wake-up timer makes the loop look at the stop and cancel words at least once per
// ComWaitingMs2 milliseconds even when the peer is silent.
//
// TLS: mode 0 plain, 1 TLS from the connect on, 2 TLS after the protocol's STARTTLS command. Every
// protocol choice negotiates TLS 1.2 or newer. The server certificate is checked against the
// system's trust store and the host name given to NegotiateTls; a failed check ends the handshake
// unless the account accepts untrusted servers (refuseUntrusted 0), and even then it is noted
// (UntrustedServerAccepted, and message 59953 in the error text).

#include "transport/connection_security.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <sys/socket.h>  // MSG_PEEK for the receive calls; SOL_SOCKET, SO_RCVBUF for SetOption

class QSslSocket;
struct ssl_st;
class QTimer;
class CSendProgress;
class CNewsProgress;

// Result codes handed back through the error argument besides the socket errors below.
constexpr int SocketErrorStopped = 4;    // CommunicatingFlag was cleared
constexpr int SocketErrorCancelled = 9;  // the caller's cancel word was set

// The socket error numbers the callers log and compare with.
constexpr int WSAEINTR = 10004;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAENETDOWN = 10050;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSAHOST_NOT_FOUND = 11001;

// A socket error as the system reports it ("Connection refused"); a number of none of the errors
// above, in decimal.
QString SocketErrorText(int error);

// Security failures reported by the handshake.
constexpr unsigned SEC_E_INTERNAL_ERROR = 0x80090304;
constexpr unsigned SEC_E_NO_CREDENTIALS = 0x8009030E;
constexpr unsigned SEC_E_WRONG_PRINCIPAL = 0x80090322;
// No certificate of the user's is issued by an authority the server accepts.
constexpr unsigned CRYPT_E_NOT_FOUND = 0x80092004;

// Kinds of WaitSocketEvent.
enum SocketEventKind { SocketEventConnect = 1, SocketEventSend = 2, SocketEventReceive = 3, SocketEventAccept = 4 };

// The wait loop's timer on the socket window.
constexpr int SocketWaitTimerId = 18;

// The hidden object that gives a worker thread's socket its own wait timer (timer 18). Made by the
// socket in threaded mode only.
class CMySockWnd {
public:
    CMySockWnd();
    ~CMySockWnd();
    CMySockWnd(const CMySockWnd&) = delete;
    CMySockWnd& operator=(const CMySockWnd&) = delete;

    QString Caption() const
    {
        using namespace Qt::StringLiterals;
        return u"My Socket Wnd"_s;
    }
    void SetTimer(int milliseconds);
    void KillTimer();
    bool TimerRunning() const;

private:
    std::unique_ptr<QTimer> timer_;
};

class CAySocket {
public:
    CAySocket(int tlsMode, int protocolChoice, int refuseUntrusted, int useClientCertificate);
    virtual ~CAySocket();
    CAySocket(const CAySocket&) = delete;
    CAySocket& operator=(const CAySocket&) = delete;

    // Makes the stream socket (callers hold SocketCreateLock). False when it exists already.
    bool Create();

    // The event call-backs: each records its error and sets its flag, nothing else.
    virtual void OnReceive(int error);
    virtual void OnClose(int error);
    virtual void OnSend(int error);
    virtual void OnAccept(int error);
    virtual void OnConnect(int error);

    // setsockopt on the connected socket; 0, or -1 when the option cannot be applied.
    int SetOption(int name, const void* value, int length, int level);
    int SetReceiveBuffer(int bytes);

    // Waits for the event of kind (SocketEventKind). True with *error = the event's error; false
    // with *error = the pump's failure, SocketErrorStopped or SocketErrorCancelled.
    bool WaitSocketEvent(int kind, int* error, int* cancel);

    bool ConnectWait(const QString& host, int port, int* error, int* cancel);

    // One transfer each: the count (0 on a receive is the peer's orderly close), or -1 with *error.
    int RawSend(const char* buf, int len, int* error, int flags, int* cancel);
    int RawReceive(char* buf, int len, int* error, int flags, int* cancel);
    // The same through TLS once it is established. Never more than len bytes; every byte of the
    // stream is handed out once and in order.
    int Send(const char* buf, int len, int* error, int flags, int* cancel);
    int Receive(char* buf, int len, int* error, int flags, int* cancel);

    // Sends all of buf in pieces of at most 1,460 bytes, reporting the bytes done after each piece.
    // The bytes sent, or -1.
    int SendAll(const char* buf, int len, int flags, CSendProgress* progress, int* cancel);
    int SendAll(const char* buf, int len, int flags, CNewsProgress* progress, int* cancel);

    // Reads a protocol line's worth of data (see the .cpp); the bytes received or -1.
    int ReceiveLine(char* buf, int len, int* error, int flags, int* cancel);

    // TLS set-up. Both return true at once in mode 0. On failure the error text gets the reason.
    // When the server asks for a client certificate during the handshake and the account named
    // none, the first certificate of the store that is meant for client authentication and issued
    // by an authority in the server's list of acceptable issuers is offered; without one the
    // handshake goes on without a certificate (the server decides), and the error text notes it.
    bool CreateTlsCredentials(const QString& certificateName, QString& errorText);
    bool NegotiateTls(const QString& host, QString& errorText);

    int TlsMode() const { return tlsMode_; }
    bool TlsEstablished() const { return tlsEstablished_ != 0; }
    // The handshake went on past a failed certificate check because the account accepts
    // untrusted servers.
    bool UntrustedServerAccepted() const { return untrustedAccepted_; }
    bool HasSocketWindow() const { return socketWindow_ != nullptr; }
    // The wait timer is running (it runs only inside a wait).
    bool WaitTimerRunning() const;

    // The certificate folder standing in for the user's personal certificate store: PEM files that
    // each hold a client certificate and its private key. Empty restores the default
    // ($XDG_CONFIG_HOME/korvi/certificates).
    static void SetClientCertificateFolder(const QString& folder);
    // Tests make a throw-away certificate authority and trust it through this, on top of the
    // system's store; the program never calls it. Returns the number of certificates read.
    static int SetAdditionalCaCertificatesFile(const QString& pemPath);

private:
    enum { PairCount = 6 };  // connect, send, receive, accept, and the handshake's own
    static constexpr int HandshakeKind = 5;

    bool waitLoop(int kind, int* error, int* cancel, bool interfacePump);
    bool flagSet(int kind) const;
    int flushWrites(int* error, int* cancel);
    int sendPieces(const char* buf, int len, int flags, int* cancel, void (*report)(void*, int), void* reporter);
    void connectSignals();

    int tlsMode_;
    int protocolChoice_;
    int eventFlag_[PairCount + 1] = {};
    int eventError_[PairCount + 1] = {};
    std::unique_ptr<CMySockWnd> socketWindow_;
    int refuseUntrusted_;
    int useClientCertificate_;
    int credentialsHeld_ = 0;
    int contextHeld_ = 0;
    int tlsEstablished_ = 0;
    bool untrustedAccepted_ = false;
    bool certificateCheckFailed_ = false;
    bool handshakeDisconnected_ = false;
    int brokenError_ = 0;  // the error that broke the connection, 0 after an orderly close
    struct ClientCredentials;
    std::unique_ptr<ClientCredentials> clientCredentials_;
    // The OpenSSL session of the handshake, and what the server's certificate request left for
    // the error text.
    ssl_st* nativeSession_ = nullptr;
    QString certificateRequestText_;
    static int certificateRequested(ssl_st* ssl, void* socket);
    void offerClientCertificate(ssl_st* ssl);
    struct PendingOption {
        int level;
        int name;
        QByteArray value;
    };
    QList<PendingOption> pendingOptions_;
    void applyPendingOptions();
    void acknowledgeAtOnce();
    std::unique_ptr<QTimer> inlineTimer_;
    // The deadline of the reply being read (SocketReplyDeadline), in ns of the monotonic clock;
    // -1: none. Once it has passed, every wait ends with WSAETIMEDOUT.
    friend class SocketReplyDeadline;
    qint64 replyDeadlineNs_ = -1;
    bool replyDeadlinePassed() const;
    std::unique_ptr<QTimer> deadlineTimer_;  // wakes a timed wait at the deadline
    std::unique_ptr<QSslSocket> socket_;
};

// One deadline for a whole reply, however many reads it takes: a peer that keeps a reply going
// a byte at a time must not hold the caller for ever, so the time runs from the reply's start and
// is not restarted by each read. While it lives, every wait of the socket ends with WSAETIMEDOUT
// once milliseconds have passed. An enclosing reply's deadline also bounds this one and comes
// back on destruction. Every protocol client reads its replies under one.
class SocketReplyDeadline {
public:
    SocketReplyDeadline(CAySocket& socket, int milliseconds);
    ~SocketReplyDeadline();
    SocketReplyDeadline(const SocketReplyDeadline&) = delete;
    SocketReplyDeadline& operator=(const SocketReplyDeadline&) = delete;
    // A new deadline from now: for bulk data, which may take long as a whole, once the caller
    // has seen enough of it arrive.
    void Renew();

private:
    CAySocket& socket_;
    int milliseconds_;
    qint64 previous_;
};
