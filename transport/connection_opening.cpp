/*
 * Makes a client's socket and takes it through the opening steps in a fixed order, asking the
 * ConnectionProtocol wherever protocols differ. CreateConnectionSocket comes first and gives the
 * caller ownership; OpenConnection only borrows the socket. The first step that fails ends the
 * opening with false.
 */
#include "transport/connection_opening.h"

#include "foundation/global_locks.h"
#include "foundation/scope_guards.h"
#include "transport/ay_socket.h"
#include "transport/protocol_logs.h"

namespace {

bool negotiateTls(CAySocket& socket, const QString& host, ConnectionProtocol& protocol)
{
    QString errorText;
    if (socket.NegotiateTls(host, errorText))
        return true;
    protocol.ReportTlsError(errorText);
    return false;
}

}  // namespace

std::unique_ptr<CAySocket> CreateConnectionSocket(const ConnectionSettings& settings, QString* errorText)
{
    errorText->clear();
    auto socket = std::make_unique<CAySocket>(settings.security, settings.tlsVariant, settings.refuseUntrusted,
                                              settings.useClientCertificate);
    {
        // The lock covers only the creation; the credentials are prepared after its release.
        CCriticSec guard(SocketCreateLock);
        if (!socket->Create())
            return nullptr;
    }
    if (!socket->CreateTlsCredentials(settings.clientCertificate, *errorText))
        return nullptr;
    return socket;
}

bool OpenConnection(CAySocket& socket, const QString& host, int port, std::optional<int> receiveBuffer,
                    SessionLogs& logs, int* cancelWord, ConnectionProtocol& protocol)
{
    logs.AppendSocketLine(u"Connect ", host, u" ", port);
    // Set before connecting, because TCP settles its window scaling during the connection
    // handshake.
    if (receiveBuffer)
        socket.SetReceiveBuffer(*receiveBuffer);
    int error = 0;
    if (!socket.ConnectWait(host, port, &error, cancelWord)) {
        logs.AppendSocketLine(u"Connect Error=", u"", u"", error);
        return false;
    }
    // In this mode the greeting itself arrives encrypted, so the handshake has to come before
    // ReadGreeting.
    if (socket.TlsMode() == SecurityTlsFromConnect && !negotiateTls(socket, host, protocol))
        return false;
    if (!protocol.ReadGreeting())
        return false;
    if (!protocol.UpgradesToTls())
        return true;
    // What the server said before the handshake may have been forged: the protocol repeats what
    // it needs on the encrypted connection.
    return protocol.AskForTls() && negotiateTls(socket, host, protocol) && protocol.AfterTls();
}
