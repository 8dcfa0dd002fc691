#pragma once
// A throw-away certificate authority for the TLS socket tests, made by the openssl program when
// the test program starts: a server certificate for localhost and 127.0.0.1, a rogue one of the
// same names signed by nobody trusted, another authority, and a personal certificate store of
// client certificates. The socket trusts the authority through its test-only extra trust list.
// A test program registers TlsCertificatesEnvironment once.

#include "transport/ay_socket.h"

#include "support/test_certificates.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <utility>

namespace tlstest {

// The certificates of one test program run.
struct Certificates {
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

inline Certificates* certificates = nullptr;

inline bool runOpenssl(const QStringList& arguments, const QString& workingDir)
{
    QString error;
    if (!peers::RunOpenssl(arguments, workingDir, &error)) {
        ADD_FAILURE() << error.toStdString();
        return false;
    }
    return true;
}

inline bool writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

inline QStringList ecKey() { return {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")}; }

// A key and a certificate request for subject, signed by the test authority with the extensions.
inline bool issue(const QString& dir, const QString& name, const QString& subject, const QByteArray& extensions)
{
    const QString ext = name + QStringLiteral(".ext");
    if (!writeText(QDir(dir).filePath(ext), extensions))
        return false;
    return runOpenssl(QStringList{QStringLiteral("req")} + ecKey() +
                          QStringList{QStringLiteral("-keyout"), name + QStringLiteral(".key"), QStringLiteral("-out"),
                                      name + QStringLiteral(".csr"), QStringLiteral("-subj"), subject},
                      dir) &&
           runOpenssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), name + QStringLiteral(".csr"),
                       QStringLiteral("-CA"), QStringLiteral("ca.pem"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                       QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), QStringLiteral("2"),
                       QStringLiteral("-out"), name + QStringLiteral(".pem"), QStringLiteral("-extfile"), ext},
                      dir);
}

class TlsCertificatesEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        certificates = new Certificates;
        const QString dir = certificates->dir.path();
        ASSERT_TRUE(runOpenssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey() +
                                   QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                                               QStringLiteral("ca.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                                               QStringLiteral("-subj"), QStringLiteral("/CN=Throw-away test authority"),
                                               QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                               QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
                               dir));
        ASSERT_TRUE(issue(dir, QStringLiteral("server"), QStringLiteral("/CN=localhost"),
                          "basicConstraints=CA:FALSE\nsubjectAltName=DNS:localhost,IP:127.0.0.1\nextendedKeyUsage=serverAuth\n"));
        // Same names, but signed by nobody the client trusts.
        ASSERT_TRUE(runOpenssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey() +
                                   QStringList{QStringLiteral("-keyout"), QStringLiteral("rogue.key"), QStringLiteral("-out"),
                                               QStringLiteral("rogue.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                                               QStringLiteral("-subj"), QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                                               QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1")},
                               dir));
        // An authority nobody in the store has a certificate from.
        ASSERT_TRUE(runOpenssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey() +
                                   QStringList{QStringLiteral("-keyout"), QStringLiteral("other-ca.key"), QStringLiteral("-out"),
                                               QStringLiteral("other-ca.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                                               QStringLiteral("-subj"), QStringLiteral("/CN=Another test authority"),
                                               QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE")},
                               dir));
        const QByteArray clientExtensions = "basicConstraints=CA:FALSE\nextendedKeyUsage=clientAuth\n";
        ASSERT_TRUE(issue(dir, QStringLiteral("junior"), QStringLiteral("/CN=Taro Yamada Jr"), clientExtensions));
        ASSERT_TRUE(issue(dir, QStringLiteral("taro"), QStringLiteral("/CN=Taro Yamada"), clientExtensions));
        // The personal certificate store: certificate and key in one file each. The longer name
        // sorts first, so a "subject contains" match would take it. Before both, a certificate
        // of the same authority that is meant for servers only.
        QDir(dir).mkdir(QStringLiteral("store"));
        for (const auto& [name, file] : {std::pair{"server", "0-server.pem"}, std::pair{"junior", "1-junior.pem"},
                                         std::pair{"taro", "2-taro.pem"}}) {
            QFile cert(QDir(dir).filePath(QString::fromLatin1(name) + QStringLiteral(".pem")));
            QFile key(QDir(dir).filePath(QString::fromLatin1(name) + QStringLiteral(".key")));
            ASSERT_TRUE(cert.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly));
            ASSERT_TRUE(writeText(QDir(dir).filePath(QStringLiteral("store/") + QString::fromLatin1(file)),
                                  cert.readAll() + key.readAll()));
        }
        ASSERT_EQ(CAySocket::SetAdditionalCaCertificatesFile(certificates->path("ca.pem")), 1);
        CAySocket::SetClientCertificateFolder(certificates->path("store"));
    }
    void TearDown() override
    {
        CAySocket::SetAdditionalCaCertificatesFile(QString());
        CAySocket::SetClientCertificateFolder(QString());
        delete certificates;
        certificates = nullptr;
    }
};

inline QString serverPem() { return certificates->path("server.pem"); }
inline QString serverKey() { return certificates->path("server.key"); }

inline bool connectTo(CAySocket& socket, quint16 port)
{
    int error = 0;
    return socket.Create() && socket.ConnectWait(QStringLiteral("127.0.0.1"), port, &error, nullptr);
}

inline QByteArray receiveLine(CAySocket& socket)
{
    char line[2048];
    int error = 0;
    const int n = socket.ReceiveLine(line, sizeof line, &error, 0, nullptr);
    return n > 0 ? QByteArray(line, n) : QByteArray();
}

inline void sendText(CAySocket& socket, const QByteArray& text)
{
    int error = 0;
    EXPECT_EQ(socket.Send(text.constData(), int(text.size()), &error, 0, nullptr), text.size()) << error;
}

}  // namespace tlstest
