// Emptying the trash from the menu and at the exit, on the started program: the question and its
// answers, the attachment files a copy outside the trash still names, and the exit's once-a-day
// schedule on the program's clock.

#include "started_app.h"

#include "app/menu_bar.h"
#include "app/trash_at_exit.h"
#include "foundation/message_box.h"
#include "foundation/mailer_settings.h"
#include "support/fake_clock.h"
#include "support/screenshot_support.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

namespace {

class TrashCommandTest : public StartedApp {
protected:
    void SetUp() override
    {
        StartApp(true);
        trash = TheAccountManager().GetTrashFolderPath(0);
        inbox = TheAccountManager().GetInboxFolderPath(0);
    }
    int Count(const QString& folder) const { return TheMailManager().CountFolderMessages(folder, nullptr); }
    void FillTrash() { StoreDemoMail(trash); }
    QStringList AttachmentFiles() const
    {
        QStringList files;
        for (const QStringList& paths : AttachmentFilesOnlyInTrash(trash))
            files << paths;
        return files;
    }

    QString trash, inbox;
    ModalRecorder boxes;
};

TEST_F(TrashCommandTest, TheMenuCommandAsksAndEmptiesTheTrash)
{
    const ScopedSetting withFiles(DeleteAttachmentWithTrashMail, 0);
    FillTrash();
    const int inboxCount = Count(inbox);
    MenuBar* bar = TheMenuBar(*app);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->Action(MenuBar::ID_EMPTY_TRASH), nullptr);
    EXPECT_TRUE(bar->CommandState(MenuBar::ID_EMPTY_TRASH).enabled);

    boxes.queueAnswer(IDNO);
    bar->Dispatch(MenuBar::ID_EMPTY_TRASH);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.texts().back(), u"ごみ箱を空にしますが、よろしいですか？"_s);
    EXPECT_GT(Count(trash), 0);

    boxes.queueAnswer(IDYES);
    bar->Dispatch(MenuBar::ID_EMPTY_TRASH);
    EXPECT_EQ(Count(trash), 0);
    EXPECT_EQ(Count(inbox), inboxCount);
    // An empty trash asks nothing.
    bar->Dispatch(MenuBar::ID_EMPTY_TRASH);
    EXPECT_EQ(boxes.count(), 2);
}

// A copy of a message shares its attachment files: emptying the trash deletes only the files that
// no message outside it names.
TEST_F(TrashCommandTest, AttachmentFilesACopyStillNamesStay)
{
    const ScopedSetting withFiles(DeleteAttachmentWithTrashMail, 1);
    FillTrash();
    const QStringList shared = AttachmentFiles();
    ASSERT_FALSE(shared.isEmpty()) << "the demo mail has an attachment";
    // Cancel keeps everything.
    boxes.queueAnswer(IDCANCEL);
    EXPECT_FALSE(EmptyTrashFolder(trash, true));
    EXPECT_GT(Count(trash), 0);
    // With a copy in the inbox the files stay.
    CMailManeger& manager = TheMailManager();
    const QString status = manager.ReadFolderStatus(trash);
    const QString index = manager.ReadFolderIndex(trash);
    for (int n = 0; n < Count(trash); ++n)
        ASSERT_TRUE(manager.CopyMessagesToFolder(trash, status, index, n, inbox));
    EXPECT_TRUE(AttachmentFiles().isEmpty());
    boxes.queueAnswer(IDYES);
    EXPECT_TRUE(EmptyTrashFolder(trash, true));
    EXPECT_TRUE(boxes.texts().back().startsWith(u"ごみ箱を空にします。添付ファイルがあった場合"_s));
    EXPECT_EQ(Count(trash), 0);
    for (const QString& path : shared)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();

    // Without a copy elsewhere the files go with the trash, unless the answer is No.
    for (const int answer : {IDNO, IDYES}) {
        FillTrash();
        const QStringList own = AttachmentFiles();
        ASSERT_FALSE(own.isEmpty());
        boxes.queueAnswer(answer);
        EXPECT_TRUE(EmptyTrashFolder(trash, true));
        EXPECT_EQ(Count(trash), 0);
        for (const QString& path : own)
            EXPECT_EQ(QFileInfo::exists(path), answer == IDNO) << path.toStdString();
    }
}

TEST_F(TrashCommandTest, OnceADayAtTheExitFollowsTheClock)
{
    const ScopedSetting atEnd(EmptyTrashAtEnd, 1);
    const ScopedSetting type(EmptyTrashType, 1);
    const ScopedSetting allAccounts(EmptyTrashAllAccount, 0);
    const ScopedSetting lastEmptied(EmptyTrashBinDate, qint64(0));
    const ScopedSetting withFiles(DeleteAttachmentWithTrashMail, 0);
    FakeClock clock(QDateTime(QDate(2026, 11, 13), QTime(9, 0)));
    FillTrash();
    EmptyTrashAtExit();
    EXPECT_EQ(Count(trash), 0);
    // A second exit that day leaves the trash as it is.
    clock.SetNow(QDateTime(QDate(2026, 11, 13), QTime(23, 0)));
    FillTrash();
    EmptyTrashAtExit();
    EXPECT_GT(Count(trash), 0);
    // The same day of the next month is another day.
    clock.SetNow(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
    EmptyTrashAtExit();
    EXPECT_EQ(Count(trash), 0);
}

// The question with the attachment files, as it shows over the main window; Cancel keeps all.
using TrashQuestionTest = StartedApp;

TEST_F(TrashQuestionTest, TheQuestionWithTheAttachmentFilesOnTheScreen)
{
    StartApp(true, MessageBoxForm::Screen);
    const ScopedSetting withFiles(DeleteAttachmentWithTrashMail, 1);
    const QString trash = TheAccountManager().GetTrashFolderPath(0);
    StoreDemoMail(trash);
    const int count = TheMailManager().CountFolderMessages(trash, nullptr);
    QString shown;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            ADD_FAILURE() << "no message box is up";
            return;
        }
        shown = box->text();
        Shoot(box, u"empty_trash_with_attachments"_s);
        box->reject();
    });
    EXPECT_FALSE(EmptyTrashFolder(trash, true));
    EXPECT_TRUE(shown.startsWith(u"ごみ箱を空にします。"_s)) << shown.toStdString();
    EXPECT_EQ(TheMailManager().CountFolderMessages(trash, nullptr), count);
}

}  // namespace
