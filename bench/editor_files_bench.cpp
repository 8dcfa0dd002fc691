// Opening a 10 MB Shift_JIS file into a document against iconv converting the same file, and
// saving a 20 M-unit document (written to a temporary file, put on the disk, renamed over) against
// cp of a file of the same size followed by sync of the copy, in the same run.

#include "editor/document/tesmo_doc.h"
#include "platform/code_page_932.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// An upper limit: the file holds whole lines only and ends just below it.
constexpr qsizetype kShiftJisBytes = 10'000'000;
constexpr std::uint32_t kSavedUnits = 20'000'000;

// The input files and output paths shared by the benchmarks below. The folder deletes everything
// in it when the one instance is destroyed at exit.
struct Files {
    QTemporaryDir folder;
    QString shiftJis;
    QString savedBySave;
    QString sameSizeSource;

    Files()
    {
        const QString line = u"日本語の文書を開く速さを測ります。ABCDEFG 0123456789 かなカナ漢字\r\n"_s;
        const QByteArray lineBytes = platform::StringToCp932Bytes(line);
        QByteArray bytes;
        bytes.reserve(kShiftJisBytes + lineBytes.size());
        // Stops before a line that would not fit, so no two-byte character is cut. At 67 bytes a
        // line that is 149,253 lines, or 9,999,951 bytes.
        while (bytes.size() + lineBytes.size() <= kShiftJisBytes)
            bytes += lineBytes;
        shiftJis = folder.filePath(u"sjis.txt"_s);
        Write(shiftJis, bytes);
        savedBySave = folder.filePath(u"saved.txt"_s);
        sameSizeSource = folder.filePath(u"same-size.bin"_s);
        // Two bytes for each UTF-16 unit and two more, the length of a byte-order mark: 40,000,002
        // bytes.
        Write(sameSizeSource, QByteArray(2 + 2 * qsizetype(kSavedUnits), 'x'));
    }
    static void Write(const QString& path, const QByteArray& bytes)
    {
        // The file closes on return, which flushes it before another process reads it.
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    }
};

// Built by whichever benchmark asks first; they all ask before their timed loop, so the set-up is
// not measured.
Files& TheFiles()
{
    static Files files;
    return files;
}

bool Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // -1 waits without a time limit. The wait also returns false when the program could not be
    // started, and the exit status tells a crash from a normal end.
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void BM_OpenShiftJisDocument(benchmark::State& state)
{
    Files& files = TheFiles();
    for (auto _ : state) {
        std::unique_ptr<CTesmoDoc> doc = CTesmoDoc::Create();
        // The character code is checked as well, so a file opened under another encoding is not
        // timed as a Shift_JIS conversion.
        if (!doc || !doc->OnOpenDocument(files.shiftJis, 0) || doc->CharacterCode() != FileCodeShiftJis) {
            state.SkipWithError("the document did not open as Shift_JIS");
            break;
        }
        benchmark::DoNotOptimize(doc->TextLength());
    }
    state.SetBytesProcessed(state.iterations() * kShiftJisBytes);
}
BENCHMARK(BM_OpenShiftJisDocument)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IconvShiftJisToUtf16(benchmark::State& state)
{
    Files& files = TheFiles();
    const QString out = files.folder.filePath(u"iconv.out"_s);
    for (auto _ : state) {
        if (!Run(u"iconv"_s, {u"-f"_s, u"SHIFT_JIS"_s, u"-t"_s, u"UTF-16LE"_s, u"-o"_s, out, files.shiftJis})) {
            state.SkipWithError("iconv failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * kShiftJisBytes);
}
// Real time is needed here: the work happens in a child process, whose CPU time is not counted for
// this one.
BENCHMARK(BM_IconvShiftJisToUtf16)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveDocument(benchmark::State& state)
{
    Files& files = TheFiles();
    std::unique_ptr<CTesmoDoc> doc = CTesmoDoc::Create();
    // Room for the whole text must exist before the loop below writes straight through the
    // pointer.
    if (!doc || doc->Text().EnsureCapacity(kSavedUnits) == CapacityNoMemory) {
        state.SkipWithError("no memory for the text");
        return;
    }
    char16_t* text = doc->Text().PointerAt(0, kSavedUnits);
    // Lines of 80 units: 78 kana from あ to わ, then CR and LF. 20,000,000 / 80 gives 250,000 full
    // lines, so the text ends on a line break.
    for (std::uint32_t i = 0; i < kSavedUnits; ++i)
        text[i] = (i % 80 == 78) ? u'\r' : (i % 80 == 79) ? u'\n' : char16_t(u'あ' + i % 80);
    // Writing through the pointer does not tell the document its length, so it is set once the
    // units are in place.
    doc->SetTextLength(kSavedUnits);
    for (auto _ : state) {
        // The path stays the same, so each save after the first replaces the file left by the one
        // before.
        if (!doc->OnSaveDocument(files.savedBySave)) {
            state.SkipWithError("the save failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * (2 + 2 * qint64(kSavedUnits)));
}
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyAndSyncSameSize(benchmark::State& state)
{
    Files& files = TheFiles();
    const QString copy = files.folder.filePath(u"copy.bin"_s);
    for (auto _ : state) {
        // sync runs only if cp succeeded, and with a file argument it flushes that file. The time
        // includes starting both programs.
        if (!Run(u"cp"_s, {files.sameSizeSource, copy}) || !Run(u"sync"_s, {copy})) {
            state.SkipWithError("cp or sync failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * (2 + 2 * qint64(kSavedUnits)));
}
BENCHMARK(BM_CopyAndSyncSameSize)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
