// The tab bar as the user meets it: folders of two accounts added as tabs from the tab-bar command,
// a tab that takes the user back to its account, folder and the message last read there, the
// compositions' tabs (numbered, marked when changed, saved from their own menu), the tab commands,
// and the bar's place beside the mail bar or floating, kept across a restart.
#include "journey.h"

#include "app/app_command_neighbours.h"
#include "app/composition_template.h"
#include "editor/document/tesmo_doc.h"
#include "editor/view/tesmo_ev_window.h"
#include "foundation/mailer_settings.h"
#include "shell/atab_dialog_box.h"
#include "shell/atab_manager.h"
#include "shell/frame_services.h"
#include "shell/tab_bar.h"
#include "transport/com_info.h"
#include "views/tree/folder_tree.h"

#include <QApplication>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <memory>

namespace {

const QString kWorkAccount = u"仕事用"_s;

class TabBarJourney : public Journey {
protected:
    bool NeedsServers() const override { return false; }

    // The demo account and a second account 仕事用, each with a message in its inbox; a folder 旅行
    // of the demo account; the tab bar shown.
    void WriteTwoAccounts()
    {
        QString error;
        ASSERT_TRUE(peers::WriteDemoDataFolder(folder, programPath, peers::DemoAccount(), &error))
            << error.toStdString();
        const peers::AccountTableGuard guard;
        const AccountTableSlot second = *TheAccountManager().Slot(1);
        ASSERT_NO_FATAL_FAILURE(LoadDataFolderHere());
        CAccountManeger& accounts = TheAccountManager();
        accounts.ResetAccountSlot(1);
        accounts.Slot(1)->accountName = kWorkAccount;
        ASSERT_TRUE(DataFile.SaveDataFile(DataFolders.dataFile, false));
        ASSERT_TRUE(QDir().mkpath(accounts.GetAccountFolderPath(1)));
        workInbox = accounts.GetAccountFolderPath(1) + u"受信.ctx"_s;
        travel = accounts.GetAccountFolderPath(0) + u"旅行.ctx"_s;
        // A folder is its ".ctx" file with the folder of its messages beside it.
        for (const QString& made : {workInbox, travel}) {
            ASSERT_TRUE(QDir().mkpath(made.chopped(4)));
            QFile file(made);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        ASSERT_NO_FATAL_FAILURE(StoreTextMail(workInbox, u"週報の提出"_s, 9, u"今週の週報です。\n"_s, "work."));
        ASSERT_NO_FATAL_FAILURE(StoreTextMail(workInbox, u"打ち合わせの日程"_s, 10, u"来週の火曜日で。\n"_s, "work."));
        ASSERT_NO_FATAL_FAILURE(StoreTextMail(accounts.GetAccountFolderPath(0) + u"受信.ctx"_s, u"ご案内"_s, 8,
                                              u"ご案内です。\n"_s, "demo."));
        ASSERT_NO_FATAL_FAILURE(StoreTextMail(travel, u"旅程表"_s, 11, u"旅程表を送ります。\n"_s, "trip."));
        *TheAccountManager().Slot(1) = second;
        WriteProfile(u"Settings"_s, u"DisplayTabBar"_s, u"1"_s);
    }

    // Wide enough for every tab without scrolling.
    void WideFrame()
    {
        user.Frame()->showNormal();
        user.Frame()->setGeometry(0, 0, 1800, 800);
        QApplication::processEvents();
    }
    CTabBar* Bar() const { return user.Frame() ? user.Frame()->TabBar() : nullptr; }
    QStringList TabTexts() const
    {
        QStringList texts;
        if (CTabBar* bar = Bar())
            for (int i = 0; i < bar->Control()->count(); ++i)
                texts << bar->GetTabText(i);
        return texts;
    }
    static std::vector<CTesmoDoc*> Compositions()
    {
        CompositionTemplate* compositions = TheCompositionTemplate();
        return compositions ? compositions->Documents() : std::vector<CTesmoDoc*>();
    }
    static CTesmoDoc* ActiveComposition() { return TheAppCommandNeighbours().ActiveComposition(); }

    // A click on the tab, as the user chooses it.
    void ClickTab(int tab, Qt::MouseButton button = Qt::LeftButton)
    {
        CTabBarCtrl* control = Bar()->Control();
        ASSERT_LT(tab, control->count()) << TabTexts().join(u" | "_s).toStdString();
        const QRect rect = control->tabRect(tab);
        ASSERT_TRUE(rect.isValid());
        QTest::mouseClick(control, button, Qt::NoModifier, rect.center());
        QApplication::processEvents();
    }

    // タブバーへ追加 from the folder's menu: the dialog shows the open folder's entry selected, OK
    // keeps the list.
    void AddOpenFolderToTabBar(const QString& expectedLine)
    {
        QString selected;
        user.AnswerNextModal(u"OK"_s, [&](QWidget* dialog) {
            auto* list = dialog->findChild<QListWidget*>(QString::number(CAtabDialog::kListId));
            if (list && list->currentItem())
                selected = list->currentItem()->text();
        });
        // The tree's menu on the open folder (the context-menu key), then the dialog.
        user.ChooseInNextMenu(u"タブバーへ追加..."_s);
        user.MailWindow()->Tree()->setFocus();
        ASSERT_TRUE(user.PressKey(Qt::Key_Menu));
        ASSERT_TRUE(user.MenuChosen(u"the tree's タブバーへ追加"_s));
        ASSERT_TRUE(user.ModalAnswered(u"the add-to-tab-bar dialog"_s));
        EXPECT_TRUE(selected.contains(expectedLine)) << selected.toStdString();
    }

    // The listed folder of the mail window.
    QString ListedFolder() const { return InstalledAutoForwardListServices().ListFolderPath(); }

    QString workInbox;
    QString travel;
};

TEST_F(TabBarJourney, FoldersBecomeTabsThatReturnToTheirAccountFolderAndMessageAcrossARestart)
{
    ASSERT_NO_FATAL_FAILURE(WriteTwoAccounts());
    StartProgram();
    WideFrame();
    ASSERT_NE(Bar(), nullptr);
    ASSERT_TRUE(Bar()->isVisible());
    ASSERT_EQ(Bar()->Control()->count(), 1);

    // The work account's inbox, a message read in it, then added as tab 1.
    ASSERT_TRUE(user.ExpandFolder(kWorkAccount));
    OpenFolder(kWorkAccount + u"/受信"_s);
    ExpectListed({u"打ち合わせの日程"_s});
    SelectRow(u"打ち合わせの日程"_s);
    ASSERT_NO_FATAL_FAILURE(AddOpenFolderToTabBar(kWorkAccount));
    ASSERT_EQ(TheAtabManager().count, 1);
    EXPECT_EQ(Bar()->Control()->count(), 2) << TabTexts().join(u" | "_s).toStdString();
    EXPECT_TRUE(Bar()->GetTabText(1).contains(kWorkAccount)) << Bar()->GetTabText(1).toStdString();

    // Two more: the demo account's inbox and its folder 旅行.
    const QString demo = peers::DemoAccount().accountName;
    OpenFolder(demo + u"/受信"_s);
    ExpectListed({u"ご案内"_s});
    ASSERT_NO_FATAL_FAILURE(AddOpenFolderToTabBar(demo));
    OpenFolder(demo + u"/旅行"_s);
    ExpectListed({u"旅程表"_s});
    ASSERT_NO_FATAL_FAILURE(AddOpenFolderToTabBar(u"旅行"_s));
    ASSERT_EQ(TheAtabManager().count, 3);

    // Two compositions: tabs 4 and 5; the fifth brings the second forward.
    ASSERT_TRUE(user.RunCommand(kFileNewCommand));
    ASSERT_TRUE(user.WaitFor([] { return Compositions().size() == 1; }, u"the first composition"_s));
    ASSERT_TRUE(user.RunCommand(kFileNewCommand));
    ASSERT_TRUE(user.WaitFor([] { return Compositions().size() == 2; }, u"the second composition"_s));
    ASSERT_TRUE(user.WaitFor([&] { return Bar()->Control()->count() == 6; }, u"six tabs"_s))
        << TabTexts().join(u" | "_s).toStdString();
    ClickTab(3);
    ClickTab(5);
    EXPECT_TRUE(user.WaitFor([] { return ActiveComposition() == Compositions()[1]; },
                             u"tab 5 to activate the second composition"_s));
    ClickTab(4);
    EXPECT_TRUE(user.WaitFor([] { return ActiveComposition() == Compositions()[0]; },
                             u"tab 4 to activate the first composition"_s));

    // Tab 1: the work account, its inbox, the message last read there.
    ClickTab(1);
    EXPECT_TRUE(user.WaitFor([] { return CurrentAccountIndex == 1; }, u"tab 1 to make the work account current"_s));
    EXPECT_TRUE(user.WaitFor([&] { return ListedFolder().endsWith(u"受信.ctx"_s) && ListedFolder() == workInbox; },
                             u"tab 1 to list the work inbox"_s))
        << ListedFolder().toStdString();
    EXPECT_TRUE(user.WaitFor([&] { return user.SelectedSubject() == u"打ち合わせの日程"_s; },
                             u"tab 1 to select the message last read"_s))
        << user.SelectedSubject().toStdString();
    ExpectShown(u"来週の火曜日で。"_s);

    // Next and previous wrap around the fixed tabs; delete on tab 1 leaves two.
    ClickTab(3);
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_NEXT_TAB));
    EXPECT_EQ(user.Frame()->CurrentTab(), 0);
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_PREVIOUS_TAB));
    EXPECT_EQ(user.Frame()->CurrentTab(), 3);
    EXPECT_TRUE(user.WaitFor([&] { return ListedFolder() == travel; }, u"the previous tab to list 旅行"_s))
        << ListedFolder().toStdString();
    const QStringList before = TabTexts();
    user.Screenshot(u"tab_bar_three_entries_two_compositions"_s);
    CloseProgram();

    // After a restart the tabs are as left.
    StartProgram();
    ASSERT_NE(Bar(), nullptr);
    ASSERT_TRUE(user.WaitFor([&] { return Bar()->Control()->count() == 4; }, u"the three registered tabs"_s))
        << TabTexts().join(u" | "_s).toStdString();
    EXPECT_EQ(TabTexts().mid(1), before.mid(1, 3));
    ClickTab(1);
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_DELETE_TAB));
    EXPECT_EQ(TheAtabManager().count, 2);
    EXPECT_TRUE(user.WaitFor([&] { return Bar()->Control()->count() == 3; }, u"two registered tabs left"_s))
        << TabTexts().join(u" | "_s).toStdString();
    CloseProgram();

    // A folder deleted while the program was not running: its tab goes.
    ASSERT_TRUE(QFile::remove(travel));
    QDir(travel.chopped(4)).removeRecursively();
    StartProgram();
    ASSERT_TRUE(user.WaitFor([&] { return Bar()->Control()->count() == 2; }, u"the deleted folder's tab to go"_s))
        << TabTexts().join(u" | "_s).toStdString();
    EXPECT_FALSE(TabTexts().join(u'|').contains(u"旅行"_s)) << TabTexts().join(u" | "_s).toStdString();
}

TEST_F(TabBarJourney, ACompositionsTabIsNumberedMarkedWhenTypedInAndSavedFromItsMenu)
{
    ASSERT_NO_FATAL_FAILURE(WriteTwoAccounts());
    WriteProfile(u"Settings"_s, u"AddDocNumber"_s, u"1"_s);
    // Compositions other than view windows are titled by their subject only when the user asks.
    WriteProfile(u"Mailer"_s, u"SubjectTitleForOther"_s, u"1"_s);
    StartProgram();
    WideFrame();
    // A message waiting in the outbox, edited again: its composition is titled by its subject.
    {
        const QString text = u"From: demo <demo@example.jp>\r\nTo: sato@example.jp\r\nSubject: "_s
                             + QString::fromLatin1(peers::DemoEncodedWord(u"見積書の件"_s))
                             + u"\r\nDate: Mon, 14 Dec 2026 09:12:00 +0900\r\nMIME-Version: 1.0\r\n"_s
                               u"Content-Type: text/plain; charset=ISO-2022-JP\r\nContent-Transfer-Encoding: 7bit\r\n\r\n"_s
                             + QString::fromLatin1(peers::DemoIso2022Jp(u"見積書をお送りします。\r\n"_s));
        const std::unique_ptr<CComInfo> job(TheAccountManager().NewAccountInfo(0));
        ASSERT_TRUE(TheMailManager().StoreLocalMessage(job.get(), text, CurrentFolderSet.waiting, 1, nullptr, false));
    }
    ASSERT_TRUE(user.RunCommand(kFileNewCommand));
    ASSERT_TRUE(user.WaitFor([] { return Compositions().size() == 1; }, u"the first composition"_s));
    ClickTab(0);
    OpenFolder(u"待ち"_s);
    ExpectListed({u"見積書の件"_s});
    SelectRow(u"見積書の件"_s);
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_REEDIT_MESSAGE));
    ASSERT_TRUE(user.WaitFor([] { return Compositions().size() == 2; }, u"the edited message's composition"_s));
    const int tab = Bar()->FixedTabCount() + 1;
    ASSERT_TRUE(user.WaitFor([&] { return Bar()->GetTabText(tab).startsWith(u"2. 見積書の件"_s); },
                             u"the second composition's numbered tab"_s))
        << TabTexts().join(u" | "_s).toStdString();
    CTesmoDoc* quote = Compositions()[1];

    // Typing in its text marks the tab.
    ClickTab(tab);
    ASSERT_TRUE(user.WaitFor([&] { return ActiveComposition() == quote; }, u"the quote's composition to be active"_s));
    ASSERT_TRUE(user.WaitFor([] { return qobject_cast<CTesmoEV*>(QApplication::focusWidget()) != nullptr; },
                             u"the text to take the focus"_s, 5000));
    EXPECT_TRUE(Bar()->Control()->tabIcon(tab).isNull());
    ASSERT_TRUE(user.TypeText(u"よろしくお願いします。"_s));
    EXPECT_TRUE(user.WaitFor([&] { return !Bar()->Control()->tabIcon(tab).isNull(); },
                             u"the changed composition's tab to be marked"_s));
    user.Screenshot(u"tab_bar_marked_composition"_s);

    // Its menu's 上書き保存 saves it to a file; the mark goes and the tab takes the file's name.
    const QString saved = home.path() + u"/見積書の件.txt"_s;
    user.ChooseInNextMenu(u"上書き保存"_s);
    user.AnswerNextFileDialog(saved);
    ClickTab(tab, Qt::RightButton);
    ASSERT_TRUE(user.MenuChosen(u"the composition tab's 上書き保存"_s));
    ASSERT_TRUE(user.ModalAnswered(u"the save-as dialog"_s));
    ASSERT_TRUE(user.WaitFor([&] { return QFile::exists(saved); }, u"the composition to be saved"_s));
    EXPECT_FALSE(quote->IsModified());
    EXPECT_TRUE(user.WaitFor([&] { return Bar()->Control()->tabIcon(tab).isNull(); }, u"the mark to go"_s));
    EXPECT_TRUE(Bar()->GetTabText(tab).startsWith(u"2. 見積書の件.txt"_s)) << Bar()->GetTabText(tab).toStdString();
}

TEST_F(TabBarJourney, TheTabBarBesideTheMailBarIsShortAndAFloatingOneComesBackAfterARestart)
{
    ASSERT_NO_FATAL_FAILURE(WriteTwoAccounts());
    WriteProfile(u"Mailer"_s, u"TabBarMoveAble"_s, u"1"_s);
    WriteProfile(u"Mailer"_s, u"ViewFontPoint"_s, u"14"_s);
    const ScopedSetting<int> align(TabBarAlign), movable(TabBarMoveAble), movableToSave(TabBarMoveAbleToSave),
        viewPoints(ViewFontPoint);
    const ScopedSetting<QString> place(TabBarPositionStr);
    StartProgram();
    CMainFrame* frame = user.Frame();
    // The folder tree has the frame's folder-tree font, at the view font's size.
    ASSERT_NE(user.MailWindow(), nullptr);
    EXPECT_EQ(user.MailWindow()->Tree()->font(), frame->FolderTreeFont());
    EXPECT_NE(frame->FolderTreeFont(), QApplication::font());
    frame->showNormal();
    frame->setGeometry(40, 30, 1000, 700);
    QApplication::processEvents();
    ASSERT_NE(frame->MailBar(), nullptr);
    ASSERT_EQ(TabBarAlign, 0);
    EXPECT_EQ(frame->TabBarButtonsSet(), 1000 / 24) << "the bar on its own row spans the window";

    // Dragged onto the mail bar's row: the short bar of eight buttons.
    frame->removeToolBar(Bar());
    frame->insertToolBar(frame->MailBar(), Bar());
    Bar()->show();
    ASSERT_TRUE(user.WaitFor([&] { return TabBarAlign == 1; }, u"the tab bar to join the mail bar's row"_s))
        << TabBarAlign;
    EXPECT_EQ(frame->TabBarButtonsSet(), 8);
    user.Screenshot(u"tab_bar_beside_mail_bar"_s);

    // Floated (the drag off the frame: the bar becomes a window of its own).
    Bar()->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    Bar()->move(frame->geometry().topLeft() + QPoint(120, 200));
    Bar()->show();
    ASSERT_TRUE(user.WaitFor([&] { return TabBarAlign == 2; }, u"the floating tab bar's alignment"_s)) << TabBarAlign;
    EXPECT_EQ(frame->TabBarButtonsSet(), 8);
    const QPoint floated = Bar()->pos();
    CloseProgram();
    EXPECT_EQ(TabBarAlign, 2);
    EXPECT_FALSE(TabBarPositionStr.isEmpty());

    TabBarAlign = 0;
    TabBarPositionStr.clear();
    StartProgram();
    ASSERT_NE(Bar(), nullptr);
    EXPECT_TRUE(Bar()->isFloating());
    EXPECT_EQ(Bar()->pos(), floated);
    EXPECT_EQ(TabBarAlign, 2);
}

}  // namespace
