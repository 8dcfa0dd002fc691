#pragma once
// The security of a connection: the account's receive and SMTP settings, and the mode a socket
// is made with.

enum ConnectionSecurity : int {
    SecurityPlain = 0,
    SecurityTlsFromConnect = 1,  // TLS from the first byte
    SecurityStartTls = 2,        // plain, then TLS after the protocol's STARTTLS command
};
