// The address-book store against book files made by hand (tests/addressbook/data, UTF-16LE from
// UTF-8 sources through iconv, Japanese names in kanji, kana and half-width katakana): byte-exact
// round trips, the limits of the reader, refused books left as they are on disk, saves that keep
// the old book when they cannot finish, the default book's migration and the line functions.

#include "addressbook/adr_maneger.h"

#include "foundation/data_folder.h"
#include "platform/file.h"
#include "resources/string_ids.h"
#include "support/beep_counter.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"
#include "support/stored_bytes.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The macro must expand to a string literal, because it is joined to "/" at compile time.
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
    return Utf16(text);
}

// Gives each test its own empty Address folder, one level below a temporary root, so that a test
// can also see whether a name such as "../外" reached the folder above.
class AddressBookStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        // path() joins folder and name by plain concatenation, so the slash at the end is needed.
        folder_ = root_.path() + u"/Address/"_s;
        ASSERT_TRUE(QDir().mkpath(folder_));
        DataFolders.addressFolder = folder_;
    }
    // Clears the fault hook even when a failed assertion left a test early; otherwise the file
    // operations of later tests would fail too.
    void TearDown() override { platform::SetFileFaultHook({}); }

    QString path(const QString& name) const { return folder_ + name; }
    // QFile::copy does not overwrite, so the target name must still be free. A failed ASSERT_TRUE
    // here leaves only this helper, and the calling test runs on.
    void copyFixture(const QString& name, const QString& as = {})
    {
        ASSERT_TRUE(QFile::copy(Fixture(name), path(as.isEmpty() ? name : as))) << name.toStdString();
    }
    // Lists hidden files and folders as well, so that a leftover temporary file shows up in the
    // comparisons, and sorts by name to make the result repeatable.
    QStringList entries() const
    {
        return QDir(folder_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // SetUp overwrites the global DataFolders, so this guard is constructed before it runs. As the
    // first member it is also destroyed last, after the temporary folder has gone.
    const ScopedSetting<DataFolderPaths> folders_{DataFolders};
    QTemporaryDir root_;
    QString folder_;
    ModalRecorder boxes_;
    const BeepCounter beepCounter_;
};

// The six entries cover a marked memo, half-width katakana, an ideographic space inside a name and
// an empty memo. Entries 4 and 5 are groups, recognised by an address that is a lone tab.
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

    // Removing the file first makes sure that the bytes compared below come from the writer and
    // not from the copied fixture.
    ASSERT_TRUE(QFile::remove(path(u"友人.adr"_s)));
    ASSERT_TRUE(CAdrManeger::WriteAddressBookFile(book));
    EXPECT_EQ(ReadAll(path(u"友人.adr"_s)), original);
    EXPECT_EQ(entries(), QStringList{u"友人.adr"_s}) << "no temporary file is left beside the book";
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(boxes_.count(), 0);
}

// Only files ending in lower-case .adr count as books, and the limit of fifty applies after
// sorting: of 帳00 to 帳50 the last one is dropped.
TEST_F(AddressBookStoreTest, LoadingTakesTheFirstFiftyBooksInNameOrder)
{
    for (int i = 50; i >= 0; --i)  // made in reverse, so directory order is not name order
        WriteAll(path(u"帳%1.adr"_s.arg(i, 2, 10, QChar(u'0'))), NumberedBook(i % 3));
    // By code point, both this name and the folder's name sort ahead of 帳. If either were taken as
    // a book, it would stand first and push 帳49 out of the result.
    WriteAll(path(u"大文字.ADR"_s), NumberedBook(1));
    ASSERT_TRUE(QDir().mkpath(path(u"フォルダ.adr"_s)));

    const std::vector<AddressBookRecord> books = CAdrManeger::LoadAddressBooks();
    ASSERT_EQ(books.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(books[i].name, u"帳%1"_s.arg(i, 2, 10, QChar(u'0')));
        EXPECT_EQ(books[i].count, i % 3);
    }

    // The overload that fills the caller's records stops at the smaller of fifty and the room
    // given: 60 records receive 50 books, 3 records receive 3.
    std::vector<AddressBookRecord> records(60);
    EXPECT_EQ(CAdrManeger::LoadAddressBooks(records), 50);
    EXPECT_EQ(records[49].name, u"帳49"_s);
    std::vector<AddressBookRecord> few(3);
    EXPECT_EQ(CAdrManeger::LoadAddressBooks(few), 3);
    EXPECT_EQ(few[2].name, u"帳02"_s);
}

TEST_F(AddressBookStoreTest, ARefusedBookIsSkippedAndTheNextTakesItsPlace)
{
    // The b- prefix places the broken book between a and c, so the test shows that the load goes
    // on after a refusal and leaves no gap in the result.
    copyFixture(u"four-lines.adr"_s, u"b-four-lines.adr"_s);
    const QByteArray refused = ReadAll(path(u"b-four-lines.adr"_s));
    WriteAll(path(u"a.adr"_s), NumberedBook(1));
    WriteAll(path(u"c.adr"_s), QByteArray());

    const std::vector<AddressBookRecord> books = CAdrManeger::LoadAddressBooks();
    ASSERT_EQ(books.size(), 2u);
    EXPECT_EQ(books[0].name, u"a"_s);
    EXPECT_EQ(books[1].name, u"c"_s);
    EXPECT_EQ(books[1].count, 0) << "an empty file is a book without entries";
    // The one beep belongs to the refused book; the empty one is accepted silently.
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(boxes_.count(), 0);
    EXPECT_EQ(ReadAll(path(u"b-four-lines.adr"_s)), refused);
}

TEST_F(AddressBookStoreTest, AFolderWithoutBooksLoadsNoneAndAnUnpreparedOneIsNeverTouched)
{
    EXPECT_TRUE(CAdrManeger::LoadAddressBooks().empty());
    DataFolders.addressFolder = root_.path() + u"/missing/"_s;
    EXPECT_TRUE(CAdrManeger::LoadAddressBooks().empty());

    // Before the data folder is prepared, nothing lands in the current folder.
    const QString previousCurrent = QDir::currentPath();
    // With an empty folder setting, a path made from it would be relative. Making the test folder
    // current puts a real book exactly where such a path would lead. The checks up to the restore
    // are EXPECTs, so a failure does not return before the old folder is current again.
    ASSERT_TRUE(QDir::setCurrent(folder_));
    WriteAll(path(u"カレント.adr"_s), NumberedBook(1));
    DataFolders.addressFolder.clear();
    AddressBookRecord book;
    // The record has no entries, so a write that got through would empty the file and show in the
    // byte comparison at the end.
    book.name = u"カレント"_s;
    EXPECT_TRUE(CAdrManeger::LoadAddressBooks().empty());
    EXPECT_FALSE(CAdrManeger::WriteAddressBookFile(book));
    EXPECT_FALSE(MigrateDefaultAddressBookName());
    // No book is listed as kept, so カレント counts as removed; its file must stay all the same,
    // because no folder is set.
    CAdrManeger::DeleteRemovedBookFiles({}, {u"カレント"_s});
    QDir::setCurrent(previousCurrent);
    EXPECT_EQ(entries(), QStringList{u"カレント.adr"_s});
    EXPECT_EQ(ReadAll(path(u"カレント.adr"_s)), NumberedBook(1));
}

// The reader's limits: whole files only, three lines an entry, at most 500 entries.
TEST_F(AddressBookStoreTest, TheReaderTakesWholeEntriesAndRefusesABrokenLineCount)
{
    // 1505 lines are 501 entries and two lines over. The whole file is refused although its first
    // 500 entries are complete.
    const QString manyEntries = AddressBookPath(u"多い"_s);
    WriteAll(manyEntries, NumberedBook(501) + Utf16(u"余分な名前\r\nextra@example.jp\r\n"_s));  // 1505 lines
    // 1503 lines divide evenly by three, so the book is accepted and the entry beyond the 500th is
    // left out.
    const QString fullBook = AddressBookPath(u"満杯"_s);
    WriteAll(fullBook, NumberedBook(501));  // 1503 lines
    const QString lastLineOpen = AddressBookPath(u"末尾"_s);
    WriteAll(lastLineOpen, Utf16(u"名前\r\nname@example.jp\r\nメモ"_s));
    const QString loneCrAtTheEnd = AddressBookPath(u"孤立CR"_s);
    WriteAll(loneCrAtTheEnd, Utf16(u"名前\r\nname@example.jp\r\nメモ\r"_s));
    const QString empty = AddressBookPath(u"空"_s);
    WriteAll(empty, QByteArray());
    const QString fourLines = Fixture(u"four-lines.adr"_s);

    struct Case {
        const char* name;
        QString path;
        // 0 means no limit from the caller, which leaves the reader's own maximum of 500.
        int maxEntries;
        bool read;
        int count;
        int beeps;
    };
    const Case cases[] = {
        {"1505 lines: refused", manyEntries, 0, false, 0, 1},
        {"1503 lines: the first 500 entries", fullBook, 0, true, 500, 0},
        {"1503 lines, a caller's lower maximum", fullBook, 7, true, 7, 0},
        {"the last line without CR LF still counts", lastLineOpen, 0, true, 1, 0},
        {"a CR at the very end starts a fourth line", loneCrAtTheEnd, 0, false, 0, 1},
        {"an empty file is an empty book", empty, 0, true, 0, 0},
        {"four lines: refused", fourLines, 0, false, 0, 1},
        {"a missing file", AddressBookPath(u"無い"_s), 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The beep counter is global and is reset for each case, so that one refusal is not
        // counted again in the next.
        beeps = 0;
        const QByteArray before = ReadAll(c.path);
        AddressBookRecord book;
        // A count left over from earlier use: the empty file must bring it down to 0, which shows
        // that the reader sets the count itself.
        book.count = 3;
        EXPECT_EQ(ReadAddressBookFile(c.path, book, c.maxEntries), c.read);
        EXPECT_EQ(beeps, c.beeps);
        EXPECT_EQ(ReadAll(c.path), before) << "reading never changes the file";
        // After a refusal the content of the record is not promised, so only the return value and
        // the beep are checked.
        if (c.read) {
            EXPECT_EQ(book.count, c.count);
        }
    }
    EXPECT_EQ(boxes_.count(), 0);

    AddressBookRecord book;
    ASSERT_TRUE(ReadAddressBookFile(fullBook, book));
    EXPECT_EQ(book.name, u"満杯"_s);
    EXPECT_EQ(book.display[499], u"名前499"_s);
    EXPECT_EQ(book.address[499], u"user499@example.jp"_s);
    // Reuses the record that has just held 500 entries. The short book fills only entry 0, so 名前1
    // in entry 1 must have been cleared by the reader.
    ASSERT_TRUE(ReadAddressBookFile(lastLineOpen, book));
    EXPECT_EQ(book.memo[0], u"メモ"_s);
    EXPECT_EQ(book.display[1], QString()) << "lines of an earlier, longer book do not linger";
}

TEST_F(AddressBookStoreTest, ABookFileOverFourHundredThousandCharactersIsRefusedWithTheMemoryMessage)
{
    // One entry whose display line fills the file to the limit exactly, then one character more.
    const QByteArray atLimit = Utf16(QString(int(kMaxBookFileCharacters) - 6, u'あ') + u"\r\n\r\n\r\n"_s);
    // The three CR LF pairs take six characters, so a name of the limit minus 5 gives a file of
    // the limit plus 1.
    const QByteArray overLimit = Utf16(QString(int(kMaxBookFileCharacters) - 5, u'あ') + u"\r\n\r\n\r\n"_s);
    WriteAll(path(u"限度.adr"_s), atLimit);
    WriteAll(path(u"超過.adr"_s), overLimit);

    AddressBookRecord book;
    EXPECT_TRUE(ReadAddressBookFile(path(u"限度.adr"_s), book));
    EXPECT_EQ(book.display[0].size(), kMaxBookFileCharacters - 6);
    EXPECT_EQ(boxes_.count(), 0);

    EXPECT_FALSE(ReadAddressBookFile(path(u"超過.adr"_s), book));
    // Excess size is reported with a message box, unlike a broken line count, which only beeps.
    ASSERT_EQ(boxes_.count(), 1);
    EXPECT_TRUE(boxes_.texts()[0].startsWith(u"メモリ不足です。"_s)) << boxes_.texts()[0].toStdString();
    EXPECT_EQ(ReadAll(path(u"超過.adr"_s)), overLimit);

    // By code point 超過 sorts ahead of 限度, so the refused book comes first and the load must
    // continue past it.
    const std::vector<AddressBookRecord> books = CAdrManeger::LoadAddressBooks();
    ASSERT_EQ(books.size(), 1u);
    EXPECT_EQ(books[0].name, u"限度"_s);
}

// An old listing buffer of 13,000 characters made every book vanish once the paths outgrew it.
TEST_F(AddressBookStoreTest, ManyLongBookNamesStillLoadFiftyBooks)
{
    // With three digits and .adr the name takes 247 bytes in UTF-8, under the usual limit of 255.
    // The 120 names of 87 characters come to 10,440 characters before the folder path is added to
    // each.
    const QString longName = QString(80, u'帳');  // 240 bytes on disk, near the file-name limit
    for (int i = 0; i < 120; ++i)
        WriteAll(path(longName + u"%1.adr"_s.arg(i, 3, 10, QChar(u'0'))), NumberedBook(1));
    const std::vector<AddressBookRecord> books = CAdrManeger::LoadAddressBooks();
    ASSERT_EQ(books.size(), 50u);
    EXPECT_EQ(books[49].name, longName + u"049"_s);
}

// Entries longer than 800 characters on average are written whole; a book the reader would refuse
// is not written at all, and its old file stays.
TEST_F(AddressBookStoreTest, TheWriterWritesLongEntriesWholeAndRefusesWhatCannotBeReadBack)
{
    // Each entry has 1200 + 16 + 900 characters, 2116 without line ends, and has to come back
    // uncut.
    AddressBookRecord longEntries;
    longEntries.name = u"長い項目"_s;
    longEntries.count = 2;
    for (int i = 0; i < 2; ++i) {
        longEntries.display[i] = QString(1200, u'名');
        longEntries.address[i] = u"long%1@example.jp"_s.arg(i);
        longEntries.memo[i] = QString(900, u'メ');
    }
    ASSERT_TRUE(CAdrManeger::WriteAddressBookFile(longEntries));
    AddressBookRecord readBack;
    ASSERT_TRUE(ReadAddressBookFile(AddressBookPath(longEntries.name), readBack));
    EXPECT_EQ(readBack.count, 2);
    EXPECT_EQ(readBack.memo[1], longEntries.memo[1]);

    // This book is put back before each case, so every refusal is checked against a file that a
    // careless write would have replaced.
    const QByteArray oldBook = Utf16(u"古い\r\nold@example.jp\r\n\r\n"_s);
    struct Case {
        const char* name;
        std::function<void(AddressBookRecord&)> change;
    };
    const Case cases[] = {
        {"one character over the reader's limit",
         [](AddressBookRecord& b) {
             // The name and the six line-end characters add up to the limit plus 1.
             b.count = 1;
             b.display[0] = QString(int(kMaxBookFileCharacters) - 5, u'あ');
         }},
        {"500 entries of 801 characters",
         [](AddressBookRecord& b) {
             // Each entry takes 801 characters and three CR LF pairs, 807 in all, so 500 entries
             // make 403,500 characters. No single line is too long; only the total is.
             b.count = kMaxBookEntries;
             for (int i = 0; i < kMaxBookEntries; ++i)
                 b.display[i] = QString(801, u'あ');
         }},
        {"a CR inside a memo would add a line",
         [](AddressBookRecord& b) {
             // The CR LF inside the memo would turn the three lines of the entry into four, a
             // count the reader refuses.
             b.count = 1;
             b.memo[0] = u"一行目\r\n二行目"_s;
         }},
        {"a count beyond 500", [](AddressBookRecord& b) { b.count = kMaxBookEntries + 1; }},
        {"a negative count", [](AddressBookRecord& b) { b.count = -1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(path(u"既存.adr"_s), oldBook);
        AddressBookRecord book;
        book.name = u"既存"_s;
        c.change(book);
        EXPECT_FALSE(CAdrManeger::WriteAddressBookFile(book));
        EXPECT_EQ(ReadAll(path(u"既存.adr"_s)), oldBook);
    }

    // One character less than the first refused case, which pins the writer's limit to the
    // reader's.
    AddressBookRecord atLimit;
    atLimit.name = u"既存"_s;
    atLimit.count = 1;
    atLimit.display[0] = QString(int(kMaxBookFileCharacters) - 6, u'あ');
    EXPECT_TRUE(CAdrManeger::WriteAddressBookFile(atLimit)) << "a book of exactly the limit reads back";
    EXPECT_TRUE(ReadAddressBookFile(path(u"既存.adr"_s), readBack));

    // A book name becomes part of a path. An empty name, one that climbs to the parent folder and
    // one that points into a subfolder are refused, and the listing below shows that none left a
    // file.
    for (const QString& name : {QString(), u"../外"_s, u"下/帳"_s}) {
        AddressBookRecord book;
        book.name = name;
        EXPECT_FALSE(CAdrManeger::WriteAddressBookFile(book)) << name.toStdString();
    }
    EXPECT_EQ(entries(), (QStringList{u"既存.adr"_s, u"長い項目.adr"_s}));
    EXPECT_FALSE(QFile::exists(root_.path() + u"/外.adr"_s));
}

TEST_F(AddressBookStoreTest, ACrashBeforeTheRenameKeepsTheOldBook)
{
    copyFixture(u"友人.adr"_s);
    const QByteArray original = ReadAll(path(u"友人.adr"_s));
    AddressBookRecord book;
    ASSERT_TRUE(ReadAddressBookFile(path(u"友人.adr"_s), book));
    // Cutting the book to one entry makes it differ from the file, so a write that took effect
    // would be noticed.
    book.count = 1;
    AddressBookRecord other;
    other.name = u"別の帳"_s;

    // Returning true makes the operation fail. Only renames fail, so the new content has already
    // been written to a temporary file, which must be gone afterwards.
    platform::SetFileFaultHook([](platform::FileOp op, const QString&) { return op == platform::FileOp::Rename; });
    EXPECT_FALSE(CAdrManeger::WriteAddressBookFile(book));
    // 別の帳 has no file yet, but it too is put in place by a rename, so nothing of it may appear.
    EXPECT_FALSE(CAdrManeger::SaveAddressBooks(std::array{book, other}));
    platform::SetFileFaultHook({});

    EXPECT_EQ(ReadAll(path(u"友人.adr"_s)), original);
    EXPECT_EQ(entries(), QStringList{u"友人.adr"_s});

    // A save goes on past a book that fails, and tells.
    book.name = u"../外"_s;
    EXPECT_FALSE(CAdrManeger::SaveAddressBooks(std::array{book, other}));
    // A record without entries is saved as an empty file, so the existence of the file is checked
    // separately.
    EXPECT_EQ(ReadAll(path(u"別の帳.adr"_s)), QByteArray());
    EXPECT_TRUE(QFile::exists(path(u"別の帳.adr"_s)));
}

// The default book under its old half-width name moves to the new name once.
TEST_F(AddressBookStoreTest, TheDefaultBookMigratesFromItsOldHalfWidthName)
{
    // The two names differ only in the width of the katakana, yet they are different files on
    // disk.
    const QString oldName = u"常用ｱﾄﾞﾚｽ.adr"_s;
    const QString newName = u"常用アドレス.adr"_s;
    const QString keptName = u"常用ｱﾄﾞﾚｽ.old"_s;
    const QByteArray oldBook = ReadAll(Fixture(oldName));
    ASSERT_FALSE(oldBook.isEmpty());
    const QByteArray otherBook = NumberedBook(2);

    // Both maps describe the entire folder, so a missing, changed or unexpected extra file makes a
    // case fail.
    struct Case {
        const char* name;
        QMap<QString, QByteArray> before;
        QMap<QString, QByteArray> after;
    };
    const Case cases[] = {
        {"the old book alone is copied and kept as .old",
         {{oldName, oldBook}},
         {{newName, oldBook}, {keptName, oldBook}}},
        {"both books: neither is touched",
         {{oldName, oldBook}, {newName, otherBook}},
         {{oldName, oldBook}, {newName, otherBook}}},
        {"neither: an empty default book", {}, {{newName, QByteArray()}}},
        {"a .old already there: the old book stays beside it",
         {{oldName, oldBook}, {keptName, otherBook}},
         {{oldName, oldBook}, {keptName, otherBook}, {newName, oldBook}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, so what the last one left has to go first.
        for (const QString& name : entries())
            ASSERT_TRUE(QFile::remove(path(name)));
        for (auto it = c.before.begin(); it != c.before.end(); ++it)
            WriteAll(path(it.key()), it.value());
        // True is expected in all four cases, including those with nothing to migrate: in each of
        // them the default book exists afterwards.
        EXPECT_TRUE(MigrateDefaultAddressBookName());
        QMap<QString, QByteArray> after;
        for (const QString& name : entries())
            after.insert(name, ReadAll(path(name)));
        EXPECT_EQ(after, c.after);
    }

    // The migrated book is the default book, half-width katakana and all.
    for (const QString& name : entries())
        ASSERT_TRUE(QFile::remove(path(name)));
    copyFixture(oldName);
    ASSERT_TRUE(MigrateDefaultAddressBookName());
    AddressBookRecord book;
    ASSERT_TRUE(CAdrManeger::ReadDefaultBook(book, kMaxBookEntries));
    EXPECT_EQ(book.name, u"常用アドレス"_s);
    ASSERT_EQ(book.count, 2);
    // Only the file name changes its katakana; the text inside the book keeps the half-width form.
    EXPECT_EQ(book.display[1], u"ｶｲｼｬ"_s);
    EXPECT_EQ(GetAddressMarkIndex(book.memo[1]), 1);
}

TEST_F(AddressBookStoreTest, AnOldDefaultBookTooLargeToCopyStaysAndAnEmptyDefaultBookIsMade)
{
    const QString oldPath = path(u"常用ｱﾄﾞﾚｽ.adr"_s);
    // Two bytes more than 10 MiB. The content need not be a valid book, since only the size
    // matters here.
    const QByteArray huge(10485760 + 2, 'a');
    WriteAll(oldPath, huge);
    // Still succeeds, because a default book exists afterwards, though an empty one. The old file
    // must also keep its name, as .old is only for a book that was copied.
    EXPECT_TRUE(MigrateDefaultAddressBookName());
    EXPECT_EQ(ReadAll(path(u"常用アドレス.adr"_s)), QByteArray());
    EXPECT_EQ(QFileInfo(oldPath).size(), huge.size());
    EXPECT_FALSE(QFile::exists(path(u"常用ｱﾄﾞﾚｽ.old"_s)));
}

TEST_F(AddressBookStoreTest, BooksAreFoundByNameCaseSensitivelyAndMissingOnesQuietly)
{
    copyFixture(u"友人.adr"_s);
    WriteAll(path(u"Work.adr"_s), NumberedBook(1));
    AddressBookRecord book;
    // The maximum of 2 cuts the six entries of this book.
    EXPECT_TRUE(CAdrManeger::ReadBookByName(u"友人"_s, book, 2));
    EXPECT_EQ(book.count, 2);
    EXPECT_TRUE(AddressBookFileExists(u"Work"_s));
    // Work.adr exists, but a name that differs only in case does not find it.
    EXPECT_FALSE(AddressBookFileExists(u"work"_s));
    EXPECT_FALSE(CAdrManeger::ReadBookByName(u"work"_s, book, 0));
    EXPECT_FALSE(CAdrManeger::ReadDefaultBook(book, kMaxBookEntries));
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(boxes_.count(), 0);

    // The old content shows that the list is replaced and not appended to.
    QStringList names{u"前の名前"_s};
    EXPECT_EQ(CAdrManeger::ListAddressBookNames(names), 2);
    EXPECT_EQ(names, (QStringList{u"Work"_s, u"友人"_s}));
    EXPECT_EQ(beeps, 0);
    for (const QString& name : entries())
        ASSERT_TRUE(QFile::remove(path(name)));
    // Finding no book at all beeps once and empties the list, while looking up a single missing
    // book above stays silent.
    EXPECT_EQ(CAdrManeger::ListAddressBookNames(names), 0);
    EXPECT_TRUE(names.isEmpty());
    EXPECT_EQ(beeps, 1);
}

TEST_F(AddressBookStoreTest, DeletedBooksLoseTheirFilesAndNoOtherFile)
{
    for (const QString& name : {u"残す"_s, u"消す"_s, u"Keep"_s})
        WriteAll(path(name + u".adr"_s), NumberedBook(1));
    // This is the file that "../外" would reach from the address folder.
    WriteAll(root_.path() + u"/外.adr"_s, NumberedBook(1));
    std::vector<AddressBookRecord> books(2);
    books[0].name = u"残す"_s;
    books[1].name = u"Keep"_s;
    // The first argument holds the books that remain, the second the names to check against them.
    // 残す is in both and stays, 消す is only in the second and loses its file. 無い has no file, which
    // does no harm, and "../外" is not followed out of the folder.
    CAdrManeger::DeleteRemovedBookFiles(books, {u"残す"_s, u"消す"_s, u"keep"_s, u"無い"_s, u"../外"_s});
    EXPECT_EQ(entries(), (QStringList{u"Keep.adr"_s, u"残す.adr"_s})) << "keep is not Keep, yet only keep.adr goes";
    EXPECT_TRUE(QFile::exists(root_.path() + u"/外.adr"_s));
}

TEST_F(AddressBookStoreTest, BookOperationsMoveEntriesAndBooksInOrder)
{
    AddressBookRecord book;
    book.name = u"帳"_s;
    // Entries 1 and 3 have no address and are removed, so 0, 2 and 4 close up to places 0, 1 and 2
    // with their names and memos. The lone tab marks a group and does not count as empty.
    const QStringList addresses = {u"a@example.jp"_s, QString(), u"\t"_s, QString(), u"d@example.jp"_s};
    book.count = int(addresses.size());
    for (int i = 0; i < book.count; ++i) {
        book.display[i] = u"名前%1"_s.arg(i);
        book.address[i] = addresses[i];
        book.memo[i] = u"メモ%1"_s.arg(i);
    }
    CAdrManeger::RemoveEmptyEntries(book);
    ASSERT_EQ(book.count, 3);
    EXPECT_EQ((QStringList{book.display[0], book.display[1], book.display[2]}),
              (QStringList{u"名前0"_s, u"名前2"_s, u"名前4"_s}));
    EXPECT_EQ(book.memo[2], u"メモ4"_s);
    EXPECT_EQ(book.address[1], u"\t"_s) << "a group entry stays";
    EXPECT_EQ(CAdrManeger::CountGroupEntries(book), 1);

    // Book i has i + 1 entries, so a count or line left behind when the books move down a place
    // would show.
    std::vector<AddressBookRecord> books(3);
    for (int i = 0; i < 3; ++i) {
        books[i].name = u"帳%1"_s.arg(i);
        books[i].count = i + 1;
        for (int e = 0; e <= i; ++e)
            books[i].address[e] = u"%1-%2@example.jp"_s.arg(i).arg(e);
    }
    CAdrManeger::RemoveBookAt(books, 0);
    EXPECT_EQ(books[0].name, u"帳1"_s);
    EXPECT_EQ(books[0].count, 2);
    EXPECT_EQ(books[0].address[1], u"1-1@example.jp"_s);
    EXPECT_EQ(books[1].name, u"帳2"_s);
    EXPECT_EQ(books[1].address[2], u"2-2@example.jp"_s);

    AddressBookRecord copy;
    // Lies beyond the three entries to be copied, so it must survive. Lines at or past count carry
    // no meaning and may hold old text.
    copy.display[4] = u"そのまま"_s;
    CAdrManeger::CopyAddressBook(book, copy);
    EXPECT_EQ(copy.name, book.name);
    EXPECT_EQ(copy.count, 3);
    EXPECT_EQ(copy.display[2], book.display[2]);
    EXPECT_EQ(copy.display[4], u"そのまま"_s) << "only the used lines are copied";
}

TEST(AddressBookLines, DisplayLineFieldsAndBlankTokens)
{
    struct Case {
        // The tab functions split the line at its first two tabs: the text before the first, the
        // field between them and the member list after the second. The token functions ignore tabs
        // and split at ASCII spaces.
        QString line;
        QString beforeTab, secondField, memberList, firstToken, secondToken;
    };
    // In the first line the second token is 太郎, two tabs and 友達, because only the spaces separate.
    // The member list loses its surrounding ASCII spaces (" 仕事  " gives 仕事), but an ideographic
    // space stays part of the text. Leading spaces produce no empty token.
    const Case cases[] = {
        {u"山田 太郎\t\t友達 仕事"_s, u"山田 太郎"_s, QString(), u"友達 仕事"_s, u"山田"_s, u"太郎\t\t友達"_s},
        {u"佐藤\tｻﾄｳ\t 仕事  "_s, u"佐藤"_s, u"ｻﾄｳ"_s, u"仕事"_s, u"佐藤\tｻﾄｳ\t"_s, u"仕事"_s},
        {u"ﾔﾏﾀﾞ"_s, u"ﾔﾏﾀﾞ"_s, QString(), QString(), u"ﾔﾏﾀﾞ"_s, QString()},
        {u"名前\tだけ"_s, u"名前"_s, u"だけ"_s, QString(), u"名前\tだけ"_s, QString()},
        {u"名前\t\t"_s, u"名前"_s, QString(), QString(), u"名前\t\t"_s, QString()},
        {u"名前\t\t友達　"_s, u"名前"_s, QString(), u"友達　"_s, u"名前\t\t友達　"_s, QString()},
        {u"仕事 友達"_s, u"仕事 友達"_s, QString(), QString(), u"仕事"_s, u"友達"_s},
        {u"  a@example.jp  b@example.jp"_s, u"  a@example.jp  b@example.jp"_s, QString(), QString(), u"a@example.jp"_s,
         u"b@example.jp"_s},
        {QString(), QString(), QString(), QString(), QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(TakeTextBeforeTab(c.line), c.beforeTab);
        EXPECT_EQ(GetSecondTabField(c.line), c.secondField);
        EXPECT_EQ(GetMemberListText(c.line), c.memberList);
        EXPECT_EQ(GetFirstBlankToken(c.line), c.firstToken);
        EXPECT_EQ(GetSecondBlankToken(c.line), c.secondToken);
    }
}

// A prefix is "$#", one hexadecimal digit and "$#". Only 1 to 7 count as marks; 0, 9, a and F give
// mark 0 but are still stripped. With x, or without the closing "#", the text is ordinary memo and
// stays whole.
TEST(AddressBookLines, MemoLinesWithAndWithoutAMark)
{
    struct Case {
        QString line;
        int mark;
        QString stripped;
        // Elements a case does not list are empty strings. The line with 四 and 五 has six
        // tab-separated fields, so 五 is dropped here although the stripped text keeps it.
        std::array<QString, kMemoFieldCount> memos;
    };
    const Case cases[] = {
        {u"$#3$#note"_s, 3, u"note"_s, {u"note"_s}},
        {u"$#9$#note"_s, 0, u"note"_s, {u"note"_s}},
        {u"$#a$#note"_s, 0, u"note"_s, {u"note"_s}},
        {u"$#F$#"_s, 0, QString(), {}},
        {u"$#x$#note"_s, 0, u"$#x$#note"_s, {u"$#x$#note"_s}},
        {u"$#7$"_s, 0, u"$#7$"_s, {u"$#7$"_s}},
        {u"$#0$#\t電話\t\t\t四\t五"_s,
         0,
         u"\t電話\t\t\t四\t五"_s,
         {QString(), u"電話"_s, QString(), QString(), u"四"_s}},
        {u"$#7$#学生時代の友人\t090-1234-5678"_s,
         7,
         u"学生時代の友人\t090-1234-5678"_s,
         {u"学生時代の友人"_s, u"090-1234-5678"_s}},
        {u"#$2#$x"_s, 0, u"#$2#$x"_s, {u"#$2#$x"_s}},
        {QString(), 0, QString(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(GetAddressMarkIndex(c.line), c.mark);
        EXPECT_EQ(StripMarkPrefix(c.line), c.stripped);
        std::array<QString, kMemoFieldCount> memos;
        // Old values in every slot show that parsing overwrites all of them, even for an empty
        // line.
        memos.fill(u"前の値"_s);
        EXPECT_EQ(CAdrManeger::ParseMemoLine(c.line, memos), c.mark);
        EXPECT_EQ(memos, c.memos);
    }
}

TEST(AddressBookLines, MakeMemoLineWritesThePrefixOnlyForMarksOneToSevenAndNoTrailingTabs)
{
    struct Case {
        int mark;
        std::array<QString, kMemoFieldCount> memos;
        QString line;
    };
    // Tabs are written only up to the last memo that has text: an empty memo followed by "a" gives
    // one tab and "a", while 一 and 五 in the first and fifth places need four tabs between them.
    // Marks 8 and -1 are out of range and write no prefix.
    const Case cases[] = {
        {0, {u"a"_s}, u"a"_s},
        {2, {QString(), u"a"_s}, u"$#2$#\ta"_s},
        {7, {}, u"$#7$#"_s},
        {8, {u"メモ"_s}, u"メモ"_s},
        {-1, {}, QString()},
        {1, {u"一"_s, QString(), QString(), QString(), u"五"_s}, u"$#1$#一\t\t\t\t五"_s},
        {0, {QString(), QString(), u"三"_s}, u"\t\t三"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const QString line = MakeMemoLine(c.mark, c.memos);
        EXPECT_EQ(line, c.line);
        std::array<QString, kMemoFieldCount> memos;
        // A mark outside 1 to 7 is lost in writing, so it reads back as 0; the memos survive in
        // every case.
        EXPECT_EQ(CAdrManeger::ParseMemoLine(line, memos), c.mark >= 1 && c.mark <= kMaxEntryMark ? c.mark : 0);
        EXPECT_EQ(memos, c.memos) << "the line parses back into the same memos";
    }
}

}  // namespace
