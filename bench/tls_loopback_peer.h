#pragma once
// A TLS peer on loopback for the socket benchmarks: a throw-away certificate made by the openssl
// program, and a server thread that accepts one connection, starts TLS and writes the bytes it
// is given in 1 MiB writes, then waits for the client to close. The client accepts the
// certificate as an untrusted server.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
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
        openssl.start(u"openssl"_s,
                      {u"req"_s, u"-x509"_s, u"-newkey"_s, u"ec"_s,
                       u"-pkeyopt"_s, u"ec_paramgen_curve:prime256v1"_s,
                       u"-nodes"_s, u"-keyout"_s, u"key.pem"_s,
                       u"-out"_s, u"cert.pem"_s, u"-days"_s, u"1"_s,
                       u"-subj"_s, u"/CN=localhost"_s});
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
inline std::unique_ptr<QThread> startTlsPeer(const ServerCertificate& certificate, std::promise<quint16>& port,
                                             std::function<QByteArrayView(qint64 offset)> bytes)
{
    std::unique_ptr<QThread> thread(QThread::create([&certificate, &port, bytes] {
        using namespace Qt::StringLiterals;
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
        configuration.setLocalCertificateChain(
            QSslCertificate::fromPath(certificate.dir.filePath(u"cert.pem"_s)));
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
