// The entry dialogs' checks: book room, new-book names, memo row and entry lengths.
#include "addressbook/adr_entry_dialog.h"
#include "resources/string_table.h"
#include "resources/string_ids.h"
#include "support/beep_counter.h"
#include "support/modal_recorder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Finds a control by its object name, which for many of these controls is a number written as
// text. findChild gives null when no child has that name and type, and the callers here use the
// result unchecked.
template <class W>
W* Control(QWidget& dialog, const QString& name)
{
    return dialog.findChild<W*>(name);
}

QString Lines(int n)
{
    QString text;
    for (int i = 0; i < n; ++i)
        text += u"a%1@x.jp\r\n"_s.arg(i);
    return text;
}

TEST(AdrEntryDialogs, NewAddressChecksTheChosenBooksRoomAndNewNames)
{
    struct Case {
        const char* name;
        int addresses;
        int bookItem;  // 0: "(新規作成)", 1: the book with 10 free
        QString newName;
        bool accepted;
    };
    // Room counts only for an existing book: 11 addresses exceed its 10 free entries, while 10
    // just fit. With item 0 chosen the new name is checked instead, and "TORIHIKI" clashes with
    // "torihiki" because case is ignored.
    const Case cases[] = {
        {"11 into 490 refused", 11, 1, {}, false},
        {"10 into 490 taken", 10, 1, {}, true},
        {"colon in a new name refused", 1, 0, u"a:b"_s, false},
        {"other-case name of a book refused", 1, 0, u"TORIHIKI"_s, false},
        {"new name taken", 1, 0, u"取引先"_s, true},
    };
    for (const Case& c : cases) {
        const BeepCounter beepCounter;
        CNewAdrDialog dialog;
        dialog.m_chooseBook = 1;
        dialog.m_mayNameNewBook = 1;
        dialog.m_books = {u"torihiki"_s};
        dialog.m_freeEntries = {10};
        dialog.m_addresses = Lines(c.addresses);
        // Called by hand, as the dialog is not shown. The fields must be filled before it and the
        // controls changed after it.
        dialog.OnInitDialog();
        Control<QComboBox>(dialog, u"561"_s)->setCurrentIndex(c.bookItem);
        Control<QLineEdit>(dialog, u"1423"_s)->setText(c.newName);
        dialog.accept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.name;
        EXPECT_EQ(beeps, c.accepted ? 0 : 1) << c.name;
    }
}

TEST(AdrEntryDialogs, TheNewBookNameBoxIsThereWhenTheDialogOpensOnANewBook)
{
    for (const QString& chosen : {QString(), u"torihiki"_s}) {
        CNewAdrDialog dialog;
        dialog.m_chooseBook = 1;
        dialog.m_mayNameNewBook = 1;
        dialog.m_books = {u"torihiki"_s};
        dialog.m_freeEntries = {10};
        dialog.m_chosenBook = chosen;
        dialog.OnInitDialog();
        // isHidden() reports whether the box itself was hidden. isVisible() would be false in both
        // passes, since the dialog is not on screen.
        EXPECT_EQ(Control<QLineEdit>(dialog, u"1423"_s)->isHidden(), !chosen.isEmpty()) << chosen.toStdString();
    }
}

TEST(AdrEntryDialogs, MemoRowsFollowTheAddressLinesAndRefuseLongRows)
{
    QString rows;
    // The number 2 puts "$#2$#" before each row, while 0 adds no prefix. Line n of each box goes
    // into row n, separated by tabs: "only" beside an empty first line gives "only" without a
    // trailing tab, and the second row starts with a tab because the first box has run out.
    ASSERT_TRUE(BuildMemoRows(2, {u"m1\nm2\nm3"_s, {}, {}, {}, {}}, rows));
    EXPECT_EQ(rows, u"$#2$#m1\r\n$#2$#m2\r\n$#2$#m3\r\n"_s);
    ASSERT_TRUE(BuildMemoRows(0, {u"only"_s, u"\nx"_s, {}, {}, {}}, rows));
    EXPECT_EQ(rows, u"only\r\n\tx\r\n"_s);
    EXPECT_TRUE(BuildMemoRows(0, {QString(500, u'x'), {}, {}, {}, {}}, rows));
    // The limit applies to the joined row: 400 and 101 characters each fit alone but together pass
    // 500.
    EXPECT_FALSE(BuildMemoRows(0, {QString(400, u'x'), QString(101, u'y'), {}, {}, {}}, rows));

    const ModalRecorder modal;
    CNewAdrDialog dialog;
    dialog.m_addresses = u"a@x.jp\r\n"_s;
    dialog.OnInitDialog();
    dialog.findChild<QPlainTextEdit*>(u"memo0"_s)->setPlainText(QString(501, u'x'));
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(modal.count(), 1);
    EXPECT_TRUE(modal.texts().constFirst().contains(StringTableText(MemoRowTooLongStringId)));
}

TEST(AdrEntryDialogs, PropertyTakes600CharactersAndRefuses601)
{
    for (const int total : {600, 601}) {
        const ModalRecorder modal;
        CAdrPropertyDialog dialog;
        dialog.m_address = QString(100, u'a');
        dialog.m_name = QString(100, u'n');
        dialog.OnInitDialog();
        // Address and name take 200 characters, so the memo gets 400 or 401 and the three together
        // come to exactly 600 or 601.
        Control<QLineEdit>(dialog, u"841"_s)->setText(QString(total - 200, u'm'));
        dialog.accept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, total == 600) << total;
        EXPECT_EQ(modal.count(), total == 600 ? 0 : 1) << total;
    }
    // An empty entry is refused with a beep, whereas one that is too long brings up a message.
    const BeepCounter beepCounter;
    CAdrPropertyDialog empty;
    empty.OnInitDialog();
    empty.accept();
    EXPECT_EQ(beeps, 1);
}

TEST(AdrEntryDialogs, BookNamesDifferIgnoringCaseExceptTheOneRenamed)
{
    // The last argument is the index of the book being renamed, which is left out of the
    // comparison; -1 leaves none out. So "Work" clashes with "work" unless that very book is
    // renamed. The next two names are refused even with no books to clash with.
    EXPECT_FALSE(IsFreeBookName(u"Work"_s, {u"work"_s}, -1));
    EXPECT_TRUE(IsFreeBookName(u"Work"_s, {u"work"_s}, 0));
    EXPECT_FALSE(IsFreeBookName(u"a/b"_s, {}, -1));
    EXPECT_FALSE(IsFreeBookName(u"  "_s, {}, -1));
    CNewListNameDialog dialog;
    dialog.m_books = {u"常用アドレス"_s};
    dialog.m_name = u"常用アドレス"_s;
    dialog.m_renamingIndex = 0;
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.windowTitle(), u"名前の変更"_s);
}

}  // namespace
