#pragma once
// The user's extended menus: up to 20 pop-up menus of up to 20 items each (editor and mailer
// commands, macros, separators), with a title that the extension bar shows. They live in two
// sections of the second program data file: the menus, then the macro names of their items.

#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>

class DataFileWriter;

inline constexpr int kMaxExtMenus = 20;
inline constexpr int kMaxExtMenuItems = 20;
// An item's command that is a separator, and the marker of a macro item (its name in itemTexts).
inline constexpr quint32 kExtMenuSeparator = 0xFFFFFFFFu;
inline constexpr quint32 kExtMenuMacroItem = 33300;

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

    // The menu section: count (written as 20), then per menu title, delay, item count and per
    // item its command and access-key byte. The text section: count (20), then per menu its item
    // count and per item the macro name (empty for other items). Each returns the bytes used.
    qsizetype WriteMenuSection(DataFileWriter& out) const;
    qsizetype ReadMenuSection(QByteArrayView bytes);
    qsizetype WriteItemTextSection(DataFileWriter& out) const;
    qsizetype ReadItemTextSection(QByteArrayView bytes);

    std::array<ExtMenuRecord, kMaxExtMenus> menus;
    std::array<std::array<QString, kMaxExtMenuItems>, kMaxExtMenus> itemTexts;
};

// The sections' lengths at the start of the bytes (size of them), 0 when invalid: a menu count
// outside 1 to 20, a menu of more than 20 items, or anything running past the end.
qsizetype ValidateExtMenuSection(QByteArrayView bytes, qsizetype size);
qsizetype ValidateExtMenuTextSection(QByteArrayView bytes, qsizetype size);

CExtMenuManeger& TheExtMenuManager();

// Makes the extended menus the owner of their two sections of the second data file; the start-up
// calls it before the file is loaded.
void InstallExtMenuDataFileSections();
