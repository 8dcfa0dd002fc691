// News: an account on INN fetches the group list, subscribes to a group, receives its articles,
// reads one and posts a follow-up, which the server then holds once, with References; the
// cancel command refuses another's article and posts one for the user's own.
#include "journey.h"

#include "foundation/mailer_settings.h"
#include "platform/messages.h"
#include "resources/string_ids.h"
#include "shell/frame_messages.h"
#include "shell/frame_services.h"
#include "resources/string_table.h"
#include "support/beep_counter.h"
#include "support/inn_server.h"
#include "transport/news_lists.h"
#include "transport/nntp_client.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QTest>

namespace {

const QString Group = u"korvi.journey"_s;
const QString ReaderName = u"hanako"_s;
const QString ReaderPassword = u"yomite-2026"_s;

class News : public Journey {
protected:
    void StartNewsServer()
    {
        QString why;
        if (!peers::InnServer::CanRun(&why))
            GTEST_SKIP() << why.toStdString();
        QString error;
        inn.SetCancelLockSecret("journey-canlock-2026");
        ASSERT_TRUE(inn.Start(&error)) << error.toStdString();
        // The server lets only its readers in.
        ASSERT_TRUE(inn.AddUser(ReaderName, ReaderPassword));
        ASSERT_TRUE(inn.CreateGroup(Group, true, &error)) << error.toStdString();
        ASSERT_EQ(inn.FeedArticles(
                      {peers::MakeTestArticle(Group, 1, 2000, u"j"_s), peers::MakeTestArticle(Group, 2, 2000, u"j"_s)},
                      &error),
                  2)
            << error.toStdString();
    }
    void WriteNewsAccount()
    {
        WriteMailAccount();
        const quint16 port = inn.ReaderPort();
        EditAccount([port](CAccountManeger& accounts, AccountOptions&) {
            accounts.SetAccountFlag(0, true, kFlagNews);
            AccountNewsRecord* news = accounts.NewsRecord(0);
            news->newsServer = u"127.0.0.1"_s;
            news->nntpPort = port;
            news->newsUserId = ReaderName;
            news->newsPassword = ReaderPassword;
            news->newsDisplayName = u"Demo User"_s;
            news->newsMailAddress = u"demo@example.test"_s;
        });
    }

    // The group list is empty until it is loaded from the server: the group-list command, its
    // load button and the kind of list.
    void LoadGroupList()
    {
        user.AnswerNextModalOpeningBox(u"サーバからロード"_s);
        user.AnswerNextModal(u"OK"_s);
        ASSERT_TRUE(user.RunCommand(CMainFrame::ID_NEWSGROUP_LIST));
        ASSERT_TRUE(user.ModalAnswered(u"the group list"_s));
        ASSERT_TRUE(user.ModalAnswered(u"the load's kind of list"_s));
        ASSERT_TRUE(user.WaitUntilIdle(u"the group list's load"_s));
    }

    peers::InnServer inn;
};

// Picks the group's row in the first list of the dialog that shows it.
bool PickGroup(QWidget* dialog, const QString& group)
{
    for (QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>()) {
        const QAbstractItemModel* model = view->model();
        for (int row = 0; model && row < model->rowCount(); ++row) {
            if (model->index(row, 0).data().toString().contains(group)) {
                view->setCurrentIndex(model->index(row, 0));
                return true;
            }
        }
    }
    return false;
}

// Clicks the dialog's button whose text starts with text (its mnemonic follows).
bool ClickButton(QWidget* dialog, const QString& text)
{
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (button->isVisible() && button->isEnabled() && button->text().startsWith(text)) {
            QTest::mouseClick(button, Qt::LeftButton);
            return true;
        }
    }
    return false;
}

// The group subscribed from the loaded list, in the group-list dialog.
void SubscribeFromLoadedList(UserDriver& user)
{
    bool picked = false;
    bool added = false;
    user.AnswerNextModal(u"OK"_s, [&](QWidget* dialog) {
        picked = PickGroup(dialog, Group);
        added = picked && ClickButton(dialog, u"追加"_s);
    });
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_NEWSGROUP_LIST));
    ASSERT_TRUE(user.ModalAnswered(u"the group list"_s));
    ASSERT_TRUE(picked) << "the group list does not show " << Group.toStdString();
    ASSERT_TRUE(added) << "the group list has no button to subscribe";
}

// The follow-up is the reply command (返信) on an article of a news account.
TEST_F(News, AFollowUpPostedFromTheProgramIsOnTheServerOnceWithReferences)
{
    StartMailServers();
    StartNewsServer();
    if (IsSkipped())
        return;
    WriteNewsAccount();
    StartProgram();

    ASSERT_NO_FATAL_FAILURE(LoadGroupList());

    ASSERT_NO_FATAL_FAILURE(SubscribeFromLoadedList(user));
    user.Screenshot(u"news_groups"_s);

    Receive();
    ASSERT_TRUE(user.ExpandFolder(u"NewsGroup"_s));
    OpenFolder(Group);
    ExpectListed({u"ニュースの試験 1"_s, u"ニュースの試験 2"_s});
    SelectRow(u"ニュースの試験 1"_s);
    ExpectShown(u"日本語の本文です。"_s);
    user.Screenshot(u"news_article"_s);

    // The follow-up: the reply command on the article.
    ASSERT_TRUE(user.ClickToolButton(u"返信"_s));
    ASSERT_TRUE(user.WaitFor([this] { return !user.OtherWindowTitles().isEmpty(); },
                             u"the follow-up's composition to open"_s, 10000));
    ASSERT_TRUE(user.TypeText(u"フォローアップの本文です。"_s));
    ASSERT_TRUE(user.ClickToolButton(u"直ぐ送信"_s));
    // The sent follow-up's composition closes when the post has ended; the server may hold the
    // article before the program has heard its answer.
    ASSERT_TRUE(user.WaitFor([this] { return user.OtherWindowTitles().isEmpty(); },
                             u"the follow-up's composition to close after the post"_s, 20000));
    ASSERT_TRUE(user.WaitUntilIdle(u"the post to end"_s));
    int low = 0;
    int high = 0;
    ASSERT_TRUE(user.WaitFor([&] { return inn.GroupRange(Group, &low, &high) && high == 3; },
                             u"the follow-up on the server"_s, 20000));
    const QByteArray article = inn.ReadArticle(Group, "3");
    EXPECT_TRUE(article.contains("References: " + peers::TestArticleId(1, u"j"_s))) << article.toStdString();
    EXPECT_EQ(inn.OverviewLines(Group).size(), 3);

    // キャンセル on another's article is refused; on the user's own follow-up it opens a composition
    // addressed to the follow-up's group, whose post has the server drop the follow-up. (The
    // server honours only cancels that prove themselves by Cancel-Lock: the reader's own posts
    // carry one, the other articles stay.)
    user.AnswerNextModal(u"OK"_s);
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_CANCEL_ARTICLE));
    ASSERT_TRUE(user.ModalAnswered(u"the refusal of another's article"_s));
    EXPECT_TRUE(user.AnsweredModalTexts().contains(StringTableText(NotOwnArticleStringId)));
    Receive();
    SelectRow(u"Re: ニュースの試験 1"_s);
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_CANCEL_ARTICLE));
    ASSERT_TRUE(user.WaitFor([this] { return !user.OtherWindowTitles().isEmpty(); },
                             u"the cancel's composition to open"_s, 10000));
    ASSERT_TRUE(user.ClickToolButton(u"直ぐ送信"_s));
    ASSERT_TRUE(user.WaitFor([this] { return user.OtherWindowTitles().isEmpty(); },
                             u"the cancel's composition to close after the post"_s, 20000));
    ASSERT_TRUE(user.WaitUntilIdle(u"the cancel's post to end"_s));
    EXPECT_TRUE(user.WaitFor([&] { return inn.ReadArticle(Group, "3").isEmpty(); },
                             u"the server to drop the own follow-up"_s, 20000))
        << inn.LogText().right(2000).toStdString();
    EXPECT_FALSE(inn.ReadArticle(Group, "1").isEmpty());
}

// Two groups subscribed in the group list: their folders are made at once, below NewsGroup, in
// the order they were subscribed (SortWithNewsg), without a restart or a receive.
TEST_F(News, SubscribedGroupsAppearAtOnceInSubscriptionOrder)
{
    StartMailServers();
    StartNewsServer();
    if (IsSkipped())
        return;
    QString error;
    for (const QString& group : {u"korvi.zeta"_s, u"korvi.alpha"_s})
        ASSERT_TRUE(inn.CreateGroup(group, true, &error)) << error.toStdString();
    WriteNewsAccount();
    WriteProfile(u"Mailer"_s, u"SortWithNewsg"_s, u"1"_s);
    StartProgram();

    ASSERT_NO_FATAL_FAILURE(LoadGroupList());

    bool added = true;
    user.AnswerNextModal(u"OK"_s, [&](QWidget* dialog) {
        for (const QString& group : {u"korvi.zeta"_s, u"korvi.alpha"_s})
            added = added && PickGroup(dialog, group) && ClickButton(dialog, u"追加"_s);
    });
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_NEWSGROUP_LIST));
    ASSERT_TRUE(user.ModalAnswered(u"the group list"_s));
    ASSERT_TRUE(added) << "the two groups could not be subscribed";

    ASSERT_TRUE(user.ExpandFolder(u"NewsGroup"_s));
    const QStringList labels = user.FolderLabels();
    const auto at = [&labels](const QString& name) {
        for (qsizetype i = 0; i < labels.size(); ++i) {
            if (labels[i].trimmed() == name)
                return i;
        }
        return qsizetype(-1);
    };
    const qsizetype parent = at(u"NewsGroup"_s);
    const qsizetype zeta = at(u"korvi.zeta"_s);
    const qsizetype alpha = at(u"korvi.alpha"_s);
    ASSERT_GE(parent, 0) << labels.join(u'\n').toStdString();
    EXPECT_GT(zeta, parent) << labels.join(u'\n').toStdString();
    EXPECT_GT(alpha, zeta) << "not in subscription order:\n" << labels.join(u'\n').toStdString();
    user.Screenshot(u"news_group_folders"_s);
}

// The newsgroup commands on the group selected in the tree: only the heads listed, then the
// selected article's body fetched; more rows than one fetch may take are refused.
TEST_F(News, TheGroupListCommandListsHeadsAndTheBodyCommandFetchesTheSelectedOne)
{
    StartMailServers();
    StartNewsServer();
    if (IsSkipped())
        return;
    WriteNewsAccount();
    StartProgram();
    ASSERT_NO_FATAL_FAILURE(LoadGroupList());
    ASSERT_NO_FATAL_FAILURE(SubscribeFromLoadedList(user));

    ASSERT_TRUE(user.ExpandFolder(u"NewsGroup"_s));
    OpenFolder(Group);
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_RECEIVE_NEWSGROUP_LIST));
    ASSERT_TRUE(user.WaitUntilIdle(u"the group's list to be received"_s));
    ExpectListed({u"ニュースの試験 1"_s, u"ニュースの試験 2"_s});
    // More rows selected than one fetch may take: a beep, and nothing fetched.
    SelectRow(u"ニュースの試験 1"_s);
    ASSERT_TRUE(user.PressKey(Qt::Key_A, Qt::ControlModifier));
    {
        const ScopedSetting<int> oneArticle(MaxArticleNewsCount, 1);
        const BeepCounter beeping;
        ASSERT_TRUE(user.RunCommand(CMainFrame::ID_RECEIVE_SELECTED_BODIES));
        ASSERT_TRUE(user.WaitUntilIdle(u"the refused fetch"_s));
        EXPECT_EQ(beeps, 1);
    }
    SelectRow(u"ニュースの試験 1"_s);
    EXPECT_FALSE(user.ViewText().contains(u"日本語の本文です。"_s));

    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_RECEIVE_SELECTED_BODIES));
    ASSERT_TRUE(user.WaitUntilIdle(u"the body to be received"_s));
    SelectRow(u"ニュースの試験 2"_s);
    SelectRow(u"ニュースの試験 1"_s);
    ExpectShown(u"日本語の本文です。"_s);

    // The group dropped from the subscriptions (its folder stays): the group commands name it
    // as not subscribed and receive nothing.
    TheNewsManager().WriteNewsgroupList(CurrentAccountIndex, nullptr, 0);
    ASSERT_EQ(TheNewsManager().IsNewsgroupInList(CurrentAccountIndex, Group), 0);
    const QStringList rowsBefore = user.ListSubjects();
    user.AnswerNextModal(u"OK"_s);
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_RECEIVE_NEWSGROUP));
    ASSERT_TRUE(user.ModalAnswered(u"the not-subscribed notice"_s));
    ASSERT_TRUE(user.WaitUntilIdle(u"the refused receive"_s));
    EXPECT_TRUE(user.AnsweredModalTexts().contains(StringTableText(NotSubscribedGroupStringId).replace(u"%1"_s, Group)))
        << user.AnsweredModalTexts().join(u'\n').toStdString();
    EXPECT_EQ(user.ListSubjects(), rowsBefore);
}

// A news link, as a click in a message or the command line hands it to the frame: "news:" and a
// subscribed group selects that group's folder; a link naming a server no account uses asks
// whether to make an account for it, and No leaves everything as it was.
TEST_F(News, ANewsLinkSelectsItsGroupAndAnUnknownServerIsOnlyAskedAbout)
{
    StartMailServers();
    StartNewsServer();
    if (IsSkipped())
        return;
    WriteNewsAccount();
    StartProgram();
    ASSERT_NO_FATAL_FAILURE(LoadGroupList());
    ASSERT_NO_FATAL_FAILURE(SubscribeFromLoadedList(user));
    OpenFolder(u"受信"_s);
    const QString groupFolder = MakeNewsGroupFolderPath(0, Group);
    ASSERT_NE(InstalledAutoForwardListServices().ListFolderPath(), groupFolder);

    ASSERT_TRUE(platform::PostFrameMessage(WM_NAVIGATE_TO, 0, std::make_unique<QString>(u"news:"_s + Group)));
    EXPECT_TRUE(user.WaitFor([&] { return InstalledAutoForwardListServices().ListFolderPath() == groupFolder; },
                             u"the group's folder to be selected"_s, 10000))
        << InstalledAutoForwardListServices().ListFolderPath().toStdString();
    user.Screenshot(u"news_link_group_selected"_s);

    const int accounts = TheAccountManager().CountUsedAccounts();
    user.AnswerNextModal(u"いいえ"_s);
    ASSERT_TRUE(platform::PostFrameMessage(WM_NAVIGATE_TO, 0,
                                           std::make_unique<QString>(u"news://news.unknown.example/"_s + Group)));
    ASSERT_TRUE(user.ModalAnswered(u"the question about a new account"_s));
    EXPECT_EQ(user.AnsweredModalTexts().last(),
              StringTableText(NewsAccountForServerStringId).replace(u"%1"_s, u"news.unknown.example"_s));
    EXPECT_EQ(TheAccountManager().CountUsedAccounts(), accounts);
    EXPECT_EQ(InstalledAutoForwardListServices().ListFolderPath(), groupFolder);
}

}  // namespace
