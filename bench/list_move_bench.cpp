// Moving, purging and writing an edited message back in the message list, each against a plain
// copy of the same bytes in the same run: moving 10,000 messages (40 MB of text) out of a shown
// folder against `cat` of those bytes into a file; purging a folder of 100,000 messages of which
// every second one is deleted against `cp` of its ".mbx"; writing an edited message of about 4 KB
// back into a folder of 100,000 messages against `cp` of that folder's ".hdx" and ".mbx".
//
// The folders are written here from their layout (UTF-16LE, CR LF), in a temporary data folder,
// and written again before each run; the list is a real widget on the offscreen platform.
// KORVI_LIST_MOVE_MESSAGES and KORVI_LIST_PURGE_MESSAGES set smaller counts for quick runs.
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "mail/folder_paths.h"
#include "platform/modal.h"
#include "views/list/reg_list.h"
#include "list_bench_main.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMovedMessages = 10000;
// About 4,000 bytes each: 2,000 UTF-16 characters.
constexpr int kMovedBodyCharacters = 1900;
constexpr int kPurgedMessages = 100000;
constexpr int kPurgedBodyCharacters = 300;

CRegList* theList = nullptr;
QTemporaryDir* dataFolder = nullptr;

int CountFromEnvironment(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

QByteArray Utf16Bytes(const QString& text)
{
    return {reinterpret_cast<const char*>(text.utf16()), text.size() * qsizetype(sizeof(char16_t))};
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The folder's three files: n messages, every second one deleted when asked.
struct FolderFiles {
    QByteArray status, index, mailbox;
};

FolderFiles MakeFolder(int n, int bodyCharacters, bool deleteEverySecond)
{
    QString status, index, mailbox;
    const QString body
        = QString(u"本文のテキスト 0123456789 "_s).repeated(bodyCharacters / 20 + 1).left(bodyCharacters);
    for (int i = 0; i < n; ++i) {
        const QString text
            = u"From: 山田 <yamada@example.jp>\r\nSubject: 件名 %1\r\nMessage-Id: <m%1@example.jp>\r\n\r\n"_s.arg(i)
              + body + u"\r\n.\r\n"_s;
        index += QString::number(mailbox.size() * 2) + u"\r\n"_s + QString::number(text.size() * 2)
                 + u"\r\nyamada@example.jp\r\nto@example.jp\r\n件名 "_s + QString::number(i)
                 + u"\r\n1700000000\r\n00\r\n<m"_s + QString::number(i) + u"@example.jp>\x01\x01\r\n"_s;
        status += (deleteEverySecond && i % 2 == 1) ? u"00000\r\n"_s : u"11000\r\n"_s;
        mailbox += text;
    }
    return {Utf16Bytes(status), Utf16Bytes(index), Utf16Bytes(mailbox)};
}

void WriteFolder(const QString& folder, const FolderFiles& files)
{
    WriteFile(folder, files.status);
    WriteFile(GetIndexPath(folder), files.index);
    WriteFile(GetMailboxPath(folder), files.mailbox);
}

QString Account(const QString& name)
{
    return DataFolders.accountFolder + u"Account1/"_s + name;
}

void RunShell(const QString& command)
{
    QProcess shell;
    shell.start(u"/bin/sh"_s, {u"-c"_s, command});
    shell.waitForFinished(-1);
}

// The anchors: the folder's ".mbx" copied by the shell (copy holds %1 for the source and %2 for
// the copy), and with `sync` of the copy (its fsync) as the move's copies and a purge's new files
// are synced: what is left between the two figures is the disk.
void ShellCopyOfMailbox(benchmark::State& state, const FolderFiles& files, const QString& copy, bool sync)
{
    const QString from = dataFolder->path() + u"/anchor-source"_s;
    const QString to = dataFolder->path() + u"/anchor-target"_s;
    WriteFile(from, files.mailbox);
    const QString command = copy.arg(from, to) + (sync ? u" && sync '"_s + to + u"'"_s : QString());
    for (auto _ : state)
        RunShell(command);
    state.counters["MB"] = double(files.mailbox.size()) / 1e6;
}

FolderFiles MovedFolder()
{
    return MakeFolder(CountFromEnvironment("KORVI_LIST_MOVE_MESSAGES", kMovedMessages), kMovedBodyCharacters, false);
}

FolderFiles PurgedFolder()
{
    return MakeFolder(CountFromEnvironment("KORVI_LIST_PURGE_MESSAGES", kPurgedMessages), kPurgedBodyCharacters, true);
}

void BM_CatOfTheMovedBytes(benchmark::State& state)
{
    ShellCopyOfMailbox(state, MovedFolder(), u"cat '%1' > '%2'"_s, false);
}

void BM_CatOfTheMovedBytesAndSync(benchmark::State& state)
{
    ShellCopyOfMailbox(state, MovedFolder(), u"cat '%1' > '%2'"_s, true);
}

void BM_CpOfTheMailbox(benchmark::State& state)
{
    ShellCopyOfMailbox(state, PurgedFolder(), u"cp '%1' '%2'"_s, false);
}

void BM_CpOfTheMailboxAndSync(benchmark::State& state)
{
    ShellCopyOfMailbox(state, PurgedFolder(), u"cp '%1' '%2'"_s, true);
}

void BM_MoveMessages(benchmark::State& state)
{
    const int n = CountFromEnvironment("KORVI_LIST_MOVE_MESSAGES", kMovedMessages);
    const FolderFiles files = MakeFolder(n, kMovedBodyCharacters, false);
    const QString source = Account(u"受信.ctx"_s);
    const QString target = Account(u"保存.ctx"_s);
    for (auto _ : state) {
        state.PauseTiming();
        WriteFolder(source, files);
        WriteFolder(target, {});
        theList->Reload(source, true);
        theList->selectAll();
        state.ResumeTiming();
        if (!theList->MoveSelectedToFolder(target))
            state.SkipWithError("the move failed");
    }
    state.counters["messages"] = n;
    state.counters["MB"] = double(files.mailbox.size()) / 1e6;
}

void BM_PurgeHalfDeleted(benchmark::State& state)
{
    const int n = CountFromEnvironment("KORVI_LIST_PURGE_MESSAGES", kPurgedMessages);
    const FolderFiles files = MakeFolder(n, kPurgedBodyCharacters, true);
    const QString folder = Account(u"大量.ctx"_s);
    for (auto _ : state) {
        state.PauseTiming();
        WriteFolder(folder, files);
        state.ResumeTiming();
        if (theList->PurgeDeletedMessages(folder, false) != 1)
            state.SkipWithError("the purge failed");
    }
    state.counters["messages"] = n;
    state.counters["MB"] = double(files.mailbox.size()) / 1e6;
}

// Mail editing: the first message of a shown folder of 100,000 edited to about 4 KB and written
// back.
void BM_WriteBackEditedMessage(benchmark::State& state)
{
    const int n = CountFromEnvironment("KORVI_LIST_PURGE_MESSAGES", kPurgedMessages);
    const FolderFiles files = MakeFolder(n, kPurgedBodyCharacters, false);
    const QString folder = Account(u"編集.ctx"_s);
    const QString edited = QString(u"書き換えた本文 0123456789 "_s).repeated(100).left(kMovedBodyCharacters);
    for (auto _ : state) {
        state.PauseTiming();
        WriteFolder(folder, files);
        theList->Reload(folder, true);
        // A message is edited in a folder shown for a while: the records filled after the first
        // screen are whole by then.
        theList->CompleteIndexFill();
        const int item = theList->RowToItem(0);
        const QString ownId = theList->Items()[item].messageId;
        state.ResumeTiming();
        if (!theList->SaveEditToItem(item, ownId, edited, {}, false))
            state.SkipWithError("the write-back failed");
    }
    state.counters["messages"] = n;
    state.counters["MB"] = double(files.mailbox.size() + files.index.size()) / 1e6;
}

void BM_CpOfTheIndexAndMailbox(benchmark::State& state)
{
    const int n = CountFromEnvironment("KORVI_LIST_PURGE_MESSAGES", kPurgedMessages);
    const FolderFiles files = MakeFolder(n, kPurgedBodyCharacters, false);
    const QString mailbox = dataFolder->path() + u"/cp-mbx"_s;
    const QString index = dataFolder->path() + u"/cp-hdx"_s;
    WriteFile(mailbox, files.mailbox);
    WriteFile(index, files.index);
    for (auto _ : state)
        RunShell(u"cp '"_s + mailbox + u"' '"_s + mailbox + u".copy' && cp '"_s + index + u"' '"_s + index
                 + u".copy'"_s);
    state.counters["MB"] = double(files.mailbox.size() + files.index.size()) / 1e6;
}

BENCHMARK(BM_MoveMessages)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CatOfTheMovedBytes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CatOfTheMovedBytesAndSync)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PurgeHalfDeleted)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CpOfTheMailbox)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CpOfTheMailboxAndSync)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteBackEditedMessage)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CpOfTheIndexAndMailbox)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    return RunListBenchmarks(argc, argv, dataFolder, theList);
}
