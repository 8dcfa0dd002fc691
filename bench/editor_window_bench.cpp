// The editing window at the row limit: laying out 99,990 lines of mixed Japanese and English
// (each within the wrap column) against QPlainTextEdit given the same text in the same run; a
// typed character at the end and in the middle of that text with its re-layout and repaint; and a
// caret move from the top to the end with its repaint. Each of the last three must fit a 16 ms
// frame.
#include "editor/document/tesmo_doc.h"
#include "editor/view/tesmo_ev_window.h"

#include "editor_row_limit_text.h"

#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QString>
#include <QTextBlock>

#include <memory>

namespace {

using namespace Qt::Literals::StringLiterals;

constexpr std::uint32_t kWrapColumn = 80;

std::unique_ptr<CTesmoDoc> MakeDocument()
{
    auto doc = CTesmoDoc::Create();
    const QString& text = RowLimitText();
    doc->BufferEdits().InsertText(0, reinterpret_cast<const char16_t*>(text.utf16()), std::uint32_t(text.size()),
                                  false);
    return doc;
}

void BM_KorviLayoutAtRowLimit(benchmark::State& state)
{
    auto doc = MakeDocument();
    CTesmoEV window(*doc);
    for (auto _ : state)
        benchmark::DoNotOptimize(window.RelayoutAll());
    state.counters["rows"] = double(doc->RowCount());
}
BENCHMARK(BM_KorviLayoutAtRowLimit)->Unit(benchmark::kMillisecond);

// QPlainTextEdit lays out lazily; setPlainText is what it does on its own, and asking every
// block's rectangle forces the whole layout that our window always has.
void BM_QPlainTextEditSetText(benchmark::State& state)
{
    QPlainTextEdit edit;
    edit.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit.resize(800, 600);
    const QString text = QString(RowLimitText()).replace(u"\r\n"_s, u"\n"_s);
    for (auto _ : state)
        edit.setPlainText(text);
    state.counters["blocks"] = double(edit.document()->blockCount());
}
BENCHMARK(BM_QPlainTextEditSetText)->Unit(benchmark::kMillisecond);

void BM_QPlainTextEditFullLayout(benchmark::State& state)
{
    QPlainTextEdit edit;
    edit.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit.resize(800, 600);
    const QString text = QString(RowLimitText()).replace(u"\r\n"_s, u"\n"_s);
    for (auto _ : state) {
        edit.setPlainText(text);
        QAbstractTextDocumentLayout* layout = edit.document()->documentLayout();
        for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next())
            benchmark::DoNotOptimize(layout->blockBoundingRect(block));
    }
}
BENCHMARK(BM_QPlainTextEditFullLayout)->Unit(benchmark::kMillisecond);

// A shown window on the offscreen platform holding the text, its caret at offset.
struct ShownWindow {
    std::unique_ptr<CTesmoDoc> doc = MakeDocument();
    std::unique_ptr<CTesmoEV> window;
    // Counts the paints, so that a run shows it painted at all.
    struct PaintCounter : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } paints;

    explicit ShownWindow(std::uint32_t offset)
    {
        window = std::make_unique<CTesmoEV>(*doc);
        window->resize(800, 600);
        window->show();
        QCoreApplication::processEvents();
        window->viewport()->installEventFilter(&paints);
        window->BindDocumentState(true);
        MoveCaret(offset);
        window->viewport()->repaint();
    }
    void MoveCaret(std::uint32_t offset)
    {
        TextCell cell;
        window->ColumnRowOfOffset(offset, cell);
        window->SetCaret(cell.column, cell.row, false, false);
    }
};

void TypeAt(benchmark::State& state, std::uint32_t offset)
{
    ShownWindow shown(offset);
    const char16_t typed = u'あ';
    for (auto _ : state) {
        shown.window->TypeText(&typed, 1, true);
        shown.window->viewport()->repaint();
        state.PauseTiming();
        shown.window->DeleteText(offset, 1, false, true, false);
        shown.MoveCaret(offset);
        state.ResumeTiming();
    }
    state.counters["paints"] = benchmark::Counter(shown.paints.count, benchmark::Counter::kAvgIterations);
}

void BM_TypeAtEnd(benchmark::State& state)
{
    TypeAt(state, std::uint32_t(RowLimitText().size()));
}
BENCHMARK(BM_TypeAtEnd)->Unit(benchmark::kMicrosecond);

void BM_TypeInMiddle(benchmark::State& state)
{
    // The start of a line in the middle of the text.
    const auto middle = std::uint32_t(RowLimitText().indexOf(u"\r\n"_s, RowLimitText().size() / 2) + 2);
    TypeAt(state, middle);
}
BENCHMARK(BM_TypeInMiddle)->Unit(benchmark::kMicrosecond);

void BM_CaretTopToEnd(benchmark::State& state)
{
    ShownWindow shown(0);
    const auto end = std::uint32_t(RowLimitText().size());
    for (auto _ : state) {
        shown.MoveCaret(end);
        shown.window->viewport()->repaint();
        state.PauseTiming();
        shown.MoveCaret(0);
        shown.window->viewport()->repaint();
        state.ResumeTiming();
    }
    state.counters["paints"] = benchmark::Counter(shown.paints.count, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CaretTopToEnd)->Unit(benchmark::kMicrosecond);

}  // namespace

// The window and QPlainTextEdit are widgets: a QApplication on the offscreen platform.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
