// The customize dialog and its "その他" page: the tab-position list read from the page's text, the
// page refusing to be left with a bad list (its item stays chosen and OK does not close), the item
// remembered between openings, Ctrl+Tab walking the items in a circle, and the keyword page's way
// to the extended keyword sets.

#include "settings/customize/another_dialog.h"
#include "settings/customize/custom_dp_dialog.h"
#include "settings/customize/user_keyword_page.h"

#include "editor/keywords/ext_keyword_dialog.h"
#include "platform/modal.h"
#include "support/beep_counter.h"
#include "support/dialog_keyboard.h"
#include "support/modal_dialog_driver.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Finds a control by its decimal id used as object name. Nothing is checked here: a missing
// control gives null, which the callers dereference at once.
template <typename T>
T* CustomizeControl(QWidget* parent, int id)
{
    return parent->findChild<T*>(QString::number(id));
}

// Builds 2, 12, 22 and so on. Twenty numbers end at 192 and twenty-one at 202, all ascending and
// below the limit of 250, so only their count can get such a text refused.
QString TabNumbers(int count)
{
    QStringList numbers;
    for (int i = 0; i < count; ++i)
        numbers << QString::number(2 + i * 10);
    return numbers.join(u',');
}

TEST(AnotherDialog, TabPositionTextTable)
{
    // The text counts columns from 1 and the stops from 0, so "8,16,24" gives 7, 15, 23 and the
    // limits 2 and 250 give 1 and 249.
    const struct {
        const char* name;
        QString text;
        bool accepted;
        QList<int> stops;
    } cases[] = {
        {"a trailing comma adds none", u"8,16,24,"_s, true, {7, 15, 23}},
        {"empty gives no positions", QString(), true, {}},
        {"2 is the first column allowed", u"2"_s, true, {1}},
        {"250 is the last", u"4,8,250"_s, true, {3, 7, 249}},
        {"1 would be column 0", u"1,8"_s, false, {}},
        {"251 is past the end", u"4,251"_s, false, {}},
        {"not ascending", u"16,8"_s, false, {}},
        {"the same twice", u"8,8"_s, false, {}},
        {"not a number", u"8,x"_s, false, {}},
        {"twenty numbers", TabNumbers(20), true, {}},
        {"twenty-one numbers", TabNumbers(21), false, {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // A marker value: a refused text must leave the caller's list as it was, and an accepted
        // one must replace it, even with an empty list. The row of twenty numbers is checked by
        // its count only, since its stops are not written out in the table.
        QList<int> stops{99};
        EXPECT_EQ(ReadTabPositionText(row.text, stops), row.accepted);
        if (!row.accepted)
            EXPECT_EQ(stops, QList<int>{99});
        else if (row.text != TabNumbers(20))
            EXPECT_EQ(stops, row.stops);
        else
            EXPECT_EQ(stops.size(), 20);
    }
    // Length first: 96 characters are refused even when each number would do; 95 pass on.
    QString ninetySix = u"2,"_s.repeated(48);
    EXPECT_EQ(ninetySix.size(), 96);
    QList<int> stops;
    EXPECT_FALSE(ReadTabPositionText(ninetySix, stops));
    // Without the final comma the text has 95 characters and passes the length check, but it still
    // holds 48 numbers where twenty is the most.
    EXPECT_FALSE(ReadTabPositionText(ninetySix.chopped(1), stops)) << "48 numbers are too many";
}

TEST(AnotherDialog, PageShowsAndTakesBackItsValues)
{
    const BeepCounter counter;
    CAnotherDialog page;
    // Stops are kept from 0 and shown from 1, so these must appear as 8, 16, 24.
    page.m_tabPositions = {7, 15, 23};
    page.m_lineNumberMode = 1;
    page.m_leftMargin = 40;
    page.OnInitDialog();
    auto* text = CustomizeControl<QLineEdit>(&page, CAnotherDialog::TabPositionTextId);
    EXPECT_EQ(text->text(), u"8,16,24"_s);
    EXPECT_TRUE(CustomizeControl<QRadioButton>(&page, CAnotherDialog::LineEndCountsId)->isChecked());
    EXPECT_EQ(CustomizeControl<QSpinBox>(&page, CAnotherDialog::LeftMarginSpinId)->value(), 40);
    EXPECT_EQ(CustomizeControl<QSpinBox>(&page, CAnotherDialog::TopMarginSpinId)->maximum(), CAnotherDialog::MaxMargin);

    // These two changes are valid. They are made together with a bad tab list to show that the
    // page is taken over as a whole or not at all.
    CustomizeControl<QRadioButton>(&page, CAnotherDialog::WrappedLinesCountId)->setChecked(true);
    CustomizeControl<QCheckBox>(&page, CAnotherDialog::ZenSpaceId)->setChecked(true);
    text->setText(u"16,8"_s);
    EXPECT_EQ(page.OnValidatePage(), 0);
    EXPECT_EQ(beeps, 1);
    // The bad text is selected, so typing replaces it.
    EXPECT_EQ(text->selectedText(), u"16,8"_s);
    EXPECT_EQ(page.m_tabPositions, (QList<int>{7, 15, 23}));
    EXPECT_EQ(page.m_zenSpace, 0) << "a refused page stored its other values";

    text->setText(u"4,8,"_s);
    EXPECT_EQ(page.OnValidatePage(), 1);
    EXPECT_EQ(page.m_tabPositions, (QList<int>{3, 7}));
    // The radio button and check box set before the refusal are stored only now, once the whole
    // page has passed.
    EXPECT_EQ(page.m_lineNumberMode, 0);
    EXPECT_EQ(page.m_zenSpace, 1);
}

class CustomizeDialogTest : public ::testing::Test {
protected:
    // The pages go in before OnInitDialog, which lists only the items that have one. A test sets
    // lastItem before calling this, because the starting item is chosen from it here.
    void Open(CCustomDP& dialog)
    {
        dialog.m_pages[kCustomizeUserToolItem] = &keywordLike_;
        dialog.m_pages[kCustomizeKeywordItem] = &keywords_;
        dialog.m_pages[kCustomizeOtherItem] = &other_;
        dialog.OnInitDialog();
    }
    static QStringList TreeTexts(CCustomDP& dialog)
    {
        QStringList texts;
        auto* tree = CustomizeControl<QTreeWidget>(&dialog, CCustomDP::TreeId);
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            texts << tree->topLevelItem(i)->text(0);
        return texts;
    }

    // Any page does for the tree: the user tools page has its own test.
    CUserKeyWordDlg keywordLike_;
    CUserKeyWordDlg keywords_;
    // The fixture owns the pages. They outlive the dialogs declared inside the tests, so a dialog
    // must hand them back and not delete them.
    CAnotherDialog other_;
};

TEST_F(CustomizeDialogTest, ItemsTheirOrderAndTheRememberedItem)
{
    // Carried out of the inner scope by hand, as the dialog that held it is destroyed there.
    int remembered = 0;
    {
        CCustomDP dialog;
        dialog.lastItem = 3;  // an item without a page: the first listed instead
        Open(dialog);
        EXPECT_EQ(TreeTexts(dialog), (QStringList{u"ユーザーツール"_s, u"キーワード"_s, u"その他"_s}));
        EXPECT_EQ(dialog.CurrentItem(), kCustomizeUserToolItem);
        // Index 2 is the position in the tree, not the item number: items without a page take no
        // row.
        CustomizeControl<QTreeWidget>(&dialog, CCustomDP::TreeId)
            ->setCurrentItem(CustomizeControl<QTreeWidget>(&dialog, CCustomDP::TreeId)->topLevelItem(2));
        EXPECT_EQ(dialog.CurrentItem(), kCustomizeOtherItem);
        EXPECT_TRUE(other_.isVisible() || !dialog.isVisible());
        remembered = dialog.lastItem;
    }
    EXPECT_EQ(remembered, kCustomizeOtherItem);
    EXPECT_EQ(other_.parent(), nullptr) << "the dialog kept a page its caller owns";
    CCustomDP again;
    again.lastItem = remembered;
    Open(again);
    EXPECT_EQ(again.CurrentItem(), kCustomizeOtherItem);
}

TEST_F(CustomizeDialogTest, CtrlTabWalksTheItemsInACircle)
{
    CCustomDP dialog;
    dialog.lastItem = kCustomizeOtherItem;
    Open(dialog);
    // Key handling depends on the focus, so the dialog has to be the active window first.
    ShowActive(&dialog);
    QTest::keyClick(&dialog, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(dialog.CurrentItem(), kCustomizeUserToolItem) << "Ctrl+Tab on the last item wraps to the first";
    // Qt reports Tab with Shift as Backtab. This step goes to whichever widget has the focus, so
    // the shortcut must work from there too, and it wraps from the first item back to the last.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(dialog.CurrentItem(), kCustomizeOtherItem);
    dialog.reject();
}

TEST_F(CustomizeDialogTest, APageWithABadValueKeepsItsItemAndOkDoesNotClose)
{
    const BeepCounter counter;
    CCustomDP dialog;
    dialog.lastItem = kCustomizeOtherItem;
    Open(dialog);
    dialog.show();
    // Descending, so the page refuses to be left.
    CustomizeControl<QLineEdit>(&other_, CAnotherDialog::TabPositionTextId)->setText(u"8,4"_s);
    dialog.OnNextItem(false);
    EXPECT_EQ(dialog.CurrentItem(), kCustomizeOtherItem);
    // The tree must agree with the page: its highlighted row stays on the refused item as well.
    EXPECT_EQ(CustomizeControl<QTreeWidget>(&dialog, CCustomDP::TreeId)->currentItem()->text(0), u"その他"_s);
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    // One beep for each refused attempt, the step to another item and the OK.
    EXPECT_EQ(beeps, 2);
    CustomizeControl<QLineEdit>(&other_, CAnotherDialog::TabPositionTextId)->setText(u"4,8"_s);
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(other_.m_tabPositions, (QList<int>{3, 7}));
}

TEST_F(CustomizeDialogTest, KeywordPageOpensTheExtendedSetsOnItsCopy)
{
    // Set 1 is the chosen one and holds a single word, which the dialog must show as one line.
    keywords_.m_extSets[1].wordCount = 1;
    keywords_.m_extSets[1].words[0] = u"至急"_s;
    keywords_.m_extSetIndex = 1;
    {
        // Cancel changes nothing.
        ModalDialogDriver driver([](QDialog* dialog) { dialog->reject(); });
        // The click returns only after the driver's callback has cancelled the dialog, so the flag
        // can be checked straight away.
        CustomizeControl<QPushButton>(&keywords_, CUserKeyWordDlg::ExtKeywordButtonId)->click();
        EXPECT_EQ(keywords_.m_extConfirmed, 0);
    }
    // Created after the block above has ended the first driver, so only one of them is waiting for
    // a dialog.
    ModalDialogDriver driver([](QDialog* dialog) {
        EXPECT_EQ(CustomizeControl<QPlainTextEdit>(dialog, CExtKeywordDialog::KeywordEditId)->toPlainText(),
                  u"至急\n"_s);
        CustomizeControl<QPlainTextEdit>(dialog, CExtKeywordDialog::KeywordEditId)->setPlainText(u"至急\n重要\n"_s);
        // The set buttons have consecutive ids, so this picks set 3. The words typed just before
        // belong to set 1 and must stay there when the choice moves.
        CustomizeControl<QRadioButton>(dialog, CExtKeywordDialog::FirstSetRadioId + 3)->click();
        dialog->accept();
    });
    CustomizeControl<QPushButton>(&keywords_, CUserKeyWordDlg::ExtKeywordButtonId)->click();
    // Set by OK only; after the cancelled round it was still 0.
    EXPECT_EQ(keywords_.m_extConfirmed, 1);
    EXPECT_EQ(keywords_.m_extSets[1].wordCount, 2);
    EXPECT_EQ(keywords_.m_extSets[1].words[1], u"重要"_s);
    EXPECT_EQ(keywords_.m_extSetIndex, 3);
}

}  // namespace
