// The query over a 100,000-message folder in the store's own three files (tests/support/
// large_folder.h), beside GNU grep over the same message file in the same run:
// - place 0 (the whole message text), a text one message holds, against `grep -c -F` with the
//   pattern in the file's encoding (UTF-16LE through -f, -a, LC_ALL=C);
// - place 3 (the subject), answered from the folder's records without reading the message file;
// - the condition {s=...} and {b=...} with 1% of the subjects matching, so that only those
//   messages' bodies are read.
// Each iteration runs the query and then grep, so that a busy machine slows both alike; the
// iteration's time is the query's. "vs_grep" above 1 means the query is faster than grep.
//
// KORVI_BENCH_MESSAGES sets another number of messages, for a quick run.
#include "foundation/mailer_settings.h"
#include "rules/search/find_replace_maneger_a.h"
#include "rules/search/query_maneger.h"
#include "support/large_folder.h"

#include "message_count.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kMessages = 100000;

// The text in the message file's encoding (UTF-16LE; the machine is little-endian, as the store
// assumes when it writes its files).
QByteArray FileBytes(QStringView text)
{
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

struct Folder {
    QTemporaryDir dir;
    QString status;
    QString mailbox;
    int messages = 0;

    Folder()
    {
        // The folder's message and index files live in the directory of its name.
        QDir(dir.path()).mkpath(u"受信"_s);
        status = dir.filePath(u"受信.ctx"_s);
        mailbox = GetMailboxPath(status);
        messages = MessageCountFromEnvironment("KORVI_BENCH_MESSAGES", kMessages);
        if (!large_folder::Write(status, messages))
            status.clear();
    }

    QString PatternFile(const QByteArray& pattern) const
    {
        const QString path = dir.filePath(u"pattern.txt"_s);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(pattern + '\n');
        return path;
    }
};

const Folder& TheFolder()
{
    static const Folder folder;
    return folder;
}

// grep's time in seconds over the message file and its count; -1 when it did not run.
double GrepCount(const Folder& folder, QStringView pattern, int* count)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"LC_ALL"_s, u"C"_s);
    QProcess grep;
    grep.setProcessEnvironment(environment);
    const QString patternFile = folder.PatternFile(FileBytes(pattern));
    QElapsedTimer timer;
    timer.start();
    grep.start(u"grep"_s, {u"-a"_s, u"-c"_s, u"-F"_s, u"-f"_s, patternFile, folder.mailbox});
    if (!grep.waitForFinished(-1) || grep.exitStatus() != QProcess::NormalExit)
        return -1;
    const double seconds = timer.nsecsElapsed() / 1e9;
    *count = grep.readAllStandardOutput().trimmed().toInt();
    return seconds;
}

void RunQuery(benchmark::State& state, int place, const QString& query, QStringView grepPattern, int expectedHits)
{
    const Folder& folder = TheFolder();
    if (folder.status.isEmpty()) {
        state.SkipWithError("the folder could not be written");
        return;
    }
    FindPlace = place;
    EnFastQuery = 1;
    QueryBufLenMb = 4;
    CFindReplaceManegerA finder;
    CQueryManeger engine(finder);
    double ours = 0;
    double grepSeconds = 0;
    int hits = 0;
    // The folder was just written: one untimed run of each side first, so that both read the
    // files from the page cache rather than the first one paying for the disk.
    {
        engine.Reset();
        engine.limits = QueryLimits();
        bool full = false;
        bool aborted = false;
        engine.QueryFolder(folder.status, query, CFindReplaceManegerA::kForward, false, &full, &aborted, nullptr);
        int grepHits = 0;
        GrepCount(folder, grepPattern, &grepHits);
    }
    for (auto _ : state) {
        engine.Reset();
        engine.limits = QueryLimits();
        bool full = false;
        bool aborted = false;
        QElapsedTimer timer;
        timer.start();
        hits
            = engine.QueryFolder(folder.status, query, CFindReplaceManegerA::kForward, false, &full, &aborted, nullptr);
        const double seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        ours += seconds;
        int grepHits = 0;
        const double grep = GrepCount(folder, grepPattern, &grepHits);
        if (grep < 0 || grepHits < 1) {
            state.SkipWithError("grep did not run or found nothing");
            break;
        }
        grepSeconds += grep;
    }
    if (hits != expectedHits)
        state.SkipWithError("the query found another number of messages");
    state.counters["hits"] = hits;
    state.counters["grep_ms"] = benchmark::Counter(grepSeconds * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["vs_grep"] = grepSeconds / ours;
}

void BM_QueryWholeText(benchmark::State& state)
{
    const int n = TheFolder().messages * 3 / 4;
    RunQuery(state, QueryPlaceWhole, large_folder::BodyLine(n), large_folder::BodyLine(n), 1);
}
BENCHMARK(BM_QueryWholeText)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_QuerySubjectFromRecords(benchmark::State& state)
{
    const int n = TheFolder().messages * 3 / 4;
    RunQuery(state, QueryPlaceSubject, large_folder::Subject(n), large_folder::Subject(n), 1);
}
BENCHMARK(BM_QuerySubjectFromRecords)->Unit(benchmark::kMillisecond)->UseManualTime();

// Subjects ending in "00号" are one in a hundred; every body holds "figures". grep looks for the
// subject's ending, the part of the condition it can take in one pattern.
void BM_QuerySubjectAndBody(benchmark::State& state)
{
    const int hits = std::min((TheFolder().messages - 1) / 100, kQueryResultSlots);
    RunQuery(state, QueryPlaceCondition, u"{s=00号} and {b=figures}"_s, u"00号", hits);
}
BENCHMARK(BM_QuerySubjectAndBody)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
