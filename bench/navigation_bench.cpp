// The frame's jumps over a large account: 200 folders of 500 messages each, the only unread message
// the last one of the last folder in tree order. Measured in the same run against their anchors:
// - the next unread at scope 1 (the account's folders listed from the disk, put into tree order,
//   each folder's new-mail flag read, then the found folder's status records scanned) against a
//   Python script doing the same over the same files, timed inside Python;
// - the Message-Id jump over every folder (the id of the last folder's last message) against
//   `grep -rlaP` over the index files (UTF-16: the id's bytes with a zero byte after each);
// - joining 200 messages of 50 KB (each message's view text, the numbered separator) against
//   Python's email package reading the same messages and joining their bodies, timed inside Python.
#include "mail/mail_manager.h"
#include "shell/navigation_rules.h"
#include "views/tree/folder_jump_search.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int kFolders = 200;
constexpr int kMessagesPerFolder = 500;
constexpr int kJoinedMessages = 200;
constexpr int kJoinedMessageBytes = 50 * 1024;
constexpr int kAnchorRuns = 3;

QByteArray Utf16Le(const QString& text)
{
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

QString IdOf(int folder, int message)
{
    return u"<f%1.m%2@example.jp>"_s.arg(folder).arg(message);
}

// The account: folders F000 .. F199 (tree order is their sorted order), each a status file of 500
// listed read records (the last folder: new-mail flag set, its last record unread) and an index file.
struct Account {
    QTemporaryDir dir;
    QString root;
    QString messagesDir;
    Account()
    {
        root = dir.path() + u"/Account"_s;
        QDir().mkpath(root);
        for (int f = 0; f < kFolders; ++f) {
            const QString name = u"F%1"_s.arg(f, 3, 10, QChar(u'0'));
            QDir().mkpath(root + u'/' + name);
            const bool last = f == kFolders - 1;
            QString status;
            QString index;
            for (int m = 0; m < kMessagesPerFolder; ++m) {
                const bool unread = last && m == kMessagesPerFolder - 1;
                const bool flagged = last && m == 0;
                status += unread ? u"10000\r\n"_s : (flagged ? u"11100\r\n"_s : u"11000\r\n"_s);
                index += u"%1\r\n2000\r\nsender%2@example.jp\r\nme@example.jp\r\n件名 %2\r\n1700000000\r\n00\r\n"_s
                             .arg(m * 2000)
                             .arg(m)
                         + IdOf(f, m) + QChar(1) + QChar(1) + u"\r\n"_s;
            }
            WriteFile(root + u'/' + name + u".ctx"_s, Utf16Le(status));
            WriteFile(root + u'/' + name + u'/' + name + u".hdx"_s, Utf16Le(index));
        }
        messagesDir = dir.path() + u"/messages"_s;
        QDir().mkpath(messagesDir);
        for (int i = 0; i < kJoinedMessages; ++i)
            WriteFile(messagesDir + u"/%1.eml"_s.arg(i, 3, 10, QChar(u'0')), MakeMessage(i));
    }
    static void WriteFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    }
    static QByteArray MakeMessage(int i)
    {
        QByteArray text = "From: sender" + QByteArray::number(i) + "@example.jp\r\nTo: me@example.jp\r\nSubject: part "
                          + QByteArray::number(i) + "\r\nMessage-ID: <join" + QByteArray::number(i)
                          + "@example.jp>\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\n";
        const QByteArray line = "The quick brown fox jumps over the lazy dog, line after line of body.\r\n";
        while (text.size() < kJoinedMessageBytes)
            text += line;
        return text;
    }
};

Account* account = nullptr;

// Scope 1's next unread, as the tree and the list do it from the first folder.
QString NextUnread(int* record)
{
    QStringList paths = ListFolderFilesUnder(account->root, 1600);
    SortFolderPathsInTreeOrder(&paths, QString(), QString(), QString());
    const CMailManeger& manager = TheMailManager();
    const QString found = FindFolderInOrder(paths, QString(), true, true,
                                            [&](const QString& path) { return manager.HasFolderNewFlag(path); });
    const QString status = manager.ReadFolderStatus(found);
    *record = -1;
    for (qsizetype at = 0; at + 1 < status.size(); at += 7) {
        if (status[at + 1] == u'0') {
            *record = int(at / 7);
            break;
        }
    }
    return found;
}

constexpr const char* kPythonNextUnread = R"(
import os, sys, time
root = sys.argv[1]
start = time.perf_counter()
paths = []
for d, _, files in os.walk(root):
    paths += [os.path.join(d, f) for f in files if f.endswith('.ctx')]
paths.sort(key=str.lower)
found, record = None, -1
for p in paths:
    with open(p, 'rb') as f:
        head = f.read(14).decode('utf-16-le')
    if len(head) == 7 and head[2] == '1':
        found = p
        break
if found:
    status = open(found, 'rb').read().decode('utf-16-le')
    for i in range(0, len(status) - 1, 7):
        if status[i + 1] == '0':
            record = i // 7
            break
print((time.perf_counter() - start) * 1000.0, record)
)";

constexpr const char* kPythonJoin = R"(
import email, email.policy, os, sys, time
d = sys.argv[1]
names = sorted(os.listdir(d))
start = time.perf_counter()
parts = []
n = len(names)
for k, name in enumerate(names, 1):
    with open(os.path.join(d, name), 'rb') as f:
        msg = email.message_from_bytes(f.read(), policy=email.policy.default)
    parts.append('Subject: ' + str(msg['subject']) + '\r\n' + msg.get_content())
    parts.append('-- %d/%d\r\n' % (k, n))
joined = ''.join(parts)
print((time.perf_counter() - start) * 1000.0, len(joined))
)";

double PythonMs(const char* script, const QString& argument)
{
    double best = -1;
    for (int run = 0; run < kAnchorRuns; ++run) {
        QProcess python;
        python.start(u"python3"_s, {u"-c"_s, QString::fromUtf8(script), argument});
        if (!python.waitForFinished(120000) || python.exitCode() != 0)
            return -1;
        const double ms = QString::fromUtf8(python.readAllStandardOutput()).split(u' ').value(0).toDouble();
        if (best < 0 || ms < best)
            best = ms;
    }
    return best;
}

void Report(benchmark::State& state, const char* name, double korviMs, double anchorMs, const char* anchor)
{
    state.counters["korvi_best_ms"] = korviMs;
    state.counters["anchor_ms"] = anchorMs;
    if (anchorMs > 0 && korviMs > 0)
        state.counters["anchor_over_korvi"] = anchorMs / korviMs;
    std::fprintf(stderr, "%s: korvi %.2f ms, %s %.2f ms (x%.1f)\n", name, korviMs, anchor, anchorMs,
                 korviMs > 0 ? anchorMs / korviMs : 0.0);
}

void BM_NextUnreadScopeOne(benchmark::State& state)
{
    double best = -1;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        int record = -1;
        const QString found = NextUnread(&record);
        const double ms = clock.nsecsElapsed() / 1e6;
        if (record != kMessagesPerFolder - 1 || !found.endsWith(u"F199.ctx"_s))
            state.SkipWithError("the unread message was not found");
        if (best < 0 || ms < best)
            best = ms;
    }
    Report(state, "next unread, scope 1", best, PythonMs(kPythonNextUnread, account->root), "python");
}

void BM_MessageIdJump(benchmark::State& state)
{
    const QString id = IdOf(kFolders - 1, kMessagesPerFolder - 1);
    double best = -1;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QStringList paths = ListFolderFilesUnder(account->root, 1600);
        SortFolderPathsInTreeOrder(&paths, QString(), QString(), QString());
        const CMailManeger& manager = TheMailManager();
        const QString found = FindFolderInOrder(paths, QString(), true, true, [&](const QString& path) {
            return manager.FolderHasMessageWithId(path, id);
        });
        const double ms = clock.nsecsElapsed() / 1e6;
        if (!found.endsWith(u"F199.ctx"_s))
            state.SkipWithError("the id was not found");
        if (best < 0 || ms < best)
            best = ms;
    }
    // The id's UTF-16LE bytes as a Perl pattern: each character followed by a zero byte.
    QString pattern;
    for (const QChar c : id)
        pattern += QRegularExpression::escape(QString(c)) + u"\\x00"_s;
    double grepBest = -1;
    for (int run = 0; run < kAnchorRuns; ++run) {
        QElapsedTimer clock;
        clock.start();
        QProcess grep;
        grep.start(u"grep"_s, {u"-rlaP"_s, u"--include=*.hdx"_s, pattern, account->root});
        grep.waitForFinished(120000);
        const double ms = clock.nsecsElapsed() / 1e6;
        if (!grep.readAllStandardOutput().contains("F199.hdx"))
            state.SkipWithError("grep did not find the id");
        if (grepBest < 0 || ms < grepBest)
            grepBest = ms;
    }
    Report(state, "Message-Id jump", best, grepBest, "grep -rlaP");
}

void BM_JoinMessages(benchmark::State& state)
{
    QList<QString> texts;
    for (int i = 0; i < kJoinedMessages; ++i) {
        QFile file(account->messagesDir + u"/%1.eml"_s.arg(i, 3, 10, QChar(u'0')));
        file.open(QIODevice::ReadOnly);
        texts << QString::fromLatin1(file.readAll());
    }
    const CMailManeger& manager = TheMailManager();
    double best = -1;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QString joined;
        for (int k = 1; k <= kJoinedMessages; ++k) {
            QString message = texts[k - 1];
            QString viewText;
            int headerLines = 0;
            manager.MakeViewText(message, &viewText, &headerLines, false);
            AppendJoinedMessage(&joined, viewText, k, kJoinedMessages, u"-- $c/$t"_s);
        }
        benchmark::DoNotOptimize(joined.size());
        const double ms = clock.nsecsElapsed() / 1e6;
        if (!joined.endsWith(u"-- 200/200\r\n"_s))
            state.SkipWithError("the joined text is wrong");
        if (best < 0 || ms < best)
            best = ms;
    }
    Report(state, "join 200 x 50 KB", best, PythonMs(kPythonJoin, account->messagesDir), "python email");
}

BENCHMARK(BM_NextUnreadScopeOne)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_MessageIdJump)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_JoinMessages)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Account fixture;
    account = &fixture;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    account = nullptr;
    return 0;
}
