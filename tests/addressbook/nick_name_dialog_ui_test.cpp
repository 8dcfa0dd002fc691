// The nickname dialog: editing the table by keyboard alone, what add and replace refuse (a beep with
// the offending field's text selected), the address field's room for 200 characters, and deleting
// the last nickname through to the file's removal.

#include "addressbook/nick_name_dialog.h"

#include "foundation/data_folder.h"
#include "platform/beep.h"
#include "platform/modal.h"
#include "support/dialog_keyboard.h"
#include "support/scoped_setting.h"
#include "support/beep_counter.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Drives the nickname dialog while it is open and then checks what it hands back. A test fills
// m_pairs and m_count, queues its steps on a timer and calls DoModal, which returns only when
// those steps have closed the dialog; after that the same two members hold the result. Controls
// are found by their numeric id, which is also their object name. Refusals are seen through the
// beep count, which the tests set back to 0 between steps, so a new step has to allow for beeps
// made before it.
template <typename Control>
Control* ById(QWidget* dialog, int id)
{
    auto* control = dialog->findChild<Control*>(QString::number(id));
    EXPECT_NE(control, nullptr) << id;
    return control;
}

// Types the text into the focused widget one key at a time; QTest::keyClicks passes Latin-1 only.
void Type(QWidget* widget, const QString& text)
{
    // Each character is sent as the text of a key press, so the field treats it as typing: a
    // selection is replaced and the length limit applies.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

template <typename Keys>
int RunWithKeys(CNickNameDialog& dialog, Keys keys)
{
    // DoModal blocks until the dialog ends, so the keys must be queued before it. The timer fires
    // once the dialog's event loop runs, and the keys passed in have to close the dialog, or this
    // function would not return.
    QTimer::singleShot(0, &dialog, [&dialog, keys] {
        ShowActive(&dialog);
        keys(dialog);
    });
    return dialog.DoModal();
}

void Seed(CNickNameDialog& dialog)
{
    // The tests below refer to these pairs by row, boss in 0 and team in 1, and the refusal rows
    // repeat their exact texts. To be shown they must be in place before DoModal.
    dialog.m_pairs[0] = {u"boss"_s, u"部長 <boss@example.jp>"_s};
    dialog.m_pairs[1] = {u"team"_s, u"Sales Team <team@example.com>"_s};
    dialog.m_count = 2;
}

QStringList ListTexts(QListWidget* list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

TEST(NickNameDialog, EditedByKeyboard)
{
    const BeepCounter counter;
    CNickNameDialog dialog;
    Seed(dialog);
    dialog.m_address = u"山田 太郎 <yamada@example.jp>"_s;
    // Filled while the dialog is open and compared after it has closed.
    QList<int> tabOrder;
    const int answer = RunWithKeys(dialog, [&tabOrder](CNickNameDialog& d) {
        auto* list = ById<QListWidget>(&d, CNickNameDialog::ListId);
        auto* nickname = ById<QLineEdit>(&d, CNickNameDialog::NicknameId);
        auto* address = ById<QLineEdit>(&d, CNickNameDialog::AddressId);
        EXPECT_TRUE(nickname->hasFocus());
        EXPECT_EQ(address->text(), u"山田 太郎 <yamada@example.jp>"_s) << "the caller's proposal";
        tabOrder = TabOrder(&d, 8);

        // Add: a nickname for the proposed address.
        QTest::keyClick(&d, Qt::Key_N, Qt::AltModifier);
        // Types into whatever has the focus and not into the nickname field by name, so a shortcut
        // that led elsewhere would fail the test.
        Type(QApplication::focusWidget(), u"yamada"_s);
        QTest::keyClick(&d, Qt::Key_A, Qt::AltModifier);
        // Qt answers a button's shortcut with an animated click, which takes effect a moment after
        // the key, so the result has to be waited for.
        EXPECT_TRUE(QTest::qWaitFor([list] { return list->count() == 3; }));
        EXPECT_EQ(list->item(2)->text(), u"yamada  : 山田 太郎 <yamada@example.jp>"_s);

        // Select the first pair from the list: its texts come into the fields; replace its address.
        QTest::keyClick(&d, Qt::Key_L, Qt::AltModifier);
        EXPECT_TRUE(list->hasFocus());
        QTest::keyClick(list, Qt::Key_Home);
        EXPECT_EQ(nickname->text(), u"boss"_s);
        EXPECT_EQ(address->text(), u"部長 <boss@example.jp>"_s);
        QTest::keyClick(&d, Qt::Key_M, Qt::AltModifier);
        // The pair checked at the end holds nothing but this address, so Alt+M must leave the old
        // text selected for the first character to replace it.
        Type(QApplication::focusWidget(), u"課長 <kacho@example.jp>"_s);
        QTest::keyClick(&d, Qt::Key_R, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([list] { return list->item(0)->text().contains(u"kacho"_s); }));

        // Delete the second pair; Enter is OK.
        list->setFocus();
        // Row 1 is team. Once it is deleted, yamada moves up from row 2 to row 1, where the checks
        // after closing look for it.
        list->setCurrentRow(1);
        QTest::keyClick(&d, Qt::Key_D, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([list] { return list->count() == 2; }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(answer, platform::IDOK);
    // Written as plain numbers, so a control that is moved or renumbered fails here even though
    // the dialog's own constants still find it.
    EXPECT_EQ(tabOrder, (QList<int>{836, 837, 835, 834, 839, 838, platform::IDOK, platform::IDCANCEL}));
    ASSERT_EQ(dialog.m_count, 2);
    EXPECT_EQ(dialog.m_pairs[0].nickname, u"boss"_s);
    EXPECT_EQ(dialog.m_pairs[0].address, u"課長 <kacho@example.jp>"_s);
    EXPECT_EQ(dialog.m_pairs[1].nickname, u"yamada"_s);
    EXPECT_EQ(beeps, 0);
}

// Add and replace run the same tests; replace leaves the selected pair out of the comparison.
TEST(NickNameDialog, RefusesWhatCannotBeAPair)
{
    const BeepCounter counter;
    const QString head = u"長い名前 <"_s;
    const QString tail = u"@example.jp>"_s;
    // The head has 6 characters and the tail 12, so 182 letters go between them to reach exactly
    // 200.
    const QString address200 = head + QString(200 - head.size() - tail.size(), u'a') + tail;
    ASSERT_EQ(address200.size(), 200);
    struct Row {
        const char* name;
        bool replaceFirst;  // replace the first pair instead of adding
        QString nickname;
        QString address;
        int refusedField;  // 0: accepted
    };
    // Names are compared with their case, so "Team" may stand beside "team", and addresses without
    // the blanks around them. Replacing may keep the pair's own texts but not take those of the
    // other pair.
    const Row rows[] = {
        {"30-character nickname", false, QString(30, u'n'), u"n@example.jp"_s, 0},
        {"31-character nickname", false, QString(31, u'n'), u"n@example.jp"_s, CNickNameDialog::NicknameId},
        {"no nickname", false, QString(), u"n@example.jp"_s, CNickNameDialog::NicknameId},
        {"blank in the nickname", false, u"the boss"_s, u"n@example.jp"_s, CNickNameDialog::NicknameId},
        {"comma in the nickname", false, u"boss,team"_s, u"n@example.jp"_s, CNickNameDialog::NicknameId},
        {"at sign in the nickname", false, u"boss@work"_s, u"n@example.jp"_s, CNickNameDialog::NicknameId},
        {"nickname in use", false, u"team"_s, u"n@example.jp"_s, CNickNameDialog::NicknameId},
        {"nickname in use in another case", false, u"Team"_s, u"n@example.jp"_s, 0},
        {"no address", false, u"new"_s, u"   "_s, CNickNameDialog::AddressId},
        {"address in use", false, u"new"_s, u"部長 <boss@example.jp>"_s, CNickNameDialog::AddressId},
        {"address in use, blanks around it", false, u"new"_s, u"  部長 <boss@example.jp> "_s,
         CNickNameDialog::AddressId},
        {"200-character address", false, u"long"_s, address200, 0},
        {"replace keeps its own nickname and address", true, u"boss"_s, u"部長 <boss@example.jp>"_s, 0},
        {"replace with another pair's nickname", true, u"team"_s, u"x@example.jp"_s, CNickNameDialog::NicknameId},
        {"replace with another pair's address", true, u"chief"_s, u"Sales Team <team@example.com>"_s,
         CNickNameDialog::AddressId},
    };
    for (const Row& row : rows) {
        CNickNameDialog dialog;
        Seed(dialog);
        // The row and the dialog are captured by reference; both outlive the call because DoModal
        // runs within the same pass of the loop.
        QTimer::singleShot(0, &dialog, [&dialog, &row] {
            ShowActive(&dialog);
            auto* list = ById<QListWidget>(&dialog, CNickNameDialog::ListId);
            auto* nickname = ById<QLineEdit>(&dialog, CNickNameDialog::NicknameId);
            auto* address = ById<QLineEdit>(&dialog, CNickNameDialog::AddressId);
            // The row must be selected before the fields are filled, since a selection writes its
            // own pair into them.
            if (row.replaceFirst)
                list->setCurrentRow(0);
            nickname->setText(row.nickname);
            address->setFocus();
            address->clear();
            Type(address, row.address);  // typed, so the field's limit applies
            // The counter is shared by all rows, so beeps from earlier rows or from filling the
            // fields must not count for the click.
            beeps = 0;
            // A direct click runs its handler before it returns, so unlike after a shortcut the
            // checks can follow at once.
            ById<QPushButton>(&dialog, row.replaceFirst ? CNickNameDialog::ReplaceId : CNickNameDialog::AddId)->click();
            EXPECT_EQ(beeps, row.refusedField != 0 ? 1 : 0) << row.name;
            if (row.refusedField != 0) {
                auto* field = ById<QLineEdit>(&dialog, row.refusedField);
                EXPECT_TRUE(field->hasFocus()) << row.name;
                // The refused text stays in the field, wholly selected, so the next key replaces
                // it. For an empty nickname both sides are empty.
                EXPECT_EQ(field->selectedText(), field->text()) << row.name;
                EXPECT_EQ(list->count(), 2) << row.name;
            } else if (!row.replaceFirst) {
                EXPECT_EQ(list->count(), 3) << row.name;
            }
            // Closes with OK after a refusal too, because the open dialog would otherwise hold up
            // the loop.
            dialog.accept();
        });
        ASSERT_EQ(dialog.DoModal(), platform::IDOK);
        if (row.refusedField == 0) {
            // An added pair lands behind the two seeded ones, at index 2, and a replaced one keeps
            // index 0.
            const NicknamePair& pair = dialog.m_pairs[size_t(row.replaceFirst ? 0 : 2)];
            EXPECT_EQ(pair.nickname, row.nickname) << row.name;
            EXPECT_EQ(pair.address, row.address.trimmed()) << row.name;
        }
    }
}

TEST(NickNameDialog, AddressFieldHoldsTwoHundredCharacters)
{
    CNickNameDialog dialog;
    auto* address = ById<QLineEdit>(&dialog, CNickNameDialog::AddressId);
    address->setFocus();
    // One character too many: the last is dropped. Each of these takes more than one byte in
    // UTF-8, so the limit counts characters and not bytes.
    Type(address, QString(201, u'あ'));
    EXPECT_EQ(address->text().size(), 200);
}

TEST(NickNameDialog, BeepsWithoutASelectionOrRoom)
{
    const BeepCounter counter;
    CNickNameDialog full;
    // Nicknames and addresses all differ, and so do the "extra" texts typed below, which leaves
    // the full table as the only ground for refusing them.
    for (int k = 0; k < kMaxNicknames; ++k)
        full.m_pairs[size_t(k)] = {u"n%1"_s.arg(k), u"n%1@example.jp"_s.arg(k)};
    full.m_count = kMaxNicknames;
    QTimer::singleShot(0, &full, [&full] {
        ById<QLineEdit>(&full, CNickNameDialog::NicknameId)->setText(u"extra"_s);
        ById<QLineEdit>(&full, CNickNameDialog::AddressId)->setText(u"extra@example.jp"_s);
        full.OnAdd();
        EXPECT_EQ(beeps, 1) << "100 pairs already";
        EXPECT_EQ(ById<QListWidget>(&full, CNickNameDialog::ListId)->count(), kMaxNicknames);

        // Nothing selected: replace and delete beep; so does losing the selection.
        beeps = 0;
        full.OnReplace();
        full.OnDelete();
        // One beep for each of the two calls. The count is not reset after this, so clearing the
        // selection below brings it to 3.
        EXPECT_EQ(beeps, 2);
        auto* list = ById<QListWidget>(&full, CNickNameDialog::ListId);
        list->setCurrentRow(5);
        EXPECT_EQ(ById<QLineEdit>(&full, CNickNameDialog::NicknameId)->text(), u"n5"_s);
        list->clearSelection();
        EXPECT_EQ(beeps, 3);
        full.reject();
    });
    EXPECT_EQ(full.DoModal(), platform::IDCANCEL);
    // Cancelling leaves the caller's count as it was.
    EXPECT_EQ(full.m_count, kMaxNicknames);
}

// The address-book frame's round: fill the dialog from the manager, delete the last nickname, store.
TEST(NickNameDialog, DeletingTheLastNicknameRemovesTheFile)
{
    // Declared before the setting that points into it, so the folder is removed only after that
    // setting has ended.
    QTemporaryDir base;
    const ScopedSetting addressFolder(DataFolders.addressFolder, base.path() + u"/"_s);
    CAdrManeger manager;
    NicknameTable table;
    table[0] = {u"boss"_s, u"部長 <boss@example.jp>"_s};
    ASSERT_TRUE(manager.SetNicknames(table, 1));
    const QString file = DataFolders.addressFolder + u"NickName.nic"_s;
    ASSERT_TRUE(QFileInfo::exists(file));

    CNickNameDialog dialog;
    // The manager fills the dialog's own table and returns the number of pairs, which the dialog
    // needs to know how many rows to show.
    dialog.m_count = manager.GetNicknames(dialog.m_pairs);
    const int answer = RunWithKeys(dialog, [](CNickNameDialog& d) {
        auto* list = ById<QListWidget>(&d, CNickNameDialog::ListId);
        EXPECT_EQ(ListTexts(list), QStringList{u"boss  : 部長 <boss@example.jp>"_s});
        list->setFocus();
        list->setCurrentRow(0);
        QTest::keyClick(&d, Qt::Key_D, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([list] { return list->count() == 0; }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    ASSERT_EQ(answer, platform::IDOK);
    EXPECT_EQ(dialog.m_count, 0);
    // Storing a count of 0 is a success and not an error: it takes the file away instead of
    // leaving an empty one.
    EXPECT_TRUE(manager.SetNicknames(dialog.m_pairs, dialog.m_count));
    EXPECT_FALSE(QFileInfo::exists(file));
}

}  // namespace
