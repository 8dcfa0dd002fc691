#pragma once
// The panes of a composition's window, whichever frame holds them (an MDI child of the main
// window, or a window of its own): the tree pane beside the document's view above its attachment
// row, in two splitters. The attachment row is shown, hidden and fitted here, and the pane's calls
// on its frame (size, focus, the header bar's button labels) are answered by these panes.
//
// Settings read: TesmoTreeWidthPix, TesmoAttachViewHeightPix, DispAttachSize, SmallAttachIcon,
// AttachAdjustPix.

#include <Qt>

#include <memory>

class AttachmentPaneNeighbours;
class CTesmoAttach;
class CTesmoDoc;
class CTesmoTree;
class CTesmoView;
class CWeberSplitterWnd;
class DocumentForView;
class DocumentView;

// The view's height at creation: more than any window has, so that the attachment row is hidden.
inline constexpr int kTesmoViewInitialHeight = 3000;

class CompositionPanes {
public:
    explicit CompositionPanes(CTesmoDoc& doc);
    ~CompositionPanes();
    CompositionPanes(const CompositionPanes&) = delete;
    CompositionPanes& operator=(const CompositionPanes&) = delete;

    // The outer splitter, made once; the frame puts it into its window before MakePanes, so that
    // every pane is the window's from the start and a creation failing half-way leaves nothing
    // behind when the window goes.
    CWeberSplitterWnd* MakeSplitters();
    // The tree, the view and the attachment row; false when the view could not be made.
    bool MakePanes();

    CWeberSplitterWnd* Outer() const { return outer_; }
    CTesmoTree* Tree() const { return tree_; }
    CTesmoView* View() const { return view_; }
    CTesmoAttach* Attachments() const { return attachments_; }
    DocumentForView* AttachmentDocument() const { return attachmentDocument_.get(); }

    // The attachment row stops following the document; the frame calls it before it deletes the
    // panes (the destructor does it otherwise).
    void LeaveDocument();

    // Keeps the tree pane's width in TesmoTreeWidthPix (a window never shown has none of its own).
    void KeepTreeWidth(bool shown) const;

    // Shows or hides the attachment row, the view giving or taking the room.
    void ShowAttachmentPane(bool show);
    // With small icons, fits the attachment row to content of this height (0 hides it).
    void FitAttachmentPane(int contentHeight);

private:
    class PaneNeighbours;
    class AttachmentPaneView;

    CTesmoDoc& doc_;
    CWeberSplitterWnd* outer_ = nullptr;
    CWeberSplitterWnd* inner_ = nullptr;
    CTesmoTree* tree_ = nullptr;
    CTesmoView* view_ = nullptr;
    CTesmoAttach* attachments_ = nullptr;
    std::unique_ptr<DocumentForView> attachmentDocument_;
    std::unique_ptr<AttachmentPaneNeighbours> attachmentNeighbours_;
    std::unique_ptr<DocumentView> attachmentView_;
};
