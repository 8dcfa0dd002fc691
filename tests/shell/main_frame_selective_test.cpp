// The selective receive's commands without a server: its refusals, the remote folder's warning
// and emptying, the bar and its buttons, and how an open list is closed.

#include "frame_fakes.h"

#include "foundation/temporary_data_folder.h"
#include "mail/account_flags.h"
#include "mail/mail_manager.h"
#include "support/scoped_setting.h"
#include "transport/pop3_client.h"

#include <QAction>
#include <QDir>
#include <QRegularExpression>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {

// The tree, the list and the IMAP4 and news listings, noting what they are asked.
class FakeSelectiveViews : public SelectiveReceiveServices, public CallLog {
public:
    // Left empty, it stands for a tree that has no remote folder for the account.
    QString remoteFolder;
    bool emptyOk = true;
    QString listFolder;
    int imapListed = 0;  // messages the IMAP4 listing leaves in the selection
    // The value the listing returns: 1 for success, 0 for a failed listing.
    int imapResult = 1;

    QString RemoteFolderPath(int accountIndex) override
    {
        Note(u"remote folder %1"_s.arg(accountIndex));
        return remoteFolder;
    }
    // Notes the request and then really empties the folder through the base class, so a test can
    // count what is left on disk. With emptyOk false the base is not called and the messages stay.
    bool EmptyFolder(const QString& folder) override
    {
        Note(u"empty"_s);
        return emptyOk && SelectiveReceiveServices::EmptyFolder(folder);
    }
    void ReselectRememberedItem() override { Note(u"reselect"_s); }
    void SetRemoteActionOfSelected(int action) override { Note(u"mark %1"_s.arg(action)); }
    void RedrawList() override { Note(u"redraw"_s); }
    QString ListFolderPath() override { return listFolder; }
    // Writes the flag's value at the moment of the call into the note, as in "imap list taro
    // リモート.ctx flag 1". That is how a test sees a flag that is already cleared again when the
    // command returns.
    int ImapListInboxForSelection(CComInfo*, const QString&, int, const QString& user, const QString&,
                                  const QString& folder) override
    {
        Note(u"imap list %1 %2 flag %3"_s.arg(user, QFileInfo(folder).fileName()).arg(SelectiveReceiveFlag.load()));
        // Leaves as many entries as the test asks for, which is what the frame goes by when it
        // decides about the bar.
        ThePop3Manager().SetSelectionCount(imapListed);
        return imapResult;
    }
    int ListNewsHeadersForSelection(CComInfo*, int* newsCount) override
    {
        Note(u"news list"_s);
        // The count is an optional output; 7 is just a value a test can recognise.
        if (newsCount)
            *newsCount = 7;
        return 1;
    }
};

// The chosen-mail session notes the actions it finds in the selection and, as the client does,
// leaves no selection behind.
class ChosenSessionServices : public FakeFrameServices {
public:
    // Grows with each session, so a test that runs several has to clear it in between.
    std::vector<int> actionsSeen;
    bool sawUidls = false;
    // The actions have to be read before the count is set to 0, since that drops the entries. The
    // base class then notes the session and supplies the result.
    int ReceiveChosenMail(CComInfo* job, const QStringList* uidls, const QString& host, int port, const QString& user,
                          const QString& password) override
    {
        for (int i = 0; i < Pop3SelectionCount(); ++i)
            actionsSeen.push_back(ThePop3Manager().SelectionAction(i));
        // Tells whether the caller passed a list of ids at all, not whether the list had entries.
        sawUidls = uidls != nullptr;
        ThePop3Manager().SetSelectionCount(0);
        return FakeFrameServices::ReceiveChosenMail(job, uidls, host, port, user, password);
    }
};

class SelectiveReceive : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        // One object serves as frame services and as POP3 sessions, so new jobs, log-ons and
        // sessions end up in a single call log.
        SetFrameServices(&chosen);
        SetPop3Sessions(&chosen);
        // The prompt is answered by the fake, so logOnOk decides whether a log-on goes through,
        // and the question is noted as well.
        SetLogOnPrompt(
            [this](LogOnKind kind, QString& user, QString& password) { return chosen.AskLogOn(kind, user, password); });
        previousViews_ = SetSelectiveReceiveServices(&views);
        // With no runner set, the warning goes through the ordinary dialog path and can be
        // answered and counted in `boxes`. The earlier runner is put back in TearDown.
        previousRunner_ = SetRemoteFolderWarningRunner(nullptr);
        ThePop3Manager().ClearSelection();
        chosen.currentAccount = 0;
        TheAccountManager().Slot(0)->inUse = 1;
        TheAccountManager().Slot(0)->receiveServer = u"pop.example.co.jp"_s;
        TheAccountManager().Slot(0)->receivePort = 110;
        const QString account = TheAccountManager().GetAccountFolderPath(0);
        // This makes the directory but not the .ctx file beside it, so the folder does not count
        // as existing until a message is stored.
        ASSERT_TRUE(QDir().mkpath(account + u"リモート"_s));
        views.remoteFolder = account + u"リモート.ctx"_s;
        frame->CreateRemoteBar();
    }
    void TearDown() override
    {
        ThePop3Manager().ClearSelection();
        SetSelectiveReceiveServices(previousViews_);
        SetRemoteFolderWarningRunner(previousRunner_);
        FrameFixture::TearDown();
    }
    // Stores real messages through a manager of its own, which creates the folder file. A failed
    // assertion ends this helper but not the calling test.
    void StoreInRemoteFolder(int messages)
    {
        CPop3Maneger store;
        for (int i = 1; i <= messages; ++i) {
            const QByteArray text = "Subject: =?UTF-8?B?5LiA6Kan?= " + QByteArray::number(i) + "\r\n\r\n本文\r\n";
            ASSERT_TRUE(store.StoreMessageIntoFolderPath(text, views.remoteFolder));
        }
    }
    int InRemoteFolder() const { return TheMailManager().CountFolderMessages(views.remoteFolder, nullptr); }
    QToolBar* Bar() const { return frame->SelectiveReceiveBar; }
    // A list open from the account, its actions as given.
    void HoldSelection(const std::vector<int>& actions, int imap = 0)
    {
        ThePop3Manager().SetSelectionCount(int(actions.size()));
        for (size_t i = 0; i < actions.size(); ++i)
            ThePop3Manager().SetSelectionAction(int(i), actions[i]);
        frame->SelectiveAccountIndex = 0;
        frame->SelectiveImapFlag = imap;
        Bar()->show();
    }

    TemporaryDataFolder data;
    ChosenSessionServices chosen;
    FakeSelectiveViews views;
    const ScopedSetting<int> warning_{WarningForRemote, 1};
    const ScopedSetting<AccountTableSlot> slot_{*TheAccountManager().Slot(0)};
    SelectiveReceiveServices* previousViews_ = nullptr;
    RemoteFolderWarningRunner previousRunner_ = nullptr;
};

TEST_F(SelectiveReceive, IsRefusedWithABeepWhileBusyAndForBoardAndNewsAccounts)
{
    struct Row {
        const char* name;
        int flags;
        bool communicating;
        int selection;
    };
    const Row rows[] = {
        {"web-board account", kFlagWebBoard, false, 0},
        {"news account", kFlagNews, false, 0},
        {"a session runs", 0, true, 0},
        {"a list is open", 0, false, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        chosen.calls.clear();
        chosen.beeps = 0;
        chosen.flags = row.flags;
        // A running session and an open list are separate reasons to refuse, so a row sets up one
        // or the other.
        if (row.communicating)
            BeginBusy();
        ThePop3Manager().SetSelectionCount(row.selection);

        // The command is disabled and, when called regardless, refuses by itself. The tree and the
        // list are not asked, so the refusal comes before the remote folder is touched.
        EXPECT_FALSE(frame->OnUpdateSelectiveReceive());
        frame->OnSelectiveReceive();
        EXPECT_EQ(chosen.beeps, 1);
        EXPECT_EQ(chosen.Calls(), QStringList{u"record 512 33175"_s});
        EXPECT_TRUE(views.Calls().isEmpty());

        // Both kinds of busy state are taken back after each row, or the next one would be refused
        // for the wrong reason.
        EndBusy(true);
        ThePop3Manager().SetSelectionCount(0);
    }
    chosen.flags = 0;
    // With the flags, the session and the selection cleared the command is available again, so the
    // refusals above came from the rows' own settings.
    EXPECT_TRUE(frame->OnUpdateSelectiveReceive());
}

TEST_F(SelectiveReceive, TheRemoteFolderIsEmptiedAfterTheWarningWhenItExists)
{
    struct Row {
        const char* name;
        int warning;
        int stored;  // -1: the folder does not exist yet
        int answer;
        bool emptyOk;
        bool hasFolder;
        bool asked;
        bool pathGiven;
        int beeps;
        int left;
    };
    // Cancelling the warning and failing to empty both give an empty path and keep the two
    // messages, but just the failure beeps, since cancelling was the user's own choice.
    const Row rows[] = {
        {"warning cancelled", 1, 2, platform::IDCANCEL, true, true, true, false, 0, 2},
        {"warning answered yes", 1, 2, platform::IDOK, true, true, true, true, 0, 0},
        {"warning switched off", 0, 2, 0, true, true, false, true, 0, 0},
        {"no folder file yet", 1, -1, 0, true, true, false, true, 0, 0},
        {"the list cannot empty it", 0, 2, 0, false, true, false, false, 1, 2},
        {"the tree has no such account", 1, -1, 0, true, false, false, false, 1, 0},
    };
    int n = 0;
    for (const Row& row : rows) {
        // Messages kept by the cancelled row would otherwise still be there when the next row
        // counts.
        SCOPED_TRACE(row.name);
        // A folder of its own for each row.
        const QString name = u"リモート%1"_s.arg(++n);
        ASSERT_TRUE(QDir().mkpath(TheAccountManager().GetAccountFolderPath(0) + name));
        views.remoteFolder = TheAccountManager().GetAccountFolderPath(0) + name + u".ctx"_s;
        // The value -1 stores nothing, so the folder file is not created and no warning is due
        // even with the setting on.
        if (row.stored > 0)
            StoreInRemoteFolder(row.stored);
        // Cleared after the path was built, so that the fake answers with no folder at all.
        if (!row.hasFolder)
            views.remoteFolder.clear();
        views.emptyOk = row.emptyOk;
        WarningForRemote = row.warning;
        chosen.beeps = 0;
        // The boxes add up over the rows, so the difference is compared. An answer of 0 in a row
        // means that no box is expected and none is queued.
        const int boxesBefore = boxes.count();
        if (row.answer != 0)
            boxes.queueAnswer(row.answer);

        const QString path = frame->PrepareRemoteFolder();
        EXPECT_EQ(boxes.count() - boxesBefore, row.asked ? 1 : 0);
        if (row.asked) {
            EXPECT_EQ(boxes.texts().last(), u"CWarningFroRemoteDialog"_s);
        }
        // An empty path is the sign that the receive must not go on; otherwise the folder's own
        // path comes back.
        EXPECT_EQ(path, row.pathGiven ? views.remoteFolder : QString());
        EXPECT_EQ(chosen.beeps, row.beeps);
        // Without a folder path there is nothing to count.
        if (row.hasFolder) {
            EXPECT_EQ(InRemoteFolder(), row.left);
        }
    }
}

TEST_F(SelectiveReceive, TheBarHoldsItsFiveButtonsAndIsMadeHidden)
{
    ASSERT_NE(Bar(), nullptr);
    EXPECT_TRUE(Bar()->isHidden());
    QStringList buttons;
    for (QAction* action : Bar()->actions())
        buttons << action->objectName() + u' ' + action->text();
    // The order is that of the buttons, not of the ids: 33181 stands third. The object name has to
    // be the bare id, because the next test looks the actions up by it.
    EXPECT_EQ(buttons,
              (QStringList{u"33177 受信"_s, u"33178 削除"_s, u"33181 戻す"_s, u"33179 実行"_s, u"33180 キャンセル"_s}));
}

// The bar's buttons and the same buttons of the select-and-receive window reach one handler each.
// With an IMAP4 list open outside the remote folder, executing refuses with a beep and cancelling
// redraws the list.
TEST_F(SelectiveReceive, EachButtonIdReachesItsHandler)
{
    struct Row {
        int id;
        bool onBar;
        const char* call;
        int beeps;
    };
    // Receive is action 1, delete is 3 and back to unmarked is 0. The two rows without a call are
    // the execute buttons, which are expected to beep instead.
    const Row rows[] = {
        {33177, true, "mark 1", 0}, {33178, true, "mark 3", 0}, {33181, true, "mark 0", 0}, {33179, true, nullptr, 1},
        {33180, true, "redraw", 0}, {562, false, "mark 1", 0},  {563, false, "mark 3", 0},  {568, false, "mark 0", 0},
        {566, false, nullptr, 1},   {567, false, "redraw", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        // Opened afresh for each row, because the cancel rows close the list. The 1 marks it as an
        // IMAP4 list.
        HoldSelection({1, 0}, 1);
        views.calls.clear();
        chosen.beeps = 0;
        if (row.onBar) {
            // Triggering the action goes through the button's connection to the frame, whereas the
            // window's ids are given to the command handler directly.
            auto* action = Bar()->findChild<QAction*>(QString::number(row.id));
            ASSERT_NE(action, nullptr);
            action->trigger();
        } else {
            EXPECT_TRUE(frame->OnSelectiveCommand(row.id));
        }
        // Other notes, such as questions about the folder path, are left out; how often a handler
        // asks for it does not matter here.
        QStringList calls = views.Calls().filter(QRegularExpression(u"^(mark|redraw)"_s));
        EXPECT_EQ(calls, row.call ? QStringList{QString::fromUtf8(row.call)} : QStringList());
        EXPECT_EQ(chosen.beeps, row.beeps);
        ThePop3Manager().ClearSelection();
    }
    // An id that belongs to none of the buttons has to be reported as not handled.
    EXPECT_FALSE(frame->OnSelectiveCommand(33175));
}

TEST_F(SelectiveReceive, ExecuteCarriesTheMarksOutAndCancelClearsThemOnTheKeptConnection)
{
    struct Row {
        const char* name;
        bool execute;
        std::vector<int> seen;
    };
    // Cancel runs the same kind of session as execute, but with the marks {1, 3, 0, 1} set to {0,
    // 0, 0, 0} beforehand, so the session finds nothing to receive or delete.
    const Row rows[] = {
        {"execute", true, {1, 3, 0, 1}},
        {"cancel", false, {0, 0, 0, 0}},
    };
    // With a user and a password in the account, the session can log on without the prompt.
    TheAccountManager().Slot(0)->userId = u"taro"_s;
    TheAccountManager().Slot(0)->password = u"secret"_s;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        chosen.actionsSeen.clear();
        chosen.calls.clear();
        HoldSelection({1, 3, 0, 1});
        row.execute ? frame->OnSelectiveExecute() : frame->OnSelectiveCancel();

        EXPECT_EQ(chosen.actionsSeen, row.seen);
        // The session gets no id list; what to do comes from the selection's actions alone.
        EXPECT_FALSE(chosen.sawUidls);
        EXPECT_TRUE(chosen.Calls().contains(u"new job 0"_s));
        EXPECT_TRUE(chosen.Calls().contains(u"pop3 taro chosen ui"_s));
        EXPECT_TRUE(Bar()->isHidden());
        EXPECT_EQ(Pop3SelectionCount(), 0);
        EXPECT_EQ(chosen.beeps, 0);
    }
}

// A list that could not be closed on the server (its log-on prompt cancelled) is dropped all the
// same: with the bar gone nothing could end it, and every receive would stay refused as busy.
TEST_F(SelectiveReceive, AListWhoseLogOnIsRefusedIsDroppedAllTheSame)
{
    // The account has no password here, so the prompt is needed, and the fake now refuses it.
    chosen.logOnOk = false;
    for (const bool execute : {true, false}) {
        SCOPED_TRACE(execute ? "execute" : "cancel");
        HoldSelection({1, 3});
        execute ? frame->OnSelectiveExecute() : frame->OnSelectiveCancel();
        EXPECT_TRUE(chosen.Calls().contains(u"log on POP3"_s));
        // Nothing was recorded, so the session was not reached and the selection must have been
        // dropped by the frame itself.
        EXPECT_TRUE(chosen.actionsSeen.empty());
        EXPECT_EQ(Pop3SelectionCount(), 0);
        EXPECT_EQ(IsBusy(1), 0);
        EXPECT_TRUE(Bar()->isHidden());
    }
}

TEST_F(SelectiveReceive, ExecuteAndCancelWithoutAListBeep)
{
    frame->OnSelectiveExecute();
    frame->OnSelectiveCancel();
    // One beep for each of the two commands; neither creates a job.
    EXPECT_EQ(chosen.beeps, 2);
    EXPECT_TRUE(chosen.Calls().filter(u"new job"_s).isEmpty());
}

// The listing runs between the remote folder's preparation and the bar, with the selective flag
// set; the bar comes only when the listing left a selection.
TEST_F(SelectiveReceive, TheBarIsShownOnlyWhenTheListingLeavesASelection)
{
    chosen.flags = kFlagImap4;
    for (const int listed : {3, 0}) {
        SCOPED_TRACE(listed);
        views.calls.clear();
        views.imapListed = listed;
        // The first pass leaves the bar shown, so it is hidden again before the pass that must not
        // show it.
        Bar()->hide();
        frame->OnSelectiveReceive();

        // The folder is asked for and emptied before the listing writes into it. The 1 at the end
        // is the selective flag during the listing; below it is expected to be 0 again.
        EXPECT_EQ(views.Calls(), (QStringList{u"remote folder 0"_s, u"empty"_s, u"reselect"_s,
                                              u"imap list taro リモート.ctx flag 1"_s}));
        EXPECT_EQ(Bar()->isHidden(), listed == 0);
        // The flag follows the account's type, so it is set even when nothing was listed.
        EXPECT_EQ(frame->SelectiveImapFlag, 1);
        EXPECT_EQ(SelectiveReceiveFlag.load(), 0);
        // A selection left from the first pass would count as an open list, and the second receive
        // would be refused.
        ThePop3Manager().ClearSelection();
    }
}

TEST_F(SelectiveReceive, AFailedListingForgetsTheTypedPassword)
{
    chosen.flags = kFlagImap4;
    // The listing fails and leaves no entries, so the session's password has to be gone and the
    // bar has to stay hidden.
    views.imapResult = 0;
    frame->OnSelectiveReceive();
    QString user;
    QString password;
    TheAccountManager().GetSessionLogon(0, &user, &password);
    EXPECT_TRUE(password.isEmpty());
    EXPECT_TRUE(Bar()->isHidden());
}

TEST_F(SelectiveReceive, ANewsAccountListsArticleHeadsThroughTheNewsVariant)
{
    chosen.flags = kFlagNews;
    // The fetch is called directly, because the receive command refuses news accounts. Account 4
    // differs from the fixture's account 0, so the last check shows that the index is taken from
    // the job.
    auto job = chosen.NewAccountInfo(4);
    int newsCount = 0;
    EXPECT_EQ(frame->FetchSelectiveHeaders(job.get(), &newsCount), 1);
    EXPECT_EQ(newsCount, 7);
    EXPECT_EQ(views.Calls(), QStringList{u"news list"_s});
    EXPECT_EQ(frame->SelectiveAccountIndex, 4);
}

}  // namespace
