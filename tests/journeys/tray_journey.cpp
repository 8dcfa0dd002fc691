// The resident program in the tray, as a user meets it: closing the window hides it behind an
// icon whose tip is the program's name; a click brings it back once the start-up password is
// given; the icon's menu receives mail. Where the desktop has no tray the close ends the program.
#include "journey.h"

#include "foundation/mailer_settings.h"
#include "support/scripted_tray.h"

#include <QLineEdit>
#include <QWindow>

namespace {

QByteArray TrayMail()
{
    return "From: " + peers::DemoEncodedWord(u"鈴木 一郎"_s) + " <ichiro@example.jp>\r\n"
           "To: demo@example.jp\r\n"
           "Subject: " + peers::DemoEncodedWord(u"常駐中のお知らせ"_s) + "\r\n"
           "Date: Tue, 15 Dec 2026 08:30:00 +0900\r\n"
           "Message-ID: <tray.1@example.jp>\r\n"
           "MIME-Version: 1.0\r\n"
           "Content-Type: text/plain; charset=ISO-2022-JP\r\n"
           "Content-Transfer-Encoding: 7bit\r\n\r\n"
           + peers::DemoIso2022Jp(u"トレイから受信しました。\r\n"_s);
}

class Tray : public Journey {};

TEST_F(Tray, TheWindowHidesToTheTrayComesBackWithThePasswordAndReceivesFromItsMenu)
{
    ScriptedTray tray;
    StartMailServers();
    ASSERT_TRUE(servers.servers.dovecot.WriteMailbox(servers.account.user, {TrayMail()}));
    WriteMailAccount();
    WriteProfile(u"Settings"_s, u"ResidentMode"_s, u"1"_s);
    StartProgram();
    CMainFrame* frame = user.Frame();

    // The close box hides the window behind the icon.
    frame->close();
    ASSERT_TRUE(user.WaitFor([&] { return frame->isHidden(); }, u"the window to hide"_s));
    ASSERT_NE(ScriptedTray::Shown(), nullptr);
    EXPECT_EQ(ScriptedTray::Shown()->ToolTip(), u"Korvi"_s);

    // A click asks the start-up password, then the window is back.
    StartupPassword = u"kagi7"_s;
    ApplyPasswordAtRestore = 1;
    user.AnswerNextModal(u"OK"_s, [](QWidget* dialog) {
        if (auto* edit = dialog->findChild<QLineEdit*>())
            edit->setText(u"kagi7"_s);
    });
    ScriptedTray::Shown()->Activate(platform::TrayIcon::Activation::Click);
    ASSERT_TRUE(user.ModalAnswered(u"the start-up password"_s));
    ASSERT_TRUE(user.WaitFor([&] { return !frame->isHidden(); }, u"the window to come back"_s));
    EXPECT_EQ(ScriptedTray::Shown(), nullptr);
    StartupPassword.clear();

    // Hidden again, the icon's menu receives.
    frame->close();
    ASSERT_TRUE(user.WaitFor([&] { return frame->isHidden(); }, u"the window to hide again"_s));
    user.ChooseInNextMenu(u"メールの受信"_s);
    ScriptedTray::Shown()->Activate(platform::TrayIcon::Activation::Context);
    ASSERT_TRUE(user.MenuChosen(u"the tray menu's receive"_s));
    ASSERT_TRUE(user.WaitFor([&] { return !frame->isHidden(); }, u"the window to leave the tray"_s));
    OpenFolder(u"受信"_s);
    ExpectListed({u"常駐中のお知らせ"_s});
    // The journey's end closes the program for good, once the receive has ended.
    ASSERT_TRUE(user.WaitUntilIdle(u"the receive to end"_s));
    ResidentMode = 0;
}

// The window system restores a minimised window without asking the program first: the content
// stays hidden until the start-up password is given; a cancelled prompt leaves it minimised.
TEST_F(Tray, ARestoreFromTheWindowSystemAsksThePasswordBeforeTheContentShows)
{
    StartMailServers();
    WriteMailAccount();
    StartProgram();
    CMainFrame* frame = user.Frame();
    frame->showMinimized();
    ASSERT_TRUE(user.WaitFor([&] { return frame->isMinimized(); }, u"the window to minimise"_s));
    const ScopedSetting<QString> password(StartupPassword);
    const ScopedSetting<int> onRestore(ApplyPasswordAtRestore);
    StartupPassword = u"kagi7"_s;
    ApplyPasswordAtRestore = 1;

    // As the task bar does: the state changes on the window itself.
    user.AnswerNextModal(u"キャンセル"_s);
    frame->windowHandle()->setWindowStates(Qt::WindowNoState);
    ASSERT_TRUE(user.ModalAnswered(u"the start-up password"_s));
    ASSERT_TRUE(user.WaitFor([&] { return frame->isMinimized(); }, u"the window to stay minimised"_s));
    EXPECT_FALSE(frame->centralWidget()->isVisible());

    user.AnswerNextModal(u"OK"_s, [](QWidget* dialog) {
        if (auto* edit = dialog->findChild<QLineEdit*>())
            edit->setText(u"kagi7"_s);
    });
    frame->windowHandle()->setWindowStates(Qt::WindowNoState);
    ASSERT_TRUE(user.ModalAnswered(u"the start-up password again"_s));
    ASSERT_TRUE(user.WaitFor([&] { return !frame->isMinimized() && frame->centralWidget()->isVisible(); },
                             u"the window and its content to show"_s));

    // The program's own restore asks nothing more.
    frame->showMinimized();
    ASSERT_TRUE(user.WaitFor([&] { return frame->isMinimized(); }, u"the window to minimise again"_s));
    frame->showNormal();
    ASSERT_TRUE(user.WaitFor([&] { return frame->centralWidget()->isVisible(); }, u"the content to show"_s));
}

TEST_F(Tray, WithoutATrayTheResidentCloseEndsTheProgram)
{
    ScriptedTray none(false);
    StartMailServers();
    WriteMailAccount();
    WriteProfile(u"Settings"_s, u"ResidentMode"_s, u"1"_s);
    StartProgram();
    CMainFrame* frame = user.Frame();
    ASSERT_EQ(frame->AddTrayIcon(), 0);
    EXPECT_EQ(frame->HiddenToTrayFlag(), 0);
    // CloseProgram closes the window and expects the program to end.
}

}  // namespace
