// The editor's text with its undo records: an editing script on a 10 MB text (5 M UTF-16 units)
// against Qt's QTextDocument with its plain-text layout, driven by QTextCursor through the same
// script in the same run; single insertions and deletions anywhere in that text, each with its
// undo record (every one must stay under 1 ms); and loading a 20 M-unit text into a document.
//
// The script: 10,000 single-unit insertions and deletions (about half each) and 1,000 pastes of
// 4 KiB (2,048 units of mail-like lines) at random places, from a fixed seed. A position is drawn
// as a number that each side takes modulo its own length (QTextDocument keeps a CR LF as one
// block separator, so its positions are fewer than the units of the text).
#include "editor/document/tesmo_doc.h"
#include "editor/text/buffer_edits.h"

#include "mail_like_lines.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPlainTextDocumentLayout>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr std::uint32_t kEditedUnits = 5'000'000;   // 10 MB
constexpr std::uint32_t kLoadedUnits = 20'000'000;  // below TextUnitsMaximum with its two spare units
constexpr int kSingleUnitSteps = 10'000;
constexpr int kPasteSteps = 1'000;
constexpr std::uint32_t kPasteUnits = 2'048;  // 4 KiB
constexpr std::uint64_t kSeed = 30;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Mail-like lines (Japanese and English, CR LF) repeated to units long.
QString MailText(std::uint32_t units)
{
    const QStringList lines = MailLikeLines();
    QString text;
    text.reserve(units + 200);
    for (int i = 0; std::uint32_t(text.size()) < units; ++i)
        text += lines[i % lines.size()];
    text.truncate(units);
    return text;
}

enum class StepKind { InsertUnit, DeleteUnit, Paste };

struct Step {
    StepKind kind;
    std::uint64_t where;  // taken modulo the side's own length
    char16_t unit;        // the unit an insertion types
};

std::vector<Step> MakeScript()
{
    std::mt19937_64 random(kSeed);
    const char16_t typed[] = {u'a', u'Z', u' ', u'あ', u'漢', u'。'};
    std::vector<Step> script;
    for (int i = 0; i < kSingleUnitSteps; ++i)
        script.push_back(
            {random() % 2 ? StepKind::InsertUnit : StepKind::DeleteUnit, random(), typed[random() % std::size(typed)]});
    for (int i = 0; i < kPasteSteps; ++i)
        script.push_back({StepKind::Paste, random(), 0});
    std::shuffle(script.begin(), script.end(), random);
    return script;
}

QString PasteText()
{
    return MailText(kPasteUnits);
}

std::unique_ptr<CTesmoDoc> LoadDocument(const QString& text)
{
    auto doc = CTesmoDoc::Create();
    if (!doc || !EnsureTextRoom(doc->Text(), std::uint64_t(text.size()), doc.get()))
        return nullptr;
    if (!doc->BufferEdits().InsertText(0, reinterpret_cast<const char16_t*>(text.constData()),
                                       std::uint32_t(text.size()), false))
        return nullptr;
    return doc;
}

// Each edit as the editing window makes it: an insertion is recorded after the text went in, a
// deletion before the text goes (its record keeps the deleted text).
void InsertWithUndo(CTesmoDoc& doc, std::uint32_t position, const char16_t* text, std::uint32_t count)
{
    if (doc.BufferEdits().InsertText(position, text, count, true))
        doc.RecordEdit(doc.UndoStore(), UndoKindInserted, position, count, true);
}

void DeleteWithUndo(CTesmoDoc& doc, std::uint32_t position, std::uint32_t count)
{
    if (doc.RecordEdit(doc.UndoStore(), UndoKindDeleted, position, count, true) != RecordEditCancelled)
        doc.BufferEdits().DeleteText(position, count, true);
}

void RunScript(CTesmoDoc& doc, const std::vector<Step>& script, const QString& paste)
{
    const auto* pasted = reinterpret_cast<const char16_t*>(paste.constData());
    for (const Step& step : script) {
        const std::uint32_t length = doc.TextLength();
        switch (step.kind) {
        case StepKind::InsertUnit:
            InsertWithUndo(doc, std::uint32_t(step.where % (length + 1)), &step.unit, 1);
            break;
        case StepKind::DeleteUnit:
            if (length > 0)
                DeleteWithUndo(doc, std::uint32_t(step.where % length), 1);
            break;
        case StepKind::Paste:
            InsertWithUndo(doc, std::uint32_t(step.where % (length + 1)), pasted, std::uint32_t(paste.size()));
            break;
        }
    }
}

void RunScript(QTextDocument& doc, const std::vector<Step>& script, const QString& paste)
{
    QTextCursor cursor(&doc);
    for (const Step& step : script) {
        // The positions run from 0 to the last block's end, before the closing separator.
        const int length = doc.characterCount() - 1;
        switch (step.kind) {
        case StepKind::InsertUnit:
            cursor.setPosition(int(step.where % std::uint64_t(length + 1)));
            cursor.insertText(QString(QChar(step.unit)));
            break;
        case StepKind::DeleteUnit:
            if (length > 0) {
                cursor.setPosition(int(step.where % std::uint64_t(length)) + 1);
                cursor.deletePreviousChar();
            }
            break;
        case StepKind::Paste:
            cursor.setPosition(int(step.where % std::uint64_t(length + 1)));
            cursor.insertText(paste);
            break;
        }
    }
}

// One iteration runs the whole script on a fresh 10 MB document and on a fresh QTextDocument
// holding the same text; the reported time is the document's, the counters give both and the
// ratio. Loading either is not timed.
void BM_EditScriptAgainstQTextDocument(benchmark::State& state)
{
    const QString text = MailText(kEditedUnits);
    const QString paste = PasteText();
    const std::vector<Step> script = MakeScript();
    double korviSeconds = 0;
    double qtSeconds = 0;
    std::uint32_t korviUnits = 0;
    int qtPositions = 0;
    for (auto _ : state) {
        auto doc = LoadDocument(text);
        if (!doc) {
            state.SkipWithError("the 10 MB text could not be loaded");
            return;
        }
        Clock::time_point start = Clock::now();
        RunScript(*doc, script, paste);
        const double korvi = SecondsSince(start);

        QTextDocument qtDoc;
        qtDoc.setDocumentLayout(new QPlainTextDocumentLayout(&qtDoc));
        qtDoc.setPlainText(text);
        start = Clock::now();
        RunScript(qtDoc, script, paste);
        const double qt = SecondsSince(start);

        state.SetIterationTime(korvi);
        korviSeconds += korvi;
        qtSeconds += qt;
        korviUnits = doc->TextLength();
        qtPositions = qtDoc.characterCount() - 1;
    }
    const double n = double(state.iterations());
    state.counters["korvi_ms"] = 1000 * korviSeconds / n;
    state.counters["qtextdocument_ms"] = 1000 * qtSeconds / n;
    state.counters["qt_over_korvi"] = qtSeconds / korviSeconds;
    // The lengths after the script show that both sides did the edits (Qt's without the LFs).
    state.counters["korvi_units"] = korviUnits;
    state.counters["qt_positions"] = qtPositions;
}
BENCHMARK(BM_EditScriptAgainstQTextDocument)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The 10 MB document the single edits work on; insertions and deletions alternate over a run, so
// it stays near its size.
CTesmoDoc& EditedDocument()
{
    static const std::unique_ptr<CTesmoDoc> doc = LoadDocument(MailText(kEditedUnits));
    return *doc;
}

enum class Place { Anywhere, Start };

// The start is the dearest place: the whole text behind it moves.
std::uint32_t PickPosition(std::mt19937_64& random, std::uint32_t length, Place place)
{
    return place == Place::Start ? 0 : std::uint32_t(random() % (length + 1));
}

void BM_InsertOneUnitWithUndo(benchmark::State& state, Place place)
{
    CTesmoDoc& doc = EditedDocument();
    std::mt19937_64 random(kSeed);
    const char16_t typed = u'あ';
    for (auto _ : state)
        InsertWithUndo(doc, PickPosition(random, doc.TextLength(), place), &typed, 1);
    state.counters["units"] = doc.TextLength();
}
BENCHMARK_CAPTURE(BM_InsertOneUnitWithUndo, anywhere, Place::Anywhere)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_InsertOneUnitWithUndo, at_start, Place::Start)->Unit(benchmark::kMicrosecond);

void BM_DeleteOneUnitWithUndo(benchmark::State& state, Place place)
{
    CTesmoDoc& doc = EditedDocument();
    std::mt19937_64 random(kSeed + 1);
    for (auto _ : state) {
        const std::uint32_t length = doc.TextLength();
        DeleteWithUndo(doc, std::min(PickPosition(random, length, place), length - 1), 1);
    }
    state.counters["units"] = doc.TextLength();
}
BENCHMARK_CAPTURE(BM_DeleteOneUnitWithUndo, anywhere, Place::Anywhere)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DeleteOneUnitWithUndo, at_start, Place::Start)->Unit(benchmark::kMicrosecond);

// The whole text into a new document as opening a file does: room first, then one insertion.
// The counter fresh_copy_ms is the floor: the same bytes copied into a freshly allocated block,
// whose pages the system must first hand out.
void BM_Load20MUnits(benchmark::State& state)
{
    const QString text = MailText(kLoadedUnits);
    const std::size_t bytes = std::size_t(text.size()) * sizeof(char16_t);
    double copySeconds = 0;
    for (auto _ : state) {
        {
            const Clock::time_point start = Clock::now();
            const std::unique_ptr<char[]> copy(new char[bytes]);
            std::memcpy(copy.get(), text.constData(), bytes);
            benchmark::DoNotOptimize(copy.get());
            benchmark::ClobberMemory();
            copySeconds += SecondsSince(start);
        }
        auto doc = CTesmoDoc::Create();
        const Clock::time_point start = Clock::now();
        const bool loaded = doc && EnsureTextRoom(doc->Text(), std::uint64_t(text.size()), doc.get())
                            && doc->BufferEdits().InsertText(0, reinterpret_cast<const char16_t*>(text.constData()),
                                                             std::uint32_t(text.size()), false);
        state.SetIterationTime(SecondsSince(start));
        if (!loaded || doc->TextLength() != kLoadedUnits) {
            state.SkipWithError("the 20 M-unit text did not load");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(kLoadedUnits) * 2);
    state.counters["fresh_copy_ms"] = 1000 * copySeconds / double(state.iterations());
}
BENCHMARK(BM_Load20MUnits)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

// QTextDocument measures its text with fonts, which need a QGuiApplication; no window is shown.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
