#include "editor/search/find_replace_maneger.h"

#include "foundation/text_search.h"

#include <algorithm>

CFindReplaceManeger FindReplaceManeger;

namespace {

constexpr char16_t kBlank = u' ';
constexpr char16_t kDoubleQuote = u'"';
constexpr char16_t kGreaterThan = u'>';
constexpr char16_t kEquals = u'=';

unsigned UnitValue(QChar unit)
{
    return unit.unicode();
}
unsigned UnitValue(char unit)
{
    return uchar(unit);
}

// The trailing-blank rule: a pattern of two or more units that ends in a blank.
template <typename Unit>
bool HasTrailingBlank(const Unit* pattern, qsizetype n, bool trailingBlank)
{
    return trailingBlank && n >= 2 && UnitValue(pattern[n - 1]) == kBlank;
}

// The place the pattern's blank falls on accepts any unit up to U+0020; the text's end counts as
// one (it reads as NUL).
template <typename Unit>
bool BlankPlaceAccepts(const Unit* place, const Unit* textEnd)
{
    return place >= textEnd || UnitValue(*place) <= kBlank;
}

// Shared by the two searches: find(buffer, length, pattern, first) finds the first or last start p
// with p + pattern length <= length. Starts run over [start, end); a match may run on past end up
// to textEnd. With the trailing-blank rule the pattern's first n - 1 units are searched and the
// unit after them tested; stepOver gives the next start after a rejected candidate.
template <typename Unit, typename Find, typename StepOver>
const Unit* SearchText(const Unit* start, const Unit* end, const Unit* pattern, qsizetype n, bool firstMatch,
                       bool trailingBlank, const Unit* textEnd, Find find, StepOver stepOver)
{
    if (!textEnd)
        textEnd = end;
    end = std::min(end, textEnd);
    if (!start || end <= start || n <= 0)
        return nullptr;
    const bool blankRule = HasTrailingBlank(pattern, n, trailingBlank);
    const qsizetype k = blankRule ? n - 1 : n;
    // Starts must lie before end and the compared units before textEnd; with the blank rule the
    // blank itself may fall on textEnd.
    auto searchLength = [&](const Unit* from, const Unit* lastStartPlusOne) {
        return std::min<qsizetype>(lastStartPlusOne - from + k - 1, textEnd - from);
    };
    if (!blankRule)
        return find(start, searchLength(start, end), pattern, k, firstMatch);
    if (firstMatch) {
        for (const Unit* from = start; from < end;) {
            const Unit* hit = find(from, searchLength(from, end), pattern, k, true);
            if (!hit)
                return nullptr;
            if (BlankPlaceAccepts(hit + k, textEnd))
                return hit;
            from = stepOver(hit);
        }
        return nullptr;
    }
    for (const Unit* limit = end; limit > start;) {
        const Unit* hit = find(start, searchLength(start, limit), pattern, k, false);
        if (!hit)
            return nullptr;
        if (BlankPlaceAccepts(hit + k, textEnd))
            return hit;
        limit = hit;
    }
    return nullptr;
}

}  // namespace

int CFindReplaceManeger::CompareWideCharsN(const QChar* a, const QChar* b, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

const QChar* CFindReplaceManeger::SearchWideText(const QChar* start, const QChar* end, QStringView pattern,
                                                 bool firstMatch, bool matchCase, bool trailingBlank,
                                                 const QChar* textEnd)
{
    auto find = [matchCase](const QChar* from, qsizetype length, const QChar* units, qsizetype k, bool first) {
        return FindInWideBuffer(from, length, QStringView(units, k), first, matchCase);
    };
    auto stepOver = [](const QChar* hit) { return hit + 1; };
    return SearchText(start, end, pattern.data(), pattern.size(), firstMatch, trailingBlank, textEnd, find, stepOver);
}

const char* CFindReplaceManeger::SearchByteText(const char* start, const char* end, QByteArrayView pattern,
                                                bool firstMatch, bool matchCase, bool trailingBlank,
                                                const char* textEnd)
{
    // The Shift_JIS search steps by whole characters, so a match never begins on a trail byte.
    auto find = [matchCase](const char* from, qsizetype length, const char* bytes, qsizetype k, bool first) {
        return FindInMbcsBuffer(from, length, QByteArrayView(bytes, k), first, matchCase);
    };
    auto stepOver = [](const char* hit) { return hit + (IsShiftJisLeadByte(uchar(*hit)) ? 2 : 1); };
    return SearchText(start, end, pattern.data(), pattern.size(), firstMatch, trailingBlank, textEnd, find, stepOver);
}

const QChar* CFindReplaceManeger::SkipPastFirstGreaterThan(const QChar* start, const QChar* end)
{
    if (!start || end <= start)
        return end;
    const QChar* found = std::find(start, end, QChar(kGreaterThan));
    return found == end ? end : found + 1;
}

QString CFindReplaceManeger::GetHtmlTagAttributeValue(const QChar* tagStart, QStringView attributeName,
                                                      const QChar** valuePosition) const
{
    if (valuePosition)
        *valuePosition = nullptr;
    if (!tagStart || !textEnd || textEnd <= tagStart)
        return {};
    const QChar* afterTag = SkipPastFirstGreaterThan(tagStart, textEnd);
    if (afterTag == textEnd && afterTag[-1] != QChar(kGreaterThan))
        return {};
    const QChar* tagClose = afterTag - 1;
    if (tagClose == tagStart)
        return {};
    const QChar* name = SearchWideText(tagStart, tagClose, attributeName, true, false, false, tagClose);
    if (!name)
        return {};
    const QChar* p = name + attributeName.size();
    bool quoted = false;
    for (; p < tagClose; ++p) {
        const char16_t c = p->unicode();
        if (c == kDoubleQuote)
            quoted = true;
        else if (c > kBlank && c != kEquals)
            break;
    }
    if (p == tagClose)
        return {};
    const QChar* value = p;
    for (; p < tagClose; ++p) {
        const char16_t c = p->unicode();
        if (c == kDoubleQuote || (quoted ? c < kBlank : c <= kBlank))
            break;
    }
    if (valuePosition)
        *valuePosition = value;
    return QString(value, p - value);
}
