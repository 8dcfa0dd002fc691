// The jump window's read of the lines around line 5,000,000 of a 1 GiB file (MbxGettedLineCount
// + 200 lines from 200 before it), against GNU sed -n printing the same lines to /dev/null. Both
// with the file in the page cache; sed runs without a shell. A second run reads a UTF-16 message
// file of the same size (sed has no counterpart there: it would count every 0x0A byte).

#include "foundation/file_lists.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kFileBytes = qint64(1) << 30;
constexpr qint64 kJumpLine = 5000000;
constexpr qint64 kLoadedLines = 10000 + 200;
constexpr qint64 kFirstLine = kJumpLine - 200;
// Its lines take twice the bytes: the UTF-16 file's jump goes to the line as near its end.
constexpr qint64 kWideFirstLine = kJumpLine / 2 - 200;

// Lines of about 200 bytes, so that line 5,000,000 lies near the file's end.
QByteArray LineBlock(bool wide)
{
    QByteArray block;
    const QString line
        = u"Received: from mail.example.com (mail.example.com [192.0.2.1]) by mx.example.net "
          u"with ESMTPS id 4Xy7; Mon, 1 Jan 2024 00:00:00 +0900 会議の資料をお送りします。\r\n"_s;
    const QByteArray bytes
        = wide ? QByteArray(reinterpret_cast<const char*>(line.utf16()), line.size() * 2) : line.toLatin1();
    while (block.size() < (1 << 20))
        block += bytes;
    return block;
}

QString WriteSample(const QString& name, bool wide)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(name);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return {};
    const QByteArray block = LineBlock(wide);
    for (qint64 written = 0; written < kFileBytes; written += block.size())
        out.write(block);
    out.close();
    // Once through, so that every run finds it in the page cache.
    ReadFileLineRange(path, kFirstLine, kLoadedLines);
    return path;
}

const QString& ByteSample()
{
    static const QString path = WriteSample(u"sample.txt"_s, false);
    return path;
}

const QString& WideSample()
{
    static const QString path = WriteSample(u"sample.mbx"_s, true);
    return path;
}

void BM_ReadFileLineRangeBytes(benchmark::State& state)
{
    const QString& path = ByteSample();
    for (auto _ : state) {
        const std::optional<QString> text = ReadFileLineRange(path, kFirstLine, kLoadedLines);
        if (!text || text->isEmpty())
            state.SkipWithError("nothing read");
        benchmark::DoNotOptimize(text->constData());
    }
}
BENCHMARK(BM_ReadFileLineRangeBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadFileLineRangeUtf16(benchmark::State& state)
{
    const QString& path = WideSample();
    for (auto _ : state) {
        const std::optional<QString> text = ReadFileLineRange(path, kWideFirstLine, kLoadedLines);
        if (!text || text->isEmpty())
            state.SkipWithError("nothing read");
        benchmark::DoNotOptimize(text->constData());
    }
}
BENCHMARK(BM_ReadFileLineRangeUtf16)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SedPrintsTheSameLines(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(ByteSample());
    // sed counts lines from 1; "q" after the last one stops it as the reader stops.
    const QByteArray script = QByteArray::number(kFirstLine + 1) + "," + QByteArray::number(kFirstLine + kLoadedLines)
                              + "p;" + QByteArray::number(kFirstLine + kLoadedLines) + "q";
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        char sedName[] = "sed";
        char option[] = "-n";
        char* argv[]
            = {sedName, option, const_cast<char*>(script.constData()), const_cast<char*>(path.constData()), nullptr};
        pid_t pid = 0;
        if (posix_spawnp(&pid, "sed", &actions, nullptr, argv, environ) != 0)
            state.SkipWithError("cannot start sed");
        int status = 0;
        waitpid(pid, &status, 0);
        posix_spawn_file_actions_destroy(&actions);
    }
}
BENCHMARK(BM_SedPrintsTheSameLines)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
