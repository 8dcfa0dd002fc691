// The frame's receive body with the real POP3 client, against the scripted POP3 server.

#include "frame_fakes.h"

#include "foundation/temporary_data_folder.h"
#include "mail/mail_manager.h"
#include "mail/store_received.h"
#include "support/scoped_setting.h"
#include "transport/pop3_client.h"
#include "transport/pop3_fake_server.h"

#include <QDir>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

using pop3test::FakeMailbox;
using pop3test::MakeMessage;
using pop3test::ServePop3;
using sockettest::ScriptedServer;

// Points account 0 at a scripted server on the loopback address and runs the frame's receive body
// with the real client. The other frame services stay the fakes of the base fixture.
class ReceiveWithPop3Client : public FrameFixture {
protected:
    // The base SetUp goes first because the lines after it use the frame and replace what is
    // installed for the fake sessions.
    void SetUp() override
    {
        FrameFixture::SetUp();
        withoutViews_.frame = frame.get();
        platform::SetMainFrameReceiver(&withoutViews_);
        // The real client, not the fake sessions.
        SetPop3Sessions(nullptr);
        previousDialup_ = SetDialupWindows(&hangUps);
        MakeReceiveBackupFile = 0;
        AccountTableSlot* slot = TheAccountManager().Slot(0);
        slot->inUse = 1;
        slot->accountName = u"test"_s;
        slot->receiveServer = u"127.0.0.1"_s;
        slot->userId = u"alice"_s;
        TheAccountManager().SetAccountFlag(0, false, kFlagApop | kFlagSkipReceived);
    }
    // The receiver goes back to the frame and the dial-up windows to the previous ones before the
    // base TearDown, because the replacements are members of this fixture and die with it.
    void TearDown() override
    {
        *TheAccountManager().Slot(0) = AccountTableSlot();
        SetDialupWindows(previousDialup_);
        platform::SetMainFrameReceiver(frame.get());
        FrameFixture::TearDown();
    }
    // The account's folder is made on disk before the receive stores into it. Deleting after the
    // receive is switched on, so an emptied mailbox shows that the messages were fetched and a
    // full one that they were not.
    std::unique_ptr<CComInfo> Job()
    {
        std::unique_ptr<CComInfo> job(services.NewAccountInfo(0));
        job->accountFolder = TheAccountManager().GetAccountFolderPath(0);
        QDir().mkpath(job->accountFolder + u"受信"_s);
        job->inboxFolder = job->accountFolder + u"受信.ctx"_s;
        job->options.deleteAfterReceive = 1;
        return job;
    }
    // One receive job's body on a worker thread against the mailbox; then the frame handles
    // what the body posted.
    int Receive(FakeMailbox& box, CComInfo* job)
    {
        // Each call starts its own server, so the account's port must be set again before the
        // worker connects.
        ScriptedServer server([&box](QSslSocket& socket) { ServePop3(socket, box); });
        TheAccountManager().Slot(0)->receivePort = server.Port();
        // The start value -1 is neither of the results the tests expect, 0 and 1. The worker
        // writes the result before it sets done, and it is read only after the join.
        int result = -1;
        std::atomic<bool> done{false};
        std::thread worker([&] {
            result = frame->ReceiveAccount(job, 0, nullptr, 0);
            done = true;
        });
        // A worker's boxes and dialogs are shown on this thread: keep it pumping.
        PumpUntil([&] { return done.load(); });
        worker.join();
        server.Wait();
        // Delivers what the worker posted to this thread; without it the checks on notices and
        // counts could run too early.
        QCoreApplication::processEvents();
        return result;
    }

    TemporaryDataFolder data;
    WithoutViews withoutViews_;
    HangUps hangUps;
    DialupWindows* previousDialup_ = nullptr;
    const ScopedSetting<int> autoDisconnect_{EnableAutoDisconnectSwitch}, backupFile_{MakeReceiveBackupFile};
};

// Both the setting and the job's own dial-up block ask for the hang-up. The result must still be
// 1, with two new messages counted, one hang-up, and a notice that carries the success.
TEST_F(ReceiveWithPop3Client, AReceiveThatWorkedStaysASuccessWhenTheLineIsHungUpAfterIt)
{
    TheAccountManager().Slot(0)->password = u"tanstaaf"_s;
    EnableAutoDisconnectSwitch = 1;
    FakeMailbox box;
    box.messages = {MakeMessage(1), MakeMessage(2)};
    std::unique_ptr<CComInfo> job = Job();
    job->dataFile.dialup.autoDisconnect = 1;
    EXPECT_EQ(Receive(box, job.get()), 1);
    EXPECT_TRUE(box.messages.empty());
    EXPECT_EQ(TheMailManager().GetAccountNewMailCount(0), 2);
    EXPECT_EQ(hangUps.count.load(), 1);
    EXPECT_TRUE(services.Calls().contains(u"notify 0 1"_s));
}

// After the refusal the message is still on the server and the remembered pair is empty. The
// second receive therefore has to prompt again, which makes two prompts for two receives.
TEST_F(ReceiveWithPop3Client, APasswordTheServerRefusesIsAskedForAgain)
{
    // No stored password: the prompt answers "secret", which the server refuses.
    FakeMailbox box;
    box.messages = {MakeMessage(1)};
    std::unique_ptr<CComInfo> job = Job();
    EXPECT_EQ(Receive(box, job.get()), 0);
    EXPECT_EQ(box.messages.size(), 1u);
    QString user;
    QString password;
    TheAccountManager().GetSessionLogon(0, &user, &password);
    EXPECT_TRUE(user.isEmpty() && password.isEmpty());
    EXPECT_EQ(Receive(box, job.get()), 0);
    EXPECT_EQ(services.Calls().count(u"log on POP3"_s), 2);
}

}  // namespace
