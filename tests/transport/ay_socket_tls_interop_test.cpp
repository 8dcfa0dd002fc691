// The blocking socket with TLS against TLS servers on 127.0.0.1, with a throw-away certificate
// authority and certificates made by the openssl program at test time. The socket trusts that
// authority through its test-only extra trust list; certificate checks stay on throughout.
#include "transport/ay_socket.h"

#include "resources/string_table.h"
#include "socket_test_server.h"
#include "support/child_process.h"
#include "support/loopback_ports.h"
#include "support/test_certificates.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

using sockettest::ReadLine;
using sockettest::RunClient;
using sockettest::ScriptedServer;
using sockettest::SocketSettingsScope;
using sockettest::StartServerTls;
using sockettest::WriteAll;

constexpr int UntrustedServerMessage = 59953;

// The certificates of one test program run.
struct Certificates {
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

Certificates* certificates = nullptr;

bool runOpenssl(const QStringList& arguments, const QString& workingDir)
{
    QString error;
    if (!peers::RunOpenssl(arguments, workingDir, &error)) {
        ADD_FAILURE() << error.toStdString();
        return false;
    }
    return true;
}

bool writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

QStringList ecKey() { return {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")}; }

// A key and a certificate request for subject, signed by the test authority with the extensions.
bool issue(const QString& dir, const QString& name, const QString& subject, const QByteArray& extensions)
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

const auto* const environment = ::testing::AddGlobalTestEnvironment(new TlsCertificatesEnvironment);

QString serverPem() { return certificates->path("server.pem"); }
QString serverKey() { return certificates->path("server.key"); }

bool connectTo(CAySocket& socket, quint16 port)
{
    int error = 0;
    return socket.Create() && socket.ConnectWait(QStringLiteral("127.0.0.1"), port, &error, nullptr);
}

QByteArray receiveLine(CAySocket& socket)
{
    char line[2048];
    int error = 0;
    const int n = socket.ReceiveLine(line, sizeof line, &error, 0, nullptr);
    return n > 0 ? QByteArray(line, n) : QByteArray();
}

void sendText(CAySocket& socket, const QByteArray& text)
{
    int error = 0;
    EXPECT_EQ(socket.Send(text.constData(), int(text.size()), &error, 0, nullptr), text.size()) << error;
}

// ---- Sessions that succeed ----

struct SessionCase {
    const char* name;
    int tlsMode;
    int protocolChoice;
    bool onWorker;
};

class AySocketTlsSession : public ::testing::TestWithParam<SessionCase> {};

// Greeting, a command, a megabyte each way: over TLS from the connect on, or after STARTTLS.
// Every protocol choice, the old SSL and TLS 1.0 ones included, ends up on TLS 1.2 or newer.
TEST_P(AySocketTlsSession, ExchangesLinesAndDataEncrypted)
{
    const SessionCase& c = GetParam();
    SocketSettingsScope settings(c.onWorker ? 1 : 0);
    QByteArray data(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < data.size(); ++i)
        data[i] = char((i * 7 + i / 251) & 0xff);
    std::atomic<int> serverProtocol{-1};
    QByteArray serverGot;
    QByteArray command;
    ScriptedServer server([&](QSslSocket& s) {
        if (c.tlsMode == 2) {
            WriteAll(s, "+OK plain greeting\r\n");
            if (ReadLine(s) != "STLS\r\n")
                return;
            WriteAll(s, "+OK Begin TLS\r\n");
        }
        if (!StartServerTls(s, serverPem(), serverKey()))
            return;
        serverProtocol = int(s.sessionProtocol());
        WriteAll(s, "+OK secure greeting\r\n");
        command = ReadLine(s);
        serverGot = sockettest::ReadBytes(s, data.size());
        WriteAll(s, data);
    });

    RunClient(c.onWorker, [&] {
        CAySocket socket(c.tlsMode, c.protocolChoice, 1, 0);
        QString errorText;
        ASSERT_TRUE(socket.CreateTlsCredentials(QString(), errorText)) << errorText.toStdString();
        ASSERT_TRUE(connectTo(socket, server.Port()));
        if (c.tlsMode == 2) {
            EXPECT_EQ(receiveLine(socket), "+OK plain greeting\r\n");
            sendText(socket, "STLS\r\n");
            EXPECT_EQ(receiveLine(socket), "+OK Begin TLS\r\n");
        }
        ASSERT_TRUE(socket.NegotiateTls(QStringLiteral("localhost"), errorText)) << errorText.toStdString();
        EXPECT_TRUE(errorText.isEmpty());
        EXPECT_TRUE(socket.TlsEstablished());
        EXPECT_FALSE(socket.UntrustedServerAccepted());
        EXPECT_EQ(receiveLine(socket), "+OK secure greeting\r\n");
        sendText(socket, "RETR 1\r\n");
        sendText(socket, data);
        QByteArray received;
        char piece[4096];
        int error = 0;
        while (received.size() < data.size()) {
            const int n = socket.Receive(piece, 1500, &error, 0, nullptr);
            ASSERT_GT(n, 0) << error;
            ASSERT_LE(n, 1500);
            received.append(piece, n);
        }
        EXPECT_TRUE(received == data);
        EXPECT_FALSE(socket.WaitTimerRunning());
    });
    EXPECT_TRUE(server.Wait());
    EXPECT_EQ(command, "RETR 1\r\n");
    EXPECT_TRUE(serverGot == data);
    EXPECT_TRUE(serverProtocol == int(QSsl::TlsV1_2) || serverProtocol == int(QSsl::TlsV1_3)) << serverProtocol;
}

INSTANTIATE_TEST_SUITE_P(Modes, AySocketTlsSession,
                         ::testing::Values(SessionCase{"FromConnectInline", 1, 0, false},
                                           SessionCase{"FromConnectWorker", 1, 0, true},
                                           SessionCase{"StartTlsInline", 2, 0, false},
                                           SessionCase{"StartTlsWorker", 2, 0, true},
                                           SessionCase{"Ssl2ChoiceGetsModernTls", 1, 1, false},
                                           SessionCase{"Ssl3ChoiceGetsModernTls", 2, 2, false},
                                           SessionCase{"Tls10ChoiceGetsModernTls", 1, 3, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Servers that are refused ----

struct RefusedCase {
    const char* name;
    const char* certificate;  // file names in the certificate folder
    const char* key;
    const char* host;  // the name the client checks
};

class AySocketTlsRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(AySocketTlsRefused, FailsTheHandshakeWithTheUntrustedServerMessage)
{
    const RefusedCase& c = GetParam();
    SocketSettingsScope settings(0);
    ScriptedServer server([&](QSslSocket& s) {
        if (StartServerTls(s, certificates->path(c.certificate), certificates->path(c.key)))
            WriteAll(s, "+OK must not be read\r\n");
    });
    CAySocket socket(1, 0, 1, 0);
    QString errorText;
    ASSERT_TRUE(socket.CreateTlsCredentials(QString(), errorText));
    ASSERT_TRUE(connectTo(socket, server.Port()));
    EXPECT_FALSE(socket.NegotiateTls(QString::fromLatin1(c.host), errorText));
    EXPECT_EQ(errorText, StringTableText(UntrustedServerMessage));
    EXPECT_FALSE(socket.TlsEstablished());
    char buffer[256];
    int error = 0;
    EXPECT_LE(socket.Receive(buffer, sizeof buffer, &error, 0, nullptr), 0);
}

INSTANTIATE_TEST_SUITE_P(Certificates, AySocketTlsRefused,
                         ::testing::Values(RefusedCase{"UntrustedIssuer", "rogue.pem", "rogue.key", "localhost"},
                                           RefusedCase{"WrongHostName", "server.pem", "server.key", "mail.example.invalid"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AySocketTls, AccountThatAcceptsUntrustedServersConnectsButIsTold)
{
    SocketSettingsScope settings(0);
    ScriptedServer server([](QSslSocket& s) {
        if (StartServerTls(s, certificates->path("rogue.pem"), certificates->path("rogue.key"))) {
            WriteAll(s, "+OK hello\r\n");
            ReadLine(s);
        }
    });
    CAySocket socket(1, 0, 0, 0);
    QString errorText;
    ASSERT_TRUE(connectTo(socket, server.Port()));
    ASSERT_TRUE(socket.NegotiateTls(QStringLiteral("localhost"), errorText));
    EXPECT_TRUE(socket.UntrustedServerAccepted());
    EXPECT_EQ(errorText, StringTableText(UntrustedServerMessage));
    EXPECT_EQ(receiveLine(socket), "+OK hello\r\n");
    sendText(socket, "QUIT\r\n");
}

// After "+OK" to STLS an attacker in the path appends a forged answer in the same packet. The
// forged bytes came before the handshake and must be dropped, not read as the server's answer.
TEST(AySocketTls, BytesBufferedBeforeTheStartTlsHandshakeAreDiscarded)
{
    SocketSettingsScope settings(0);
    ScriptedServer server([](QSslSocket& s) {
        WriteAll(s, "+OK ready\r\n");
        if (ReadLine(s) != "STLS\r\n")
            return;
        WriteAll(s, "+OK Begin TLS\r\n+OK injected\r\n");
        if (!StartServerTls(s, serverPem(), serverKey()))
            return;
        WriteAll(s, "+OK real\r\n");
        ReadLine(s);
    });
    CAySocket socket(2, 0, 1, 0);
    QString errorText;
    ASSERT_TRUE(connectTo(socket, server.Port()));
    EXPECT_EQ(receiveLine(socket), "+OK ready\r\n");
    sendText(socket, "STLS\r\n");
    const QByteArray answer = "+OK Begin TLS\r\n";
    char buffer[64];
    int error = 0;
    ASSERT_EQ(socket.RawReceive(buffer, int(answer.size()), &error, 0, nullptr), answer.size());
    EXPECT_EQ(QByteArray(buffer, int(answer.size())), answer);
    ASSERT_TRUE(socket.NegotiateTls(QStringLiteral("localhost"), errorText)) << errorText.toStdString();
    EXPECT_EQ(receiveLine(socket), "+OK real\r\n");
    sendText(socket, "QUIT\r\n");
}

// A server (or an attacker) that answers STARTTLS and then goes on in plain text.
TEST(AySocketTls, PlainTextAfterStartTlsIsRefused)
{
    SocketSettingsScope settings(0);
    ScriptedServer server([](QSslSocket& s) {
        WriteAll(s, "220 ready\r\n");
        if (ReadLine(s) != "STARTTLS\r\n")
            return;
        WriteAll(s, "220 go ahead\r\n");
        QThread::msleep(100);
        WriteAll(s, "250 plain text pretending\r\n");
        s.waitForReadyRead(2000);
    });
    CAySocket socket(2, 0, 1, 0);
    QString errorText;
    ASSERT_TRUE(connectTo(socket, server.Port()));
    EXPECT_EQ(receiveLine(socket), "220 ready\r\n");
    sendText(socket, "STARTTLS\r\n");
    EXPECT_EQ(receiveLine(socket), "220 go ahead\r\n");
    EXPECT_FALSE(socket.NegotiateTls(QStringLiteral("localhost"), errorText));
    EXPECT_TRUE(errorText.contains(u"Error performing handshake")) << errorText.toStdString();
    EXPECT_FALSE(socket.TlsEstablished());
    char buffer[256];
    int error = 0;
    EXPECT_LE(socket.Receive(buffer, sizeof buffer, &error, 0, nullptr), 0);
}

TEST(AySocketTls, StopEndsAHandshakeTheServerNeverAnswers)
{
    constexpr int period = 200;
    SocketSettingsScope settings(1, period);
    std::atomic<bool> clientDone{false};
    ScriptedServer server([&](QSslSocket& s) {
        for (int i = 0; i < 100 && !clientDone; ++i)
            s.waitForReadyRead(50);
    });
    QElapsedTimer sinceStop;
    std::thread stopper([&] {
        QThread::msleep(300);
        sinceStop.start();
        CommunicatingFlag = 0;
    });
    bool negotiated = true;
    qint64 elapsed = -1;
    QString errorText;
    RunClient(true, [&] {
        CAySocket socket(1, 0, 1, 0);
        ASSERT_TRUE(connectTo(socket, server.Port()));
        negotiated = socket.NegotiateTls(QStringLiteral("localhost"), errorText);
        elapsed = sinceStop.isValid() ? sinceStop.elapsed() : -1;
    });
    clientDone = true;
    stopper.join();
    EXPECT_FALSE(negotiated);
    EXPECT_TRUE(errorText.contains(QStringLiteral("**** Error 4 reading data from server"))) << errorText.toStdString();
    ASSERT_GE(elapsed, 0);
    EXPECT_LT(elapsed, period + 800);
}

// ---- Client certificates ----

TEST(AySocketTls, ClientCertificateIsTheOneWhoseNameMatchesExactly)
{
    SocketSettingsScope settings(0);
    QString presented;
    ScriptedServer server([&](QSslSocket& s) {
        if (!StartServerTls(s, serverPem(), serverKey(), certificates->path("ca.pem")))
            return;
        const QStringList names = s.peerCertificate().subjectInfo(QSslCertificate::CommonName);
        presented = names.isEmpty() ? QString() : names.first();
        WriteAll(s, "+OK\r\n");
        ReadLine(s);
    });
    CAySocket socket(1, 0, 1, 1);
    QString errorText;
    ASSERT_TRUE(socket.CreateTlsCredentials(QStringLiteral("Taro Yamada"), errorText)) << errorText.toStdString();
    ASSERT_TRUE(connectTo(socket, server.Port()));
    ASSERT_TRUE(socket.NegotiateTls(QStringLiteral("localhost"), errorText)) << errorText.toStdString();
    EXPECT_EQ(receiveLine(socket), "+OK\r\n");
    sendText(socket, "QUIT\r\n");
    EXPECT_TRUE(server.Wait());
    EXPECT_EQ(presented, QStringLiteral("Taro Yamada"));
}

TEST(AySocketTls, ClientCertificateNameThatIsOnlyPartOfASubjectFindsNothing)
{
    for (const QString& name : {QStringLiteral("Taro"), QStringLiteral("Yamada"), QStringLiteral("taro yamada")}) {
        CAySocket socket(1, 0, 1, 1);
        QString errorText;
        EXPECT_FALSE(socket.CreateTlsCredentials(name, errorText)) << name.toStdString();
        EXPECT_TRUE(errorText.contains(QStringLiteral("returned by CertFindCertificateInStore"))) << errorText.toStdString();
        EXPECT_TRUE(errorText.endsWith(QStringLiteral("\r\nError creating credentials\n")));
    }
    // With the switch off no certificate is looked up at all.
    CAySocket socket(1, 0, 1, 0);
    QString errorText;
    EXPECT_TRUE(socket.CreateTlsCredentials(QStringLiteral("Taro"), errorText));
}

// ---- Client certificates on the server's request ----

// An openssl s_server on 127.0.0.1 for one connection, answering an HTTP request with a page.
class OpensslServer {
public:
    explicit OpensslServer(const QStringList& options)
    {
        port_ = peers::PickFreeLoopbackPort();
        outputFile_ = folder_.filePath(QStringLiteral("s_server.out"));
        process_.Start(QStringLiteral("openssl"),
                       QStringList{QStringLiteral("s_server"), QStringLiteral("-accept"),
                                   QStringLiteral("127.0.0.1:%1").arg(port_), QStringLiteral("-cert"), serverPem(),
                                   QStringLiteral("-key"), serverKey(), QStringLiteral("-naccept"), QStringLiteral("1"),
                                   QStringLiteral("-www")}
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
    const char* verify;      // "-Verify" (a certificate is required) or "-verify"
    const char* authority;   // the server's acceptable issuers
    QStringList options;
    bool handshake;          // NegotiateTls succeeds
    bool answered;           // the request after it is answered
    QByteArray seen;         // the subject the server verified; empty: it got no certificate
    bool noneFoundNoted;     // the error text says that no certificate was found
};

class AySocketTlsCertificateRequest : public ::testing::TestWithParam<RequestCase> {};

// The server asks for a client certificate and names the authorities it accepts: the first
// certificate of the store meant for client authentication and issued by one of them goes.
// Without one the handshake goes on without a certificate, and a server that requires one ends
// the connection: in the handshake (TLS 1.2), or right after it (TLS 1.3), never a hang.
TEST_P(AySocketTlsCertificateRequest, OffersTheCertificateOfAnAcceptedIssuer)
{
    SocketSettingsScope settings(0);
    const RequestCase& c = GetParam();
    OpensslServer server(QStringList{QString::fromLatin1(c.verify), QStringLiteral("1"), QStringLiteral("-CAfile"),
                                     certificates->path(c.authority)}
                         + c.options);
    ASSERT_TRUE(server.Listening());
    auto socket = std::make_unique<CAySocket>(1, 0, 1, 0);
    QString errorText;
    ASSERT_TRUE(socket->CreateTlsCredentials(QString(), errorText));
    ASSERT_TRUE(connectTo(*socket, server.Port()));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(socket->NegotiateTls(QStringLiteral("localhost"), errorText), c.handshake) << errorText.toStdString();
    EXPECT_EQ(errorText.contains(QStringLiteral("Error 0x80092004 finding cert chain\n")), c.noneFoundNoted)
        << errorText.toStdString();
    if (c.handshake) {
        int error = 0;
        const QByteArray request = "GET / HTTP/1.0\r\n\r\n";
        socket->Send(request.constData(), int(request.size()), &error, 0, nullptr);
        EXPECT_EQ(receiveLine(*socket).startsWith("HTTP/1.0 200"), c.answered);
    } else {
        EXPECT_TRUE(errorText.endsWith(QStringLiteral("\r\nError performing handshake\n"))) << errorText.toStdString();
    }
    EXPECT_LT(clock.elapsed(), 5000);
    socket.reset();  // the server ends with the connection
    const QByteArray output = server.Output();
    if (c.seen.isEmpty())
        EXPECT_FALSE(output.contains("depth=0")) << output.toStdString();
    else
        EXPECT_TRUE(output.contains("depth=0 CN = " + c.seen)) << output.toStdString();
}

const QStringList tls12{QStringLiteral("-tls1_2")};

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
        RequestCase{"NoIssuerNamed", "-verify", "ca.pem", {QStringLiteral("-no_ca_names")}, true, true, "", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
