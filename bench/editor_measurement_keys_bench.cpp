// Key presses in the middle of a 20 MB document at the editor's row limit (99,990 one-row lines of
// about 100 Japanese and English characters), each from the key event to the painted rows, with
// the fixed-pitch Japanese face and with a variable-pitch one, where every row is measured glyph by
// glyph; against QPlainTextEdit holding the same text in the same font in the same run. The
// figures are the median and the worst press of each side, which must fit a 16 ms frame.
#include "editor/document/tesmo_doc.h"
#include "editor/text/buffer_edits.h"
#include "editor/view/tesmo_ev_window.h"

#include "editor_key_press_timing.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include <memory>

namespace {

using namespace Qt::Literals::StringLiterals;

constexpr int kLines = 99'990;
constexpr std::uint32_t kWidestWrapColumn = 250;

// Lines of about 100 units: English sentences with Japanese in them, each line one row.
const QString& LinesText()
{
    static const QString text = [] {
        const QStringList lines{
            u"The meeting is on Tuesday; 会議は火曜日の午後三時からです。Please bring the figures of the third quarter."_s,
            u"お疲れさまです。The minutes follow below, and the open questions are in the attached sheet for 確認."_s,
            u"> quoted reply: We would like to hear from you before Friday, 金曜日までにご連絡ください。ok"_s,
            u"See https://www.example.jp/meeting/notes for the notes; 資料は添付のとおりです。Thank you all."_s,
        };
        QString all;
        all.reserve(qsizetype(kLines) * 110);
        for (int i = 0; i < kLines; ++i) {
            all += lines[i % lines.size()];
            all += u" 以上、よろしくお願いします。"_s;
            all += u"\r\n"_s;
        }
        return all;
    }();
    return text;
}

class FontHost : public EditorViewHost {
public:
    explicit FontHost(QFont font) : m_font(std::move(font)) {}
    QFont ViewFont() const override { return m_font; }

private:
    QFont m_font;
};

QFont BenchFont(bool proportional)
{
    QFont font(proportional ? u"Noto Sans CJK JP"_s : u"Noto Sans Mono CJK JP"_s);
    font.setPixelSize(16);
    font.setKerning(false);
    return font;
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

// The middle line, a few characters in: the rest of the row moves with every press.
std::uint32_t PressOffset(const QString& text, const QString& lineBreak)
{
    return std::uint32_t(text.indexOf(lineBreak, text.size() / 2) + lineBreak.size() + 10);
}

void BM_KeyPressWithTheFont(benchmark::State& state)
{
    const bool proportional = state.range(0) != 0;
    const QString& text = LinesText();
    const QFont font = BenchFont(proportional);
    for (auto _ : state) {
        PressTimes korvi;
        std::uint32_t rows = 0;
        bool variable = false;
        {
            auto doc = LoadDocument(text);
            if (!doc) {
                state.SkipWithError("the text could not be loaded");
                return;
            }
            FontHost host(font);
            CTesmoEV window(*doc, &host);
            window.resize(800, 600);
            window.show();
            QCoreApplication::processEvents();
            window.BindDocumentState(true);
            variable = window.IsVariablePitch();
            TextCell cell;
            window.ColumnRowOfOffset(PressOffset(text, u"\r\n"_s), cell);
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
        {
            const QString lfText = QString(text).replace(u"\r\n"_s, u"\n"_s);
            QPlainTextEdit edit;
            edit.setFont(font);
            edit.setLineWrapMode(QPlainTextEdit::NoWrap);
            edit.resize(800, 600);
            edit.setPlainText(lfText);
            edit.show();
            QCoreApplication::processEvents();
            QTextCursor cursor = edit.textCursor();
            cursor.setPosition(int(PressOffset(lfText, u"\n"_s)));
            edit.setTextCursor(cursor);
            edit.viewport()->repaint();
            qt = PressRounds(edit, *edit.viewport());
        }
        state.SetIterationTime(korvi.Worst() / 1000);
        Report(state, "korvi", korvi);
        Report(state, "qplaintextedit", qt);
        state.counters["median_qt_over_korvi"] = korvi.Median() > 0 ? qt.Median() / korvi.Median() : 0;
        state.counters["rows"] = rows;
        state.counters["variable_pitch"] = variable ? 1 : 0;
        state.counters["megabytes"] = double(text.size()) * 2 / 1e6;
    }
}
BENCHMARK(BM_KeyPressWithTheFont)
    ->ArgName("proportional")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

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
