#pragma once
// A throw-away INN for the news interop tests and the news benchmark: innd (taking articles from
// feeds) and two standalone nnrpd (readers: plain with STARTTLS offered, and TLS from the
// connect), all on 127.0.0.1 ports above 20000, everything (configuration, active file, history,
// spool, overview, logs, certificates) in one temporary folder. Stop() or the destructor ends
// them and waits for them.
//
// What it took to start INN this way (Debian inn2 2.7; the package's own server is left alone):
// - Every INN program finds its configuration through the INNCONF environment variable; our
//   inn.conf points pathetc, pathdb, pathspool, patharticles, pathoverview, pathincoming, pathtmp,
//   pathoutgoing, patharchive, pathrun, pathlog and pathhttp into the folder and keeps pathnews,
//   pathbin and pathcontrol at the package's programs. bindaddress 127.0.0.1 and port keep innd
//   on loopback; noreader stops innd from handing readers to an nnrpd of its own.
// - innd and nnrpd may be started as root: both switch to user "news" at once (innd -f and
//   nnrpd -D -f stay in the foreground, so they remain our children). Everything they write
//   (the whole folder, including the history files) must belong to "news"; the TLS key must be
//   readable by "news" only.
// - innd refuses to start without the history database: an empty "history" and "makedbz -i -o"
//   run as "news" make it; the active file is written directly (groups added later go through
//   "ctlinnd newgroup", which also stamps active.times for NEWGROUPS).
// - innd -N: no Perl or Python filters (the package's filter scripts would be loaded otherwise);
//   pgpverify, innwatch, status and timer logging are off; artcutoff 0 takes articles of any date.
// - Overview: tradindexed with enableoverview, written by innd itself (no overchan), so XOVER
//   answers as soon as innd has taken the article; storage is tradspool (one file per article).
// - readers.conf: every connection must authenticate (AUTHINFO USER/PASS checked by ckpasswd -f
//   against a file of crypt(3) SHA-512 hashes made with "openssl passwd -6"); until then reading
//   commands answer 480. An auth group with require_encryption and its own key gives, over TLS
//   only (from the connect or after STARTTLS), an access group that also sees the groups under
//   "korvi.secure"; the plain access group leaves them out.
// - Feeding: innd takes articles from 127.0.0.1 as the peer "ME" of incoming.conf; streaming
//   (MODE STREAM, TAKETHIS) takes ten thousand 4 KiB articles in a few seconds. Posts through
//   nnrpd reach innd over the UNIX socket in pathrun.
// - nnrpd logs through syslog only; innd's news log goes to its standard output (-d), kept in
//   "innd.out".
// - Stopping: innd takes many seconds to act on SIGTERM; "ctlinnd shutdown" ends it at once.
//   Each nnrpd daemon is killed with its process group, which holds its connection processes.
// - nnrpd writes the status line of ARTICLE and then the article in two writes; with Nagle on
//   its side, a client that delays its acknowledgement (40 ms on Linux) waits that long for
//   every article.
//
// Needs root (the servers switch users, the folder is given to "news"): CanRun() says why not.
//
// Typical use:
//     peers::InnServer inn;
//     ASSERT_TRUE(inn.Start(&error)) << error;
//     inn.AddUser("taro", "secret");
//     inn.CreateGroup("korvi.test.round");
//     inn.FeedArticles({peers::MakeTestArticle("korvi.test.round", 1, 4096)});
//     ... connect to 127.0.0.1:inn.ReaderPort(), trust inn.CaFile() ...

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "child_process.h"

namespace peers {

// The groups whose names start with this are readable over TLS only.
inline constexpr char kInnSecureGroupPrefix[] = "korvi.secure";

class InnServer {
public:
    InnServer();
    ~InnServer();
    InnServer(const InnServer&) = delete;
    InnServer& operator=(const InnServer&) = delete;

    // True when this process can start an INN here (running as root, inn2 installed, user news);
    // else false with the reason.
    static bool CanRun(QString* why);

    // Writes the configuration and starts innd and the readers; returns once all accept
    // connections. False with the reason (and the end of innd's output) in error.
    bool Start(QString* error);
    // Before Start: the readers' posts of a logged-in user carry a Cancel-Lock made with this
    // secret, and that user's cancels the matching Cancel-Key, so the server honours a cancel of
    // the user's own article (and only that: the server takes authenticated cancels only).
    void SetCancelLockSecret(const QByteArray& secret) { cancelLockSecret_ = secret; }
    // Stops the servers (and the readers' connection processes) and waits for them. Safe twice.
    void Stop();
    bool Running();

    // Adds a reader (or changes its password). Names cannot hold ':' or line ends.
    bool AddUser(const QString& user, const QString& password);
    // Makes a group through innd ("y": posting allowed, "n": not); false with innd's answer.
    bool CreateGroup(const QString& name, bool posting = true, QString* error = nullptr);
    // Feeds whole articles (CR LF or LF ends, each with Message-ID and Newsgroups) to innd in one
    // streaming session; the number innd took (a duplicate Message-ID is refused).
    int FeedArticles(const QList<QByteArray>& articles, QString* error = nullptr);
    // Cancels an article on the server (it disappears from its group, leaving a gap).
    bool RemoveArticle(const QByteArray& messageId, QString* error = nullptr);
    // The group's low and high article numbers from the active file; false when unknown.
    bool GroupRange(const QString& name, int* low, int* high) const;
    // The group's overview lines (as XOVER gives them, without line ends), read through a
    // reader session of the server's own user; empty when the group is empty or unknown.
    QList<QByteArray> OverviewLines(const QString& group) const;
    // The whole article (CR LF ends, dot-stuffing undone, no end line) by Message-ID or number
    // in group; empty when none.
    QByteArray ReadArticle(const QString& group, const QByteArray& argument) const;

    quint16 FeedPort() const { return feedPort_; }            // innd: IHAVE/TAKETHIS from 127.0.0.1
    quint16 ReaderPort() const { return readerPort_; }        // nnrpd, plain, STARTTLS offered
    quint16 ReaderTlsPort() const { return readerTlsPort_; }  // nnrpd, TLS from the connect on
    QString CaFile() const { return caFile_; }                // the authority of the server certificate
    QString Folder() const;
    // innd's output so far (its news log: one line per article taken or refused).
    QByteArray LogText() const;

private:
    bool WriteConfiguration(QString* error);
    bool StartOnce(QString* error);
    bool RunAsNews(const QString& program, const QStringList& arguments, QByteArray* output, QString* error) const;
    bool WriteUsers();

    std::unique_ptr<QTemporaryDir> dir_;
    ChildProcess innd_;
    ChildProcess reader_;
    ChildProcess readerTls_;
    QString caFile_;
    QString serverPem_;
    QString serverKey_;
    quint16 feedPort_ = 0;
    quint16 readerPort_ = 0;
    quint16 readerTlsPort_ = 0;
    QList<std::pair<QString, QByteArray>> users_;  // name, crypt hash
    QByteArray cancelLockSecret_;
    QString ownUser_;
    QString ownPassword_;
};

// An article as a news server hands it out: Path, From (an encoded-word name), Newsgroups,
// Subject (encoded Japanese and the number), Date, Message-ID "<news.NUMBER.TAG@example.net>",
// MIME headers, and a UTF-8 body filled up to about totalBytes with a line that begins with "."
// (dot-stuffed on the wire). tag keeps Message-IDs apart between tests of one server.
QByteArray MakeTestArticle(const QString& group, int number, int totalBytes, const QString& tag = {});
// The Message-ID MakeTestArticle gives (with angle brackets).
QByteArray TestArticleId(int number, const QString& tag);

}  // namespace peers
