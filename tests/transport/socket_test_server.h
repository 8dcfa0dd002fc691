#pragma once
// A scripted server on 127.0.0.1 for the socket tests: it listens on a free port, accepts one
// connection on a thread of its own and runs the test's script on it with Qt's blocking socket
// calls, so the client under test can block on the test's thread. Also the settings and busy words
// the socket's waits read, set for a test and restored after it.

#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "foundation/scope_guards.h"
#include "support/scoped_setting.h"

#include <QFile>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace sockettest {

// Blocking helpers for the server's scripts; each gives up after a few seconds.
inline QByteArray ReadLine(QSslSocket& socket)
{
    for (int i = 0; i < 100 && !socket.canReadLine(); ++i) {
        if (!socket.waitForReadyRead(100) && socket.state() != QAbstractSocket::ConnectedState)
            break;
    }
    return socket.readLine();
}

inline QByteArray ReadBytes(QSslSocket& socket, qint64 count)
{
    QByteArray data;
    while (data.size() < count) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(5000))
            break;
        data += socket.read(count - data.size());
    }
    return data;
}

inline void WriteAll(QSslSocket& socket, const QByteArray& data)
{
    socket.write(data);
    while (socket.bytesToWrite() > 0 || socket.encryptedBytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(5000))
            break;
    }
}

// One step of a line protocol's dialogue: reads the client's next line into heard (without its
// CR LF) and writes the reply, which may be several lines or none.
inline void HearAndAnswer(QSslSocket& socket, QList<QByteArray>& heard, const QByteArray& reply)
{
    QByteArray line = ReadLine(socket);
    if (line.endsWith("\r\n"))
        line.chop(2);
    heard.append(line);
    if (!reply.isEmpty())
        WriteAll(socket, reply);
}

// Reads what the client sends up to and including the marker (the end-of-data line of a
// message); gives up after a few seconds without data.
inline QByteArray ReadUntil(QSslSocket& socket, const QByteArray& marker)
{
    QByteArray data;
    while (!data.endsWith(marker)) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(5000))
            break;
        data += socket.readAll();
    }
    return data;
}

// Writes text one byte every periodMs, the way a server that stalls a reply without ever quite
// going silent does; stops early once the client has sent something or gone.
inline void Trickle(QSslSocket& socket, const QByteArray& text, int periodMs)
{
    for (const char byte : text) {
        if (socket.state() != QAbstractSocket::ConnectedState || socket.bytesAvailable() > 0)
            return;
        WriteAll(socket, QByteArray(1, byte));
        socket.waitForReadyRead(periodMs);
    }
}

// Starts the server side of TLS with the certificate and key files (one PEM may hold both).
inline bool StartServerTls(QSslSocket& socket, const QString& certificatePem, const QString& keyPem,
                           const QString& clientCaPem = QString())
{
    QFile keyFile(keyPem);
    if (!keyFile.open(QIODevice::ReadOnly))
        return false;
    const QByteArray keyData = keyFile.readAll();
    QSslKey key(keyData, QSsl::Ec, QSsl::Pem);
    if (key.isNull())
        key = QSslKey(keyData, QSsl::Rsa, QSsl::Pem);
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificateChain(QSslCertificate::fromPath(certificatePem));
    configuration.setPrivateKey(key);
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    if (clientCaPem.isEmpty()) {
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    } else {
        configuration.setCaCertificates(QSslCertificate::fromPath(clientCaPem));
        configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    }
    socket.setSslConfiguration(configuration);
    socket.startServerEncryption();
    return socket.waitForEncrypted(10000);
}

class ScriptedServer {
public:
    using Script = std::function<void(QSslSocket&)>;

    // The hand-offs between the script's thread and the test's are a mutex, a condition variable
    // with a system-clock timed wait and a join, which the thread sanitizer follows; it does not
    // see through a QThread's wait, a std::future's futex or a steady-clock timed wait, and would
    // take what the script wrote (the lines it heard, a shared mailbox) for a race.
    explicit ScriptedServer(Script script)
    {
        thread_ = std::thread([this, script = std::move(script)] {
            Serve(script);
            const std::lock_guard lock(state_->mutex);
            state_->finished = true;
            state_->changed.notify_all();
        });
        std::unique_lock lock(state_->mutex);
        state_->changed.wait(lock, [this] { return state_->listening; });
    }

    ~ScriptedServer()
    {
        if (thread_.joinable())
            thread_.join();
    }

    quint16 Port() const { return port_; }
    // Waits for the script to end (at most the given time); true when it did.
    bool Wait(int milliseconds = 15000)
    {
        std::unique_lock lock(state_->mutex);
        const auto deadline = std::chrono::system_clock::now() + std::chrono::milliseconds(milliseconds);
        if (!state_->changed.wait_until(lock, deadline, [this] { return state_->finished; }))
            return false;
        lock.unlock();
        if (thread_.joinable())
            thread_.join();
        return true;
    }

private:
    // Hands the accepted descriptor over instead of making a plain socket of it.
    class DescriptorServer : public QTcpServer {
    public:
        qintptr descriptor = -1;

    protected:
        void incomingConnection(qintptr handle) override { descriptor = handle; }
    };

    void Serve(const Script& script)
    {
        DescriptorServer server;
        const bool listening = server.listen(QHostAddress::LocalHost, 0);
        {
            const std::lock_guard lock(state_->mutex);
            port_ = listening ? server.serverPort() : 0;
            state_->listening = true;
            state_->changed.notify_all();
        }
        if (!listening || !server.waitForNewConnection(10000) || server.descriptor < 0)
            return;
        QSslSocket socket;
        socket.setSocketDescriptor(server.descriptor);
        script(socket);
        if (socket.state() == QAbstractSocket::ConnectedState) {
            socket.disconnectFromHost();
            if (socket.state() != QAbstractSocket::UnconnectedState)
                socket.waitForDisconnected(2000);
        }
    }

    struct HandOff {
        std::mutex mutex;
        std::condition_variable changed;
        bool listening = false;  // the port is known (0: no port could be had)
        bool finished = false;
    };
    const std::unique_ptr<HandOff> state_ = std::make_unique<HandOff>();
    quint16 port_ = 0;
    std::thread thread_;
};

// The words the socket's waits read, set for one test and restored afterwards.
class SocketSettingsScope {
public:
    SocketSettingsScope(int workerThreads, int waitPeriodMs = 100)
        : enableWaiting_(EnableWaitingTime2, 1),
          waitingMs_(ComWaitingMs2, waitPeriodMs),
          retry_(RetrySocketRcv, 1),
          hostFirst_(UseReceiveHostFirst, 1),
          workerSwitch_(WorkerThreadSwitch, workerThreads),
          communicating_(CommunicatingFlag, 1)
    {}

private:
    const ScopedSetting<int> enableWaiting_, waitingMs_, retry_, hostFirst_;
    const ScopedSetting<std::atomic<int>> workerSwitch_, communicating_;
};

// Runs the client's part on the test's thread (inline form, worker threads off) or on a worker
// thread of its own (threaded form), and waits for it.
inline void RunClient(bool onWorker, const std::function<void()>& client)
{
    if (!onWorker) {
        client();
        return;
    }
    std::thread worker(client);
    worker.join();
}

}  // namespace sockettest
