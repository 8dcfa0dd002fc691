// Quoted copy of a 5 MB text: the editing window selects everything and copies it with the quote
// mark before every line (the clipboard included), against GNU sed 's/^/> /' on the same text
// written to a file, in the same run. Compare the Time column: sed runs in a child process, so the
// CPU column of BM_SedQuote counts only this process reading its output.
#include "editor/document/tesmo_doc.h"
#include "editor/view/tesmo_ev_window.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace {

using namespace Qt::Literals::StringLiterals;

// 5,000,000 units of mail-like lines, each ended by CR LF.
const QString& FiveMegabyteText()
{
    static const QString text = [] {
        const QString line = u"This is a line of a long message that the reader quotes back 0123456789\r\n"_s;
        QString whole;
        whole.reserve(5000000 + line.size());
        while (whole.size() + line.size() <= 5000000)
            whole += line;
        return whole;
    }();
    return text;
}

void BM_KorviQuotedCopy(benchmark::State& state)
{
    auto doc = CTesmoDoc::Create(DocumentTemplate::Composition);
    const QString& text = FiveMegabyteText();
    doc->BufferEdits().InsertText(0, reinterpret_cast<const char16_t*>(text.utf16()), std::uint32_t(text.size()),
                                  false);
    CTesmoEV window(*doc);
    window.SelectRange(0, std::uint32_t(text.size()));
    for (auto _ : state) {
        window.RunCompositionCommand(QuotedCopyCommand);
        window.SelectRange(0, std::uint32_t(text.size()));
    }
    state.counters["bytes"] = double(QGuiApplication::clipboard()->text().size());
}
BENCHMARK(BM_KorviQuotedCopy)->Unit(benchmark::kMillisecond);

void BM_SedQuote(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = folder.path() + u"/text.txt"_s;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        state.SkipWithError("no work file");
        return;
    }
    file.write(FiveMegabyteText().toUtf8());
    file.close();
    for (auto _ : state) {
        QProcess sed;
        sed.start(u"sed"_s, {u"s/^/> /"_s, path});
        sed.waitForFinished(-1);
        benchmark::DoNotOptimize(sed.readAllStandardOutput().size());
    }
}
BENCHMARK(BM_SedQuote)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
