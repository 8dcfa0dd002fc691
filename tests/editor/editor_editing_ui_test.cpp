// The editing window's editing: typing and overwriting with undo and redo, the Delete key, the
// clipboard, the free cursor and auto indent, refused edits, how a selection follows an insertion,
// and the messages of a text that cannot grow.

#include "editor/view/tesmo_ev_window.h"

#include "editor/text/undo_replay.h"
#include "foundation/frame_settings.h"
#include "foundation/message_box.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"

#include "document_fixture.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Index into neighbours_.settings.options, as OptionSoftTabs is. The tests write these entries
// before Open, so the window is built with them in place.
constexpr int OptionAutoIndent = 7;
constexpr int OptionSoftTabs = 8;

// The main window's message view with its document in edit mode.
class MessageViewHost : public EditorViewHost {
public:
    bool IsMainMessageView() const override { return true; }
    bool IsMessageEditMode() const override { return editMode; }
    // Public and changeable, so that one host can serve several cases: RefusedEditsChangeNothing
    // flips it before each Open instead of building a new host.
    bool editMode = true;
};

// Each test starts with Open; until then doc_ and window_ are null and the helpers would
// dereference them. The helpers speak in offsets counted in UTF-16 units, so a full-width
// character is one unit, a surrogate pair two and a CR LF two, while the caret itself is kept as
// column and row.
class EditorEditingTest : public DocumentTest {
protected:
    // A window on a document holding text, laid out with wrap column 80 and tab width 4.
    CTesmoEV& Open(const QString& text, EditorViewHost* host = nullptr, TextBlockReallocate reallocate = nullptr)
    {
        neighbours_.settings.wrapColumn = 80;
        neighbours_.settings.tabWidth = 4;
        // The window holds on to the document it was built on, so an earlier window must go before
        // the next line replaces doc_. This lets a test call Open repeatedly, once per case, each
        // time with a new document and therefore an empty undo store.
        window_.reset();
        doc_ = CTesmoDoc::Create(DocumentTemplate::Composition, reallocate);
        EXPECT_TRUE(doc_);
        SetText(*doc_, text);
        window_ = std::make_unique<CTesmoEV>(*doc_, host);
        window_->resize(800, 600);
        window_->BindDocumentState(true);
        return *window_;
    }

    QString Text() const { return TextOf(*doc_); }

    // Goes through the layout to turn the offset into a cell, so the offset may also be the text's
    // length, which puts the caret behind the last character. Places beyond a row's end have no
    // offset; for those a test calls SetCaret itself.
    void CaretTo(std::uint32_t offset)
    {
        TextCell cell;
        window_->ColumnRowOfOffset(offset, cell);
        window_->SetCaret(cell.column, cell.row, false, true);
    }
    // The caret's offset; a caret behind a row's last character stands behind it.
    std::uint32_t CaretOffset() const
    {
        // A nonzero value means the offset returned is that of the row's last character while the
        // caret stands behind it. StepForward then passes that character as a whole, so a
        // surrogate pair is not split.
        int beyond = 0;
        std::uint32_t offset = window_->CaretOffset(&beyond);
        if (beyond != 0)
            window_->StepForward(offset);
        return offset;
    }

    // A new character selection from..to (to exclusive).
    void Select(std::uint32_t from, std::uint32_t to)
    {
        // Dropping any earlier selection first makes SelectFromTo start from the new anchor. Mind
        // the two conventions: to is exclusive here, but SelectionEnd() names the last selected
        // unit, so Select(4, 7) gives a start of 4 and an end of 6.
        window_->CancelSelection(true);
        TextCell anchor;
        TextCell end;
        window_->ColumnRowOfOffset(from, anchor);
        window_->ColumnRowOfOffset(to, end);
        window_->SelectFromTo(anchor, end);
    }

    // Passes on TypeText's result, which the tests expect to be 1 for accepted text and 0 for text
    // the document cannot take.
    int Type(const QString& text) { return window_->TypeText(Units(text), std::uint32_t(text.size())); }

    void Undo() { UndoEdit(window_->WindowEdits()); }
    void Redo() { RedoEdit(window_->WindowEdits()); }

    // The kinds of the undo store's records, oldest first.
    std::vector<std::uint32_t> UndoKinds() const
    {
        // Copies only the kinds, which lets a test compare the whole undo history with a literal
        // list and so catch surplus records as well as absent ones.
        std::vector<std::uint32_t> kinds;
        for (int i = 0; i < doc_->UndoStore().Count(); ++i)
            kinds.push_back(doc_->UndoStore().At(i).kind);
        return kinds;
    }

    // The clipboard belongs to the application and not to the fixture, so its content outlives a
    // test. A test that pastes has to fill it first, with SetClipboard or with a cut of its own.
    static QString Clipboard() { return QGuiApplication::clipboard()->text(); }
    static void SetClipboard(const QString& text) { QGuiApplication::clipboard()->setText(text); }

    // The baseline each test starts from: editing not locked, insert mode, input replaces a
    // selection, pasted line ends are converted, and header rows are protected. A test that needs
    // another value sets it with a ScopedSetting of its own.
    const ScopedSetting<int> viewMode_{ViewMode, 0};
    const ScopedSetting<bool> overwrite_{EditorOverwriteMode, false};
    const ScopedSetting<int> deleteSelection_{DeleteSelectionAtInput, 1};
    const ScopedSetting<int> fullEnter_{FullEnterModeSx, 1};
    const ScopedSetting<int> headerEdit_{EnableHeaderEdit, 0};
    FakeNeighbours neighbours_;
    // Declared before window_, since members are destroyed in reverse order and the window must go
    // before the document it refers to.
    std::unique_ptr<CTesmoDoc> doc_;
    std::unique_ptr<CTesmoEV> window_;
};

TEST_F(EditorEditingTest, TypedTextIsUndoneAndRedoneStepByStep)
{
    Open(u"拝啓\r\n敬具"_s);
    CaretTo(2);
    EXPECT_EQ(Type(u"、"_s), 1);
    EXPECT_EQ(Type(u"\r\n"_s), 1);
    EXPECT_EQ(Type(u"お元気ですか。"_s), 1);
    EXPECT_EQ(Text(), u"拝啓、\r\nお元気ですか。\r\n敬具"_s);
    // 2 units before the first insertion, then 1 for the comma, 2 for the CR LF and 7 for the
    // sentence make 12. The column is 14 because each of the seven full-width characters takes two
    // columns.
    EXPECT_EQ(CaretOffset(), 12u);
    EXPECT_EQ(window_->Caret().row, 1);
    EXPECT_EQ(window_->Caret().column, 14);
    EXPECT_EQ(window_->Goal().column, 14);
    EXPECT_EQ(doc_->RowCount(), 3u);
    // One record for each Type call, with no merging of neighbouring insertions. That is why three
    // Undo calls are needed below, and why the first removes just the sentence and leaves its
    // empty row.
    EXPECT_EQ(UndoKinds(), (std::vector<std::uint32_t>{UndoKindInserted, UndoKindInserted, UndoKindInserted}));

    Undo();
    EXPECT_EQ(Text(), u"拝啓、\r\n\r\n敬具"_s);
    EXPECT_EQ(CaretOffset(), 5u);
    Undo();
    Undo();
    EXPECT_EQ(Text(), u"拝啓\r\n敬具"_s);
    EXPECT_EQ(doc_->RowCount(), 2u);
    EXPECT_EQ(CaretOffset(), 2u);
    Redo();
    Redo();
    Redo();
    EXPECT_EQ(Text(), u"拝啓、\r\nお元気ですか。\r\n敬具"_s);
    EXPECT_EQ(doc_->RowCount(), 3u);
}

// Overwriting leaves a pair of records, one for the text taken out and one for the text put in,
// and a single Undo or Redo must handle both. Where nothing can be overwritten, at a CR or at the
// end of the text, the typing is a plain insertion with one record.
TEST_F(EditorEditingTest, OverwriteReplacesWithinTheParagraphAndUndoRestoresIt)
{
    struct Case {
        const char* name;
        QString text;
        std::uint32_t caret;
        QString typed;
        QString expected;
        std::vector<std::uint32_t> kinds;
    };
    // The number of units replaced follows the typed length but stops at the paragraph's CR: three
    // units typed at offset 1 of あい replace only い. It is widened where it would split a surrogate
    // pair, so one typed unit replaces both units of 𠮷. A typed CR LF counts as two units and
    // takes うえ.
    const Case cases[] = {
        {"one character",
         u"あいうえお\r\n次"_s,
         1,
         u"か"_s,
         u"あかうえお\r\n次"_s,
         {UndoKindReplaced, UndoKindReplacing}},
        {"Enter mid-paragraph replaces two units",
         u"あいうえお\r\n次"_s,
         2,
         u"\r\n"_s,
         u"あい\r\nお\r\n次"_s,
         {UndoKindReplaced, UndoKindReplacing}},
        {"Enter at a CR is inserted",
         u"あいうえお\r\n次"_s,
         5,
         u"\r\n"_s,
         u"あいうえお\r\n\r\n次"_s,
         {UndoKindInserted}},
        {"text at the end is inserted", u"あい"_s, 2, u"うえ"_s, u"あいうえ"_s, {UndoKindInserted}},
        {"longer than the rest of the paragraph",
         u"あい\r\n次"_s,
         1,
         u"かきく"_s,
         u"あかきく\r\n次"_s,
         {UndoKindReplaced, UndoKindReplacing}},
        {"a surrogate pair goes whole", u"𠮷野家"_s, 0, u"吉"_s, u"吉野家"_s, {UndoKindReplaced, UndoKindReplacing}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedSetting<bool> overwrite(EditorOverwriteMode, true);
        Open(c.text);
        CaretTo(c.caret);
        EXPECT_EQ(Type(c.typed), 1);
        EXPECT_EQ(Text(), c.expected);
        // The caret ends behind the typed text, whatever number of units was replaced.
        EXPECT_EQ(CaretOffset(), c.caret + std::uint32_t(c.typed.size()));
        EXPECT_EQ(UndoKinds(), c.kinds);
        Undo();
        EXPECT_EQ(Text(), c.text);
        Redo();
        EXPECT_EQ(Text(), c.expected);
    }
}

// A lone CR behaves differently from the CR LF in the cases above: in overwrite mode it only moves
// the caret to the start of the next row, without touching the text or the undo store. The last
// row has no next row, so there the CR is inserted.
TEST_F(EditorEditingTest, OverwrittenCrMovesToTheNextRowUnlessOnTheLastRow)
{
    const ScopedSetting<bool> overwrite(EditorOverwriteMode, true);
    Open(u"一行目\r\n二行目"_s);
    CaretTo(1);
    Type(u"\r"_s);
    EXPECT_EQ(Text(), u"一行目\r\n二行目"_s);
    EXPECT_EQ(window_->Caret().row, 1);
    EXPECT_EQ(window_->Caret().column, 0);
    EXPECT_TRUE(doc_->UndoStore().Empty());

    // Offset 8 is the end of the text: 3 units, the CR LF, and 3 more units.
    CaretTo(8);
    Type(u"\r"_s);
    EXPECT_EQ(Text(), u"一行目\r\n二行目\r"_s);
    EXPECT_EQ(UndoKinds(), std::vector<std::uint32_t>{UndoKindInserted});
}

TEST_F(EditorEditingTest, DeleteKeyTakesWholeCharacters)
{
    struct Case {
        const char* name;
        QString text;
        std::uint32_t caret;
        int count;
        QString expected;
    };
    // The count is in units, but a deletion never ends inside a CR LF or a surrogate pair. Two
    // units from the start of あ, CR, LF, い would end after the CR, so the LF goes too and only い
    // is left.
    const Case cases[] = {
        {"a CR LF", u"前\r\n後"_s, 1, 1, u"前後"_s},
        {"a surrogate pair", u"𠮷野家"_s, 0, 1, u"野家"_s},
        {"a character", u"𠮷野家"_s, 2, 1, u"𠮷家"_s},
        {"two units", u"あいう"_s, 0, 2, u"う"_s},
        {"two units ending inside a CR LF", u"あ\r\nい"_s, 0, 2, u"い"_s},
        {"two units ending inside a surrogate pair", u"あ𠮷い"_s, 0, 2, u"い"_s},
        {"a lone CR at the end", u"あ\r"_s, 1, 1, u"あ"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.text);
        CaretTo(c.caret);
        window_->DeleteKey(c.count, false);
        EXPECT_EQ(Text(), c.expected);
        // The text behind the caret moves up to it, so the offset stays the same, even when the
        // deletion joins two rows.
        EXPECT_EQ(CaretOffset(), c.caret);
        EXPECT_EQ(UndoKinds(), std::vector<std::uint32_t>{UndoKindDeleted});
        Undo();
        EXPECT_EQ(Text(), c.text);
    }

    // Behind the last character there is nothing to delete, and the key must not leave an empty
    // undo record either.
    Open(u"終わり"_s);
    CaretTo(3);
    window_->DeleteKey(1, false);
    EXPECT_EQ(Text(), u"終わり"_s);
    EXPECT_TRUE(doc_->UndoStore().Empty());
}

TEST_F(EditorEditingTest, DeleteKeyDeletesTheSelectionWithTheLfOfItsLastCr)
{
    Open(u"件名\r\n本文です\r\n署名"_s);
    Select(2, 10);  // the line break through the second one's CR
    ASSERT_TRUE(window_->SelectionActive());
    window_->DeleteKey(1, false);
    // Units 2 to 9 are gone, from the first CR through the second LF. If the LF of the last CR
    // stayed behind, it would stand alone between 件名 and 署名.
    EXPECT_EQ(Text(), u"件名署名"_s);
    EXPECT_FALSE(window_->SelectionActive());
    EXPECT_EQ(CaretOffset(), 2u);
    Undo();
    EXPECT_EQ(Text(), u"件名\r\n本文です\r\n署名"_s);
}

TEST_F(EditorEditingTest, CopyCutAndPasteGoThroughTheClipboard)
{
    Open(u"会議は月曜です。\r\n場所は本社です。"_s);
    Select(3, 5);
    window_->Copy();
    EXPECT_EQ(Clipboard(), u"月曜"_s);
    EXPECT_EQ(Text(), u"会議は月曜です。\r\n場所は本社です。"_s);
    EXPECT_TRUE(window_->SelectionActive());

    // Selecting anew drops the selection that Copy left active, so Cut takes only 本社 at offsets 13
    // and 14.
    Select(13, 15);
    window_->Cut();
    EXPECT_EQ(Clipboard(), u"本社"_s);
    EXPECT_EQ(Text(), u"会議は月曜です。\r\n場所はです。"_s);
    EXPECT_FALSE(window_->SelectionActive());
    EXPECT_EQ(CaretOffset(), 13u);

    // Pasting over a selection replaces it.
    Select(3, 5);
    window_->Paste();
    EXPECT_EQ(Text(), u"会議は本社です。\r\n場所はです。"_s);
    EXPECT_EQ(CaretOffset(), 5u);
    // The first deletion is the cut; the paste adds a deletion for the selected text and an
    // insertion for the new. Copy adds none. Unlike an overwrite, a paste over a selection needs
    // two Undo calls, and the third takes back the cut.
    EXPECT_EQ(UndoKinds(), (std::vector<std::uint32_t>{UndoKindDeleted, UndoKindDeleted, UndoKindInserted}));
    Undo();
    Undo();
    EXPECT_EQ(Text(), u"会議は月曜です。\r\n場所はです。"_s);
    Undo();
    EXPECT_EQ(Text(), u"会議は月曜です。\r\n場所は本社です。"_s);
}

TEST_F(EditorEditingTest, PasteOverASelectionOnlyCancelsItWhenSelectionsAreKept)
{
    const ScopedSetting<int> keep(DeleteSelectionAtInput, 0);
    Open(u"あいう"_s);
    SetClipboard(u"え"_s);
    Select(0, 2);
    // Fixes the insertion point behind the selected あい, so え lands between い and う and both
    // selected characters survive.
    CaretTo(2);
    window_->Paste();
    EXPECT_EQ(Text(), u"あいえう"_s);
    EXPECT_FALSE(window_->SelectionActive());
}

TEST_F(EditorEditingTest, PastedLineEndsBecomeCrLfAndTextEndsAtItsNul)
{
    struct Case {
        const char* name;
        int fullEnter;
        QString clipboard;
        QString expected;
    };
    // With conversion on, a lone CR and a lone LF each become CR LF, while an existing CR LF stays
    // as it is. The order matters: LF followed by CR is two line breaks, so 二 and 三 end up with an
    // empty row between them. The brackets of the target text show exactly where the pasted text
    // begins and ends.
    const Case cases[] = {
        {"lone CR and lone LF", 1, u"一行目\r二行目\n三行目"_s, u"[一行目\r\n二行目\r\n三行目]"_s},
        {"CR LF stays one line break", 1, u"一\r\n二\n\r三"_s, u"[一\r\n二\r\n\r\n三]"_s},
        {"unchanged without conversion", 0, u"一行目\r二行目\n三行目"_s, u"[一行目\r二行目\n三行目]"_s},
        {"cut at the first NUL", 1, u"前半"_s + QChar(u'\0') + u"後半"_s, u"[前半]"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedSetting<int> fullEnter(FullEnterModeSx, c.fullEnter);
        Open(u"[]"_s);
        SetClipboard(c.clipboard);
        CaretTo(1);
        window_->Paste();
        EXPECT_EQ(Text(), c.expected);
        // The caret stands just before the closing bracket. For [前半] that is 4 - 1 = 3, counted
        // after the line ends were converted and the text was cut.
        EXPECT_EQ(CaretOffset(), std::uint32_t(c.expected.size() - 1));
        EXPECT_EQ(UndoKinds(), std::vector<std::uint32_t>{UndoKindInserted});
        Undo();
        EXPECT_EQ(Text(), u"[]"_s);
    }
}

TEST_F(EditorEditingTest, PasteKeepingTheSelectionSelectsThePastedText)
{
    Open(u"宛先："_s);
    SetClipboard(u"花子"_s);
    CaretTo(3);
    // Passing true leaves the pasted text selected. The two units go in at offset 3, so the
    // selection runs from 3 to 4, its end being the last selected unit.
    window_->Paste(true);
    EXPECT_EQ(Text(), u"宛先：花子"_s);
    ASSERT_TRUE(window_->SelectionActive());
    EXPECT_EQ(window_->SelectionStart(), 3u);
    EXPECT_EQ(window_->SelectionEnd(), 4u);
}

TEST_F(EditorEditingTest, InsertTextAtCaretConvertsLineEndsWithOneUndoRecord)
{
    Open(u"本文"_s);
    CaretTo(2);
    const QString inserted = u"\n-- \n山田"_s;
    window_->InsertTextAtCaret(Units(inserted), std::uint32_t(inserted.size()));
    EXPECT_EQ(Text(), u"本文\r\n-- \r\n山田"_s);
    // Converting the two lone LFs must not split the insertion: one record covers the whole text,
    // and one Undo removes it.
    EXPECT_EQ(UndoKinds(), std::vector<std::uint32_t>{UndoKindInserted});
    Undo();
    EXPECT_EQ(Text(), u"本文"_s);
}

TEST_F(EditorEditingTest, FreeCursorFillsTheGapAndUndoesItWithTheText)
{
    struct Case {
        const char* name;
        bool softTabs;
        QString expected;
    };
    // 短い fills columns 0 to 3 and the caret stands at column 10, so the gap is six columns wide.
    // With a tab width of 4, one tab reaches column 8 and two blanks do the rest; with soft tabs
    // it takes six blanks.
    const Case cases[] = {
        {"tabs where a stop fits", false, u"短い\t  追記\r\n次"_s},
        {"spaces only with soft tabs", true, u"短い      追記\r\n次"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        neighbours_.settings.options[OptionFreeCursor] = 1;
        neighbours_.settings.options[OptionSoftTabs] = c.softTabs;
        Open(u"短い\r\n次"_s);
        // Column 10 lies behind the row's end and has no offset, so CaretTo cannot reach it.
        window_->SetCaret(10, 0, false, true);
        Type(u"追記"_s);
        EXPECT_EQ(Text(), c.expected);
        EXPECT_EQ(window_->Caret().column, 14);
        // Filling and typed text share one record. With separate records, the single Undo below
        // would leave the blanks behind.
        EXPECT_EQ(UndoKinds(), std::vector<std::uint32_t>{UndoKindInserted});
        Undo();
        EXPECT_EQ(Text(), u"短い\r\n次"_s);
    }
}

TEST_F(EditorEditingTest, AutoIndentCopiesTheParagraphIndentUpToTheCaretColumn)
{
    struct Case {
        const char* name;
        bool softTabs;
        std::uint32_t caret;
        QString expected;
    };
    // The indent is measured in columns and built anew: the tab reaches column 4 and the
    // full-width blank column 6, so the new row gets a tab and two blanks, or six blanks with soft
    // tabs. In the last case the caret is at column 4, which limits the indent to one tab, and the
    // old full-width blank moves down with the text.
    const Case cases[] = {
        {"tab and blank", false, 4, u"\t　項目\r\n\t  \r\n"_s},
        {"soft tabs", true, 4, u"\t　項目\r\n      \r\n"_s},
        {"no wider than the caret column", false, 1, u"\t\r\n\t　項目\r\n"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        neighbours_.settings.options[OptionAutoIndent] = 1;
        neighbours_.settings.options[OptionSoftTabs] = c.softTabs;
        Open(u"\t　項目\r\n"_s);
        CaretTo(c.caret);
        Type(u"\r\n"_s);
        EXPECT_EQ(Text(), c.expected);
        EXPECT_EQ(UndoKinds(), std::vector<std::uint32_t>{UndoKindInserted});
    }
}

TEST_F(EditorEditingTest, RefusedEditsChangeNothing)
{
    const QString text = u"件名: 打ち合わせ\r\n宛先: 花子\r\n\r\n本文です。\r\n"_s;
    // Tries each way of changing the text, first at the caret and then on a selection of two
    // units. The calls run on without checks between them; since a single edit that got through
    // would alter the text or the undo store, the caller checks both once at the end.
    const auto tryEverything = [&](std::uint32_t caret, std::uint32_t selectFrom) {
        CaretTo(caret);
        Type(u"追加"_s);
        window_->DeleteKey(1, false);
        const QString inserted = u"挿入"_s;
        window_->InsertTextAtCaret(Units(inserted), std::uint32_t(inserted.size()));
        SetClipboard(u"貼り付け"_s);
        window_->Paste();
        Select(selectFrom, selectFrom + 2);
        window_->Cut();
        window_->DeleteKey(1, false);
        window_->CancelSelection(false);
    };

    {
        SCOPED_TRACE("edit lock");
        const ScopedSetting<int> viewMode(ViewMode, 1);
        Open(text);
        // Offset 22 is in the body, in the row of 本文です, so only the lock can be the reason for a
        // refusal here.
        tryEverything(22, 22);
        EXPECT_EQ(Text(), text);
        EXPECT_TRUE(doc_->UndoStore().Empty());
        EXPECT_GT(beepCount, 0);
    }
    MessageViewHost host;
    {
        SCOPED_TRACE("header rows of the message view in edit mode");
        Open(text, &host);
        // Has to follow each Open, because the count is set on the window and Open makes a new
        // one. Rows 0 and 1 become the header, and offset 3 lies in row 0.
        window_->SetHeaderLineCount(2);
        tryEverything(3, 3);
        // The selection starts in the header though the caret is in the body.
        CaretTo(22);
        // Runs from row 0 into the body. The protection must look at the start of the selection,
        // as judging by the caret alone would let header text be deleted.
        Select(5, 23);
        window_->DeleteKey(1, false);
        EXPECT_EQ(Text(), text);
        EXPECT_TRUE(doc_->UndoStore().Empty());
    }
    // An edit is refused when three things coincide: the caret is in a header row, the view is in
    // edit mode and header editing is off. Each case lifts one of them and must let the typing
    // through.
    const struct {
        const char* name;
        bool editMode;
        int headerEdit;
        std::uint32_t caret;
    } allowed[] = {
        {"the body", true, 0, 22},
        {"the header with header editing on", true, 1, 3},
        {"the header outside edit mode", false, 0, 3},
    };
    for (const auto& c : allowed) {
        SCOPED_TRACE(c.name);
        const ScopedSetting<int> headerEdit(EnableHeaderEdit, c.headerEdit);
        host.editMode = c.editMode;
        Open(text, &host);
        window_->SetHeaderLineCount(2);
        CaretTo(c.caret);
        Type(u"追加"_s);
        EXPECT_EQ(Text(), QString(text).insert(c.caret, u"追加"_s));
    }
}

TEST_F(EditorEditingTest, InsertionAtTheSelectionStartMovesItAndInsideKeepsIt)
{
    struct Case {
        const char* name;
        std::uint32_t at;
        std::uint32_t start;
    };
    // The selection covers offsets 4 to 6. Two units inserted before it or exactly at its start
    // push it to 6, still on the same characters. Inserted inside, they leave both offsets alone,
    // so the selection keeps its length of three units and now covers 気快大. Behind it they change
    // nothing.
    const Case cases[] = {
        {"before", 1, 6},
        {"at the start", 4, 6},
        {"inside", 5, 4},
        {"behind", 8, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(u"今日の天気は晴れです。"_s);
        Select(4, 7);
        // Two insertions at the same offset check that the first has left the selection in a state
        // the second can build on.
        window_->InsertText(c.at, u"大", 1, true, false);
        window_->InsertText(c.at, u"快", 1, true, false);
        EXPECT_TRUE(window_->SelectionActive());
        EXPECT_EQ(window_->SelectionStart(), c.start);
        EXPECT_EQ(window_->SelectionEnd(), c.start + 2);
    }
}

TEST_F(EditorEditingTest, DeletingTheWholeTextLeavesNoRowsNoLastCharacterAndNoMarks)
{
    Open(u"一行目\r\n二行目\r\n三行目"_s);
    // Marks, a marked string and a tag jump position are set beforehand, so that the checks below
    // show the deletion clearing them and not merely finding them unset.
    doc_->markedLines[0] = std::uint32_t(-2);
    doc_->markedLines[1] = 3;
    doc_->markedLineCount = 2;
    doc_->markedStrings[0].position = 5;
    doc_->markedStrings[0].length = 2;
    doc_->markedStringCount = 1;
    doc_->SetTagJumpPosition(8);
    Select(0, std::uint32_t(doc_->TextLength()));
    window_->DeleteKey(1, false);
    EXPECT_EQ(doc_->TextLength(), 0u);
    EXPECT_EQ(doc_->RowCount(), 0u);
    // -1 stands for no position, since 0 is a valid offset. The same holds for the tag jump
    // position below.
    EXPECT_EQ(doc_->LastCharPosition(), -1);
    EXPECT_EQ(doc_->markedLineCount, 0u);
    EXPECT_EQ(doc_->markedStringCount, 0u);
    EXPECT_EQ(doc_->TagJumpPosition(), -1);
    EXPECT_EQ(window_->Caret().column, 0);
    EXPECT_EQ(window_->Caret().row, 0);
    // Undo has to rebuild the rows from an empty document; the marks are not checked after it.
    Undo();
    EXPECT_EQ(Text(), u"一行目\r\n二行目\r\n三行目"_s);
    EXPECT_EQ(doc_->RowCount(), 3u);
}

TEST_F(EditorEditingTest, DeclinedUndoRecordKeepsTheText)
{
    // More than the undo store can keep a copy of: the user is asked whether to go on without undo.
    const QString text = QString(qsizetype(UndoDataCapacity / 2 + 10), u'文') + u"\r\n末尾"_s;
    const struct {
        const char* name;
        void (*deleteIt)(CTesmoEV&);
    } ways[] = {
        {"Delete key", [](CTesmoEV& w) { w.DeleteKey(1, false); }},
        {"Cut", [](CTesmoEV& w) { w.Cut(); }},
        {"Paste over it", [](CTesmoEV& w) { w.Paste(); }},
    };
    // Answering No must stop the whole command. For the paste this means that the clipboard text
    // is not inserted either, or the text would differ.
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        Open(text);
        SetClipboard(u"貼"_s);
        Select(0, UndoDataCapacity / 2 + 10);
        boxes_.queueAnswer(platform::IDNO);
        way.deleteIt(*window_);
        EXPECT_EQ(Text(), text);
        EXPECT_TRUE(doc_->UndoStore().Empty());
    }
    // One question for each of the three ways; the command must not ask again after a No.
    EXPECT_EQ(boxes_.count(), 3);

    Open(text);
    Select(0, UndoDataCapacity / 2 + 10);
    boxes_.queueAnswer(platform::IDYES);
    window_->DeleteKey(1, false);
    // Yes lets the deletion go ahead. The selection ended before the CR, so the line break stays.
    EXPECT_EQ(Text(), u"\r\n末尾"_s);
}

TEST_F(EditorEditingTest, DeletionThatLetsEveryRowFitScrollsBackToTheTop)
{
    QString text;
    for (int line = 1; line <= 40; ++line)
        text += u"%1行目\r\n"_s.arg(line);
    for (const int oldTypeScroll : {0, 1}) {
        SCOPED_TRACE(oldTypeScroll);
        const ScopedSetting<int> scroll(OldTypeScroll, oldTypeScroll);
        Open(text);
        // Qt delivers a widget's pending resize when it is shown, and the row counts checked next
        // depend on the real size.
        window_->show();
        // These bounds make the case meaningful: the five rows left must fit in the window, while
        // all forty must not, or putting the caret in row 39 would not scroll.
        ASSERT_GT(window_->VisibleRows(), 5);
        ASSERT_LT(window_->VisibleRows(), 40);
        window_->SetCaret(0, 39, false, false);
        ASSERT_GT(window_->TopRow(), 0);
        // Rows 0 to 4 remain, as the deletion runs from the start of row 5 to the end of the text.
        const std::uint32_t from = window_->RowStartOffset(5);
        Select(from, std::uint32_t(text.size()));
        window_->DeleteKey(1, false);
        EXPECT_EQ(doc_->RowCount(), 5u);
        // With the setting at 0 the view must return to the top; with 1 it must stay scrolled,
        // even though all the rows would fit.
        EXPECT_EQ(window_->TopRow() == 0, oldTypeScroll == 0);
    }
}

TEST_F(EditorEditingTest, TextThatCannotGrowIsRefusedWithItsMessage)
{
    {
        SCOPED_TRACE("too long");
        Open(u"本文"_s);
        CaretTo(1);
        // The maximum length by itself, so together with the two units already present it is over
        // the limit.
        const std::u16string huge(TextUnitsMaximum, u'あ');
        EXPECT_EQ(window_->TypeText(huge.data(), std::uint32_t(huge.size())), 0);
        window_->InsertTextAtCaret(huge.data(), std::uint32_t(huge.size()));
        EXPECT_EQ(Text(), u"本文"_s);
        EXPECT_EQ(CaretOffset(), 1u);
        EXPECT_TRUE(doc_->UndoStore().Empty());
        // One message from TypeText and one from InsertTextAtCaret.
        EXPECT_EQ(boxes_.texts(), QStringList(2, StringTableText(TextTooLongStringId)));
    }
    {
        SCOPED_TRACE("no memory");
        // Just short of the buffer's growth step, so that the two units of 追加 call for a
        // reallocation.
        const QString full(qsizetype(TextBufferGrowthStep - 3), u'字');
        Open(full, nullptr, &MaybeFailingReallocate);
        // Set only after Open, whose own allocations have to succeed.
        failAllocations = true;
        CaretTo(5);
        SetClipboard(u"追加"_s);
        window_->Paste();
        EXPECT_EQ(Type(u"追加"_s), 0);
        failAllocations = false;
        EXPECT_EQ(Text(), full);
        EXPECT_EQ(CaretOffset(), 5u);
        EXPECT_TRUE(doc_->UndoStore().Empty());
        // boxes_ collects over the whole test, so the two messages of the first block are skipped.
        // The paste and the typing add one each.
        EXPECT_EQ(boxes_.texts().mid(2), QStringList(2, QString::fromUtf16(OutOfMemoryBoxText)));
    }
}

}  // namespace

TEST_F(EditorEditingTest, ReplacingTheWholeTextStartsAfreshAtTheTop)
{
    const ScopedSetting<int> viewMode(ViewMode, 1);
    Open(u"古い本文です。\r\n二行目"_s);
    // Locked: nothing happens unless the lock is to be skipped.
    const QString shown = u"From: 山田\nSubject: 打ち合わせ\r\n\r\n本文です。"_s;
    // The third argument decides whether the edit lock is skipped. With false the old text stays;
    // the later call passes true and goes through, though ViewMode is still 1.
    window_->ReplaceAllText(Units(shown), std::uint32_t(shown.size()), false, false, true, 3);
    EXPECT_EQ(Text(), u"古い本文です。\r\n二行目"_s);
    CaretTo(5);
    Type(u"x"_s);  // refused too, but leaves a caret away from the top
    Select(1, 3);
    window_->ReplaceAllText(Units(shown), std::uint32_t(shown.size()), true, false, true, 3);
    // The lone LF became CR LF, as a paste would have it.
    EXPECT_EQ(Text(), u"From: 山田\r\nSubject: 打ち合わせ\r\n\r\n本文です。"_s);
    EXPECT_EQ(window_->Caret().column, 0);
    EXPECT_EQ(window_->Caret().row, 0);
    EXPECT_FALSE(window_->SelectionActive());
    // The replacement itself cannot be undone: both stores are empty after it.
    EXPECT_TRUE(doc_->UndoStore().Empty());
    EXPECT_TRUE(doc_->RedoStore().Empty());
    // The last argument is the number of header rows: From, Subject and the empty row make 3, so
    // the body starts at row 3.
    EXPECT_EQ(window_->BodyStart(), 3u);
    EXPECT_EQ(window_->HeaderLineCount(), 3);
    // An empty text leaves an empty document at the top.
    window_->ReplaceAllText(u"", 0, true, false, true, 0);
    // An empty text means no rows at all, not one empty row, and the header count passed with it
    // is 0.
    EXPECT_EQ(Text(), QString());
    EXPECT_EQ(doc_->RowCount(), 0u);
    EXPECT_EQ(window_->BodyStart(), 0u);
}
