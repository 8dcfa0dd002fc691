// Key presses in the middle of a 20 M-unit document, each from the key event to the painted rows,
// against QPlainTextEdit holding the same text in the same run: a typed half-width and a typed
// full-width character, Enter (the paragraph splits) and Backspace after each (the text stays as
// it was). Every press is timed on its own; the figures are the median and the worst press of
// each side, which must fit a 16 ms frame. On a shared machine the worst wall-clock press is
// mostly the time the thread waited for a core, so the worst press in the thread's own CPU time
// is given beside it: the work a press costs.
//
// The text is mail-like paragraphs of English with some Japanese, laid out at the widest wrap
// column, so that 20 M units stay within the editor's row limit. KORVI_KEYS_BENCH_ROUNDS sets the
// rounds of the four presses and their Backspaces (default 100).
#include "editor/document/tesmo_doc.h"
#include "editor/text/buffer_edits.h"
#include "editor/view/tesmo_ev_window.h"

#include "editor_key_press_timing.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QTextCursor>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

namespace {

using namespace Qt::Literals::StringLiterals;

constexpr std::uint32_t kDocumentUnits = 20'000'000;
constexpr std::uint32_t kWidestWrapColumn = 250;

// Paragraphs of about 1,000 units, most of them English, one line break each.
const QString& LargeText()
{
    static const QString text = [] {
        const QStringList sentences{
            u"This is the message body; the meeting is on Tuesday and the minutes follow below. "_s,
            u"Please find the figures of the third quarter in the attached sheet, as agreed last week. "_s,
            u"The build of the release candidate passed every test on the shared machines overnight. "_s,
            u"We would like to hear from you before Friday, so that the order can go out in time. "_s,
            u"お疲れさまです。資料は添付のとおりです。"_s,
            u"See https://www.example.jp/meeting/notes for the notes and the list of open questions. "_s,
        };
        QString all;
        all.reserve(kDocumentUnits + 2000);
        int i = 0;
        while (std::uint32_t(all.size()) < kDocumentUnits) {
            const qsizetype paragraphStart = all.size();
            while (all.size() - paragraphStart < 1000)
                all += sentences[i++ % sentences.size()];
            all += u"\r\n"_s;
        }
        all.truncate(kDocumentUnits - 2);
        all += u"\r\n"_s;
        return all;
    }();
    return text;
}

std::uint32_t MiddleOffset(const QString& text, const QString& lineBreak)
{
    return std::uint32_t(text.indexOf(lineBreak, text.size() / 2) + lineBreak.size());
}

std::unique_ptr<CTesmoDoc> LoadDocument(const QString& text)
{
    auto doc = CTesmoDoc::Create();
    if (!doc || !EnsureTextRoom(doc->Text(), std::uint64_t(text.size()), doc.get()))
        return nullptr;
    doc->ReloadEditorSettings(kWidestWrapColumn, true);
    if (!doc->BufferEdits().InsertText(0, reinterpret_cast<const char16_t*>(text.constData()),
                                       std::uint32_t(text.size()), false))
        return nullptr;
    return doc;
}

// One iteration: the presses in the editing window, then the same presses in QPlainTextEdit.
void BM_KeyPressInMiddleOf20MUnits(benchmark::State& state)
{
    const QString& text = LargeText();
    for (auto _ : state) {
        PressTimes korvi;
        std::uint32_t rows = 0;
        {
            auto doc = LoadDocument(text);
            if (!doc) {
                state.SkipWithError("the 20 M-unit text could not be loaded");
                return;
            }
            CTesmoEV window(*doc);
            window.resize(800, 600);
            window.show();
            QCoreApplication::processEvents();
            window.BindDocumentState(true);
            TextCell cell;
            window.ColumnRowOfOffset(MiddleOffset(text, u"\r\n"_s), cell);
            window.SetCaret(cell.column, cell.row, false, false);
            window.SetGoal(cell);
            window.viewport()->repaint();
            korvi = PressRounds(window, *window.viewport());
            rows = doc->RowCount();
            if (doc->TextLength() != std::uint32_t(text.size())) {
                state.SkipWithError("the presses did not leave the text as it was");
                return;
            }
        }
        PressTimes qt;
        std::size_t qtBlocks = 0;
        {
            const QString lfText = QString(text).replace(u"\r\n"_s, u"\n"_s);
            QPlainTextEdit edit;
            edit.setLineWrapMode(QPlainTextEdit::WidgetWidth);
            edit.resize(800, 600);
            edit.setPlainText(lfText);
            edit.show();
            QCoreApplication::processEvents();
            QTextCursor cursor = edit.textCursor();
            cursor.setPosition(int(MiddleOffset(lfText, u"\n"_s)));
            edit.setTextCursor(cursor);
            edit.viewport()->repaint();
            qt = PressRounds(edit, *edit.viewport());
            qtBlocks = std::size_t(edit.document()->blockCount());
        }
        state.SetIterationTime(korvi.Worst() / 1000);
        Report(state, "korvi", korvi);
        Report(state, "qplaintextedit", qt);
        state.counters["worst_qt_over_korvi"] = korvi.Worst() > 0 ? qt.Worst() / korvi.Worst() : 0;
        state.counters["rows"] = rows;
        state.counters["qt_blocks"] = double(qtBlocks);
    }
    state.counters["presses"] = double(Rounds() * Round().size());
}
BENCHMARK(BM_KeyPressInMiddleOf20MUnits)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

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
