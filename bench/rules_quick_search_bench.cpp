// The quick search's file search over the message file of a 100,000-message folder, in the form the
// store keeps it (UTF-16LE, CR LF, headers decoded, Japanese and English mail), beside GNU grep in
// the same run. A word planted in every 200th message is what every side looks for.
//
// Each iteration runs the three sides one after the other, so that a busy machine slows them alike:
// - ours: the engine opens the message file, reads it front to back from the page cache (read(2)
//   into its chunk buffer), finds every hit and makes its hit line ("path(line): text", the line
//   number counted through the file) as the quick search shows it. The iteration's time is this.
// - grep over the same file ("grep_file"): GNU grep reads the same message file from the page cache
//   and prints every matching line with its number (-n) into a pipe that the benchmark reads: the
//   same bytes and the same work. The pattern is given in the file's own encoding (UTF-16LE bytes,
//   through -f), with LC_ALL=C and -a so that the NUL bytes are text to it. grep's lines end at
//   every 0x0A byte, ours at CR LF: both count line ends through the whole file.
// - grep over UTF-8 ("grep_utf8"): GNU grep counting (-c) the matching lines of the same text
//   written as UTF-8, a third fewer bytes and no line numbers.
// All times are wall-clock from the start to the last hit (grep's from its start to its exit);
// "vs_grep_file" and "vs_grep_utf8" above 1 mean we are faster than that grep.
//
// KORVI_BENCH_MESSAGES sets another number of messages, for a quick run.
#include "foundation/frame_settings.h"
#include "rules/search/find_replace_maneger_a.h"

#include "message_count.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kMessages = 100000;
constexpr int kPlantEvery = 200;

// One message as the store writes it into the message file.
QString StoredMessage(int n)
{
    const QString number = QString::number(n);
    QString text
        = u"Return-Path: <taro@example.jp>\r\n"
          u"Received: from relay.example.net by mx.example.jp; Mon, 14 Dec 2026 10:05:00 +0900\r\n"
          u"From: 山田 太郎 <taro@example.jp>\r\n"
          u"To: hanako@example.jp, project-team@example.com\r\n"
          u"Subject: 来週の会議の件 No."_s
          + number + u"\r\nDate: Mon, 14 Dec 2026 10:05:00 +0900\r\nMessage-ID: <bench."_s + number
          + u"@example.jp>\r\nX-Korvi-Status: 0\r\n\r\n"_s;
    for (int i = 0; i < 3; ++i) {
        text += u"お疲れさまです。資料は添付のとおりです。ご確認のほどよろしくお願いいたします。\r\n"_s;
        text += u"This is the message body; the meeting is on Tuesday at the usual place, room 4.\r\n"_s;
        text += u"> quoted reply text with some Words In Capitals and numbers 12345 67890\r\n"_s;
    }
    if (n % kPlantEvery == 0)
        text += u"Please find Invoice-7731"_s + number + u" attached for the last order.\r\n"_s;
    return text + u"\r\n"_s;
}

QByteArray Utf16Le(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

struct MailboxFiles {
    QTemporaryDir dir;
    QString mailboxPath;
    QString utf8Path;
    qint64 mailboxBytes = 0;
    qint64 utf8Bytes = 0;
    int planted = 0;

    MailboxFiles()
    {
        mailboxPath = dir.filePath(u"受信.mbx"_s);
        utf8Path = dir.filePath(u"inbox-utf8.txt"_s);
        QFile wide(mailboxPath);
        QFile narrow(utf8Path);
        if (!wide.open(QIODevice::WriteOnly) || !narrow.open(QIODevice::WriteOnly))
            return;
        const int messages = MessageCountFromEnvironment("KORVI_BENCH_MESSAGES", kMessages);
        for (int n = 1; n <= messages; ++n) {
            const QString message = StoredMessage(n);
            mailboxBytes += wide.write(Utf16Le(message));
            utf8Bytes += narrow.write(message.toUtf8());
            planted += n % kPlantEvery == 0 ? 1 : 0;
        }
    }

    // A grep pattern file (one pattern and its line end) in the temporary folder.
    QString PatternFile(const QString& name, const QByteArray& pattern) const
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(pattern + '\n');
        return path;
    }
};

const MailboxFiles& Files()
{
    static const MailboxFiles files;
    return files;
}

// grep's time in seconds (-1 when it did not run) and what it printed; in the C locale, as bytes.
double RunGrep(const QStringList& arguments, QByteArray* output)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"LC_ALL"_s, u"C"_s);
    QProcess grep;
    grep.setProcessEnvironment(environment);
    QElapsedTimer timer;
    timer.start();
    grep.start(u"grep"_s, arguments);
    if (!grep.waitForFinished(-1) || grep.exitStatus() != QProcess::NormalExit)
        return -1;
    const double seconds = timer.nsecsElapsed() / 1e9;
    *output = grep.readAllStandardOutput();
    return seconds;
}

struct Search {
    QString pattern;  // ours
    bool matchCase = true;
    bool regularExpression = false;
    QStringList fileGrep;  // grep's options over the message file, before the pattern file
    QByteArray filePattern;
    QStringList utf8Grep;  // grep's whole command line over the UTF-8 text, before the path
};

void SearchMailbox(benchmark::State& state, const Search& search)
{
    const MailboxFiles& files = Files();
    CFindReplaceManegerA engine;
    engine.matchCase = search.matchCase ? 1 : 0;
    engine.regularExpression = search.regularExpression ? 1 : 0;
    GlobalFindCodeDecision = 1;
    const QString patternFile = files.PatternFile(u"pattern.txt"_s, search.filePattern);
    int hits = 0;
    double ourSeconds = 0;
    double fileGrepSeconds = 0;
    double utf8GrepSeconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        hits = 0;
        for (QString line = engine.FindFirstInFile(files.mailboxPath, search.pattern); !line.isNull();
             line = engine.FindNextInFile(search.pattern))
            ++hits;
        const double seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        ourSeconds += seconds;

        QByteArray fileLines;
        const double fileGrep
            = RunGrep(search.fileGrep + QStringList{u"-f"_s, patternFile, files.mailboxPath}, &fileLines);
        QByteArray utf8Count;
        const double utf8Grep = RunGrep(search.utf8Grep + QStringList{files.utf8Path}, &utf8Count);
        if (fileGrep < 0 || utf8Grep < 0 || fileLines.count('\n') != files.planted
            || utf8Count.trimmed().toInt() != files.planted) {
            state.SkipWithError("grep did not run or counted otherwise");
            break;
        }
        fileGrepSeconds += fileGrep;
        utf8GrepSeconds += utf8Grep;
    }
    if (hits != files.planted)
        state.SkipWithError("the search did not find every planted word");
    state.SetBytesProcessed(state.iterations() * files.mailboxBytes);
    state.counters["hits"] = hits;
    state.counters["grep_file_ms"] = benchmark::Counter(fileGrepSeconds * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["grep_utf8_ms"] = benchmark::Counter(utf8GrepSeconds * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["vs_grep_file"] = fileGrepSeconds / ourSeconds;
    state.counters["vs_grep_utf8"] = utf8GrepSeconds / ourSeconds;
    state.counters["file_MiB"] = double(files.mailboxBytes) / (1 << 20);
    state.counters["utf8_MiB"] = double(files.utf8Bytes) / (1 << 20);
}

void BM_FindInFileLiteral(benchmark::State& state)
{
    SearchMailbox(state, {.pattern = u"Invoice-7731"_s,
                          .fileGrep = {u"-a"_s, u"-n"_s, u"-F"_s},
                          .filePattern = Utf16Le(u"Invoice-7731"),
                          .utf8Grep = {u"-c"_s, u"-F"_s, u"Invoice-7731"_s}});
}
BENCHMARK(BM_FindInFileLiteral)->Unit(benchmark::kMillisecond)->UseManualTime();

// The quick search's default: ASCII letters without regard to case, as grep -i folds them in the
// C locale.
void BM_FindInFileLiteralIgnoringCase(benchmark::State& state)
{
    SearchMailbox(state, {.pattern = u"invoice-7731"_s,
                          .matchCase = false,
                          .fileGrep = {u"-a"_s, u"-n"_s, u"-i"_s, u"-F"_s},
                          .filePattern = Utf16Le(u"invoice-7731"),
                          .utf8Grep = {u"-c"_s, u"-i"_s, u"-F"_s, u"invoice-7731"_s}});
}
BENCHMARK(BM_FindInFileLiteralIgnoringCase)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_FindInFileRegularExpression(benchmark::State& state)
{
    // The same in every dialect: a set, a repeat, literal characters; over the message file each
    // character is followed by its NUL byte, so the repeated set becomes a repeated group.
    const QByteArray wide
        = "I\0n\0v\0([a-z]\0)*-\0"
          "7\0"
          "7\0"
          "3\0"
          "1\0[0-9]\0"_ba;
    SearchMailbox(state, {.pattern = u"Inv[a-z]*-7731[0-9]"_s,
                          .regularExpression = true,
                          .fileGrep = {u"-a"_s, u"-n"_s, u"-E"_s},
                          .filePattern = wide,
                          .utf8Grep = {u"-c"_s, u"-E"_s, u"Inv[a-z]*-7731[0-9]"_s}});
}
BENCHMARK(BM_FindInFileRegularExpression)->Unit(benchmark::kMillisecond)->UseManualTime();

// A pattern that begins with a set and a repetition: no start character to screen for, the run
// of plain characters inside it ("-7731") is what the search looks for first.
void BM_FindInFileRegularExpressionFromASet(benchmark::State& state)
{
    const QByteArray wide
        = "[A-Z]\0([a-z]\0)+-\0"
          "7\0"
          "7\0"
          "3\0"
          "1\0[0-9]\0"_ba;
    SearchMailbox(state, {.pattern = u"[A-Z][a-z]+-7731[0-9]"_s,
                          .regularExpression = true,
                          .fileGrep = {u"-a"_s, u"-n"_s, u"-E"_s},
                          .filePattern = wide,
                          .utf8Grep = {u"-c"_s, u"-E"_s, u"[A-Z][a-z]+-7731[0-9]"_s}});
}
BENCHMARK(BM_FindInFileRegularExpressionFromASet)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
