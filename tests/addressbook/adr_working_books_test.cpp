// The address-book window's working copy: saving, dropped entries, the list's order and texts.
#include "addressbook/adr_working_books.h"
#include "foundation/data_folder.h"
#include "support/scoped_setting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The address folder is a global, so SetUp points it into the test's own temporary folder.
// folders_ is a member and is therefore built from DataFolders before SetUp changes the path.
class AdrWorkingBooks : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        DataFolders.addressFolder = root_.path() + u"/Address/"_s;
        ASSERT_TRUE(QDir().mkpath(DataFolders.addressFolder));
    }
    static std::unique_ptr<AddressBookRecord> Book(const QString& name, int count)
    {
        auto book = std::make_unique<AddressBookRecord>();
        book->name = name;
        for (int i = 0; i < count; ++i) {
            book->display[size_t(i)] = u"名前%1"_s.arg(i);
            book->address[size_t(i)] = u"user%1@example.jp"_s.arg(i);
        }
        book->count = count;
        return book;
    }
    const ScopedSetting<DataFolderPaths> folders_{DataFolders};
    QTemporaryDir root_;
};

// Each save has to remember the name it just wrote. If the copy still held A as the old name at
// the third save, B.adr would be left behind beside C.adr.
TEST_F(AdrWorkingBooks, RenamedTwiceAndSavedEachTimeLeavesOnlyTheLastName)
{
    AdrWorkingCopy copy;
    copy.books.push_back(Book(u"A"_s, 2));
    ASSERT_TRUE(SaveWorkingCopy(copy, nullptr));
    copy.books[0]->name = u"B"_s;
    ASSERT_TRUE(SaveWorkingCopy(copy, nullptr));
    copy.books[0]->name = u"C"_s;
    ASSERT_TRUE(SaveWorkingCopy(copy, nullptr));
    EXPECT_EQ(QDir(DataFolders.addressFolder).entryList({u"*.adr"_s}), QStringList{u"C.adr"_s});
}

TEST_F(AdrWorkingBooks, AFailedWriteDeletesNoFileAndNamesTheBook)
{
    AdrWorkingCopy copy;
    copy.books.push_back(Book(u"A"_s, 1));
    ASSERT_TRUE(SaveWorkingCopy(copy, nullptr));
    copy.books[0]->name = u"B"_s;
    // A folder where B's file must go: the write fails, and A's file must survive.
    ASSERT_TRUE(QDir().mkpath(DataFolders.addressFolder + u"B.adr"_s));
    QString failed;
    EXPECT_FALSE(SaveWorkingCopy(copy, &failed));
    EXPECT_EQ(failed, u"B"_s);
    // After the failed write A.adr is the only copy of the book on disk, so the old file may go
    // only once the new one is written.
    EXPECT_TRUE(QFile::exists(DataFolders.addressFolder + u"A.adr"_s));
}

TEST_F(AdrWorkingBooks, DropsIntoAFullishBookTakeWhatFitsAndReportWhich)
{
    // added is the expected return value, with -1 for refused text as opposed to 0 for nothing
    // added. taken holds positions within the dropped text, not in the book: the entry that lands
    // at index 499 is reported as 0.
    struct Case {
        const char* name;
        int entries;
        QString text;
        bool permitSame;
        int added;
        std::vector<int> taken;
    };
    // An entry is three CR LF lines: display name, address, memo. The memo line is there even when
    // empty, so three entries make nine lines, and the two lines of the refused case make no whole
    // entry.
    const QString three = u"甲\r\na@x.jp\r\n\r\n乙\tx\t\tg1\r\nb@x.jp\r\n$#2$#m\r\n丙\r\nc@x.jp\r\n\r\n"_s;
    const Case cases[] = {
        {"499 entries take one", 499, three, false, 1, {0}},
        {"empty book takes three", 0, three, false, 3, {0, 1, 2}},
        {"odd line count refused", 0, u"a\r\nb@x.jp\r\n"_s, false, -1, {}},
        {"duplicate passed over", 1, u"x\r\nuser0@example.jp\r\n\r\n"_s, false, 0, {}},
        {"duplicate taken when permitted", 1, u"x\r\nuser0@example.jp\r\n\r\n"_s, true, 1, {0}},
        {"full book takes none", 500, three, false, 0, {}},
    };
    for (const Case& c : cases) {
        // A new book for each case, since the call appends to the book it is given.
        auto book = Book(u"T"_s, c.entries);
        std::vector<int> taken;
        EXPECT_EQ(AppendDroppedEntries(*book, c.text, c.permitSame, &taken), c.added) << c.name;
        EXPECT_EQ(taken, c.taken) << c.name;
    }
    auto book = Book(u"T"_s, 0);
    // The list of taken positions is optional; null is accepted.
    ASSERT_EQ(AppendDroppedEntries(*book, three, false, nullptr), 3);
    // A TAB in a dropped display name cuts it: memberships stay in their own book.
    EXPECT_EQ(book->display[1], u"乙"_s);
    EXPECT_EQ(book->memo[1], u"$#2$#m"_s);
}

TEST_F(AdrWorkingBooks, NewAddressesSkipCaseSensitiveDuplicates)
{
    auto book = Book(u"T"_s, 1);
    const std::vector<int> added
        = AppendAddressLines(*book, u"山田 太郎\r\nX\r\nY\r\n"_s,
                             u"user0@example.jp\r\nUSER0@example.jp\r\nUSER0@example.jp\r\n"_s, u"m1\r\n"_s, false);
    EXPECT_EQ(added, std::vector<int>{1});
    EXPECT_EQ(book->display[1], u"X"_s);
    EXPECT_EQ(book->memo[1], QString());
}

TEST_F(AdrWorkingBooks, GroupsComeFirstInPathOrderThenAddressesByColumn)
{
    auto book = Book(u"T"_s, 0);
    // An address of a single TAB marks a group, whose display text is its name, a blank and its
    // parent. Row 1 is thus Sub inside the group of row 3.
    const QString rows[][3] = {
        {u"b"_s, u"b@x"_s, {}},     {u"Sub 営業部"_s, u"\t"_s, {}}, {u"A"_s, u"a@x"_s, {}},
        {u"営業部"_s, u"\t"_s, {}}, {u"c"_s, u"c@x"_s, {}},
    };
    for (const auto& row : rows) {
        const auto at = size_t(book->count++);
        book->display[at] = row[0];
        book->address[at] = row[1];
    }
    std::vector<int> order{0, 1, 2, 3, 4};
    SortEntryRows(*book, order, 0);
    // Groups sort by path, so Sub follows its parent although its own name would sort first. The
    // addresses then run A, b, c.
    EXPECT_EQ(order, (std::vector<int>{3, 1, 2, 0, 4}));
    SortEntryRows(*book, order, 1);
    // With 1 the addresses run c, b, A, while the two groups keep their places in front.
    EXPECT_EQ(order, (std::vector<int>{3, 1, 4, 0, 2}));
    // One level of nesting shows as three blanks before the name, and the parent's name is left
    // out.
    EXPECT_EQ(EntryColumnText(*book, 1, 0, false), u"   Sub"_s);
}

TEST_F(AdrWorkingBooks, CopyTextsQuoteNamesWithCommas)
{
    auto book = Book(u"T"_s, 0);
    // What follows the two TABs is the entry's group and must not show up in the copied texts.
    book->display[0] = u"Sato, Ichiro\t\t営業部"_s;
    book->address[0] = u"sato@x.jp"_s;
    book->memo[0] = u"$#1$#memo"_s;
    book->display[1] = QString();
    book->address[1] = u"bare@x.jp"_s;
    book->count = 2;
    const std::vector<int> both{0, 1};
    // The comma forces quotes, as it would otherwise part two recipients. The entry without a name
    // gives its bare address, with no angle brackets.
    EXPECT_EQ(NameAndAddressText(*book, both, true), u"\"Sato, Ichiro\" <sato@x.jp>\r\nbare@x.jp\r\n"_s);
    EXPECT_EQ(NameAndAddressText(*book, both, false), u"sato@x.jp\r\nbare@x.jp\r\n"_s);
    // The last argument decides whether the memo keeps its mark prefix $#1$#.
    EXPECT_EQ(CopyEntriesText(*book, std::vector<int>{0}, false), u"Sato, Ichiro\r\nsato@x.jp\r\nmemo\r\n"_s);
    EXPECT_EQ(CopyEntriesText(*book, std::vector<int>{0}, true), u"Sato, Ichiro\r\nsato@x.jp\r\n$#1$#memo\r\n"_s);
    // The text holds three TABs, but counting stops at two.
    EXPECT_EQ(CountTabsUpToTwo(u"a\tb\tc\td"), 2);
}

TEST_F(AdrWorkingBooks, APickingCopyWritesNoBookUntilItIsChanged)
{
    AdrWorkingCopy copy;
    // With editing off, a save succeeds without writing. The other tests leave this field at its
    // default and get their files without setting modified.
    copy.editing = false;
    copy.books.push_back(Book(u"P"_s, 1));
    ASSERT_TRUE(SaveWorkingCopy(copy, nullptr));
    EXPECT_FALSE(QFile::exists(DataFolders.addressFolder + u"P.adr"_s));
    copy.modified = true;
    ASSERT_TRUE(SaveWorkingCopy(copy, nullptr));
    EXPECT_TRUE(QFile::exists(DataFolders.addressFolder + u"P.adr"_s));
}

}  // namespace
