/*
 * Arranges the main window or the mail window beside the composition windows, splitting the space
 * by the user's height or width percentage. When compositions use frames of their own, the main
 * frame and those frames share the screen's work area. Otherwise the mail window and the
 * composition windows share the MDI area.
 */
#include "app/window_arrangement.h"

#include "app/child_frame_window.h"
#include "app/composition_template.h"
#include "app/tesmo_app.h"
#include "editor/compose/edit_frame_window.h"
#include "editor/view/tesmo_mcw_window.h"
#include "foundation/mailer_settings.h"
#include "foundation/window_placement.h"
#include "shell/frame_services.h"
#include "shell/main_frame.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QScreen>

namespace {

// The main window in its share of the desktop's work area (first: the top or left share, else the
// rest), the composer frames in the other part.
void ArrangeWithComposerFrames(CMainFrame& frame, const CompositionTemplate& compositions, bool vertical, bool first)
{
    const QScreen* screen = frame.screen() ? frame.screen() : QGuiApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect();
    // With no usable work area the function returns before any window is moved or restored.
    if (work.isEmpty())
        return;
    const int percent = vertical ? MailerUpHeightPercent : MailerLeftWidthPercent;
    // A maximized or minimized frame must return to its normal state first, so that the geometry
    // set next applies to it.
    frame.showNormal();
    frame.setGeometry(ArrangementPart(work, vertical, percent, first));
    for (const CTesmoDoc* doc : compositions.Documents()) {
        if (CEditFrame* composer = compositions.FrameOf(*doc)) {
            if (vertical)
                PlaceWindowInRowPart(composer, !first, work);
            else
                PlaceWindowInColumnPart(composer, !first, work);
        }
    }
}

// The flag is inverted on the way down: mainBelow false arrives as first true, so the main window
// gets the top part and the composers, placed with !first, the lower one.
void ArrangeWithComposers(bool vertical, bool mainSecond)
{
    const CompositionTemplate* compositions = TheCompositionTemplate();
    CMainFrame* frame = TheMainFrame();
    if (compositions && frame)
        ArrangeWithComposerFrames(*frame, *compositions, vertical, !mainSecond);
}

}  // namespace

void ArrangeWithComposersVertically(bool mainBelow)
{
    ArrangeWithComposers(true, mainBelow);
}

void ArrangeWithComposersHorizontally(bool mainRight)
{
    ArrangeWithComposers(false, mainRight);
}

void TileMailWindowWithComposers(CTesmoApp& app, bool vertical)
{
    // Recorded before the checks below, so the command counts even when there is no mail window to
    // arrange.
    RecordFrameCommand(vertical ? kTileAboveComposersCommand : kTileLeftOfComposersCommand);
    CChildFrame* mail = app.mailWindow;
    CMainFrame* frame = app.mainFrame.get();
    const CompositionTemplate* compositions = TheCompositionTemplate();
    if (!mail || !mail->View() || !frame)
        return;
    if (compositions && compositions->UsesEditFrames()) {
        if (vertical)
            ArrangeWithComposersVertically(false);
        else
            ArrangeWithComposersHorizontally(false);
        return;
    }
    if (vertical)
        mail->PlaceInUpperPart(true);
    else
        mail->PlaceInLeftPart(true);
    const QMdiArea* area = mail->mdiArea();
    if (!compositions || !area)
        return;
    // Child windows are positioned in the viewport's own coordinates, so this rectangle replaces
    // the screen's work area here.
    const QRect client = area->viewport()->rect();
    const int percent = vertical ? MailerUpHeightPercent : MailerLeftWidthPercent;
    for (const CTesmoDoc* doc : compositions->Documents()) {
        if (CTesmoMCW* window = compositions->WindowOf(*doc)) {
            window->showNormal();
            // Each composition window gets this same remaining part, so several of them lie on top
            // of one another.
            window->setGeometry(ArrangementPart(client, vertical, percent, false));
        }
    }
}
