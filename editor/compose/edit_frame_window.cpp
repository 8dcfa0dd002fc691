/*
 * Runs a document's own top-level window: builds its status bar, panes and tool bar, routes
 * commands and keys, takes dropped files and keeps the window's place in the settings. OnCreate
 * puts the parts together and sets m_created last, and until then no size or position is stored.
 * Commands try the header bar or the active view before the main window. Closing is only asked for
 * here: the close event is refused and the document is told to close afterwards. The destructor
 * takes the panes down while the members they use still exist.
 */
#include "editor/compose/edit_frame_window.h"
#include "editor/compose/header_bar_rules.h"

#include "editor/document/tesmo_doc.h"
#include "editor/view/composition_frame_neighbours.h"
#include "editor/view/message_view_parts_window.h"
#include "editor/view/tesmo_mcw_window.h"
#include "editor/view/tesmo_tree_window.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "foundation/window_helpers_widgets.h"
#include "foundation/window_placement.h"
#include "platform/beep.h"
#include "platform/seam.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "shell/main_frame.h"
#include "shell/tesmo_status_bar.h"
#include "views/message/attachment_panes.h"
#include "views/message/attachment_row_sizes.h"
#include "views/message/tesmo_view.h"
#include "web/weber_splitter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QToolBar>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

// The defaults stand in their seams from the start, so the getters and the key handling need no
// null check.
EditFrameNeighbours defaultEditFrameNeighbours;
platform::Seam<EditFrameNeighbours> editFrameNeighboursSeam{"EditFrameNeighbours", &defaultEditFrameNeighbours};
EditFrameKeyTranslation noKeyTranslation;
platform::Seam<EditFrameKeyTranslation> editFrameKeyTranslationSeam{"EditFrameKeyTranslation", &noKeyTranslation};

// The status bar's panes, in order: the message pane first.
constexpr std::array<int, 8> kEditFramePanes{
    0, LinePaneId, ColumnPaneId, ThirdPositionPaneId, OverwritePaneId, ReadOnlyPaneId, MacroPaneId, CountdownPaneId};
constexpr int kFindBoxWidth = 160;
constexpr int kFindDropDownHeight = 320;
constexpr int kFindHistoryEntries = 20;
constexpr int kFindHistoryChars = 80;
// Show commands of a stored placement.
constexpr quint32 kShowMaximized = 3;
constexpr quint32 kShowNormal = 1;

// The split of length at percent (at most kMostSplitPercent), as the main window's share.
int SplitAt(int length, int percent)
{
    // A percentage out of range is pulled in before the share is taken: -5 counts as 0, and
    // anything above kMostSplitPercent as kMostSplitPercent.
    return ArrangementShare(length, std::clamp(percent, 0, kMostSplitPercent));
}

}  // namespace

EditFrameNeighbours* SetEditFrameNeighbours(EditFrameNeighbours* neighbours)
{
    return editFrameNeighboursSeam.Set(neighbours);
}

EditFrameNeighbours& TheEditFrameNeighbours()
{
    return *editFrameNeighboursSeam.Get();
}

EditFrameKeyTranslation* SetEditFrameKeyTranslation(EditFrameKeyTranslation* translation)
{
    return editFrameKeyTranslationSeam.Set(translation);
}

QStringList DroppedLocalFiles(const QList<QUrl>& urls)
{
    QStringList paths;
    for (const QUrl& url : urls) {
        // The limit counts accepted paths only; skipped URLs do not use it up. The order of the
        // drop is kept.
        if (paths.size() == kMostDroppedFiles)
            break;
        // A path is taken whole: a cut one would name another file.
        if (!url.isLocalFile() || !url.host().isEmpty())
            continue;
        const QString path = url.toLocalFile();
        // Folders and files that do not exist are left out.
        if (!path.isEmpty() && QFileInfo(path).isFile())
            paths << path;
    }
    return paths;
}

void PlaceWindowInRowPart(QWidget* window, bool first, const QRect& rect)
{
    if (!window)
        return;
    // Back to the normal state first, since a maximised window would not keep the geometry set
    // below.
    window->showNormal();
    // Both parts work from the same split, so they meet without gap or overlap: at a height of 900
    // and a split of 300, the first takes 0 to 300 and the second starts at 300 with the remaining
    // 600.
    const int split = SplitAt(rect.height(), MailerUpHeightPercent);
    window->setGeometry(first ? QRect(rect.left(), rect.top(), rect.width(), split)
                              : QRect(rect.left(), rect.top() + split, rect.width(), rect.height() - split));
}

void PlaceWindowInColumnPart(QWidget* window, bool first, const QRect& rect)
{
    if (!window)
        return;
    window->showNormal();
    const int split = SplitAt(rect.width(), MailerLeftWidthPercent);
    window->setGeometry(first ? QRect(rect.left(), rect.top(), split, rect.height())
                              : QRect(rect.left() + split, rect.top(), rect.width() - split, rect.height()));
}

// ---- creation and destruction

CEditFrame::CEditFrame(CTesmoDoc& doc, QWidget* parent) : QMainWindow(parent), m_doc(doc), m_panes(doc)
{
    // A close must not delete the frame, because closeEvent leaves the closing to the document.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setObjectName(u"edit-frame"_s);
}

CEditFrame::~CEditFrame()
{
    // The filter sits on the whole application, so it goes first: no key may reach a frame that is
    // half taken down.
    qApp->removeEventFilter(this);
    // Keeps the tree's width, which has to happen while the panes still exist; it does nothing if
    // DestroyWindow has already run.
    DestroyWindow();
    m_panes.LeaveDocument();
    // The panes go before the neighbours and the document interface they use.
    if (QWidget* client = centralWidget()) {
        // Taking the central widget out hands it to this function to delete. Left to the base
        // class, it would be deleted only after m_panes and the other members were gone.
        takeCentralWidget();
        delete client;
    }
}

// Sets the stored size only, and only when windows do not share one place; otherwise
// ApplyStoredPlacement sets position and size together. Text that does not parse leaves the
// default size.
void CEditFrame::PreCreateWindow()
{
    if (EnSamePos != 0)
        return;
    WindowPlacement placement;
    if (ParseWindowPlacement(placement, EditorWindowPos))
        resize(std::max(1, placement.right - placement.left), std::max(1, placement.bottom - placement.top));
}

bool CEditFrame::OnCreate()
{
    CreateStatusBar();
    if (!OnCreateClient())
        return false;
    ApplyStoredPlacement();
    CreateToolBar();
    TheEditFrameNeighbours().FillMenuBar(*this, menuBar());
    setAcceptDrops(true);
    // The keys of every window of the frame pass the key translation first.
    qApp->installEventFilter(this);
    setWindowTitle(m_doc.Title());
    // Set last, so that the geometry applied above is not written back as if the user had moved
    // the window.
    m_created = 1;
    return true;
}

void CEditFrame::CreateStatusBar()
{
    m_statusBar = new CTesmoStatusBar(this);
    m_statusBar->setObjectName(QString::number(kEditFrameStatusBarId));
    m_statusBar->SetIndicators(kEditFramePanes);
    setStatusBar(m_statusBar);
    // A negative index means the bar has no such pane, and then there is no text to blank.
    if (const int index = m_statusBar->CommandToIndex(ReadOnlyPaneId); index >= 0)
        m_statusBar->SetPaneText(index, QString());
    if (const int index = m_statusBar->CommandToIndex(MacroPaneId); index >= 0)
        m_statusBar->SetPaneText(index, QString());
    m_statusBar->setVisible(DisplayStatusBar != 0);
}

bool CEditFrame::OnCreateClient()
{
    CWeberSplitterWnd* splitters = m_panes.MakeSplitters();
    if (!splitters)
        return false;
    // The splitters become the central widget before the panes are made, so a failure in MakePanes
    // still leaves them to the frame to delete.
    setCentralWidget(splitters);
    return m_panes.MakePanes();
}

Qt::ToolBarArea CEditFrame::ToolBarSide() const
{
    // The same numbers are written back by closeEvent; any value other than 1, 2 or 3 means the
    // top.
    switch (EditBarAlign) {
    case 1:
        return Qt::LeftToolBarArea;
    case 2:
        return Qt::BottomToolBarArea;
    case 3:
        return Qt::RightToolBarArea;
    default:
        return Qt::TopToolBarArea;
    }
}

void CEditFrame::CreateToolBar()
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QString::number(kEditFrameToolBarId));
    m_toolBar->setAllowedAreas(Qt::AllToolBarAreas);
    if (FlatToolbar == 0)
        m_toolBar->setStyleSheet(u"QToolButton { border: 1px outset palette(mid); }"_s);
    addToolBar(ToolBarSide(), m_toolBar);
    TheEditFrameNeighbours().FillToolBar(m_toolBar);

    m_findBox = new QComboBox(m_toolBar);
    m_findBox->setObjectName(QString::number(kEditFrameFindBoxId));
    m_findBox->setEditable(true);
    m_findBox->setInsertPolicy(QComboBox::NoInsert);
    m_findBox->setFont(FindBoxFont(ScreenResolution()));
    m_findBox->setMinimumWidth(kFindBoxWidth);
    // The list's height is turned into whole rows: with a box 25 pixels high, 320 / 25 gives 12.
    // The inner maximum keeps a zero height out of the division, the outer one keeps at least one
    // row.
    m_findBox->setMaxVisibleItems(std::max(1, kFindDropDownHeight / std::max(1, m_findBox->sizeHint().height())));
    const QStringList history = TheEditFrameNeighbours().FindHistory();
    // The first 20 entries are offered, each cut to 80 characters.
    for (qsizetype i = 0; i < std::min<qsizetype>(history.size(), kFindHistoryEntries); ++i)
        m_findBox->addItem(history[i].left(kFindHistoryChars));
    if (m_findBox->count() > 0)
        m_findBox->setCurrentIndex(0);
    m_toolBar->addWidget(m_findBox);
    m_toolBar->setVisible(DisplayToolBar != 0);
}

void CEditFrame::ApplyStoredPlacement()
{
    WindowPlacement placement;
    if (EditorWindowPos.isEmpty() || !ParseWindowPlacement(placement, EditorWindowPos))
        return;
    const bool maximized = placement.showCommand == kShowMaximized;
    // A further window keeps the system's position (and the stored size), unless every window
    // takes the stored place or the stored one is maximised.
    if (EnSamePos == 0 && InstalledCompositionFrameNeighbours().OtherCompositionCount(m_doc) > 0 && !maximized)
        return;
    // The stored right and bottom edges lie just past the window, so left 100 and right 900 give a
    // width of 800. A reversed or empty rectangle still gets one pixel.
    setGeometry(QRect(placement.left, placement.top, std::max(1, placement.right - placement.left),
                      std::max(1, placement.bottom - placement.top)));
    // Only the state is set: the window stays hidden until ActivateFrame shows it, and the
    // rectangle above is what it returns to from maximised.
    if (maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void CEditFrame::StoreWindowPlacement()
{
    // A minimised window has no useful place, so the one stored before stays.
    if (isMinimized())
        return;
    WindowPlacement placement;
    placement.length = WindowPlacement::kLength;
    placement.showCommand = isMaximized() ? kShowMaximized : kShowNormal;
    // For a maximised window the rectangle it returns to is stored, with the maximised state kept
    // apart in showCommand.
    const QRect normal = isMaximized() && normalGeometry().isValid() ? normalGeometry() : geometry();
    placement.minX = placement.minY = placement.maxX = placement.maxY = -1;
    placement.left = normal.left();
    placement.top = normal.top();
    // Not QRect::right(), which is one less than left plus width: the placement would shrink by a
    // pixel each time it was stored and read.
    placement.right = normal.left() + normal.width();
    placement.bottom = normal.top() + normal.height();
    EditorWindowPos = FormatWindowPlacement(placement);
}

void CEditFrame::ActivateFrame(bool onlyComposition)
{
    // A lone composition with no stored place opens maximised; in other cases show() keeps what
    // ApplyStoredPlacement set.
    if (onlyComposition && !isMaximized() && EditorWindowPos.isEmpty())
        showMaximized();
    else
        show();
    raise();
    activateWindow();
    // The attachment pane is filled again from the document's paths at each activation.
    if (m_panes.Attachments())
        m_panes.Attachments()->FillFromPaths(m_panes.AttachmentDocument()->AttachmentPaths());
    if (m_panes.View())
        m_panes.View()->setFocus();
}

void CEditFrame::DestroyWindow()
{
    // Runs once, whether called directly or from the destructor. KeepTreeWidth is told whether the
    // window was ever shown.
    if (m_destroyed)
        return;
    m_destroyed = true;
    m_panes.KeepTreeWidth(m_shown);
}

void CEditFrame::showEvent(QShowEvent* event)
{
    m_shown = true;
    QMainWindow::showEvent(event);
}

// ---- commands

CTesmoView* CEditFrame::GetActiveViewIfTesmoView() const
{
    return m_panes.View();
}

CTesmoView* CEditFrame::GetActiveTesmoView() const
{
    return m_panes.View();
}

bool CEditFrame::OnCmdMsg(int id)
{
    // The header bar's own commands run on the bar of the active view.
    if ((id >= HeaderToPickerCommand && id <= HeaderLayoutMenuCommand) || id == HeaderFieldPickerFromFrameCommand) {
        CTesmoView* view = GetActiveTesmoView();
        ViewHeaderBar* bar = view ? view->HeaderBar() : nullptr;
        // A header command ends here: without a bar it answers false and is not offered to the
        // view or the main window.
        return bar && bar->RunCommand(id);
    }
    if (CTesmoView* view = GetActiveTesmoView(); view && view->OnCommand(id))
        return true;
    // When the view has not taken the lookup, it is reported as done, so it does not go on to the
    // main window.
    if (id == kAddressBookLookupCommand)
        return true;
    return TheEditFrameNeighbours().RunMainWindowCommand(id);
}

// Follows the order of OnCmdMsg, so a command's state comes from the part that would run it. True
// means the state was found.
bool CEditFrame::CommandState(int id, bool& enabled, bool& checked)
{
    if ((id >= HeaderToPickerCommand && id <= HeaderLayoutMenuCommand) || id == HeaderFieldPickerFromFrameCommand) {
        const CTesmoView* view = GetActiveTesmoView();
        enabled = view && view->HeaderBar();
        checked = false;
        return true;
    }
    if (CTesmoView* view = GetActiveTesmoView()) {
        CommandUpdate update;
        update.menuShown = true;
        if (view->UpdateCommand(id, update)) {
            enabled = update.enabled;
            checked = update.checked;
            return true;
        }
    }
    // The line pane depends on a setting only, and checked keeps the caller's value.
    if (id == LinePaneId) {
        enabled = DispCurCharCount != 0;
        return true;
    }
    return TheEditFrameNeighbours().MainWindowCommandState(id, enabled, checked);
}

// ---- keys

bool CEditFrame::PreTranslateMessage(const QKeyEvent& key)
{
    return editFrameKeyTranslationSeam.Get()->TranslateKey(*this, key);
}

bool CEditFrame::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    // The filter sees the whole application's events. The type is checked before the cast, and a
    // key in another top-level window, such as a dialog, is left alone.
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != this)
        return false;
    // A key not taken by the focused window travels on to its parents: it is translated once, on
    // its first stop.
    const QWidget* first = focusWidget() ? focusWidget() : this;
    if (watched != first)
        return false;
    if (type == QEvent::ShortcutOverride) {
        // A key of the table comes as a press (which runs it) instead of as a mnemonic or shortcut.
        if (!editFrameKeyTranslationSeam.Get()->ClaimsKey(*static_cast<QKeyEvent*>(event)))
            return false;
        event->accept();
        return true;
    }
    return PreTranslateMessage(*static_cast<QKeyEvent*>(event));
}

// ---- the attachment row

void CEditFrame::ShowAttachmentPane(bool show)
{
    m_panes.ShowAttachmentPane(show);
}

void CEditFrame::FitAttachmentPane(int height)
{
    m_panes.FitAttachmentPane(height);
}

// ---- dropped files

int CEditFrame::DropFiles(const QList<QUrl>& urls)
{
    activateWindow();
    CTesmoView* view = GetActiveTesmoView();
    // The frame has already come to the front when a drop is refused for want of a view.
    if (!view) {
        platform::RefusalBeep();
        return 0;
    }
    const QStringList paths = DroppedLocalFiles(urls);
    if (!paths.isEmpty())
        view->AddAttachments(paths);
    // Counts the paths handed to the view, which can be fewer than the URLs dropped.
    return int(paths.size());
}

void CEditFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CEditFrame::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasUrls())
        return;
    DropFiles(event->mimeData()->urls());
    event->acceptProposedAction();
}

// ---- placement, activation and closing

void CEditFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // Moves and sizes set during creation or while hidden do not count as the user's, so they
    // leave the stored place alone.
    if (m_created != 0 && isVisible())
        StoreWindowPlacement();
}

void CEditFrame::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    if (m_created != 0 && isVisible())
        StoreWindowPlacement();
}

void CEditFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        m_active = isActiveWindow() ? 1 : 0;
}

void CEditFrame::closeEvent(QCloseEvent* event)
{
    // The window never closes by itself: the document closes and takes its window with it.
    event->ignore();
    // The tool bar's side is kept before the checks below, so even a refused close stores it.
    if (m_toolBar) {
        switch (toolBarArea(m_toolBar)) {
        case Qt::LeftToolBarArea:
            EditBarAlign = 1;
            break;
        case Qt::BottomToolBarArea:
            EditBarAlign = 2;
            break;
        case Qt::RightToolBarArea:
            EditBarAlign = 3;
            break;
        default:
            EditBarAlign = 0;
            break;
        }
        // A floating bar has no side of its own and comes back at the top.
        if (m_toolBar->isFloating())
            EditBarAlign = 0;
    }
    if (TheEditFrameNeighbours().QuickSearchRunsOn(m_doc) || TheDocumentNeighbours().IsDocumentInUse(m_doc)) {
        platform::RefusalBeep();
        return;
    }
    // Queued, so the document closes after this handler has returned, as that takes the window
    // with it. With this as the context, the call is dropped if the frame is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Asked when the queued call runs, not when the close event came.
            if (TheDocumentNeighbours().IsMainWindowClosing())
                m_doc.OnCloseDocument();
            else
                m_doc.CloseWithSavePrompt();
        },
        Qt::QueuedConnection);
}
