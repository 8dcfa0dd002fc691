// Whole-file reading against the plain copy of the same file to /dev/null by cat, both with the
// file in the page cache. The reference runs cat without a shell, its output sent to /dev/null.

#include "foundation/file_io.h"
#include "foundation/line_ends.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// An exact multiple of the 1 MiB block written below, so the file comes out at precisely
// 104,857,600 bytes and the read benchmark can demand that length.
constexpr qint64 FileBytes = 100 * 1048576;

// A 100 MiB mail-like file, written once and read once so that it sits in the page cache.
const QString& SampleFile()
{
    // Static, so the folder and its file outlive every benchmark here and are removed at program
    // exit.
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString file = folder.filePath("sample.mbx");
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return QString();
        // 83 bytes, so a 1 MiB block holds 12,633 whole lines and 37 bytes of another. The file's
        // 100 blocks have 1,263,300 line ends, more than the 1,000,000 passed to
        // FindLineRangeInFile.
        QByteArray line = "Received: from mail.example.com by mx.example.net; Mon, 1 Jan 2024 00:00:00 +0900\r\n";
        QByteArray block;
        while (block.size() < 1048576)
            block += line;
        block.truncate(1048576);
        for (qint64 written = 0; written < FileBytes; written += block.size())
            out.write(block);
        out.close();
        ReadWholeFileToBuffer(file, FileBytes, false, false);
        return file;
    }();
    return path;
}

void BM_ReadWholeFileToBuffer(benchmark::State& state)
{
    // Fetched ahead of the loop, since the first call writes the whole file and that must stay out
    // of the timing.
    const QString& path = SampleFile();
    for (auto _ : state) {
        ByteBuffer buffer = ReadWholeFileToBuffer(path, FileBytes, true, false);
        if (!buffer || buffer.length() != FileBytes)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * FileBytes);
}
BENCHMARK(BM_ReadWholeFileToBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CatToDevNull(benchmark::State& state)
{
    // Kept in a local that outlives the loop, because argv holds a bare pointer into it.
    const QByteArray path = QFile::encodeName(SampleFile());
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        char catName[] = "cat";
        char* argv[] = {catName, const_cast<char*>(path.constData()), nullptr};
        pid_t pid = 0;
        if (posix_spawnp(&pid, "cat", &actions, nullptr, argv, environ) != 0)
            state.SkipWithError("cannot start cat");
        int status = 0;
        // Waiting for the exit makes each iteration cover cat's whole run, and reaps the child.
        waitpid(pid, &status, 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    state.SetBytesProcessed(state.iterations() * FileBytes);
}
// Wall time is needed because the work happens in a child process, whose CPU time is not part of
// this process's own.
BENCHMARK(BM_CatToDevNull)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FindLineRangeInFile(benchmark::State& state)
{
    const QString& path = SampleFile();
    for (auto _ : state) {
        qint64 offset = 0;
        benchmark::DoNotOptimize(FindLineRangeInFile(path, 1000000, 10, &offset));
    }
    state.SetBytesProcessed(state.iterations() * FileBytes);
}
BENCHMARK(BM_FindLineRangeInFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
