#include "loopback_ports.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace peers {

namespace {

sockaddr_in LoopbackAddress(quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

}  // namespace

quint16 PickFreeLoopbackPort()
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        const auto port = quint16(20000 + QRandomGenerator::global()->bounded(40000));
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return 0;
        // No SO_REUSEADDR: a port in TIME_WAIT or in use by anyone counts as taken.
        const sockaddr_in address = LoopbackAddress(port);
        // The probe never listens or connects, so closing it leaves the port free for the server.
        const bool free = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (free)
            return port;
    }
    return 0;
}

bool WaitForLoopbackPort(quint16 port, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // A timeoutMs of 0 gives false without a single try.
    while (clock.elapsed() < timeoutMs) {
        // A socket whose connect failed is not portably reusable, so each try takes a new one.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        const sockaddr_in address = LoopbackAddress(port);
        const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (connected)
            return true;
        QThread::msleep(20);
    }
    return false;
}

LoopbackConnection::LoopbackConnection(quint16 port, int timeoutSeconds)
{
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return;
    // Set before connect because Linux applies the send time-out to connect as well.
    timeval timeout{timeoutSeconds, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    const sockaddr_in address = LoopbackAddress(port);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

LoopbackConnection::~LoopbackConnection()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool LoopbackConnection::send(const QByteArray& bytes)
{
    qsizetype sent = 0;
    while (fd_ >= 0 && sent < bytes.size()) {
        // The kernel may take only part of the bytes, hence the loop; MSG_NOSIGNAL turns a closed
        // peer into an error return instead of a SIGPIPE that would end the program.
        const ssize_t n = ::send(fd_, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return fd_ >= 0;
}

QByteArray LoopbackConnection::readLine()
{
    for (;;) {
        // With "220 a\r\n250" pending, lineEnd is 5: seven bytes are returned and "250" waits for
        // the rest of its line.
        const qsizetype lineEnd = pending_.indexOf("\r\n");
        if (lineEnd >= 0) {
            const QByteArray line = pending_.left(lineEnd + 2);
            pending_.remove(0, lineEnd + 2);
            return line;
        }
        char chunk[16384];
        const ssize_t n = fd_ < 0 ? -1 : ::recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0)
            return {};
        pending_.append(chunk, n);
    }
}

}  // namespace peers
