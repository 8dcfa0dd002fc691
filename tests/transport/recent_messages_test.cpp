/*
 * Exercises a shared ring of received-message records that keeps the latest 200, along with the
 * cursor that steps through it. Each test starts from a cleared ring in oldest-first order, adds
 * numbered records and walks them with the step functions, which move one cursor kept between
 * calls. Other cases copy the ring out for a popup, sort such arrays by account order, and add
 * from several threads while the cursor moves.
 */
#include "transport/recent_messages.h"

#include "foundation/mailer_settings.h"
#include "foundation/temporary_data_folder.h"
#include "support/scoped_setting.h"
#include "transport/account_table.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

class ReceivedRing : public ::testing::Test {
protected:
    void SetUp() override
    {
        OldestFirst();
        ResetReceivedMessageRecords(true);
    }
    void TearDown() override { ResetReceivedMessageRecords(true); }

    static void OldestFirst() { NewItemOnTop = 0; }
    static void NewestFirst()
    {
        // Both settings are needed: with ThreadViewing nonzero the walk starts at the oldest
        // record even when NewItemOnTop is 1.
        NewItemOnTop = 1;
        ThreadViewing = 0;
    }
    // The number is repeated in the folder and the id, so Walk can tell whether the fields it gets
    // back belong to one record.
    static void Add(int n)
    {
        AddReceivedMessageRecord(u"from"_s, u"subject"_s, u"folder"_s + QString::number(n), n,
                                 u"id"_s + QString::number(n));
    }

    using Step = int (*)(QString*, int*, QString*);
    // The message number the step lands on, or -1; the cursor returned goes to cursor.
    static int Walk(Step step, int* cursor = nullptr)
    {
        QString folder, text3;
        // Starts at a value no empty result has, so the check for -1 proves that the step wrote
        // it.
        int number = 99;
        const int c = step(&folder, &number, &text3);
        if (cursor)
            *cursor = c;
        if (c < 0) {
            EXPECT_TRUE(folder.isEmpty());
            EXPECT_EQ(number, -1);
            return -1;
        }
        EXPECT_EQ(folder, u"folder"_s + QString::number(number));
        EXPECT_EQ(text3, u"id"_s + QString::number(number));
        return number;
    }

private:
    // Initialized before SetUp runs, so they are given both settings as they stood before the test
    // changed them.
    const ScopedSetting<int> onTop_{NewItemOnTop}, threads_{ThreadViewing};
};

TEST_F(ReceivedRing, AfterWrappingTheOldestIsTheSecondAdded)
{
    // One more than the ring holds: record 201 takes the place of record 1, which leaves 2 as the
    // oldest.
    for (int n = 1; n <= 201; ++n)
        Add(n);
    EXPECT_EQ(GetReceivedMessageRecordCount(), 200);
    EXPECT_EQ(Walk(GetNextReceivedMessageRecord), 2);
    EXPECT_EQ(Walk(GetLastReceivedMessageRecord), 201);
    EXPECT_EQ(Walk(GetNextReceivedMessageRecord), -1);

    // The call takes no array size, so every array needs room for a full ring.
    std::vector<QString> t1(200), t2(200), folder(200), t3(200);
    std::vector<int> number(200);
    ASSERT_EQ(CollectNewMailForPopup(t1.data(), t2.data(), folder.data(), number.data(), t3.data(), false), 200);
    EXPECT_EQ(number.front(), 2);
    EXPECT_EQ(number.back(), 201);
    ASSERT_EQ(CollectNewMailForPopup(t1.data(), t2.data(), folder.data(), number.data(), t3.data(), true), 200);
    EXPECT_EQ(number.front(), 201);
    EXPECT_EQ(number[1], 200);
    EXPECT_EQ(number.back(), 2);
}

TEST_F(ReceivedRing, NewestFirstNavigation)
{
    NewestFirst();
    Add(1);
    Add(2);
    Add(3);
    // Cursor positions follow the reading order: 0 is record 3, 1 is record 2 and 2 is record 1.
    int cursor = 0;
    EXPECT_EQ(Walk(GetFirstReceivedMessageRecord), 3);
    EXPECT_EQ(Walk(GetNextReceivedMessageRecord), 2);
    EXPECT_EQ(Walk(GetNextReceivedMessageRecord), 1);
    EXPECT_EQ(Walk(GetNextReceivedMessageRecord, &cursor), -1);
    EXPECT_EQ(cursor, -1);
    EXPECT_EQ(Walk(GetPrevReceivedMessageRecord, &cursor), 2);  // the cursor stayed at 2
    EXPECT_EQ(cursor, 1);

    ThreadViewing = 1;  // threaded lists read oldest first
    EXPECT_EQ(Walk(GetFirstReceivedMessageRecord), 1);
}

TEST_F(ReceivedRing, PreviousFromAFreshCursorGivesTheLastEntry)
{
    Add(1);
    Add(2);
    EXPECT_EQ(Walk(GetPrevReceivedMessageRecord), 2);
    EXPECT_EQ(Walk(GetPrevReceivedMessageRecord), 1);
    EXPECT_EQ(Walk(GetPrevReceivedMessageRecord), -1);
    // Clearing also makes the cursor fresh again, so stepping back finds the single new record.
    ResetReceivedMessageRecords(false);
    Add(5);
    EXPECT_EQ(Walk(GetPrevReceivedMessageRecord), 5);
}

TEST_F(ReceivedRing, EveryCallOnAnEmptyRingGivesNothing)
{
    for (Step step : {GetFirstReceivedMessageRecord, GetLastReceivedMessageRecord, GetNextReceivedMessageRecord,
                      GetPrevReceivedMessageRecord})
        EXPECT_EQ(Walk(step), -1);
    QString t;
    int n = 7;
    EXPECT_EQ(CollectNewMailForPopup(&t, &t, &t, &n, &t, false), 0);
    EXPECT_EQ(GetReceivedMessageRecordCount(), 0);
}

// Resetting reaches beyond the ring into the account table, here with false as the argument.
TEST_F(ReceivedRing, ResetClearsTheAccountsNewMailCounts)
{
    TheAccountManager().SetAccountMailStoreValue(4, 9);
    ResetReceivedMessageRecords(false);
    EXPECT_EQ(TheAccountManager().GetAccountMailStoreValue(4), 0);
}

TEST_F(ReceivedRing, SortByAccountOrderIsStable)
{
    TemporaryDataFolder data;
    CAccountManeger& table = TheAccountManager();
    table.ResetAccountSlot(1);
    table.ResetAccountSlot(2);
    const QString accounts = DataFolders.accountFolder;
    std::array<QString, 5> folder
        = {accounts + u"Account1/受信.ctx"_s, accounts + u"Account3/受信.ctx"_s, u"/nowhere/x.ctx"_s,
           accounts + u"Account2/受信.ctx"_s, accounts + u"Account3/ごみ箱.ctx"_s};
    std::array<QString, 5> t1, t2, t3;
    std::array<int, 5> number = {0, 1, 2, 3, 4};
    // Slot 2 ranks first, so both Account3 entries lead in their original order (1, 4), then
    // Account2 (3) and Account1 (0). The folder outside every account goes last (2).
    const int order[] = {2, 1, 0};
    SortReceivedMessagesByAccountOrder(t1.data(), t2.data(), folder.data(), number.data(), t3.data(), 5, order, 3);
    EXPECT_EQ(number, (std::array<int, 5>{1, 4, 3, 0, 2}));
    EXPECT_EQ(folder[0], accounts + u"Account3/受信.ctx"_s);

    SortReceivedMessagesByAccountOrder(t1.data(), t2.data(), folder.data(), number.data(), t3.data(), 5, order, 1);
    EXPECT_EQ(number, (std::array<int, 5>{1, 4, 3, 0, 2}));  // orderCount below 2: untouched
    // The account table is shared, so the slots taken here are given back for later tests.
    table.Slot(1)->inUse = 0;
    table.Slot(2)->inUse = 0;
}

TEST_F(ReceivedRing, WorkersFillTheRingConcurrently)
{
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([w] {
            for (int n = 0; n < 150; ++n)
                Add(w * 1000 + n);
        });
    }
    // Walks while the workers add. A step may find nothing yet, so only the checks inside Walk
    // count: a record must never mix fields of two messages.
    for (int n = 0; n < 100; ++n)
        Walk(GetNextReceivedMessageRecord);
    for (auto& worker : workers)
        worker.join();
    // The workers add 4 * 150 = 600 records, so the count stops at the ring's 200. It is read
    // after the joins, when no add is pending.
    EXPECT_EQ(GetReceivedMessageRecordCount(), 200);
}

}  // namespace
