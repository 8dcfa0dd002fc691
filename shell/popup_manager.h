#pragma once
// The right-button menus the user composes from command ids: the message list's and the text
// windows'. The list
// of ids starts as the defaults; the settings pages that edit it and the program data file that
// keeps it come with the customisation sheet.

#include <QMenu>
#include <QPointer>
#include <QString>

#include <vector>

class QWidget;

class CPopupManeger {
public:
    // An entry that is a separator, and the entry that becomes the move-to-folder submenu.
    static constexpr unsigned kSeparator = 0xFFFFFFFF;
    static constexpr unsigned kMoveSubmenuCommand = 34251;
    // The most entries a menu holds.
    static constexpr int kMaxEntries = 30;
    // What is open: nothing, the editor's menu, the list's menu.
    enum Tracking : int { kIdle = 0, kEditorMenu = 1, kListMenu = 2 };

    CPopupManeger();
    virtual ~CPopupManeger();

    // The default list entries; their count.
    int ResetListDefaults();
    // The default entries of the text windows' menu; their count.
    int ResetEditorDefaults();
    // The text windows' menu built anew from its entries (separators and command texts, each id as
    // the action's object name), as the list's menu is.
    QMenu* BuildPopupMenu(QWidget* parent);
    // The list's menu built anew from the entries: separators, the move submenu labelled by
    // DefaultMoveOnMoveMenu, and each command with its menu text (its id as the action's object
    // name). The menu is the parent's child; it goes at the next build or with the parent.
    QMenu* BuildListPopupMenu(QWidget* parent);
    // Opens the menu last built at the screen point; the command chosen, 0 for none.
    int TrackPopup(int x, int y, QWidget* owner, bool listMenu);
    int TrackingState() const { return tracking_; }
    QMenu* Menu() const { return menu_; }

    std::vector<unsigned> listIds;
    std::vector<unsigned> editorIds;

private:
    // The menu belongs to the window it was built for and goes with it.
    QPointer<QMenu> menu_;
    int tracking_ = kIdle;
};

// The menu text of a mail window command: the menu bar's, else the text of the extended commands
// the key table offers; empty when neither knows it.
QString MailCommandDisplayText(unsigned command);

// The program's pop-up menus.
CPopupManeger& ThePopupManager();
