// The address index over 50,000 rows (100 books of 500 entries in memory, as a book holds at most
// 500 entries and at most 50 book files load): rebuilding it, and the known-sender test that the
// spam check makes for every received message, over a million senders, known and unknown, in the
// exact and the loose mode. Then the start-up build: 50 book files of 500 entries read from a
// temporary address folder and indexed.
#include "addressbook/address_index.h"
#include "addressbook/adr_maneger.h"

#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kMemoryBooks = 100;
constexpr int kFileBooks = 50;
constexpr int kLookups = 1'000'000;

QString AddressOf(int book, int entry)
{
    return u"user%1.%2@dept%3.example.co.jp"_s.arg(book).arg(entry).arg(entry % 20);
}

// A book as users keep them: names in kanji and kana, a few group members, every tenth entry
// preferred for the list, and one bare domain per book.
AddressBookRecord MakeFullBook(int number)
{
    AddressBookRecord book;
    book.name = u"取引先%1"_s.arg(number);
    book.count = kMaxBookEntries;
    for (int i = 0; i < book.count; ++i) {
        book.display[size_t(i)] = u"山田 太郎%1 (ヤマダ タロウ)\t\t営業 取引先%2"_s.arg(i).arg(number % 7);
        book.address[size_t(i)] = AddressOf(number, i);
        book.memo[size_t(i)] = i % 10 == 0 ? u"$#1$#*disp*\t電話 03-1234-5678"_s : u"電話 03-1234-5678"_s;
    }
    book.address[0] = u"@partner%1.example.com"_s.arg(number);
    return book;
}

std::vector<AddressBookRecord> MemoryBooks()
{
    std::vector<AddressBookRecord> books;
    books.reserve(kMemoryBooks);
    for (int b = 0; b < kMemoryBooks; ++b)
        books.push_back(MakeFullBook(b));
    return books;
}

// Every user of the index on, sorted by address.
void SwitchIndexOn()
{
    SpamCheckAdrb = 1;
    EnSenderGroup = 1;
    NameComplete = 0;
}

void BM_RebuildIndexOf50000Rows(benchmark::State& state)
{
    SwitchIndexOn();
    const std::vector<AddressBookRecord> books = MemoryBooks();
    CAdrManeger manager;
    for (auto _ : state)
        manager.BuildAddressIndex(books);
    state.counters["rows"] = double(manager.CurrentIndex()->RowCount());
}
BENCHMARK(BM_RebuildIndexOf50000Rows)->Unit(benchmark::kMillisecond);

// Senders as the spam check passes them: half are book addresses (every other one in capitals),
// a quarter are strangers (some that hold a book address inside them), a quarter are addresses of
// the books' bare domains and their sub-domains.
std::vector<QString> Senders()
{
    std::vector<QString> senders;
    senders.reserve(4096);
    for (int i = 0; i < 4096; ++i) {
        const int book = (i * 37) % kMemoryBooks;
        const int entry = 1 + (i * 101) % (kMaxBookEntries - 1);
        switch (i % 4) {
        case 0:
            senders.push_back(AddressOf(book, entry));
            break;
        case 1:
            senders.push_back(AddressOf(book, entry).toUpper());
            break;
        case 2:
            senders.push_back(i % 8 == 2 ? u"x"_s + AddressOf(book, entry) + u".evil"_s
                                         : u"stranger%1@spam.example.net"_s.arg(i));
            break;
        default:
            senders.push_back(u"sales%1@mail.partner%2.example.com"_s.arg(i).arg(book));
            break;
        }
    }
    return senders;
}

void KnownSenderLookups(benchmark::State& state, bool exact)
{
    SwitchIndexOn();
    CAdrManeger manager;
    manager.BuildAddressIndex(MemoryBooks());
    const std::vector<QString> senders = Senders();
    size_t next = 0;
    int known = 0;
    for (auto _ : state) {
        known += manager.IsAddressInBooks(senders[next], exact) ? 1 : 0;
        next = (next + 1) % senders.size();
    }
    benchmark::DoNotOptimize(known);
    state.counters["known"] = benchmark::Counter(double(known) / double(state.iterations()));
}

void BM_KnownSenderExact(benchmark::State& state)
{
    KnownSenderLookups(state, true);
}
BENCHMARK(BM_KnownSenderExact)->Iterations(kLookups);

void BM_KnownSenderLoose(benchmark::State& state)
{
    KnownSenderLookups(state, false);
}
BENCHMARK(BM_KnownSenderLoose)->Iterations(kLookups);

// The same senders asked of a snapshot the reader already holds: the look-up without taking the
// manager's lock and copying its pointer.
void BM_KnownSenderExactOnHeldSnapshot(benchmark::State& state)
{
    SwitchIndexOn();
    CAdrManeger manager;
    manager.BuildAddressIndex(MemoryBooks());
    const std::shared_ptr<const AddressIndex> index = manager.CurrentIndex();
    const std::vector<QString> senders = Senders();
    size_t next = 0;
    int known = 0;
    for (auto _ : state) {
        known += index->Knows(senders[next], true) ? 1 : 0;
        next = (next + 1) % senders.size();
    }
    benchmark::DoNotOptimize(known);
}
BENCHMARK(BM_KnownSenderExactOnHeldSnapshot)->Iterations(kLookups);

// The display name of the message list, for comparison: the same hash, then the marked row.
void BM_DisplayNameLookups(benchmark::State& state)
{
    SwitchIndexOn();
    UseAdrNameForMlist = 1;
    CAdrManeger manager;
    manager.BuildAddressIndex(MemoryBooks());
    const std::vector<QString> senders = Senders();
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(manager.MakeNameAndAddress(senders[next]));
        next = (next + 1) % senders.size();
    }
}
BENCHMARK(BM_DisplayNameLookups)->Iterations(kLookups);

// The start-up build: every book file read and indexed.
void BM_BuildFrom50BookFiles(benchmark::State& state)
{
    SwitchIndexOn();
    QTemporaryDir dir;
    const DataFolderPaths saved = DataFolders;
    DataFolders.addressFolder = dir.path() + u'/';
    for (int b = 0; b < kFileBooks; ++b) {
        if (!CAdrManeger::WriteAddressBookFile(MakeFullBook(b))) {
            state.SkipWithError("a book file could not be written");
            return;
        }
    }
    CAdrManeger manager;
    for (auto _ : state)
        manager.BuildAddressIndex();
    state.counters["rows"] = double(manager.CurrentIndex()->RowCount());
    DataFolders = saved;
}
BENCHMARK(BM_BuildFrom50BookFiles)->Unit(benchmark::kMillisecond);

}  // namespace
