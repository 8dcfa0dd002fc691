// The mail window frame: its panes in their splitters, the pane commands, and the sizes kept in
// the settings.

#include "app/child_frame_window.h"
#include "app/mailto_composer.h"

#include "editor/document/tesmo_doc.h"
#include "editor/view/message_view_parts_window.h"
#include "foundation/mailer_settings.h"
#include "foundation/program_data_file.h"
#include "mail/account_flags.h"
#include "shell/main_frame.h"
#include "transport/pop3_client.h"
#include "foundation/state_tests.h"
#include "foundation/window_placement.h"
#include "transport/account_table.h"
#include "views/list/reg_list.h"
#include "views/message/app_path_chooser.h"
#include "views/message/attachment_panes.h"
#include "views/message/attachment_row_sizes.h"
#include "views/message/reading_panes.h"
#include "views/message/tesmo_view.h"
#include "views/tree/folder_tree.h"
#include "web/weber_splitter.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMdiArea>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The show commands and flag of a window placement.
constexpr quint32 kPlacementShowNormal = 1;
constexpr quint32 kPlacementShowMinimized = 2;
// The same number as the show command above, but it goes into placement.flags, not into
// placement.showCommand.
constexpr quint32 kPlacementRestoreToMaximized = 2;

// A pane is named by its cell: the first id, plus the row times the row step, plus the column.
// Cell (0, 1) is the first id plus 1.
QString PaneName(int row, int column)
{
    return QString::number(CChildFrame::kPaneFirstId + row * CChildFrame::kPaneRowStep + column);
}

}  // namespace

// ---- the panes' neighbours ----

// The list's calls: the reading ones go to the view and the attachment pane, the layout ones to
// this frame, and the rest to the neighbours installed before the window was made.
class CChildFrame::FrameListNeighbours final : public ReadingPaneNeighbours {
public:
    // Dereferences the frame's view, so it can be made only after the view and the attachment pane
    // exist. The outer neighbours are bound by reference here: ones installed later are not
    // reached from this list, and these must outlive this object.
    FrameListNeighbours(CChildFrame& frame, ListNeighbours& outer)
        : ReadingPaneNeighbours(*frame.m_view, frame.m_attachments), frame_(frame), outer_(outer)
    {}

    // ---- the frame's own
    bool IsTreeColumnCollapsed() const override { return frame_.IsTreeColumnCollapsed(); }
    bool IsSecondSplitterCollapsed() const override { return frame_.IsSecondSplitterCollapsed(); }
    void HideAttachmentPane() override
    {
        // The pane keeps its place in the splitter with no room: hidden, it would take its bar
        // with it.
        frame_.ShowAttachmentPane(false, false);
        frame_.m_attachments->ClearItems();
    }
    void SetAttachmentPaneVisible(bool visible) override { frame_.ShowAttachmentPane(visible, false); }
    bool ReadingViewExists() const override { return frame_.m_view != nullptr; }
    void ScrollReadingViewSideways(bool right) override
    {
        // The editing window goes to its far left or far right column.
        auto* window = frame_.m_view && frame_.m_view->Editor()
                           ? qobject_cast<QAbstractScrollArea*>(frame_.m_view->Editor()->Widget())
                           : nullptr;
        // Nothing scrolls when there is no view, no editor in it, or an editor whose widget is not
        // a scroll area.
        if (window)
            window->horizontalScrollBar()->triggerAction(right ? QAbstractSlider::SliderToMaximum
                                                               : QAbstractSlider::SliderToMinimum);
    }
    void ActivateReadingViewPane() override { frame_.ActivatePane(ActivePane::View); }
    void OnListActivated() override
    {
        if (CMainFrame* frame = TheMainFrame())
            frame->OnViewActivated(0);
    }
    void ActivateTreePane() override { frame_.ActivatePane(ActivePane::Tree); }

    // ---- handed on
    bool TreeExists() const override { return outer_.TreeExists(); }
    void UpdateUnreadMark(const QString& folder) override { outer_.UpdateUnreadMark(folder); }
    QString MakeNameAndAddress(const QString& address) override { return outer_.MakeNameAndAddress(address); }
    void ClearNewMailIcon() override { outer_.ClearNewMailIcon(); }
    void ClearNewMailMark(int accountIndex) override { outer_.ClearNewMailMark(accountIndex); }
    void ShowTestNewMailPopup(const QString& subject, const QString& sender, const QString& time) override
    {
        outer_.ShowTestNewMailPopup(subject, sender, time);
    }
    void DispatchPluginEvent(int accountIndex, int event, QString* text, qsizetype capacity) override
    {
        outer_.DispatchPluginEvent(accountIndex, event, text, capacity);
    }
    void EditMessageAgain() override { outer_.EditMessageAgain(); }
    void OpenMessageWindows() override { outer_.OpenMessageWindows(); }
    void OpenSelectionInViewer() override { outer_.OpenSelectionInViewer(); }
    // ---- Marks and the address book
    int ImapFlaggedMarkNumber() override { return outer_.ImapFlaggedMarkNumber(); }
    void AddAddressToBook(const QStringList& names, const QStringList& addresses) override
    {
        outer_.AddAddressToBook(names, addresses);
    }
    // ---- (end of marks and the address book)

private:
    CChildFrame& frame_;
    ListNeighbours& outer_;
};

// The attachment pane's calls on its frame: its row's size and where the focus goes; the store,
// the composers and the program list of the program. The plug-ins have no host yet: no plug-in
// hears of the pane's events or adds to its menus.
class CChildFrame::FrameAttachmentNeighbours final : public AttachmentPaneNeighbours {
public:
    // Made before the attachment pane it serves, so it keeps the frame and looks the panes up at
    // each call instead of holding pointers to them.
    explicit FrameAttachmentNeighbours(CChildFrame& frame) : frame_(frame) {}

    void ShowAttachmentPane(bool show) override { frame_.ShowAttachmentPane(show, false); }
    void SetAttachmentPaneHeight(int height) override { frame_.SetAttachmentPaneSize(height); }
    void MoveFocus(FocusTarget target) override
    {
        QWidget* pane = nullptr;
        switch (target) {
        case FocusTarget::FolderTree:
            pane = frame_.m_tree;
            break;
        case FocusTarget::MessageList:
            pane = frame_.m_list;
            break;
        case FocusTarget::ReadingView:
        case FocusTarget::DocumentView:
            pane = frame_.m_view;
            break;
        // No pane of this frame stands for this target, so the focus stays where it is.
        case FocusTarget::FixedTextTree:
            break;
        }
        if (pane)
            pane->setFocus();
    }
    int CurrentAccount() const override { return CurrentAccountIndex; }
    bool IsImapAccount() const override { return TheAccountManager().HasAccountFlag(CurrentAccountIndex, kFlagImap4); }
    // Activating the pane is activating the mail window's reading side.
    void PaneActivated() override
    {
        if (CMainFrame* frame = TheMainFrame())
            frame->OnViewActivated(0);
        if (CRegList* list = frame_.m_list) {
            list->UpdatePositionDisplay();
            list->UpdateUnreadCountDisplay(false);
        }
    }
    // A message file among the attachments goes into the current account's inbox as if received.
    bool StoreReceivedMessage(const QByteArray& bytes) override
    {
        // An empty path means there is no inbox to store into: the answer is then false, as it is
        // when the storing fails.
        const QString inbox = TheAccountManager().GetInboxFolderPath(CurrentAccountIndex);
        return !inbox.isEmpty() && ThePop3Manager().StoreMessageIntoFolderPath(bytes, inbox);
    }
    void OpenComposerForMailto(const QString& path) override { OpenFileInComposer(path, false); }
    void OpenComposerDocument(const QString& path) override { OpenFileInComposer(path, true); }
    QStringList OpenWithPrograms() override { return StoredOpenWithPrograms(); }
    void SetOpenWithPrograms(const QStringList& programs) override { StoreOpenWithPrograms(programs); }
    bool IsOneMessageSelected() override
    {
        return frame_.m_list && frame_.m_list->selectionModel()
               && frame_.m_list->selectionModel()->selectedRows().size() == 1;
    }
    // Deleting and unlinking in the pane both leave a record of the removed references.
    void RemoveAttachmentRefs(const QStringList& paths) override
    {
        if (frame_.m_list)
            frame_.m_list->RemoveAttachmentRefs(paths, true);
    }
    // The message the reading view shows, while its item still carries the shown own id: the
    // selection may have moved on since, and unlinking another message's files loses them.
    QStringList SelectedMessageAttachmentPaths() override
    {
        CRegList* list = frame_.m_list;
        if (!list || !frame_.m_view)
            return {};
        const ShownMessage& shown = frame_.m_view->Shown();
        // The order of the tests matters: IsValidItem must pass before Items() is indexed with the
        // item number. Comparing the ids last catches an item number that has been reused for
        // another message.
        if (!shown.IsValid() || !list->IsShowingFolder(shown.folder) || !list->IsValidItem(shown.item)
            || list->Items()[shown.item].messageId != shown.ownId)
            return {};
        QStringList paths;
        // Items and rows are numbered separately, so the shown item is converted to its row before
        // the list is asked for the paths.
        list->GetAttachmentPathsOfRow(list->ItemToRow(shown.item), &paths);
        return paths;
    }

private:
    CChildFrame& frame_;
};

// ---- cells ----

int CChildFrame::Cell::Current() const
{
    // The size the pane has now, while Ideal is the size asked for. For a filling pane the two
    // differ: Ideal is kFillSplitter and Current a plain pixel count. A cell without a splitter
    // reads as 0 in both and ignores SetIdeal.
    return splitter ? splitter->CurrentSize(index) : 0;
}

int CChildFrame::Cell::Ideal() const
{
    return splitter ? splitter->IdealSize(index) : 0;
}

void CChildFrame::Cell::SetIdeal(int size) const
{
    if (splitter)
        splitter->SetIdealSize(index, size);
}

CChildFrame::Cell CChildFrame::MiddleColumn() const
{
    // In the new river layouts the tree, the middle and the other column are cells 0, 1 and 2 of
    // the first splitter. In the river layouts the first splitter holds the tree and the second
    // splitter, whose cells 0 and 1 are these two columns.
    return NewRiver() ? Cell{m_first, 1} : Cell{m_second, 0};
}

CChildFrame::Cell CChildFrame::OtherColumn() const
{
    return NewRiver() ? Cell{m_first, 2} : Cell{m_second, 1};
}

CChildFrame::Cell CChildFrame::AttachmentCell() const
{
    // The attachment pane is the last one in the second splitter: third in the classic and river
    // layouts, second in the new river ones, where the list sits in the first splitter. It is
    // never at index 0, so callers can use index - 1 for the pane before it.
    if (m_layout == Layout::Classic)
        return {m_second, 2};
    return NewRiver() ? Cell{m_second, 1} : Cell{m_second, 2};
}

int& CChildFrame::MiddleWidthSetting(bool viewInMiddle)
{
    // The setting belongs to the pane, not to the column, so a width saved for the list is not
    // applied to the view when the layout changes. The result is a reference: callers both read it
    // and assign to it.
    return viewInMiddle ? HtmlListWidthPix : RegListWidthPix;
}

// ---- creation ----

CChildFrame::CChildFrame(QWidget* parent) : QMdiSubWindow(parent)
{
    setObjectName(u"CChildFrame"_s);
    // Closing must not delete the frame: closeEvent refuses the close, and DestroyWindow arranges
    // the deletion itself.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // With the editing frame on, the mail window has no system menu.
    if (EnEditFrame) {
        setSystemMenu(nullptr);
        setWindowFlags(windowFlags() & ~Qt::WindowSystemMenuHint);
    }
}

CChildFrame::~CChildFrame()
{
    // The panes going hand the focus on: no pane hears of it any more.
    disconnect(qApp, nullptr, this, nullptr);
    // A frame whose panes were never all made stores nothing: its sizes are no one's.
    if (m_created && !m_destroyed) {
        // Skipped after DestroyWindow, which has already stored the sizes and ended the panes.
        StoreSizes();
        EndPanes();
    }
    // The panes go before the document they show.
    if (QWidget* client = widget()) {
        // Deleted here rather than left to the base class: the neighbours and hooks are members,
        // destroyed after this body but before the base's children, and the panes hold plain
        // pointers to them.
        setWidget(nullptr);
        delete client;
    }
}

bool CChildFrame::OnCreateClient()
{
    // m_first stays set even when a later step fails, so a frame gets one attempt: after a failure
    // it has to be discarded, not tried again. m_created is set at the very end and tells a
    // complete frame from a partial one.
    if (m_first)
        return false;
    // RiverTypeLayout decides first, and without it the other two settings have no effect. With it
    // on, EnNewRiver off and MailViewToCenter on, the result is RiverViewCenter. The layout is not
    // changed afterwards, since the indexes in the cell methods depend on it.
    if (!RiverTypeLayout)
        m_layout = Layout::Classic;
    else if (EnNewRiver)
        m_layout = MailViewToCenter ? Layout::NewRiverViewCenter : Layout::NewRiverListCenter;
    else
        m_layout = MailViewToCenter ? Layout::RiverViewCenter : Layout::RiverListCenter;

    m_doc = CTesmoDoc::Create(DocumentTemplate::MailWindow);
    if (!m_doc)
        return false;
    // The river layouts set the list, the view and the attachments side by side in the second
    // splitter; in the others its panes are stacked.
    const bool horizontalSecond = m_layout == Layout::RiverListCenter || m_layout == Layout::RiverViewCenter;
    m_first = new CWeberSplitterWnd(Qt::Horizontal);
    m_first->setObjectName(QString::number(kPaneFirstId));
    m_first->SetLayoutFixed();
    m_second = new CWeberSplitterWnd(horizontalSecond ? Qt::Horizontal : Qt::Vertical, m_first);
    m_second->SetLayoutFixed();
    setWidget(m_first);

    // Every pane is the first splitter's child from the start, so a creation that fails half-way
    // leaves nothing behind when the frame goes.
    m_tree = new CFolderTree(m_first);
    if (const CMainFrame* frame = TheMainFrame())
        m_tree->setFont(frame->FolderTreeFont());
    m_list = new CRegList(m_first);
    std::unique_ptr<CTesmoView> view = CreateMessageView(*m_doc, m_first);
    if (!view)
        return false;
    // m_first is already the view's parent and will delete it, so the unique_ptr must let go or
    // the view would be deleted twice.
    m_view = view.release();
    m_attachmentNeighbours = std::make_unique<FrameAttachmentNeighbours>(*this);
    m_attachments = new CAttachmentView(m_attachmentNeighbours.get(), m_first);

    // A pane's cell gives its name; the second splitter sits in the first one's cell (0, n).
    const auto place = [](CWeberSplitterWnd* splitter, QWidget* pane, int ideal, int minimum = 0) {
        const bool rows = splitter->orientation() == Qt::Vertical;
        // Taken before AddPane, so it is the position this pane is about to get. In a vertical
        // splitter it counts rows: the second pane is named for cell (1, 0), in a horizontal one
        // for (0, 1).
        const int index = splitter->PaneCount();
        pane->setObjectName(rows ? PaneName(index, 0) : PaneName(0, index));
        splitter->AddPane(pane, ideal, minimum);
    };
    place(m_first, m_tree, FolderWidthPix, kTreeMinimumWidth);
    // The order of the calls in each case fixes the indexes that MiddleColumn, OtherColumn and
    // AttachmentCell return. A pane moved here has to be moved there too, or the pane commands
    // resize the wrong one.
    switch (m_layout) {
    case Layout::Classic:
        // The setting itself is raised, not just the size handed on, so later code reads the
        // raised height as well.
        HtmlListHeightPix = std::max(HtmlListHeightPix, kClassicViewHeight);
        place(m_first, m_second, kFillSplitter);
        place(m_second, m_list, RegListHeightPix);
        place(m_second, m_view, HtmlListHeightPix);
        place(m_second, m_attachments, AttachmentViewHeightPix);
        break;
    case Layout::RiverListCenter:
        place(m_first, m_second, kFillSplitter);
        place(m_second, m_list, RegListWidthPix);
        place(m_second, m_view, HtmlListWidthPix);
        place(m_second, m_attachments, AttachmentViewWidthPix);
        break;
    case Layout::RiverViewCenter:
        place(m_first, m_second, kFillSplitter);
        place(m_second, m_view, HtmlListWidthPix);
        place(m_second, m_list, RegListWidthPix);
        place(m_second, m_attachments, AttachmentViewWidthPix);
        break;
    case Layout::NewRiverListCenter:
        place(m_first, m_list, RegListWidthPix);
        place(m_first, m_second, HtmlListWidthPix);
        place(m_second, m_view, HtmlListHeightPix);
        place(m_second, m_attachments, AttachmentViewHeightPix);
        break;
    case Layout::NewRiverViewCenter:
        place(m_first, m_second, HtmlListWidthPix);
        place(m_first, m_list, RegListWidthPix);
        place(m_second, m_view, HtmlListHeightPix);
        place(m_second, m_attachments, AttachmentViewHeightPix);
        break;
    }
    // Called once every pane has its place. A result other than 0 fails the whole creation, with
    // m_created still false.
    if (m_tree->OnCreate() != 0 || m_list->OnCreate() != 0)
        return false;

    // The frame's own list and view are given the neighbours they serve; other lists keep theirs.
    m_listNeighbours = std::make_unique<FrameListNeighbours>(*this, TheListNeighbours());
    m_list->SetNeighbours(m_listNeighbours.get());
    m_htmlHooks = std::make_unique<ListHtmlDisplayHooks>(*m_list);
    m_view->SetHtmlHooks(m_htmlHooks.get());
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { FollowFocus(now); });
    // A focus change caused here reaches FollowFocus while m_created is still false and is
    // ignored, so no pane is told of an activation during creation.
    m_tree->setFocus();
    m_created = true;
    return true;
}

// ---- the active view ----

CChildFrame::ActivePane CChildFrame::PaneOfWidget(const QWidget* widget) const
{
    // Climbs the parents, so a focused child, such as the view's editing window, counts as its
    // pane. The attachment pane matches none of the three and ends at the frame with None; a null
    // widget gives None too.
    for (; widget; widget = widget->parentWidget()) {
        if (widget == m_tree)
            return ActivePane::Tree;
        if (widget == m_list)
            return ActivePane::List;
        if (widget == m_view)
            return ActivePane::View;
        if (widget == this)
            break;
    }
    return ActivePane::None;
}

void CChildFrame::NotifyActivation(ActivePane pane, bool activate)
{
    switch (pane) {
    case ActivePane::Tree:
        m_tree->OnActivateView(activate);
        break;
    case ActivePane::List:
        m_list->OnActivateView(activate);
        break;
    case ActivePane::View:
        m_view->OnActivateView(activate, activate ? m_view : nullptr, activate ? nullptr : m_view);
        break;
    // Comes up when the first pane is activated: nothing was active before, so there is nobody to
    // tell.
    case ActivePane::None:
        break;
    }
}

void CChildFrame::FollowFocus(QWidget* focused)
{
    // The attachment pane and the windows outside the frame leave the active view as it was.
    const ActivePane pane = PaneOfWidget(focused);
    if (!m_created || m_destroyed || pane == ActivePane::None || pane == m_activePane)
        return;
    const ActivePane leaving = m_activePane;
    // Changed before the panes are told. If one of them moves the focus while handling the call,
    // the nested FollowFocus compares with the new pane and does not announce this one again. The
    // pane being left hears of it before the one being entered.
    m_activePane = pane;
    NotifyActivation(leaving, false);
    NotifyActivation(pane, true);
}

void CChildFrame::ActivatePane(ActivePane pane)
{
    QWidget* window = pane == ActivePane::Tree   ? static_cast<QWidget*>(m_tree)
                      : pane == ActivePane::List ? static_cast<QWidget*>(m_list)
                      : pane == ActivePane::View ? static_cast<QWidget*>(m_view)
                                                 : nullptr;
    if (!window)
        return;
    // The view's keys go to its editing window.
    if (pane == ActivePane::View && m_view->Editor())
        m_view->Editor()->Widget()->setFocus(Qt::OtherFocusReason);
    else
        window->setFocus(Qt::OtherFocusReason);
    // setFocus need not produce a focusChanged signal, for instance while the window is inactive,
    // so the change is followed here directly. If the signal did arrive, the pane is already the
    // active one and this call does nothing.
    FollowFocus(QApplication::focusWidget() ? QApplication::focusWidget() : window);
}

void CChildFrame::InitialUpdateFrame()
{
    if (m_tree)
        m_tree->OnInitialUpdate();
    ActivateFrame(kShowMaximized);
    if (QMdiArea* area = mdiArea()) {
        // The area keeps one maximised window: a maximised composition took the state, and the
        // area does not give it back when the composition goes.
        connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* active) {
            // Leaves alone a frame that was minimised, and one that PlaceInUpperPart or
            // PlaceInLeftPart arranged, since those clear m_keepMaximized.
            if (active == this && m_keepMaximized && !m_destroyed && !isMaximized() && !isMinimized())
                showMaximized();
        });
    }
    if (m_tree)
        m_tree->setFocus();
}

void CChildFrame::ActivateFrame(int /*showCommand*/)
{
    // Whatever show command is asked for, the frame is maximised. The flag also ends an earlier
    // arrangement in a part of the area: from here on the frame is maximised again when it becomes
    // active, unless it is minimised.
    m_keepMaximized = true;
    showMaximized();
    if (QMdiArea* area = mdiArea())
        area->setActiveSubWindow(this);
}

void CChildFrame::ActivateFromTabBar(int showCommand)
{
    ActivateFrame(showCommand);
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    // The frame cannot be closed by the user or by close(); it goes through DestroyWindow or by
    // being deleted.
    event->ignore();
}

// ---- destruction ----

bool CChildFrame::DestroyWindow()
{
    // The first call returns true, a later one false. The sizes are read while the panes still
    // stand. The deletion itself waits for the event loop, and until then m_destroyed keeps
    // FollowFocus and the activation handler quiet and stops the destructor from storing again.
    if (m_destroyed)
        return false;
    if (m_created) {
        StoreSizes();
        EndPanes();
    }
    m_destroyed = true;
    deleteLater();
    return true;
}

void CChildFrame::EndPanes()
{
    // The panes end with the neighbours they had before the frame gave them its own.
    if (m_view)
        m_view->SetHtmlHooks(nullptr);
    if (m_list) {
        m_list->SetNeighbours(nullptr);
        m_list->OnDestroy();
    }
    if (m_tree)
        m_tree->OnDestroy();
}

void CChildFrame::StoreSizes()
{
    // A maximised or minimised frame gives the rectangle it would return to, so that the stored
    // position is not that of the whole area.
    const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    WindowPlacement placement;
    placement.length = WindowPlacement::kLength;
    placement.flags = isMaximized() ? kPlacementRestoreToMaximized : 0;
    placement.showCommand = isMinimized()   ? kPlacementShowMinimized
                            : isMaximized() ? quint32(kShowMaximized)
                                            : kPlacementShowNormal;
    placement.minX = placement.minY = placement.maxX = placement.maxY = -1;
    placement.left = normal.left();
    placement.top = normal.top();
    // QRect::right() is the last column inside, one less than the edge a placement holds. With
    // left 10 and width 300, right() is 309 and the stored value 310; the bottom is worked out the
    // same way.
    placement.right = normal.left() + normal.width();
    placement.bottom = normal.top() + normal.height();
    MailerWindowPos = FormatWindowPlacement(placement);

    // The window position above is stored in either case; with a plug-in account current, the pane
    // sizes in the settings stay as they are.
    if (!m_first || IsCurrentAccountPlugin())
        return;
    // A collapsed tree or a collapsed or maximised pane keeps the size remembered when it was
    // collapsed: a 0 stored would be read back as the default at the next start.
    if (const int tree = TreeColumn().Current(); tree > 0)
        FolderWidthPix = tree;
    if (!IsRiver()) {
        // The height of a filling list is the room it was given, not one that was chosen, so the
        // default is stored in its place.
        if (ListRow().Ideal() == kFillSplitter)
            RegListHeightPix = kDefaultListHeight;
        else if (const int list = ListRow().Current(); list > 0)
            RegListHeightPix = list;
        if (const int view = ViewRow().Current(); view > 0)
            HtmlListHeightPix = view;
        return;
    }
    // While either pane is maximised the middle column is closed or fills the room, so its width
    // says nothing about the normal layout. The toggles saved the real width beforehand.
    if (!IsViewPaneMaximized() && !IsListPaneMaximized()) {
        if (const int middle = MiddleColumn().Current(); middle > 0)
            MiddleWidthSetting(ViewInMiddle()) = middle;
        // The list after a middle view keeps its width; a view after a middle list fills the rest.
        if (ViewInMiddle())
            if (const int list = OtherColumn().Current(); list > 0)
                RegListWidthPix = list;
    }
    // Here the first cell of the second splitter is the view, above the attachments, so its height
    // is kept besides the column widths.
    if (NewRiver())
        if (const int view = Cell{m_second, 0}.Current(); view > 0)
            HtmlListHeightPix = view;
}

// ---- pane commands ----

bool CChildFrame::KeepTree(bool invertShift) const
{
    const bool shift = QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
    // True when exactly one of the two holds. RunPaneCommand passes RestFolderAtMax: with it off,
    // holding Shift keeps the tree; with it on, the tree stays by itself and Shift collapses it.
    return shift != invertShift;
}

void CChildFrame::CollapseTree()
{
    // Saved only while there is a width: collapsing a tree that is already collapsed must not
    // replace the remembered width with 0, which BringTreeBack would then restore. Nothing moves
    // until the caller runs Relayout.
    if (const int width = TreeColumn().Current(); width > 0)
        FolderWidthPix = width;
    TreeColumn().SetIdeal(0);
}

void CChildFrame::BringTreeBack()
{
    // A tree that was kept open has its present width left alone; only a collapsed one gets the
    // remembered width.
    if (TreeColumn().Current() == 0)
        TreeColumn().SetIdeal(FolderWidthPix);
}

void CChildFrame::RestoreRiverColumns()
{
    // The column after the middle one takes the rest, less what the attachment pane takes when
    // it follows the selection.
    MiddleColumn().SetIdeal(MiddleWidthSetting(ViewInMiddle()));
}

void CChildFrame::Relayout()
{
    // The first splitter goes first: the second one sits in one of its cells and needs its own new
    // size before it can divide it.
    if (m_first)
        m_first->RecalcLayout();
    if (m_second)
        m_second->RecalcLayout();
}

bool CChildFrame::SelectionHasAttachments() const
{
    return m_list && m_list->SelectedMessageHasAttachments();
}

void CChildFrame::ShowAttachmentsOfSelection()
{
    // This opens the pane but does not close it. A caller that needs it closed for a message
    // without attachments has to hide it first.
    if (SelectionHasAttachments())
        ShowAttachmentPane(true, false);
}

void CChildFrame::ToggleMaximizeViewPane(bool invertShift)
{
    if (!m_first)
        return;
    const bool keepTree = KeepTree(invertShift);
    if (!IsRiver()) {
        // In the classic layout a list height of 0 is the mark of a maximised view, the same test
        // as in IsViewPaneMaximized.
        if (ListRow().Current() > 0) {
            if (!keepTree)
                CollapseTree();
            // A list that was itself maximised now has the filling height; RegListHeightPix then
            // keeps the height saved when it was maximised.
            if (ListRow().Ideal() != kFillSplitter)
                RegListHeightPix = ListRow().Current();
            ListRow().SetIdeal(0);
            ViewRow().SetIdeal(kFillSplitter);
            Relayout();
        } else {
            BringTreeBack();
            ListRow().SetIdeal(RegListHeightPix);
            Relayout();
            // Comes after Relayout because ShowAttachmentPane computes from the panes' current
            // sizes, which until then are those of the maximised state.
            ShowAttachmentsOfSelection();
        }
        return;
    }
    if (!IsViewPaneMaximized()) {
        if (!keepTree)
            CollapseTree();
        // Coming straight from a maximised list, the middle column is 0 or fills the room, and the
        // width saved earlier must survive.
        if (!IsListPaneMaximized())
            if (const int middle = MiddleColumn().Current(); middle > 0)
                MiddleWidthSetting(ViewInMiddle()) = middle;
        // With the view in the middle, that column fills and pushes the other out. With the list
        // there, the column is closed and the view beside it fills. Either way the middle column's
        // ideal size alone records the state.
        if (ViewInMiddle()) {
            MiddleColumn().SetIdeal(kFillSplitter);
        } else {
            MiddleColumn().SetIdeal(0);
            OtherColumn().SetIdeal(kFillSplitter);
        }
        Relayout();
    } else {
        BringTreeBack();
        RestoreRiverColumns();
        Relayout();
        ShowAttachmentsOfSelection();
    }
}

void CChildFrame::ToggleMaximizeListPane(bool invertShift)
{
    if (!m_first)
        return;
    const bool keepTree = KeepTree(invertShift);
    if (!IsRiver()) {
        // Tested on the ideal size, since the current height of a filling list is an ordinary
        // number that says nothing about its state.
        if (ListRow().Ideal() != kFillSplitter) {
            if (!keepTree)
                CollapseTree();
            if (const int list = ListRow().Current(); list > 0)
                RegListHeightPix = list;
            ListRow().SetIdeal(kFillSplitter);
            Relayout();
        } else {
            BringTreeBack();
            ListRow().SetIdeal(RegListHeightPix);
            Relayout();
            // Closed first, because the selection may have changed while the list was maximised
            // and ShowAttachmentPane without force leaves an open pane as it is. The next line
            // opens it again when the selected message has attachments.
            ShowAttachmentPane(false, false);
            ShowAttachmentsOfSelection();
        }
        return;
    }
    if (!IsListPaneMaximized()) {
        if (!keepTree)
            CollapseTree();
        // A maximised view has already saved the middle width, and the column's present size is
        // not the user's.
        if (!IsViewPaneMaximized())
            if (const int middle = MiddleColumn().Current(); middle > 0)
                MiddleWidthSetting(ViewInMiddle()) = middle;
        if (ViewInMiddle()) {
            MiddleColumn().SetIdeal(0);
            OtherColumn().SetIdeal(kFillSplitter);
        } else {
            MiddleColumn().SetIdeal(kFillSplitter);
        }
        Relayout();
    } else {
        BringTreeBack();
        RestoreRiverColumns();
        Relayout();
        ShowAttachmentPane(false, false);
        ShowAttachmentsOfSelection();
    }
}

void CChildFrame::ToggleMaximizeHorizontal()
{
    if (!m_first || IsRiver())
        return;
    if (const int width = TreeColumn().Current(); width > 0) {
        FolderWidthPix = width;
        // A second copy for the way back, used when FolderWidthPix is not above 0. A tree 180 wide
        // leaves 180 in both; if FolderWidthPix has since become 0, the tree still returns at 180.
        FolderWidthPrevPix = width;
        TreeColumn().SetIdeal(0);
    } else {
        TreeColumn().SetIdeal(FolderWidthPix > 0 ? FolderWidthPix : FolderWidthPrevPix);
    }
    Relayout();
}

bool CChildFrame::RunPaneCommand(int id)
{
    // Read after each toggle, so it describes the new state: whether the list has gained room and
    // should use its wide column widths.
    bool wide = false;
    switch (id) {
    case ID_MAXIMIZE_VIEW:
        ToggleMaximizeViewPane(RestFolderAtMax != 0);
        wide = IsTreeColumnCollapsed();
        break;
    case ID_MAXIMIZE_LIST:
        ToggleMaximizeListPane(RestFolderAtMax != 0);
        wide = IsTreeColumnCollapsed() || IsSecondSplitterCollapsed();
        break;
    case ID_MAXIMIZE_ACROSS:
        // The command counts as handled but changes nothing, in line with PaneCommandState, which
        // disables it in these layouts.
        if (IsRiver())
            return true;
        ToggleMaximizeHorizontal();
        wide = IsTreeColumnCollapsed();
        break;
    default:
        return false;
    }
    if (m_list)
        m_list->ApplyColumnWidths(wide);
    return true;
}

bool CChildFrame::PaneCommandState(int id, bool& enabled, bool& checked) const
{
    // Set before the id is known, whereas checked is written just for the three pane commands; on
    // a false result the caller should use neither.
    enabled = true;
    switch (id) {
    case ID_MAXIMIZE_VIEW:
        checked = IsViewPaneMaximized();
        return true;
    case ID_MAXIMIZE_LIST:
        checked = IsListPaneMaximized();
        return true;
    case ID_MAXIMIZE_ACROSS:
        enabled = !IsRiver();
        checked = IsTreeColumnCollapsed();
        return true;
    default:
        return false;
    }
}

void CChildFrame::RestorePaneSizes()
{
    if (!m_first)
        return;
    TreeColumn().SetIdeal(FolderWidthPix);
    if (IsRiver())
        RestoreRiverColumns();
    else
        ListRow().SetIdeal(RegListHeightPix);
    Relayout();
    // Decided by the selected message after the other sizes have settled, since the room is taken
    // from, or given back to, the pane before it.
    ShowAttachmentPane(SelectionHasAttachments(), false);
}

bool CChildFrame::IsTreeColumnCollapsed() const
{
    return m_first && TreeColumn().Current() == 0;
}

bool CChildFrame::IsViewPaneMaximized() const
{
    if (!m_first)
        return false;
    if (!IsRiver())
        return ListRow().Current() == 0;
    // kFillSplitter in the middle column means the pane sitting there is maximised, and 0 means
    // the other one is. IsListPaneMaximized reads the same value the other way round. Being the
    // ideal size, it is already right between a SetIdeal and the Relayout.
    const int middle = MiddleColumn().Ideal();
    return ViewInMiddle() ? middle == kFillSplitter : middle == 0;
}

bool CChildFrame::IsListPaneMaximized() const
{
    if (!m_first)
        return false;
    if (!IsRiver())
        return ListRow().Ideal() == kFillSplitter;
    const int middle = MiddleColumn().Ideal();
    return ViewInMiddle() ? middle == 0 : middle == kFillSplitter;
}

bool CChildFrame::IsSecondSplitterCollapsed() const
{
    // False in the classic layout even with the list maximised, although the list then fills the
    // second splitter.
    return IsRiver() && IsListPaneMaximized();
}

// ---- the attachment pane ----

int CChildFrame::AttachmentPaneSizeToShow() const
{
    // In these layouts the attachments are a column and the size is a width; in the others they
    // are a row, whose height also depends on the display and icon settings.
    if (m_layout == Layout::RiverListCenter || m_layout == Layout::RiverViewCenter)
        return AttachmentViewWidthPix;
    int height = AttachmentRowHeightToShow(AttachmentViewHeightPix, DispAttachSize != 0, SmallAttachIcon != 0);
    if (NewRiver())
        height += AttachAdjustPix;
    return height;
}

void CChildFrame::ShowAttachmentPane(bool show, bool force)
{
    if (!m_first)
        return;
    const Cell pane = AttachmentCell();
    // The neighbour that gives up the room or gets it back. It is the view in every layout but
    // RiverViewCenter, where the list stands between the view and the attachments.
    const Cell before{pane.splitter, pane.index - 1};
    const int current = pane.Current();
    if (show) {
        // An open pane keeps the size it has. With force, as ShowHidePane passes it, the
        // remembered size is applied again.
        if (current > 0 && !force)
            return;
        m_attachments->show();
        const int size = AttachmentPaneSizeToShow();
        const int view = before.Current();
        before.SetIdeal(ViewRowHeightWhenShowing(view, size));
    } else {
        if (current == 0)
            return;
        before.SetIdeal(ViewRowHeightWhenHiding(before.Current(), current));
    }
    // Room moves just between two panes of this splitter, so the first one need not be laid out
    // again.
    pane.splitter->RecalcLayout();
}

void CChildFrame::ShowHidePane(int pane, bool show)
{
    if (pane == PaneAttachments)
        ShowAttachmentPane(show, true);
}

void CChildFrame::SetAttachmentPaneSize(int size)
{
    if (!m_first || size <= 0)
        return;
    const Cell pane = AttachmentCell();
    const Cell before{pane.splitter, pane.index - 1};
    if (pane.Current() == 0)
        return;  // a hidden pane stays hidden; showing it is the list's decision
    // The two panes share a fixed sum: with 300 before and 80 for the attachments, a request for
    // 100 leaves 280 before. A request above 380 stops at 0 instead of going negative.
    before.SetIdeal(std::max(0, before.Current() + pane.Current() - size));
    pane.splitter->RecalcLayout();
}

// ---- the layout of the text engine ----

void CChildFrame::GetLayout(int* river, int* center, int* s0, int* s1, int* s2) const
{
    // Callers may pass null for values they do not want.
    const auto put = [](int* out, int value) {
        if (out)
            *out = value;
    };
    put(river, IsRiver() ? 1 : 0);
    put(center, ViewInMiddle() ? 1 : 0);
    put(s0, m_first ? TreeColumn().Current() : 0);
    // The meaning of s1 and s2 follows the layout: widths of the middle and the other column in
    // the river ones, heights of the list and the view in the classic one. Before the panes exist
    // the sizes are 0.
    put(s1, !m_first ? 0 : IsRiver() ? MiddleColumn().Current() : ListRow().Current());
    put(s2, !m_first ? 0 : IsRiver() ? OtherColumn().Current() : ViewRow().Current());
}

void CChildFrame::SetLayout(int /*river*/, int /*center*/, int s0, int s1, int s2)
{
    if (!m_first)
        return;
    // The layout chosen at creation stays, whatever river and center say, so the sizes must come
    // from the same kind of layout: a classic list height would otherwise be taken as a column
    // width.
    TreeColumn().SetIdeal(s0);
    (IsRiver() ? MiddleColumn() : ListRow()).SetIdeal(s1);
    (IsRiver() ? OtherColumn() : ViewRow()).SetIdeal(s2);
    Relayout();
}

// ---- placement in the MDI area ----

void CChildFrame::PlaceInUpperPart(bool upper)
{
    QMdiArea* area = mdiArea();
    if (!area)
        return;
    // Cleared before showNormal, or the activation handler could maximise the frame again and undo
    // the placement.
    m_keepMaximized = false;
    showNormal();
    const QRect client = area->viewport()->rect();
    const int share = ArrangementShare(client.height(), MailerUpHeightPercent);
    // The lower part is aligned to the bottom edge: with an area 800 high and a share of 480, it
    // starts at 320.
    setGeometry(0, upper ? 0 : client.height() - share, client.width(), share);
}

void CChildFrame::PlaceInLeftPart(bool left)
{
    QMdiArea* area = mdiArea();
    if (!area)
        return;
    m_keepMaximized = false;
    showNormal();
    const QRect client = area->viewport()->rect();
    // The same split as PlaceInUpperPart, along the width and with its own percentage; the right
    // part ends at the area's right edge.
    const int share = ArrangementShare(client.width(), MailerLeftWidthPercent);
    setGeometry(left ? 0 : client.width() - share, 0, share, client.height());
}

FrameFactory InstallMailWindowFrame()
{
    return SetMailWindowFrameFactory([]() -> QObject* {
        auto frame = std::make_unique<CChildFrame>();
        // On failure the unique_ptr deletes the partial frame with the panes made so far, and the
        // caller gets null. On success release() hands the frame over.
        if (!frame->OnCreateClient())
            return nullptr;
        return frame.release();
    });
}
