// The address-book window offscreen: both modes with Japanese and English books, groups three deep
// and memo columns, its entry dialogs and the group menu as pictures; the picking mode's limits (620
// rows loaded, 200 handed back per kind) and the hand-over to a folder page.

#include "addressbook/adr_entry_dialog.h"
#include "addressbook/adr_form_widgets.h"
#include "addressbook/adr_frame_window.h"
#include "addressbook/adr_list_widgets.h"
#include "addressbook/adr_maneger.h"
#include "addressbook/adr_option_dialog.h"
#include "app/view_wiring.h"
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "mail/folder_property_sheet.h"
#include "resources/string_table.h"
#include "resources/string_ids.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"
#include "support/screenshot_support.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The window tests run on two book files that SetUp writes to a temporary folder, with the global
// folder path and name settings pointed at them until the fixture goes. Books are built row by row
// from parallel arrays, then CAdrFrame is opened in editing or picking mode and the event loop
// pumped before its state is checked or a picture taken. RecordingOwner plays the page that asked
// for addresses. Modal dialogs block their caller, so the steps that shoot and close them are
// queued on a zero timer beforehand. The entry dialogs need no book files; their public members
// are filled directly.
void Add(AddressBookRecord& book, const QString& display, const QString& address, const QString& memo = {})
{
    book.display[size_t(book.count)] = display;
    book.address[size_t(book.count)] = address;
    book.memo[size_t(book.count)] = memo;
    // One index across the three arrays makes one row, so count moves on after all three are
    // written.
    ++book.count;
}

class AddressBookWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        DataFolders.addressFolder = root_.path() + u"/Address/"_s;
        ASSERT_TRUE(QDir().mkpath(DataFolders.addressFolder));
        AddressBookRecord work;
        work.name = u"取引先"_s;
        // A lone tab as address marks a group row. A nested group's display names the group, then
        // its parent: 東京 lies in 営業部 and 新宿 in 東京, which gives the three levels.
        Add(work, u"営業部"_s, u"\t"_s);
        Add(work, u"東京 営業部"_s, u"\t"_s, u"$#2$#"_s);
        Add(work, u"新宿 東京"_s, u"\t"_s, u"$#4$#"_s);
        // Two tabs end a person's name and the groups follow, parted by a space, so this person is
        // in two groups at once. The tab inside the memo parts its first column from its second,
        // the telephone number.
        Add(work, u"山田 太郎\t\t営業部 新宿"_s, u"taro.yamada@example.jp"_s, u"$#2$#課長\t03-1234-5678"_s);
        Add(work, u"Yamada Hanako\t\t営業部"_s, u"hanako@example.com"_s, u"met in Osaka"_s);
        // The quoted comma belongs to the name, and with no tabs after it this person is in no
        // group.
        Add(work, u"\"Sato, Ichiro\""_s, u"ichiro.sato@example.co.jp"_s, u"経理"_s);
        ASSERT_TRUE(CAdrManeger::WriteAddressBookFile(work));
        AddressBookRecord english;
        english.name = u"Friends"_s;
        Add(english, u"Alice Smith"_s, u"alice.smith@example.com"_s, u"Kyoto, 2019"_s);
        Add(english, u"Bob Jones"_s, u"bob@example.org"_s);
        ASSERT_TRUE(CAdrManeger::WriteAddressBookFile(english));
        AddressListName = u"取引先"_s;
        AddressGroupName = u"営業部"_s;
        // A second memo column, titled in adr.ini, shows beside the first.
        AdrWindowSettings settings;
        settings.memoColNames[1] = u"電話"_s;
        settings.memoColPix[1] = 110;
        ASSERT_TRUE(WriteAdrWindowSettings(DataFolders.addressFolder, settings));
    }
    void TearDown() override
    {
        // The windows are reached through static functions and not owned by the fixture, so a test
        // may leave them open. Clearing modified first lets close meet no unsaved change.
        for (CAdrFrame* frame : {CAdrFrame::EditingWindow(), CAdrFrame::PickingWindow()}) {
            if (frame && frame->isVisible()) {
                frame->Books().modified = false;
                frame->close();
            }
        }
        // Runs what the closing left in the event queue while the temporary folder and the changed
        // settings still stand, since the members are destroyed after TearDown.
        Pump();
    }

    // These copies are taken at construction, before SetUp changes the globals. Members go in
    // reverse order, so the temporary folder is removed first and the settings are put back after
    // it.
    const ScopedSetting<DataFolderPaths> folders_{DataFolders};
    const ScopedSetting<QString> listName_{AddressListName};
    const ScopedSetting<QString> groupName_{AddressGroupName};
    const ScopedSetting<QString> windowPos_{AdrWindowPos};
    QTemporaryDir root_;
};

// Fetches the lists from the frame inside the callback and counts the callbacks. The page is a
// plain widget whose address serves as the owner's identity when a page's closing is reported.
class RecordingOwner final : public AdrPickingOwner {
public:
    void OnAddressesPicked(CAdrFrame& frame) override
    {
        frame.GetPickedAddresses(picked);
        ++calls;
    }
    const QWidget* OwnerWindow() const override { return &page; }
    PickedAddressLists picked;
    int calls = 0;
    QWidget page;
};

TEST_F(AddressBookWindow, EditingModeScreenshotWithGroupsThreeDeep)
{
    CAdrFrame* frame = CAdrFrame::OpenForEditing(nullptr);
    ASSERT_NE(frame, nullptr);
    Pump(60);
    Shoot(frame, u"address_book_editing"_s);
}

TEST_F(AddressBookWindow, PickingModeScreenshotAndItsLimits)
{
    // A QPointer, because the window may be deleted on closing; a null pointer and a hidden window
    // both count as closed below.
    const QPointer<CAdrFrame> editing = CAdrFrame::OpenForEditing(nullptr);
    ASSERT_NE(editing, nullptr);
    // Opening the picking closes the editing window first.
    CAdrFrame* frame = CAdrFrame::OpenForPicking(nullptr);
    ASSERT_NE(frame, nullptr);
    Pump();
    EXPECT_TRUE(editing.isNull() || !editing->isVisible());

    // Takes the message boxes in place of a user, who would otherwise have to answer them before
    // the test could go on.
    const ModalRecorder modals;
    PickedAddressLists record;
    // 700 is over the limit of 620 loaded rows, so the last 80 are left out and the first message
    // appears.
    for (int i = 0; i < 700; ++i)
        record[0] << u"user%1@example.jp"_s.arg(i);
    RecordingOwner owner;
    frame->LoadPickingRows(false, 0, &record, &owner);
    EXPECT_EQ(frame->PickingRows().size(), size_t(kMaxPickingRows));
    EXPECT_EQ(modals.texts().value(0), StringTableText(PickedAddressesDroppedStringId));

    // 250 To rows: 200 handed back, and the user told the rest is dropped.
    PickedAddressLists few;
    // 250 rows fit the loading limit but exceed the 200 handed back per kind, so this load passes
    // and the cut comes in GetPickedAddresses.
    for (int i = 0; i < 250; ++i)
        few[0] << u"to%1@example.jp"_s.arg(i);
    few[1] << u"cc@example.jp"_s;
    frame->LoadPickingRows(false, 0, &few, &owner);
    PickedAddressLists back;
    frame->GetPickedAddresses(back);
    EXPECT_EQ(back[0].size(), kMaxPickedPerKind);
    // The Cc row arrives although the first load had filled the window to its limit: a new load
    // replaces the rows and does not add to them.
    EXPECT_EQ(back[1], QStringList{u"cc@example.jp"_s});
    EXPECT_EQ(modals.count(), 2);
    Shoot(frame, u"address_book_picking"_s);
}

TEST_F(AddressBookWindow, AFolderPageGetsThePickedListsAndItsClosingClosesThePicking)
{
    FolderPropertyPageOwners owners;
    // The installed services are a local object, so the earlier ones must be back before this test
    // returns.
    FolderPropertyPageServices* const previous = SetFolderPropertyPageServices(&owners);
    const QPointer<CAdrFrame> frame = CAdrFrame::OpenForPicking(nullptr);
    ASSERT_NE(frame, nullptr);
    PickedAddressLists rows;
    rows[0] << u"to@example.jp"_s;
    rows[2] << u"bcc@example.jp"_s;
    rows[3] << u"reply@example.jp"_s;
    RecordingOwner owner;
    frame->LoadPickingRows(false, 0, &rows, &owner);

    // The rows come in four kinds but the page takes three lists, so the reply address at index 3
    // has no place here.
    const std::array<QStringList, 3> lists = TheFolderPropertyPageServices().PickedAddresses();
    EXPECT_EQ(lists[0], QStringList{u"to@example.jp"_s});
    EXPECT_EQ(lists[2], QStringList{u"bcc@example.jp"_s});

    // Another page's closing leaves the picking alone; its owner's closes it.
    QWidget otherPage;
    TheFolderPropertyPageServices().ReleaseAddressBookWindow(&otherPage);
    Pump();
    EXPECT_TRUE(frame && frame->isVisible());
    TheFolderPropertyPageServices().ReleaseAddressBookWindow(&owner.page);
    Pump();
    EXPECT_TRUE(frame.isNull() || !frame->isVisible());
    // The page fetched its lists through the services; closing the picking on release does not
    // call the owner back.
    EXPECT_EQ(owner.calls, 0);
    SetFolderPropertyPageServices(previous);
}

TEST_F(AddressBookWindow, TheGroupMenuListsTheBooksGroups)
{
    CAdrFrame* frame = CAdrFrame::OpenForEditing(nullptr);
    ASSERT_NE(frame, nullptr);
    Pump();
    QMenu* group = nullptr;
    for (QMenu* menu : frame->menuBar()->findChildren<QMenu*>())
        if (menu->title() == u"グループへ追加"_s)
            group = menu;
    ASSERT_NE(group, nullptr);
    // Sent by hand so that whatever fills the menu on showing has run before its actions are read.
    emit group->aboutToShow();
    QStringList names;
    for (QAction* action : group->actions())
        names << action->text();
    for (const QString& name : {u"営業部"_s, u"東京"_s, u"新宿"_s})
        EXPECT_TRUE(names.contains(name)) << names.join(u',').toStdString();
    // popup returns at once, where exec would hold the test until the menu closed.
    group->popup(frame->mapToGlobal(QPoint(40, 40)));
    Pump(60);
    Shoot(group, u"address_book_group_menu"_s);
    group->close();
}

TEST_F(AddressBookWindow, OptionsWriteTheMemoTitlesForTheNextOpening)
{
    CAdrFrame* frame = CAdrFrame::OpenForEditing(nullptr);
    ASSERT_NE(frame, nullptr);
    Pump();
    EXPECT_EQ(frame->MemoNames()[1], u"電話"_s);
    // Two titled memo columns make four in all, so two are not memo columns; the third title
    // brings the count to five at the end.
    EXPECT_EQ(frame->List()->columnCount(), 4);
    bool shown = false;
    // Queued before RunCommand, which returns after the dialog has closed. A failed ASSERT leaves
    // just this lambda, so the test checks shown afterwards to learn whether the dialog came up.
    QTimer::singleShot(0, frame, [&shown] {
        auto* dialog = dynamic_cast<CAdrOptionDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shown = true;
        // The first title starts focused and selected.
        auto* first = dialog->findChild<QLineEdit*>(u"1396"_s);
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->hasSelectedText());
        // The edit fields follow the title indexes: 1396 is title 0, so 1398 is title 2, the one
        // read back from the settings below.
        dialog->findChild<QLineEdit*>(u"1398"_s)->setText(u"Department"_s);
        Shoot(dialog, u"address_book_options_dialog"_s);
        dialog->accept();
    });
    frame->RunCommand(kAdrOptionCommand);
    ASSERT_TRUE(shown);
    const AdrWindowSettings written = ReadAdrWindowSettings(DataFolders.addressFolder);
    EXPECT_EQ(written.memoColNames[1], u"電話"_s);
    EXPECT_EQ(written.memoColNames[2], u"Department"_s);
    // The window keeps its titles until it is opened again.
    EXPECT_TRUE(frame->MemoNames()[2].isEmpty());
    frame->close();
    Pump();
    frame = CAdrFrame::OpenForEditing(nullptr);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->MemoNames()[2], u"Department"_s);
    EXPECT_EQ(frame->List()->columnCount(), 5);
}

TEST(AddressBookDialogsScreenshots, EntryDialogs)
{
    {
        CNewAdrDialog dialog;
        dialog.m_chooseBook = 1;
        dialog.m_mayNameNewBook = 1;
        dialog.m_books = {u"取引先"_s, u"Friends"_s};
        // One number per book, in the order of m_books: 494 and 498 are 500 less the six and two
        // rows the window fixture writes to books of these names.
        dialog.m_freeEntries = {494, 498};
        // Names and addresses are matched by line, so both texts need the same number of lines in
        // the same order.
        dialog.m_names = u"山田 太郎\r\nYamada Hanako\r\n"_s;
        dialog.m_addresses = u"taro.yamada@example.jp\r\nhanako@example.com\r\n"_s;
        QTimer::singleShot(0, &dialog, [&dialog] {
            Shoot(&dialog, u"new_address_dialog"_s);
            dialog.reject();
        });
        dialog.DoModal();
    }
    {
        CAdrPropertyDialog dialog;
        dialog.m_name = u"山田 太郎"_s;
        dialog.m_address = u"taro.yamada@example.jp"_s;
        dialog.m_members = u"営業部 新宿"_s;
        dialog.m_memoLine = u"$#2$#課長"_s;
        QTimer::singleShot(0, &dialog, [&dialog] {
            Shoot(&dialog, u"address_property_dialog"_s);
            dialog.reject();
        });
        dialog.DoModal();
    }
    {
        CNewListNameDialog dialog;
        dialog.m_books = {u"取引先"_s};
        dialog.m_name = u"Friends"_s;
        QTimer::singleShot(0, &dialog, [&dialog] {
            Shoot(&dialog, u"new_address_book_dialog"_s);
            dialog.reject();
        });
        dialog.DoModal();
    }
}

}  // namespace
