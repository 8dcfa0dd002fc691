// Receiving a large message over the TLS socket on loopback: 100 MiB from a TLS server thread,
// read through CAySocket::Receive in the POP3 client's 16 KiB + 1 buffer. The server's certificate
// is a throw-away one made by the openssl program; the client accepts it as an untrusted server.
#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "foundation/scope_guards.h"
#include "transport/ay_socket.h"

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
#include <future>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 TransferBytes = 100LL * 1024 * 1024;
constexpr int ReceiveBufferBytes = 16 * 1024 + 1;

QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "transport_socket_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

struct ServerCertificate {
    QTemporaryDir dir;
    bool ok = false;
    ServerCertificate()
    {
        QProcess openssl;
        openssl.setWorkingDirectory(dir.path());
        openssl.start(u"openssl"_s,
                      {u"req"_s, u"-x509"_s, u"-newkey"_s, u"ec"_s,
                       u"-pkeyopt"_s, u"ec_paramgen_curve:prime256v1"_s, u"-nodes"_s,
                       u"-keyout"_s, u"key.pem"_s, u"-out"_s, u"cert.pem"_s,
                       u"-days"_s, u"1"_s, u"-subj"_s, u"/CN=localhost"_s});
        ok = openssl.waitForFinished(30000) && openssl.exitCode() == 0;
    }
};

class DescriptorServer : public QTcpServer {
public:
    qintptr descriptor = -1;

protected:
    void incomingConnection(qintptr handle) override { descriptor = handle; }
};

// Accepts one connection, starts TLS and writes the bytes in 1 MiB writes.
std::unique_ptr<QThread> startServer(const ServerCertificate& certificate, std::promise<quint16>& port)
{
    std::unique_ptr<QThread> thread(QThread::create([&certificate, &port] {
        DescriptorServer server;
        if (!server.listen(QHostAddress::LocalHost, 0)) {
            port.set_value(0);
            return;
        }
        port.set_value(server.serverPort());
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
        const QByteArray chunk(1024 * 1024, 'x');
        for (qint64 sent = 0; sent < TransferBytes; sent += chunk.size()) {
            socket.write(chunk);
            while (socket.encryptedBytesToWrite() + socket.bytesToWrite() > 4 * chunk.size())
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

void BM_ReceiveOverTls(benchmark::State& state)
{
    application();
    static ServerCertificate certificate;
    if (!certificate.ok) {
        state.SkipWithError("openssl could not make a certificate");
        return;
    }
    EnableWaitingTime2 = 1;
    ComWaitingMs2 = int(state.range(1));
    RetrySocketRcv = 1;
    WorkerThreadSwitch = int(state.range(0));
    CommunicatingFlag = 1;
    std::vector<char> buffer(ReceiveBufferBytes);
    for (auto _ : state) {
        state.PauseTiming();
        std::promise<quint16> portPromise;
        std::future<quint16> portFuture = portPromise.get_future();
        std::unique_ptr<QThread> server = startServer(certificate, portPromise);
        const quint16 port = portFuture.get();
        CAySocket socket(1, 0, 0, 0);
        QString errorText;
        int error = 0;
        if (!socket.Create() || !socket.ConnectWait(u"127.0.0.1"_s, port, &error, nullptr) ||
            !socket.NegotiateTls(u"localhost"_s, errorText)) {
            state.SkipWithError("could not connect");
            server->wait();
            return;
        }
        state.ResumeTiming();
        qint64 received = 0;
        for (;;) {
            const int n = socket.Receive(buffer.data(), ReceiveBufferBytes, &error, 0, nullptr);
            if (n <= 0)
                break;
            received += n;
        }
        state.PauseTiming();
        server->wait();
        if (received != TransferBytes)
            state.SkipWithError("short transfer");
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * TransferBytes);
}

// Arguments: the worker-thread switch (1 threaded form with its socket window, 0 inline form) and
// the wait timer period in ms.
BENCHMARK(BM_ReceiveOverTls)->Args({1, 500})->Args({0, 500})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
