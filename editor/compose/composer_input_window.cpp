/*
 * Answers what the editing window asks of its surroundings by passing each request on: to the
 * header bar, to the frame, or back to the window itself. The header bar is looked up from doc_ at
 * each call, and when there is none the focus request does nothing. Reading on with Space is the
 * one request decided here, between the main window's command and a local scroll.
 */
#include "editor/compose/composer_input_window.h"

#include "editor/compose/header_bar_window.h"
#include "editor/document/tesmo_doc.h"
#include "foundation/desktop_opening.h"
#include "foundation/mailer_settings.h"
#include "platform/beep.h"
#include "shell/frame_services.h"
#include "shell/ime_helpers.h"
#include "shell/mail_space_key.h"
#include "transport/worker_threads.h"

void ComposerInputNeighbours::FocusSubjectField(CTesmoEV&)
{
    if (CHeaderBar* bar = HeaderBarOf(doc_))
        bar->FocusSubjectField();
}

void ComposerInputNeighbours::ReadingPageScroll(CTesmoEV& window, bool shift, bool control)
{
    // The mail window's message reads on through the frame's command, which pages this view and
    // then goes on through the list; a file opened for reading pages by itself.
    const bool mailWindowMessage = window.Host() && window.Host()->IsMainMessageView();
    if (mailWindowMessage) {
        // While a list operation runs, Space is refused with a beep and the message does not
        // scroll either.
        if (ListOperationFlag != 0) {
            platform::RefusalBeep();
            return;
        }
        // A plain file, or a command that could not be posted, falls through to the local scroll
        // below.
        if (!doc_.IsPlainFileDocument() && PostMailWindowSpaceCommand(shift, control))
            return;
    }
    // The local scroll has no Ctrl form: Shift+Space goes back, Space goes on, and Ctrl+Space
    // leaves the text where it is.
    if (!control)
        window.ScrollForReading(shift ? ScrollLineUp : ScrollLineDown, OverLappedLineCount, true);
}

void ComposerInputNeighbours::ContextMenuAtCaret(CTesmoEV& window)
{
    window.ShowContextMenuAtCaret();
}

EditorLink ComposerInputNeighbours::LinkAt(const CTesmoEV& window, std::uint32_t offset) const
{
    return window.LinkAtOffset(offset);
}

void ComposerInputNeighbours::LinkClick(CTesmoEV& window, const TextCell& cell)
{
    window.OnLinkClick({}, cell);
}

void ComposerInputNeighbours::SetStatusText(const QString& text)
{
    ShowStatusText(text, -1);
}

void ComposerInputNeighbours::FocusTreePane(CTesmoEV&)
{
    if (CHeaderBar* bar = HeaderBarOf(doc_))
        bar->FocusTreePane();
}

void ComposerInputNeighbours::RecordOperation(int operation, int flags)
{
    // Without installed frame services the operation goes unrecorded.
    if (FrameServices* services = InstalledFrameServices())
        services->RecordOperation(operation, flags);
}

void ComposerInputNeighbours::SetImeCompositionFont(CTesmoEV& window, const QFont& font)
{
    ::SetImeCompositionFont(&window, &font);
}

void ComposerInputNeighbours::SetImeConversionWindowPos(CTesmoEV& window, QPoint caret)
{
    ::SetImeConversionWindowPos(&window, caret.x(), caret.y());
}
