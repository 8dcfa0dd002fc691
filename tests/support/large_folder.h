#pragma once
// A large folder written straight into the store's three files (".mbx", ".hdx", ".ctx"), with the
// store's own index and status records: what appending the messages one by one would leave, in a
// fraction of the time, so that a folder of 100,000 messages takes seconds to make. Message 0 is
// the oldest; every message has a subject and a text that name its number, Japanese senders and
// subjects as the list shows them, and an unread one in three.
//
// Header only: the journeys and the benchmarks use it.

#include "mail/folder_paths.h"
#include "mail/mail_manager.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QString>
#include <QTimeZone>

namespace large_folder {

using namespace Qt::StringLiterals;

// The subject the list shows for message i.
inline QString Subject(int i)
{
    return u"週報 第%1号"_s.arg(i);
}

// A text only message i's body holds.
inline QString BodyLine(int i)
{
    return u"This is message %1 of the large inbox."_s.arg(i);
}

// Message i in transfer form, as a receive stores it.
inline QString Message(int i)
{
    static const QString senders[] = {
        u"山田 太郎 <taro.yamada@example.co.jp>"_s,
        u"鈴木 花子 <hanako.suzuki@example.jp>"_s,
        u"\"John Smith\" <john.smith@example.com>"_s,
    };
    const qint64 time = 1765000000 + qint64(i) * 61;
    const QString date = QLocale::c().toString(QDateTime::fromSecsSinceEpoch(time + 9 * 3600, QTimeZone::utc()),
                                               u"ddd, dd MMM yyyy HH:mm:ss +0900"_s);
    return u"From: "_s + senders[i % 3] + u"\r\nTo: hanako@example.jp\r\nSubject: "_s + Subject(i) + u"\r\nDate: "_s
           + date + u"\r\nMessage-ID: <%1.large@example.jp>\r\n"_s.arg(i)
           + u"MIME-Version: 1.0\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\n"_s + BodyLine(i)
           + u"\r\nThe figures are in the table below.\r\n.\r\n"_s;
}

// Writes count messages as the folder's whole content (its ".ctx" path; the folder of its files
// must exist); false when a file cannot be written.
inline bool Write(const QString& folder, int count)
{
    CMailManeger& manager = TheMailManager();
    QString indexPath, mailboxPath;
    GetIndexAndMailboxPaths(folder, indexPath, mailboxPath);
    QFile status(folder), index(indexPath), mailbox(mailboxPath);
    if (!status.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || !index.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || !mailbox.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const auto write = [](QFile& file, QString& text) {
        const qint64 bytes = text.size() * 2;
        const bool ok = file.write(reinterpret_cast<const char*>(text.utf16()), bytes) == bytes;
        text.clear();
        return ok;
    };
    QString statusText, indexText, mailboxText;
    qint64 offset = 0;
    for (int i = 0; i < count; ++i) {
        const QString message = Message(i);
        const QString header = message.left(message.indexOf(u"\r\n\r\n"_s) + 2);
        indexText += manager.BuildIndexRecord(nullptr, header, offset, message.size(), 0);
        statusText += manager.BuildStatusRecord(nullptr, folder, i % 97 == 0 ? 1 + i % 8 : 0, 0, 0, i % 3 != 0);
        mailboxText += message;
        offset += message.size() * 2;
        if (mailboxText.size() > (1 << 20)
            && !(write(mailbox, mailboxText) && write(index, indexText) && write(status, statusText)))
            return false;
    }
    return write(mailbox, mailboxText) && write(index, indexText) && write(status, statusText);
}

}  // namespace large_folder
