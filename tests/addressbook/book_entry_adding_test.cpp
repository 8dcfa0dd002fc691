// Addresses added to a book through the new-address dialog: the room left in the book, the
// same-address rule, a new book, what the dialog is shown, and names that would leave the folder.

#include "addressbook/adr_maneger.h"
#include "addressbook/book_entry_adding.h"
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "support/beep_counter.h"
#include "support/scoped_setting.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Stands for the dialog: records what it was shown, then answers as the test says.
class ScriptedDialog : public NewAdrDialogRunner {
public:
    std::function<bool(NewAddressDialogData&)> answer = [](NewAddressDialogData&) { return true; };
    NewAddressDialogData shown;
    int runs = 0;
    bool Run(NewAddressDialogData& data) override
    {
        ++runs;
        shown = data;
        return answer(data);
    }
};

class BookEntryAdding : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        folder_ = root_.path() + u"/Address/"_s;
        ASSERT_TRUE(QDir().mkpath(folder_));
        DataFolders.addressFolder = folder_;
        previous_ = SetNewAdrDialogRunner(&dialog);
    }
    void TearDown() override { SetNewAdrDialogRunner(previous_); }

    // A book of count entries user0@example.jp, user1@...
    static void WriteBook(const QString& name, int count)
    {
        auto book = std::make_unique<AddressBookRecord>();
        book->name = name;
        for (int i = 0; i < count; ++i) {
            book->display[size_t(i)] = u"名前%1"_s.arg(i);
            book->address[size_t(i)] = u"user%1@example.jp"_s.arg(i);
        }
        book->count = count;
        ASSERT_TRUE(CAdrManeger::WriteAddressBookFile(*book));
    }
    static std::unique_ptr<AddressBookRecord> ReadBook(const QString& name)
    {
        auto book = std::make_unique<AddressBookRecord>();
        if (!CAdrManeger::ReadBookByName(name, *book, 0))
            book->count = -1;
        return book;
    }

    ScriptedDialog dialog;
    const ScopedSetting<DataFolderPaths> folders_{DataFolders};
    const ScopedSetting<QString> listName_{AddressListName, u"仕事"_s};
    const ScopedSetting<int> permitSame_{PermitSameAddress, 0};
    const BeepCounter beepCounter_;
    QTemporaryDir root_;
    QString folder_;
    NewAdrDialogRunner* previous_ = nullptr;
};

const QString kThreeNames[] = {u"山田 太郎"_s, u"Hanako Suzuki"_s, u"佐藤"_s};
const QString kThreeAddresses[] = {u"taro@example.jp"_s, u"hanako@example.com"_s, u"sato@example.jp"_s};

TEST_F(BookEntryAdding, ThreeAddressesIntoABookOf499AddOneAndBeep)
{
    WriteBook(u"仕事"_s, 499);
    WriteBook(u"個人"_s, 10);
    EXPECT_EQ(AddAddressToBook(kThreeNames, kThreeAddresses), 1);
    EXPECT_EQ(beeps, 1);
    // The dialog saw every book's room, the last book used, and one CR LF line per address.
    ASSERT_EQ(dialog.shown.books.size(), 2);
    ASSERT_EQ(dialog.shown.freeEntries.size(), 2);
    QMap<QString, int> room;
    for (qsizetype i = 0; i < 2; ++i)
        room[dialog.shown.books[i]] = dialog.shown.freeEntries[i];
    EXPECT_EQ(room, (QMap<QString, int>{{u"仕事"_s, 1}, {u"個人"_s, 490}}));
    EXPECT_EQ(dialog.shown.chosenBook, u"仕事"_s);
    EXPECT_TRUE(dialog.shown.mayNameNewBook);
    EXPECT_EQ(dialog.shown.names, u"山田 太郎\r\nHanako Suzuki\r\n佐藤\r\n"_s);
    EXPECT_EQ(dialog.shown.addresses, u"taro@example.jp\r\nhanako@example.com\r\nsato@example.jp\r\n"_s);
    const auto book = ReadBook(u"仕事"_s);
    ASSERT_EQ(book->count, 500);
    EXPECT_EQ(book->address[499], u"taro@example.jp"_s);
    EXPECT_EQ(book->display[499], u"山田 太郎"_s);
}

TEST_F(BookEntryAdding, AnAddressTheBookHoldsIsSkippedUnlessPermitted)
{
    WriteBook(u"仕事"_s, 3);
    const QString names[] = {u"既存"_s, u"新規"_s};
    const QString addresses[] = {u"USER1@example.jp"_s, u"new@example.jp"_s};
    dialog.answer = [](NewAddressDialogData& data) {
        data.comments = u"メモ一\r\nメモ二\r\n"_s;
        return true;
    };
    EXPECT_EQ(AddAddressToBook(names, addresses), 1);
    auto book = ReadBook(u"仕事"_s);
    ASSERT_EQ(book->count, 4);
    EXPECT_EQ(book->address[3], u"new@example.jp"_s);
    // The comment of the same line goes with the address.
    EXPECT_EQ(book->memo[3], u"メモ二"_s);
    EXPECT_EQ(beeps, 0);

    const ScopedSetting<int> permit(PermitSameAddress, 1);
    EXPECT_EQ(AddAddressToBook(names, addresses), 2);
    EXPECT_EQ(ReadBook(u"仕事"_s)->count, 6);
}

TEST_F(BookEntryAdding, ANewBookIsMadeUnderASafeNameOnly)
{
    WriteBook(u"仕事"_s, 1);
    struct Case {
        const char* why;
        QString name;
        bool made;
    };
    const Case cases[] = {
        {"a plain new name", u"取引先"_s, true},       {"up and out of the folder", u"../取引先"_s, false},
        {"an absolute path", u"/tmp/取引先"_s, false}, {"a folder below", u"sub/取引先"_s, false},
        {"a line break", u"取引\r\n先"_s, false},      {"the parent itself", u".."_s, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        beeps = 0;
        dialog.answer = [&](NewAddressDialogData& data) {
            data.chosenBook = c.name;
            return true;
        };
        EXPECT_EQ(AddAddressToBook(std::span(kThreeNames).first(1), std::span(kThreeAddresses).first(1)),
                  c.made ? 1 : 0);
        EXPECT_EQ(beeps, c.made ? 0 : 1);
    }
    EXPECT_EQ(AddressListName, u"取引先"_s);
    EXPECT_EQ(ReadBook(u"取引先"_s)->count, 1);
    // Nothing was written anywhere but the two books.
    EXPECT_EQ(QDir(folder_).entryList(QDir::Files).size(), 2);
    EXPECT_FALSE(QFileInfo::exists(root_.path() + u"/取引先.adr"_s));
}

TEST_F(BookEntryAdding, NamesFromMessagesKeepToOneLine)
{
    WriteBook(u"仕事"_s, 0);
    const QString names[] = {u"Evil\r\nName"_s, u"Two"_s};
    const QString addresses[] = {u"a@example.jp"_s, u"b@example.jp"_s};
    EXPECT_EQ(AddAddressToBook(names, addresses), 2);
    EXPECT_EQ(dialog.shown.names, u"EvilName\r\nTwo\r\n"_s);
    const auto book = ReadBook(u"仕事"_s);
    EXPECT_EQ(book->display[1], u"Two"_s);
}

TEST_F(BookEntryAdding, NothingIsAddedWhenItCannotBe)
{
    // No book at all: a beep, no dialog.
    EXPECT_EQ(AddAddressToBook(kThreeNames, kThreeAddresses), 0);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(dialog.runs, 0);

    WriteBook(u"仕事"_s, 0);
    // Nothing to add: silence.
    EXPECT_EQ(AddAddressToBook({}, {}), 0);
    EXPECT_EQ(beeps, 1);
    // More than a book can hold: a beep, no dialog.
    std::vector<QString> many(501, u"x@example.jp"_s);
    EXPECT_EQ(AddAddressToBook(many, many), 0);
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(dialog.runs, 0);
    // Cancelled: the book stays as it was, the last book used too.
    dialog.answer = [](NewAddressDialogData& data) {
        data.chosenBook = u"別"_s;
        return false;
    };
    EXPECT_EQ(AddAddressToBook(kThreeNames, kThreeAddresses), 0);
    EXPECT_EQ(ReadBook(u"仕事"_s)->count, 0);
    EXPECT_EQ(AddressListName, u"仕事"_s);
    // Without the dialog in the program nothing can be chosen.
    SetNewAdrDialogRunner(nullptr);
    EXPECT_FALSE(NewAddressDialogInstalled());
    EXPECT_EQ(AddAddressToBook(kThreeNames, kThreeAddresses), 0);
    EXPECT_EQ(beeps, 3);
}

}  // namespace
