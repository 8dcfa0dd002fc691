// Importing 1,000 ".eml" files into a folder, as the folder tree's drop does, against the floor
// of the same run: each file read whole and handed to the store's own append of one message to a
// folder. The import's own part (size check, line ends, the wait cursor) is the difference.
// Timings are items (files) per second, by the wall clock.
#include "foundation/data_folder.h"
#include "foundation/program_data_file.h"
#include "mail/mail_manager.h"
#include "platform/modal.h"
#include "shell/import_message_files.h"
#include "support/demo_data_folder.h"
#include "transport/account_table.h"
#include "transport/pop3_client.h"

#include "mailbox_message.h"
#include "message_count.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kDefaultFileCount = 1000;

// KORVI_IMPORT_FILES=n imports n files (for quick iterations).
int FileCount()
{
    static const int count = MessageCountFromEnvironment("KORVI_IMPORT_FILES", kDefaultFileCount);
    return count;
}

// The data folder with the demo account, loaded in this process, and the files to import.
struct ImportWorld {
    QTemporaryDir home;
    QStringList files;
    bool ready = false;

    ImportWorld()
    {
        const QString root = home.path() + u'/';
        const QString folder = root + u"mail/"_s + LogonUserName();
        const QString programPath = root + u"bin/korvi"_s;
        QDir().mkpath(folder);
        QDir().mkpath(root + u"bin"_s);
        QDir().mkpath(root + u"eml"_s);
        QString error;
        if (!peers::WriteDemoDataFolder(folder, programPath, peers::DemoAccount(), &error)) {
            std::fprintf(stderr, "app_eml_import_bench: %s\n", qPrintable(error));
            return;
        }
        DataFolderInput.programFilePath = programPath;
        DataFolderInput.multiUserDataFolder = folder + u'/';
        InstallAccountDataFileSections();
        if (!SetUpDataFolders() || !LoadDataFile(DataFolders.dataFile))
            return;
        for (int n = 0; n < FileCount(); ++n) {
            // The mailbox entries without their separator line: one message per file, CR LF ends.
            QByteArray message = MailboxMessage(n);
            message = message.mid(message.indexOf('\n') + 1);
            message.replace("\r\n", "\n");
            message.replace("\n", "\r\n");
            const QString path = root + u"eml/"_s + QString::number(n) + u".eml"_s;
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(message) != message.size())
                return;
            files << path;
        }
        ready = true;
    }

    // A new empty folder of the account for one run.
    QString NewFolder(int run) const
    {
        const QString name = TheAccountManager().GetAccountFolderPath(0) + u"取込"_s + QString::number(run);
        QDir().mkpath(name);
        return name + u".ctx"_s;
    }
};

ImportWorld& World()
{
    static ImportWorld world;
    return world;
}

void Check(benchmark::State& state, const QString& folder)
{
    if (TheMailManager().CountFolderMessages(folder, nullptr) != FileCount())
        state.SkipWithError("the folder does not hold every file");
}

void BM_ImportEmlFiles(benchmark::State& state)
{
    ImportWorld& world = World();
    if (!world.ready) {
        state.SkipWithError("no data folder");
        return;
    }
    static int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = world.NewFolder(run++);
        state.ResumeTiming();
        if (!ImportMessageFilesToFolder(world.files, kImportKindEmlFile, folder, QString(), 0))
            state.SkipWithError("the import failed");
        CMailManeger::WritePendingUnreadCounts();
        state.PauseTiming();
        Check(state, folder);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * FileCount());
}
BENCHMARK(BM_ImportEmlFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadAndAppendFloor(benchmark::State& state)
{
    ImportWorld& world = World();
    if (!world.ready) {
        state.SkipWithError("no data folder");
        return;
    }
    static int run = 1000000;
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = world.NewFolder(run++);
        state.ResumeTiming();
        for (const QString& path : world.files) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly) || !ThePop3Manager().StoreMessageIntoFolderPath(file.readAll(), folder))
                state.SkipWithError("an append failed");
        }
        CMailManeger::WritePendingUnreadCounts();
        state.PauseTiming();
        Check(state, folder);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * FileCount());
}
BENCHMARK(BM_ReadAndAppendFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    // The import shows the wait cursor: an application with a display, offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    platform::SetModalHook(
        [](const platform::ModalRequest& request) { return platform::DefaultAnswer(request.flags); });
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
