// Compaction and duplicate deletion from the menu, on the started program with the demo account.

#include "started_app.h"

#include "app/folder_maintenance.h"
#include "app/menu_bar.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "mail/folder_paths.h"
#include "support/modal_dialog_driver.h"
#include "views/list/reg_list.h"

#include <QFileInfo>

namespace {

// Each test stores mail, shows a folder, runs a menu command through Dispatch and then reads the
// folders back through the store. The helpers read afresh on each call, so a result kept from
// before a command can be compared with one taken after it.
class FolderMaintenanceTest : public StartedApp {
protected:
    void SetUp() override
    {
        StartApp(true);
        inbox = TheAccountManager().GetInboxFolderPath(0);
        trash = TheAccountManager().GetTrashFolderPath(0);
        bar = TheMenuBar(*app);
        // A fatal failure in SetUp keeps the test body from running, so the tests may use bar
        // without checking it.
        ASSERT_NE(bar, nullptr);
    }
    int Count(const QString& folder) const { return TheMailManager().CountFolderMessages(folder, nullptr); }
    void Show(const QString& folder) { app->mailWindow->List()->LoadFolderList(folder, true); }
    // The folder's message texts, in store order.
    QStringList Texts(const QString& folder) const
    {
        CMailManeger& manager = TheMailManager();
        const QString index = manager.ReadFolderIndex(folder);
        QStringList texts;
        for (int n = 0; n < Count(folder); ++n)
            texts << manager.ReadMessageText(folder, n, index);
        return texts;
    }
    // One entry for each message in store order, so a repeated ID appears twice; the duplicate
    // check below relies on that.
    QStringList Ids(const QString& folder) const
    {
        QStringList ids;
        for (const QString& text : Texts(folder))
            ids << TheMailManager().GetMessageIdValue(text);
        return ids;
    }

    QString inbox, trash;
    MenuBar* bar = nullptr;
    ModalRecorder boxes;
};

TEST_F(FolderMaintenanceTest, ThreeCopiesLeaveOneAndTwoGoToTheTrash)
{
    const ScopedSetting target(DDMessageTarget, 0);
    const ScopedSetting skipSize(SkipSizeCheckForDm, 0);
    for (int copy = 0; copy < 3; ++copy)
        StoreDemoMail(inbox);
    // Works from an inbox that holds the three copies only. If one copy were 5 messages, the inbox
    // would have 15, keep 5 and send 10 to the trash.
    const int perCopy = Count(inbox) / 3;
    ASSERT_GT(perCopy, 0);
    const int trashBefore = Count(trash);
    Show(inbox);
    EXPECT_TRUE(bar->CommandState(MenuBar::ID_DELETE_DUPLICATES).enabled);

    {
        // The dialog opens on the folder range and sizes compared; OK takes them.
        ModalDialogDriver driver([](QDialog*) {}, ModalDialogDriver::Then::Accept);
        ASSERT_TRUE(bar->Dispatch(MenuBar::ID_DELETE_DUPLICATES));
        EXPECT_EQ(driver.inspected, 1);
    }
    EXPECT_EQ(Count(inbox), perCopy);
    EXPECT_EQ(Count(trash), trashBefore + 2 * perCopy);
    const QStringList kept = Ids(inbox);
    // A set drops repeats, so equal sizes mean that no ID is left twice.
    EXPECT_EQ(kept.size(), QSet<QString>(kept.begin(), kept.end()).size());
    EXPECT_FALSE(kept.contains(QString()));
    // The trash itself is never scanned: its copies stay.
    Show(trash);
    {
        ModalDialogDriver driver([](QDialog*) {}, ModalDialogDriver::Then::Accept);
        // The result of Dispatch is not checked here; what counts is that the trash has as many
        // messages afterwards as before.
        bar->Dispatch(MenuBar::ID_DELETE_DUPLICATES);
    }
    EXPECT_EQ(Count(trash), trashBefore + 2 * perCopy);
}

TEST_F(FolderMaintenanceTest, CompactionShrinksTheFileAndKeepsTheRest)
{
    StoreDemoMail(inbox);
    Show(inbox);
    CRegList* list = app->mailWindow->List();
    const int count = Count(inbox);
    // With three or more, deleting the second leaves a message on either side of the gap, so a
    // wrong offset after compaction would show in the texts.
    ASSERT_GE(count, 3);
    QStringList before = Texts(inbox);
    // One byte for each message, nonzero meaning chosen: only index 1, the second message, is
    // marked.
    QByteArray marks(count, '\0');
    marks[1] = 1;
    ASSERT_EQ(list->DeleteFolderMessages(inbox, &marks, false, false), 1);
    // Taken after the deletion and before the compaction, so that the smaller size can only come
    // from the compaction.
    const qint64 sizeBefore = QFileInfo(GetMailboxPath(inbox)).size();
    EXPECT_TRUE(bar->CommandState(MenuBar::ID_COMPACT_CURRENT_FOLDER).enabled);
    ASSERT_TRUE(bar->Dispatch(MenuBar::ID_COMPACT_CURRENT_FOLDER));
    EXPECT_LT(QFileInfo(GetMailboxPath(inbox)).size(), sizeBefore);
    // The expected result is the old list without index 1: the other texts must be unchanged and
    // in the same order.
    before.removeAt(1);
    EXPECT_EQ(Texts(inbox), before);

    // The range dialog: the shown folder's range compacts it again, and nothing changes.
    {
        ModalDialogDriver driver([](QDialog*) {}, ModalDialogDriver::Then::Accept);
        EXPECT_TRUE(bar->CommandState(MenuBar::ID_COMPACTION).enabled);
        bar->Dispatch(MenuBar::ID_COMPACTION);
        EXPECT_EQ(driver.inspected, 1);
    }
    EXPECT_EQ(Texts(inbox), before);
}

}  // namespace
