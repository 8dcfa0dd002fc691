#pragma once
// The mail window: the one MDI child that holds the folder tree, the message list, the reading
// view and its attachment pane, in one of five arrangements of two splitters. The arrangement is
// chosen once, at creation, from the layout settings loaded at start-up; pane sizes live in the
// [Mailer] settings and are written back when the window is destroyed. The window is always
// maximised and the user cannot close it; it goes with the application.
//
// A pane is maximised by giving it the ideal size that fills its splitter and 0 to the pane
// before it; the folder-tree column is collapsed by giving it width 0 (FolderWidthPix keeps its
// width). Interface thread only.

#include "foundation/data_folder.h"
#include "views/message/attachment_row_sizes.h"

#include <QMdiSubWindow>

#include <memory>

class CAttachmentView;
class CFolderTree;
class CRegList;
class CTesmoDoc;
class CTesmoView;
class CWeberSplitterWnd;
class HtmlDisplayHooks;
class ListNeighbours;

class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    // The pane commands: the view or the list alone, the view across the tree, the sizes back.
    static constexpr int ID_MAXIMIZE_VIEW = 33204;
    static constexpr int ID_MAXIMIZE_LIST = 33205;
    static constexpr int ID_MAXIMIZE_ACROSS = 33207;
    static constexpr int ID_RESTORE_PANES = 34398;
    // The first splitter's id; a pane's id is this plus 16 per row and 1 per column of its cell.
    static constexpr int kPaneFirstId = 0xE900;
    static constexpr int kPaneRowStep = 16;
    // The ideal size that makes a pane fill its splitter.
    static constexpr int kFillSplitter = 2000;
    // The folder tree's narrowest column; the list height kept for a list maximised at the end;
    // the view's height at creation in the classic layout.
    static constexpr int kTreeMinimumWidth = 50;
    static constexpr int kDefaultListHeight = 130;
    static constexpr int kClassicViewHeight = 1200;
    // What a hidden attachment pane gives to the view beyond its own height.
    static constexpr int kHideExtra = kAttachmentHideExtra;
    // The show command of a maximised window.
    static constexpr int kShowMaximized = 3;

    // The five arrangements: the classic one (tree beside list over view over attachments) and the
    // river ones (side by side), with the list or the view in the middle column, and with
    // EnNewRiver the view over the attachments in a column of its own.
    enum class Layout { Classic, RiverListCenter, RiverViewCenter, NewRiverListCenter, NewRiverViewCenter };

    explicit CChildFrame(QWidget* parent = nullptr);
    ~CChildFrame() override;
    CChildFrame(const CChildFrame&) = delete;
    CChildFrame& operator=(const CChildFrame&) = delete;

    // ---- creation, activation and destruction ----
    // Makes the splitters and the panes; false when a pane could not be made.
    bool OnCreateClient();
    // The panes' first update and the window shown maximised; after the window joined its MDI area.
    void InitialUpdateFrame();
    // Whatever is asked, the window shows maximised. Another window of the area maximised takes the
    // state away (the area keeps one maximised window); the mail window takes it back when it is
    // active again, unless it was placed in a part of the area since.
    void ActivateFrame(int showCommand);
    void ActivateFromTabBar(int showCommand);
    // Stores the placement and the pane sizes, ends the panes and deletes the window later. False
    // when it was destroyed already.
    bool DestroyWindow();

    // ---- pane commands and their update states ----
    // The tree stays when Shift is held, or when it is not held and invertShift is set.
    void ToggleMaximizeViewPane(bool invertShift);
    void ToggleMaximizeListPane(bool invertShift);
    // The classic layout only: the tree column collapsed or brought back.
    void ToggleMaximizeHorizontal();
    void RestorePaneSizes();
    // 33204, 33205, 33207: the toggle (the first two with RestFolderAtMax), then the message
    // list's columns fitted to what the toggle left collapsed; false for another id.
    bool RunPaneCommand(int id);
    // Their states: checked while the pane is maximised (the tree column collapsed); the one
    // across the tree enabled only in the classic layout. False for another id.
    bool PaneCommandState(int id, bool& enabled, bool& checked) const;
    bool IsViewPaneMaximized() const;
    bool IsListPaneMaximized() const;
    bool IsTreeColumnCollapsed() const;
    bool IsSecondSplitterCollapsed() const;
    void ShowAttachmentPane(bool show, bool force);
    // A pane shown or hidden, its neighbour laid out again; the attachment pane is the one that
    // comes and goes.
    static constexpr int PaneAttachments = 0;
    void ShowHidePane(int pane, bool show);
    // The attachment pane's row (or column) made size pixels, the pane before it giving or taking.
    void SetAttachmentPaneSize(int size);

    // The layout kind (0 classic, 1 river), whether the view is in the middle, and three sizes:
    // the tree's width, then the list's and the view's height (classic) or the middle and the
    // other column's width (river). Setting them changes the sizes only: the arrangement stays
    // what it was made, as a changed layout takes effect at the next start.
    void GetLayout(int* river, int* center, int* s0, int* s1, int* s2) const;
    void SetLayout(int river, int center, int s0, int s1, int s2);

    // Out of maximised, into the upper (lower) MailerUpHeightPercent or the left (right)
    // MailerLeftWidthPercent of the MDI area.
    void PlaceInUpperPart(bool upper);
    void PlaceInLeftPart(bool left);

    // ---- the parts, for the commands and the tests ----
    Layout LayoutKind() const { return m_layout; }
    CWeberSplitterWnd* FirstSplitter() const { return m_first; }
    CWeberSplitterWnd* SecondSplitter() const { return m_second; }
    CFolderTree* Tree() const { return m_tree; }
    CRegList* List() const { return m_list; }
    CTesmoView* View() const { return m_view; }
    CAttachmentView* Attachments() const { return m_attachments; }

    // ---- the active view ----
    // The pane that is the mail window's active view: the one that last had the focus.
    enum class ActivePane { None, Tree, List, View };
    ActivePane ActiveView() const { return m_activePane; }
    // The pane's window takes the focus, and so becomes the active view.
    void ActivatePane(ActivePane pane);

protected:
    // The user cannot close the mail window.
    void closeEvent(QCloseEvent* event) override;

private:
    class FrameListNeighbours;
    class FrameAttachmentNeighbours;

    // A pane's place: its splitter and its index there.
    struct Cell {
        CWeberSplitterWnd* splitter = nullptr;
        int index = 0;
        int Current() const;
        int Ideal() const;
        void SetIdeal(int size) const;
    };

    bool IsRiver() const { return m_layout != Layout::Classic; }
    bool ViewInMiddle() const { return m_layout == Layout::RiverViewCenter || m_layout == Layout::NewRiverViewCenter; }
    bool NewRiver() const { return m_layout == Layout::NewRiverListCenter || m_layout == Layout::NewRiverViewCenter; }
    Cell TreeColumn() const { return {m_first, 0}; }
    // The classic layout's list and view rows.
    Cell ListRow() const { return {m_second, 0}; }
    Cell ViewRow() const { return {m_second, 1}; }
    // The river layouts' middle column and the column of the other of list and view.
    Cell MiddleColumn() const;
    Cell OtherColumn() const;
    Cell AttachmentCell() const;
    static int& MiddleWidthSetting(bool viewInMiddle);

    bool KeepTree(bool invertShift) const;
    void CollapseTree();
    void BringTreeBack();
    void RestoreRiverColumns();
    // The attachment pane shown when the list's single selected message has attachments.
    void ShowAttachmentsOfSelection();
    bool SelectionHasAttachments() const;
    int AttachmentPaneSizeToShow() const;
    void Relayout();
    void StoreSizes();
    void EndPanes();
    // The active view follows the focus: the leaving and the new pane hear of it.
    void FollowFocus(QWidget* focused);
    ActivePane PaneOfWidget(const QWidget* widget) const;
    void NotifyActivation(ActivePane pane, bool activate);

    Layout m_layout = Layout::Classic;
    CWeberSplitterWnd* m_first = nullptr;
    CWeberSplitterWnd* m_second = nullptr;
    CFolderTree* m_tree = nullptr;
    CRegList* m_list = nullptr;
    CTesmoView* m_view = nullptr;
    CAttachmentView* m_attachments = nullptr;
    ActivePane m_activePane = ActivePane::None;
    std::unique_ptr<CTesmoDoc> m_doc;
    std::unique_ptr<FrameAttachmentNeighbours> m_attachmentNeighbours;
    std::unique_ptr<FrameListNeighbours> m_listNeighbours;
    std::unique_ptr<HtmlDisplayHooks> m_htmlHooks;
    bool m_created = false;
    bool m_destroyed = false;
    bool m_keepMaximized = true;
};

// Has the mail-window template make a CChildFrame (with its panes; null when one cannot be made).
// Returns the maker installed before.
FrameFactory InstallMailWindowFrame();
