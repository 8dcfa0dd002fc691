#include "shell/new_mail_popup_window.h"
#include "shell/result_dialog.h"

#include "foundation/mailer_settings.h"
#include "platform/modal.h"
#include "support/scoped_setting.h"
#include "transport/account_table.h"
#include "support/scoped_install.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <array>

using namespace Qt::StringLiterals;

namespace {

QTreeWidget* List(QWidget* window, int id)
{
    return window->findChild<QTreeWidget*>(QString::number(id));
}

QStringList RowTexts(QTreeWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << item->text(c);
        rows << cells.join('|');
    }
    return rows;
}

class NamedAccounts : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 4; ++i) {
            TheAccountManager().Slot(i)->inUse = 1;
            TheAccountManager().Slot(i)->accountName = u"アカウント%1"_s.arg(i + 1);
        }
    }
    void TearDown() override
    {
        for (int i = 0; i < 4; ++i) {
            TheAccountManager().Slot(i)->inUse = 0;
            TheAccountManager().Slot(i)->accountName.clear();
        }
    }
};

using ResultDialogTest = NamedAccounts;

TEST_F(ResultDialogTest, ListsOnlyTheAccountsWithNewMailInTheirOrder)
{
    const int counts[] = {0, 3, 0, 12};
    const int accounts[] = {0, 1, 2, 3};
    CResultDialog dialog(counts, accounts, 4);
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.windowTitle(), u"Korvi"_s);
    EXPECT_EQ(RowTexts(List(&dialog, CResultDialog::ListId)), (QStringList{u"アカウント2|3"_s, u"アカウント4|12"_s}));

    CResultDialog empty(counts, accounts, 0);
    empty.OnInitDialog();
    EXPECT_EQ(List(&empty, CResultDialog::ListId)->topLevelItemCount(), 0);
}

using NewMailPopupWindowTest = NamedAccounts;

NewMailPopupContent TwoAccountsThreeRows()
{
    NewMailPopupContent content;
    content.news[1] = 2;
    content.totals[1] = 2;
    content.totals[3] = 5;
    content.replacementCount = 2;
    content.rows = {
        {u"花子"_s, u"会議"_s, u"/d/in.ctx"_s, 4, QString()}, {}, {u"次郎"_s, u"報告"_s, u"/d/in.ctx"_s, 1, QString()}};
    return content;
}

TEST_F(NewMailPopupWindowTest, ShowsTheCountsAndTheMessagesWithTheSeparator)
{
    CNMPopupWnd popup(TwoAccountsThreeRows());
    EXPECT_TRUE(popup.windowTitle().startsWith(u"新着通知 - "_s));
    EXPECT_TRUE(popup.windowTitle().endsWith(u" - (3)"_s));
    EXPECT_TRUE(popup.windowFlags() & Qt::WindowStaysOnTopHint);
    // A zero count shows as empty text.
    EXPECT_EQ(RowTexts(List(&popup, CNMPopupWnd::AccountListId)),
              (QStringList{u"アカウント2|2|2"_s, u"アカウント4||5"_s}));
    EXPECT_EQ(RowTexts(List(&popup, CNMPopupWnd::MessageListId)),
              (QStringList{u"会議|花子"_s, u"|"_s, u"報告|次郎"_s}));

    NewMailPopupContent countsOnly;
    countsOnly.news[0] = countsOnly.totals[0] = 1;
    CNMPopupWnd bare(countsOnly);
    EXPECT_FALSE(bare.windowTitle().contains('('));
    EXPECT_EQ(List(&bare, CNMPopupWnd::MessageListId), nullptr);
}

TEST_F(NewMailPopupWindowTest, ColumnsTakeTheirWidthsFromTheSettings)
{
    const ScopedSetting<int> account(AccountNameWidthPix, 150), news(NMPCountWidthPix, 41), total(NMPTotalWidthPix, 52),
        subject(NMPSubjectWidthPix, 133), sender(NMPFromWidthPix, 77);
    CNMPopupWnd popup(TwoAccountsThreeRows());
    QTreeWidget* accounts = List(&popup, CNMPopupWnd::AccountListId);
    QTreeWidget* messages = List(&popup, CNMPopupWnd::MessageListId);
    EXPECT_EQ((std::array{accounts->columnWidth(0), accounts->columnWidth(1), accounts->columnWidth(2)}),
              (std::array{150, 41, 52}));
    EXPECT_EQ((std::array{messages->columnWidth(0), messages->columnWidth(1)}), (std::array{133, 77}));
}

TEST_F(NewMailPopupWindowTest, ClosingRuleActsWhenItsTimeHasCome)
{
    struct Case {
        int type;
        bool closed, minimised;
    };
    const Case cases[] = {{1, false, true}, {2, true, false}};
    for (const Case& c : cases) {
        NewMailPopupContent content = TwoAccountsThreeRows();
        content.closingType = c.type;
        content.closingSeconds = 0;
        auto* popup = new CNMPopupWnd(content);
        QPointer<CNMPopupWnd> alive(popup);
        popup->show();
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(alive.isNull(), c.closed) << c.type;
        if (alive) {
            EXPECT_EQ(alive->isMinimized(), c.minimised) << c.type;
            delete alive.data();
        }
    }
}

TEST_F(NewMailPopupWindowTest, InstalledHostKeepsOnePopupUntilItIsClosed)
{
    const ScopedInstall<NewMailWindows> noWindows(SetNewMailWindows, nullptr);
    InstallNewMailWindows();
    NewMailWindows* windows = InstalledNewMailWindows();
    ASSERT_NE(windows, nullptr);
    EXPECT_FALSE(windows->PopupOpen());
    ASSERT_TRUE(windows->CreatePopup(TwoAccountsThreeRows(), -5000, -5000, 230, 160, true));
    EXPECT_TRUE(windows->PopupOpen());
    EXPECT_EQ(windows->PopupContent().totals[3], 5);
    EXPECT_EQ(windows->PopupContent().rows.size(), 3u);

    // A place off the screen is brought back to the corner.
    CNMPopupWnd* popup = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* found = dynamic_cast<CNMPopupWnd*>(top))
            popup = found;
    }
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->pos(), QPoint(0, 0));

    // The close button ends it at once for the frame, even before the window is gone.
    popup->findChild<QPushButton*>(QString::number(CNMPopupWnd::CloseCommand))->click();
    EXPECT_FALSE(windows->PopupOpen());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_TRUE(windows->CreatePopup(TwoAccountsThreeRows(), 10, 10, 230, 160, false));
    windows->DestroyPopup();
    EXPECT_FALSE(windows->PopupOpen());
}

}  // namespace
