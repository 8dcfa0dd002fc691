// The message list by the reader's hands, in the running program: a typed letter jumps nowhere,
// the input method's full-width blank pages a long message as Space does, Ctrl+Right with the
// pane switch on makes the reading view the active one, the Apps key and a right click on the
// subject give the list's menu, a right click on the icon column the mark menu, a double-click
// toggles the read state where the settings ask it, and the frame's selection commands select by
// state. No servers: the mail is stored before the program starts, as a receive stores it.
#include "journey.h"

#include "editor/view/tesmo_ev_window.h"
#include "foundation/window_helpers_widgets.h"
#include "mail/mark_manager.h"
#include "platform/messages.h"
#include "views/list/message_list_model.h"
#include "views/list/reg_list.h"
#include "views/message/tesmo_view.h"

#include <QHeaderView>
#include <QInputMethodEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace {

const QString kLong = u"社内報 第12号"_s;
const QString kLunch = u"Lunch on Friday"_s;
const QString kRoom = u"会議室の予約"_s;
const QString kReview = u"Minutes of the review"_s;
constexpr int kLongLines = 150;

class ListKeysMouse : public Journey {
protected:
    bool NeedsServers() const override { return false; }

    void SetUp() override
    {
        Journey::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QString error;
        ASSERT_TRUE(peers::WriteDemoDataFolder(folder, programPath, peers::DemoAccount(), &error))
            << error.toStdString();
        WriteProfile(u"Mailer"_s, u"ReadWaitingSec"_s, u"600"_s);
        WriteProfile(u"Mailer"_s, u"MoveByRShift"_s, u"1"_s);
        // A double-click toggles the read state instead of opening the message.
        WriteProfile(u"Mailer"_s, u"OpenEditViewByDblclk"_s, u"0"_s);
        WriteProfile(u"Mailer"_s, u"ReadUnreadByDblClk"_s, u"1"_s);
        const peers::AccountTableGuard guard;
        DataFolderInput.programFilePath = programPath;
        DataFolderInput.multiUserDataFolder = folder + u'/';
        InstallAccountDataFileSections();
        ASSERT_TRUE(SetUpDataFolders() && LoadDataFile(DataFolders.dataFile));
        const QString inbox = TheAccountManager().GetAccountFolderPath(0) + u"受信.ctx"_s;
        QString longBody;
        for (int line = 1; line <= kLongLines; ++line)
            longBody += u"第%1行：今月の社内報の本文です。\n"_s.arg(line);
        ASSERT_NO_FATAL_FAILURE(Store(inbox, kReview, 8, u"The minutes are below.\n"_s));
        ASSERT_NO_FATAL_FAILURE(Store(inbox, kRoom, 9, u"第二会議室を押さえました。\n"_s));
        ASSERT_NO_FATAL_FAILURE(Store(inbox, kLunch, 10, u"Shall we meet at noon?\n"_s));
        ASSERT_NO_FATAL_FAILURE(Store(inbox, kLong, 12, longBody));
    }

    void Store(const QString& folderPath, const QString& subject, int hour, const QString& body)
    {
        StoreTextMail(folderPath, subject, hour, body, "keys");
    }

    CRegList* List() const { return user.MailWindow() ? user.MailWindow()->List() : nullptr; }

    CTesmoEV* ReadingWindow() const
    {
        CTesmoView* view = user.MailWindow() ? user.MailWindow()->View() : nullptr;
        return view && view->Editor() ? qobject_cast<CTesmoEV*>(view->Editor()->Widget()) : nullptr;
    }

    int RowOf(const QString& subject) const
    {
        const QStringList subjects = user.ListSubjects();
        return int(subjects.indexOf(subject));
    }

    // The point of a row's cell in the list's viewport.
    QPoint CellPoint(const QString& subject, int column) const
    {
        CRegList* list = List();
        const QRect rect = list->visualRect(list->ListModel()->index(RowOf(subject), column));
        return {list->header()->sectionViewportPosition(column) + list->header()->sectionSize(column) / 2,
                rect.center().y()};
    }

    // The next pop-up menu is pictured, then its item of that text chosen with the keyboard.
    void ShootAndChooseInNextMenu(const QString& picture, const QString& itemText)
    {
        menuShot = menuChosen = false;
        auto* poll = new QTimer(List());
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, picture, itemText] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible())
                return;
            poll->stop();
            poll->deleteLater();
            const QString folder = QStringLiteral(KORVI_SCREENSHOT_DIR) + u"/journeys"_s;
            QDir().mkpath(folder);
            menuShot = menu->grab().save(folder + u'/' + picture + u".png"_s);
            for (QAction* action : menu->actions()) {
                if (QString(action->text()).remove(u'&').startsWith(itemText) && action->isEnabled()) {
                    menuChosen = true;
                    menu->setActiveAction(action);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
            }
            menu->close();
        });
        poll->start(5);
    }
    bool MenuPicturedAndChosen(const QString& what)
    {
        return user.WaitFor([this] { return menuChosen; }, what, 5000) && menuShot;
    }

    bool menuChosen = false;
    bool menuShot = false;
};

TEST_F(ListKeysMouse, KeysAndClicksOfTheListActAsTheReaderMeansThem)
{
    StartProgram();
    OpenFolder(u"受信"_s);
    ExpectListed({kLong, kLunch, kRoom, kReview});
    SelectRow(kLunch);
    CRegList* list = List();
    ASSERT_NE(list, nullptr);
    list->setFocus();

    // A typed letter does not jump to the row whose subject starts with it.
    ASSERT_TRUE(user.PressKey(Qt::Key_M));
    ASSERT_TRUE(user.WaitUntilIdle(u"the letter"_s));
    EXPECT_EQ(user.SelectedSubject(), kLunch);

    // The input method's full-width blank pages the long message as Space does.
    SelectRow(kLong);
    ExpectShown(u"第1行"_s);
    list->setFocus();
    ASSERT_EQ(ReadingWindow()->TopRow(), 0);
    QInputMethodEvent blank;
    blank.setCommitString(u"\u3000"_s);
    QApplication::sendEvent(list, &blank);
    ASSERT_TRUE(user.WaitUntilIdle(u"the posted reading command"_s));
    EXPECT_EQ(user.SelectedSubject(), kLong);
    EXPECT_GT(ReadingWindow()->TopRow(), 0);
    EXPECT_FALSE(user.UnreadSubjects().contains(kLong));

    // Ctrl+Right with the pane switch on: the reading view becomes the active view.
    list->setFocus();
    ASSERT_TRUE(user.WaitFor([&] { return user.MailWindow()->ActiveView() == CChildFrame::ActivePane::List; },
                             u"the list to be the active view"_s, 5000));
    EXPECT_EQ(ListIsActiveFlag, 1);
    ASSERT_TRUE(user.PressKey(Qt::Key_Right, Qt::ControlModifier));
    ASSERT_TRUE(user.WaitFor([&] { return user.MailWindow()->ActiveView() == CChildFrame::ActivePane::View; },
                             u"the reading view to be the active view"_s, 5000));
    EXPECT_EQ(ListIsActiveFlag, 0);
    EXPECT_EQ(user.SelectedSubject(), kLong);

    // The Apps key gives the list's menu at the selected row; 未読にする makes it unread again.
    list->setFocus();
    ShootAndChooseInNextMenu(u"list_popup_menu"_s, u"未読にする"_s);
    ASSERT_TRUE(user.PressKey(Qt::Key_Menu));
    ASSERT_TRUE(MenuPicturedAndChosen(u"the list's menu by the Apps key"_s));
    ASSERT_TRUE(user.WaitUntilIdle(u"the menu's command"_s));
    EXPECT_TRUE(user.WaitFor([&] { return user.UnreadSubjects().contains(kLong); }, u"the row to be unread"_s, 5000));

    // The key table's context-menu command gives it too while the list is the active view.
    ShootAndChooseInNextMenu(u"list_popup_menu"_s, u"既読にする"_s);
    ASSERT_TRUE(platform::PostFrameMessage(WM_COMMAND, kContextMenuCommand, 0));
    ASSERT_TRUE(MenuPicturedAndChosen(u"the list's menu by its command"_s));
    EXPECT_TRUE(user.WaitFor([&] { return !user.UnreadSubjects().contains(kLong); }, u"the row to be read"_s, 5000));

    // A right click on the subject gives the same menu.
    SelectRow(kRoom);
    user.ChooseInNextMenu(u"既読にする"_s);
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, CellPoint(kRoom, CRegList::kSubjectColumn));
    ASSERT_TRUE(user.MenuChosen(u"the list's menu by a right click"_s));
    EXPECT_TRUE(user.WaitFor([&] { return !user.UnreadSubjects().contains(kRoom); }, u"the row to be read"_s, 5000));

    // A right click on the icon column gives the mark menu: the first mark goes on the row.
    const QString firstMark = TheMarkManager().Marks()[0].name;
    ShootAndChooseInNextMenu(u"list_mark_menu"_s, firstMark);
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, CellPoint(kRoom, CRegList::kIconColumn));
    ASSERT_TRUE(MenuPicturedAndChosen(u"the mark menu"_s));
    const int roomItem = list->RowToItem(RowOf(kRoom));
    ASSERT_TRUE(user.WaitFor([&] { return list->Items()[roomItem].mark == 1; }, u"the first mark on the row"_s, 5000));

    // A double-click on the subject toggles the read state, as the settings ask.
    EXPECT_FALSE(user.UnreadSubjects().contains(kRoom));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, CellPoint(kRoom, CRegList::kSubjectColumn));
    EXPECT_TRUE(user.WaitFor([&] { return user.UnreadSubjects().contains(kRoom); }, u"the row to be unread"_s, 5000));

    // The frame's selection commands, as an assigned key sends them: every unread message.
    SelectRow(kReview);
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_MARK_READ));
    ASSERT_TRUE(user.WaitFor([&] { return !user.UnreadSubjects().contains(kReview); }, u"the review read"_s, 5000));
    ASSERT_TRUE(platform::PostFrameMessage(WM_COMMAND, CRegList::ID_SELECT_UNREAD_ITEMS, 0));
    ASSERT_TRUE(user.WaitUntilIdle(u"the selection command"_s));
    EXPECT_EQ(list->GetSelectedCount(), 2);  // 会議室の予約 and Lunch on Friday
    EXPECT_FALSE(list->selectionModel()->isRowSelected(RowOf(kReview)));
    user.Screenshot(u"list_selection_count"_s);
    ASSERT_TRUE(platform::PostFrameMessage(WM_COMMAND, CRegList::ID_SELECT_NEWEST, 0));
    ASSERT_TRUE(user.WaitUntilIdle(u"the newest-row command"_s));
    EXPECT_EQ(list->GetSelectedCount(), 1);
    EXPECT_EQ(user.SelectedSubject(), kLong);
}

}  // namespace
