// The throw-away Dovecot and the cutting proxy that the POP3 and SMTP interop tests build on,
// spoken to with Qt's own sockets (not the code under test): plain log-on, APOP time stamp in the
// greeting, STLS and POP3S with the throw-away authority, the mailbox as written, and a cut
// inside a RETR.
#include "support/cutting_proxy.h"
#include "support/dovecot_server.h"
#include "support/ssl_line_talk.h"

#include <QCryptographicHash>
#include <QSslSocket>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using peers::TrustingOnly;
using Pop3Talk = peers::LineTalk;

// gtest builds a new fixture object for each test, so each test talks to a server process of its
// own with a fresh mailbox, and nothing one test does to the mailbox can reach the next.
class DovecotFixture : public ::testing::Test {
protected:
    // GTEST_SKIP and a failed ASSERT both return from here, and gtest then leaves out the test
    // body. The bodies may therefore rely on a running server, the user and all three messages.
    void SetUp() override
    {
        QString why;
        if (!peers::DovecotServer::CanRun(&why))
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(dovecot.Start(&why)) << why.toStdString();
        // The blank in the password makes the log-ons show that PASS takes the rest of its line as
        // the password, and that the APOP digest covers the blank too.
        ASSERT_TRUE(dovecot.AddUser(u"taro"_s, u"pa ss-word"_s));
        ASSERT_TRUE(dovecot.WriteMailbox(u"taro"_s, {peers::MakeTestMessage(1, 4096), peers::MakeTestMessage(2, 100000),
                                                     peers::MakeTestMessage(3, 600)}));
    }
    peers::DovecotServer dovecot;
};

TEST_F(DovecotFixture, PlainLogOnListsTheMailboxAsWritten)
{
    QSslSocket socket;
    socket.connectToHost(u"127.0.0.1"_s, dovecot.Pop3Port());
    ASSERT_TRUE(socket.waitForConnected(10000));
    Pop3Talk pop(socket);
    const QByteArray greeting = pop.Line();
    ASSERT_TRUE(greeting.startsWith("+OK")) << greeting.constData();
    // The APOP time stamp, and the digest made from it as RFC 1939 says.
    const qsizetype open = greeting.indexOf('<');
    // The search starts at the opening bracket, so a stray '>' before it is passed over. A
    // greeting without a time stamp gives -1 and stops at the checks below, before mid() uses the
    // positions.
    const qsizetype close = greeting.indexOf('>', open);
    ASSERT_GT(open, 0);
    ASSERT_GT(close, open);
    // Both brackets belong to the digest input, hence the + 1: in "+OK <1.2@h>" they stand at 4
    // and 10, and 10 - 4 + 1 = 7 characters are taken.
    const QByteArray digest
        = QCryptographicHash::hash(greeting.mid(open, close - open + 1) + "pa ss-word", QCryptographicHash::Md5)
              .toHex();
    EXPECT_TRUE(pop.Command("APOP taro " + digest).startsWith("+OK"));
    // The blank after the 3 keeps a count such as 30 from passing. The total size that follows is
    // left out of the comparison.
    EXPECT_EQ(pop.Command("STAT").left(6), "+OK 3 ");
    ASSERT_TRUE(pop.Command("RETR 1").startsWith("+OK"));
    bool complete = false;
    const QByteArray message = pop.Data(&complete);
    EXPECT_TRUE(complete);
    EXPECT_TRUE(message.contains("Message-ID: <interop.1@example.net>\r\n"));
    // The leading dot comes stuffed.
    EXPECT_TRUE(message.contains("\r\n.. A line that begins with a dot.\r\n"));
    EXPECT_TRUE(pop.Command("QUIT").startsWith("+OK"));
    // Reading is not deleting: no DELE was sent, so the mailbox still holds its three messages
    // after QUIT.
    EXPECT_EQ(dovecot.MailboxMessageCount(u"taro"_s), 3);
}

TEST_F(DovecotFixture, StlsAndPop3sPresentACertificateOfTheThrowAwayAuthority)
{
    {
        QSslSocket socket;
        socket.setSslConfiguration(TrustingOnly(dovecot.CaFile()));
        socket.connectToHost(u"localhost"_s, dovecot.Pop3Port());
        ASSERT_TRUE(socket.waitForConnected(10000));
        Pop3Talk pop(socket);
        ASSERT_TRUE(pop.Line().startsWith("+OK"));
        ASSERT_TRUE(pop.Command("STLS").startsWith("+OK"));
        // The handshake may begin only after the whole +OK line has been read, since the next
        // bytes on the connection are TLS records and no longer text.
        socket.startClientEncryption();
        ASSERT_TRUE(socket.waitForEncrypted(10000)) << socket.errorString().toStdString();
        EXPECT_TRUE(pop.Command("USER taro").startsWith("+OK"));
        EXPECT_TRUE(pop.Command("PASS pa ss-word").startsWith("+OK"));
    }
    QSslSocket socket;
    socket.setSslConfiguration(TrustingOnly(dovecot.CaFile()));
    // With POP3S the handshake comes before any POP3 text, so here the greeting is read after
    // waitForEncrypted() and not before it as with STLS.
    socket.connectToHostEncrypted(u"localhost"_s, dovecot.Pop3sPort());
    ASSERT_TRUE(socket.waitForEncrypted(10000)) << socket.errorString().toStdString();
    Pop3Talk pop(socket);
    EXPECT_TRUE(pop.Line().startsWith("+OK"));
    EXPECT_TRUE(pop.Command("USER taro").startsWith("+OK"));
    EXPECT_TRUE(pop.Command("PASS wrong").startsWith("-ERR"));
}

TEST_F(DovecotFixture, ProxyCutsInsideTheChosenRetrOnce)
{
    peers::CuttingProxy proxy(dovecot.Pop3Port());
    ASSERT_TRUE(proxy.Start());
    proxy.CutInsideRetr(2, 5000);
    // Both rounds send the same commands. The first meets the cut, the second shows that the cut
    // is used up and that the server still delivers the message whole.
    for (int round = 0; round < 2; ++round) {
        QSslSocket socket;
        socket.connectToHost(u"127.0.0.1"_s, proxy.Port());
        ASSERT_TRUE(socket.waitForConnected(10000));
        Pop3Talk pop(socket);
        ASSERT_TRUE(pop.Line().startsWith("+OK"));
        ASSERT_TRUE(pop.Command("USER taro").startsWith("+OK"));
        ASSERT_TRUE(pop.Command("PASS pa ss-word").startsWith("+OK"));
        bool complete = false;
        // Message 1 goes through first, which shows that the cut is tied to message 2 and not to
        // the first RETR of a connection.
        ASSERT_TRUE(pop.Command("RETR 1").startsWith("+OK"));
        pop.Data(&complete);
        EXPECT_TRUE(complete);
        const QByteArray first = pop.Command("RETR 2");
        // The flag is still true from message 1, so the check for a cut passes only if Data()
        // itself sets it to false.
        const QByteArray data = pop.Data(&complete);
        if (round == 0) {
            // 5,000 bytes of the reply, its first line included, then the end of the connection.
            EXPECT_FALSE(complete);
            EXPECT_EQ(first.size() + data.size(), 5000);
        } else {
            EXPECT_TRUE(complete);
            EXPECT_GT(data.size(), 100000);
            pop.Command("QUIT");
        }
    }
    EXPECT_EQ(proxy.CutCount(), 1);
}

}  // namespace
