// The program: the application object's start-up, the event loop, and its shut-down.

#include "app/program_session.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvi"));
    ProgramSession session;
    if (!session.Start())
        return 1;
    const int result = application.exec();
    const int exitCode = session.End();
    return result != 0 ? result : exitCode;
}
