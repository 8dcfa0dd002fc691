// The blocking socket with TLS against TLS servers scripted in the test on 127.0.0.1, with a
// throw-away certificate authority; certificate checks stay on throughout.
#include "transport/ay_socket.h"

#include "resources/string_table.h"
#include "socket_test_server.h"
#include "tls_test_authority.h"

#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

using namespace tlstest;
using sockettest::ReadLine;
using sockettest::RunClient;
using sockettest::ScriptedServer;
using sockettest::SocketSettingsScope;
using sockettest::StartServerTls;
using sockettest::WriteAll;

// The string table's number for the text reported both when an untrusted server is refused and
// when it is accepted; the tests look the text up instead of repeating its wording.
constexpr int UntrustedServerMessage = 59953;

// The pointer itself is not used; its initializer registers the environment before main runs the
// tests, and GoogleTest owns and deletes the object.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new TlsCertificatesEnvironment);

// ---- Sessions that succeed ----

struct SessionCase {
    const char* name;
    // 1 starts TLS right after the connect, 2 after a plain greeting and an STLS command.
    int tlsMode;
    int protocolChoice;
    bool onWorker;
};

// The certificates are made before the test's server and client start: the client trusts the test
// authority only from then on.
class AySocketTlsSession : public ::testing::TestWithParam<SessionCase> {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the bodies and their server
    // scripts can use certificates without a check of their own.
    void SetUp() override { ASSERT_NE(certificates.get(), nullptr); }
};

// Greeting, a command, a megabyte each way: over TLS from the connect on, or after STARTTLS.
// Every protocol choice, the old SSL and TLS 1.0 ones included, ends up on TLS 1.2 or newer.
TEST_P(AySocketTlsSession, ExchangesLinesAndDataEncrypted)
{
    const SessionCase& c = GetParam();
    SocketSettingsScope settings(c.onWorker ? 1 : 0);
    QByteArray data(1 << 20, Qt::Uninitialized);
    // Multiplying by 7 alone would repeat every 256 bytes. The i / 251 term shifts the pattern
    // along, so byte 0 is 0 but byte 256 is 1 (1792 + 1, low eight bits), and a lost or doubled
    // block of 256 bytes shows up in the comparison.
    for (int i = 0; i < data.size(); ++i)
        data[i] = char((i * 7 + i / 251) & 0xff);
    // Stays -1 when the script returns early, which the protocol check at the end then rejects.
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
        // Read only at this point because Qt reports the protocol as unknown until the handshake
        // is complete.
        serverProtocol = int(s.sessionProtocol());
        WriteAll(s, "+OK secure greeting\r\n");
        command = ReadLine(s);
        // The server takes the whole megabyte before it sends its own, and the client sends
        // everything before it reads. If both sent first, the buffers between them could fill up
        // and leave each waiting for the other.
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
        ASSERT_TRUE(socket.NegotiateTls(u"localhost"_s, errorText)) << errorText.toStdString();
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
            // A TLS record can carry 16,384 bytes, so what a 1500-byte read leaves of a decrypted
            // record must be kept for the next calls. The megabyte takes at least 700 of them.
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

class AySocketTlsRefused : public ::testing::TestWithParam<RefusedCase> {
protected:
    void SetUp() override { ASSERT_NE(certificates.get(), nullptr); }
};

// An untrusted issuer and a wrong host name must each make the client fail the handshake, with the
// same message and nothing else in errorText.
TEST_P(AySocketTlsRefused, FailsTheHandshakeWithTheUntrustedServerMessage)
{
    const RefusedCase& c = GetParam();
    SocketSettingsScope settings(0);
    ScriptedServer server([&](QSslSocket& s) {
        // The server's side of the handshake may complete before the client refuses, so this text
        // can really be sent; the last check makes sure that Receive does not hand it over.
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
                                           RefusedCase{"WrongHostName", "server.pem", "server.key",
                                                       "mail.example.invalid"}),
                         [](const auto& info) { return std::string(info.param.name); });

class AySocketTls : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(certificates.get(), nullptr); }
};

// The rogue certificate that is refused above gets through because the constructor's third
// argument is 0 instead of 1. NegotiateTls then returns true with the message in errorText, so a
// non-empty text alone does not mean failure; UntrustedServerAccepted tells this case from a
// trusted one.
TEST_F(AySocketTls, AccountThatAcceptsUntrustedServersConnectsButIsTold)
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
    ASSERT_TRUE(socket.NegotiateTls(u"localhost"_s, errorText));
    EXPECT_TRUE(socket.UntrustedServerAccepted());
    EXPECT_EQ(errorText, StringTableText(UntrustedServerMessage));
    EXPECT_EQ(receiveLine(socket), "+OK hello\r\n");
    sendText(socket, "QUIT\r\n");
}

// After "+OK" to STLS an attacker in the path appends a forged answer in the same packet. The
// forged bytes came before the handshake and must be dropped, not read as the server's answer.
TEST_F(AySocketTls, BytesBufferedBeforeTheStartTlsHandshakeAreDiscarded)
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
    // Asks for exactly the 15 bytes of the answer, which leaves the second line unread when
    // NegotiateTls starts. The handshake must still succeed, so the leftover must not be taken for
    // the server's TLS bytes either.
    ASSERT_EQ(socket.RawReceive(buffer, int(answer.size()), &error, 0, nullptr), answer.size());
    EXPECT_EQ(QByteArray(buffer, int(answer.size())), answer);
    ASSERT_TRUE(socket.NegotiateTls(u"localhost"_s, errorText)) << errorText.toStdString();
    EXPECT_EQ(receiveLine(socket), "+OK real\r\n");
    sendText(socket, "QUIT\r\n");
}

// A server (or an attacker) that answers STARTTLS and then goes on in plain text.
TEST_F(AySocketTls, PlainTextAfterStartTlsIsRefused)
{
    SocketSettingsScope settings(0);
    ScriptedServer server([](QSslSocket& s) {
        WriteAll(s, "220 ready\r\n");
        if (ReadLine(s) != "STARTTLS\r\n")
            return;
        WriteAll(s, "220 go ahead\r\n");
        // The pause lets the client read the answer and start its handshake first, so that the
        // plain text arrives where a TLS record is expected. Sent together with the answer, it
        // could be dropped as in the test above.
        QThread::msleep(100);
        WriteAll(s, "250 plain text pretending\r\n");
        // Holds the connection for up to two seconds, so that the client fails on the text and not
        // on an early close.
        s.waitForReadyRead(2000);
    });
    CAySocket socket(2, 0, 1, 0);
    QString errorText;
    ASSERT_TRUE(connectTo(socket, server.Port()));
    EXPECT_EQ(receiveLine(socket), "220 ready\r\n");
    sendText(socket, "STARTTLS\r\n");
    EXPECT_EQ(receiveLine(socket), "220 go ahead\r\n");
    EXPECT_FALSE(socket.NegotiateTls(u"localhost"_s, errorText));
    EXPECT_TRUE(errorText.contains(u"Error performing handshake")) << errorText.toStdString();
    EXPECT_FALSE(socket.TlsEstablished());
    char buffer[256];
    int error = 0;
    EXPECT_LE(socket.Receive(buffer, sizeof buffer, &error, 0, nullptr), 0);
}

TEST_F(AySocketTls, StopEndsAHandshakeTheServerNeverAnswers)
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
    // This value and the -1 in elapsed fail the checks below if the client never gets as far as
    // the handshake.
    bool negotiated = true;
    qint64 elapsed = -1;
    QString errorText;
    RunClient(true, [&] {
        CAySocket socket(1, 0, 1, 0);
        ASSERT_TRUE(connectTo(socket, server.Port()));
        negotiated = socket.NegotiateTls(u"localhost"_s, errorText);
        elapsed = sinceStop.isValid() ? sinceStop.elapsed() : -1;
    });
    clientDone = true;
    // Joined before ASSERT_GE, whose early return would otherwise destroy a joinable thread and
    // end the whole test program.
    stopper.join();
    EXPECT_FALSE(negotiated);
    // The stop shows up as a failed read inside the handshake, not as a message about the
    // certificate.
    EXPECT_TRUE(errorText.contains(u"**** Error 4 reading data from server"_s)) << errorText.toStdString();
    ASSERT_GE(elapsed, 0);
    EXPECT_LT(elapsed, period + 800);
}

// ---- Client certificates ----

TEST_F(AySocketTls, ClientCertificateIsTheOneWhoseNameMatchesExactly)
{
    SocketSettingsScope settings(0);
    QString presented;
    ScriptedServer server([&](QSslSocket& s) {
        if (!StartServerTls(s, serverPem(), serverKey(), certificates->path("ca.pem")))
            return;
        const QStringList names = s.peerCertificate().subjectInfo(QSslCertificate::CommonName);
        // A client that presents no certificate yields an empty list, on which first() must not be
        // called; the empty string then fails the final comparison.
        presented = names.isEmpty() ? QString() : names.first();
        WriteAll(s, "+OK\r\n");
        ReadLine(s);
    });
    // The last argument 1 turns on the lookup by name. The interop test is offered a certificate
    // whose subject is the name used here plus a suffix, so matching only the beginning could
    // present the wrong one.
    CAySocket socket(1, 0, 1, 1);
    QString errorText;
    ASSERT_TRUE(socket.CreateTlsCredentials(u"Taro Yamada"_s, errorText)) << errorText.toStdString();
    ASSERT_TRUE(connectTo(socket, server.Port()));
    ASSERT_TRUE(socket.NegotiateTls(u"localhost"_s, errorText)) << errorText.toStdString();
    EXPECT_EQ(receiveLine(socket), "+OK\r\n");
    sendText(socket, "QUIT\r\n");
    // The QUIT sent above lets the script end, and presented is read only once Wait has returned.
    EXPECT_TRUE(server.Wait());
    EXPECT_EQ(presented, u"Taro Yamada"_s);
}

TEST_F(AySocketTls, ClientCertificateNameThatIsOnlyPartOfASubjectFindsNothing)
{
    // A first part, a last part, and the whole name in lower case: the match covers the whole
    // name, and case counts. No server is needed, as the lookup takes place in
    // CreateTlsCredentials.
    for (const QString& name : {u"Taro"_s, u"Yamada"_s, u"taro yamada"_s}) {
        CAySocket socket(1, 0, 1, 1);
        QString errorText;
        EXPECT_FALSE(socket.CreateTlsCredentials(name, errorText)) << name.toStdString();
        EXPECT_TRUE(errorText.contains(u"returned by CertFindCertificateInStore"_s)) << errorText.toStdString();
        EXPECT_TRUE(errorText.endsWith(u"\r\nError creating credentials\n"_s));
    }
    // With the switch off no certificate is looked up at all.
    CAySocket socket(1, 0, 1, 0);
    QString errorText;
    EXPECT_TRUE(socket.CreateTlsCredentials(u"Taro"_s, errorText));
}

}  // namespace
