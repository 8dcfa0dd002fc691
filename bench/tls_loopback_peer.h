#pragma once
// A TLS peer on loopback for the socket benchmarks: a throw-away certificate made by the openssl
// program, a server thread that accepts one connection, starts TLS, writes the blocks it is given
// and closes, and the client's socket connected to it (accepting the certificate as an untrusted
// server).

#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "foundation/scope_guards.h"
#include "transport/ay_socket.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <functional>
#include <future>
#include <memory>

struct ServerCertificate {
    QTemporaryDir dir;
    bool ok = false;
    ServerCertificate()
    {
        using namespace Qt::StringLiterals;
        QProcess openssl;
        openssl.setWorkingDirectory(dir.path());
        openssl.start(u"openssl"_s, {u"req"_s, u"-x509"_s, u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s,
                                     u"ec_paramgen_curve:prime256v1"_s, u"-nodes"_s, u"-keyout"_s, u"key.pem"_s,
                                     u"-out"_s, u"cert.pem"_s, u"-days"_s, u"1"_s, u"-subj"_s, u"/CN=localhost"_s});
        ok = openssl.waitForFinished(30000) && openssl.exitCode() == 0;
    }
};

class DescriptorServer : public QTcpServer {
public:
    qintptr descriptor = -1;

protected:
    void incomingConnection(qintptr handle) override { descriptor = handle; }
};

// Sends bytes(offset) (an empty block ends the stream) to the one client; port gets the
// listening port (0 when none).
inline std::unique_ptr<QThread> startTlsPeer(const ServerCertificate& certificate,
                                             std::shared_ptr<std::promise<quint16>> port,
                                             std::function<QByteArrayView(qint64 offset)> bytes)
{
    std::unique_ptr<QThread> thread(QThread::create([&certificate, port, bytes] {
        using namespace Qt::StringLiterals;
        DescriptorServer server;
        if (!server.listen(QHostAddress::LocalHost, 0)) {
            port->set_value(0);
            return;
        }
        port->set_value(server.serverPort());
        if (!server.waitForNewConnection(10000))
            return;
        QSslSocket socket;
        socket.setSocketDescriptor(server.descriptor);
        QFile keyFile(certificate.dir.filePath(u"key.pem"_s));
        keyFile.open(QIODevice::ReadOnly);
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificateChain(QSslCertificate::fromPath(certificate.dir.filePath(u"cert.pem"_s)));
        configuration.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Ec));
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        socket.setSslConfiguration(configuration);
        socket.startServerEncryption();
        if (!socket.waitForEncrypted(10000))
            return;
        constexpr qint64 window = 4 * 1024 * 1024;
        qint64 sent = 0;
        for (QByteArrayView block = bytes(sent); !block.isEmpty(); block = bytes(sent)) {
            socket.write(block.data(), block.size());
            sent += block.size();
            while (socket.encryptedBytesToWrite() + socket.bytesToWrite() > window)
                socket.waitForBytesWritten(5000);
        }
        while (socket.bytesToWrite() > 0 || socket.encryptedBytesToWrite() > 0)
            if (!socket.waitForBytesWritten(5000))
                break;
        socket.disconnectFromHost();
        if (socket.state() != QAbstractSocket::UnconnectedState)
            socket.waitForDisconnected(5000);
    }));
    thread->start();
    return thread;
}

// What a benchmark over the peer needs before its first session: the application object, the
// certificate, and the socket's words as the benchmark's two arguments give them (the
// worker-thread switch, 1 threaded form with its socket window, 0 inline form, and the wait
// timer period in ms). Null, with the benchmark skipped, without a certificate.
inline const ServerCertificate* prepareTlsBenchmark(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "transport_tls_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    static ServerCertificate certificate;
    if (!certificate.ok) {
        state.SkipWithError("openssl could not make a certificate");
        return nullptr;
    }
    EnableWaitingTime2 = 1;
    ComWaitingMs2 = int(state.range(1));
    RetrySocketRcv = 1;
    WorkerThreadSwitch = int(state.range(0));
    CommunicatingFlag = 1;
    return &certificate;
}

// One connection to a new peer that sends bytes: the peer's thread (wait for it once done) and
// the client's socket with TLS started (null when it could not connect).
struct TlsLoopbackSession {
    std::unique_ptr<QThread> peer;
    std::unique_ptr<CAySocket> socket;
};

inline TlsLoopbackSession openTlsLoopbackSession(const ServerCertificate& certificate,
                                                 std::function<QByteArrayView(qint64 offset)> bytes)
{
    using namespace Qt::StringLiterals;
    auto port = std::make_shared<std::promise<quint16>>();
    std::future<quint16> portKnown = port->get_future();
    TlsLoopbackSession session;
    session.peer = startTlsPeer(certificate, port, std::move(bytes));
    auto socket = std::make_unique<CAySocket>(1, 0, 0, 0);
    QString errorText;
    int error = 0;
    if (socket->Create() && socket->ConnectWait(u"127.0.0.1"_s, portKnown.get(), &error, nullptr)
        && socket->NegotiateTls(u"localhost"_s, errorText))
        session.socket = std::move(socket);
    return session;
}
