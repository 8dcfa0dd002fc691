// Messages received from a real Dovecot with the account's keep-source setting on: the source that
// the stored message leads back to, and the text reconstructed for a copy to a server, is byte for
// byte what Dovecot sent for it, as a plain POP3 session of the test's own fetches it again.
#include "mail/mail_manager.h"

#include "foundation/data_folder.h"
#include "mail/message_export.h"
#include "support/dovecot_server.h"
#include "support/modal_recorder.h"
#include "support/pop3_test_account.h"
#include "support/test_files.h"
#include "transport/pop3_client.h"

#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A minimal POP3 exchange written from RFC 1939, independent of the client under test.
class RawPop3 {
public:
    bool LogOn(quint16 port, const QString& user, const QString& password)
    {
        socket_.connectToHost(u"127.0.0.1"_s, port);
        return socket_.waitForConnected(5000) && ReadLine().startsWith("+OK")
               && Command("USER " + user.toUtf8()).startsWith("+OK")
               && Command("PASS " + password.toUtf8()).startsWith("+OK");
    }
    // The reply to RETR n behind its status line, through the end line ".", as it came.
    QByteArray Retrieve(int n)
    {
        if (!Command("RETR " + QByteArray::number(n)).startsWith("+OK"))
            return {};
        QByteArray data;
        for (;;) {
            const QByteArray line = ReadLine();
            if (line.isEmpty())
                return {};
            data += line;
            if (line == ".\r\n")
                return data;
        }
    }
    ~RawPop3()
    {
        if (socket_.state() == QAbstractSocket::ConnectedState)
            Command("QUIT");
    }

private:
    QByteArray Command(const QByteArray& command)
    {
        socket_.write(command + "\r\n");
        socket_.waitForBytesWritten(5000);
        return ReadLine();
    }
    QByteArray ReadLine()
    {
        while (!socket_.canReadLine()) {
            if (!socket_.waitForReadyRead(5000))
                return {};
        }
        return socket_.readLine();
    }
    QTcpSocket socket_;
};

// Bodies with what transfer changes: a line beginning ".", a lone ".", 8-bit bytes, a long line.
QList<QByteArray> SourceMessages()
{
    QList<QByteArray> messages;
    for (int i = 1; i <= 3; ++i) {
        QByteArray message = "From: =?ISO-2022-JP?B?GyRCOzNFRBsoQg==?= <yamada@example.net>\r\n"
                             "To: user@example.jp\r\n"
                             "Subject: source " + QByteArray::number(i) + "\r\n"
                             "Date: Mon, 14 Dec 2026 10:00:00 +0900\r\n"
                             "Message-ID: <source." + QByteArray::number(i) + "@example.net>\r\n"
                             "Content-Type: text/plain; charset=ISO-2022-JP\r\n"
                             "\r\n"
                             "\x1b$B$3$s$K$A$O\x1b(B\r\n"
                             ".leading dot\r\n"
                             ".\r\n"
                             "8-bit \xe9\xff bytes\r\n"
                             + QByteArray(1200 * i, 'x') + "\r\n";
        messages.append(message);
    }
    return messages;
}

// The source messages received from a fresh Dovecot by an account that keeps their sources.
class MessageSourceDovecot : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString why;
        if (!peers::DovecotServer::CanRun(&why))
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(dovecot.Start(&why)) << why.toStdString();
        account.user = u"source"_s;
        account.password = u"Zq7-source-Secret"_s;
        account.port = dovecot.Pop3Port();
        ASSERT_TRUE(dovecot.AddUser(account.user, account.password));
        ASSERT_TRUE(dovecot.WriteMailbox(account.user, messages));
        ASSERT_TRUE(peers::PreparePop3Account(data.path(), account));
        job = peers::MakePop3Job(account);
        ASSERT_NE(job, nullptr);
        job->options.keepReceivedSource = 1;
        CPop3Maneger client;
        ASSERT_GE(client.ReceiveAllMail(job.get(), account.host, account.port, account.user, account.password), 0);
    }

    peers::DovecotServer dovecot;
    peers::Pop3AccountSettings account;
    const QList<QByteArray> messages = SourceMessages();
    QTemporaryDir data;
    std::unique_ptr<CComInfo> job;
    ModalRecorder boxes;
};

TEST_F(MessageSourceDovecot, KeptSourceIsWhatDovecotSent)
{
    RawPop3 raw;
    ASSERT_TRUE(raw.LogOn(account.port, account.user, account.password));
    CMailManeger& manager = TheMailManager();
    const QString index = manager.ReadFolderIndex(job->inboxFolder);
    ASSERT_EQ(manager.CountFolderMessages(job->inboxFolder, nullptr), messages.size());
    for (int n = 0; n < messages.size(); ++n) {
        SCOPED_TRACE(n);
        const QByteArray sent = raw.Retrieve(n + 1);
        ASSERT_FALSE(sent.isEmpty());
        const QString stored = manager.ReadMessageText(job->inboxFolder, n, index);
        ASSERT_TRUE(stored.contains(u"\r\nX-Korvi-Log: "_s) || stored.startsWith(u"X-Korvi-Log: "_s));
        EXPECT_EQ(manager.ReadMessageSourceText(stored, true).toLatin1(), sent);
        // The work file holds the message as written: transfer form undone by RFC 1939's rule.
        QByteArray written = sent.chopped(3);
        written.replace("\r\n..", "\r\n.");
        const QString path = manager.ReadMessageSource(stored, true);
        ASSERT_FALSE(path.isEmpty());
        EXPECT_TRUE(path.startsWith(DataFolders.workFolder));
        EXPECT_EQ(ReadAll(path), written);
    }
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'\n').toStdString();
}

// The message list with every message of the inbox selected, for the copy to a server.
class InboxSelection : public MessageExportServices {
public:
    explicit InboxSelection(const QString& folder) : folder_(folder) { previous_ = SetMessageExportServices(this); }
    ~InboxSelection() override { SetMessageExportServices(previous_); }
    int SelectedCount() override { return TheMailManager().CountFolderMessages(folder_, nullptr); }
    int ReadNextSelectedMessage(int position, QString* text) override
    {
        CMailManeger& manager = TheMailManager();
        if (position + 1 >= SelectedCount())
            return -1;
        *text = manager.ReadMessageText(folder_, position + 1, manager.ReadFolderIndex(folder_));
        return position + 1;
    }
    int RowServerFlags(int) override { return kRowReadFlag; }
    void BeginProgress(qint64) override {}
    void SetProgressPosition(qint64) override {}
    void EndProgress() override {}
    void SetStatusText(const QString&) override {}
    bool EscapeHeld() override { return false; }

private:
    QString folder_;
    MessageExportServices* previous_ = nullptr;
};

// Reconstructed for a copy to a server, a message whose source was kept goes as Dovecot sent it.
TEST_F(MessageSourceDovecot, ReconstructionSendsWhatDovecotSent)
{
    InboxSelection selection(job->inboxFolder);
    int count = 0;
    QList<int> flags;
    const QStringList texts = TheMailManager().ReconstructSelection(&count, &flags);
    ASSERT_EQ(count, messages.size());
    EXPECT_EQ(flags, QList<int>(messages.size(), kRowReadFlag));
    RawPop3 raw;
    ASSERT_TRUE(raw.LogOn(account.port, account.user, account.password));
    for (int n = 0; n < messages.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(texts[n].toLatin1(), raw.Retrieve(n + 1));
    }
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'\n').toStdString();
}

}  // namespace
