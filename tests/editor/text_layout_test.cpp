// The display rows of a document: where rows break (expected rows worked out by hand from the
// wrap rule: wrap column, hanging blanks and punctuation, characters that may not end a row, tabs,
// line breaks, surrogate pairs), the conversions between offsets and cells, the row limit, and
// how line marks, the tag-jump line and marked strings follow an edit.

#include "editor/document/tesmo_doc.h"
#include "editor/view/text_layout.h"
#include "editor/text/buffer_edits.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"

#include "document_fixture.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using LayoutNeighbours = FakeNeighbours;

// Checks row layout through one document and the layout object built on it. A test calls LayOut,
// which puts the settings into neighbours_, creates a new document, writes the text straight into
// its buffer and lays out all rows. The test then queries or edits through the returned layout,
// while Rows and TextOf read the outcome back from the document, where the layout leaves its rows.
// Each LayOut call destroys the previous layout and document, so a reference returned earlier must
// not be used after it, and anything to be compared across calls has to be copied out first.
class TextLayoutTest : public ::testing::Test {
protected:
    // A document with text, laid out from scratch with wrap column w and tab width t.
    EditorTextLayout& LayOut(const QString& text, std::uint32_t w = 10, std::uint32_t t = 4, bool wordWrap = true,
                             bool lineBreakRules = true)
    {
        // The settings go in before the document and layout are created. Changing them under a
        // live document takes more: the last test has to call ReloadEditorSettings and
        // TakeLayoutSettings before it lays out again.
        neighbours_.settings.wrapColumn = w;
        neighbours_.settings.tabWidth = t;
        neighbours_.settings.options[OptionWordWrap] = wordWrap;
        neighbours_.settings.options[OptionLineBreakRules] = lineBreakRules;
        // The layout was built on *doc_, so it has to go before the assignment below destroys that
        // document.
        layout_.reset();
        doc_ = CTesmoDoc::Create();
        EXPECT_TRUE(doc_);
        std::uint32_t length = 0;
        // This writes to the buffer without going through the layout, so no row exists yet. The
        // length is counted in the local variable and must reach the document through
        // SetTextLength before RelayoutAll runs. Empty text skips the insertion and leaves the
        // length 0.
        if (!text.isEmpty())
            InsertIntoBuffer(doc_->Text(), length, 0, reinterpret_cast<const char16_t*>(text.utf16()),
                             std::uint32_t(text.size()), doc_.get());
        doc_->SetTextLength(length);
        layout_ = std::make_unique<EditorTextLayout>(*doc_);
        layout_->RelayoutAll();
        return *layout_;
    }

    QString TextOf() const
    {
        QString text;
        doc_->GetWholeText(text);
        return text;
    }

    // The rows as texts, each with its paragraph flag shown as a leading '¶'.
    QStringList Rows() const
    {
        QStringList rows;
        const QString text = TextOf();
        const std::uint32_t count = doc_->RowCount();
        for (std::uint32_t r = 0; r < count; ++r) {
            const std::uint32_t start = doc_->RowStarts()[r];
            // A row has no stored end: it runs up to the next row's start, and the last one to the
            // end of the text. The line break therefore belongs to the row it ends, and the rows
            // joined together give the whole text.
            const std::uint32_t end = r + 1 < count ? doc_->RowStarts()[r + 1] : std::uint32_t(text.size());
            // The flag marks a row that begins behind a line break, not one that begins by
            // wrapping. The first row of the text carries none, so a leading '¶' is never expected
            // there.
            rows << (doc_->RowFlags()[r] ? u"¶"_s : QString()) + text.mid(start, end - start);
        }
        return rows;
    }

    // These settings are pinned so that the expected rows do not depend on values left by other
    // tests. They stand before doc_ and layout_ because members are destroyed in reverse order:
    // the settings, the recorder and neighbours_ thus outlast the document, and the document
    // outlasts its layout.
    const ScopedSetting<QString> columnOut_{ColumnOutString, QString::fromUtf16(kColumnOutStringDefault)};
    // Holds the characters that may not end a row; the bracket cases of the wrap test rely on 「
    // and ( being in it.
    const ScopedSetting<QString> noLineEnd_{NoLineEndStr, u"（［｛「『([{｢"_s};
    const ScopedSetting<int> settingsChanging_{SettingsChangingFlag, 0};
    // Records message boxes, so that the row-limit test can count them and read their text.
    ModalRecorder boxes_;
    LayoutNeighbours neighbours_;
    std::unique_ptr<CTesmoDoc> doc_;
    std::unique_ptr<EditorTextLayout> layout_;
};

// One text with its settings and the rows expected from it, written as Rows() returns them, with
// '¶' before a row that follows a line break.
struct WrapCase {
    const char* name;
    QString text;
    std::uint32_t wrap;
    std::uint32_t tab;
    bool wordWrap;
    bool lineBreakRules;
    QStringList rows;
};

// Columns count from 0, half-width characters take one and full-width ones two. With W = 10,
// "あいうえお" fills columns 0 to 9 and the "。" behind it hangs in 10 and 11. With tab width 4,
// "ab\tcd\tefgh" puts cd at column 4 and ef at 8 and 9, so gh wraps unless word wrap moves all of
// efgh. Several cases repeat a text with one option off, to show which option causes the break.
TEST_F(TextLayoutTest, RowsBreakAsTheWrapRuleSays)
{
    // One character in two UTF-16 units, two columns wide. Behind nine letters only column 9 is
    // left, so it moves down whole; behind eight it just fits.
    const QString pair = u"𠮷"_s;
    // In the last case W is 1, less than the width of あ. Each row must still take one character,
    // even 「, which otherwise may not end a row; a layout that insisted on either rule would never
    // advance.
    const WrapCase cases[] = {
        {"blank hangs in column W", u"abcdefghij klm"_s, 10, 4, true, false, {u"abcdefghij "_s, u"klm"_s}},
        {"without word wrap the blank starts the row",
         u"abcdefghij klm"_s,
         10,
         4,
         false,
         false,
         {u"abcdefghij"_s, u" klm"_s}},
        {"word longer than W is split at W", u"abcdefghijklmno"_s, 10, 4, true, true, {u"abcdefghij"_s, u"klmno"_s}},
        {"word goes whole to the next row", u"abc defghijk"_s, 10, 4, true, false, {u"abc "_s, u"defghijk"_s}},
        {"full stop hangs in columns W and W+1",
         u"あいうえお。かき"_s,
         10,
         4,
         false,
         true,
         {u"あいうえお。"_s, u"かき"_s}},
        {"without the rules the full stop starts the row",
         u"あいうえお。かき"_s,
         10,
         4,
         false,
         false,
         {u"あいうえお"_s, u"。かき"_s}},
        {"opening bracket never ends a row", u"abcdefgh「ij」"_s, 10, 4, false, true, {u"abcdefgh"_s, u"「ij」"_s}},
        {"without the rules the bracket ends the row",
         u"abcdefgh「ij"_s,
         10,
         4,
         false,
         false,
         {u"abcdefgh「"_s, u"ij"_s}},
        {"half-width bracket in the last column", u"abcdefghi(x"_s, 10, 4, false, true, {u"abcdefghi"_s, u"(x"_s}},
        {"tabs reach the next stop", u"ab\tcd\tefgh"_s, 10, 4, false, false, {u"ab\tcd\tef"_s, u"gh"_s}},
        {"word wrap breaks behind a tab", u"ab\tcd\tefgh"_s, 10, 4, true, true, {u"ab\tcd\t"_s, u"efgh"_s}},
        {"CR LF is one character", u"abc\r\ndef"_s, 10, 4, true, true, {u"abc\r\n"_s, u"¶def"_s}},
        {"a full row keeps its line break", u"abcdefghij\r\nx"_s, 10, 4, false, false, {u"abcdefghij\r\n"_s, u"¶x"_s}},
        {"empty paragraphs", u"\r\n\r\na"_s, 10, 4, true, true, {u"\r\n"_s, u"¶\r\n"_s, u"¶a"_s}},
        {"final line break leaves no row of its own", u"ab\r\n"_s, 10, 4, true, true, {u"ab\r\n"_s}},
        {"surrogate pair does not fit in the last column",
         u"abcdefghi"_s + pair + u"z"_s,
         10,
         4,
         true,
         true,
         {u"abcdefghi"_s, pair + u"z"_s}},
        {"surrogate pair fills the last two columns",
         u"abcdefgh"_s + pair + u"z"_s,
         10,
         4,
         true,
         true,
         {u"abcdefgh"_s + pair, u"z"_s}},
        {"word wrap never breaks inside a surrogate pair",
         pair + u"abcdefghijk"_s,
         10,
         4,
         true,
         false,
         {pair, u"abcdefghijk"_s.left(10), u"k"_s}},
        {"double-width characters", u"あいうえおかき"_s, 10, 4, true, true, {u"あいうえお"_s, u"かき"_s}},
        {"narrow wrap column still advances", u"あい「う"_s, 1, 4, false, true, {u"あ"_s, u"い"_s, u"「"_s, u"う"_s}},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.name);
        LayOut(c.text, c.wrap, c.tab, c.wordWrap, c.lineBreakRules);
        EXPECT_EQ(Rows(), c.rows);
    }
}

// With no text there is no row to look up, so each query must fall back to offset 0, row 0 or -1
// and not read the empty row table.
TEST_F(TextLayoutTest, EmptyTextHasNoRows)
{
    EditorTextLayout& layout = LayOut({});
    EXPECT_EQ(doc_->RowCount(), 0u);
    EXPECT_EQ(layout.NextRowStart(0), -1);
    EXPECT_EQ(layout.RowOfOffset(0), 0u);
    EXPECT_EQ(layout.RowStartOffset(0), 0u);
    EXPECT_EQ(layout.RowLastCharOfRow(0), 0u);
    // Starts at a value other than the expected one, as cell does below, so that the checks fail
    // if the call leaves its output unwritten.
    int beyond = 7;
    EXPECT_EQ(layout.OffsetFromColumnRow(5, 3, &beyond, true), 0u);
    EXPECT_EQ(beyond, 0);
    TextCell cell{4, 4};
    EXPECT_EQ(layout.ColumnRowOfOffset(0, cell), -1);
    EXPECT_EQ(cell.column, 0);
    EXPECT_EQ(cell.row, 0);
    EXPECT_EQ(layout.CharWidthAt(0), 0);
}

TEST_F(TextLayoutTest, RowLookups)
{
    // Rows: "abcdefghij" | "klm\r\n" | "あい" + pair (wrapped behind the pair) | "x\r\n" | virtual.
    EditorTextLayout& layout = LayOut(u"abcdefghijklm\r\nあいうえ𠮷x\r\n"_s, 10, 4, false, false);
    // Offsets for the checks below: a to j are 0 to 9, klm 10 to 12, CR LF 13 and 14, あいうえ 15 to
    // 18, the pair 19 and 20, x 21, CR LF 22 and 23, which makes the length 24.
    ASSERT_EQ(Rows(), (QStringList{u"abcdefghij"_s, u"klm\r\n"_s, u"¶あいうえ𠮷"_s, u"x\r\n"_s}));
    const std::uint32_t len = doc_->TextLength();
    EXPECT_EQ(layout.RowOfOffset(0), 0u);
    EXPECT_EQ(layout.RowOfOffset(9), 0u);
    EXPECT_EQ(layout.RowOfOffset(10), 1u);
    EXPECT_EQ(layout.RowOfOffset(14), 1u);  // the LF
    EXPECT_EQ(layout.RowOfOffset(15), 2u);
    EXPECT_EQ(layout.RowOfOffset(len - 1), 3u);
    EXPECT_EQ(layout.RowOfOffset(len), 4u);  // the empty row behind the final line break
    // Rows past the table are limited, not refused: row 4 is the empty one behind the final line
    // break, and row 9 gives the same offset.
    EXPECT_EQ(layout.RowStartOffset(4), len);
    EXPECT_EQ(layout.RowStartOffset(9), len);
    EXPECT_EQ(layout.RowStartOf(12), 10u);
    EXPECT_EQ(layout.RowLastCharOfRow(0), 9u);
    EXPECT_EQ(layout.RowLastCharOfRow(1), 13u);  // the CR
    EXPECT_EQ(layout.RowLastCharOfRow(2), 19u);  // the high half of the pair
    EXPECT_EQ(layout.RowLastCharOfRow(3), 22u);
    EXPECT_EQ(layout.RowLastCharOfRow(4), len);
    EXPECT_EQ(layout.RowLastCharOf(16), 19u);

    // Without a final line break the last row runs to the end and there is no row behind it.
    EditorTextLayout& open = LayOut(u"ab\r\ncd"_s);
    // Here the text is 6 units long and its end still belongs to row 1. Asking for row 2 gives 4,
    // the start of the last row, where a text with a final line break would give its length.
    EXPECT_EQ(open.RowOfOffset(6), 1u);
    EXPECT_EQ(open.RowStartOffset(2), 4u);
    EXPECT_EQ(open.RowLastCharOfRow(1), 5u);
    EXPECT_EQ(open.NextRowStart(4), -1);
}

// Converts each offset to a cell and back. The text mixes tabs, double-width characters, pairs, an
// empty paragraph and hanging punctuation, since those are where column and offset drift apart.
TEST_F(TextLayoutTest, OffsetsAndCellsRoundTrip)
{
    EditorTextLayout& layout
        = LayOut(u"a\tbあ𠮷c\r\n\r\nいろはにほへとちりぬるを。「わか」\ttext𠮷𠮷 end\r\nz"_s, 10, 4, true, true);
    const std::uint32_t len = doc_->TextLength();
    // StepForward moves by whole characters. A plain increment would stop on an LF or on the
    // second half of a pair, which have no cell of their own to come back from.
    for (std::uint32_t offset = 0; offset < len; layout.StepForward(offset)) {
        SCOPED_TRACE(offset);
        TextCell cell;
        layout.ColumnRowOfOffset(offset, cell);
        int beyond = -1;
        EXPECT_EQ(layout.OffsetFromColumnRow(cell.column, cell.row, &beyond, false), offset);
        EXPECT_EQ(beyond, 0);
        // The cell's width ends where the next character on the row begins.
        TextCell after;
        std::uint32_t next = offset;
        layout.StepForward(next);
        // Only a neighbour on the same row can be compared, because columns start again at 0 on
        // the next row. This also leaves out the CR, whose next character is always on another
        // row.
        if (next < len && layout.RowOfOffset(next) == std::uint32_t(cell.row)) {
            layout.ColumnRowOfOffset(next, after);
            EXPECT_EQ(after.column, cell.column + layout.CharWidthAt(offset));
        }
    }
    // Behind the last character: the caller steps forward when told the cell lies beyond it.
    TextCell end;
    layout.ColumnRowOfOffset(len, end);
    int beyond = 0;
    // The cell behind z holds no character, so the lookup returns z itself and reports z's width
    // of 1 in beyond. The caller has to step forward to reach the end of the text.
    std::uint32_t offset = layout.OffsetFromColumnRow(end.column, end.row, &beyond, false);
    EXPECT_EQ(beyond, 1);
    layout.StepForward(offset);
    EXPECT_EQ(offset, len);
}

// Row 0 has a in column 0, あ in 1 and 2, the tab in 3, b in 4 and the CR in 5. Row 1 has c in 0
// and d in 1.
TEST_F(TextLayoutTest, CellsInsideWideCharactersAndBeyondTheRow)
{
    EditorTextLayout& layout = LayOut(u"aあ\tb\r\ncd"_s, 10, 4);
    // With the free cursor, beyond is the distance from the returned character's column to the
    // requested one: column 9 on row 0 gives 9 - 5 = 4. Column 50 on row 1 is first cut to 12,
    // which gives 12 - 1 = 11.
    struct Case {
        int column;
        int row;
        bool freeCursor;
        std::uint32_t offset;
        int beyond;
    } const cases[] = {
        {0, 0, false, 0, 0}, {1, 0, false, 1, 0},   // the left half of あ
        {2, 0, false, 2, 0},                        // its right half lands behind it
        {3, 0, false, 2, 0},                        // the tab covers columns 3
        {4, 0, false, 3, 0},                        // b at the tab stop
        {5, 0, false, 4, 0}, {9, 0, false, 4, 0},   // beyond a row ending with CR LF
        {9, 0, true, 4, 4},                         // free cursor: the gap from the CR's column
        {1, 1, false, 7, 0}, {2, 1, false, 7, 1},   // beyond the last row: d's width
        {6, 1, true, 7, 5},  {50, 1, true, 7, 11},  // the column is limited to W + 2
        {0, 9, false, 6, 0},                        // the row is limited to the row count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << "," << c.row << (c.freeCursor ? " free" : ""));
        int beyond = -1;
        EXPECT_EQ(layout.OffsetFromColumnRow(c.column, c.row, &beyond, c.freeCursor), c.offset);
        EXPECT_EQ(beyond, c.beyond);
    }
    TextCell cell;
    // The return value 6 is the offset at which the next row starts; for the empty text it was -1.
    EXPECT_EQ(layout.ColumnRowOfOffset(3, cell), 6);
    EXPECT_EQ(cell.column, 4);
    EXPECT_EQ(layout.ColumnRowOfOffset(3, cell, 40), 6);
    // The third argument is held to the same limit of W + 2 = 12 columns.
    EXPECT_EQ(cell.column, 12);
    EXPECT_EQ(layout.CharWidthAt(2), 1);  // the tab from column 3
    EXPECT_EQ(layout.CharWidthAt(1), 2);
    EXPECT_EQ(layout.CharWidthAt(4), 2);  // CR
}

TEST_F(TextLayoutTest, StepsTreatPairsAsOneCharacter)
{
    EditorTextLayout& layout = LayOut(u"a\r\n𠮷b\r\n"_s);
    // The character starts, then the length: a at 0, CR LF at 1, the pair at 3, b at 5, CR LF at
    // 6, the end at 8.
    const std::uint32_t forward[] = {0, 1, 3, 5, 6, 8};
    std::uint32_t offset = 0;
    for (std::size_t i = 1; i < std::size(forward); ++i) {
        layout.StepForward(offset);
        EXPECT_EQ(offset, forward[i]);
    }
    layout.StepForward(offset);
    EXPECT_EQ(offset, 8u);  // nothing behind the end
    // Going back must visit the same offsets in reverse; b at 5 steps to 3, not into the pair at
    // 4.
    for (std::size_t i = std::size(forward) - 1; i > 0; --i) {
        layout.StepBack(offset);
        EXPECT_EQ(offset, forward[i - 1]);
    }
    layout.StepBack(offset);
    EXPECT_EQ(offset, 0u);
    // Stepping back from the end must agree with the document's own record of its last character,
    // here the CR at 6.
    offset = 8;
    layout.StepBack(offset);
    EXPECT_EQ(offset, std::uint32_t(doc_->LastCharPosition()));
}

TEST_F(TextLayoutTest, TooManyRowsStopsOnceAndKeepsTheText)
{
    // Each repeat is one row, so the text needs five rows more than the table holds.
    const QString text = u"a\r\n"_s.repeated(int(RowTableMaximum) + 5);
    LayOut(text);
    EXPECT_EQ(doc_->RowCount(), RowTableMaximum);
    EXPECT_EQ(doc_->TextLength(), std::uint32_t(text.size()));
    // An assertion, because the next line reads the first recorded text and there must be one.
    ASSERT_EQ(boxes_.count(), 1);
    EXPECT_EQ(boxes_.texts().front(), StringTableText(TooManyRowsStringId));
    // An edit in the first row lays out again and says so again, once.
    layout_->InsertLaidOut(0, u"x", 1);
    EXPECT_EQ(boxes_.count(), 2);
    EXPECT_EQ(doc_->RowCount(), RowTableMaximum);
    // The x makes the first row "xa" plus its line break, four units, so the second row starting
    // at 4 shows that the rows were laid out again despite the limit.
    EXPECT_EQ(doc_->RowStarts()[1], 4u);
}

// RelayoutAll normally leaves the document marked as modified. With SettingsChangingFlag set it
// does not, and it clears the flag, so only one layout is spared and the second call here marks
// the document again.
TEST_F(TextLayoutTest, SettingsReloadSparesOneModification)
{
    EditorTextLayout& layout = LayOut(u"abc"_s);
    // LayOut has already run RelayoutAll with the flag at 0, so the mark it left must be cleared
    // first.
    doc_->SetModifiedFlag(false);
    SettingsChangingFlag = 1;
    layout.RelayoutAll();
    EXPECT_FALSE(doc_->IsModified());
    EXPECT_EQ(SettingsChangingFlag, 0);
    layout.RelayoutAll();
    EXPECT_TRUE(doc_->IsModified());
}

TEST_F(TextLayoutTest, ReturnsHowFarRowsChanged)
{
    EditorTextLayout& layout = LayOut(u"abc\r\ndef\r\nghi"_s);
    // Inside the first paragraph, without moving rows: rows changed up to the next paragraph.
    LaidOutEdit edit = layout.InsertLaidOut(1, u"x", 1);
    EXPECT_EQ(edit.firstRow, 0u);
    // The first paragraph is now "axbc" plus its line break, six units, so the next one starts at
    // 6. No row was added and the rows from there on keep their contents.
    EXPECT_EQ(edit.changedUpTo, 6u);
    // A new line break moves every later row: up to the end.
    edit = layout.InsertLaidOut(1, u"\r\n", 2);
    EXPECT_EQ(edit.changedUpTo, doc_->TextLength());
    EXPECT_EQ(Rows(), (QStringList{u"a\r\n"_s, u"¶xbc\r\n"_s, u"¶def\r\n"_s, u"¶ghi"_s}));
    edit = layout.DeleteLaidOut(0, doc_->TextLength());
    EXPECT_TRUE(edit.applied);
    EXPECT_EQ(doc_->RowCount(), 0u);
    EXPECT_EQ(doc_->LastCharPosition(), -1);
}

// Replacing a range in one step must give the rows that the finished text gets when laid out from
// nothing.
TEST_F(TextLayoutTest, OneStepReplacementLeavesTheRowsOfAFreshLayout)
{
    struct Row {
        const char* name;
        QString text;
        std::uint32_t position;
        std::uint32_t count;
        QString inserted;
    };
    const QString paragraphs = u"one two three four five six\r\n\r\n漢字かな交じりの段落です。\r\nlast line"_s;
    const Row rows[] = {
        {"a paragraph broken into more rows", paragraphs, 0, 29, u"one two\r\nthree four\r\nfive six\r\n"_s},
        {"a paragraph joined into fewer rows", u"ab\r\ncd\r\nef\r\n\r\ntail text"_s, 0, 12, u"abcdef\r\n"_s},
        {"a Japanese paragraph in the middle", paragraphs, 31, 15, u"漢字かな交じ\r\nりの段落です。\r\n"_s},
        {"the last paragraph, without a line break", paragraphs, 46, 9, u"last\r\nline"_s},
        {"a word pulled up onto the row before", u"abcdefgh ij\r\nk"_s, 9, 2, u"i"_s},
        {"everything", paragraphs, 0, 55, u"x"_s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QString expected = row.text;
        expected.replace(row.position, row.count, row.inserted);
        LayOut(expected);
        // Taken as a copy before the next LayOut replaces the document these rows come from.
        const QStringList fresh = Rows();
        EditorTextLayout& layout = LayOut(row.text);
        const LaidOutEdit edit
            = layout.ReplaceLaidOut(row.position, row.count, reinterpret_cast<const char16_t*>(row.inserted.utf16()),
                                    std::uint32_t(row.inserted.size()));
        EXPECT_TRUE(edit.applied);
        EXPECT_EQ(TextOf(), expected);
        EXPECT_EQ(Rows(), fresh);
    }
}

// The deletion is at offset 10, the first character of row 1, yet it is row 0 that grows. A
// re-layout starting at the edited row would leave "。" on a row of its own.
TEST_F(TextLayoutTest, DeletingTheLastButOneCharacterLetsAHangingOneMoveUp)
{
    // "b" cannot hang in column 10, so "b。" begins the second row; with "b" gone, "。" hangs.
    EditorTextLayout& layout = LayOut(u"abcdefghijb。"_s, 10, 4, false, true);
    ASSERT_EQ(Rows(), (QStringList{u"abcdefghij"_s, u"b。"_s}));
    layout.DeleteLaidOut(10, 1);
    EXPECT_EQ(Rows(), (QStringList{u"abcdefghij。"_s}));
}

// Line marks and the tag-jump line are the offset of the CR before the marked line, -2 for the
// first line.
TEST_F(TextLayoutTest, LineMarksFollowTheirLines)
{
    // Marks are stored unsigned, so -2 for the first line goes through a signed 32-bit value here
    // and has to be read back the same way below.
    const auto mark = [](std::int64_t v) { return std::uint32_t(std::int32_t(v)); };
    // When insert is true units is used and count ignored, otherwise the reverse. Example: Enter
    // at offset 4 pushes cd down to 6 with its CR at 4, so mark 2 becomes 4. Deleting 4 to 7
    // removes the cd line, and ef, marked 6, then follows the CR at 2.
    struct Case {
        const char* name;
        bool insert;
        std::uint32_t offset;
        QString units;        // inserted
        std::uint32_t count;  // deleted
        std::vector<std::int64_t> before;
        std::vector<std::int64_t> after;
    } const cases[] = {
        // "ab\r\ncd\r\nef": lines start at 0, 4 and 8 (marks -2, 2, 6).
        {"text before a mark moves it", true, 1, u"xyz"_s, 0, {-2, 2, 6}, {-2, 5, 9}},
        {"Enter at a line start takes the mark along", true, 4, u"\r\n"_s, 0, {2}, {4}},
        {"Enter on the first line's start", true, 0, u"\r\n"_s, 0, {-2}, {0}},
        {"other text at a line start leaves the mark", true, 4, u"x\r\n"_s, 0, {2}, {2}},
        {"deleting text behind a mark moves nothing", false, 5, {}, 1, {-2, 2, 6}, {-2, 2, 5}},
        {"joining two lines drops the second's mark", false, 2, {}, 2, {-2, 2, 6}, {-2, 4}},
        {"deleting a whole line keeps the next line's mark", false, 4, {}, 4, {-2, 6}, {-2, 2}},
        {"deleting a whole unmarked line drops nothing else", false, 4, {}, 4, {2}, {}},
        {"deleting the first line", false, 0, {}, 4, {-2, 2}, {-2}},
        {"deleting two lines from the start", false, 0, {}, 8, {2, 6}, {-2}},
        {"deleting from a line start to inside the next", false, 4, {}, 5, {2, 6}, {}},
        {"deleting from inside a line to inside the next", false, 5, {}, 4, {2, 6}, {2}},
        {"deleting everything", false, 0, {}, 10, {-2, 2, 6}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorTextLayout& layout = LayOut(u"ab\r\ncd\r\nef"_s);
        doc_->markedLineCount = std::uint32_t(c.before.size());
        for (std::size_t i = 0; i < c.before.size(); ++i)
            doc_->markedLines[i] = mark(c.before[i]);
        // The tag-jump line starts on the same line as the last mark, so the expected marks serve
        // for it as well.
        doc_->SetTagJumpPosition(std::int32_t(c.before.back()));
        if (c.insert)
            layout.InsertLaidOut(c.offset, reinterpret_cast<const char16_t*>(c.units.utf16()),
                                 std::uint32_t(c.units.size()));
        else
            layout.DeleteLaidOut(c.offset, c.count);
        std::vector<std::int64_t> after;
        for (std::uint32_t i = 0; i < doc_->markedLineCount; ++i)
            after.push_back(std::int32_t(doc_->markedLines[i]));
        // The order within markedLines is not part of what is tested, so the marks are sorted
        // before comparing.
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, c.after);
        // The tag-jump line follows the last mark of the case.
        const bool lastKept = !c.after.empty() && c.before.size() == c.after.size();
        if (lastKept) {
            EXPECT_EQ(doc_->TagJumpPosition(), c.after.back());
        }
    }
}

// A marked string moves with edits before it or exactly at its start, stays put for edits behind
// it, and is dropped once an edit touches its inside.
TEST_F(TextLayoutTest, MarkedStringsMoveOrGo)
{
    // Uses doc_ at the time of the call, so it may be called only after LayOut has created the
    // document. It sets no text, since only positions and counts are checked here.
    const auto markAt = [this](std::uint32_t position, std::uint32_t length) {
        MarkedString& m = doc_->markedStrings[doc_->markedStringCount++];
        m.position = position;
        m.length = length;
    };
    // "hello world again": strings "hello" (0), "world" (6), "again" (12).
    EditorTextLayout& layout = LayOut(u"hello world again"_s, 80);
    markAt(0, 5);
    markAt(6, 5);
    markAt(12, 5);
    layout.InsertLaidOut(6, u"big ", 4);  // at a string's start: it moves
    ASSERT_EQ(doc_->markedStringCount, 3u);
    EXPECT_EQ(doc_->markedStrings[1].position, 10u);
    EXPECT_EQ(doc_->markedStrings[2].position, 16u);
    layout.InsertLaidOut(2, u"-", 1);  // inside "hello": it goes
    // The strings behind a dropped one close up, so index 0 is now "world", moved from 10 to 11 by
    // the inserted hyphen.
    ASSERT_EQ(doc_->markedStringCount, 2u);
    EXPECT_EQ(doc_->markedStrings[0].position, 11u);
    EXPECT_EQ(TextOf().mid(11, 5), u"world"_s);
    layout.DeleteLaidOut(16, 1);  // the blank behind "world": it stays, "again" moves back
    ASSERT_EQ(doc_->markedStringCount, 2u);
    EXPECT_EQ(doc_->markedStrings[1].position, 16u);
    // "world" covers 11 to 15 and "again" starts at 16, so these two units are the last of one and
    // the first of the other.
    layout.DeleteLaidOut(15, 2);  // reaches into "world" and "again": both go
    EXPECT_EQ(doc_->markedStringCount, 0u);
}

}  // namespace

// At 80 columns the rows start at 0, 17 and 34, and at 10 columns those offsets begin rows again.
// A full layout that stopped on meeting a known row start would keep the second paragraph as one
// row instead of three.
TEST_F(TextLayoutTest, WholeLayoutTakesNoRowsOfAnEarlierWrapColumn)
{
    LayOut(u"あいうえおかきくけこさしすせそ\r\nたちつてとなにぬねのはひふへほ\r\nまみむめも"_s, 80);
    ASSERT_EQ(doc_->RowCount(), 3u);
    neighbours_.settings.wrapColumn = 10;
    // The order matters: the document reloads its settings first, the layout then takes them over,
    // and only then are the rows laid out with the new wrap column.
    doc_->ReloadEditorSettings(0, true);
    layout_->TakeLayoutSettings();
    layout_->RelayoutAll();
    EXPECT_EQ(Rows(), (QStringList{u"あいうえお"_s, u"かきくけこ"_s, u"さしすせそ\r\n"_s, u"¶たちつてと"_s,
                                   u"なにぬねの"_s, u"はひふへほ\r\n"_s, u"¶まみむめも"_s}));
}
