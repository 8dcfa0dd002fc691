#pragma once
// Messages as a Japanese mailbox holds them, stored into a folder through the store's append
// path (the three files as a receive leaves them): the folders of the views' benchmarks, and
// the settings they run with.

#include "foundation/mailer_settings.h"
#include "mail/mail_manager.h"
#include "platform/modal.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTemporaryDir>
#include <QTimeZone>

#include <array>
#include <atomic>

namespace bench_folder {

using namespace Qt::StringLiterals;

inline QString EncodedWordUtf8(const QString& text)
{
    return u"=?UTF-8?B?"_s + QString::fromLatin1(text.toUtf8().toBase64()) + u"?="_s;
}

// The senders and subjects the messages cycle through: ISO-2022-JP and UTF-8 encoded words and
// plain English, as a Japanese mailbox holds them.
struct MessageParts {
    std::array<QString, 6> senders{
        u"=?ISO-2022-JP?B?GyRCOzNFRBsoQiAbJEJCQE86GyhC?= <taro.yamada@example.co.jp>"_s,
        EncodedWordUtf8(u"鈴木 花子"_s) + u" <hanako.suzuki@example.jp>"_s,
        u"\"John Smith\" <john.smith@example.com>"_s,
        EncodedWordUtf8(u"株式会社サンプル 営業部"_s) + u" <sales@sample.example.co.jp>"_s,
        u"newsletter@lists.example.org"_s,
        EncodedWordUtf8(u"佐藤 一郎"_s) + u" <ichiro.sato@example.ne.jp>"_s,
    };
    std::array<QString, 5> subjects{
        u"=?ISO-2022-JP?B?GyRCMnFEREBrJE43bxsoQg==?="_s,
        EncodedWordUtf8(u"来週の打ち合わせの件について"_s),
        u"Quarterly report and next steps"_s,
        EncodedWordUtf8(u"【ご案内】システムメンテナンスのお知らせ"_s),
        u"Meeting notes"_s,
    };
};

// Message i in transfer form: four of five reply to the one before (threads of five), one in
// four carries an attachment, the body is about 1,000 characters.
inline QString FolderMessage(const MessageParts& parts, int i)
{
    const qint64 time = 1765000000 + qint64(i) * 97;
    // Japan time: the UTC clock moved nine hours, written with its offset.
    const QString date = QLocale::c().toString(QDateTime::fromSecsSinceEpoch(time + 9 * 3600, QTimeZone::utc()),
                                               u"ddd, dd MMM yyyy HH:mm:ss +0900"_s);
    QString text
        = u"Received: from relay.example.net (relay.example.net [192.0.2.1])\r\n"
          "\tby mx.example.jp with ESMTPS id 4F2A0B3C; "_s
          + date + u"\r\n"_s;
    text += u"From: "_s + parts.senders[size_t(i % 6)] + u"\r\n"_s;
    text += u"To: hanako@example.jp, \"Team\" <team@example.jp>\r\n"_s;
    text += u"Subject: "_s + (i % 5 != 0 ? u"Re: "_s : QString()) + parts.subjects[size_t((i / 5) % 5)] + u" "_s
            + QString::number(i / 5) + u"\r\n"_s;
    text += u"Date: "_s + date + u"\r\n"_s;
    text += u"Message-ID: <%1.4F2A0B3C@mail.example.co.jp>\r\n"_s.arg(i);
    if (i % 5 != 0)
        text += u"In-Reply-To: <%1.4F2A0B3C@mail.example.co.jp>\r\n"_s.arg(i - 1);
    text += u"MIME-Version: 1.0\r\n"_s;
    const QString body
        = u"お世話になっております。来週の打ち合わせの資料をお送りします。ご確認ください。\r\n"
          "The figures are in the table below; the totals are at the end.\r\n"_s;
    if (i % 4 == 0) {
        text += u"Content-Type: multipart/mixed; boundary=\"b%1\"\r\n\r\n--b%1\r\n"
                "Content-Type: text/plain; charset=\"ISO-2022-JP\"\r\n\r\n"_s.arg(i);
        for (int k = 0; k < 6; ++k)
            text += body;
        text += u"--b%1\r\nContent-Type: application/pdf; name=\"report.pdf\"\r\n"
                "Content-Disposition: attachment; filename=\"report.pdf\"\r\n"
                "Content-Transfer-Encoding: base64\r\n\r\nJVBERi0xLjQKJcfsj6IKNSAwIG9iago8PC9MZW5ndGggNiAwIFI+PgpzdHJlYW0K\r\n"
                "--b%1--\r\n"_s.arg(i);
    } else {
        text += u"Content-Type: text/plain; charset=\"ISO-2022-JP\"\r\n\r\n"_s;
        for (int k = 0; k < 7; ++k)
            text += body;
    }
    return text + u".\r\n"_s;
}

// The status record of message i: a third read, some marked, some replied to.
inline QString FolderStatusRecordOf(CMailManeger& manager, const QString& folder, int i)
{
    return manager.BuildStatusRecord(nullptr, folder, i % 50 == 0 ? 1 + (i / 50) % 8 : 0, 0, i % 7 == 0 ? 1 : 0,
                                     i % 3 != 0);
}

// Appends messages [first, first + count) to the folder through the store's append path; the
// number appended.
inline int AppendFolderMessages(const QString& folder, int first, int count)
{
    CMailManeger& manager = TheMailManager();
    const MessageParts parts;
    int appended = 0;
    for (int i = first; i < first + count; ++i) {
        if (manager.AppendMessageToFolder(nullptr, folder, FolderMessage(parts, i), QString(),
                                          FolderStatusRecordOf(manager, folder, i), 0)
            >= 0)
            ++appended;
    }
    manager.FlushFolderFiles(folder);
    return appended;
}

// The settings at their defaults with a list cache large enough for a big folder, and message
// boxes (the large-folder warning, a full tree) answered without a window and counted.
inline void PrepareViewsBenchmarkSettings(std::atomic<int>& boxesAnswered)
{
    {
        QTemporaryDir profile;
        LoadSettings(profile.path() + u"/none.ini"_s);
    }
    ListCacheCount = 200000;
    platform::SetModalHook([&boxesAnswered](const platform::ModalRequest& request) {
        ++boxesAnswered;
        return platform::DefaultAnswer(request.flags);
    });
}

}  // namespace bench_folder
