// The blocking socket without TLS, against scripted servers on 127.0.0.1: connecting, lines and
// data, the peer's close, a refused connect, and the stop and cancel words ending a blocked wait.
#include "transport/ay_socket.h"

#include "socket_test_server.h"
#include "transport/transfer_progress.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

using sockettest::ReadBytes;
using sockettest::ReadLine;
using sockettest::RunClient;
using sockettest::ScriptedServer;
using sockettest::SocketSettingsScope;
using sockettest::WriteAll;

// The seed is fixed, so a failure repeats with the same bytes. Each call starts the generator
// afresh, so a shorter block equals the start of a longer one: the 200,000 uploaded bytes are also
// the first 200,000 of the 300,001 downloaded.
QByteArray randomBytes(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator generator(1234);
    for (char& c : data)
        c = char(generator.bounded(256));
    return data;
}

struct ThreadForm {
    const char* name;
    bool onWorker;
};

class AySocketPlain : public ::testing::TestWithParam<ThreadForm> {};

// One session: greeting, a command line and its answer, then a block of data in both directions,
// read back in small pieces, then the server's close.
TEST_P(AySocketPlain, ExchangesLinesAndDataAndSeesTheClose)
{
    const bool onWorker = GetParam().onWorker;
    SocketSettingsScope settings(onWorker ? 1 : 0);
    const QByteArray upload = randomBytes(200'000);
    const QByteArray download = randomBytes(300'001);
    // The script fills both by reference, so they are declared before the server and read only
    // after server.Wait().
    QByteArray serverGot;
    QByteArray serverCommand;
    ScriptedServer server([&](QSslSocket& s) {
        WriteAll(s, "+OK ready\r\n");
        serverCommand = ReadLine(s);
        WriteAll(s, "+OK 2 320\r\n");
        serverGot = ReadBytes(s, upload.size());
        WriteAll(s, download);
    });

    RunClient(onWorker, [&] {
        CAySocket socket(0, 0, 1, 0);
        EXPECT_EQ(socket.HasSocketWindow(), onWorker);
        ASSERT_TRUE(socket.Create());
        int error = -1;
        ASSERT_TRUE(socket.ConnectWait(u"127.0.0.1"_s, server.Port(), &error, nullptr)) << error;
        EXPECT_EQ(error, 0);

        char line[2048];
        int n = socket.ReceiveLine(line, sizeof line, &error, 0, nullptr);
        EXPECT_EQ(QByteArray(line, n), "+OK ready\r\n");
        EXPECT_EQ(socket.Send("STAT\r\n", 6, &error, 0, nullptr), 6);
        n = socket.ReceiveLine(line, sizeof line, &error, 0, nullptr);
        EXPECT_EQ(QByteArray(line, n), "+OK 2 320\r\n");

        EXPECT_EQ(socket.Send(upload.constData(), int(upload.size()), &error, 0, nullptr), upload.size());

        // Small reads: never more than asked, every byte once and in order.
        QByteArray received;
        char piece[1000];
        for (;;) {
            // Asks for 997 bytes with room for 1000, so a read that runs over by up to three bytes
            // stays inside the array and is caught by the check on got. If each read is full, 300
            // reads give 299,100 bytes and the last one 901.
            const int got = socket.Receive(piece, 997, &error, 0, nullptr);
            ASSERT_GE(got, 0) << error;
            ASSERT_LE(got, 997);
            // 0 means that the server has closed; an error is negative and has already ended the
            // test above.
            if (got == 0)
                break;
            received.append(piece, got);
        }
        EXPECT_EQ(received.size(), download.size());
        // The comparison is wrapped in EXPECT_TRUE because EXPECT_EQ would print both blocks on a
        // mismatch.
        EXPECT_TRUE(received == download);
        EXPECT_FALSE(socket.WaitTimerRunning());
    });
    EXPECT_TRUE(server.Wait());
    EXPECT_EQ(serverCommand, "STAT\r\n");
    EXPECT_TRUE(serverGot == upload);
}

INSTANTIATE_TEST_SUITE_P(Forms, AySocketPlain,
                         ::testing::Values(ThreadForm{"Inline", false}, ThreadForm{"Worker", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AySocket, ReceiveLineGathersReadsUntilACarriageReturn)
{
    SocketSettingsScope settings(0);
    ScriptedServer server([](QSslSocket& s) {
        WriteAll(s, "+OK he");
        // The pauses keep the three pieces from arriving in a single read, which would leave
        // nothing to gather.
        QThread::msleep(150);
        WriteAll(s, "llo\r");
        QThread::msleep(150);
        WriteAll(s, "\n");
        // Waits for the client's QUIT, so the script does not end while the client is still
        // reading.
        ReadLine(s);
    });
    CAySocket socket(0, 0, 1, 0);
    ASSERT_TRUE(socket.Create());
    int error = 0;
    ASSERT_TRUE(socket.ConnectWait(u"127.0.0.1"_s, server.Port(), &error, nullptr));
    char line[512];
    // A CR as the last byte does not end the line yet; the LF that follows does.
    const int n = socket.ReceiveLine(line, sizeof line, &error, 0, nullptr);
    EXPECT_EQ(QByteArray(line, n), "+OK hello\r\n");
    socket.Send("QUIT\r\n", 6, &error, 0, nullptr);
}

TEST(AySocket, PeekLeavesTheBytesForTheNextRead)
{
    SocketSettingsScope settings(0);
    ScriptedServer server([](QSslSocket& s) {
        WriteAll(s, "250 OK\r\n");
        ReadLine(s);
    });
    CAySocket socket(0, 0, 1, 0);
    ASSERT_TRUE(socket.Create());
    int error = 0;
    ASSERT_TRUE(socket.ConnectWait(u"127.0.0.1"_s, server.Port(), &error, nullptr));
    char buffer[2049];
    const int peeked = socket.Receive(buffer, sizeof buffer, &error, MSG_PEEK, nullptr);
    EXPECT_EQ(QByteArray(buffer, peeked), "250 OK\r\n");
    // If the peek had consumed the 8 bytes, this read would have nothing to return, since the
    // server sends no more.
    const int read = socket.Receive(buffer, sizeof buffer, &error, 0, nullptr);
    EXPECT_EQ(QByteArray(buffer, read), "250 OK\r\n");
    socket.Send("QUIT\r\n", 6, &error, 0, nullptr);
}

TEST(AySocket, ConnectToAClosedPortFailsWithTheRefusedError)
{
    SocketSettingsScope settings(0);
    quint16 closedPort = 0;
    {
        // Port 0 lets the system pick a free port. The probe is destroyed at the end of the block
        // and stops listening, so the connect below is refused.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    CAySocket socket(0, 0, 1, 0);
    ASSERT_TRUE(socket.Create());
    int error = 0;
    EXPECT_FALSE(socket.ConnectWait(u"127.0.0.1"_s, closedPort, &error, nullptr));
    EXPECT_EQ(error, WSAECONNREFUSED);
    char buffer[16];
    EXPECT_EQ(socket.Send("X", 1, &error, 0, nullptr), -1);
    EXPECT_EQ(socket.Receive(buffer, sizeof buffer, &error, 0, nullptr), -1);
}

struct EndCase {
    const char* name;
    bool onWorker;
    bool byCancel;      // else by clearing CommunicatingFlag
    bool waitingTimer;  // EnableWaitingTime2
    int expectedError;
};

class AySocketEnd : public ::testing::TestWithParam<EndCase> {};

// A server that says nothing: the client's receive blocks until the stop or cancel word is set
// from another thread, and must end within about one timer period.
TEST_P(AySocketEnd, StopOrCancelEndsABlockedReceive)
{
    const EndCase& c = GetParam();
    constexpr int period = 200;
    SocketSettingsScope settings(c.onWorker ? 1 : 0, period);
    // Only StopWorkerWithoutTimer turns this off; the stop must end the receive within the same
    // bound there too.
    EnableWaitingTime2 = c.waitingTimer ? 1 : 0;
    std::atomic<bool> clientDone{false};
    ScriptedServer server([&](QSslSocket& s) {
        // Sends nothing and gives up after 100 waits of at most 50 ms, about 5 seconds, so the
        // script ends even if clientDone is never set.
        for (int i = 0; i < 100 && !clientDone; ++i)
            s.waitForReadyRead(50);
    });
    int cancel = 0;
    QElapsedTimer sinceSignal;
    std::atomic<bool> signalled{false};
    std::thread stopper([&] {
        // Two timer periods, which gives the client time to connect and block in Receive first.
        QThread::msleep(400);
        // The order matters: the clock starts before signalled is set, and the word that ends the
        // receive comes last. A receive ended by that word therefore finds signalled true and the
        // clock running.
        sinceSignal.start();
        signalled = true;
        if (c.byCancel)
            std::atomic_ref<int>(cancel).store(1);
        else
            CommunicatingFlag = 0;
    });

    // The starting values 0 here and true for timerLeftRunning fail the checks below if a failed
    // ASSERT makes the client return early.
    int result = 0;
    int error = 0;
    qint64 elapsedAfterSignal = -1;
    bool timerLeftRunning = true;
    RunClient(c.onWorker, [&] {
        CAySocket socket(0, 0, 1, 0);
        ASSERT_TRUE(socket.Create());
        ASSERT_TRUE(socket.ConnectWait(u"127.0.0.1"_s, server.Port(), &error, nullptr));
        char buffer[256];
        result = socket.Receive(buffer, sizeof buffer, &error, 0, &cancel);
        if (signalled)
            elapsedAfterSignal = sinceSignal.elapsed();
        timerLeftRunning = socket.WaitTimerRunning();
    });
    clientDone = true;
    // Joined before the ASSERT below, because returning from the test with a joinable std::thread
    // would call std::terminate.
    stopper.join();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(error, c.expectedError);
    // Checked before the upper bound, which the -1 that marks a receive ended too early would
    // pass.
    ASSERT_GE(elapsedAfterSignal, 0) << "the receive ended before the stop";
    // One timer period, with room for a loaded machine.
    EXPECT_LT(elapsedAfterSignal, period + 800);
    EXPECT_FALSE(timerLeftRunning);
}

INSTANTIATE_TEST_SUITE_P(Words, AySocketEnd,
                         ::testing::Values(EndCase{"StopInline", false, false, true, SocketErrorStopped},
                                           EndCase{"StopWorker", true, false, true, SocketErrorStopped},
                                           EndCase{"CancelInline", false, true, true, SocketErrorCancelled},
                                           EndCase{"CancelWorker", true, true, true, SocketErrorCancelled},
                                           EndCase{"StopWorkerWithoutTimer", true, false, false, SocketErrorStopped}),
                         [](const auto& info) { return std::string(info.param.name); });

// At namespace scope so that the status sink, a lambda without captures, can append to it.
QStringList sendingTexts;

TEST(AySocket, SendAllGoesOutInPiecesAndReportsEachOne)
{
    SocketSettingsScope settings(0);
    const QByteArray message = randomBytes(3000);
    QByteArray serverGot;
    ScriptedServer server([&](QSslSocket& s) { serverGot = ReadBytes(s, message.size()); });
    sendingTexts.clear();
    const StatusMessageSink previous = SetStatusMessageSink([](const QString& text, int, int) {
        if (text.contains(u"送信中"))
            sendingTexts.append(text);
    });
    CAySocket socket(0, 0, 1, 0);
    ASSERT_TRUE(socket.Create());
    int error = 0;
    ASSERT_TRUE(socket.ConnectWait(u"127.0.0.1"_s, server.Port(), &error, nullptr));
    CSendProgress progress(0);
    progress.SetCounts(1, 0);
    // The message size is the total behind the percentages, which are cut, not rounded: 1,460 of
    // 3,000 is 48.67 and shows as 48, and 2,920 is 97.33 and shows as 97.
    progress.SetItem(u"subject"_s, false, message.size());
    EXPECT_EQ(socket.SendAll(message.constData(), int(message.size()), 0, &progress, nullptr), 3000);
    SetStatusMessageSink(previous);
    EXPECT_TRUE(server.Wait());
    EXPECT_TRUE(serverGot == message);
    // After 1,460, 2,920 and 3,000 bytes.
    ASSERT_EQ(sendingTexts.size(), 3) << sendingTexts.join(u'|').toStdString();
    EXPECT_TRUE(sendingTexts[0].contains(u"( 48 % )")) << sendingTexts[0].toStdString();
    EXPECT_TRUE(sendingTexts[1].contains(u"( 97 % )")) << sendingTexts[1].toStdString();
    EXPECT_TRUE(sendingTexts[2].contains(u"( 100 % )")) << sendingTexts[2].toStdString();
}

TEST(AySocket, TlsCallsDoNothingInPlainMode)
{
    // The first argument 0 selects plain mode, while the others ask for a protocol and a client
    // certificate. Neither may matter here: in mode 1 a name that matches no certificate makes
    // CreateTlsCredentials fail, but here it succeeds, and NegotiateTls returns true on a socket
    // that was never created or connected.
    CAySocket socket(0, 3, 1, 1);
    QString errorText;
    EXPECT_TRUE(socket.CreateTlsCredentials(u"nobody"_s, errorText));
    EXPECT_TRUE(socket.NegotiateTls(u"localhost"_s, errorText));
    EXPECT_TRUE(errorText.isEmpty());
    EXPECT_FALSE(socket.TlsEstablished());
}

}  // namespace
