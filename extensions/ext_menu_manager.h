#pragma once
// The user's extended menus: up to 20 pop-up menus of up to 20 items each (editor and mailer
// commands, macros, separators), with a title that the extension bar shows. They live in two
// sections of the second program data file: the menus, then the macro names of their items.

#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class DataFileWriter;
class QWidget;

inline constexpr int kMaxExtMenus = 20;
inline constexpr int kMaxExtMenuItems = 20;
// An item's command that is a separator, and the marker of a macro item (its name in itemTexts).
inline constexpr quint32 kExtMenuSeparator = 0xFFFFFFFFu;
inline constexpr quint32 kExtMenuMacroItem = 33300;

// One row of a built pop-up: a separator, or a text with the command it sends.
struct ExtMenuPopupItem {
    QString text;
    quint32 command = 0;
    bool separator = false;
};

struct ExtMenuRecord {
    QString title;
    quint32 delay = 0;  // access-key wait, milliseconds
    quint32 count = 0;  // items, 0 to kMaxExtMenuItems
    std::array<quint32, kMaxExtMenuItems> commands{};
    std::array<quint8, kMaxExtMenuItems> accessKeys{};
};

class CExtMenuManeger {
public:
    CExtMenuManeger() = default;
    virtual ~CExtMenuManeger() = default;

    // Empty title, no wait, no items.
    void ResetMenu(int m);
    // Menu m's title; empty for m outside 0 to 19.
    QString GetMenuTitle(int m) const;

    // The command item i of menu m runs: a macro item's own id (33300 + 20 m + i), else the stored
    // command; 33300 past the menu's items.
    quint32 GetMenuItemCommand(int m, int i) const;
    // The item count of menu m and, in first, the command of its first item (0 when empty or for
    // m outside 0 to 19, whose count is 0).
    int GetItemCountAndFirstCommand(int m, quint32* first) const;
    // The stored command of the first item of menu m with that access key; 0 for none or key 0.
    quint32 FindAccessKeyCommand(int m, quint8 key) const;
    // The macro name of item i when it is a macro item, else empty.
    QString GetMacroItemName(int m, int i) const;

    // Builds popup for menu m: separators, macro names, and for other commands the text
    // commandText gives (the key table's, which the shell owns), each with "(&key)" when the item
    // has an access key. False when the menu has no items.
    bool BuildExtMenuPopup(int m, const std::function<QString(quint32 command)>& commandText);
    // Shows the built pop-up at the screen point with owner as its parent and waits for the
    // choice: the chosen command, 0 when the pop-up was closed without one.
    quint32 TrackExtMenuPopup(int m, int x, int y, QWidget* owner);

    // The menu section: count (written as 20), then per menu title, delay, item count and per
    // item its command and access-key byte. The text section: count (20), then per menu its item
    // count and per item the macro name (empty for other items). Each returns the bytes used.
    qsizetype WriteMenuSection(DataFileWriter& out) const;
    qsizetype ReadMenuSection(QByteArrayView bytes);
    qsizetype WriteItemTextSection(DataFileWriter& out) const;
    qsizetype ReadItemTextSection(QByteArrayView bytes);

    std::array<ExtMenuRecord, kMaxExtMenus> menus;
    std::array<std::array<QString, kMaxExtMenuItems>, kMaxExtMenus> itemTexts;
    // The pop-up last built.
    std::vector<ExtMenuPopupItem> popup;
};

// The sections' lengths at the start of the bytes (size of them), 0 when invalid: a menu count
// outside 1 to 20, a menu of more than 20 items, or anything running past the end.
qsizetype ValidateExtMenuSection(QByteArrayView bytes, qsizetype size);
qsizetype ValidateExtMenuTextSection(QByteArrayView bytes, qsizetype size);

CExtMenuManeger& TheExtMenuManager();

// Makes the extended menus the owner of their two sections of the second data file; the start-up
// calls it before the file is loaded.
void InstallExtMenuDataFileSections();
