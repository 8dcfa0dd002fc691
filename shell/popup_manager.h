#pragma once
// The right-button menus the user composes from command ids: the message list's and the text
// windows', each entry with an optional access-key character. The lists live in three sections of
// the second data file; the menu is built anew from its list whenever it opens.

#include <QMenu>
#include <QPointer>
#include <QString>

#include <vector>

class DataFileWriter;
class QByteArrayView;
class QWidget;

// The pop-up menu of a list: its kind says whose it is.
class CSelfMenu : public QMenu {
public:
    static constexpr int kListMenu = 1;
    static constexpr int kEditorMenu = 2;
    CSelfMenu(int kind, QWidget* parent) : QMenu(parent), kind_(kind) {}
    int Kind() const { return kind_; }

private:
    int kind_;
};

class CPopupManeger {
public:
    // An entry that is a separator, and the entry that becomes the move-to-folder submenu.
    static constexpr unsigned kSeparator = 0xFFFFFFFF;
    static constexpr unsigned kMoveSubmenuCommand = 34251;
    // The most entries a menu holds.
    static constexpr int kMaxEntries = 30;
    // The default list's item count, at which an item without an id is the move submenu.
    static constexpr int kDefaultListCount = 21;
    // What is open: nothing, the editor's menu, the list's menu.
    enum Tracking : int { kIdle = 0, kEditorMenu = 1, kListMenu = 2 };

    CPopupManeger();
    virtual ~CPopupManeger();

    // The default lists (all keys 0); their counts.
    int ResetListDefaults();
    int ResetEditorDefaults();
    // The text windows' menu built anew from its entries, each id as the action's object name.
    QMenu* BuildPopupMenu(QWidget* parent);
    // The list's menu built anew: separators, the move submenu labelled by DefaultMoveOnMoveMenu,
    // and each command with its menu text. The menu is the parent's child.
    QMenu* BuildListPopupMenu(QWidget* parent);
    // Opens the menu last built at the screen point; the command chosen, 0 for none.
    int TrackPopup(int x, int y, QWidget* owner, bool listMenu);
    int TrackingState() const { return tracking_; }
    QMenu* Menu() const { return menu_; }
    int IsTrackingEditorMenu(const QMenu* menu) const;
    int IsTrackingListMenu(const QMenu* menu) const;

    // The text with the entry's access key put after its "&"; unchanged without a key.
    QString ApplyEditorAccessKey(const QString& text, unsigned id, int itemCount) const;
    QString ApplyListAccessKey(const QString& text, unsigned id, int itemCount) const;

    // The three sections of the second data file: the editor's ids, the list's ids, the keys.
    qsizetype WriteEditorIds(DataFileWriter& out) const;
    qsizetype WriteListIds(DataFileWriter& out) const;
    qsizetype WriteKeys(DataFileWriter& out) const;
    qsizetype ReadEditorIds(QByteArrayView data);
    qsizetype ReadListIds(QByteArrayView data);
    qsizetype ReadKeys(QByteArrayView data);
    static qsizetype ValidateIds(QByteArrayView data);
    static qsizetype ValidateKeys(QByteArrayView data);

    std::vector<unsigned> listIds;
    std::vector<unsigned> editorIds;
    std::vector<quint8> listKeys;
    std::vector<quint8> editorKeys;

private:
    QPointer<CSelfMenu> menu_;
    int tracking_ = kIdle;
};

// The menu text of a mail window command as the list's menu shows it; empty when no table knows it.
QString MailCommandDisplayText(unsigned command);

// The program's pop-up menus.
CPopupManeger& ThePopupManager();
// The three sections of the second data file given to the pop-up menus.
void InstallPopupMenuDataFileSections();
