// The blocking socket with TLS against openssl's own TLS server on 127.0.0.1, which asks for a
// client certificate, with a throw-away certificate authority; certificate checks stay on
// throughout.
#include "transport/ay_socket.h"

#include "socket_test_server.h"
#include "support/child_process.h"
#include "support/loopback_ports.h"
#include "tls_test_authority.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using namespace tlstest;
using sockettest::SocketSettingsScope;

const auto* const environment = ::testing::AddGlobalTestEnvironment(new TlsCertificatesEnvironment);

// ---- Client certificates on the server's request ----

// An openssl s_server on 127.0.0.1 for one connection, answering an HTTP request with a page.
class OpensslServer {
public:
    explicit OpensslServer(const QStringList& options)
    {
        port_ = peers::PickFreeLoopbackPort();
        outputFile_ = folder_.filePath(u"s_server.out"_s);
        process_.Start(u"openssl"_s,
                       QStringList{u"s_server"_s, u"-accept"_s, u"127.0.0.1:%1"_s.arg(port_), u"-cert"_s, serverPem(),
                                   u"-key"_s, serverKey(), u"-naccept"_s, u"1"_s, u"-www"_s}
                           + options,
                       {.outputFile = outputFile_, .errorFile = outputFile_});
        // Listening once it says so; a probing connection would use up its one connection.
        QElapsedTimer clock;
        clock.start();
        while (!printed().contains("ACCEPT") && clock.elapsed() < 10000 && process_.Running())
            QThread::msleep(20);
    }
    ~OpensslServer() { process_.Stop(5000); }
    quint16 Port() const { return port_; }
    bool Listening() const { return printed().contains("ACCEPT"); }
    // What it printed until it ended (after its one connection).
    QByteArray Output()
    {
        process_.WaitForExit(5000);
        return printed();
    }

private:
    QByteArray printed() const
    {
        QFile file(outputFile_);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir folder_;
    QString outputFile_;
    peers::ChildProcess process_;
    quint16 port_ = 0;
};

struct RequestCase {
    const char* name;
    const char* verify;     // "-Verify" (a certificate is required) or "-verify"
    const char* authority;  // the server's acceptable issuers
    QStringList options;
    bool handshake;       // NegotiateTls succeeds
    bool answered;        // the request after it is answered
    QByteArray seen;      // the subject the server verified; empty: it got no certificate
    bool noneFoundNoted;  // the error text says that no certificate was found
};

// The certificates are made before the test's server and client start.
class AySocketTlsCertificateRequest : public ::testing::TestWithParam<RequestCase> {
protected:
    void SetUp() override { ASSERT_NE(certificates.get(), nullptr); }
};

// The server asks for a client certificate and names the authorities it accepts: the first
// certificate of the store meant for client authentication and issued by one of them goes.
// Without one the handshake goes on without a certificate, and a server that requires one ends
// the connection: in the handshake (TLS 1.2), or right after it (TLS 1.3), never a hang.
TEST_P(AySocketTlsCertificateRequest, OffersTheCertificateOfAnAcceptedIssuer)
{
    SocketSettingsScope settings(0);
    const RequestCase& c = GetParam();
    OpensslServer server(
        QStringList{QString::fromLatin1(c.verify), u"1"_s, u"-CAfile"_s, certificates->path(c.authority)} + c.options);
    ASSERT_TRUE(server.Listening());
    auto socket = std::make_unique<CAySocket>(1, 0, 1, 0);
    QString errorText;
    ASSERT_TRUE(socket->CreateTlsCredentials(QString(), errorText));
    ASSERT_TRUE(connectTo(*socket, server.Port()));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(socket->NegotiateTls(u"localhost"_s, errorText), c.handshake) << errorText.toStdString();
    EXPECT_EQ(errorText.contains(u"Error 0x80092004 finding cert chain\n"_s), c.noneFoundNoted)
        << errorText.toStdString();
    if (c.handshake) {
        int error = 0;
        const QByteArray request = "GET / HTTP/1.0\r\n\r\n";
        socket->Send(request.constData(), int(request.size()), &error, 0, nullptr);
        EXPECT_EQ(receiveLine(*socket).startsWith("HTTP/1.0 200"), c.answered);
    } else {
        EXPECT_TRUE(errorText.endsWith(u"\r\nError performing handshake\n"_s)) << errorText.toStdString();
    }
    EXPECT_LT(clock.elapsed(), 5000);
    socket.reset();  // the server ends with the connection
    const QByteArray output = server.Output();
    if (c.seen.isEmpty())
        EXPECT_FALSE(output.contains("depth=0")) << output.toStdString();
    else
        EXPECT_TRUE(output.contains("depth=0 CN = " + c.seen)) << output.toStdString();
}

const QStringList tls12{u"-tls1_2"_s};

INSTANTIATE_TEST_SUITE_P(
    Servers, AySocketTlsCertificateRequest,
    ::testing::Values(
        // The server-only certificate sorts first but is passed over.
        RequestCase{"AcceptedIssuerTls13", "-Verify", "ca.pem", {}, true, true, "Taro Yamada Jr", false},
        RequestCase{"AcceptedIssuerTls12", "-Verify", "ca.pem", tls12, true, true, "Taro Yamada Jr", false},
        RequestCase{"NoneOfAnAcceptedIssuerTls12", "-Verify", "other-ca.pem", tls12, false, false, "", true},
        // TLS 1.3 ends the client's handshake before the server has seen the certificate.
        RequestCase{"NoneOfAnAcceptedIssuerTls13", "-Verify", "other-ca.pem", {}, true, false, "", true},
        // A server that only asks lets the client on without one.
        RequestCase{"NoneOfAnAcceptedIssuerOptional", "-verify", "other-ca.pem", {}, true, true, "", true},
        // A server that names no authority is sent nothing.
        RequestCase{"NoIssuerNamed", "-verify", "ca.pem", {u"-no_ca_names"_s}, true, true, "", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
