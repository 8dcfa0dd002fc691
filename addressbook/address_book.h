#pragma once
// One address book in memory and the text of its file. A book is a UTF-16LE text file (no byte-order
// mark, CR LF line ends) in the data folder's address folder, named after the book with ".adr";
// each entry is three lines: the display line, the address line and the memo line. An address
// entry's address line holds its mail address; a group entry's address line is one TAB.
//
// Books are not kept between operations: each window, dialog or look-up loads what it needs, works
// on the copy and writes it back.

#include <QString>
#include <QStringView>

#include <array>

inline constexpr int kMaxBookEntries = 500;
inline constexpr int kMaxAddressBooks = 50;
// The reader refuses a longer file (out-of-memory message); the writer never writes one.
inline constexpr qsizetype kMaxBookFileCharacters = 400000;
inline constexpr char16_t kDefaultBookName[] = u"常用アドレス";
// The default book's name in earlier releases (half-width katakana), migrated at start-up.
inline constexpr char16_t kOldDefaultBookName[] = u"常用ｱﾄﾞﾚｽ";
inline constexpr char16_t kAddressBookExtension[] = u".adr";
// The memo line's fields after the optional mark prefix "$#n$#".
inline constexpr int kMemoFieldCount = 5;
inline constexpr int kMaxEntryMark = 7;

struct AddressBookRecord {
    QString name;   // the file title without ".adr"
    int count = 0;  // entries in use, 0 to kMaxBookEntries
    std::array<QString, kMaxBookEntries> display;
    std::array<QString, kMaxBookEntries> address;
    std::array<QString, kMaxBookEntries> memo;

    // A group entry's address line begins with TAB.
    bool IsGroupEntry(int i) const { return address[i].startsWith(u'\t'); }
    // An address line equal (case-sensitive, whole line) to one of the first n entries'.
    bool ContainsAddress(int n, const QString& line) const;
};

// The path of a book's file: the address folder, the name and ".adr".
QString AddressBookPath(const QString& name);

// Reads one book file. maxEntries 0 means kMaxBookEntries; lines beyond three times it are ignored.
// The record's name is the file title. False for a missing or unreadable file, a file over
// kMaxBookFileCharacters (message 59399) and a line count that is not a multiple of three (beep).
bool ReadAddressBookFile(const QString& path, AddressBookRecord& record, int maxEntries = 0);
bool AddressBookFileExists(const QString& name);

// At start-up, once the address folder exists: the default book under its old half-width name is
// copied to the new name (the old file then becomes ".old"); with neither, an empty default book
// is made. True when the default book exists afterwards.
bool MigrateDefaultAddressBookName();

// Line functions.
QString TakeTextBeforeTab(const QString& line);
QString GetSecondTabField(const QString& line);
// The member list: the text after the second TAB, trimmed; empty when there is none.
QString GetMemberListText(const QString& line);
QString GetFirstBlankToken(const QString& line);
QString GetSecondBlankToken(const QString& line);
// The mark 0 to 7 of a memo line that starts "$#n$#"; 0 otherwise.
int GetAddressMarkIndex(const QString& memoLine);
QString StripMarkPrefix(const QString& memoLine);
// The prefix only for a mark 1 to 7; trailing empty fields leave no TAB.
QString MakeMemoLine(int mark, const std::array<QString, kMemoFieldCount>& memos);
