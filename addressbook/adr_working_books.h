#pragma once
// The address-book window's working copy of every book and of the nickname table, and what the
// window's panes do to it: nothing reaches disk before a save.

#include "addressbook/adr_maneger.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <span>
#include <vector>

// Sort kinds: two per column, even ascending, odd descending.
inline constexpr int kAdrSortKindsPerColumn = 2;
// Copy and drag texts: at most this many characters per selected row.
inline constexpr int kMaxCopyRowLength = 800;
inline constexpr int kMaxDroppedLines = kMaxBookEntries * 3;

using MemoColumnNames = std::array<QString, kMemoFieldCount>;

struct AdrWorkingCopy {
    std::vector<std::unique_ptr<AddressBookRecord>> books;
    QStringList knownNames;  // the names on disk: at the opening or the last save
    NicknameTable nicknames;
    int nicknameCount = 0;
    bool modified = false;
    bool nicknamesChanged = false;
    bool editing = true;

    int FindBook(const QString& name) const;
    std::vector<AddressBookRecord> Snapshot() const;
};

// Reads every book of the address folder and the manager's nickname table.
void LoadWorkingCopy(AdrWorkingCopy& copy);

// Writes every book (in editing mode, or when modified) first, each file replaced by one rename;
// only when all were written are the files of removed and renamed books deleted, the index rebuilt
// and the names taken as known. The nickname file follows. False with the first book that failed
// (the modified flag stays for the caller to keep); nothing is deleted then.
bool SaveWorkingCopy(AdrWorkingCopy& copy, QString* failedBook);

// The number of TABs in the text, counting stops at 2.
int CountTabsUpToTwo(QStringView text);

// The new-address dialog's three texts appended as entries while the book has room, an address the
// book holds already passed over unless permitSame. The entry indexes added.
std::vector<int> AppendAddressLines(AddressBookRecord& book, QStringView names, QStringView addresses,
                                    QStringView memos, bool permitSame);

// A dropped text of three lines per entry appended to the book: the display names cut at their
// first TAB (memberships stay in their own book), duplicates passed over unless permitSame. -1 when
// the text is not whole entries; else how many were appended, and in taken the index of every
// dropped entry that was appended (so a move deletes only those).
int AppendDroppedEntries(AddressBookRecord& book, const QString& text, bool permitSame, std::vector<int>* taken);

// The list's order: group entries first by their paths, then address entries by the kind's column.
void SortEntryRows(const AddressBookRecord& book, std::vector<int>& rows, int kind);
// Column text of the list (0 name, 1 address, 2..6 memo fields) for one entry.
QString EntryColumnText(const AddressBookRecord& book, int entry, int column, bool memoSplit);

// The three copy texts of the entries (rows of the list, in order).
QString CopyEntriesText(const AddressBookRecord& book, std::span<const int> entries, bool keepMark);
QString CopyAddressesText(const AddressBookRecord& book, std::span<const int> entries);
QString NameAndAddressText(const AddressBookRecord& book, std::span<const int> entries, bool withNames);

// Deletes the entries (address entries only) from the book; how many were deleted.
int DeleteEntries(AddressBookRecord& book, std::span<const int> entries);
