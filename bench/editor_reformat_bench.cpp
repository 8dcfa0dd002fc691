// Paragraph reformatting. BM_AutoReformatKey: with automatic reformat on, one key typed and one
// deleted near the top of an 8,000-unit Japanese paragraph, each key reformatting the paragraph
// behind it (the frame budget is 16 ms a key: read the time per item). BM_KorviReformatMegabyte
// against BM_FmtMegabyte: 1 MB of English paragraphs filled to 64 columns by the editor, one
// paragraph after another, and by GNU fmt -w 64 on the same text written to a file, in the same run
// (fmt runs in a child process: compare the Time column). BM_KorviFormatOnlyMegabyte breaks the
// same paragraphs without putting the result into the document.
#include "editor/document/tesmo_doc.h"
#include "editor/view/tesmo_ev_window.h"
#include "foundation/mailer_settings.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace {

using namespace Qt::Literals::StringLiterals;

// 235 full lines of 32 full-width characters: one paragraph of 7,990 units.
QString JapaneseParagraph()
{
    const QString line = u"吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじ"_s.left(32);
    QString text;
    for (int i = 0; i < 235; ++i)
        text += line + u"\r\n"_s;
    return text;
}

// About 1 MB of English paragraphs, each one long line of some 700 characters, blank lines between.
const QString& EnglishParagraphs()
{
    static const QString text = [] {
        const QString sentence = u"The quick brown fox jumps over the lazy dog while the mail keeps arriving. "_s;
        QString paragraph;
        while (paragraph.size() < 700)
            paragraph += sentence;
        paragraph.chop(1);
        QString whole;
        while (whole.size() < 1000000)
            whole += paragraph + u"\r\n\r\n"_s;
        return whole;
    }();
    return text;
}

std::unique_ptr<CTesmoDoc> DocumentWith(const QString& text)
{
    auto doc = CTesmoDoc::Create(DocumentTemplate::Composition);
    doc->BufferEdits().InsertText(0, reinterpret_cast<const char16_t*>(text.utf16()), std::uint32_t(text.size()),
                                  false);
    return doc;
}

void BM_AutoReformatKey(benchmark::State& state)
{
    DoAutoWrapping = 1;
    AutoWrappingColCount = 64;
    auto doc = DocumentWith(JapaneseParagraph());
    CTesmoEV window(*doc);
    window.resize(900, 600);
    window.BindDocumentState(true);
    window.SetCaret(4, 1, false, true);
    const char16_t typed = u'あ';
    for (auto _ : state) {
        window.TypeText(&typed, 1);
        window.DeleteKey(1, true);
    }
    state.SetItemsProcessed(state.iterations() * 2);
    state.counters["units"] = double(doc->TextLength());
    DoAutoWrapping = 0;
}
BENCHMARK(BM_AutoReformatKey)->Unit(benchmark::kMillisecond);

void BM_KorviReformatMegabyte(benchmark::State& state)
{
    DoAutoWrapping = 1;
    AutoWrappingColCount = 64;
    NewAutoWrap = 1;
    std::uint32_t paragraphs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = DocumentWith(EnglishParagraphs());
        CTesmoEV window(*doc);
        window.resize(900, 600);
        window.BindDocumentState(true);
        paragraphs = 0;
        state.ResumeTiming();
        std::uint32_t start = 0;
        while (start < doc->TextLength()) {
            window.ReformatParagraphAt(start, 64, nullptr, 0, false);
            const std::int64_t end = window.FindParagraphEnd(start, 64);
            if (end < 0)
                break;
            // Behind the paragraph's line break and the blank line after it.
            start = std::uint32_t(end) + 4;
            ++paragraphs;
        }
    }
    state.counters["paragraphs"] = paragraphs;
    DoAutoWrapping = 0;
}
BENCHMARK(BM_KorviReformatMegabyte)->Unit(benchmark::kMillisecond);

// The same paragraphs broken into new text only, without replacing them in the document: the
// part of the work that is the line breaking itself.
void BM_KorviFormatOnlyMegabyte(benchmark::State& state)
{
    DoAutoWrapping = 1;
    auto doc = DocumentWith(EnglishParagraphs());
    CTesmoEV window(*doc);
    window.resize(900, 600);
    window.BindDocumentState(true);
    for (auto _ : state) {
        std::uint32_t start = 0;
        qsizetype produced = 0;
        while (start < doc->TextLength()) {
            const std::int64_t end = window.FindParagraphEnd(start, 64);
            if (end < 0)
                break;
            std::int64_t caret = 0;
            produced += window.FormatRange(start, std::uint32_t(end), 64, true, caret, 0).size();
            start = std::uint32_t(end) + 4;
        }
        benchmark::DoNotOptimize(produced);
    }
    DoAutoWrapping = 0;
}
BENCHMARK(BM_KorviFormatOnlyMegabyte)->Unit(benchmark::kMillisecond);

void BM_FmtMegabyte(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = folder.path() + u"/text.txt"_s;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        state.SkipWithError("no work file");
        return;
    }
    QString unixText = EnglishParagraphs();
    unixText.replace(u"\r\n"_s, u"\n"_s);
    file.write(unixText.toUtf8());
    file.close();
    for (auto _ : state) {
        QProcess fmt;
        fmt.start(u"fmt"_s, {u"-w"_s, u"64"_s, path});
        fmt.waitForFinished(-1);
        benchmark::DoNotOptimize(fmt.readAllStandardOutput().size());
    }
}
BENCHMARK(BM_FmtMegabyte)->Unit(benchmark::kMillisecond);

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
