// The accounts' items as the user meets them: the tab bar's account pop-up (a right click) makes
// the account chosen current, and with Ctrl or Shift held closes or opens that account's branch of
// the tree; a receive that brings new mail shows the new-mail image on the account's item.
#include "journey.h"

#include "app/child_frame_window.h"
#include "views/tree/folder_tree.h"
#include "views/tree/folder_tree_model.h"

#include <QDir>
#include <QTest>

namespace {

const QString kWorkAccount = u"仕事用"_s;

QByteArray NewMail()
{
    return "From: " + peers::DemoEncodedWord(u"山田 太郎"_s) + " <taro.yamada@example.jp>\r\n"
           "To: demo@example.jp\r\n"
           "Subject: " + peers::DemoEncodedWord(u"新着のお知らせ"_s) + "\r\n"
           "Date: Mon, 14 Dec 2026 09:12:00 +0900\r\n"
           "Message-ID: <news.1@example.jp>\r\n"
           "MIME-Version: 1.0\r\n"
           "Content-Type: text/plain; charset=ISO-2022-JP\r\n"
           "Content-Transfer-Encoding: 7bit\r\n\r\n"
           + peers::DemoIso2022Jp(u"新しいメールです。\r\n"_s);
}

class AccountItems : public Journey {
protected:
    // A second account beside the demo account; the tab bar shown.
    void AddWorkAccount()
    {
        const peers::AccountTableGuard guard;
        const AccountTableSlot second = *TheAccountManager().Slot(1);
        ASSERT_NO_FATAL_FAILURE(LoadDataFolderHere());
        CAccountManeger& accounts = TheAccountManager();
        accounts.ResetAccountSlot(1);
        accounts.Slot(1)->accountName = kWorkAccount;
        ASSERT_TRUE(DataFile.SaveDataFile(DataFolders.dataFile, false));
        ASSERT_TRUE(QDir().mkpath(accounts.GetAccountFolderPath(1)));
        *TheAccountManager().Slot(1) = second;
        WriteProfile(u"Settings"_s, u"DisplayTabBar"_s, u"1"_s);
    }

    // The tab bar's right click, with the keys held, choosing the item of the pop-up. The bar
    // shows no tabs until its own tabs are built, and an empty bar stays hidden: the step opens
    // the pop-up where the bar's right click does, at a point of the main window.
    void ChooseFromAccountMenu(const QString& item, Qt::KeyboardModifiers held)
    {
        CMainFrame* frame = user.Frame();
        user.ChooseInNextMenu(item);
        for (const Qt::Key key : {Qt::Key_Control, Qt::Key_Shift})
            if (held.testFlag(key == Qt::Key_Control ? Qt::ControlModifier : Qt::ShiftModifier))
                QTest::keyPress(frame, key, held);
        frame->OnTabBarContextMenu(frame->mapToGlobal(QPoint(40, 40)));
        for (const Qt::Key key : {Qt::Key_Control, Qt::Key_Shift})
            if (held.testFlag(key == Qt::Key_Control ? Qt::ControlModifier : Qt::ShiftModifier))
                QTest::keyRelease(frame, key);
        ASSERT_TRUE(user.MenuChosen(u"the account pop-up's "_s + item));
    }

    bool AccountExpanded(int account) const
    {
        CFolderTree* tree = user.MailWindow() ? user.MailWindow()->Tree() : nullptr;
        const HTREEITEM item = tree ? tree->GetAccountRootItem(account) : nullptr;
        return item && tree->isExpanded(tree->TreeModel()->IndexOf(item));
    }
};

TEST_F(AccountItems, TheTabBarsAccountMenuSwitchesAccountsAndFoldsTheirBranches)
{
    QString error;
    ASSERT_TRUE(peers::WriteDemoDataFolder(folder, programPath, peers::DemoAccount(), &error)) << error.toStdString();
    ASSERT_NO_FATAL_FAILURE(AddWorkAccount());
    StartProgram();
    ASSERT_EQ(CurrentAccountIndex, 0);

    ASSERT_NO_FATAL_FAILURE(ChooseFromAccountMenu(kWorkAccount, Qt::NoModifier));
    EXPECT_TRUE(user.WaitFor([] { return CurrentAccountIndex == 1; }, u"the work account to become current"_s, 10000));
    EXPECT_TRUE(user.WaitFor([&] { return user.Frame()->windowTitle().contains(kWorkAccount); },
                             u"the title to name the work account"_s, 10000))
        << user.Frame()->windowTitle().toStdString();

    // Shift opens the demo account's branch, Ctrl closes it; the current account stays.
    const QString demo = peers::DemoAccount().accountName;
    for (const bool open : {!AccountExpanded(0), AccountExpanded(0)}) {
        SCOPED_TRACE(open ? "open" : "close");
        ASSERT_NO_FATAL_FAILURE(ChooseFromAccountMenu((open ? u"開く : "_s : u"閉じる : "_s) + demo,
                                                      open ? Qt::ShiftModifier : Qt::ControlModifier));
        EXPECT_TRUE(user.WaitFor([&] { return AccountExpanded(0) == open; }, u"the demo account's branch"_s, 10000));
    }
    EXPECT_EQ(CurrentAccountIndex, 1);
}

TEST_F(AccountItems, AReceiveWithNewMailShowsTheNewMailImageOnTheAccount)
{
    StartMailServers();
    ASSERT_TRUE(servers.servers.dovecot.WriteMailbox(servers.account.user, {NewMail()}));
    WriteMailAccount();
    StartProgram();
    const QString account = servers.account.accountName;
    const CFolderTree* tree = user.MailWindow() ? user.MailWindow()->Tree() : nullptr;
    ASSERT_NE(tree, nullptr);
    const int newMailImage = tree->NewMailAccountImage();
    EXPECT_NE(user.FolderImage(account), newMailImage);

    Receive();
    EXPECT_TRUE(user.WaitFor([&] { return user.FolderImage(account) == newMailImage; },
                             u"the account's item to show the new-mail image"_s, 10000))
        << user.FolderImage(account) << " is not " << newMailImage;
    OpenFolder(u"受信"_s);
    ExpectListed({u"新着のお知らせ"_s});
}

}  // namespace
