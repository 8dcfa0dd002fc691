#pragma once
// A scripted IMAP4 server for the client's tests, run as the script of a ScriptedServer on
// 127.0.0.1: a list of steps, each either the exact bytes the client must send next (C), bytes
// the server answers (S), the point where the server closes the connection (Drop), the server's
// side of a TLS handshake (Tls, after STARTTLS), or the point where the client must close the
// connection without sending anything more (ExpectClose). The first difference from the script
// ends the run and is kept with what the client had sent.

#include "socket_test_server.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <vector>

namespace imaptest {

struct Step {
    enum Kind { Client, Server, Drop, Tls, ExpectClose };
    Kind kind;
    QByteArray bytes;
};

class Script {
public:
    // The bytes the client must send next, exactly (a line with its CR LF, or a literal's data).
    Script& C(const QByteArray& bytes)
    {
        steps.push_back({Step::Client, bytes});
        return *this;
    }
    // Bytes the server sends.
    Script& S(const QByteArray& bytes)
    {
        steps.push_back({Step::Server, bytes});
        return *this;
    }
    // The server closes the connection (in order) here.
    Script& Drop()
    {
        steps.push_back({Step::Drop, {}});
        return *this;
    }
    // The server starts TLS here (its answer to STARTTLS was sent just before).
    Script& Tls()
    {
        steps.push_back({Step::Tls, {}});
        return *this;
    }
    // The client must close the connection here without sending another byte.
    Script& ExpectClose()
    {
        steps.push_back({Step::ExpectClose, {}});
        return *this;
    }
    // The usual opening: greeting, CAPABILITY, LOGIN of user "taro" with password "secret".
    Script& LogOn(const QByteArray& capabilities = "IMAP4rev1 AUTH=CRAM-MD5")
    {
        return S("* OK IMAP4rev1 fake server ready\r\n")
            .C("A0000 CAPABILITY\r\n")
            .S("* CAPABILITY " + capabilities + "\r\nA0000 OK done\r\n")
            .C("A0001 LOGIN \"taro\" \"secret\"\r\n")
            .S("A0001 OK logged in\r\n");
    }

    std::vector<Step> steps;
    bool tlsFromStart = false;
    QString certificate;  // PEM certificate and key of the TLS steps
    QString key;
};

// What one run saw.
struct Outcome {
    QByteArray heard;       // every byte the client sent, in order
    QByteArray failure;     // the first difference from the script; empty when there was none
    bool finished = false;  // every step was played
};

inline QByteArray ReadAvailable(QSslSocket& socket, qint64 count, int waitMs)
{
    QByteArray data;
    QElapsedTimer timer;
    timer.start();
    while (data.size() < count && timer.elapsed() < waitMs) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(100)
            && socket.state() != QAbstractSocket::ConnectedState)
            break;
        data += socket.read(count - data.size());
    }
    return data;
}

inline void PlayScript(QSslSocket& socket, const Script& script, Outcome& outcome)
{
    if (script.tlsFromStart && !sockettest::StartServerTls(socket, script.certificate, script.key)) {
        outcome.failure = "TLS from the start failed";
        return;
    }
    for (const Step& step : script.steps) {
        switch (step.kind) {
        case Step::Client: {
            const QByteArray got = ReadAvailable(socket, step.bytes.size(), 5000);
            outcome.heard += got;
            if (got != step.bytes) {
                outcome.failure = "expected [" + step.bytes + "] got [" + got + "]";
                return;
            }
            break;
        }
        case Step::Server:
            sockettest::WriteAll(socket, step.bytes);
            break;
        case Step::Drop:
            socket.disconnectFromHost();
            if (socket.state() != QAbstractSocket::UnconnectedState)
                socket.waitForDisconnected(2000);
            outcome.finished = true;
            return;
        case Step::Tls:
            if (!sockettest::StartServerTls(socket, script.certificate, script.key)) {
                outcome.failure = "STARTTLS handshake failed";
                return;
            }
            break;
        case Step::ExpectClose: {
            QElapsedTimer timer;
            timer.start();
            while (socket.state() == QAbstractSocket::ConnectedState && timer.elapsed() < 5000)
                socket.waitForReadyRead(100);
            const QByteArray extra = socket.readAll();
            outcome.heard += extra;
            if (!extra.isEmpty() || socket.state() == QAbstractSocket::ConnectedState) {
                outcome.failure = "expected the client to close, got [" + extra + "]";
                return;
            }
            break;
        }
        }
    }
    outcome.finished = true;
}

// A server on 127.0.0.1 that plays the script once; Result() waits for it to end.
class FakeImapServer {
public:
    explicit FakeImapServer(Script script)
        : script_(std::move(script)), server_([this](QSslSocket& socket) { PlayScript(socket, script_, outcome_); })
    {}
    quint16 Port() const { return server_.Port(); }
    const Outcome& Result()
    {
        server_.Wait();
        return outcome_;
    }

private:
    Script script_;
    Outcome outcome_;
    sockettest::ScriptedServer server_;
};

}  // namespace imaptest
