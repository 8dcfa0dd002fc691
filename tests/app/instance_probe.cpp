// A start of the program as far as the single-instance tests need it: the data folder, the
// administration profile, the profile path, the hand-over, then the data folder's lock and write
// test. A running probe prints each request it carries out and ends after the number given in
// KORVI_PROBE_REQUESTS; KORVI_PROBE_MULTI=1 starts it with MultiInstance on. Its arguments are the
// command line.
//
// Output lines: "running", "handed-over" (or "refused" when the running probe did not take the
// request), and per request "restore", "open:<path>",
// "compose:<address>|<files>".

#include "app/data_folder_setup.h"
#include "app/single_instance.h"
#include "app/tesmo_app.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

namespace {

class PrintingHandler : public InstanceRequestHandler {
public:
    explicit PrintingHandler(int expected) : expected_(expected) {}
    bool RestoreMainWindow() override
    {
        Print("restore");
        // Every request the tests send restores the window first: it is counted here, and the
        // probe ends once the event loop is back, after the request was carried out.
        Done();
        return true;
    }
    void OpenDocumentFile(const QString& path) override { Print("open:" + path.toStdString()); }
    void OpenComposerForMailto(const QString& address, const QString& files, bool, bool) override
    {
        Print("compose:" + address.toStdString() + "|" + files.toStdString());
    }

private:
    static void Print(const std::string& line)
    {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
    void Done()
    {
        if (++seen_ >= expected_)
            QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    }
    int expected_;
    int seen_ = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    CTesmoApp app;
    if (!app.PrepareUserFolder())
        return 2;
    if (!app.RefuseClassicDataFolder() || !app.LoadAdministrationProfile())
        return 2;
    app.SetProfilePath();
    const int multiInstance = qEnvironmentVariableIntValue("KORVI_PROBE_MULTI");
    PrintingHandler handler(qEnvironmentVariableIntValue("KORVI_PROBE_REQUESTS"));
    SetInstanceRequestHandler(&handler);
    if (app.HandOverToRunningInstance(multiInstance, 1)) {
        std::printf(app.handedOver ? "handed-over\n" : "refused\n");
        return app.handedOver ? 0 : 1;
    }
    if (!app.LockDataFolder())
        return 3;
    if (!app.CheckDataFolderWritable())
        return 4;
    app.TakeLaterStartRequests();
    std::printf("running\n");
    std::fflush(stdout);
    // A probe nobody talks to does not outlive its test.
    QTimer::singleShot(20000, &application, [] { QCoreApplication::exit(5); });
    return application.exec();
}
