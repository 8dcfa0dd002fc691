// The editing window's anchor commands, closing without saving, replacing the whole text when
// memory runs out, the status panes' caret position and character code, and the plug-ins' text
// access.

#include "editor/view/tesmo_ev_window.h"

#include "editor/view/message_view_parts_window.h"
#include "foundation/frame_settings.h"
#include "foundation/message_box.h"
#include "resources/string_ids.h"

#include "document_fixture.h"

#include <gtest/gtest.h>

#include <QInputMethodEvent>

#include <cstdlib>
#include <memory>

namespace {

// Records the commands given to the macro recorder, keeps documents "in use", and notes a
// document destroyed.
class CloseNeighbours : public FakeNeighbours {
public:
    // A document counts as in use exactly while its sendJobRunning flag is set, which lets a test
    // switch the state by hand.
    bool IsDocumentInUse(const CTesmoDoc& doc) override { return doc.sendJobRunning.load(); }
    // Only notes the address and destroys nothing. The fixture's doc_ stays the owner, so the
    // document can still be examined after a close.
    void DestroyDocument(CTesmoDoc& doc) override { destroyed.push_back(&doc); }
    void RecordOperation(int kind, int id, const QString&) override { recorded.emplace_back(kind, id); }
    std::vector<const CTesmoDoc*> destroyed;
    std::vector<std::pair<int, int>> recorded;
};

class EditorAnchorsStatusTest : public DocumentTest {
protected:
    // Puts a fresh document and window in place, and may be called again within a test. The old
    // window goes before the document it refers to is replaced, and the wrap and tab settings are
    // written before the new window is built. A reallocate function lets a test make the
    // document's text memory fail.
    CTesmoEV& Open(const QString& text, std::uint32_t wrapColumn = 80, TextBlockReallocate reallocate = nullptr)
    {
        neighbours_.settings.wrapColumn = wrapColumn;
        neighbours_.settings.tabWidth = 4;
        window_.reset();
        doc_ = CTesmoDoc::Create(DocumentTemplate::Composition, reallocate);
        EXPECT_TRUE(doc_);
        SetText(*doc_, text);
        window_ = std::make_unique<CTesmoEV>(*doc_);
        window_->resize(800, 600);
        window_->BindDocumentState(true);
        return *window_;
    }
    QString Text() const { return TextOf(*doc_); }
    // SetCaret takes a column and row, so the offset is first converted with the window's current
    // wrapping.
    void CaretTo(std::uint32_t offset)
    {
        TextCell cell;
        window_->ColumnRowOfOffset(offset, cell);
        window_->SetCaret(cell.column, cell.row, false, true);
    }
    // The offset to lies behind the last character wanted, while SelectionEnd names the last
    // character itself: Select(2, 4) takes the units at 2 and 3, and SelectionEnd is then 3.
    void Select(std::uint32_t from, std::uint32_t to)
    {
        window_->CancelSelection(true);
        TextCell anchor;
        TextCell end;
        window_->ColumnRowOfOffset(from, anchor);
        window_->ColumnRowOfOffset(to, end);
        window_->SelectFromTo(anchor, end);
    }

    const ScopedSetting<int> viewMode_{ViewMode, 0};
    const ScopedSetting<int> fullEnter_{FullEnterModeSx, 1};
    const ScopedSetting<bool> overwrite_{EditorOverwriteMode, false};
    CloseNeighbours neighbours_;
    std::unique_ptr<CTesmoDoc> doc_;
    std::unique_ptr<CTesmoEV> window_;
};

TEST_F(EditorAnchorsStatusTest, TwoCaretAnchorsSelectTheTextBetweenThem)
{
    Open(u"0123456789abcdefghijklmnopqrstuvwxyz"_s);
    EXPECT_FALSE(window_->OnUpdateSelectBetweenAnchors());
    CaretTo(20);
    window_->OnSetAnchor();
    // One anchor: disabled, and run anyway it beeps and selects nothing.
    EXPECT_EQ(window_->CountAnchors(), 1);
    EXPECT_FALSE(window_->OnUpdateSelectBetweenAnchors());
    window_->OnSelectBetweenAnchors();
    EXPECT_EQ(beepCount, 1);
    EXPECT_FALSE(window_->SelectionActive());
    CaretTo(10);
    window_->OnSetAnchor();
    EXPECT_TRUE(window_->OnUpdateSelectBetweenAnchors());
    window_->OnSelectBetweenAnchors();
    ASSERT_TRUE(window_->SelectionActive());
    // The anchors were set at 20 and then at 10, so the selection has to put them in order. It
    // ends at 19, the last character before the higher anchor.
    EXPECT_EQ(window_->SelectionStart(), 10u);
    EXPECT_EQ(window_->SelectionEnd(), 19u);
    // Typing at the later anchor extends the range; at the earlier one it stays outside.
    window_->CancelSelection(true);
    // The first insertion moves the anchor at 20 to 21 and the second moves it on to 22, while the
    // anchor at 10 keeps its offset. The offsets stay in the order the anchors were set, not
    // sorted.
    window_->InsertText(20, u"+", 1, true, false);
    window_->InsertText(10, u"-", 1, true, false);
    EXPECT_EQ(doc_->anchors.offsets[0], 22u);
    EXPECT_EQ(doc_->anchors.offsets[1], 10u);
    // A deletion across the later anchor brings it to the deletion's start.
    window_->DeleteText(15, 10, true, false, false);
    EXPECT_EQ(doc_->anchors.offsets[0], 15u);
    // Four commands were run but three are recorded: the selection attempted with a single anchor
    // only beeped and left no entry for the macro.
    const std::vector<std::pair<int, int>> recorded{{DocumentCommandRecordKind, SetAnchorCommand},
                                                    {DocumentCommandRecordKind, SetAnchorCommand},
                                                    {DocumentCommandRecordKind, SelectBetweenAnchorsCommand}};
    EXPECT_EQ(neighbours_.recorded, recorded);
}

TEST_F(EditorAnchorsStatusTest, ASelectionSetsBothAnchorsBehindItsLastCharacter)
{
    Open(u"拝啓\r\nお元気ですか。\r\n敬具"_s);
    // The selection ends on a line break: the anchor stands behind the whole CR LF.
    Select(2, 4);
    window_->OnSetAnchor();
    EXPECT_EQ(doc_->anchors.offsets[0], 2u);
    EXPECT_EQ(doc_->anchors.offsets[1], 4u);
    window_->CancelSelection(true);
    window_->OnSelectBetweenAnchors();
    // The way back from the anchors: 2 and 4 select the CR at 2 and the LF at 3 again.
    EXPECT_EQ(window_->SelectionStart(), 2u);
    EXPECT_EQ(window_->SelectionEnd(), 3u);
}

TEST_F(EditorAnchorsStatusTest, CloseWithoutSavingDropsChangesUnlessASendUsesTheDocument)
{
    Open(u"下書きの本文"_s);
    window_->InsertText(0, u"追記", 2, true, false);
    doc_->SetModifiedFlag(true);
    // With the flag set, the close command must stop at a beep and leave the document alone,
    // although it has unsaved changes. Once the flag is cleared the same command goes through.
    doc_->sendJobRunning = true;
    window_->OnCloseWithoutSaving();
    EXPECT_EQ(beepCount, 1);
    EXPECT_TRUE(neighbours_.destroyed.empty());
    doc_->sendJobRunning = false;
    window_->OnCloseWithoutSaving();
    // No question was asked: the document went as it was.
    EXPECT_TRUE(boxes_.texts().isEmpty());
    ASSERT_EQ(neighbours_.destroyed.size(), 1u);
    EXPECT_EQ(neighbours_.destroyed[0], doc_.get());
}

TEST_F(EditorAnchorsStatusTest, ReplacingTheWholeTextWithoutMemoryKeepsTheOldText)
{
    const QString old = u"残すべき本文\r\n二行目"_s;
    Open(old, 80, &MaybeFailingReallocate);
    window_->InsertText(0, u"x", 1, true, false);
    // Puts an entry in the undo store by hand, so the test can see that a failed replacement
    // leaves the undo history in place too.
    doc_->RecordEdit(doc_->UndoStore(), UndoKindInserted, 0, 1, true);
    // Twice the growth step, so the buffer cannot take the text without asking for more memory.
    const QString large(qsizetype(TextBufferGrowthStep) * 2, u'字');
    // Allocations fail only during this one call; the checks after it need memory again.
    failAllocations = true;
    window_->ReplaceAllText(Units(large), std::uint32_t(large.size()), true, false, true, 0);
    failAllocations = false;
    EXPECT_EQ(Text(), u"x"_s + old);
    EXPECT_FALSE(doc_->UndoStore().Empty());
    EXPECT_EQ(boxes_.texts().size(), 1);
    // With memory it goes through.
    window_->ReplaceAllText(Units(large), std::uint32_t(large.size()), true, false, true, 0);
    EXPECT_EQ(Text(), large);
}

TEST_F(EditorAnchorsStatusTest, PositionPanesCountParagraphsWhenAsked)
{
    // Wrap column 20: the first paragraph takes two rows.
    const QString text = u"abcdefghijklmnopqrstuvwxyz0123\r\nsecond"_s;
    {
        SCOPED_TRACE("rows");
        Open(text, 20);
        ASSERT_GE(doc_->RowCount(), 3u);
        CaretTo(25);
        const PositionPaneTexts texts = window_->CaretPositionTexts();
        EXPECT_EQ(texts.line, u"00002"_s);
        EXPECT_EQ(texts.columnHigh, u"006"_s);
    }
    {
        SCOPED_TRACE("paragraphs");
        // Counted by paragraphs, wrapping no longer matters: offset 25 is the 26th character of
        // paragraph 1. The first paragraph has 30 characters and its CR LF takes 30 and 31, so
        // offset 34 is the third character of the paragraph starting at 32.
        neighbours_.settings.options[OptionParagraphLineNumbers] = 1;
        Open(text, 20);
        CaretTo(25);
        PositionPaneTexts texts = window_->CaretPositionTexts();
        EXPECT_EQ(texts.line, u"00001"_s);
        EXPECT_EQ(texts.columnHigh, u"026"_s);
        CaretTo(34);
        texts = window_->CaretPositionTexts();
        EXPECT_EQ(texts.line, u"00002"_s);
        EXPECT_EQ(texts.columnHigh, u"003"_s);
    }
}

TEST_F(EditorAnchorsStatusTest, CharacterCodesInTheDocumentsCode)
{
    Open(u"あｱA\r\n€"_s);
    struct Case {
        std::uint32_t code;
        std::uint32_t offset;
        QString want;
    };
    // Offsets in the text: the full-width kana 0, the half-width one 1, A 2, CR LF 3 and 4, the
    // euro sign 5, the end 6. A line break is shown as one pair, and an empty answer stands both
    // for a character the code lacks and for the text end. The JIS value is the EUC one without
    // the high bit of each byte: A4A2 becomes 2422.
    const Case cases[] = {
        {FileCodeShiftJis, 0, u"82A0"_s},  // full width: two bytes
        {FileCodeShiftJis, 1, u"B1  "_s},  // half-width kana: one byte and two blanks
        {FileCodeShiftJis, 2, u"41  "_s}, {FileCodeShiftJis, 3, u"0D0A"_s},
        {FileCodeShiftJis, 5, QString()},  // not in the code
        {FileCodeEuc, 0, u"A4A2"_s},      {FileCodeJis, 0, u"2422"_s},
        {FileCodeUnicode, 0, u"3042"_s},  {FileCodeUnicode, 3, u"0D0A"_s},
        {FileCodeUnicode, 5, u"20AC"_s},  {FileCodeUnicode, 6, QString()},  // the text end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        // Changes only the code the document is to be written in; the text and its offsets stay,
        // so one window serves all the rows.
        doc_->SetFileCode(c.code, FileLineEndCrLf);
        EXPECT_EQ(window_->GetCharCodeText(c.offset), c.want);
    }
}

TEST_F(EditorAnchorsStatusTest, CharacterAtTheCaretTakesALineBreakWhole)
{
    Open(u"aあ\r\nb"_s);
    // Room for a line break and its closing zero. The x filling shows that the zero is really
    // written behind one or two units.
    char16_t out[3] = {u'x', u'x', u'x'};
    CaretTo(1);
    EXPECT_EQ(window_->GetCharAt(out), 1);
    EXPECT_EQ(out[0], u'あ');
    EXPECT_EQ(out[1], 0);
    CaretTo(2);
    EXPECT_EQ(window_->GetCharAt(out), 2);
    EXPECT_EQ(out[0], u'\r');
    EXPECT_EQ(out[1], u'\n');
    EXPECT_EQ(out[2], 0);
    // Offset 5 is the text end, behind the b at 4, where there is no character to return.
    CaretTo(5);
    EXPECT_EQ(window_->GetCharAt(out), 0);
}

TEST_F(EditorAnchorsStatusTest, PluginReplacesTheSelectionOrTheWholeText)
{
    Open(u"件名を変える"_s);
    // The start value differs from the expected 0, so the later check proves that the call wrote
    // it.
    std::uint32_t start = 99;
    EXPECT_FALSE(window_->GetSelectionStartForPlugin(start));
    Select(0, 2);
    ASSERT_TRUE(window_->GetSelectionStartForPlugin(start));
    EXPECT_EQ(start, 0u);
    window_->ReplaceForPlugin(u"題名", 2);
    EXPECT_EQ(Text(), u"題名を変える"_s);
    ASSERT_TRUE(window_->SelectionActive());
    // The new text is left selected, so a plug-in can go on working with what it put in: two units
    // at 0 and 1.
    EXPECT_EQ(window_->SelectionStart(), 0u);
    EXPECT_EQ(window_->SelectionEnd(), 1u);
    // Without a selection the whole text goes, and nothing is selected after.
    window_->CancelSelection(true);
    window_->ReplaceForPlugin(u"全部", 2);
    EXPECT_EQ(Text(), u"全部"_s);
    EXPECT_FALSE(window_->SelectionActive());
    // Each replacement is a deletion and an insertion for undo.
    ASSERT_EQ(doc_->UndoStore().Count(), 4);
    EXPECT_EQ(doc_->UndoStore().At(2).kind, UndoKindDeleted);
    EXPECT_EQ(doc_->UndoStore().At(3).kind, UndoKindInserted);
}

TEST_F(EditorAnchorsStatusTest, IndicatorsFollowOverwriteAndWriteProtection)
{
    Open(u"本文"_s);
    EXPECT_FALSE(window_->OnUpdateOverwritePane());
    EditorOverwriteMode = true;
    EXPECT_TRUE(window_->OnUpdateOverwritePane());
    EXPECT_FALSE(window_->OnUpdateReadOnlyPane());
    doc_->SetPlainFileMark(true);
    EXPECT_TRUE(window_->OnUpdateReadOnlyPane());
    const ScopedSetting<int> viewMode(ViewMode, 1);
    EXPECT_TRUE(window_->OnUpdateReadOnlyPane());
    // The plain file mark and view mode 1 are both still in force here; the toggle alone turns the
    // read-only pane off.
    doc_->ToggleOverwriteInViewMode();
    EXPECT_FALSE(window_->OnUpdateReadOnlyPane());
}

TEST_F(EditorAnchorsStatusTest, AnInputMethodResultIsTypedWhole)
{
    Open(QString());
    QInputMethodEvent event;
    // The 200 characters arrive in a single commit and must come back uncut.
    event.setCommitString(QString(200, u'漢'));
    EXPECT_EQ(CTesmoEV::GetImeResultString(event).size(), 200);
    // Without this attribute Qt sends the widget no input method events, and composed text would
    // never arrive.
    EXPECT_TRUE(window_->testAttribute(Qt::WA_InputMethodEnabled));
}

}  // namespace
