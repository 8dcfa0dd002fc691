#pragma once
// The messages of the mailbox benchmarks, as a quoting writer puts them into a Unix mailbox.

#include <QByteArray>

// One message of about 4 KiB: an ISO-2022-JP subject and body ("こんにちは" lines), a quoted
// "From " line, a line of one "." and, for every fifth message, a base64 attachment.
inline QByteArray MailboxMessage(int n)
{
    const QByteArray number = QByteArray::number(n);
    QByteArray message = "From taro@example.jp Mon Dec 14 10:00:00 2026\n"
                         "Return-Path: <taro@example.jp>\n"
                         "Received: from relay.example.net by mx.example.jp; Mon, 14 Dec 2026 10:05:00 +0900\n"
                         "From: =?ISO-2022-JP?B?GyRCOzNFREJATzobKEI=?= <taro@example.jp>\n"
                         "To: hanako@example.jp\n"
                         "Subject: =?ISO-2022-JP?B?GyRCMnE1RBsoQg==?= "
                         + number
                         + "\n"
                           "Date: Mon, 14 Dec 2026 10:05:00 +0900\n"
                           "Message-ID: <bench."
                         + number + "@example.jp>\nMIME-Version: 1.0\n";
    const QByteArray text = "\x1b$B$3$s$K$A$O!#$3$s$K$A$O!#$3$s$K$A$O!#$3$s$K$A$O!#\x1b(B line\n";
    QByteArray body;
    while (body.size() < 3000)
        body += text;
    body += ">From the start of a line\n.\n";
    if (n % 5 != 0) {
        message += "Content-Type: text/plain; charset=ISO-2022-JP\nContent-Transfer-Encoding: 7bit\n\n" + body;
    } else {
        message += "Content-Type: multipart/mixed; boundary=\"b" + number
                   + "\"\n\n--b" + number
                   + "\nContent-Type: text/plain; charset=ISO-2022-JP\n\n" + body + "--b" + number
                   + "\nContent-Type: application/octet-stream\nContent-Transfer-Encoding: base64\n"
                     "Content-Disposition: attachment; filename=\"data.bin\"\n\n"
                   + QByteArray(600, 'A').toBase64() + "\n--b" + number + "--\n";
    }
    return message + "\n";
}
