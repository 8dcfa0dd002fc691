// The frame's tray icon on a scripted tray: adding it, the click that restores the window after
// the start-up password, the tray menu's commands and the exit that a refusal must not strand.

#include "frame_fakes.h"

#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "foundation/startup_password.h"
#include "foundation/window_helpers_widgets.h"
#include "mail/store_received.h"
#include "platform/messages.h"
#include "resources/menu_table.h"
#include "shell/frame_shutdown_services.h"
#include "support/scoped_setting.h"
#include "support/scripted_tray.h"

#include <QCoreApplication>
#include <QMenu>

namespace {

class TrayAnsweringPrompt : public StartupPasswordPrompt {
public:
    bool answer = true;
    int asked = 0;
    bool Ask(QObject*, const QString&) override
    {
        ++asked;
        return answer;
    }
};

class RefusingCompositions : public FrameCompositionServices {
public:
    bool closeAll = true;
    bool saveAll = true;
    bool CloseAllCompositions(int) override { return closeAll; }
    bool SaveAllModified() override { return saveAll; }
};

class TrayTest : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        previousPrompt_ = SetStartupPasswordPrompt(&prompt);
        previousCompositions_ = SetFrameCompositionServices(&compositions);
        previousRouter_ = frame->SetCommandRouter([this](int id) {
            routed.push_back(id);
            return true;
        });
    }
    void TearDown() override
    {
        frame->SetCommandRouter(previousRouter_);
        SetFrameCompositionServices(previousCompositions_);
        SetStartupPasswordPrompt(previousPrompt_);
        FrameFixture::TearDown();
    }
    // The frame hidden to the tray as a resident close leaves it.
    void HideToTray()
    {
        ASSERT_EQ(frame->AddTrayIcon(), 1);
        frame->hide();
    }
    static void Pump()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    ScriptedTray tray;
    TrayAnsweringPrompt prompt;
    RefusingCompositions compositions;
    std::vector<int> routed;
    ScopedSetting<int> always{TrayIconAlways};
    ScopedSetting<int> atRestore{ApplyPasswordAtRestore};
    ScopedSetting<QString> password{StartupPassword};
    ScopedSetting<int> resident{ResidentMode};

private:
    StartupPasswordPrompt* previousPrompt_ = nullptr;
    FrameCompositionServices* previousCompositions_ = nullptr;
    std::function<bool(int)> previousRouter_;
};

TEST_F(TrayTest, TheIconIsAddedOnlyWhereThereIsATray)
{
    TrayIconAlways = 0;
    ScriptedTray::available = false;
    EXPECT_EQ(frame->AddTrayIcon(), 0);
    EXPECT_EQ(frame->TrayIconShown(), 0);
    ScriptedTray::available = true;
    // New mail before the icon comes does not give the new icon its new-mail picture.
    TrayNewMailFlag = 1;
    EXPECT_EQ(frame->AddTrayIcon(), 1);
    EXPECT_EQ(TrayNewMailFlag, 0);
    EXPECT_EQ(ScriptedTray::Shown()->ToolTip(), u"Korvi"_s);
    // Shown already: only TrayIconAlways answers that it is there, and new mail stays noted.
    TrayNewMailFlag = 1;
    EXPECT_EQ(frame->AddTrayIcon(), 0);
    TrayIconAlways = 1;
    EXPECT_EQ(frame->AddTrayIcon(), 1);
    EXPECT_EQ(TrayNewMailFlag, 1);
    // Restored with the icon kept, the picture stays; without TrayIconAlways it goes with the icon.
    frame->RestoreFromTray(0);
    EXPECT_EQ(TrayNewMailFlag, 1);
    TrayIconAlways = 0;
    frame->RestoreFromTray(0);
    EXPECT_EQ(TrayNewMailFlag, 0);
    EXPECT_EQ(frame->TrayIconShown(), 0);
}

TEST_F(TrayTest, AClickRestoresTheWindowOnlyAfterThePassword)
{
    TrayIconAlways = 0;
    ApplyPasswordAtRestore = 1;
    StartupPassword = u"kagi"_s;
    HideToTray();
    prompt.answer = false;
    ScriptedTray::Shown()->Activate(platform::TrayIcon::Activation::Click);
    Pump();
    EXPECT_EQ(prompt.asked, 1);
    EXPECT_TRUE(frame->isHidden());
    prompt.answer = true;
    ScriptedTray::Shown()->Activate(platform::TrayIcon::Activation::Click);
    Pump();
    EXPECT_FALSE(frame->isHidden());
    EXPECT_EQ(frame->TrayIconShown(), 0);
    EXPECT_EQ(ScriptedTray::Shown(), nullptr);
    // A release without its press (the press went to another window) does nothing.
    HideToTray();
    frame->OnTrayNotify(CMainFrame::kFrameTrayIconId, kTrayLeftButtonUp);
    EXPECT_TRUE(frame->isHidden());
}

TEST_F(TrayTest, TheMenuCommandsLeaveTheTrayAndPostTheirCommands)
{
    TrayIconAlways = 1;
    struct Case {
        int id;
        int posted;  // what reaches the menu bar's router; 0: nothing
    };
    const Case cases[] = {
        {CMainFrame::ID_TRAY_NEW_MESSAGE, 33089},
        {CMainFrame::ID_TRAY_RECEIVE, CMainFrame::ID_RECEIVE_MAIL},
        // The patrol receive is the frame's own command: it never reaches the router.
        {CMainFrame::ID_PATROL_RECEIVE_TRAY, 0},
        {CMainFrame::ID_TRAY_RESTORE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        HideToTray();
        routed.clear();
        platform::PostFrameMessage(WM_COMMAND, quintptr(c.id), 0);
        Pump();
        EXPECT_FALSE(frame->isHidden());
        // With TrayIconAlways the icon stays.
        EXPECT_EQ(frame->TrayIconShown(), 1);
        EXPECT_EQ(routed, c.posted ? std::vector<int>{c.posted} : std::vector<int>{});
    }
}

TEST_F(TrayTest, TheMenuHoldsItsFiveCommands)
{
    QMenu menu;
    frame->FillTrayMenu(menu);
    QStringList texts;
    for (QAction* action : menu.actions())
        texts << (action->isSeparator() ? u"-"_s : action->text());
    EXPECT_EQ(texts, (QStringList{u"新規メッセージ(&M)"_s, u"メールの受信(&R)"_s, u"巡回して受信(&U)"_s, u"-"_s,
                                  u"元のサイズに戻す(&B)"_s, u"終了(&X)"_s}));
}

TEST_F(TrayTest, ARefusedExitFromTheTrayShowsTheWindowAgain)
{
    TrayIconAlways = 0;
    ResidentMode = 1;
    HideToTray();
    compositions.saveAll = false;
    routed.clear();
    EXPECT_TRUE(frame->DispatchTrayCommand(CMainFrame::ID_TRAY_EXIT));
    EXPECT_TRUE(frame->ExitRequested());
    EXPECT_EQ(frame->TrayIconShown(), 0);
    EXPECT_TRUE(frame->isHidden());
    Pump();
    EXPECT_EQ(routed, std::vector<int>{CMainFrame::ID_APP_EXIT});
    // The exit's close: a composition refuses to be saved.
    EXPECT_FALSE(frame->OnClose());
    EXPECT_FALSE(frame->isHidden());
    EXPECT_FALSE(frame->ExitRequested());
}

TEST_F(TrayTest, AnExitRefusedByAComposerStaysInTheTray)
{
    TrayIconAlways = 0;
    HideToTray();
    compositions.closeAll = false;
    routed.clear();
    EXPECT_TRUE(frame->DispatchTrayCommand(CMainFrame::ID_TRAY_EXIT));
    Pump();
    EXPECT_FALSE(frame->ExitRequested());
    EXPECT_EQ(frame->TrayIconShown(), 1);
    EXPECT_TRUE(routed.empty());
}

TEST_F(TrayTest, WithoutATrayAResidentCloseEndsAsWithoutIt)
{
    ScriptedTray::available = false;
    ResidentMode = 1;
    frame->show();
    EXPECT_TRUE(frame->OnClose());
    EXPECT_EQ(frame->HiddenToTrayFlag(), 0);
}

}  // namespace
