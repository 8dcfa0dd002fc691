// Paragraph reformatting in the editing window: the line-break finder's kinsoku and word-wrap
// rules, the paragraph and indent rules, the explicit command, and the automatic reformat that
// one Undo takes back with its keystroke.

#include "editor/view/tesmo_ev_window.h"

#include "editor/text/undo_replay.h"
#include "foundation/frame_settings.h"
#include "foundation/message_box.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"

#include "document_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The tests share one document and one window, opened anew for each text, and steer the reformat
// through global settings. GoogleTest builds a new fixture for each test, so the start values
// below are set again before the body runs, and a body may assign the globals directly.
class ReformatTest : public DocumentTest {
protected:
    // A window on text with wrap column 80, tab width 4, word wrap and the line-break rules on.
    CTesmoEV& Open(const QString& text, bool wordWrap = true)
    {
        // The settings have to be in place before the document and window are made. Width 80 is
        // the window's own wrapping; the reformat breaks at AutoWrappingColCount, which is 64 here
        // unless a test changes it.
        neighbours_.settings.wrapColumn = 80;
        neighbours_.settings.tabWidth = 4;
        neighbours_.settings.options[0] = wordWrap ? 1 : 0;
        neighbours_.settings.options[1] = 1;
        // The old window was built on the old document, so it has to go before doc_ is replaced.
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
    // The offset counts UTF-16 units of the document, a CR and LF being two. It is turned into a
    // column and row first, because the caret is set by cell.
    void CaretTo(std::uint32_t offset)
    {
        TextCell cell;
        window_->ColumnRowOfOffset(offset, cell);
        window_->SetCaret(cell.column, cell.row, false, true);
        window_->SetGoal(cell);
    }
    // CaretOffset reports separately when the caret stands beyond the character at the offset it
    // returns. Stepping forward then gives the place where the next key would insert, which at the
    // end of the text equals the text's length.
    std::uint32_t Caret() const
    {
        int beyond = 0;
        std::uint32_t offset = window_->CaretOffset(&beyond);
        if (beyond != 0)
            window_->StepForward(offset);
        return offset;
    }
    int Type(const QString& text) { return window_->TypeText(Units(text), std::uint32_t(text.size())); }

    // Automatic reformatting and the indents start switched off, so a test that needs them has to
    // turn them on itself.
    const ScopedSetting<int> viewMode_{ViewMode, 0};
    const ScopedSetting<bool> overwrite_{EditorOverwriteMode, false};
    const ScopedSetting<int> fullEnter_{FullEnterModeSx, 1};
    const ScopedSetting<int> autoWrap_{DoAutoWrapping, 0};
    const ScopedSetting<int> width_{AutoWrappingColCount, 64};
    const ScopedSetting<int> realIndent_{DoRealIndent, 0};
    const ScopedSetting<int> left_{LaterLineLeft, 0};
    const ScopedSetting<int> right_{LaterLineRight, 0};
    const ScopedSetting<int> extRight_{LaterLineExtRight, 0};
    const ScopedSetting<QString> bullets_{RindentStr, u"・●"_s};
    const ScopedSetting<int> newAutoWrap_{NewAutoWrap, 1};
    const ScopedSetting<int> noRef_{NoAutoWrapOnRef, 1};
    const ScopedSetting<int> noUrl_{NoAutoWrapOnUrl, 1};
    const ScopedSetting<int> adjust_{AdjustAutoWrapCaretPos, 1};
    const ScopedSetting<int> columnOut_{ColumnOutCount, 2};
    const ScopedSetting<int> pad_{PadHalfSpace, 0};
    const ScopedSetting<QString> noLineEnd_{NoLineEndStr, u"（［｛「『([{｢"_s};
    FakeNeighbours neighbours_;
    std::unique_ptr<CTesmoDoc> doc_;
    // Declared after doc_ so that it is destroyed before it: the window works on that document.
    std::unique_ptr<CTesmoEV> window_;
};

// The width counts half-width cells, a full-width character taking two. The expected value is the
// offset in units at which the next line starts, or -1 when the rest needs no break.
struct BreakCase {
    const char* name;
    QString text;
    int width;
    bool kinsoku;
    bool wordWrap;
    int columnOutCount;
    std::int32_t expected;
};

TEST_F(ReformatTest, LineBreakFinderKeepsKinsokuAndWholeWords)
{
    Open(u""_s);
    // Width 10 holds five full-width characters. With kinsoku, up to ColumnOutCount stops may hang
    // past it, so 1, 2 and 3 move the break from 5 to 6, 7 and 8. An opening bracket in the last
    // cells goes to the next line: あいうえ「 fills 10 cells, yet the break falls at 4. Word wrap goes
    // back to the word's start, except for a word that fills the whole line.
    const BreakCase cases[] = {
        {"rest fits", u"abc"_s, 10, true, true, 2, -1},
        {"a CR ends the line behind its LF", u"ab\r\ncd"_s, 10, true, true, 2, 4},
        {"full-width text breaks at the width", u"あいうえおかきく"_s, 10, true, true, 2, 5},
        {"one hanging stop with ColumnOutCount 1", u"あいうえお。。。か"_s, 10, true, true, 1, 6},
        {"two hanging stops with ColumnOutCount 2", u"あいうえお。。。か"_s, 10, true, true, 2, 7},
        {"three hanging stops with ColumnOutCount 3", u"あいうえお。。。か"_s, 10, true, true, 3, 8},
        {"without kinsoku nothing hangs", u"あいうえお。。。か"_s, 10, false, true, 3, 5},
        {"an opening bracket never ends a line", u"あいうえ「お」"_s, 10, true, true, 2, 4},
        {"a half-width opening bracket at the last column", u"abcdefghi(jk)"_s, 10, true, false, 2, 9},
        {"a split word moves whole", u"hello world again"_s, 10, true, true, 2, 6},
        {"without word wrap the word is cut", u"hello world again"_s, 10, true, false, 2, 10},
        {"a word longer than the line is cut", u"abcdefghijklmn"_s, 10, true, true, 2, 10},
        {"a blank hangs at the width", u"abcdefghij klm"_s, 10, false, true, 2, 11},
    };
    for (const BreakCase& c : cases) {
        // The finder takes this limit from the global setting and not as an argument, so it is set
        // anew for each case.
        ColumnOutCount = c.columnOutCount;
        EXPECT_EQ(
            window_->FindLineBreak(Units(c.text), std::uint32_t(c.text.size()), 0, c.width, c.kinsoku, c.wordWrap, 4),
            c.expected)
            << c.name;
    }
}

TEST_F(ReformatTest, ParagraphEndsAndStarts)
{
    // 70 cells are more than the width of 64, so this line counts as full. In its case only the
    // English words on both sides of the break can end the paragraph.
    const QString full(70, u'x');
    struct Case {
        const char* name;
        QString text;
        std::uint32_t from;
        std::int64_t end;
    } cases[] = {
        {"an empty line ends the paragraph", u"aaa\r\n\r\nbbb"_s, 0, 3},
        {"a short line ends it", u"short\r\nnext line"_s, 0, 5},
        {"full lines continue it", u"あ"_s.repeated(32) + u"\r\nい\r\n\r\n"_s, 0, 35},
        {"an English word on both sides of a break ends it", full + u"\r\nword"_s, 0, 70},
        {"a quote line ends it", u"あ"_s.repeated(32) + u"\r\n> quoted\r\n"_s, 0, 32},
        {"the last paragraph runs to the text end", u"abc"_s, 1, 2},
    };
    // The end found is the offset of the CR behind the paragraph's last line: 32 full-width
    // characters, a break of two units and one more character give 35. Where the text stops
    // without a line break it is the last character's own offset, so "abc" gives 2 and not 3.
    for (const Case& c : cases) {
        Open(c.text);
        EXPECT_EQ(window_->FindParagraphEnd(c.from, 64), c.end) << c.name;
    }
    // The full lines take 64 of the window's 80 cells, so each line is one row. From the last row
    // the search goes back over both full rows and answers row 0; from row 0 it cannot go further
    // and stays.
    Open(u"前の段落\r\n"_s + u"あ"_s.repeated(32) + u"\r\n"_s + u"い"_s.repeated(32) + u"\r\nう\r\n"_s);
    EXPECT_EQ(window_->FindParagraphStartRow(3, 64), 0);
    EXPECT_EQ(window_->FindParagraphStartRow(0, 64), 0);
}

TEST_F(ReformatTest, SelectedShortLinesAreFilledAsOneParagraph)
{
    Open(u"あ"_s.repeated(20) + u"\r\n"_s + u"い"_s.repeated(20) + u"\r\n"_s + u"う"_s.repeated(20) + u"\r\n"_s);
    // Without a selection the short first line is a paragraph of its own and stays.
    CaretTo(3);
    window_->OnReformat();
    EXPECT_EQ(Text().left(22), u"あ"_s.repeated(20) + u"\r\n"_s);
    TextCell anchor;
    TextCell end;
    window_->ColumnRowOfOffset(0, anchor);
    // Offset 64 is the end of the third line, 20 + 2 + 20 + 2 + 20, so the selection leaves out
    // its closing line break, which is still there afterwards.
    window_->ColumnRowOfOffset(64, end);
    window_->SelectFromTo(anchor, end);
    window_->OnReformat();
    // At width 64 a line takes 32 full-width characters: the 20 あ and 12 い, then the other 8 い
    // with the 20 う. The line breaks inside the selection are gone.
    EXPECT_EQ(Text(), u"あ"_s.repeated(20) + u"い"_s.repeated(12) + u"\r\n"_s + u"い"_s.repeated(8)
                          + u"う"_s.repeated(20) + u"\r\n"_s);
    // One Undo gives the old lines back.
    UndoEdit(window_->WindowEdits());
    EXPECT_EQ(Text(),
              u"あ"_s.repeated(20) + u"\r\n"_s + u"い"_s.repeated(20) + u"\r\n"_s + u"う"_s.repeated(20) + u"\r\n"_s);
}

TEST_F(ReformatTest, EnglishParagraphBreaksBetweenWords)
{
    // Both full lines come out at exactly 20 cells with their closing blank counted: "the quick
    // brown fox " and "jumps over the lazy ".
    AutoWrappingColCount = 20;
    Open(u"the quick brown fox jumps over the lazy dog\r\n"_s);
    window_->OnReformat();
    // Each blank stays behind its word; no line passes the width.
    EXPECT_EQ(Text(), u"the quick brown fox \r\njumps over the lazy \r\ndog\r\n"_s);
}

TEST_F(ReformatTest, IndentsAreKept)
{
    DoAutoWrapping = 1;
    DoRealIndent = 1;
    AutoWrappingColCount = 20;
    Open(u"    あいうえおかきくけこさしすせそ\r\n"_s);
    window_->OnReformat();
    // The indent counts towards the width: 4 blanks and 8 full-width characters make 20 cells. The
    // second line gets the same 4 blanks.
    EXPECT_EQ(Text(), u"    あいうえおかきく\r\n    けこさしすせそ\r\n"_s);

    // A leading bullet from RindentStr takes two cells, and with this switch the later lines are
    // indented by two blanks to stand under the text behind it.
    LaterLineRight = 1;
    Open(u"・あいうえおかきくけこさしすせそ\r\n"_s);
    window_->OnReformat();
    EXPECT_EQ(Text(), u"・あいうえおかきくけ\r\n  こさしすせそ\r\n"_s);
    LaterLineRight = 0;

    // Here the later lines start two cells further left than the first, with 2 blanks in place of
    // 4. The other switch was reset above so that this one acts alone.
    LaterLineLeft = 1;
    Open(u"    あいうえおかきくけこさしすせそ\r\n"_s);
    window_->OnReformat();
    EXPECT_EQ(Text(), u"    あいうえおかきく\r\n  けこさしすせそ\r\n"_s);
}

// Over 200 lines the indenting reformat would keep each line's blanks inside the joined text and
// indent again: the paragraph stays as it is, with a beep.
TEST_F(ReformatTest, IndentedParagraphOfTooManyLinesIsLeftAlone)
{
    DoRealIndent = 1;
    QString text;
    for (int i = 0; i < 201; ++i)
        text += u"    ab\r\n"_s;
    // Each line is far shorter than the width and would be a paragraph of its own; the selection
    // below is what makes all 201 of them one range.
    Open(text);
    TextCell anchor;
    TextCell end;
    window_->ColumnRowOfOffset(0, anchor);
    window_->ColumnRowOfOffset(std::uint32_t(text.size()) - 2, end);
    window_->SelectFromTo(anchor, end);
    // Cleared right before the command, so that the count below holds only the beep of the
    // refusal.
    beepCount = 0;
    window_->OnReformat();
    EXPECT_EQ(Text(), text);
    EXPECT_EQ(beepCount, 1);
}

// The paragraph is replaced in one step: the rows behind it must still be the rows of their text,
// and one Undo gives back the old text with its rows.
TEST_F(ReformatTest, RowsBehindTheReformattedParagraphFollowAndUndoRestoresThem)
{
    AutoWrappingColCount = 20;
    // The long line has 125 full-width characters, 250 cells, and so fills several rows of the
    // 80-column window. Its row starts are then not just line starts, and wrongly shifted rows
    // would show.
    const QString original = u"the quick brown fox jumps over the lazy dog\r\n\r\n"_s
                             + u"あいうえおかきくけこさしすせそたちつてとなにぬねの"_s.repeated(5) + u"\r\n"_s
                             + u"tail\r\n"_s;
    const auto rowsOf = [](const CTesmoEV& window) {
        std::vector<std::uint32_t> starts;
        for (std::uint32_t row = 0; row < window.Document().RowCount(); ++row)
            starts.push_back(window.RowStartOffset(row));
        return starts;
    };
    Open(original);
    const std::vector<std::uint32_t> originalRows = rowsOf(*window_);
    CaretTo(5);
    window_->OnReformat();
    const QString reformatted = Text();
    // The two new line breaks lengthen the paragraph from 45 to 49 units, so each row behind it
    // has to start 4 units later.
    ASSERT_EQ(reformatted.left(49), u"the quick brown fox \r\njumps over the lazy \r\ndog\r\n"_s);
    EXPECT_TRUE(reformatted.endsWith(original.mid(45))) << reformatted.toStdString();
    const std::vector<std::uint32_t> afterRows = rowsOf(*window_);

    // A second window lays out the finished text from nothing, at the same size and with the same
    // settings. Its rows are the measure for those the edited window updated in place.
    auto fresh = CTesmoDoc::Create(DocumentTemplate::Composition);
    SetText(*fresh, reformatted);
    CTesmoEV freshWindow(*fresh);
    freshWindow.resize(800, 600);
    freshWindow.BindDocumentState(true);
    EXPECT_EQ(afterRows, rowsOf(freshWindow));

    UndoEdit(window_->WindowEdits());
    EXPECT_EQ(Text(), original);
    EXPECT_EQ(rowsOf(*window_), originalRows);
}

TEST_F(ReformatTest, AutomaticReformatWhileTypingIsUndoneWithItsKey)
{
    DoAutoWrapping = 1;
    AutoWrappingColCount = 20;
    // The first line is exactly 20 cells wide, ten full-width characters. One more makes it too
    // long, so こ moves down and joins the next line.
    Open(u"あいうえおかきくけこ\r\nさしす\r\n"_s);
    CaretTo(2);
    const QString before = Text();
    ASSERT_EQ(Type(u"ん"_s), 1);
    // The full first line pushes its last character down; the caret stays behind the typed one.
    EXPECT_EQ(Text(), u"あいんうえおかきくけ\r\nこさしす\r\n"_s);
    EXPECT_EQ(Caret(), 3u);
    // A single call has to take back the typed character and the reformat together; otherwise the
    // text would stop at a state between the two.
    UndoEdit(window_->WindowEdits());
    EXPECT_EQ(Text(), before);

    // A typed line break does not reformat.
    CaretTo(3);
    // The CR and LF are typed in one call. The short line あいう stays short and the rest is not
    // joined with さしす, so a break the user types is kept.
    ASSERT_EQ(Type(u"\r\n"_s), 1);
    EXPECT_EQ(Text(), u"あいう\r\nえおかきくけこ\r\nさしす\r\n"_s);
}

TEST_F(ReformatTest, QuoteLinesOnlyByTheCommandAndLongRangesRefused)
{
    DoAutoWrapping = 1;
    AutoWrappingColCount = 20;
    Open(u"> あいうえおかきくけこさしすせそたちつてと\r\n"_s);
    CaretTo(5);
    // With the character the line is far over 20 cells, yet typing leaves a quote line alone. The
    // explicit command right after does break it, at "> " and nine full-width characters, 20
    // cells.
    ASSERT_EQ(Type(u"ん"_s), 1);
    EXPECT_EQ(Text(), u"> あいうんえおかきくけこさしすせそたちつてと\r\n"_s);
    window_->OnReformat();
    EXPECT_TRUE(Text().startsWith(u"> あいうんえおかきく\r\n"_s)) << Text().toStdString();

    Open(u"x"_s.repeated(9000));
    CaretTo(0);
    window_->OnReformat();
    // The refusal shows one message box and leaves the text as it was.
    EXPECT_EQ(boxes_.texts(), QStringList{StringTableText(RangeTooLargeStringId)});
    EXPECT_EQ(Text(), u"x"_s.repeated(9000));
}

TEST_F(ReformatTest, CommandsFollowTheSwitches)
{
    Open(u"abc\r\n"_s);
    bool enabled = false;
    bool checked = false;
    // The return value tells whether the id belongs to these commands; the state comes back
    // through the two references. The indent command stays disabled until automatic reformatting
    // is on.
    ASSERT_TRUE(window_->UpdateReformatCommand(ToggleReformatIndentCommand, enabled, checked));
    EXPECT_FALSE(enabled);
    ASSERT_TRUE(window_->RunReformatCommand(ToggleAutoReformatCommand));
    EXPECT_EQ(DoAutoWrapping, 1);
    ASSERT_TRUE(window_->UpdateReformatCommand(ToggleAutoReformatCommand, enabled, checked));
    EXPECT_TRUE(checked);
    ASSERT_TRUE(window_->UpdateReformatCommand(ToggleReformatIndentCommand, enabled, checked));
    EXPECT_TRUE(enabled);
    ASSERT_TRUE(window_->RunReformatCommand(ToggleReformatIndentCommand));
    EXPECT_EQ(DoRealIndent, 1);
    // An id that is not one of the reformat commands is answered with false and not run.
    EXPECT_FALSE(window_->RunReformatCommand(57634));
}

// Each key typed at the end: what the reformat moves to the next line takes the caret with it.
TEST_F(ReformatTest, TypingAtTheEndKeepsEveryCharacterInOrder)
{
    DoAutoWrapping = 1;
    AutoWrappingColCount = 40;
    const QString sentence = u"吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。"_s;
    // All three window widths are wider than the reformat width of 40, so the breaks in the text
    // come from the reformat while the window's own wrapping differs. Open is not used here
    // because it would set the wrap column back to 80.
    for (const std::uint32_t wrap : {44u, 60u, 80u}) {
        neighbours_.settings.wrapColumn = wrap;
        window_.reset();
        doc_ = CTesmoDoc::Create(DocumentTemplate::Composition);
        SetText(*doc_, u"本文\r\n"_s);
        window_ = std::make_unique<CTesmoEV>(*doc_);
        window_->resize(800, 600);
        window_->BindDocumentState(true);
        // Offset 4 lies behind the line break, on the empty last line: typing begins a new
        // paragraph below 本文.
        CaretTo(4);
        QString typed;
        for (int i = 0; i < 3; ++i)
            typed += sentence;
        // One unit for each call, as single key presses, so the reformat can act after every
        // character. A caret left behind only once would put the following characters in the wrong
        // place.
        for (const QChar c : typed) {
            const char16_t unit = c.unicode();
            window_->TypeText(&unit, 1);
            ASSERT_EQ(Caret(), std::uint32_t(Text().size())) << wrap << " after " << Text().toStdString();
        }
        QString text = Text();
        // The reformat may only add or move line breaks. With those removed, the characters must
        // be the typed ones in their order, none lost or doubled.
        text.remove(u"\r\n"_s);
        EXPECT_EQ(text, u"本文"_s + typed) << wrap << " " << Text().toStdString();
    }
}

}  // namespace
