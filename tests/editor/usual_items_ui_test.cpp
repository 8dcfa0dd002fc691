// The composer's usual-items pane: the books' groups as a tree (depth and subgroup limits, order,
// members only where they belong), what activating an item sends to the message, expanded groups
// coming back in the next pane, a damaged book, and the options dialog.

#include "editor/view/tesmo_tree_window.h"

#include "addressbook/address_book.h"
#include "addressbook/adr_maneger.h"
#include "editor/template/template_store.h"
#include "editor/view/usual_item_property_dialog.h"
#include "foundation/address_text.h"
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "foundation/string_lists.h"
#include "platform/modal.h"

#include "document_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Records the texts the pane sends to the document's views.
class TextHintView : public DocumentView {
public:
    DocumentViewKind ViewKind() const override { return DocumentViewKind::TesmoView; }
    void OnUpdate(CTesmoDoc&, int hint, quintptr arg) override
    {
        // The type behind the argument depends on the hint: these two carry a zero-terminated
        // UTF-16 text, the range below a pointer to a QString. Both are copied into the list,
        // since the pointers belong to the sender; other hints are ignored.
        if (hint == UpdateHintInsertBeforeSignature || hint == UpdateHintInsertAtCaret)
            hints.emplace_back(hint, QString::fromUtf16(reinterpret_cast<const char16_t*>(arg)));
        else if (hint >= UpdateHintCompositionFirst && hint <= UpdateHintAppendBcc)
            hints.emplace_back(hint, *reinterpret_cast<const QString*>(arg));
    }
    // Kept in order of arrival and carried over from one Open to the next, because the view
    // outlives the documents it is attached to.
    std::vector<std::pair<int, QString>> hints;
};

// One entry as the book stores it. A lone tab as the address marks a group, whose display text is
// its name and, after a blank, the name of the group around it. A member carries its group's name
// after two tabs.
struct Entry {
    QString display;
    QString address;
    QString memo;
};

// Gives each test its own folders, settings and templates, since the pane reads all of these from
// globals. A test writes its books and settings first and then calls Open, which builds the
// document and the pane from them.
class UsualItemsTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        ASSERT_TRUE(root_.isValid());
        // Books and templates are read and written below these two folders, so they are moved into
        // the temporary one before anything is written.
        DataFolders.addressFolder = root_.path() + u"/Address/"_s;
        DataFolders.templateFolder = root_.path() + u"/Template/"_s;
        ASSERT_TRUE(QDir().mkpath(DataFolders.addressFolder));
        ASSERT_TRUE(QDir().mkpath(DataFolders.templateFolder));
        // The list of expanded groups outlives a pane, so one test's groups would come back open
        // in the next without this.
        UsualExpandedGroups() = {};
    }
    void TearDown() override
    {
        // The pane refers to the document and goes first; then the view is taken off the document.
        // The document is still null when a test stopped before Open.
        tree_.reset();
        if (doc_)
            doc_->RemoveView(&view_);
        UsualExpandedGroups() = {};
        TheTemplateManager().subjects = {};
        TheTemplateManager().bodies = {};
        DocumentTest::TearDown();
    }

    // Entries keep their place in the book, and that place is the index that item data refers to.
    // They are stored by index without a size check; the largest book here has 68.
    static void WriteBook(const QString& name, const std::vector<Entry>& entries)
    {
        auto book = std::make_unique<AddressBookRecord>();
        book->name = name;
        book->count = int(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            book->display[i] = entries[i].display;
            book->address[i] = entries[i].address;
            book->memo[i] = entries[i].memo;
        }
        // A failure here ends this helper but not the test that called it.
        ASSERT_TRUE(CAdrManeger::WriteAddressBookFile(*book));
    }
    // The usual book: two nested groups, members in each and at the top, names that need quotes.
    static void WriteUsualBook()
    {
        // The order matters: entry 1 is the outer group and entry 2 the group inside it, and the
        // tests address them by these indexes. The member of the inner group comes before both
        // groups, so nesting cannot depend on a group being read first.
        WriteBook(QString::fromUtf16(kDefaultBookName), {
                                                            {u"山田 太郎\t\t営業部"_s, u"taro@example.jp"_s, {}},
                                                            {u"取引先"_s, u"\t"_s, {}},
                                                            {u"営業部 取引先"_s, u"\t"_s, u"$#2$#"_s},
                                                            {u"鈴木, 一郎"_s, u"ichiro@example.jp"_s, {}},
                                                            {u"\"Boss\" <Chief>"_s, u"boss@example.com"_s, {}},
                                                            {u"alice\t\t取引先"_s, u"alice@example.com"_s, u"$#3$#"_s},
                                                            {QString(), u"noname@example.jp"_s, {}},
                                                            {u"Bob"_s, u"bob@example.com"_s, {}},
                                                        });
    }

    CTesmoTree& Open(std::uint32_t plainFileSource = 0)
    {
        // The old pane goes before the document it refers to, and the view leaves the old document
        // before that one is replaced.
        tree_.reset();
        if (doc_)
            doc_->RemoveView(&view_);
        // Set before the document is created, so that the new one sees it; 0 gives an ordinary
        // message and 1 a plain file.
        neighbours_.request.plainFileSource = plainFileSource;
        doc_ = CTesmoDoc::Create(DocumentTemplate::Composition);
        EXPECT_TRUE(doc_);
        doc_->AddView(&view_);
        tree_ = std::make_unique<CTesmoTree>(*doc_);
        // A fixed size gives the items a place, which the click test needs to find its points.
        tree_->resize(300, 500);
        return *tree_;
    }
    // The labels of the children of the item with data, in display order.
    QStringList Children(int data) const
    {
        // The "none" value stands for the top level. DataOf returns the same value for a label it
        // cannot find, so passing such a result here lists the roots.
        const QModelIndex parent = data == UsualItemNone ? QModelIndex() : tree_->FindItem(data);
        QStringList labels;
        for (int r = 0; r < tree_->Model()->rowCount(parent); ++r)
            labels << tree_->Model()->index(r, 0, parent).data().toString();
        return labels;
    }
    int DataOf(const QString& label) const
    {
        // Searches from the first root through all levels and stops at the first exact match, so a
        // label that occurs twice yields the earlier item.
        const QModelIndexList found = tree_->Model()->match(tree_->Model()->index(0, 0), Qt::DisplayRole, label, 1,
                                                            Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? UsualItemNone : tree_->ItemData(found.first());
    }

    // The values the tests start from: activation by double click, names kept in addresses, top
    // entries shown, the address root open and the template roots closed, no further books. Tests
    // assign to the globals directly afterwards.
    const ScopedSetting<DataFolderPaths> folders_{DataFolders};
    const ScopedSetting<int> byDoubleClick_{UsualItemByDblClick, 1};
    const ScopedSetting<int> cutName_{CutAddressNamePart2, 0};
    const ScopedSetting<int> excludeRoot_{ExcludeRootAdr, 0};
    const ScopedSetting<int> expandUsual_{ExpandFusedAdr, 1};
    const ScopedSetting<int> expandSubject_{ExpandSubject, 0};
    const ScopedSetting<int> expandBody_{ExpandBody, 0};
    const ScopedSetting<int> bodyAtCaret_{InsertBodyToCaretPos, 0};
    const ScopedSetting<int> dblclkExpands_{ExpandGroupByDblclk, 0};
    const ScopedSetting<QString> usualLabel_{FusedAdrName, QString()};
    const ScopedSetting<QString> list1_{MoreAdr1, QString()};
    const ScopedSetting<QString> list2_{MoreAdr2, QString()};
    // Declared before the document and the pane, so it is destroyed after them and the folder is
    // still there while they close.
    QTemporaryDir root_;
    FakeNeighbours neighbours_;
    // Declared before the document so that it outlives it.
    TextHintView view_;
    std::unique_ptr<CTesmoDoc> doc_;
    std::unique_ptr<CTesmoTree> tree_;
};

// Each kind has a block of 4,096 values. The first is the root, index -1, and entry n follows at n
// + 1: the third subject is 8192 + 2 + 1 = 8195. Values below 4096 or from 24576 up lie outside
// the five blocks and have no kind.
TEST(UsualItemDataTest, DataEncodesKindAndIndex)
{
    EXPECT_EQ(UsualItemData(UsualKindAddresses, -1), 4096);
    EXPECT_EQ(UsualItemData(UsualKindAddresses, 0), 4097);
    EXPECT_EQ(UsualItemData(UsualKindSubjects, 2), 8195);
    EXPECT_EQ(UsualItemData(UsualKindList2, -1), 20480);
    EXPECT_EQ(UsualItemKind(12289), UsualKindBodies);
    EXPECT_EQ(UsualItemIndex(12289), 0);
    EXPECT_EQ(UsualItemIndex(16384), -1);
    for (const int outside : {-1, 0, 4095, 24576, 99999})
        EXPECT_EQ(UsualItemKind(outside), -1) << outside;
}

TEST_F(UsualItemsTest, GroupsNestAsInTheBookAndComeBeforeEntries)
{
    WriteUsualBook();
    TheTemplateManager().subjects.count = 2;
    // The titles are put in against their sorted order, so the check below shows that the pane
    // sorts them.
    TheTemplateManager().subjects.titles[0] = u"定例会議"_s;
    TheTemplateManager().subjects.titles[1] = u"お見積り"_s;
    Open();
    // The two further books are not named yet, so they have no root, while the body root is there
    // even without any bodies.
    EXPECT_EQ(Children(UsualItemNone), (QStringList{u"常用アドレス"_s, u"定型件名"_s, u"定型本文"_s}));
    // Groups first; entries of no group by name, case left aside; the nameless one by its address.
    EXPECT_EQ(Children(4096),
              (QStringList{u"取引先"_s, u"\"Boss\" <Chief>"_s, u"Bob"_s, u"noname@example.jp"_s, u"鈴木, 一郎"_s}));
    // Entry 1 is the outer group, with data 4098. Its subgroup comes before its member, and the
    // member's label has lost the tabs and the group name.
    EXPECT_EQ(Children(UsualItemData(UsualKindAddresses, 1)), (QStringList{u"営業部"_s, u"alice"_s}));
    EXPECT_EQ(Children(UsualItemData(UsualKindAddresses, 2)), QStringList{u"山田 太郎"_s});
    EXPECT_EQ(Children(8192), (QStringList{u"お見積り"_s, u"定例会議"_s}));
    EXPECT_TRUE(tree_->isExpanded(tree_->FindItem(4096)));
    EXPECT_FALSE(tree_->isExpanded(tree_->FindItem(8192)));

    // Only groups at the top of an address root.
    ExcludeRootAdr = 1;
    // The content of the tree is settled when the pane is built, so a changed setting needs a new
    // one.
    Open();
    // The entries that belong to no group are gone from the top.
    EXPECT_EQ(Children(4096), QStringList{u"取引先"_s});
    // Another label, and a second book as its own root when it exists.
    ExcludeRootAdr = 0;
    FusedAdrName = u"いつもの宛先"_s;
    WriteBook(u"友人"_s, {{u"花子"_s, u"hanako@example.jp"_s, {}}});
    MoreAdr1 = u"友人"_s;
    // No book has this name, and it must not produce an empty root.
    MoreAdr2 = u"無い帳"_s;
    Open();
    EXPECT_EQ(Children(UsualItemNone), (QStringList{u"いつもの宛先"_s, u"友人"_s, u"定型件名"_s, u"定型本文"_s}));
    // The first further book has its own block of data: its root is 16384 and its first entry
    // 16385.
    EXPECT_EQ(DataOf(u"花子"_s), UsualItemData(UsualKindList1, 0));
}

TEST_F(UsualItemsTest, DeepAndWideGroupsAreCutAtTheLimits)
{
    std::vector<Entry> entries;
    // Groups g1 .. g36, each inside the one before; and 31 subgroups of "wide".
    for (int level = 1; level <= 36; ++level)
        entries.push_back({level == 1 ? u"g1"_s : u"g%1 g%2"_s.arg(level).arg(level - 1), u"\t"_s, {}});
    entries.push_back({u"wide"_s, u"\t"_s, {}});
    // The numbers run from 00 to 30 and are padded to two digits, so the order by name is also the
    // order by number.
    for (int i = 0; i < 31; ++i)
        entries.push_back({u"w%1 wide"_s.arg(i, 2, 10, QChar(u'0')), u"\t"_s, {}});
    WriteBook(QString::fromUtf16(kDefaultBookName), entries);
    Open();
    // 35 nested levels are shown and the 36th is left out, though its entry is in the book.
    EXPECT_NE(DataOf(u"g35"_s), UsualItemNone);
    EXPECT_EQ(DataOf(u"g36"_s), UsualItemNone);
    const QStringList wide = Children(DataOf(u"wide"_s));
    // Of the 31 subgroups the last by name, w30, is the one that is cut.
    EXPECT_EQ(wide.size(), UsualSubgroupLimit);
    EXPECT_EQ(wide.first(), u"w00"_s);
    EXPECT_EQ(wide.last(), u"w29"_s);
}

TEST_F(UsualItemsTest, ActivatingAnAddressSendsItToTheFieldTheModifiersChoose)
{
    WriteUsualBook();
    Open();
    struct Case {
        QString label;
        Qt::KeyboardModifiers modifiers;
        int hint;
        QString text;
    };
    // No modifier means To, Control means Cc, and Control with Shift means Bcc. Quotes inside a
    // name are removed before the name is quoted as a whole, since they would end the quoted part
    // early. An entry without a name sends its bare address, and a group sends its own name and
    // not its members.
    const Case cases[] = {
        // The field splits its entries at blanks and commas outside quotes: a name holding one
        // goes in quotes, and the address follows without a blank.
        {u"山田 太郎"_s, Qt::NoModifier, UpdateHintAppendTo, u"\"山田 太郎\"<taro@example.jp>"_s},
        {u"山田 太郎"_s, Qt::ControlModifier, UpdateHintAppendCc, u"\"山田 太郎\"<taro@example.jp>"_s},
        {u"山田 太郎"_s, Qt::ControlModifier | Qt::ShiftModifier, UpdateHintAppendBcc,
         u"\"山田 太郎\"<taro@example.jp>"_s},
        {u"鈴木, 一郎"_s, Qt::NoModifier, UpdateHintAppendTo, u"\"鈴木, 一郎\"<ichiro@example.jp>"_s},
        {u"\"Boss\" <Chief>"_s, Qt::NoModifier, UpdateHintAppendTo, u"\"Boss <Chief>\"<boss@example.com>"_s},
        {u"alice"_s, Qt::NoModifier, UpdateHintAppendTo, u"alice<alice@example.com>"_s},
        {u"noname@example.jp"_s, Qt::NoModifier, UpdateHintAppendTo, u"noname@example.jp"_s},
        {u"営業部"_s, Qt::ControlModifier, UpdateHintAppendCc, u"営業部"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        view_.hints.clear();
        // Called directly, so the double-click setting plays no part here.
        tree_->ActivateItem(tree_->FindItem(DataOf(c.label)), c.modifiers);
        ASSERT_EQ(view_.hints.size(), 1u);
        EXPECT_EQ(view_.hints[0].first, c.hint);
        EXPECT_EQ(view_.hints[0].second, c.text);
        // The field reads it back as one entry.
        QStringList entries;
        EXPECT_EQ(SplitQuotedList(c.text, entries, 10, false, true), 1) << entries.join(u'|').toStdString();
        // A group's name holds no address to take out.
        if (c.label != u"営業部"_s) {
            EXPECT_TRUE(ExtractMailAddress(entries.value(0)).endsWith(u"@example.jp"_s)
                        || ExtractMailAddress(entries.value(0)).endsWith(u"@example.com"_s));
        }
    }
    // Without the name part; a root sends nothing.
    CutAddressNamePart2 = 1;
    view_.hints.clear();
    // The same pane is still open, so the name setting is read when an item is activated. The root
    // below adds nothing, which keeps the count at 1.
    tree_->ActivateItem(tree_->FindItem(DataOf(u"山田 太郎"_s)), Qt::NoModifier);
    tree_->ActivateItem(tree_->FindItem(4096), Qt::NoModifier);
    ASSERT_EQ(view_.hints.size(), 1u);
    EXPECT_EQ(view_.hints[0].second, u"taro@example.jp"_s);
}

TEST_F(UsualItemsTest, KeysAndClicksActivateAsConfigured)
{
    WriteUsualBook();
    Open();
    // Shown and focused first, so that the key reaches the tree and the items have a place to
    // click on.
    tree_->show();
    tree_->setFocus();
    tree_->setCurrentIndex(tree_->FindItem(DataOf(u"Bob"_s)));
    QTest::keyClick(tree_.get(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(view_.hints.size(), 1u);
    EXPECT_EQ(view_.hints[0], std::make_pair(UpdateHintAppendCc, u"Bob<bob@example.com>"_s));
    // With double-click activation a single click selects only; a double click on a group
    // inserts its name and leaves it closed.
    const QModelIndex group = tree_->FindItem(DataOf(u"取引先"_s));
    // Closed beforehand, so that the check after the double click can tell whether it opened the
    // group.
    tree_->collapse(group);
    const QPoint groupPoint = tree_->visualRect(group).center();
    QTest::mouseClick(tree_->viewport(), Qt::LeftButton, {}, groupPoint);
    // The count still includes the hint from the key press, so 1 means that this click sent
    // nothing.
    EXPECT_EQ(view_.hints.size(), 1u);
    QTest::mouseDClick(tree_->viewport(), Qt::LeftButton, {}, groupPoint);
    ASSERT_EQ(view_.hints.size(), 2u);
    EXPECT_EQ(view_.hints[1].second, u"取引先"_s);
    EXPECT_FALSE(tree_->isExpanded(group));
    // With single-click activation the click is enough.
    UsualItemByDblClick = 0;
    // The activation setting was changed with the pane open, so it must be read at each click.
    const QPoint bobPoint = tree_->visualRect(tree_->FindItem(DataOf(u"Bob"_s))).center();
    QTest::mouseClick(tree_->viewport(), Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, bobPoint);
    ASSERT_EQ(view_.hints.size(), 3u);
    EXPECT_EQ(view_.hints[2].first, UpdateHintAppendBcc);
}

TEST_F(UsualItemsTest, FixedSubjectsAndBodiesGoToTheirPlacesAndPlainFilesBeep)
{
    WriteUsualBook();
    // The text is stored under its title, so the title placed in the list below has to be the same
    // for the item to find it.
    ASSERT_TRUE(CTemplateManeger::WriteSubjectContent(u"定例"_s, u"定例会議のご案内"_s));
    ASSERT_TRUE(CTemplateManeger::WriteBodyContent(u"挨拶"_s, u"いつもお世話になっております。\r\n"_s));
    TheTemplateManager().subjects.count = 1;
    TheTemplateManager().subjects.titles[0] = u"定例"_s;
    TheTemplateManager().bodies.count = 1;
    TheTemplateManager().bodies.titles[0] = u"挨拶"_s;
    Open();
    // 8193 is the first subject and 12289 the first body.
    tree_->ActivateItem(tree_->FindItem(8193), Qt::NoModifier);
    tree_->ActivateItem(tree_->FindItem(12289), Qt::NoModifier);
    InsertBodyToCaretPos = 1;
    // The same body goes to another place because the caret setting changed in between; no new
    // pane is needed.
    tree_->ActivateItem(tree_->FindItem(12289), Qt::NoModifier);
    const std::vector<std::pair<int, QString>> want{
        {UpdateHintAppendSubject, u"定例会議のご案内"_s},
        {UpdateHintInsertBeforeSignature, u"いつもお世話になっております。\r\n"_s},
        {UpdateHintInsertAtCaret, u"いつもお世話になっております。\r\n"_s},
    };
    EXPECT_EQ(view_.hints, want);
    // A plain file takes no address and no subject.
    Open(1);
    // The source value given to Open is what makes this a plain file.
    ASSERT_TRUE(doc_->IsPlainFileDocument());
    tree_->ActivateItem(tree_->FindItem(DataOf(u"Bob"_s)), Qt::NoModifier);
    tree_->ActivateItem(tree_->FindItem(8193), Qt::NoModifier);
    EXPECT_EQ(beepCount, 2);
    // The view kept its three hints from the first document, so an equal count means that the two
    // activations sent nothing and only beeped.
    EXPECT_EQ(view_.hints.size(), want.size());
}

TEST_F(UsualItemsTest, ExpandedGroupsAndRootsComeBackInTheNextPane)
{
    WriteUsualBook();
    Open();
    const QModelIndex group = tree_->FindItem(DataOf(u"取引先"_s));
    // Opening a group writes its name into the shared list at once, without waiting for the pane
    // to close.
    tree_->expand(group);
    tree_->expand(tree_->FindItem(DataOf(u"営業部"_s)));
    // The first text belongs to the usual book and holds the names of the open groups with a blank
    // between them.
    EXPECT_EQ(UsualExpandedGroups()[0], u"取引先 営業部"_s);
    // Roots are not in that list: each has a setting of its own, which changes as the root is
    // opened or closed.
    tree_->collapse(tree_->FindItem(4096));
    EXPECT_EQ(ExpandFusedAdr, 0);
    tree_->expand(tree_->FindItem(8192));
    EXPECT_EQ(ExpandSubject, 1);
    // Set back so that the next pane opens the address root again.
    ExpandFusedAdr = 1;
    Open();
    EXPECT_TRUE(tree_->isExpanded(tree_->FindItem(DataOf(u"取引先"_s))));
    EXPECT_TRUE(tree_->isExpanded(tree_->FindItem(DataOf(u"営業部"_s))));
    // Nothing but the expansion above set this, so it shows that the stored setting is read back.
    EXPECT_TRUE(tree_->isExpanded(tree_->FindItem(8192)));
    // Filling does not count as the user's expanding.
    EXPECT_EQ(UsualExpandedGroups()[0], u"取引先 営業部"_s);
}

TEST_F(UsualItemsTest, ADamagedBookLeavesItsRootEmpty)
{
    // Four lines: not whole entries.
    QFile file(AddressBookPath(QString::fromUtf16(kDefaultBookName)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QString text = u"名前\r\naddr@example.jp\r\n\r\n余り\r\n"_s;
    // The size is in bytes, two for each unit, and the text goes out in the machine's byte order
    // without a mark in front.
    file.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    file.close();
    Open();
    // The first three lines would make an entry with an empty memo, yet it is not shown: the book
    // is refused as a whole.
    EXPECT_EQ(Children(4096), QStringList());
    EXPECT_EQ(Children(UsualItemNone).size(), 3);
    // The empty root is still an item and can be activated, but it has nothing to send.
    tree_->ActivateItem(tree_->FindItem(4096), Qt::NoModifier);
    EXPECT_TRUE(view_.hints.empty());
}

TEST_F(UsualItemsTest, PropertyDialogStoresTheOptions)
{
    WriteUsualBook();
    WriteBook(u"友人"_s, {{u"花子"_s, u"hanako@example.jp"_s, {}}});
    // Names a book that was not written, so the dialog has to cope with a choice that no longer
    // exists.
    MoreAdr2 = u"消えた帳"_s;
    const ScopedSetting<int> icons(EnUICustomIcon, 0);
    const ScopedSetting<int> lines(ExcludeLeftLinkLine, 0);
    QStringList seen;
    const platform::ModalHook previous = platform::SetModalHook([&seen](const platform::ModalRequest& request) {
        seen << request.text;
        // Queued before the dialog runs, because run() returns only once the dialog is closed. The
        // timer fires inside the dialog's own event loop, when its controls are there.
        QTimer::singleShot(0, [] {
            QWidget* dialog = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == u"220"_s && w->isVisible())
                    dialog = w;
            ASSERT_TRUE(dialog);
            // The book that is gone was forgotten: the empty entry is selected.
            auto* list2 = dialog->findChild<QComboBox*>(u"925"_s);
            EXPECT_EQ(list2->currentIndex(), 0);
            // The book was written above, so its name is among the choices.
            dialog->findChild<QComboBox*>(u"924"_s)->setCurrentText(u"友人"_s);
            dialog->findChild<QCheckBox*>(u"699"_s)->setChecked(true);
            dialog->findChild<QCheckBox*>(u"964"_s)->setChecked(true);
            // The default label typed in is stored as none.
            auto* label = dialog->findChild<QLineEdit*>(u"923"_s);
            // No label is stored, so the box shows the default one. Accepting it unchanged must
            // leave the setting empty rather than store the default.
            EXPECT_EQ(label->text(), u"常用アドレス"_s);
            // Stores the options and closes the dialog, which lets run() return.
            static_cast<QDialog*>(dialog)->accept();
        });
        return request.run();
    });
    CTesmoTree::RunPropertyDialog(nullptr);
    // Put back before the test ends, since the hook refers to a local list.
    platform::SetModalHook(previous);
    EXPECT_EQ(seen, QStringList{u"CUsualItemPropertyDialog"_s});
    EXPECT_EQ(MoreAdr1, u"友人"_s);
    // The name of the missing book is replaced by none once the dialog is accepted.
    EXPECT_EQ(MoreAdr2, QString());
    EXPECT_EQ(ExcludeLeftLinkLine, 1);
    EXPECT_EQ(EnUICustomIcon, 1);
    EXPECT_EQ(FusedAdrName, QString());
}

}  // namespace
