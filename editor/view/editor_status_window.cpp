// What the editing window shows in the status bar (caret position, the code of the character at
// the caret, the overwrite and write-protect indicators) and the small text operations it offers
// the plug-ins.

#include "editor/view/tesmo_ev_window.h"

#include "editor/document/tesmo_doc.h"
#include "foundation/frame_settings.h"
#include "foundation/japanese_codecs.h"
#include "platform/code_page_932.h"

#include <algorithm>

namespace {

// The code pane's hexadecimal forms.
QString HexCode(unsigned value, int digits)
{
    // Pads with zeros on the left: 0x41 with 4 digits becomes "0041". Longer values are not cut.
    return QString::number(value, 16).toUpper().rightJustified(digits, u'0');
}

}  // namespace

// Gives the display row and column, or with OptionParagraphLineNumbers the paragraph's number and
// the column counted across its wrapped rows.
PositionPaneTexts CTesmoEV::CaretPositionTexts() const
{
    const CTesmoDoc& doc = Document();
    const int rowCount = int(doc.RowCount());
    const int row = std::clamp(m_caret.row, 0, std::max(0, rowCount));
    std::uint32_t line = std::uint32_t(row);
    std::uint32_t column = std::uint32_t(std::max(0, m_caret.column));
    if (Option(OptionParagraphLineNumbers) != 0 && rowCount > 0) {
        line = doc.RowToParagraphNumber(std::uint32_t(row));
        // The column counts from the paragraph's start: the earlier rows of a wrapped paragraph
        // add their widths.
        int first = std::min(row, rowCount - 1);
        // A row flag of 0 marks a row that continues the paragraph above, so this walks back to
        // the paragraph's first row.
        while (first > 0 && doc.RowFlags()[first] == 0)
            --first;
        // A row's width is the column of its last character plus that character's width. With two
        // earlier rows of 80 columns, a caret at column 5 is shown at 165. The row may equal the
        // row count, hence the second bound.
        for (int r = first; r < row && r < rowCount; ++r) {
            const std::uint32_t last = RowLastCharOfRow(std::uint32_t(r));
            TextCell cell;
            ColumnRowOfOffset(last, cell);
            column += std::uint32_t(cell.column + CharWidthAt(last));
        }
    }
    return FormatPositionPanes(line, column);
}

// Shows the code in the document's own character set, and a CR LF pair as the single code 0D0A.
// For あ that is 3042 in Unicode, 82A0 in Shift_JIS, A4A2 in EUC and 2422 in JIS. Characters the
// code page lacks give an empty text.
QString CTesmoEV::GetCharCodeText(std::uint32_t offset) const
{
    const CPsbManeger& text = Document().Text();
    const std::uint32_t length = Document().TextLength();
    if (offset >= length)
        return {};
    const char16_t unit = text.CharAt(offset);
    const bool crLf = unit == UnitCr && offset + 1 < length && text.CharAt(offset + 1) == UnitLf;
    if (Document().CharacterCode() == FileCodeUnicode)
        return HexCode(crLf ? (unsigned(UnitCr) << 8) | UnitLf : unit, 4);
    const char16_t units[2] = {unit, UnitLf};
    unsigned char bytes[4] = {};
    const qsizetype n = platform::Utf16ToCp932(units, crLf ? 2 : 1, bytes);
    // An unmappable character comes back as the code page's default byte.
    if (n <= 0 || (n == 1 && bytes[0] == platform::kCp932DefaultByte && unit != platform::kCp932DefaultByte))
        return {};
    unsigned code = n == 2 ? (unsigned(bytes[0]) << 8) | bytes[1] : bytes[0];
    // CR LF also yields two bytes but is no double-byte character, so it must skip both
    // conversions. If a conversion fails, the Shift_JIS code stays.
    if (n == 2 && !crLf && Document().CharacterCode() == FileCodeEuc) {
        char euc[4] = {};
        if (ShiftJisToEuc(reinterpret_cast<const char*>(bytes), euc, 2, 0) == 2)
            code = (unsigned(static_cast<unsigned char>(euc[0])) << 8) | static_cast<unsigned char>(euc[1]);
    } else if (n == 2 && !crLf && Document().CharacterCode() == FileCodeJis) {
        if (const unsigned jis = platform::ShiftJisToJisCode(code); jis != 0)
            code = jis;
    }
    // Two blanks bring a single-byte code to the same four places as a double-byte one.
    return n == 2 ? HexCode(code, 4) : HexCode(code, 2) + QStringLiteral("  ");
}

bool CTesmoEV::OnUpdateOverwritePane() const
{
    if (m_host && m_host->IsMainMessageView())
        return true;
    return EditorOverwriteMode;
}

// The main message view always reports protected. Elsewhere view mode decides by whether
// overwriting is allowed in it, and outside view mode the document's plain file mark does.
bool CTesmoEV::OnUpdateReadOnlyPane() const
{
    if (m_host && m_host->IsMainMessageView())
        return true;
    const CTesmoDoc& doc = Document();
    if (ViewMode != 0)
        return !doc.OverwriteInViewMode();
    return doc.PlainFileMark();
}

// The buffer needs room for three units, since a CR is returned together with its LF and a closing
// zero follows. A caret beyond its row's text or at the end of the document gives 0 and an empty
// string.
int CTesmoEV::GetCharAt(char16_t* out) const
{
    int beyond = 0;
    const std::uint32_t offset = CaretOffset(&beyond);
    const CTesmoDoc& doc = Document();
    if (beyond != 0 || offset >= doc.TextLength()) {
        out[0] = 0;
        return 0;
    }
    const CPsbManeger& text = doc.Text();
    out[0] = text.CharAt(offset);
    int units = 1;
    if (out[0] == UnitCr && offset + 1 < doc.TextLength() && text.CharAt(offset + 1) == UnitLf)
        out[units++] = UnitLf;
    out[units] = 0;
    return units;
}

bool CTesmoEV::GetSelectionStartForPlugin(std::uint32_t& start) const
{
    if (Document().TextLength() == 0 || !SelectionActive() || SelectionKind() != SelectionCharacters)
        return false;
    start = SelectionStart();
    return true;
}

// Replaces the character selection, or the whole text when there is none. The steps are recorded
// for undo as a deletion and an insertion.
void CTesmoEV::ReplaceForPlugin(const char16_t* units, std::uint32_t count)
{
    CTesmoDoc& doc = Document();
    const bool selected = SelectionActive() && SelectionKind() == SelectionCharacters;
    std::uint32_t from = 0;
    std::uint32_t old = doc.TextLength();
    if (selected) {
        from = SelectionStart();
        std::uint32_t end = SelectionEnd();
        // A selection ending on a CR takes its LF with it.
        if (end + 1 < doc.TextLength() && doc.Text().CharAt(end) == UnitCr && doc.Text().CharAt(end + 1) == UnitLf)
            ++end;
        // The end is inclusive: a selection from 3 to 6 gives 4 units.
        old = std::min(end + 1, doc.TextLength()) - from;
    }
    // Cuts the count at the first zero unit, so a plug-in may pass the size of a buffer that is
    // not full.
    count = std::uint32_t(std::find(units, units + count, char16_t(0)) - units);
    CancelSelection(true);
    if (old > 0) {
        // The deletion is recorded while the text is still there to be saved. Cancelling leaves
        // the text as it was, though the selection is already gone.
        if (doc.RecordEdit(doc.UndoStore(), UndoKindDeleted, from, old, true) == RecordEditCancelled) {
            Redraw();
            return;
        }
        DeleteText(from, old, true, false, true);
    }
    if (count > 0) {
        const std::uint32_t before = doc.TextLength();
        InsertText(from, units, count, true, true);
        // Recorded after the insertion, and only if the length changed, so a refused insertion
        // leaves no undo entry for text that never arrived.
        if (doc.TextLength() != before)
            doc.RecordEdit(doc.UndoStore(), UndoKindInserted, from, count, true);
        // New text takes over the selection it replaced; after a replacement of the whole text
        // nothing is selected.
        if (selected && doc.TextLength() != before) {
            m_selAnchor = from;
            m_selPainted = from;
            ExtendSelection(from + count, true, true);
        }
    }
    Redraw();
}
