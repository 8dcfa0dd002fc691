// Sorting a 100,000-message inbox by 500 subject rules, a third of the messages matching one of
// them (spread over all the rules) and moved into another folder, against Python's mailbox and
// email modules applying the same substring rules to the same messages in a Unix mailbox and
// moving the matches into a second one. Python times itself inside a python3 child, so that its
// start-up is not counted. KORVI_SORT_MESSAGES sets the number of messages.
#include "app/sort_by_rules.h"
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "mail/folder_paths.h"
#include "platform/modal.h"
#include "rules/sorting/dist_maneger.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// Times one sort of a generated inbox by SortFolderByRules, then runs a Python script over the
// same messages. SubjectOf feeds both forms of the inbox, and its keyword format has to agree with
// the patterns in LoadRules and in the script. The benchmark reads dataFolder and DataFolders, so
// main sets them before it starts the run.
constexpr int kDefaultMessages = 100000;
constexpr int kRules = 500;

QTemporaryDir* dataFolder = nullptr;

int MessageCount()
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue("KORVI_SORT_MESSAGES", &ok);
    // Unset, non-numeric, zero and negative values all fall back to the default.
    return ok && value > 0 ? value : kDefaultMessages;
}

QByteArray Utf16Bytes(const QString& text)
{
    // text.size() counts 16-bit units, hence the factor of two; the bytes are copied in the
    // machine's own order, without a byte order mark.
    return {reinterpret_cast<const char*>(text.utf16()), text.size() * qsizetype(sizeof(char16_t))};
}

// Every third message carries the keyword of rule n % 500; the others none.
QString SubjectOf(int n)
{
    // The rule number is n / 3 % 500, so successive matches step through the rules: n = 1503 gives
    // 501 % 500 = 1 and the keyword 案件001, while n = 1504 gets the plain subject.
    return n % 3 == 0 ? u"案件%1 の件 %2"_s.arg(n / 3 % kRules, 3, 10, QChar(u'0')).arg(n) : u"ご連絡 %1"_s.arg(n);
}

QString BodyOf(int n)
{
    return u"お疲れさまです。\r\n本文 %1 の行です。\r\n"_s.arg(n);
}

// The inbox in the store's layout (all messages unread) and the same messages as a Unix mailbox.
bool WriteFolders(const QString& folder, const QString& mbox, int count)
{
    // Opening a QFile for writing does not create missing directories.
    QDir().mkpath(QFileInfo(GetMailboxPath(folder)).absolutePath());
    QFile status(folder), index(GetIndexPath(folder)), mailbox(GetMailboxPath(folder)), unix(mbox);
    if (!status.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || !index.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || !mailbox.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || !unix.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Counts bytes, not characters: each index entry stores where its message starts in the
    // mailbox file and how long it is, closing dot line included.
    qint64 offset = 0;
    for (int n = 0; n < count; ++n) {
        const QString header = u"From: 山田 <yamada@example.jp>\r\nSubject: "_s + SubjectOf(n) + u"\r\nMessage-Id: <m"_s
                               + QString::number(n) + u"@example.jp>\r\n"_s;
        const QByteArray bytes = Utf16Bytes(header + u"\r\n"_s + BodyOf(n) + u".\r\n"_s);
        mailbox.write(bytes);
        index.write(Utf16Bytes(QString::number(offset) + u"\r\n"_s + QString::number(bytes.size())
                               + u"\r\nyamada@example.jp\r\nto@example.jp\r\n"_s + SubjectOf(n)
                               + u"\r\n1700000000\r\n00\r\n<m"_s + QString::number(n) + u"@example.jp>\x01\x01\r\n"_s));
        status.write(Utf16Bytes(u"10000\r\n"_s));
        offset += bytes.size();
        // The Unix copy carries the subject as a base64 encoded word, which the script decodes
        // before matching, and its line ends are bare LF.
        unix.write("From yamada@example.jp Mon Jan  1 00:00:00 2024\nFrom: yamada@example.jp\nSubject: =?UTF-8?B?"
                   + SubjectOf(n).toUtf8().toBase64() + "?=\nMessage-Id: <m" + QByteArray::number(n)
                   + "@example.jp>\nContent-Type: text/plain; charset=utf-8\n\n"
                   + BodyOf(n).toUtf8().replace("\r\n", "\n") + "\n");
    }
    return true;
}

void LoadRules(const QString& target)
{
    CDistManeger& rules = GlobalDistManeger();
    rules.ClearRules();
    for (int i = 0; i < kRules; ++i) {
        DistRule& rule = rules.rules[size_t(i)];
        rule = DistRule();
        // The upper 16 bits take DistSetReceive, the same value that DistTypeForLocal gets below.
        rule.StateWord = 1 | (DistSetReceive << 16);
        rule.TargetFolder = target;
        rule.Item1 = DistItemSubject;
        // Three padded digits and the closing space keep the patterns distinct, so a subject
        // matches at most one rule.
        rule.Pattern1 = u"案件%1 "_s.arg(i, 3, 10, QChar(u'0'));
    }
    rules.count = kRules;
    DistTypeForLocal = DistSetReceive;
}

// The 500 and the pattern text are repeated here by hand and must follow kRules and LoadRules.
// Matches are removed only after the loop, so the mailbox does not change while it is being read.
// The output is the count and the seconds, parted by one space.
const char kPythonSort[] = R"(
import mailbox, sys, time
from email.header import decode_header, make_header
source, target, rules = sys.argv[1], sys.argv[2], ['案件%03d ' % i for i in range(500)]
start = time.perf_counter()
box = mailbox.mbox(source, create=False)
out = mailbox.mbox(target)
moved = []
for key, message in box.iteritems():
    subject = str(make_header(decode_header(message['Subject'] or '')))
    for rule in rules:
        if rule in subject:
            out.add(message)
            moved.append(key)
            break
for key in moved:
    box.remove(key)
box.flush()
out.flush()
print(len(moved), time.perf_counter() - start)
)";

void BM_SortInboxByRules(benchmark::State& state)
{
    const int count = MessageCount();
    const QString account = DataFolders.accountFolder + u"Account1/"_s;
    const QString inbox = account + u"受信.ctx"_s;
    const QString target = account + u"案件.ctx"_s;
    const QString mbox = dataFolder->path() + u"/inbox.mbox"_s;
    QDir().mkpath(account);
    const QStringList files = {inbox, GetIndexPath(inbox), GetMailboxPath(inbox)};
    if (!WriteFolders(inbox, mbox, count)) {
        state.SkipWithError("the folders could not be written");
        return;
    }
    // Sorting takes messages out of the inbox, so untouched copies are kept to restore it from
    // before each pass.
    for (const QString& file : files)
        QFile::copy(file, file + u".orig"_s);
    LoadRules(target);
    int moved = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (const QString& file : files) {
            // QFile::copy refuses to overwrite an existing file, so the old one has to go first.
            QFile::remove(file);
            QFile::copy(file + u".orig"_s, file);
        }
        for (const QString& file : {target, GetIndexPath(target), GetMailboxPath(target)})
            QFile::remove(file);
        QDir().mkpath(QFileInfo(GetMailboxPath(target)).absolutePath());
        // The target starts as an empty status file without index or mailbox, so nothing from an
        // earlier pass is left in it.
        QFile created(target);
        created.open(QIODevice::WriteOnly);
        created.close();
        state.ResumeTiming();
        moved = SortFolderByRules(inbox, true, false, false);
    }
    // For 100,000 messages the multiples of three from 0 to 99,999 number 33,334, the figure to
    // hold both moved counters against.
    state.counters["moved"] = moved;
    state.SetItemsProcessed(state.iterations() * count);

    // Python over the same messages and rules, once.
    const QString pythonTarget = dataFolder->path() + u"/moved.mbox"_s;
    // mailbox.mbox would add to an existing target. The source needs no such step, as WriteFolders
    // truncates it on each call.
    QFile::remove(pythonTarget);
    QProcess python;
    python.start(u"python3"_s, {u"-c"_s, QString::fromUtf8(kPythonSort), mbox, pythonTarget});
    // Waits without a time limit; if python3 cannot start or fails, its counters are simply absent
    // and the sort's own result stands.
    if (python.waitForFinished(-1) && python.exitCode() == 0) {
        const QList<QByteArray> words = python.readAllStandardOutput().trimmed().split(' ');
        if (words.size() == 2) {
            state.counters["python_moved"] = words[0].toDouble();
            state.counters["python_seconds"] = words[1].toDouble();
        }
    }
}
BENCHMARK(BM_SortInboxByRules)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    // Has to precede QApplication, which picks its platform plugin when constructed; a value
    // already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Deletes the whole tree when main returns, so it has to outlive the benchmarks that use it
    // through dataFolder.
    QTemporaryDir folder;
    dataFolder = &folder;
    // The closing slash matters, because the benchmark appends the account's name directly.
    DataFolders.accountFolder = folder.path() + u"/Account/"_s;
    DataFolders.workFolder = folder.path() + u"/Work/"_s;
    QDir().mkpath(DataFolders.workFolder);
    // Modal requests get the default answer for their flags, so the run does not wait for a click.
    platform::SetModalHook(
        [](const platform::ModalRequest& request) { return platform::DefaultAnswer(request.flags); });
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    dataFolder = nullptr;
    return 0;
}
