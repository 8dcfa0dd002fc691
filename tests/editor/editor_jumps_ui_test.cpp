// Jumps to a line, tag-jump lines, and the insertion of the date, the time and prepared strings.

#include "editor/view/editor_jumps.h"
#include "editor/view/insert_text_dialog.h"
#include "editor/view/line_no_dialog.h"
#include "editor/view/tesmo_ev_window.h"

#include "foundation/frame_settings.h"
#include "foundation/system_helpers.h"
#include "views/message/tesmo_view.h"

#include "document_fixture.h"
#include "support/fake_clock.h"
#include "support/screenshot_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Checks jump parsing and text insertion at two levels. Plain tests feed tables of strings to the
// parsing functions and the record builder, which need no window. The fixture tests build a
// document and an editor window through Open, act on the window, and read back the caret, the
// document text or the global beep counter. Typed line numbers start at 1, while the results, row
// numbers and jump arguments start at 0. Because beepCount outlives a single action, a test sets
// it to 0 before the calls whose beeps it counts.
TEST(JumpEntries, LineNumbersAndOffsetsReadAsTheModeSays)
{
    struct Row {
        const char16_t* text;
        int mode;
        bool accepted;
        int value;  // line index or offset
    };
    // A line number loses one on the way to its index, so "120" gives 119 and "0" is refused. Six
    // digits are the limit there: "999999" passes, "1234567" does not. Offsets are taken
    // unchanged, in decimal or behind 0x in either case, so "0x1F" and "31" both give 31.
    // 0xFFFFFFFF is 4294967295, more than the int result can hold.
    const Row rows[] = {
        {u"120", CLineNoDialog::LineNumberMode, true, 119},
        {u"1", CLineNoDialog::LineNumberMode, true, 0},
        {u"0", CLineNoDialog::LineNumberMode, false, 0},
        {u"", CLineNoDialog::LineNumberMode, false, 0},
        {u"abc", CLineNoDialog::LineNumberMode, false, 0},
        {u"1234567", CLineNoDialog::LineNumberMode, false, 0},
        {u"999999", CLineNoDialog::LineNumberMode, true, 999998},
        {u"0x1F", CLineNoDialog::OffsetMode, true, 31},
        {u"0X1f", CLineNoDialog::OffsetMode, true, 31},
        {u"31", CLineNoDialog::OffsetMode, true, 31},
        {u"12a", CLineNoDialog::OffsetMode, false, 0},
        {u"0x", CLineNoDialog::OffsetMode, false, 0},
        {u"0xG1", CLineNoDialog::OffsetMode, false, 0},
        {u"-5", CLineNoDialog::OffsetMode, false, 0},
        {u" 5", CLineNoDialog::OffsetMode, false, 0},
        {u"12345678901", CLineNoDialog::OffsetMode, false, 0},
        {u"0xFFFFFFFF", CLineNoDialog::OffsetMode, false, 0},
    };
    for (const Row& row : rows) {
        // Starting from -7, which no row expects, an accepted entry whose result was never written
        // shows up as a mismatch.
        int line = -7;
        int offset = -7;
        const QString text = QString::fromUtf16(row.text);
        EXPECT_EQ(CLineNoDialog::ParseJumpEntry(text, row.mode, &line, &offset), row.accepted) << text.toStdString();
        if (row.accepted) {
            EXPECT_EQ(row.mode == CLineNoDialog::LineNumberMode ? line : offset, row.value) << text.toStdString();
        }
    }
}

TEST(TagLines, AbsolutePathsWithABracketedOrGnuLineNumber)
{
    struct Row {
        const char16_t* row;
        bool bracketMustEnd;
        const char16_t* path;  // null: no tag
        int lineIndex;
    };
    // The two rows with "/x/a(1)y(2):" show what the flag does. When set, "(1)" is passed over
    // because a "y" follows it, and "(2)" before the colon gives index 1. When clear, the first
    // bracket wins and cuts the path to "/x/a". In the GNU form the first number is the line, so
    // ":120:5:" gives index 119 and the 5 is ignored.
    const Row rows[] = {
        {u"/src/a.c(12): error", true, u"/src/a.c", 11},
        {u"/x/a(1)y(2):", true, u"/x/a(1)y", 1},
        {u"/x/a(1)y(2):", false, u"/x/a", 0},
        {u"/src/main.cpp:120:5: warning: unused", true, u"/src/main.cpp", 119},
        {u"/src/main.cpp:7: note", true, u"/src/main.cpp", 6},
        {u"/a(1)", true, nullptr, 0},                 // shorter than 7 units
        {u"src/a.c(12): error", true, nullptr, 0},    // not absolute
        {u"/src/a.c(0): error", true, nullptr, 0},    // line 0
        {u"/src/a.c(1234567): x", true, nullptr, 0},  // more than 6 units in the brackets
        {u"/src/a.c(12 error", true, nullptr, 0},     // no closing bracket
        {u"/src/a.c:0:", true, nullptr, 0},
        {u"/src/a.c: no line", true, nullptr, 0},
    };
    for (const Row& row : rows) {
        QString path;
        int line = -1;
        const QString text = QString::fromUtf16(row.row);
        const bool found = ParseTagJumpText(text, row.bracketMustEnd, &path, &line);
        EXPECT_EQ(found, row.path != nullptr) << text.toStdString();
        // EXPECT_EQ does not end the loop, so a tag found where none was expected must not go on
        // to a comparison with the null path.
        if (found && row.path) {
            EXPECT_EQ(path, QString::fromUtf16(row.path)) << text.toStdString();
            EXPECT_EQ(line, row.lineIndex) << text.toStdString();
        }
    }
    // A 300-unit row is read up to its 270th unit: a line number behind that is not seen.
    const QString longRow = u"/"_s + QString(280, u'p') + u"(5):"_s;
    QString path;
    int line = 0;
    EXPECT_FALSE(ParseTagJumpText(longRow, true, &path, &line));
    // The slash and 262 letters make 263 units, and with "(5):" the row has 267. The number
    // therefore lies within the 270 units that are read, and the refusal comes from the length of
    // the path alone.
    const QString longPath = u"/"_s + QString(262, u'p') + u"(5):"_s;
    EXPECT_FALSE(ParseTagJumpText(longPath, true, &path, &line)) << "a path of 263 units";
}

TEST(InsertionRecords, PositionLengthAndTextWithItsNul)
{
    // The record is 4 bytes of position (2), 4 bytes of length (3), both little-endian, then three
    // UTF-16 units and a NUL unit: 4 + 4 + 6 + 2 = 16 bytes. The length leaves out the NUL. The
    // expected array needs its explicit size because its zero bytes would otherwise end it early.
    const QByteArray data = InsertionRecordData(2, u"$l行"_s);
    // 行 is U+884C.
    const QByteArray expected("\x02\x00\x00\x00\x03\x00\x00\x00$\x00l\x00\x4c\x88\x00\x00", 16);
    EXPECT_EQ(data, expected);
}

class EditorJumpsTest : public DocumentTest {
protected:
    CTesmoEV& Open(const QString& text, std::uint32_t wrapColumn = 80)
    {
        // The wrap column has to be set before the window is built and bound, since the rows the
        // tests count depend on it.
        neighbours_.settings.wrapColumn = wrapColumn;
        // The old window was built on the old document, so it must go before doc_ is replaced. A
        // test may call Open several times.
        window_.reset();
        doc_ = CTesmoDoc::Create(DocumentTemplate::Composition);
        EXPECT_TRUE(doc_);
        SetText(*doc_, text);
        window_ = std::make_unique<CTesmoEV>(*doc_);
        window_->resize(800, 600);
        window_->BindDocumentState(true);
        return *window_;
    }
    QString Text() const { return TextOf(*doc_); }

    // Variables such as $l are worked out for each row separately under this value; a test that
    // wants them read once overrides it with 0.
    const ScopedSetting<int> variable_{ValiableInsertion, 1};
    FakeNeighbours neighbours_;
    // Members are destroyed in reverse order, so window_ has to stay declared after doc_ to be
    // gone before the document it refers to.
    std::unique_ptr<CTesmoDoc> doc_;
    std::unique_ptr<CTesmoEV> window_;
};

TEST_F(EditorJumpsTest, JumpGoesToTheLineAndBeepsPastTheLast)
{
    QString text;
    for (int i = 1; i <= 130; ++i)
        text += u"行%1\r\n"_s.arg(i);
    Open(text);
    beepCount = 0;
    // Index 119 is the line with the text 行120. The 130 line breaks leave an empty last row with
    // index 130, so 131 is the first index past the end, and the refused jump leaves the caret
    // where it was.
    ASSERT_TRUE(window_->JumpToLine(119));
    EXPECT_EQ(window_->Caret().row, 119);
    EXPECT_EQ(window_->Caret().column, 0);
    EXPECT_FALSE(window_->JumpToLine(131));
    EXPECT_EQ(beepCount, 1);
    EXPECT_EQ(window_->Caret().row, 119);

    Open(QString());
    beepCount = 0;
    // An empty document has no line to jump to: even index 0 is refused with a beep.
    EXPECT_FALSE(window_->JumpToLine(0));
    EXPECT_EQ(beepCount, 1);
}

TEST_F(EditorJumpsTest, ParagraphLineNumbersCountLineBreaksNotRows)
{
    neighbours_.settings.options[OptionParagraphLineNumbers] = 1;
    // The first line wraps into three rows at 10 columns.
    Open(u"0123456789abcdefghij0123456789\r\nsecond\r\nthird"_s, 10);
    ASSERT_GE(doc_->RowCount(), 5u);
    // The 30 characters of the first line fill rows 0 to 2, so line index 1 starts at row 3 and
    // index 2 at row 4. Index 3 has no line and gives -1.
    EXPECT_EQ(window_->RowOfLineNumber(1), 3);
    EXPECT_EQ(window_->RowOfLineNumber(2), 4);
    EXPECT_EQ(window_->RowOfLineNumber(3), -1);
    neighbours_.settings.options[OptionParagraphLineNumbers] = 0;
}

TEST_F(EditorJumpsTest, TagJumpLineHighlightsParagraphsAndRefusesAWrappedRow)
{
    Open(u"first\r\n/src/a.c(12): error and more text to wrap\r\nthird"_s, 20);
    beepCount = 0;
    // A tag position is the paragraph's start minus the two units of CR LF. The first paragraph
    // starts at 0 and gives -2, the second starts at 7 and gives 5. That leaves -1 free to mean no
    // tag line.
    window_->SetTagJumpLine(0);
    EXPECT_EQ(doc_->TagJumpPosition(), -2);
    window_->SetTagJumpLine(1);
    EXPECT_EQ(doc_->TagJumpPosition(), 5) << "the CR before the paragraph";
    // A refused row also clears the position set before, so 5 becomes -1.
    window_->SetTagJumpLine(2);  // the second row of the wrapped paragraph
    EXPECT_EQ(beepCount, 1);
    EXPECT_EQ(doc_->TagJumpPosition(), -1);
    window_->SetTagJumpLine(int(doc_->RowCount()));
    EXPECT_EQ(beepCount, 2);

    // The caret on the paragraph's wrapped row reads the tag of its first row.
    window_->MoveCaretToOffset(40);
    QString path;
    int line = 0;
    ASSERT_TRUE(window_->ParseTagJumpLine(path, line));
    EXPECT_EQ(path, u"/src/a.c"_s);
    EXPECT_EQ(line, 11);
    window_->MoveCaretToOffset(0);
    EXPECT_FALSE(window_->ParseTagJumpLine(path, line));
}

TEST_F(EditorJumpsTest, DateAndTimeComeFromTheClockAtTheCaret)
{
    const FakeClock clock(QDateTime(QDate(2026, 12, 18), QTime(9, 5, 7)));
    Open(u"日付："_s);
    window_->MoveCaretToOffset(3);
    // The insertion leaves the caret behind the new text, which is why the time follows the date
    // without a gap. Day, month and hour are padded to two digits, as in 09:05:07.
    window_->InsertDateOrTime(true);
    EXPECT_EQ(Text(), u"日付：26/12/18"_s);
    window_->InsertDateOrTime(false);
    EXPECT_EQ(Text(), u"日付：26/12/1809:05:07"_s);
    // Not over a selection.
    window_->SelectRange(0, 2);
    window_->InsertDateOrTime(true);
    EXPECT_EQ(Text(), u"日付：26/12/1809:05:07"_s);
}

TEST_F(EditorJumpsTest, StringsGoToEveryRowStartOrEveryLineEnd)
{
    Open(u"one\r\ntwo\r\nthree"_s);
    // Offset 12 lies inside "three", which starts at 10; a row that is only partly selected still
    // gets the string.
    window_->SelectRange(0, 12);
    ASSERT_TRUE(window_->InsertPreparedString(CInsertTextDialog::RowStarts, u"$l: "_s));
    EXPECT_EQ(Text(), u"1: one\r\n2: two\r\n3: three"_s);
    // At the ends only the rows that end a line; without a selection nothing.
    window_->SelectRange(0, 10);
    ASSERT_TRUE(window_->InsertPreparedString(CInsertTextDialog::RowEnds, u";"_s));
    EXPECT_EQ(Text(), u"1: one;\r\n2: two;\r\n3: three"_s);
    window_->CancelSelection(true);
    EXPECT_FALSE(window_->InsertPreparedString(CInsertTextDialog::RowStarts, u"x"_s));

    // With the variables read once, every row gets the caret's line (behind the selection).
    const ScopedSetting<int> once{ValiableInsertion, 0};
    Open(u"a\r\nb"_s);
    // The selection ends at offset 4, on the second line, so both rows get 2.
    window_->SelectRange(0, 4);
    ASSERT_TRUE(window_->InsertPreparedString(CInsertTextDialog::RowStarts, u"$l"_s));
    EXPECT_EQ(Text(), u"2a\r\n2b"_s);
}

TEST_F(EditorJumpsTest, DialogsByKeyboardAndTheirScreenshots)
{
    CLineNoDialog jump;
    // The fields are filled before show(), and the edit then holds the text fully selected, so the
    // first typed key replaces it.
    jump.m_mode = CLineNoDialog::OffsetMode;
    jump.m_text = u"0x1F"_s;
    jump.show();
    // The dialogs' controls carry their numeric id as object name, which is how the tests find
    // them.
    auto* edit = jump.findChild<QLineEdit*>(QString::number(CLineNoDialog::TextEditId));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->selectedText(), u"0x1F"_s);
    EXPECT_TRUE(jump.findChild<QLabel*>(QString::number(CLineNoDialog::HexHintId))->isVisibleTo(&jump));
    Shoot(&jump, u"jump_dialog_109"_s);
    QTest::keyClicks(edit, u"12a"_s);
    beepCount = 0;
    // A refused entry beeps, keeps the dialog open and selects the text again, so the next keys
    // replace "12a" without any clearing.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(beepCount, 1);
    EXPECT_TRUE(jump.isVisible());
    EXPECT_EQ(edit->selectedText(), u"12a"_s);
    QTest::keyClicks(edit, u"0x20"_s);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(jump.isVisible());
    EXPECT_EQ(jump.m_offset, 32);

    // A stored string over 8,000 characters comes in cut.
    {
        CInsertTextDialog tooLong(false);
        tooLong.m_string = QString(8001, u'x');
        tooLong.show();
        EXPECT_EQ(tooLong.findChild<QLineEdit*>(QString::number(CInsertTextDialog::StringEditId))->text().size(), 8000);
    }
    CInsertTextDialog insert(false);
    insert.m_string = u"作成日 $Y年$m月$d日 ($l行目)"_s;
    insert.m_position = CInsertTextDialog::RowStarts;
    insert.m_record = 1;
    insert.show();
    auto* list = insert.findChild<QListWidget*>(QString::number(CInsertTextDialog::VariableListId));
    auto* text = insert.findChild<QLineEdit*>(QString::number(CInsertTextDialog::StringEditId));
    ASSERT_TRUE(list && text);
    // The longest descriptions in view: none of them is cut.
    list->scrollToItem(list->item(19), QAbstractItemView::PositionAtCenter);
    Shoot(&insert, u"insert_text_dialog_118"_s);
    EXPECT_EQ(list->count(), 32);
    text->setText(u"["_s);
    text->setCursorPosition(1);
    // Only the token goes in at the cursor, not the description behind it.
    emit list->itemDoubleClicked(list->item(7));  // "$G 日本の元号年(01～)"
    EXPECT_EQ(text->text(), u"[$G"_s);
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_FALSE(insert.isVisible());
    EXPECT_EQ(insert.m_string, u"[$G"_s);
    EXPECT_EQ(insert.m_position, int(CInsertTextDialog::RowStarts));

    // In English the list leaves out the five variables only Japanese use; the order stays.
    const ScopedSetting<int> english{EnglishInterface, 1};
    // The dialog is built after the language setting changes, and its list has 32 - 5 = 27
    // entries.
    CInsertTextDialog englishInsert(false);
    englishInsert.m_string = u"Created $m/$d/$y ($l)"_s;
    englishInsert.show();
    auto* englishList = englishInsert.findChild<QListWidget*>(QString::number(CInsertTextDialog::VariableListId));
    ASSERT_TRUE(englishList);
    englishList->scrollToItem(englishList->item(16), QAbstractItemView::PositionAtCenter);
    Shoot(&englishInsert, u"insert_text_dialog_118_english"_s);
    // This has to be an ASSERT: item() returns null past the end, and the lines below dereference
    // its result.
    ASSERT_EQ(englishList->count(), 27);
    EXPECT_EQ(englishList->item(0)->text(), u"$a Abbreviated weekday name"_s);
    EXPECT_EQ(englishList->item(7)->text(), u"$H Hour in 24-hour format (00 - 23)"_s);
    EXPECT_EQ(englishList->item(26)->text(), u"$$ Dollar sign"_s);
    QStringList tokens;
    for (int i = 0; i < englishList->count(); ++i)
        tokens << CInsertTextDialog::TokenOfItem(englishList->item(i)->text());
    EXPECT_EQ(tokens.join(u' '), u"$a $A $b $B $d $D $e $H $I $j $m $M $p $S $U $w $W $x $X $y $Y $z $f $n $l $c $$"_s);
}

}  // namespace

namespace {

TEST_F(EditorJumpsTest, AConversionReplacesTheSelectionAsOneUndoStepAndKeepsItSelected)
{
    Open(u"abc ﾃｽﾄ\r\nnext"_s);
    // The katakana fill offsets 4 to 6, CR is 7 and LF is 8, so the end 9 takes in the whole line
    // break. Afterwards the selection ends at 7, without the break.
    window_->SelectRange(4, 9);  // "ﾃｽﾄ" with the CR LF
    ASSERT_TRUE(window_->ConvertSelection(32820));
    EXPECT_EQ(Text(), u"abc テスト\r\nnext"_s);
    EXPECT_TRUE(window_->SelectionActive());
    EXPECT_EQ(window_->SelectionStart(), 4u);
    EXPECT_EQ(window_->SelectionEnd(), 7u) << "the selection ends on the CR";
    window_->OnEditUndo();
    window_->OnEditUndo();
    EXPECT_EQ(Text(), u"abc ﾃｽﾄ\r\nnext"_s);
    // Without a selection nothing changes; another command is not a conversion.
    window_->CancelSelection(true);
    // The result tells whether the command is a conversion, not whether text changed: it is true
    // here although nothing is selected.
    ASSERT_TRUE(window_->ConvertSelection(32817));
    EXPECT_EQ(Text(), u"abc ﾃｽﾄ\r\nnext"_s);
    EXPECT_FALSE(window_->ConvertSelection(32823));
}

}  // namespace
