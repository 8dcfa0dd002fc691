// A user picks a message from a business partner, Ctrl+right-clicks the partner's folder in the
// tree, finds the sender listed in the simple-sorting window and confirms it; the address is
// stored in smdist.lst, and sorting the inbox now moves the partner's mail into that folder. At a
// POP3 receive, the partner's next mail goes straight into that folder.
#include "journey.h"

#include "app/menu_bar.h"
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "rules/sorting/sm_dist_manager.h"
#include "views/tree/folder_tree.h"
#include "views/tree/folder_tree_model.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QTableWidget>
#include <QTest>

namespace {

// Ctrl with the right button on the folder, the simple-sorting window answered with OK: the
// addresses it listed.
QStringList ListSelectedSenderFor(UserDriver& user, const QString& folder)
{
    CFolderTree* tree = TheFolderTree();
    if (!tree)
        return {u"(no folder tree)"_s};
    HTREEITEM item = tree->GetItemOfPath(folder);
    if (!item)
        return {u"(no tree item of the folder)"_s};
    const QRect rect = tree->visualRect(tree->TreeModel()->IndexOf(item));
    QStringList listed;
    user.AnswerNextModal(u"OK"_s, [&listed](QWidget* dialog) {
        auto* table = dialog->findChild<QTableWidget*>(u"1524"_s);
        for (int row = 0; table && row < table->rowCount(); ++row)
            listed << table->item(row, 0)->text();
    });
    QCoreApplication::postEvent(
        tree->viewport(), new QContextMenuEvent(QContextMenuEvent::Mouse, rect.center(),
                                                tree->viewport()->mapToGlobal(rect.center()), Qt::ControlModifier));
    if (!user.ModalAnswered(u"the simple-sorting window"_s))
        return {u"(the simple-sorting window was not answered)"_s};
    return listed;
}

class SimpleSorting : public Journey {
protected:
    bool NeedsServers() const override { return false; }
};

class SimpleSortingAtReceive : public Journey {};

TEST_F(SimpleSorting, CtrlRightClickListsTheSenderAndSortingMovesItsMail)
{
    QString partner;
    WriteDemoAccountWithInbox([&](const QString& inbox) {
        StoreTextMail(inbox, u"見積もりの件"_s, 9, u"お見積もりをお送りします。\n"_s, "quote.");
        MakeFolderOfAccount(u"取引先"_s, &partner);
    });
    StartProgram();
    OpenFolder(u"受信"_s);
    SelectRow(u"見積もりの件"_s);

    EXPECT_EQ(ListSelectedSenderFor(user, partner), QStringList{u"yamada@example.jp"_s});
    ASSERT_EQ(GlobalSmDistManager().Rules().size(), 1u);
    EXPECT_TRUE(QFile::exists(DataFolders.templateFolder + u"smdist.lst"_s));

    // Sorting the inbox now, moves only, with the simple-sorting list.
    user.AnswerNextModal(u"OK"_s, [](QWidget* dialog) {
        QApplication::setActiveWindow(dialog);
        QTest::keyClick(dialog, Qt::Key_R, Qt::AltModifier);
        QTest::qWait(300);
    });
    ASSERT_TRUE(user.RunCommand(MenuBar::ID_SORT_BY_RULES));
    ASSERT_TRUE(user.ModalAnswered(u"the sorting dialog"_s));
    ASSERT_TRUE(user.WaitFor([&] { return !user.ListSubjects().contains(u"見積もりの件"_s); },
                             u"the partner's mail to leave the inbox"_s));
    OpenFolder(u"取引先"_s);
    ExpectListed({u"見積もりの件"_s});
}

// The demo mailbox's first message comes from 山田 (taro.yamada@example.jp): once the sender is
// listed for 取引先, the next mail of that address goes there at the receive, not into 受信.
TEST_F(SimpleSortingAtReceive, TheListedSendersNextMailLandsInItsFolder)
{
    StartMailServers();
    WriteMailAccount();
    QString partner;
    {
        const peers::AccountTableGuard guard;
        ASSERT_NO_FATAL_FAILURE(LoadDataFolderHere());
        ASSERT_NO_FATAL_FAILURE(MakeFolderOfAccount(u"取引先"_s, &partner));
    }
    StartProgram();
    Receive();
    OpenFolder(u"受信"_s);
    SelectRow(u"来週の打ち合わせについて"_s);
    EXPECT_EQ(ListSelectedSenderFor(user, partner), QStringList{u"taro.yamada@example.jp"_s});

    const QByteArray next = "From: " + peers::DemoEncodedWord(u"山田 太郎"_s)
                            + " <taro.yamada@example.jp>\r\nTo: demo@example.test\r\nSubject: "
                            + peers::DemoEncodedWord(u"議事録の送付"_s)
                            + "\r\nDate: Thu, 17 Dec 2026 15:00:00 +0900\r\nMessage-ID: <demo.next@example.jp>\r\n"
                              "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=ISO-2022-JP\r\n\r\n"
                            + peers::DemoIso2022Jp(u"議事録をお送りします。\r\n"_s);
    ASSERT_NE(servers.servers.dovecot.AppendMessage(servers.account.user, u"INBOX"_s, next), 0u);
    Receive();
    OpenFolder(u"取引先"_s);
    ExpectListed({u"議事録の送付"_s});
    OpenFolder(u"受信"_s);
    EXPECT_FALSE(user.ListSubjects().contains(u"議事録の送付"_s)) << user.ListSubjects().join(u'\n').toStdString();
}

}  // namespace
