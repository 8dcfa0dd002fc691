// The editor side of the main frame: the window list, the arrangement of the compositions,
// closing and saving them all, the new message, the jump window of quick-find results and the
// frequently used directories of the File menu.

#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "platform/beep.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "rules/search/quick_search.h"
#include "shell/frame_services.h"
#include "shell/frame_shutdown_services.h"
#include "shell/mail_command_targets.h"
#include "shell/main_frame.h"
#include "shell/tool_bar_texts.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include <algorithm>

namespace {

// The number of the first frequently used directory: after the recent files, at most 7 so that
// the four fit below 10 (the tenth shows as 0).
constexpr int kHighestFirstDirectoryNumber = 7;

// The MDI children laid one above the other (horizontal) or side by side, in window order.
void TileChildren(QMdiArea* area, bool horizontal)
{
    // Hidden and minimized children stay as they are and take no share of the space.
    QList<QMdiSubWindow*> children;
    for (QMdiSubWindow* child : area->subWindowList(QMdiArea::CreationOrder))
        if (child->isVisible() && !child->isMinimized())
            children << child;
    if (children.isEmpty())
        return;
    const QRect space = area->viewport()->rect();
    const int count = int(children.size());
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow* child = children[i];
        // A maximized child goes back to normal first, so that the cell set below applies to a
        // normal window.
        if (child->isMaximized())
            child->showNormal();
        QRect cell;
        if (horizontal) {
            // Top and bottom come from the same formula, so one strip ends exactly where the next
            // begins and the division leaves no gap. A height of 100 with three children gives
            // tops 0, 33 and 66 and heights 33, 33 and 34.
            const int top = space.height() * i / count;
            cell = QRect(0, top, space.width(), space.height() * (i + 1) / count - top);
        } else {
            const int left = space.width() * i / count;
            cell = QRect(left, 0, space.width() * (i + 1) / count - left, space.height());
        }
        child->setGeometry(cell);
    }
}

}  // namespace

// OnEditorWindowCommand asks this first. The arrangement commands are tested as a range, so any id
// placed between ID_ARRANGE_ICONS and ID_TILE_VERTICAL counts as handled, even if the switch there
// has no case for it.
bool CMainFrame::IsEditorWindowCommand(int id)
{
    return (id >= ID_WINDOW_LIST_FIRST && id <= ID_WINDOW_LIST_LAST)
           || (id >= ID_ARRANGE_ICONS && id <= ID_TILE_VERTICAL) || id == ID_CLOSE_ALL_FILES || id == ID_SAVE_ALL_FILES
           || id == ID_TOGGLE_COMMAND_MODE || id == ID_TOGGLE_PAD_HALF_SPACE;
}

// The result tells whether the command is enabled. The check mark is written for the two toggles
// alone, so the caller's value stays for the other commands, and checked may be null.
bool CMainFrame::OnUpdateEditorWindowCommand(int id, bool* checked) const
{
    if (id == ID_TOGGLE_COMMAND_MODE || id == ID_TOGGLE_PAD_HALF_SPACE) {
        const bool padding = id == ID_TOGGLE_PAD_HALF_SPACE;
        if (checked)
            *checked = (padding ? PadHalfSpace : Command33075Mode) != 0;
        // Padding only acts while lines are wrapped.
        return !padding || DoAutoWrapping != 0;
    }
    // The id's distance from the first one is the composition's position: with three compositions
    // open, the first three ids are enabled.
    if (id >= ID_WINDOW_LIST_FIRST && id <= ID_WINDOW_LIST_LAST)
        return id - ID_WINDOW_LIST_FIRST < CountCompositions();
    // The same EnEditFrame test guards the arrangement in OnEditorWindowCommand; the two must
    // change together.
    if (id >= ID_ARRANGE_ICONS && id <= ID_TILE_VERTICAL)
        return EnEditFrame == 0;
    if (id == ID_SAVE_ALL_FILES)
        return ViewMode == 0 && CountCompositions() > 0;
    // Closing all is enabled even with nothing open; an id that is none of the editor window
    // commands ends here as disabled.
    return id == ID_CLOSE_ALL_FILES;
}

bool CMainFrame::OnEditorWindowCommand(int id)
{
    if (!IsEditorWindowCommand(id))
        return false;
    FrameCompositionServices& compositions = InstalledFrameCompositionServices();
    // The result is true even when the position names no composition: the command was handled, and
    // ActivateComposition has already beeped.
    if (id >= ID_WINDOW_LIST_FIRST && id <= ID_WINDOW_LIST_LAST) {
        ActivateComposition(id - ID_WINDOW_LIST_FIRST);
        return true;
    }
    QMdiArea* area = MdiArea();
    switch (id) {
    case ID_ARRANGE_ICONS:
    case ID_CASCADE:
        if (area && EnEditFrame == 0)
            area->cascadeSubWindows();
        break;
    case ID_TILE_HORIZONTAL:
    case ID_TILE_VERTICAL:
        if (area && EnEditFrame == 0)
            TileChildren(area, id == ID_TILE_HORIZONTAL);
        break;
    case ID_CLOSE_ALL_FILES:
        RecordFrameCommand(id);
        // A cancelled save prompt ends the walk: that composition and the later ones stay.
        CloseAllComposers(1);
        break;
    // This toggle is recorded as an editor command, unlike its neighbours, which go through
    // RecordFrameCommand. The repaint must follow the flip so that the compositions are drawn with
    // the new mode.
    case ID_TOGGLE_COMMAND_MODE:
        COperationManeger::RecordOperation(kRecordEditorCommand, id);
        Command33075Mode = Command33075Mode == 0 ? 1 : 0;
        compositions.RepaintAllCompositions();
        break;
    case ID_TOGGLE_PAD_HALF_SPACE:
        RecordFrameCommand(id);
        PadHalfSpace = PadHalfSpace == 0 ? 1 : 0;
        break;
    case ID_SAVE_ALL_FILES:
        RecordFrameCommand(id);
        // The ViewMode test of the update is repeated here for a command that arrives without it.
        // It comes first, so nothing is saved in that mode; a save that reports failure gives the
        // same beep.
        if (ViewMode != 0 || !compositions.SaveAllCompositions())
            platform::RefusalBeep();
        break;
    default:
        break;
    }
    return true;
}

// The cap keeps the count within the positions ActivateComposition accepts, so compositions past
// the limit are never offered in the list.
int CMainFrame::CountCompositions() const
{
    return std::min(InstalledFrameCompositionServices().CompositionCount(), kMaxListedCompositions);
}

// Positions count from 0. Those outside the list's limit are refused here; for the rest the
// composition service decides, and its refusal gives the beep.
void CMainFrame::ActivateComposition(int n)
{
    if (n < 0 || n >= kMaxListedCompositions || !InstalledFrameCompositionServices().ActivateComposition(n))
        platform::RefusalBeep();
}

// The mail window's frame is returned only while it is the active child; a null result therefore
// does not mean that the window is missing.
QMdiSubWindow* CMainFrame::GetActiveMailWindowFrame() const
{
    QMdiSubWindow* mail = InstalledMailCommandTargets().MailWindowFrame();
    return mail && mdiArea_ && mdiArea_->activeSubWindow() == mail ? mail : nullptr;
}

QWidget* CMainFrame::GetActiveComposerViewAndFlag(int* flag) const
{
    if (flag)
        *flag = 0;
    return GetActiveComposerView();
}

// The active composition's view comes first. Without a composition, or when it has no view, the
// mail window's message view is used, and null is returned if that is missing too.
QWidget* CMainFrame::GetActiveEditEngine() const
{
    MailCommandTargets& targets = InstalledMailCommandTargets();
    // The composition in front may be an edit frame of its own, outside the MDI area.
    CTesmoDoc* composition = targets.ActiveComposerDocument();
    QWidget* view = composition ? targets.ComposerViewOf(composition) : nullptr;
    if (!view)
        view = targets.MailMessageView();
    return view ? targets.ComposerEditView(view) : nullptr;
}

void CMainFrame::FocusActiveComposition()
{
    if (QWidget* view = GetActiveComposerView())
        view->setFocus(Qt::OtherFocusReason);
}

void CMainFrame::NewMessage(int fromDrop)
{
    InstalledFrameCompositionServices().NewMessage(fromDrop != 0);
}

void CMainFrame::ShowFileAtLine(const QString& path, qint64 line)
{
    if (!InstalledFrameCompositionServices().ShowFileAtLine(path, line))
        platform::RefusalBeep();
}

QString CMainFrame::ResolveQuickFindPath(const QString& pathPart)
{
    // The leading :: picks the free function; without it the name would find this member and call
    // itself without end.
    return ::ResolveQuickFindPath(pathPart);
}

// The menu's own items are reused: they are found by their command ids, filled from the front with
// the set directories, and the rest hidden.
void CMainFrame::RebuildDirectoryMenu(QMenu* filePopup)
{
    if (!filePopup)
        return;
    QList<QAction*> items;
    for (QAction* action : filePopup->actions()) {
        // An action without data gives 0 here and so is passed over, as long as the directory
        // commands start above 0.
        const int id = action->data().toInt();
        if (id >= FrequentFolderFirstCommand && id <= FrequentFolderLastCommand)
            items << action;
    }
    // The n-th set directory must land on the n-th command, whatever order the items have in the
    // menu.
    std::sort(items.begin(), items.end(),
              [](const QAction* a, const QAction* b) { return a->data().toInt() < b->data().toInt(); });
    if (items.isEmpty())
        return;
    // The set directories take the items in order (their commands name the n-th set one).
    int number = std::min(RecentFileListCount + 1, kHighestFirstDirectoryNumber);
    // With three recent files the numbers start at 4; with nine, the limit makes them start at 7
    // instead of 10.
    qsizetype used = 0;
    for (const QString& folder : FrequentlyUsedDirectory) {
        // An empty entry uses up neither an item nor a number, so the visible items are numbered
        // without gaps. Directories beyond the available items are left out.
        if (folder.isEmpty() || used >= items.size())
            continue;
        items[used]->setText(MakeNumberMenuText(folder, number++));
        items[used]->setVisible(true);
        ++used;
    }
    // With no directory set, the first item shows the placeholder text; counting it as used keeps
    // the loop below from hiding it again.
    if (used == 0) {
        items[0]->setText(StringTableText(FrequentDirectoryPlaceholderStringId));
        items[0]->setVisible(true);
        used = 1;
    }
    // Spare items are hidden, not removed, because the next rebuild looks for them by command and
    // may need them again.
    for (qsizetype i = used; i < items.size(); ++i)
        items[i]->setVisible(false);
}
