// Exporting 10,000 stored messages as a Unix mailbox: each one parsed, rebuilt by the outgoing
// assembly (its attachment read back from its file) and turned into a mailbox entry. The folder
// is filled once, untimed, by importing a mailbox of messages of about 4 KiB, every fifth with
// an attachment. Timings are items (messages) per second.
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "foundation/scope_guards.h"
#include "mail/mail_manager.h"
#include "mail/mailbox_import.h"
#include "mail/message_export.h"
#include "platform/modal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "mailbox_message.h"
#include "message_count.h"

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kDefaultMessageCount = 10000;

// KORVI_EXPORT_MESSAGES=n exports a folder of n messages (for quick iterations).
int MessageCount()
{
    static const int count = MessageCountFromEnvironment("KORVI_EXPORT_MESSAGES", kDefaultMessageCount);
    return count;
}

// The message list with every message of the folder selected.
class AllSelected : public MessageExportServices {
public:
    explicit AllSelected(const QString& folder)
        : folder_(folder),
          index_(TheMailManager().ReadFolderIndex(folder)),
          count_(TheMailManager().CountFolderMessages(folder, nullptr))
    {}
    int SelectedCount() override { return count_; }
    int ReadNextSelectedMessage(int position, QString* text) override
    {
        const int row = position + 1;
        if (row >= count_)
            return -1;
        *text = TheMailManager().ReadMessageText(folder_, row, index_);
        return row;
    }
    int RowServerFlags(int) override { return 0; }
    void BeginProgress(qint64) override {}
    void SetProgressPosition(qint64) override {}
    void EndProgress() override {}
    void SetStatusText(const QString&) override {}
    bool EscapeHeld() override { return false; }

private:
    QString folder_;
    QString index_;
    int count_;
};

struct StoredFolder {
    QTemporaryDir dir;
    QString folder;
};

StoredFolder& TheFolder()
{
    static StoredFolder stored = [] {
        StoredFolder s;
        DataFolders.attachmentFolder = s.dir.filePath(u"Attachment/"_s);
        QDir().mkpath(DataFolders.attachmentFolder);
        const QString path = s.dir.filePath(u"bench.mbox"_s);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            for (int n = 0; n < MessageCount(); ++n)
                file.write(MailboxMessage(n));
        }
        file.close();
        QDir(s.dir.path()).mkpath(u"export"_s);
        s.folder = s.dir.filePath(u"export.ctx"_s);
        MaxReceiveMailLen = 209715200;
        TheMailManager().ImportMessageFiles(path, kImportUnixMailbox, QString(), s.folder, false);
        return s;
    }();
    return stored;
}

void BM_ExportMailbox(benchmark::State& state)
{
    StoredFolder& stored = TheFolder();
    if (TheMailManager().CountFolderMessages(stored.folder, nullptr) != MessageCount()) {
        state.SkipWithError("the folder does not hold every message");
        return;
    }
    AllSelected selection(stored.folder);
    MessageExportServices* previous = SetMessageExportServices(&selection);
    qint64 characters = 0;
    for (auto _ : state) {
        const QString text = TheMailManager().BuildRebuiltMailbox(true);
        characters = text.size();
        benchmark::DoNotOptimize(text.constData());
    }
    SetMessageExportServices(previous);
    state.SetItemsProcessed(state.iterations() * MessageCount());
    state.SetBytesProcessed(state.iterations() * characters);
}
BENCHMARK(BM_ExportMailbox)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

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
