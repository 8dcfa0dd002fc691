// The whole road of one message: assembled by the mail manager, sent by the SMTP client through a
// real Postfix, delivered into a real Dovecot's mbox, received back by the POP3 client into the
// account's inbox folder, and compared through the store's own reading (the folder's index and
// message text, the stored attachment files) with what was sent.
#include "foundation/mailer_settings.h"
#include "mail/mail_manager.h"
#include "mail/outgoing_header_lines.h"
#include "mail/parsed_message_record.h"
#include "mail/smtp_manager.h"
#include "mail/store_received.h"
#include "platform/modal.h"
#include "support/dovecot_server.h"
#include "support/fake_store_rules.h"
#include "support/postfix_server.h"
#include "support/test_files.h"
#include "foundation/temporary_data_folder.h"
#include "transport/account_table.h"
#include "transport/com_info.h"
#include "transport/pop3_client.h"
#include "transport/protocol_logs.h"
#include "transport/smtp_client.h"
#include "transport/transfer_progress.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString q(const char16_t* text)
{
    return QString::fromUtf16(text);
}

const QString Host = u"127.0.0.1"_s;
const QString User = u"taro"_s;
const QString Password = u"Kagi-7f3q"_s;

std::vector<ComErrorReport> comErrors;
void RecordComError(const ComErrorReport& report)
{
    comErrors.push_back(report);
}

// Text with CR LF line ends and none at the very end, as both sides are compared.
QString Normalised(QString text)
{
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\n', u"\r\n"_s);
    while (text.endsWith(u"\r\n"_s))
        text.chop(2);
    return text;
}

class MailRoundTrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "Postfix and Dovecot run their services as other users and need root";
        QString error;
        ASSERT_TRUE(dovecot_.Start(&error)) << error.toStdString();
        ASSERT_TRUE(dovecot_.AddUser(User, Password));
        postfix_ = std::make_unique<peers::PostfixServer>(
            peers::PostfixOptions{.mailboxes = {{u"taro@example.test"_s, dovecot_.MailboxPath(User)}}});
        ASSERT_TRUE(postfix_->Start(&error)) << error.toStdString();

        // No sorting rules: every message stays in the folder the receive names.
        rules_.describe = [](const CComInfo* job, FolderStoreJob* view) { view->accountIndex = job->accountIndex; };
        previousRules_ = SetStoreRulesStep(&rules_);
        SetComErrorDialog(RecordComError);
        comErrors.clear();
        previousHook_ = platform::SetModalHook([this](const platform::ModalRequest& request) {
            if (request.kind == platform::ModalRequest::Kind::Dialog && request.run)
                return request.run();
            boxes_.append(request.text);
            return platform::DefaultAnswer(request.flags);
        });

        CAccountManeger& accounts = TheAccountManager();
        AccountTableSlot* slot = accounts.Slot(0);
        *slot = AccountTableSlot();
        slot->inUse = 1;
        slot->accountName = u"round trip"_s;
        slot->smtpServer = Host;
        slot->smtpPort = postfix_->SmtpPort();
        slot->receiveServer = Host;
        slot->receivePort = dovecot_.Pop3Port();
        slot->userId = User;
        slot->password = Password;
        slot->mailAddress = u"hanako@example.org"_s;
        for (quint32 flag : {quint32(kFlagPopBeforeSmtp), quint32(kFlagSmtpAuthLogin), quint32(kFlagSmtpAuthCramMd5),
                             quint32(kFlagApop), quint32(kFlagSkipReceived)})
            accounts.SetAccountFlag(0, false, flag);
        job_.accountIndex = 0;
        job_.accountFolder = accounts.GetAccountFolderPath(0);
        ASSERT_TRUE(QDir().mkpath(job_.accountFolder + u"受信"_s));
        job_.inboxFolder = job_.accountFolder + u"受信.ctx"_s;
        job_.options.smtpSecurity = 0;
        job_.options.deleteAfterReceive = 1;
        ASSERT_TRUE(attachments_.isValid());
    }
    void TearDown() override
    {
        SetStoreRulesStep(previousRules_);
        SetComErrorDialog(nullptr);
        platform::SetModalHook(previousHook_);
    }

    QString writeAttachment(const QString& name, const QByteArray& bytes)
    {
        const QString path = attachments_.filePath(name);
        WriteAll(path, bytes);
        return path;
    }

    TemporaryDataFolder dataFolder_;
    peers::DovecotServer dovecot_;
    std::unique_ptr<peers::PostfixServer> postfix_;
    FakeStoreRules rules_;
    StoreRulesStep* previousRules_ = nullptr;
    platform::ModalHook previousHook_;
    QStringList boxes_;
    CComInfo job_;
    QTemporaryDir attachments_;
};

TEST_F(MailRoundTrip, SentMessageComesBackWithItsHeadersBodyAndAttachments)
{
    // Two attachments: every byte value (a binary file), and a text file with a Japanese name in
    // Shift_JIS, the code page the store writes text attachments in (bytes made by Python's codec).
    QByteArray binary;
    for (int i = 0; i < 256 * 64; ++i)
        binary.append(char((i * 7 + i / 256) % 256));
    const QString binaryPath = writeAttachment(u"all-bytes.bin"_s, binary);
    // "議事録" CR LF ".で始まる行" CR LF "最後の行" CR LF
    const QByteArray document = QByteArray::fromHex("8b638e96985e0d0a2e82c58e6e82dc82e98d730d0a8dc58ce382cc8d730d0a");
    const QString documentPath = writeAttachment(q(u"会議の議事録.txt"), document);

    ParsedMessageRecord record;
    record.sender = q(u"山田 花子 <hanako@example.org>");
    record.toCount = 1;
    record.to[0] = q(u"田中 太郎 <taro@example.test>");
    record.subject = q(u"来週の会議について（第三回）");
    // No half-width kana: ISO-2022-JP cannot carry them, so the sender writes them full-width.
    record.body
        = q(u"田中様\r\n\r\n来週の会議の資料を添付します。\r\n.で始まる行もそのまま届くこと。\r\n"
            u"記号「」と全角英数ＡＢＣ１２３も。\r\n\r\n山田");
    record.attachmentCount = 2;
    record.attachmentPaths[0] = binaryPath;
    record.attachmentPaths[1] = documentPath;
    record.attachmentEncoding = 0;  // MIME base64

    OutgoingAccountSettings settings;
    settings.charsetCode = 0;  // iso-2022-jp, 7bit
    settings.transferEncoding = 0;
    settings.makeMessageId = true;
    settings.smtpServer = Host;
    CSmtpManeger& smtp = TheSmtpManager();
    const QString text = smtp.BuildOutgoingMessage(&settings, record, QString(), QString());
    ASSERT_FALSE(text.isEmpty());
    CMailManeger& mail = TheMailManager();
    const QString sentDate = mail.GetHeaderValue(text, u"Date:"_s).trimmed();
    const QString sentId = mail.GetHeaderValue(text, u"Message-Id:"_s).trimmed();
    ASSERT_FALSE(sentDate.isEmpty());
    ASSERT_TRUE(sentId.startsWith(u'<')) << sentId.toStdString();

    // Out through Postfix.
    CSendProgress progress(0, 0);
    CSmtpSession& session = TheSmtpSession();
    ASSERT_EQ(session.OpenSession(&job_, Host, postfix_->SmtpPort(), &progress), 1);
    EXPECT_EQ(session.SendMessageSplitting(&job_, record, QString(), Host, postfix_->SmtpPort(), &progress,
                                           record.sender, text),
              1);
    session.CloseSession();
    ASSERT_TRUE(comErrors.empty()) << comErrors.front().protocolLog.toStdString();
    ASSERT_TRUE(postfix_->WaitForDeliveries(1)) << postfix_->LogText().toStdString();
    ASSERT_EQ(dovecot_.MailboxMessageCount(User), 1);

    // In through Dovecot's POP3 into the inbox folder; delete-after-receive empties the mailbox.
    CPop3Maneger pop3;
    ASSERT_EQ(pop3.ReceiveAllMail(&job_, Host, dovecot_.Pop3Port(), User, Password), 1)
        << pop3.SessionProtocolLog().toStdString();
    EXPECT_TRUE(comErrors.empty());
    // Dovecot keeps a pseudo message of its own in an emptied mbox; the received one is gone.
    for (const QByteArray& left : dovecot_.ReadMailbox(User))
        EXPECT_FALSE(left.contains(sentId.toLatin1())) << left.toStdString();

    // Read back as the program reads its folders: the index, the stored text, its parse.
    const QString index = mail.ReadFolderIndex(job_.inboxFolder);
    ASSERT_TRUE(mail.IsMessageIndexValid(0, index));
    EXPECT_FALSE(mail.IsMessageIndexValid(1, index));
    ParsedMessageRecord received;
    ASSERT_TRUE(mail.LoadMessageRecord(job_.inboxFolder, index, 0, received));
    const QString stored = mail.ReadMessageText(job_.inboxFolder, 0, index);
    EXPECT_EQ(mail.DecodeHeaderText(received.subject), record.subject);
    EXPECT_EQ(mail.DecodeHeaderText(received.sender), record.sender);
    ASSERT_EQ(received.toCount, 1);
    EXPECT_EQ(mail.DecodeHeaderText(received.to[0]), record.to[0]);
    EXPECT_EQ(received.date.trimmed(), sentDate);
    EXPECT_EQ(received.messageId.trimmed(), sentId);
    EXPECT_EQ(Normalised(received.body), Normalised(record.body)) << stored.toStdString();

    ASSERT_EQ(received.attachmentCount, 2) << stored.toStdString();
    QStringList files;
    EXPECT_EQ(mail.GetMessageAttachments(job_.inboxFolder, 0, index, &files), 2);
    EXPECT_EQ(files, QStringList({received.attachmentPaths[0], received.attachmentPaths[1]}));
    EXPECT_EQ(QFileInfo(received.attachmentPaths[0]).fileName(), u"all-bytes.bin"_s);
    EXPECT_EQ(QFileInfo(received.attachmentPaths[1]).fileName(), q(u"会議の議事録.txt"));
    EXPECT_EQ(ReadAll(received.attachmentPaths[0]), binary);
    EXPECT_EQ(ReadAll(received.attachmentPaths[1]), document);
    for (int i = 0; i < received.attachmentCount; ++i)
        EXPECT_TRUE(received.attachmentPaths[i].startsWith(DataFolders.attachmentFolder))
            << received.attachmentPaths[i].toStdString();
}

// A sender wrote its Message-ID in raw UTF-8. Read back, the id holds U+010D, U+010A and U+012E,
// whose low bytes are CR, LF and "."; the wire carries one byte per character. The user's reply
// names that id twice (In-Reply-To, References): it must arrive once and whole, with no forged
// header line, and its session must give no further command.
TEST_F(MailRoundTrip, ReplyToARawUtf8MessageIdArrivesOnceAndWhole)
{
    const QByteArray crLf = "\xc4\x8d\xc4\x8a";  // U+010D U+010A in UTF-8
    const QByteArray dot = "\xc4\xae";           // U+012E
    const QByteArray id = "<x" + crLf + "Bcc: spy@example.test" + crLf + dot + crLf + "MAIL FROM:<x@example.org>" + crLf
                          + "RCPT TO:<jiro@example.test>" + crLf + "DATA" + crLf + crLf + "forged" + crLf + dot + crLf
                          + "@example.org>";
    const QByteArray original
        = "From: Jiro <jiro@example.org>\r\nTo: taro@example.test\r\nSubject: hello\r\n"
          "Message-ID: "
          + id + "\r\nDate: Tue, 01 Jan 2030 00:00:00 +0900\r\n\r\nfirst\r\n";
    QByteArray transcript;
    ASSERT_TRUE(peers::SendWithPlainSocket(postfix_->SmtpPort(), "jiro@example.org", "taro@example.test", original,
                                           &transcript))
        << transcript.toStdString();
    ASSERT_TRUE(postfix_->WaitForDeliveries(1)) << postfix_->LogText().toStdString();
    CPop3Maneger pop3;
    ASSERT_EQ(pop3.ReceiveAllMail(&job_, Host, dovecot_.Pop3Port(), User, Password), 1)
        << pop3.SessionProtocolLog().toStdString();
    CMailManeger& mail = TheMailManager();
    const QString index = mail.ReadFolderIndex(job_.inboxFolder);
    const QString stored = mail.ReadMessageText(job_.inboxFolder, 0, index);
    ParsedMessageRecord reply;
    ASSERT_TRUE(mail.ParseMessageHeader(stored, reply, true, false));
    ASSERT_TRUE(reply.parentId.contains(QChar(0x010D)))
        << "the id as the store read it: " << reply.parentId.toStdString();

    reply.sender = u"Hanako <hanako@example.org>"_s;
    reply.toCount = 1;
    reply.to[0] = u"taro@example.test"_s;
    reply.ccCount = reply.bccCount = reply.replyToCount = 0;
    reply.subject = u"Re: hello"_s;
    reply.body = u"the reply\r\nlast line of the reply\r\n"_s;
    reply.attachmentCount = 0;
    OutgoingAccountSettings settings;
    settings.smtpServer = Host;
    const QString text = TheSmtpManager().BuildOutgoingMessage(&settings, reply, QString(), QString());
    ASSERT_FALSE(text.isEmpty());
    const int sessionsBefore = int(postfix_->SessionSummaries().size());
    CSendProgress progress(0, 0);
    CSmtpSession& session = TheSmtpSession();
    ASSERT_EQ(session.OpenSession(&job_, Host, postfix_->SmtpPort(), &progress), 1);
    EXPECT_EQ(session.SendMessageSplitting(&job_, reply, QString(), Host, postfix_->SmtpPort(), &progress, reply.sender,
                                           text),
              1);
    session.CloseSession();
    EXPECT_TRUE(comErrors.empty());

    ASSERT_TRUE(postfix_->WaitForDeliveries(2)) << postfix_->LogText().toStdString();
    ASSERT_TRUE(postfix_->WaitForIdle());
    EXPECT_EQ(postfix_->DeliveryCount(), 2);
    const QStringList sessions = postfix_->SessionSummaries().mid(sessionsBefore);
    ASSERT_EQ(sessions.size(), 1) << sessions.join(u'\n').toStdString();
    EXPECT_TRUE(sessions[0].endsWith(u" ehlo=1 mail=1 rcpt=1 data=1 quit=1 commands=5"_s)) << sessions[0].toStdString();

    QList<QByteArray> delivered;
    for (const QByteArray& message : dovecot_.ReadMailbox(User))
        if (message.contains("Subject: Re: hello"))
            delivered.append(message);
    ASSERT_EQ(delivered.size(), 1);
    const QByteArray& arrived = delivered.front();
    const QByteArray header = arrived.left(arrived.indexOf("\n\n") + 1);
    EXPECT_TRUE(arrived.contains("\n\nthe reply\nlast line of the reply\n")) << arrived.toStdString();
    for (const QByteArray& line : arrived.split('\n')) {
        EXPECT_FALSE(line.startsWith("Bcc:")) << header.toStdString();
        EXPECT_NE(line, "forged");
    }
    EXPECT_TRUE(header.contains("\nIn-Reply-To: <x")) << header.toStdString();
    EXPECT_TRUE(header.contains("\nReferences: <x")) << header.toStdString();
    for (const char byte : header)
        EXPECT_GE(byte, 0) << "a byte above 0x7F in the header:\n" << header.toStdString();
}

}  // namespace
