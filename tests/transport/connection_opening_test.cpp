// The one opening routine of every protocol against servers scripted on 127.0.0.1, with a
// protocol that records what the routine asked of it: the order of the steps, where each failure
// stops the opening, and the log lines of the connect.
#include "transport/connection_opening.h"

#include "socket_test_server.h"
#include "support/loopback_ports.h"
#include "transport/ay_socket.h"
#include "transport/protocol_logs.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using sockettest::ReadLine;
using sockettest::ScriptedServer;
using sockettest::SocketSettingsScope;
using sockettest::WriteAll;

const QString kHost = u"127.0.0.1"_s;

// Callbacks that act add a word to steps in the order they are called, and the answers come from
// the constructor's arguments. Only ReadGreeting does real work, on the socket that is being
// opened. The object keeps a reference to that socket, so it must not be called once the socket is
// gone.
class RecordingProtocol : public ConnectionProtocol {
public:
    RecordingProtocol(CAySocket& socket, bool upgrade, bool upgradeAgreed)
        : socket_(socket), upgrade_(upgrade), upgradeAgreed_(upgradeAgreed)
    {}
    bool ReadGreeting() override
    {
        steps.append(u"greeting"_s);
        char line[64];
        int error = 0;
        const int n = socket_.ReceiveLine(line, sizeof line, &error, 0, nullptr);
        // The count is tested first because after a failed read the buffer holds nothing usable,
        // and QByteArray takes a negative length to mean a text that ends at a zero byte. A failed
        // read and a line such as -ERR busy therefore both count as a refused greeting.
        return n > 0 && QByteArray(line, n).startsWith("+OK");
    }
    // Adds nothing to steps, so the expected lists do not depend on how often it is asked.
    bool UpgradesToTls() const override { return upgrade_; }
    bool AskForTls() override
    {
        steps.append(u"ask"_s);
        return upgradeAgreed_;
    }
    bool AfterTls() override
    {
        // No row below completes a handshake, so this word is in none of the expected lists, and a
        // call to it would fail the comparison.
        steps.append(u"after"_s);
        return true;
    }
    void ReportTlsError(const QString& text) override
    {
        steps.append(u"tls error"_s);
        tlsError = text;
    }

    QStringList steps;
    QString tlsError;

private:
    CAySocket& socket_;
    bool upgrade_;
    bool upgradeAgreed_;
};

TEST(ConnectionOpening, StepsStopAtTheFirstFailure)
{
    SocketSettingsScope settings(0);
    // The steps show where the handshake falls. With the upgrade the greeting is read and TLS
    // asked for first; with TLS from the connect the handshake precedes the greeting, so its
    // failure leaves only the error report.
    const struct {
        const char* name;
        int security;
        bool upgrade;
        bool upgradeAgreed;
        QByteArray greeting;
        bool opened;
        QStringList steps;
    } cases[] = {
        {"plain", SecurityPlain, false, false, "+OK ready\r\n", true, {u"greeting"_s}},
        {"greeting refused", SecurityPlain, false, false, "-ERR busy\r\n", false, {u"greeting"_s}},
        {"upgrade refused", SecurityStartTls, true, false, "+OK ready\r\n", false, {u"greeting"_s, u"ask"_s}},
        // The scripted server speaks no TLS: the handshake fails and the protocol reports it.
        {"handshake after the upgrade fails",
         SecurityStartTls,
         true,
         true,
         "+OK ready\r\n",
         false,
         {u"greeting"_s, u"ask"_s, u"tls error"_s}},
        {"handshake from the start fails",
         SecurityTlsFromConnect,
         false,
         false,
         "+OK ready\r\n",
         false,
         {u"tls error"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The greeting is sent without waiting for the client. The read after it keeps the
        // connection open while the client goes through its steps.
        ScriptedServer server([&c](QSslSocket& s) {
            WriteAll(s, c.greeting);
            ReadLine(s);
        });
        QString credentialsError;
        std::unique_ptr<CAySocket> socket
            = CreateConnectionSocket(ConnectionSettings{c.security, 0, 1, 0, QString()}, &credentialsError);
        ASSERT_TRUE(socket) << credentialsError.toStdString();
        RecordingProtocol protocol(*socket, c.upgrade, c.upgradeAgreed);
        SessionLogs logs(ProtocolLog::Pop3);
        // Stays 0 throughout, so a false result comes from the failing step and not from a cancel.
        int cancel = 0;
        EXPECT_EQ(OpenConnection(*socket, kHost, server.Port(), std::nullopt, logs, &cancel, protocol), c.opened);
        EXPECT_EQ(protocol.steps, c.steps);
        // Compares two conditions: the error text must be there exactly when the report step is.
        EXPECT_EQ(protocol.tlsError.isEmpty(), !c.steps.contains(u"tls error"_s)) << "a failed handshake says why";
        EXPECT_TRUE(logs.SocketText().startsWith(u"Connect 127.0.0.1 "_s + QString::number(server.Port())))
            << logs.SocketText().toStdString();
        // The client side has to close before the wait. In the plain row it sends nothing, so the
        // script may still be reading, and the end of the connection is what releases it.
        socket.reset();
        server.Wait();
    }
}

TEST(ConnectionOpening, ARefusedConnectIsLoggedAndAsksNothingOfTheProtocol)
{
    SocketSettingsScope settings(0);
    // A free port: nothing listens there.
    const quint16 closedPort = peers::PickFreeLoopbackPort();
    QString credentialsError;
    std::unique_ptr<CAySocket> socket = CreateConnectionSocket(ConnectionSettings{}, &credentialsError);
    ASSERT_TRUE(socket);
    RecordingProtocol protocol(*socket, false, false);
    SessionLogs logs(ProtocolLog::Pop3);
    int cancel = 0;
    EXPECT_FALSE(OpenConnection(*socket, kHost, closedPort, std::nullopt, logs, &cancel, protocol));
    EXPECT_TRUE(protocol.steps.isEmpty());
    // Searched for and not compared from the start, since the row tests above show that the log
    // opens with the Connect line.
    EXPECT_TRUE(logs.SocketText().contains(u"Connect Error=Connection refused\r\n"_s))
        << logs.SocketText().toStdString();
}

}  // namespace
