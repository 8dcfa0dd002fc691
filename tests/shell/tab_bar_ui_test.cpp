// The tab bar's tabs as Rebuild lays them out (labels, images, the fixed tabs' count), the choice
// of a tab, the refusal while the message list is busy, and the right click that selects first.

#include "shell/tab_bar.h"

#include "foundation/data_folder.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "shell/atab_manager.h"
#include "support/scoped_setting.h"
#include "transport/account_table.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

class TabBarTest : public ::testing::Test {
protected:
    TabBarTest()
    {
        DataFolders.accountFolder = u"/nowhere/data/"_s;
        CAccountManeger& accounts = TheAccountManager();
        const QString names[] = {u"仕事"_s, u"自宅"_s, u"趣味"_s};
        for (int i = 0; i < 3; ++i) {
            accounts.Slot(i)->inUse = 1;
            accounts.Slot(i)->accountName = names[i];
        }
        TheAtabManager().count = 0;
        bar.onTabChosen = [this](int tab) { chosen.push_back(tab); };
        bar.onTabMenu = [this](int tab, QPoint) { menus.push_back(tab); };
        bar.beep = [this] { ++beeps; };
        bar.listBusy = [this] { return busy; };
        bar.resize(600, 30);
        bar.show();
    }

    // The three accounts as registered tabs 1 to 3.
    void RegisterAccounts()
    {
        CAtabManeger& list = TheAtabManager();
        list.count = 3;
        for (int i = 0; i < 3; ++i)
            list.path[size_t(i)] = u"Account%1/"_s.arg(i + 1);
    }

    const ScopedSetting<DataFolderPaths> folders_{DataFolders};
    const ScopedSetting<AccountTableSlot> slots_[3]{ScopedSetting<AccountTableSlot>(*TheAccountManager().Slot(0)),
                                                    ScopedSetting<AccountTableSlot>(*TheAccountManager().Slot(1)),
                                                    ScopedSetting<AccountTableSlot>(*TheAccountManager().Slot(2))};
    const ScopedSetting<int> count_{TheAtabManager().count};
    const ScopedSetting<std::array<QString, kMaxTabEntries>> paths_{TheAtabManager().path};
    const ScopedSetting<int> first_{FirstDocumentTabIndex}, number_{AddDocNumber, 0}, images_{EnableTabBarImage, 1},
        imageNo_{TabBarImageNo, 2}, atab_{EnAtabImage, 0};
    CTabBar bar{u"タブ"_s, nullptr};
    std::vector<int> chosen;
    std::vector<int> menus;
    int beeps = 0;
    bool busy = false;
};

TEST_F(TabBarTest, ImagesOfCompositionTabs)
{
    struct Case {
        bool modified, marked;
        int imagesOn, expected;
    };
    const Case cases[] = {
        {false, false, 1, -1}, {true, false, 1, 2}, {true, false, 0, -1},
        {false, true, 1, 3},   {true, true, 1, 4},  {true, true, 0, 3},
    };
    for (const Case& c : cases) {
        EnableTabBarImage = c.imagesOn;
        EXPECT_EQ(DocumentTabImage(c.modified, c.marked), c.expected) << c.modified << c.marked << c.imagesOn;
    }
}

TEST_F(TabBarTest, RebuildLaysOutTheMailTabTheListAndTheCompositions)
{
    RegisterAccounts();
    AddDocNumber = 1;
    std::vector<CompositionTab> documents;
    for (int i = 1; i <= 12; ++i)
        documents.push_back({u"見積書%1"_s.arg(i), i == 2, false});
    bar.Rebuild(QString(), -1, documents);
    const CTabBarCtrl* tabs = bar.Control();
    ASSERT_EQ(tabs->count(), 1 + 3 + 12);
    EXPECT_EQ(bar.GetTabText(0), u"メーラー"_s);
    EXPECT_EQ(bar.GetTabText(2), u"自宅"_s);
    EXPECT_EQ(bar.FixedTabCount(), 4);
    EXPECT_EQ(FirstDocumentTabIndex, 4);
    EXPECT_EQ(bar.GetTabText(5), u"2. 見積書2"_s);
    EXPECT_EQ(bar.GetTabText(15), u"12. 見積書12"_s);
    EXPECT_FALSE(tabs->tabIcon(5).isNull());  // modified
    EXPECT_TRUE(tabs->tabIcon(4).isNull());
    EXPECT_TRUE(tabs->tabIcon(0).isNull());  // account images off
    EXPECT_TRUE(chosen.empty());             // building acts on nothing

    bar.SetDocumentTabImage(true, 4, false);
    EXPECT_FALSE(tabs->tabIcon(4).isNull());
    bar.SetDocumentTabImage(true, 99, false);  // past the tabs: nothing

    // While a registered tab's folder is shown, tab 0 keeps its label.
    bar.Rebuild(u"仕事"_s, 0, {});
    bar.switching = true;
    bar.Rebuild(u"趣味"_s, 2, {});
    EXPECT_EQ(bar.GetTabText(0), u"仕事"_s);
    bar.switching = false;
    bar.Rebuild(u"趣味"_s, 2, {});
    EXPECT_EQ(bar.GetTabText(0), u"趣味"_s);
    EXPECT_EQ(bar.MailTabAccount(), 2);

    // A list entry whose account is gone is dropped before the tabs are made.
    TheAccountManager().Slot(1)->inUse = 0;
    bar.Rebuild(u"趣味"_s, 2, {});
    EXPECT_EQ(bar.Control()->count(), 3);
    EXPECT_EQ(bar.GetTabText(2), u"趣味"_s);
}

TEST_F(TabBarTest, ClickingChoosesButNotWhileTheListIsBusy)
{
    RegisterAccounts();
    const std::vector<CompositionTab> documents{{u"見積書の件"_s}, {u"議事録"_s}};
    bar.Rebuild(u"仕事"_s, 0, documents);
    bar.resize(bar.Control()->sizeHint().width() + 20, 30);
    QCoreApplication::processEvents();
    CTabBarCtrl* tabs = bar.Control();

    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(5).center());
    EXPECT_EQ(chosen, std::vector<int>{5});
    EXPECT_EQ(bar.GetCurrentTab(), 5);

    busy = true;
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(bar.GetCurrentTab(), 5);
    EXPECT_EQ(beeps, 1);
    QTest::mouseClick(tabs, Qt::RightButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(beeps, 2);
    busy = false;

    // A right click on another tab chooses it first, then its menu opens.
    QTest::mouseClick(tabs, Qt::RightButton, {}, tabs->tabRect(4).center());
    EXPECT_EQ(chosen, (std::vector<int>{5, 4}));
    EXPECT_TRUE(menus.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(menus, std::vector<int>{4});
    EXPECT_EQ(tabs->rightClickedTab, 4);

    // Selecting from code acts on nothing; a fixed tab becomes the selected fixed tab.
    bar.SelectTab(2);
    EXPECT_EQ(chosen.size(), 2u);
    EXPECT_EQ(bar.SelectedFixedTab(), 2);
    bar.ActivateCurrentTab();
    EXPECT_EQ(chosen.back(), 2);
}

}  // namespace
