// Completing a typed character in an address field over 25,000 indexed addresses (50 books of
// 500 entries): the header bar's token rule and the index's look-up, for a token found near the
// end of the index and for one found nowhere (the whole index read). A keystroke has about 16 ms
// before the next frame. The anchor is `grep -m1 -i` over the same addresses as a text file, in
// the same run: the first line that starts with the token, as the completion wants it.
#include "addressbook/address_index.h"
#include "addressbook/adr_maneger.h"
#include "editor/compose/header_bar_rules.h"
#include "foundation/mailer_settings.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kBooks = 50;

QString AddressOf(int book, int entry)
{
    return u"user%1.%2@dept%3.example.co.jp"_s.arg(book).arg(entry).arg(entry % 20);
}

std::vector<AddressBookRecord> Books()
{
    std::vector<AddressBookRecord> books(kBooks);
    for (int b = 0; b < kBooks; ++b) {
        AddressBookRecord& book = books[size_t(b)];
        book.name = u"取引先%1"_s.arg(b);
        book.count = kMaxBookEntries;
        for (int i = 0; i < book.count; ++i) {
            book.display[size_t(i)] = u"山田 太郎%1"_s.arg(i);
            book.address[size_t(i)] = AddressOf(b, i);
        }
    }
    return books;
}

CAdrManeger& IndexedManager()
{
    static CAdrManeger manager;
    static const bool built = [] {
        EnAutoComplete = 1;
        NameComplete = 0;
        manager.BuildAddressIndex(Books());
        return true;
    }();
    (void)built;
    return manager;
}

void Complete(benchmark::State& state, const QString& typed)
{
    CAdrManeger& manager = IndexedManager();
    const AddressLookup lookup
        = [&manager](const QString& token, bool* exact) { return manager.CompleteAddressText(token, exact); };
    const QString text = u"taro@example.jp, "_s + typed;
    for (auto _ : state)
        benchmark::DoNotOptimize(CompleteAddressField(text, int(text.size()), false, lookup));
    state.counters["addresses"] = double(manager.CurrentIndex()->RowCount());
}

void BM_CompleteLateToken(benchmark::State& state)
{
    Complete(state, u"USER49.49"_s);
}
BENCHMARK(BM_CompleteLateToken)->Unit(benchmark::kMillisecond);

void BM_CompleteUnknownToken(benchmark::State& state)
{
    Complete(state, u"nobody.here"_s);
}
BENCHMARK(BM_CompleteUnknownToken)->Unit(benchmark::kMillisecond);

// The anchor: grep over the same addresses, one per line, the first match and out.
void BM_GrepAnchor(benchmark::State& state, const char* pattern)
{
    QTemporaryDir folder;
    const QString list = folder.filePath(u"addresses.txt"_s);
    QFile file(list);
    if (!file.open(QIODevice::WriteOnly)) {
        state.SkipWithError("no list file");
        return;
    }
    for (int b = 0; b < kBooks; ++b) {
        for (int i = 0; i < kMaxBookEntries; ++i)
            file.write(AddressOf(b, i).toUtf8() + '\n');
    }
    file.close();
    for (auto _ : state) {
        QProcess grep;
        grep.start(u"grep"_s, {u"-m1"_s, u"-i"_s, QString::fromLatin1(pattern), list});
        grep.waitForFinished();
        benchmark::DoNotOptimize(grep.readAllStandardOutput());
    }
}
BENCHMARK_CAPTURE(BM_GrepAnchor, late_token, "^USER49\\.49")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GrepAnchor, unknown_token, "^nobody\\.here")->Unit(benchmark::kMillisecond);

}  // namespace
