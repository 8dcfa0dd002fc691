// The switch of bars and panes between the mail window and a composition, the end of print
// preview, and the frame's walks over the compositions.

#include "shell/main_frame.h"

#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "shell/frame_services.h"
#include "shell/tesmo_status_bar.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>

namespace {

// The update hint that makes a composition repaint.
constexpr int kRepaintHint = 33;

void ShowBar(QToolBar* bar, bool shown)
{
    if (bar)
        bar->setVisible(shown);
}

bool MacroPlaying()
{
    FrameServices* services = InstalledFrameServices();
    return services && services->MacroPlaying();
}

}  // namespace

void CMainFrame::OnViewActivated(int composer)
{
    const bool mailerExtBar = DisplayExtBar && DisplayMailerExtBar;
    if (composer) {
        MailWindowActiveFlag = 0;
        if (!EnEditFrame) {
            ShowBar(editBar_, ToolBarShown != 0);
            ShowBar(mailBar_, false);
            ShowBar(extBar_, DisplayExtBar != 0);
            SetReadOnlyPaneText(ViewMode);
            SetPaneTextById(MacroPaneId, QString());
            ShowBar(onlineModeBar_, false);
            SetPaneTextById(OverwritePaneId, StringTableText(OverwritePaneId));
            if (DispCurCharCount && !MacroPlaying()) {
                if (QWidget* view = GetActiveComposerView())
                    InstalledCompositionServices().RefreshCharCount(view);
            }
        }
    } else {
        MailWindowActiveFlag = 1;
        if (EnEditFrame) {
            ShowBar(extBar_, mailerExtBar);
        } else {
            ShowBar(mailBar_, true);
            ShowBar(editBar_, false);
            ShowBar(extBar_, mailerExtBar);
            SetPaneTextById(ReadOnlyPaneId, QString());
            SetPaneTextById(MacroPaneId, QString());
            ShowBar(onlineModeBar_, InstalledFrameBars().ImapOnlineMode());
            SetPaneTextById(OverwritePaneId, QString());
        }
    }
    // The layout follows the bars shown.
}

void CMainFrame::OnSetPreviewMode(int preview)
{
    if (preview)
        return;
    QWidget* view = GetActiveComposerView();
    const bool composition = GetActiveComposerFrame() != nullptr;
    if (composition)
        InstalledCompositionServices().RestoreEditMode(view);
    ShowBar(tabBar_, DisplayTabBar != 0);
    if (!EnEditFrame)
        ShowBar(editBar_, composition && ToolBarShown);
    ShowBar(extBar_, composition && DisplayExtBar);
    if (statusBar_)
        statusBar_->setVisible(DisplayStatusBar != 0);
}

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
