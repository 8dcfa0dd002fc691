/*
 * Builds a searchable copy of the books' address entries and answers the manager's lookups from
 * it: names, member lists, known senders and completions. A build gathers the rows, sorts them and
 * then makes the lookup tables; this order matters, because the tables refer to rows by position.
 * The manager shares the current index by pointer. A change builds a new index and swaps it in
 * under a lock, while a lookup holds its own reference and finishes on the index it started with.
 */
#include "addressbook/address_index.h"

#include "addressbook/adr_maneger.h"
#include "foundation/address_text.h"
#include "foundation/mailer_settings.h"
#include "foundation/string_lists.h"
#include "foundation/string_parsing.h"

#include <QVarLengthArray>

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {

constexpr char16_t FoldAsciiCase(char16_t c)
{
    // Only the 26 ASCII letters change; accented and full-width letters still compare by exact
    // code.
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

// A text with A-Z folded to a-z, on the stack for texts of index length.
class FoldedText {
public:
    // The fold maps one unit to one unit, so the length never changes.
    explicit FoldedText(QStringView text) : chars_(text.size())
    {
        std::transform(text.utf16(), text.utf16() + text.size(), chars_.data(), FoldAsciiCase);
    }
    // The view points into this object and must not outlive it.
    std::u16string_view View() const { return {chars_.data(), size_t(chars_.size())}; }

private:
    QVarLengthArray<char16_t, kMaxIndexTextLength + 1> chars_;
};

std::u16string Folded(QStringView text)
{
    return std::u16string(FoldedText(text).View());
}

bool StartsWithIgnoringAsciiCase(QStringView text, QStringView prefix)
{
    // Must come first: std::equal reads as many units from text as prefix has.
    if (text.size() < prefix.size())
        return false;
    return std::equal(prefix.utf16(), prefix.utf16() + prefix.size(), text.utf16(),
                      [](char16_t a, char16_t b) { return FoldAsciiCase(a) == FoldAsciiCase(b); });
}

// The domain a row stands for when its address is a bare domain: "example.jp" or "@example.jp".
QStringView BareDomainOf(QStringView address)
{
    const QStringView domain = address.startsWith(u'@') ? address.sliced(1) : address;
    return domain.contains(u'@') ? QStringView() : domain;
}

QStringView WithoutEnclosingQuotes(QStringView name)
{
    // Each side is handled by itself, so a name with just one quote loses that one.
    if (name.startsWith(u'"'))
        name = name.sliced(1);
    if (name.endsWith(u'"'))
        name.chop(1);
    return name;
}

QString NameAndAddress(const QString& name, const QString& address)
{
    return name + u" <"_s + address + u'>';
}

quint8 MemoFlags(const QString& memoLine)
{
    if (!memoLine.contains(u'*'))
        return 0;
    quint8 flags = 0;
    if (memoLine.contains(u"*disp*"))
        flags |= kIndexFlagDisplay;
    if (memoLine.contains(u"*reply*"))
        flags |= kIndexFlagReply;
    return flags;
}

}  // namespace

AddressIndex::AddressIndex(std::span<const AddressBookRecord> books, bool byName)
{
    // An upper bound used only to reserve space; groups and entries without an address are skipped
    // later.
    size_t entries = 0;
    for (const AddressBookRecord& book : books)
        entries += size_t(std::clamp(book.count, 0, kMaxBookEntries));
    rows_.reserve(entries);
    for (const AddressBookRecord& book : books)
        AppendEntries(book, 0, book.count);
    SortRows(byName);
    MakeLookupTables();
}

AddressIndex::AddressIndex(const AddressIndex& earlier, const AddressBookRecord& book, int first, int end, bool byName)
{
    rows_.reserve(earlier.rows_.size() + size_t(std::clamp(book.count, 0, kMaxBookEntries)));
    // The earlier rows come before the new ones, so the stable sort keeps them ahead of new rows
    // with the same key.
    rows_.insert(rows_.end(), earlier.rows_.begin(), earlier.rows_.end());
    AppendEntries(book, first, end);
    SortRows(byName);
    MakeLookupTables();
}

void AddressIndex::AppendEntries(const AddressBookRecord& book, int first, int end)
{
    first = std::max(first, 0);
    end = std::min(end, std::clamp(book.count, 0, kMaxBookEntries));
    for (int i = first; i < end; ++i) {
        if (book.IsGroupEntry(i))
            continue;
        QString address = book.address[i].trimmed();
        if (address.isEmpty())
            continue;
        // The three texts are cut to the length for which FoldedText has room on the stack.
        address.truncate(kMaxIndexTextLength);
        QString name = TakeTextBeforeTab(book.display[i]);
        name.truncate(kMaxIndexTextLength);
        QString members = GetMemberListText(book.display[i]);
        members.truncate(kMaxIndexTextLength);
        rows_.push_back({std::move(name), std::move(address), std::move(members), MemoFlags(book.memo[i])});
    }
}

void AddressIndex::SortRows(bool byName)
{
    const size_t count = rows_.size();
    // Above the limit the rows stay in book order. Lookups by address work the same, since the
    // tables are made from whatever order the rows have; only the choice among several completions
    // depends on it.
    if (count < 2 || count > size_t(kMaxSortedIndexRows))
        return;
    // Each key is folded once here rather than at every comparison.
    std::vector<std::u16string> keys;
    keys.reserve(count);
    for (const AddressIndexRow& row : rows_)
        keys.push_back(Folded(byName ? row.name : row.address));
    // Sorts row numbers instead of rows: keys "c", "a", "b" give the order 1, 2, 0, and each row
    // is then moved just once.
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    // Stable, so that of several rows with one address the earlier book's comes first.
    std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) { return keys[a] < keys[b]; });
    std::vector<AddressIndexRow> sorted;
    sorted.reserve(count);
    for (const int i : order)
        sorted.push_back(std::move(rows_[i]));
    rows_ = std::move(sorted);
}

std::u16string_view AddressIndex::FoldedAddress(int row) const
{
    // The folded addresses lie end to end in one string, and a row ends where the next begins:
    // lengths 10 and 12 give the starts 0, 10 and 22.
    const size_t start = size_t(foldedStart_[size_t(row)]);
    return std::u16string_view(foldedAddresses_).substr(start, size_t(foldedStart_[size_t(row) + 1]) - start);
}

void AddressIndex::MakeLookupTables()
{
    const int count = int(rows_.size());
    foldedStart_.reserve(size_t(count) + 1);
    for (const AddressIndexRow& row : rows_) {
        foldedStart_.push_back(int(foldedAddresses_.size()));
        foldedAddresses_ += FoldedText(row.address).View();
        const QStringView domain = BareDomainOf(row.address);
        if (!domain.isEmpty())
            knownDomains_.insert(Folded(domain));
    }
    // One extra offset gives the last row its end. It must be there before FoldedAddress is called
    // below, and the string must not grow afterwards, or the views into it would dangle.
    foldedStart_.push_back(int(foldedAddresses_.size()));

    // A power of two lets the mask stand in for a modulo. At least twice the rows leaves empty
    // slots, and these end every probe: 20 rows need 40, so 16 grows to 32 and then 64.
    size_t slotCount = 16;
    while (slotCount < size_t(count) * 2)
        slotCount *= 2;
    addressSlots_.resize(slotCount);
    nextRowOfAddress_.assign(size_t(count), -1);
    const size_t mask = slotCount - 1;
    // From the last row back, so that each address's slot ends up at its first row and every row
    // links forward to the next.
    for (int i = count - 1; i >= 0; --i) {
        // Say rows 0 and 2 share an address. Row 2 takes the slot first; row 0 then finds it
        // there, links to 2 and takes the slot over, so a lookup starts at 0 and goes on to 2.
        const std::u16string_view key = FoldedAddress(i);
        const auto hash = quint32(FoldedHash{}(key));
        for (size_t s = hash & mask;; s = (s + 1) & mask) {
            AddressSlot& slot = addressSlots_[s];
            if (slot.row < 0) {
                slot = {hash, i};
                break;
            }
            // The stored hash rules out most other addresses cheaply; the text comparison settles
            // those whose hashes collide.
            if (slot.hash == hash && FoldedAddress(slot.row) == key) {
                nextRowOfAddress_[size_t(i)] = slot.row;
                slot.row = i;
                break;
            }
        }
    }
}

int AddressIndex::FindFirstRow(QStringView address) const
{
    const FoldedText folded(address);
    const std::u16string_view key = folded.View();
    const auto hash = quint32(FoldedHash{}(key));
    const size_t mask = addressSlots_.size() - 1;
    // Follows the same probe path as the build. Slots are never emptied again, so the first empty
    // one proves that the address is absent.
    for (size_t s = hash & mask;; s = (s + 1) & mask) {
        const AddressSlot& slot = addressSlots_[s];
        if (slot.row < 0)
            return -1;
        if (slot.hash == hash && FoldedAddress(slot.row) == key)
            return slot.row;
    }
}

QString AddressIndex::FindName(QStringView address, int flagMask) const
{
    int firstNamed = -1;
    // A named row with a flag from the mask wins at once; otherwise the first named row does. With
    // rows "Shop" (no flag) and "Shop desk" (reply), the reply mask gives "Shop desk" and a mask
    // of 0 gives "Shop".
    for (int i = FindFirstRow(address); i >= 0; i = nextRowOfAddress_[size_t(i)]) {
        const AddressIndexRow& row = rows_[size_t(i)];
        if (row.name.isEmpty())
            continue;
        if ((row.flags & flagMask) != 0)
            return row.name;
        if (firstNamed < 0)
            firstNamed = i;
    }
    return firstNamed >= 0 ? rows_[size_t(firstNamed)].name : QString();
}

QString AddressIndex::MemberList(QStringView address) const
{
    // The first row of the address decides, even when its member list is empty.
    const int row = FindFirstRow(address);
    return row >= 0 ? rows_[size_t(row)].members : QString();
}

bool AddressIndex::Knows(QStringView address, bool exact) const
{
    if (FindFirstRow(address) >= 0)
        return true;
    // An exact query stops at whole addresses; otherwise a row that holds a bare domain vouches
    // for the senders under it.
    if (exact || knownDomains_.empty())
        return false;
    const qsizetype at = address.lastIndexOf(u'@');
    if (at < 0)
        return false;
    // The domain, then each parent domain at a dot: "mail.example.jp", "example.jp", "jp".
    const FoldedText domain(address.sliced(at + 1));
    std::u16string_view rest = domain.View();
    while (!rest.empty()) {
        if (knownDomains_.find(rest) != knownDomains_.end())
            return true;
        const size_t dot = rest.find(u'.');
        if (dot == std::u16string_view::npos)
            break;
        // Cuts at dots only, so a known "example.jp" covers "mail.example.jp" but not
        // "myexample.jp". A trailing dot leaves nothing and ends the loop.
        rest.remove_prefix(dot + 1);
    }
    return false;
}

QString AddressIndex::Complete(const QString& typed, bool byName, bool caseSensitive, bool* exact) const
{
    const AddressIndexRow* winner = nullptr;
    for (const AddressIndexRow& row : rows_) {
        const QStringView key = byName ? WithoutEnclosingQuotes(row.name) : QStringView(row.address);
        const bool candidate = caseSensitive ? key.startsWith(typed) : StartsWithIgnoringAsciiCase(key, typed);
        if (!candidate)
            continue;
        // A prefix match of equal length means the whole key was typed. It replaces an earlier,
        // longer match and ends the search; otherwise the first match in row order stays.
        if (key.size() == typed.size()) {
            winner = &row;
            if (exact != nullptr)
                *exact = true;
            break;
        }
        if (winner == nullptr)
            winner = &row;
    }
    if (winner == nullptr)
        return {};
    return byName ? NameAndAddress(winner->name, winner->address) : winner->address;
}

// ---- The manager's index members

namespace {

// The index costs memory and a build; it is kept only while a setting that reads it is on.
bool IndexIsInUse()
{
    return EnAutoComplete != 0 || UseAdrNameForMlist != 0 || UseAdrNameForReply != 0 || SpamCheckAdrb != 0
           || EnSenderGroup != 0;
}

// No index when the books hold no address entry.
std::shared_ptr<const AddressIndex> MakeIndex(std::span<const AddressBookRecord> books)
{
    auto index = std::make_shared<const AddressIndex>(books, NameComplete != 0);
    // Null rather than an empty index, so that IsAddressInBooks treats books without addresses
    // like having no index and marks nobody as a stranger.
    return index->RowCount() > 0 ? index : nullptr;
}

}  // namespace

void CAdrManeger::BuildAddressIndex()
{
    if (!IndexIsInUse())
        return;
    const std::vector<AddressBookRecord> books = LoadAddressBooks();
    ReplaceIndex(MakeIndex(books));
}

void CAdrManeger::BuildAddressIndex(std::span<const AddressBookRecord> books)
{
    // An empty span leaves the current index in place.
    if (!IndexIsInUse() || books.empty())
        return;
    ReplaceIndex(MakeIndex(books));
}

void CAdrManeger::AddBookEntriesToIndex(const AddressBookRecord& book, int first, int end)
{
    if (!IndexIsInUse())
        return;
    first = std::max(first, 0);
    end = std::min(end, std::clamp(book.count, 0, kMaxBookEntries));
    // The range is clamped as in AppendEntries, but up here, so that an empty one does not cost a
    // copy and a sort of the whole index.
    if (end - first < 1)
        return;
    const std::shared_ptr<const AddressIndex> current = CurrentIndex();
    // With nothing to extend, the whole index is built from LoadAddressBooks instead of from the
    // range.
    if (current == nullptr) {
        BuildAddressIndex();
        return;
    }
    // The current index is copied, not changed, because lookups may be reading it at this moment.
    ReplaceIndex(std::make_shared<const AddressIndex>(*current, book, first, end, NameComplete != 0));
}

QString CAdrManeger::LookupDisplayNameForAddress(const QString& address, int flagMask) const
{
    // The setting is tested here and not in FindNameForAddress, which MakeNameAndAddress uses
    // under a setting of its own.
    if (UseAdrNameForReply == 0 || address.isEmpty())
        return {};
    return FindNameForAddress(address, flagMask);
}

QString CAdrManeger::FindNameForAddress(const QString& address, int flagMask) const
{
    const std::shared_ptr<const AddressIndex> index = CurrentIndex();
    return index != nullptr ? index->FindName(address, flagMask) : QString();
}

QString CAdrManeger::MakeNameAndAddress(const QString& text) const
{
    // Text with a separating comma holds more than one address and is returned as it came.
    if (UseAdrNameForMlist == 0 || text.isEmpty() || HasAddressSeparatorComma(text))
        return text;
    QString address;
    QString name;
    SplitNameAndAddress(text, address, name);
    if (address.isEmpty())
        return text;
    // A name already in the text is kept unless the "always" setting lets the book's name replace
    // it.
    if (UseAdrNameForMlistAlways == 0 && !name.isEmpty())
        return text;
    const QString bookName = FindNameForAddress(address, kIndexFlagDisplay);
    return bookName.isEmpty() ? text : NameAndAddress(bookName, address);
}

void CAdrManeger::ReplaceNameFromBook(std::span<QString> list, int count) const
{
    if (UseAdrNameForReply == 0 || count < 1)
        return;
    // Fetched once, so that every item is answered from the same index even if a new one is
    // swapped in meanwhile.
    const std::shared_ptr<const AddressIndex> index = CurrentIndex();
    if (index == nullptr)
        return;
    // The smaller of count and the list's size bounds the loop, as first() must not ask for more
    // than the span has.
    for (QString& item : list.first(std::min(size_t(count), list.size()))) {
        if (item.isEmpty())
            continue;
        QString address;
        QString name;
        SplitNameAndAddress(item, address, name);
        if (address.isEmpty() || (!name.isEmpty() && UseAdrNameForReplyAlways == 0))
            continue;
        const QString bookName = index->FindName(address, kIndexFlagReply);
        // The item goes into the reply's header: a comma or at sign in a bare name would split it
        // into two addresses there.
        if (!bookName.isEmpty())
            item = NameAndAddress(QuoteIfAddressLike(bookName), address);
    }
}

QString CAdrManeger::MatchAddressForRule(const QString& text) const
{
    const QString address = ExtractMailAddress(text);
    if (address.isEmpty() || EnSenderGroup == 0)
        return {};
    const std::shared_ptr<const AddressIndex> index = CurrentIndex();
    return index != nullptr ? index->MemberList(address) : QString();
}

bool CAdrManeger::IsAddressInBooks(const QString& address, bool exact) const
{
    const QString trimmed = address.trimmed();
    // A blank address counts as known.
    if (trimmed.isEmpty())
        return true;
    // With no index there is nothing to tell a stranger by, and the spam check must then not mark
    // every sender.
    const std::shared_ptr<const AddressIndex> index = CurrentIndex();
    return index == nullptr || index->Knows(trimmed, exact);
}

QString CAdrManeger::CompleteAddressText(const QString& typed, bool* exact) const
{
    if (EnAutoComplete == 0)
        return {};
    // Complete only ever sets this to true, so it is cleared before the returns that follow.
    if (exact != nullptr)
        *exact = false;
    if (typed.isEmpty())
        return {};
    const std::shared_ptr<const AddressIndex> index = CurrentIndex();
    return index != nullptr ? index->Complete(typed, NameComplete != 0, CaseSenseComplete != 0, exact) : QString();
}

std::shared_ptr<const AddressIndex> CAdrManeger::CurrentIndex() const
{
    // The lock covers just the copying of the pointer; that copy keeps the index alive for the
    // caller after a swap.
    const std::lock_guard guard(indexLock_);
    return index_;
}

void CAdrManeger::ReplaceIndex(std::shared_ptr<const AddressIndex> index)
{
    // The old index is released outside the lock: freeing 50,000 rows is no reader's wait.
    std::unique_lock guard(indexLock_);
    // The parameter now holds the old index and lets go of it when the function ends, after the
    // unlock. If a lookup still has a reference, the last holder frees it.
    index_.swap(index);
    guard.unlock();
}
