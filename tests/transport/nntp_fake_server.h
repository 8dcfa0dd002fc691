#pragma once
// A small news server for the client's tests, run as the script of a ScriptedServer: it keeps
// groups of numbered articles across sessions (posts are added to their groups), records every
// command it got, and can misbehave on request: no XOVER (500), NEXT answered 500, 480 on chosen
// commands (once, or whatever the login), a reply cut after some bytes with the connection
// closed, replies written in small pieces, and a script of exact command lines with their
// replies that goes before everything else. Commands sent together are answered in their order.

#include "pop3_fake_server.h"
#include "socket_test_server.h"

#include <QByteArray>
#include <QList>
#include <QPair>

#include <algorithm>
#include <climits>
#include <functional>
#include <vector>

namespace nntptest {

struct FakeArticle {
    qint64 number = 0;
    QByteArray text;  // header, empty line, body; every line ends in CR LF; not dot-stuffed
};

struct FakeGroup {
    QByteArray name;
    std::vector<FakeArticle> articles;  // by rising number
    bool postingAllowed = true;
    QByteArray created = "20260101";  // NEWGROUPS lists it when its date is not older than asked
};

struct FakeNewsServer {
    std::vector<FakeGroup> groups;
    QByteArray greeting = "200 fake news server ready - posting ok";
    QByteArray user = "taro";
    QByteArray password = "secret";

    // A command line (exact, without CR LF) and its reply (raw bytes, every line ended). Each
    // pair answers once, in the order given, before anything else is tried.
    QList<QPair<QByteArray, QByteArray>> script;
    // Answers a command line itself instead of the server when it returns true.
    std::function<bool(QSslSocket&, const QByteArray& line)> answer;

    bool xover = true;                  // false: XOVER is answered 500
    bool next = true;                   // false: NEXT is answered 500
    QList<QByteArray> authRequiredFor;  // verbs answered 480 until AUTHINFO succeeds; "*": every one
    bool authNeverEnough = false;       // those verbs answer 480 even after AUTHINFO
    bool postRefused = false;           // POST is answered 440
    bool rejectPostedArticle = false;   // the article sent after 340 is answered 441
    QByteArray cutReplyTo;              // the reply to this verb is cut ...
    qsizetype cutAfterBytes = 0;        // ... after this many of its bytes, and the connection closed
    int cutReplyNumber = 1;             // ... the nth such reply (1: the first)
    int pieceBytes = 0;                 // replies are written in flushed pieces of this size (0: whole)

    QString tlsCertificate;  // PEM certificate and key: STARTTLS is offered and answered, and ...
    QString tlsKey;
    bool tlsFromStart = false;  // ... with this, TLS starts before the greeting
    bool offerStartTls = true;  // false: CAPABILITIES does not name STARTTLS

    QList<QByteArray> commands;  // what the client sent, in order, over all sessions
    QList<QByteArray> posted;    // the articles POST took, as sent (dot-stuffed, with the end line)
    int sessions = 0;
    int quits = 0;
};

using pop3test::DotStuffed;

// The value of a header field of an article text (first occurrence, unfolded lines only).
inline QByteArray HeaderField(const QByteArray& text, const QByteArray& name)
{
    const qsizetype headerEnd = text.indexOf("\r\n\r\n");
    const QByteArray header = "\r\n" + (headerEnd < 0 ? text : text.left(headerEnd + 2));
    const qsizetype at = header.toLower().indexOf("\r\n" + name.toLower() + ":");
    if (at < 0)
        return {};
    const qsizetype start = at + 2 + name.size() + 1;
    const qsizetype end = header.indexOf("\r\n", start);
    return header.mid(start, end - start).trimmed();
}

// A test article of the group with a numbered subject and Message-ID.
inline FakeArticle MakeArticle(qint64 number, const QByteArray& group, const QByteArray& subject = {})
{
    QByteArray text = "Path: fake!not-for-mail\r\nFrom: poster@example.com\r\nNewsgroups: " + group + "\r\n";
    text += "Subject: " + (subject.isEmpty() ? "Article " + QByteArray::number(number) : subject) + "\r\n";
    text += "Date: Thu, 17 Dec 2026 06:00:00 +0000\r\n";
    text += "Message-ID: <a" + QByteArray::number(number) + "." + group + "@example.com>\r\n";
    text += "\r\nBody of article " + QByteArray::number(number) + "\r\n.leading dot line\r\nlast line\r\n";
    return {number, text};
}

// A group of articles numbered first.. (count of them).
inline FakeGroup MakeGroup(const QByteArray& name, qint64 first, int count)
{
    FakeGroup group{name, {}, true, "20260101"};
    for (qint64 n = first; n < first + count; ++n)
        group.articles.push_back(MakeArticle(n, name));
    return group;
}

// The overview line of an article (number, subject, from, date, Message-ID, references, bytes,
// lines), CR LF ended.
inline QByteArray OverviewLine(const FakeArticle& article)
{
    const QByteArray& t = article.text;
    const qsizetype headerEnd = t.indexOf("\r\n\r\n");
    const QByteArray body = headerEnd < 0 ? QByteArray() : t.mid(headerEnd + 4);
    return QByteArray::number(article.number) + '\t' + HeaderField(t, "Subject") + '\t' + HeaderField(t, "From") + '\t'
           + HeaderField(t, "Date") + '\t' + HeaderField(t, "Message-ID") + '\t' + HeaderField(t, "References") + '\t'
           + QByteArray::number(t.size()) + '\t' + QByteArray::number(body.count("\r\n")) + "\r\n";
}

// Serves one connection.
inline void ServeNntp(QSslSocket& s, FakeNewsServer& server)
{
    using sockettest::ReadLine;
    ++server.sessions;
    // Pieces go out as written, not held back for the client's acknowledgement.
    s.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    FakeGroup* current = nullptr;
    int pointer = 0;  // index into current->articles; -1 none
    bool authenticated = false;
    bool userGiven = false;
    bool tls = server.tlsFromStart;
    int cutSeen = 0;

    auto write = [&](const QByteArray& bytes) {
        if (server.pieceBytes <= 0) {
            sockettest::WriteAll(s, bytes);
            return;
        }
        for (qsizetype at = 0; at < bytes.size(); at += server.pieceBytes)
            sockettest::WriteAll(s, bytes.mid(at, server.pieceBytes));
    };
    // Writes a reply, or cuts it and closes the connection; false when the session is over.
    auto reply = [&](const QByteArray& verb, const QByteArray& bytes) {
        if (!server.cutReplyTo.isEmpty() && verb == server.cutReplyTo && ++cutSeen == server.cutReplyNumber) {
            write(bytes.left(server.cutAfterBytes));
            s.disconnectFromHost();
            if (s.state() != QAbstractSocket::UnconnectedState)
                s.waitForDisconnected(2000);
            return false;
        }
        write(bytes);
        return true;
    };
    auto findArticle = [&](const QByteArray& argument, const FakeArticle** found, bool* byId) {
        *found = nullptr;
        *byId = argument.startsWith('<');
        if (*byId) {
            for (const FakeGroup& g : server.groups) {
                for (const FakeArticle& a : g.articles) {
                    if (HeaderField(a.text, "Message-ID") == argument)
                        *found = &a;
                }
            }
            return;
        }
        if (current == nullptr)
            return;
        if (argument.isEmpty()) {
            if (pointer >= 0 && pointer < int(current->articles.size()))
                *found = &current->articles[size_t(pointer)];
            return;
        }
        const qint64 n = argument.toLongLong();
        for (size_t i = 0; i < current->articles.size(); ++i) {
            if (current->articles[i].number == n) {
                *found = &current->articles[i];
                pointer = int(i);
            }
        }
    };

    if (server.tlsFromStart && !sockettest::StartServerTls(s, server.tlsCertificate, server.tlsKey))
        return;
    sockettest::WriteAll(s, server.greeting + "\r\n");
    for (;;) {
        QByteArray line = ReadLine(s);
        if (line.isEmpty())
            return;
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        server.commands.append(line);
        const QList<QByteArray> words = line.split(' ');
        const QByteArray verb = words[0].toUpper();
        // A group named by GROUP is selected even when the script or the test answers it.
        auto selectGroup = [&] {
            current = nullptr;
            for (FakeGroup& g : server.groups) {
                if (g.name == words.value(1))
                    current = &g;
            }
            pointer = current == nullptr || current->articles.empty() ? -1 : 0;
        };
        if (verb == "GROUP")
            selectGroup();
        const auto scripted = std::find_if(server.script.begin(), server.script.end(),
                                           [&](const auto& pair) { return pair.first == line; });
        if (scripted != server.script.end()) {
            const QByteArray bytes = scripted->second;
            server.script.erase(scripted);
            if (!reply(verb, bytes))
                return;
            continue;
        }
        if (server.answer && server.answer(s, line))
            continue;
        const bool exempt
            = verb == "AUTHINFO" || verb == "QUIT" || verb == "MODE" || verb == "CAPABILITIES" || verb == "STARTTLS";
        if (!exempt && (!authenticated || server.authNeverEnough)
            && (server.authRequiredFor.contains(verb) || server.authRequiredFor.contains("*"))) {
            if (!reply(verb, "480 authentication required\r\n"))
                return;
            continue;
        }
        QByteArray out;
        if (verb == "MODE") {
            out = "200 reader mode\r\n";
        } else if (verb == "CAPABILITIES") {
            out = "101 Capability list:\r\nVERSION 2\r\nREADER\r\nAUTHINFO USER\r\n";
            if (server.xover)
                out += "OVER\r\n";
            if (!tls && server.offerStartTls && !server.tlsCertificate.isEmpty())
                out += "STARTTLS\r\n";
            out += ".\r\n";
        } else if (verb == "STARTTLS") {
            if (tls || server.tlsCertificate.isEmpty()) {
                out = "502 no TLS here\r\n";
            } else {
                sockettest::WriteAll(s, "382 continue with TLS negotiation\r\n");
                if (!sockettest::StartServerTls(s, server.tlsCertificate, server.tlsKey))
                    return;
                tls = true;
                authenticated = false;
                continue;
            }
        } else if (verb == "AUTHINFO" && words.value(1).toUpper() == "USER") {
            userGiven = words.value(2) == server.user;
            out = "381 password required\r\n";
        } else if (verb == "AUTHINFO" && words.value(1).toUpper() == "PASS") {
            authenticated = userGiven && words.value(2) == server.password;
            out = authenticated ? "281 authentication accepted\r\n" : "481 authentication failed\r\n";
        } else if (verb == "GROUP") {
            if (current == nullptr) {
                out = "411 no such group\r\n";
            } else {
                const int count = int(current->articles.size());
                const qint64 first = count > 0 ? current->articles.front().number : 1;
                const qint64 last = count > 0 ? current->articles.back().number : 0;
                out = "211 " + QByteArray::number(count) + ' ' + QByteArray::number(first) + ' '
                      + QByteArray::number(last) + ' ' + current->name + "\r\n";
            }
        } else if (verb == "NEXT") {
            if (!server.next)
                out = "500 command not recognized\r\n";
            else if (current == nullptr)
                out = "412 no newsgroup selected\r\n";
            else if (pointer < 0 || pointer + 1 >= int(current->articles.size()))
                out = "421 no next article\r\n";
            else {
                ++pointer;
                const FakeArticle& a = current->articles[size_t(pointer)];
                out = "223 " + QByteArray::number(a.number) + ' ' + HeaderField(a.text, "Message-ID") + "\r\n";
            }
        } else if (verb == "STAT" || verb == "HEAD" || verb == "ARTICLE" || verb == "BODY") {
            const FakeArticle* a = nullptr;
            bool byId = false;
            findArticle(words.value(1), &a, &byId);
            if (a == nullptr) {
                out = byId                 ? "430 no such article\r\n"
                      : current == nullptr ? "412 no newsgroup selected\r\n"
                                           : "423 no such article number\r\n";
            } else {
                const QByteArray id = HeaderField(a->text, "Message-ID");
                const qint64 number = byId ? 0 : a->number;
                const qsizetype headerEnd = a->text.indexOf("\r\n\r\n");
                const QByteArray status = ' ' + QByteArray::number(number) + ' ' + id;
                if (verb == "STAT")
                    out = "223" + status + "\r\n";
                else if (verb == "HEAD")
                    out = "221" + status + "\r\n" + DotStuffed(a->text.left(headerEnd + 2)) + ".\r\n";
                else if (verb == "BODY")
                    out = "222" + status + "\r\n" + DotStuffed(a->text.mid(headerEnd + 4)) + ".\r\n";
                else
                    out = "220" + status + "\r\n" + DotStuffed(a->text) + ".\r\n";
            }
        } else if (verb == "XOVER" || verb == "OVER") {
            if (!server.xover) {
                out = "500 command not recognized\r\n";
            } else if (current == nullptr) {
                out = "412 no newsgroup selected\r\n";
            } else {
                const QByteArray range = words.value(1);
                const qsizetype dash = range.indexOf('-');
                const qint64 from = (dash < 0 ? range : range.left(dash)).toLongLong();
                const qint64 to = dash < 0                        ? from
                                  : range.mid(dash + 1).isEmpty() ? LLONG_MAX
                                                                  : range.mid(dash + 1).toLongLong();
                QByteArray lines;
                for (const FakeArticle& a : current->articles) {
                    if (a.number >= from && a.number <= to)
                        lines += OverviewLine(a);
                }
                out = lines.isEmpty() ? "420 no article in that range\r\n"
                                      : "224 overview information follows\r\n" + DotStuffed(lines) + ".\r\n";
            }
        } else if (verb == "LIST") {
            out = "215 list of newsgroups follows\r\n";
            for (const FakeGroup& g : server.groups) {
                const qint64 last = g.articles.empty() ? 0 : g.articles.back().number;
                const qint64 first = g.articles.empty() ? 1 : g.articles.front().number;
                out += g.name + ' ' + QByteArray::number(last) + ' ' + QByteArray::number(first) + ' '
                       + (g.postingAllowed ? "y" : "n") + "\r\n";
            }
            out = "215 list of newsgroups follows\r\n" + DotStuffed(out.mid(out.indexOf('\n') + 1)) + ".\r\n";
        } else if (verb == "NEWGROUPS") {
            QByteArray date = words.value(1);
            if (date.size() == 6)
                date = "20" + date;
            out = "231 list of new newsgroups follows\r\n";
            for (const FakeGroup& g : server.groups) {
                if (g.created >= date) {
                    const qint64 last = g.articles.empty() ? 0 : g.articles.back().number;
                    const qint64 first = g.articles.empty() ? 1 : g.articles.front().number;
                    out += g.name + ' ' + QByteArray::number(last) + ' ' + QByteArray::number(first) + ' '
                           + (g.postingAllowed ? "y" : "n") + "\r\n";
                }
            }
            out = "231 list of new newsgroups follows\r\n" + DotStuffed(out.mid(out.indexOf('\n') + 1)) + ".\r\n";
        } else if (verb == "POST") {
            if (server.postRefused) {
                out = "440 posting not permitted\r\n";
            } else {
                sockettest::WriteAll(s, "340 send article to be posted\r\n");
                QByteArray article = sockettest::ReadUntil(s, "\r\n.\r\n");
                if (!article.endsWith("\r\n.\r\n"))
                    return;
                server.posted.append(article);
                if (server.rejectPostedArticle) {
                    out = "441 posting failed\r\n";
                } else {
                    // Undo the dot-stuffing and file the article in its groups.
                    QByteArray text;
                    const QList<QByteArray> lines = article.chopped(3).split('\n');
                    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
                        const QByteArray& l = lines[i];
                        text += (l.startsWith("..") ? l.mid(1) : l) + '\n';
                    }
                    const QList<QByteArray> names = HeaderField(text, "Newsgroups").split(',');
                    for (FakeGroup& g : server.groups) {
                        if (names.contains(g.name)) {
                            const qint64 number = g.articles.empty() ? 1 : g.articles.back().number + 1;
                            g.articles.push_back({number, text});
                        }
                    }
                    out = "240 article posted ok\r\n";
                }
            }
        } else if (verb == "QUIT") {
            ++server.quits;
            reply(verb, "205 closing connection\r\n");
            return;
        } else {
            out = "500 command not recognized\r\n";
        }
        if (!reply(verb, out))
            return;
    }
}

}  // namespace nntptest
