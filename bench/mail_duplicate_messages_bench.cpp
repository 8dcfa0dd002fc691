// Marking the duplicate messages of a 100,000-message folder (10% duplicates, keyed by Message-Id
// and size), against Python keying the same records in a dict. Python times itself inside a
// python3 child, so that its start-up is not counted; the records reach it through a file.
#include "mail/duplicate_messages.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMessages = 100000;
constexpr int kPythonRuns = 3;

// Every tenth message repeats the id and size of the one five before it.
std::vector<MessageListRecord> MakeRecords()
{
    std::vector<MessageListRecord> records(kMessages);
    for (int i = 0; i < kMessages; ++i) {
        const int source = i % 10 == 9 ? i - 5 : i;
        records[size_t(i)].valid = 1;
        records[size_t(i)].messageId = u"<%1.%2@mail.example.jp>"_s.arg(source * 7919).arg(source);
        records[size_t(i)].length = quint32(2000 + source % 5000);
    }
    return records;
}

const char kPythonDuplicates[] = R"(
import sys, time
rows = [line.rstrip('\n').split('\t') for line in open(sys.argv[1], encoding='utf-8')]
start = time.perf_counter()
kept = {}
marks = bytearray(len(rows))
for i, (mid, size) in enumerate(rows):
    if not mid:
        continue
    key = (mid, size)
    if key in kept:
        marks[i] = 1
    else:
        kept[key] = True
print((time.perf_counter() - start) * 1000)
)";

double PythonMs(const std::vector<MessageListRecord>& records)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"records.txt"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    for (const MessageListRecord& record : records)
        file.write((record.messageId + u'\t' + QString::number(record.length) + u'\n').toUtf8());
    file.close();
    double best = -1;
    for (int run = 0; run < kPythonRuns; ++run) {
        QProcess python;
        python.start(u"python3"_s, {u"-c"_s, QString::fromUtf8(kPythonDuplicates), path});
        if (!python.waitForFinished(120000) || python.exitCode() != 0)
            return -1;
        bool ok = false;
        const double ms = python.readAllStandardOutput().trimmed().toDouble(&ok);
        if (ok)
            best = best < 0 ? ms : std::min(best, ms);
    }
    return best;
}

void MarkDuplicates(benchmark::State& state)
{
    const std::vector<MessageListRecord> records = MakeRecords();
    double bestMs = 1e300;
    qsizetype marked = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const QByteArray marks = MarkDuplicateRecords(records, true);
        bestMs = std::min(bestMs,
                          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        marked = marks.count('\1');
        benchmark::DoNotOptimize(marks.data());
    }
    const double python = PythonMs(records);
    state.counters["marked"] = double(marked);
    state.counters["best_ms"] = bestMs;
    state.counters["python_ms"] = python;
    state.counters["times_faster"] = python > 0 ? python / bestMs : 0;
}
BENCHMARK(MarkDuplicates)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
