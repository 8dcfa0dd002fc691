// The main window's commands for the reject and spam lists: refused while mail is received; an
// OK in the dialog hands the edited list back, saves the list file and keeps the mode.

#include "app/reject_lists_command.h"
#include "app/tesmo_app.h"
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "platform/modal.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "rules/reject/reject_manager.h"
#include "rules/reject/spam_list_dialog.h"
#include "rules/reject/spam_manager.h"
#include "shell/main_frame.h"
#include "support/scoped_setting.h"
#include "transport/com_info.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class RejectListsCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DataFolders = DataFolderPaths();
        DataFolders.templateFolder = dir.path() + u'/';
        previousHook_ = platform::SetModalHook([this](const platform::ModalRequest& request) -> int {
            if (request.kind == platform::ModalRequest::Kind::MessageBox) {
                boxes << request.text;
                return platform::IDOK;
            }
            return request.run();
        });
        app.mainFrame = std::make_shared<CMainFrame>();
    }
    void TearDown() override
    {
        app.mainFrame.reset();
        platform::SetModalHook(previousHook_);
    }
    // The next dialog: its mode combo set to the last choice, then OK or Cancel.
    void AnswerTheDialog(bool ok)
    {
        QTimer::singleShot(0, [this, ok] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            ++dialogs;
            auto* mode = dialog->findChild<QComboBox*>(u"mode"_s);
            ASSERT_NE(mode, nullptr);
            mode->setCurrentIndex(mode->count() - 1);
            if (ok)
                dialog->accept();
            else
                dialog->reject();
        });
    }

    QTemporaryDir dir;
    const ScopedSetting<DataFolderPaths> folders_{DataFolders};
    const ScopedSetting<std::atomic<int>> receiving_{ReceiveJobFlag};
    const ScopedSetting<int> rejectMode_{RejectMode, 0}, spamMode_{SpmMode, 0};
    QStringList boxes;
    int dialogs = 0;
    CTesmoApp app;

private:
    platform::ModalHook previousHook_;
};

}  // namespace

TEST_F(RejectListsCommandTest, RefusedWhileMailIsReceived)
{
    ReceiveJobFlag = 1;
    RunRejectListCommand(app);
    RunSpamListCommand(app);
    EXPECT_EQ(boxes, QStringList(2, StringTableText(NotWhileCommunicatingStringId)));
    EXPECT_EQ(dialogs, 0);
}

TEST_F(RejectListsCommandTest, OkHandsTheListBackAndSavesIt)
{
    struct Row {
        const char* name;
        void (*run)(CTesmoApp&);
        SpamRuleList* list;
        int* mode;
        QString path;
    };
    const Row rows[] = {
        {"reject list", &RunRejectListCommand, &TheRejectManager().list, &RejectMode, TheRejectManager().ListPath()},
        {"spam list", &RunSpamListCommand, &TheSpamManager().list, &SpmMode, TheSpamManager().ListPath()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.list->Reset(0);
        row.list->Append(SpamRule{SpamItemSubject, u"未承諾広告"_s, 3});

        AnswerTheDialog(false);
        row.run(app);
        EXPECT_EQ(*row.mode, 0) << "a cancelled dialog changes nothing";
        EXPECT_FALSE(QFile::exists(row.path));

        AnswerTheDialog(true);
        row.run(app);
        EXPECT_NE(*row.mode, 0);
        ASSERT_EQ(row.list->count, 1);
        EXPECT_EQ(row.list->entries[0].text, u"未承諾広告"_s);
        EXPECT_EQ(row.list->entries[0].hitCount, 3);
        EXPECT_TRUE(QFile::exists(row.path));
        row.list->Reset(0);
    }
    EXPECT_EQ(dialogs, 4);
}
