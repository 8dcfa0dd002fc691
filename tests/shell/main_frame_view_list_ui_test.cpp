// The frame's Ctrl+Tab counter, the views it remembers, the Help menu's links and the menus'
// pictures.

#include "frame_fakes.h"

#include "foundation/mailer_settings.h"
#include "resources/menu_table.h"
#include "shell/help_links.h"
#include "support/scoped_setting.h"

#include <QMenuBar>
#include <QWidget>

namespace {

using FrameViewListTest = FrameFixture;

TEST_F(FrameViewListTest, CtrlTabRunsAreCountedUntilAnotherKeyOrCtrlsRelease)
{
    struct Step {
        bool press;
        int key;
        Qt::KeyboardModifiers modifiers;
        int count;
    };
    const Step steps[] = {
        {true, Qt::Key_Tab, Qt::ControlModifier, 1},
        {false, Qt::Key_Tab, Qt::ControlModifier, 1},
        {true, Qt::Key_Tab, Qt::ControlModifier, 2},
        {true, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 3},
        // Tab without Ctrl leaves the count as it is.
        {true, Qt::Key_Tab, Qt::NoModifier, 3},
        // Ctrl released: the run ends.
        {false, Qt::Key_Control, Qt::NoModifier, 0},
        {true, Qt::Key_Tab, Qt::ControlModifier, 1},
        {true, Qt::Key_A, Qt::ControlModifier, 0},
    };
    for (const Step& step : steps) {
        frame->CountCtrlTab(step.press, step.key, step.modifiers);
        EXPECT_EQ(frame->CtrlTabCount(), step.count) << step.key;
    }
}

TEST_F(FrameViewListTest, ADestroyedViewIsForgotten)
{
    auto view = std::make_unique<QWidget>();
    frame->RememberPreviousCompositionView(view.get());
    EXPECT_TRUE(frame->OnUpdatePreviousDocument());
    EXPECT_EQ(frame->RemoveFromViewList(view.get()), 0);
    EXPECT_FALSE(frame->OnUpdatePreviousDocument());
    // Deleted without telling the frame, it is not remembered either.
    frame->RememberPreviousCompositionView(view.get());
    view.reset();
    EXPECT_EQ(frame->PreviousCompositionView(), nullptr);
    // The command does nothing with no view remembered.
    frame->OnPreviousDocument();
}

}  // namespace

namespace {

TEST_F(FrameViewListTest, HelpLinksFollowTheMenusOwnItemsAndAreReplacedOnARebuild)
{
    QMenu* help = frame->menuBar()->addMenu(u"ヘルプ(&H)"_s);
    help->addAction(u"目次(&C)"_s)->setData(CMainFrame::ID_HELP_CONTENTS);
    help->addSeparator();
    help->addAction(u"バージョン情報(&A)..."_s)->setData(57664);
    TheOhManager().Parse(u"サポート\thttps://example.jp/\n//\n手順書\t/tmp/手順書.pdf\n"_s);
    frame->BuildHelpLinks();
    frame->BuildHelpLinks();
    QStringList items;
    for (QAction* action : help->actions())
        items << (action->isSeparator() ? u"-"_s : action->text() + u' ' + action->data().toString());
    EXPECT_EQ(items, (QStringList{u"目次(&C) 57666"_s, u"-"_s, u"バージョン情報(&A)... 57664"_s, u"-"_s,
                                  u"サポート 34690"_s, u"-"_s, u"手順書 34692"_s}));
    TheOhManager().Parse(u"//\n"_s);
    frame->BuildHelpLinks();
    EXPECT_EQ(help->actions().size(), 5);
}

}  // namespace

namespace {

TEST_F(FrameViewListTest, MenuPicturesOnlyWithEnBitmapMenuAndNeverOnFrameworkCommands)
{
    QMenu* mail = frame->menuBar()->addMenu(u"送受信(&M)"_s);
    QAction* receive = mail->addAction(u"メールの受信(&R)"_s);
    receive->setData(CMainFrame::ID_RECEIVE_MAIL);
    QMenu* nested = mail->addMenu(u"最近使ったファイル"_s);
    QAction* recent = nested->addAction(u"1 報告書.txt"_s);
    recent->setData(kFirstRecentFile);
    {
        const ScopedSetting<int> off(EnBitmapMenu, 0);
        frame->MakeMenusOwnerDrawn();
        EXPECT_TRUE(receive->icon().isNull());
    }
    const ScopedSetting<int> on(EnBitmapMenu, 1);
    frame->MakeMenusOwnerDrawn();
    EXPECT_FALSE(receive->icon().isNull());
    EXPECT_TRUE(recent->icon().isNull());
    EXPECT_EQ(IsFrameworkCommand(33750, true), 1);
    EXPECT_EQ(IsFrameworkCommand(33750, false), 0);
    EXPECT_EQ(IsFrameworkCommand(61488, false), 1);
}

}  // namespace
