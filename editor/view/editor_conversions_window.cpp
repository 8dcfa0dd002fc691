// The selection conversions of the editing window: case, width, kana, tabs and blanks. Each
// replaces the selection by its converted form as one undoable step and selects the result.

#include "editor/view/editor_conversions.h"
#include "editor/view/tesmo_ev_window.h"

#include "editor/document/tesmo_doc.h"
#include "editor/text/conv_maneger.h"
#include "editor/text/selection_conversions.h"

// Katakana to hiragana is tested apart because its number lies outside the run: 32823 and 32824
// fall between and are no conversions.
bool CTesmoEV::IsConversionCommand(int id)
{
    return (id >= InvertCaseCommand && id <= HiraganaToKatakanaCommand) || id == KatakanaToHiraganaCommand
           || id == TabsToSpacesCommand || id == SpacesToTabsCommand;
}

// False means that the id is no conversion. A refused edit, a missing character selection or an
// unchanged text still returns true, since the command was recognised.
bool CTesmoEV::ConvertSelection(int id)
{
    if (!IsConversionCommand(id))
        return false;
    // Recorded ahead of the checks below, so a command that ends up changing nothing is recorded
    // too.
    InputNeighbours().RecordOperation(OperationCommand, id);
    if (!m_selActive || m_selKind != SelectionCharacters || IsEditRefused())
        return true;
    CTesmoDoc& doc = Document();
    const std::uint32_t start = m_selStart;
    // m_selEnd names the last selected unit itself; from here on, end lies one past it.
    std::uint32_t end = m_selEnd + 1;
    // A closing CR takes its LF with it.
    if (doc.Text().CharAt(m_selEnd) == u'\r' && end < doc.TextLength() && doc.Text().CharAt(end) == u'\n')
        ++end;
    const std::uint32_t length = end - start;
    const char16_t* units = doc.Text().PointerAt(start, length);
    if (!units)
        return true;
    const QStringView text(units, qsizetype(length));
    // The blanks a tab stands for depend on its column: with tab width 8, a tab at column 3
    // reaches column 8 and spans five.
    TextCell startCell;
    ColumnRowOfOffset(start, startCell);
    // The case conversions also get the unit ahead of the selection, or a null QChar at the start
    // of the document.
    const QChar before = start > 0 ? QChar(doc.Text().CharAt(start - 1)) : QChar();
    QString converted;
    switch (id) {
    case InvertCaseCommand:
        converted = ConvertLetterCase(text, CaseConversion::Invert, before);
        break;
    case UpperCaseCommand:
        converted = ConvertLetterCase(text, CaseConversion::Upper, before);
        break;
    case LowerCaseCommand:
        converted = ConvertLetterCase(text, CaseConversion::Lower, before);
        break;
    case CapitalizeCommand:
        converted = ConvertLetterCase(text, CaseConversion::Capitalize, before);
        break;
    case HalfToFullWidthCommand:
        converted = ConvertToFullWidthForms(text);
        break;
    case FullToHalfWidthCommand:
        converted = ConvertToHalfWidthForms(text);
        break;
    case HiraganaToKatakanaCommand:
        converted = ConvertHiraganaToKatakana(text);
        break;
    case KatakanaToHiraganaCommand:
        converted = ConvertKatakanaToHiragana(text);
        break;
    case TabsToSpacesCommand:
        converted = ConvertTabsToSpaces(text, startCell.column, int(TabWidth()), int(WrapColumn()));
        break;
    case SpacesToTabsCommand:
        converted = ConvertSpacesToTabs(text, startCell.column, int(TabWidth()));
        break;
    default:
        return false;
    }
    // This is the last use of the view of the old text; the replacement below works from
    // converted, which owns its units.
    if (converted == text) {
        return true;  // nothing to change: no undo step for it
    }
    ReplaceSelectionWith(start, length, converted);
    // The converted text stays selected, a closing CR LF up to its CR.
    auto selectedEnd = start + std::uint32_t(converted.size());
    // For "ab" with CR LF put at 10, the end goes from 14 to 13, just past the CR at 12.
    if (converted.endsWith(u"\r\n"))
        --selectedEnd;
    SelectRange(start, selectedEnd);
    return true;
}

// The converted text is returned even when the document is left alone.
QString CTesmoEV::ApplyFreeConversion(bool inPlace)
{
    CTesmoDoc& doc = Document();
    QString text;
    doc.GetWholeText(text);
    const QString converted = TheConvManeger().Apply(text);
    if (inPlace && converted != text && !IsEditRefused()) {
        CancelSelection(true);
        ReplaceSelectionWith(0, std::uint32_t(text.size()), converted);
    }
    return converted;
}
