#pragma once
// The window of one composition or file document: an MDI child that holds the document's view
// (header bar and editing window) above its attachment pane, beside the tree pane. It keeps the
// tree's width in TesmoTreeWidthPix, shows and hides the attachment row, places itself beside the
// mail window's list, refuses to close while the main frame uses its document, and gives the tool
// tips of the user tools and the remembered folders.
//
// Settings read: TesmoTreeWidthPix (written back when the window goes), TesmoAttachViewHeightPix,
// DispAttachSize, SmallAttachIcon, AttachAdjustPix, AdjustEditorWndPos.

#include "editor/view/composition_panes_window.h"

#include <QMdiSubWindow>

#include <memory>
#include <optional>

class AttachmentPaneNeighbours;
class CTesmoAttach;
class CTesmoDoc;
class CTesmoTree;
class CTesmoView;
class CWeberSplitterWnd;
class DocumentForView;
class DocumentView;

// The show states ActivateFrame takes: the window's own, hidden, maximised.
inline constexpr int FrameShowDefault = -1;
inline constexpr int FrameShowHidden = 0;
inline constexpr int FrameShowMaximized = 3;
// The strip beside the mail window's list is taken only when it is at least this wide or high.
inline constexpr int kPlaceBesideLeast = 20;

// Where a window placed beside the mail window's list goes in an MDI client of the given size,
// the list's lower right corner being the point: the strip below it when that is the longer way
// to the client's edge, else the strip to its right; nothing when that strip is too narrow.
std::optional<QRect> PlaceBesideRect(QSize client, QPoint point);

class CTesmoMCW : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit CTesmoMCW(CTesmoDoc& doc, QWidget* parent = nullptr);
    ~CTesmoMCW() override;
    CTesmoMCW(const CTesmoMCW&) = delete;
    CTesmoMCW& operator=(const CTesmoMCW&) = delete;

    // Makes the panes; false when one of them could not be made.
    bool OnCreateClient();

    CTesmoDoc& Document() const { return m_doc; }
    CTesmoView* View() const { return m_panes.View(); }
    CTesmoTree* Tree() const { return m_panes.Tree(); }
    CTesmoAttach* Attachments() const { return m_panes.Attachments(); }

    // Shows the window in its MDI area: maximised when no other composition is open, or without
    // showing it while the application switches windows. The first time, with AdjustEditorWndPos,
    // the window first goes beside the mail window's list.
    void ActivateFrame(int showState = FrameShowDefault);
    // Keeps the tree pane's width in TesmoTreeWidthPix (once; the destructor does it otherwise).
    void DestroyWindow();

    // Shows or hides the attachment row, the view giving or taking the room.
    void ShowAttachmentPane(bool show);
    // With small icons, fits the attachment row to content of this height (0 hides it).
    void AdjustAttachmentPane(int contentHeight);
    // Places the window beside the mail window's list whose lower right corner is the point.
    void PlaceBesideMailWindow(QPoint point);

    // The tool-tip notification of a command's button: the user tool's menu text or the
    // remembered folder's path for their commands, else the given text.
    QString OnNotify(int command, const QString& defaultText) const;

protected:
    // Closing asks the document to close (with the save question); a document the main frame
    // is using stays open, with a beep. The window itself goes with its document.
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    CTesmoDoc& m_doc;
    CompositionPanes m_panes;
    bool m_activated = false;
    bool m_shown = false;
    bool m_destroyed = false;
};
