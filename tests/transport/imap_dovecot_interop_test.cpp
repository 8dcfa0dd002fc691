// The IMAP4 client against a real Dovecot on loopback: log-on over plain, IMAPS and STARTTLS with
// LOGIN and AUTHENTICATE CRAM-MD5 and a password full of quoting traps, the tags it sends, a
// logged-on session reused without a word to the server, no password in any log, FETCH replies
// compared byte for byte with what Dovecot stored, and LIST replies (quoted and literal names) of
// both hierarchy delimiters mapped to local folder names and back to the very same mailboxes.
#include "transport/imap_client.h"

#include "foundation/mailer_settings.h"
#include "mail/account_flags.h"
#include "socket_test_server.h"
#include "support/dovecot_server.h"
#include "support/imap_dovecot_environment.h"
#include "support/modal_recorder.h"
#include "support/pop3_test_account.h"
#include "support/scoped_setting.h"
#include "transport/imap_mailbox_names.h"
#include "transport/imap_response.h"
#include "transport/imap_text.h"
#include "transport/account_table.h"
#include "transport/protocol_logs.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <memory>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A blank, a double quote, a backslash and Japanese: LOGIN must send it as a literal or an escaped
// quoted string, CRAM-MD5 must key its digest with the UTF-8 bytes.
const QString kHardPassword = u"pass word\"with\\日本語"_s;

using peers::dotServer;
using peers::imapDovecotError;
using peers::slashServer;

// The data of every literal of a reply, walked by its lines: a line ending in "{n}" is followed by
// n bytes of data, whatever they hold.
QList<QByteArray> LiteralsOf(const QByteArray& reply)
{
    QList<QByteArray> literals;
    qsizetype at = 0;
    while (at < reply.size()) {
        const qsizetype end = reply.indexOf("\r\n", at);
        if (end < 0)
            break;
        const QByteArray line = reply.mid(at, end - at);
        at = end + 2;
        const qsizetype open = line.lastIndexOf('{');
        bool number = false;
        const qsizetype size
            = open < 0 || !line.endsWith('}') ? 0 : line.mid(open + 1, line.size() - open - 2).toLongLong(&number);
        if (number) {
            literals.append(reply.mid(at, size));
            at += size;
        }
    }
    return literals;
}

// The tags of the commands the session log shows, in order.
QStringList SentTags(const QString& log)
{
    static const QRegularExpression command(
        u"^([A-Z]\\d{4,}) (CAPABILITY|STARTTLS|LOGIN|AUTHENTICATE|NOOP|SELECT|LIST|FETCH|UID|CLOSE|LOGOUT)\\b"_s,
        QRegularExpression::MultilineOption);
    QStringList tags;
    for (auto it = command.globalMatch(log); it.hasNext();)
        tags << it.next().captured(1);
    return tags;
}

int CountOf(const QByteArray& text, const QByteArray& part)
{
    int count = 0;
    for (qsizetype at = text.indexOf(part); at >= 0; at = text.indexOf(part, at + 1))
        ++count;
    return count;
}

class ImapDovecot : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!peers::DovecotServer::CanRunImap(nullptr))
            GTEST_SKIP() << imapDovecotError.toStdString();
        ASSERT_NE(slashServer, nullptr) << imapDovecotError.toStdString();
        ASSERT_TRUE(data.isValid());
        Use(slashServer);
    }

    // A fresh user on server, the account pointed at its plain port.
    void Use(peers::DovecotServer* server)
    {
        static std::atomic<int> users{0};
        dovecot = server;
        account.user = u"imapuser%1"_s.arg(++users);
        account.password = kHardPassword;
        account.host = u"localhost"_s;
        ASSERT_TRUE(dovecot->AddUser(account.user, account.password));
    }

    // Logs on in the mode (0 plain, 1 IMAPS, 2 STARTTLS) with LOGIN or CRAM-MD5.
    bool LogOn(CImapManeger& client, int tlsMode = 0, bool cramMd5 = false, const QString& mailDirectory = {})
    {
        account.tlsMode = tlsMode;
        EXPECT_TRUE(peers::PreparePop3Account(data.path(), account));
        CAccountManeger& accounts = TheAccountManager();
        // The account's own folders, which a server mailbox of the same name must not become.
        accounts.SetDefaultAccountPaths(0);
        accounts.SetAccountFlag(0, true, kFlagImap4);
        accounts.SetAccountFlag(0, cramMd5, kFlagReceiveCramMd5);
        job = peers::MakePop3Job(account);
        EXPECT_NE(job, nullptr);
        if (!job)
            return false;
        job->options.imapMailDirectory = mailDirectory;
        job->options.verifyCertificate = verifyCertificate;
        const int port = tlsMode == 1 ? dovecot->ImapsPort() : dovecot->ImapPort();
        return client.ImapConnectAndLogin(job.get(), account.host, port, account.user, account.password, nullptr);
    }

    // Dovecot's log lines of this user's IMAP4 log-ons. Its log process writes a moment after the
    // log-on's answer: with atLeastOne, waits for the first line a short while.
    QByteArray LoginsSeen(bool atLeastOne = false) const
    {
        const QByteArray login = "Login: user=<" + account.user.toUtf8() + ">";
        QByteArray lines;
        for (int wait = 0; wait < 40; ++wait) {
            const QByteArray log = dovecot->LogText();
            for (qsizetype at = log.indexOf(login); at >= 0; at = log.indexOf(login, at + 1)) {
                const qsizetype start = log.lastIndexOf('\n', at) + 1;
                const QByteArray line = log.mid(start, log.indexOf('\n', at) - start + 1);
                if (line.contains("imap-login:"))
                    lines += line;
            }
            if (!lines.isEmpty() || !atLeastOne)
                break;
            QThread::msleep(50);
        }
        return lines;
    }

    sockettest::SocketSettingsScope socketSettings{0, 100};
    const ScopedSetting<int> collectLog{CollectLog, 1};
    const ScopedSetting<AccountFolderSet> folderSet{CurrentFolderSet};
    const ScopedSetting<int> accountIndex{CurrentAccountIndex};
    const ScopedSetting<int> activeAccountIndex{ActiveAccountIndex};
    ModalRecorder modals;
    peers::DovecotServer* dovecot = nullptr;
    peers::Pop3AccountSettings account;
    int verifyCertificate = 1;
    QTemporaryDir data;
    std::unique_ptr<CComInfo> job;
};

// ---- Log-on ----

struct LogOnCase {
    const char* name;
    int tlsMode;
    bool cramMd5;
    char tagPrefix;
    const char* method;  // as Dovecot logs the log-on
};

class ImapDovecotLogOn : public ImapDovecot, public ::testing::WithParamInterface<LogOnCase> {};

TEST_P(ImapDovecotLogOn, LogsOnWithTheHardPasswordAndNumberedTagsAndNeverLogsIt)
{
    const LogOnCase& c = GetParam();
    CImapManeger client(c.tagPrefix);
    ASSERT_TRUE(LogOn(client, c.tlsMode, c.cramMd5))
        << client.SessionCommandLog().toStdString() << client.SessionErrorLog().toStdString()
        << modals.texts().join(u'\n').toStdString() << dovecot->LogText().right(1500).constData();
    EXPECT_TRUE(client.LoggedOn());

    const QByteArray logins = LoginsSeen(true);
    EXPECT_EQ(CountOf(logins, "Login:"), 1) << logins.constData();
    EXPECT_TRUE(logins.contains(QByteArray(", method=") + c.method + ",")) << logins.constData();
    EXPECT_EQ(logins.contains(", TLS"), c.tlsMode != 0) << logins.constData();

    // A0000, A0001, ... with no gap, from the first command of the connection on.
    const QStringList tags = SentTags(client.SessionCommandLog());
    ASSERT_FALSE(tags.isEmpty()) << client.SessionCommandLog().toStdString();
    for (int i = 0; i < tags.size(); ++i)
        EXPECT_EQ(tags[i], QChar::fromLatin1(c.tagPrefix) + u"%1"_s.arg(i, 4, 10, QChar(u'0')))
            << client.SessionCommandLog().toStdString();

    // A NOOP works on the logged-on connection.
    EXPECT_TRUE(client.ImapNoop()) << client.SessionCommandLog().toStdString();

    const QStringList logs = {client.SessionCommandLog(), client.SessionErrorLog(), SharedLogText(ProtocolLog::Imap4),
                              SharedLogText(ProtocolLog::Socket)};
    for (const QString& log : logs) {
        EXPECT_FALSE(log.contains(kHardPassword)) << log.toStdString();
        // A log that takes the bytes one character each would show the password so.
        EXPECT_FALSE(log.contains(QString::fromLatin1(kHardPassword.toUtf8()))) << log.toStdString();
        EXPECT_FALSE(log.contains(u"pass word"_s)) << log.toStdString();
    }
    EXPECT_TRUE(client.SessionCommandLog().contains(SecretLogText)) << client.SessionCommandLog().toStdString();
    EXPECT_TRUE(SharedLogText(ProtocolLog::Imap4).contains(SecretLogText));
    EXPECT_TRUE(client.SessionErrorLog().contains(SecretLogText)) << client.SessionErrorLog().toStdString();
    client.ImapDisconnect(true, false);
    EXPECT_FALSE(client.LoggedOn());
}

INSTANTIATE_TEST_SUITE_P(Sessions, ImapDovecotLogOn,
                         ::testing::Values(LogOnCase{"PlainLogin", 0, false, 'A', "PLAIN"},
                                           LogOnCase{"PlainCramMd5", 0, true, 'A', "CRAM-MD5"},
                                           LogOnCase{"ImapsLogin", 1, false, 'A', "PLAIN"},
                                           LogOnCase{"ImapsCramMd5", 1, true, 'A', "CRAM-MD5"},
                                           LogOnCase{"StartTlsLogin", 2, false, 'A', "PLAIN"},
                                           LogOnCase{"StartTlsCramMd5", 2, true, 'A', "CRAM-MD5"},
                                           LogOnCase{"ReceivePrefixLogin", 0, false, 'B', "PLAIN"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImapDovecot, AWrongPasswordFailsWithEitherMethod)
{
    for (const bool cramMd5 : {false, true}) {
        account.password = u"pass word\"with\\日本"_s;
        CImapManeger client;
        EXPECT_FALSE(LogOn(client, 0, cramMd5)) << cramMd5;
        // One communication error dialog for each refused log-on.
        EXPECT_EQ(modals.texts().count(u"CComErrorDialog"_s), cramMd5 ? 2 : 1);
        EXPECT_FALSE(client.LoggedOn());
        EXPECT_TRUE(LoginsSeen().isEmpty()) << LoginsSeen().constData();
    }
}

TEST_F(ImapDovecot, ALoggedOnSessionIsReusedWithoutASecondLogOn)
{
    CImapManeger client;
    ASSERT_TRUE(LogOn(client)) << client.SessionCommandLog().toStdString();
    ASSERT_EQ(CountOf(LoginsSeen(true), "Login:"), 1);
    const QByteArray lastTag = client.LastTag();
    ASSERT_TRUE(client.ImapConnectAndLogin(job.get(), account.host, dovecot->ImapPort(), account.user, account.password,
                                           nullptr));
    EXPECT_TRUE(client.LoggedOn());
    EXPECT_EQ(client.LastTag(), lastTag) << "a command went out on reuse";
    EXPECT_FALSE(client.SessionCommandLog().contains(u" LOGIN "_s)) << client.SessionCommandLog().toStdString();
    EXPECT_EQ(CountOf(LoginsSeen(), "Login:"), 1) << LoginsSeen().constData();
    // Still the same connection: the next tag goes on from the last one.
    EXPECT_TRUE(client.ImapNoop());
    EXPECT_EQ(CountOf(LoginsSeen(), "Login:"), 1);
    EXPECT_NE(client.LastTag(), "A0000");
    client.ImapDisconnect(true, false);
}

// A server that refuses plain-text log-ons without TLS says LOGINDISABLED: the password never
// goes to it in LOGIN; CRAM-MD5, and LOGIN after STARTTLS, still log on. (Dovecot trusts a
// connection whose two ends have one address, so the client comes from 127.0.0.1 to 127.0.0.2.)
TEST_F(ImapDovecot, LoginIsNeverSentToAServerThatAnnouncesLoginDisabled)
{
    peers::DovecotServer strict(peers::DovecotLayout::MaildirSlash);
    QString error;
    ASSERT_TRUE(strict.Start(&error, "disable_plaintext_auth = yes\nlisten = 127.0.0.1, 127.0.0.2\n"))
        << error.toStdString();
    Use(&strict);
    account.host = u"127.0.0.2"_s;
    // The throw-away certificate names 127.0.0.1 only; what is checked here is not the trust.
    verifyCertificate = 0;
    {
        CImapManeger client;
        EXPECT_FALSE(LogOn(client, 0, false));
        EXPECT_TRUE(client.SessionCommandLog().contains(u"LOGINDISABLED"_s))
            << client.SessionCommandLog().toStdString();
        EXPECT_FALSE(client.SessionCommandLog().contains(u" LOGIN "_s)) << client.SessionCommandLog().toStdString();
        EXPECT_TRUE(LoginsSeen().isEmpty());
    }
    {
        CImapManeger client;
        EXPECT_TRUE(LogOn(client, 0, true)) << client.SessionCommandLog().toStdString();
        client.ImapDisconnect(true, false);
    }
    {
        CImapManeger client;
        EXPECT_TRUE(LogOn(client, 2, false)) << client.SessionCommandLog().toStdString();
        client.ImapDisconnect(true, false);
    }
    EXPECT_EQ(CountOf(LoginsSeen(true), "Login:"), 2) << LoginsSeen().constData();
}

// A server without TLS offers no STARTTLS: a session set to STARTTLS stops after CAPABILITY and
// never logs on in the clear.
TEST_F(ImapDovecot, StartTlsNotOfferedFailsWithoutAPlainFallback)
{
    peers::DovecotServer plain(peers::DovecotLayout::MaildirSlash);
    QString error;
    // Its TLS listeners stay, without TLS, so that it starts as every other.
    ASSERT_TRUE(plain.Start(&error,
                            "ssl = no\n"
                            "service imap-login {\n  inet_listener imaps {\n    ssl = no\n  }\n}\n"
                            "service pop3-login {\n  inet_listener pop3s {\n    ssl = no\n  }\n}\n"))
        << error.toStdString();
    Use(&plain);
    CImapManeger client;
    EXPECT_FALSE(LogOn(client, 2, false));
    EXPECT_FALSE(client.LoggedOn());
    const QString log = client.SessionCommandLog();
    EXPECT_TRUE(log.contains(u"A0000 CAPABILITY"_s)) << log.toStdString();
    EXPECT_FALSE(log.contains(u"A0001 STARTTLS"_s)) << log.toStdString();
    EXPECT_FALSE(log.contains(u" LOGIN "_s)) << log.toStdString();
    EXPECT_TRUE(LoginsSeen().isEmpty());
}

// ---- Message bytes ----

// Messages whose bytes a client could bend: 8-bit text in three Japanese encodings (Shift_JIS
// with 0x5C as a second byte), bare CRs, lines that look like the client's own tags and like
// FETCH responses, braces that look like literal headers.
QList<QByteArray> AwkwardMessages()
{
    const QByteArray head
        = "From: =?UTF-8?B?5bGx55Sw?= <taro@example.net>\r\nTo: <hanako@example.jp>\r\n"
          "Date: Thu, 17 Dec 2026 09:00:00 +0900\r\nMIME-Version: 1.0\r\n";
    QByteArray tagLines;
    for (int i = 0; i < 12; ++i)
        tagLines += "A" + QByteArray::number(i).rightJustified(4, '0') + " OK FETCH completed.\r\n";
    return {
        head + "Subject: \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e UTF-8\r\nContent-Type: text/plain; charset=UTF-8\r\n"
               "Content-Transfer-Encoding: 8bit\r\n\r\n\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe6\x9c\xac"
               "\xe6\x96\x87\xe3\x80\x82\r\n",
        head + "Subject: Shift_JIS\r\nContent-Type: text/plain; charset=Shift_JIS\r\n\r\n"
               "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x95\x5c\x82\xc6\x83\x5c\x83\x74\x83\x67\r\n\\\\\r\n",
        head + "Subject: ISO-2022-JP\r\nContent-Type: text/plain; charset=ISO-2022-JP\r\n\r\n"
               "\x1b$BF|K\\8l$NK\\J8\x1b(B plain\r\n\x1b$B$\"\x1b(B\r\n",
        head + "Subject: bare CR\r\n\r\nline one\rstill line one\r\nends in CR CR\r\r\n\r\n\rstarts with CR\r\n",
        head + "Subject: tag lines\r\n\r\n" + tagLines
            + "* 2 FETCH (UID 99 BODY[] {5}\r\n)\r\n{12}\r\nB0000 OK\r\n+ go ahead\r\n",
    };
}

TEST_F(ImapDovecot, FetchReturnsExactlyTheBytesDovecotStored)
{
    const QList<QByteArray> messages = AwkwardMessages();
    QList<quint32> uids;
    for (const QByteArray& message : messages) {
        uids << dovecot->AppendMessage(account.user, u"INBOX"_s, message);
        ASSERT_NE(uids.last(), 0u);
        // Every line already ends in CR LF, so Dovecot keeps what it was given.
        ASSERT_EQ(dovecot->StoredMessage(account.user, u"INBOX"_s, uids.last()), message);
    }
    for (const int tlsMode : {0, 1}) {
        CImapManeger client;
        ASSERT_TRUE(LogOn(client, tlsMode)) << client.SessionCommandLog().toStdString();
        QByteArray reply;
        bool readOnly = true;
        ASSERT_TRUE(client.ImapSelect("INBOX", reply, &readOnly)) << reply.constData();

        // All at once, through the data reader.
        ASSERT_TRUE(client.ImapUid("FETCH 1:* (UID BODY.PEEK[])", reply, true)) << reply.right(500).constData();
        const qsizetype lastLine = reply.lastIndexOf("\r\n", reply.size() - 3) + 2;
        EXPECT_TRUE(reply.mid(lastLine).startsWith(client.LastTag() + " OK ")) << reply.right(300).constData();
        const QList<QByteArray> fetched = LiteralsOf(reply);
        ASSERT_EQ(fetched.size(), messages.size()) << reply.constData();
        for (int i = 0; i < messages.size(); ++i)
            EXPECT_EQ(fetched[i], dovecot->StoredMessage(account.user, u"INBOX"_s, uids[i])) << i;

        // One at a time, through the reply reader.
        for (int i = 0; i < messages.size(); ++i) {
            ASSERT_TRUE(client.ImapUid("FETCH " + QByteArray::number(uids[i]) + " (BODY.PEEK[])", reply, false))
                << reply.constData();
            const QList<QByteArray> one = LiteralsOf(reply);
            ASSERT_EQ(one.size(), 1) << reply.constData();
            EXPECT_EQ(one[0], messages[i]) << i;
        }
        client.ImapDisconnect(true, false);
    }
}

// ---- Mailbox names ----

struct NameCase {
    QString server;   // the name as Dovecot shows it decoded, below the prefix
    QString local;    // the local folder name the client makes of it ('/' between levels)
    bool selectable;  // made with a message in it; else only the level above another (\Noselect)
};

// The mailboxes of both layouts; d is the server's delimiter.
QList<NameCase> NameCases(QChar d)
{
    const QString sep(d);
    QList<NameCase> cases = {
        // A server mailbox called like the local inbox must not become it.
        {u"受信"_s, u"Rx$_受信"_s, true},
        {u"A&B"_s, u"A&B"_s, true},
        {u"with blank"_s, u"with_s$p$a#_blank"_s, true},
        {u"say \"hi\""_s, u"say_s$p$a#__q$u$o#_hi_q$u$o#_"_s, true},
        // Five quotes: Dovecot sends this one as a literal, not a quoted string.
        {u"q\"u\"o\"t\"e\"s"_s, u"q_q$u$o#_u_q$u$o#_o_q$u$o#_t_q$u$o#_e_q$u$o#_s"_s, true},
        {u"back\\slash"_s, u"back_y$e$n#_slash"_s, true},
        {u"a:b;c"_s, u"a_c$o$l#_b_s$e$m#_c"_s, true},
        {u"日本語"_s, u"日本語"_s, false},
        {u"日本語"_s + sep + u"下位"_s, u"日本語/下位"_s, true},
        {u"Work"_s, u"Work"_s, false},
        {u"Work"_s + sep + u"Sub folder"_s, u"Work/Sub_s$p$a#_folder"_s, true},
    };
    if (d == u'.')
        cases.append({u"a/b"_s, u"a_s$l$a#_b"_s, true});
    else
        cases.append({u"a.b"_s, u"a.b"_s, true});
    return cases;
}

struct LayoutCase {
    const char* name;
    bool dot;
    const char* mailDirectory;
};

class ImapDovecotNames : public ImapDovecot, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ImapDovecotNames, ListNamesMapToLocalFoldersAndBackToTheSameMailboxes)
{
    const LayoutCase& c = GetParam();
    Use(c.dot ? dotServer : slashServer);
    const QChar d = dovecot->Delimiter();
    const QString prefix = dovecot->NamespacePrefix();
    const QString mailDirectory = QString::fromLatin1(c.mailDirectory);
    const QList<NameCase> cases = NameCases(d);
    for (const NameCase& n : cases) {
        if (!n.selectable)
            continue;
        QString error;
        ASSERT_TRUE(dovecot->CreateMailbox(account.user, prefix + n.server, &error)) << error.toStdString();
        ASSERT_NE(dovecot->AppendMessage(account.user, prefix + n.server,
                                         "Subject: " + n.local.toUtf8() + "\r\n\r\nbody\r\n"),
                  0u);
    }
    CImapManeger client;
    ASSERT_TRUE(LogOn(client, 0, false, mailDirectory)) << client.SessionCommandLog().toStdString();
    QByteArray reply;
    ASSERT_TRUE(client.ImapList("", "*", reply)) << reply.constData();
    // Dovecot used both forms a name can take besides an atom.
    EXPECT_TRUE(reply.contains("\\\"hi\\\"\"\r\n")) << reply.constData();
    EXPECT_TRUE(QRegularExpression(u"\\* LIST \\([^)]*\\) \"\\%1\" \\{\\d+\\}\r\n"_s.arg(d))
                    .match(QString::fromLatin1(reply))
                    .hasMatch())
        << reply.constData();

    int count = 0;
    bool overflow = false;
    QStringList refused;
    const QList<ImapListEntry> entries = ImapParseListResponse(reply, count, overflow, false, mailDirectory, &refused);
    EXPECT_FALSE(overflow);
    EXPECT_TRUE(refused.isEmpty()) << refused.join(u'\n').toStdString();
    QStringList locals;
    QStringList noSelect;
    for (int i = 0; i < count && i < entries.size(); ++i) {
        locals << entries[i].name;
        if (entries[i].attributes & ImapListNoSelect)
            noSelect << entries[i].name;
    }
    // The INBOX stays outside the mail directory both ways.
    EXPECT_TRUE(locals.contains(u"INBOX"_s)) << locals.join(u'\n').toStdString();
    EXPECT_EQ(ImapServerPathOfLocalName(u"INBOX"_s, d, mailDirectory, false), u"INBOX"_s);
    // With the prefix as the mail directory, the INBOX and the names below the prefix each map once.
    EXPECT_EQ(locals.size(), cases.size() + 1) << locals.join(u'\n').toStdString();

    for (const NameCase& n : cases) {
        SCOPED_TRACE(n.server.toStdString());
        EXPECT_TRUE(locals.contains(n.local)) << locals.join(u'\n').toStdString();
        EXPECT_EQ(noSelect.contains(n.local), !n.selectable);
        const QString server = ImapServerPathOfLocalName(n.local, d, mailDirectory, false);
        EXPECT_EQ(server, prefix + n.server);
        if (!n.selectable)
            continue;
        // The name made back from the local folder opens the mailbox the folder came from.
        bool readOnly = true;
        ASSERT_TRUE(client.ImapSelect(ImapQuote(EncodeMailboxName(server).toLatin1()), reply, &readOnly))
            << reply.constData();
        ASSERT_TRUE(client.ImapFetch("1 (BODY.PEEK[HEADER.FIELDS (SUBJECT)])", reply)) << reply.constData();
        EXPECT_TRUE(reply.contains("Subject: " + n.local.toUtf8() + "\r\n")) << reply.constData();
    }
    client.ImapDisconnect(true, false);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ImapDovecotNames,
                         ::testing::Values(LayoutCase{"SlashDelimiter", false, ""},
                                           LayoutCase{"DotDelimiterUnderInboxPrefix", true, "INBOX"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Dovecot takes a DEL (0x7F) in a new mailbox name and lists it in modified UTF-7; decoded, the
// name holds a control character, so it gives no local folder and one line in the IMAP4 log, and
// the mailboxes beside it are taken as usual.
TEST_F(ImapDovecot, AServerNameWithAControlCharacterIsSkippedWithALogLine)
{
    QString error;
    ASSERT_TRUE(dovecot->CreateMailbox(account.user, u"del\x7fname"_s, &error)) << error.toStdString();
    ASSERT_TRUE(dovecot->CreateMailbox(account.user, u"plain"_s, &error)) << error.toStdString();
    CImapManeger client;
    ASSERT_TRUE(LogOn(client)) << client.SessionCommandLog().toStdString();
    QByteArray reply;
    ASSERT_TRUE(client.ImapList("", "*", reply)) << reply.constData();
    ASSERT_TRUE(reply.contains(" del&AH8-name\r\n")) << reply.constData();

    int count = 0;
    bool overflow = false;
    QStringList refused;
    const QList<ImapListEntry> entries = ImapParseListResponse(reply, count, overflow, false, QString(), &refused);
    QStringList locals;
    for (int i = 0; i < count && i < entries.size(); ++i)
        locals << entries[i].name;
    locals.sort();
    EXPECT_EQ(locals, (QStringList{u"INBOX"_s, u"plain"_s}));
    ASSERT_EQ(refused.size(), 1) << refused.join(u'\n').toStdString();
    EXPECT_TRUE(refused[0].contains(u"del&AH8-name"_s)) << refused[0].toStdString();

    client.ImapLogRefusedNames(refused);
    EXPECT_TRUE(client.SessionCommandLog().contains(refused[0])) << client.SessionCommandLog().toStdString();
    client.ImapDisconnect(true, false);
}

}  // namespace
