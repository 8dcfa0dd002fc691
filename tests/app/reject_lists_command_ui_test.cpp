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
#include "rules/reject/spam_add_dialog.h"
#include "rules/reject/spam_list_dialog.h"
#include "rules/reject/spam_manager.h"
#include "shell/main_frame.h"
#include "support/scoped_setting.h"
#include "support/screenshot_support.h"
#include "transport/com_info.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Runs the reject and spam list commands against a real main frame and answers their windows
// without a user. A modal hook records message boxes and answers them at once, while dialogs
// really open and are closed from timers that fire inside their own event loops. So whatever
// answers a dialog has to be set up before the command that opens it. The rule lists, modes and
// receive flag are globals: the fixture scopes the settings, and the tests that fill the lists
// empty them again.
class RejectListsCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The whole record is replaced, so no folder of an earlier test remains; the template
        // folder then points into the temporary directory, with the closing slash.
        DataFolders = DataFolderPaths();
        DataFolders.templateFolder = dir.path() + u'/';
        // A message box must not open, since nothing would close it; its text is kept and OK
        // returned. Every other request is run, so the dialog enters its loop and the timers can
        // reach it. The hook holds this fixture's pointer, which is why TearDown has to put the
        // previous one back.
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
        // A zero timer fires only once an event loop runs, here the dialog's own, so this has to
        // be called before the command, which blocks until the dialog closes.
        QTimer::singleShot(0, [this, ok] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            ++dialogs;
            auto* mode = dialog->findChild<QComboBox*>(u"mode"_s);
            ASSERT_NE(mode, nullptr);
            // Both modes start at 0, so choosing the last entry makes a change that OK must carry
            // over and Cancel must discard.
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
    // Declared after the directory and the scoped settings, so it is destroyed before them and
    // still finds them in place while it goes.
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
    // One box from each command, both with the same text.
    EXPECT_EQ(boxes, QStringList(2, StringTableText(NotWhileCommunicatingStringId)));
    EXPECT_EQ(dialogs, 0);
}

TEST_F(RejectListsCommandTest, OkHandsTheListBackAndSavesIt)
{
    // Ties each command to the list, mode and file it must change, so both go through the same
    // steps.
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
        // The list is global and may hold entries from before, so it starts from exactly one known
        // rule.
        row.list->Reset(0);
        row.list->Append(SpamRule{SpamItemSubject, u"未承諾広告"_s, 3});

        // Cancel has to come first: the OK below creates the file, after which its absence could
        // no longer be checked.
        AnswerTheDialog(false);
        row.run(app);
        EXPECT_EQ(*row.mode, 0) << "a cancelled dialog changes nothing";
        EXPECT_FALSE(QFile::exists(row.path));

        AnswerTheDialog(true);
        row.run(app);
        EXPECT_NE(*row.mode, 0);
        ASSERT_EQ(row.list->count, 1);
        EXPECT_EQ(row.list->entries[0].text, u"未承諾広告"_s);
        // The hit count is no part of the rule's text, so this shows that the entry comes back
        // from the dialog whole.
        EXPECT_EQ(row.list->entries[0].hitCount, 3);
        EXPECT_TRUE(QFile::exists(row.path));
        row.list->Reset(0);
    }
    // Two commands, each with one cancelled and one accepted dialog.
    EXPECT_EQ(dialogs, 4);
}

namespace {

// A message's texts as the frame offers them: From, To, Subject, X-Mailer, and a fifth text.
FilterFieldTexts OfferedTexts()
{
    // The subject has 4 + 300 = 304 characters, well over the length an entry may have, so the cut
    // can be seen.
    return {u"山田 花子 <hanako@spam.example>"_s, u"taro@example.jp"_s, u"本日限り"_s + QString(300, u'！'),
            u"BulkMailer 9"_s, u"http://cheap.example/"_s};
}

// Once the add dialog is up over the list: shoots it, takes the offered sender (item From) and
// closes it with OK; then shoots the list dialog with the new entry and closes it with OK.
class AnswerAddOverList {
public:
    // Polls instead of using a single shot because two dialogs have to be answered in turn, the
    // upper one first. The object must exist before the call that opens them, as that call returns
    // only when both are closed.
    AnswerAddOverList(int addTemplateId, const QString& name)
    {
        poll_.setInterval(10);
        QObject::connect(&poll_, &QTimer::timeout, [this, addTemplateId, name] {
            auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // Ticks can come before a dialog is shown; they are passed over.
            if (!modal || !modal->isVisible())
                return;
            // The add dialog is known by its object name, the template id in decimal digits; the
            // list dialog below is known by its type.
            if (modal->objectName() == QString::number(addTemplateId)) {
                auto* item = modal->findChild<QComboBox*>(QString::fromUtf16(SpamAddDialogBase::ItemName));
                auto* text = modal->findChild<QComboBox*>(QString::fromUtf16(SpamAddDialogBase::TextName));
                ASSERT_TRUE(item && text);
                item->setCurrentIndex(SpamItemSubject);
                // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so
                // the signal is sent by hand to make the dialog offer the text of the new item.
                emit item->activated(SpamItemSubject);
                // The subject is visited only to note how much of it is offered; the item is then
                // set to From, which is what gets saved.
                offeredSubject = text->currentText();
                item->setCurrentIndex(SpamItemFrom);
                emit item->activated(SpamItemFrom);
                Shoot(modal, name + u"_add_from_message"_s);
                modal->accept();
                // Without this mark, a tick that met the list before the add dialog was up would
                // close the list too early.
                added = true;
            } else if (added && dynamic_cast<SpamListDialogBase*>(modal)) {
                Shoot(modal, name + u"_from_message"_s);
                modal->accept();
                poll_.stop();
            }
        });
        poll_.start();
    }
    bool added = false;
    QString offeredSubject;

private:
    QTimer poll_;
};

}  // namespace

TEST_F(RejectListsCommandTest, OfferedTextsOpenTheAddDialogOverTheListAndTheChosenOneIsSaved)
{
    struct Row {
        const char* name;
        int (*open)(CTesmoApp&, const FilterFieldTexts*);
        int addTemplateId;
        SpamRuleList* list;
        QString path;
    };
    const Row rows[] = {
        {"rejectm_dialog", &OpenRejectListDialog, CRmaddDialog::TemplateId, &TheRejectManager().list,
         TheRejectManager().ListPath()},
        {"spam_dialog", &OpenSpamListDialog, CSpamAddDialog::TemplateId, &TheSpamManager().list,
         TheSpamManager().ListPath()},
    };
    const FilterFieldTexts offered = OfferedTexts();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.list->Reset(0);
        AnswerAddOverList answer(row.addTemplateId, QString::fromLatin1(row.name));
        // Blocks until the poll has closed both dialogs; 1 is the list dialog's result for OK.
        EXPECT_EQ(row.open(app, &offered), 1);
        EXPECT_TRUE(answer.added);
        EXPECT_EQ(answer.offeredSubject, offered[2].left(kMaxEntryTextLength)) << "offered texts are cut to 200";
        ASSERT_EQ(row.list->count, 1);
        EXPECT_EQ(row.list->entries[0].item, SpamItemFrom);
        // The sender is stored as offered, display name and angle brackets included.
        EXPECT_EQ(row.list->entries[0].text, offered[0]);
        EXPECT_TRUE(QFile::exists(row.path));
        row.list->Reset(0);
    }
}
