// The clipboard history in a composer: the user copies three lines one after another, opens
// クリップボードの履歴から貼り付け from the 編集 menu, finds the newest copy on top, and pastes the
// second one; 現在の履歴を貼り付け then pastes it again. No servers are needed.
#include "journey.h"

#include "app/app_command_neighbours.h"
#include "editor/document/tesmo_doc.h"
#include "editor/view/clip_dialog.h"
#include "editor/view/tesmo_ev_window.h"

#include <QClipboard>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QTest>

namespace {

// Drives one composer through keyboard, clipboard and menu commands, and checks the document's
// text after each paste. SetUp writes the data folder and switches the history on, which has to
// happen before the test starts the program. The steps build on each other: the copies fill the
// history, the dialog picks a row, and the last command pastes that same row without asking.
class ClipHistoryJourney : public Journey {
protected:
    bool NeedsServers() const override { return false; }

    void SetUp() override
    {
        Journey::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        QString error;
        ASSERT_TRUE(peers::WriteDemoDataFolder(folder, programPath, peers::DemoAccount(), &error))
            << error.toStdString();
        WriteProfile(u"Settings"_s, u"ClipHistory"_s, u"1"_s);
    }
};

TEST_F(ClipHistoryJourney, ThreeCopiesTheNewestOnTopAndTheSecondPasted)
{
    StartProgram();
    ASSERT_TRUE(user.RunCommand(kFileNewCommand));
    QMdiSubWindow* composition = WaitForComposition(u"the new message to open"_s);
    ASSERT_NE(composition, nullptr);
    auto* editor = composition->findChild<CTesmoEV*>();
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(editor->viewport(), Qt::LeftButton);
    ASSERT_TRUE(user.WaitFor([&] { return editor->hasFocus(); }, u"the text to take the focus"_s, 5000));
    // Fetches the text anew on each call, so the waits below see the document as it changes.
    const auto text = [&] {
        QString all;
        editor->Document().GetWholeText(all);
        return all;
    };
    // The final line break leaves an empty last line, where the later pastes land.
    QGuiApplication::clipboard()->setText(u"東京\r\n大阪\r\n名古屋\r\n"_s);
    ASSERT_TRUE(user.PressKey(Qt::Key_V, Qt::ControlModifier));
    ASSERT_TRUE(user.WaitFor([&] { return text().contains(u"名古屋"_s); }, u"the lines to be pasted"_s, 5000));

    // Each line copied in turn.
    ASSERT_TRUE(user.PressKey(Qt::Key_Home, Qt::ControlModifier));
    // Passes 0, 1 and 2 copy 東京, 大阪 and 名古屋. Home comes first because the previous pass left the
    // caret at a line's end.
    for (int line = 0; line < 3; ++line) {
        ASSERT_TRUE(user.PressKey(Qt::Key_Home));
        ASSERT_TRUE(user.PressKey(Qt::Key_End, Qt::ShiftModifier));
        ASSERT_TRUE(user.PressKey(Qt::Key_C, Qt::ControlModifier));
        ASSERT_TRUE(user.PressKey(Qt::Key_Down));
    }
    ASSERT_TRUE(user.PressKey(Qt::Key_End, Qt::ControlModifier));

    QStringList rows;
    // Runs while the dialog is open, so it is registered before the command. It fills rows by
    // reference, and a failed ASSERT in it leaves only the lambda.
    user.AnswerNextModal(u"OK"_s, [&rows](QWidget* dialog) {
        auto* list = dialog->findChild<QListWidget*>(QString::number(CClipDialog::HistoryListId));
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->count(); ++i)
            rows << list->item(i)->text();
        // Rows count from 0, so this is 大阪, the second newest copy.
        list->setCurrentRow(1);
    });
    ASSERT_TRUE(user.RunCommand(PasteFromHistoryCommand));
    ASSERT_TRUE(user.ModalAnswered(u"the history dialog"_s));
    // The three-line text set on the clipboard directly is not expected in the list, only the
    // editor's own copies.
    EXPECT_EQ(rows, (QStringList{u"名古屋"_s, u"大阪"_s, u"東京"_s}));
    ASSERT_TRUE(user.WaitFor([&] { return text().endsWith(u"名古屋\r\n大阪"_s); }, u"the second copy pasted"_s, 5000))
        << text().toStdString();

    // The caret still stands behind the first paste, so the two copies join as 大阪大阪 with no line
    // break.
    ASSERT_TRUE(user.RunCommand(PasteCurrentHistoryCommand));
    ASSERT_TRUE(
        user.WaitFor([&] { return text().endsWith(u"名古屋\r\n大阪大阪"_s); }, u"the current copy again"_s, 5000))
        << text().toStdString();

    // Registered before closing, since the unsaved draft raises the question during CloseProgram.
    user.AnswerNextModal(u"いいえ"_s);
    CloseProgram();
    EXPECT_TRUE(user.ModalAnswered(u"the question whether to keep the draft"_s));
}

}  // namespace
