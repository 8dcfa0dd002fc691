#pragma once
// A loopback proxy between a client under test and a real server that can hold a new connection
// before the server's first word, or drop it in the middle of the server's data: after N bytes
// of it, or N bytes into the reply to the k-th RETR command of a connection. The cut closes both
// sides at once, as a failed network would. Each armed cut happens once; connections before and
// after it pass everything through.

#include <QtGlobal>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace peers {

class CuttingProxy {
public:
    explicit CuttingProxy(quint16 serverPort);
    ~CuttingProxy();
    CuttingProxy(const CuttingProxy&) = delete;
    CuttingProxy& operator=(const CuttingProxy&) = delete;

    // Listens on a free loopback port above 20000; false when none could be had.
    bool Start();
    quint16 Port() const { return port_; }

    // The next connection that gets that far is cut after this many bytes of server data.
    void CutAfterServerBytes(qint64 bytes);
    // The next connection that sends its retrNumber-th RETR (1 = the first) is cut after this
    // many bytes of the server's reply to it.
    void CutInsideRetr(int retrNumber, qint64 bytes);
    // The next connection whose client sends its verbNumber-th command line beginning with verb
    // (e.g. "DATA", case ignored) is cut after this many more bytes from the client (what the
    // client sends after that line: for DATA, the message text).
    void CutInsideClientCommand(const char* verb, int verbNumber, qint64 bytes);
    // No cut is armed any more.
    void Disarm();
    // While held, a new connection is taken but not passed on: the client waits for the server's
    // first word until the hold ends, as behind a slow network.
    void Hold(bool held) { held_ = held; }
    // How many connections were cut so far.
    int CutCount() const { return cuts_.load(); }

private:
    struct Rule {
        int retrNumber = 0;  // 0: count from the connect
        qint64 bytes = -1;   // -1: nothing armed
        // A cut in the client's data after its verbNumber-th verb line; empty: none.
        std::string clientVerb = {};
        int verbNumber = 0;
    };
    void AcceptLoop();
    void Relay(int client);
    bool TakeRule(Rule* rule);

    quint16 serverPort_;
    quint16 port_ = 0;
    int listener_ = -1;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> held_{false};
    std::atomic<int> cuts_{0};
    std::mutex mutex_;
    Rule rule_;
    std::thread acceptThread_;
    std::vector<std::thread> relays_;
};

}  // namespace peers
