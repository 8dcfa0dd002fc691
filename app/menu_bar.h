#pragma once
// The main window's menu bar, built from the menu table of the resources. Each item is a QAction
// named "command-<id>" that carries its id as data; choosing it (or its shortcut) dispatches the
// id to whoever handles it: the main frame, the mail window's panes, the reading view, the
// application, or this bar itself for the version dialog. Each pop-up asks the handlers for the
// enabled and checked states of its items as it opens; a shortcut asks them before it runs.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class CRegList;
class CTesmoApp;
class CTesmoView;
class QAction;
class QMenu;
class QMenuBar;

class MenuBar : public QObject {
    Q_OBJECT
public:
    // The version dialog, which the bar shows itself.
    static constexpr int ID_APP_ABOUT = 57664;
    // The mail window's header display mode and HTML display switches.
    static constexpr int ID_CYCLE_HEADER_VIEW = 33158;
    static constexpr int ID_TOGGLE_HTML_DISPLAY = 33715;
    // Mail-edit mode of the reading view: the shown message can be edited and is written back.
    static constexpr int ID_MAIL_EDIT = 33710;
    // Mail-edit mode rewrites the header too (EnableHeaderEdit).
    static constexpr int ID_HEADER_EDIT = 33711;
    // The message list's delete command and the move menu shown at the list.
    static constexpr int ID_DELETE_MESSAGES = 33131;
    static constexpr int ID_MOVE_MENU = 34251;
    // Empties the current account's trash, asking first.
    static constexpr int ID_EMPTY_TRASH = 33184;
    // Compaction of a range of folders (asked), and of the list's folder; duplicate deletion.
    static constexpr int ID_COMPACTION = 33115;
    static constexpr int ID_COMPACT_CURRENT_FOLDER = 34343;
    static constexpr int ID_DELETE_DUPLICATES = 34290;
    // Message files imported into the import folder.
    static constexpr int ID_IMPORT = 33114;
    static constexpr int ID_SORT_BY_RULES = 33107;

    // Who carries a command out.
    // Composition: the active composition's own file commands (Save, Save As, Close).
    enum class Target { None, Frame, MailWindow, View, Application, MenuBar, Composition };
    static Target TargetOf(int id);

    // Builds the bar on the application's main frame (which must exist) and becomes its child.
    explicit MenuBar(CTesmoApp& app);
    ~MenuBar() override;
    MenuBar(const MenuBar&) = delete;
    MenuBar& operator=(const MenuBar&) = delete;

    QMenuBar* Bar() const { return bar_; }
    // The item of the id (the first recent file for the recent files); null when there is none.
    QAction* Action(int id) const;

    // Runs the command; false when nothing took it (no handler, or its window is not there).
    bool Dispatch(int id);
    // The command's state now; an id without a handler is disabled.
    struct State {
        bool enabled = false;
        bool checked = false;
    };
    State CommandState(int id) const;
    // Sets every item of the pop-up (and the recent files in it) as the handlers say.
    void UpdateMenu(QMenu* menu);
    // A tool-bar button's state: as its menu item's, and disabled when no handler takes its command
    // (a command not built yet), so that no button is there that does nothing.
    State ButtonState(int id) const;
    // Sets the buttons of the main frame's tool bars as ButtonState says; runs whenever the program
    // goes idle, as the buttons' update did on the original platform.
    void UpdateBarButtons();

    // The application's side, as the application object gives it; tests put a recorder in place.
    std::function<bool(int)> runApplicationCommand;
    std::function<bool(int)> applicationCommandEnabled;
    std::function<QStringList()> recentFileTexts;

private:
    void Build();
    QAction* AddCommand(QMenu* menu, int id, const QString& text);
    QAction* AddMarkMenu(QMenu* menu, int id, const QString& text);
    void Trigger(int id);
    void FillRecentFiles();
    void FillWindowList();

    CTesmoApp& app_;
    QMenuBar* bar_ = nullptr;
    QList<QAction*> recentFiles_;
    QList<QAction*> windowList_;
};

// Puts the menu bar on the application's main frame; it lives as long as the frame.
MenuBar* InstallMenuBar(CTesmoApp& app);
// The menu bar put on the application's main frame, or null.
MenuBar* TheMenuBar(const CTesmoApp& app);

// Mail-edit mode of the reading view on or off. On: the shown message becomes editable (not in an
// IMAP4 account, whose messages live on the server: a beep); with header editing the list shows it
// again, header and all. Off: the edited text is written back into the message first.
void TurnMailEdit(CTesmoView& view, CRegList* list, bool on);
// The same for the mail window's reading view, when there is one.
void TurnMailEditOn();
void TurnMailEditOff();
