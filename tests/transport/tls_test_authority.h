#pragma once
// A throw-away certificate authority for the TLS socket tests, made by the openssl program the first
// time a test asks for it (each test runs in a process of its own, and most need no TLS): a server
// certificate for localhost and 127.0.0.1, a rogue one of the same names signed by nobody trusted,
// another authority, and a personal certificate store of client certificates. The socket trusts the
// authority through its test-only extra trust list once the certificates are made. A test program
// registers TlsCertificatesEnvironment once; it puts the socket's settings back at the end.

#include "transport/ay_socket.h"

#include "support/test_certificates.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <utility>

using namespace Qt::StringLiterals;

namespace tlstest {

// The certificates of one test program run.
struct Certificates {
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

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

inline QStringList ecKey()
{
    return {u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s, u"ec_paramgen_curve:prime256v1"_s, u"-nodes"_s};
}

// A key and a certificate request for subject, signed by the test authority with the extensions.
inline bool issue(const QString& dir, const QString& name, const QString& subject, const QByteArray& extensions)
{
    const QString ext = name + u".ext"_s;
    if (!writeText(QDir(dir).filePath(ext), extensions))
        return false;
    return runOpenssl(
               QStringList{u"req"_s} + ecKey()
                   + QStringList{u"-keyout"_s, name + u".key"_s, u"-out"_s, name + u".csr"_s, u"-subj"_s, subject},
               dir)
           && runOpenssl(
               {u"x509"_s, u"-req"_s, u"-in"_s, name + u".csr"_s, u"-CA"_s, u"ca.pem"_s, u"-CAkey"_s, u"ca.key"_s,
                u"-CAcreateserial"_s, u"-days"_s, u"2"_s, u"-out"_s, name + u".pem"_s, u"-extfile"_s, ext},
               dir);
}

// Makes the certificates into made's folder and points the socket at them; a failure is the
// calling test's.
inline void MakeCertificates(Certificates& made, bool* ok)
{
    {
        const QString dir = made.dir.path();
        ASSERT_TRUE(runOpenssl(
            QStringList{u"req"_s, u"-x509"_s} + ecKey()
                + QStringList{u"-keyout"_s, u"ca.key"_s, u"-out"_s, u"ca.pem"_s, u"-days"_s, u"2"_s, u"-subj"_s,
                              u"/CN=Throw-away test authority"_s, u"-addext"_s, u"basicConstraints=critical,CA:TRUE"_s,
                              u"-addext"_s, u"keyUsage=critical,keyCertSign,cRLSign"_s},
            dir));
        ASSERT_TRUE(issue(
            dir, u"server"_s, u"/CN=localhost"_s,
            "basicConstraints=CA:FALSE\nsubjectAltName=DNS:localhost,IP:127.0.0.1\nextendedKeyUsage=serverAuth\n"));
        // Same names, but signed by nobody the client trusts.
        ASSERT_TRUE(runOpenssl(
            QStringList{u"req"_s, u"-x509"_s} + ecKey()
                + QStringList{u"-keyout"_s, u"rogue.key"_s, u"-out"_s, u"rogue.pem"_s, u"-days"_s, u"2"_s, u"-subj"_s,
                              u"/CN=localhost"_s, u"-addext"_s, u"subjectAltName=DNS:localhost,IP:127.0.0.1"_s},
            dir));
        // An authority nobody in the store has a certificate from.
        ASSERT_TRUE(runOpenssl(QStringList{u"req"_s, u"-x509"_s} + ecKey()
                                   + QStringList{u"-keyout"_s, u"other-ca.key"_s, u"-out"_s, u"other-ca.pem"_s,
                                                 u"-days"_s, u"2"_s, u"-subj"_s, u"/CN=Another test authority"_s,
                                                 u"-addext"_s, u"basicConstraints=critical,CA:TRUE"_s},
                               dir));
        const QByteArray clientExtensions = "basicConstraints=CA:FALSE\nextendedKeyUsage=clientAuth\n";
        ASSERT_TRUE(issue(dir, u"junior"_s, u"/CN=Taro Yamada Jr"_s, clientExtensions));
        ASSERT_TRUE(issue(dir, u"taro"_s, u"/CN=Taro Yamada"_s, clientExtensions));
        // The personal certificate store: certificate and key in one file each. The longer name
        // sorts first, so a "subject contains" match would take it. Before both, a certificate
        // of the same authority that is meant for servers only.
        QDir(dir).mkdir(u"store"_s);
        for (const auto& [name, file] : {std::pair{"server", "0-server.pem"}, std::pair{"junior", "1-junior.pem"},
                                         std::pair{"taro", "2-taro.pem"}}) {
            QFile cert(QDir(dir).filePath(QString::fromLatin1(name) + u".pem"_s));
            QFile key(QDir(dir).filePath(QString::fromLatin1(name) + u".key"_s));
            ASSERT_TRUE(cert.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly));
            ASSERT_TRUE(
                writeText(QDir(dir).filePath(u"store/"_s + QString::fromLatin1(file)), cert.readAll() + key.readAll()));
        }
        ASSERT_EQ(CAySocket::SetAdditionalCaCertificatesFile(made.path("ca.pem")), 1);
        CAySocket::SetClientCertificateFolder(made.path("store"));
    }
    *ok = true;
}

// The certificates of this run, made on first use; null when making them failed.
class LazyCertificates {
public:
    Certificates* get()
    {
        const std::lock_guard lock(mutex_);
        if (!tried_) {
            tried_ = true;
            made_ = std::make_unique<Certificates>();
            MakeCertificates(*made_, &ok_);
        }
        return ok_ ? made_.get() : nullptr;
    }
    Certificates* operator->() { return get(); }
    void Reset()
    {
        const std::lock_guard lock(mutex_);
        if (made_) {
            CAySocket::SetAdditionalCaCertificatesFile(QString());
            CAySocket::SetClientCertificateFolder(QString());
        }
        made_.reset();
        tried_ = ok_ = false;
    }

private:
    std::mutex mutex_;
    bool tried_ = false;
    bool ok_ = false;
    std::unique_ptr<Certificates> made_;
};

inline LazyCertificates certificates;

class TlsCertificatesEnvironment : public ::testing::Environment {
public:
    void TearDown() override { certificates.Reset(); }
};

inline QString serverPem()
{
    return certificates->path("server.pem");
}
inline QString serverKey()
{
    return certificates->path("server.key");
}

inline bool connectTo(CAySocket& socket, quint16 port)
{
    int error = 0;
    return socket.Create() && socket.ConnectWait(u"127.0.0.1"_s, port, &error, nullptr);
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
