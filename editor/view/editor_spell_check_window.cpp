// The editing window's side of the spell check: the word rules that pick English words out of the
// text, the replacements with undo, and the command that opens the engine and its dialog.
#include "editor/view/tesmo_ev_window.h"

#include "editor/compose/header_bar_window.h"
#include "editor/document/tesmo_doc.h"
#include "editor/spell/spell_check_dialog.h"
#include "editor/spell/spell_engine.h"
#include "editor/text/text_buffer.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "platform/beep.h"
#include "resources/string_ids.h"

#include <QMdiSubWindow>

using namespace Qt::StringLiterals;

namespace {

// GetNextWord gives up after this many words that need no check.
constexpr int kWordAttemptLimit = 100000;
// The link finders look this far around a unit (a URL or an address holds no blank, so the run of
// units without one around the word decides whether a finder can find anything).
constexpr std::uint32_t kLinkReach = 250;

// Accented letters such as é pass; kana and full-width letters lie above 0xFF and separate words.
bool IsLatin1LetterOrDigit(char16_t unit)
{
    return unit <= 0xFF && QChar(unit).isLetterOrNumber();
}

bool IsSpellWordUnit(char16_t unit)
{
    return IsLatin1LetterOrDigit(unit) || unit == u'\'';
}

bool IsBlankUnit(char16_t unit)
{
    return unit == u' ' || unit == u'\t' || unit == u'\r' || unit == u'\n' || unit == 0x3000;
}

// The string starts uninitialized and ReadChars must fill all of it, so the caller has to pass a
// range that lies inside the text.
QString TextRange(const CPsbManeger& text, std::uint32_t from, std::uint32_t count)
{
    QString result(qsizetype(count), Qt::Uninitialized);
    text.ReadChars(reinterpret_cast<char16_t*>(result.data()), from, count);
    return result;
}

}  // namespace

// Finds the next run of word units and returns it with its bounds, wordEnd being exclusive. An
// empty result has two meanings: with both bounds at the end there is no further word, otherwise
// the word was too long and the bounds let the caller step over it.
QString CTesmoEV::FindNextWord(std::uint32_t start, std::uint32_t end, std::uint32_t& wordStart,
                               std::uint32_t& wordEnd) const
{
    const CPsbManeger& text = Document().Text();
    end = std::min(end, Document().TextLength());
    std::uint32_t p = start;
    while (p < end && !IsLatin1LetterOrDigit(text.CharAt(p)))
        ++p;
    if (p >= end) {
        wordStart = wordEnd = end;
        return {};
    }
    wordStart = p;
    bool innerDot = false;
    while (p < end) {
        const char16_t unit = text.CharAt(p);
        if (IsSpellWordUnit(unit)) {
            ++p;
            continue;
        }
        // Zero at the end of the range stands for no neighbour, so a dot or hyphen there joins
        // nothing.
        const char16_t next = p + 1 < end ? text.CharAt(p + 1) : 0;
        // A dot between word units joins them whatever CheckDotHyphen says. In "e.g. this" the
        // first dot takes p from 1 to 3 and sets innerDot; the second has a blank behind it and is
        // kept only when the setting is on, giving "e.g." instead of "e.g".
        if (unit == u'.' && IsSpellWordUnit(next)) {
            innerDot = true;
            p += 2;
            continue;
        }
        // An abbreviation keeps its closing dot ("e.g.").
        if (unit == u'.' && innerDot && CheckDotHyphen != 0) {
            ++p;
            break;
        }
        // With the setting on, "well-known" is one word, otherwise two. The unit behind the hyphen
        // must be a letter or digit, so a double hyphen ends the word.
        if (unit == u'-' && CheckDotHyphen != 0 && IsLatin1LetterOrDigit(next)) {
            p += 2;
            continue;
        }
        break;
    }
    wordEnd = p;
    if (wordEnd - wordStart >= std::uint32_t(SpellWordLimit))
        return {};
    return TextRange(text, wordStart, wordEnd - wordStart);
}

// Turns down words that hold a digit, words without a letter, and words inside an address or URL.
// The offset must be the word's own start, since the search around it and the link finders work
// from there.
bool CTesmoEV::IsWordToCheck(const QString& word, std::uint32_t offset) const
{
    bool letter = false;
    for (const QChar c : word) {
        if (c.isDigit())
            return false;
        letter = letter || c.isLetter();
    }
    if (!letter)
        return false;
    // The blank-free run around the word: only a run with '@' can hold an address, only one with
    // ':' a URL.
    const CPsbManeger& text = Document().Text();
    const std::uint32_t length = Document().TextLength();
    bool at = false;
    bool colon = false;
    std::uint32_t from = offset;
    // The limit bounds the cost in long text without blanks: for a word at 1000 the search goes
    // back to 750 at most.
    while (from > 0 && offset - from < kLinkReach && !IsBlankUnit(text.CharAt(from - 1)))
        --from;
    // For a word of 5 units at 1000 the scan ends before 1255, or at the first blank behind the
    // word.
    const std::uint32_t reach = offset + std::uint32_t(word.size()) + kLinkReach;
    for (std::uint32_t p = from; p < length && p < reach; ++p) {
        const char16_t unit = text.CharAt(p);
        if (p >= offset + std::uint32_t(word.size()) && IsBlankUnit(unit))
            break;
        at = at || unit == u'@';
        colon = colon || unit == u':';
    }
    // Ordinary words leave here, which spares them the cell lookup and both link finders.
    if (!at && !colon)
        return true;
    TextCell cell;
    ColumnRowOfOffset(offset, cell);
    QString link;
    std::uint32_t linkStart = 0;
    std::uint32_t linkLength = 0;
    if (at && FindAddressAt(cell.column, cell.row, link, linkStart, linkLength))
        return false;
    return !(colon && FindUrlAt(cell.column, cell.row, link, linkStart, linkLength));
}

// Repeats FindNextWord until IsWordToCheck accepts a word. Reaching the end and using up the
// attempts look the same to the caller: an empty string with both bounds at the end.
QString CTesmoEV::GetNextWord(std::uint32_t start, std::uint32_t end, std::uint32_t& wordStart,
                              std::uint32_t& wordEnd) const
{
    std::uint32_t p = start;
    for (int attempt = 0; attempt < kWordAttemptLimit; ++attempt) {
        const QString word = FindNextWord(p, end, wordStart, wordEnd);
        if (!word.isEmpty() && IsWordToCheck(word, wordStart))
            return word;
        if (wordEnd >= end)
            break;
        // Moves on by at least one unit, so a word with no extent could not hold the loop in
        // place.
        p = std::max(wordEnd, p + 1);
    }
    wordStart = wordEnd = end;
    return {};
}

// Replaces a range and shifts the caller's offsets by the change in length, so that a check under
// way can continue. Either pointer may be null. A range outside the text changes nothing.
void CTesmoEV::ReplaceAt(const QString& text, std::uint32_t start, std::uint32_t length, std::uint32_t* position,
                         std::uint32_t* rangeEnd)
{
    const std::uint32_t before = Document().TextLength();
    // Compared by subtraction, because start + length could overflow.
    if (start > before || length > before - start)
        return;
    ReplaceSelectionWith(start, length, text);
    // Measured on the document instead of taken from the text's size, so an edit that changes
    // nothing shifts nothing. Replacing 3 units by 5 moves a range end of 100 to 102.
    const std::int64_t delta = std::int64_t(Document().TextLength()) - std::int64_t(before);
    for (std::uint32_t* moved : {position, rangeEnd}) {
        if (moved)
            *moved = std::uint32_t(std::max<std::int64_t>(0, std::int64_t(*moved) + delta));
    }
}

void CTesmoEV::ReplaceSelection(const QString& text, std::uint32_t* position, std::uint32_t* rangeEnd)
{
    if (!SelectionActive() || SelectionKind() != SelectionCharacters)
        return;
    const std::uint32_t start = SelectionStart();
    std::uint32_t last = SelectionEnd();
    const CPsbManeger& units = Document().Text();
    // The selection's end is its last character, not the offset behind it. When that is a CR, its
    // LF goes too, so that no lone LF stays behind.
    if (units.CharAt(last) == u'\r' && last + 1 < Document().TextLength() && units.CharAt(last + 1) == u'\n')
        ++last;
    ReplaceAt(text, start, last + 1 - start, position, rangeEnd);
}

// Opens the user dictionaries that are switched on; one that is off keeps SpellNoLexicon. On
// failure no dictionary stays open, so the caller has just the session left to close.
bool CTesmoEV::OpenUserLexicons(std::uint16_t session, std::uint16_t& usLexicon, std::uint16_t& brLexicon) const
{
    usLexicon = brLexicon = SpellNoLexicon;
    if (UseUsDic != 0) {
        const std::int16_t id = SpellEng_OpenLex(session, SpellDictionaryFolder() + UsDicName, 0);
        if (id < 0)
            return false;
        usLexicon = std::uint16_t(id);
    }
    if (UseBrDic != 0) {
        const std::int16_t id = SpellEng_OpenLex(session, SpellDictionaryFolder() + BrDicName, 0);
        if (id < 0) {
            CloseUserLexicons(session, usLexicon, SpellNoLexicon);
            usLexicon = SpellNoLexicon;
            return false;
        }
        brLexicon = std::uint16_t(id);
    }
    return true;
}

// Skips ids that were never opened, and still closes the second lexicon when the first one fails.
bool CTesmoEV::CloseUserLexicons(std::uint16_t session, std::uint16_t usLexicon, std::uint16_t brLexicon) const
{
    bool closed = true;
    for (const std::uint16_t id : {usLexicon, brLexicon}) {
        if (id != SpellNoLexicon && SpellEng_CloseLex(session, id) < 0)
            closed = false;
    }
    return closed;
}

// Acquires in the order engine, session, lexicons, and releases lexicons before the session. Each
// early return has to undo what was opened up to that point.
void CTesmoEV::OnSpellCheck()
{
    CTesmoDoc& doc = Document();
    const std::uint32_t length = doc.TextLength();
    if (length == 0 || doc.IsEditLocked(true))
        return;
    if (!LoadSpellEngine()) {
        MessageBoxByStringId(SpellEngineMissingStringId, platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    const std::int16_t session = SpellEng_OpenSession();
    // Tested while still signed; as the unsigned handle below, a negative error would look like a
    // valid session.
    if (session < 0) {
        platform::RefusalBeep();
        return;
    }
    const auto handle = std::uint16_t(session);
    std::uint16_t us = SpellNoLexicon;
    std::uint16_t br = SpellNoLexicon;
    if (!OpenUserLexicons(handle, us, br)) {
        platform::RefusalBeep();
        SpellEng_CloseSession(handle);
        return;
    }
    std::uint32_t start = 0;
    std::uint32_t end = length;
    if (SelectionActive() && SelectionKind() == SelectionCharacters) {
        start = SelectionStart();
        // The selection's end is inclusive while the dialog's range is exclusive, hence the added
        // 1.
        end = std::min(SelectionEnd() + 1, length);
    }
    // A composer's dialog keeps clear of the header bar: its bottom edge is the anchor.
    int anchor = 0;
    if (!InMailWindow()) {
        // Climbs until an ancestor holds a visible header bar. Stopping at the window or MDI child
        // keeps the search from finding the bar of another composer; the anchor then stays 0.
        for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
            if (const auto* bar = up->findChild<CHeaderBar*>(); bar && bar->isVisible()) {
                anchor = bar->mapToGlobal(QPoint(0, bar->height())).y();
                break;
            }
            if (up->isWindow() || qobject_cast<QMdiSubWindow*>(up))
                break;
        }
    }
    bool nothingFound = false;
    {
        // The block destroys the dialog before the lexicons and session it works with are closed,
        // so its result is read out inside.
        CSpellCheckDialog dialog(handle, *this, start, end, anchor, window());
        dialog.DoModal();
        nothingFound = dialog.NothingFound();
    }
    CancelSelection(true);
    CloseUserLexicons(handle, us, br);
    SpellEng_CloseSession(handle);
    if (nothingFound)
        platform::ShowMessageBox(u"Good spelling."_s, QString(), platform::MB_OK | platform::MB_ICONINFORMATION);
}
