/*
 * Keeps one document as a viewer of part of a file and remembers, in jumpWindow, which file and
 * which first line it holds. A jump that lands in the loaded stretch reuses that document; any
 * other reads a new stretch, closes the old document and fills a fresh one. File lines are counted
 * from 0, and the editor is given the line minus firstLine.
 */
#include "app/quick_find_jump.h"

#include "app/composition_template.h"
#include "editor/document/tesmo_doc.h"
#include "editor/view/message_view_parts_window.h"
#include "editor/view/tesmo_ev_window.h"
#include "foundation/file_lists.h"
#include "foundation/mailer_settings.h"
#include "views/message/tesmo_view.h"
#include "views/message/update_hints.h"

#include <QFileInfo>

namespace {

// Lines kept before the jumped-to one, and the accepted range of MbxGettedLineCount.
constexpr qint64 kLinesBeforeJump = 200;
constexpr int kDefaultLoadedLines = 10000;
constexpr int kFewestLoadedLines = 2000;
constexpr int kMostLoadedLines = 80000;

struct JumpWindow {
    CTesmoDoc* doc = nullptr;
    QString path;
    qint64 firstLine = 0;
};
JumpWindow jumpWindow;

// A value outside 2000 to 80000 is not clamped to the nearer end: both 1999 and 80001 give 10000.
int LoadedLineCount()
{
    return MbxGettedLineCount < kFewestLoadedLines || MbxGettedLineCount > kMostLoadedLines ? kDefaultLoadedLines
                                                                                            : MbxGettedLineCount;
}

bool JumpWindowOpen(const CompositionTemplate& compositions)
{
    // The document may have been closed by the user since, leaving the pointer stale, so it is
    // used only after the template confirms it still owns it.
    return jumpWindow.doc && compositions.Owns(*jumpWindow.doc);
}

CTesmoEV* EditorOf(const CompositionTemplate& compositions, const CTesmoDoc& doc)
{
    const CTesmoView* view = compositions.ViewOf(doc);
    const auto* editor = view ? dynamic_cast<const EditorForView*>(view->Editor()) : nullptr;
    return editor ? editor->Window() : nullptr;
}

// The caret to the line of the window's text, the line selected.
void SelectLine(const CompositionTemplate& compositions, CTesmoDoc& doc, qint64 lineInWindow)
{
    CTesmoEV* editor = EditorOf(compositions, doc);
    if (!editor || !editor->JumpToLine(int(lineInWindow)))
        return;
    const std::int32_t row = editor->RowOfLineNumber(int(lineInWindow));
    if (row >= 0)
        editor->SelectRows(std::uint32_t(row), std::uint32_t(row), true);
}

void ForgetJumpWindow(CompositionTemplate& compositions)
{
    if (JumpWindowOpen(compositions))
        jumpWindow.doc->OnCloseDocument();
    jumpWindow = JumpWindow();
}

}  // namespace

bool ShowFileAtLineInJumpWindow(CompositionTemplate& compositions, const QString& path, qint64 line)
{
    if (line < 0)
        line = 0;
    const qint64 loaded = LoadedLineCount();
    if (JumpWindowOpen(compositions) && path.compare(jumpWindow.path, Qt::CaseInsensitive) == 0
        && line >= jumpWindow.firstLine && line < jumpWindow.firstLine + loaded) {
        compositions.Activate(*jumpWindow.doc);
        SelectLine(compositions, *jumpWindow.doc, line - jumpWindow.firstLine);
        return true;
    }
    const qint64 first = line <= kLinesBeforeJump ? 0 : line - kLinesBeforeJump;
    // Only regular files: a result line is text any view may show, and a device never ends.
    const std::optional<QString> lines = ReadFileLineRange(path, first, loaded + kLinesBeforeJump);
    // The window is made again for each load: its text is the file's lines and nothing else.
    ForgetJumpWindow(compositions);
    if (!lines)
        return false;
    CTesmoDoc* doc = compositions.OpenDocument({});
    if (!doc)
        return false;
    doc->SetPlainFileMark(true);
    const QString& text = *lines;
    if (!text.isEmpty()) {
        // The hint passes only the text's address, so the length must be set first; the buffer
        // stays valid because lines lives until the return.
        doc->SetPendingInsertCount(std::uint32_t(text.size()));
        doc->UpdateAllViews(UpdateHintFillPending, reinterpret_cast<quintptr>(text.utf16()));
    }
    doc->UpdateAllViews(UpdateHintRelayout);
    doc->SetTitle(QFileInfo(path).fileName());
    doc->SetModifiedFlag(false);
    // Recorded only once the document is filled, so no failed load leaves a remembered window.
    jumpWindow = {doc, path, first};
    compositions.Activate(*doc);
    SelectLine(compositions, *doc, line - first);
    return true;
}

qint64 JumpWindowFirstLine(const CompositionTemplate& compositions)
{
    return JumpWindowOpen(compositions) ? jumpWindow.firstLine : -1;
}
