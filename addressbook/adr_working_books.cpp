/*
 * Works on address books held in memory: loads and saves the set, appends, deletes and sorts
 * entries, and builds the column and copy texts. An entry is an index into a book's display,
 * address and memo lists, and count is both the number of entries and the next slot to fill. The
 * functions that change entries get only the book, so they cannot set the working copy's modified
 * flag; the caller has to. Saving goes in stages, with book files first, then old files and the
 * index, then nicknames, and a failed write stops the stages after it.
 */
#include "addressbook/adr_working_books.h"

#include "foundation/line_ends.h"
#include "foundation/paths.h"
#include "foundation/string_lists.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Only A to Z fold, as the book's other comparisons do.
int CompareAsciiCaseBlind(QStringView a, QStringView b)
{
    // UTF-16 units are compared, so "Ab" equals "aB" but "Ä" and "ä" differ. When the common part
    // is equal the shorter text goes first.
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y + 32);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

QString GroupNameOf(const AddressBookRecord& book, int entry)
{
    return GetFirstBlankToken(book.display[size_t(entry)]);
}

QStringList GroupPath(const AddressBookRecord& book, int entry)
{
    QStringList path;
    CAdrManeger::GetGroupAncestors(book, entry, &path, nullptr);
    path << GroupNameOf(book, entry);
    return path;
}

QString MemoField(const AddressBookRecord& book, int entry, int field)
{
    // The mark is stripped before the split, since it would otherwise end up in field 0. A field
    // past the last TAB gives an empty text: "x\ty" has "y" as field 1 and nothing as field 3.
    const QString memo = StripMarkPrefix(book.memo[size_t(entry)]);
    return memo.section(u'\t', field, field);
}

}  // namespace

int AdrWorkingCopy::FindBook(const QString& name) const
{
    // The match is exact, case included.
    for (size_t i = 0; i < books.size(); ++i)
        if (books[i]->name == name)
            return int(i);
    return -1;
}

std::vector<AddressBookRecord> AdrWorkingCopy::Snapshot() const
{
    std::vector<AddressBookRecord> copies;
    copies.reserve(books.size());
    // Copies the records themselves, so the result is independent of later edits to the working
    // copy.
    for (const auto& book : books)
        copies.push_back(*book);
    return copies;
}

void LoadWorkingCopy(AdrWorkingCopy& copy)
{
    copy.books.clear();
    copy.knownNames.clear();
    for (AddressBookRecord& book : CAdrManeger::LoadAddressBooks()) {
        // The name has to be taken before the move on the next line, which leaves the record's
        // strings unspecified.
        copy.knownNames << book.name;
        copy.books.push_back(std::make_unique<AddressBookRecord>(std::move(book)));
    }
    copy.nicknameCount = TheAdrManeger().GetNicknames(copy.nicknames);
    copy.modified = false;
    copy.nicknamesChanged = false;
}

bool SaveWorkingCopy(AdrWorkingCopy& copy, QString* failedBook)
{
    bool written = true;
    if (copy.editing || copy.modified) {
        for (const auto& book : copy.books) {
            // The loop goes on after a failure so that the remaining books still get written;
            // failedBook keeps the first name only.
            if (!CAdrManeger::WriteAddressBookFile(*book)) {
                if (failedBook && written)
                    *failedBook = book->name;
                written = false;
            }
        }
    }
    if (!written)
        return false;
    // Removed and renamed books lose their files only now that every other file is safe: a failed
    // write above leaves the old names on disk.
    const std::vector<AddressBookRecord> snapshot = copy.Snapshot();
    // This needs knownNames as it was before the save. After a rename from "A" to "B" the list
    // still holds "A", which no book in the snapshot bears, and that marks the old file for
    // deletion. Only then may the list be refilled.
    CAdrManeger::DeleteRemovedBookFiles(snapshot, copy.knownNames);
    TheAdrManeger().BuildAddressIndex(snapshot);
    copy.knownNames.clear();
    for (const auto& book : copy.books)
        copy.knownNames << book->name;
    if (copy.editing || copy.nicknamesChanged) {
        TheAdrManeger().SetNicknames(copy.nicknames, copy.nicknameCount);
        // By now the books are saved and their names known. A failure here leaves nicknamesChanged
        // as it was, so a change flagged there is tried again at the next save.
        if (!TheAdrManeger().WriteNicknameFile()) {
            if (failedBook)
                *failedBook = QString::fromUtf16(kNicknameFileName);
            return false;
        }
        copy.nicknamesChanged = false;
    }
    return true;
}

int CountTabsUpToTwo(QStringView text)
{
    int tabs = 0;
    for (QChar c : text)
        if (c == u'\t' && ++tabs == 2)
            break;
    return tabs;
}

std::vector<int> AppendAddressLines(AddressBookRecord& book, QStringView names, QStringView addresses,
                                    QStringView memos, bool permitSame)
{
    std::vector<int> added;
    const qsizetype lines = CountTextLines(addresses);
    // The address text sets the number of lines; names and memos are fetched by the same line
    // number, so a skipped address drops its name and memo too.
    for (qsizetype i = 0; i < lines && book.count < kMaxBookEntries; ++i) {
        const QString address = GetTextLine(addresses, i);
        // The count grows with each entry added, so an address repeated within the text is also
        // caught.
        if (address.isEmpty() || (!permitSame && book.ContainsAddress(book.count, address)))
            continue;
        const auto at = size_t(book.count);
        book.display[at] = GetTextLine(names, i);
        book.address[at] = address;
        book.memo[at] = GetTextLine(memos, i);
        added.push_back(book.count++);
    }
    return added;
}

int AppendDroppedEntries(AddressBookRecord& book, const QString& text, bool permitSame, std::vector<int>* taken)
{
    if (text.isEmpty() || book.count >= kMaxBookEntries)
        return 0;
    const qsizetype lines = CountTextLines(text);
    // Checked before anything is appended, so a text of seven lines leaves the book unchanged.
    if (lines % 3 != 0)
        return -1;
    // Counted in lines. Each group of three fills at most one slot, so this bound keeps count
    // within kMaxBookEntries: with 2 free slots, reading stops after 6 lines.
    const qsizetype room = qsizetype(kMaxBookEntries - book.count) * 3;
    int appended = 0;
    for (qsizetype line = 0; line + 2 < std::min(lines, room); line += 3) {
        const QString address = GetTextLine(text, line + 1);
        // Entries passed over here or below do not get into taken, so a move leaves them in their
        // source book.
        if (address.isEmpty() || address.startsWith(u'\t'))
            continue;
        if (!permitSame && book.ContainsAddress(book.count, address))
            continue;
        const auto at = size_t(book.count++);
        book.display[at] = TakeTextBeforeTab(GetTextLine(text, line));
        book.address[at] = address;
        book.memo[at] = GetTextLine(text, line + 2);
        if (taken)
            taken->push_back(int(line / 3));
        ++appended;
    }
    return appended;
}

void SortEntryRows(const AddressBookRecord& book, std::vector<int>& rows, int kind)
{
    // Kind 5, for example, is column 2 descending.
    const int column = kind / kAdrSortKindsPerColumn;
    const bool descending = kind % kAdrSortKindsPerColumn != 0;
    const auto key = [&](int entry) -> QString {
        switch (column) {
        case 0:
            return book.display[size_t(entry)];
        case 1:
            return book.address[size_t(entry)];
        case 2:
            // Column 2 sorts by the whole memo, while column 3 and up sort by a single field,
            // column 3 by field 1.
            return StripMarkPrefix(book.memo[size_t(entry)]);
        default:
            return MemoField(book, entry, column - 2);
        }
    };
    // A stable sort keeps rows with equal keys in their previous order.
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        const bool groupA = book.IsGroupEntry(a);
        const bool groupB = book.IsGroupEntry(b);
        if (groupA != groupB)
            return groupA;
        // The kind plays no part between two groups, so they stay in ascending path order even in
        // a descending list.
        if (groupA) {
            const QStringList pathA = GroupPath(book, a);
            const QStringList pathB = GroupPath(book, b);
            for (qsizetype i = 0; i < std::min(pathA.size(), pathB.size()); ++i) {
                const int order = CompareAsciiCaseBlind(pathA.at(i), pathB.at(i));
                if (order != 0)
                    return order < 0;
            }
            // One path is the beginning of the other here, so path A goes before path A, B.
            return pathA.size() < pathB.size();
        }
        const int order = CompareAsciiCaseBlind(key(a), key(b));
        // Descending tests for greater instead of negating the ascending result: equal keys must
        // give false both ways, or the sort's ordering rule is broken.
        return descending ? order > 0 : order < 0;
    });
}

QString EntryColumnText(const AddressBookRecord& book, int entry, int column, bool memoSplit)
{
    QString text;
    if (book.IsGroupEntry(entry)) {
        if (column == 0) {
            std::vector<int> ancestors;
            const int depth = CAdrManeger::GetGroupAncestors(book, entry, nullptr, &ancestors);
            // Three blanks per ancestor show the nesting, so a group two levels down is indented
            // by six. Column 1 stays empty for groups.
            text = QString(3 * std::max(depth, 0), u' ') + GroupNameOf(book, entry);
        } else if (column >= 2) {
            text = column == 2 && !memoSplit ? StripMarkPrefix(book.memo[size_t(entry)])
                                             : MemoField(book, entry, column - 2);
        }
    } else if (column == 0) {
        text = TakeTextBeforeTab(book.display[size_t(entry)]);
    } else if (column == 1) {
        text = book.address[size_t(entry)];
    } else {
        // Unsplit, column 2 shows the entire memo; split, column 4 shows field 2.
        text = column == 2 && !memoSplit ? StripMarkPrefix(book.memo[size_t(entry)])
                                         : MemoField(book, entry, column - 2);
    }
    return text.left(250);
}

QString CopyEntriesText(const AddressBookRecord& book, std::span<const int> entries, bool keepMark)
{
    QString text;
    for (int entry : entries) {
        if (book.IsGroupEntry(entry))
            continue;
        const QString memo = keepMark ? book.memo[size_t(entry)] : StripMarkPrefix(book.memo[size_t(entry)]);
        // Three lines per entry is the layout AppendDroppedEntries reads back.
        const QString row = TakeTextBeforeTab(book.display[size_t(entry)]) + u"\r\n"_s + book.address[size_t(entry)]
                            + u"\r\n"_s + memo + u"\r\n"_s;
        // The limit includes the three line ends. A longer row ends the text: earlier rows stay,
        // later entries are not copied.
        if (row.size() > kMaxCopyRowLength)
            break;
        text += row;
    }
    return text;
}

QString CopyAddressesText(const AddressBookRecord& book, std::span<const int> entries)
{
    QString text;
    for (int entry : entries)
        if (!book.IsGroupEntry(entry))
            text += book.address[size_t(entry)].left(kMaxCopyRowLength) + u"\r\n"_s;
    return text;
}

QString NameAndAddressText(const AddressBookRecord& book, std::span<const int> entries, bool withNames)
{
    QString text;
    for (int entry : entries) {
        QString row;
        if (book.IsGroupEntry(entry)) {
            row = GroupNameOf(book, entry);
        } else {
            const QString name = TakeTextBeforeTab(book.display[size_t(entry)]);
            const QString& address = book.address[size_t(entry)];
            row = withNames && !name.isEmpty() ? QuoteIfHasComma(name) + u" <"_s + address + u">"_s : address;
        }
        // The line end is added after this check and so does not count towards the limit.
        if (row.size() > kMaxCopyRowLength)
            break;
        text += row + u"\r\n"_s;
    }
    return text;
}

int DeleteEntries(AddressBookRecord& book, std::span<const int> entries)
{
    int deleted = 0;
    for (int entry : entries) {
        if (entry < 0 || entry >= book.count || book.IsGroupEntry(entry) || book.address[size_t(entry)].isEmpty())
            continue;
        // Entries are only emptied inside the loop and removed together afterwards, because
        // removing one at once would shift the indexes still to come. An index given twice is
        // counted once, as its address is already empty the second time. Indexes the caller holds
        // may no longer fit once entries are removed.
        book.address[size_t(entry)].clear();
        ++deleted;
    }
    if (deleted > 0)
        CAdrManeger::RemoveEmptyEntries(book);
    return deleted;
}
