// The program: the application object's start-up, the event loop, and its shut-down.
//
// KORVI_CLOSE_AFTER_SECONDS=N closes the main window by its normal close after N seconds (the
// offscreen runs of ./run.sh and the end-to-end test); such a run writes its message boxes to the
// console and answers them with their default buttons. With it, KORVI_DUMP_AT_CLOSE=<folder> writes
// just before that close what the tests check of the window: the message list's rows as text
// ("message_list.txt", UTF-8, one line per row, its text columns separated by tabs) and a picture
// of the main window ("main_window.png").

#include "app/tesmo_app.h"
#include "foundation/data_folder.h"
#include "platform/messages.h"
#include "platform/secret_store.h"
#include "shell/main_frame.h"
#include "views/list/reg_list.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

namespace {

void DumpMainWindow(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return;
    QByteArray rows;
    if (const CRegList* list = TheRegList()) {
        for (int row = 0; row < list->GetRowCount(); ++row) {
            QString subject, sender, date, size, treeLines;
            list->GetCellTexts(list->RowToItem(row), &subject, &sender, &date, &size, &treeLines, row);
            rows += QStringList{subject, sender, date, size}.join(u'\t').toUtf8() + '\n';
        }
    }
    QFile text(folder + QStringLiteral("/message_list.txt"));
    if (text.open(QIODevice::WriteOnly | QIODevice::Truncate))
        text.write(rows);
    if (CMainFrame* frame = TheMainFrame())
        frame->grab().save(folder + QStringLiteral("/main_window.png"));
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvi"));
    // The accounts' passwords go to the desktop's keyring whenever it answers.
    platform::KeychainSecretStore keyring;
    const platform::ScopedSecretStore keyringInstalled(&keyring);
    CTesmoApp app;
    bool ok = false;
    const int closeAfter = qEnvironmentVariableIntValue("KORVI_CLOSE_AFTER_SECONDS", &ok);
    // A run that closes itself has nobody to answer a box: its boxes go to the console.
    app.consoleMessageBoxes = ok && closeAfter >= 0;
    if (!app.InitInstance()) {
        app.ExitInstance();
        // Handing the request to the program already running is this start's success.
        return app.handedOver ? 0 : 1;
    }
    if (ok && closeAfter >= 0) {
        const QString dumpFolder = qEnvironmentVariable("KORVI_DUMP_AT_CLOSE");
        QTimer::singleShot(closeAfter * 1000, &application, [dumpFolder] {
            if (!dumpFolder.isEmpty())
                DumpMainWindow(dumpFolder);
            if (CMainFrame* frame = TheMainFrame())
                frame->close();
        });
    }
    const int result = application.exec();
    const int exitCode = app.ExitInstance();
    return result != 0 ? result : exitCode;
}
