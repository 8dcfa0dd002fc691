// The composer's usual-items pane rendered offscreen with a book of nested Japanese and English
// groups, its menu opened with the menu key, and its options dialog.

#include "addressbook/address_book.h"
#include "addressbook/adr_maneger.h"
#include "editor/document/tesmo_doc.h"
#include "editor/template/template_store.h"
#include "editor/view/tesmo_tree_window.h"
#include "editor/view/usual_item_property_dialog.h"
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "platform/modal.h"
#include "support/screenshot_support.h"
#include "support/scoped_setting.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Builds the pane's surroundings anew for each test: an address book written to a temporary
// directory, template titles in the global store, the list of open groups, and last the
// composition document that the trees are built on. A failed assertion in SetUp skips the test
// body, but TearDown still runs.
class UsualItemsScreenshots : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        DataFolders.addressFolder = root_.path() + u"/Address/"_s;
        ASSERT_TRUE(QDir().mkpath(DataFolders.addressFolder));
        auto book = std::make_unique<AddressBookRecord>();
        book->name = QString::fromUtf16(kDefaultBookName);
        // Each entry is display text, address and memo. A lone tab as address marks a group; a
        // group inside another names its parent after its own name, and a person's group follows
        // two tabs. So 佐藤 花子 sits in 営業部, which sits in 取引先.
        const std::vector<std::array<QString, 3>> entries{
            {u"取引先"_s, u"\t"_s, {}},
            {u"営業部 取引先"_s, u"\t"_s, u"$#2$#"_s},
            {u"開発部 取引先"_s, u"\t"_s, u"$#5$#"_s},
            {u"Friends"_s, u"\t"_s, u"$#3$#"_s},
            {u"山田 太郎\t\t営業部"_s, u"taro@example.jp"_s, u"$#1$#"_s},
            {u"佐藤 花子\t\t営業部"_s, u"hanako@example.jp"_s, {}},
            {u"鈴木 一郎\t\t開発部"_s, u"ichiro@example.jp"_s, u"$#4$#"_s},
            {u"Alice Smith\t\tFriends"_s, u"alice@example.com"_s, u"$#6$#"_s},
            {u"株式会社サンプル 受付"_s, u"info@sample.co.jp"_s, {}},
            {u"Bob Jones"_s, u"bob@example.com"_s, u"$#7$#"_s},
        };
        book->count = int(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            book->display[i] = entries[i][0];
            book->address[i] = entries[i][1];
            book->memo[i] = entries[i][2];
        }
        // The write is given no directory, so the address folder has to be set and created before
        // it.
        ASSERT_TRUE(CAdrManeger::WriteAddressBookFile(*book));
        CTemplateManeger& store = TheTemplateManager();
        store.subjects.count = 2;
        store.subjects.titles[0] = u"定例会議のご案内"_s;
        store.subjects.titles[1] = u"Weekly report"_s;
        store.bodies.count = 2;
        store.bodies.titles[0] = u"ご挨拶"_s;
        store.bodies.titles[1] = u"Thanks"_s;
        // The open groups are one string of names separated by spaces. Friends is not among them.
        UsualExpandedGroups() = {u"取引先 営業部 開発部"_s, {}, {}};
        doc_ = CTesmoDoc::Create(DocumentTemplate::Composition);
        ASSERT_TRUE(doc_);
    }
    void TearDown() override
    {
        // These globals outlive the fixture and no ScopedSetting guards them, so they are emptied
        // here for the next test.
        UsualExpandedGroups() = {};
        TheTemplateManager().subjects = {};
        TheTemplateManager().bodies = {};
    }

    // Members are destroyed in reverse order: the document goes first, while the directory and
    // settings still stand, and the folder paths are restored last.
    const ScopedSetting<DataFolderPaths> folders_{DataFolders};
    const ScopedSetting<int> expandUsual_{ExpandFusedAdr, 1};
    const ScopedSetting<int> expandSubject_{ExpandSubject, 1};
    const ScopedSetting<int> expandBody_{ExpandBody, 1};
    QTemporaryDir root_;
    std::unique_ptr<CTesmoDoc> doc_;
};

TEST_F(UsualItemsScreenshots, PaneWithNestedGroups)
{
    CTesmoTree tree(*doc_);
    tree.resize(260, 460);
    tree.show();
    tree.setFocus();
    // The user walks down to 佐藤 花子 with the keyboard.
    QTest::keyClick(&tree, Qt::Key_Home);
    // 佐藤 花子 is two groups deep, so four steps reach her only if both groups are open.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(&tree, Qt::Key_Down);
    Pump();
    EXPECT_EQ(tree.currentIndex().data().toString(), u"佐藤 花子"_s);
    Shoot(&tree, u"usual_items_pane"_s);
}

TEST_F(UsualItemsScreenshots, MenuByTheMenuKey)
{
    CTesmoTree tree(*doc_);
    tree.resize(260, 460);
    tree.show();
    tree.setFocus();
    QTest::keyClick(&tree, Qt::Key_Menu);
    Pump();
    // The key press returns while the menu is still up, so it can be checked and shot here; it is
    // closed before the tree goes away.
    QMenu* menu = tree.UsualItemMenu();
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->objectName(), u"219"_s);
    Shoot(menu, u"usual_items_menu_219"_s);
    menu->close();
}

TEST_F(UsualItemsScreenshots, PropertyDialog)
{
    CUsualItemPropertyDialog dialog;
    dialog.m_byDoubleClick = true;
    dialog.m_cutName = true;
    dialog.m_rootLabel = u"常用アドレス"_s;
    dialog.m_bookNames = {u"常用アドレス"_s, u"取引先一覧"_s, u"Friends"_s};
    dialog.m_list1 = u"取引先一覧"_s;
    // DoModal blocks, so the shot is queued beforehand and runs in the dialog's own event loop.
    // The reject ends that loop and gives the IDCANCEL expected below.
    QTimer::singleShot(0, &dialog, [&dialog] {
        Shoot(&dialog, u"usual_item_property_dialog_220"_s);
        dialog.reject();
    });
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
}

}  // namespace
