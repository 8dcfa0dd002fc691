#pragma once
// CEditFrame: a composition in a top-level window of its own (EnEditFrame on), so that a message
// can be written beside the main window. It holds the same panes as the MDI composer (the tree at
// the left, the message view over the attachment row at the right), its own tool bar with the
// find box, its status bar and the main window's menus. Commands go to its view first, then to the
// frame, then to the main window's own dispatch, so that the main window's commands work here.
//
// Settings read: EditorWindowPos (written as the window moves and sizes), EnSamePos, EditBarAlign
// (written on close), TesmoTreeWidthPix (written when the window goes), TesmoAttachViewHeightPix,
// DispAttachSize, SmallAttachIcon, AttachAdjustPix, FlatToolbar, FindBoxFontNo, DisplayToolBar,
// DisplayStatusBar, ViewMode, DispCurCharCount, MailerUpHeightPercent, MailerLeftWidthPercent.

#include "editor/view/composition_panes_window.h"

#include <QMainWindow>
#include <QStringList>
#include <QUrl>

#include <memory>

class AttachmentPaneNeighbours;
class CTesmoAttach;
class CTesmoDoc;
class CTesmoStatusBar;
class CTesmoTree;
class CTesmoView;
class CWeberSplitterWnd;
class DocumentForView;
class DocumentView;
class QComboBox;
class QKeyEvent;
class QMenuBar;
class QToolBar;

// The frame's bars and boxes.
inline constexpr int kEditFrameToolBarId = 59392;
inline constexpr int kEditFrameStatusBarId = 59393;
inline constexpr int kEditFrameFindBoxId = 194;
// At most this many dropped files are taken at once.
inline constexpr int kMostDroppedFiles = 20;
// The address-book lookup, which the frame takes and ignores as the main window does.
inline constexpr int kAddressBookLookupCommand = 33099;
// The largest split percentage of the window-arrangement helpers.
inline constexpr int kMostSplitPercent = 90;

// What the frame needs of the main window and the application; the application installs them.
// Without them the frame has no menus, runs only its own and its view's commands, and never
// refuses to close.
class EditFrameNeighbours {
public:
    virtual ~EditFrameNeighbours() = default;
    // The main window's menus put on the frame's bar; their items run the command through the frame.
    virtual void FillMenuBar(class CEditFrame& /*frame*/, QMenuBar* /*bar*/) {}
    // The editor buttons of the customisation settings, with their pictures, put on the tool bar.
    virtual void FillToolBar(QToolBar* /*bar*/) {}
    // A command nobody in the frame took, run by the main window; false when it has none.
    virtual bool RunMainWindowCommand(int /*id*/) { return false; }
    // The main window's enabled and checked states of the command; false when it has none.
    virtual bool MainWindowCommandState(int /*id*/, bool& /*enabled*/, bool& /*checked*/) { return false; }
    // A quick search is running over this document.
    virtual bool QuickSearchRunsOn(const CTesmoDoc& /*doc*/) { return false; }
    // The quick search's find history, newest first.
    virtual QStringList FindHistory() { return {}; }
};
EditFrameNeighbours* SetEditFrameNeighbours(EditFrameNeighbours* neighbours);
EditFrameNeighbours& TheEditFrameNeighbours();

// The key table and the extended menu waiting for its item's key: every key press and release in
// the frame passes through them before the frame's windows see it. Their owner installs it;
// without it every key goes on to the focused window.
class EditFrameKeyTranslation {
public:
    virtual ~EditFrameKeyTranslation() = default;
    // True when the key was consumed (it then reaches no window of the frame).
    virtual bool TranslateKey(class CEditFrame& /*frame*/, const QKeyEvent& /*key*/) { return false; }
    // True when the key is one that TranslateKey would take: the frame claims it before the menu
    // bar's mnemonics and shortcuts see it (Alt+F of the table beats "ファイル(&F)").
    virtual bool ClaimsKey(const QKeyEvent& /*key*/) { return false; }
};
// Null restores the translation that consumes nothing; returns the previous one.
EditFrameKeyTranslation* SetEditFrameKeyTranslation(EditFrameKeyTranslation* translation);

// The local files among dropped URLs, whole paths, at most kMostDroppedFiles of them: a URL of
// another scheme or host names no file here.
QStringList DroppedLocalFiles(const QList<QUrl>& urls);

// Restores the window and moves it into the upper (first) or lower part of the rectangle, split at
// MailerUpHeightPercent of its height; the twin splits at MailerLeftWidthPercent of its width.
void PlaceWindowInRowPart(QWidget* window, bool first, const QRect& rect);
void PlaceWindowInColumnPart(QWidget* window, bool first, const QRect& rect);

class CEditFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CEditFrame(CTesmoDoc& doc, QWidget* parent = nullptr);
    ~CEditFrame() override;
    CEditFrame(const CEditFrame&) = delete;
    CEditFrame& operator=(const CEditFrame&) = delete;

    // WM_CREATE: the bars, the stored placement, the menus; false when the frame cannot be made.
    bool OnCreate();
    // The panes; false when one of them could not be made.
    bool OnCreateClient();
    // Unless EnSamePos, the stored placement's size is the window's.
    void PreCreateWindow();
    // Shows the window: maximised when it is the only composition, else as asked.
    void ActivateFrame(bool onlyComposition);
    // Keeps the tree column's width in TesmoTreeWidthPix (once).
    void DestroyWindow();

    // A key of the frame before its windows see it: true when the key translation consumed it.
    bool PreTranslateMessage(const QKeyEvent& key);

    // A command: the active view first, then the frame, then the main window. False when nobody
    // took it.
    bool OnCmdMsg(int id);
    // The command's state as the same chain answers it.
    bool CommandState(int id, bool& enabled, bool& checked);

    void ShowAttachmentPane(bool show);
    void FitAttachmentPane(int height);
    CTesmoView* GetActiveViewIfTesmoView() const;
    CTesmoView* GetActiveTesmoView() const;

    // Files dropped on the frame: the local ones go to the view's attachments; a beep without a
    // view. The number handed on.
    int DropFiles(const QList<QUrl>& urls);

    // The placement as EditorWindowPos keeps it.
    void StoreWindowPlacement();

    CTesmoDoc& Document() const { return m_doc; }
    CTesmoView* View() const { return m_panes.View(); }
    CTesmoTree* Tree() const { return m_panes.Tree(); }
    CTesmoAttach* Attachments() const { return m_panes.Attachments(); }
    QToolBar* ToolBar() const { return m_toolBar; }
    QComboBox* FindBox() const { return m_findBox; }
    CTesmoStatusBar* StatusBar() const { return m_statusBar; }
    bool IsActive() const { return m_active != 0; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Key presses and releases on their way to a window of this frame.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateStatusBar();
    void CreateToolBar();
    void ApplyStoredPlacement();
    Qt::ToolBarArea ToolBarSide() const;

    CTesmoDoc& m_doc;
    CompositionPanes m_panes;
    QToolBar* m_toolBar = nullptr;
    QComboBox* m_findBox = nullptr;
    CTesmoStatusBar* m_statusBar = nullptr;
    int m_active = 0;
    int m_created = 0;
    bool m_shown = false;
    bool m_destroyed = false;
};
