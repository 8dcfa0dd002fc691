#pragma once
// Drives the running program's main window as a user does: commands from the menu and the tool
// bar as a user finds them (a missing or disabled one is refused), keys into the focused window,
// a folder in the tree and a row in the list picked by the texts the user sees, and the texts read
// back from the list, the reading view, the attachment pane and the status bar. A modal box or
// dialog runs its own event loop, so its answer is armed before the step that opens it; a timer
// answers it by its button text once it is up.
//
// Every wait is on a condition polled while the interface thread's events run, bounded by a
// limit; a wait that runs out fails the test naming what it waited for. Nothing here installs
// anything into the program: what the driver cannot reach through the window is not there.
// Interface thread only; needs the started program's main frame.

#include <QList>
#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <QPointer>
#include <QElapsedTimer>
#include <QTimer>
#include <Qt>

#include <deque>

#include <functional>
#include <memory>

class CChildFrame;
class CMainFrame;
class QAction;
class QMimeData;
class QWidget;

class UserDriver {
public:
    // The longest a step waits for the program before it fails (a receive from a real server
    // included).
    static constexpr int kStepLimitMs = 60000;
    // A box or dialog comes up at once, or not at all.
    static constexpr int kModalLimitMs = 10000;

    UserDriver();
    ~UserDriver();
    UserDriver(const UserDriver&) = delete;
    UserDriver& operator=(const UserDriver&) = delete;

    // ---- commands ----
    // Chooses the menu item of the id, as a user does after opening its menu (which asks for the
    // items' states first). Fails when there is no such item or it is disabled.
    bool RunCommand(int id);
    // Clicks the main window's tool-bar button of that text. Fails when there is none, or it is
    // hidden or disabled.
    bool ClickToolButton(const QString& text);
    // The texts of the main window's tool-bar buttons, bar by bar, in their order.
    QStringList ToolButtonTexts() const;

    // ---- keys ----
    // Types the text into the focused control (fails when nothing has the focus).
    bool TypeText(const QString& text);
    bool PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // ---- the mail window ----
    // Clicks the folder whose label in the tree is name (a label "name (3)" counts as name), after
    // opening the items above it; "account/folder" names the one under that account. Fails when
    // the tree has no such folder.
    bool OpenFolder(const QString& name);
    // Opens the folder's item (its "+"), which lists the folders below it. Fails when the tree
    // shows no such folder.
    bool ExpandFolder(const QString& name);
    // Drops data on the folder as a drag from another window delivers it (entering the tree,
    // moving over the folder, releasing there) with the action and keys held. Fails when the
    // tree shows no such folder; true when the tree took the drop.
    bool DropOnFolder(const QString& name, const QMimeData& data, Qt::DropAction action,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Presses the left button on the folder from, drags it onto the folder to and releases it
    // there, with the keys held (Ctrl: a copy). Fails when either is not shown.
    bool DragFolder(const QString& from, const QString& to, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // The labels of the tree's items, depth first, indented by two blanks per level.
    QStringList FolderLabels() const;
    // The count label painted after the folder's name, read from a fresh paint of the tree
    // (empty when none shows), and how many of the label's pixels are painted in the colour.
    QString FolderCountLabel(const QString& name) const;
    int FolderCountLabelPixels(const QString& name, const QColor& colour) const;
    // The folder's name is painted bold.
    bool FolderNameIsBold(const QString& name) const;
    // The pixels of about that colour in the folder's name.
    int FolderNamePixels(const QString& name, const QColor& colour) const;
    // The index of the image the tree draws beside the item's name while it is not selected; -1
    // when no item shows the name.
    int FolderImage(const QString& name) const;
    // Clicks the first row of the list whose subject cell is subject (or, when none is, contains
    // it); fails when no row shows it.
    bool SelectRow(const QString& subject);
    // The list's rows as the user sees them: subject, sender, date and size, tab-separated.
    QStringList ListRows() const;
    // The subject cells of the list, top to bottom.
    QStringList ListSubjects() const;
    // The titles of the list's column headers, left to right, as shown (sort markers included).
    QStringList ListHeaderTitles() const;
    // Clicks the list's column header whose title, less a sort marker (" △", " ▽"), is title; an
    // empty title is the first column without one. The right button opens the header's menu (armed
    // with ChooseInNextMenu). Fails when the header shows no such column.
    bool ClickListHeader(const QString& title, Qt::MouseButton button = Qt::LeftButton,
                         Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // The subject cells of the rows the list shows on screen now, top to bottom: what a user sees
    // without scrolling (and all a large list needs drawn).
    QStringList ShownSubjects() const;
    // Clicks the row on screen whose subject cell is subject; fails when none shows it.
    bool ClickShownRow(const QString& subject);
    // Presses the left button on the row of the list whose subject cell is from (or contains it),
    // drags to the row of to and, unless keepHeld, releases it there; fails when either row is
    // not shown. A drop that asks a question returns once it is answered (AnswerNextModal).
    bool DragListRow(const QString& from, const QString& to, bool keepHeld = false);
    // The subjects of the rows the list shows as unread, top to bottom.
    QStringList UnreadSubjects() const;
    // The subject of the list's current row, empty when none is current.
    QString SelectedSubject() const;
    // The reading view's whole text (header lines included), empty when no view is there.
    QString ViewText() const;
    // The labels of the attachment pane's rows.
    QStringList AttachmentLabels() const;
    // The status bar's panes, left to right.
    QStringList StatusPanes() const;
    // The MDI windows other than the mail window (compositions, news windows), by title.
    QStringList OtherWindowTitles() const;
    // The whole text each of those windows shows in its editing view, in the same order (empty
    // for a window without one).
    QStringList OtherWindowTexts() const;

    // ---- modal boxes and dialogs ----
    // Arms the answer to the next modal box or dialog: once it is up, fill (when given) works
    // in it, then the button whose text (without its mnemonic) is buttonText is clicked. Several
    // answers armed before one step answer the boxes it opens one after the other, in order.
    void AnswerNextModal(const QString& buttonText, std::function<void(QWidget*)> fill = {});
    // The same for a button that opens a box or dialog of its own (a load's options): the answers
    // armed after this one answer that box, and the ones it opens, in order.
    void AnswerNextModalOpeningBox(const QString& buttonText, std::function<void(QWidget*)> fill = {});
    // After the step that should have opened it: true once the oldest armed answer was given;
    // fails naming what when no box or dialog came up within limitMs, or its button was not there.
    bool ModalAnswered(const QString& what, int limitMs = kModalLimitMs);
    // Arms the answer to the next file dialog: once it is up, the file name box gets fileName
    // typed over what the dialog proposed, and Enter is pressed, as a user names the file.
    // ModalAnswered tells whether it was given (a box that is no file dialog fails it).
    void AnswerNextFileDialog(const QString& fileName);
    // Arms the choice in the next pop-up menu: once it is up, the item of that text (without its
    // mnemonic) is chosen, as with the arrow keys and Enter. MenuChosen tells whether it was.
    void ChooseInNextMenu(const QString& itemText);
    bool MenuChosen(const QString& what, int limitMs = kStepLimitMs);
    // The texts of the boxes and dialogs answered so far (a box's text, a dialog's title).
    QStringList AnsweredModalTexts() const;

    // ---- waiting ----
    // Runs the interface thread's events until done holds; fails naming what after limitMs.
    bool WaitFor(const std::function<bool()>& done, const QString& what, int limitMs = kStepLimitMs);
    // Waits until no send or receive runs, and the frame's posted messages have been handled.
    bool WaitUntilIdle(const QString& what, int limitMs = kStepLimitMs);

    // ---- pictures ----
    // Saves the main window's picture as screenshots/journeys/<name>.png of the build folder.
    void Screenshot(const QString& name) const;

    CMainFrame* Frame() const;
    CChildFrame* MailWindow() const;

private:
    struct ArmedModal;
    QAction* FindToolAction(const QString& text) const;

    void AnswerOpenModal();
    // A box nobody armed an answer for, open longer than kModalLimitMs, fails the step and is
    // closed: the user would see it, and the run must not hang on it.
    void CloseUnexpectedModal();
    // Types the armed name into the file dialog's name box and presses Enter; false (the armed
    // answer failed, the dialog closed) when modal is no file dialog.
    bool AnswerFileDialog(QWidget* modal, ArmedModal* armed);
    // The tree's item that name names (as OpenFolder reads it); invalid, with a failure naming
    // what the tree shows, when there is none.
    int FolderPixels(const QString& name, const QColor& colour, bool countLabel) const;
    QModelIndex FindFolderItem(const QString& name) const;
    // The same item after opening the items above it and scrolling it into view.
    QModelIndex ShowFolderItem(const QString& name);

    std::deque<std::unique_ptr<ArmedModal>> armedModals_;
    QTimer modalPoll_;
    QTimer unexpectedPoll_;
    QPointer<QWidget> unexpected_;
    QElapsedTimer unexpectedSince_;
    QPointer<QWidget> lastAnswered_;
    std::unique_ptr<ArmedModal> armedMenu_;
    QStringList answered_;
};
