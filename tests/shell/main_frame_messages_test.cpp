// The frame's handlers of the messages that worker threads and components post or send: each
// reaches its target through the frame's neutral interface, a posted one frees what it carries
// (the leak checker of the sanitizer build sees the rest), a sent one leaves the sender's objects
// alone and its sender waits for it.

#include "foundation/frame_settings.h"
#include "mail/dollar_variables.h"
#include "mail/folder_message_removal.h"
#include "mail/job_state.h"
#include "mail/mail_manager.h"
#include "platform/messages.h"
#include "shell/frame_messages.h"
#include "shell/frame_services.h"
#include "shell/main_frame.h"
#include "shell/atab_manager.h"
#include "shell/tab_bar.h"
#include "tests/support/scoped_setting.h"
#include "transport/com_info.h"
#include "transport/worker_threads.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// What the handlers asked of the targets, as readable lines.
class RecordingTargets : public FrameMessageTargets {
public:
    QStringList calls;
    bool listExists = true;
    bool pluginsLoaded = true;
    bool macrosOff = false;
    std::vector<CTesmoDoc*> documents;
    // Whether the sending worker had returned when the handler ran.
    std::atomic<bool>* senderReturned = nullptr;
    bool senderWaited = false;

    bool ListExists() override { return listExists; }
    void DeleteFolderMessages(const QString& folder, const QByteArray& flags) override
    {
        NoteSender();
        calls << u"delete %1 %2"_s.arg(folder, QString::fromLatin1(flags.toHex()));
    }
    void PurgeDeletedMessages(const QString& folder) override
    {
        NoteSender();
        calls << u"purge "_s + folder;
    }
    CTesmoDoc* ComposerDocumentAt(int position) override
    {
        return position < int(documents.size()) ? documents[size_t(position)] : nullptr;
    }
    CompositionTab ComposerTabOf(CTesmoDoc* document) override
    {
        const auto position = std::find(documents.begin(), documents.end(), document) - documents.begin();
        return {u"文書%1"_s.arg(position), false, false};
    }
    void StartExternalEditor(CTesmoDoc*) override { calls << u"external editor"_s; }
    void StartHtmlEditor(CTesmoDoc*, int flag) override { calls << u"html editor %1"_s.arg(flag); }
    bool PluginsLoaded() override { return pluginsLoaded; }
    void DispatchPluginEvent(int account, int event, qintptr word1, qintptr word2) override
    {
        calls << u"plug-in %1 %2 %3 %4"_s.arg(account).arg(event).arg(word1).arg(word2 != 0);
    }
    bool MacrosSwitchedOff() override { return macrosOff; }
    void RunMacro(const QString& name) override { calls << u"macro "_s + name; }
    void NavigateTo(const QString& target) override { calls << u"navigate "_s + target; }
    void OpenAddressRequest(const QString& text) override { calls << u"open "_s + text; }

private:
    void NoteSender()
    {
        if (senderReturned)
            senderWaited = !senderReturned->load();
    }
};

class FrameMessagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = SetFrameMessageTargets(&targets);
        frame = std::make_unique<CMainFrame>();
    }
    void TearDown() override
    {
        QCoreApplication::processEvents();
        frame.reset();
        SetFrameMessageTargets(previous_);
    }
    void Post(unsigned message, quintptr wParam, qintptr lParam)
    {
        ASSERT_TRUE(platform::PostFrameMessage(message, wParam, lParam));
        QCoreApplication::processEvents();
    }

    RecordingTargets targets;
    std::unique_ptr<CMainFrame> frame;

private:
    FrameMessageTargets* previous_ = nullptr;
};

CTesmoDoc* FakeDocument(int n)
{
    // Never dereferenced: the handlers compare document pointers only.
    return reinterpret_cast<CTesmoDoc*>(quintptr(0x1000 + 16 * n));
}

TEST_F(FrameMessagesTest, PostedMessagesReachTheirTargetsAndHandOverWhatTheyCarry)
{
    struct Case {
        const char* name;
        unsigned message;
        quintptr wParam;
        std::function<qintptr()> payload;
        QString expected;
    };
    const Case cases[] = {
        {"macro", kRunMacroMessage, 0, [] { return qintptr(new QString(u"受信後"_s)); }, u"macro 受信後"_s},
        {"navigate", WM_NAVIGATE_TO, 0, [] { return qintptr(new QString(u"mailto:a@example.jp"_s)); },
         u"navigate mailto:a@example.jp"_s},
        {"automation open", WM_OPEN_ADDRESS_REQUEST, 0, [] { return qintptr(new QString(u"a@example.jp"_s)); },
         u"open a@example.jp"_s},
        {"account plug-in event", WM_ACCOUNT_PLUGIN_EVENT, 101, [] { return qintptr(3); }, u"plug-in 3 101 0 0"_s},
        {"editor plug-in event", WM_EDITOR_PLUGIN_EVENT, 1007,
         [] {
             return qintptr(new PluginEventBlock{2, 0, FakeDocument(1)});
         },
         u"plug-in 2 1007 0 1"_s},
    };
    for (const Case& c : cases) {
        targets.calls.clear();
        Post(c.message, c.wParam, c.payload());
        EXPECT_EQ(targets.calls, QStringList{c.expected}) << c.name;
    }
}

TEST_F(FrameMessagesTest, WithoutPluginsOrWithMacrosSwitchedOffOnlyThePayloadIsFreed)
{
    targets.pluginsLoaded = false;
    targets.macrosOff = true;
    Post(WM_ACCOUNT_PLUGIN_EVENT, 100, 0);
    Post(WM_EDITOR_PLUGIN_EVENT, 1007, qintptr(new PluginEventBlock{0, 0, FakeDocument(0)}));
    Post(kRunMacroMessage, 0, qintptr(new QString(u"m"_s)));
    EXPECT_TRUE(targets.calls.isEmpty()) << targets.calls.join(u", "_s).toStdString();
}

TEST_F(FrameMessagesTest, ASentRemovalRunsWhileTheWorkerWaitsAndTakesNothingOfIt)
{
    std::atomic<bool> returned{false};
    targets.senderReturned = &returned;
    const QString folder = u"/data/送信/待ち.ctx"_s;
    const QByteArray flags("\x01\x00\x01", 3);
    bool delivered = false;
    std::thread worker([&] {
        delivered = SendDeleteFolderMessages(folder, flags) && SendPurgeDeletedMessages(folder);
        returned = true;
    });
    while (!returned)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    worker.join();
    EXPECT_TRUE(delivered);
    EXPECT_TRUE(targets.senderWaited);
    EXPECT_EQ(targets.calls, QStringList({u"delete %1 010001"_s.arg(folder), u"purge "_s + folder}));

    // Without a message list the removal is not the frame's to do.
    targets.calls.clear();
    targets.listExists = false;
    EXPECT_TRUE(SendDeleteFolderMessages(folder, flags));
    EXPECT_TRUE(targets.calls.isEmpty());
}

TEST_F(FrameMessagesTest, TheModifiedMarkGoesToTheDocumentsTabOnlyForTheFirstHundred)
{
    const ScopedSetting<int> images(EnableTabBarImage, 1), number(TabBarImageNo, 2);
    for (int n = 0; n < 101; ++n)
        targets.documents.push_back(FakeDocument(n));
    frame->CreateTabBar();
    const CTabBarCtrl* tabs = frame->TabBar()->Control();
    const int firstTab = FirstDocumentTabIndex;
    ASSERT_EQ(tabs->count(), firstTab + 100);
    EXPECT_TRUE(platform::SendFrameMessage(WM_MARK_DOCUMENT_MODIFIED, 1, qintptr(FakeDocument(0))));
    EXPECT_TRUE(platform::SendFrameMessage(WM_MARK_DOCUMENT_MODIFIED, 1, qintptr(FakeDocument(99))));
    EXPECT_TRUE(platform::SendFrameMessage(WM_MARK_DOCUMENT_MODIFIED, 0, qintptr(FakeDocument(99))));
    EXPECT_TRUE(platform::SendFrameMessage(WM_MARK_DOCUMENT_MODIFIED, 1, qintptr(FakeDocument(100))));
    EXPECT_TRUE(platform::SendFrameMessage(WM_MARK_DOCUMENT_MODIFIED, 1, qintptr(FakeDocument(500))));
    EXPECT_FALSE(tabs->tabIcon(firstTab).isNull());
    for (int tab = firstTab + 1; tab < tabs->count(); ++tab)
        EXPECT_TRUE(tabs->tabIcon(tab).isNull()) << tab;
}

TEST_F(FrameMessagesTest, ADeferredEditorStartForAClosedDocumentDoesNothing)
{
    targets.documents = {FakeDocument(0)};
    Post(WM_START_EXTERNAL_EDITOR, 0, qintptr(FakeDocument(0)));
    Post(WM_START_HTML_EDITOR, 1, qintptr(FakeDocument(0)));
    Post(WM_START_EXTERNAL_EDITOR, 0, qintptr(FakeDocument(7)));
    Post(WM_START_HTML_EDITOR, 1, qintptr(FakeDocument(7)));
    EXPECT_EQ(targets.calls, QStringList({u"external editor"_s, u"html editor 1"_s}));
}

TEST_F(FrameMessagesTest, AReceiveJobsResultIsStoredBeforeItsDoneWord)
{
    // The result word and the done word share one place here, so the value that stays there
    // tells which was written last: the done word, so that a waiter that sees it finds the result.
    std::atomic<int> shared{0};
    auto job = std::make_unique<CComInfo>();
    job->doneWord = &shared;
    job->resultWord = reinterpret_cast<int*>(&shared);
    Post(WM_RECEIVE_DONE, 7, qintptr(job.release()));
    EXPECT_EQ(shared.load(), 1);

    // Apart, both are set; with neither, the job is only deleted.
    std::atomic<int> done{0};
    int result = 0;
    job = std::make_unique<CComInfo>();
    job->doneWord = &done;
    job->resultWord = &result;
    Post(WM_RECEIVE_DONE, 7, qintptr(job.release()));
    EXPECT_EQ(done.load(), 1);
    EXPECT_EQ(result, 7);
    Post(WM_RECEIVE_DONE, 7, qintptr(new CComInfo));
}

// A re-stored message's older copy is taken out by its number only while that number still
// names it: a purge between the post and the handler renumbers the folder.
TEST_F(FrameMessagesTest, AReplacedCopyIsTakenOutOnlyWhileItsNumberStillNamesIt)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + u"/受信"_s);
    const QString folder = dir.path() + u"/受信.ctx"_s;
    CMailManeger& manager = TheMailManager();
    for (int n = 0; n < 3; ++n) {
        const QString text = u"Subject: s%1\r\nMessage-Id: <m%1@x>\r\n\r\nbody\r\n.\r\n"_s.arg(n);
        ASSERT_TRUE(manager.StoreLocalMessage(nullptr, text, folder, 0, nullptr, false));
    }
    auto stale = std::make_unique<ReplacedCopyNotice>();
    ASSERT_TRUE(manager.DescribeReplacedCopy(folder, 1, stale.get()));
    auto current = std::make_unique<ReplacedCopyNotice>(*stale);
    EXPECT_EQ(stale->messageId, u"<m1@x>"_s);

    // Message 0 goes before the frame gets to the notice: number 1 is now "<m2@x>".
    ASSERT_TRUE(RemoveMarkedFolderMessages(folder, QByteArray("\x01", 1)));
    Post(WM_MARK_MESSAGE_READ, 1, qintptr(stale.release()));
    EXPECT_EQ(manager.ReadStatusRecord(folder, 0).left(1), u"1"_s);
    EXPECT_EQ(manager.ReadStatusRecord(folder, 1).left(1), u"1"_s);

    // Where the copy is now, its notice takes it out.
    Post(WM_MARK_MESSAGE_READ, 0, qintptr(current.release()));
    EXPECT_EQ(manager.ReadStatusRecord(folder, 0).left(1), u"0"_s);
    EXPECT_EQ(manager.ReadStatusRecord(folder, 1).left(1), u"1"_s);
}

}  // namespace
