// The two group dialogs driven by keyboard: the group dialog adding the selected entries and
// showing the members, deleting members, renaming the group in the book copy, the parents it
// offers; the new-group dialog's fields and outputs; and what both refuse.

#include "addressbook/address_icons_widgets.h"
#include "addressbook/adr_maneger.h"
#include "addressbook/group_add_dialog.h"
#include "addressbook/new_group_name_dialog.h"

#include "platform/beep.h"
#include "support/dialog_keyboard.h"
#include "support/modal_recorder.h"
#include "support/beep_counter.h"

#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Finds a control by object name. It reports a missing one with EXPECT, because ASSERT cannot be
// used in a function that returns a value; the null pointer still goes back to the caller, and
// most callers use it at once.
template <typename T>
T* Control(QWidget* dialog, const char16_t* name)
{
    T* control = dialog->findChild<T*>(QString::fromUtf16(name));
    EXPECT_NE(control, nullptr) << QString::fromUtf16(name).toStdString();
    return control;
}

// Japanese text arrives from the input method as a committed string, not as key presses.
void TypeJapanese(QWidget* widget, const QString& text)
{
    QInputMethodEvent commit;
    commit.setCommitString(text);
    // The event is handled before sendEvent returns, so the caller can check the text at once. As
    // in ordinary input, the committed text replaces a selection.
    QApplication::sendEvent(widget, &commit);
}

// Appends at index count without checking for room. An address of one TAB makes the entry a group.
void Add(AddressBookRecord& book, const QString& display, const QString& address, const QString& memo = {})
{
    book.display[size_t(book.count)] = display;
    book.address[size_t(book.count)] = address;
    book.memo[size_t(book.count)] = memo;
    ++book.count;
}

// The current book: 友人 under 家族, with a child 学校 and its child 部活; a chain 深1 to 深6
// whose last link has five ancestors; two members of 友人 and two entries that are not members.
AddressBookRecord HomeBook()
{
    // The tests address entries by index, so the order here counts: 0 to 3 are 家族, 友人, 学校 and 部活,
    // 4 to 9 the chain 深1 to 深6, 10 and 11 the members of 友人, 12 and 13 the two others. An entry
    // put in the middle shifts them all.
    AddressBookRecord book;
    book.name = u"常用アドレス"_s;
    Add(book, u"家族"_s, u"\t"_s);
    // The memo of an entry begins with its mark between $# signs, here mark 4.
    Add(book, u"友人 家族"_s, u"\t"_s, u"$#4$#高校の友達"_s);
    Add(book, u"学校 友人"_s, u"\t"_s);
    Add(book, u"部活 学校"_s, u"\t"_s);
    Add(book, u"深1"_s, u"\t"_s);
    for (int i = 2; i <= 6; ++i)
        Add(book, u"深"_s + QString::number(i) + u" 深"_s + QString::number(i - 1), u"\t"_s);
    Add(book, u"山田 太郎\t\t友人"_s, u"taro@example.jp"_s, u"$#2$#幹事\t090-0000-0000"_s);
    // No display name, and a member of two groups: the names after the two TABs are parted by a
    // blank.
    Add(book, u"\t\t友人 学校"_s, u"noname@example.jp"_s);
    Add(book, u"Alice Smith"_s, u"alice@example.com"_s, u"colleague"_s);
    Add(book, u"ｽｽﾞｷ"_s, u"suzuki@example.jp"_s);
    return book;
}

// Its single group, 営業, is the name the refusal tests use for a clash with another book.
AddressBookRecord WorkBook()
{
    AddressBookRecord book;
    book.name = u"仕事"_s;
    Add(book, u"営業"_s, u"\t"_s);
    return book;
}

class GroupAddDialogTest : public ::testing::Test {
protected:
    // Opens the dialog on 友人, entry 1 of HomeBook. The inputs have to be in place before
    // OnInitDialog, which fills the controls from them. m_book is the dialog's working copy, while
    // books_ keeps the original for comparison.
    void Open(bool addMode, bool readOnly = false)
    {
        books_ = {HomeBook(), WorkBook()};
        dialog.m_book = books_[0];
        dialog.m_books = books_;
        dialog.m_bookIndex = 0;
        dialog.m_groupName = u"友人"_s;
        dialog.m_parentName = u"家族"_s;
        dialog.m_memoLine = books_[0].memo[1];
        // One flag for each possible entry of a book, indexed like the book; a set flag means the
        // entry is selected in the calling window.
        dialog.m_flags.assign(size_t(kMaxBookEntries), 0);
        dialog.m_flags[12] = dialog.m_flags[13] = 1;  // Alice and ｽｽﾞｷ
        dialog.m_addMode = addMode;
        dialog.m_readOnly = readOnly;
        dialog.OnInitDialog();
        ShowActive(&dialog);
    }

    QListWidget* Members() { return Control<QListWidget>(&dialog, CGroupAddDialog::MembersName); }
    QLineEdit* Name() { return Control<QLineEdit>(&dialog, GroupDialogFields::NameName); }
    QComboBox* Parent() { return Control<QComboBox>(&dialog, GroupDialogFields::ParentName); }
    QString Count() { return Control<QLabel>(&dialog, CGroupAddDialog::CountName)->text(); }
    QStringList MemberTexts()
    {
        QStringList texts;
        for (int i = 0; i < Members()->count(); ++i)
            texts << Members()->item(i)->text();
        return texts;
    }
    // Sends the key to whichever widget has the focus, so the tests also depend on where the
    // dialog puts it. The dialog must be shown and active first, or there is no focus widget.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    }
    // A button's mnemonic clicks it once its press has been shown (about 100 ms).
    void PressButton(int key)
    {
        Key(key, Qt::AltModifier);
        QTest::qWait(200);
    }

    const BeepCounter counter_;
    const ModalRecorder modals_;
    // Declared before the dialog and so destroyed after it: the dialog's m_books can refer to
    // these records without owning them.
    std::vector<AddressBookRecord> books_;
    CGroupAddDialog dialog;
};

TEST_F(GroupAddDialogTest, AddingModeJoinsTheSelectionAndListsTheMembers)
{
    Open(true);
    EXPECT_EQ(dialog.windowTitle(), u"アドレス追加"_s);
    // A line is the name, the address in angle brackets, three blanks and the first memo field
    // without its mark. The phone number after the TAB in 山田's memo is left out, and an entry
    // without a name starts with the bracket.
    EXPECT_EQ(MemberTexts(),
              (QStringList{u"山田 太郎 <taro@example.jp>   幹事"_s, u"<noname@example.jp>   "_s,
                           u"Alice Smith <alice@example.com>   colleague"_s, u"ｽｽﾞｷ <suzuki@example.jp>   "_s}));
    // The row carries the entry's index in the book: row 2 is Alice, entry 12.
    EXPECT_EQ(Members()->item(2)->data(Qt::UserRole).toInt(), 12);
    EXPECT_EQ(Count(), u"4 個"_s);
    EXPECT_EQ(Members()->currentRow(), 0);
    EXPECT_EQ(QApplication::focusWidget(), Members());
    // Adding members must not rename or move the group, so both fields are locked in this mode.
    EXPECT_FALSE(Name()->isEnabled());
    EXPECT_FALSE(Parent()->isEnabled());
    // Mark 4 and the text come from the memo line $#4$#高校の友達, split into icon and memo.
    EXPECT_EQ(Control<QComboBox>(&dialog, GroupDialogFields::IconName)->currentIndex(), 4);
    EXPECT_EQ(Control<QLineEdit>(&dialog, GroupDialogFields::MemoName)->text(), u"高校の友達"_s);

    // Alt+0 goes to the memo (its text selected); End, more text, and Enter confirms.
    Key(Qt::Key_0, Qt::AltModifier);
    // End drops the selection; without it the typed text would replace 高校の友達 instead of following
    // it.
    Key(Qt::Key_End);
    TypeJapanese(QApplication::focusWidget(), u"同期"_s);
    Key(Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Joining writes two TABs and the group name after the display name of an entry that had no
    // group.
    EXPECT_EQ(dialog.m_book.display[12], u"Alice Smith\t\t友人"_s);
    EXPECT_EQ(dialog.m_book.display[13], u"ｽｽﾞｷ\t\t友人"_s);
    EXPECT_EQ(dialog.m_groupName, u"友人"_s);
    EXPECT_EQ(dialog.m_parentName, u"家族"_s);
    EXPECT_EQ(dialog.m_memoLine, u"$#4$#高校の友達同期"_s);
    EXPECT_EQ(beeps, 0);
}

TEST_F(GroupAddDialogTest, DeleteTakesTheSelectedMemberOutAtOnce)
{
    Open(false);
    EXPECT_EQ(dialog.windowTitle(), u"プロパティ"_s);
    EXPECT_EQ(Count(), u"2 個"_s);
    // Moves from 山田 in row 0 to the nameless entry in row 1, which is entry 11.
    Key(Qt::Key_Down);
    PressButton(Qt::Key_D);  // the last member: the one before it is selected
    // Only 友人 is taken out; the entry stays a member of 学校.
    EXPECT_EQ(dialog.m_book.display[11], u"\t\t学校"_s);
    EXPECT_EQ(Count(), u"1 個"_s);
    EXPECT_EQ(Members()->currentRow(), 0);
    PressButton(Qt::Key_D);
    // With the last group gone the two TABs go as well, leaving the plain name.
    EXPECT_EQ(dialog.m_book.display[10], u"山田 太郎"_s);
    EXPECT_EQ(Count(), u"0 個"_s);
    EXPECT_EQ(beeps, 0);
    PressButton(Qt::Key_D);  // nothing left to delete
    EXPECT_EQ(beeps, 1);
    // Escape leaves the caller's book as it was: only the dialog's copy changed.
    Key(Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(books_[0].display[10], u"山田 太郎\t\t友人"_s);
}

TEST_F(GroupAddDialogTest, ParentsOfferedLeaveOutTheGroupItsDescendantsAndTheDeepest)
{
    Open(false);
    QStringList offered;
    for (int i = 0; i < Parent()->count(); ++i)
        offered << Parent()->itemText(i);
    // 友人 is left out with 学校 and 部活 below it, since a group cannot sit under itself. 深6 already
    // has five ancestors and can take no child; 深5 has four and can. The first row stands for no
    // parent.
    EXPECT_EQ(offered, (QStringList{u"ルート "_s, u"家族"_s, u"深1"_s, u"深2"_s, u"深3"_s, u"深4"_s, u"深5"_s}));
    EXPECT_EQ(Parent()->currentText(), u"家族"_s);
}

TEST_F(GroupAddDialogTest, RenamingByKeyboardRenamesMembersAndChildren)
{
    Open(false);
    Key(Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), Name());
    // The whole name must be selected, so that the text typed next replaces it.
    Name()->selectAll();
    TypeJapanese(Name(), u"旧友"_s);
    Key(Qt::Key_P, Qt::AltModifier);
    Key(Qt::Key_Home);  // "ルート ": no parent
    Key(Qt::Key_I, Qt::AltModifier);
    Key(Qt::Key_Home);  // no mark
    Key(Qt::Key_Return);
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_groupName, u"旧友"_s);
    EXPECT_EQ(dialog.m_parentName, QString());
    // Without a mark the memo line has no $# prefix at all, rather than one with 0.
    EXPECT_EQ(dialog.m_memoLine, u"高校の友達"_s);
    EXPECT_EQ(dialog.m_book.display[1], u"旧友 家族"_s);  // the frame sets the parent afterwards
    // The child names its parent in its own display text, so that part has to follow the rename.
    EXPECT_EQ(dialog.m_book.display[2], u"学校 旧友"_s);
    EXPECT_EQ(dialog.m_book.display[10], u"山田 太郎\t\t旧友"_s);
    // The old name was first in the list and the new one stands last: 友人 学校 becomes 学校 旧友, so code
    // must not rely on the order of an entry's groups.
    EXPECT_EQ(dialog.m_book.display[11], u"\t\t学校 旧友"_s);
    EXPECT_EQ(modals_.count(), 0);
}

TEST_F(GroupAddDialogTest, RefusesInvalidAndTakenNames)
{
    struct Row {
        const char* what;
        QString name;
        int beeps;
        QString message;  // the book named in the message, when one is shown
    };
    // A malformed name gives one beep and no message; a name already taken gives a message and no
    // beep. A blank cannot be part of a name because it parts a group's name from its parent in
    // the display text.
    const Row rows[] = {
        {"empty", QString(), 1, {}},
        {"blank", u"旧 友"_s, 1, {}},
        {"comma", u"旧,友"_s, 1, {}},
        {"at sign", u"旧@友"_s, 1, {}},
        {"a group of another book", u"営業"_s, 0, u"仕事"_s},
        {"a group of this book", u"学校"_s, 0, u"常用アドレス"_s},
    };
    Open(false);
    for (const Row& row : rows) {
        Name()->setText(row.name);
        beeps = 0;
        // Messages add up over the rows, so each row compares with the number before it.
        const int before = modals_.count();
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << row.what;
        // A dialog that was never closed also has the result Rejected, so only its being visible
        // shows that accept() refused and left it open.
        EXPECT_TRUE(dialog.isVisible()) << row.what;
        EXPECT_EQ(beeps, row.beeps) << row.what;
        // The refused text is selected in full, ready to be typed over.
        EXPECT_EQ(Name()->selectedText(), row.name) << row.what;
        EXPECT_EQ(QApplication::focusWidget(), Name()) << row.what;
        if (row.message.isEmpty()) {
            EXPECT_EQ(modals_.count(), before) << row.what;
        } else {
            // ASSERT, because the next check reads the last message and there must be one.
            ASSERT_EQ(modals_.count(), before + 1) << row.what;
            EXPECT_EQ(modals_.texts().last(), u"同名のグループが アドレス帳 : "_s + row.message
                                                  + u" にあるため登録できません。名前を変更してください。"_s)
                << row.what;
        }
    }
    // The group's own name is no clash.
    Name()->setText(u"友人"_s);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(GroupAddDialogTest, ReadOnlyShowsTheGroupWithoutChanging)
{
    Open(false, true);
    EXPECT_FALSE(Control<QPushButton>(&dialog, CGroupAddDialog::DeleteName)->isEnabled());
    // The OK button's object name is the number of its command.
    EXPECT_FALSE(dialog.findChild<QPushButton*>(QString::number(platform::IDOK))->isEnabled());
    EXPECT_FALSE(Name()->isEnabled());
    EXPECT_FALSE(Parent()->isEnabled());
    EXPECT_EQ(Members()->count(), 2);
    // With OK disabled, Escape still has to close the dialog.
    Key(Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(GroupAddDialog, AHandEditedNameIsKeptAsItStands)
{
    const BeepCounter counter;
    const ModalRecorder modals;
    // An at sign is refused in a name typed by the user, but a book file can be edited by hand.
    // Adding members leaves the name alone, so such a group must be accepted without a beep or
    // message.
    for (const QString& groupName : {QString(70, u'ｸ'), u"外部@x"_s}) {
        AddressBookRecord book;
        book.name = u"手編集"_s;
        Add(book, groupName, u"\t"_s);
        Add(book, u"m\t\t"_s + groupName, u"m@example.jp"_s);
        CGroupAddDialog dialog;
        dialog.m_book = book;
        // The span only points at the local book, which therefore has to be declared before the
        // dialog and outlive it.
        dialog.m_books = std::span(&book, 1);
        dialog.m_groupName = groupName;
        dialog.m_addMode = true;
        dialog.OnInitDialog();
        ShowActive(&dialog);
        // No entry is flagged as selected, so confirming must leave both display texts exactly as
        // they were.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << groupName.size();
        EXPECT_EQ(dialog.m_groupName, groupName);
        EXPECT_EQ(dialog.m_book.display[0], groupName);
        EXPECT_EQ(dialog.m_book.display[1], u"m\t\t"_s + groupName);
    }
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(modals.count(), 0);
}

class NewGroupNameDialogTest : public ::testing::Test {
protected:
    void Open(int isNew, const QString& name, const QString& parent, const QString& memoLine)
    {
        // The current book is second here, unlike in the other fixture, so code that took the
        // first book for the current one would offer the wrong parents.
        books_ = {WorkBook(), HomeBook()};
        dialog.m_books = books_;
        dialog.m_bookIndex = 1;
        dialog.m_isNew = isNew;
        dialog.m_name = name;
        dialog.m_parentName = parent;
        dialog.m_memoLine = memoLine;
        dialog.OnInitDialog();
        ShowActive(&dialog);
    }

    QLineEdit* Name() { return Control<QLineEdit>(&dialog, GroupDialogFields::NameName); }
    QLineEdit* Memo() { return Control<QLineEdit>(&dialog, GroupDialogFields::MemoName); }
    // Finds the label through its buddy, since its text depends on the memo column's title.
    // Without such a label the result is empty.
    QString MemoLabel()
    {
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            if (label->buddy() == Memo())
                return label->text();
        }
        return {};
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    }

    const BeepCounter counter_;
    const ModalRecorder modals_;
    std::vector<AddressBookRecord> books_;
    CNewGroupNameDialog dialog;
};

TEST_F(NewGroupNameDialogTest, OpensOnTheNameAndBuildsTheGroupByKeyboard)
{
    // Set before Open, because the label is built from it while the dialog is initialized.
    dialog.m_memoColumnTitle = u"備考"_s;
    Open(1, u"新しい班"_s, u"学校"_s, u"$#3$#note\tother"_s);
    EXPECT_EQ(dialog.windowTitle(), u"新規グループ"_s);
    EXPECT_EQ(QApplication::focusWidget(), Name());
    EXPECT_EQ(Name()->selectedText(), u"新しい班"_s);
    auto* parent = Control<QComboBox>(&dialog, GroupDialogFields::ParentName);
    // HomeBook has ten groups. A new group has no descendants to leave out, so only 深6 is missing:
    // nine groups and the row for no parent.
    EXPECT_EQ(parent->count(), 1 + 9);  // "ルート " and every group but 深6
    EXPECT_EQ(parent->currentText(), u"学校"_s);
    auto* icon = Control<QComboBox>(&dialog, GroupDialogFields::IconName);
    EXPECT_EQ(icon->count(), kAddressIconCount);
    EXPECT_EQ(icon->currentIndex(), 3);
    // Only the first memo field is offered, without the mark $#3$# and without what follows the
    // TAB.
    EXPECT_EQ(Memo()->text(), u"note"_s);
    EXPECT_EQ(MemoLabel(), u"備考(&0):"_s);

    TypeJapanese(Name(), u"  同好会 "_s);  // replaces the selected text; blanks at the ends go
    // Tab goes from the name to the parent, the icon and then the memo; the keys below rely on
    // this order.
    Key(Qt::Key_Tab);
    Key(Qt::Key_Home);  // parent "ルート "
    Key(Qt::Key_Tab);
    Key(Qt::Key_End);  // mark 7
    Key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Memo());
    Memo()->selectAll();
    TypeJapanese(Memo(), u"月一回"_s);
    Key(Qt::Key_Return);
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_name, u"同好会"_s);
    EXPECT_EQ(dialog.m_parentName, QString());
    EXPECT_EQ(dialog.m_memoLine, u"$#7$#月一回"_s);  // the other memo fields are not kept
}

TEST_F(NewGroupNameDialogTest, TheMemoLabelCarriesTheColumnTitle)
{
    Open(0, u"友人"_s, QString(), QString());
    EXPECT_EQ(dialog.windowTitle(), u"置換"_s);
    // No column title was set here, so the label falls back to メモ.
    EXPECT_EQ(MemoLabel(), u"メモ(&0):"_s);
    // An empty parent name selects the first row, the one for no parent.
    EXPECT_EQ(Control<QComboBox>(&dialog, GroupDialogFields::ParentName)->currentIndex(), 0);
    // Editing a group keeps its own name.
    Key(Qt::Key_Return);
    // 友人 is already in the book, yet there is no message: the name is compared with groups other
    // than the one being edited.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(modals_.count(), 0);
}

TEST_F(NewGroupNameDialogTest, RefusesWhatCannotBeAGroup)
{
    struct Row {
        const char* what;
        QString name;
        QString memo;
        bool memoRefused;
        QString message;  // the book named in the message, when one is shown
    };
    // Blanks at the ends are removed before the check, so a name of blanks counts as empty, while
    // a blank inside is refused. The memo row has a valid name, so that its 101 characters alone
    // cause the refusal.
    const Row rows[] = {
        {"empty", QString(), QString(), false, {}},
        {"blanks only", u"   "_s, QString(), false, {}},
        {"blank inside", u"a b"_s, QString(), false, {}},
        {"at sign", u"me@home"_s, QString(), false, {}},
        {"memo over 100 characters", u"新班"_s, QString(101, u'メ'), true, {}},
        {"a group of another book", u"営業"_s, QString(), false, u"仕事"_s},
        {"a group of this book", u"学校"_s, QString(), false, u"常用アドレス"_s},
    };
    // Opened once for all rows: each refusal has to leave the dialog open and usable for the next.
    Open(1, QString(), QString(), QString());
    for (const Row& row : rows) {
        Name()->setText(row.name);
        Memo()->setText(row.memo);
        beeps = 0;
        const int before = modals_.count();
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << row.what;
        EXPECT_EQ(beeps, row.message.isEmpty() ? 1 : 0) << row.what;
        // The focus goes to the field at fault, with its text selected.
        QLineEdit* field = row.memoRefused ? Memo() : Name();
        EXPECT_EQ(QApplication::focusWidget(), field) << row.what;
        EXPECT_EQ(field->selectedText(), field->text()) << row.what;
        if (!row.message.isEmpty()) {
            ASSERT_EQ(modals_.count(), before + 1) << row.what;
            EXPECT_TRUE(modals_.texts().last().contains(u" : "_s + row.message + u" に"_s)) << row.what;
        }
    }
    // Exactly 100 characters pass; control characters in the memo cannot break the book's lines.
    Name()->setText(u"新班"_s);
    // 50 characters, a line break and 49 more make exactly 100. The break becomes one blank, so
    // the length stays the same.
    Memo()->setText(QString(50, u'メ') + u'\n' + QString(49, u'モ'));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_memoLine, QString(50, u'メ') + u' ' + QString(49, u'モ'));
}

TEST(GroupDialogParts, MemoLinesNeverHoldLineOrFieldBreaks)
{
    // TAB, CR and LF each become one blank, so the CR LF pair leaves two blanks between b and c.
    EXPECT_EQ(MakeGroupMemoLine(0, u"a\tb\r\nc"_s), u"a b  c"_s);
    // An empty memo still keeps its mark.
    EXPECT_EQ(MakeGroupMemoLine(5, QString()), u"$#5$#"_s);
}

TEST(AddressIcons, EightMarksOfSixteenPixels)
{
    const QList<QImage> images = AddressIconList();
    ASSERT_EQ(images.size(), kAddressIconCount);
    for (int mark = 0; mark < kAddressIconCount; ++mark) {
        EXPECT_EQ(images[mark].size(), QSize(kAddressIconPixels, kAddressIconPixels)) << mark;
        // Compares each mark with those before it, so every pair is checked once.
        for (int other = 0; other < mark; ++other)
            EXPECT_NE(images[mark], images[other]) << mark << " looks like " << other;
    }
    EXPECT_EQ(AddressIconResource(kAddressIconNoMark), images[0]);
    // Mark 0 has a number of its own, and marks 1 to 7 follow on from kAddressIconFirstMark: mark
    // 7 is the first plus 6, and plus 7 is past the end and gives a null image.
    EXPECT_EQ(AddressIconResource(kAddressIconFirstMark + 6), images[7]);
    EXPECT_TRUE(AddressIconResource(kAddressIconFirstMark + 7).isNull());
    // Just below the groups' marks lie the entries' own pictures: 193, then 378 to 384.
    EXPECT_FALSE(AddressIconResource(kAddressIconFirstMark - 1).isNull());
    // An entry without a mark has a different picture from a group without one.
    EXPECT_NE(AddressIconResource(kEntryIconNoMark), images[0]);
    EXPECT_TRUE(AddressIconResource(kEntryIconFirstMark - 1).isNull());
}

}  // namespace
