/*
 * Checks how the list reads a folder's status and index files and how it fetches message text from
 * the mailbox. Index records are built as text and stored in a throw-away directory; the same
 * input then goes through the whole-text and the one-pass reader, called directly or chosen by
 * EnQuickHdxGet, and the counts and fields are compared. Damaged and oversized files must yield no
 * more than the records that parse. The last fixture adds a mailbox whose byte offsets match the
 * index, and shows the folder before rows are selected and read.
 */
#include "views/list/reg_list.h"

#include "foundation/mailer_settings.h"
#include "mail/folder_files.h"
#include "mail/folder_paths.h"
#include "reg_list_test_access.h"
#include "support/scoped_setting.h"
#include "support/stored_bytes.h"
#include "support/test_files.h"

#include <QDir>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// The eight index lines of one message, each with CR LF.
QString IndexRecord(qint64 offset, qint64 length, const QString& subject = u"件名"_s, const QString& flags = u"00"_s,
                    const QString& ids = u"<a@x>\x01<p@x>\x01"_s)
{
    // The three texts go in through one arg() call, so a percent sign and digit inside a subject
    // would not be taken for a place still to fill. In the ids line each id ends with \x01, the
    // message's own first and its parent's second.
    return u"%1\r\n%2\r\nfrom@example.jp\r\nto@example.jp\x01\x01\r\n%3\r\n1700000000\r\n%4\r\n%5\r\n"_s.arg(offset)
        .arg(length)
        .arg(subject, flags, ids);
}

// Record i gets offset i * 100 and subject "s" with its number, so a test can tell which record
// landed where.
QString IndexRecords(int n)
{
    QString text;
    for (int i = 0; i < n; ++i)
        text += IndexRecord(i * 100, 100, u"s%1"_s.arg(i));
    return text;
}

// A folder's ".ctx" path in a throw-away directory, with its companion directory made.
class FolderOnDisk {
public:
    FolderOnDisk()
    {
        path_ = dir_.filePath(u"受信.ctx"_s);
        // Creating a file does not create its directory, so the companion directory has to be
        // there before anything is stored in it.
        QDir(dir_.path()).mkpath(u"受信"_s);
    }
    const QString& path() const { return path_; }
    void Write(const QString& status, const QString& index) const
    {
        WriteAll(path_, Utf16(status));
        WriteAll(GetIndexPath(path_), Utf16(index));
    }

private:
    // QTemporaryDir deletes the directory and its contents with the object, so each FolderOnDisk
    // starts empty and needs no cleaning up.
    QTemporaryDir dir_;
    QString path_;
};

// One pair of texts with the count expected from each reader; the two numbers differ where a
// status line is too short.
struct ParseCase {
    const char* name;
    QString status;
    QString index;
    int capacity;
    int folderTextsCount;  // whole-text reader
    int quickCount;        // one-pass reader
};

}  // namespace

TEST(RegListParse, CountsFromStatusLinesIndexGroupsAndCapacity)
{
    const QString one = IndexRecord(0, 10);
    // The count is the smallest of status lines, whole groups of eight index lines and capacity:
    // three status lines against two groups and three spare lines give 2. A short status line such
    // as "11" still counts for the whole-text reader but not for the one-pass reader.
    const ParseCase cases[] = {
        {"valid unread", u"10000\r\n"_s, one, 10, 1, 1},
        {"deleted", u"00000\r\n"_s, one, 10, 1, 1},
        {"short status line", u"11\r\n"_s, one, 10, 1, 0},
        {"short last line without line end", u"10000\r\n11"_s, IndexRecords(2), 10, 2, 1},
        {"whole record without line end", u"1000000"_s, one, 10, 1, 1},
        {"surplus index lines", u"10000\r\n"_s, IndexRecords(3), 10, 1, 1},
        {"index short of a whole group", u"10000\r\n10000\r\n10000\r\n"_s, IndexRecords(2) + u"0\r\n10\r\nx\r\n"_s, 10,
         2, 2},
        {"more items than the capacity", u"10000\r\n10000\r\n10000\r\n"_s, IndexRecords(3), 2, 2, 2},
        {"no status", u""_s, one, 10, 0, 0},
        {"no index", u"10000\r\n"_s, u""_s, 10, 0, 0},
        {"no room", u"10000\r\n"_s, one, 0, 0, 0},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<MessageListRecord> records(10);
        EXPECT_EQ(CRegList::ParseFolderTexts(c.index, c.status, records.data(), c.capacity), c.folderTextsCount);
        std::vector<MessageListRecord> quick(10);
        // In this table the quick count is never above the other one, so a loop up to it touches
        // only records that both readers filled.
        EXPECT_EQ(CRegList::ParseQuickTexts(c.index, c.status, quick.data(), c.capacity), c.quickCount);
        // Both readers fill the records they count alike.
        for (int i = 0; i < c.quickCount; ++i)
            EXPECT_EQ(quick[i], records[i]) << i;
    }
}

TEST(RegListParse, FieldsFollowTheStatusCharactersAndIndexLines)
{
    struct FieldCase {
        const char* name;
        QString status;
        QString flags;
        quint8 valid, read, mark, replyState, attachment, threadState;
    };
    // The status characters are valid, read, an unused folder flag, mark and reply state: "11082"
    // gives mark 8 and reply state 2. 0x40 or 0x80 added to the last character survives beside the
    // digit, while the unknown 9 becomes 0. Of the flags, the first is the attachment and the
    // second the thread state, where "R", 0x52, leaves 2.
    const FieldCase cases[] = {
        {"valid unread", u"10000\r\n"_s, u"00"_s, 1, 0, 0, 0, 0, 0},
        {"deleted", u"00000\r\n"_s, u"00"_s, 0, 0, 0, 0, 0, 0},
        {"short line", u"11\r\n"_s, u"00"_s, 1, 1, 0, 0, 0, 0},
        {"folder flag is no field", u"10100\r\n"_s, u"00"_s, 1, 0, 0, 0, 0, 0},
        {"mark and forwarded", u"11082\r\n"_s, u"10"_s, 1, 1, 8, 2, 1, 0},
        {"closed thread bit kept", u"1000"_s + QChar(0x40 + u'1') + u"\r\n"_s, u"02"_s, 1, 0, 0, 0x41, 0, 2},
        {"unread-ignored bit kept", u"1000"_s + QChar(0x80 + u'4') + u"\r\n"_s, u"01"_s, 1, 0, 0, 0x84, 0, 1},
        {"unknown kind is none", u"11009\r\n"_s, u"1"_s, 1, 1, 0, 0, 1, 0},
        {"property takes the low four bits", u"11000\r\n"_s, u"0R"_s, 1, 1, 0, 0, 0, 2},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString index = IndexRecord(1234, 56, u"件名 テスト"_s, c.flags);
        MessageListRecord record;
        // Set to something other than 0 so that the checks at the end prove the reader resets both
        // fields.
        record.threadDepth = 5;
        record.row = 7;
        ASSERT_EQ(CRegList::ParseFolderTexts(index, c.status, &record, 1), 1);
        EXPECT_EQ(record.valid, c.valid);
        EXPECT_EQ(record.read, c.read);
        EXPECT_EQ(record.mark, c.mark);
        EXPECT_EQ(record.replyState, c.replyState);
        EXPECT_EQ(record.attachment, c.attachment);
        EXPECT_EQ(record.threadState, c.threadState);
        EXPECT_EQ(record.offset, 1234u);
        EXPECT_EQ(record.length, 56u);
        EXPECT_EQ(record.from, u"from@example.jp"_s);
        // The recipients keep their \x01 separators, whereas the ids line is split into two fields
        // without them.
        EXPECT_EQ(record.recipients, u"to@example.jp\x01\x01"_s);
        EXPECT_EQ(record.subject, u"件名 テスト"_s);
        EXPECT_EQ(record.time, 1700000000);
        EXPECT_EQ(record.messageId, u"<a@x>"_s);
        EXPECT_EQ(record.parentId, u"<p@x>"_s);
        EXPECT_EQ(record.threadDepth, 0);
        EXPECT_EQ(record.row, 0);
    }
}

// Runs each of its tests once per reader. The setting is declared before the list, so it is
// already in force when the list is built and lasts until after it is gone.
class RegListReadTest : public ::testing::TestWithParam<int> {
protected:
    const ScopedSetting<int> quick_{EnQuickHdxGet, GetParam()};
    FolderOnDisk folder_;
    CRegList list_;
};

TEST_P(RegListReadTest, ReadsIntoTheListsOwnArrayOrAGivenOne)
{
    folder_.Write(u"10000\r\n01000\r\n11030\r\n"_s, IndexRecords(3));
    list_.SetItemCapacity(100, false);
    // A null array means the list's own, whose capacity has to be set beforehand.
    EXPECT_EQ(list_.ReadFolderItems(folder_.path(), nullptr, 100), 3);
    ASSERT_EQ(list_.ItemCount(), 3);
    // The deleted message keeps its place as a record that is not valid, so the numbering still
    // follows the files.
    EXPECT_EQ(list_.Items()[1].valid, 0);
    EXPECT_EQ(list_.Items()[2].mark, 3);
    EXPECT_EQ(list_.Items()[2].subject, u"s2"_s);

    std::vector<MessageListRecord> other(2);
    // Reading into a given array stops at its two places and leaves the list's own three records
    // alone.
    EXPECT_EQ(list_.ReadFolderItems(folder_.path(), other.data(), 2), 2);
    EXPECT_EQ(other[1].offset, 100u);
    EXPECT_EQ(list_.ItemCount(), 3);
}

TEST_P(RegListReadTest, HoldsAtMostTheItemCap)
{
    // One message more than the cap, the smallest folder in which the limit shows.
    const int total = CRegList::kMaxItems + 1;
    QString status;
    status.reserve(total * 7);
    QString index;
    index.reserve(qsizetype(total) * 40);
    for (int i = 0; i < total; ++i) {
        status += u"10000\r\n"_s;
        // Both places marked %1 are filled by the one arg() call, so each id repeats its record's
        // offset and the check below can identify the last record held.
        index += u"%1\r\n2\r\nf\r\nt\r\ns\r\n0\r\n00\r\n<%1>\x01\x01\r\n"_s.arg(i * 2);
    }
    folder_.Write(status, index);
    list_.SetItemCapacity(total, false);
    // The capacity asked for is one above the cap and is cut down to it.
    ASSERT_EQ(list_.Capacity(), CRegList::kMaxItems);
    EXPECT_EQ(list_.ReadFolderItems(folder_.path(), nullptr, total), CRegList::kMaxItems);
    EXPECT_EQ(list_.ItemCount(), CRegList::kMaxItems);
    EXPECT_EQ(list_.Items()[CRegList::kMaxItems - 1].messageId, u"<%1>"_s.arg((CRegList::kMaxItems - 1) * 2));
}

INSTANTIATE_TEST_SUITE_P(QuickAndWhole, RegListReadTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param ? std::string("Quick") : std::string("WholeText");
                         });

namespace {

struct HostileCase {
    const char* name;
    QByteArray status;             // the ".ctx" bytes
    QByteArray index;              // the ".hdx" bytes
    qint64 sparseStatusBytes = 0;  // instead of the bytes: a file of this size holding zeros
    qint64 sparseIndexBytes = 0;
    int folderTextsCount;
    int quickCount;
};

void WriteSparse(const QString& path, qint64 size)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Growing a file this way makes it read as zeros, without the test having to build or write
    // that many bytes.
    ASSERT_TRUE(file.resize(size));
}

}  // namespace

// Damaged folder files give an empty list or the records that parse, never more.
TEST(RegListHostileFiles, DamagedStatusAndIndexFilesGiveTheRecordsThatParse)
{
    const QByteArray two = Utf16(IndexRecords(2));
    const QByteArray records = Utf16(u"10000\r\n11000\r\n"_s);
    // The limits count characters of two bytes, so one character too many is (limit + 1) * 2
    // bytes. Cutting 30 bytes takes the last ids line and more, which loses the second group,
    // while cutting one byte only damages the final line end. Zeros contain no line end and so
    // form no index group. Bad numbers do not lower the count, as it rests on lines.
    const HostileCase cases[] = {
        {"status cut inside a line", Utf16(u"10000\r\n110"_s), two, 0, 0, 2, 1},
        {"status of an odd byte count", records + 'x', two, 0, 0, 2, 2},
        {"status of one byte", QByteArray("1"), two, 0, 0, 0, 0},
        {"empty status", QByteArray(), two, 0, 0, 0, 0},
        {"status beyond its size limit", {}, two, (kMaxStatusFileChars + 1) * 2, 0, 0, 0},
        {"index cut inside a group", records, two.left(two.size() - 30), 0, 0, 1, 1},
        {"index cut inside its last line end", records, two.left(two.size() - 1), 0, 0, 2, 2},
        {"empty index", records, QByteArray(), 0, 0, 0, 0},
        {"index beyond its size limit", records, {}, 0, (kMaxIndexFileChars + 1) * 2, 0, 0},
        {"status of zeros", {}, two, 1000, 0, 1, 1},
        {"index of zeros", records, {}, 0, 1000, 0, 0},
        {"numbers that are not numbers", records, Utf16(u"x\r\n-5\r\n\r\n\r\n\r\n99999999999999999999\r\n\r\n\r\n"_s),
         0, 0, 1, 1},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        FolderOnDisk folder;
        if (c.sparseStatusBytes > 0)
            WriteSparse(folder.path(), c.sparseStatusBytes);
        else
            WriteAll(folder.path(), c.status);
        if (c.sparseIndexBytes > 0)
            WriteSparse(GetIndexPath(folder.path()), c.sparseIndexBytes);
        else
            WriteAll(GetIndexPath(folder.path()), c.index);
        for (const int quick : {0, 1}) {
            const ScopedSetting<int> reader(EnQuickHdxGet, quick);
            std::vector<MessageListRecord> items(10);
            // The records go to the given array, so a temporary list is enough for each pass over
            // the same files.
            const int count = CRegList(nullptr).ReadFolderItems(folder.path(), items.data(), 10);
            EXPECT_EQ(count, quick ? c.quickCount : c.folderTextsCount) << (quick ? "quick" : "whole text");
        }
    }
}

namespace {

// Three stored messages in the ".mbx", dot-stuffed and closed by the end line, as the store
// writes them, and a fourth index record that points past the end of the file.
class RegListReadingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString mailbox;
        QString index;
        for (const QString& text : kTexts) {
            // Offsets and lengths are in bytes, two for each UTF-16 character. The offset is taken
            // before the text is added, as the text begins where the mailbox ends so far.
            index += IndexRecord(mailbox.size() * 2, text.size() * 2);
            mailbox += text;
        }
        index += IndexRecord(mailbox.size() * 2, 40);       // begins at the end of the file
        // Starts 20 bytes before the end and asks for 40, so the first half lies inside the file
        // and the second does not.
        index += IndexRecord(mailbox.size() * 2 - 20, 40);  // runs past it
        index += IndexRecord(0, 4000000000);                // far larger than any message
        WriteAll(GetMailboxPath(folder_.path()), Utf16(mailbox));
        folder_.Write(u"10000\r\n"_s.repeated(6), index);
        ASSERT_EQ(RegListTestAccess::Show(list_, folder_.path()), 6);
    }

    // Replaces the selection; the order of the given rows carries no meaning for the list.
    void Select(std::initializer_list<int> rows)
    {
        list_.selectionModel()->clearSelection();
        for (const int row : rows)
            list_.selectionModel()->select(list_.model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Row 0 has a stuffed dot, row 1 a CR without LF and row 2 neither, so each conversion can be
    // checked on a row of its own.
    const QString kTexts[3] = {
        u"Subject: 一\r\n\r\n..dot line\r\nlast\r\n.\r\n"_s,
        u"Subject: two\r\n\r\nlone\rcr\r\n.\r\n"_s,
        u"Subject: 三\r\n\r\nbody\r\n.\r\n"_s,
    };
    FolderOnDisk folder_;
    CRegList list_;
};

}  // namespace

TEST_F(RegListReadingTest, SelectedMessagesAreReadInRowOrder)
{
    // Named backwards on purpose: the walk must still give row 0 before row 2.
    Select({2, 0});
    QString text;
    int item = -2;
    EXPECT_EQ(list_.ReadNextSelectedMessage(-1, &text, false, &item, false), 0);
    EXPECT_EQ(text, kTexts[0]);
    EXPECT_EQ(item, 0);
    // The third argument asks for the message without its end line, so the text stops after
    // "body".
    EXPECT_EQ(list_.ReadNextSelectedMessage(0, &text, true, &item, false), 2);
    EXPECT_EQ(text, u"Subject: 三\r\n\r\nbody"_s);
    // After the last selected row the answer is -1 and the text is emptied, so the previous
    // message cannot linger in it.
    EXPECT_EQ(list_.ReadNextSelectedMessage(2, &text, false, &item, false), -1);
    EXPECT_EQ(text, QString());
    EXPECT_EQ(list_.ReadNextSelectedMessage(6, &text, false, nullptr, false), -1);

    list_.ReadSelectionText(&text, false);
    EXPECT_EQ(text, kTexts[0] + kTexts[2]);

    Select({});
    list_.ReadSelectionText(&text, false);
    EXPECT_EQ(text, QString());
    EXPECT_EQ(list_.ReadNextSelectedMessage(-1, &text, false, nullptr, false), -1);
}

TEST_F(RegListReadingTest, DotStuffingAndLoneCrAreUndoneOnlyWhenAsked)
{
    QString text;
    list_.ReadRowMessage(&text, 0, true);
    EXPECT_EQ(text, u"Subject: 一\r\n\r\n.dot line\r\nlast"_s);
    list_.ReadRowMessage(&text, 1, false);
    EXPECT_EQ(text, kTexts[1]);
    Select({1});
    // The last argument removes the lone CR, joining "lone" and "cr". The end line stays because
    // the third argument is false: the two conversions are independent.
    EXPECT_EQ(list_.ReadNextSelectedMessage(-1, &text, false, nullptr, true), 1);
    EXPECT_EQ(text, u"Subject: two\r\n\r\nlonecr\r\n.\r\n"_s);
}

TEST_F(RegListReadingTest, AStretchOutsideTheMailboxReadsAsEmptyText)
{
    // Rows 3 to 5 hold the records that reach outside the mailbox; 6 and -1 are no rows at all.
    for (const int row : {3, 4, 5, 6, -1}) {
        SCOPED_TRACE(row);
        // Filled beforehand, so that an empty result shows the text was cleared and not just left
        // alone.
        QString text = u"stale"_s;
        list_.ReadRowMessage(&text, row, false);
        EXPECT_EQ(text, QString());
    }
    Select({3, 4, 5});
    QString text;
    list_.ReadSelectionText(&text, false);
    EXPECT_EQ(text, QString());
}
