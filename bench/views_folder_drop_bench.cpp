// Folder drops in the tree and the next-unread search, each measured in the same run against its
// anchor:
// - a Ctrl-drag copy of a folder tree of 1 GB (its own directory with 64 mailboxes of 16 MB in
//   nested folders) into another folder against `cp -r` of the same tree;
// - the move of that tree into another folder against `mv` (both a rename on one file system);
// - the search for the next folder with unread mail over 1,600 folders (40 folders of 39 below
//   each; only the last in tree order has its new-mail flag set) against a Python reference walk
//   (os.walk, the tree's order, the first status record read), timed inside Python.
#include "foundation/data_folder.h"
#include "mail/mail_manager.h"
#include "views/tree/folder_tree.h"
#include "views/tree/folder_jump_search.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMailboxes = 64;
constexpr qint64 kMailboxBytes = 16LL * 1024 * 1024;
constexpr int kTopFolders = 40;
constexpr int kFoldersBelow = 39;

QByteArray Utf16Le(const QString& text)
{
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// The accounts folder: 大きい (1 GB below it), the targets 保管 and 控え, and the 1,600 folders of
// the search under 検索.
struct Data {
    QTemporaryDir dir{QDir::tempPath() + u"/korvi-drop-bench-XXXXXX"_s};
    QString accounts;
    QString account;
    QString search;
    Data()
    {
        accounts = dir.path() + u"/Account/"_s;
        account = accounts + u"Account1/"_s;
        DataFolders.accountFolder = accounts;
        QByteArray block(1024 * 1024, 'x');
        for (qsizetype i = 0; i < block.size(); i += 64)
            block[i + 63] = '\n';
        for (const QString& name : {u"保管"_s, u"控え"_s}) {
            QDir().mkpath(account + name);
            WriteFile(account + name + u".ctx"_s, Utf16Le(u"11000\r\n"_s));
        }
        WriteFile(account + u"大きい.ctx"_s, Utf16Le(u"11000\r\n"_s));
        for (int m = 0; m < kMailboxes; ++m) {
            const QString folder = account + u"大きい/第%1"_s.arg(m / 8);
            QDir().mkpath(folder + u"/箱%1"_s.arg(m));
            WriteFile(folder + u"/箱%1.ctx"_s.arg(m), Utf16Le(u"11000\r\n"_s));
            QFile mailbox(folder + u"/箱%1/箱%1.mbx"_s.arg(m));
            if (mailbox.open(QIODevice::WriteOnly))
                for (qint64 written = 0; written < kMailboxBytes; written += block.size())
                    mailbox.write(block);
        }
        search = dir.path() + u"/検索"_s;
        for (int top = 0; top < kTopFolders; ++top) {
            const QString name = u"F%1"_s.arg(top, 2, 10, QChar(u'0'));
            QDir().mkpath(search + u'/' + name);
            WriteFile(search + u'/' + name + u".ctx"_s, Utf16Le(u"11000\r\n"_s));
            for (int below = 0; below < kFoldersBelow; ++below) {
                const bool last = top == kTopFolders - 1 && below == kFoldersBelow - 1;
                WriteFile(search + u'/' + name + u"/S%1.ctx"_s.arg(below, 2, 10, QChar(u'0')),
                          Utf16Le(last ? u"10100\r\n"_s : u"11000\r\n"_s));
            }
        }
    }
};

Data* data = nullptr;

double Run(const QString& program, const QStringList& arguments)
{
    QElapsedTimer clock;
    clock.start();
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        return -1;
    return clock.nsecsElapsed() / 1e6;
}

void Report(benchmark::State& state, const char* name, double korviMs, double anchorMs, const char* anchor)
{
    state.counters["korvi_ms"] = korviMs;
    state.counters["anchor_ms"] = anchorMs;
    if (anchorMs > 0 && korviMs > 0)
        state.counters["korvi_over_anchor"] = korviMs / anchorMs;
    std::fprintf(stderr, "%s: korvi %.1f ms, %s %.1f ms (korvi/anchor %.2f)\n", name, korviMs, anchor, anchorMs,
                 anchorMs > 0 ? korviMs / anchorMs : 0.0);
}

void DropCaches()
{
    // Both sides read from the page cache: the tree was just written and each run reads it again.
    QProcess::execute(u"sync"_s, {});
}

void BM_CopyOneGigabyteFolder(benchmark::State& state)
{
    double korvi = -1;
    double anchor = -1;
    for (auto _ : state) {
        DropCaches();
        QElapsedTimer clock;
        clock.start();
        const bool copied = CFolderTree::CopyFolderInto(data->account + u"保管/"_s, data->account + u"大きい.ctx"_s);
        korvi = clock.nsecsElapsed() / 1e6;
        if (!copied)
            state.SkipWithError("the copy failed");
        DropCaches();
        anchor = Run(u"cp"_s, {u"-r"_s, data->account + u"大きい"_s, data->account + u"控え/大きい"_s});
        state.PauseTiming();
        QDir(data->account + u"保管/大きい"_s).removeRecursively();
        QFile::remove(data->account + u"保管/大きい.ctx"_s);
        QDir(data->account + u"控え/大きい"_s).removeRecursively();
        state.ResumeTiming();
    }
    Report(state, "Ctrl-drag copy of 1 GB", korvi, anchor, "cp -r");
}

void BM_MoveOneGigabyteFolder(benchmark::State& state)
{
    double korvi = -1;
    double anchor = -1;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const bool moved = CFolderTree::MoveFolderInto(data->account + u"保管/"_s, data->account + u"大きい.ctx"_s);
        korvi = clock.nsecsElapsed() / 1e6;
        if (!moved)
            state.SkipWithError("the move failed");
        // mv moves the directory back; the status file goes back with it untimed.
        anchor = Run(u"mv"_s, {data->account + u"保管/大きい"_s, data->account + u"大きい"_s});
        QFile::rename(data->account + u"保管/大きい.ctx"_s, data->account + u"大きい.ctx"_s);
    }
    Report(state, "move of 1 GB", korvi, anchor, "mv");
}

constexpr const char* kPythonNextUnread = R"(
import os, sys, time
root = sys.argv[1]
start = time.perf_counter()
paths = []
for d, _, files in os.walk(root):
    paths += [os.path.join(d, f) for f in files if f.endswith('.ctx')]
paths.sort(key=str.lower)
found = None
for p in paths:
    with open(p, 'rb') as f:
        head = f.read(14).decode('utf-16-le')
    if len(head) == 7 and head[2] == '1':
        found = p
        break
print((time.perf_counter() - start) * 1000.0, found)
)";

void BM_NextUnreadOver1600Folders(benchmark::State& state)
{
    double best = -1;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QStringList paths = ListFolderFilesUnder(data->search, 1600);
        SortFolderPathsInTreeOrder(&paths, QString(), QString(), QString());
        const CMailManeger& manager = TheMailManager();
        const QString found = FindFolderInOrder(paths, QString(), true, true,
                                                [&](const QString& path) { return manager.HasFolderNewFlag(path); });
        const double ms = clock.nsecsElapsed() / 1e6;
        if (paths.size() != kTopFolders * (kFoldersBelow + 1) || !found.endsWith(u"F39/S38.ctx"_s))
            state.SkipWithError("the unread folder was not found");
        if (best < 0 || ms < best)
            best = ms;
    }
    double anchor = -1;
    for (int run = 0; run < 3; ++run) {
        QProcess python;
        python.start(u"python3"_s, {u"-c"_s, QString::fromUtf8(kPythonNextUnread), data->search});
        if (!python.waitForFinished(120000) || python.exitCode() != 0)
            break;
        const double ms = QString::fromUtf8(python.readAllStandardOutput()).split(u' ').value(0).toDouble();
        if (anchor < 0 || ms < anchor)
            anchor = ms;
    }
    Report(state, "next unread over 1,600 folders", best, anchor, "python");
}

BENCHMARK(BM_CopyOneGigabyteFolder)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_MoveOneGigabyteFolder)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_NextUnreadOver1600Folders)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Data fixture;
    data = &fixture;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    data = nullptr;
    return 0;
}
