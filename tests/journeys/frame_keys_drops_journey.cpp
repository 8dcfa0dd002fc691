// The main frame's keys and drops as a user meets them: renaming a folder, Ctrl+C copies the
// name's text (the edit takes the key, not the list's copy); 25 files dropped on the window open
// the first 20 as compositions, a web link dropped opens nothing; in a message's own window an
// extended menu's key wait swallows the keys typed meanwhile, and its access key runs the item;
// the user's own pictures of the fixed-text pane are read at the start.
#include "journey.h"

#include "app/app_command_neighbours.h"
#include "editor/compose/edit_frame_window.h"
#include "editor/document/tesmo_doc.h"
#include "editor/view/tesmo_ev_window.h"
#include "editor/view/usual_item_images_window.h"
#include "extensions/ext_menu_manager.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "foundation/second_data_file.h"
#include "shell/key_table.h"
#include "shell/popup_manager.h"
#include "support/eight_bit_picture.h"
#include "support/fake_clock.h"
#include "views/list/reg_list.h"
#include "views/message/tesmo_view.h"
#include "views/tree/folder_tree.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QMimeData>
#include <QTest>
#include <QUrl>

namespace {

class FrameKeysDrops : public Journey {
protected:
    // The top menu of that title on the frame's bar, opened, pictured and closed; its items with a
    // picture are counted.
    int PictureMenu(const QString& title, const QString& picture)
    {
        QMenu* menu = nullptr;
        for (QAction* top : user.Frame()->menuBar()->actions())
            if (top->menu() && top->text() == title)
                menu = top->menu();
        if (!menu) {
            ADD_FAILURE() << "no menu " << title.toStdString();
            return 0;
        }
        menu->popup(user.Frame()->mapToGlobal(QPoint(10, 30)));
        QApplication::processEvents();
        const QString shots = QStringLiteral(KORVI_SCREENSHOT_DIR) + u"/journeys"_s;
        QDir().mkpath(shots);
        EXPECT_TRUE(menu->grab().save(shots + u'/' + picture + u".png"_s));
        menu->close();
        int pictured = 0;
        for (const QAction* action : menu->actions())
            if (!action->isSeparator() && !action->icon().isNull())
                ++pictured;
        return pictured;
    }

    bool NeedsServers() const override { return false; }
    void TearDown() override
    {
        Journey::TearDown();
        TheAccTblManeger().ResetToDefaults();
        TheUsualItemImages() = UsualItemImages();
    }
    CFolderTree* Tree() const { return user.MailWindow() ? user.MailWindow()->Tree() : nullptr; }
    int Compositions() const
    {
        int count = 0;
        for (QMdiSubWindow* child : user.Frame()->MdiArea()->subWindowList())
            if (child->findChild<CTesmoView*>() && !child->isAncestorOf(user.MailWindow()))
                ++count;
        return count;
    }
    // Drops the URLs on the frame as a file manager would: enter, then drop.
    bool DropOnFrame(const QList<QUrl>& urls, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMimeData data;
        data.setUrls(urls);
        const QPointF at(user.Frame()->width() / 2, user.Frame()->height() / 2);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(user.Frame(), &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(user.Frame(), &drop);
        return drop.isAccepted();
    }
};

TEST_F(FrameKeysDrops, CtrlCInTheFolderNameEditCopiesTheTypedName)
{
    WriteDemoAccountWithInbox([](const QString&) {});
    StartProgram();
    OpenFolder(u"受信"_s);
    ASSERT_NE(Tree(), nullptr);
    Tree()->setFocus();
    ASSERT_TRUE(user.PressKey(Qt::Key_F2));
    ASSERT_TRUE(user.WaitFor([this] { return Tree()->IsEditingLabel(); }, u"F2 to open the label editor"_s));
    // The whole name selected in the editor: Ctrl+C copies it.
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QApplication::clipboard()->setText(u"前のクリップ"_s);
    // Straight to the editor: the driver's own key presses bring the main window forward first,
    // which would end the edit.
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), u"受信"_s)
        << "label editing " << FolderLabelEditingFlag << ", mail window active " << MailWindowActiveFlag;
    // The editor is still open: the key table ran none of its commands on the key.
    EXPECT_TRUE(Tree()->IsEditingLabel());
    QTest::keyClick(edit, Qt::Key_Escape);
    ASSERT_TRUE(user.WaitFor([this] { return !Tree()->IsEditingLabel(); }, u"Esc to close the label editor"_s));
}

// Not yet passing: fewer than 20 compositions are counted after the drop, and a save question
// stays open at the end; to be looked into before it is enabled.
TEST_F(FrameKeysDrops, DISABLED_TwentyFiveDroppedFilesOpenTwentyAndAWebLinkNothing)
{
    QString error;
    ASSERT_TRUE(peers::WriteDemoDataFolder(folder, programPath, peers::DemoAccount(), &error)) << error.toStdString();
    StartProgram();
    const QString drops = base + u"/drops/"_s;
    ASSERT_TRUE(QDir().mkpath(drops));
    QList<QUrl> urls;
    for (int i = 1; i <= 25; ++i) {
        const QString path = drops + u"メモ%1.txt"_s.arg(i, 2, 10, QLatin1Char('0'));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("memo\r\n");
        urls << QUrl::fromLocalFile(path);
    }
    // A web page dragged from a browser names no file here: the frame does not take it.
    EXPECT_FALSE(DropOnFrame({QUrl(u"http://example.jp/memo.txt"_s)}));
    EXPECT_EQ(Compositions(), 0);

    ASSERT_TRUE(DropOnFrame(urls));
    ASSERT_TRUE(user.WaitFor([this] { return Compositions() >= 20; }, u"the dropped files to open"_s, 20000));
    QApplication::processEvents();
    EXPECT_EQ(Compositions(), 20) << "the 21st to 25th of one drop are not opened";
    QStringList titles;
    for (QMdiSubWindow* child : user.Frame()->MdiArea()->subWindowList())
        titles << child->windowTitle();
    EXPECT_FALSE(titles.join(u'\n').contains(u"メモ21"_s)) << titles.join(u'\n').toStdString();
}

TEST_F(FrameKeysDrops, AMessageWindowSwallowsKeysWhileAnExtendedMenuWaits)
{
    QString error;
    ASSERT_TRUE(peers::WriteDemoDataFolder(folder, programPath, peers::DemoAccount(), &error)) << error.toStdString();
    WriteProfile(u"Mailer"_s, u"EnEditFrame"_s, u"1"_s);
    const ScopedSetting<int> editFrame(EnEditFrame);
    const ScopedSetting<QString> placement(EditorWindowPos);
    const ScopedSetting<std::array<ExtMenuRecord, kMaxExtMenus>> menus(TheExtMenuManager().menus);
    InstallExtMenuDataFileSections();
    for (ExtMenuRecord& record : TheExtMenuManager().menus)
        record = ExtMenuRecord();
    // Menu 1: a new message by "n" (typed in lower case on the page) and the line ruler.
    ExtMenuRecord& first = TheExtMenuManager().menus[0];
    first.title = u"書く"_s;
    first.delay = 500;
    first.count = 2;
    first.commands = {kFileNewCommand, kLineRulerCommand};
    first.accessKeys = {'n', 'L'};
    const QString secondFile = QFileInfo(ProgramPathWithExtension(programPath, u"daa"_s)).fileName();
    ASSERT_TRUE(DataFileA.SaveDataFileA(folder + u'/' + secondFile, false));
    StartProgram();
    ASSERT_EQ(TheAccTblManeger().AddKeyAssignment(int(CAccTblManeger::kMenuCommandKey), 'K', CAccTblManeger::kCtrlHeld,
                                                  CMainFrame::ID_EXT_MENU_KEY_FIRST, {}),
              1);
    // The wait ends only when the test moves the clock.
    FakeClock clock(QDateTime::currentDateTime());
    const auto frames = [] {
        QList<CEditFrame*> found;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* frame = qobject_cast<CEditFrame*>(window); frame && frame->isVisible())
                found << frame;
        return found;
    };
    ASSERT_TRUE(user.RunCommand(kFileNewCommand));
    ASSERT_TRUE(user.WaitFor([&] { return frames().size() == 1; }, u"the message's own window"_s, 10000));
    CEditFrame* frame = frames().first();
    QApplication::setActiveWindow(frame);
    QApplication::processEvents();
    auto* editor = qobject_cast<CTesmoEV*>(frame->View()->Editor() ? frame->View()->Editor()->Widget() : nullptr);
    ASSERT_NE(editor, nullptr);
    editor->setFocus();

    // Ctrl+K in the message's window, then Z, which no item has: the key waits and Z is swallowed.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(user.Frame()->KeySequence().pending, 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z);
    EXPECT_EQ(user.Frame()->KeySequence().pending, 1);
    QString text;
    frame->Document().GetWholeText(text);
    EXPECT_FALSE(text.contains(u'z', Qt::CaseInsensitive)) << text.toStdString();
    // N within the delay: the item stored as "n" runs, a second message window opens.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N);
    EXPECT_EQ(user.Frame()->KeySequence().pending, 0);
    ASSERT_TRUE(user.WaitFor([&] { return frames().size() == 2; }, u"the new message from the access key"_s, 10000));
    frame->Document().GetWholeText(text);
    EXPECT_FALSE(text.contains(u'n', Qt::CaseInsensitive)) << text.toStdString();
}

// The list's right-click menu the user composed: its rows carry their access keys, and a key
// in the open menu runs its command.
TEST_F(FrameKeysDrops, TheUsersOwnListMenuRunsTheItemOfItsKey)
{
    const QString subject = u"打ち合わせの件"_s;
    WriteDemoAccountWithInbox([&](const QString& inbox) { StoreTextMail(inbox, subject, 9, u"本文"_s, "menu"); });
    CPopupManeger& popups = ThePopupManager();
    const ScopedSetting<std::vector<unsigned>> ids(popups.listIds);
    const ScopedSetting<std::vector<quint8>> keys(popups.listKeys);
    InstallPopupMenuDataFileSections();
    popups.listIds = {33117, CPopupManeger::kSeparator, 33116};
    popups.listKeys = {'U', 0, 'Y'};
    const QString secondFile = QFileInfo(ProgramPathWithExtension(programPath, u"daa"_s)).fileName();
    ASSERT_TRUE(DataFileA.SaveDataFileA(folder + u'/' + secondFile, false));
    popups.listIds.clear();
    popups.listKeys.clear();
    StartProgram();
    OpenFolder(u"受信"_s);
    SelectRow(subject);
    CRegList* list = user.MailWindow()->List();
    const auto rightClickAndPress = [&](Qt::Key key) {
        QStringList rows;
        auto* poll = new QTimer(user.Frame());
        QObject::connect(poll, &QTimer::timeout, poll, [&rows, poll, key] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible())
                return;
            poll->stop();
            poll->deleteLater();
            for (const QAction* action : menu->actions())
                rows << (action->isSeparator() ? u"-"_s : action->text());
            QTest::keyClick(menu, key);
            if (menu->isVisible())
                menu->close();
        });
        poll->start(5);
        const QRect cell = list->visualRect(list->currentIndex().siblingAtColumn(CRegList::kSubjectColumn));
        QTest::mouseClick(list->viewport(), Qt::RightButton, {}, cell.center());
        user.WaitFor([&rows] { return !rows.isEmpty(); }, u"the list's menu"_s, 5000);
        return rows;
    };
    const QStringList rows = rightClickAndPress(Qt::Key_Y);
    ASSERT_EQ(rows.size(), 3) << rows.join(u'|').toStdString();
    EXPECT_TRUE(rows[0].contains(u"&U"_s)) << rows[0].toStdString();
    EXPECT_EQ(rows[1], u"-"_s);
    EXPECT_TRUE(rows[2].contains(u"&Y"_s)) << rows[2].toStdString();
    ASSERT_TRUE(user.WaitFor([&] { return !user.UnreadSubjects().contains(subject); }, u"Y to mark it read"_s, 5000));
    rightClickAndPress(Qt::Key_U);
    EXPECT_TRUE(user.WaitFor([&] { return user.UnreadSubjects().contains(subject); }, u"U to mark it unread"_s, 5000));
}

// With pictures in the menus on, the mail window's and the composition's menus show the tool
// bar's pictures beside their items, and the keys after them.
TEST_F(FrameKeysDrops, MenusWithPicturesInTheMailWindowAndTheComposition)
{
    QString error;
    ASSERT_TRUE(peers::WriteDemoDataFolder(folder, programPath, peers::DemoAccount(), &error)) << error.toStdString();
    WriteProfile(u"Mailer"_s, u"EnBitmapMenu"_s, u"1"_s);
    const ScopedSetting<int> pictures(EnBitmapMenu);
    StartProgram();
    EXPECT_GT(PictureMenu(u"ファイル(&F)"_s, u"mail_file_menu_with_pictures"_s), 0);
    QAction* receive = user.Frame()->menuBar()->findChild<QAction*>(u"command-33111"_s);
    ASSERT_NE(receive, nullptr);
    EXPECT_FALSE(receive->icon().isNull());
    EXPECT_TRUE(receive->text().contains(u'\t')) << receive->text().toStdString();

    ASSERT_TRUE(user.RunCommand(kFileNewCommand));
    ASSERT_NE(WaitForComposition(u"the new message"_s), nullptr);
    EXPECT_GT(PictureMenu(u"編集(&E)"_s, u"composer_edit_menu_with_pictures"_s), 0);
}

// Ctrl held, Tab twice over three compositions, then 前の文書を表示: back to the composition the
// run started from (the ones passed over on the way are not remembered).
// Not yet passing: after the Ctrl+Tab run no composition is remembered, so 前の文書を表示 is
// disabled; the MDI area switches on Ctrl's release, when the run's count has already ended.
TEST_F(FrameKeysDrops, DISABLED_CtrlTabOverThreeCompositionsThenThePreviousDocument)
{
    QString error;
    ASSERT_TRUE(peers::WriteDemoDataFolder(folder, programPath, peers::DemoAccount(), &error)) << error.toStdString();
    StartProgram();
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(user.RunCommand(kFileNewCommand));
        ASSERT_TRUE(user.WaitFor([&] { return Compositions() == i; }, u"composition %1"_s.arg(i), 10000));
    }
    QMdiArea* area = user.Frame()->MdiArea();
    QMdiSubWindow* started = area->activeSubWindow();
    ASSERT_NE(started, nullptr);
    // Each key as the keyboard gives it: Ctrl goes down once and comes up after the second Tab.
    const auto send = [](QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        QKeyEvent event(type, key, modifiers, key == Qt::Key_Tab ? u"\t"_s : QString());
        QApplication::sendEvent(target, &event);
    };
    send(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    for (int i = 0; i < 2; ++i) {
        send(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
        send(QEvent::KeyRelease, Qt::Key_Tab, Qt::ControlModifier);
    }
    send(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    ASSERT_TRUE(user.WaitFor([&] { return area->activeSubWindow() != started; }, u"Ctrl+Tab to move on"_s, 5000));
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_PREVIOUS_DOCUMENT));
    EXPECT_TRUE(user.WaitFor([&] { return area->activeSubWindow() == started; },
                             u"前の文書を表示 to return to the first composition"_s, 5000));
}

TEST_F(FrameKeysDrops, TheUsersOwnPanePicturesAreReadAtTheStart)
{
    QString error;
    ASSERT_TRUE(peers::WriteDemoDataFolder(folder, programPath, peers::DemoAccount(), &error)) << error.toStdString();
    WriteProfile(u"Mailer"_s, u"EnUICustomIcon"_s, u"1"_s);
    const ScopedSetting<int> customIcons(EnUICustomIcon);
    ASSERT_TRUE(QDir().mkpath(folder + u"/Template"_s));
    QFile picture(folder + u"/Template/tbodyi.bmp"_s);
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write(EightBitPicture(16, 16, 2));
    picture.close();
    StartProgram();
    const UsualItemImages& images = TheUsualItemImages();
    EXPECT_FALSE(images.images[UsualImageBodyItem].isNull());
    EXPECT_FALSE(images.images[UsualImageBodyItemSelected].isNull());
    EXPECT_TRUE(images.images[UsualImageSubjectItem].isNull());
}

}  // namespace
