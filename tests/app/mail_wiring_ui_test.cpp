// The mail wiring of the started program, seen where a user meets it: a new composition carries
// the account's signature from the template store, a message the store takes in is recorded for
// the new-mail notice, a reload of the program data file applies the administrator's accounts
// only where there are any, and the periodic receive waits while the list is busy.

#include "started_app.h"

#include "app/app_command_neighbours.h"
#include "app/menu_bar.h"
#include "editor/document/tesmo_doc.h"
#include "editor/template/template_store.h"
#include "foundation/admin_profile.h"
#include "foundation/mailer_settings.h"
#include "foundation/program_data_file.h"
#include "shell/frame_services.h"
#include "shell/main_frame.h"
#include "transport/account_file.h"
#include "transport/imap_folder_services.h"
#include "transport/recent_messages.h"
#include "views/list/reg_list.h"

#include <QGuiApplication>

namespace {

// Starts the program for each test and reaches its mail wiring through the menu bar, the mail
// manager, the data file's load and the installed periodic receive services. What comes out is
// read from the composition's text, the record of received messages, the account table or the busy
// answer. Much of this state belongs to the whole process, so the signature options and the flags
// are changed under scoped guards, and the received records are cleared before and after use.
class MailWiringTest : public StartedApp {
protected:
    void SetUp() override { StartApp(true); }

    const ScopedSetting<AccountOptions> options_{DefaultAccountOptions};
};

TEST_F(MailWiringTest, ANewCompositionCarriesTheAccountSignatureFromTheTemplateStore)
{
    const QString signature = u"--\r\n山田 太郎 <taro@example.jp>\r\nKorvi 開発部"_s;
    ASSERT_TRUE(CTemplateManeger::WriteSignatureContent(u"仕事用"_s, signature));
    // The title is the link to the stored signature. Both must be in place before the command
    // below, since the composition is filled when it is created.
    DefaultAccountOptions.signatureTitle = u"仕事用"_s;

    MenuBar* bar = TheMenuBar(*app);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->Dispatch(kFileNewCommand));
    CTesmoDoc* doc = TheAppCommandNeighbours().ActiveComposition();
    ASSERT_NE(doc, nullptr);
    QString text;
    doc->GetWholeText(text);
    // Only the end is compared, so text placed ahead of the signature does not matter.
    EXPECT_TRUE(text.endsWith(signature)) << text.toStdString();
}

TEST_F(MailWiringTest, AnImapFolderOperationShowsTheWaitCursorWhileItRuns)
{
    {
        // The cursor is tied to this object's life: the inner block ends it, and Qt then reports a
        // null override cursor because none is left on its stack.
        ImapWaitCursor wait;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(MailWiringTest, AMessageTheStoreTakesInIsRecordedForTheNewMailNotice)
{
    const ScopedSetting<int> popup{EnNewMailPopup, 1};
    // Records outlast a single test, and the count of 1 below holds only from an empty start.
    ResetReceivedMessageRecords(true);
    const QString message
        = u"From: 佐藤 花子 <hanako@example.jp>\r\nSubject: 会議の件\r\n"
          u"Message-Id: <meeting.1@example.jp>\r\n\r\n明日の会議について。\r\n"_s;
    TheMailManager().NoteReceivedMessage(0, message, false, 0);

    ASSERT_EQ(GetReceivedMessageRecordCount(), 1);
    // The collecting call is given no array length, so each array has room for the full ring.
    QString from[kReceivedRingSize], subject[kReceivedRingSize], folder[kReceivedRingSize], id[kReceivedRingSize];
    int number[kReceivedRingSize] = {};
    ASSERT_EQ(CollectNewMailForPopup(from, subject, folder, number, id, false), 1);
    EXPECT_EQ(from[0], u"佐藤 花子 <hanako@example.jp>"_s);
    EXPECT_EQ(subject[0], u"会議の件"_s);
    // The header is written Message-Id here, and the id is still found and keeps its angle
    // brackets.
    EXPECT_EQ(id[0], u"<meeting.1@example.jp>"_s);
    ResetReceivedMessageRecords(true);
}

TEST_F(MailWiringTest, AReloadOfTheDataFileAppliesTheAdministratorsAccountsOnlyWhereThereAreAny)
{
    // A copy, not the pointer: loading the data file changes the slot in place, and the old values
    // are needed for comparison.
    const AccountTableSlot before = *TheAccountManager().Slot(0);
    ASSERT_NE(before.inUse, 0);
    // Both cases load this same file, so a different result can come only from AdminProfile.
    ASSERT_TRUE(DataFile.SaveDataFile(DataFolders.dataFile, false));
    const struct {
        const char* name;
        int userRows;
        QString expectedServer;
    } cases[] = {
        // A single-user installation has no administrator's accounts: its own stay as they are.
        {"single user", 0, before.receiveServer},
        {"administrator's account", 1, u"pop.example.jp"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The row count and the slot are set anew in both cases, so neither depends on what the
        // profile held before.
        AdminProfile.userRowCount = c.userRows;
        AdminProfile.accounts[0] = AccountTableSlot{};
        if (c.userRows > 0) {
            AdminProfile.accounts[0].inUse = 1;
            AdminProfile.accounts[0].receiveServer = u"pop.example.jp"_s;
            AdminProfile.accounts[0].receivePort = 110;
        }
        ASSERT_TRUE(LoadDataFile(DataFolders.dataFile));
        const AccountTableSlot* slot = TheAccountManager().Slot(0);
        EXPECT_NE(slot->inUse, 0);
        // The administrator's slot is given no account name, so in the second case this shows that
        // the user's own name survives while the server changes to pop.example.jp.
        EXPECT_EQ(slot->accountName, before.accountName);
        EXPECT_EQ(slot->receiveServer, c.expectedServer);
    }
}

TEST_F(MailWiringTest, ThePeriodicReceiveWaitsWhileTheListIsInsideAnOperationOfItsOwn)
{
    const struct {
        const char* name;
        int* flag;
    } cases[] = {
        {"reloading", &ListLoadingFlag},
        {"rebuilding threads", &RebuildingThreadsFlag},
    };
    PeriodicReceiveServices& periodic = InstalledPeriodicReceiveServices();
    // Without this idle answer first, a service that always reported busy would pass the checks
    // below.
    EXPECT_FALSE(periodic.MessageListBusy());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The guard lives for one pass of the loop, so each flag is tried on its own.
        const ScopedSetting<int> busy(*c.flag, 1);
        EXPECT_TRUE(periodic.MessageListBusy());
    }
    // This flag is a std::atomic<int>, which the table's int pointers cannot refer to, so it is
    // tried separately.
    const ScopedSetting<std::atomic<int>> copying(ListImapOperationFlag, 1);
    EXPECT_TRUE(periodic.MessageListBusy());
}

}  // namespace
