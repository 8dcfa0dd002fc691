// The program: the application object's start-up, the event loop, and its shut-down.
//
// KORVI_CLOSE_AFTER_SECONDS=N closes the main window by its normal close after N seconds (the
// offscreen runs of ./run.sh and the end-to-end test).

#include "foundation/data_folder.h"
#include "platform/messages.h"
#include "shell/main_frame.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvi"));
    CTesmoApp app;
    if (!app.InitInstance()) {
        app.ExitInstance();
        return 1;
    }
    bool ok = false;
    const int closeAfter = qEnvironmentVariableIntValue("KORVI_CLOSE_AFTER_SECONDS", &ok);
    if (ok && closeAfter >= 0) {
        QTimer::singleShot(closeAfter * 1000, &application, [] {
            if (CMainFrame* frame = TheMainFrame())
                frame->close();
        });
    }
    const int result = application.exec();
    const int exitCode = app.ExitInstance();
    return result != 0 ? result : exitCode;
}
