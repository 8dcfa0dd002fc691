// The add-to-tab-bar dialog's order buttons: the selected line moves up or down, the ends stay,
// no selection beeps, and OK hands the entries back in the list's order with their positions.

#include "shell/atab_dialog_box.h"

#include "support/beep_counter.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Each row of the move test names its final order by indexes into this list, so {1, 2, 0} means
// 旅行, then Account2, then 受信.
const std::vector<QString> kPaths = {u"Account1/受信.ctx"_s, u"Account1/旅行.ctx"_s, u"Account2/"_s};

class AtabDialogTest : public ::testing::Test {
protected:
    // The item indexes 0, 10 and 20 mark which path each position started with, so a position left
    // behind by a move shows up.
    AtabDialogTest()
    {
        dialog.count = int(kPaths.size());
        for (size_t i = 0; i < kPaths.size(); ++i) {
            dialog.path[i] = kPaths[i];
            dialog.position[i].itemIndex = int(i) * 10;
        }
    }
    // The dialog's controls are found by object name, which is the numeric id written in decimal.
    // The assertion leaves only this helper, so a test goes on after a button that was not found.
    void Click(int id)
    {
        auto* button = dialog.findChild<QPushButton*>(QString::number(id));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QListWidget* List() const { return dialog.findChild<QListWidget*>(QString::number(CAtabDialog::kListId)); }
    // Copies just the first count entries; slots of the array past the count are not compared.
    std::vector<QString> Paths() const
    {
        return std::vector<QString>(dialog.path.begin(), dialog.path.begin() + dialog.count);
    }

    CAtabDialog dialog;
};

TEST_F(AtabDialogTest, TheSelectedLineMovesAndOkKeepsTheListsOrder)
{
    struct Row {
        const char* name;
        int selected;
        std::vector<int> buttons;
        // The original index of the path expected on each line, from the top.
        std::vector<int> order;
        int selectedAfter;
    };
    const int up = CAtabDialog::kUpId;
    const int down = CAtabDialog::kDownId;
    // For "first down twice" the order goes from {0, 1, 2} to {1, 0, 2} and then {1, 2, 0}, and
    // the selection follows the moved line from 0 to 2.
    const Row rows[] = {
        {"second up", 1, {up}, {1, 0, 2}, 0},          {"first down twice", 0, {down, down}, {1, 2, 0}, 2},
        {"first up stays", 0, {up}, {0, 1, 2}, 0},     {"last down stays", 2, {down}, {0, 1, 2}, 2},
        {"down then up", 1, {down, up}, {0, 1, 2}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // OnOK writes the new order back into the dialog's arrays, so every row has to start by
        // restoring them.
        dialog.count = int(kPaths.size());
        for (size_t i = 0; i < kPaths.size(); ++i) {
            dialog.path[i] = kPaths[i];
            dialog.position[i].itemIndex = int(i) * 10;
        }
        // The starting selection has to be in place before OnInitDialog, which fills the controls
        // from the dialog's fields.
        dialog.selectLine = row.selected;
        dialog.OnInitDialog();
        dialog.show();
        for (const int button : row.buttons)
            Click(button);
        EXPECT_EQ(List()->currentRow(), row.selectedAfter);
        dialog.OnOK();
        std::vector<QString> expected;
        for (const int from : row.order)
            expected.push_back(kPaths[size_t(from)]);
        EXPECT_EQ(Paths(), expected);
        // After "first down twice" the item indexes must read 10, 20, 0.
        for (size_t i = 0; i < row.order.size(); ++i)
            EXPECT_EQ(dialog.position[i].itemIndex, row.order[i] * 10) << "the position goes with its path";
    }
}

TEST_F(AtabDialogTest, WithoutASelectedLineTheButtonsBeepAndTheImageSwitchIsKept)
{
    const BeepCounter counter;
    dialog.selectLine = -1;
    dialog.imageFlag = 1;
    dialog.OnInitDialog();
    dialog.show();
    Click(CAtabDialog::kUpId);
    Click(CAtabDialog::kDownId);
    EXPECT_EQ(beeps, 2);
    auto* image = dialog.findChild<QCheckBox*>(QString::number(CAtabDialog::kImageId));
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->isChecked());
    image->setChecked(false);
    dialog.OnOK();
    EXPECT_EQ(dialog.imageFlag, 0);
    EXPECT_EQ(Paths(), kPaths);
}

}  // namespace
