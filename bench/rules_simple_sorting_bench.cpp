// Simple sorting: 1,000 messages against a list of 10,000 addresses, the first match deciding, as
// at receive time. In the same run a Python loop does the same first-match walk (lower-cased From
// and To against each address) over the same data; vs_python is its time over ours.

#include "rules/sorting/sm_dist_manager.h"

#include "foundation/data_folder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kAddresses = 10000;
constexpr int kMessages = 1000;

struct Fixture {
    QTemporaryDir dir;
    std::vector<SmDistRule> rules;
    std::vector<std::pair<QString, QString>> messages;  // From, To

    Fixture()
    {
        DataFolders.accountFolder = dir.path() + u"/Account/"_s;
        QDir().mkpath(DataFolders.accountFolder + u"Account1"_s);
        for (int f = 0; f < 10; ++f) {
            QFile file(DataFolders.accountFolder + u"Account1/f%1.ctx"_s.arg(f));
            (void)file.open(QIODevice::WriteOnly);
        }
        QRandomGenerator random(7);
        for (int i = 0; i < kAddresses; ++i)
            rules.push_back(SmDistRule{
                0, u"user%1@example%2.jp"_s.arg(i).arg(i % 97), u"名前"_s, u"Account1/f%1.ctx"_s.arg(i % 10), {}});
        // Half the messages come from a listed address, anywhere in the list; the others from none.
        for (int m = 0; m < kMessages; ++m) {
            const int who = int(random.bounded(kAddresses));
            const QString from = m % 2 == 0 ? u"\"Sender %1\" <USER%2@Example%3.JP>"_s.arg(m).arg(who).arg(who % 97)
                                            : u"\"Stranger\" <nobody%1@elsewhere.example>"_s.arg(m);
            messages.emplace_back(from, u"me@example.org, team@example.org"_s);
        }
    }

    // The same walk in Python; its seconds, or -1 when it did not run.
    double PythonSeconds() const
    {
        const QString data = dir.filePath(u"data.txt"_s);
        QFile file(data);
        if (!file.open(QIODevice::WriteOnly))
            return -1;
        for (const SmDistRule& rule : rules)
            file.write(("A\t" + rule.Address + "\n").toUtf8());
        for (const auto& [from, to] : messages)
            file.write(("M\t" + from + "\t" + to + "\n").toUtf8());
        file.close();
        const QString script
            = uR"(import sys, time
addrs=[]; msgs=[]
for line in open(sys.argv[1], encoding='utf-8'):
    p=line.rstrip('\n').split('\t')
    if p[0]=='A': addrs.append(p[1])
    else: msgs.append((p[1],p[2]))
t=time.perf_counter(); hits=0
for f,to in msgs:
    fl=f.lower(); tl=to.lower()
    for a in addrs:
        al=a.lower()
        if al in fl or al in tl:
            hits+=1; break
print(time.perf_counter()-t, hits))"_s;
        QProcess python;
        python.start(u"python3"_s, {u"-c"_s, script, data});
        if (!python.waitForFinished(-1) || python.exitCode() != 0)
            return -1;
        return python.readAllStandardOutput().split(' ').value(0).toDouble();
    }
};

void BM_SimpleSorting1000Messages(benchmark::State& state)
{
    static Fixture fixture;
    CSmDistManager manager;
    manager.SetRules(fixture.rules);
    int hits = 0;
    QElapsedTimer timer;
    qint64 ours = 0;
    qint64 runs = 0;
    for (auto _ : state) {
        hits = 0;
        timer.start();
        for (const auto& [from, to] : fixture.messages)
            hits += manager.ApplyToFields(from, to).isEmpty() ? 0 : 1;
        ours += timer.nsecsElapsed();
        ++runs;
    }
    const double python = fixture.PythonSeconds();
    const double oursSeconds = double(ours) / double(runs) / 1e9;
    state.counters["hits"] = hits;
    state.counters["python_ms"] = python * 1e3;
    state.counters["vs_python"] = python > 0 ? python / oursSeconds : 0;
}
BENCHMARK(BM_SimpleSorting1000Messages)->Unit(benchmark::kMillisecond);

}  // namespace
