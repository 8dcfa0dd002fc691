// The program: the application object's start-up, the event loop, and its shut-down.
//
// KORVI_CLOSE_AFTER_SECONDS=N closes the main window by its normal close after N seconds (the
// offscreen runs of ./run.sh and the end-to-end test). With it, KORVI_DUMP_AT_CLOSE=<folder> writes
// just before that close what the tests check of the window: the message list's rows as text
// ("message_list.txt", UTF-8, one line per row, its text columns separated by tabs) and a picture
// of the main window ("main_window.png").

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
    if (!app.InitInstance()) {
        app.ExitInstance();
        return 1;
    }
    bool ok = false;
    const int closeAfter = qEnvironmentVariableIntValue("KORVI_CLOSE_AFTER_SECONDS", &ok);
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
