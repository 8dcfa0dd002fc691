/*
 * Drives the move menu's dialog through its own widgets and checks the pop-up made from the same
 * data. A test opens the dialog on a copy of the fixture's groups, types and clicks as a user
 * would, then compares the fields, the list and dialog.working. Refused actions are recognised by
 * the count in beeps and often by where the focus goes. EditMoveMenu is the path that carries an
 * accepted dialog's groups into the shared TheMoveManager. The group last edited is static and
 * outlives a dialog, so the fixture resets it around each test.
 */
#include "mail/move_manager.h"
#include "mail/move_menu_dialog.h"
#include "mail/move_menu_widgets.h"

#include "fake_menu_services.h"
#include "foundation/mailer_settings.h"
#include "platform/beep.h"
#include "platform/help.h"
#include "support/beep_counter.h"
#include "support/modal_dialog_driver.h"
#include "support/scoped_setting.h"
#include "support/test_files.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// At namespace scope so that the help callback, a lambda without captures, can write to it.
int helpContext = 0;

class MoveMenuWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so no test works on a missing
        // folder or a half-read menu.
        ASSERT_TRUE(data.isValid());
        CMoveMenuDialog::LastEditedGroup = 0;
        const QByteArray section = ReadAll(QString::fromUtf8(KORVI_TEST_DATA "/move-menu-full.bin"));
        ASSERT_EQ(full.ReadSection(section), section.size());
    }
    void TearDown() override { CMoveMenuDialog::LastEditedGroup = 0; }

    // The dialog on the full fixture's groups, the folder "Account1/受信/見積.ctx" proposed.
    void Open(CMoveMenuDialog& dialog, bool propose = true)
    {
        // The groups and the proposed folder must be in place before OnInitDialog, which fills the
        // controls from them. The window is then shown and its events processed, because the focus
        // checks need a visible window.
        dialog.working.CopyGroups(full.groups);
        if (propose)
            dialog.proposedFolder = data.path() + u"/Account1/受信/見積.ctx"_s;
        dialog.OnInitDialog();
        dialog.show();
        QApplication::processEvents();
    }

    // Controls carry their numeric id as object name, in decimal; the type must match as well for
    // findChild to return one.
    template <typename T>
    static T* Control(QWidget* window, int id)
    {
        T* control = window->findChild<T*>(QString::number(id));
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    // click() runs the connected handlers before it returns, so the result can be checked on the
    // next line.
    static void Press(QWidget* window, int id) { Control<QPushButton>(window, id)->click(); }
    static QStringList Lines(QWidget* window)
    {
        QStringList lines;
        auto* list = Control<QListWidget>(window, CMoveMenuDialog::kEntryListId);
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
        return lines;
    }
    static QLineEdit* Field(QWidget* window, int id) { return Control<QLineEdit>(window, id); }
    static int Row(QWidget* window)
    {
        return Control<QListWidget>(window, CMoveMenuDialog::kEntryListId)->currentRow();
    }
    static void Select(QWidget* window, int row)
    {
        Control<QListWidget>(window, CMoveMenuDialog::kEntryListId)->setCurrentRow(row);
    }

    // The order of these members matters: services is built from data.path(), so data has to be
    // declared, and thus constructed, before it.
    QTemporaryDir data;
    FakeMenuServices services{data.path() + u'/'};
    CMoveManeger full;
    // Lives for one test; the expected numbers in beeps count from that test's start.
    BeepCounter refusalBeeps_;
};

}  // namespace

TEST_F(MoveMenuWindows, OpeningProposesTheSelectedFolderAndShowsTheGroup)
{
    CMoveMenuDialog dialog;
    Open(dialog);
    // The stored "Account1/受信/見積.ctx" is shown with the account's display name and without its
    // extension, and the last part becomes the suggested entry name.
    EXPECT_EQ(Field(&dialog, CMoveMenuDialog::kFolderEditId)->text(), u"仕事用/受信/見積"_s);
    EXPECT_EQ(Field(&dialog, CMoveMenuDialog::kNameEditId)->text(), u"見積"_s);
    EXPECT_EQ(Field(&dialog, CMoveMenuDialog::kTitleEditId)->text(), u"仕事"_s);
    // A list line is the name, " : " and the display path; a separator shows as dashes.
    EXPECT_EQ(Lines(&dialog), QStringList({u"請求書 : 仕事用/受信/請求書"_s, u"----------"_s,
                                           u"プロジェクト : 仕事用/受信/プロジェクト"_s}));
    // The group has a title: the name field has the focus, its text selected.
    EXPECT_EQ(QApplication::focusWidget(), Field(&dialog, CMoveMenuDialog::kNameEditId));
    EXPECT_EQ(Field(&dialog, CMoveMenuDialog::kNameEditId)->selectedText(), u"見積"_s);

    // An untitled group opens with the focus in the title.
    CMoveMenuDialog::LastEditedGroup = 1;
    CMoveMenuDialog second;
    Open(second);
    EXPECT_EQ(Control<QComboBox>(&second, CMoveMenuDialog::kGroupComboId)->currentIndex(), 1);
    EXPECT_EQ(QApplication::focusWidget(), Field(&second, CMoveMenuDialog::kTitleEditId));

    // A remembered group of 20 or more starts at the first.
    CMoveMenuDialog::LastEditedGroup = 20;
    // Valid groups run from 0 to 19, so 20 is the first value out of range.
    CMoveMenuDialog third;
    Open(third, false);
    EXPECT_EQ(third.currentGroup, 0);
    EXPECT_TRUE(Field(&third, CMoveMenuDialog::kFolderEditId)->text().isEmpty());
}

TEST_F(MoveMenuWindows, AddTakesOnlyTheKeptFolderWithinTheLengths)
{
    CMoveMenuDialog dialog;
    Open(dialog);
    QLineEdit* name = Field(&dialog, CMoveMenuDialog::kNameEditId);
    QLineEdit* folder = Field(&dialog, CMoveMenuDialog::kFolderEditId);
    QLineEdit* title = Field(&dialog, CMoveMenuDialog::kTitleEditId);

    // One text over the length limit. The refusal beeps, adds nothing and selects the whole name
    // so that typing replaces it.
    name->setText(QString(41, u'名'));
    Press(&dialog, CMoveMenuDialog::kAddButtonId);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(QApplication::focusWidget(), name);
    EXPECT_EQ(name->selectedText(), QString(41, u'名'));

    name->setText(u"見積"_s);
    folder->setText(u"仕事用/受信/どこか"_s);  // typed: not a folder the dialog knows
    Press(&dialog, CMoveMenuDialog::kAddButtonId);
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(QApplication::focusWidget(), folder);

    // Writing the proposed folder's display path back makes it acceptable again: the field's text
    // is compared with the folder the dialog keeps.
    folder->setText(u"仕事用/受信/見積"_s);
    title->setText(u"取引先"_s);
    Press(&dialog, CMoveMenuDialog::kAddButtonId);
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(Lines(&dialog).last(), u"見積 : 仕事用/受信/見積"_s);
    // The fixture's group has three entries, so the new one is appended at row 3 and selected.
    EXPECT_EQ(Row(&dialog), 3);
    // The group receives the stored form of the folder, not the display text in the field. Adding
    // also takes over the title typed so far.
    EXPECT_EQ(dialog.working.groups[0].folders[3], u"Account1/受信/見積.ctx"_s);
    EXPECT_EQ(dialog.working.groups[0].title, u"取引先"_s);

    // Fill the group to twenty; the twenty-first beeps.
    while (dialog.working.groups[0].count < kMoveMenuEntryCount)
        Press(&dialog, CMoveMenuDialog::kSeparatorButtonId);
    // The group held four entries after the add, so sixteen separators filled it. Both kinds of
    // entry are then refused at the limit, one beep each.
    const int before = beeps;
    Press(&dialog, CMoveMenuDialog::kAddButtonId);
    Press(&dialog, CMoveMenuDialog::kSeparatorButtonId);
    EXPECT_EQ(beeps, before + 2);
    EXPECT_EQ(dialog.working.groups[0].count, kMoveMenuEntryCount);
}

TEST_F(MoveMenuWindows, SelectingAnEntryMakesItsFolderTheOneToAdd)
{
    CMoveMenuDialog dialog;
    Open(dialog);
    Select(&dialog, 2);
    EXPECT_EQ(Field(&dialog, CMoveMenuDialog::kFolderEditId)->text(), u"仕事用/受信/プロジェクト"_s);
    EXPECT_EQ(Field(&dialog, CMoveMenuDialog::kNameEditId)->text(), u"プロジェクト"_s);
    Select(&dialog, 1);  // the separator
    EXPECT_TRUE(Field(&dialog, CMoveMenuDialog::kFolderEditId)->text().isEmpty());
    EXPECT_TRUE(Field(&dialog, CMoveMenuDialog::kNameEditId)->text().isEmpty());

    Select(&dialog, 0);
    Field(&dialog, CMoveMenuDialog::kNameEditId)->setText(u"請求書(控え)"_s);
    Press(&dialog, CMoveMenuDialog::kAddButtonId);
    // Selecting entry 0 made its folder the kept one, so it can be added again under another name:
    // the same folder may occur twice in a group.
    EXPECT_EQ(dialog.working.groups[0].folders[3], u"Account1/受信/請求書.ctx"_s);
    EXPECT_EQ(beeps, 0);
}

TEST_F(MoveMenuWindows, ReplaceDeleteAndMoveKeepTheSelectionOnTheEntry)
{
    CMoveMenuDialog dialog;
    Open(dialog);
    Select(&dialog, 2);
    Field(&dialog, CMoveMenuDialog::kNameEditId)->setText(u"案件"_s);
    Press(&dialog, CMoveMenuDialog::kReplaceButtonId);
    EXPECT_EQ(dialog.working.groups[0].names[2], u"案件"_s);
    EXPECT_EQ(Row(&dialog), 2);
    // A separator keeps its empty name.
    Select(&dialog, 1);
    Field(&dialog, CMoveMenuDialog::kNameEditId)->setText(u"名前"_s);
    Press(&dialog, CMoveMenuDialog::kReplaceButtonId);
    // The name typed for the separator is dropped; storing it would turn the separator into a
    // command.
    EXPECT_TRUE(dialog.working.groups[0].names[1].isEmpty());

    Select(&dialog, 0);
    Press(&dialog, CMoveMenuDialog::kDownButtonId);
    EXPECT_EQ(Row(&dialog), 1);
    EXPECT_EQ(dialog.working.groups[0].names[1], u"請求書"_s);
    Press(&dialog, CMoveMenuDialog::kUpButtonId);
    // The first press brought the entry back to row 0. This one has nowhere to go and does so
    // without a beep, as the count of 0 further down confirms.
    Press(&dialog, CMoveMenuDialog::kUpButtonId);  // at the top: stays
    EXPECT_EQ(Row(&dialog), 0);
    EXPECT_EQ(dialog.working.groups[0].names[0], u"請求書"_s);

    // The group is now 請求書, separator, 案件. Deleting row 2 leaves two entries and selects row 1;
    // deleting row 0 then leaves the separator alone at row 0.
    Select(&dialog, 2);
    Press(&dialog, CMoveMenuDialog::kDeleteButtonId);  // the last: the one before is selected
    EXPECT_EQ(Row(&dialog), 1);
    Select(&dialog, 0);
    Press(&dialog, CMoveMenuDialog::kDeleteButtonId);  // the first: the same position
    EXPECT_EQ(Row(&dialog), 0);
    EXPECT_EQ(dialog.working.groups[0].count, 1);
    EXPECT_EQ(beeps, 0);
    // One entry left: moving beeps; none left: delete and replace beep.
    Press(&dialog, CMoveMenuDialog::kUpButtonId);
    Press(&dialog, CMoveMenuDialog::kDownButtonId);
    EXPECT_EQ(beeps, 2);
    // This press removes the last entry silently. The next delete and the replace find an empty
    // group and beep once each, taking the count from 2 to 4.
    Press(&dialog, CMoveMenuDialog::kDeleteButtonId);
    Press(&dialog, CMoveMenuDialog::kDeleteButtonId);
    Press(&dialog, CMoveMenuDialog::kReplaceButtonId);
    EXPECT_EQ(beeps, 4);
    EXPECT_EQ(dialog.working.groups[0].count, 0);
}

TEST_F(MoveMenuWindows, GroupChangeAndOkNeedATitleForAGroupWithEntries)
{
    CMoveMenuDialog dialog;
    Open(dialog);
    auto* combo = Control<QComboBox>(&dialog, CMoveMenuDialog::kGroupComboId);
    QLineEdit* title = Field(&dialog, CMoveMenuDialog::kTitleEditId);
    // Group 0 still has its three entries, so it may not be left without a title.
    title->clear();
    combo->setCurrentIndex(3);
    EXPECT_EQ(beeps, 1);
    // Setting the combo box back must not count as another group change, which would beep a second
    // time.
    EXPECT_EQ(combo->currentIndex(), 0);  // the change is undone
    EXPECT_EQ(QApplication::focusWidget(), title);

    title->setText(QString(41, u't'));
    // The title is over the length limit, so accept() refuses and the dialog stays open.
    dialog.accept();
    EXPECT_EQ(beeps, 2);
    EXPECT_TRUE(dialog.isVisible());

    title->setText(u"仕事2"_s);
    combo->setCurrentIndex(3);
    EXPECT_EQ(Field(&dialog, CMoveMenuDialog::kTitleEditId)->text(), u"Lists"_s);
    // Leaving a group stores the title typed for it in the working copy.
    EXPECT_EQ(dialog.working.groups[0].title, u"仕事2"_s);
    // An empty group may keep an empty title.
    combo->setCurrentIndex(7);
    Field(&dialog, CMoveMenuDialog::kTitleEditId)->clear();
    combo->setCurrentIndex(6);
    EXPECT_EQ(beeps, 2);

    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The group on display at OK is remembered for the next dialog, not the one it opened with.
    EXPECT_EQ(CMoveMenuDialog::LastEditedGroup, 6);
}

TEST_F(MoveMenuWindows, EditingTheMenuCopiesTheGroupsAndTheSwitchBack)
{
    // Starts the switch at 1, so that the 0 expected below can only come from the box unticked in
    // the dialog, and restores the old value afterwards.
    const ScopedSetting<int> moveByDefault(DefaultMoveOnMoveMenu, 1);
    const MoveMenuGroups before = TheMoveManager().groups;
    TheMoveManager().CopyGroups(full.groups);
    // EditMoveMenu proposes the folder selected in the main window, which the fake services supply
    // here.
    services.selectedFolder = data.path() + u"/Account2/家族.ctx"_s;
    // The driver has to exist before EditMoveMenu, which returns only once the dialog is closed.
    // Its callback works on the open dialog, then the driver accepts it.
    ModalDialogDriver driver(
        [](QDialog* dialog) {
            EXPECT_EQ(Field(dialog, CMoveMenuDialog::kFolderEditId)->text(), u"自宅/家族"_s);
            Control<QCheckBox>(dialog, CMoveMenuDialog::kMoveByDefaultCheckId)->setChecked(false);
            Press(dialog, CMoveMenuDialog::kAddButtonId);
        },
        ModalDialogDriver::Then::Accept);
    EXPECT_TRUE(CMoveMenuDialog::EditMoveMenu(nullptr));
    EXPECT_EQ(DefaultMoveOnMoveMenu, 0);
    // Three entries from the fixture plus the one added in the callback, which went to group 0
    // because SetUp reset the remembered group.
    EXPECT_EQ(TheMoveManager().groups[0].count, 4);
    EXPECT_EQ(TheMoveManager().groups[0].folders[3], u"Account2/家族.ctx"_s);
    // The shared menu gets its earlier groups back, as later tests may use it.
    TheMoveManager().CopyGroups(before);
}

TEST_F(MoveMenuWindows, HelpButtonOpensTheDialogsTopic)
{
    helpContext = 0;
    SetApplicationHelp([](int context) { helpContext = context; });
    CMoveMenuDialog dialog;
    Open(dialog);
    Press(&dialog, CMoveMenuDialog::kHelpButtonId);
    // The callback is removed before the checks, so that it does not stay installed for other
    // tests.
    SetApplicationHelp(nullptr);
    EXPECT_EQ(helpContext, 99386);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(MoveMenuWindows, PopupCarriesTheCommandsAndSubmenus)
{
    // MakeMoveMenu draws on the items BuildMenu prepared, so the build has to come first.
    full.BuildMenu();
    const std::unique_ptr<QMenu> menu = MakeMoveMenu(full);
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), u"仕事"_s);
    // Stops here if the submenu is missing, since the next line dereferences it.
    ASSERT_NE(items[0]->menu(), nullptr);
    const QList<QAction*> work = items[0]->menu()->actions();
    ASSERT_EQ(work.size(), 3);
    // An action carries its command number as object name, in decimal.
    EXPECT_EQ(work[0]->objectName(), u"33851"_s);
    EXPECT_TRUE(work[1]->isSeparator());
    EXPECT_EQ(items[1]->objectName(), u"33891"_s);
    EXPECT_EQ(items[1]->text(), u"家族"_s);
    // Second entry of group 3: 33851 + 20 * 3 + 1 = 33912.
    EXPECT_EQ(items[2]->menu()->actions()[1]->objectName(), u"33912"_s);
}
