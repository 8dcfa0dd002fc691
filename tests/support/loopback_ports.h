#pragma once
// Ports for the real servers the interop tests start on 127.0.0.1. Several test programs run at
// once under ctest -j, each with its own servers, so a port is picked at random above 20000 and
// checked free by binding it; a server that still loses the race is started again on new ports.

#include <QByteArray>
#include <QtGlobal>

namespace peers {

// A port in 20000..59999 that nobody listens on at the moment of the call; 0 when none was found.
quint16 PickFreeLoopbackPort();

// Waits (at most timeoutMs) until something accepts connections on 127.0.0.1:port.
bool WaitForLoopbackPort(quint16 port, int timeoutMs);

// A blocking connection to 127.0.0.1:port with send and receive time-outs, closed when it goes
// out of scope: the support's own sessions with the servers it starts.
class LoopbackConnection {
public:
    explicit LoopbackConnection(quint16 port, int timeoutSeconds = 10);
    ~LoopbackConnection();
    LoopbackConnection(const LoopbackConnection&) = delete;
    LoopbackConnection& operator=(const LoopbackConnection&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    bool send(const QByteArray& bytes);
    // One line with its CR LF; empty at the end of the connection or after the time-out.
    QByteArray readLine();

private:
    int fd_ = -1;
    QByteArray pending_;
};

}  // namespace peers
