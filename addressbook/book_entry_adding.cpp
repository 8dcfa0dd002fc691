// Adding collected addresses to a book.

#include "addressbook/book_entry_adding.h"

#include "addressbook/address_book.h"
#include "addressbook/adr_maneger.h"
#include "foundation/line_ends.h"
#include "foundation/mailer_settings.h"
#include "foundation/paths.h"
#include "platform/beep.h"
#include "platform/seam.h"

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// While no runner is installed here, AddAddressToBook beeps and adds nothing.
platform::Seam<NewAdrDialogRunner> newAddressDialogRunnerSeam{"NewAdrDialogRunner"};

// A name from a message is one line of the dialog's text: its own line breaks would shift every
// later name onto another address.
QString OneLine(const QString& text)
{
    QString line = text;
    // Line breaks are removed without a blank in their place, so "A\r\nB" becomes "AB".
    line.remove(u'\r');
    line.remove(u'\n');
    return line;
}

bool BookHoldsAddress(const AddressBookRecord& book, const QString& address)
{
    for (int i = 0; i < book.count; ++i) {
        // Qt's case-insensitive comparison also folds letters beyond A to Z.
        if (book.address[size_t(i)].compare(address, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

}  // namespace

bool IsSafeBookName(const QString& name)
{
    return IsValidFileName(name);
}

int AddAddressLinesToBook(AddressBookRecord& book, QStringView names, QStringView addresses, QStringView comments,
                          bool permitSame)
{
    const qsizetype lines = CountTextLines(addresses);
    int added = 0;
    for (qsizetype i = 0; i < lines && book.count < kMaxBookEntries; ++i) {
        const QString address = GetTextLine(addresses, i);
        if (address.isEmpty())
            continue;
        if (!permitSame && BookHoldsAddress(book, address))
            continue;
        // The count is raised at once, so the duplicate check for the next line already covers
        // this entry: two equal lines give one entry when permitSame is off.
        const auto at = size_t(book.count++);
        book.address[at] = address;
        book.display[at] = GetTextLine(names, i);
        book.memo[at] = GetTextLine(comments, i);
        ++added;
    }
    return added;
}

NewAdrDialogRunner* SetNewAdrDialogRunner(NewAdrDialogRunner* runner)
{
    return newAddressDialogRunnerSeam.Set(runner);
}

bool NewAddressDialogInstalled()
{
    return newAddressDialogRunnerSeam.Installed() != nullptr;
}

int AddAddressToBook(std::span<const QString> names, std::span<const QString> addresses)
{
    if (addresses.empty())
        return 0;
    // Too many addresses are refused as a whole before any book is loaded.
    if (addresses.size() > size_t(kMaxBookEntries)) {
        platform::RefusalBeep();
        return 0;
    }
    std::vector<AddressBookRecord> books = CAdrManeger::LoadAddressBooks();
    NewAdrDialogRunner* runner = newAddressDialogRunnerSeam.Installed();
    if (books.empty() || !runner) {
        platform::RefusalBeep();
        return 0;
    }
    NewAddressDialogData data;
    for (size_t i = 0; i < addresses.size(); ++i) {
        // A missing name still gets its empty line; with one name and three addresses both texts
        // have three lines and stay paired.
        data.names += OneLine(i < names.size() ? names[i] : QString()) + u"\r\n"_s;
        data.addresses += OneLine(addresses[i]) + u"\r\n"_s;
    }
    for (const AddressBookRecord& book : books) {
        data.books << book.name;
        data.freeEntries << kMaxBookEntries - book.count;
    }
    data.mayNameNewBook = books.size() < size_t(kMaxAddressBooks);
    data.chosenBook = AddressListName;
    // A cancelled dialog ends without a beep and leaves AddressListName as it was.
    if (!runner->Run(data))
        return 0;

    // The dialog checks a new name; a name that still carries a path character is refused here,
    // before it can name a file outside the address folder.
    const QString chosen = data.chosenBook.trimmed();
    if (!IsSafeBookName(chosen)) {
        platform::RefusalBeep();
        return 0;
    }
    // The choice is remembered before anything is written, so it stays the preselected book next
    // time even if the write fails.
    AddressListName = chosen;
    auto found = std::find_if(books.begin(), books.end(), [&](const AddressBookRecord& b) { return b.name == chosen; });
    std::unique_ptr<AddressBookRecord> fresh;
    AddressBookRecord* book = nullptr;
    if (found != books.end()) {
        // Points into books, so that vector must not grow or shrink while book is in use. A new
        // book is owned by fresh instead and reaches disk only through the write below.
        book = &*found;
    } else {
        fresh = std::make_unique<AddressBookRecord>();
        fresh->name = chosen;
        book = fresh.get();
    }
    if (data.addresses.isEmpty())
        return 0;
    // Marks where the new entries start: with 10 entries before and 3 added, the index receives
    // the range from 10 to 13, end excluded.
    const int before = book->count;
    const int added = AddAddressLinesToBook(*book, data.names, data.addresses, data.comments, PermitSameAddress != 0);
    // A full book beeps, but the entries that found room are still written.
    if (book->count >= kMaxBookEntries)
        platform::RefusalBeep();
    if (!CAdrManeger::WriteAddressBookFile(*book)) {
        platform::RefusalBeep();
        return 0;
    }
    // Comes after the write, so that a failed one leaves no entries in the index that the file
    // lacks.
    TheAdrManeger().AddBookEntriesToIndex(*book, before, book->count);
    return added;
}
