// The quick search's file search over a 100 MiB message file in the form the store keeps it
// (UTF-16LE, CR LF, headers decoded, Japanese and English mail), literal and regular expression,
// beside GNU grep counting the same pattern in the same text as UTF-8. Each of our runs also runs
// grep once and reports grep's time and our speed relative to it ("vs_grep" > 1: faster than
// grep) as counters. A word planted in every 200th message is what both look for.
#include "foundation/frame_settings.h"
#include "rules/search/find_replace_maneger_a.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qint64 kMailboxBytes = qint64(100) << 20;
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
    for (int i = 0; i < 12; ++i) {
        text += u"お疲れさまです。資料は添付のとおりです。ご確認のほどよろしくお願いいたします。\r\n"_s;
        text += u"This is the message body; the meeting is on Tuesday at the usual place, room 4.\r\n"_s;
        text += u"> quoted reply text with some Words In Capitals and numbers 12345 67890\r\n"_s;
    }
    if (n % kPlantEvery == 0)
        text += u"Please find Invoice-7731"_s + number + u" attached for the last order.\r\n"_s;
    return text + u"\r\n"_s;
}

struct MailboxFiles {
    QTemporaryDir dir;
    QString mailboxPath;
    QString utf8Path;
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
        qint64 written = 0;
        for (int n = 1; written < kMailboxBytes; ++n) {
            const QString message = StoredMessage(n);
            const QByteArray wideBytes(reinterpret_cast<const char*>(message.utf16()), message.size() * 2);
            const QByteArray narrowBytes = message.toUtf8();
            wide.write(wideBytes);
            narrow.write(narrowBytes);
            written += wideBytes.size();
            utf8Bytes += narrowBytes.size();
            planted += n % kPlantEvery == 0 ? 1 : 0;
        }
    }
};

const MailboxFiles& Files()
{
    static const MailboxFiles files;
    return files;
}

// grep's count of matching lines and its time in seconds; -1 when it did not run.
double RunGrep(const QStringList& arguments, int* count)
{
    QElapsedTimer timer;
    timer.start();
    QProcess grep;
    grep.start(u"grep"_s, arguments);
    if (!grep.waitForFinished(-1) || grep.exitStatus() != QProcess::NormalExit)
        return -1;
    *count = grep.readAllStandardOutput().trimmed().toInt();
    return timer.nsecsElapsed() / 1e9;
}

void SearchMailbox(benchmark::State& state, const QString& pattern, bool regularExpression,
                   const QStringList& grepArguments)
{
    const MailboxFiles& files = Files();
    CFindReplaceManegerA engine;
    engine.matchCase = 1;
    engine.regularExpression = regularExpression ? 1 : 0;
    GlobalFindCodeDecision = 1;
    int hits = 0;
    QElapsedTimer timer;
    qint64 ourNanoseconds = 0;
    for (auto _ : state) {
        timer.start();
        hits = 0;
        for (QString line = engine.FindFirstInFile(files.mailboxPath, pattern); !line.isNull();
             line = engine.FindNextInFile(pattern))
            ++hits;
        ourNanoseconds += timer.nsecsElapsed();
    }
    if (hits != files.planted)
        state.SkipWithError("the search did not find every planted word");
    int grepCount = 0;
    const double grepSeconds = RunGrep(grepArguments + QStringList{files.utf8Path}, &grepCount);
    if (grepSeconds < 0 || grepCount != files.planted)
        state.SkipWithError("grep did not run or counted otherwise");
    const double ourSeconds = ourNanoseconds / 1e9 / double(state.iterations());
    state.SetBytesProcessed(state.iterations() * kMailboxBytes);
    state.counters["hits"] = hits;
    state.counters["grep_ms"] = grepSeconds * 1e3;
    state.counters["utf8_MiB"] = double(files.utf8Bytes) / (1 << 20);
    state.counters["vs_grep"] = grepSeconds / ourSeconds;
}

void BM_FindInFileLiteral(benchmark::State& state)
{
    SearchMailbox(state, u"Invoice-7731"_s, false, {u"-c"_s, u"-F"_s, u"Invoice-7731"_s});
}
BENCHMARK(BM_FindInFileLiteral)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FindInFileRegularExpression(benchmark::State& state)
{
    // The same in both dialects: a set, a repeat, literal characters.
    SearchMailbox(state, u"Inv[a-z]*-7731[0-9]"_s, true, {u"-c"_s, u"Inv[a-z]*-7731[0-9]"_s});
}
BENCHMARK(BM_FindInFileRegularExpression)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
