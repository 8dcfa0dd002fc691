// The program: the application object's start-up, the event loop, and its shut-down.

#include "app/program_session.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvi"));
    ProgramSession session;
    if (!session.Start())
        // Handing the request to the program already running is this start's success.
        return session.App().handedOver ? 0 : 1;
    const int result = application.exec();
    const int exitCode = session.End();
    return result != 0 ? result : exitCode;
}
