// The switch of bars and panes between the mail window and a composition, the end of print
// preview, and the frame's walks over the compositions.

#include "shell/main_frame.h"

#include "extensions/menu_tool_manager.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "shell/frame_services.h"
#include "shell/ext_bar.h"
#include "shell/tab_bar.h"
#include "shell/tesmo_status_bar.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QToolButton>

namespace {

// The update hint that makes a composition repaint.
constexpr int kRepaintHint = 33;

// A null bar is skipped, so callers can pass a bar without checking that it exists.
void ShowBar(QToolBar* bar, bool shown)
{
    if (bar)
        bar->setVisible(shown);
}

// Answers false when no frame services are installed.
bool MacroPlaying()
{
    FrameServices* services = InstalledFrameServices();
    return services && services->MacroPlaying();
}

}  // namespace

// Tells whether showing the bar would show anything. A tab bar, or an extension bar that has its
// control, is judged by that control's count alone; other bars by a walk over their visible
// actions, ending at the first that counts. bar must not be null, since the walk dereferences it.
bool CMainFrame::HasContent(const QToolBar* bar)
{
    if (const auto* tabs = dynamic_cast<const CTabBar*>(bar))
        return tabs->Control()->count() > 0;
    if (const auto* ext = dynamic_cast<const CExtBar*>(bar); ext && ext->Control())
        return ext->Control()->count() > 0;
    for (QAction* action : bar->actions()) {
        if (!action->isVisible())
            continue;
        // An embedded widget that is no tool button counts as content, unless its object name is
        // the number of the tab bar filler or of a separator: those only take up room.
        if (QWidget* control = bar->widgetForAction(action); control && !qobject_cast<QToolButton*>(control)) {
            const QString id = control->objectName();
            if (id != QString::number(ID_TAB_BAR_FILLER) && id != QString::number(kSeparatorButton))
                return true;
            continue;
        }
        // A blank button, with neither text nor icon, does not count, so a bar holding only such
        // buttons is empty.
        if (!action->isSeparator() && (!action->text().isEmpty() || !action->icon().isNull()))
            return true;
    }
    return false;
}

// An empty bar is hidden even when shown is true. The null test must stand before HasContent,
// which dereferences the bar.
void CMainFrame::ShowFilledBar(QToolBar* bar, bool shown)
{
    ShowBar(bar, shown && bar && HasContent(bar));
}

// Nonzero composer means a composition became active, zero the mail window. With EnEditFrame set,
// a composition changes only the flag and leaves this frame's bars and panes alone.
void CMainFrame::OnViewActivated(int composer)
{
    const bool mailerExtBar = DisplayExtBar && DisplayMailerExtBar;
    if (composer) {
        // UpdateTabBarAlign reads this flag: while it is 0, a docked tab bar keeps its last
        // alignment.
        MailWindowActiveFlag = 0;
        if (!EnEditFrame) {
            ShowBar(editBar_, ToolBarShown != 0);
            ShowBar(mailBar_, false);
            ShowFilledBar(extBar_, DisplayExtBar != 0);
            SetReadOnlyPaneText(ViewMode);
            SetPaneTextById(MacroPaneId, QString());
            ShowBar(onlineModeBar_, false);
            SetPaneTextById(OverwritePaneId, StringTableText(OverwritePaneId));
            // The count is not refreshed while a macro plays.
            if (DispCurCharCount && !MacroPlaying()) {
                if (QWidget* view = GetActiveComposerView())
                    InstalledCompositionServices().RefreshCharCount(view);
            }
        }
    } else {
        MailWindowActiveFlag = 1;
        if (EnEditFrame) {
            ShowFilledBar(extBar_, mailerExtBar);
        } else {
            ShowBar(mailBar_, true);
            ShowBar(editBar_, false);
            ShowFilledBar(extBar_, mailerExtBar);
            SetPaneTextById(ReadOnlyPaneId, QString());
            SetPaneTextById(MacroPaneId, QString());
            // IMAP4 online mode: the bar shows once it has buttons.
            ShowFilledBar(onlineModeBar_, EnImap4Online != 0);
            SetPaneTextById(OverwritePaneId, QString());
        }
    }
    // The layout follows the bars shown.
}

// Only the end of preview (zero) does anything here: the bars are set again from the display
// settings and from whether a composition is the current child.
void CMainFrame::OnSetPreviewMode(int preview)
{
    if (preview)
        return;
    QWidget* view = GetActiveComposerView();
    const bool composition = GetActiveComposerFrame() != nullptr;
    if (composition)
        InstalledCompositionServices().RestoreEditMode(view);
    ShowFilledBar(tabBar_, DisplayTabBar != 0);
    if (!EnEditFrame)
        ShowBar(editBar_, composition && ToolBarShown);
    ShowFilledBar(extBar_, composition && DisplayExtBar);
    if (statusBar_)
        statusBar_->setVisible(DisplayStatusBar != 0);
}

// Null when there is no current child or when it is some other kind of window.
QMdiSubWindow* CMainFrame::GetActiveComposerFrame() const
{
    // The current child, also while the frame itself is not the active window.
    QMdiSubWindow* child = mdiArea_->currentSubWindow();
    return child && InstalledCompositionServices().IsCompositionFrame(child) ? child : nullptr;
}

QWidget* CMainFrame::GetActiveComposerView() const
{
    QMdiSubWindow* child = GetActiveComposerFrame();
    return child ? InstalledCompositionServices().ActiveViewOf(child) : nullptr;
}

// A null view is answered false without asking the composition services.
bool CMainFrame::IsComposerView(const QWidget* view) const
{
    return view && InstalledCompositionServices().IsComposerView(view);
}

void CMainFrame::RepaintAllCompositions()
{
    InstalledCompositionServices().UpdateAllCompositions(kRepaintHint);
}

void CMainFrame::RelayoutOtherViewsA(QWidget* except)
{
    InstalledCompositionServices().RelayoutViews(ViewRelayout::A, except, true);
}

void CMainFrame::RelayoutOtherViewsB(QWidget* except)
{
    InstalledCompositionServices().RelayoutViews(ViewRelayout::B, except, true);
}

void CMainFrame::RelayoutOtherViewsC(QWidget* except)
{
    InstalledCompositionServices().RelayoutViews(ViewRelayout::C, except, false);
}
