// Appending received messages of 4 KiB (characters) to one folder: the three files of the folder
// grow by one message each iteration, as a receive of many messages does. The folder is flushed
// once at the end, as a receiver does before it lets the server delete what it stored.
#include "mail/folder_files.h"
#include "mail/mail_manager.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

QString MessageOf4KiB(int number)
{
    QString message
        = u"Received: from relay.example.net (relay.example.net [192.0.2.1])\r\n"
          "\tby mx.example.jp with ESMTPS id 4F2A0B3C; Mon, 14 Dec 2026 10:05:00 +0900\r\n"
          "From: =?ISO-2022-JP?B?GyRCOzNFRBsoQiAbJEJCQE86GyhC?= <taro.yamada@example.net>\r\n"
          "To: \"Hanako Sato\" <hanako@example.jp>, john@example.com\r\n"
          "Subject: =?ISO-2022-JP?B?GyRCMnFEREBrJE43bxsoQg==?= %1\r\n"
          "Date: Mon, 14 Dec 2026 10:05:00 +0900\r\n"
          "Message-Id: <20261214100500.%1@example.net>\r\n"
          "In-Reply-To: <20261213090000.1111@example.jp>\r\n"
          "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=\"ISO-2022-JP\"\r\n\r\n"_s.arg(number);
    while (message.size() < 4096 - 5)
        message += u"The body of a message as received, one line after another.\r\n"_s.left(4096 - 5 - message.size());
    return message + u"\r\n.\r\n"_s;
}

// An empty folder in a temporary data folder, a 4 KiB message and its status record.
struct EmptyFolder {
    QTemporaryDir dir;
    QString folder = MakeFolder(dir);
    CMailManeger manager;
    QString message = MessageOf4KiB(1);
    QString record = manager.BuildStatusRecord(nullptr, folder, 0, 0, 0, false);

    static QString MakeFolder(const QTemporaryDir& dir)
    {
        QDir().mkpath(dir.path() + u"/受信"_s);
        return dir.path() + u"/受信.ctx"_s;
    }
};

void BM_AppendMessageToFolder(benchmark::State& state)
{
    EmptyFolder f;
    for (auto _ : state) {
        if (f.manager.AppendMessageToFolder(nullptr, f.folder, f.message, QString(), f.record, 0) < 0)
            state.SkipWithError("append failed");
    }
    f.manager.FlushFolderFiles(f.folder);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * f.message.size() * 2);
}
BENCHMARK(BM_AppendMessageToFolder)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The same with the folder's new-mail state raised after every append, as a store does: the
// unread count rises in memory and reaches the folder's ".ifx" at most once a second.
void BM_AppendAndMarkNewMail(benchmark::State& state)
{
    EmptyFolder f;
    for (auto _ : state) {
        if (f.manager.AppendMessageToFolder(nullptr, f.folder, f.message, QString(), f.record, 0) < 0)
            state.SkipWithError("append failed");
        f.manager.MarkFolderHasNewMail(f.folder, f.record);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AppendAndMarkNewMail)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
