/*
 * Checks when and in what form status texts reach the frame's status line. A text is either shown
 * at once or posted to the frame's event queue, so the tests read the line before and after
 * running the queued events. WorkerThreadSwitch and the post argument decide which way is taken.
 */
#include "frame_fakes.h"

#include "transport/account_table.h"

#include <thread>

using namespace Qt::StringLiterals;

namespace {

using StatusMessageTest = FrameFixture;

TEST_F(StatusMessageTest, AccountNamePrefixAndPostingByMode)
{
    struct Case {
        const char* name;
        int threaded;
        int post;
        // Counted from 0, while the shown name counts from 1: account 3 gives アカウント4. With -1
        // there is no prefix.
        int account;
        const char* shown;
        bool direct;
    };
    const Case cases[] = {
        {"threaded posts", 1, 0, 3, "アカウント4 : 受信中", false},
        {"inline with post posts", 0, 1, -1, "受信中", false},
        {"inline without post is direct", 0, 0, -1, "受信中", true},
        {"inline direct with account", 0, 0, 0, "アカウント1 : 受信中", true},
    };
    for (const Case& c : cases) {
        WorkerThreadSwitch = c.threaded;
        // Clears the text of the previous case, which would otherwise hide that a posted one has
        // not arrived yet.
        frame->SetStatusMessageNow(QString(), -1);
        frame->SetStatusMessage(u"受信中"_s, c.post, c.account);
        EXPECT_EQ(frame->StatusText().isEmpty(), !c.direct) << c.name;
        QCoreApplication::processEvents();
        EXPECT_EQ(frame->StatusText(), QString::fromUtf8(c.shown)) << c.name;
    }
}

// The folder being worked on, by its display path after the working word.
TEST_F(StatusMessageTest, WorkingTextNamesTheFolder)
{
    const QString inbox = TheAccountManager().GetAccountFolderPath(0) + u"受信.ctx"_s;
    frame->ShowWorkingText(inbox);
    const QString shown = frame->StatusText();
    EXPECT_TRUE(shown.startsWith(u"処理中 : "_s)) << shown.toStdString();
    EXPECT_EQ(shown, u"処理中 : "_s + TheAccountManager().MakeFolderDisplayPathFromFull(inbox));
}

// Reporters on a worker thread reach the frame through its queue, in order.
TEST_F(StatusMessageTest, WorkerTextsArriveInOrder)
{
    std::thread worker([] {
        for (int i = 0; i < 50; ++i)
            ShowStatusMessage(QString::number(i), 1, -1);
    });
    // All fifty texts are queued before the events run, so the last one shown must be 49.
    worker.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->StatusText(), "49");
}

}  // namespace
