#pragma once
// A line-by-line dialogue with a real server over Qt's own sockets (not the code under test), for
// the tests that check the throw-away servers themselves: a reply line, a command and its reply
// line, the data of a multi-line reply; and a TLS configuration trusting only one authority.

#include <QByteArray>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QString>

namespace peers {

class LineTalk {
public:
    explicit LineTalk(QSslSocket& socket) : socket_(socket) {}
    QByteArray Line()
    {
        while (!socket_.canReadLine()) {
            if (!socket_.waitForReadyRead(10000))
                return socket_.readAll();
        }
        return socket_.readLine();
    }
    QByteArray Command(const QByteArray& command)
    {
        socket_.write(command + "\r\n");
        socket_.waitForBytesWritten(10000);
        return Line();
    }
    // The rest of a multi-line reply after its first line, up to and without ".\r\n"; what came
    // before the connection ended when it ended first.
    QByteArray Data(bool* complete)
    {
        QByteArray data;
        *complete = false;
        for (QByteArray line = Line(); !line.isEmpty(); line = Line()) {
            if (line == ".\r\n") {
                *complete = true;
                break;
            }
            data += line;
        }
        return data;
    }

private:
    QSslSocket& socket_;
};

inline QSslConfiguration TrustingOnly(const QString& caFile)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setCaCertificates(QSslCertificate::fromPath(caFile));
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return configuration;
}

}  // namespace peers
