#pragma once
// A small POP3 server for the client's tests, run as the script of a ScriptedServer: it keeps a
// mailbox across sessions (deletions take effect at QUIT, as RFC 1939 says), records every
// command it got, and can misbehave on request: no UIDL, no TOP, a cut RETR, an overlong or a
// never-ending reply. Commands sent together are answered in their order, as pipelining needs.

#include "socket_test_server.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>

#include <functional>
#include <vector>

namespace pop3test {

struct FakeMessage {
    QByteArray text;  // header, empty line, body; every line ends in CR LF; not dot-stuffed
    QByteArray uidl;
};

struct FakeMailbox {
    std::vector<FakeMessage> messages;
    QByteArray greeting = "+OK fake POP3 ready <1896.697170952@dbc.mtview.ca.us>";
    QByteArray user = "alice";
    QByteArray password = "tanstaaf";
    bool uidl = true;
    int topFailsFrom = 0;         // TOP of this message number and later answers -ERR (0: never)
    int cutRetrOf = 0;            // RETR of this message number is cut ...
    qsizetype cutAfterBytes = 0;  // ... after this many bytes of its data, then the connection closes
    int stallRetrOf = 0;          // RETR of this message number sends half and then waits, silent
    QByteArray retrFirstLine;     // replaces "+OK <size> octets" when not empty
    QByteArray overlongReplyTo;   // this command is answered by a 1 MiB line
    QByteArray silentAfter;       // this command is answered by "+OK" without a line end, then silence
    QByteArray malformedStat;     // replaces the STAT reply when not empty
    bool pipelining = false;      // CAPA is answered and announces PIPELINING (else -ERR)
    // Answers a command itself instead of the mailbox when it returns true.
    std::function<bool(QSslSocket&, const QByteArray& verb)> answer;

    QString tlsCertificate;  // PEM certificate and key: STLS is answered, and ...
    QString tlsKey;
    bool tlsFromStart = false;  // ... with this, TLS starts before the greeting

    QList<QByteArray> commands;  // what the client sent, in order, over all sessions
    int quits = 0;
};

inline QByteArray DotStuffed(const QByteArray& text)
{
    QByteArray out;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        end = end < 0 ? text.size() : end + 1;
        if (text[start] == '.')
            out += '.';
        out += text.mid(start, end - start);
        start = end;
    }
    return out;
}

inline void Wait(QSslSocket& socket, int ms)
{
    socket.waitForReadyRead(ms);
}

// Serves one connection against the mailbox.
inline void ServePop3(QSslSocket& s, FakeMailbox& box)
{
    using sockettest::ReadLine;
    using sockettest::WriteAll;
    std::vector<bool> marked(box.messages.size(), false);
    const int count = int(box.messages.size());
    auto number = [&](const QByteArray& argument) {
        bool ok = false;
        const int n = argument.toInt(&ok);
        return ok && n >= 1 && n <= count && !marked[size_t(n - 1)] ? n : 0;
    };
    if (box.tlsFromStart && !sockettest::StartServerTls(s, box.tlsCertificate, box.tlsKey))
        return;
    WriteAll(s, box.greeting + "\r\n");
    for (;;) {
        QByteArray line = ReadLine(s);
        if (line.isEmpty())
            return;
        line = line.trimmed();
        box.commands.append(line);
        const QList<QByteArray> words = line.split(' ');
        const QByteArray verb = words[0].toUpper();
        if (box.answer && box.answer(s, verb))
            continue;
        if (!box.overlongReplyTo.isEmpty() && verb == box.overlongReplyTo) {
            WriteAll(s, "+OK " + QByteArray(1024 * 1024, 'x') + "\r\n");
            continue;
        }
        if (!box.silentAfter.isEmpty() && verb == box.silentAfter) {
            WriteAll(s, "+OK");
            Wait(s, 3000);
            return;
        }
        if (verb == "STLS" && !box.tlsCertificate.isEmpty() && !box.tlsFromStart) {
            WriteAll(s, "+OK Begin TLS negotiation\r\n");
            if (!sockettest::StartServerTls(s, box.tlsCertificate, box.tlsKey))
                return;
        } else if (verb == "CAPA" && box.pipelining) {
            WriteAll(s, "+OK Capability list follows\r\nTOP\r\nUIDL\r\nPIPELINING\r\n.\r\n");
        } else if (verb == "USER") {
            WriteAll(s, "+OK\r\n");
        } else if (verb == "PASS") {
            WriteAll(s, words.value(1) == box.password ? "+OK logged in\r\n" : "-ERR wrong\r\n");
        } else if (verb == "APOP") {
            const qsizetype open = box.greeting.indexOf('<');
            const QByteArray stamp = open >= 0 ? box.greeting.mid(open) : QByteArray();
            const QByteArray digest = QCryptographicHash::hash(stamp + box.password, QCryptographicHash::Md5).toHex();
            WriteAll(s, words.value(1) == box.user && words.value(2) == digest ? "+OK\r\n" : "-ERR bad digest\r\n");
        } else if (verb == "STAT") {
            if (!box.malformedStat.isEmpty()) {
                WriteAll(s, box.malformedStat + "\r\n");
                continue;
            }
            qint64 size = 0;
            int left = 0;
            for (int i = 0; i < count; ++i) {
                if (!marked[size_t(i)]) {
                    ++left;
                    size += box.messages[size_t(i)].text.size();
                }
            }
            WriteAll(s, "+OK " + QByteArray::number(left) + ' ' + QByteArray::number(size) + "\r\n");
        } else if (verb == "LIST" || (verb == "UIDL" && box.uidl)) {
            QByteArray reply = "+OK\r\n";
            for (int i = 0; i < count; ++i) {
                if (marked[size_t(i)])
                    continue;
                const FakeMessage& m = box.messages[size_t(i)];
                reply += QByteArray::number(i + 1) + ' ' + (verb == "LIST" ? QByteArray::number(m.text.size()) : m.uidl)
                         + "\r\n";
            }
            WriteAll(s, reply + ".\r\n");
        } else if (verb == "UIDL") {
            WriteAll(s, "-ERR no UIDL here\r\n");
        } else if (verb == "TOP") {
            const int n = number(words.value(1));
            if (n == 0 || (box.topFailsFrom != 0 && n >= box.topFailsFrom)) {
                WriteAll(s, "-ERR no TOP\r\n");
                continue;
            }
            const QByteArray& text = box.messages[size_t(n - 1)].text;
            const qsizetype headerEnd = text.indexOf("\r\n\r\n");
            QByteArray part = headerEnd < 0 ? text : text.left(headerEnd + 4);
            int lines = words.value(2).toInt();
            qsizetype at = part.size();
            while (lines-- > 0 && at < text.size()) {
                qsizetype end = text.indexOf('\n', at);
                end = end < 0 ? text.size() : end + 1;
                part += text.mid(at, end - at);
                at = end;
            }
            WriteAll(s, "+OK\r\n" + DotStuffed(part) + ".\r\n");
        } else if (verb == "RETR") {
            const int n = number(words.value(1));
            if (n == 0) {
                WriteAll(s, "-ERR no such message\r\n");
                continue;
            }
            const QByteArray& text = box.messages[size_t(n - 1)].text;
            const QByteArray first = box.retrFirstLine.isEmpty() ? "+OK " + QByteArray::number(text.size()) + " octets"
                                                                 : box.retrFirstLine;
            const QByteArray data = DotStuffed(text) + ".\r\n";
            if (n == box.cutRetrOf) {
                WriteAll(s, first + "\r\n" + data.left(box.cutAfterBytes));
                s.abort();
                return;
            }
            if (n == box.stallRetrOf) {
                WriteAll(s, first + "\r\n" + data.left(data.size() / 2));
                Wait(s, 5000);
                return;
            }
            WriteAll(s, first + "\r\n" + data);
        } else if (verb == "DELE") {
            const int n = number(words.value(1));
            if (n != 0)
                marked[size_t(n - 1)] = true;
            WriteAll(s, n != 0 ? "+OK deleted\r\n" : "-ERR no such message\r\n");
        } else if (verb == "RSET") {
            std::fill(marked.begin(), marked.end(), false);
            WriteAll(s, "+OK\r\n");
        } else if (verb == "QUIT") {
            ++box.quits;
            std::vector<FakeMessage> left;
            for (int i = 0; i < count; ++i) {
                if (!marked[size_t(i)])
                    left.push_back(box.messages[size_t(i)]);
            }
            box.messages = std::move(left);
            WriteAll(s, "+OK bye\r\n");
            return;
        } else {
            WriteAll(s, "-ERR unknown command\r\n");
        }
    }
}

// A test message with a Message-ID (unless messageId is empty) and a numbered subject.
inline FakeMessage MakeMessage(int n, bool withMessageId = true, const QByteArray& subjectExtra = QByteArray())
{
    QByteArray text = "From: sender@example.com\r\nTo: alice@example.com\r\n";
    text += "Subject: Test " + QByteArray::number(n) + subjectExtra + "\r\n";
    if (withMessageId)
        text += "Message-ID: <m" + QByteArray::number(n) + "@example.com>\r\n";
    text += "\r\nBody of message " + QByteArray::number(n) + "\r\n.leading dot line\r\nlast line\r\n";
    return {text, "uid-" + QByteArray::number(n)};
}

}  // namespace pop3test
