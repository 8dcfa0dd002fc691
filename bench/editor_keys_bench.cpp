// A key press anywhere in a document at the row limit (99,990 lines of mixed Japanese and
// English), from the key event to the painted rows: a typed character, Enter and Backspace at the
// top, in the middle and at the end; the caret keys Down, Page Down and Ctrl+End. Each must fit a
// 16 ms frame.
#include "editor/document/tesmo_doc.h"
#include "editor/view/tesmo_ev_window.h"

#include "editor_row_limit_text.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QString>

#include <memory>

namespace {

using namespace Qt::Literals::StringLiterals;

// A shown window on the offscreen platform holding the text.
struct ShownWindow {
    std::unique_ptr<CTesmoDoc> doc = CTesmoDoc::Create();
    std::unique_ptr<CTesmoEV> window;

    ShownWindow()
    {
        const QString& text = RowLimitText();
        doc->BufferEdits().InsertText(0, reinterpret_cast<const char16_t*>(text.utf16()), std::uint32_t(text.size()),
                                      false);
        window = std::make_unique<CTesmoEV>(*doc);
        window->resize(800, 600);
        window->show();
        QCoreApplication::processEvents();
        window->BindDocumentState(true);
        window->viewport()->repaint();
    }
    void CaretTo(std::uint32_t offset)
    {
        TextCell cell;
        window->ColumnRowOfOffset(offset, cell);
        window->SetCaret(cell.column, cell.row, false, false);
        window->SetGoal(cell);
    }
    // The key event as the windowing system delivers it, then the paint it asked for.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}, const QString& text = {})
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(window.get(), &press);
        window->viewport()->repaint();
    }
};

std::uint32_t OffsetAt(int where)
{
    const QString& text = RowLimitText();
    if (where == 0)
        return 0;
    if (where == 2)
        return std::uint32_t(text.size());
    return std::uint32_t(text.indexOf(u"\r\n"_s, text.size() / 2) + 2);
}

const char* const kWhere[] = {"top", "middle", "end"};

// A typed character and Backspace, so that the text stays as it was.
void BM_TypeCharacterAndBackspace(benchmark::State& state)
{
    ShownWindow shown;
    const std::uint32_t offset = OffsetAt(int(state.range(0)));
    shown.CaretTo(offset);
    for (auto _ : state) {
        shown.Press(Qt::Key_unknown, {}, u"あ"_s);
        shown.Press(Qt::Key_Backspace, {}, u"\b"_s);
    }
    state.SetLabel(kWhere[state.range(0)]);
    state.counters["presses"] = benchmark::Counter(2, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TypeCharacterAndBackspace)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// Enter splits the row: every later row moves by one.
void BM_EnterAndBackspace(benchmark::State& state)
{
    ShownWindow shown;
    shown.CaretTo(OffsetAt(int(state.range(0))));
    for (auto _ : state) {
        shown.Press(Qt::Key_Return, {}, u"\r"_s);
        shown.Press(Qt::Key_Backspace, {}, u"\b"_s);
    }
    state.SetLabel(kWhere[state.range(0)]);
}
BENCHMARK(BM_EnterAndBackspace)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_CaretKeys(benchmark::State& state)
{
    ShownWindow shown;
    const std::uint32_t offset = OffsetAt(1);
    for (auto _ : state) {
        state.PauseTiming();
        shown.CaretTo(offset);
        state.ResumeTiming();
        shown.Press(Qt::Key_Down);
        shown.Press(Qt::Key_PageDown);
        shown.Press(Qt::Key_End, Qt::ControlModifier);
    }
    state.counters["per key"]
        = benchmark::Counter(3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CaretKeys)->Unit(benchmark::kMicrosecond);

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
