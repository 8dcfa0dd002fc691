// The application's own windows rendered offscreen with realistic Japanese and English data, one
// PNG each beside the other windows' (see the shell's screenshot test): the main window with its
// menu bar and the mail window showing a Japanese mail, the version dialog and the start-up
// password prompt.

#include "app/input_password_dialog.h"
#include "app/menu_bar.h"
#include "app/version_dialog.h"
#include "shell/main_frame.h"
#include "started_app.h"
#include "support/screenshot_support.h"
#include "views/list/message_list_model.h"
#include "views/list/reg_list.h"
#include "views/tree/folder_tree.h"

#include <QMenuBar>

namespace {

class AppScreenshots : public StartedApp {};

TEST_F(AppScreenshots, MainWindow)
{
    StartApp(true);
    // The window is on the screen before the user picks a message, as in the program.
    app->mainFrame->showNormal();
    app->mainFrame->resize(1180, 720);
    Pump(200);
    const QString inbox = StoreDemoMail();
    CChildFrame* mail = app->mailWindow;
    ASSERT_EQ(mail->Tree()->SelectFolderByPath(inbox, true), 1);
    Pump(300);
    CRegList* list = mail->List();
    ASSERT_GE(list->GetRowCount(), 5);
    // The Japanese mail with an attachment, so that the attachment pane shows too; English mails
    // around it in the list.
    bool found = false;
    for (int row = 0; row < list->GetRowCount() && !found; ++row) {
        list->setCurrentIndex(list->ListModel()->index(row, CRegList::kSubjectColumn));
        Pump(50);
        found = list->SelectedMessageHasAttachments();
    }
    ASSERT_TRUE(found);
    list->setFocus();
    Pump(300);
    app->mainFrame->SetStatusMessageNow(u"デモ : 新着メッセージを 5 通受信しました"_s, -1);
    Shoot(app->mainFrame.get(), u"app_main_window"_s);
}

TEST_F(AppScreenshots, MenuBarFileMenu)
{
    StartApp(false);
    MenuBar* bar = TheMenuBar(*app);
    ASSERT_NE(bar, nullptr);
    bar->recentFileTexts = [] {
        return QStringList{u"&1 /home/taro/文書/議事録 2026-12.txt"_s, u"&2 /home/taro/notes/todo.txt"_s};
    };
    bar->applicationCommandEnabled = [](int) { return true; };
    QMenu* file = bar->Bar()->actions().first()->menu();
    ASSERT_NE(file, nullptr);
    app->mainFrame->showNormal();
    app->mainFrame->resize(900, 500);
    file->popup(app->mainFrame->mapToGlobal(QPoint(10, 30)));
    Pump(100);
    Shoot(file, u"app_menu_file"_s);
    file->close();
}

TEST_F(AppScreenshots, VersionDialog)
{
    CVersionDialog dialog;
    dialog.show();
    Shoot(&dialog, u"version_dialog"_s);
}

TEST_F(AppScreenshots, PasswordDialog)
{
    CInputPasswordDialog dialog;
    dialog.m_password = u"Himitsu42"_s;
    dialog.show();
    Shoot(&dialog, u"input_password_dialog"_s);
}

}  // namespace
