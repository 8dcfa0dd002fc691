#pragma once
// Books made in memory for the address index's tests: entries given as their three
// lines, as a book file holds them.

#include "addressbook/address_book.h"

#include <QString>

#include <initializer_list>

struct BookEntryLines {
    QString display;
    QString address;
    QString memo;
};

inline AddressBookRecord MakeBook(const QString& name, std::initializer_list<BookEntryLines> entries)
{
    AddressBookRecord book;
    book.name = name;
    for (const BookEntryLines& entry : entries) {
        book.display[size_t(book.count)] = entry.display;
        book.address[size_t(book.count)] = entry.address;
        book.memo[size_t(book.count)] = entry.memo;
        ++book.count;
    }
    return book;
}
