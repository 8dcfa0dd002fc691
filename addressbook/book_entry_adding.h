#pragma once
// Addresses taken from a message, the list or a newsgroup added to a book through the new-address
// dialog: the dialog edits names, addresses and comments and picks the book (or names a new one);
// the entries then go into that book, which is written at once.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <span>

struct AddressBookRecord;

// A book named by the user names its file: a valid file name (no '/' or other path character,
// not "." or ".."), so that the book stays inside the address folder.
bool IsSafeBookName(const QString& name);

// One entry per line of addresses (name and comment from the same line of the other texts, empty
// where they have fewer lines), while the book has room; with permitSame off an address the book
// holds already (case ignored) is passed over. Returns how many were added.
int AddAddressLinesToBook(AddressBookRecord& book, QStringView names, QStringView addresses, QStringView comments,
                          bool permitSame);

// What the new-address dialog shows and gives back.
struct NewAddressDialogData {
    // In: one line per address, each ended by CR LF; out: as the user left them.
    QString names;
    QString addresses;
    QString comments;  // out: one memo line per address line
    QStringList books;
    QList<int> freeEntries;  // per book: kMaxBookEntries minus its entries
    bool mayNameNewBook = false;
    QString chosenBook;  // in: the book selected first; out: the one chosen or named
};

// The new-address dialog's runner: true when it closed with OK.
class NewAdrDialogRunner {
public:
    virtual ~NewAdrDialogRunner() = default;
    virtual bool Run(NewAddressDialogData& data) = 0;
};
// Returns the previous runner; null takes it out (then nothing can be added).
NewAdrDialogRunner* SetNewAdrDialogRunner(NewAdrDialogRunner* runner);
// Whether addresses can be added at all: the dialog's window is part of the program.
bool NewAddressDialogInstalled();

// The pairs (same length) through the dialog into the chosen book; more than kMaxBookEntries, no
// book at all, a refused book name or a write failure beep. Returns how many entries were added.
int AddAddressToBook(std::span<const QString> names, std::span<const QString> addresses);
