// The warning before the remote folder is emptied, run for real through the frame: its answer
// decides whether the folder's messages go, and its check box is kept only on "はい".

#include "frame_fakes.h"

#include "foundation/temporary_data_folder.h"
#include "mail/mail_manager.h"
#include "shell/remote_folder_warning_dialog.h"
#include "support/dialog_keyboard.h"
#include "support/modal_dialog_driver.h"
#include "support/scoped_setting.h"
#include "transport/pop3_client.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Gives the same path for every account, so the frame works on the folder that the fixture filled.
class TreeWithRemoteFolder : public SelectiveReceiveServices {
public:
    QString folder;
    QString RemoteFolderPath(int) override { return folder; }
};

class RemoteFolderWarning : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        services.currentAccount = 0;
        const QString account = TheAccountManager().GetAccountFolderPath(0);
        ASSERT_TRUE(QDir().mkpath(account + u"リモート"_s));
        tree.folder = account + u"リモート.ctx"_s;
        CPop3Maneger store;
        ASSERT_TRUE(store.StoreMessageIntoFolderPath("Subject: head 1\r\n\r\n", tree.folder));
        ASSERT_TRUE(store.StoreMessageIntoFolderPath("Subject: head 2\r\n\r\n", tree.folder));
        // The former hooks are kept for TearDown(), because they are global and tree dies with the
        // fixture.
        previousTree_ = SetSelectiveReceiveServices(&tree);
        // Cleared before the real dialog is installed, so no runner left by another test can
        // answer in its place.
        previousRunner_ = SetRemoteFolderWarningRunner(nullptr);
        InstallRemoteFolderWarningDialog();
    }
    void TearDown() override
    {
        SetSelectiveReceiveServices(previousTree_);
        SetRemoteFolderWarningRunner(previousRunner_);
        FrameFixture::TearDown();
    }
    int InFolder() const { return TheMailManager().CountFolderMessages(tree.folder, nullptr); }

    // As a member it exists before SetUp() asks for an account path.
    TemporaryDataFolder data;
    TreeWithRemoteFolder tree;
    // Puts the setting back after the test, which rewrites it for each row.
    const ScopedSetting<int> warning_{WarningForRemote, 1};
    SelectiveReceiveServices* previousTree_ = nullptr;
    RemoteFolderWarningRunner previousRunner_ = nullptr;
};

TEST_F(RemoteFolderWarning, TheAnswerDecidesAndOnlyYesKeepsTheCheckBox)
{
    struct Row {
        const char* name;
        std::function<void(QDialog*)> act;
        bool emptied;
        int warningAfter;
    };
    // The mnemonic presses the box for a moment before it toggles.
    const auto clearBox = [](QDialog* dialog) {
        auto* box = dialog->findChild<QCheckBox*>(u"569"_s);
        QTest::keyClick(dialog, Qt::Key_W, Qt::AltModifier);
        QElapsedTimer waited;
        waited.start();
        // Lets the timed press finish; the two-second cap turns a stuck button into a failed check
        // instead of a hang.
        while (box->isDown() && waited.elapsed() < 2000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_FALSE(box->isChecked());
    };
    const Row rows[] = {
        {"box cleared, Enter",
         [&](QDialog* d) {
             clearBox(d);
             // Sent to the focused widget, as from a real keyboard, so the row also shows that
             // Enter works from where the mnemonic left the focus.
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
         },
         true, 0},
        {"box kept, はい", [](QDialog* d) { d->findChild<QPushButton*>(u"1"_s)->click(); }, true, 1},
        {"box cleared, Esc",
         [&](QDialog* d) {
             clearBox(d);
             QTest::keyClick(d, Qt::Key_Escape);
         },
         false, 1},
        {"box cleared, キャンセル",
         [&](QDialog* d) {
             clearBox(d);
             d->findChild<QPushButton*>(u"2"_s)->click();
         },
         false, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row starts from the same state: the first one leaves the setting at 0, and rows
        // that empty the folder leave nothing to count. The Esc row keeps its message, and the
        // last row reuses it.
        WarningForRemote = 1;
        if (InFolder() == 0) {
            CPop3Maneger store;
            ASSERT_TRUE(store.StoreMessageIntoFolderPath("Subject: head\r\n\r\n", tree.folder));
        }
        bool presetChecked = false;
        // Has to exist before PrepareRemoteFolder(), which does not return until the dialog is
        // answered; the callback runs inside that call.
        ModalDialogDriver driver([&](QDialog* dialog) {
            EXPECT_EQ(dialog->objectName(), u"200"_s);
            QApplication::setActiveWindow(dialog);
            auto* box = dialog->findChild<QCheckBox*>(u"569"_s);
            ASSERT_NE(box, nullptr);
            presetChecked = box->isChecked();
            EXPECT_EQ(TabOrder(dialog, 3), (QList<int>{569, 1, 2}));
            row.act(dialog);
        });
        const int before = InFolder();
        const QString path = frame->PrepareRemoteFolder();

        EXPECT_EQ(driver.inspected, 1);
        EXPECT_TRUE(presetChecked);
        // An empty path is the refusal; the folder then keeps its count, and the cleared box is
        // not stored, so WarningForRemote stays 1.
        EXPECT_EQ(path, row.emptied ? tree.folder : QString());
        EXPECT_EQ(InFolder(), row.emptied ? 0 : before);
        EXPECT_EQ(WarningForRemote, row.warningAfter);
    }
}

}  // namespace
