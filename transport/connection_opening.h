#pragma once
// The opening of a protocol connection, one routine for every client: the socket with its TLS
// credentials, the connect with its log lines, TLS from the connect on, the greeting, and the
// upgrade to TLS by the protocol's own command after the greeting. What differs between
// protocols (how the greeting is judged, the upgrade command, what is repeated once the
// connection is encrypted) comes from a ConnectionProtocol. Each protocol reads its replies
// under its own reply deadline; the failures the routine meets are logged or handed to the
// protocol to report, and the caller decides what the session shows after them.

#include "transport/connection_security.h"

#include <QString>

#include <memory>
#include <optional>

class CAySocket;
class SessionLogs;

struct ConnectionSettings {
    int security = SecurityPlain;
    int tlsVariant = 0;
    int refuseUntrusted = 1;
    int useClientCertificate = 0;
    QString clientCertificate;  // the certificate's name, when the account offers one
};

// A socket for the settings, made under SocketCreateLock, with its TLS credentials prepared.
// Null when it cannot be made: *errorText is then the credentials' failure, or empty when the
// socket itself could not be made.
std::unique_ptr<CAySocket> CreateConnectionSocket(const ConnectionSettings& settings, QString* errorText);

// What one protocol adds to the opening.
class ConnectionProtocol {
public:
    virtual ~ConnectionProtocol() = default;
    // Reads the server's greeting; true when it lets the session go on.
    virtual bool ReadGreeting() = 0;
    // Whether the connection is upgraded to TLS after the greeting.
    virtual bool UpgradesToTls() const { return false; }
    // Sends the upgrade command and reads its reply: true when the server waits for the handshake.
    virtual bool AskForTls() { return false; }
    // What the protocol repeats on the encrypted connection.
    virtual bool AfterTls() { return true; }
    // The reason a handshake failed.
    virtual void ReportTlsError(const QString& text) = 0;
};

// Connects socket to host and port, logging the connect and its failure in logs; negotiates TLS
// at once when the socket's mode is SecurityTlsFromConnect; reads the greeting; and upgrades the connection
// when the protocol says so. receiveBuffer: the socket's receive buffer size, when it is set.
// True when every step succeeded.
bool OpenConnection(CAySocket& socket, const QString& host, int port, std::optional<int> receiveBuffer,
                    SessionLogs& logs, int* cancelWord, ConnectionProtocol& protocol);
