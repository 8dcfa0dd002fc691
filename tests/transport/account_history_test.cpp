// The account history's records and its section of the program data file, checked against
// sections written from the published layout (tools/make_account_history_fixture.py).

#include "transport/account_history.h"

#include "foundation/data_folder.h"
#include "foundation/program_data_file.h"
#include "support/scoped_setting.h"
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString kDataFolder = u"/home/taro/.korvi/Account/"_s;

QByteArray Fixture(const char* name)
{
    return ReadAll(QString::fromUtf8(KORVI_TEST_DATA "/account_history/") + QLatin1String(name));
}

QByteArray Written(const CAccountHistoryManeger& history)
{
    // The writer is bounded by this 64 KiB room and records an overflow, so both checks below run
    // before the bytes are compared. The second ties the length WriteSection() returns to what
    // really reached the writer; a wrong return value shows up here even when the bytes match.
    std::vector<char> room(64 * 1024);
    DataFileWriter out(room);
    const qsizetype length = history.WriteSection(out);
    EXPECT_FALSE(out.Overflowed());
    EXPECT_EQ(length, out.Size());
    return out.Written().toByteArray();
}

// The five numbers go to three places: the first two to number1 and number2, the last three to
// viewPosition. {0, 0, 140, 152, 7} thus gives number1 0, number2 0 and the view position {140,
// 152, 7}. The transient field is left at its default.
AccountFolderRef Ref(const QString& folder, qint32 itemIndex, const QString& itemId = {},
                     const QString& secondText = {}, std::array<qint32, 5> numbers = {})
{
    AccountFolderRef ref;
    ref.folder = folder;
    ref.itemIndex = itemIndex;
    ref.itemId = itemId;
    ref.secondText = secondText;
    ref.number1 = numbers[0];
    ref.number2 = numbers[1];
    ref.viewPosition = {numbers[2], numbers[3], numbers[4]};
    return ref;
}

class AccountHistoryTest : public ::testing::Test {
protected:
    // Member initialisers run before this body, so folders_ is bound to DataFolders before the
    // test's folder is put in its place.
    AccountHistoryTest() { DataFolders.accountFolder = kDataFolder; }

    const ScopedSetting<DataFolderPaths> folders_{DataFolders};
    std::unique_ptr<CAccountHistoryManeger> history_ = std::make_unique<CAccountHistoryManeger>();
};

TEST_F(AccountHistoryTest, NewHistoryHasNoFolderInEveryRecord)
{
    for (const AccountFolderRef& record : history_->records) {
        EXPECT_EQ(record.folder, u"*"_s);
        EXPECT_EQ(record.itemIndex, -1);
        EXPECT_TRUE(record.itemId.isEmpty());
        EXPECT_TRUE(record.secondText.isEmpty());
        EXPECT_EQ(record.number1, 0);
        EXPECT_EQ(record.number2, 0);
        EXPECT_EQ(record.viewPosition, (std::array<qint32, 3>{0, 0, 0}));
        EXPECT_EQ(record.transient, 0);
    }
}

// Folders relative to the data folder, "*" and empty as they are, strings of 100 characters kept
// and of 101 not stored; fifty records whatever was set.
TEST_F(AccountHistoryTest, WritesSectionByteForByte)
{
    // 9 characters of "Account3/", 87 of the name and 4 of ".ctx" make 100. The limit is measured
    // on this relative part, since the full path in records[2] is longer than 100 characters and
    // is still kept.
    const QString long100 = u"Account3/"_s + QString(87, u'長') + u".ctx"_s;
    const QString long101 = u"Account3/"_s + QString(88, u'長') + u".ctx"_s;
    ASSERT_EQ(long100.size(), 100);
    ASSERT_EQ(long101.size(), 101);
    auto& records = history_->records;
    records[0]
        = Ref(kDataFolder + u"Account1/受信箱.ctx"_s, 12, u"<20261215.abc@example.jp>"_s, {}, {0, 0, 140, 152, 7});
    // Ref() has no argument for this field, so it is set by hand; the byte comparison then covers
    // a record whose transient value is not 0.
    records[0].transient = 99;
    records[1] = Ref(u"*"_s, -1);
    records[2] = Ref(kDataFolder + long100, 3, QString(100, u'i'), QString(100, u's'), {1, 2, 3, 4, 5});
    records[3] = Ref(kDataFolder + long101, 5, QString(101, u'j'), QString(101, u't'), {9, 8, 7, 6, 5});
    records[4] = Ref(QString(), 0, {}, u"メモ"_s);
    // Index 49 is the last record. Records 5 to 48 stay as a new history has them and are part of
    // the compared bytes too.
    records[49] = Ref(kDataFolder + u"Account50/送信済み.ctx"_s, 2);

    EXPECT_EQ(Written(*history_), Fixture("written.bin"));
}

TEST_F(AccountHistoryTest, ReadsFoldersBackUnderDataFolderAndKeepsLaterRecords)
{
    const AccountFolderRef previous = Ref(kDataFolder + u"Account9/ごみ箱.ctx"_s, 8, u"<old@example.jp>"_s);
    // A recognisable value in all the records shows which ones the read touches: 0 to 2 come from
    // the section, and the loop at the end expects 3 to 49 to hold this value still.
    history_->records.fill(previous);
    const QByteArray section = Fixture("three.bin");

    ASSERT_EQ(MeasureAccountHistorySection(section, section.size()), section.size());
    EXPECT_EQ(history_->ReadSection(section), section.size());

    const auto& records = history_->records;
    EXPECT_EQ(records[0], Ref(kDataFolder + u"Account2/送信済み.ctx"_s, 7, u"<x@example.jp>"_s, {}, {0, 0, 1, 2, 3}));
    EXPECT_EQ(records[1].folder, u"*"_s);
    EXPECT_EQ(records[1].itemIndex, 4);
    // An empty stored folder comes back empty, not as the bare data folder; "*" is likewise read
    // without the folder in front.
    EXPECT_EQ(records[2].folder, QString());
    EXPECT_EQ(records[2].itemIndex, 1);
    for (size_t i = 3; i < records.size(); ++i)
        EXPECT_EQ(records[i], previous) << i;
}

TEST_F(AccountHistoryTest, CountOfSixtyFillsFiftyAndConsumesAllSixty)
{
    const QByteArray section = Fixture("count-60.bin");
    // The explicit length 4 is needed because a QByteArray made from the literal alone would end
    // at its first zero byte. With these bytes behind the section, a result equal to
    // section.size() shows that ten surplus records were skipped and nothing after them was taken.
    const QByteArray followed = section + QByteArray("\x01\x00\x00\x00", 4);  // the next section

    EXPECT_EQ(MeasureAccountHistorySection(followed, followed.size()), section.size());
    EXPECT_EQ(history_->ReadSection(followed), section.size());
    for (int i = 0; i < 50; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(history_->records[i], Ref(kDataFolder + u"Account%1/受信箱.ctx"_s.arg(i + 1), i,
                                            u"<%1@example.jp>"_s.arg(i), {}, {i + 1, i + 2, i + 3, i + 4, i + 5}));
    }
}

TEST_F(AccountHistoryTest, MeasureRefusesSectionsOutsideTheirBytes)
{
    const QByteArray sixty = Fixture("count-60.bin");
    struct Row {
        const char* name;
        QByteArray bytes;
        qsizetype length;
        qsizetype measured;
    };
    // A measure of 0 means refused, while 4 is a valid section made of the count word alone. In
    // the fifth row the bytes are complete and just the length is two short, so the length
    // argument must be the limit. In the last row 0x3D claims 61 records where 60 follow.
    const Row rows[] = {
        {"count 0", QByteArray(4, '\0') + "next", 8, 4},
        {"negative count", QByteArray("\xFF\xFF\xFF\xFF", 4), 4, 0},
        {"count cut short", QByteArray(3, '\0'), 3, 0},
        {"last record cut short", sixty.first(sixty.size() - 1), sixty.size() - 1, 0},
        {"record beyond the given length", sixty, sixty.size() - 2, 0},
        {"count above the records", QByteArray("\x3D\x00\x00\x00", 4) + sixty.mid(4), sixty.size(), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MeasureAccountHistorySection(row.bytes, row.length), row.measured);
    }
}

TEST_F(AccountHistoryTest, CountOfZeroReadsNothing)
{
    history_->records[0] = Ref(kDataFolder + u"Account1/受信箱.ctx"_s, 3);
    const AccountFolderRef before = history_->records[0];
    EXPECT_EQ(history_->ReadSection(QByteArray(4, '\0')), 4);
    EXPECT_EQ(history_->records[0], before);
}

TEST_F(AccountHistoryTest, InstalledHistoryOwnsItsDataFileSection)
{
    InstallAccountHistoryDataFileSection();
    // Installing nullptr hands back the section that was installed before, which gives the test
    // the history's own section object to call directly.
    DataFileSection* owner = InstallDataFileSection(ForeignSection::AccountHistory, nullptr);
    ASSERT_NE(owner, nullptr);
    // A copy, because the manager is global and the read below overwrites its records; the last
    // line of the test puts them back.
    const auto saved = TheAccountHistoryManager().records;

    const QByteArray section = Fixture("three.bin");
    EXPECT_EQ(owner->Measure(section), section.size());
    EXPECT_EQ(owner->Read(section), section.size());
    EXPECT_EQ(TheAccountHistoryManager().records[0].folder, kDataFolder + u"Account2/送信済み.ctx"_s);
    std::vector<char> room(64 * 1024);
    DataFileWriter out(room);
    const qsizetype written = owner->Write(out);
    EXPECT_EQ(written, out.Size());
    EXPECT_EQ(out.Written().toByteArray(), Written(TheAccountHistoryManager()));
    TheAccountHistoryManager().records = saved;
}

}  // namespace
