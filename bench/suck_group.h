#pragma once
// suck pulling one group of a loopback INN into one file per article: the comparison of the news
// benchmarks. The log-on is not part of what is compared: the reader's name and password go in
// through the environment.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// Runs suck on group (the timing resumed around the program only); false with the reason in
// error when it failed or took fewer than expected articles.
inline bool SuckGroup(benchmark::State& state, quint16 port, const QString& user, const QString& password,
                      const QString& group, int expected, QByteArray* error)
{
    using namespace Qt::StringLiterals;
    const QString suck = QStandardPaths::findExecutable(u"suck"_s);
    if (suck.isEmpty()) {
        *error = "suck is not installed";
        return false;
    }
    QTemporaryDir dir;
    const QString articles = dir.path() + u"/articles"_s;
    QDir().mkpath(articles);
    QFile list(dir.path() + u"/sucknewsrc"_s);
    if (!list.open(QIODevice::WriteOnly) || list.write(group.toUtf8() + " 0\n") < 0) {
        *error = "the group list could not be written";
        return false;
    }
    list.close();
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"NNTP_USER"_s, user);
    environment.insert(u"NNTP_PASS"_s, password);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(dir.path());
    // Multifile mode (-m) into the articles folder, no history check (-H), quiet (-q); the
    // password from the environment (-Q).
    state.ResumeTiming();
    process.start(suck, {u"127.0.0.1"_s, u"-N"_s, QString::number(port), u"-Q"_s, u"-H"_s, u"-q"_s, u"-m"_s, u"-dd"_s,
                         dir.path(), u"-dt"_s, dir.path(), u"-dm"_s, articles});
    const bool ok = process.waitForFinished(600000) && process.exitCode() == 0;
    state.PauseTiming();
    const qsizetype taken = QDir(articles).entryList(QDir::Files).size();
    if (!ok || taken < expected) {
        *error = "suck failed (" + QByteArray::number(taken) + " articles): "
                 + process.readAllStandardError().right(300) + process.readAllStandardOutput().right(300);
        return false;
    }
    return true;
}

// The benchmark body of suck on the group: skipped with serverError when the server is not up,
// or with suck's complaint when a run failed; items are articles.
inline void RunSuckBenchmark(benchmark::State& state, bool serverUp, const QString& serverError, quint16 port,
                             const QString& user, const QString& password, const QString& group, int expected)
{
    if (!serverUp) {
        state.SkipWithError(serverError.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        QByteArray error;
        if (!SuckGroup(state, port, user, password, group, expected, &error)) {
            state.SkipWithError(error.constData());
            break;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * expected);
}
