#pragma once
// What the queued-send benchmarks give Python's smtplib: the bodies of their test messages, the
// texts the program would send for them, and the loop that sends a folder of texts over one
// connection, the floor of any client that sends one message after another.

#include "support/send_test_account.h"
#include "transport/com_info.h"
#include "transport/smtp_client.h"

#include <QFile>
#include <QString>

#include <memory>

// A body of about bytes in lines of 72 characters.
inline QString SmtplibBenchBody(int bytes)
{
    using namespace Qt::StringLiterals;
    QString body;
    while (body.size() < bytes - 80)
        body += QString(70, u'x') + u"\r\n"_s;
    return body;
}

// One SMTP connection, every message of the folder in file order, each with its own
// MAIL FROM/RCPT TO/DATA; prints how many went. Arguments: host, port, sender, recipient, folder.
inline constexpr char kSmtplibLoop[] = R"(import os, smtplib, sys
host, port, sender, recipient, folder = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5]
names = sorted(os.listdir(folder))
client = smtplib.SMTP(host, port)
client.ehlo("bench.example.org")
for name in names:
    with open(os.path.join(folder, name), "rb") as message:
        client.sendmail(sender, [recipient], message.read())
client.quit()
print(len(names))
)";

// Writes into folder the texts the program sends for messages 1..count (subject: subjectFormat
// with the number for %1), as smtplib takes them: without dot-stuffing and end line.
inline bool WriteBuiltTexts(const QString& folder, int count, const QString& recipient, const QString& subjectFormat,
                            const QString& body)
{
    using namespace Qt::StringLiterals;
    std::unique_ptr<CComInfo> job = peers::MakeSendJob();
    if (!job)
        return false;
    const OutgoingAccountSettings settings = OutgoingSettingsOf(job.get());
    for (int n = 1; n <= count; ++n) {
        auto record = std::make_unique<ParsedMessageRecord>();
        record->sender = peers::SendTestSender;
        record->toCount = 1;
        record->to[0] = recipient;
        record->subject = subjectFormat.arg(n);
        record->body = body + u"send-test-%1\r\n"_s.arg(n);
        QByteArray text = TheSmtpManager().BuildOutgoingMessage(&settings, *record, QString(), QString()).toLatin1();
        text.chop(3);  // the end-of-data line
        text.replace("\r\n..", "\r\n.");
        QFile file(folder + u"/%1.eml"_s.arg(n, 5, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return false;
    }
    return true;
}
