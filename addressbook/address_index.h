#pragma once
// The address index: the display name, address, member list and preference flags of every address
// entry of every book, in one sorted table, so that receiving, listing, replying, the rules and the
// composer can ask about an address without touching the disk.
//
// An index never changes once built: a rebuild makes a new one and the manager swaps it in, so a
// reader that holds one sees the same rows for as long as it holds it. The look-ups by address are
// hash look-ups on the address with A-Z folded to a-z (no other folding), and where several rows
// carry the address they still answer with the first in index order.

#include "addressbook/address_book.h"

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// Every string of a row is cut to this many characters, which bounds the index's memory.
inline constexpr qsizetype kMaxIndexTextLength = 250;
// A larger table is left in the order of the books.
inline constexpr qsizetype kMaxSortedIndexRows = 500000;

struct AddressIndexRow {
    QString name;      // the display name: the display line before its first TAB
    QString address;   // the address line trimmed at both ends, never empty
    QString members;   // the member list (group names separated by blanks)
    quint8 flags = 0;  // kIndexFlagDisplay, kIndexFlagReply
};

class AddressIndex {
public:
    // The address entries of the books, in book and entry order, sorted by address, or by name
    // when byName (ascending, A-Z case ignored; rows with equal keys keep their book order).
    AddressIndex(std::span<const AddressBookRecord> books, bool byName);
    // The rows of an earlier index and entries first to end-1 of one book, sorted again.
    AddressIndex(const AddressIndex& earlier, const AddressBookRecord& book, int first, int end, bool byName);

    AddressIndex(const AddressIndex&) = delete;
    AddressIndex& operator=(const AddressIndex&) = delete;

    const std::vector<AddressIndexRow>& Rows() const { return rows_; }
    qsizetype RowCount() const { return qsizetype(rows_.size()); }

    // The first row, in index order, whose address equals the address ignoring A-Z case; -1.
    int FindFirstRow(QStringView address) const;
    // Of the rows with that address and a name, the first whose flags share a bit with the mask,
    // else the first; its name, or empty.
    QString FindName(QStringView address, int flagMask) const;
    // The member list of the first row with that address; empty when there is none.
    QString MemberList(QStringView address) const;
    // A row carries the (trimmed, not empty) address. Not exact, a row holding a bare domain
    // ("example.jp" or "@example.jp") also knows every address of that domain and of its
    // sub-domains.
    bool Knows(QStringView address, bool exact) const;
    // The completion of a half-typed text by address or by name (the name without its enclosing
    // double quotes): the first row whose key begins with the text, preferring one whose key is
    // the text itself (then *exact is set). Empty when no key begins with it.
    QString Complete(const QString& typed, bool byName, bool caseSensitive, bool* exact) const;

private:
    // A domain with A-Z folded; the look-ups fold into a buffer and find without allocating.
    struct FoldedHash {
        using is_transparent = void;
        size_t operator()(std::u16string_view key) const { return std::hash<std::u16string_view>{}(key); }
    };
    // One distinct address of the open-addressing table: the hash of its folded text and its first
    // row; row -1 marks a free slot.
    struct AddressSlot {
        quint32 hash = 0;
        int row = -1;
    };

    void AppendEntries(const AddressBookRecord& book, int first, int end);
    void SortRows(bool byName);
    void MakeLookupTables();
    std::u16string_view FoldedAddress(int row) const;

    std::vector<AddressIndexRow> rows_;
    // Every row's address with A-Z folded, end to end; row i's starts at foldedStart_[i].
    std::u16string foldedAddresses_;
    std::vector<int> foldedStart_;
    // A power of two, at most half full, so a probe ends soon at a free slot.
    std::vector<AddressSlot> addressSlots_;
    // Each row links to the next row, in index order, with its address; -1 after the last.
    std::vector<int> nextRowOfAddress_;
    // The folded domains of rows that hold a bare domain.
    std::unordered_set<std::u16string, FoldedHash, std::equal_to<>> knownDomains_;
};
