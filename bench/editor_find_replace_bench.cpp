// Replace-all of 10,000 hits spread over a 10 MB document, against GNU sed on the same text in
// UTF-8 in the same run; and a search that misses over 20 MB (from the find box, and as the
// dialog's replace-all searches it), against grep -c -F. The editor's replacements each go
// through the undo store, as the user's would, and the rows are laid out once for them all.
#include "editor/document/tesmo_doc.h"
#include "editor/view/tesmo_ev_window.h"
#include "platform/beep.h"
#include "platform/modal.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace {

using namespace Qt::Literals::StringLiterals;

// Lines of about 50 units; hits of the lines, spread evenly, hold the word テスト.
QString MakeText(qsizetype units, int hits)
{
    const QString hitLine = u"打ち合わせのテスト結果を送ります。 minutes of the meeting, agenda\r\n"_s;
    const QString line = u"打ち合わせの議事録を送ります。 minutes of the meeting and agenda\r\n"_s;
    const qsizetype lines = units / line.size();
    const qsizetype step = hits > 0 ? std::max<qsizetype>(1, lines / hits) : lines + 1;
    QString text;
    text.reserve(units + 100);
    int placed = 0;
    for (qsizetype i = 0; text.size() < units; ++i) {
        const bool hit = placed < hits && i % step == 0;
        text += hit ? hitLine : line;
        placed += hit ? 1 : 0;
    }
    return text;
}

std::unique_ptr<CTesmoDoc> MakeDocument(const QString& text)
{
    auto doc = CTesmoDoc::Create();
    doc->BufferEdits().InsertText(0, reinterpret_cast<const char16_t*>(text.utf16()), std::uint32_t(text.size()),
                                  false);
    return doc;
}

// 10 MB of UTF-16 is 5 M units; 10,000 hits among about 105,000 lines.
const QString& ReplaceText()
{
    static const QString text = MakeText(5 * 1024 * 1024, 10'000);
    return text;
}

void BM_KorviReplaceAll(benchmark::State& state)
{
    const auto previous = platform::SetModalHook([](const platform::ModalRequest&) { return 1; });
    int count = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = MakeDocument(ReplaceText());
        auto window = std::make_unique<CTesmoEV>(*doc);
        window->resize(800, 600);
        window->BindDocumentState(true);
        // From the dialog, as the user runs it: the run looks for the cancelling click.
        window->OpenFindDialog(true);
        state.ResumeTiming();
        count = window->ReplaceAll(u"テスト"_s, u"試験"_s, false);
        state.PauseTiming();
        window.reset();
        doc.reset();
        state.ResumeTiming();
    }
    platform::SetModalHook(previous);
    state.counters["hits"] = count;
}
BENCHMARK(BM_KorviReplaceAll)->Unit(benchmark::kMillisecond)->Iterations(3);

void RunTool(benchmark::State& state, const QString& program, const QStringList& arguments, const QString& text)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"text.txt"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0) {
        state.SkipWithError("cannot write the text");
        return;
    }
    file.close();
    for (auto _ : state) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(program, QStringList(arguments) << path);
        if (!process.waitForFinished(-1)) {
            state.SkipWithError("the tool did not run");
            return;
        }
    }
}

void BM_SedReplaceAll(benchmark::State& state)
{
    RunTool(state, u"sed"_s, {u"s/テスト/試験/g"_s}, ReplaceText());
}
BENCHMARK(BM_SedReplaceAll)->Unit(benchmark::kMillisecond)->Iterations(3);

const QString& MissText()
{
    static const QString text = MakeText(10 * 1024 * 1024, 0);
    return text;
}

// Argument 0: find next from the find box. 1: the same miss as replace-all from the dialog
// searches it, paused every 2,001 places for a look at the user's input when one is due.
void BM_KorviFindMiss(benchmark::State& state)
{
    const bool replaceAll = state.range(0) == 1;
    auto doc = MakeDocument(MissText());
    CTesmoEV window(*doc);
    window.resize(800, 600);
    window.BindDocumentState(true);
    const auto previous = platform::SetRefusalBeep([] {});
    for (auto _ : state) {
        state.PauseTiming();
        window.MoveCaretToOffset(0);
        if (replaceAll)
            window.OpenFindDialog(true);
        state.ResumeTiming();
        benchmark::DoNotOptimize(replaceAll ? window.ReplaceAll(u"見つからない言葉"_s, u"試験"_s, false) > 0
                                            : window.FindAndSelect(u"見つからない言葉"_s, true, false));
    }
    platform::SetRefusalBeep(previous);
}
BENCHMARK(BM_KorviFindMiss)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_GrepMiss(benchmark::State& state)
{
    RunTool(state, u"grep"_s, {u"-c"_s, u"-F"_s, u"見つからない言葉"_s}, MissText());
}
BENCHMARK(BM_GrepMiss)->Unit(benchmark::kMillisecond);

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
