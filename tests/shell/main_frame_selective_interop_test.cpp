// The selective receive against a Dovecot on loopback: the server's messages are listed into the
// account's remote folder, marked, and the marks carried out or cancelled on the connection the
// listing kept.

#include "frame_fakes.h"

#include "foundation/temporary_data_folder.h"
#include "mail/mail_manager.h"
#include "support/dovecot_server.h"
#include "support/pop3_test_account.h"
#include "support/scoped_setting.h"
#include "transport/pop3_client.h"

#include <QDir>
#include <QRegularExpression>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {

// One mailbox serves the whole suite, so a test has to call Seed before it relies on what the
// server holds.
const QString kUser = u"sentaku"_s;
const QString kSelectiveUserPassword = u"Selective-Secret-3"_s;

// The tree's remote folder of each account, and a list whose selected rows are the test's.
class RemoteFolderList : public SelectiveReceiveServices {
public:
    // Mark replaces these rows before it sends a command; they are what the frame's mark handlers
    // find selected.
    std::vector<int> selectedRows;

    QString RemoteFolderPath(int accountIndex) override
    {
        const QString account = TheAccountManager().GetAccountFolderPath(accountIndex);
        // mkpath also succeeds when the directory is already there, so the frame and the Remote
        // helper can both ask for the path repeatedly.
        QDir().mkpath(account + u"リモート"_s);
        return account + u"リモート.ctx"_s;
    }
    // The row of a message in the remote folder is its entry in the selection.
    void SetRemoteActionOfSelected(int action) override
    {
        // Row and selection entry share an index because the listing writes the heads in the
        // server's order into a folder that holds nothing else.
        for (int row : selectedRows)
            ThePop3Manager().SetSelectionAction(row, action);
    }
};

class SelectiveWithDovecot : public FrameFixture {
protected:
    // A failure here leaves dovecot_ null and the reason in dovecotError_. Whether that means a
    // skip or a failure is decided in SetUp.
    static void SetUpTestSuite()
    {
        if (!peers::DovecotServer::CanRun(&dovecotError_))
            return;
        dovecot_ = new peers::DovecotServer;
        // The user is added only if the server started. If either step fails the server is deleted
        // and the pointer cleared, which SetUp tests for.
        if (!dovecot_->Start(&dovecotError_) || !dovecot_->AddUser(kUser, kSelectiveUserPassword)) {
            delete dovecot_;
            dovecot_ = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        delete dovecot_;
        dovecot_ = nullptr;
    }
    void SetUp() override
    {
        FrameFixture::SetUp();
        // A machine that cannot run Dovecot skips the test; one that can, but where the start or
        // the user failed, fails it at the assertion below.
        if (!peers::DovecotServer::CanRun(nullptr))
            GTEST_SKIP() << dovecotError_.toStdString();
        ASSERT_NE(dovecot_, nullptr) << dovecotError_.toStdString();
        // What the account receives stays on the server.
        jobs.deleteAfterReceive = 0;
        SetFrameServices(&jobs);
        // No substitute sessions are installed, as the receive has to reach the real server.
        SetPop3Sessions(nullptr);
        withoutViews_.frame = frame.get();
        platform::SetMainFrameReceiver(&withoutViews_);
        previousList_ = SetSelectiveReceiveServices(&list);
        // The selection belongs to a shared manager, so entries left by an earlier test would make
        // this one start with an open list.
        ThePop3Manager().ClearSelection();
        MakeReceiveBackupFile = 0;
        jobs.currentAccount = 0;
        AccountTableSlot* slot = TheAccountManager().Slot(0);
        slot->inUse = 1;
        slot->accountName = u"選択受信"_s;
        slot->receiveServer = u"127.0.0.1"_s;
        // The port is read from the running server, so SetUp needs dovecot_ to be non-null by this
        // point.
        slot->receivePort = dovecot_->Pop3Port();
        slot->userId = kUser;
        slot->password = kSelectiveUserPassword;
        TheAccountManager().SetAccountFlag(0, false, kFlagApop);
        TheAccountManager().SetAccountFlag(0, true, kFlagSkipReceived);
        frame->CreateRemoteBar();
    }
    void TearDown() override
    {
        ThePop3Manager().ClearSelection();
        SetSelectiveReceiveServices(previousList_);
        // The frame becomes the receiver again before withoutViews_, a member of this fixture, is
        // destroyed.
        platform::SetMainFrameReceiver(frame.get());
        FrameFixture::TearDown();
    }

    // Messages numbered 501 onwards in the user's mailbox.
    void Seed(int messages)
    {
        QList<QByteArray> mail;
        for (int i = 0; i < messages; ++i)
            mail << peers::MakeTestMessage(501 + i, 3000);
        // A failed assertion leaves just this helper, not the calling test, which then goes on
        // with the mailbox as it is.
        ASSERT_TRUE(dovecot_->WriteMailbox(kUser, mail));
    }
    // Each expected number has the count 1, so comparing with the maps read back also catches a
    // message stored twice.
    static QMap<int, int> Numbers(std::initializer_list<int> numbers)
    {
        QMap<int, int> counts;
        for (int number : numbers)
            counts[number] = 1;
        return counts;
    }
    // Counts the mailbox by the number in the Message-ID: interop.501 adds one to entry 501. A
    // message without such a header would be counted under 0, because an empty capture converts to
    // 0, and would break the comparison.
    QMap<int, int> OnServer() const
    {
        static const QRegularExpression messageId(u"\\nMessage-ID: <interop\\.(\\d+)@example\\.net>"_s,
                                                  QRegularExpression::CaseInsensitiveOption);
        QMap<int, int> counts;
        for (const QByteArray& message : dovecot_->ReadMailbox(kUser))
            ++counts[messageId.match(QString::fromLatin1(message)).captured(1).toInt()];
        return counts;
    }
    QString Inbox() const { return TheAccountManager().GetAccountFolderPath(0) + u"受信.ctx"_s; }
    QString Remote() { return list.RemoteFolderPath(0); }
    QMap<int, int> Stored(const QString& folder) const { return peers::CountStoredTestMessages(folder); }
    void Mark(std::vector<int> rows, int command)
    {
        list.selectedRows = std::move(rows);
        EXPECT_TRUE(frame->OnSelectiveCommand(command));
    }
    // isHidden looks at the bar's own state; isVisible would also depend on the frame window being
    // shown.
    bool BarShown() const { return !frame->SelectiveReceiveBar->isHidden(); }

    static inline peers::DovecotServer* dovecot_ = nullptr;
    static inline QString dovecotError_;
    TemporaryDataFolder data;
    TableJobServices jobs;
    RemoteFolderList list;
    WithoutViews withoutViews_;
    SelectiveReceiveServices* previousList_ = nullptr;
    // Built before SetUp fills in account slot 0 for the test server.
    const ScopedSetting<AccountTableSlot> slot_{*TheAccountManager().Slot(0)};
    const ScopedSetting<int> warning_{WarningForRemote, 1}, backup_{MakeReceiveBackupFile};
};

TEST_F(SelectiveWithDovecot, TheMarkedMessagesAreReceivedOrDeletedAndTheRestLeftOnTheServer)
{
    Seed(5);
    frame->OnSelectiveReceive();

    // Each server message's head stands in the remote folder, in the server's order.
    EXPECT_EQ(Stored(Remote()), Numbers({501, 502, 503, 504, 505}));
    EXPECT_EQ(Pop3SelectionCount(), 5);
    EXPECT_TRUE(BarShown());
    // The listing is over and its flag is down, yet the open list still counts as busy, which
    // keeps other receives out until it is executed or cancelled.
    EXPECT_EQ(SelectiveReceiveFlag.load(), 0);
    EXPECT_EQ(IsBusy(1), 1);
    const QString firstHead = TheMailManager().ReadMessageText(Remote(), 0, TheMailManager().ReadFolderIndex(Remote()));
    // The seeded messages are made with a size of 3000, so a shorter text shows that the head
    // alone was fetched.
    EXPECT_LT(firstHead.size(), 3000);

    // Rows 0 and 2 are 501 and 503, to receive; row 1 is 502, to delete. Row 3 is marked for
    // deletion and then unmarked, and row 4 is not touched, so 504 and 505 must stay on the server
    // and out of the inbox.
    Mark({0, 2}, CMainFrame::ID_SELECTIVE_MARK_RECEIVE);
    Mark({1}, CMainFrame::ID_SELECTIVE_MARK_DELETE);
    Mark({3}, CMainFrame::ID_SELECTIVE_MARK_DELETE);
    Mark({3}, CMainFrame::ID_SELECTIVE_MARK_NONE);
    frame->OnSelectiveCommand(CMainFrame::ID_SELECTIVE_EXECUTE);

    EXPECT_EQ(Stored(Inbox()), Numbers({501, 503}));
    const QString received = TheMailManager().ReadMessageText(Inbox(), 0, TheMailManager().ReadFolderIndex(Inbox()));
    EXPECT_GE(received.size(), 3000);
    // Received messages stay on the server, as the account keeps them there.
    EXPECT_EQ(OnServer(), Numbers({501, 503, 504, 505}));
    // Executing does not clean the remote folder: the head of 502 is still there although its
    // message has gone from the server.
    EXPECT_EQ(Stored(Remote()), Numbers({501, 502, 503, 504, 505}));
    EXPECT_FALSE(BarShown());
    EXPECT_EQ(Pop3SelectionCount(), 0);
    EXPECT_EQ(IsBusy(1), 0);
    EXPECT_EQ(CommunicatingFlag.load(), 0);
}

TEST_F(SelectiveWithDovecot, CancelLeavesTheServerAsItWasAndTheNextListReplacesTheOld)
{
    Seed(3);
    frame->OnSelectiveReceive();
    // The marks below index into the selection, so there is no point in going on without all three
    // entries.
    ASSERT_EQ(Pop3SelectionCount(), 3);
    Mark({0}, CMainFrame::ID_SELECTIVE_MARK_RECEIVE);
    Mark({1, 2}, CMainFrame::ID_SELECTIVE_MARK_DELETE);
    // Both kinds of mark are pending at this point, so the checks below cover a receive and a
    // deletion that must not happen.
    frame->OnSelectiveCommand(CMainFrame::ID_SELECTIVE_CANCEL);

    EXPECT_EQ(OnServer(), Numbers({501, 502, 503}));
    EXPECT_TRUE(Stored(Inbox()).isEmpty());
    EXPECT_FALSE(BarShown());
    EXPECT_EQ(Pop3SelectionCount(), 0);
    EXPECT_EQ(IsBusy(1), 0);

    // The remote folder exists now: the second list asks first, then stands in it alone.
    boxes.queueAnswer(platform::IDOK);
    frame->OnSelectiveReceive();
    // One box in total: the first listing found no folder file and did not ask.
    EXPECT_EQ(boxes.texts().count(u"CWarningFroRemoteDialog"_s), 1);
    // A count of 1 for each number shows the folder was emptied before the second listing;
    // otherwise each head would be there twice.
    EXPECT_EQ(Stored(Remote()), Numbers({501, 502, 503}));
    EXPECT_EQ(Pop3SelectionCount(), 3);
    EXPECT_TRUE(BarShown());
    // Ends the second list too, which still holds the connection.
    frame->OnSelectiveCommand(CMainFrame::ID_SELECTIVE_CANCEL);
    EXPECT_EQ(OnServer(), Numbers({501, 502, 503}));
}

TEST_F(SelectiveWithDovecot, AListingThatFindsNothingOrFailsOpensNoList)
{
    struct Row {
        const char* name;
        int messages;
        QString password;
    };
    const Row rows[] = {
        {"empty mailbox", 0, kSelectiveUserPassword},
        {"wrong password", 2, u"wrong"_s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Seed(row.messages);
        TheAccountManager().Slot(0)->password = row.password;
        // With the warning off no box needs an answer, whether or not an earlier row has left a
        // remote folder file.
        WarningForRemote = 0;
        frame->OnSelectiveReceive();

        EXPECT_FALSE(BarShown());
        EXPECT_EQ(Pop3SelectionCount(), 0);
        EXPECT_EQ(IsBusy(1), 0);
        EXPECT_TRUE(Stored(Remote()).isEmpty());
        // The seeded numbers are distinct, so the size of the map equals the number of messages.
        EXPECT_EQ(OnServer().size(), row.messages);
    }
}

}  // namespace
