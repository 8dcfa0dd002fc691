#pragma once
// The address-book window's own settings file "adr.ini" (section [Settings]) and its search
// history "adrfind.his" (UTF-16LE without byte order mark, items separated by TAB, newest first),
// both in the address folder. They are read when the window opens and written whole together.

#include "addressbook/address_book.h"

#include <QString>

#include <array>

inline constexpr QLatin1StringView kAdrIniFileName{"adr.ini"};
inline constexpr QLatin1StringView kAdrFindHistoryFileName{"adrfind.his"};
inline constexpr char16_t kAdrIniSection[] = u"Settings";
inline constexpr int kAdrImportColumnCount = 7;  // name, address, memo fields 0..4
inline constexpr int kMaxAdrImportColumn = 100;
inline constexpr int kMaxMemoColumnNameLength = 100;
inline constexpr int kMaxLdapItemStrLength = 200;
inline constexpr int kAdrResultColumnCount = 4;
inline constexpr int kAdrResultSortKinds = kAdrResultColumnCount * 2;
// A history larger than this is not read: the window starts with none.
inline constexpr qint64 kMaxAdrFindHistoryBytes = 1024 * 1024;
// Column widths beyond this are taken for damage, not for a wish.
inline constexpr int kMaxAdrColumnPix = 4000;

struct AdrWindowSettings {
    std::array<QString, kMemoFieldCount> memoColNames{QStringLiteral(u"メモ")};
    // Widths of memo columns 1..4 (index 0 unused: the list's comment width is a mailer setting).
    std::array<int, kMemoFieldCount> memoColPix{0, 50, 50, 50, 50};
    int adrFindItem = 0;
    QString adrFindPlace;
    std::array<int, kAdrResultColumnCount> findPix{118, 125, 192, 120};  // name, address, other, list
    QString ldapOtherItemPos;
    std::array<int, kAdrImportColumnCount> adrImportCol{1, 2, 3, 0, 0, 0, 0};
    int adrResultSortType = 0;
    int dsFindHis = 0;
    QString ldapItemStr;
    QString findHistory;  // the items of adrfind.his, TAB-separated, newest first

    bool operator==(const AdrWindowSettings&) const = default;
};

// Reads both files of the folder; a missing file, a missing key or a value out of range gives the
// default of what it holds; a history over 1 MiB is not read.
AdrWindowSettings ReadAdrWindowSettings(const QString& addressFolder);
// Writes every value into adr.ini (other lines of the file stay as they were) and the history
// file whole; false when either could not be written.
bool WriteAdrWindowSettings(const QString& addressFolder, const AdrWindowSettings& settings);

// "AdrImportCol": seven numbers 0..100 separated by commas; anything else gives false.
bool ParseAdrImportCol(QStringView text, std::array<int, kAdrImportColumnCount>& columns);
QString FormatAdrImportCol(const std::array<int, kAdrImportColumnCount>& columns);
