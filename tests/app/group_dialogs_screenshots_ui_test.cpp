// The address books' group dialogs rendered offscreen beside the other windows' pictures: the group
// dialog with Japanese and English members, and the new-group dialog proposing a parent.

#include "addressbook/group_add_dialog.h"
#include "addressbook/new_group_name_dialog.h"
#include "support/screenshot_support.h"

#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Fills the three parallel arrays at index count before raising it, so entries keep the order of
// the calls. The index is not checked here, so the caller must leave room in the arrays.
void Add(AddressBookRecord& book, const QString& display, const QString& address, const QString& memo = {})
{
    book.display[size_t(book.count)] = display;
    book.address[size_t(book.count)] = address;
    book.memo[size_t(book.count)] = memo;
    ++book.count;
}

// An address of a lone tab marks a group entry. In a person's display, the text after two tabs
// lists group names parted by blanks, as 佐藤 花子 belongs to both 友人 and Project-X.
std::vector<AddressBookRecord> SampleBooks()
{
    std::vector<AddressBookRecord> books(2);
    AddressBookRecord& home = books[0];
    home.name = u"常用アドレス"_s;
    Add(home, u"家族"_s, u"\t"_s);
    // Must stay the second entry: the group dialog's test reads this memo as memo[1].
    Add(home, u"友人 家族"_s, u"\t"_s, u"$#4$#高校の同級生"_s);
    Add(home, u"Project-X"_s, u"\t"_s, u"$#2$#"_s);
    Add(home, u"山田 太郎\t\t友人"_s, u"taro.yamada@example.jp"_s, u"$#2$#幹事\t090-1234-5678"_s);
    Add(home, u"佐藤 花子\t\t友人 Project-X"_s, u"hanako@example.ne.jp"_s, u"旧姓 鈴木"_s);
    Add(home, u"ｽｽﾞｷ ｲﾁﾛｳ\t\t友人"_s, u"ichiro.suzuki@example.co.jp"_s);
    Add(home, u"Alice Smith\t\t友人"_s, u"alice.smith@example.com"_s, u"met in Kyoto, 2019"_s);
    Add(home, u"\t\t友人"_s, u"no-name@example.org"_s);
    books[1].name = u"仕事"_s;
    Add(books[1], u"営業部"_s, u"\t"_s);
    return books;
}

template <typename Dialog>
void ShootAndClose(Dialog& dialog, const QString& name)
{
    // Queued before DoModal, which returns only once the dialog is closed. The shot fires when the
    // dialog's event loop runs, and reject() then ends the loop with result 2.
    QTimer::singleShot(0, &dialog, [&dialog, name] {
        Shoot(&dialog, name);
        dialog.reject();
    });
    EXPECT_EQ(dialog.DoModal(), 2);
}

}  // namespace

TEST(GroupDialogsScreenshots, GroupAddDialog)
{
    const std::vector<AddressBookRecord> books = SampleBooks();
    CGroupAddDialog dialog;
    dialog.m_book = books[0];
    dialog.m_books = books;
    dialog.m_bookIndex = 0;
    dialog.m_groupName = u"友人"_s;
    dialog.m_parentName = u"家族"_s;
    dialog.m_memoLine = books[0].memo[1];
    ShootAndClose(dialog, u"group_add_dialog"_s);
}

TEST(GroupDialogsScreenshots, NewGroupNameDialog)
{
    const std::vector<AddressBookRecord> books = SampleBooks();
    CNewGroupNameDialog dialog;
    dialog.m_books = books;
    dialog.m_bookIndex = 0;
    dialog.m_name = u"同窓会"_s;
    dialog.m_parentName = u"友人"_s;
    dialog.m_memoLine = u"$#6$#年に一度 (Reunion)"_s;
    ShootAndClose(dialog, u"new_group_name_dialog"_s);
}
