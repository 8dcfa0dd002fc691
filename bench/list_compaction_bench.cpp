// Rewriting a large folder's ".mbx", each against `cp` of the same file in the same run: the
// part-by-part compaction of a folder with a third of its messages deleted (its peak memory growth
// reported beside the time), and the replacement of one message in the middle of a folder.
//
// The folder is written here from its layout (UTF-16LE, CR LF) in a temporary data folder, piece
// by piece so that building it holds no copy of it in memory. KORVI_COMPACT_MB sets the size of the
// compacted folder (default 400 MB: a gigabyte is measured with KORVI_COMPACT_MB=1024 where the
// disk has room for three copies of it).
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

#include <sys/resource.h>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kDefaultMegabytes = 400;
// About 8 KB per message: 4,000 UTF-16 characters; the largest message is about that.
constexpr int kBodyCharacters = 3900;

CRegList* theList = nullptr;
QTemporaryDir* dataFolder = nullptr;

QByteArray Utf16Bytes(const QString& text)
{
    return {reinterpret_cast<const char*>(text.utf16()), text.size() * qsizetype(sizeof(char16_t))};
}

QString Account(const QString& name)
{
    return DataFolders.accountFolder + u"Account1/"_s + name;
}

// Writes a folder of about megabytes MB; every third message deleted when asked. The number of
// messages.
int WriteLargeFolder(const QString& folder, qint64 megabytes, bool deleteEveryThird)
{
    for (const QString& path : {folder, GetIndexPath(folder), GetMailboxPath(folder)})
        QDir().mkpath(QFileInfo(path).absolutePath());
    QFile status(folder), index(GetIndexPath(folder)), mailbox(GetMailboxPath(folder));
    if (!status.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || !index.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || !mailbox.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    const QString body
        = QString(u"本文のテキスト 0123456789 "_s).repeated(kBodyCharacters / 20 + 1).left(kBodyCharacters);
    qint64 offset = 0;
    int n = 0;
    while (offset < megabytes * 1000 * 1000) {
        const QString text
            = u"From: 山田 <yamada@example.jp>\r\nSubject: 件名 %1\r\nMessage-Id: <m%1@example.jp>\r\n\r\n"_s.arg(n)
              + body + u"\r\n.\r\n"_s;
        const QByteArray bytes = Utf16Bytes(text);
        mailbox.write(bytes);
        index.write(Utf16Bytes(QString::number(offset) + u"\r\n"_s + QString::number(bytes.size())
                               + u"\r\nyamada@example.jp\r\nto@example.jp\r\n件名 "_s + QString::number(n)
                               + u"\r\n1700000000\r\n00\r\n<m"_s + QString::number(n) + u"@example.jp>\x01\x01\r\n"_s));
        status.write(Utf16Bytes(deleteEveryThird && n % 3 == 2 ? u"00000\r\n"_s : u"11000\r\n"_s));
        offset += bytes.size();
        ++n;
    }
    return n;
}

qint64 Megabytes()
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue("KORVI_COMPACT_MB", &ok);
    return ok && value > 0 ? value : kDefaultMegabytes;
}

long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void RunShell(const QString& command)
{
    QProcess shell;
    shell.start(u"/bin/sh"_s, {u"-c"_s, command});
    shell.waitForFinished(-1);
}

void BM_CompactLargeFolder(benchmark::State& state)
{
    const QString folder = Account(u"大量.ctx"_s);
    const int n = WriteLargeFolder(folder, Megabytes(), true);
    std::vector<MessageListRecord> records(size_t(n) + 1);
    const int count = theList->ReadFolderItems(folder, records.data(), int(records.size()));
    const QString keep = GetMailboxPath(folder) + u".orig"_s;
    QFile::remove(keep);
    QFile::copy(GetMailboxPath(folder), keep);
    long growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(GetMailboxPath(folder));
        QFile::copy(keep, GetMailboxPath(folder));
        const long before = PeakKilobytes();
        state.ResumeTiming();
        std::vector<qint64> offsets;
        const bool compacted = theList->CompactMailboxByParts(folder, records.data(), count, &offsets);
        state.PauseTiming();
        if (!compacted) {
            state.SkipWithError("the compaction failed");
            break;
        }
        growth = std::max(growth, PeakKilobytes() - before);
        state.ResumeTiming();
    }
    QFile::remove(keep);
    state.counters["messages"] = n;
    state.counters["MB"] = double(Megabytes());
    state.counters["peak_growth_KiB"] = double(growth);
}

void BM_CpOfTheLargeMailbox(benchmark::State& state)
{
    const QString folder = Account(u"大量cp.ctx"_s);
    WriteLargeFolder(folder, Megabytes(), true);
    const QString to = dataFolder->path() + u"/cp-target"_s;
    for (auto _ : state)
        RunShell(u"cp '"_s + GetMailboxPath(folder) + u"' '"_s + to + u"'"_s);
    QFile::remove(to);
    state.counters["MB"] = double(Megabytes());
}

// The compaction puts its file on the disk before it takes the folder's name: cp with the same
// flush is the fair anchor.
void BM_CpAndSyncOfTheLargeMailbox(benchmark::State& state)
{
    const QString folder = Account(u"大量cps.ctx"_s);
    WriteLargeFolder(folder, Megabytes(), true);
    const QString to = dataFolder->path() + u"/cp-synced"_s;
    for (auto _ : state)
        RunShell(u"cp '"_s + GetMailboxPath(folder) + u"' '"_s + to + u"' && sync '"_s + to + u"'"_s);
    QFile::remove(to);
    state.counters["MB"] = double(Megabytes());
}

// A 64 MB folder shown in the list; its middle message replaced by one 400 bytes longer.
constexpr qint64 kReplacedFolderMegabytes = 64;

void BM_ReplaceMiddleMessage(benchmark::State& state)
{
    const QString folder = Account(u"編集.ctx"_s);
    const int n = WriteLargeFolder(folder, kReplacedFolderMegabytes, false);
    theList->Reload(folder, true);
    const int middle = n / 2;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QString text;
        theList->ReadItemMessageText(&text, middle, true);
        text += QString(200, QChar(u'0' + round++ % 10));
        state.ResumeTiming();
        if (!theList->ReplaceItemMessage(middle, text))
            state.SkipWithError("the replacement failed");
    }
    state.counters["messages"] = n;
    state.counters["MB"] = double(kReplacedFolderMegabytes);
}

void BM_CpOfTheEditedMailbox(benchmark::State& state)
{
    const QString folder = Account(u"編集cp.ctx"_s);
    WriteLargeFolder(folder, kReplacedFolderMegabytes, false);
    const QString to = dataFolder->path() + u"/cp-edited"_s;
    for (auto _ : state)
        RunShell(u"cp '"_s + GetMailboxPath(folder) + u"' '"_s + to + u"'"_s);
    QFile::remove(to);
    state.counters["MB"] = double(kReplacedFolderMegabytes);
}

BENCHMARK(BM_CompactLargeFolder)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CpOfTheLargeMailbox)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CpAndSyncOfTheLargeMailbox)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReplaceMiddleMessage)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CpOfTheEditedMailbox)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    return RunListBenchmarks(argc, argv, dataFolder, theList);
}
