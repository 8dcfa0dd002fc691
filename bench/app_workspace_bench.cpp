// The workspace file read at its largest (204,799 bytes) against reading the same bytes from disk,
// and the external editors' take-back of 50 work files of 100 KB against reading those files.

#include "app/tesmo_cabinet.h"
#include "editor/document/tesmo_doc.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// One byte short of the cabinet buffer: 204,800 - 1 = 204,799 bytes.
constexpr qsizetype kLargestWorkspace = CabinetBufferBytes - 1;
constexpr int kWorkFiles = 50;
constexpr qsizetype kWorkFileBytes = 100 * 1024;

// Created on the first call and removed with its files when the process exits; the workspace and
// the work files share it under different names.
QTemporaryDir& Folder()
{
    static QTemporaryDir folder;
    return folder;
}

// A workspace of 200 words, 200 paths of 260 characters and thirty records, padded to the size.
const QString& LargestWorkspace()
{
    // The lambda runs once, on the first call, so a filtered run that never asks for the workspace
    // does not write it, and later calls just return the path.
    static const QString path = [] {
        CTesmoCabinet cabinet;
        for (int i = 0; i < CabinetMaxWords; ++i)
            cabinet.words << QString(CabinetWordUnits, QChar(u'語' + i % 50));
        for (int i = 0; i < CabinetMaxFiles; ++i)
            cabinet.files << u"/home/taro/文書/"_s + QString(CabinetPathUnits - 10, QChar(u'a' + i % 26));
        std::vector<CabinetWindowRecord> records(CabinetMaxWindowRecords);
        for (CabinetWindowRecord& record : records)
            record.path = u"/home/taro/メール/"_s + QString(1000, u'm');
        QByteArray bytes = WriteCabinetContent(cabinet, records);
        // Fixes the exact length either way: shorter content is filled up with zero bytes, longer
        // content would be cut.
        bytes.resize(kLargestWorkspace, '\0');
        const QString file = Folder().filePath(u"zizida.cab"_s);
        QFile out(file);
        // If the open fails the path is still returned, and BM_ReadAllLargestWorkspace then stops
        // at its own open.
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
        return file;
    }();
    return path;
}

void BM_LoadLargestWorkspace(benchmark::State& state)
{
    // The first call writes the file, so it has to come before the timed loop. CabinetPath is a
    // global and keeps this value after the benchmark ends.
    CabinetPath = LargestWorkspace();
    for (auto _ : state) {
        if (!LoadCabinet()) {
            state.SkipWithError("the workspace was refused");
            break;
        }
        benchmark::DoNotOptimize(TheCabinet().files.size());
    }
    state.SetBytesProcessed(state.iterations() * kLargestWorkspace);
}
// Wall-clock time, because waiting for the disk does not show in CPU time.
BENCHMARK(BM_LoadLargestWorkspace)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Anchor: the same file's bytes read whole.
void BM_ReadAllLargestWorkspace(benchmark::State& state)
{
    const QString path = LargestWorkspace();
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the file did not open");
            break;
        }
        benchmark::DoNotOptimize(file.readAll().size());
    }
    state.SetBytesProcessed(state.iterations() * kLargestWorkspace);
}
BENCHMARK(BM_ReadAllLargestWorkspace)->Unit(benchmark::kMicrosecond)->UseRealTime();

std::vector<QString> WorkFiles()
{
    static const std::vector<QString> files = [] {
        std::vector<QString> paths;
        QString text;
        while (text.toUtf8().size() < kWorkFileBytes)
            text += u"外部エディタで書き直した行です。 An edited line.\r\n"_s;
        // A line takes 66 bytes in UTF-8, so the loop above stops at 1,552 lines, 102,432 bytes.
        // 102,400 is a multiple of 64, so the cut keeps exactly kWorkFileBytes, the figure the
        // byte rates are worked out from.
        const QByteArray bytes = text.toUtf8().left(kWorkFileBytes - kWorkFileBytes % 64);
        for (int i = 0; i < kWorkFiles; ++i) {
            // The number is padded to three digits: i = 7 gives $kor007.txt.
            const QString path = Folder().filePath(u"$kor%1.txt"_s.arg(i, 3, 10, QChar(u'0')));
            QFile out(path);
            if (out.open(QIODevice::WriteOnly))
                out.write(bytes);
            paths.push_back(path);
        }
        return paths;
    }();
    return files;
}

void BM_TakeBackFiftyWorkFiles(benchmark::State& state)
{
    // 1,048,576, about ten times the 102,400 bytes of a work file. This setting is global too and
    // is not put back.
    MaxReceiveMailLen = 1024 * 1024;
    std::vector<std::unique_ptr<CTesmoDoc>> docs;
    for (const QString& path : WorkFiles()) {
        docs.push_back(CTesmoDoc::Create());
        docs.back()->externalEditorFile = path;
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Emptied off the clock, so that a pass does not start with the text the last one loaded.
        for (auto& doc : docs)
            doc->SetTextLength(0);
        state.ResumeTiming();
        int taken = 0;
        for (auto& doc : docs)
            taken += doc->ReloadFromExternalEditor() ? 1 : 0;
        // A single refusal fails the benchmark, since the byte rate below counts all fifty files
        // for each pass.
        if (taken != kWorkFiles) {
            state.SkipWithError("a work file was not taken back");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * kWorkFiles * kWorkFileBytes);
}
BENCHMARK(BM_TakeBackFiftyWorkFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

// Anchor: the same files read and decoded.
void BM_ReadFiftyWorkFiles(benchmark::State& state)
{
    const std::vector<QString> paths = WorkFiles();
    for (auto _ : state) {
        qsizetype units = 0;
        for (const QString& path : paths) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                units += QString::fromUtf8(file.readAll()).size();
        }
        benchmark::DoNotOptimize(units);
    }
    state.SetBytesProcessed(state.iterations() * kWorkFiles * kWorkFileBytes);
}
BENCHMARK(BM_ReadFiftyWorkFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
