// The tab-bar list's section of the program data file, against bytes laid out here from the
// published layout (little-endian words, UTF-16LE strings with a terminating zero unit), and the
// position an entry takes when the message list saves the reading position of its folder.

#include "shell/atab_manager.h"

#include "foundation/data_folder.h"
#include "foundation/program_data_file.h"
#include "support/scoped_setting.h"
#include "transport/account_table.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QtEndian>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Entries hold paths relative to this folder, while a position handed to UpdateEntryPosition names
// its folder by the full path.
const QString kAccounts = u"/home/taro/.korvi/Account/"_s;

// Four bytes, lowest first, whatever the byte order of the host: 3 becomes 03 00 00 00 and -1
// becomes FF FF FF FF.
QByteArray Word(qint32 value)
{
    const qint32 little = qToLittleEndian(value);
    return QByteArray(reinterpret_cast<const char*>(&little), 4);
}

// Each UTF-16 unit is written low byte first, then one zero unit ends the text. "A" gives 41 00 00
// 00, and an empty text is just the two zero bytes.
QByteArray Text(const QString& text)
{
    QByteArray bytes;
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes + QByteArray(2, '\0');
}

// One entry as stored: path, item index, message id, then the three view numbers. For "Account1/"
// with an empty id that is 20 + 4 + 2 + 12 = 38 bytes.
QByteArray Record(const QString& path, qint32 item, const QString& id, std::array<qint32, 3> view)
{
    return Text(path) + Word(item) + Text(id) + Word(view[0]) + Word(view[1]) + Word(view[2]);
}

// Runs the writer over a 64 KiB buffer and checks that the length it returns is the amount
// actually written. The result is a copy, because the buffer ends with this function.
QByteArray Written(const CAtabManeger& tabs)
{
    std::vector<char> room(64 * 1024);
    DataFileWriter out(room);
    const qsizetype length = tabs.WriteSection(out);
    EXPECT_FALSE(out.Overflowed());
    EXPECT_EQ(length, out.Size());
    return out.Written().toByteArray();
}

class AtabTest : public ::testing::Test {
protected:
    // The member folders_ is initialised before this body runs, so the earlier paths are already
    // kept when the global is overwritten.
    AtabTest() { DataFolders.accountFolder = kAccounts; }

    // Fills the next slot directly and raises the count, without a bounds check. The defaults
    // describe an entry with no reading position: item -1, an empty id and zero view numbers.
    void Add(const QString& path, qint32 item = -1, const QString& id = {}, std::array<qint32, 3> view = {})
    {
        const int i = tabs_->count++;
        tabs_->path[size_t(i)] = path;
        tabs_->position[size_t(i)].itemIndex = item;
        tabs_->position[size_t(i)].itemId = id;
        tabs_->position[size_t(i)].viewPosition = view;
    }

    const ScopedSetting<DataFolderPaths> folders_{DataFolders};
    std::unique_ptr<CAtabManeger> tabs_ = std::make_unique<CAtabManeger>();
};

TEST_F(AtabTest, WritesAndReadsTheSectionByteForByte)
{
    // With the angle brackets these ids are 100 and 101 characters long, one on each side of the
    // limit. The longer one is stored as an empty text, not cut to fit, as the third expected
    // record shows.
    const QString id100 = u"<"_s + QString(98, u'a') + u">"_s;
    const QString id101 = u"<"_s + QString(99, u'a') + u">"_s;
    Add(u"Account1/"_s);
    Add(u"Account1/受信/仕事.ctx"_s, 7, id100, {12, 3, 40});
    Add(u"Account2/ごみ箱.ctx"_s, 2, id101, {-1, 0, 5});
    // The position's folder, second text and numbers 1 and 2 are not stored.
    tabs_->position[1].folder = u"ignored"_s;
    tabs_->position[1].number1 = 9;

    const QByteArray expected = Word(3) + Record(u"Account1/"_s, -1, {}, {})
                                + Record(u"Account1/受信/仕事.ctx"_s, 7, id100, {12, 3, 40})
                                + Record(u"Account2/ごみ箱.ctx"_s, 2, {}, {-1, 0, 5});
    const QByteArray written = Written(*tabs_);
    EXPECT_EQ(written.toHex(), expected.toHex());
    EXPECT_EQ(CAtabManeger::MeasureSection(written, written.size()), written.size());

    CAtabManeger read;
    read.position[1].number2 = 77;  // a field the section does not hold keeps its value
    // The four extra bytes stand for whatever follows the section in the file. The reader must
    // stop after the third record and return the section's own length, not the length of its
    // input.
    EXPECT_EQ(read.ReadSection(written + QByteArray("tail")), written.size());
    ASSERT_EQ(read.count, 3);
    EXPECT_EQ(read.path[1], u"Account1/受信/仕事.ctx"_s);
    EXPECT_EQ(read.position[1].itemIndex, 7);
    EXPECT_EQ(read.position[1].itemId, id100);
    EXPECT_EQ(read.position[1].viewPosition, (std::array<qint32, 3>{12, 3, 40}));
    EXPECT_EQ(read.position[1].number2, 77);
    EXPECT_TRUE(read.position[2].itemId.isEmpty());

    // An empty list still takes its count word, so the section is four zero bytes.
    EXPECT_EQ(Written(CAtabManeger()), Word(0));
}

TEST_F(AtabTest, MeasureRefusesTooManyEntriesAndCutRecords)
{
    Add(u"Account1/受信.ctx"_s, 1, u"<a@example.jp>"_s);
    const QByteArray whole = Written(*tabs_);
    struct Case {
        const char* name;
        QByteArray bytes;
        qsizetype length;
    };
    // A length of 0 means refused, which stays distinct from an empty list because that measures
    // 4. The 21 records are all complete, so only their number can cause the refusal. The last
    // case passes an explicit size of 6, since the literal has zero bytes inside and its own
    // terminator must stay out.
    const Case cases[] = {
        {"whole", whole, whole.size()},
        {"empty list", Word(0), 4},
        {"21 entries", Word(21) + whole.mid(4).repeated(21), 0},
        {"negative count", Word(-1), 0},
        {"record cut short", whole.left(whole.size() - 1), 0},
        {"count without records", Word(1), 0},
        {"path without its 0 unit", Word(1) + QByteArray("A\0c\0c\0", 6), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CAtabManeger::MeasureSection(c.bytes, c.bytes.size()), c.length) << c.name;
}

TEST_F(AtabTest, TheFirstEntryOfTheFolderTakesThePosition)
{
    Add(u"Account1/"_s, 4, u"<account@example.jp>"_s);
    Add(u"Account1/INBOX.CTX"_s, 0, u"<old@example.jp>"_s, {1, 1, 1});
    Add(u"Account1/inbox.ctx"_s, 0, u"<second@example.jp>"_s);
    Add(u"Account1/受信.ctx"_s, 5, u"<keep@example.jp>"_s);

    AccountFolderRef ref;
    // The spelling differs in case from both INBOX.CTX and inbox.ctx, so entries 1 and 2 both
    // match and the order in the list decides.
    ref.folder = kAccounts + u"Account1/Inbox.ctx"_s;
    ref.itemIndex = 12;
    ref.itemId = u"<new@example.jp>"_s;
    ref.secondText = u"件名"_s;
    ref.number1 = 1700000000;
    ref.number2 = 1;
    ref.viewPosition = {30, 31, 2};
    tabs_->UpdateEntryPosition(ref);

    // Only the item index, the id and the view numbers are taken over. The folder, second text and
    // two numbers of the entry stay at their defaults although the reference carries values for
    // them.
    const AccountFolderRef& updated = tabs_->position[1];
    EXPECT_EQ(updated.itemIndex, 12);
    EXPECT_EQ(updated.itemId, u"<new@example.jp>"_s);
    EXPECT_EQ(updated.viewPosition, (std::array<qint32, 3>{30, 31, 2}));
    EXPECT_TRUE(updated.folder.isEmpty());
    EXPECT_TRUE(updated.secondText.isEmpty());
    EXPECT_EQ(updated.number1, 0);
    EXPECT_EQ(updated.number2, 0);
    EXPECT_EQ(tabs_->position[0].itemId, u"<account@example.jp>"_s);  // an account entry
    EXPECT_EQ(tabs_->position[2].itemId, u"<second@example.jp>"_s);   // only the first
    EXPECT_EQ(tabs_->position[3].itemId, u"<keep@example.jp>"_s);

    // A folder no entry names changes nothing.
    const auto before = tabs_->position;
    ref.folder = kAccounts + u"Account2/Inbox.ctx"_s;
    tabs_->UpdateEntryPosition(ref);
    for (int i = 0; i < tabs_->count; ++i)
        EXPECT_EQ(tabs_->position[size_t(i)], before[size_t(i)]) << i;
}

// Entries are checked against a data folder on disk: the accounts in use and the folder files that
// exist. A path that climbs out of the data folder is dropped even when its file exists there.
TEST(AtabEntries, DropsGoneAndEscapingEntriesAndNamesTheRest)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString data = root.path() + u"/data/"_s;
    ASSERT_TRUE(QDir().mkpath(data + u"Account1"_s));
    // The first file lies inside the data folder, the second one level above it, where
    // "Account1/../../x.ctx" leads. Opening for writing is enough to create them.
    for (const QString& file : {data + u"Account1/受信.ctx"_s, root.path() + u"/x.ctx"_s}) {
        QFile made(file);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    }
    const ScopedSetting<DataFolderPaths> folders(DataFolders);
    DataFolders.accountFolder = data;
    CAccountManeger& accounts = TheAccountManager();
    // Slots count from 0 and folder names from 1, so slot 0 belongs to Account1 and slot 2 to
    // Account3. Both are kept here before the test changes them.
    const ScopedSetting<AccountTableSlot> first(*accounts.Slot(0)), third(*accounts.Slot(2));
    accounts.Slot(0)->inUse = 1;
    accounts.Slot(0)->accountName = u"仕事"_s;
    accounts.Slot(2)->inUse = 0;

    CAtabManeger tabs;
    // Only the first two survive. The others fail in turn because the file does not exist, the
    // account is not in use, the path leaves the data folder, the text is too short to name an
    // account, and the path contains a climb even though it ends at an existing file inside the
    // folder.
    const QString paths[] = {u"Account1/"_s,
                             u"Account1/受信.ctx"_s,
                             u"Account1/消えた.ctx"_s,
                             u"Account3/"_s,
                             u"Account1/../../x.ctx"_s,
                             u"Ac"_s,
                             u"Account1/../Account1/受信.ctx"_s};
    for (const QString& path : paths)
        tabs.path[size_t(tabs.count++)] = path;
    tabs.position[1].itemIndex = 4;

    EXPECT_EQ(tabs.GetEntryAccountIndex(0), 0);
    EXPECT_EQ(tabs.GetEntryAccountIndex(3), -1);
    // Account1 is in use, yet the climbing path gets no account index either.
    EXPECT_EQ(tabs.GetEntryAccountIndex(4), -1);
    EXPECT_EQ(tabs.GetEntryFolderPath(1), data + u"Account1/受信.ctx"_s);
    EXPECT_TRUE(tabs.GetEntryFolderPath(4).isEmpty());
    EXPECT_TRUE(tabs.GetEntryFolderPath(0).isEmpty());  // an account entry has no folder
    // Indexes just outside the list, -1 and the count itself, give an empty name.
    EXPECT_TRUE(tabs.GetEntryDisplayName(-1).isEmpty());
    EXPECT_TRUE(tabs.GetEntryDisplayName(tabs.count).isEmpty());

    tabs.RemoveInvalidEntries();
    ASSERT_EQ(tabs.count, 2);
    EXPECT_EQ(tabs.path[0], u"Account1/"_s);
    EXPECT_EQ(tabs.path[1], u"Account1/受信.ctx"_s);
    EXPECT_EQ(tabs.position[1].itemIndex, 4);  // the position moves with its entry
    // The freed slots behind the new count are cleared, so no old path stays there.
    EXPECT_TRUE(tabs.path[2].isEmpty());
    EXPECT_EQ(tabs.GetEntryDisplayName(0), u"仕事"_s);
    EXPECT_EQ(tabs.GetEntryDisplayName(1), u"受信"_s);  // without a folder tree: the file title
    EXPECT_EQ(MakeFolderDisplayName(u"Account1/"_s), u"仕事"_s);
    EXPECT_TRUE(MakeFolderDisplayName(u"Acc"_s).isEmpty());
    // The file exists on disk, so the empty name comes from the path and not from a failed lookup.
    EXPECT_TRUE(MakeFolderDisplayName(u"Account1/../../x.ctx"_s).isEmpty());
    // The search ignores case and returns the entry's index, or -1 when no entry has the path.
    EXPECT_EQ(tabs.FindEntry(u"ACCOUNT1/受信.CTX"_s), 1);
    EXPECT_EQ(tabs.FindEntry(u"Account1/送信.ctx"_s), -1);
}

}  // namespace
