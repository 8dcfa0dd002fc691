// The frame's close, in its fixed order of steps, the end of the window, and the session
// manager's request before the desktop session ends.

#include "shell/main_frame.h"

#include "foundation/busy_state.h"
#include "foundation/folder_operations.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "mail/html_safety.h"
#include "mail/temp_files.h"
#include "resources/string_ids.h"
#include "shell/frame_services.h"
#include "shell/frame_shutdown_services.h"
#include "shell/program_steps.h"
#include "shell/receive_services.h"
#include "transport/worker_threads.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QSessionManager>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPluginEventExit = 101;

// The side a tool bar is docked on, as the settings keep it: top 0, left 1, bottom 2, right 3;
// a floating bar counts as top.
int SavedSideOf(const QMainWindow& frame, QToolBar* bar)
{
    if (bar->isFloating())
        return 0;
    switch (frame.toolBarArea(bar)) {
    case Qt::LeftToolBarArea:
        return 1;
    case Qt::BottomToolBarArea:
        return 2;
    case Qt::RightToolBarArea:
        return 3;
    default:
        return 0;
    }
}

// A job still works: the frame must not go away under it. Besides a session that communicates,
// a job body may be dialling, waiting for a log-on answer, running a tour pass or sending a
// reservation without the communicating word being set yet or any more.
bool JobsStillRun()
{
    return CommunicatingFlag != 0 || RunningJobBodies != 0 || IsSessionBusy();
}

}  // namespace

void CMainFrame::PrepareShutdown()
{
    SavedWindowPlacement.flags = kPlacementNotSaved;
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application)
        return;
    // The answer must be given before the handler returns, so the call is direct.
    connect(
        application, &QGuiApplication::commitDataRequest, this,
        [this](QSessionManager& manager) {
            if (!OnQueryEndSession())
                manager.cancel();
        },
        Qt::DirectConnection);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (secondary_ != 0) {
        QMainWindow::closeEvent(event);
        return;
    }
    if (OnClose())
        event->accept();
    else
        event->ignore();
}

void CMainFrame::ShowAfterRefusedExit()
{
    if (!exitRequested_)
        return;
    exitRequested_ = false;
    if (isHidden() || hiddenToTrayFlag_ != 0)
        RestoreFromTray(0);
}

bool CMainFrame::OnClose()
{
    FrameShutdownServices& shutdown = InstalledFrameShutdownServices();
    FrameCompositionServices& compositions = InstalledFrameCompositionServices();
    if (!shutdown.CloseAddressBookWindows())
        return false;
    if (ResidentMode != 0 && !shutdown.ExitRequested() && !shutdown.CtrlKeyHeld()) {
        if (!CloseAllComposers(1))
            return false;
        if (shutdown.AddTrayIcon()) {
            hide();
            hiddenToTrayFlag_ = 1;
            return false;
        }
    }
    if (JobsStillRun()) {
        // The tray's exit took the window and the icon away: a refused close must give the window
        // back, or nothing of the program is left to reach.
        ShowAfterRefusedExit();
        MessageBoxByStringId(ExitWhileCommunicatingStringId, MB_OK | MB_ICONWARNING);
        return false;
    }
    shutdown.StopImapMonitor();
    ProgramSteps& steps = TheProgramSteps();
    steps.Run(ProgramStep::SaveReadingPosition);
    shutdown.DispatchPluginEvent(kPluginEventExit, ActiveAccountIndex);
    KeepPlacementAtClose();
    steps.Run(ProgramStep::SaveCabinet);
    SaveTabBarPosition();
    SaveBarSides();
    steps.Run(ProgramStep::EmptyTrashAtExit);
    ClearWorkFolder();
    if (UseExternalEditor != 0 || UseHtmlEditor != 0)
        steps.Run(ProgramStep::DeleteEditorWorkFiles);
    PruneLogMailboxes();
    closing_ = true;
    CloseNewMailPopup();
    DeleteTempFileList();
    FrameServices* services = InstalledFrameServices();
    if (services && !services->MacroPlaying()) {
        services->RecordOperation(kRecordCommand, CMainFrame::ID_APP_EXIT);
        if (services->MacroRecording())
            steps.Run(ProgramStep::SaveRecordedOperations);
    }
    if (TrayIconAlways != 0 && shutdown.TrayIconShown())
        shutdown.RestoreFromTray(1);
    // The framework's own close: the compositions' save prompts, the documents, the window.
    if (!compositions.SaveAllModified()) {
        closing_ = false;
        ShowAfterRefusedExit();
        return false;
    }
    mdiArea_->closeAllSubWindows();
    DestroyWindow();
    return true;
}

int CMainFrame::DestroyWindow()
{
    if (AutoSave != 0)
        KillTimer(kAutoSaveTimer);
    if (AutoSaveCountdownRunning != 0)
        KillTimer(kAutoSaveCountdownTimer);
    OnDestroy();
    hide();
    return 1;
}

void CMainFrame::OnDestroy()
{
    KillTimer(kTickTimer);
}

void CMainFrame::SaveBarSides()
{
    // A bar not made keeps its stored side.
    if (QToolBar* mailBar = MailBar())
        MailBarAlign = SavedSideOf(*this, mailBar);
    if (EnEditFrame == 0) {
        if (QToolBar* editBar = EditBar())
            EditBarAlign = SavedSideOf(*this, editBar);
    }
}

int CMainFrame::OnQueryEndSession()
{
    if (EmptyTrashAtEnd != 0)
        TheProgramSteps().Run(ProgramStep::EmptyTrashAtExit);
    TheProgramSteps().Run(ProgramStep::FlushListCache);
    SessionEndingFlag = 1;
    return InstalledFrameCompositionServices().SaveAllModified() ? 1 : 0;
}
