// Jumps to a line, the tag-jump line (a file and a line number as compilers and grep write them),
// and the insertion of the date, the time and prepared strings with their variables.

#include "editor/view/editor_jumps.h"
#include "editor/view/insert_text_dialog.h"
#include "editor/view/line_no_dialog.h"
#include "editor/view/tesmo_ev_window.h"

#include "editor/document/tesmo_doc.h"
#include "extensions/macro_flags.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "foundation/system_helpers.h"
#include "mail/dollar_variables.h"
#include "platform/beep.h"
#include "views/message/tesmo_view.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {

// Kept while the program runs: the next jump dialog starts with it.
QString LastJumpText;

// QChar::isDigit would also accept the decimal digits of other scripts; only 0 to 9 count in a
// line number here.
bool IsAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// "path:line:" as the GNU tools write it: an absolute path, a colon, digits, a colon.
bool ParseGnuTagLine(QStringView row, QString* path, int* lineIndex)
{
    // Each colon is tried in turn, so a path may itself hold colons: in "/a/b:c:7: x" the colon at
    // 4 has no digits after it, the one at 6 does, which gives the path "/a/b:c" and index 6.
    for (qsizetype colon = row.indexOf(u':'); colon > 0; colon = row.indexOf(u':', colon + 1)) {
        qsizetype end = colon + 1;
        while (end < row.size() && IsAsciiDigit(row[end]))
            ++end;
        const qsizetype digits = end - colon - 1;
        if (digits == 0 || digits > kTagLineNumberUnits || end >= row.size() || row[end] != u':')
            continue;
        // The row starts with the path, so the colon's offset is also the path's length. The first
        // colon with a well-formed number decides, and a failure from here on ends the search.
        if (colon < kTagPathMinUnits || colon > kTagPathMaxUnits)
            return false;
        const int number = row.sliced(colon + 1, digits).toInt();
        if (number <= 0)
            return false;
        *path = row.first(colon).toString();
        *lineIndex = number - 1;
        return true;
    }
    return false;
}

}  // namespace

// The first bracket pair that passes the bracket rule settles the result, good or bad; the
// ":line:" form is tried only when no pair got that far. The outputs are written only on success,
// so a caller must not read them after false.
bool ParseTagJumpText(QStringView row, bool bracketMustEnd, QString* path, int* lineIndex)
{
    // The cut leaves room for the longest tag: a path of 259 units, a bracket, six digits and the
    // closing bracket make 267, under the limit of 270.
    row = row.first(std::min(row.size(), kTagRowMaxUnits));
    // A tag names its file absolutely: a relative name would depend on where the program started.
    if (row.size() < kTagRowMinUnits || row[0] != u'/')
        return false;
    for (qsizetype open = row.indexOf(u'('); open >= 0; open = row.indexOf(u'(', open + 1)) {
        const qsizetype close = row.indexOf(u')', open + 1);
        if (close < 0)
            break;
        // With the bracket rule, only a ")" that ends the row or comes before ":" closes the line
        // number: "(1)y(2):" reads the second pair.
        if (bracketMustEnd && close + 1 < row.size() && row[close + 1] != u':')
            continue;
        const QStringView inside = row.sliced(open + 1, close - open - 1);
        if (inside.size() > kTagLineNumberUnits || open < kTagPathMinUnits || open > kTagPathMaxUnits)
            return false;
        qsizetype digits = 0;
        while (digits < inside.size() && IsAsciiDigit(inside[digits]))
            ++digits;
        // The content is at most six units long here, so the largest number is 999999 and the
        // conversion cannot overflow an int.
        const int number = digits > 0 ? inside.first(digits).toInt() : 0;
        if (number <= 0)
            return false;
        *path = row.first(open).toString();
        *lineIndex = number - 1;
        return true;
    }
    return ParseGnuTagLine(row, path, lineIndex);
}

// All numbers are little-endian whatever the machine. Position 1 with "ab" gives 14 bytes: four
// for the position, four for the length 2, four for the two UTF-16 units and two for the NUL.
QByteArray InsertionRecordData(int position, const QString& text)
{
    QByteArray data;
    char word[4];
    qToLittleEndian<quint32>(quint32(position), word);
    data.append(word, 4);
    // The length counts UTF-16 units, not bytes, and leaves out the closing NUL.
    qToLittleEndian<quint32>(quint32(text.size()), word);
    data.append(word, 4);
    for (const QChar unit : text) {
        char bytes[2];
        qToLittleEndian<quint16>(unit.unicode(), bytes);
        data.append(bytes, 2);
    }
    data.append(2, '\0');
    return data;
}

bool CTesmoEV::ParseTagJumpLine(QString& path, int& lineIndex) const
{
    const CTesmoDoc& doc = Document();
    if (doc.RowCount() == 0)
        return false;
    // The first display row of the caret's paragraph.
    std::uint32_t row = std::min<std::uint32_t>(std::uint32_t(std::max(m_caret.row, 0)), doc.RowCount() - 1);
    const std::uint16_t* flags = doc.RowFlags();
    // A flag of 0 marks a row that continues the paragraph above it, so the walk goes up until a
    // row that starts one; row 0 stops it whatever its flag. The caret may thus stand anywhere in
    // a wrapped paragraph.
    while (row > 0 && flags[row] == 0)
        --row;
    const std::uint32_t start = RowStartOffset(row);
    std::uint32_t end = start;
    const std::uint32_t last = LastUnitOfRow(row);
    // LastUnitOfRow is inclusive, hence the "<=". The line break is left out, because with the
    // bracket rule a ")" must be the very last unit or stand before ":".
    while (end <= last && end < doc.TextLength() && doc.Text().CharAt(end) != u'\r')
        ++end;
    const auto units = std::min<std::uint32_t>(end - start, std::uint32_t(kTagRowMaxUnits));
    const char16_t* text = units > 0 ? doc.Text().PointerAt(start, units) : nullptr;
    if (!text)
        return false;
    return ParseTagJumpText(QStringView(text, qsizetype(units)), BracketExistsInTagLine != 0, &path, &lineIndex);
}

// An earlier mark is removed before the new row is checked, so a refused row leaves the document
// without a mark.
void CTesmoEV::SetTagJumpLine(int row)
{
    CTesmoDoc& doc = Document();
    if (doc.TagJumpPosition() != kNoTagJump) {
        doc.SetTagJumpPosition(kNoTagJump);
        Redraw();
    }
    if (row < 0 || std::uint32_t(row) >= doc.RowCount()) {
        platform::RefusalBeep();
        return;
    }
    const std::uint16_t* flags = doc.RowFlags();
    // Row 0 has no line break before it, and its start less 2 would be negative, so it gets a mark
    // value of its own.
    if (row == 0) {
        doc.SetTagJumpPosition(std::int32_t(kFirstLineMark));
    } else if (flags[row] != 0) {
        // The mark is kept two units before the row's start, which is the "\r" of the preceding
        // "\r\n": in "ab\r\ncd" row 1 starts at 4 and the mark is 2.
        doc.SetTagJumpPosition(std::int32_t(RowStartOffset(std::uint32_t(row))) - 2);
    } else {
        // The middle of a wrapped paragraph is no line of the file.
        platform::RefusalBeep();
        return;
    }
    Redraw();
}

// Gives the display row of a 0-based line index, or -1 when there is no such line. Without
// paragraph numbering the display rows themselves are the lines.
std::int32_t CTesmoEV::RowOfLineNumber(int lineIndex) const
{
    const CTesmoDoc& doc = Document();
    const std::uint32_t rows = doc.RowCount();
    if (lineIndex < 0 || rows == 0)
        return -1;
    if (Option(OptionParagraphLineNumbers) == 0)
        return std::uint32_t(lineIndex) < rows ? lineIndex : -1;
    const std::uint16_t* flags = doc.RowFlags();
    int paragraph = 0;
    for (std::uint32_t row = 0; row < rows; ++row) {
        // Only rows that start a paragraph advance the count. If row 1 continues row 0 and row 2
        // starts a paragraph, index 1 gives row 2. Row 0 is paragraph 0 whatever its flag.
        if (row > 0 && flags[row] != 0)
            ++paragraph;
        if (paragraph == lineIndex)
            return std::int32_t(row);
    }
    return -1;
}

bool CTesmoEV::JumpToLine(int lineIndex)
{
    // The row is looked up before anything changes, so a refused jump keeps the selection and the
    // caret. An empty text has no line to jump to.
    const std::int32_t row = Document().TextLength() == 0 ? -1 : RowOfLineNumber(lineIndex);
    if (row < 0) {
        platform::RefusalBeep();
        return false;
    }
    CancelSelection(true);
    ScrollRowIntoView(std::uint32_t(row), 1, false);
    MoveCaretToOffset(RowStartOffset(std::uint32_t(row)));
    return true;
}

void CTesmoEV::OnJumpToLine()
{
    int lineIndex = 0;
    // During macro playback the index comes from the player's arguments and no dialog opens; the
    // remembered dialog text stays as it was.
    if (TheMacroRecordingFlags().playing) {
        lineIndex = int(TheMacroPlayerArguments().value);
    } else {
        CLineNoDialog dialog(this);
        dialog.m_mode = CLineNoDialog::LineNumberMode;
        dialog.m_text = LastJumpText;
        if (dialog.DoModal() != 1)
            return;
        LastJumpText = dialog.m_text;
        lineIndex = dialog.m_lineIndex;
    }
    // The record holds the 0-based index as four little-endian bytes. It is handed over before the
    // jump, so a jump that is then refused has been passed on too.
    QByteArray data(4, '\0');
    qToLittleEndian<quint32>(quint32(lineIndex), data.data());
    InputNeighbours().RecordOperationData(OperationCommand, kJumpCommand, data);
    JumpToLine(lineIndex);
}

void CTesmoEV::InsertDateOrTime(bool date)
{
    // Unlike a prepared string put at the caret, a date or time does not replace a selection: with
    // one active, nothing happens.
    if (SelectionActive() || IsEditRefused())
        return;
    const QString format = !date ? u"$H:$M:$S"_s : EnglishInterface != 0 ? u"$m/$d/$y"_s : u"$y/$m/$d"_s;
    // The expansion takes row and column counted from 1, while the caret's are counted from 0.
    const QString text = ExpandDollarVariables(format, Document().PathName(), m_caret.row + 1, m_caret.column + 1);
    // Inserted, never typed over, whatever the mode is.
    InsertTextAtCaret(reinterpret_cast<const char16_t*>(text.utf16()), std::uint32_t(text.size()));
}

bool CTesmoEV::InsertPreparedString(int position, const QString& prepared)
{
    const QString path = Document().PathName();
    // Expanded a single time, with the caret's position; the row cases below pass on the
    // unexpanded string instead, since its variables may differ from row to row.
    const QString once = ExpandDollarVariables(prepared, path, m_caret.row + 1, m_caret.column + 1);
    switch (position) {
    case CInsertTextDialog::AtCaret:
        // Typed at the caret as in insert mode; a selection goes first (or is only cancelled).
        if (IsEditRefused())
            return false;
        InsertTextAtCaret(reinterpret_cast<const char16_t*>(once.utf16()), std::uint32_t(once.size()));
        return true;
    case CInsertTextDialog::RowStarts:
    case CInsertTextDialog::RowEnds:
        return InsertAtSelectedRows(position == CInsertTextDialog::RowStarts, prepared);
    case CInsertTextDialog::ClipboardLineStarts: {
        const QString clip = QGuiApplication::clipboard()->text();
        if (clip.isEmpty() || once.isEmpty()) {
            platform::RefusalBeep();
            return false;
        }
        QuoteClipboardText(once);
        return true;
    }
    // This case and the next change only the clipboard, so they do not ask whether editing is
    // refused.
    case CInsertTextDialog::ClipboardStart:
        CopyToClipboard(once + QGuiApplication::clipboard()->text());
        return true;
    case CInsertTextDialog::ClipboardEnd:
        CopyToClipboard(QGuiApplication::clipboard()->text() + once);
        return true;
    default:
        return false;
    }
}

bool CTesmoEV::InsertAtSelectedRows(bool atStart, const QString& prepared)
{
    CTesmoDoc& doc = Document();
    if (!SelectionActive() || m_selKind != SelectionCharacters || doc.TextLength() == 0 || IsEditRefused())
        return false;
    const QString path = doc.PathName();
    // Both rows must be read before the selection is cancelled below.
    std::uint32_t row = RowOfOffset(m_selStart);
    std::uint32_t lastRow = RowOfOffset(m_selEnd);
    CancelSelection(true);
    for (; row <= lastRow && row < doc.RowCount(); ++row) {
        const std::uint32_t rowsBefore = doc.RowCount();
        std::uint32_t at = RowStartOffset(row);
        if (!atStart) {
            // For a row "ab\r\n" starting at 10 the last unit is 13 and the "\r" is at 12, so the
            // text goes in at 12. A row that wraps into the next, or a last row without a line
            // break, is passed over.
            const std::uint32_t last = LastUnitOfRow(row);
            // Only a row that ends its line gets the text, before the line break.
            const std::uint32_t cr = doc.Text().CharAt(last) == u'\n' && last > 0 ? last - 1 : last;
            if (cr >= doc.TextLength() || doc.Text().CharAt(cr) != u'\r')
                continue;
            at = cr;
        }
        TextCell cell;
        ColumnRowOfOffset(at, cell);
        // With ValiableInsertion set, the variables see the row and column of each insertion
        // point; otherwise every row gets the caret's.
        const QString text = ValiableInsertion != 0
                                 ? ExpandDollarVariables(prepared, path, int(row) + 1, cell.column + 1)
                                 : ExpandDollarVariables(prepared, path, m_caret.row + 1, m_caret.column + 1);
        if (text.isEmpty())
            continue;
        const auto count = std::uint32_t(text.size());
        InsertText(at, reinterpret_cast<const char16_t*>(text.utf16()), count, true, false);
        // Each row's insertion gets its own undo record, with the same offset and count that were
        // inserted.
        doc.RecordEdit(doc.UndoStore(), UndoKindInserted, at, count, true);
        // Rows the insertion added push the last row down.
        lastRow += doc.RowCount() - std::min(doc.RowCount(), rowsBefore);
    }
    doc.SetModifiedFlag(true);
    Redraw();
    return true;
}

void CTesmoEV::OnInsertString()
{
    int position = InsertionPosition;
    QString prepared = InsertionString;
    if (TheMacroRecordingFlags().playing) {
        position = int(TheMacroPlayerArguments().value);
    } else {
        CInsertTextDialog dialog(TheMacroRecordingFlags().recording, this);
        dialog.m_string = InsertionString;
        dialog.m_position = InsertionPosition;
        dialog.m_record = RecordInsertText;
        // Cancelling leaves before anything is stored or recorded, so the settings keep their
        // former values.
        if (dialog.DoModal() != 1)
            return;
        RecordInsertText = dialog.m_record;
        // The text is cut before it is recorded and stored, so the record, the setting and the
        // insertion all use the same string.
        prepared = dialog.m_string.left(CInsertTextDialog::MaxStringLength);
        position = dialog.m_position;
    }
    InputNeighbours().RecordOperationData(OperationCommand, InsertStringCommand,
                                          InsertionRecordData(position, prepared));
    InsertionString = prepared;
    InsertionPosition = position;
    // An empty string is still recorded and remembered, but nothing is inserted.
    if (prepared.isEmpty())
        return;
    InsertPreparedString(position, prepared);
}

// True means the command belongs here, even if it was cancelled or refused; false leaves the id to
// the caller.
bool CTesmoEV::RunJumpCommand(int id)
{
    switch (id) {
    case kJumpCommand:
        OnJumpToLine();
        return true;
    case InsertDateCommand:
    case InsertTimeCommand:
        // Date and time need no data in the record, as the text is made anew on each run. The
        // other two commands record themselves, because their data is known only after the dialog.
        InputNeighbours().RecordOperation(OperationCommand, id);
        InsertDateOrTime(id == InsertDateCommand);
        return true;
    case InsertStringCommand:
        OnInsertString();
        return true;
    default:
        return false;
    }
}
