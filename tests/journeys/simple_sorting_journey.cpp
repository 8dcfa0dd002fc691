// A user picks a message from a business partner, Ctrl+right-clicks the partner's folder in the
// tree, finds the sender listed in the simple-sorting window and confirms it; the address is
// stored in smdist.lst, and sorting the inbox now moves the partner's mail into that folder.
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

class SimpleSorting : public Journey {
protected:
    bool NeedsServers() const override { return false; }
};

TEST_F(SimpleSorting, CtrlRightClickListsTheSenderAndSortingMovesItsMail)
{
    QString partner;
    WriteDemoAccountWithInbox([&](const QString& inbox) {
        StoreTextMail(inbox, u"見積もりの件"_s, 9, u"お見積もりをお送りします。\n"_s, "quote.");
        const QString account = TheAccountManager().GetAccountFolderPath(0);
        partner = account + u"取引先.ctx"_s;
        QFile folder(partner);
        ASSERT_TRUE(folder.open(QIODevice::WriteOnly));
        folder.close();
        ASSERT_TRUE(QDir().mkpath(account + u"取引先"_s));
    });
    StartProgram();
    OpenFolder(u"受信"_s);
    SelectRow(u"見積もりの件"_s);

    CFolderTree* tree = TheFolderTree();
    ASSERT_NE(tree, nullptr);
    HTREEITEM item = tree->GetItemOfPath(partner);
    ASSERT_NE(item, nullptr);
    const QRect rect = tree->visualRect(tree->TreeModel()->IndexOf(item));
    ASSERT_TRUE(rect.isValid());

    QStringList listed;
    user.AnswerNextModal(u"OK"_s, [&listed](QWidget* dialog) {
        auto* table = dialog->findChild<QTableWidget*>(u"1524"_s);
        for (int row = 0; table && row < table->rowCount(); ++row)
            listed << table->item(row, 0)->text();
    });
    QCoreApplication::postEvent(
        tree->viewport(), new QContextMenuEvent(QContextMenuEvent::Mouse, rect.center(),
                                                tree->viewport()->mapToGlobal(rect.center()), Qt::ControlModifier));
    ASSERT_TRUE(user.ModalAnswered(u"the simple-sorting window"_s));
    EXPECT_EQ(listed, QStringList{u"yamada@example.jp"_s});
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

}  // namespace
