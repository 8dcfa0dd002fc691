// The program's start on a data folder whose inbox holds 100,000 messages: from the start-up (the
// application object's start from its command line, as the program's main does it) to the first
// paint of the message list showing rows, as the user sees the window. Beside it in the same run,
// the anchor: the same start with an inbox of 100 messages, the start's cost without the folder.
// Counters: the time until the list's records are all filled (the list fills them after the first
// paint), and the rows shown.
//
// The program runs in this process as the journeys run it, on the offscreen platform; the
// application object's notify is the filter that sees the list's paint end. Message boxes (the
// large-folder warning) take their default answers without a window. KORVI_START_BENCH_MESSAGES
// sets a smaller count for the large inbox for quick runs.
#include "app/program_session.h"
#include "foundation/data_folder.h"
#include "foundation/program_data_file.h"
#include "platform/modal.h"
#include "shell/main_frame.h"
#include "support/demo_data_folder.h"
#include "support/large_folder.h"
#include "transport/account_table.h"
#include "views/list/reg_list.h"

#include "message_count.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kLargeInbox = 100000;
constexpr int kSmallInbox = 100;
constexpr int kPaintLimitMs = 120000;

// Stamps the end of the first paint of the list's rows.
class StartApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        const bool result = QApplication::notify(receiver, event);
        if (event->type() == QEvent::Paint && paintedNs < 0) {
            const CRegList* list = TheRegList();
            if (list != nullptr && receiver == list->viewport() && list->GetRowCount() > 0)
                paintedNs = clock.nsecsElapsed();
        }
        return result;
    }

    QElapsedTimer clock;
    qint64 paintedNs = -1;
};

StartApplication* theApp = nullptr;

// One data folder with its account; the inbox holds count messages.
struct StartFolder {
    QTemporaryDir home;
    QString base;
    int messages = 0;

    explicit StartFolder(int count)
    {
        const QString root = home.path() + u'/';
        base = root + u"mail"_s;
        const QString folder = base + u'/' + LogonUserName();
        const QString programPath = root + u"bin/korvi"_s;
        QDir().mkpath(folder);
        QDir().mkpath(root + u"bin"_s);
        QString error;
        if (!peers::WriteDemoDataFolder(folder, programPath, peers::DemoAccount(), &error)) {
            std::fprintf(stderr, "app_start_bench: %s\n", qPrintable(error));
            return;
        }
        const peers::AccountTableGuard guard;
        DataFolderInput.programFilePath = programPath;
        DataFolderInput.multiUserDataFolder = folder + u'/';
        InstallAccountDataFileSections();
        if (!SetUpDataFolders() || !LoadDataFile(DataFolders.dataFile))
            return;
        const QString inbox = TheAccountManager().GetAccountFolderPath(0) + u"受信.ctx"_s;
        QElapsedTimer clock;
        clock.start();
        if (large_folder::Write(inbox, count))
            messages = count;
        std::fprintf(stderr, "app_start_bench: wrote %d messages into %s in %.1f s\n", messages, qPrintable(inbox),
                     double(clock.nsecsElapsed()) / 1e9);
    }
};

StartFolder& FolderOf(int count)
{
    static std::map<int, std::unique_ptr<StartFolder>> folders;
    auto& folder = folders[count];
    if (!folder)
        folder = std::make_unique<StartFolder>(count);
    return *folder;
}

void BM_StartToFirstListPaint(benchmark::State& state)
{
    const int count = state.range(0) == kLargeInbox
                          ? MessageCountFromEnvironment("KORVI_START_BENCH_MESSAGES", kLargeInbox)
                          : int(state.range(0));
    StartFolder& folder = FolderOf(count);
    if (folder.messages != count) {
        state.SkipWithError("the data folder could not be written");
        return;
    }
    const QString arguments = u"/F "_s + folder.base + u"/%DIDAVIREDUZIV%"_s;
    double filledMs = 0;
    int rows = 0;
    // Wakes the waits below now and then, should what they wait for never come.
    QTimer wake;
    wake.start(50);
    for (auto _ : state) {
        // What the last start freed goes back to the system: the start meets fresh memory, as a
        // new process does.
        malloc_trim(0);
        theApp->paintedNs = -1;
        theApp->clock.start();
        auto session = std::make_unique<ProgramSession>(arguments);
        if (!session->Start() || TheMainFrame() == nullptr) {
            state.SkipWithError("the program did not start");
            break;
        }
        TheMainFrame()->show();
        while (theApp->paintedNs < 0 && theApp->clock.elapsed() < kPaintLimitMs)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const qint64 paintedNs = theApp->paintedNs;
        if (paintedNs < 0) {
            state.SkipWithError("the list was not painted");
            break;
        }
        state.SetIterationTime(double(paintedNs) / 1e9);
        std::fprintf(stderr, "app_start_bench: %d messages, first paint after %.1f ms\n", count,
                     double(paintedNs) / 1e6);
        CRegList* list = TheRegList();
        while (list != nullptr && list->IndexFillPending() && theApp->clock.elapsed() < kPaintLimitMs)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        filledMs = double(theApp->clock.nsecsElapsed()) / 1e6;
        rows = list != nullptr ? list->GetRowCount() : 0;
        TheMainFrame()->close();
        QApplication::processEvents();
        session->End();
        session.reset();
    }
    state.counters["rows"] = rows;
    state.counters["filled_ms"] = filledMs;
}
BENCHMARK(BM_StartToFirstListPaint)
    ->Arg(kSmallInbox)
    ->Arg(kLargeInbox)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's own configuration, data and run-time folders, never the user's.
    QTemporaryDir home;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
        const QString path = home.path() + u'/' + QString::fromLatin1(name);
        QDir().mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(name, path.toUtf8());
    }
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    StartApplication app(argc, argv);
    QApplication::setApplicationName(u"korvi"_s);
    theApp = &app;
    platform::SetModalHook(
        [](const platform::ModalRequest& request) { return platform::DefaultAnswer(request.flags); });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theApp = nullptr;
    return 0;
}
