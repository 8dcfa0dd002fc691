// The address-book store against book files made by hand (tests/addressbook/data, UTF-16LE from
// UTF-8 sources through iconv, Japanese names in kanji, kana and half-width katakana): byte-exact
// round trips, the limits of the reader, refused books left as they are on disk, saves that keep
// the old book when they cannot finish, the default book's migration and the line functions.

#include "addressbook/adr_maneger.h"

#include "foundation/data_folder.h"
#include "platform/beep.h"
#include "platform/file.h"
#include "resources/string_ids.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

int beeps = 0;
void CountBeep()
{
    ++beeps;
}

QByteArray Utf16Le(const QString& text)
{
    QByteArray bytes;
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

QString Fixture(const QString& name)
{
    return QStringLiteral(KORVI_TEST_DATA "/") + name;
}

// count entries of three CR LF ended lines each: "名前<i>", "user<i>@example.jp", "".
QByteArray NumberedBook(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += u"名前%1\r\nuser%1@example.jp\r\n\r\n"_s.arg(i);
    return Utf16Le(text);
}

class AddressBookStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        folder_ = root_.path() + u"/Address/"_s;
        ASSERT_TRUE(QDir().mkpath(folder_));
        DataFolders.addressFolder = folder_;
        beeps = 0;
        previousBeep_ = platform::SetRefusalBeep(&CountBeep);
    }
    void TearDown() override
    {
        platform::SetFileFaultHook({});
        platform::SetRefusalBeep(previousBeep_);
    }

    QString path(const QString& name) const { return folder_ + name; }
    void copyFixture(const QString& name, const QString& as = {})
    {
        ASSERT_TRUE(QFile::copy(Fixture(name), path(as.isEmpty() ? name : as))) << name.toStdString();
    }
    QStringList entries() const
    {
        return QDir(folder_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    const ScopedSetting<DataFolderPaths> folders_{DataFolders};
    QTemporaryDir root_;
    QString folder_;
    ModalRecorder boxes_;
    platform::RefusalBeepFunction previousBeep_ = nullptr;
};

TEST_F(AddressBookStoreTest, AHandMadeBookReadsEntryByEntryAndWritesBackByteForByte)
{
    copyFixture(u"友人.adr"_s);
    const QByteArray original = ReadAll(path(u"友人.adr"_s));

    AddressBookRecord book;
    ASSERT_TRUE(ReadAddressBookFile(AddressBookPath(u"友人"_s), book));
    EXPECT_EQ(book.name, u"友人"_s);
    ASSERT_EQ(book.count, 6);
    EXPECT_EQ(book.display[0], u"山田 太郎\t\t友達 仕事"_s);
    EXPECT_EQ(book.address[0], u"taro@example.jp"_s);
    EXPECT_EQ(book.memo[0], u"$#3$#大学の同級生\t090-1234-5678"_s);
    EXPECT_EQ(book.display[1], u"ﾔﾏﾀﾞ ﾊﾅｺ"_s);
    EXPECT_EQ(book.display[2], u"すずき　いちろう"_s);
    EXPECT_EQ(book.memo[2], QString());
    EXPECT_EQ(book.display[4], u"友達"_s);
    EXPECT_TRUE(book.IsGroupEntry(4));
    EXPECT_EQ(book.address[4], u"\t"_s);
    EXPECT_EQ(book.display[5], u"仕事 友達"_s);
    EXPECT_EQ(CAdrManeger::CountGroupEntries(book), 2);

    ASSERT_TRUE(QFile::remove(path(u"友人.adr"_s)));
    ASSERT_TRUE(CAdrManeger::WriteAddressBookFile(book));
    EXPECT_EQ(ReadAll(path(u"友人.adr"_s)), original);
    EXPECT_EQ(entries(), QStringList{u"友人.adr"_s}) << "no temporary file is left beside the book";
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(boxes_.count(), 0);
}

TEST_F(AddressBookStoreTest, LoadingTakesTheFirstFiftyBooksInNameOrder)
{
    for (int i = 50; i >= 0; --i)  // made in reverse, so directory order is not name order
        WriteAll(path(u"帳%1.adr"_s.arg(i, 2, 10, QChar(u'0'))), NumberedBook(i % 3));
    WriteAll(path(u"大文字.ADR"_s), NumberedBook(1));
    ASSERT_TRUE(QDir().mkpath(path(u"フォルダ.adr"_s)));

    const std::vector<AddressBookRecord> books = CAdrManeger::LoadAddressBooks();
    ASSERT_EQ(books.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(books[i].name, u"帳%1"_s.arg(i, 2, 10, QChar(u'0')));
        EXPECT_EQ(books[i].count, i % 3);
    }

    std::vector<AddressBookRecord> records(60);
    EXPECT_EQ(CAdrManeger::LoadAddressBooks(records), 50);
    EXPECT_EQ(records[49].name, u"帳49"_s);
    std::vector<AddressBookRecord> few(3);
    EXPECT_EQ(CAdrManeger::LoadAddressBooks(few), 3);
    EXPECT_EQ(few[2].name, u"帳02"_s);
}

TEST_F(AddressBookStoreTest, ARefusedBookIsSkippedAndTheNextTakesItsPlace)
{
    copyFixture(u"four-lines.adr"_s, u"b-four-lines.adr"_s);
    const QByteArray refused = ReadAll(path(u"b-four-lines.adr"_s));
    WriteAll(path(u"a.adr"_s), NumberedBook(1));
    WriteAll(path(u"c.adr"_s), QByteArray());

    const std::vector<AddressBookRecord> books = CAdrManeger::LoadAddressBooks();
    ASSERT_EQ(books.size(), 2u);
    EXPECT_EQ(books[0].name, u"a"_s);
    EXPECT_EQ(books[1].name, u"c"_s);
    EXPECT_EQ(books[1].count, 0) << "an empty file is a book without entries";
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(boxes_.count(), 0);
    EXPECT_EQ(ReadAll(path(u"b-four-lines.adr"_s)), refused);
}

TEST_F(AddressBookStoreTest, AFolderWithoutBooksLoadsNone)
{
    EXPECT_TRUE(CAdrManeger::LoadAddressBooks().empty());
    DataFolders.addressFolder = root_.path() + u"/missing/"_s;
    EXPECT_TRUE(CAdrManeger::LoadAddressBooks().empty());
}

}  // namespace
