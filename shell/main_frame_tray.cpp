// The main frame's tray icon: adding and removing it, its mouse call-back and the tray menu's
// commands.

#include "shell/main_frame.h"

#include "foundation/mailer_settings.h"
#include "foundation/startup_password.h"
#include "foundation/window_helpers_widgets.h"
#include "mail/store_received.h"
#include "platform/messages.h"
#include "resources/menu_table.h"
#include "resources/menu_table_widgets.h"
#include "shell/frame_messages.h"
#include "shell/frame_shutdown_services.h"
#include "shell/mail_command_targets.h"
#include "shell/receive_services.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QWindowStateChangeEvent>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace {

// The program's name: the icon's tip.
constexpr auto kTrayTip = u"Korvi";

}  // namespace

// A nonzero result tells the caller that the window may be hidden behind the icon. If the icon is
// already shown, the answer depends on TrayIconAlways; otherwise it is whether the icon could be
// added. The button state is reset first, so a press left over from earlier cannot pair with a new
// release.
int CMainFrame::AddTrayIcon()
{
    trayButtonDown_ = 0;
    if (trayIconShown_)
        return TrayIconAlways != 0 ? 1 : 0;
    TrayNewMailFlag = 0;
    const QIcon icon = windowIcon().isNull() ? QApplication::windowIcon() : windowIcon();
    const QString tip = QString::fromUtf16(kTrayTip);
    const bool added = ::AddNotifyIcon(this, kFrameTrayIconId, &icon, &tip, WM_TRAY_ICON_NOTIFY);
    // Where the desktop has no tray nothing may hide behind an icon that is not there.
    trayIconShown_ = added ? 1 : 0;
    return trayIconShown_;
}

// With keepIconGone 0 the window is shown and activated, and the icon stays if TrayIconAlways is
// set. With a nonzero value the window is not shown here and the icon is removed whatever that
// setting says.
void CMainFrame::RestoreFromTray(int keepIconGone)
{
    // Read before the window is shown, since showing it changes isHidden().
    const bool wasHidden = hiddenToTrayFlag_ != 0 || isHidden();
    const bool keepIcon = TrayIconAlways != 0 && keepIconGone == 0;
    if (keepIconGone == 0) {
        // A minimised window has to be brought back to normal size; one that was merely hidden is
        // shown in the state it had.
        if (isMinimized() || !wasHidden)
            showNormal();
        else
            show();
        raise();
        activateWindow();
    }
    hiddenToTrayFlag_ = 0;
    if (TrayIconAlways == 0)
        TrayNewMailFlag = 0;
    if (!keepIcon && trayIconShown_) {
        ::RemoveTrayIcon(this, kFrameTrayIconId);
        trayIconShown_ = 0;
    }
}

// With a permanent icon the pop-up leaves the window as it is.
void CMainFrame::RestoreFromTrayForPopup()
{
    if (TrayIconAlways != 0)
        return;
    RestoreFromTray(0);
}

void CMainFrame::OnTrayNotify(quintptr iconId, qintptr mouseMessage)
{
    if (iconId != quintptr(kFrameTrayIconId))
        return;
    switch (unsigned(mouseMessage)) {
    case kTrayRightButtonDown: {
        const QPoint at = QCursor::pos();
        activateWindow();
        QMenu menu(this);
        FillTrayMenu(menu);
        // exec returns null when the menu is dismissed without a choice. The action's data holds
        // the command id, and posting it lets the menu go away before the command runs.
        if (QAction* chosen = menu.exec(at))
            platform::PostFrameMessage(WM_COMMAND, quintptr(chosen->data().toInt()), 0);
        break;
    }
    case kTrayLeftButtonDown:
        trayButtonDown_ = 1;
        break;
    case kTrayLeftButtonUp:
        // A release counts only after a press on the icon.
        if (trayButtonDown_ == 0)
            break;
        // Cleared before the password check, so a refused restore also needs a fresh press next
        // time.
        trayButtonDown_ = 0;
        if (CheckPasswordOnRestore(this))
            RestoreFromTray(0);
        break;
    default:
        break;
    }
}

void CMainFrame::FillTrayMenu(QMenu& menu)
{
    menu.setObjectName(u"tray-menu"_s);
    FillMenuFromTable(menu, TrayMenuTable());
}

// Returns true when the id was a tray command, even if the password check or an open composer
// stopped it. New message, receive and patrol map to the frame's own command, posted once the
// window is back; a plain restore leaves next at 0 and posts nothing.
bool CMainFrame::DispatchTrayCommand(int id)
{
    int next = 0;
    switch (id) {
    case ID_TRAY_NEW_MESSAGE:
        next = ID_NEW_MESSAGE_COMMAND;
        break;
    case ID_TRAY_RECEIVE:
        next = ID_RECEIVE_MAIL;
        break;
    case ID_PATROL_RECEIVE_TRAY:
        next = ID_PATROL_RECEIVE;
        break;
    case ID_TRAY_RESTORE:
        break;
    case ID_TRAY_EXIT:
        // If the composers do not close, the exit is dropped before any state has changed.
        if (!CloseAllComposers(1))
            return true;
        exitRequested_ = true;
        // Removes the icon without showing the window, and so without asking for the password.
        RestoreFromTray(1);
        platform::PostFrameMessage(WM_COMMAND, quintptr(ID_APP_EXIT), 0);
        return true;
    default:
        return false;
    }
    if (!CheckPasswordOnRestore(this))
        return true;
    RestoreFromTray(0);
    if (next != 0)
        platform::PostFrameMessage(WM_COMMAND, quintptr(next), 0);
    return true;
}

bool ReceiveServices::MainWindowInTray()
{
    const CMainFrame* frame = TheMainFrame();
    return frame && frame->HiddenToTrayFlag() != 0;
}

// True lets the system command go ahead, false refuses it. The password is asked only when a
// minimised window is to be restored or maximised.
bool CMainFrame::OnSysCommand(int command)
{
    // A restore from the window system is asked about once the window already shows.
    const bool minimized = isMinimized() || restoreAsking_;
    if (!minimized || (command != SC_MAXIMIZE && command != SC_RESTORE))
        return true;
    if (!CheckPasswordOnRestore(this))
        return false;
    // Without a permanent icon, 1 is passed: the icon goes and the showing is left to the system
    // command.
    if (trayIconShown_)
        RestoreFromTray(TrayIconAlways == 0 ? 1 : 0);
    return true;
}

// As changeEvent calls it, type 0 is restored, 1 minimised and 2 maximised.
void CMainFrame::OnSize(int type)
{
    if (type == 0 || type == 2) {
        // A window started minimised has its panes laid out again at its first restore or
        // maximise; the flag keeps this to one time.
        if (startShowCommand_ == int(kShowMinNoActive) && !panesRelaidAfterStart_) {
            panesRelaidAfterStart_ = true;
            InstalledMailCommandTargets().RelayoutMailPanes();
        }
        return;
    }
    if (type != 1 || TrayIconAtMinimized == 0)
        return;
    // A Windows key held while minimising keeps the window on the task bar.
    if (QGuiApplication::queryKeyboardModifiers() & Qt::MetaModifier)
        return;
    // The window is hidden only on a nonzero answer; otherwise it stays on the task bar, where the
    // user can still reach it.
    if (AddTrayIcon() != 0)
        hide();
}

QWidget* CMainFrame::GetActiveMessageView() const
{
    if (!IsMailWindowActive())
        return nullptr;
    return InstalledMailCommandTargets().ActiveReadingView();
}

// Turns Qt's state changes into OnSize calls and puts the password question before a restore made
// from the window system. Secondary frames are left out.
void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || secondary_ != 0)
        return;
    const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
    const bool wasMinimized = (before & Qt::WindowMinimized) != 0;
    if (!wasMinimized && isMinimized()) {
        OnSize(1);
        return;
    }
    // From here on only a change from minimised to not minimised matters.
    if (!wasMinimized || isMinimized())
        return;
    // The program's own restores (the tray, the pop-up, a second start) asked already; a
    // restore from the window system did not.
    if (event->spontaneous() && !restoreAsking_) {
        // Captured now because the queued call runs later. The content is hidden at once, so the
        // window shows nothing of the mail while the question is open.
        const int command = isMaximized() ? SC_MAXIMIZE : SC_RESTORE;
        centralWidget()->hide();
        restoreAsking_ = true;
        // The question runs after the window system's event, not inside it.
        QMetaObject::invokeMethod(
            this,
            [this, command] {
                // restoreAsking_ must still be set here. The window is no longer minimised, and
                // without the flag OnSysCommand would return true before asking.
                const bool passed = OnSysCommand(command);
                if (!passed) {
                    // Minimised again, its content hidden until a restore passes.
                    showMinimized();
                    restoreAsking_ = false;
                    return;
                }
                restoreAsking_ = false;
                centralWidget()->show();
                OnSize(command == SC_MAXIMIZE ? 2 : 0);
            },
            Qt::QueuedConnection);
        return;
    }
    // Reached by the program's own restores. An earlier refused question may have left the content
    // hidden, so it is shown again here.
    centralWidget()->show();
    OnSize(isMaximized() ? 2 : 0);
}
