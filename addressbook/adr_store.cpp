// The books of the address folder: loading them all, writing one, and the book-level operations of
// the windows and dialogs. Books are read and written on the user-interface thread only.

#include "addressbook/adr_maneger.h"

#include "foundation/data_folder.h"
#include "foundation/file_io.h"
#include "foundation/paths.h"
#include "platform/beep.h"

#include <QDir>

#include <algorithm>

namespace {

constexpr char16_t kLineEnd[] = u"\r\n";

// A name whose file lies in the address folder and shows up in its listing: not empty (".adr"
// alone is a hidden file), no folder separator, no NUL.
bool IsStorableBookName(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(QChar(0));
}

// The paths of the folder's book files in name order. The extension is matched case-sensitively:
// a book is written under its name with ".adr", so "X.ADR" would be read and written elsewhere.
QStringList ListBookPaths()
{
    const QString folder = DataFolders.addressFolder;
    if (folder.isEmpty())
        return {};
    const QString extension = QString::fromUtf16(kAddressBookExtension);
    QStringList names
        = QDir(folder).entryList({QString(u'*') + extension}, QDir::Files | QDir::CaseSensitive, QDir::Unsorted);
    std::sort(names.begin(), names.end());
    QStringList paths;
    for (const QString& name : std::as_const(names))
        paths << folder + name;
    return paths;
}

// The text of the book as its file holds it. False when the reader would refuse it: longer than
// it accepts, or a line holding a CR, which would read back as two lines.
bool BuildBookText(const AddressBookRecord& book, QString& text)
{
    qsizetype length = 0;
    for (int i = 0; i < book.count; ++i)
        length += book.display[i].size() + book.address[i].size() + book.memo[i].size() + 6;
    if (length > kMaxBookFileCharacters)
        return false;
    text.reserve(length);
    for (int i = 0; i < book.count; ++i) {
        for (const QString* line : {&book.display[i], &book.address[i], &book.memo[i]}) {
            if (line->contains(u'\r'))
                return false;
            text += *line;
            text += kLineEnd;
        }
    }
    return true;
}

}  // namespace

bool CAdrManeger::WriteAddressBookFile(const AddressBookRecord& book)
{
    // Whatever is written must read back whole: a file the reader refuses would lose every entry.
    if (!IsStorableBookName(book.name) || book.count < 0 || book.count > kMaxBookEntries)
        return false;
    QString text;
    if (!BuildBookText(book, text))
        return false;
    return WriteWideBufferToFile(AddressBookPath(book.name), text, false);
}

std::vector<AddressBookRecord> CAdrManeger::LoadAddressBooks()
{
    std::vector<AddressBookRecord> books(kMaxAddressBooks);
    books.resize(size_t(LoadAddressBooks(books)));
    return books;
}

int CAdrManeger::LoadAddressBooks(std::span<AddressBookRecord> records)
{
    int loaded = 0;
    for (const QString& path : ListBookPaths()) {
        if (loaded == int(records.size()) || loaded == kMaxAddressBooks)
            break;
        if (ReadAddressBookFile(path, records[loaded], kMaxBookEntries))
            ++loaded;
    }
    return loaded;
}

bool CAdrManeger::ReadDefaultBook(AddressBookRecord& record, int maxEntries)
{
    return ReadBookByName(QString::fromUtf16(kDefaultBookName), record, maxEntries);
}

bool CAdrManeger::ReadBookByName(const QString& name, AddressBookRecord& record, int maxEntries)
{
    return AddressBookFileExists(name) && ReadAddressBookFile(AddressBookPath(name), record, maxEntries);
}

int CAdrManeger::ListAddressBookNames(QStringList& names)
{
    names.clear();
    for (const AddressBookRecord& book : LoadAddressBooks())
        names << book.name;
    if (names.isEmpty())
        platform::RefusalBeep();
    return int(names.size());
}

bool CAdrManeger::SaveAddressBooks(std::span<const AddressBookRecord> books)
{
    bool allWritten = true;
    for (const AddressBookRecord& book : books)
        allWritten = WriteAddressBookFile(book) && allWritten;
    return allWritten;
}

void CAdrManeger::DeleteRemovedBookFiles(std::span<const AddressBookRecord> books, const QStringList& names)
{
    for (const QString& name : names) {
        const bool kept
            = std::any_of(books.begin(), books.end(), [&](const AddressBookRecord& book) { return book.name == name; });
        if (!kept && IsStorableBookName(name))
            DeleteFileQuietly(AddressBookPath(name));
    }
}

int CAdrManeger::CountGroupEntries(const AddressBookRecord& book)
{
    int groups = 0;
    for (int i = 0; i < book.count; ++i)
        groups += book.IsGroupEntry(i) ? 1 : 0;
    return groups;
}

void CAdrManeger::RemoveEmptyEntries(AddressBookRecord& book)
{
    int kept = 0;
    for (int i = 0; i < book.count; ++i) {
        if (book.address[i].isEmpty())
            continue;
        if (kept != i) {
            book.display[kept] = std::move(book.display[i]);
            book.address[kept] = std::move(book.address[i]);
            book.memo[kept] = std::move(book.memo[i]);
        }
        ++kept;
    }
    for (int i = kept; i < book.count; ++i) {
        book.display[i].clear();
        book.address[i].clear();
        book.memo[i].clear();
    }
    book.count = kept;
}

void CAdrManeger::RemoveBookAt(std::span<AddressBookRecord> books, int index)
{
    if (index < 0 || index >= int(books.size()))
        return;
    for (size_t i = size_t(index); i + 1 < books.size(); ++i)
        CopyAddressBook(books[i + 1], books[i]);
}

void CAdrManeger::CopyAddressBook(const AddressBookRecord& source, AddressBookRecord& target)
{
    if (&source == &target)
        return;
    const int count = std::clamp(source.count, 0, kMaxBookEntries);
    target.name = source.name;
    target.count = count;
    std::copy_n(source.display.begin(), count, target.display.begin());
    std::copy_n(source.address.begin(), count, target.address.begin());
    std::copy_n(source.memo.begin(), count, target.memo.begin());
}

int CAdrManeger::ParseMemoLine(const QString& line, std::array<QString, kMemoFieldCount>& memos)
{
    for (QString& memo : memos)
        memo.clear();
    const QStringList fields = StripMarkPrefix(line).split(u'\t');
    for (int i = 0; i < kMemoFieldCount && i < fields.size(); ++i)
        memos[i] = fields[i];
    return GetAddressMarkIndex(line);
}
