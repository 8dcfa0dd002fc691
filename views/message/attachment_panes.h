#pragma once
// The attachment panes: the mail window's pane beside the reading view (CAttachmentView) and the
// pane of a composition or document window (CTesmoAttach). Both keep the paths of their files and
// rebuild their list from them; the list is a QListView over AttachmentListModel.
//
// A received attachment is never run: a file that is a program (by its content or by its name)
// is neither handed to the desktop nor to a chosen program; the pane offers to save it instead.
//
// Settings read: SmallAttachIcon (at creation), DispAttachSize, EnableAttachmentColor,
// AttachmentTextColor, AttachmentBackColor, WarningSecurity2, WarningSecurity4,
// DisableDDForAttach, EnableDropMoveAttachment, EnUnlinkAttachOnDeleting, RereadEmlOnOpen, EmlExt,
// MaxReceiveMailLen, AttachmentSaveFPath (written back), TextFileNormalExt, MoveByRShift,
// RShiftRoundOrder.

#include "resources/menu_table.h"
#include "views/message/attachment_neighbours.h"

#include <QAbstractListModel>
#include <QIcon>
#include <QListView>
#include <QStringList>

class QAction;
class QFont;
class QMenu;
class QMimeData;
class ViewDocument;

// Commands of the panes.
inline constexpr int AttachmentOpenCommand = 33122;
inline constexpr int AttachmentSaveAsCommand = 33123;
inline constexpr int AttachmentDeleteCommand = 33161;
inline constexpr int AttachmentOpenInEditorCommand = 33162;
inline constexpr int AttachmentOpenAsMessageCommand = 33163;
inline constexpr int AttachmentOpenWithCommand = 33164;
inline constexpr int AttachmentRereadCommand = 33170;
inline constexpr int AttachmentExploreCommand = 33778;
inline constexpr int AttachmentAddCommand = 33787;
inline constexpr int AttachmentRemoveCommand = 33789;
inline constexpr int AttachmentSelectAllCommand = 32803;
inline constexpr int AttachmentPreviewTextCommand = 34400;
inline constexpr int AttachmentOpenAsDocumentCommand = 34480;
inline constexpr int AttachmentUnlinkCommand = 35228;

// Plug-in events the panes send, and the kinds of their context menus.
inline constexpr int AttachmentsDeletedPluginEvent = 1004;
inline constexpr int AttachmentsFilledPluginEvent = 1005;
inline constexpr int MailAttachmentMenuKind = 14;
inline constexpr int TesmoAttachmentMenuKind = 15;

// Limits: paths a pane lists, files one command handles, a path's length that gets a row.
inline constexpr int kMaxAttachmentPaths = 50;
inline constexpr int kMaxFilesPerCommand = 20;
inline constexpr int kMaxAttachmentPathChars = 260;

// True for a file that is a program or would be run by the desktop or by another system: the
// execute permission, an ELF, "#!" or "MZ" start, a desktop entry, a name whose last extension
// names a program, a script or a link (".exe", ".pif", ".js", ".desktop", ".sh" ...), whatever the
// extensions before it say, or a program's type in the desktop's MIME database. The same rule
// decides for links from messages (platform::IsProgramFile).
bool IsExecutableAttachment(const QString& path);
// True when the file holds OBJECT, APPLET or SCRIPT elements (at most MaxReceiveMailLen bytes read).
bool HasActiveHtmlElements(const QString& path);

// The rows of a pane: label, icon and the index of the row's path in the pane's path array.
class AttachmentListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum { PathIndexRole = Qt::UserRole + 1, PathRole };
    struct Row {
        int pathIndex = 0;
        QString path;
        QString label;
        QIcon icon;
    };

    explicit AttachmentListModel(QObject* parent = nullptr);

    void SetRows(QList<Row> rows);
    const QList<Row>& Rows() const { return rows_; }
    void SetColours(bool enabled, const QColor& text, const QColor& back);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    // The files of the rows as file URLs.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;

private:
    QList<Row> rows_;
    bool coloured_ = false;
    QColor text_, back_;
};

// The label of a file: its name, and with DispAttachSize its size in KB (on the same line for
// small icons, on a second line for large ones).
QString AttachmentLabel(const QString& path, bool smallIcons);
// The lines a large-icon label shows in a cell the given pixels wide: the file name wrapped onto
// the lines left by the size (at blanks, between Japanese characters, inside a word that is wider
// than the cell), only its last line elided; the size, when the label carries one, on a line of
// its own.
inline constexpr int kLargeIconLabelLines = 3;
QStringList LargeIconLabelLines(const QString& label, const QFont& font, int width, Qt::TextElideMode elide);
// The height of one label line: a Japanese name is drawn in a fallback font that may stand taller
// than the label's own font, and its lines must not run into the next one.
int LabelLineSpacing(const QFont& font);
// The icon of the file's kind; a program always shows as a program.
QIcon AttachmentIcon(const QString& path);

// What both panes share.
class AttachmentPane : public QListView {
    Q_OBJECT
public:
    AttachmentPane(AttachmentPaneNeighbours* neighbours, QWidget* parent);

    bool HasItems() const { return !paths_.isEmpty(); }
    void ClearItems();
    void SelectFirstIfNone();
    QStringList GetSelectedPaths() const;
    QString GetSingleSelectedPath() const;
    QStringList CopyAttachmentPaths() const { return paths_; }
    bool SmallIcons() const { return smallIcons_; }
    AttachmentListModel* Model() const { return model_; }

    // Runs a command of the pane; false when the pane has no such command or it is disabled.
    virtual bool RunCommand(int id);
    virtual bool IsCommandEnabled(int id) const;

    // The drag data of the selected files (at most 50) as file URLs; null when nothing is selected.
    QMimeData* MakeDragData() const;

protected:
    // Rebuilds the rows from at most 50 paths whose files exist; false when none is left.
    bool FillRows(const QStringList& paths);
    // The height the frame gives the pane for its rows.
    int MeasureHeight(bool measureExtent) const;

    // Opens each file (at most 20, one beep beyond); an executable is offered for saving instead.
    void OpenFiles(const QStringList& paths);
    void OpenFilesInEditor(const QStringList& paths);
    void OpenFilesInComposer(const QStringList& paths, bool asDocument);
    void OpenWithProgram(const QString& path);
    void SaveAs(const QString& path);
    QStringList FirstFiles(const QStringList& paths) const;

    // Dialogs; tests answer them.
    virtual QString ChooseSaveTarget(const QString& proposed);
    virtual QStringList ChooseFilesToAdd();
    // The program chosen in CAppPathDialog from the list (which the dialog may change); empty
    // when the dialog was closed without one.
    virtual QString ChooseProgram(QStringList& programs, const QString& lastChosen);
    // Runs the drag and gives the action the drop target took.
    virtual Qt::DropAction RunDrag(QMimeData* data, Qt::DropActions actions);
    // Tracks the popup at a screen point; the chosen action or null.
    virtual QAction* ExecMenu(QMenu& menu, const QPoint& screenPoint);

    // Tab and Shift+Tab are the pane's own keys, not the widgets' focus chain.
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void focusInEvent(QFocusEvent* event) override;

    virtual void ShowContextMenu(const QPoint& clientPoint) = 0;
    // A key of the pane's own; false to hand it to the list.
    virtual bool HandleKey(QKeyEvent* event) = 0;
    virtual bool AsksSecurityQuestion() const = 0;
    // Whether a drag may move the files out (the mail window's pane with EnableDropMoveAttachment).
    virtual bool AllowsDropMove() const { return false; }
    virtual void AfterDrop(const QStringList& paths, Qt::DropAction action);
    void RunMenu(const QPoint& clientPoint, const QList<QPair<int, QString>>& items, int kind, int account);
    QPoint FocusedRowCentre() const;

    AttachmentPaneNeighbours* neighbours_;
    AttachmentListModel* model_;
    QStringList paths_;
    bool smallIcons_;
};

// The mail window's pane.
class CAttachmentView : public AttachmentPane {
    Q_OBJECT
public:
    CAttachmentView(AttachmentPaneNeighbours* neighbours, QWidget* parent = nullptr);
    ~CAttachmentView() override;

    // The mail window's pane, while one exists.
    static CAttachmentView* TheAttachmentView();

    void FillFromPaths(const QStringList& paths, bool keepSize);
    bool FindAttachmentPath(const QString& path) const;
    // Deletes one file without asking, refills, and removes the emptied folder.
    void DeleteAttachment(const QString& path);

    bool RunCommand(int id) override;
    bool IsCommandEnabled(int id) const override;

protected:
    void ShowContextMenu(const QPoint& clientPoint) override;
    bool HandleKey(QKeyEvent* event) override;
    bool AsksSecurityQuestion() const override { return true; }
    bool AllowsDropMove() const override;
    void AfterDrop(const QStringList& paths, Qt::DropAction action) override;

private:
    void DeleteSelected();
    void UnlinkSelected();
    void RereadSelected();
    // Stores the file as a received message; false when it was not stored.
    bool RereadFile(const QString& path, bool* stop);
    // Deletes the files inside the allowed area (others beep), refills from the former paths and
    // removes the folder of the first deleted file when the pane is left empty.
    void DeleteFilesAndRefill(const QStringList& files);
};

// The pane of a composition or document window, over the document's attachment list.
class CTesmoAttach : public AttachmentPane {
    Q_OBJECT
public:
    CTesmoAttach(ViewDocument* document, AttachmentPaneNeighbours* neighbours, QWidget* parent = nullptr);

    void FillFromPaths(const QStringList& paths);
    // The document's list changed (update hint 34).
    void OnUpdate(int hint);
    void RemovePath(const QString& path);
    void AddFiles(const QStringList& chosen);

    bool RunCommand(int id) override;
    bool IsCommandEnabled(int id) const override;

protected:
    void ShowContextMenu(const QPoint& clientPoint) override;
    bool HandleKey(QKeyEvent* event) override;
    bool AsksSecurityQuestion() const override { return false; }

private:
    void RemoveSelected();
    void SetPathsAndRefill(const QStringList& paths);

    ViewDocument* document_;
};
