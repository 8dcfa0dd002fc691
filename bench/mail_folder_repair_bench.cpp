// Repairing a folder of 50,000 stored messages (about 200 MiB of message file) whose index and
// status files were lost: the message file read whole, divided at its end lines and every index
// record built again from the message's header. Timings are items (messages) per second.
#include "foundation/scope_guards.h"
#include "mail/mail_manager.h"
#include "platform/modal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "message_count.h"

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kDefaultMessageCount = 50000;

// KORVI_REPAIR_MESSAGES=n repairs a folder of n messages (for quick iterations).
int MessageCount()
{
    static const int count = MessageCountFromEnvironment("KORVI_REPAIR_MESSAGES", kDefaultMessageCount);
    return count;
}

// One stored text of about 4 KiB on the disk: a decoded Japanese header as the store keeps it, a
// body of Japanese and ASCII lines with a dot-stuffed line, the end line.
QString StoredMessage(int n)
{
    const QString number = QString::number(n);
    QString message = u"Return-Path: <taro@example.jp>\r\n"
                      u"Received: from relay.example.net by mx.example.jp; Mon, 14 Dec 2026 10:05:00 +0900\r\n"
                      u"From: 山田太郎 <taro@example.jp>\r\nTo: \"佐藤花子\" <hanako@example.jp>, jiro@example.jp\r\n"
                      u"Subject: 会議の件 "_s
                      + number
                      + u"\r\nDate: Mon, 14 Dec 2026 10:05:00 +0900\r\nMessage-ID: <bench."_s + number
                      + u"@example.jp>\r\nIn-Reply-To: <bench.0@example.jp>\r\nMIME-Version: 1.0\r\n"
                        u"Content-Type: text/plain; charset=ISO-2022-JP\r\n\r\n"_s;
    const QString line = u"こんにちは。明日の会議は十時からです。 The meeting starts at ten.\r\n"_s;
    while (message.size() < 1900)
        message += line;
    return message + u"..ドットで始まる行\r\n.\r\n"_s;
}

struct Folder {
    QTemporaryDir dir;
    QString folder;
    QString mailbox;
    qint64 bytes = 0;
};

Folder& TheFolder()
{
    static Folder f = [] {
        Folder made;
        QDir(made.dir.path()).mkpath(u"inbox"_s);
        made.folder = made.dir.filePath(u"inbox.ctx"_s);
        made.mailbox = made.dir.filePath(u"inbox/inbox.mbx"_s);
        QFile file(made.mailbox);
        if (file.open(QIODevice::WriteOnly)) {
            for (int n = 0; n < MessageCount(); ++n) {
                const QString text = StoredMessage(n);
                file.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
            }
            made.bytes = file.size();
        }
        return made;
    }();
    return f;
}

void BM_RepairFolder(benchmark::State& state)
{
    Folder& f = TheFolder();
    CMailManeger& manager = TheMailManager();
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(f.dir.filePath(u"inbox/inbox.hdx"_s));
        QFile::remove(f.folder);
        state.ResumeTiming();
        manager.RepairFolder(f.folder);
        state.PauseTiming();
        if (manager.CountFolderMessages(f.folder, nullptr) != MessageCount())
            state.SkipWithError("the folder does not hold every message");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * MessageCount());
    state.SetBytesProcessed(state.iterations() * f.bytes);
}
BENCHMARK(BM_RepairFolder)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    platform::SetModalHook([](const platform::ModalRequest&) { return 1; });
    WorkerThreadSwitch = 0;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
