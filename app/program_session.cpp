/*
 * Takes the application object through one start and one shut-down, with started_ marking the time
 * between them so that ExitInstance does not run twice for the same start. A run that is to close
 * itself arms a one-shot timer once the start has succeeded. When the event loop delivers it, the
 * dump is written first, while the main window is still there to be read and pictured, and then
 * that window is closed.
 */
#include "app/program_session.h"

#include "app/composition_template.h"
#include "editor/document/tesmo_doc.h"
#include "shell/main_frame.h"
#include "views/list/reg_list.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Hidden is asked before minimized, since a hidden window can keep its minimized state. The active
// window is the whole application's, so a dialog in front makes the frame inactive.
QByteArray MainWindowStateLine(const CMainFrame* frame)
{
    if (!frame)
        return "main window\tnone\n";
    const char* shown = frame->isHidden() ? "hidden" : frame->isMinimized() ? "minimized" : "shown";
    const char* active = QApplication::activeWindow() == frame ? "active" : "inactive";
    return QByteArray("main window\t") + shown + '\t' + active + '\n';
}

// toCount bounds the addresses read. A composition without any leaves that column empty, so the
// later columns keep their places.
QByteArray CompositionLines()
{
    QByteArray lines;
    const CompositionTemplate* compositions = TheCompositionTemplate();
    if (!compositions)
        return lines;
    const CTesmoDoc* active = compositions->ActiveDocument();
    for (const CTesmoDoc* doc : compositions->Documents()) {
        const ParsedMessageRecord& header = doc->HeaderSet();
        QStringList to;
        for (int i = 0; i < header.toCount; ++i)
            to << header.to[i];
        lines += (u"composition\t"_s + to.join(u", "_s) + u'\t' + header.subject + u'\t'
                  + (doc == active ? u"active"_s : u"inactive"_s))
                     .toUtf8()
                 + '\n';
    }
    return lines;
}

}  // namespace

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
    QFile windows(folder + QStringLiteral("/windows.txt"));
    if (windows.open(QIODevice::WriteOnly | QIODevice::Truncate))
        windows.write(MainWindowStateLine(TheMainFrame()) + CompositionLines());
    if (CMainFrame* frame = TheMainFrame())
        frame->grab().save(folder + QStringLiteral("/main_window.png"));
}

ProgramSession::ProgramSession(QString commandLineText)
{
    app_.commandLineText = std::move(commandLineText);
}

ProgramSession::~ProgramSession()
{
    if (started_)
        End();
}

bool ProgramSession::Start()
{
    // Set before InitInstance, so that the choice already holds for boxes raised during the
    // start-up.
    app_.consoleMessageBoxes = CloseAfterSeconds() >= 0;
    if (!app_.InitInstance()) {
        app_.ExitInstance();
        return false;
    }
    started_ = true;
    ArmCloseAfterSeconds();
    return true;
}

int ProgramSession::End()
{
    if (!started_)
        return 0;
    // Cleared before the call, so that a later End returns 0 and the destructor does nothing more.
    started_ = false;
    return app_.ExitInstance();
}

// Unset, or not readable as a number, gives -1; 0 is a valid delay.
int ProgramSession::CloseAfterSeconds()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("KORVI_CLOSE_AFTER_SECONDS", &ok);
    return ok ? seconds : -1;
}

void ProgramSession::ArmCloseAfterSeconds()
{
    const int closeAfter = CloseAfterSeconds();
    if (closeAfter < 0)
        return;
    const QString dumpFolder = qEnvironmentVariable("KORVI_DUMP_AT_CLOSE");
    // A value of 5 waits 5000 ms. The folder is copied in and the frame looked up on firing, so
    // the callback uses nothing of the session.
    QTimer::singleShot(closeAfter * 1000, QCoreApplication::instance(), [dumpFolder] {
        if (!dumpFolder.isEmpty())
            DumpMainWindow(dumpFolder);
        if (CMainFrame* frame = TheMainFrame())
            frame->close();
    });
}
