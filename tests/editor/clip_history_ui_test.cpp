// The clipboard history in an editing window: copies feed it, the history paste commands walk it,
// the dialog lists the newest copy first and pastes the chosen row (edits included), refuses an
// edit longer than MaxClipLength, and paste as selected leaves the pasted text selected.
#include "editor_input_fixture.h"

#include "editor/text/clip_manager.h"
#include "foundation/frame_settings.h"
#include "editor/view/clip_dialog.h"
#include "support/modal_dialog_driver.h"
#include "support/screenshot_support.h"

#include <QClipboard>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// Drives the clipboard history through a real editing window: ranges of a small document are
// copied, history commands are run, and the document text, the dialog's rows and the manager's
// slots are compared with what is expected. The history lives in one manager reached through
// TheClipManager, so the fixture empties it before and after each test. Tests that open the dialog
// install a ModalDialogDriver first, because its callback has to act while the paste command has
// the dialog open. Checks on the document follow once the command has returned.
class ClipHistoryTest : public EditorInputTest {
protected:
    void SetUp() override
    {
        EditorInputTest::SetUp();
        TheClipManager().Clear();
    }
    void TearDown() override
    {
        TheClipManager().Clear();
        EditorInputTest::TearDown();
    }

    // Selects [from, from + n) and copies it.
    void CopyRange(std::uint32_t from, std::uint32_t n)
    {
        // SelectInsertedRange takes an inclusive last offset, hence the minus one: CopyRange(4, 2)
        // selects offsets 4 and 5. n must be at least 1, since an unsigned zero would put the end
        // before the start.
        window_->SelectInsertedRange(from, from + n - 1, false, false);
        window_->Copy();
        window_->CancelSelection(true);
    }

    static QListWidget* List(QDialog* dialog)
    {
        // The dialog's controls carry their numeric id, written as decimal text, as object name.
        return dialog->findChild<QListWidget*>(QString::number(CClipDialog::HistoryListId));
    }
    static QPlainTextEdit* Edit(QDialog* dialog)
    {
        return dialog->findChild<QPlainTextEdit*>(QString::number(CClipDialog::ContentEditId));
    }

    const ScopedSetting<int> history_{ClipHistory, 1};
    // The over-long edit further down relies on this limit: 1025 characters is one too many.
    const ScopedSetting<int> longest_{MaxClipLength, 1024};
};

// Each CR LF takes two offsets, so the three words start at 0, 4 and 8. The copies below use these
// offsets.
const QString kClipText = u"東京\r\n大阪\r\nNagoya\r\n"_s;

TEST_F(ClipHistoryTest, CopiesFeedTheHistoryAndTheCommandsWalkItFromTheNewest)
{
    Open(kClipText);
    // Starts as true, so the false expected below can come only from the update call.
    bool enabled = true;
    EXPECT_TRUE(window_->UpdateClipCommand(PasteFromHistoryCommand, enabled));
    EXPECT_FALSE(enabled) << "an empty history";
    CopyRange(0, 2);  // 東京
    CopyRange(4, 2);  // 大阪
    CopyRange(8, 6);  // Nagoya
    EXPECT_EQ(TheClipManager().count, 3);
    window_->UpdateClipCommand(PasteCurrentHistoryCommand, enabled);
    EXPECT_TRUE(enabled);

    // The pastes land one after another from offset 0: the current entry Nagoya, then 大阪 and 東京,
    // then a wrap to Nagoya, and one step back to 東京. The last 東京 in the expected text is the
    // document's own first line.
    CaretTo(0);
    window_->RunClipCommand(PasteCurrentHistoryCommand);
    window_->RunClipCommand(PasteNextHistoryCommand);
    window_->RunClipCommand(PasteNextHistoryCommand);
    window_->RunClipCommand(PasteNextHistoryCommand);
    window_->RunClipCommand(PastePreviousHistoryCommand);
    EXPECT_TRUE(Text().startsWith(u"Nagoya大阪東京Nagoya東京東京"_s)) << Text().toStdString();
}

// The recording-only commands are offered only while the frame's command mode is on.
TEST_F(ClipHistoryTest, RecordingOnlyCommandsFollowTheFramesCommandMode)
{
    Open(kClipText);
    for (const int mode : {0, 1}) {
        const ScopedSetting<int> commandMode{Command33075Mode, mode};
        for (int id = FirstRecordOnlyCommand; id <= LastRecordOnlyCommand; ++id) {
            // Starts as the opposite of the expected answer, so a command that leaves the flag
            // untouched fails in both modes.
            bool enabled = mode == 0;
            EXPECT_TRUE(window_->UpdateClipCommand(id, enabled)) << id;
            EXPECT_EQ(enabled, mode != 0) << id;
        }
    }
}

TEST_F(ClipHistoryTest, TheDialogListsTheNewestFirstAndADoubleClickPastesTheRow)
{
    Open(kClipText);
    CopyRange(0, 2);
    CopyRange(4, 2);
    CopyRange(8, 6);
    // With the caret at the end, the pasted row follows the document's last line break, which is
    // what the endsWith check looks for.
    CaretTo(Text().size());
    QStringList rows;
    const ModalDialogDriver driver([&](QDialog* dialog) {
        QListWidget* list = List(dialog);
        for (int i = 0; i < list->count(); ++i)
            rows << list->item(i)->text();
        EXPECT_EQ(list->currentRow(), 0) << "the current entry, the newest, is selected";
        EXPECT_EQ(Edit(dialog)->toPlainText(), u"Nagoya"_s);
        Shoot(dialog, u"clip_dialog_167"_s);
        QListWidgetItem* second = list->item(1);
        list->setCurrentItem(second);
        const QPoint centre = list->visualItemRect(second).center();
        // A plain click comes before the double-click, as it would from a real mouse.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
        // A dialog left open would keep the command from returning, so the failure is recorded and
        // the dialog is closed by hand.
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the double-click did not close the dialog";
            dialog->reject();
        }
    });
    window_->RunClipCommand(PasteFromHistoryCommand);
    EXPECT_EQ(rows, (QStringList{u"Nagoya"_s, u"大阪"_s, u"東京"_s}));
    EXPECT_TRUE(Text().endsWith(u"Nagoya\r\n大阪"_s)) << Text().toStdString();
}

TEST_F(ClipHistoryTest, EditsAreKeptAnOverLongEditIsRefusedAndOkWithoutARowPastesNothing)
{
    Open(kClipText);
    CopyRange(0, 2);
    CopyRange(4, 2);
    beepCount = 0;
    const ModalDialogDriver driver([&](QDialog* dialog) {
        QListWidget* list = List(dialog);
        QPlainTextEdit* edit = Edit(dialog);
        // Row 0 (大阪) edited, then another row: the summary follows the edit.
        edit->setPlainText(u"大阪府\r\n堺市"_s);
        // Changing the row is what stores the edit of the row being left. CR and LF each become
        // one blank, which gives the two blanks in the summary.
        list->setCurrentRow(1);
        EXPECT_EQ(list->item(0)->text(), u"大阪府  堺市"_s) << "control characters show as blanks";
        // Too long: refused, the row stays selected.
        edit->setPlainText(QString(1025, u'x'));
        list->setCurrentRow(0);
        EXPECT_EQ(beepCount, 1);
        EXPECT_EQ(list->currentRow(), 1);
        dialog->accept();
        EXPECT_TRUE(dialog->isVisible()) << "OK with an over-long edit stays open";
        edit->setPlainText(u"東京都"_s);
        // Leaving row 1 stores 東京都, now short enough, and leaves no row chosen for the accept that
        // follows.
        list->setCurrentRow(-1);
        dialog->accept();
    });
    const QString before = Text();
    window_->RunClipCommand(PasteFromHistoryCommand);
    EXPECT_EQ(Text(), before) << "no row chosen: nothing pasted";
    const CClipManeger& clips = TheClipManager();
    EXPECT_FALSE(clips.HasCurrent());
    // Slots are in order of copying while rows run newest first, so row 0 is slot 1 and row 1 is
    // slot 0.
    EXPECT_EQ(clips.entries[1], u"大阪府\r\n堺市"_s);
    EXPECT_EQ(clips.entries[0], u"東京都"_s);
    bool enabled = true;
    window_->UpdateClipCommand(PasteCurrentHistoryCommand, enabled);
    EXPECT_FALSE(enabled);
}

TEST_F(ClipHistoryTest, PasteAsSelectedLeavesThePastedTextSelected)
{
    Open(kClipText);
    // The second text ends in a line break, so the selection has to span several lines and include
    // that final break.
    const struct {
        QString clip;
        QString selected;
    } cases[] = {
        {u"名古屋"_s, u"名古屋"_s},
        {u"行1\r\n行2\r\n"_s, u"行1\r\n行2\r\n"_s},
    };
    for (const auto& c : cases) {
        CaretTo(0);
        // The text is put straight on the system clipboard, so the paste does not depend on a
        // history entry.
        QGuiApplication::clipboard()->setText(c.clip);
        window_->RunClipCommand(PasteAsSelectedCommand);
        EXPECT_EQ(SelectedText(), c.selected) << c.clip.toStdString();
        window_->CancelSelection(true);
    }
}

}  // namespace
