// Receive-like readers on eight threads ask the address index about senders while the main thread
// rewrites the book files and rebuilds the index again and again. Every generation of books names
// all its entries after the generation and holds a number of entries of its own, so a reader that
// caught an index half built, or a mix of two, would see names of two generations or a wrong row
// count. Run it under ThreadSanitizer too (-DKORVI_SANITIZE=thread).

#include "addressbook/address_index.h"
#include "addressbook/adr_maneger.h"

#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "support/scoped_setting.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kBooks = 3;
constexpr int kReaders = 8;
constexpr int kGenerations = 40;
const QString kMarker = u"marker@example.jp"_s;

int EntriesOfBook(int generation)
{
    return 40 + generation % 7;
}

// Every book of the generation: the marker (in the first book), a bare domain and numbered
// addresses, every entry named after the generation and a member of its group.
void WriteGeneration(int generation)
{
    const QString name = u"世代 "_s + QString::number(generation);
    const QString display = name + u"\t\tg"_s + QString::number(generation);
    for (int b = 0; b < kBooks; ++b) {
        AddressBookRecord book;
        book.name = u"本"_s + QString::number(b);
        book.count = EntriesOfBook(generation);
        for (int i = 0; i < book.count; ++i) {
            book.display[size_t(i)] = display;
            book.memo[size_t(i)] = i % 3 == 0 ? u"*disp*"_s : QString();
            book.address[size_t(i)] = u"u%1-%2@example.jp"_s.arg(b).arg(i);
        }
        if (b == 0) {
            book.address[0] = kMarker;
            book.address[1] = u"@known.example"_s;
        }
        ASSERT_TRUE(CAdrManeger::WriteAddressBookFile(book));
    }
}

int GenerationOfName(const QString& name)
{
    return name.startsWith(u"世代 ") ? name.sliced(3).toInt() : -1;
}

// What one reader found wrong; the first few faults are kept for the message.
struct ReaderFaults {
    std::mutex lock;
    int count = 0;
    std::string first;

    void Add(const std::string& what)
    {
        const std::lock_guard guard(lock);
        if (count++ < 5)
            first += what + "\n";
    }
};

// The rows of one snapshot all belong to its generation.
void CheckSnapshot(const AddressIndex& index, ReaderFaults& faults)
{
    const int generation = GenerationOfName(index.FindName(kMarker, kIndexFlagDisplay));
    if (index.RowCount() != kBooks * EntriesOfBook(generation)) {
        faults.Add("generation " + std::to_string(generation) + " with " + std::to_string(index.RowCount()) + " rows");
        return;
    }
    const QString members = u"g"_s + QString::number(generation);
    for (const AddressIndexRow& row : index.Rows()) {
        if (GenerationOfName(row.name) != generation || row.members != members) {
            faults.Add("generation " + std::to_string(generation) + " holds " + row.name.toStdString());
            return;
        }
    }
}

TEST(AddressIndexThreadsTest, ReadersSeeTheOldOrTheNewIndexWhileBooksAreRewrittenAndReindexed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ScopedSetting<DataFolderPaths> folders(DataFolders);
    DataFolders.addressFolder = dir.path() + u'/';
    const ScopedSetting reply(UseAdrNameForReply, 1);
    const ScopedSetting senderGroup(EnSenderGroup, 1);
    const ScopedSetting spam(SpamCheckAdrb, 1);
    const ScopedSetting byName(NameComplete, 0);

    CAdrManeger manager;
    WriteGeneration(1);
    manager.BuildAddressIndex();
    std::atomic<int> published{1};
    std::atomic<bool> stop{false};
    ReaderFaults faults;
    std::vector<int> lastSeen(kReaders, 0);

    auto reader = [&](int id) {
        int last = 0;
        bool finalRound = false;
        while (!finalRound) {
            finalRound = stop.load();
            const int before = published.load();
            const int seen = GenerationOfName(manager.LookupDisplayNameForAddress(kMarker, kIndexFlagDisplay));
            const int after = published.load();
            // The index a look-up used was stored before "before" was published, and at most one
            // generation is stored but not yet published.
            if (seen < before || seen < last || seen > after + 1)
                faults.Add("saw generation " + std::to_string(seen) + " between " + std::to_string(before) + " and "
                           + std::to_string(after) + ", after " + std::to_string(last));
            last = std::max(last, seen);
            const QString groups = manager.MatchAddressForRule(u"係長 <"_s + kMarker + u'>');
            if (!groups.startsWith(u'g') || groups.sliced(1).toInt() < last)
                faults.Add("sender group " + groups.toStdString() + " after generation " + std::to_string(last));
            const QString sender = u"u%1-%2@example.jp"_s.arg(id % kBooks).arg(2 + id);
            if (!manager.IsAddressInBooks(sender, true) || !manager.IsAddressInBooks(sender.toUpper(), false))
                faults.Add("book address " + sender.toStdString() + " unknown");
            if (manager.IsAddressInBooks(u"x"_s + sender + u".evil"_s, false))
                faults.Add("a longer address taken for " + sender.toStdString());
            if (!manager.IsAddressInBooks(u"anyone@mail.known.example"_s, false))
                faults.Add("the known domain's sender unknown");
            if (const auto index = manager.CurrentIndex())
                CheckSnapshot(*index, faults);
            else
                faults.Add("no index");
        }
        lastSeen[size_t(id)] = last;
    };

    std::vector<std::thread> readers;
    for (int id = 0; id < kReaders; ++id)
        readers.emplace_back(reader, id);
    for (int generation = 2; generation <= kGenerations; ++generation) {
        WriteGeneration(generation);
        manager.BuildAddressIndex();
        published.store(generation);
    }
    stop.store(true);
    for (std::thread& thread : readers)
        thread.join();

    EXPECT_EQ(faults.count, 0) << faults.first;
    // Each reader's last round began after the last rebuild.
    for (int id = 0; id < kReaders; ++id)
        EXPECT_EQ(lastSeen[size_t(id)], kGenerations) << "reader " << id;
}

}  // namespace
