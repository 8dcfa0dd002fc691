// The cells of a range as the painter sees them: position and colour of every unit, from the
// user keywords, the extended keyword sets, links, marked strings and quoted lines.
//
// Two-unit characters: a CR LF pair and a surrogate pair each fill two columns; their first unit's
// record is at the character's first column and the second unit's record right behind it, so the
// columns of a row rise by one per unit there. The painter draws a surrogate pair as one glyph in
// the first unit's cell, two columns wide.
//
// Every search below reads only the text of the range (or the few units around an offset that
// ColourRunStart looks at); a keyword or URL that runs past the range's end is not found in it.

#include "editor/view/tesmo_ev_window.h"

#include "editor/document/tesmo_doc.h"
#include "editor/keywords/keyword_sets.h"
#include "foundation/char_classes.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "foundation/text_conversions.h"

#include <QString>

#include <algorithm>
#include <array>
#include <bitset>
#include <limits>
#include <string_view>
#include <vector>

namespace {

// Units around an offset that ColourRunStart looks at for keywords and for links.
constexpr std::uint32_t kKeywordReach = 30;
constexpr std::uint32_t kLinkReach = 250;

char16_t FoldAscii(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z' ? char16_t(unit + 32) : unit;
}

bool IsAsciiLetterOrDigitUnit(char16_t unit)
{
    return (unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z');
}

bool EqualUnits(const char16_t* text, const char16_t* word, std::uint32_t length, bool caseSensitive)
{
    for (std::uint32_t i = 0; i < length; ++i) {
        if (caseSensitive ? text[i] != word[i] : FoldAscii(text[i]) != FoldAscii(word[i]))
            return false;
    }
    return true;
}

bool EqualUnitsAt(const TextUnits& text, std::uint32_t position, const char16_t* word, std::uint32_t length)
{
    for (std::uint32_t i = 0; i < length; ++i) {
        if (text[position + i] != word[i])
            return false;
    }
    return true;
}

// A colour of the settings as a cell's text colour (bit 31 is the background flag).
std::uint32_t TextColour(std::uint32_t colour)
{
    return colour & ~CellBackgroundBit;
}

// The words of one colour, indexed by their first unit so that a range is walked once however
// many words there are. One finder serves the window's colouring at a time (the UI thread).
class WordFinder {
public:
    struct Word {
        char16_t first = 0;
        const char16_t* units = nullptr;
        std::uint32_t length = 0;
        // Counts only between units that are not ASCII letters or digits.
        bool wholeWord = false;
    };

    void Start(bool caseSensitive)
    {
        m_caseSensitive = caseSensitive;
        m_words.clear();
        m_firsts.reset();
    }

    // maxUnits cuts the word (the user keywords hold at most 32 units).
    void Add(const QString& word, bool wholeWordFlag, std::uint32_t maxUnits)
    {
        const auto length = std::uint32_t(std::min<qsizetype>(word.size(), maxUnits));
        if (length == 0)
            return;
        const auto* units = reinterpret_cast<const char16_t*>(word.constData());
        // A word holding a character beyond Latin-1 is found inside any word.
        const bool wholeWord
            = wholeWordFlag && std::all_of(units, units + length, [](char16_t unit) { return unit <= 255; });
        const char16_t first = m_caseSensitive ? units[0] : FoldAscii(units[0]);
        m_words.push_back({first, units, length, wholeWord});
        m_firsts.set(first);
    }

    bool Empty() const { return m_words.empty(); }

    void Seal()
    {
        std::stable_sort(m_words.begin(), m_words.end(),
                         [](const Word& a, const Word& b) { return a.first < b.first; });
    }

    // Calls found(index, word) for every occurrence that lies wholly inside text[0..n).
    template <typename Found>
    void FindAll(const char16_t* text, std::uint32_t n, Found&& found) const
    {
        for (std::uint32_t i = 0; i < n; ++i) {
            const char16_t unit = m_caseSensitive ? text[i] : FoldAscii(text[i]);
            if (!m_firsts.test(unit))
                continue;
            const auto [begin, end] = std::equal_range(m_words.begin(), m_words.end(), Word{unit, nullptr, 0, false},
                                                       [](const Word& a, const Word& b) { return a.first < b.first; });
            for (auto word = begin; word != end; ++word) {
                if (word->length <= n - i
                    && EqualUnits(text + i + 1, word->units + 1, word->length - 1, m_caseSensitive))
                    found(i, *word);
            }
        }
    }

private:
    bool m_caseSensitive = true;
    std::vector<Word> m_words;
    std::bitset<65536> m_firsts;
};

WordFinder& Finder()
{
    static WordFinder finder;
    return finder;
}

// The user keywords of the workspace in the finder; false when there are none.
bool StartUserKeywords(WordFinder& finder, const EditorDisplaySettings& display)
{
    finder.Start(display.keywordCase);
    for (const QString& word : display.keywords)
        finder.Add(word, display.keywordWholeWord, EditorKeywordUnits);
    finder.Seal();
    return !finder.Empty();
}

// One extended keyword set in the finder; false when it is not coloured or holds no words.
bool StartKeywordSet(WordFinder& finder, const KeywordSet& set)
{
    if (set.colourDisplay == 0 || set.wordCount <= 0)
        return false;
    finder.Start(set.caseSensitive != 0);
    const int count = std::min(set.wordCount, kKeywordSetCapacity);
    for (int i = 0; i < count; ++i)
        finder.Add(set.words[std::size_t(i)], set.wholeWord != 0, std::numeric_limits<std::uint32_t>::max());
    finder.Seal();
    return !finder.Empty();
}

// Calls found(start, length) for every URL in text[0..n): a scheme (ASCII letters without case)
// and what MeasureUrlToken takes from it. Every scheme ends with its colon, so only the places
// before a colon are compared: every paint looks for URLs in all the text it paints.
static_assert(std::all_of(EditorUrlSchemes.begin(), EditorUrlSchemes.end(),
                          [](std::u16string_view scheme) { return !scheme.empty() && scheme.back() == u':'; }));

template <typename Found>
void ForEachUrl(const char16_t* text, std::uint32_t n, Found&& found)
{
    const QStringView all(text, qsizetype(n));
    for (const std::u16string_view scheme : EditorUrlSchemes) {
        const auto schemeLength = std::uint32_t(scheme.size());
        if (schemeLength > n)
            continue;
        std::uint32_t open = 0;  // URLs found before end here
        for (qsizetype colon = all.indexOf(u':', schemeLength - 1); colon >= 0; colon = all.indexOf(u':', colon + 1)) {
            const std::uint32_t i = std::uint32_t(colon) + 1 - schemeLength;
            if (i < open || !EqualUnits(text + i, scheme.data(), schemeLength, false))
                continue;
            const auto length = std::uint32_t(MeasureUrlToken(text + i, qsizetype(n - i)));
            if (length == 0)
                continue;
            found(i, length);
            open = i + length;
        }
    }
}

// Calls found(start, length) for every mail address in text[0..n).
template <typename Found>
void ForEachMailAddress(const char16_t* text, std::uint32_t n, Found&& found)
{
    std::uint32_t p = 0;
    while (p < n) {
        qsizetype start = 0;
        const auto length = std::uint32_t(FindMailAddressAt(text + p, qsizetype(n - p), &start));
        if (length == 0)
            return;
        found(p + std::uint32_t(start), length);
        p += std::uint32_t(start) + length;
    }
}

void Paint(std::span<CellAttribute> records, std::uint32_t first, std::uint32_t length, std::uint32_t colour)
{
    const auto end = std::size_t(std::min<std::uint64_t>(std::uint64_t(first) + length, records.size()));
    for (std::size_t i = first; i < end; ++i)
        records[i].colour = colour;
}

// The number of units from..to covers: to is cut to the text and to CellRangeLimit units, and the
// LF of a closing CR joins it. 0 for an empty range.
std::uint32_t RangeUnits(const CTesmoDoc& doc, std::uint32_t from, std::uint32_t to)
{
    const std::uint32_t len = doc.TextLength();
    if (len == 0 || from >= len || to < from)
        return 0;
    to = std::min(to, len - 1);
    if (to - from >= CellRangeLimit)
        to = from + CellRangeLimit - 1;
    std::uint32_t n = to - from + 1;
    if (doc.Text().CharAt(to) == UnitCr && to + 1 < len && doc.Text().CharAt(to + 1) == UnitLf)
        ++n;
    return n;
}

}  // namespace

std::uint32_t CTesmoEV::BuildCellAttributes(std::uint32_t from, std::uint32_t to,
                                            std::span<CellAttribute> records) const
{
    const CTesmoDoc& doc = Document();
    const std::uint32_t rowCount = doc.RowCount();
    const std::uint32_t n = std::min<std::uint32_t>(RangeUnits(doc, from, to), std::uint32_t(records.size()));
    if (n == 0 || rowCount == 0)
        return 0;
    const std::uint32_t len = doc.TextLength();
    const TextUnits text(doc.Text());
    const std::uint32_t* starts = doc.RowStarts();
    const auto tab = int(TabWidth());
    const int left = HorizontalScroll();
    const int top = TopRow();

    // The row of from, then the rows one after the other: the columns before from are counted
    // from its row's start.
    std::uint32_t row = RowOfOffset(from);
    std::uint32_t q = RowStartOffset(row);
    std::uint32_t nextStart = row + 1 < rowCount ? starts[row + 1] : len;
    const std::uint32_t end = from + n;
    int column = 0;
    while (q < end) {
        while (q >= nextStart && row + 1 < rowCount) {
            ++row;
            column = 0;
            nextStart = row + 1 < rowCount ? starts[row + 1] : len;
        }
        const char16_t unit = text[q];
        int width = 0;
        std::uint32_t units = 1;
        if (unit == UnitTab) {
            width = tab - column % tab;
        } else {
            width = CharWidthAt(q);
            // A CR takes the unit behind it (its LF) and a surrogate pair is one character; the
            // layout walks them the same way.
            if (q + 1 < len && (unit == UnitCr || (QChar::isHighSurrogate(unit) && QChar::isLowSurrogate(text[q + 1]))))
                units = 2;
        }
        for (std::uint32_t j = 0; j < units; ++j) {
            if (q + j >= from && q + j < end)
                records[q + j - from] = {column + int(j) - left, int(row) - top, 0};
        }
        column += width;
        q += units;
    }

    ColorizeRow(from, from + n - 1, records.first(n));
    ColorQuotedLines(from, from + n - 1, records.first(n));
    return n;
}

void CTesmoEV::ColorizeExtendedKeywords(std::uint32_t from, const char16_t* text, std::uint32_t n,
                                        std::span<CellAttribute> records) const
{
    const EditorDisplaySettings& display = TheEditorDisplay();
    WordFinder& finder = Finder();
    const auto paintWords = [&](std::uint32_t colour) {
        finder.FindAll(text, n, [&](std::uint32_t i, const WordFinder::Word& word) {
            if (!word.wholeWord || IsWholeWordAt(from + i, word.length))
                Paint(records, i, word.length, colour);
        });
    };
    if (StartUserKeywords(finder, display))
        paintWords(TextColour(display.keyword));
    for (const KeywordSet& set : TheKeywordManager().Sets()) {
        if (StartKeywordSet(finder, set))
            paintWords(TextColour(set.colour));
    }
}

void CTesmoEV::ColorizeRow(std::uint32_t from, std::uint32_t to, std::span<CellAttribute> records) const
{
    const CTesmoDoc& doc = Document();
    const std::uint32_t n = std::min<std::uint32_t>(RangeUnits(doc, from, to), std::uint32_t(records.size()));
    if (n == 0)
        return;
    const char16_t* text = doc.Text().PointerAt(from, n);
    const EditorDisplaySettings& display = TheEditorDisplay();
    ColorizeExtendedKeywords(from, text, n, records);

    if (ClickableUrlEmail) {
        const std::uint32_t link = TextColour(display.link);
        const auto paintLink = [&](std::uint32_t start, std::uint32_t length) { Paint(records, start, length, link); };
        ForEachUrl(text, n, paintLink);
        ForEachMailAddress(text, n, paintLink);
    }

    // A marked string whose text was changed in place is no longer the string that was marked.
    const std::uint32_t background = CellBackgroundBit | display.markedStringBackground;
    const std::uint32_t len = doc.TextLength();
    const std::uint32_t count = std::min<std::uint32_t>(doc.markedStringCount, MarkedStringCapacity);
    for (std::uint32_t k = 0; k < count; ++k) {
        const MarkedString& mark = doc.markedStrings[k];
        if (mark.length == 0 || mark.length > MarkedStringTextUnits || mark.position >= len
            || mark.length > len - mark.position)
            continue;
        if (mark.position >= from + n || mark.position + mark.length <= from)
            continue;
        if (!EqualUnits(doc.Text().PointerAt(mark.position, mark.length), mark.text.data(), mark.length, true))
            continue;
        const std::uint32_t first = std::max(mark.position, from);
        Paint(records, first - from, mark.position + mark.length - first, background);
    }
}

void CTesmoEV::ColorQuotedLines(std::uint32_t from, std::uint32_t to, std::span<CellAttribute> records) const
{
    if (Option(OptionQuoteColouring) != 0)
        return;
    const CTesmoDoc& doc = Document();
    const std::uint32_t n = std::min<std::uint32_t>(RangeUnits(doc, from, to), std::uint32_t(records.size()));
    if (n == 0)
        return;
    const std::uint32_t len = doc.TextLength();
    const TextUnits text(doc.Text());
    const std::uint32_t end = from + n;
    const auto reach = std::uint32_t(CheckedQuoteMarkReach(ULCommentLELen));
    const bool prior = PriorToULComment != 0;

    // The start of the line holding from: the first row of from's row whose start follows a CR LF.
    std::uint32_t lineStart = 0;
    if (doc.RowCount() > 0) {
        std::uint32_t row = RowOfOffset(from);
        std::uint32_t start = RowStartOffset(row);
        while (row > 0 && !(start >= 2 && text[start - 1] == UnitLf && text[start - 2] == UnitCr))
            start = doc.RowStarts()[--row];
        lineStart = start;
    } else {
        for (lineStart = from; lineStart >= 2 && !(text[lineStart - 1] == UnitLf && text[lineStart - 2] == UnitCr);)
            --lineStart;
    }
    // Where the line that holds q (at or behind lineOf) ends: behind its LF, or end. Nothing between
    // a line's start and from ends a line, so the search may begin one unit before from.
    const auto lineEnd = [&](std::uint32_t q, std::uint32_t lineOf) {
        q = std::max(q, from > lineOf + 1 ? from - 1 : lineOf);
        for (; q < end; ++q) {
            if (text[q] == UnitCr && q + 1 < len && text[q + 1] == UnitLf)
                return q + 2;
        }
        return end;
    };

    const auto applyMark = [&](const char16_t* mark, std::uint32_t markLength, std::uint32_t colour, bool nested) {
        const auto markAt
            = [&](std::uint32_t q) { return markLength <= len - q && EqualUnitsAt(text, q, mark, markLength); };
        for (std::uint32_t s = lineStart; s < end;) {
            // Only the first occurrence on a line counts, and only within reach of the line's start.
            std::uint32_t q = s;
            bool found = false;
            for (; q <= s + reach && q < end; ++q) {
                if (text[q] == UnitCr && q + 1 < len && text[q + 1] == UnitLf)
                    break;
                if (markAt(q)) {
                    found = true;
                    break;
                }
            }
            const std::uint32_t spanEnd = lineEnd(q, s);
            if (found) {
                std::uint32_t quoteColour = colour;
                if (nested && ColorMultiReferences)
                    quoteColour
                        = QuoteDepthColour(QuoteDepth(q, len, QStringView(mark, qsizetype(markLength))), colour);
                for (std::uint32_t p = std::max(q, from); p < spanEnd; ++p) {
                    CellAttribute& cell = records[p - from];
                    if (prior ? cell.colour == 0 : (cell.colour & CellBackgroundBit) == 0)
                        cell.colour = quoteColour;
                }
            }
            s = spanEnd;
        }
    };

    for (const QuoteMarkSetting& quote : QuoteMarkSettings()) {
        if (quote.mark->isEmpty())
            continue;
        const auto colour = TextColour(std::uint32_t(quote.colour));
        const bool nested = quote.mark == &UserLineComment;
        applyMark(reinterpret_cast<const char16_t*>(quote.mark->constData()), std::uint32_t(quote.mark->size()), colour,
                  nested);
        if (ULCommentApplyZen) {
            const QString wide = ConvertToFullWidth(*quote.mark);
            if (!wide.isEmpty() && wide != *quote.mark)
                applyMark(reinterpret_cast<const char16_t*>(wide.constData()), std::uint32_t(wide.size()), colour,
                          nested);
        }
    }
}

// A run "reaches" p when it starts before p and ends at or behind it: a run that ends right at an
// edit may have lost its colour through it (a whole word that the typed letter joins to another).
std::uint32_t CTesmoEV::ColourRunStart(std::uint32_t offset) const
{
    const CTesmoDoc& doc = Document();
    const std::uint32_t len = doc.TextLength();
    const std::uint32_t p = std::min(offset, len);
    if (len == 0)
        return p;
    std::uint32_t result = FindExtendedKeywordHit(p);
    // The earliest start among the runs that reach p.
    const auto consider = [&](std::uint32_t start, std::uint32_t length) {
        if (start < p && start + length >= p)
            result = std::min(result, start);
    };
    if (result == p && ClickableUrlEmail) {
        const std::uint32_t low = p > kLinkReach ? p - kLinkReach : 0;
        const std::uint32_t high = std::min(len, p + kLinkReach + 1);
        const auto considerInWindow = [&](std::uint32_t start, std::uint32_t length) { consider(low + start, length); };
        const char16_t* window = doc.Text().PointerAt(low, high - low);
        ForEachUrl(window, high - low, considerInWindow);
        if (result == p)
            ForEachMailAddress(window, high - low, considerInWindow);
    }

    const std::uint32_t count = std::min<std::uint32_t>(doc.markedStringCount, MarkedStringCapacity);
    for (std::uint32_t k = 0; k < count; ++k) {
        const MarkedString& mark = doc.markedStrings[k];
        if (mark.position < result && std::uint64_t(mark.position) + mark.length >= result)
            result = mark.position;
    }
    return AdjustForQuoteMark(result);
}

std::uint32_t CTesmoEV::FindExtendedKeywordHit(std::uint32_t offset) const
{
    const CTesmoDoc& doc = Document();
    const std::uint32_t len = doc.TextLength();
    const std::uint32_t p = std::min(offset, len);
    if (len == 0)
        return p;
    std::uint32_t result = p;
    const std::uint32_t low = p > kKeywordReach ? p - kKeywordReach : 0;
    const std::uint32_t high = std::min(len, p + kKeywordReach + 1);
    WordFinder& finder = Finder();
    const auto findWords = [&] {
        finder.FindAll(doc.Text().PointerAt(low, high - low), high - low,
                       [&](std::uint32_t i, const WordFinder::Word& word) {
                           if (low + i < p && low + i + word.length >= p)
                               result = std::min(result, low + i);
                       });
    };
    // The user's keywords first; the sets only when none of them reaches p.
    if (StartUserKeywords(finder, TheEditorDisplay()))
        findWords();
    if (result == p) {
        for (const KeywordSet& set : TheKeywordManager().Sets()) {
            if (StartKeywordSet(finder, set))
                findWords();
        }
    }
    return result;
}

// A repaint must not start between the units of a quote mark.
std::uint32_t CTesmoEV::AdjustForQuoteMark(std::uint32_t offset) const
{
    if (Option(OptionQuoteColouring) != 0)
        return offset;
    const CTesmoDoc& doc = Document();
    const std::uint32_t len = doc.TextLength();
    std::uint32_t result = std::min(offset, len);
    for (const QuoteMarkSetting& quote : QuoteMarkSettings()) {
        if (result == 0)
            break;
        const QString& mark = *quote.mark;
        if (mark.size() == 2) {
            if (result < len && doc.Text().CharAt(result - 1) == mark[0].unicode()
                && doc.Text().CharAt(result) == mark[1].unicode())
                --result;
        } else if (mark.size() == 1 && ULCommentApplyZen) {
            const QString wide = ConvertToFullWidth(mark);
            if (!wide.isEmpty() && doc.Text().CharAt(result - 1) == wide[0].unicode())
                --result;
        }
    }
    return result;
}

bool CTesmoEV::IsWholeWordAt(std::uint32_t offset, std::uint32_t length) const
{
    const CTesmoDoc& doc = Document();
    const std::uint32_t len = doc.TextLength();
    const char16_t before = offset > 0 && offset <= len ? doc.Text().CharAt(offset - 1) : 0;
    const char16_t after = std::uint64_t(offset) + length < len ? doc.Text().CharAt(offset + length) : 0;
    return !IsAsciiLetterOrDigitUnit(before) && !IsAsciiLetterOrDigitUnit(after);
}
