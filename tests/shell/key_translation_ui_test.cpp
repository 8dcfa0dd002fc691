// The key table as the only way keys become commands: presses in the frame and its children go
// to it before any window and before the menu's mnemonics; a dialog keeps its own keys. The menus
// show each command's key after a tab.
#include "shell/key_table.h"

#include "foundation/mailer_settings.h"
#include "platform/messages.h"
#include "shell/main_frame.h"
#include "tests/support/scoped_setting.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

// Stands in for the main frame for as long as it lives and notes the ids of the commands sent
// there, so a test can see which presses became commands.
class FrameCommandRecorder : public QObject {
public:
    FrameCommandRecorder() { previous_ = platform::SetMainFrameReceiver(this); }
    ~FrameCommandRecorder() override { platform::SetMainFrameReceiver(previous_); }
    bool event(QEvent* event) override
    {
        if (event->type() != platform::FrameMessageEvent::eventType())
            return QObject::event(event);
        const auto* message = static_cast<platform::FrameMessageEvent*>(event);
        if (message->message() == 0x0111)
            commands.push_back(int(message->wParam()));
        return true;
    }
    std::vector<int> commands;

private:
    QObject* previous_ = nullptr;
};

QAction* AddKeyedItem(QMenu* menu, int id, const QString& text)
{
    QAction* action = menu->addAction(text);
    action->setObjectName(u"command-"_s + QString::number(id));
    action->setData(id);
    return action;
}

class KeyTranslationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The frame works with the shared table, which is why it is reset both here and in
        // TearDown.
        TheAccTblManeger().ResetToDefaults();
        file_ = frame_.menuBar()->addMenu(u"ファイル(&F)"_s);
        // Counts openings, because a menu that opened and closed again would pass a check of
        // isVisible() alone.
        QObject::connect(file_, &QMenu::aboutToShow, [this] { ++fileMenuOpened_; });
        AddKeyedItem(file_, 33089, u"新規メッセージ(&M)..."_s);
        AddKeyedItem(file_, 57634, u"コピー(&C)"_s);
        // This key text is wrong on purpose: the table has Ctrl+G for 33111. The item after it
        // shows a key although its command has none.
        AddKeyedItem(file_, 33111, u"メッセージの受信(&R)\tCtrl+Q"_s);
        AddKeyedItem(file_, 1234, u"キーなし(&K)\tOld"_s);
        edit_ = new QLineEdit(&frame_);
        frame_.setCentralWidget(edit_);
        InstallKeyTranslation(frame_);
        frame_.show();
        // A widget gets the keyboard focus only in an active window, so the frame is shown and
        // activated before the edit box takes the focus.
        QApplication::setActiveWindow(&frame_);
        edit_->setFocus();
        QCoreApplication::processEvents();
    }
    void TearDown() override { TheAccTblManeger().ResetToDefaults(); }

    // Declared before the frame and therefore destroyed after it, so the receiver is still in
    // place while the frame is taken down. The menu and the edit box belong to the frame and are
    // not deleted here.
    FrameCommandRecorder recorder_;
    QMainWindow frame_;
    QMenu* file_ = nullptr;
    QLineEdit* edit_ = nullptr;
    int fileMenuOpened_ = 0;
    ScopedSetting<int> mailWindow_{MailWindowActiveFlag, 1};
    ScopedSetting<int> editing_{FolderLabelEditingFlag, 0};
};

TEST_F(KeyTranslationTest, TableKeysRunBeforeTheFocusedWindowAndOthersTypeOn)
{
    // Ctrl+G has an entry and becomes a command. The bare A after it has none, so it passes
    // through and is typed.
    QTest::keyClick(edit_, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(recorder_.commands, std::vector<int>{33111});
    QTest::keyClick(edit_, Qt::Key_A);
    EXPECT_EQ(edit_->text(), u"a"_s);
    // While a folder name is edited Ctrl+C reaches the box.
    FolderLabelEditingFlag = 1;
    // With text selected, Ctrl+C would have something to copy in the box. The same press is tried
    // with the flag on and off, so the flag alone makes the difference.
    edit_->selectAll();
    recorder_.commands.clear();
    QTest::keyClick(edit_, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(recorder_.commands.empty());
    FolderLabelEditingFlag = 0;
    QTest::keyClick(edit_, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(recorder_.commands, std::vector<int>{57634});
}

TEST_F(KeyTranslationTest, AnAltKeyOfTheTableBeatsTheMenusMnemonic)
{
    // Alt+F is also the mnemonic of the file menu, "(&F)", so one press could either run 33089 or
    // open the menu.
    ASSERT_EQ(
        TheAccTblManeger().AddKeyAssignment(CAccTblManeger::kMenuCommandKey, 'F', CAccTblManeger::kAltHeld, 33089, {}),
        1);
    QTest::keyClick(edit_, Qt::Key_F, Qt::AltModifier);
    // A menu that opens with a delay gets its chance here, before the counter is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder_.commands, std::vector<int>{33089});
    EXPECT_EQ(fileMenuOpened_, 0);
    EXPECT_FALSE(file_->isVisible());
}

TEST_F(KeyTranslationTest, ADialogKeepsItsKeys)
{
    // The dialog is a child of the frame, so being below the frame is not enough for a press to be
    // translated.
    QDialog dialog(&frame_);
    auto* box = new QLineEdit(&dialog);
    (new QVBoxLayout(&dialog))->addWidget(box);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    box->setFocus();
    // Ctrl+G and Space both have entries that would run in the frame. Here neither is sent, and
    // the space ends up in the box.
    QTest::keyClick(box, Qt::Key_G, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_TRUE(recorder_.commands.empty());
    EXPECT_EQ(box->text(), u" "_s);
}

TEST_F(KeyTranslationTest, MenuItemsShowTheirKeysAfterATab)
{
    CAccTblManeger& table = TheAccTblManeger();
    table.SetMenus(frame_.menuBar(), frame_.menuBar());
    table.SetMenuKeyTexts(false);
    // Looks the item up by its object name and uses the result without a check, so it may only be
    // called with ids that SetUp has added.
    const auto text
        = [&](int id) { return frame_.menuBar()->findChild<QAction*>(u"command-"_s + QString::number(id))->text(); };
    EXPECT_EQ(text(33089), u"新規メッセージ(&M)...\tCtrl+N"_s);
    EXPECT_EQ(text(57634), u"コピー(&C)\tCtrl+C"_s);
    EXPECT_EQ(text(33111), u"メッセージの受信(&R)\tCtrl+G"_s);  // the table's key, not the old text's
    EXPECT_EQ(text(1234), u"キーなし(&K)"_s);                   // no key, no tab
    EXPECT_EQ(table.GetMailMenuTextWithKey(33111, true, false), u"メッセージの受信(&R)\tCtrl+G"_s);

    // The name tables come from the menu, without the keys.
    table.FillMenuCommandTables();
    // The display text keeps the access key or drops it according to the flag. The command text
    // two lines down also loses the trailing dots.
    EXPECT_EQ(table.GetCommandDisplayText(33111, true), u"メッセージの受信(&R)"_s);
    EXPECT_EQ(table.GetCommandDisplayText(33111, false), u"メッセージの受信"_s);
    EXPECT_EQ(table.GetCommandText(33089, false), u"新規メッセージ"_s);
    EXPECT_EQ(table.GetMailMenuTextWithKey(33089, true, true), u"新規メッセージ(&M)...\tCtrl+N"_s);
    EXPECT_EQ(table.GetAnyCommandText(33705), u"メールを読む : 次の未読へ(&A)\tSpace"_s);

    // A deleted key leaves its item.
    table.DeleteKeyEntry(table.FindKeyEntry(CAccTblManeger::kMenuCommandKey, 0, 33111, {}));
    table.SetMenuKeyTexts(false);
    EXPECT_EQ(text(33111), u"メッセージの受信(&R)"_s);
    // The shared table outlives the frame of this test, so it must not keep the menu bar.
    table.SetMenus(nullptr, nullptr);
}

}  // namespace
