// Appending received messages of 4 KiB (characters) to one folder: the three files of the folder
// grow by one message each iteration, as a receive of many messages does. The folder is flushed
// once at the end, as a receiver does before it lets the server delete what it stored.
#include "mail/folder_files.h"
#include "mail/mail_manager.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QString MessageOf4KiB(int number)
{
    QString message = QStringLiteral(
                          "Received: from relay.example.net (relay.example.net [192.0.2.1])\r\n"
                          "\tby mx.example.jp with ESMTPS id 4F2A0B3C; Mon, 14 Dec 2026 10:05:00 +0900\r\n"
                          "From: =?ISO-2022-JP?B?GyRCOzNFRBsoQiAbJEJCQE86GyhC?= <taro.yamada@example.net>\r\n"
                          "To: \"Hanako Sato\" <hanako@example.jp>, john@example.com\r\n"
                          "Subject: =?ISO-2022-JP?B?GyRCMnFEREBrJE43bxsoQg==?= %1\r\n"
                          "Date: Mon, 14 Dec 2026 10:05:00 +0900\r\n"
                          "Message-Id: <20261214100500.%1@example.net>\r\n"
                          "In-Reply-To: <20261213090000.1111@example.jp>\r\n"
                          "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=\"ISO-2022-JP\"\r\n\r\n")
                          .arg(number);
    while (message.size() < 4096 - 5)
        message += QStringLiteral("The body of a message as received, one line after another.\r\n")
                       .left(4096 - 5 - message.size());
    return message + QStringLiteral("\r\n.\r\n");
}

void BM_AppendMessageToFolder(benchmark::State& state)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + QStringLiteral("/受信"));
    const QString folder = dir.path() + QStringLiteral("/受信.ctx");
    CMailManeger manager;
    const QString message = MessageOf4KiB(1);
    const QString record = manager.BuildStatusRecord(nullptr, folder, 0, 0, 0, false);
    for (auto _ : state) {
        if (manager.AppendMessageToFolder(nullptr, folder, message, QString(), record, 0) < 0)
            state.SkipWithError("append failed");
    }
    manager.FlushFolderFiles(folder);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * message.size() * 2);
}
BENCHMARK(BM_AppendMessageToFolder)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The same with the folder's new-mail state raised after every append, as a store does: the
// unread count goes to the folder's ".ifx" each time.
void BM_AppendAndMarkNewMail(benchmark::State& state)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + QStringLiteral("/受信"));
    const QString folder = dir.path() + QStringLiteral("/受信.ctx");
    CMailManeger manager;
    const QString message = MessageOf4KiB(1);
    const QString record = manager.BuildStatusRecord(nullptr, folder, 0, 0, 0, false);
    for (auto _ : state) {
        if (manager.AppendMessageToFolder(nullptr, folder, message, QString(), record, 0) < 0)
            state.SkipWithError("append failed");
        manager.MarkFolderHasNewMail(folder, record);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AppendAndMarkNewMail)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
