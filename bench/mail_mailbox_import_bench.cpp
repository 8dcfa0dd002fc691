// Importing a Unix mailbox of 40,000 messages (about 160 MiB) into a folder, each message stored
// as a received one, against Python's mailbox module reading the same file with the email
// package parsing each message (subject and body text decoded, attachments decoded) in the same
// run. The mailbox is written as a quoting writer writes it: ">From " quoting, an empty line
// before each separator, LF line ends. Timings are items (messages) per second.
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "foundation/scope_guards.h"
#include "mail/mail_manager.h"
#include "mail/mailbox_import.h"
#include "platform/modal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "mailbox_message.h"
#include "message_count.h"

#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kDefaultMessageCount = 40000;

// KORVI_IMPORT_MESSAGES=n runs both sides on a mailbox of n messages (for quick iterations).
int MessageCount()
{
    static const int count = MessageCountFromEnvironment("KORVI_IMPORT_MESSAGES", kDefaultMessageCount);
    return count;
}

struct Mailbox {
    QTemporaryDir dir;
    QString path;
    qint64 bytes = 0;
};

Mailbox& TheMailbox()
{
    static Mailbox mailbox = [] {
        Mailbox m;
        m.path = m.dir.filePath(u"bench.mbox"_s);
        QFile file(m.path);
        if (file.open(QIODevice::WriteOnly)) {
            for (int n = 0; n < MessageCount(); ++n)
                file.write(MailboxMessage(n));
            m.bytes = file.size();
        }
        return m;
    }();
    return mailbox;
}

void BM_ImportMailbox(benchmark::State& state)
{
    Mailbox& mailbox = TheMailbox();
    CMailManeger& manager = TheMailManager();
    const int savedLength = MaxReceiveMailLen;
    MaxReceiveMailLen = 209715200;  // the highest the setting takes: the file is read in one go
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir data;
        DataFolders.attachmentFolder = data.filePath(u"Attachment/"_s);
        QDir().mkpath(DataFolders.attachmentFolder);
        QDir(data.path()).mkpath(u"import"_s);
        const QString folder = data.filePath(u"import.ctx"_s);
        state.ResumeTiming();
        const bool imported = manager.ImportMessageFiles(mailbox.path, kImportUnixMailbox, QString(), folder, false);
        CMailManeger::WritePendingUnreadCounts();
        state.PauseTiming();
        if (!imported || manager.CountFolderMessages(folder, nullptr) != MessageCount())
            state.SkipWithError("the folder does not hold every message");
        state.ResumeTiming();
    }
    MaxReceiveMailLen = savedLength;
    state.SetItemsProcessed(state.iterations() * MessageCount());
    state.SetBytesProcessed(state.iterations() * mailbox.bytes);
}
BENCHMARK(BM_ImportMailbox)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// Every message read by the mailbox module and parsed by the email package; the subject and the
// body text decoded, attachments decoded. It prints how many messages it read.
constexpr char kPythonReader[] = R"(import email, email.policy, mailbox, sys
def parse(f):
    return email.message_from_binary_file(f, policy=email.policy.default)
count = 0
for message in mailbox.mbox(sys.argv[1], factory=parse, create=False):
    str(message["Subject"])
    body = message.get_body(preferencelist=("plain",))
    if body is not None:
        body.get_content()
    for part in message.iter_attachments():
        part.get_content()
    count += 1
print(count)
)";

void BM_PythonMailboxAndEmail(benchmark::State& state)
{
    Mailbox& mailbox = TheMailbox();
    if (QStandardPaths::findExecutable(u"python3"_s).isEmpty()) {
        state.SkipWithError("python3 is not installed");
        return;
    }
    for (auto _ : state) {
        QProcess python;
        python.start(u"python3"_s, {u"-c"_s, QString::fromLatin1(kPythonReader), mailbox.path});
        const bool finished = python.waitForFinished(1200000);
        state.PauseTiming();
        if (!finished || python.exitCode() != 0 || python.readAllStandardOutput().trimmed().toInt() != MessageCount()) {
            state.SkipWithError(("the Python reader failed: " + python.readAllStandardError().right(500)).constData());
            return;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * MessageCount());
    state.SetBytesProcessed(state.iterations() * mailbox.bytes);
}
BENCHMARK(BM_PythonMailboxAndEmail)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    platform::SetModalHook([](const platform::ModalRequest&) { return 1; });
    WorkerThreadSwitch = 0;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
