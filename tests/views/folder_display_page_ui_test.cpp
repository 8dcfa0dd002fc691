// The folder display page and the sibling order dialog, driven by keyboard inside the folder
// properties sheet of a real folder tree: what the page enables, what OK writes, the order the
// dialog offers, and one picture of each.
#include "folder_tree_fixture.h"
#include "foundation/mailer_settings.h"
#include "foundation/paths.h"
#include "mail/folder_property_sheet.h"
#include "support/modal_dialog_driver.h"
#include "support/scoped_setting.h"
#include "support/screenshot_support.h"
#include "views/dialogs/folder_dialogs.h"
#include "views/dialogs/folder_display_props.h"
#include "views/list/pry_manager.h"
#include "views/tree/folder_color_table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>
#include <QTest>

namespace folder_tree_test {
namespace {

// A button's mnemonic clicks it once its press has been shown (about 100 ms).
void PressButton(int key)
{
    // The key goes to whichever widget has the focus, so a caller must first have the focus inside
    // the dialog whose button it wants.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::AltModifier);
    Pump(200);
}

// Controls carry their numeric id as object name, in decimal. The search covers nested children
// too and gives null when no child of type T has that name.
template <typename T>
T* Control(QWidget* parent, int id)
{
    return parent->findChild<T*>(QString::number(id));
}

class FolderDisplayPageTest : public FolderTreeFixture {
protected:
    void SetUp() override
    {
        // The test framework calls only the most derived SetUp, so the base fixture must be set up
        // from here, before the tree is opened.
        FolderTreeFixture::SetUp();
        Open();
        tree->resize(320, 420);
        tree->show();
        // ShowFolderProperties takes no folder argument; it works on this selection.
        tree->SelectItem(Item(0, u"受信"_s));
        tree->setFocus();
        Pump();
    }
    // Opens the sheet of the selected folder, moves to its display page by Ctrl+Tab and runs act
    // on the page; the sheet is then accepted.
    void OnDisplayPage(const std::function<void(CPryPage*)>& act)
    {
        // The driver has to exist before the sheet opens, because ShowFolderProperties returns
        // only after the sheet is closed. Tests can therefore check the saved results right after
        // OnDisplayPage.
        ModalDialogDriver driver([&](QDialog* dialog) {
            // Any dialog other than the folder sheet is left alone, so act runs on the sheet's
            // page only.
            auto* sheet = qobject_cast<CFolderPropertyPS*>(dialog);
            if (!sheet)
                return;
            QTest::keyClick(sheet->Tabs()->currentWidget(), Qt::Key_Tab, Qt::ControlModifier);
            Pump();
            // The cast doubles as a check that the single Ctrl+Tab really landed on the display
            // page.
            auto* page = qobject_cast<CPryPage*>(sheet->Tabs()->currentWidget());
            ASSERT_NE(page, nullptr);
            act(page);
            sheet->accept();
        });
        // Starts the sheet on its first page each time, since one Ctrl+Tab leads to the display
        // page only from there. This matters for tests that open the sheet twice.
        CFolderPropertyPS::LastActivePage = 0;
        tree->ShowFolderProperties();
    }
    ScopedSetting<int> saveSort_{SaveListSortType, 1};
    ScopedSetting<int> folderOrder_{EnFolderOrder, 0};
};

TEST_F(FolderDisplayPageTest, TheReplyTagAndTheRememberedOrderEnableTheirDependents)
{
    OnDisplayPage([](CPryPage* page) {
        auto* replyTag = Control<QComboBox>(page, CPryPage::kReplyTagId);
        auto* removeRe = Control<QCheckBox>(page, CPryPage::kRemoveReId);
        auto* saveSort = Control<QCheckBox>(page, CPryPage::kSaveSortTypeId);
        auto* baseOrder = Control<QComboBox>(page, CPryPage::kBaseOrderId);
        EXPECT_FALSE(removeRe->isEnabled()) << "a fresh folder replies with the tag as it is";
        EXPECT_TRUE(baseOrder->isEnabled());
        // Only index 0 disables the box; even -1, a combo box without a selection, leaves it
        // enabled. The order makes the state change from disabled to enabled, back, and to enabled
        // again, so a handler that never runs cannot pass.
        for (const auto& [index, enabled] : {std::pair{3, true}, {0, false}, {1, true}, {-1, true}}) {
            replyTag->setCurrentIndex(index);
            EXPECT_EQ(removeRe->isEnabled(), enabled) << index;
        }
        // Space toggles the check box: the first press disables the base order and the second
        // enables it again.
        QTest::keyClick(saveSort, Qt::Key_Space);
        EXPECT_FALSE(baseOrder->isEnabled());
        QTest::keyClick(saveSort, Qt::Key_Space);
        EXPECT_TRUE(baseOrder->isEnabled());
    });
}

TEST_F(FolderDisplayPageTest, OkWritesTheFoldersPropertiesAndColoursAndTheSheetShowsThemAgain)
{
    const QString inbox = FolderPath(0, u"受信"_s);
    OnDisplayPage([](CPryPage* page) {
        Control<QComboBox>(page, CPryPage::kReplyTagId)->setCurrentIndex(3);
        Control<QComboBox>(page, CPryPage::kDisplayTagId)->setCurrentIndex(1);
        Control<QComboBox>(page, CPryPage::kBaseOrderId)->setCurrentIndex(1);
        Control<QComboBox>(page, CPryPage::kThreadStateId)->setCurrentIndex(2);
        // The colour alone is not enough: OK saves it only when the apply box of the same slot is
        // checked. That box's id is kFirstApplyId plus the slot number.
        page->colors[CPryPage::kFolderText] = 0x0000FFu;
        Control<QCheckBox>(page, CPryPage::kFirstApplyId + CPryPage::kFolderText)->setChecked(true);
    });
    FolderDisplayProps record;
    ASSERT_EQ(CPryManeger::LoadRecord(inbox, &record), 1);
    // Reply tag 3, display tag 1 and base order 1 are stored as their combo indexes, while thread
    // state index 2 turns into a flag. Everything left alone stays zero or empty.
    EXPECT_EQ(record, (FolderDisplayProps{3, 1, 0, 0, 0, 1, 0, kPryFlagCloseAllThreads, QString()}));
    quint32 colors[4] = {};
    // The first two values belong to account 0 and the last two to the folder; only the folder's
    // are checked here.
    GetFolderColors(0, &colors[0], &colors[1], inbox, &colors[2], &colors[3]);
    EXPECT_EQ(colors[2], 0x0000FFu);
    // The background's apply box was left unchecked, so it is stored as not set, although the page
    // shows white for it when it is opened again.
    EXPECT_EQ(colors[3], kFolderColorNotSet);
    quint32 itemText = 0, itemBackground = 0;
    // The tree must show the new colour at once, without being opened again.
    tree->GetItemColors(Item(0, u"受信"_s), &itemText, &itemBackground);
    EXPECT_EQ(itemText, 0x0000FFu);

    // The second sheet is filled from what the first one saved, so this checks the reading side of
    // the same values.
    OnDisplayPage([](CPryPage* page) {
        EXPECT_EQ(Control<QComboBox>(page, CPryPage::kReplyTagId)->currentIndex(), 3);
        EXPECT_EQ(Control<QComboBox>(page, CPryPage::kThreadStateId)->currentIndex(), 2);
        EXPECT_TRUE(Control<QCheckBox>(page, CPryPage::kFirstApplyId + CPryPage::kFolderText)->isChecked());
        EXPECT_FALSE(Control<QCheckBox>(page, CPryPage::kFirstApplyId + CPryPage::kFolderBackground)->isChecked());
        EXPECT_EQ(page->colors[CPryPage::kFolderBackground], 0xFFFFFFu) << "an unset background shows white";
        // Back to the defaults: the file goes and the colour entry with it.
        Control<QComboBox>(page, CPryPage::kReplyTagId)->setCurrentIndex(0);
        Control<QComboBox>(page, CPryPage::kDisplayTagId)->setCurrentIndex(0);
        Control<QComboBox>(page, CPryPage::kBaseOrderId)->setCurrentIndex(0);
        Control<QComboBox>(page, CPryPage::kThreadStateId)->setCurrentIndex(0);
        Control<QCheckBox>(page, CPryPage::kFirstApplyId + CPryPage::kFolderText)->setChecked(false);
    });
    EXPECT_FALSE(QFile::exists(GetDisplayPropPath(inbox)));
    // Unchecking the text colour leaves both folder colours unset, which removes the folder's
    // entry.
    GetFolderColors(0, &colors[0], &colors[1], inbox, &colors[2], &colors[3]);
    EXPECT_EQ(colors[2], kFolderColorNotSet);
}

TEST_F(FolderDisplayPageTest, TheOrderDialogOffersTheOrderedNamesFirstThenTheStandardFoldersThenTheRest)
{
    // Takes file names, with or without a directory, and gives bare names. 受信 precedes 草稿 although
    // it was passed second.
    EXPECT_EQ(CForderDialog::SortedSiblingNames({u"x/草稿.ctx"_s, u"x/受信.ctx"_s, u"x/a.ctx"_s}),
              (QStringList{u"受信"_s, u"草稿"_s, u"a"_s}));
    // 送信 precedes ごみ箱 among the standard folders, and the remaining names are sorted, so A
    // precedes b.
    EXPECT_EQ(CForderDialog::SortedSiblingNames({u"b.ctx"_s, u"ごみ箱.ctx"_s, u"A.ctx"_s, u"送信.ctx"_s}),
              (QStringList{u"送信"_s, u"ごみ箱"_s, u"A"_s, u"b"_s}));

    // Siblings of 受信 in account 0: the standard folders and 仕事, アーカイブ, 空.
    CForderDialog dialog;
    dialog.folderPath = FolderPath(0, u"受信"_s);
    // Input and output at once: the names already ordered go in, and after OK the member holds the
    // new order.
    dialog.names = {u"仕事"_s, u"ごみ箱"_s};
    ModalDialogDriver driver([&](QDialog*) {
        CCheckListBox* list = dialog.List();
        // Stops here if the list is too short, as the rows below are used without a null check.
        ASSERT_GE(list->count(), 5);
        EXPECT_EQ(list->item(0)->text(), u"仕事"_s);
        EXPECT_EQ(list->item(1)->text(), u"ごみ箱"_s);
        EXPECT_EQ(list->item(2)->text(), u"受信"_s);
        // Names that came in through dialog.names start checked; the siblings added after them
        // start unchecked.
        EXPECT_TRUE(list->GetCheck(0) && list->GetCheck(1));
        EXPECT_FALSE(list->GetCheck(2));
        EXPECT_EQ(list->currentRow(), 0);
        EXPECT_TRUE(list->hasFocus());
        PressButton(Qt::Key_U);  // already at the top: nothing moves
        EXPECT_EQ(list->item(0)->text(), u"仕事"_s);
        list->setFocus();
        // Moves 仕事 below ごみ箱, and the current row follows the moved name, so repeated presses
        // would keep moving the same folder.
        PressButton(Qt::Key_D);
        EXPECT_EQ(list->item(1)->text(), u"仕事"_s);
        EXPECT_EQ(list->currentRow(), 1);
        // Row 2 is still 受信, since the move only swapped rows 0 and 1.
        list->setCurrentRow(2);
        QTest::keyClick(list, Qt::Key_Space);  // 受信 checked
        dialog.accept();
    });
    ASSERT_EQ(dialog.DoModal(), platform::IDOK);
    // Only checked names are returned, in the order of the rows, so the siblings left unchecked do
    // not appear.
    EXPECT_EQ(dialog.names, (QStringList{u"ごみ箱"_s, u"仕事"_s, u"受信"_s}));
}

TEST_F(FolderDisplayPageTest, ScreenshotsOfThePageAndTheOrderDialogOpenedByKeyboard)
{
    OnDisplayPage([](CPryPage* page) {
        Control<QComboBox>(page, CPryPage::kReplyTagId)->setCurrentIndex(3);
        Control<QComboBox>(page, CPryPage::kDisplayTagId)->setCurrentIndex(1);
        Control<QComboBox>(page, CPryPage::kBaseOrderId)->setCurrentIndex(1);
        page->colors[CPryPage::kFolderText] = 0x0000FFu;
        // The button has a colour of its own, separate from the page's value that OK saves, so
        // both are set for the picture to match.
        page->ColorButton(CPryPage::kFolderText)->color = 0x0000FFu;
        Control<QCheckBox>(page, CPryPage::kFirstApplyId + CPryPage::kFolderText)->setChecked(true);
        // Lets pending repaints run before the picture is taken.
        Pump();
        Shoot(page->window(), u"folder_display_page"_s);
        page->names = {u"仕事"_s};
        // A second driver, nested in the sheet's own callback, handles the order dialog opened on
        // top of the sheet. It must exist before Alt+Y is pressed, and it rejects the dialog so
        // that the picture changes no order.
        ModalDialogDriver order([](QDialog* dialog) {
            Shoot(dialog, u"folder_order_dialog"_s);
            dialog->reject();
        });
        // Puts the focus inside the sheet, where PressButton sends its key.
        page->setFocus();
        PressButton(Qt::Key_Y);
        // Without this count the test would pass even if the key opened no dialog, because the
        // inner callback checks nothing itself.
        EXPECT_EQ(order.inspected, 1);
    });
}

}  // namespace
}  // namespace folder_tree_test
