// A keyword expression over a 100 MiB UTF-16 file, beside grep -c -i -F over the same text in
// UTF-8. The expression's first word occurs at the start and the second nowhere, so both programs
// read the whole text for one word. The files are written to a temporary folder at the start.
#include "foundation/keyword_search.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include "mail_like_lines.h"

#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qint64 kUtf16Bytes = qint64(100) << 20;

struct TextFiles {
    QTemporaryDir dir;
    QString utf16Path;
    QString utf8Path;
    qint64 utf8Bytes = 0;

    TextFiles()
    {
        const QStringList lines = MailLikeLines();
        QString block;
        for (int i = 0; block.size() < (1 << 19); ++i)
            block += lines[i % lines.size()];
        utf16Path = dir.filePath(u"text-utf16.txt"_s);
        utf8Path = dir.filePath(u"text-utf8.txt"_s);
        QFile wide(utf16Path);
        QFile narrow(utf8Path);
        if (!wide.open(QIODevice::WriteOnly) || !narrow.open(QIODevice::WriteOnly))
            return;
        const QByteArray wideBlock(reinterpret_cast<const char*>(block.utf16()), block.size() * 2);
        const QByteArray narrowBlock = block.toUtf8();
        for (qint64 written = 0; written < kUtf16Bytes; written += wideBlock.size()) {
            wide.write(wideBlock);
            narrow.write(narrowBlock);
            utf8Bytes += narrowBlock.size();
        }
    }
};

const TextFiles& Files()
{
    static const TextFiles files;
    return files;
}

void BM_MatchKeywordExpressionInFile(benchmark::State& state)
{
    const TextFiles& files = Files();
    for (auto _ : state) {
        const bool matched
            = MatchKeywordExpressionInFile(files.utf16Path, u"meeting and X-Korvi-Status:", false, false);
        if (matched) {
            state.SkipWithError("the absent word was found");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * kUtf16Bytes);
}
BENCHMARK(BM_MatchKeywordExpressionInFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GrepCountIgnoreCaseFixed(benchmark::State& state)
{
    const TextFiles& files = Files();
    for (auto _ : state) {
        QProcess grep;
        grep.start(u"grep"_s, {u"-c"_s, u"-i"_s, u"-F"_s, u"X-Korvi-Status:"_s, files.utf8Path});
        grep.waitForFinished(-1);
        if (grep.readAllStandardOutput().trimmed() != "0") {
            state.SkipWithError("grep did not run or found the absent word");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * files.utf8Bytes);
}
BENCHMARK(BM_GrepCountIgnoreCaseFixed)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
