// The search engine over a 100 MB mailbox-like text (English and Japanese mail lines), beside
// GNU grep over the same text written as UTF-8, in the same run. The searched line occurs ten
// times; every search counts all of them, so each reads the whole text, as grep -c does.
//
// Every benchmark reports bytes of the UTF-8 file per second, so the MB/s figures compare the
// time each takes for the same text (the engine reads it as UTF-16 in memory, grep from the
// page cache). grep runs with LC_ALL=C.UTF-8.
#include "editor/search/find_replace_maneger.h"
#include "editor/search/regex_search.h"
#include "editor/search/text_match.h"

#include "mail_like_lines.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qint64 kUtf8Bytes = qint64(100) * 1000 * 1000;
constexpr int kOccurrences = 10;

// Mailbox plants this text once in each rare line; a filler line that also held it would push the
// counts past kOccurrences and make Finish report an error.
const QString kLiteral = u"Invoice INV-20394"_s;
const QString kLiteralOtherCase = u"invoice inv-20394"_s;
// The set stands for the last digit, the 4 of INV-20394, so the pattern finds the same ten places
// as kLiteral.
const QString kRegex = u"Invoice INV-2039[0-9]"_s;

QStringList MailboxLines()
{
    QStringList lines = MailLikeLines();
    lines += {
        u"From: \"山田 太郎\" <taro.yamada@example.co.jp>\r\n"_s,
        u"To: project-team@example.com, hanako@example.jp\r\n"_s,
        u"Subject: Re: 見積書の送付について (Quotation for the second phase)\r\n"_s,
        u"Date: Tue, 14 Mar 2023 09:41:27 +0900\r\n"_s,
        u"Message-ID: <20230314094127.4F2A1C0038@mail.example.co.jp>\r\n"_s,
        u"Content-Type: text/plain; charset=ISO-2022-JP\r\n"_s,
        u"Please find attached the revised schedule; let me know if Thursday works for you.\r\n"_s,
        u"何卒よろしくお願い申し上げます。\r\n"_s,
        u"\r\n"_s,
    };
    return lines;
}

// Holds one text in two forms: UTF-16 in memory for the engine and a UTF-8 file for grep. The file
// lies in dir, a temporary directory that is removed with the object, so the object has to outlive
// every grep run.
struct Mailbox {
    QString text;
    qint64 utf8Bytes = 0;
    QTemporaryDir dir;
    QString utf8Path;

    Mailbox()
    {
        const QStringList lines = MailboxLines();
        QString block;
        qint64 blockUtf8 = 0;
        // Cycles through the lines until the block holds at least 1 MiB of UTF-8. It stops after a
        // whole line, so blocks can be joined without splitting one. The size is summed from
        // toUtf8() because QString::size() counts UTF-16 units, which differ for the Japanese
        // lines.
        for (int i = 0; blockUtf8 < (1 << 20); ++i) {
            block += lines[i % lines.size()];
            blockUtf8 += lines[i % lines.size()].toUtf8().size();
        }
        const QString rareLine = u"Subject: "_s + kLiteral + u" のご請求について\r\n"_s;
        // Rounds down, so the text ends up somewhat under kUtf8Bytes: with blocks just over 1 MiB,
        // 100,000,000 / 1,048,576 gives 95. There must be at least kOccurrences blocks, or the
        // step blocks / kOccurrences used below would be zero.
        const qint64 blocks = kUtf8Bytes / blockUtf8;
        // The final size in UTF-16 units, reserved at once so that the large string isn't
        // reallocated and copied as it grows.
        text.reserve(blocks * block.size() + kOccurrences * rareLine.size());
        for (qint64 b = 0; b < blocks; ++b) {
            text += block;
            // Spreads the rare lines evenly. With 95 blocks the step is 9, so a line follows
            // blocks 9, 18 and so on up to 90, which makes ten. The second test stops an eleventh
            // when the division leaves a large remainder: with 99 blocks, b = 98 gives 98 / 9 = 10
            // and is refused.
            if ((b + 1) % (blocks / kOccurrences) == 0 && b / (blocks / kOccurrences) < kOccurrences)
                text += rareLine;
        }
        utf8Path = dir.filePath(u"mailbox.txt"_s);
        QFile file(utf8Path);
        // If the file can't be opened, utf8Bytes stays 0 and the grep runs count nothing, which
        // Finish reports.
        if (file.open(QIODevice::WriteOnly)) {
            const QByteArray utf8 = text.toUtf8();
            utf8Bytes = file.write(utf8);
        }
    }
};

// Built on the first call and shared by the benchmarks from then on, so the engine and grep work
// on the same text.
const Mailbox& GetMailbox()
{
    static const Mailbox mailbox;
    return mailbox;
}

// Takes the count of the last iteration. A wrong count turns the result into an error, so a search
// that stops early can't pass as a fast one.
void Finish(benchmark::State& state, int found)
{
    if (found != kOccurrences)
        state.SkipWithError("the searched line was not found ten times");
    state.SetBytesProcessed(state.iterations() * GetMailbox().utf8Bytes);
}

void BM_SearchWideTextLiteral(benchmark::State& state)
{
    const QString& text = GetMailbox().text;
    int found = 0;
    for (auto _ : state) {
        found = 0;
        const QChar* end = text.constData() + text.size();
        // The loop ends only when the search returns null; found goes up after each pass that had
        // a hit. Each search resumes just behind the previous hit, 17 characters on.
        for (const QChar* from = text.constData();; ++found) {
            const QChar* hit = CFindReplaceManeger::SearchWideText(from, end, kLiteral, true, true, false, end);
            if (!hit)
                break;
            from = hit + kLiteral.size();
        }
    }
    Finish(state, found);
}
BENCHMARK(BM_SearchWideTextLiteral)->Unit(benchmark::kMillisecond)->UseRealTime();

// Counts matches that don't overlap by cutting the view behind each hit: one at offset 100 with
// length 17 leaves the text from 117 on. A step of at least 1 keeps an empty match from being
// found at the same place forever.
int CountWithOptions(QStringView text, const QString& pattern, const FindOptions& options)
{
    int found = 0;
    qsizetype length = 0;
    while (const QChar* hit = FindWithOptions(text, pattern, options, true, &length)) {
        ++found;
        text = text.sliced(hit - text.data() + std::max<qsizetype>(length, 1));
    }
    return found;
}

void CountWithOptionsEach(benchmark::State& state, const QString& pattern, const FindOptions& options)
{
    int found = 0;
    for (auto _ : state)
        found = CountWithOptions(GetMailbox().text, pattern, options);
    Finish(state, found);
}

void BM_FindWithOptionsPlain(benchmark::State& state)
{
    CountWithOptionsEach(state, kLiteral, FindOptions{.matchCase = true});
}
BENCHMARK(BM_FindWithOptionsPlain)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FindWithOptionsIgnoreCase(benchmark::State& state)
{
    // The pattern is all lower case while the planted text has capitals, so the count reaches ten
    // only if these default options ignore case.
    CountWithOptionsEach(state, kLiteralOtherCase, FindOptions{});
}
BENCHMARK(BM_FindWithOptionsIgnoreCase)->Unit(benchmark::kMillisecond)->UseRealTime();

// Widths alike, the pattern taken literally: the regular-expression engine's literal search.
void BM_FindWithOptionsWidthsAlike(benchmark::State& state)
{
    CountWithOptionsEach(state, kLiteralOtherCase, FindOptions{.widthsDistinct = false});
}
BENCHMARK(BM_FindWithOptionsWidthsAlike)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RegexSearch(benchmark::State& state)
{
    const QString& text = GetMailbox().text;
    RegexOptions options;
    options.matchCase = true;
    int found = 0;
    for (auto _ : state) {
        found = 0;
        const QChar* end = text.constData() + text.size();
        qsizetype length = 0;
        // Eleven searches per iteration: ten hits, then one that runs to the end of the text and
        // returns null. The length comes from the match, since a regular expression doesn't fix it
        // beforehand.
        for (const QChar* from = text.constData(); from < end; ++found) {
            const QChar* hit = RegexSearch(from, end, kRegex, options, &length);
            if (!hit)
                break;
            from = hit + std::max<qsizetype>(length, 1);
        }
    }
    Finish(state, found);
}
BENCHMARK(BM_RegexSearch)->Unit(benchmark::kMillisecond)->UseRealTime();

// One header value searched as a sorting rule searches it: every call compiles its pattern anew.
void SearchHeaderValue(benchmark::State& state, const QString& pattern, const FindOptions& options)
{
    const QString from = u"\"山田 太郎\" <taro.yamada@example.co.jp>"_s;
    for (auto _ : state) {
        qsizetype length = 0;
        // The result is otherwise unused; DoNotOptimize keeps the compiler from dropping the
        // search.
        benchmark::DoNotOptimize(FindWithOptions(from, pattern, options, true, &length));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_HeaderValueRegex(benchmark::State& state)
{
    SearchHeaderValue(state, u"yamada@.*\\.jp$"_s, FindOptions{.regularExpression = true});
}
BENCHMARK(BM_HeaderValueRegex);

void BM_HeaderValueWidthsAlike(benchmark::State& state)
{
    // Full-width capitals against half-width small letters: example.co.jp in the address matches
    // only when both width and case are ignored.
    SearchHeaderValue(state, u"ＥＸＡＭＰＬＥ.co.jp"_s, FindOptions{.widthsDistinct = false});
}
BENCHMARK(BM_HeaderValueWidthsAlike);

// Each iteration starts a new process, so its start and the reading of its output are part of the
// time. The file's path is added after the given arguments.
void Grep(benchmark::State& state, const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    int found = 0;
    for (auto _ : state) {
        QProcess grep;
        grep.setProcessEnvironment(environment);
        grep.start(u"grep"_s, arguments + QStringList{GetMailbox().utf8Path});
        grep.waitForFinished(-1);
        // grep -c counts lines, not matches; the two agree because a rare line holds the text
        // once. Empty output, as when grep could not start, becomes 0 and fails the check in
        // Finish.
        found = grep.readAllStandardOutput().trimmed().toInt();
    }
    Finish(state, found);
}

void BM_GrepFixedCount(benchmark::State& state)
{
    Grep(state, {u"-F"_s, u"-c"_s, kLiteral});
}
// grep works in a child process, whose CPU time the benchmark's own thread doesn't show, so
// wall-clock time is needed here. The engine's whole-text runs use it too, which keeps the rates
// comparable.
BENCHMARK(BM_GrepFixedCount)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GrepFixedIgnoreCaseCount(benchmark::State& state)
{
    Grep(state, {u"-F"_s, u"-i"_s, u"-c"_s, kLiteralOtherCase});
}
BENCHMARK(BM_GrepFixedIgnoreCaseCount)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GrepRegexCount(benchmark::State& state)
{
    // No -E is needed: a bracketed set means the same in grep's basic syntax.
    Grep(state, {u"-c"_s, kRegex});
}
BENCHMARK(BM_GrepRegexCount)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
