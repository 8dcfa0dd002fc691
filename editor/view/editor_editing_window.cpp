// The editing window's editing primitives: insertion and deletion with their rows, marks, caret
// and repaint, typing and overwriting, the Delete key, and the clipboard.

#include "editor/view/tesmo_ev_window.h"

#include "editor/text/clip_manager.h"
#include "editor/document/tesmo_doc.h"
#include "extensions/macro_flags.h"
#include "foundation/line_ends.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "resources/string_ids.h"

#include <QChar>
#include <QClipboard>
#include <QGuiApplication>
#include <QString>

#include <algorithm>
#include <new>
#include <string>

namespace {

constexpr char16_t kNul = 0;

// Suspends macro recording for its lifetime (a Cut copies without recording a Copy).
class SuspendedRecording {
public:
    SuspendedRecording() : m_was(TheMacroRecordingFlags().recording) { TheMacroRecordingFlags().recording = false; }
    ~SuspendedRecording() { TheMacroRecordingFlags().recording = m_was; }
    SuspendedRecording(const SuspendedRecording&) = delete;
    SuspendedRecording& operator=(const SuspendedRecording&) = delete;

private:
    bool m_was;
};

std::uint32_t Length(const std::u16string& text)
{
    return std::uint32_t(text.size());
}

// Blanks from column `from` to column `to`: a tab wherever it reaches a tab stop no further than
// `to`, spaces elsewhere; spaces only with soft tabs.
std::u16string Blanks(int from, int to, int tabWidth, bool softTabs)
{
    std::u16string blanks;
    const int tab = std::max(1, tabWidth);
    while (from < to) {
        const int stop = (from / tab + 1) * tab;
        if (!softTabs && stop <= to) {
            blanks.push_back(UnitTab);
            from = stop;
        } else {
            blanks.push_back(UnitBlank);
            ++from;
        }
    }
    return blanks;
}

// The earliest offset whose display an edit at p may change, asked on the rows before the edit:
// the row the re-layout starts at when that is an earlier one, the word a wrapped row may pull
// up, else p, or p's row start when p stands so near the wrap column that the row's last cells
// change.
std::uint32_t EarliestChange(const CTesmoEV& window, std::uint32_t p, std::uint32_t count, bool deletion,
                             bool beginsWithCr)
{
    p = std::min(p, window.Document().TextLength());
    const std::uint32_t row = window.RowOfOffset(p);
    const std::uint32_t startRow = window.RelayoutStartRow(p, count, deletion);
    if (startRow < row)
        return window.RowStartOffset(startRow);
    if (window.WordWrap()) {
        const std::uint32_t anchor = window.FindWordAnchor(p);
        if (anchor != p)
            return anchor;
    }
    const int wrap = int(window.WrapColumn());
    const int rules = window.LineBreakRules() ? 1 : 0;
    int nearEnd = wrap - 1;
    if (!deletion)
        nearEnd = beginsWithCr ? wrap - 1 - rules : wrap - rules;
    TextCell cell;
    window.ColumnRowOfOffset(p, cell);
    return cell.column >= nearEnd ? window.RowStartOffset(row) : p;
}

// The units of the character selection, with the LF of a closing CR and the second half of a
// closing surrogate pair.
std::uint32_t SelectedUnits(const CTesmoEV& window)
{
    std::uint32_t end = window.SelectionEnd();
    window.StepForward(end);
    return end - window.SelectionStart();
}

// Where typed or inserted text goes at the caret, with the blanks that fill the gap between the
// row's last character and a free-cursor caret beyond it.
struct InsertionPoint {
    std::uint32_t offset = 0;
    std::u16string pad;
};

InsertionPoint CaretInsertionPoint(const CTesmoEV& window)
{
    InsertionPoint point;
    int gap = 0;
    point.offset = window.CaretOffset(&gap, window.FreeCursor());
    if (gap == 0)
        return point;
    const std::uint32_t last = point.offset;
    // Behind the row's last character; a closing line break stays behind the blanks.
    if (window.Document().Text().CharAt(last) != UnitCr)
        window.StepForward(point.offset);
    if (window.FreeCursor())
        point.pad = window.PadToCaret(last, gap).toStdU16String();
    return point;
}

// A lone CR and a lone LF each become CR LF.
std::u16string WithFullLineEnds(const char16_t* units, std::uint32_t count)
{
    std::u16string text(std::size_t(count) * 2, u'\0');
    text.resize(std::size_t(NormalizeLineEnds(QStringView(units, qsizetype(count)), {text.data(), text.size()})));
    return text;
}

}  // namespace

// ---- Refusal and room

bool CTesmoEV::IsEditRefused() const
{
    CTesmoDoc& doc = Document();
    if (doc.IsEditLocked(true))
        return true;
    // The header of a message opened for editing in the main window stays as it came.
    return IsInHiddenHeader();
}

int CTesmoEV::EnsureTextCapacity(std::uint32_t n)
{
    CTesmoDoc& doc = Document();
    return EnsureTextRoom(doc.Text(), std::uint64_t(doc.TextLength()) + n, &doc) ? 1 : 0;
}

// ---- Insertion and deletion

void CTesmoEV::SelectionFollowsEdit(std::uint32_t offset, std::uint32_t removed, std::uint32_t inserted)
{
    if (!m_selActive)
        return;
    if (m_selStart >= offset + removed) {
        const std::uint32_t grown = inserted - removed;  // modulo 2^32: adding it shrinks as well
        m_selStart += grown;
        m_selEnd += grown;
        m_selAnchor += grown;
        m_selMoving += grown;
        m_selPainted += grown;
    } else if (removed > 0 && m_selEnd >= offset) {
        // The selected text is partly gone: its offsets would name other text.
        CancelSelection(false);
    }
}

void CTesmoEV::InsertText(std::uint32_t offset, const char16_t* units, std::uint32_t count, bool redraw, bool moveCaret)
{
    if (count == 0 || EnsureTextCapacity(count) == 0)
        return;
    const std::uint32_t p = std::min(offset, Document().TextLength());
    if (redraw)
        HideCaret();
    const std::uint32_t earliest = EarliestChange(*this, p, count, false, units[0] == UnitCr);
    const std::uint32_t runBefore = ColourRunStart(earliest);
    const LaidOutEdit edit = InsertLaidOut(p, units, count);
    if (!edit.applied) {
        if (!SelectionActive())
            ShowCaret();
        return;
    }
    SelectionFollowsEdit(p, 0, count);
    AdjustAnchors(p, std::int64_t(count));
    if (redraw)
        RedrawRange(std::min(runBefore, ColourRunStart(earliest)), edit.changedUpTo);
    if (moveCaret) {
        TextCell cell;
        ColumnRowOfOffset(p + count, cell);
        SetCaret(cell.column, cell.row, false, false);
        m_goal = cell;
    }
    if (!SelectionActive())
        ShowCaret();
}

void CTesmoEV::DeleteText(std::uint32_t offset, std::uint32_t count, bool redraw, bool noScroll, bool moveCaret)
{
    CTesmoDoc& doc = Document();
    const std::uint32_t len = doc.TextLength();
    const std::uint32_t p = std::min(offset, len);
    count = std::min(count, len - p);
    if (count == 0)
        return;
    if (redraw) {
        HideCaret();
        if (p + count == len) {
            FillRangeBackground(p, len - 1);
            DrawEofMark(nullptr, false, true, false);
        }
    }
    const std::uint32_t earliest = EarliestChange(*this, p, count, true, false);
    const std::uint32_t runBefore = ColourRunStart(earliest);
    const std::uint32_t rowsBefore = doc.RowCount();
    const LaidOutEdit edit = DeleteLaidOut(p, count);
    SelectionFollowsEdit(p, count, 0);
    if (edit.applied)
        AdjustAnchors(p, -std::int64_t(count));
    if (redraw && edit.applied) {
        RepaintRemovedRows(rowsBefore);
        const std::uint32_t from = std::min(runBefore, ColourRunStart(std::min(earliest, doc.TextLength())));
        if (from < doc.TextLength()) {
            RedrawRange(from, edit.changedUpTo);
        } else {
            DrawEofMark(nullptr, false, false, true);
            RedrawRow(nullptr, m_caret.row, true);
        }
    }
    if (moveCaret) {
        TextCell cell;
        ColumnRowOfOffset(p, cell);
        SetCaret(cell.column, cell.row, false, noScroll);
        m_goal = cell;
    }
    if (!SelectionActive())
        ShowCaret();
}

void CTesmoEV::ReplaceText(std::uint32_t offset, std::uint32_t count, const char16_t* units, std::uint32_t n)
{
    CTesmoDoc& doc = Document();
    const std::uint32_t len = doc.TextLength();
    const std::uint32_t p = std::min(offset, len);
    count = std::min(count, len - p);
    if (count == 0 && n == 0)
        return;
    HideCaret();
    if (count > 0 && p + count == len) {
        FillRangeBackground(p, len - 1);
        DrawEofMark(nullptr, false, true, false);
    }
    // Asked on the rows before the edit, as a deletion followed by an insertion would ask.
    std::uint32_t earliest = count > 0 ? EarliestChange(*this, p, count, true, false) : p;
    if (n > 0)
        earliest = std::min(earliest, EarliestChange(*this, p, n, false, units[0] == UnitCr));
    const std::uint32_t runBefore = ColourRunStart(earliest);
    const std::uint32_t rowsBefore = doc.RowCount();
    const LaidOutEdit edit = ReplaceLaidOut(p, count, units, n);
    if (!edit.applied) {
        if (!SelectionActive())
            ShowCaret();
        return;
    }
    SelectionFollowsEdit(p, count, n);
    AdjustAnchors(p, -std::int64_t(count));
    AdjustAnchors(p, std::int64_t(n));
    RepaintRemovedRows(rowsBefore);
    const std::uint32_t from = std::min(runBefore, ColourRunStart(std::min(earliest, doc.TextLength())));
    if (from < doc.TextLength()) {
        RedrawRange(from, edit.changedUpTo);
    } else {
        DrawEofMark(nullptr, false, false, true);
        RedrawRow(nullptr, m_caret.row, true);
    }
    if (!SelectionActive())
        ShowCaret();
}

// ---- Typing

QString CTesmoEV::PadToCaret(std::uint32_t rowLastChar, int gap) const
{
    const CTesmoDoc& doc = Document();
    if (gap <= 0 || rowLastChar >= doc.TextLength())
        return {};
    // The row's last character whole: the first half when it is a surrogate pair.
    std::uint32_t last = rowLastChar;
    if (last > 0 && QChar::isLowSurrogate(doc.Text().CharAt(last))
        && QChar::isHighSurrogate(doc.Text().CharAt(last - 1)))
        --last;
    TextCell cell;
    ColumnRowOfOffset(last, cell);
    // A closing line break stays behind the blanks; any other character stays before them.
    const int from = doc.Text().CharAt(last) == UnitCr ? cell.column : cell.column + CharWidthAt(last);
    const int to = std::min(m_caret.column, MaxColumn());
    return QString::fromStdU16String(Blanks(from, to, int(TabWidth()), Option(OptionSoftTabs) != 0));
}

int CTesmoEV::TypeText(const char16_t* units, std::uint32_t count, bool noRecord)
{
    // The macro recorder takes the typed text here (unless noRecord, and only below 4096 units) once
    // it exists.
    static_cast<void>(noRecord);
    m_selectionMode = 0;
    CTesmoDoc& doc = Document();
    // Reading a locked plain file, the blank keys scroll instead.
    if (count == 1 && (units[0] == UnitBlank || units[0] == UnitFullWidthBlank) && doc.IsPlainFileDocument()
        && doc.IsEditLocked(false))
        return 1;
    if (count == 0 || IsEditRefused())
        return 1;
    if (EditorOverwriteMode)
        return TypeOverwrite(units, count);
    InsertionPoint point = CaretInsertionPoint(*this);
    const int room = EnsureTextCapacity(count);
    if (room == 0)
        return room;
    std::u16string text = std::move(point.pad);
    text.append(units, count);
    if (Option(OptionAutoIndent) != 0 && count == 2 && units[0] == UnitCr && units[1] == UnitLf) {
        // The indent of the paragraph's first row, no wider than the caret column.
        std::uint32_t row = RowOfOffset(point.offset);
        while (row > 0 && row < doc.RowCount() && doc.RowFlags()[row] == 0)
            --row;
        const std::uint32_t start = RowStartOffset(row);
        const std::uint32_t end = std::min(RowLastCharOfRow(row) + 1, doc.TextLength());
        const int tab = int(std::max(1u, TabWidth()));
        int columns = 0;
        for (std::uint32_t q = start; q < end; ++q) {
            const char16_t unit = doc.Text().CharAt(q);
            if (unit == UnitBlank)
                columns += 1;
            else if (unit == UnitFullWidthBlank)
                columns += 2;
            else if (unit == UnitTab)
                columns += tab - columns % tab;
            else
                break;
        }
        text += Blanks(0, std::min(columns, m_caret.column), int(TabWidth()), Option(OptionSoftTabs) != 0);
    }
    const std::uint32_t before = doc.TextLength();
    InsertText(point.offset, text.data(), Length(text), true, true);
    if (doc.TextLength() == before)
        return 1;
    doc.RecordEdit(doc.UndoStore(), UndoKindInserted, point.offset, Length(text), true);
    // A typed line break starts a new paragraph rather than filling this one.
    if (NewAutoWrap == 0 || std::find(units, units + count, UnitCr) == units + count)
        AutoReformatAfterInsert(point.offset);
    return 1;
}

int CTesmoEV::TypeOverwrite(const char16_t* units, std::uint32_t count)
{
    const int room = EnsureTextCapacity(count);
    if (room == 0 || count == 0)
        return room;
    CTesmoDoc& doc = Document();
    const CPsbManeger& buffer = doc.Text();
    const std::uint32_t len = doc.TextLength();
    if (count == 1 && units[0] == UnitCr) {
        int gap = 0;
        std::uint32_t p = CaretOffset(&gap, false);
        if (p < len && std::uint32_t(m_caret.row) + 1 < doc.RowCount()) {
            SetCaret(0, m_caret.row + 1, false, false);
            m_goal = m_caret;
            return 1;
        }
        if (gap != 0 && buffer.CharAt(p) != UnitCr)
            StepForward(p);
        const std::uint32_t before = doc.TextLength();
        InsertText(p, units, 1, true, true);
        if (doc.TextLength() != before)
            doc.RecordEdit(doc.UndoStore(), UndoKindInserted, p, 1, true);
        return 1;
    }
    InsertionPoint point = CaretInsertionPoint(*this);
    const std::uint32_t p = point.offset;
    std::uint32_t replaced = 0;
    if (point.pad.empty()) {
        std::uint32_t paragraphEnd = p;
        while (paragraphEnd < len && buffer.CharAt(paragraphEnd) != UnitCr)
            ++paragraphEnd;
        replaced = std::min(count, paragraphEnd - p);
        // Never half of a surrogate pair: the character goes whole.
        if (replaced > 0 && replaced < paragraphEnd - p && QChar::isHighSurrogate(buffer.CharAt(p + replaced - 1))
            && QChar::isLowSurrogate(buffer.CharAt(p + replaced)))
            ++replaced;
    }
    std::u16string text = std::move(point.pad);
    text.append(units, count);
    if (replaced == 0) {
        const std::uint32_t before = doc.TextLength();
        InsertText(p, text.data(), Length(text), true, true);
        if (doc.TextLength() != before)
            doc.RecordEdit(doc.UndoStore(), UndoKindInserted, p, Length(text), true);
        return 1;
    }
    const int stored = doc.RecordEdit(doc.UndoStore(), UndoKindReplaced, p, replaced, true);
    if (stored == RecordEditCancelled) {
        Redraw();
        return 1;
    }
    DeleteText(p, replaced, false, true, false);
    InsertText(p, text.data(), Length(text), true, true);
    // A first member that could not be kept leaves no pair to close.
    if (stored == RecordEditStored)
        doc.RecordEdit(doc.UndoStore(), UndoKindReplacing, p, Length(text), false);
    AutoReformatAfterInsert(p);
    return 1;
}

void CTesmoEV::DeleteKey(int count, bool noScroll)
{
    // The macro recorder takes the Delete key here once it exists.
    m_selectionMode = 0;
    CTesmoDoc& doc = Document();
    const std::uint32_t len = doc.TextLength();
    if (len == 0 || IsEditRefused())
        return;
    const bool barBefore = int(doc.RowCount()) + 1 > m_visibleRows;
    std::uint32_t from = 0;
    std::uint32_t units = 0;
    if (m_selActive) {
        if (m_selKind == SelectionBox)
            return;  // Deleting a box selection comes with box selections.
        from = m_selStart;
        units = SelectedUnits(*this);
    } else {
        int gap = 0;
        from = CaretOffset(&gap, false);
        if (gap != 0)
            StepForward(from);
        if (from >= len)
            return;
        std::uint32_t end = from;
        StepForward(end);
        if (count > 1 && end - from < std::uint32_t(count)) {
            // Whole characters: a count that ends inside a CR LF or a surrogate pair takes all of it.
            const std::uint32_t limit = std::min(len, from + std::uint32_t(count));
            while (end < limit)
                StepForward(end);
        }
        units = end - from;
    }
    const PendingReformat reformat = PrepareReformatForDeletion(from, units);
    if (doc.RecordEdit(doc.UndoStore(), UndoKindDeleted, from, units, true) == RecordEditCancelled) {
        Redraw();
        return;
    }
    CancelSelection(true);
    DeleteText(from, units, true, noScroll, true);
    AutoReformatAfterDeletion(reformat);
    const bool barAfter = int(doc.RowCount()) + 1 > m_visibleRows;
    if (barBefore && !barAfter && OldTypeScroll == 0 && m_topRow != 0) {
        m_topRow = 0;
        UpdateScrollBars();
        viewport()->update();
    }
}

// ---- Clipboard

void CTesmoEV::CopyToClipboard(const char16_t* units, std::uint32_t count)
{
    try {
        CopyToClipboard(QString(reinterpret_cast<const QChar*>(units), qsizetype(count)));
    } catch (const std::bad_alloc&) {
        MessageBoxByStringId(OutOfMemoryStringId, platform::MB_OK);
    }
}

void CTesmoEV::CopyToClipboard(const QString& text)
{
    try {
        // The history skips a text it finds too long; the clipboard still gets it.
        TheClipManager().AddEntry(text);
        QGuiApplication::clipboard()->setText(text);
    } catch (const std::bad_alloc&) {
        MessageBoxByStringId(OutOfMemoryStringId, platform::MB_OK);
    }
}

void CTesmoEV::Copy()
{
    // The macro recorder takes the command here once it exists.
    m_selectionMode = 0;
    if (!m_selActive)
        return;
    if (m_selKind == SelectionBox)
        return;  // Copying a box selection comes with box selections.
    const CTesmoDoc& doc = Document();
    const std::uint32_t units = SelectedUnits(*this);
    try {
        const QString text = doc.GetText(m_selStart, units);
        CopyToClipboard(text);
    } catch (const std::bad_alloc&) {
        MessageBoxByStringId(OutOfMemoryStringId, platform::MB_OK);
    }
}

void CTesmoEV::Cut()
{
    // The macro recorder takes the command here once it exists.
    if (IsEditRefused() || !m_selActive)
        return;
    {
        const SuspendedRecording suspended;
        Copy();
    }
    HideCaret();
    if (m_selKind == SelectionBox)
        return;  // Cutting a box selection comes with box selections.
    CTesmoDoc& doc = Document();
    const std::uint32_t from = m_selStart;
    const std::uint32_t units = SelectedUnits(*this);
    const PendingReformat reformat = PrepareReformatForDeletion(from, units);
    if (doc.RecordEdit(doc.UndoStore(), UndoKindDeleted, from, units, true) == RecordEditCancelled) {
        Redraw();
        return;
    }
    CancelSelection(true);
    DeleteText(from, units, true, false, true);
    AutoReformatAfterDeletion(reformat);
}

namespace {

// Inserts clipboard or programmatic text at the caret with one undo record for it and the blanks
// that fill a free-cursor gap: an active selection is deleted (or only cancelled), the text is
// cut at its first NUL, and with FullEnterModeSx its lone CRs and LFs become CR LF. Returns the
// inserted range, or an empty one when nothing was inserted.
struct InsertedRange {
    std::uint32_t from = 0;
    std::uint32_t to = 0;
};

InsertedRange InsertAtCaretWithUndo(CTesmoEV& window, const char16_t* units, std::uint32_t count)
{
    if (window.SelectionActive()) {
        if (DeleteSelectionAtInput != 0)
            window.DeleteKey(1, false);
        else
            window.CancelSelection(true);
        // The user declined to delete it without undo: the text stays as it is.
        if (window.SelectionActive())
            return {};
    }
    if (window.EnsureTextCapacity(count) == 0)
        return {};
    count = std::uint32_t(std::find(units, units + count, kNul) - units);
    if (count == 0)
        return {};
    CTesmoDoc& doc = window.Document();
    InsertionPoint point = CaretInsertionPoint(window);
    std::u16string text;
    try {
        text = std::move(point.pad);
        const std::uint32_t padUnits = Length(text);
        if (FullEnterModeSx != 0)
            text += WithFullLineEnds(units, count);
        else
            text.append(units, count);
        const std::uint32_t before = doc.TextLength();
        window.InsertText(point.offset, text.data(), Length(text), true, true);
        if (doc.TextLength() == before)
            return {};
        doc.RecordEdit(doc.UndoStore(), UndoKindInserted, point.offset, Length(text), true);
        return {point.offset + padUnits, point.offset + Length(text)};
    } catch (const std::bad_alloc&) {
        MessageBoxByStringId(OutOfMemoryStringId, platform::MB_OK);
        return {};
    }
}

}  // namespace

void CTesmoEV::InsertTextAtCaret(const char16_t* units, std::uint32_t count)
{
    m_selectionMode = 0;
    if (count == 0 || IsEditRefused())
        return;
    const InsertedRange inserted = InsertAtCaretWithUndo(*this, units, count);
    if (inserted.to > inserted.from && std::find(units, units + count, UnitCr) == units + count)
        AutoReformatAfterInsert(inserted.from);
}

void CTesmoEV::Paste(bool keepSelected)
{
    // Pasting while the frame's find box has the focus goes to the find box, which Qt routes itself.
    // The macro recorder takes the command here once it exists.
    m_selectionMode = 0;
    if (IsEditRefused())
        return;
    QString text;
    try {
        text = QGuiApplication::clipboard()->text();
    } catch (const std::bad_alloc&) {
        MessageBoxByStringId(OutOfMemoryStringId, platform::MB_OK);
        return;
    }
    if (text.isEmpty())
        return;
    const InsertedRange pasted
        = InsertAtCaretWithUndo(*this, reinterpret_cast<const char16_t*>(text.utf16()), std::uint32_t(text.size()));
    if (!keepSelected && pasted.to > pasted.from && !text.contains(QChar(UnitCr)))
        AutoReformatAfterInsert(pasted.from);
    if (keepSelected && pasted.to > pasted.from) {
        // The selection ends on the last unit pasted: the CR of a final CR LF.
        std::uint32_t last = pasted.to - 1;
        char16_t tail[2] = {};
        if (last > pasted.from) {
            Document().Text().ReadChars(tail, last - 1, 2);
            if (tail[0] == u'\r' && tail[1] == u'\n')
                --last;
        }
        SelectInsertedRange(pasted.from, last, true, false);
    }
}

// ---- Replacing the whole text

void CTesmoEV::ReplaceAllText(const char16_t* units, std::uint32_t count, bool skipLock, bool record, bool moveCaret,
                              std::uint32_t bodyStart)
{
    // The macro recorder takes the replacement here (with record) once it exists.
    static_cast<void>(record);
    if (!skipLock && IsEditRefused())
        return;
    CTesmoDoc& doc = Document();
    count = std::uint32_t(std::find(units, units + count, kNul) - units);
    // The new text and its room come first: when either cannot be had, the old text, its undo
    // records and the caret stay as they are instead of leaving an empty window.
    std::u16string text;
    try {
        text = FullEnterModeSx != 0 ? WithFullLineEnds(units, count) : std::u16string(units, count);
    } catch (const std::bad_alloc&) {
        MessageBoxByStringId(OutOfMemoryStringId, platform::MB_OK);
        return;
    }
    if (!text.empty() && !EnsureTextRoom(doc.Text(), Length(text), &doc))
        return;
    ClearUndoStores(doc.UndoStore(), doc.RedoStore());
    const std::uint32_t rowsBefore = doc.RowCount();
    m_bodyStart = 0;
    m_headerLineCount = 0;
    CancelSelection(false);
    DeleteText(0, doc.TextLength(), true, true, false);
    if (moveCaret || !text.empty()) {
        SetCaret(0, 0, false, false);
        m_goal = m_caret;
    }
    if (text.empty())
        return;
    InsertText(0, text.data(), Length(text), true, false);
    m_bodyStart = bodyStart;
    m_headerLineCount = int(bodyStart);
    // The insertion asked for its rows to be painted (after this, with the body start set); the
    // rows the old text held below the new one are painted here.
    RepaintRemovedRows(rowsBefore);
}
