/*
 * Checks that edits made on a document can be taken back and made again, down to the exact text,
 * the kinds of the records and the bytes they hold. EditedDocument makes an edit and its record in
 * the undo store; UndoEdit and RedoEdit then replay what lies on top of one store and write the
 * reverse into the other. LoggingEdits can stand between the replay and the document to log the
 * calls or refuse an insertion. Order matters: a deletion is recorded while its text is still
 * there to copy, an insertion once it has succeeded.
 */
#include "editor/document/tesmo_doc.h"
#include "editor/text/undo_records.h"
#include "editor/text/undo_replay.h"
#include "extensions/macro_flags.h"
#include "foundation/text_printers.h"
#include "platform/modal.h"
#include "support/modal_recorder.h"

#include <gtest/gtest.h>

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

const QString OverflowQuestion
    = QStringLiteral("アンドゥバッファの容量を越えるためアンドゥできませんが、よろしいですか？");

// A mixed text of the given length: Japanese, English, CR LF and surrogate pairs.
QString MixedText(qsizetype units)
{
    // One piece is 18 UTF-16 units, since the character outside the basic plane takes two.
    const QString piece = QStringLiteral("日本語のtext\r\n𠮷野家 abc");
    QString text;
    while (text.size() < units)
        text += piece;
    // The cut goes by units and may split a CR LF or a surrogate pair. 513 units are 28 pieces
    // (504) and nine more, so that text ends in a lone CR.
    text.truncate(units);
    return text;
}

// A document and the edits the editing window makes, each recorded the way the window records
// it: insertion after the fact, deletion before it (refused recording cancels it), a pair around
// a replacement.
class EditedDocument {
public:
    // The starting text goes in without a record, so the undo store begins empty and a test can
    // undo back to this text but not past it.
    explicit EditedDocument(const QString& text = {}) : doc(CTesmoDoc::Create())
    {
        if (!text.isEmpty())
            edits().InsertText(0, Units(text), Length(text), false);
    }

    TextEditPrimitives& edits() { return doc->BufferEdits(); }
    CTesmoRD& undo() { return doc->UndoStore(); }
    CTesmoRD& redo() { return doc->RedoStore(); }

    QString Text() const
    {
        QString text;
        doc->GetWholeText(text);
        return text;
    }

    void Type(std::uint32_t position, const QString& text)
    {
        // A failed ASSERT returns from here at once, so an insertion that was refused gets no
        // record.
        ASSERT_TRUE(edits().InsertText(position, Units(text), Length(text), true));
        doc->RecordEdit(undo(), UndoKindInserted, position, Length(text), true);
    }

    int Delete(std::uint32_t position, std::uint32_t count)
    {
        // Recording comes first because the record takes its copy from the text about to go. The
        // result is handed back so that tests can tell a stored copy from a cancelled edit and
        // from one made without undo.
        const int recorded = doc->RecordEdit(undo(), UndoKindDeleted, position, count, true);
        // Both other results go on to delete, including the one that leaves nothing to undo.
        if (recorded != RecordEditCancelled)
            edits().DeleteText(position, count, true);
        return recorded;
    }

    // One replacement recorded as a pair of first and second kinds.
    void Replace(std::uint32_t firstKind, std::uint32_t position, std::uint32_t count, const QString& text)
    {
        const int recorded = doc->RecordEdit(undo(), firstKind, position, count, true);
        ASSERT_NE(recorded, RecordEditCancelled);
        // The caret flag is off for the deletion and on for the insertion, so the caret is asked
        // to move once for the pair.
        edits().DeleteText(position, count, false);
        ASSERT_TRUE(edits().InsertText(position, Units(text), Length(text), true));
        // The second member's kind is the first plus one: 5 is followed by 6, and 7 by 8. A box
        // pair gets its second member only when the first was stored; the other pairs get it even
        // when the first went without undo.
        if (firstKind != UndoKindBoxReplaced || recorded == RecordEditStored)
            doc->RecordEdit(undo(), firstKind + 1, position, Length(text), true);
    }

    // The pointer borrows the string's own storage and holds only while that string lives
    // unchanged.
    static const char16_t* Units(const QString& text) { return reinterpret_cast<const char16_t*>(text.utf16()); }
    // Positions and counts are UTF-16 units, so a surrogate pair counts as two.
    static std::uint32_t Length(const QString& text) { return std::uint32_t(text.size()); }

    std::unique_ptr<CTesmoDoc> doc;
};

// Lists the kinds from the oldest record to the newest, so the last one is what the next replay
// meets first.
std::vector<std::uint32_t> RecordKinds(const CTesmoRD& store)
{
    std::vector<std::uint32_t> kinds;
    for (int i = 0; i < store.Count(); ++i)
        kinds.push_back(store.At(i).kind);
    return kinds;
}

// Turns the shared playback flag on for a scope and puts back the value it found, so nested scopes
// and early returns leave it as it was.
class ScopedMacroPlayback {
public:
    ScopedMacroPlayback() : m_was(TheMacroRecordingFlags().playing) { TheMacroRecordingFlags().playing = true; }
    ~ScopedMacroPlayback() { TheMacroRecordingFlags().playing = m_was; }

private:
    bool m_was;
};

// The document's primitives, with a log of the caret flags and re-layouts the window would see
// and an insertion that can be refused as a full buffer refuses it.
class LoggingEdits : public TextEditPrimitives {
public:
    // Keeps references to the document and its primitives, so the document must outlive this
    // object.
    explicit LoggingEdits(CTesmoDoc& doc) : m_doc(doc), m_inner(doc.BufferEdits()) {}

    const CPsbManeger& Text() const override { return m_inner.Text(); }
    std::uint32_t TextLength() const override { return m_inner.TextLength(); }
    bool InsertText(std::uint32_t position, const char16_t* text, std::uint32_t count, bool moveCaret) override
    {
        // The call is logged before the limit is checked, so a refused insertion shows in the log
        // too.
        calls.push_back(QStringLiteral("insert %1+%2%3").arg(position).arg(count).arg(moveCaret ? " caret" : ""));
        // The sum is made in 64 bits so it cannot wrap. With a limit of 7, putting 3 units into a
        // text of 7 gives 10 and is refused before the document is touched.
        if (std::uint64_t(TextLength()) + count > lengthLimit)
            return false;
        return m_inner.InsertText(position, text, count, moveCaret);
    }
    void DeleteText(std::uint32_t position, std::uint32_t count, bool moveCaret) override
    {
        calls.push_back(QStringLiteral("delete %1+%2%3").arg(position).arg(count).arg(moveCaret ? " caret" : ""));
        m_inner.DeleteText(position, count, moveCaret);
    }
    // Paragraphs end with CR LF.
    std::uint32_t ParagraphCount() const override
    {
        // The count is taken from the text at the time of the call: two CR LF give 3, and an empty
        // text gives 1.
        QString text;
        m_doc.GetWholeText(text);
        return std::uint32_t(text.count(QStringLiteral("\r\n")) + 1);
    }
    // The request is noted and goes no further; tests compare the starting paragraphs in the order
    // they were asked for.
    void ReflowParagraphs(std::uint32_t from) override { reflows.push_back(from); }
    // Both stores are the document's own, so a replay through this wrapper shows in the stores
    // that EditedDocument returns.
    CTesmoRD& UndoStore() override { return m_inner.UndoStore(); }
    CTesmoRD& RedoStore() override { return m_inner.RedoStore(); }

    QStringList calls;
    std::vector<std::uint32_t> reflows;
    // Insertions that would make the text longer are refused, as a buffer that cannot grow does.
    std::uint32_t lengthLimit = UINT32_MAX;

private:
    CTesmoDoc& m_doc;
    TextEditPrimitives& m_inner;
};

TEST(UndoRecords, EachEditIsUndoneAndRedoneWithItsReverseRecords)
{
    // 12 units: CR LF at 7 and 8, the surrogate pair at 9 and 10, the last character at 11.
    // Deleting 4 units from 7 thus takes the line end and the whole pair, and typing at 12
    // appends.
    const QString start = QStringLiteral("今日はgood\r\n𠮷日");
    struct Row {
        const char* name;
        std::function<void(EditedDocument&)> edit;
        QString edited;
        std::vector<std::uint32_t> redoKinds;  // after the undo
        std::vector<std::uint32_t> undoKinds;  // after the redo
    };
    // A single edit turns into its opposite in the other store and back again: typing leaves a
    // deletion record after the undo and an insertion record after the redo. A pair stays a pair
    // in both directions.
    const std::vector<Row> rows = {
        {"typing",
         [](EditedDocument& d) { d.Type(3, QStringLiteral("𠮷\r\n")); },
         QStringLiteral("今日は𠮷\r\ngood\r\n𠮷日"),
         {UndoKindDeleted},
         {UndoKindInserted}},
        {"deletion across CR LF and a pair",
         [](EditedDocument& d) { d.Delete(7, 4); },
         QStringLiteral("今日はgood日"),
         {UndoKindInserted},
         {UndoKindDeleted}},
        {"overwrite",
         [](EditedDocument& d) { d.Replace(UndoKindReplaced, 3, 4, QStringLiteral("bad")); },
         QStringLiteral("今日はbad\r\n𠮷日"),
         {UndoKindReplaced, UndoKindReplacing},
         {UndoKindReplaced, UndoKindReplacing}},
        // A reversed box pair is written as an overwrite pair.
        {"box",
         [](EditedDocument& d) { d.Replace(UndoKindBoxReplaced, 0, 2, QStringLiteral("明日も")); },
         QStringLiteral("明日もはgood\r\n𠮷日"),
         {UndoKindReplaced, UndoKindReplacing},
         {UndoKindReplaced, UndoKindReplacing}},
        {"typing at the end",
         [](EditedDocument& d) { d.Type(12, QStringLiteral("end")); },
         QStringLiteral("今日はgood\r\n𠮷日end"),
         {UndoKindDeleted},
         {UndoKindInserted}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EditedDocument d(start);
        row.edit(d);
        ASSERT_EQ(d.Text(), row.edited);
        EXPECT_FALSE(CanRedo(d.edits()));

        EXPECT_TRUE(UndoEdit(d.edits()));
        EXPECT_EQ(d.Text(), start);
        EXPECT_FALSE(CanUndo(d.edits()));
        EXPECT_EQ(RecordKinds(d.redo()), row.redoKinds);
        // Undoing takes the record off and gives back the bytes of its copy; the same is asked of
        // the redo store further down.
        EXPECT_EQ(d.undo().DataUsed(), 0u);

        EXPECT_TRUE(RedoEdit(d.edits()));
        EXPECT_EQ(d.Text(), row.edited);
        EXPECT_FALSE(CanRedo(d.edits()));
        EXPECT_EQ(d.redo().DataUsed(), 0u);
        EXPECT_EQ(RecordKinds(d.undo()), row.undoKinds);

        // This second undo works from the record the redo wrote, which shows that the reverse
        // record is as good as the first one. The next call finds nothing and must leave the text
        // alone.
        EXPECT_TRUE(UndoEdit(d.edits()));
        EXPECT_EQ(d.Text(), start);
        EXPECT_FALSE(UndoEdit(d.edits()));
        EXPECT_EQ(d.Text(), start);
    }
}

TEST(UndoRecords, TheFiveHundredThirteenthInsertionDropsTheFirst)
{
    EditedDocument d;
    // Typing one unit at a time gives one record per unit, and splits CR LF and surrogate pairs
    // between records.
    const QString units = MixedText(513);
    for (int i = 0; i < 513; ++i)
        d.Type(std::uint32_t(i), units.mid(i, 1));
    ASSERT_EQ(d.Text(), units);
    EXPECT_EQ(d.undo().Count(), UndoRecordSlots);
    // Index 0 is the oldest record. The insertion at position 0 was dropped, so the one at
    // position 1 has moved down to it.
    EXPECT_EQ(d.undo().At(0).position, 1u);

    for (int i = 0; i < 512; ++i)
        ASSERT_TRUE(UndoEdit(d.edits())) << i;
    EXPECT_EQ(d.Text(), units.left(1)) << "the first insertion stays";
    EXPECT_FALSE(UndoEdit(d.edits()));
    EXPECT_EQ(d.Text(), units.left(1));

    // Redoing until it returns false brings back all 512 insertions, so the redo store had room
    // for as many records as the undo store.
    while (RedoEdit(d.edits())) {
    }
    EXPECT_EQ(d.Text(), units);
    EXPECT_EQ(d.undo().Count(), UndoRecordSlots);
}

// Earlier edits, then one deletion that needs room: the oldest records go until the copy fits,
// and what survives still undoes to the right texts (the copies moved with their records).
TEST(UndoRecords, ADeletionThatDoesNotFitDropsTheOldestRecordsUntilItDoes)
{
    struct Edit {
        std::uint32_t kind;  // 1 typing, 2 deletion
        std::uint32_t units;
    };
    struct Row {
        const char* name;
        std::vector<Edit> earlier;
        std::uint32_t deleted;
        int surviving;  // of the earlier edits
        std::uint32_t used;
    };
    // A copy takes two bytes a unit and the area holds 65,536. In the second row 40,000 are in use
    // and 40,000 are needed: dropping one record leaves 70,000, still too many, and dropping two
    // leaves 60,000. In the third row the two oldest deletions must go, and the insertion between
    // them goes too, while the insertion after them stays: 3 survive. In the last row 32,768 units
    // fill the area exactly, and the insertion survives because it holds no bytes.
    const std::vector<Row> rows = {
        {"20,000 bytes in use leave room for 40,000", {{2, 5000}, {2, 5000}}, 20000, 2, 60000},
        {"40,000 bytes in use: the two oldest go", {{2, 5000}, {2, 5000}, {2, 5000}, {2, 5000}}, 20000, 2, 60000},
        {"insertions up to the last dropped copy go with it",
         {{2, 5000}, {1, 10}, {2, 5000}, {1, 10}, {2, 5000}, {2, 5000}},
         20000,
         3,
         60000},
        {"a copy of the whole area keeps only records without data", {{2, 5000}, {1, 10}}, 32768, 1, 65536},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ModalRecorder boxes;
        // Long enough for the rows below: after four deletions of 5,000 units 25,000 are left, and
        // the last one takes 20,000 from position 3.
        EditedDocument d(MixedText(45000));
        // Holds the text before each edit, with the text before the large deletion at the end.
        std::vector<QString> before;
        for (const Edit& edit : row.earlier) {
            before.push_back(d.Text());
            if (edit.kind == 1)
                d.Type(100, MixedText(edit.units));
            else
                ASSERT_EQ(d.Delete(7, edit.units), RecordEditStored);
        }
        before.push_back(d.Text());
        ASSERT_EQ(d.Delete(3, row.deleted), RecordEditStored);
        // Making room by dropping old records is silent; the question is kept for a copy that
        // cannot fit even in an empty area.
        EXPECT_EQ(boxes.count(), 0);
        EXPECT_EQ(d.undo().Count(), row.surviving + 1);
        EXPECT_EQ(d.undo().DataUsed(), row.used);

        for (int i = 0; i <= row.surviving; ++i) {
            ASSERT_TRUE(UndoEdit(d.edits()));
            // Walks back from the newest text. With four earlier edits and two survivors the three
            // undos meet entries 4, 3 and 2; entries 1 and 0 can no longer be reached.
            EXPECT_EQ(d.Text(), before[before.size() - 1 - i]) << "undo " << i;
        }
        EXPECT_FALSE(UndoEdit(d.edits()));
    }
}

TEST(UndoRecords, ACopyLargerThanTheAreaEmptiesTheStoreAndAsks)
{
    struct Row {
        const char* name;
        std::uint32_t units;
        bool playing;
        std::vector<int> answers;
        int result;
        bool asked;
    };
    // 32,768 units are 65,536 bytes and just fit; one unit more makes 65,538 and does not.
    const std::vector<Row> rows = {
        {"32,768 units fit without a question", 32768, false, {}, RecordEditStored, false},
        {"No cancels the deletion", 32769, false, {platform::IDNO}, RecordEditCancelled, true},
        {"Yes deletes without undo", 32769, false, {platform::IDYES}, RecordEditWithoutUndo, true},
        {"macro playback deletes without asking", 32769, true, {}, RecordEditWithoutUndo, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ModalRecorder boxes;
        for (int answer : row.answers)
            boxes.queueAnswer(answer);
        // Held in an optional so that the flag is on for the playback row alone and is put back at
        // the end of the pass.
        std::optional<ScopedMacroPlayback> playback;
        if (row.playing)
            playback.emplace();

        // Two insertions and one undo leave a record in each store, so the checks below can see
        // both being emptied.
        EditedDocument d(MixedText(40000));
        d.Type(0, QStringLiteral("ab"));
        d.Type(0, QStringLiteral("cd"));
        ASSERT_TRUE(UndoEdit(d.edits()));
        ASSERT_TRUE(CanRedo(d.edits()));
        const QString before = d.Text();

        EXPECT_EQ(d.Delete(5, row.units), row.result);
        EXPECT_EQ(d.Text(), row.result == RecordEditCancelled ? before : before.left(5) + before.mid(5 + row.units));
        // This holds for the cancelled row too: the redo store is gone even though the text did
        // not change.
        EXPECT_FALSE(CanRedo(d.edits())) << "a new edit empties the redo store";
        if (row.asked) {
            EXPECT_EQ(boxes.texts(), QStringList{OverflowQuestion});
            EXPECT_EQ(boxes.flags(), QList<unsigned>{platform::MB_YESNO | platform::MB_ICONQUESTION});
        } else {
            EXPECT_EQ(boxes.count(), 0);
        }
        if (row.result == RecordEditStored) {
            // The records are the insertion of "ab", which needs no bytes and so survives beside a
            // full area, and the deletion.
            EXPECT_EQ(d.undo().Count(), 2);
            ASSERT_TRUE(UndoEdit(d.edits()));
            EXPECT_EQ(d.Text(), before);
        } else {
            // Answering No also ends here: the text is kept, but the earlier records are lost just
            // as with Yes.
            EXPECT_FALSE(CanUndo(d.edits())) << "the store was emptied";
            EXPECT_EQ(d.undo().DataUsed(), 0u);
        }
    }
}

// Undoing a paste larger than the area must copy it into the redo store: the same question.
TEST(UndoRecords, UndoingAnInsertionTooLargeToKeepAsksAndNoKeepsEverything)
{
    // The answers are used in order: No for the first undo, Yes for the second.
    ModalRecorder boxes;
    boxes.queueAnswer(platform::IDNO);
    boxes.queueAnswer(platform::IDYES);
    EditedDocument d(QStringLiteral("前\r\n後"));
    // The insertion record needs no copy, so nothing is asked here. The 65,538 bytes are needed
    // only when the undo has to save the text it removes.
    d.Type(3, MixedText(32769));
    const QString pasted = d.Text();

    // Unlike a new deletion that is cancelled, an undo that is cancelled keeps its record, so it
    // can be tried again.
    EXPECT_FALSE(UndoEdit(d.edits()));
    EXPECT_EQ(d.Text(), pasted);
    EXPECT_EQ(d.undo().Count(), 1);

    // The undo counts as done although it leaves nothing to redo.
    EXPECT_TRUE(UndoEdit(d.edits()));
    EXPECT_EQ(d.Text(), QStringLiteral("前\r\n後"));
    EXPECT_FALSE(CanUndo(d.edits()));
    EXPECT_FALSE(CanRedo(d.edits())) << "the copy could not be kept";
    EXPECT_EQ(boxes.texts(), (QStringList{OverflowQuestion, OverflowQuestion}));
}

TEST(UndoRecords, TypingAfterAnUndoEmptiesTheRedoStore)
{
    EditedDocument d(QStringLiteral("日本語\r\nabc"));
    d.Delete(1, 4);
    ASSERT_TRUE(UndoEdit(d.edits()));
    ASSERT_TRUE(CanRedo(d.edits()));

    d.Type(0, QStringLiteral("𠮷"));
    EXPECT_FALSE(CanRedo(d.edits()));
    EXPECT_EQ(d.redo().DataUsed(), 0u);
    EXPECT_FALSE(RedoEdit(d.edits()));
    EXPECT_EQ(d.Text(), QStringLiteral("𠮷日本語\r\nabc"));
}

// Records a window might leave behind: a pair whose second member never came, or whose first
// member was dropped with the oldest records.
TEST(UndoRecords, ALonePairMemberOnTopChangesNoText)
{
    struct Row {
        const char* name;
        bool redo;
        std::vector<std::uint32_t> planted;
        std::vector<std::uint32_t> left;
    };
    // Kinds 1 and 2 stand alone; 3 and 4, 5 and 6, 7 and 8 are pairs. A first member on top stays
    // where it is. A second member without its own first member right below is taken off, and what
    // lies under it stays: in {2, 7, 6} the 6 needs a 5, finds a 7 and goes alone.
    const std::vector<Row> rows = {
        {"box first member", false, {1, 3}, {1, 3}},
        {"overwrite first member", false, {5}, {5}},
        {"chained first member", false, {7}, {7}},
        {"box second member alone", false, {4}, {}},
        {"overwrite second member alone", false, {6}, {}},
        {"chained second member alone", false, {8}, {}},
        {"overwrite second over an insertion", false, {1, 6}, {1}},
        {"overwrite second over a chained first", false, {2, 7, 6}, {2, 7}},
        {"chained second over an overwrite first", false, {5, 8}, {5}},
        {"redo: overwrite second alone", true, {6}, {}},
        {"redo: chained second over a deletion", true, {1, 2, 8}, {1, 2}},
        {"redo: overwrite first member", true, {5}, {5}},
    };
    const QString text = QStringLiteral("日本語\r\n𠮷text");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EditedDocument d(text);
        CTesmoRD& store = row.redo ? d.redo() : d.undo();
        // The range, 3 units from position 2, lies inside the text, so a wrong replay would show
        // as a changed text.
        for (std::uint32_t kind : row.planted)
            d.doc->RecordEdit(store, kind, 2, 3, false);

        // False means that no text changed, even where a record was taken off.
        EXPECT_FALSE(row.redo ? RedoEdit(d.edits()) : UndoEdit(d.edits()));
        EXPECT_EQ(d.Text(), text);
        EXPECT_EQ(RecordKinds(store), row.left);
        EXPECT_TRUE(RecordKinds(row.redo ? d.undo() : d.redo()).empty());
    }
}

// A reformat: one overwrite pair, then chained pairs, as one command.
TEST(UndoRecords, OneUndoRestoresAWholeReformatAndOneRedoRedoesIt)
{
    EditedDocument d(QStringLiteral("一行目の長い文章です\r\nsecond line of text\r\n𠮷の三行目"));
    // The edits below go through the document's own primitives, so the log holds replay calls and
    // nothing else.
    LoggingEdits edits(*d.doc);
    d.Type(0, QStringLiteral("A"));
    d.Type(1, QStringLiteral("B"));
    const QString beforeReformat = d.Text();

    d.Replace(UndoKindReplaced, 8, 4, QStringLiteral("長い\r\n文章です\r\n"));
    // Positions count in the text as the earlier replacements left it. The first one puts 10 units
    // in place of 4, which moves "line" from 21 to 27; this one adds one more, so the third starts
    // at 45 instead of 38.
    d.Replace(UndoKindChainReplaced, 27, 7, QStringLiteral("line\r\nof"));
    d.Replace(UndoKindChainReplaced, 45, 2, QStringLiteral("三\r\n行"));
    const QString afterReformat = d.Text();
    ASSERT_EQ(afterReformat,
              QStringLiteral("AB一行目の長い長い\r\n文章です\r\n\r\nsecond line\r\nof text\r\n𠮷の三\r\n行目"));
    ASSERT_EQ(RecordKinds(d.undo()), (std::vector<std::uint32_t>{1, 1, 5, 6, 7, 8, 7, 8}));

    EXPECT_TRUE(UndoEdit(edits));
    EXPECT_EQ(d.Text(), beforeReformat);
    EXPECT_EQ(RecordKinds(d.undo()), (std::vector<std::uint32_t>{1, 1})) << "the chain stops at its start";
    // The pairs were undone from the newest to the oldest, so the overwrite pair now lies on top.
    // A redo therefore begins with it and carries on through the chained pairs below, where an
    // undo ends at it.
    EXPECT_EQ(RecordKinds(d.redo()), (std::vector<std::uint32_t>{7, 8, 7, 8, 5, 6}));
    // Each chained pair re-lays out from the paragraph count before it was undone.
    EXPECT_EQ(edits.reflows, (std::vector<std::uint32_t>{7, 6}));
    // The newest pair is replayed first: the 4 units that went in at 45 come out without moving
    // the caret, then the 2 old units go back in and move it.
    ASSERT_GE(edits.calls.size(), 2);
    EXPECT_EQ(edits.calls.at(0), QStringLiteral("delete 45+4"));
    EXPECT_EQ(edits.calls.at(1), QStringLiteral("insert 45+2 caret"));

    // An undo of an earlier edit on top: the first Redo redoes only that one.
    EXPECT_TRUE(UndoEdit(edits));
    // The record on top is now the typed "B", which stands alone, so the chain below it is not
    // pulled in.
    EXPECT_TRUE(RedoEdit(edits));
    EXPECT_EQ(d.Text(), beforeReformat);
    // This one call redoes all three pairs.
    EXPECT_TRUE(RedoEdit(edits));
    EXPECT_EQ(d.Text(), afterReformat);
    EXPECT_EQ(RecordKinds(d.undo()), (std::vector<std::uint32_t>{1, 1, 5, 6, 7, 8, 7, 8}));
    EXPECT_FALSE(CanRedo(edits));

    EXPECT_TRUE(UndoEdit(edits));
    EXPECT_EQ(d.Text(), beforeReformat);
}

// A buffer that cannot grow refuses the insertion: the record stays and nothing else changes.
TEST(UndoRecords, ARefusedInsertionLeavesTheRecordAndTheText)
{
    struct Row {
        const char* name;
        std::function<void(EditedDocument&)> edit;
        std::vector<std::uint32_t> kinds;
    };
    // Each of these edits shortens the 10-unit text, to 7, 9 and 9 units, so its undo has to make
    // the text longer again.
    const std::vector<Row> rows = {
        {"deletion", [](EditedDocument& d) { d.Delete(2, 3); }, {2}},
        {"overwrite", [](EditedDocument& d) { d.Replace(UndoKindReplaced, 1, 3, QStringLiteral("xx")); }, {5, 6}},
        {"chained", [](EditedDocument& d) { d.Replace(UndoKindChainReplaced, 3, 3, QStringLiteral("𠮷")); }, {7, 8}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EditedDocument d(QStringLiteral("日本語\r\nabc𠮷"));
        LoggingEdits edits(*d.doc);
        row.edit(d);
        const QString edited = d.Text();
        const std::uint32_t used = d.undo().DataUsed();

        // With the limit at the present length the old text does not fit: for the overwrite, 9
        // less 2 plus 3 is 10. Putting the removed 2 units back still fits, so the text can end as
        // it was.
        edits.lengthLimit = std::uint32_t(edited.size());
        EXPECT_FALSE(UndoEdit(edits));
        EXPECT_EQ(d.Text(), edited);
        EXPECT_EQ(RecordKinds(d.undo()), row.kinds);
        EXPECT_EQ(d.undo().DataUsed(), used);
        EXPECT_FALSE(CanRedo(edits));
        EXPECT_TRUE(edits.reflows.empty());

        // With the limit lifted the same record must still work, which shows that the refusal did
        // no harm to its copy.
        edits.lengthLimit = UINT32_MAX;
        EXPECT_TRUE(UndoEdit(edits));
        EXPECT_EQ(d.Text(), QStringLiteral("日本語\r\nabc𠮷"));
    }
}

// Records whose ranges lie past the text (a text replaced behind the stores' back) replay only
// what is there.
TEST(UndoRecords, RangesPastTheTextAreCut)
{
    // The text has 4 units, so the pair's copy from position 90 finds nothing to take. Its undo
    // removes only the LF at 3; the undo of the insertion then removes only the CR at 2. The redos
    // must bring back just these two units, one at a time.
    EditedDocument d(QStringLiteral("日本\r\n"));
    d.doc->RecordEdit(d.undo(), UndoKindInserted, 2, 50, false);
    d.doc->RecordEdit(d.undo(), UndoKindReplaced, 90, 9, false);
    d.doc->RecordEdit(d.undo(), UndoKindReplacing, 3, 40, false);

    EXPECT_TRUE(UndoEdit(d.edits()));
    EXPECT_EQ(d.Text(), QStringLiteral("日本\r"));
    EXPECT_TRUE(UndoEdit(d.edits()));
    EXPECT_EQ(d.Text(), QStringLiteral("日本"));
    EXPECT_TRUE(RedoEdit(d.edits()));
    EXPECT_EQ(d.Text(), QStringLiteral("日本\r"));
    EXPECT_TRUE(RedoEdit(d.edits()));
    EXPECT_EQ(d.Text(), QStringLiteral("日本\r\n"));
    EXPECT_FALSE(RedoEdit(d.edits()));
}

}  // namespace
