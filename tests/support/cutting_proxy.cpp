/*
 * Relays TCP connections between a client and a server on loopback and breaks one off at an armed
 * byte count. AcceptLoop has its own thread and gives each accepted connection another one running
 * Relay, which looks at the shared rule_ again for each chunk it receives. The arming methods
 * replace rule_ under mutex_, so at most one cut is armed at a time, and the relay that makes the
 * cut disarms it.
 */
#include "cutting_proxy.h"

#include "loopback_ports.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace peers {

namespace {

sockaddr_in Loopback(quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// send may take fewer bytes than offered, hence the loop; a size of 0 sends nothing and succeeds,
// as for a cut after 0 bytes. MSG_NOSIGNAL turns a closed peer into a false return instead of a
// SIGPIPE that would end the test process.
bool SendAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}

// Counts RETR commands in the client's stream, which may arrive in pieces.
class CommandWatcher {
public:
    // Feeds client bytes; returns the offset just behind the line that completed the number-th
    // line beginning with verb (counted in seen across calls), or -1.
    qint64 FeedVerb(const char* data, qint64 size, const std::string& verb, int number, int* seen)
    {
        for (qint64 i = 0; i < size; ++i) {
            if (data[i] == '\n') {
                const bool match
                    = line_.size() >= verb.size() && ::strncasecmp(line_.data(), verb.data(), verb.size()) == 0;
                line_.clear();
                if (match && ++*seen == number)
                    return i + 1;
            } else if (line_.size() < 64) {
                // 64 characters are enough to recognise a command, so message text without line
                // ends cannot make the buffer grow.
                line_.push_back(data[i]);
            }
        }
        return -1;
    }

    // Feeds client bytes; returns how many RETR commands they completed.
    int Feed(const char* data, qint64 size)
    {
        int retrs = 0;
        for (qint64 i = 0; i < size; ++i) {
            if (data[i] == '\n') {
                if (line_.size() >= 5 && ::strncasecmp(line_.data(), "RETR ", 5) == 0)
                    ++retrs;
                line_.clear();
            } else if (line_.size() < 64) {
                line_.push_back(data[i]);
            }
        }
        return retrs;
    }

private:
    std::string line_;
};

}  // namespace

CuttingProxy::CuttingProxy(quint16 serverPort) : serverPort_(serverPort) {}

CuttingProxy::~CuttingProxy()
{
    // The accept thread is joined first, as it alone adds to relays_; the listener is closed last,
    // when no thread polls it any more. The polls time out after 100 ms, so idle connections
    // notice the flag too.
    stopping_ = true;
    if (acceptThread_.joinable())
        acceptThread_.join();
    for (std::thread& relay : relays_)
        relay.join();
    if (listener_ >= 0)
        ::close(listener_);
}

bool CuttingProxy::Start()
{
    // The picked port can be taken by another process before bind, so a failed bind or listen
    // picks a new one, up to 20 times.
    for (int attempt = 0; attempt < 20 && listener_ < 0; ++attempt) {
        const quint16 port = PickFreeLoopbackPort();
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0 || port == 0)
            return false;
        const sockaddr_in address = Loopback(port);
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 16) == 0) {
            listener_ = fd;
            port_ = port;
        } else {
            ::close(fd);
        }
    }
    if (listener_ < 0)
        return false;
    acceptThread_ = std::thread([this] { AcceptLoop(); });
    return true;
}

void CuttingProxy::CutAfterServerBytes(qint64 bytes)
{
    std::lock_guard lock(mutex_);
    rule_ = Rule{.retrNumber = 0, .bytes = bytes};
}

void CuttingProxy::CutInsideRetr(int retrNumber, qint64 bytes)
{
    std::lock_guard lock(mutex_);
    rule_ = Rule{.retrNumber = retrNumber, .bytes = bytes};
}

void CuttingProxy::CutInsideClientCommand(const char* verb, int verbNumber, qint64 bytes)
{
    std::lock_guard lock(mutex_);
    rule_ = Rule{.retrNumber = 0, .bytes = bytes, .clientVerb = verb, .verbNumber = verbNumber};
}

void CuttingProxy::Disarm()
{
    std::lock_guard lock(mutex_);
    rule_ = {};
}

// Copies the armed rule and leaves it armed; clearing it is left to Disarm. False when nothing is
// armed, with *rule left as it was.
bool CuttingProxy::TakeRule(Rule* rule)
{
    std::lock_guard lock(mutex_);
    if (rule_.bytes < 0)
        return false;
    *rule = rule_;
    return true;
}

void CuttingProxy::AcceptLoop()
{
    while (!stopping_) {
        pollfd waiting{listener_, POLLIN, 0};
        if (::poll(&waiting, 1, 100) <= 0)
            continue;
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0)
            relays_.emplace_back([this, client] { Relay(client); });
    }
}

void CuttingProxy::Relay(int client)
{
    // Looked at before the server is contacted and not again: a hold set later does not stop a
    // connection already being relayed.
    while (held_ && !stopping_)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(serverPort_);
    if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (server >= 0)
            ::close(server);
        ::close(client);
        return;
    }
    CommandWatcher watcher;
    // Separate from watcher, since each keeps its own unfinished line. It is fed only while a verb
    // rule is armed, so earlier commands do not count.
    CommandWatcher verbWatcher;
    int verbsSeen = 0;
    bool clientCounting = false;
    qint64 clientCounted = 0;  // client bytes behind the verb's line
    int retrsSeen = 0;
    qint64 counted = 0;  // server bytes since the cut's starting point
    bool counting = false;
    char buffer[65536];
    bool open = true;
    while (open && !stopping_) {
        pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(fds, 2, 100) <= 0)
            continue;
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) {
                open = false;
                break;
            }
            Rule rule;
            if (TakeRule(&rule) && !rule.clientVerb.empty()) {
                // Client bytes pass up to the armed count behind the verb's line, then the cut.
                qint64 pass = got;
                bool cut = false;
                if (!clientCounting) {
                    const qint64 behind
                        = verbWatcher.FeedVerb(buffer, got, rule.clientVerb, rule.verbNumber, &verbsSeen);
                    if (behind >= 0) {
                        clientCounting = true;
                        // Starts below zero by the part of this chunk up to the end of the verb's
                        // line, so adding got gives the bytes behind that line. With "DATA" and
                        // its CR LF ending at offset 6 of a 106-byte chunk and a limit of 50, -6 +
                        // 106 = 100 reaches the limit and 50 + 6 = 56 bytes pass.
                        clientCounted = -(behind);
                    }
                }
                if (clientCounting && clientCounted + got >= rule.bytes) {
                    pass = std::max<qint64>(rule.bytes - clientCounted, 0);
                    cut = true;
                }
                if (clientCounting)
                    clientCounted += got;
                if (!SendAll(server, buffer, pass) || cut) {
                    if (cut) {
                        // Disarmed before the count rises, so a test that waits for CutCount can
                        // arm the next cut without losing it to this one.
                        Disarm();
                        ++cuts_;
                    }
                    open = false;
                    break;
                }
                continue;
            }
            if (!SendAll(server, buffer, got)) {
                open = false;
                break;
            }
            retrsSeen += watcher.Feed(buffer, got);
            // The reply is read further down by this same thread, so counting is on before any
            // byte of it is relayed.
            if (!counting && TakeRule(&rule) && rule.retrNumber > 0 && retrsSeen >= rule.retrNumber)
                counting = true;
        }
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t got = ::recv(server, buffer, sizeof buffer, 0);
            if (got <= 0) {
                open = false;
                break;
            }
            Rule rule;
            const bool armed = TakeRule(&rule) && rule.clientVerb.empty();
            if (armed && rule.retrNumber == 0)
                counting = true;
            qint64 pass = got;
            bool cut = false;
            if (armed && counting) {
                if (counted + got >= rule.bytes) {
                    // With a limit of 1000, 900 bytes counted and 400 received, 100 more pass and
                    // the cut follows.
                    pass = std::max<qint64>(rule.bytes - counted, 0);
                    cut = true;
                }
                counted += pass;
            }
            if (!SendAll(client, buffer, pass))
                open = false;
            if (cut) {
                Disarm();
                ++cuts_;
                open = false;
            }
        }
    }
    // Both sides at once: the client sees its data stop and the connection end.
    ::shutdown(client, SHUT_RDWR);
    ::shutdown(server, SHUT_RDWR);
    ::close(client);
    ::close(server);
}

}  // namespace peers
