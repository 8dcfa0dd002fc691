#pragma once
// A mail account in a data folder of its own whose outbox the queued send empties, for the send
// interop tests and the send kill probe: account 1 of the table pointed at an SMTP server, its
// job, messages queued in its outbox as the composer leaves them, and the test messages read back
// from the sent folder and from delivered mboxes.
//
// Header only: it uses the transport library, which the peer support library does not link.

#include "mail/folder_paths.h"
#include "mail/mail_manager.h"
#include "mail/outgoing_header_lines.h"
#include "mail/parsed_message_record.h"
#include "mail/smtp_manager.h"
#include "support/dovecot_server.h"
#include "support/pop3_test_account.h"
#include "support/postfix_server.h"
#include "transport/smtp_client.h"

#include <QRegularExpression>

namespace peers {

// A throw-away Dovecot whose users' mboxes a Postfix on loopback delivers into.
struct MailUser {
    QString name;
    QString password;
    QString address;  // the address Postfix delivers into the user's mbox
};
struct DeliveringServers {
    DovecotServer dovecot;
    std::unique_ptr<PostfixServer> postfix;

    // Starts both with the users; false with the reason in error.
    bool Start(const QList<MailUser>& users, QString* error)
    {
        if (!dovecot.Start(error))
            return false;
        QList<PostfixMailbox> mailboxes;
        for (const MailUser& user : users) {
            if (!dovecot.AddUser(user.name, user.password)) {
                *error = u"Dovecot refused the user "_s + user.name;
                return false;
            }
            mailboxes.append({user.address, dovecot.MailboxPath(user.name)});
        }
        postfix = std::make_unique<PostfixServer>(PostfixOptions{.mailboxes = mailboxes});
        return postfix->Start(error);
    }
};

inline const QString SendTestSender = u"Hanako <hanako@example.org>"_s;

// The user the send tests deliver to: Postfix puts mail for taro@example.test into taro's mbox.
inline const MailUser SendTestRecipient{u"taro"_s, u"Kagi-7f3q"_s, u"taro@example.test"_s};

// Servers a test suite shares, started with the send tests' recipient; null with the reason in
// error when they did not start.
inline DeliveringServers* StartSendTestServers(QString* error)
{
    auto servers = std::make_unique<DeliveringServers>();
    if (!servers->Start({SendTestRecipient}, error))
        return nullptr;
    return servers.release();
}

// Lays the data folder out under base and points account 1 at the SMTP server on loopback.
inline bool PrepareSendAccount(const QString& base, int smtpPort)
{
    Pop3AccountSettings settings;
    settings.user = u"hanako"_s;
    if (!PreparePop3Account(base, settings))
        return false;
    AccountTableSlot* slot = TheAccountManager().Slot(0);
    slot->smtpServer = u"127.0.0.1"_s;
    slot->smtpPort = smtpPort;
    slot->mailAddress = u"hanako@example.org"_s;
    for (quint32 flag : {quint32(kFlagPopBeforeSmtp), quint32(kFlagSmtpAuthLogin), quint32(kFlagSmtpAuthCramMd5)})
        TheAccountManager().SetAccountFlag(0, false, flag);
    return true;
}

// The job of a send of account 1 (owned by the caller); null when its folders cannot be made.
inline std::unique_ptr<CComInfo> MakeSendJob()
{
    std::unique_ptr<CComInfo> job(TheAccountManager().NewAccountInfo(0));
    if (!job || !MakeJobFolders(*job))
        return nullptr;
    job->options.smtpSecurity = 0;
    return job;
}

// Queues a message in the job's outbox as a waiting message; its body carries the token
// "send-test-N" by which it is counted. False when the store failed.
inline bool QueueTestMessage(CComInfo& job, int n, const QString& to, const QString& subject = QString(),
                             const QString& body = QString())
{
    auto record = std::make_unique<ParsedMessageRecord>();
    record->sender = SendTestSender;
    record->toCount = 1;
    record->to[0] = to;
    record->subject = subject.isEmpty() ? u"送信テスト %1"_s.arg(n) : subject;
    record->body = (body.isEmpty() ? u"本文です。\r\n"_s : body) + u"send-test-%1\r\n"_s.arg(n);
    const OutgoingAccountSettings settings = OutgoingSettingsOf(&job);
    const QString text = TheSmtpManager().BuildOutgoingMessage(&settings, *record, QString(), QString());
    return !text.isEmpty() && TheMailManager().StoreLocalMessage(&job, text, job.outboxFolder, 1, nullptr, false);
}

// The test tokens in a text, each as its number.
inline QList<int> TestTokensIn(QByteArrayView text)
{
    static const QRegularExpression token(u"send-test-(\\d+)"_s);
    QList<int> found;
    auto it = token.globalMatch(QString::fromLatin1(text));
    while (it.hasNext())
        found << it.next().captured(1).toInt();
    return found;
}

// How often each test message stands in the folder (by the token of its body).
inline QMap<int, int> CountFolderTestMessages(const QString& folder)
{
    CMailManeger manager;
    QMap<int, int> counts;
    const int stored = manager.CountFolderMessages(folder, nullptr);
    const QString index = manager.ReadFolderIndex(folder);
    for (int n = 0; n < stored; ++n) {
        for (const int token : TestTokensIn(manager.ReadMessageText(folder, n, index).toUtf8()))
            ++counts[token];
    }
    return counts;
}

}  // namespace peers
