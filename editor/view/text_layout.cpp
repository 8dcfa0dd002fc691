#include "editor/view/text_layout.h"

#include "editor/text/buffer_edits.h"
#include "foundation/char_classes.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "resources/string_ids.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Width and break opportunity of every code unit, taken once from the character classes: the
// walks read them for every unit of the text.
class UnitClasses {
public:
    UnitClasses()
    {
        for (std::uint32_t u = 0; u < 0x10000; ++u) {
            const auto unit = char16_t(u);
            m_bits[u] = std::uint8_t((GetCharColumnWidth(unit) == 2 ? kWide : 0)
                                     | (IsHalfWidthGraphicChar(unit) ? 0 : kBreak));
        }
    }
    int Width(char16_t unit) const { return (m_bits[unit] & kWide) ? 2 : 1; }
    bool IsBreak(char16_t unit) const { return (m_bits[unit] & kBreak) != 0; }

private:
    static constexpr std::uint8_t kWide = 1;
    static constexpr std::uint8_t kBreak = 2;
    std::array<std::uint8_t, 0x10000> m_bits{};
};

const UnitClasses& Classes()
{
    static const UnitClasses classes;
    return classes;
}

// The process-wide work tables a re-layout builds its rows in, allocated once.
struct WorkTables {
    std::unique_ptr<std::uint32_t[]> starts{new std::uint32_t[RowTableMaximum]};
    std::unique_ptr<std::uint16_t[]> flags{new std::uint16_t[RowTableMaximum]};
};

WorkTables& Work()
{
    static WorkTables tables;
    return tables;
}

// Marks are kept as unsigned words; the first line's mark is -2 in them.
std::int64_t MarkValue(std::uint32_t stored)
{
    return std::int32_t(stored);
}
std::uint32_t StoredMark(std::int64_t value)
{
    return std::uint32_t(std::int32_t(value));
}

// Units a row may read behind its wrap column.
constexpr std::uint32_t kRowReadReach = 8;

}  // namespace

EditorTextLayout::EditorTextLayout(CTesmoDoc& doc) : m_doc(doc)
{
    Classes();
    Work();
    TakeLayoutSettings();
}

EditorTextLayout::~EditorTextLayout() = default;

void EditorTextLayout::TakeLayoutSettings()
{
    const EditorLayoutSettings& layout = m_doc.Layout();
    m_wrapColumn = layout.wrapColumn;
    // A tab width of 0 would never reach a tab stop.
    m_tabWidth = std::max<std::uint32_t>(layout.tabWidth, 1);
    m_options = layout.options;
    m_hanging.reset();
    m_noRowEnd.reset();
    for (const QChar c : ColumnOutString)
        m_hanging.set(c.unicode());
    for (const QChar c : NoLineEndStr)
        m_noRowEnd.set(c.unicode());
}

int EditorTextLayout::MaxColumn() const
{
    return int(m_wrapColumn) + (WordWrap() || LineBreakRules() ? 2 : 0);
}

int EditorTextLayout::GetHangingCharWidth(std::uint32_t offset) const
{
    if (offset >= m_doc.TextLength())
        return 0;
    const char16_t unit = UnitAt(offset);
    const int width = LineBreakRules() && m_noRowEnd.test(unit) ? Classes().Width(unit) : 0;
    return unit == UnitCr && width != 0 ? 2 : width;
}

char16_t EditorTextLayout::UnitAt(std::uint32_t offset) const
{
    return m_doc.Text().CharAt(offset);
}

std::uint32_t EditorTextLayout::CharUnits(std::uint32_t offset) const
{
    const std::uint32_t len = m_doc.TextLength();
    if (offset + 1 >= len)
        return 1;
    const char16_t unit = UnitAt(offset);
    if (unit == UnitCr || (QChar::isHighSurrogate(unit) && QChar::isLowSurrogate(UnitAt(offset + 1))))
        return 2;
    return 1;
}

std::int32_t EditorTextLayout::NextRowStart(std::uint32_t rowStart) const
{
    const std::uint32_t len = m_doc.TextLength();
    if (len == 0 || rowStart >= len)
        return -1;
    // A row reads no further than a few units past its wrap column (a CR LF or a surrogate pair
    // at the edge), so only those units need to lie in one piece, whatever the text's length.
    const auto reach
        = std::uint32_t(std::min<std::uint64_t>(len - rowStart, std::uint64_t(m_wrapColumn) + kRowReadReach));
    const char16_t* text = m_doc.Text().PointerAt(rowStart, reach) - rowStart;
    // Rows keep no hanging characters behind the first: the row tables allow two columns past
    // the wrap column, no more.
    return BreakLine(text, len, rowStart, std::int64_t(m_wrapColumn), LineBreakRules(), WordWrap(),
                     std::int64_t(m_tabWidth), 0);
}

std::int32_t EditorTextLayout::FindLineBreak(const char16_t* text, std::uint32_t n, std::uint32_t start, int width,
                                             bool kinsoku, bool wordWrap, int tabWidth) const
{
    const int extraHanging = std::clamp(ColumnOutCount, 0, 3) - 1;
    return BreakLine(text, n, start, width, kinsoku, wordWrap, std::max(tabWidth, 1), std::max(extraHanging, 0));
}

std::int32_t EditorTextLayout::BreakLine(const char16_t* text, std::uint32_t len, std::uint32_t rowStart,
                                         std::int64_t wrap, bool lineRules, bool wordWrap, std::int64_t tab,
                                         int extraHanging) const
{
    if (len == 0 || rowStart >= len)
        return -1;
    const UnitClasses& classes = Classes();
    const auto mayHang
        = [&](char16_t unit) { return (wordWrap && unit == UnitBlank) || (lineRules && m_hanging[unit]); };

    std::int64_t col = 0;
    std::uint32_t p = rowStart;
    std::uint32_t prev = rowStart;
    std::int64_t brk = -1;
    // Set when the walk passed the width: only then may further hanging characters stay.
    bool pastWidth = false;
    while (col <= wrap + 2) {
        if (p >= len)
            break;
        if (classes.IsBreak(text[prev]))
            brk = prev;
        const char16_t unit = text[p];
        if (unit == UnitCr) {
            prev = p;
            p = std::min(p + 2, len);
            break;
        }
        if (col >= wrap + 1) {
            pastWidth = true;
            break;
        }
        const bool hangs = mayHang(unit);
        if (col == wrap && !hangs)
            break;
        // A character that may not end a line never fills the last column(s) before the width.
        const int noEnd = lineRules && m_noRowEnd[unit] ? classes.Width(unit) : 0;
        if ((noEnd == 2 && col == wrap - 2) || (noEnd == 1 && col == wrap - 1))
            break;
        if (unit == UnitTab) {
            col += tab - col % tab;
            prev = p;
            ++p;
            continue;
        }
        if (classes.Width(unit) == 2) {
            if (col + 1 >= wrap && !hangs)
                break;
            prev = p;
            // A surrogate pair is one double-width character.
            p += p + 1 < len && QChar::isHighSurrogate(unit) && QChar::isLowSurrogate(text[p + 1]) ? 2 : 1;
            col += 2;
            continue;
        }
        prev = p;
        ++p;
        col += 1;
    }
    for (; pastWidth && extraHanging > 0 && p < len && mayHang(text[p]); --extraHanging)
        prev = p++;
    // With a very narrow width the first character may not fit at all; it takes the line alone,
    // so that every line advances.
    if (p == rowStart) {
        const char16_t unit = text[p];
        p += p + 1 < len && (unit == UnitCr || (QChar::isHighSurrogate(unit) && QChar::isLowSurrogate(text[p + 1])))
                 ? 2
                 : 1;
    }
    if (p >= len)
        return -1;
    if (!wordWrap || classes.IsBreak(text[p]) || classes.IsBreak(text[prev]) || brk < 0)
        return std::int32_t(p);
    // The line would end inside a word: the word goes to the next line, behind the last break.
    const auto b = std::uint32_t(brk);
    const bool pair = b + 1 < len && QChar::isHighSurrogate(text[b]) && QChar::isLowSurrogate(text[b + 1]);
    return std::int32_t(b + (pair ? 2 : 1));
}

std::uint32_t EditorTextLayout::RowStartOffset(std::uint32_t row) const
{
    const std::uint32_t count = m_doc.RowCount();
    if (row < count)
        return m_doc.RowStarts()[row];
    const std::int32_t last = m_doc.LastCharPosition();
    if (count == 0 || (last >= 0 && UnitAt(std::uint32_t(last)) == UnitCr))
        return m_doc.TextLength();
    return m_doc.RowStarts()[count - 1];
}

std::uint32_t EditorTextLayout::RowOfOffset(std::uint32_t offset) const
{
    const std::uint32_t count = m_doc.RowCount();
    if (count == 0 || offset == 0)
        return 0;
    const std::int32_t last = m_doc.LastCharPosition();
    if (offset >= m_doc.TextLength() && last >= 0 && UnitAt(std::uint32_t(last)) == UnitCr)
        return count;
    // The row starts rise strictly: the last row whose start is at or before offset.
    const std::uint32_t* starts = m_doc.RowStarts();
    const std::uint32_t* behind = std::upper_bound(starts, starts + count, offset);
    return behind == starts ? 0 : std::uint32_t(behind - starts - 1);
}

std::uint32_t EditorTextLayout::RowStartOf(std::uint32_t offset) const
{
    return RowStartOffset(RowOfOffset(offset));
}

std::uint32_t EditorTextLayout::RowLastCharOfRow(std::uint32_t row) const
{
    const std::uint32_t count = m_doc.RowCount();
    const std::uint32_t len = m_doc.TextLength();
    if (row >= count) {
        const std::int32_t last = m_doc.LastCharPosition();
        if (count == 0 || last < 0 || UnitAt(std::uint32_t(last)) == UnitCr)
            return len;
        return std::uint32_t(last);
    }
    if (row + 1 == count)
        return std::uint32_t(std::max(m_doc.LastCharPosition(), 0));
    std::uint32_t next = m_doc.RowStarts()[row + 1];
    StepBack(next);
    return next;
}

std::uint32_t EditorTextLayout::RowLastCharOf(std::uint32_t offset) const
{
    return RowLastCharOfRow(RowOfOffset(offset));
}

int EditorTextLayout::ColumnInRow(std::uint32_t rowStart, std::uint32_t offset) const
{
    int col = 0;
    const auto tab = int(m_tabWidth);
    const UnitClasses& classes = Classes();
    for (std::uint32_t q = rowStart; q < offset;) {
        const char16_t unit = UnitAt(q);
        col += unit == UnitTab ? tab - col % tab : classes.Width(unit);
        q += CharUnits(q);
    }
    return col;
}

std::uint32_t EditorTextLayout::OffsetFromColumnRow(int column, int row, int* beyond, bool freeCursor) const
{
    int gap = 0;
    const auto result = [&](std::uint32_t offset) {
        if (beyond)
            *beyond = gap;
        return offset;
    };
    const std::uint32_t len = m_doc.TextLength();
    if (len == 0)
        return result(0);
    column = std::min(column, MaxColumn());
    const auto r = std::uint32_t(std::clamp<std::int64_t>(row, 0, m_doc.RowCount()));
    const std::uint32_t s = RowStartOffset(r);
    if (s >= len)
        return result(s);
    const std::uint32_t e = RowLastCharOfRow(r);
    const auto tab = int(m_tabWidth);
    const UnitClasses& classes = Classes();
    int col = 0;
    std::uint32_t q = s;
    while (q < e && col < column) {
        const char16_t unit = UnitAt(q);
        col += unit == UnitTab ? tab - col % tab : classes.Width(unit);
        q += CharUnits(q);
    }
    if (q >= e) {
        q = e;
        const char16_t last = UnitAt(e);
        const int width = last == UnitTab ? tab - col % tab : classes.Width(last);
        if (col + width <= column)
            gap = freeCursor ? column - col : (last == UnitCr ? 0 : width);
    }
    return result(q);
}

std::int32_t EditorTextLayout::ColumnRowOfOffset(std::uint32_t offset, TextCell& cell, int extraColumns) const
{
    offset = std::min(offset, m_doc.TextLength());
    const std::uint32_t row = RowOfOffset(offset);
    const std::uint32_t start = RowStartOffset(row);
    const int column = (start <= offset ? ColumnInRow(start, offset) : 0) + extraColumns;
    cell.row = int(row);
    cell.column = std::clamp(column, 0, MaxColumn());
    return row + 1 < m_doc.RowCount() ? std::int32_t(m_doc.RowStarts()[row + 1]) : -1;
}

void EditorTextLayout::StepForward(std::uint32_t& offset) const
{
    if (offset < m_doc.TextLength())
        offset += CharUnits(offset);
}

void EditorTextLayout::StepBack(std::uint32_t& offset) const
{
    if (offset == 0)
        return;
    offset = std::min(offset, m_doc.TextLength());
    std::uint32_t q = offset - 1;
    if (q > 0) {
        const char16_t unit = UnitAt(q);
        const char16_t before = UnitAt(q - 1);
        if ((unit == UnitLf && before == UnitCr) || (QChar::isLowSurrogate(unit) && QChar::isHighSurrogate(before)))
            --q;
    }
    offset = q;
}

int EditorTextLayout::CharWidthAt(std::uint32_t offset) const
{
    if (offset >= m_doc.TextLength())
        return 0;
    const char16_t unit = UnitAt(offset);
    if (unit == UnitTab) {
        const auto tab = int(m_tabWidth);
        return tab - ColumnInRow(RowStartOf(offset), offset) % tab;
    }
    return Classes().Width(unit);
}

std::uint32_t EditorTextLayout::Relayout(std::uint32_t editOffset, std::int64_t d, std::uint32_t startOffset,
                                         std::uint32_t startRow)
{
    return RelayoutChanged(d > 0 ? editOffset + std::uint32_t(d) : editOffset, d, startOffset, startRow);
}

std::uint32_t EditorTextLayout::RelayoutChanged(std::uint32_t unchangedFrom, std::int64_t d, std::uint32_t startOffset,
                                                std::uint32_t startRow)
{
    if (SettingsChangingFlag) {
        // A settings reload lays every view out again: that is no change of the text.
        SettingsChangingFlag = 0;
    } else {
        m_doc.SetModifiedFlag();
        OnTextChanged();
    }

    const std::uint32_t len = m_doc.TextLength();
    const std::uint32_t oldCount = m_doc.RowCount();
    if (len == 0) {
        m_doc.SetRowCount(0);
        if (oldCount != 0)
            OnRowCountChanged();
        return len;
    }
    // Everything from the first row laid out again is gone: the rows before it stay.
    if (d < 0 && startOffset >= len) {
        m_doc.SetRowCount(startRow);
        if (oldCount != m_doc.RowCount())
            OnRowCountChanged();
        return len;
    }

    // Behind the end of the edited paragraph the old rows hold again, shifted by d.
    const std::uint32_t* oldStarts = m_doc.RowStarts();
    std::int64_t resync = -1;
    std::int64_t oldResyncRow = -1;
    if (oldCount < RowTableMaximum) {
        std::uint32_t e = len;
        for (std::uint32_t q = unchangedFrom; q + 1 < len; ++q) {
            if (UnitAt(q) == UnitCr && UnitAt(q + 1) == UnitLf) {
                e = q + 2;
                break;
            }
        }
        if (e != len) {
            const std::int64_t oldStart = std::int64_t(e) - d;
            const std::uint32_t* found = std::lower_bound(oldStarts, oldStarts + oldCount, oldStart,
                                                          [](std::uint32_t a, std::int64_t b) { return a < b; });
            if (found != oldStarts + oldCount && *found == oldStart) {
                resync = e;
                oldResyncRow = found - oldStarts;
            }
        }
    }

    WorkTables& work = Work();
    std::uint32_t row = std::min(startRow, oldCount);
    const std::uint32_t firstRow = row;
    std::uint32_t start = std::min(startOffset, len);
    bool endedAtResync = false;
    bool full = false;
    for (;;) {
        if (row >= RowTableMaximum) {
            full = true;
            break;
        }
        work.starts[row] = start;
        work.flags[row] = start >= 2 && UnitAt(start - 2) == UnitCr ? 1 : 0;
        ++row;
        const std::int32_t next = NextRowStart(start);
        if (next < 0)
            break;
        if (std::int64_t(next) == resync) {
            endedAtResync = true;
            break;
        }
        start = std::uint32_t(next);
    }

    // The old rows behind the resync stay in the document's table: they move there (when the
    // number of rows before them changed) and shift by d, so a key costs the rows of its
    // paragraph and one pass over those behind it, not a copy of them out and back.
    std::uint32_t changedUpTo = len;
    std::uint32_t tailFrom = 0;
    std::uint32_t tailCount = 0;
    if (endedAtResync) {
        tailFrom = std::uint32_t(oldResyncRow);
        if (row == tailFrom)
            changedUpTo = std::uint32_t(resync);
        tailCount = std::min(oldCount - tailFrom, RowTableMaximum - row);
        full = tailCount < oldCount - tailFrom;
    }
    if (full)
        MessageBoxByStringId(TooManyRowsStringId, platform::MB_OK);

    const std::uint32_t total = row + tailCount;
    const int grown = m_doc.EnsureRowCapacity(total);
    if (grown == RowsGrown || grown == RowsNoMemory)
        m_doc.UpdateAllViews(UpdateHintRebind);
    if (grown == RowsNoMemory || grown == RowsTooMany) {
        MessageBoxByStringId(grown == RowsNoMemory ? OutOfMemoryStringId : TooManyRowsStringId, platform::MB_OK);
        return len;
    }
    std::uint32_t* starts = m_doc.RowStarts();
    std::uint16_t* flags = m_doc.RowFlags();
    if (tailCount > 0) {
        if (row != tailFrom) {
            std::memmove(starts + row, starts + tailFrom, tailCount * sizeof(std::uint32_t));
            std::memmove(flags + row, flags + tailFrom, tailCount * sizeof(std::uint16_t));
        }
        if (d != 0) {
            for (std::uint32_t i = row; i < total; ++i)
                starts[i] = std::uint32_t(std::int64_t(starts[i]) + d);
        }
    }
    m_doc.SetRowCount(total);
    std::copy(work.starts.get() + firstRow, work.starts.get() + row, starts + firstRow);
    std::copy(work.flags.get() + firstRow, work.flags.get() + row, flags + firstRow);
    if (total != oldCount)
        OnRowCountChanged();
    return changedUpTo;
}

std::uint32_t EditorTextLayout::RelayoutAll()
{
    // The whole text counts as inserted, so no old row is taken over: they may have been laid out
    // with other settings.
    return Relayout(0, std::int64_t(m_doc.TextLength()), 0, 0);
}

// With word wrap, an edit may let a word move up onto the row before: the anchor is where the
// re-layout must begin for that. At the end of the text with a nearly full row, p when the last
// character can end a row, else the row's start; otherwise the last break opportunity before p on
// its row; without one, the previous row's start when that row may take more (it does not end a
// paragraph and either holds a break or is not exactly the wrap column long); else p.
std::uint32_t EditorTextLayout::FindWordAnchor(std::uint32_t offset) const
{
    const std::uint32_t len = m_doc.TextLength();
    const std::uint32_t row = RowOfOffset(offset);
    const std::uint32_t s = RowStartOffset(row);
    const UnitClasses& classes = Classes();
    if (offset >= len && s <= offset && ColumnInRow(s, offset) >= int(m_wrapColumn) - 1) {
        const std::int32_t last = m_doc.LastCharPosition();
        return last >= 0 && classes.IsBreak(UnitAt(std::uint32_t(last))) ? offset : s;
    }
    for (std::uint32_t q = offset; q > s;) {
        StepBack(q);
        if (classes.IsBreak(UnitAt(q)))
            return q;
    }
    if (row == 0 || row > m_doc.RowCount())
        return offset;
    const std::uint32_t previous = m_doc.RowStarts()[row - 1];
    const std::uint32_t previousEnd = RowStartOffset(row);
    if (previousEnd >= 2 && UnitAt(previousEnd - 2) == UnitCr)
        return offset;
    bool holdsBreak = false;
    for (std::uint32_t q = previous; q < previousEnd && !holdsBreak; ++q)
        holdsBreak = classes.IsBreak(UnitAt(q));
    if (holdsBreak || previousEnd - previous != m_wrapColumn)
        return previous;
    return offset;
}

std::uint32_t EditorTextLayout::RelayoutStartRow(std::uint32_t offset, std::uint32_t count, bool deletion) const
{
    const std::uint32_t len = m_doc.TextLength();
    offset = std::min(offset, len);
    // The wrap rule reads at most the wrap column and four more units from a row's start, so a
    // row that starts further before the edit breaks as it did. Word wrap can make the rows just
    // before the edit depend on it in chains the rules below miss (a blank left alone on its row
    // by a long word that the edit shortened): the re-layout never starts behind the first row
    // that could have read the edited text.
    const std::uint32_t reach = m_wrapColumn + 4;
    const std::uint32_t unaffected = RowOfOffset(offset > reach ? offset - reach : 0);
    const std::uint32_t row = RowOfOffset(offset);
    const std::uint32_t s = RowStartOffset(row);
    // A continuation row's first characters may now fit on the row before (a hanging one, or a
    // word that got shorter); deleting the rest of the text leaves that row as it was.
    if (row > 0 && offset == s && offset >= 2 && UnitAt(offset - 2) != UnitCr
        && (!deletion || std::uint64_t(offset) + count < len))
        return std::min(row - 1, unaffected);
    if (WordWrap()) {
        const std::uint32_t anchor = FindWordAnchor(offset);
        if (anchor != offset)
            return std::min(RowOfOffset(anchor), unaffected);
    }
    return std::min(row, unaffected);
}

void EditorTextLayout::MoveMarksAfterInsert(std::uint32_t offset, const char16_t* units, std::uint32_t n)
{
    if (n == 0)
        return;
    const std::int64_t p = offset;
    const bool oneLineBreak = n == 2 && units[0] == UnitCr && units[1] == UnitLf;
    const auto moved = [&](std::int64_t mark) {
        if (mark >= p)
            return mark + n;
        if (oneLineBreak && mark == p - 2)
            return p;
        return mark;
    };
    for (std::uint32_t i = 0; i < m_doc.markedLineCount && i < MarkedLineCapacity; ++i)
        m_doc.markedLines[i] = StoredMark(moved(MarkValue(m_doc.markedLines[i])));
    if (m_doc.TagJumpPosition() != kNoTagJump)
        m_doc.SetTagJumpPosition(std::int32_t(moved(m_doc.TagJumpPosition())));

    // A marked string the insertion splits is no longer the string that was marked.
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < m_doc.markedStringCount && i < MarkedStringCapacity; ++i) {
        MarkedString mark = m_doc.markedStrings[i];
        if (mark.position < offset && mark.position + mark.length > offset)
            continue;
        if (mark.position >= offset)
            mark.position += n;
        m_doc.markedStrings[kept++] = mark;
    }
    m_doc.markedStringCount = kept;
}

void EditorTextLayout::DropMarksBeforeDelete(std::uint32_t offset, std::uint32_t count)
{
    const std::uint32_t len = m_doc.TextLength();
    offset = std::min(offset, len);
    count = std::min(count, len - offset);
    // Deleting from a line's start through a line break deletes that line with its mark; the
    // line that now begins there keeps the mark of the line break before it, if it had one.
    const bool lineStart = offset == 0 || (offset >= 2 && UnitAt(offset - 2) == UnitCr);
    bool holdsLineBreak = false;
    for (std::uint32_t q = offset; q + 1 < offset + count && !holdsLineBreak; ++q)
        holdsLineBreak = UnitAt(q) == UnitCr;
    if (!lineStart || !holdsLineBreak)
        return;
    const std::int64_t lineMark = offset == 0 ? kFirstLineMark : std::int64_t(offset) - 2;
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < m_doc.markedLineCount && i < MarkedLineCapacity; ++i) {
        if (MarkValue(m_doc.markedLines[i]) != lineMark)
            m_doc.markedLines[kept++] = m_doc.markedLines[i];
    }
    m_doc.markedLineCount = kept;
    if (m_doc.TagJumpPosition() == lineMark)
        m_doc.SetTagJumpPosition(kNoTagJump);
}

void EditorTextLayout::MoveMarksAfterDelete(std::uint32_t offset, std::uint32_t count)
{
    if (count == 0)
        return;
    const std::int64_t p = offset;
    const std::int64_t end = p + count;
    // When the range runs from a line's start through a line break, the line behind it now
    // begins at p, and the mark on that line break follows it.
    const bool lineStart = p == 0 || (p >= 2 && UnitAt(std::uint32_t(p - 2)) == UnitCr);
    const auto moved = [&](std::int64_t mark, bool& keep) {
        keep = true;
        if (mark >= end)
            return mark - count;
        if (mark < p)
            return mark;
        if (mark == end - 2 && lineStart)
            return p == 0 ? kFirstLineMark : p - 2;
        keep = false;
        return mark;
    };
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < m_doc.markedLineCount && i < MarkedLineCapacity; ++i) {
        bool keep = true;
        const std::int64_t mark = moved(MarkValue(m_doc.markedLines[i]), keep);
        if (keep)
            m_doc.markedLines[kept++] = StoredMark(mark);
    }
    m_doc.markedLineCount = kept;
    if (m_doc.TagJumpPosition() != kNoTagJump) {
        bool keep = true;
        const std::int64_t mark = moved(m_doc.TagJumpPosition(), keep);
        m_doc.SetTagJumpPosition(keep ? std::int32_t(mark) : kNoTagJump);
    }

    kept = 0;
    for (std::uint32_t i = 0; i < m_doc.markedStringCount && i < MarkedStringCapacity; ++i) {
        MarkedString mark = m_doc.markedStrings[i];
        const std::int64_t markEnd = std::int64_t(mark.position) + mark.length;
        if (markEnd > p && mark.position < end)
            continue;
        if (mark.position >= end)
            mark.position -= count;
        m_doc.markedStrings[kept++] = mark;
    }
    m_doc.markedStringCount = kept;
}

LaidOutEdit EditorTextLayout::InsertLaidOut(std::uint32_t offset, const char16_t* units, std::uint32_t n)
{
    LaidOutEdit result;
    if (n == 0)
        return result;
    offset = std::min(offset, m_doc.TextLength());
    const std::uint32_t startRow = RelayoutStartRow(offset, n, false);
    const std::uint32_t startOffset = RowStartOffset(startRow);
    std::uint32_t length = m_doc.TextLength();
    if (!InsertIntoBuffer(m_doc.Text(), length, offset, units, n, &m_doc))
        return result;
    m_doc.SetTextLength(length);
    result.applied = true;
    result.firstRow = startRow;
    result.changedUpTo = Relayout(offset, n, startOffset, startRow);
    MoveMarksAfterInsert(offset, units, n);
    return result;
}

LaidOutEdit EditorTextLayout::DeleteLaidOut(std::uint32_t offset, std::uint32_t count)
{
    LaidOutEdit result;
    const std::uint32_t len = m_doc.TextLength();
    offset = std::min(offset, len);
    count = std::min(count, len - offset);
    if (count == 0)
        return result;
    DropMarksBeforeDelete(offset, count);
    const std::uint32_t startRow = RelayoutStartRow(offset, count, true);
    const std::uint32_t startOffset = RowStartOffset(startRow);
    std::uint32_t length = len;
    DeleteFromBuffer(m_doc.Text(), length, offset, count);
    m_doc.SetTextLength(length);
    result.applied = true;
    result.firstRow = startRow;
    result.changedUpTo = Relayout(offset, -std::int64_t(count), std::min(startOffset, length), startRow);
    MoveMarksAfterDelete(offset, count);
    return result;
}

bool EditorTextLayout::ReplaceInRun(EditRun& run, std::uint32_t offset, std::uint32_t count, const char16_t* units,
                                    std::uint32_t n)
{
    const std::uint32_t len = m_doc.TextLength();
    offset = std::min(offset, len);
    count = std::min(count, len - offset);
    // Room first: a text that cannot grow keeps the units it would have lost.
    if (n > count && !EnsureTextRoom(m_doc.Text(), std::uint64_t(len) - count + n, &m_doc))
        return false;
    if (!run.any) {
        // The rows still are those of the text before the run: the first edit decides where the
        // laying out begins, the later ones lie behind it.
        run.any = true;
        run.firstRow = std::min(RelayoutStartRow(offset, count, true), RelayoutStartRow(offset, n, false));
        run.firstRowStart = RowStartOffset(run.firstRow);
    }
    if (count > 0)
        DropMarksBeforeDelete(offset, count);
    std::uint32_t length = len;
    ReplaceInBuffer(m_doc.Text(), length, offset, count, units, n, &m_doc);
    m_doc.SetTextLength(length);
    // Both read only the text before offset, which the replacement keeps.
    MoveMarksAfterDelete(offset, count);
    MoveMarksAfterInsert(offset, units, n);
    run.d += std::int64_t(n) - std::int64_t(count);
    run.unchangedFrom = offset + n;
    return true;
}

LaidOutEdit EditorTextLayout::LayOutRun(EditRun& run)
{
    LaidOutEdit result;
    if (!run.any)
        return result;
    result.applied = true;
    result.firstRow = run.firstRow;
    result.changedUpTo = RelayoutChanged(std::min(run.unchangedFrom, m_doc.TextLength()), run.d,
                                         std::min(run.firstRowStart, m_doc.TextLength()), run.firstRow);
    run = EditRun{};
    return result;
}

LaidOutEdit EditorTextLayout::ReplaceLaidOut(std::uint32_t offset, std::uint32_t count, const char16_t* units,
                                             std::uint32_t n)
{
    EditRun run;
    if (!ReplaceInRun(run, offset, count, units, n))
        return {};
    return LayOutRun(run);
}
