// Paragraph reformatting (整形): the explicit command, the automatic reformat that keeps the
// paragraph being edited filled, and the paragraph and indent rules both share. A reformat is one
// replacement of the paragraph's text, recorded as an undo pair, so that one Undo takes it back
// with the edit that triggered it.

#include "editor/view/tesmo_ev_window.h"

#include "editor/document/tesmo_doc.h"
#include "editor/text/undo_records.h"
#include "foundation/char_classes.h"
#include "foundation/keyword_search.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/program_data_file.h"
#include "foundation/text_conversions.h"
#include "foundation/wait_cursor.h"
#include "platform/beep.h"
#include "resources/string_ids.h"
#include "shell/frame_bars.h"
#include "views/message/update_hints.h"

#include <algorithm>
#include <vector>

namespace {

// A range longer than this is not reformatted; the paragraph search looks no further.
constexpr std::uint32_t kReformatRangeLimit = 8182;
// Ten units above kReformatRangeLimit, so a range that ReformatParagraphAt lets through stays
// below this limit too.
constexpr std::uint32_t kFormatRangeLimit = 8192;
// Counted from the offset where the search starts, not from the start of its row.
constexpr std::uint32_t kParagraphSearchWindow = 8192;
// Beyond these the indenting reformat leaves the paragraph as it is.
constexpr qsizetype kIndentLineLimit = 200;
// Compared with an estimate of the indented text's size, worked out before a line is built.
constexpr qsizetype kIndentBufferLimit = 0x100000;
// Code units of a line's start compared with the indent prefixes.
constexpr std::uint32_t kIndentPrefixReach = 30;
// The reformat width keeps this many columns inside the window's wrap column.
constexpr int kWrapMargin = 4;
// Stands in when the column setting lies outside 10 to 200.
constexpr int kWidthDefault = 64;

// A setting changed for the length of a scope and restored on every way out.
class TemporarySetting {
public:
    // The initializers run before the body, so m_saved holds the old value by the time the setting
    // is overwritten.
    TemporarySetting(int& setting, int value) : m_setting(setting), m_saved(setting) { setting = value; }
    ~TemporarySetting() { m_setting = m_saved; }
    TemporarySetting(const TemporarySetting&) = delete;
    TemporarySetting& operator=(const TemporarySetting&) = delete;

private:
    // A reference, so the setting must outlive the scope object.
    int& m_setting;
    int m_saved;
};

bool IsLineBlank(char16_t unit)
{
    return unit == UnitBlank || unit == UnitTab || unit == UnitFullWidthBlank;
}

bool IsReformatWordUnit(char16_t unit)
{
    // The blank is ruled out by name, so a word ends at it whatever the character class says of
    // it.
    return unit != UnitBlank && IsHalfWidthGraphicChar(unit);
}

// The units behind [start, end]: the LF of a closing CR LF belongs to the range.
std::uint32_t ParagraphRangeUnits(const CTesmoDoc& doc, std::uint32_t start, std::uint32_t end)
{
    const std::uint32_t len = doc.TextLength();
    // The end is inclusive. For "ab", CR, LF with start 0 and end 2 (the CR), behind goes from 3
    // to 4 and the result is 4 units; with end 1 it is 2.
    std::uint32_t behind = end + 1;
    if (behind < len && doc.Text().CharAt(end) == UnitCr && doc.Text().CharAt(behind) == UnitLf)
        ++behind;
    return behind - start;
}

// The range a reformat replaces, as it stands; a range too long to reformat stays as it is.
struct FormatSource {
    QString old;
    bool tooLong = false;
};

bool ReadFormatSource(const CTesmoDoc& doc, std::uint32_t start, std::uint32_t end, FormatSource& source)
{
    const std::uint32_t len = doc.TextLength();
    // False makes the formatters return an empty string, which ReformatParagraphAt takes as
    // nothing to replace.
    if (len == 0 || start > end || end >= len)
        return false;
    // The text is read even when it is too long, because the formatters then hand it back
    // unchanged and the caller sees no difference.
    source.old = doc.GetText(start, ParagraphRangeUnits(doc, start, end));
    source.tooLong = end - start > kFormatRangeLimit;
    return true;
}

// The text with its CRs and LFs taken out; the caret (relative) moves back over those before it.
QString JoinLines(QStringView text, std::int64_t& caret)
{
    QString joined;
    joined.reserve(text.size());
    std::int64_t removedBefore = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit == UnitCr || unit == UnitLf) {
            // Units before the caret count, the one at the caret does not. In "ab", CR, LF, "cd" a
            // caret at 5 (the d) has two removed units before it and ends at 3, still on the d.
            if (i < caret)
                ++removedBefore;
            continue;
        }
        joined.append(QChar(unit));
    }
    caret -= removedBefore;
    return joined;
}

// Blanks between half-width alphanumerics and full-width neighbours, for a Shift_JIS view font.
void PadHalfWidthRuns(const CTesmoDoc& doc, QString& joined, std::int64_t& caret)
{
    if (PadHalfSpace == 0 || !doc.ShiftJisFontFlag())
        return;
    // The position handed over must not be negative, but a negative caret means it lies before the
    // range, so it is left as it was afterwards.
    qsizetype at = qsizetype(std::max<std::int64_t>(caret, 0));
    joined = InsertSpaceBetweenWidths(joined, IncludeSymbol != 0, &at);
    if (caret >= 0)
        caret = at;
}

}  // namespace

// ---- Commands

bool CTesmoEV::UpdateReformatCommand(int id, bool& enabled, bool& checked) const
{
    switch (id) {
    case ReformatCommand:
        // A box selection is not one continuous range of text, so there is nothing to reformat as
        // a paragraph.
        enabled = !(m_selActive && m_selKind == SelectionBox);
        return true;
    case ToggleAutoReformatCommand:
        enabled = true;
        checked = DoAutoWrapping != 0;
        return true;
    case ToggleReformatIndentCommand:
        // The check mark follows DoRealIndent even while the command is disabled.
        enabled = DoAutoWrapping != 0;
        checked = DoRealIndent != 0;
        return true;
    default:
        return false;
    }
}

// True says that the id belongs to this group, even if the command then refused to do anything.
bool CTesmoEV::RunReformatCommand(int id)
{
    switch (id) {
    case ReformatCommand:
        OnReformat();
        return true;
    case ToggleAutoReformatCommand:
        OnToggleAutoReformat();
        return true;
    case ToggleReformatIndentCommand:
        OnToggleReformatIndent();
        return true;
    default:
        return false;
    }
}

void CTesmoEV::OnReformat()
{
    // Recorded ahead of the refusal tests, so the command is recorded even when nothing gets
    // reformatted.
    InputNeighbours().RecordOperation(OperationCommand, ReformatCommand);
    m_selectionMode = 0;
    if (IsEditRefused())
        return;
    if (m_selActive) {
        if (m_selKind == SelectionBox)
            return;
        // The selection may have been made backwards, with m_selStart behind m_selEnd, while
        // ReformatRange needs the lower offset first.
        ReformatRange(std::min(m_selStart, m_selEnd), std::max(m_selStart, m_selEnd));
        return;
    }
    int beyond = 0;
    const std::uint32_t caret = CaretOffset(&beyond, false);
    // With both ends at the caret, the paragraph search alone decides how far the reformat
    // reaches, but for the rest of the caret's line.
    ReformatRange(caret, caret);
}

void CTesmoEV::OnToggleAutoReformat()
{
    InputNeighbours().RecordOperation(OperationCommand, ToggleAutoReformatCommand);
    DoAutoWrapping = DoAutoWrapping != 0 ? 0 : 1;
    // The rulers show the reformat column only while the mode is on, in every open document.
    InstalledCompositionServices().UpdateAllCompositions(UpdateHintRepaint);
    viewport()->update();
}

void CTesmoEV::OnToggleReformatIndent()
{
    InputNeighbours().RecordOperation(OperationCommand, ToggleReformatIndentCommand);
    // Nothing is redrawn: the setting is read when the next reformat chooses between the two
    // formatters.
    DoRealIndent = DoRealIndent != 0 ? 0 : 1;
}

// ---- Line and paragraph rules

bool CTesmoEV::CrReachesWrapColumn(std::uint32_t crOffset, int width) const
{
    const CTesmoDoc& doc = Document();
    const std::uint32_t len = doc.TextLength();
    // Testing len < 2 first keeps len - 2 from wrapping round, and the limit leaves room for the
    // LF behind the CR.
    if (len < 2 || crOffset > len - 2 || doc.Text().CharAt(crOffset) != UnitCr)
        return false;
    // The same limit is used in FindParagraphEnd and FindParagraphStartRow, and the three must
    // agree on what a full line is. Width 64 gives 62 with line break rules on and 63 without, as
    // those rules may end a line a column early.
    const int limit = width - (LineBreakRules() ? 2 : 1);
    TextCell cell;
    ColumnRowOfOffset(crOffset, cell);
    if (cell.column >= limit)
        return true;
    if (!WordWrap() || crOffset + 2 >= len)
        return false;
    // A line short of the limit still counts as full when the next line's first word had no room
    // on it. With limit 62 and the CR at column 58, a word 4 columns wide makes it full and one of
    // 3 does not.
    return GetLeadingWordWidth(crOffset + 2) >= limit - cell.column;
}

int CTesmoEV::GetLeadingWordWidth(std::uint32_t offset) const
{
    // Adds up the leading blanks and the word behind them, as if they began at column 0. Two
    // blanks and "cat" give 5; a blank and a tab with tab width 8 give 1 + 7 = 8. Counting stops
    // once the wrap column is passed, so a larger result only says that the word is too wide.
    const CTesmoDoc& doc = Document();
    const std::uint32_t len = doc.TextLength();
    const int wrap = int(WrapColumn());
    // At least 1, because the tab step divides by it.
    const int tab = int(std::max(1u, TabWidth()));
    int columns = 0;
    std::uint32_t p = offset;
    for (; p < len && columns <= wrap; ++p) {
        const char16_t unit = doc.Text().CharAt(p);
        if (unit == UnitBlank)
            columns += 1;
        else if (unit == UnitTab)
            columns += tab - columns % tab;
        else if (unit == UnitFullWidthBlank)
            columns += 2;
        else
            break;
    }
    for (; p < len && columns <= wrap && IsReformatWordUnit(doc.Text().CharAt(p)); ++p)
        columns += 1;
    return columns;
}

std::int64_t CTesmoEV::FindParagraphEnd(std::uint32_t offset, int width) const
{
    // Walks from line break to line break and returns the offset of the CR at which the paragraph
    // ends, the last unit of the text when no break ends it, or -1 for an empty text or an offset
    // behind it. A break is passed over when its line is full, so that the next line belongs to
    // the same paragraph.
    const CTesmoDoc& doc = Document();
    const std::uint32_t len = doc.TextLength();
    if (len == 0 || offset > len)
        return -1;
    // The caret behind the last unit stands in the last paragraph.
    if (offset >= len - 1)
        return len - 1;
    const CPsbManeger& text = doc.Text();
    const int limit = width - (LineBreakRules() ? 2 : 1);
    const auto window = std::uint32_t(std::min<std::uint64_t>(len, std::uint64_t(offset) + kParagraphSearchWindow));
    for (std::uint32_t p = offset; p + 1 < window; ++p) {
        {
            // The reader is taken afresh for each line: the rules below may move the buffer's gap.
            const TextUnits units(text);
            while (p + 1 < window && (units[p] != UnitCr || units[p + 1] != UnitLf))
                ++p;
        }
        if (p + 1 >= window)
            break;
        TextCell cell;
        ColumnRowOfOffset(p, cell);
        if (cell.column == 0) {
            // An empty line: the paragraph ended on the line before.
            if (p == 0)
                return 0;
            // When the search began on the empty line itself, this result lies before that row,
            // and ReformatParagraphAt refuses it.
            std::uint32_t back = p;
            StepBack(back);
            return back;
        }
        if (NewAutoWrap != 0) {
            // JoinLines puts nothing in place of a break, so joining a line that ends in "one"
            // with a line that starts with "two" would give "onetwo". The paragraph is ended here
            // instead.
            if (WordWrap() && p > 0 && p + 2 < len && IsHalfWidthGraphicChar(text.CharAt(p - 1))
                && IsHalfWidthGraphicChar(text.CharAt(p + 2)))
                return p;
            if (NoAutoWrapOnRef != 0 && p + 2 < len && IsQuotedLine(p + 2, true))
                return p;
            if (NoAutoWrapOnUrl != 0 && p + 2 < len && IsUrlLine(p + 2, true))
                return p;
        }
        if (cell.column < limit) {
            if (!WordWrap() || p + 2 >= len)
                return p;
            // The next word would have fitted, so the break was not made by filling the line. With
            // limit 62 and the CR at column 58, a next word of 3 columns ends the paragraph and
            // one of 4 carries it on.
            if (GetLeadingWordWidth(p + 2) < limit - cell.column)
                return p;
        }
    }
    // Reached at the end of the text or of the search window. If the window ran out first, this
    // end is so far off that the range check in ReformatParagraphAt turns the reformat down.
    return len - 1;
}

std::int64_t CTesmoEV::FindParagraphStartRow(std::uint32_t row, int width) const
{
    // Walks upwards and returns the last row of the paragraph before, so the caller adds 1 for the
    // first row of its own. -1 means the paragraph starts at row 0; row 0 itself is handled by the
    // caller without this search.
    if (row == 0)
        return 0;
    const int limit = width - (LineBreakRules() ? 2 : 1);
    for (std::int64_t r = std::int64_t(row) - 1; r >= 0; --r) {
        const std::uint32_t last = RowLastCharOfRow(std::uint32_t(r));
        TextCell cell;
        ColumnRowOfOffset(last, cell);
        if (cell.column >= limit)
            continue;
        // A row that is not full ends the earlier paragraph if the first word of the row below
        // would have fitted on it, the same rule as in FindParagraphEnd.
        if (!WordWrap() || GetLeadingWordWidth(RowStartOffset(std::uint32_t(r) + 1)) < limit - cell.column)
            return r;
    }
    return -1;
}

int CTesmoEV::MatchIndentPrefix(std::uint32_t offset) const
{
    if (DataFile.numberingPatterns.isEmpty())
        return 0;
    const CTesmoDoc& doc = Document();
    if (offset >= doc.TextLength())
        return 0;
    // Near the end of the text fewer units are left than the reach, so the shorter count is taken.
    const QString head = doc.GetText(offset, std::min(kIndentPrefixReach, doc.TextLength() - offset));
    for (const QString& pattern : DataFile.numberingPatterns) {
        // The first pattern that matches decides, so the order of the list matters.
        if (const int width = MatchNumberingPattern(head, pattern); width != 0)
            return width;
    }
    return 0;
}

int CTesmoEV::GetParagraphIndent(std::uint32_t row, int width, std::uint32_t& firstRow, int& extension) const
{
    extension = 0;
    // FindParagraphStartRow gives -1 when the paragraph starts at the top, which the addition
    // turns into row 0.
    firstRow = row == 0 ? 0 : std::uint32_t(FindParagraphStartRow(row, width) + 1);
    const CTesmoDoc& doc = Document();
    const std::uint32_t len = doc.TextLength();
    std::uint32_t p = RowStartOffset(firstRow);
    const std::uint32_t rowEnd = std::min(RowLastCharOfRow(firstRow) + 1, len);
    while (p < rowEnd && IsLineBlank(doc.Text().CharAt(p)))
        ++p;
    // A line with nothing but blanks gives neither an indent nor an extension.
    if (p >= rowEnd || doc.Text().CharAt(p) == UnitCr)
        return 0;
    const char16_t first = doc.Text().CharAt(p);
    if (LaterLineRight != 0 || LaterLineExtRight != 0) {
        const int firstWidth = IsFullWidthChar(first) || first == UnitCr ? 2 : 1;
        // A listed first character takes precedence over the numbering patterns and extends later
        // lines by its own width, 2 columns for a full-width one and 1 otherwise.
        if (LaterLineRight != 0 && RindentStr.contains(QChar(first)))
            extension = firstWidth;
        else if (LaterLineExtRight != 0)
            extension = MatchIndentPrefix(p);
    }
    TextCell cell;
    ColumnRowOfOffset(p, cell);
    // An indent that leaves fewer than four columns of the width counts as none. With width 64,
    // column 60 is still an indent and column 61 gives 0.
    return cell.column <= width - kWrapMargin ? cell.column : 0;
}

int CTesmoEV::IndentForDeletion(std::uint32_t offset, std::uint32_t length) const
{
    // A result of 0 means no override: FormatRangeWithIndent then uses the indent it measures
    // itself.
    if (DoRealIndent == 0)
        return 0;
    const std::int64_t end = FindParagraphEnd(offset, AutoWrappingColCount);
    // The paragraph ends within the deleted range, so its indent says nothing about the text that
    // moves up.
    if (end <= std::int64_t(offset) + std::int64_t(length))
        return 0;
    std::uint32_t firstRow = 0;
    int extension = 0;
    return GetParagraphIndent(RowOfOffset(offset), AutoWrappingColCount, firstRow, extension);
}

bool CTesmoEV::IsWholeLineRange(std::uint32_t offset, std::uint32_t length) const
{
    const CPsbManeger& text = Document().Text();
    if (length < 2)
        return false;
    // The range must start a line: either the text begins there or a CR LF stands just before, its
    // CR two units back. In "ab", CR, LF, "cd", CR, LF the range at 4 of length 4 passes, with CRs
    // found at 2 and 6.
    if (offset != 0 && (offset < 2 || text.CharAt(offset - 2) != UnitCr))
        return false;
    return text.CharAt(offset + length - 2) == UnitCr;
}

// ---- Formatting

QString CTesmoEV::FormatRange(std::uint32_t start, std::uint32_t end, int width, bool addCrLf, std::int64_t& caret,
                              int indentOverride)
{
    // In both formatters the caret is relative to start and comes back as a position in the new
    // text. An empty result means that nothing is to be replaced.
    if (DoRealIndent != 0)
        return FormatRangeWithIndent(start, end, width, addCrLf, caret, indentOverride);
    const CTesmoDoc& doc = Document();
    FormatSource source;
    if (!ReadFormatSource(doc, start, end, source))
        return {};
    if (source.tooLong)
        return source.old;
    const QString& old = source.old;
    // Taken before JoinLines, which shifts the caret and would spoil the comparison with the old
    // length.
    const bool caretBehind = caret >= std::int64_t(old.size());
    QString joined = JoinLines(old, caret);
    // The range held only line breaks, which shrink to a single one.
    if (joined.isEmpty()) {
        caret += 2;
        return QStringLiteral("\r\n");
    }
    PadHalfWidthRuns(doc, joined, caret);

    const auto* text = reinterpret_cast<const char16_t*>(joined.utf16());
    const auto n = std::uint32_t(joined.size());
    const bool kinsoku = LineBreakRules();
    const bool wordWrap = WordWrap();
    const int tab = int(TabWidth());
    QString out;
    out.reserve(joined.size() + joined.size() / std::max(width, 1) * 2 + 8);
    // Breaks are compared with the caret's place in the joined text, because caret itself grows as
    // they are written.
    const std::int64_t joinedCaret = caret;
    std::uint32_t at = 0;
    while (at < n) {
        const std::int32_t brk = FindLineBreak(text, n, at, width, kinsoku, wordWrap, tab);
        if (brk < 0) {
            out.append(QStringView(joined).mid(at));
            break;
        }
        out.append(QStringView(joined).mid(at, brk - std::int32_t(at)));
        out.append(u"\r\n");
        // A caret right at the break goes to the start of the next line. With breaks at 4 and 8
        // and the caret at 5, only the first one counts and the caret ends at 7.
        if (joinedCaret >= brk)
            caret += 2;
        at = std::uint32_t(brk);
    }
    if (addCrLf && !out.isEmpty() && !out.endsWith(u'\n')) {
        out.append(u"\r\n");
        if (caretBehind)
            caret += 2;
    }
    return out;
}

QString CTesmoEV::FormatRangeWithIndent(std::uint32_t start, std::uint32_t end, int width, bool addCrLf,
                                        std::int64_t& caret, int indentOverride)
{
    const CTesmoDoc& doc = Document();
    FormatSource source;
    if (!ReadFormatSource(doc, start, end, source))
        return {};
    if (source.tooLong)
        return source.old;
    const QString& old = source.old;
    const bool caretBehind = caret >= std::int64_t(old.size());

    std::uint32_t firstRow = 0;
    int extension = 0;
    const std::uint32_t startRow = RowOfOffset(start);
    const int indent = GetParagraphIndent(startRow, width, firstRow, extension);
    // False when the range starts on a later row of its paragraph; its first line is then indented
    // like any later line.
    const bool startsParagraph = firstRow == startRow;
    // Later lines carry the extension as blanks from an earlier reformat, so it must come off with
    // the indent or it would pile up each time. An override, measured before a deletion, takes the
    // place of the indent now found.
    const int strip = (indentOverride != 0 ? indentOverride : indent) + (LaterLineRight != 0 ? extension : 0);

    // Each line loses the strip width of its leading blanks; the rest of them become spaces.
    const QList<QStringView> lines = QStringView(old).split(u"\r\n");
    // A paragraph of too many lines would keep its blanks inside the joined text and be indented
    // again: it is left as it is.
    const qsizetype lineCount = lines.size() - (old.endsWith(u"\r\n") ? 1 : 0);
    // The empty piece that split gives behind a closing CR LF is not counted as a line.
    if (lineCount > kIndentLineLimit) {
        platform::RefusalBeep();
        return {};
    }
    const int tab = int(std::max(1u, TabWidth()));
    QString joined;
    joined.reserve(old.size());
    std::int64_t lineStart = 0;
    std::int64_t newCaret = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringView line = lines[i];
        qsizetype blanks = 0;
        int columns = 0;
        std::vector<int> columnAt;  // the column before each leading blank
        for (; blanks < line.size() && IsLineBlank(line[blanks].unicode()); ++blanks) {
            columnAt.push_back(columns);
            const char16_t unit = line[blanks].unicode();
            columns += unit == UnitBlank ? 1 : unit == UnitFullWidthBlank ? 2 : tab - columns % tab;
        }
        // Blanks beyond the strip width survive as spaces: 6 columns with a strip of 4 leave two.
        const int kept = std::max(columns - strip, 0);
        const std::int64_t at = caret - lineStart;
        if (newCaret < 0 && caret >= 0 && at >= 0 && at <= line.size()) {
            if (at >= blanks) {
                // With 10 units joined so far, 4 blanks of which 2 are kept, and the caret 6 units
                // into the line, the caret moves to 10 + 2 + 2 = 14.
                newCaret = joined.size() + kept + (at - blanks);
            } else {
                const int corrected = columnAt[std::size_t(at)] - strip;
                // The caret stood in blanks that are taken away. The flag makes
                // ReformatParagraphAt put it at the start of the range.
                if (corrected < 0)
                    m_caretUnderflow = true;
                newCaret = joined.size() + std::max(corrected, 0);
            }
        }
        joined.append(QString(kept, QChar(UnitBlank)));
        joined.append(line.mid(blanks));
        // The 2 stands for the CR LF that split took out, keeping lineStart an offset into the old
        // text.
        lineStart += line.size() + 2;
    }
    caret = newCaret < 0 ? caret : newCaret;
    if (newCaret < 0 && caret >= 0)
        caret = joined.size() + 1;  // behind the range
    if (joined.isEmpty()) {
        caret += 2;
        return QStringLiteral("\r\n");
    }
    PadHalfWidthRuns(doc, joined, caret);

    const qsizetype n = joined.size();
    // Never below 1, since it divides below and a deep indent could use up the width.
    const qsizetype room = std::max(1, width - extension - indent - 1);
    // For width 64, indent 4, extension 2 and 570 units, room is 57 and the estimate (10 + 10) * 6
    // + 1710 + 2048 = 3878.
    const qsizetype size = (n / room + 10) * (extension + indent) + 3 * n + 2048;
    if (size > kIndentBufferLimit)
        return {};

    const bool kinsoku = LineBreakRules();
    const bool wordWrap = WordWrap();
    QString out;
    out.reserve(n + n / room * (indent + extension + 2) + 8);
    const std::int64_t joinedCaret = caret;
    qsizetype at = 0;
    bool firstLine = true;
    while (at < n) {
        int prefix = indent;
        // Only the line that opens the paragraph keeps the plain indent. With indent 4 and
        // extension 2, later lines get 6 under LaterLineRight; under LaterLineLeft without an
        // extension to the right they get 2.
        if (!(firstLine && startsParagraph)) {
            if (LaterLineRight != 0 && extension >= 1)
                prefix = indent + extension;
            else if (LaterLineLeft != 0 && indent >= 2)
                prefix = indent - 2;
        }
        firstLine = false;
        QString candidate(prefix, QChar(UnitBlank));
        // The prefix is part of the measured text, so that widths and tab stops count from the
        // column where the text will really stand.
        candidate.append(QStringView(joined).mid(at, 2 * qsizetype(width)));
        const auto* text = reinterpret_cast<const char16_t*>(candidate.utf16());
        const std::int32_t brk = FindLineBreak(text, std::uint32_t(candidate.size()), 0, width, kinsoku, wordWrap, tab);
        // Every line up to the caret's adds its prefix. With prefixes 4 and 6, a break at 28 and
        // the caret at 30, the result is 30 + 4 + 2 + 6 = 42.
        if (joinedCaret >= at)
            caret += prefix;
        if (brk < 0) {
            out.append(candidate);
            break;
        }
        const qsizetype taken = brk - prefix;
        // The break fell inside the prefix and no text was used up; going on would repeat the same
        // line forever.
        if (taken < 1)
            return {};
        out.append(QStringView(candidate).left(brk));
        out.append(u"\r\n");
        at += taken;
        if (joinedCaret >= at)
            caret += 2;
    }
    if (addCrLf && !out.isEmpty() && !out.endsWith(u'\n')) {
        out.append(u"\r\n");
        if (caretBehind)
            caret += 2;
    }
    return out;
}

// ---- Replacing the paragraph

bool CTesmoEV::ReformatParagraphAt(std::uint32_t offset, int width, const std::int64_t* endIn, int indentOverride,
                                   bool chained)
{
    // The formatter sets this flag but does not clear it, so it is reset for each run. The method
    // returns true only when the text was replaced.
    m_caretUnderflow = false;
    CTesmoDoc& doc = Document();
    const std::uint32_t len = doc.TextLength();
    if (DoAutoWrapping == 0 || offset > len || len == 0)
        return false;
    // Lines filled up to the window's own wrap column could be wrapped once more on screen. With a
    // wrap column of 80 the width is at most 76.
    width = std::min(width, int(WrapColumn()) - kWrapMargin);
    if (width < 1)
        return false;
    const std::int64_t end
        = endIn && *endIn >= 0 ? std::min<std::int64_t>(*endIn, len - 1) : FindParagraphEnd(offset, width);
    // The replaced range starts at the row of the offset, not at the paragraph's first row; rows
    // above stay untouched.
    const std::uint32_t rowStart = RowStartOf(std::min(offset, len - 1));
    // The tests for a negative or earlier end must come first, as the subtraction is unsigned.
    if (end < 0 || end < std::int64_t(rowStart) || std::uint32_t(end) - rowStart > kReformatRangeLimit)
        return false;
    if (NewAutoWrap != 0) {
        // ReformatRange switches NoAutoWrapOnRef off around its call, so this holds back the
        // automatic reformat but not the command.
        if (NoAutoWrapOnRef != 0 && IsQuotedLine(offset, false))
            return false;
        if (NoAutoWrapOnUrl != 0 && IsUrlLine(offset, false))
            return false;
    }

    int beyond = 0;
    std::uint32_t caretOffset = CaretOffset(&beyond, false);
    // A caret behind its row's last character stands behind it (before a line break, on it).
    if (beyond != 0 && caretOffset < len && doc.Text().CharAt(caretOffset) != UnitCr)
        StepForward(caretOffset);
    // A caret above the range is not affected by the replacement and is left alone at the end.
    const bool caretInside = caretOffset >= rowStart;
    std::int64_t caret = caretInside ? std::int64_t(caretOffset - rowStart) : 0;
    const bool caretAtLineEnd = beyond != 0 || (caretOffset < len && doc.Text().CharAt(caretOffset) == UnitCr);
    const bool caretAtTextEnd = caretOffset >= len;

    const std::uint32_t oldUnits = ParagraphRangeUnits(doc, rowStart, std::uint32_t(end));
    // A paragraph that ends the text without a line break gains none: it would grow by one
    // with every key typed at its end.
    const bool endsWithLineBreak = doc.Text().CharAt(rowStart + oldUnits - 1) == UnitLf;
    QString text;
    // Formatting works on copies, so running out of memory here leaves the document and the undo
    // store as they were.
    try {
        text = FormatRange(rowStart, std::uint32_t(end), width, endsWithLineBreak, caret, indentOverride);
    } catch (const std::bad_alloc&) {
        MessageBoxByStringId(OutOfMemoryStringId, platform::MB_OK);
        return false;
    }
    // Also catches a range that was too long, which comes back unchanged. Stopping here keeps an
    // edit without effect out of the undo store.
    if (text.isEmpty() || text == doc.GetText(rowStart, oldUnits))
        return false;

    const auto n = std::uint32_t(text.size());
    // Room first, so that the undo store never holds a replacement that did not happen.
    if (n > oldUnits && EnsureTextCapacity(n - oldUnits) == 0)
        return false;
    // Must be read before ReplaceText, as the caret rule below compares it with the count
    // afterwards.
    const std::uint32_t rowsBefore = doc.RowCount();
    // The old text is recorded while it still stands in the document, the new text after the
    // replacement. The chained kinds tie the pair to the edit that triggered it.
    const int stored
        = doc.RecordEdit(doc.UndoStore(), chained ? UndoKindChainReplaced : UndoKindReplaced, rowStart, oldUnits, true);
    if (stored == RecordEditCancelled)
        return false;
    ReplaceText(rowStart, oldUnits, reinterpret_cast<const char16_t*>(text.utf16()), n);
    // The second half of the pair is written only if the first was stored, so the undo store holds
    // no half pair.
    if (stored == RecordEditStored)
        doc.RecordEdit(doc.UndoStore(), chained ? UndoKindChainReplacing : UndoKindReplacing, rowStart, n, false);
    const std::uint32_t rowsAfter = doc.RowCount();

    if (!caretInside)
        return true;
    // A caret at a line end or at the end of the text is not placed anew unless the setting asks
    // for it and the reformat added rows.
    const bool keep = (caretAtLineEnd || caretAtTextEnd) && (AdjustAutoWrapCaretPos == 0 || rowsAfter <= rowsBefore);
    if (!keep) {
        const std::uint32_t newLen = doc.TextLength();
        std::uint64_t target = m_caretUnderflow ? rowStart : rowStart + std::uint64_t(std::max<std::int64_t>(caret, 0));
        if (target > newLen) {
            const bool crLfEnd = newLen >= 2 && doc.Text().CharAt(newLen - 2) == UnitCr;
            // A target behind a text that ends in CR LF goes to that CR: with 10 units it becomes
            // 8.
            target = crLfEnd ? newLen - 2 : newLen;
        }
        TextCell cell;
        ColumnRowOfOffset(std::uint32_t(target), cell);
        SetCaret(cell.column, cell.row, true, false);
        // Later vertical moves start from the new column rather than the one held before the
        // reformat.
        m_goal = m_caret;
    }
    if (BoxCaret != 0 && !m_selActive)
        ShowCaret();
    return true;
}

void CTesmoEV::ReformatRange(std::uint32_t start, std::uint32_t minEnd)
{
    CTesmoDoc& doc = Document();
    const std::uint32_t len = doc.TextLength();
    if (start > len || len == 0)
        return;
    // ReformatParagraphAt refuses to work while the automatic mode is off, so the command turns it
    // on until this method returns.
    const TemporarySetting autoWrapping(DoAutoWrapping, 1);
    int width = AutoWrappingColCount < 10 || AutoWrappingColCount > 200 ? kWidthDefault : AutoWrappingColCount;
    // Narrowed here as well, so that the paragraph search uses the same width as the formatting.
    width = std::min(width, int(WrapColumn()) - kWrapMargin);
    std::int64_t end = FindParagraphEnd(start, width);
    if (end < 0) {
        platform::RefusalBeep();
        return;
    }
    // A selection that ends inside a line takes the whole line: the line is not split there.
    std::uint32_t lineEnd = std::min(minEnd, len - 1);
    // A selection that ends between CR and LF goes back to the CR; from the LF, the loop below
    // would run on through the following line. In "ab", CR, LF, "cd", CR, LF an end of 3 becomes 2
    // instead of 6.
    if (lineEnd > 0 && doc.Text().CharAt(lineEnd) == UnitLf && doc.Text().CharAt(lineEnd - 1) == UnitCr)
        --lineEnd;
    while (lineEnd + 1 < len && doc.Text().CharAt(lineEnd) != UnitCr)
        ++lineEnd;
    // Whichever reaches further wins. A selection over several paragraphs makes them one, since
    // the formatters take out the breaks between them.
    end = std::max<std::int64_t>(end, lineEnd);
    // ReformatParagraphAt would refuse the same range without a word; the test here lets the
    // command tell the user.
    if (std::uint32_t(end) - RowStartOf(std::min(start, len - 1)) > kReformatRangeLimit) {
        MessageBoxByStringId(RangeTooLargeStringId, platform::MB_OK);
        return;
    }
    CancelSelection(true);
    const WaitCursor wait;
    // The command reformats quoted lines too.
    const TemporarySetting quoted(NoAutoWrapOnRef, 0);
    // Not chained: the command is an undo step of its own.
    ReformatParagraphAt(start, width, &end, 0, false);
}

// ---- The automatic triggers

void CTesmoEV::AutoReformatAfterInsert(std::uint32_t offset)
{
    if (DoAutoWrapping != 0)
        ReformatParagraphAt(offset, AutoWrappingColCount, nullptr, 0, true);
}

CTesmoEV::PendingReformat CTesmoEV::PrepareReformatForDeletion(std::uint32_t offset, std::uint32_t length) const
{
    // Must run before the deletion, while the text to be removed can still be read; the result is
    // then handed to AutoReformatAfterDeletion. A default result asks for no reformat.
    PendingReformat pending;
    if (DoAutoWrapping == 0 || length == 0)
        return pending;
    const CPsbManeger& text = Document().Text();
    // Joining a full line with the next keeps them one paragraph already.
    if (NewAutoWrap != 0 && length == 2 && text.CharAt(offset) == UnitCr
        && CrReachesWrapColumn(offset, AutoWrappingColCount))
        return pending;
    // Taking out whole lines joins no text, so nothing needs filling again.
    if (IsWholeLineRange(offset, length))
        return pending;
    const std::int64_t end = FindParagraphEnd(offset + length, AutoWrappingColCount);
    // Nothing of the paragraph is left behind the deletion point.
    if (end < 0 || end - std::int64_t(length) < std::int64_t(offset))
        return pending;
    pending.run = true;
    // The end is moved to where it will be after the deletion: removing 2 units at offset 10 turns
    // an end of 50 into 48.
    pending.end = end - std::int64_t(length);
    pending.indentOverride = IndentForDeletion(offset, length);
    pending.offset = offset;
    return pending;
}

void CTesmoEV::AutoReformatAfterDeletion(const PendingReformat& pending)
{
    // The offsets in pending fit the text after the deletion, so no other edit may come in
    // between.
    if (pending.run && DoAutoWrapping != 0)
        ReformatParagraphAt(pending.offset, AutoWrappingColCount, &pending.end, pending.indentOverride, true);
}
