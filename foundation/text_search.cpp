/*
 * Finds, counts, replaces and trims text in two forms, UTF-16 and Shift_JIS bytes, and holds small
 * character tests and number conversions. Pattern searches over UTF-16 go through WideSearch,
 * which checks the arguments and picks the forward or the backward scan. Those over bytes go
 * through MbcsSearch, which walks from character to character, because a trail byte can have the
 * value of an ASCII letter. Replacing and counting are loops around these two searches and differ
 * in where they go on after a hit. No state is kept between calls, and the views returned by the
 * trimming routines point into the caller's text.
 */
#include "foundation/text_search.h"

#include "platform/code_page_932.h"

#include <algorithm>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>

using namespace Qt::StringLiterals;
#endif

// Where the processor has AVX2 (asked at run time, the build assumes only SSE2), the forward search
// screens sixteen positions at a time: a search over a large file is as fast as its loads.
#if defined(__x86_64__) && defined(__GNUC__)
#define KORVI_TEXT_SEARCH_AVX2 1
#include <immintrin.h>
#endif

namespace {

constexpr char16_t kFullWidthSpace = 0x3000;

bool IsAsciiLetter(char16_t c)
{
    // Setting bit 0x20 joins both cases, and the unsigned difference turns two range tests into
    // one. 'Q' (0x51) becomes 0x71, 16 above 'a', and passes; '[' (0x5B) becomes 0x7B, 26 above,
    // and fails. Smaller codes wrap to huge values.
    return unsigned((c | 0x20) - u'a') < 26u;
}

char16_t FoldAscii(char16_t c)
{
    // Letters outside ASCII, such as accented or full-width capitals, stay as they are, so UTF-16
    // searches that ignore case still tell their cases apart.
    return unsigned(c - u'A') < 26u ? char16_t(c + 0x20) : c;
}

uchar FoldAsciiByte(uchar c)
{
    return unsigned(c - 'A') < 26u ? uchar(c + 0x20) : c;
}

// Trail byte of a double-byte character folded: the full-width capitals 0x8260-0x8279 become the
// small letters 0x8281-0x829A.
uchar FoldShiftJisTrail(uchar lead, uchar trail)
{
    // The lead byte has to be tested as well: behind another lead the same trail values belong to
    // unrelated characters.
    return lead == 0x82 && trail >= 0x60 && trail <= 0x79 ? uchar(trail + 0x21) : trail;
}

#if defined(__SSE2__)
// ASCII capitals of eight characters turned into small letters; everything else unchanged.
__m128i FoldAsciiBlock(__m128i chars)
{
    const __m128i offset = _mm_sub_epi16(chars, _mm_set1_epi16('A'));
    // SSE2 has no unsigned 16-bit comparison, so a saturating subtraction of 25 stands in: it
    // leaves zero exactly for offsets 0 to 25. 'Z' has offset 25 and gives 0, '[' has 26 and gives
    // 1, and '@' wraps to 0xFFFF and stays far above zero.
    const __m128i isCapital = _mm_cmpeq_epi16(_mm_subs_epu16(offset, _mm_set1_epi16(25)), _mm_setzero_si128());
    return _mm_add_epi16(chars, _mm_and_si128(isCapital, _mm_set1_epi16(0x20)));
}
#endif

// Compares k units at s with the pattern; the caller guarantees that both sides hold that many.
// With k 0 the result is true.
bool WideMatchesAt(const char16_t* s, const char16_t* pattern, qsizetype k, bool caseSensitive)
{
    if (caseSensitive)
        return std::memcmp(s, pattern, size_t(k) * sizeof(char16_t)) == 0;
    // The index is shared by both loops: of 11 units the block loop compares 8 and the single loop
    // the last 3.
    qsizetype i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= k; i += 8) {
        const __m128i text = FoldAsciiBlock(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
        const __m128i wanted = FoldAsciiBlock(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern + i)));
        // The mask has one bit for each of the 16 bytes, so 0xFFFF means that all eight units are
        // equal.
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(text, wanted)) != 0xFFFF)
            return false;
    }
#endif
    for (; i < k; ++i) {
        if (s[i] != pattern[i] && FoldAscii(s[i]) != FoldAscii(pattern[i]))
            return false;
    }
    return true;
}

// A candidate screen for one pattern character: (c | orMask) == value holds exactly for the
// characters that compare equal to it (both cases of an ASCII letter, else the character itself).
struct Screen {
    // 0x20 for an ASCII letter, else 0. A value of 0 makes the test a plain comparison.
    char16_t orMask;
    char16_t value;
    bool accepts(char16_t c) const { return char16_t(c | orMask) == value; }
};

// The mask is limited to letters because other pairs also differ in bit 0x20 alone: '[' and '{'
// would otherwise pass for each other.
Screen ScreenFor(char16_t c, bool caseSensitive)
{
    if (!caseSensitive && IsAsciiLetter(c))
        return {0x20, char16_t(c | 0x20)};
    return {0, c};
}

#if defined(KORVI_TEXT_SEARCH_AVX2)
// The screen of WideSearchForward sixteen positions at a time, from *from while a whole block of
// starts lies at or before lastStart; *from is left at the first start not yet tried.
__attribute__((target("avx2"))) const char16_t* WideScreenForwardAvx2(const char16_t* s, qsizetype lastStart,
                                                                      const char16_t* pattern, qsizetype k,
                                                                      bool caseSensitive, Screen head, Screen tail,
                                                                      qsizetype* from)
{
    const __m256i headOr = _mm256_set1_epi16(short(head.orMask));
    const __m256i headValue = _mm256_set1_epi16(short(head.value));
    const __m256i tailOr = _mm256_set1_epi16(short(tail.orMask));
    const __m256i tailValue = _mm256_set1_epi16(short(tail.value));
    qsizetype p = *from;
    // The bound keeps the sixteen starts at or below lastStart, which also keeps the second load
    // inside the text, since it ends at p + k + 14. With 20 units and k 3, lastStart is 17: one
    // block tries starts 0 to 15, and 16 and 17 are left to the caller.
    for (; p + 16 <= lastStart + 1; p += 16) {
        const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + p));
        // Loads the units k - 1 further on, so that each lane holds the last pattern position for
        // the start in the same lane of the first load.
        const __m256i last = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + p + k - 1));
        const __m256i hits = _mm256_and_si256(_mm256_cmpeq_epi16(_mm256_or_si256(first, headOr), headValue),
                                              _mm256_cmpeq_epi16(_mm256_or_si256(last, tailOr), tailValue));
        unsigned mask = unsigned(_mm256_movemask_epi8(hits));
        while (mask != 0) {
            // The byte mask has two bits per unit, so the bit number is halved: a mask of 0x0030
            // has its lowest bit at 4, which is lane 2. Taking the lowest lane first gives the
            // earliest match.
            const int lane = __builtin_ctz(mask) / 2;
            if (WideMatchesAt(s + p + lane, pattern, k, caseSensitive)) {
                *from = p;
                return s + p + lane;
            }
            // Drops both bits of the rejected lane; one left standing would bring up the same lane
            // again.
            mask &= ~(3u << (2 * lane));
        }
    }
    *from = p;
    return nullptr;
}
#endif

// Positions 0..n-k are tried; the first and last pattern characters screen eight (or sixteen)
// positions at a time before the whole pattern is compared.
const char16_t* WideSearchForward(const char16_t* s, qsizetype n, const char16_t* pattern, qsizetype k,
                                  bool caseSensitive)
{
    // Needs 1 <= k <= n, which WideSearch has checked: an empty pattern has no first or last
    // character to build the screens from.
    const qsizetype lastStart = n - k;
    const Screen head = ScreenFor(pattern[0], caseSensitive);
    const Screen tail = ScreenFor(pattern[k - 1], caseSensitive);
    // The position runs on through the loops below, from the widest blocks to single starts, so no
    // start is skipped or tried twice.
    qsizetype p = 0;
#if defined(KORVI_TEXT_SEARCH_AVX2)
    // The function called here is compiled for AVX2 whatever the build assumes, so it may run only
    // after this test. On a miss it has moved p behind the blocks it tried.
    if (__builtin_cpu_supports("avx2")) {
        if (const char16_t* hit = WideScreenForwardAvx2(s, lastStart, pattern, k, caseSensitive, head, tail, &p))
            return hit;
    }
#endif
#if defined(__SSE2__)
    const __m128i headOr = _mm_set1_epi16(short(head.orMask));
    const __m128i headValue = _mm_set1_epi16(short(head.value));
    const __m128i tailOr = _mm_set1_epi16(short(tail.orMask));
    const __m128i tailValue = _mm_set1_epi16(short(tail.value));
    for (; p + 8 <= lastStart + 1; p += 8) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + p));
        const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + p + k - 1));
        const __m128i hits = _mm_and_si128(_mm_cmpeq_epi16(_mm_or_si128(first, headOr), headValue),
                                           _mm_cmpeq_epi16(_mm_or_si128(last, tailOr), tailValue));
        unsigned mask = unsigned(_mm_movemask_epi8(hits));
        while (mask != 0) {
            const int lane = __builtin_ctz(mask) / 2;
            if (WideMatchesAt(s + p + lane, pattern, k, caseSensitive))
                return s + p + lane;
            mask &= ~(3u << (2 * lane));
        }
    }
#endif
    // Takes the starts that no longer fill a block, or the whole range in a build without SSE2.
    for (; p <= lastStart; ++p) {
        if (head.accepts(s[p]) && tail.accepts(s[p + k - 1]) && WideMatchesAt(s + p, pattern, k, caseSensitive))
            return s + p;
    }
    return nullptr;
}

// Mirror of WideSearchForward that returns the match with the highest start. It needs 1 <= k <= n
// as well.
const char16_t* WideSearchBackward(const char16_t* s, qsizetype n, const char16_t* pattern, qsizetype k,
                                   bool caseSensitive)
{
    const Screen head = ScreenFor(pattern[0], caseSensitive);
    const Screen tail = ScreenFor(pattern[k - 1], caseSensitive);
    qsizetype p = n - k;  // highest start not yet tried
#if defined(__SSE2__)
    const __m128i headOr = _mm_set1_epi16(short(head.orMask));
    const __m128i headValue = _mm_set1_epi16(short(head.value));
    const __m128i tailOr = _mm_set1_epi16(short(tail.orMask));
    const __m128i tailValue = _mm_set1_epi16(short(tail.value));
    // A block covers the starts p - 7 to p, so p has to be at least 7. The second load ends at p +
    // k - 1, which is inside the text because p never exceeds n - k.
    for (; p >= 7; p -= 8) {
        const qsizetype base = p - 7;
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + base));
        const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + base + k - 1));
        const __m128i hits = _mm_and_si128(_mm_cmpeq_epi16(_mm_or_si128(first, headOr), headValue),
                                           _mm_cmpeq_epi16(_mm_or_si128(last, tailOr), tailValue));
        unsigned mask = unsigned(_mm_movemask_epi8(hits));
        while (mask != 0) {
            // The highest set bit gives the last candidate in the block: for a mask of 0x0C30 that
            // is bit 11, lane 5. Going from high to low makes the first full match the last one in
            // the text.
            const int lane = (31 - __builtin_clz(mask)) / 2;
            if (WideMatchesAt(s + base + lane, pattern, k, caseSensitive))
                return s + base + lane;
            mask &= ~(3u << (2 * lane));
        }
    }
#endif
    for (; p >= 0; --p) {
        if (head.accepts(s[p]) && tail.accepts(s[p + k - 1]) && WideMatchesAt(s + p, pattern, k, caseSensitive))
            return s + p;
    }
    return nullptr;
}

// Steps through the pattern by characters when case is ignored. Folding byte by byte would turn
// trail byte 0x41 into 0x61 and so equate two different double-byte characters.
bool MbcsMatchesAt(const uchar* s, const uchar* pattern, qsizetype k, bool caseSensitive)
{
    if (caseSensitive)
        return std::memcmp(s, pattern, size_t(k)) == 0;
    qsizetype i = 0;
    while (i < k) {
        const uchar a = s[i];
        const uchar b = pattern[i];
        // A lead byte that ends the pattern has no trail byte to read, so it is compared as a
        // single byte below.
        if (IsShiftJisLeadByte(b) && i + 1 < k) {
            // Equal lead bytes make both sides double-byte characters of the same row.
            if (a != b || FoldShiftJisTrail(a, s[i + 1]) != FoldShiftJisTrail(b, pattern[i + 1]))
                return false;
            i += 2;
        } else {
            if (FoldAsciiByte(a) != FoldAsciiByte(b))
                return false;
            ++i;
        }
    }
    return true;
}

// Walks forward even when the last match is wanted, remembering the latest hit: from the middle of
// a byte text it cannot be told whether a byte is a lead or a trail byte. The buffer must
// therefore begin on a character. With caseSensitive false, the full-width letters behind lead
// byte 0x82 match in both cases too, unlike in WideSearch.
const char* MbcsSearch(const char* buffer, qsizetype length, QByteArrayView pattern, bool first, bool caseSensitive,
                       bool crEndsLeadByte)
{
    if (!buffer || length < 1)
        return nullptr;
    const qsizetype k = pattern.size();
    if (k > length)
        return nullptr;
    const auto* s = reinterpret_cast<const uchar*>(buffer);
    const auto* pat = reinterpret_cast<const uchar*>(pattern.data());
    if (length < 2 && k > 0 && IsShiftJisLeadByte(pat[0]))
        return nullptr;
    // The first byte is folded once, outside the loop, and spares the full comparison at most
    // positions. For an empty pattern it is not used.
    const uchar head = k > 0 ? (caseSensitive ? pat[0] : FoldAsciiByte(pat[0])) : 0;
    const char* found = nullptr;
    qsizetype p = 0;
    while (p + k <= length) {
        if (k == 0 || (caseSensitive ? s[p] == head : FoldAsciiByte(s[p]) == head)) {
            if (MbcsMatchesAt(s + p, pat, k, caseSensitive)) {
                found = buffer + p;
                if (first)
                    return found;
            }
        }
        // Only an empty pattern gets here with p equal to length. Leaving now avoids reading the
        // byte behind the buffer.
        if (p >= length)
            break;  // an empty pattern also matches at the very end
        // A double-byte character is stepped over whole, so that no match starts on its trail
        // byte. With crEndsLeadByte a lead byte directly before a CR counts as one byte: in 0x81
        // 0x0D 0x0A a search for CR LF then finds it at 1, while the plain walk steps from 0 to 2
        // and misses it.
        if (IsShiftJisLeadByte(s[p]) && !(crEndsLeadByte && p + 1 < length && s[p + 1] == '\r'))
            p += 2;
        else
            p += 1;
    }
    return found;
}

// Holds the argument checks that both scans rely on. An empty text gives null, even for an empty
// pattern.
const QChar* WideSearch(const QChar* buffer, qsizetype length, QStringView pattern, bool first, bool caseSensitive)
{
    if (!buffer || length < 1)
        return nullptr;
    const qsizetype k = pattern.size();
    if (k > length)
        return nullptr;
    // An empty pattern matches at the start when searching first, else behind the last character.
    // The pointer returned then must not be read through.
    if (k == 0)
        return first ? buffer : buffer + length;
    const auto* s = reinterpret_cast<const char16_t*>(buffer);
    const char16_t* hit = first ? WideSearchForward(s, length, pattern.utf16(), k, caseSensitive)
                                : WideSearchBackward(s, length, pattern.utf16(), k, caseSensitive);
    return hit ? buffer + (hit - s) : nullptr;
}

// The sizes are compared first because WideMatchesAt reads the same number of units from both
// sides.
bool EqualsNoCase(QStringView a, QStringView b)
{
    return a.size() == b.size()
           && WideMatchesAt(reinterpret_cast<const char16_t*>(a.data()), reinterpret_cast<const char16_t*>(b.data()),
                            a.size(), false);
}

// Shared replacing loop for both widths; next returns the index of the following match from a
// position, or a negative number. Copied replacements are not searched again, and matches do not
// overlap: replacing "aa" by "b" in "aaa" gives "ba". An empty find leaves the text as it is.
template <typename Text, typename Find>
Text ReplaceEach(const Text& text, Find find, Find replacement, bool* replaced,
                 qsizetype (*next)(const Text&, qsizetype, Find))
{
    bool any = false;
    Text result;
    if (!text.isEmpty() && !find.isEmpty()) {
        qsizetype pos = 0;
        const qsizetype n = text.size();
        while (pos < n) {
            const qsizetype at = next(text, pos, find);
            if (at < 0)
                break;
            // Nothing is reserved before the first match, so a text without one costs no
            // allocation. The extra quarter for a longer replacement is an estimate, and the
            // result still grows when that is too little.
            if (!any)
                result.reserve(n + (replacement.size() > find.size() ? n / 4 : 0));
            any = true;
            result.append(text.constData() + pos, at - pos);
            result.append(replacement);
            pos = at + find.size();
        }
        if (any)
            result.append(text.constData() + pos, n - pos);
    }
    // The flag is written in both cases, so an earlier true is overwritten. ReplaceGathering
    // builds the gathering variant on top of this.
    if (replaced)
        *replaced = any;
    return any ? result : text;
}

qsizetype NextWideNoCase(const QString& text, qsizetype pos, QStringView find)
{
    return FindNoCaseFrom(text, pos, find);
}

// Ties the byte search to the function type that ReplaceEach expects. The position has to be the
// start of a character.
qsizetype NextMbcsNoCase(const QByteArray& bytes, qsizetype pos, QByteArrayView find)
{
    return FindInMbcsStringFrom(bytes, pos, find);
}

}  // namespace

bool IsShiftJisLeadByte(uchar byte)
{
    return platform::IsCp932LeadByte(byte);
}

const QChar* FindInWideBuffer(const QChar* buffer, qsizetype length, QStringView pattern, bool first,
                              bool caseSensitive)
{
    return WideSearch(buffer, length, pattern, first, caseSensitive);
}

// Gives the same results as FindInWideBuffer; first and caseSensitive decide here too.
const QChar* FindInWideBufferFirstExact(const QChar* buffer, qsizetype length, QStringView pattern, bool first,
                                        bool caseSensitive)
{
    return WideSearch(buffer, length, pattern, first, caseSensitive);
}

const char* FindInMbcsBuffer(const char* buffer, qsizetype length, QByteArrayView pattern, bool first,
                             bool caseSensitive)
{
    return MbcsSearch(buffer, length, pattern, first, caseSensitive, false);
}

// Differs from FindInMbcsBuffer in one point: a lead byte directly before a CR is taken as a
// single byte, so the line end behind it can be found.
const char* FindInMbcsBufferCr(const char* buffer, qsizetype length, QByteArrayView pattern, bool first,
                               bool caseSensitive)
{
    return MbcsSearch(buffer, length, pattern, first, caseSensitive, true);
}

// Orders by the first unit that differs after folding, not by any language's rules. Capitals are
// folded to small letters, so '_' (0x5F) comes before 'A', which counts as 0x61.
int CompareNoCase(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t* x = a.utf16();
    const char16_t* y = b.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        if (x[i] == y[i])
            continue;
        const char16_t foldedX = FoldAscii(x[i]);
        const char16_t foldedY = FoldAscii(y[i]);
        if (foldedX != foldedY)
            return foldedX < foldedY ? -1 : 1;
    }
    // When one text begins with the other, the shorter comes first: "ab" before "abc".
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

qsizetype FindNoCase(QStringView text, QStringView pattern)
{
    return FindWideFrom(text.data(), text.size(), 0, pattern);
}

qsizetype FindNoCaseFrom(QStringView text, qsizetype start, QStringView pattern)
{
    return FindWideFrom(text.data(), text.size(), start, pattern);
}

// The result counts from the beginning of the buffer, not from start, so it can serve as the base
// of the next search.
qsizetype FindWideFrom(const QChar* buffer, qsizetype length, qsizetype start, QStringView pattern)
{
    // A start at or behind the end gives -1 even for an empty pattern, which otherwise matches at
    // start itself.
    if (!buffer || length < 1 || start < 0 || start >= length)
        return -1;
    const QChar* hit = WideSearch(buffer + start, length - start, pattern, true, false);
    return hit ? hit - buffer : -1;
}

qsizetype FindWideFromAlias(const QChar* buffer, qsizetype length, qsizetype start, QStringView pattern)
{
    return FindWideFrom(buffer, length, start, pattern);
}

qsizetype FindInMbcsString(QByteArrayView bytes, QByteArrayView pattern)
{
    return FindInMbcsStringFrom(bytes, 0, pattern);
}

// The start must be the first byte of a character. In 0x83 0x41, a search for "a" from 0 finds
// nothing, while from 1 the trail byte is taken for an 'A' and matches.
qsizetype FindInMbcsStringFrom(QByteArrayView bytes, qsizetype start, QByteArrayView pattern)
{
    if (bytes.isEmpty() || start < 0 || start >= bytes.size())
        return -1;
    const char* hit = MbcsSearch(bytes.data() + start, bytes.size() - start, pattern, true, false, false);
    return hit ? hit - bytes.data() : -1;
}

const QChar* FindFirstOfStrings(const QChar* buffer, qsizetype length, std::span<const QString> patterns,
                                int* patternIndex, bool first, bool caseSensitive)
{
    const QChar* best = nullptr;
    int bestIndex = -1;
    for (size_t i = 0; i < patterns.size(); ++i) {
        const QString& pattern = patterns[i];
        // An empty pattern would match at the edge of the buffer and beat the others.
        if (pattern.isEmpty())
            continue;
        // Searching first, only a start before the best one so far can win.
        qsizetype searchLength = length;
        // Shortens the range so that the last possible start is one before the best hit: with that
        // at 10 and a pattern of 4, 13 units are searched and the last start is 9. On a tie the
        // pattern earlier in the list therefore wins, as it does in the backward case through the
        // strict comparison.
        if (first && best)
            searchLength = qMin(length, (best - buffer) - 1 + pattern.size());
        const QChar* hit = WideSearch(buffer, searchLength, pattern, first, caseSensitive);
        if (hit && (!best || (first ? hit < best : hit > best))) {
            best = hit;
            bestIndex = int(i);
        }
    }
    // Written on a miss too, as -1.
    if (patternIndex)
        *patternIndex = bestIndex;
    return best;
}

qsizetype FindNthChar(QStringView text, int n, QChar ch)
{
    // Zero is answered with index 0 before the text is looked at, so even an empty text gives 0.
    if (n == 0)
        return 0;
    // Characters with codes from 64 up, which includes '@' and the ASCII letters, are not looked
    // for and give -1.
    if (n < 0 || ch.unicode() >= 64 || text.isEmpty())
        return -1;
    // Counts hits from 1: in "a,b,c" the second comma is at index 3.
    int seen = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == ch && ++seen == n)
            return i;
    }
    return -1;
}

qsizetype CountOccurrencesNoCase(QStringView text, QStringView pattern)
{
    if (text.isEmpty() || pattern.isEmpty() || text.size() < pattern.size())
        return 0;
    qsizetype count = 0;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype at = FindNoCaseFrom(text, pos, pattern);
        if (at < 0)
            break;
        ++count;
        // Goes on behind the whole match, so overlapping ones are not counted: "aa" occurs twice
        // in "aaaa". CountPartsBetween counts differently.
        pos = at + pattern.size();
    }
    return count;
}

namespace {

// Parts between separators over either width: find is the width's search from a position, and
// next says where the search goes on behind a hit, so that overlapping occurrences count.
template <typename Char, typename View, typename Find, typename Next>
qsizetype CountPartsBetween(const Char* buffer, qsizetype length, View separator, Find find, Next next)
{
    if (!buffer || length < 1)
        return 0;
    const qsizetype k = separator.size();
    // A text no longer than the separator is one part, even when it equals the separator. This
    // also keeps length - k positive for the code below.
    if (k == 0 || k >= length)
        return 1;
    qsizetype count = 0;
    qsizetype pos = 0;
    while (pos <= length - k) {
        const Char* hit = find(buffer + pos, length - pos);
        if (!hit)
            break;
        ++count;
        pos = next(hit - buffer);
    }
    // A separator at the very end closes the last part and opens no new one: "a,b" and "a,b," both
    // have two parts. Overlaps do count: with ",," the text "a,,,b" has hits at 1 and 2 and so
    // three parts.
    const bool endsWithSeparator = View(buffer + length - k, k) == separator;
    return endsWithSeparator ? count : count + 1;
}

}  // namespace

qsizetype CountSeparatedParts(const QChar* buffer, qsizetype length, QStringView separator)
{
    return CountPartsBetween(
        buffer, length, separator,
        [separator](const QChar* from, qsizetype n) { return WideSearch(from, n, separator, true, true); },
        [](qsizetype at) { return at + 1; });
}

qsizetype CountSeparatedPartsA(const char* buffer, qsizetype length, QByteArrayView separator)
{
    return CountPartsBetween(
        buffer, length, separator,
        [separator](const char* from, qsizetype n) { return MbcsSearch(from, n, separator, true, true, false); },
        // A match only ever starts on a character.
        [buffer](qsizetype at) { return at + (IsShiftJisLeadByte(uchar(buffer[at])) ? 2 : 1); });
}

qsizetype CountCharInString(QStringView text, QChar ch)
{
    return text.count(ch);
}

qsizetype CountByteInStringA(QByteArrayView bytes, char byte)
{
    return bytes.count(byte);
}

// Counts bytes, not characters: the trail byte in 0x83 0x5C counts as a backslash too.
qsizetype CountBackslashes(const char* bytes, qsizetype length)
{
    return bytes && length > 0 ? QByteArrayView(bytes, length).count('\\') : 0;
}

qsizetype CountCrBytes(const char* bytes, qsizetype length)
{
    return bytes && length > 0 ? QByteArrayView(bytes, length).count('\r') : 0;
}

QString ReplaceAllNoCase(const QString& text, QStringView search, QStringView replacement, bool* replaced)
{
    return ReplaceEach<QString, QStringView>(text, search, replacement, replaced, NextWideNoCase);
}

// Matches start on characters, and ASCII as well as full-width letters match in both cases,
// whereas ReplaceAllNoCase folds ASCII alone.
QByteArray ReplaceAllNoCaseA(const QByteArray& bytes, QByteArrayView search, QByteArrayView replacement, bool* replaced)
{
    return ReplaceEach<QByteArray, QByteArrayView>(bytes, search, replacement, replaced, NextMbcsNoCase);
}

namespace {

template <typename Text, typename View>
Text ReplaceGathering(const Text& text, View find, View replacement, bool* changed,
                      Text (*replaceAll)(const Text&, View, View, bool*))
{
    // A local flag is needed because replaceAll also writes false. The caller's flag is only ever
    // raised, so one flag can gather the outcome of several replacements in a row.
    bool any = false;
    Text result = replaceAll(text, find, replacement, &any);
    if (any && changed)
        *changed = true;
    return result;
}

}  // namespace

QString ReplaceEveryOccurrence(const QString& text, QStringView find, QStringView replacement, bool* changed)
{
    return ReplaceGathering(text, find, replacement, changed, ReplaceAllNoCase);
}

QByteArray ReplaceEveryOccurrenceA(const QByteArray& bytes, QByteArrayView find, QByteArrayView replacement,
                                   bool* changed)
{
    return ReplaceGathering(bytes, find, replacement, changed, ReplaceAllNoCaseA);
}

// Replaces both strings in one pass over the source, with case respected, so neither replacement
// is searched for the other string. Swapping 'a' and 'b' turns "ab" into "ba", where two passes
// one after the other would give "aa".
QString ReplaceTwoStrings(const QString& text, QStringView find1, QStringView replacement1, QStringView find2,
                          QStringView replacement2, bool* changed)
{
    if (text.isEmpty() || (find1.isEmpty() && find2.isEmpty()))
        return text;
    const QChar* data = text.constData();
    const qsizetype n = text.size();
    auto next = [&](QStringView find, qsizetype from) -> qsizetype {
        if (find.isEmpty() || from >= n)
            return -1;
        const QChar* hit = WideSearch(data + from, n - from, find, true, true);
        return hit ? hit - data : -1;
    };
    QString result;
    qsizetype pos = 0;
    qsizetype at1 = next(find1, 0);
    qsizetype at2 = next(find2, 0);
    bool any = false;
    while (at1 >= 0 || at2 >= 0) {
        // The nearer match is taken, and find1 wins when both start at the same place.
        const bool takeFirst = at1 >= 0 && (at2 < 0 || at1 <= at2);
        const qsizetype at = takeFirst ? at1 : at2;
        result.append(data + pos, at - pos);
        result.append(takeFirst ? replacement1 : replacement2);
        pos = at + (takeFirst ? find1.size() : find2.size());
        any = true;
        // A cached match that the replaced text overlapped is sought again from the new position.
        if (takeFirst || at1 < pos)
            at1 = next(find1, pos);
        if (!takeFirst || at2 < pos)
            at2 = next(find2, pos);
    }
    if (!any)
        return text;
    result.append(data + pos, n - pos);
    // Raised on a replacement and otherwise left alone, as in ReplaceEveryOccurrence.
    if (changed)
        *changed = true;
    return result;
}

QString DoubleDollarSigns(const QString& text, bool flag)
{
    if (!flag || !text.contains(u'$'))
        return text;
    // QString::replace works in place, so it is given a copy. It does not look at inserted text
    // again, so "a$b" becomes "a$$b" and the loop ends.
    QString result = text;
    return result.replace(QChar(u'$'), u"$$"_s);
}

QString TabsToBlanks(const QString& text)
{
    return ReplaceAllNoCase(text, u"\t", u" ");
}

QString ReplaceCrLf(const QString& text, QStringView replacement)
{
    // An empty replacement leaves the line breaks in place instead of deleting them. A lone CR or
    // LF is not touched either.
    if (text.isEmpty() || replacement.isEmpty())
        return text;
    QString result = text;
    return result.replace(u"\r\n"_s, replacement.toString());
}

bool IsTrimmableSpace(QChar ch)
{
    const char16_t c = ch.unicode();
    // Covers the blank and codes 9 to 13, which include tab, LF and CR. The full-width space is
    // not among them and has its own handling in TrimIdeographicSpaces.
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// Returns a part of the given text without copying, so the text must outlive the result.
QStringView TrimWhiteSpace(QStringView text)
{
    qsizetype begin = 0;
    while (begin < text.size() && IsTrimmableSpace(text[begin]))
        ++begin;
    return TrimWhiteSpaceRight(text.sliced(begin));
}

QStringView TrimWhiteSpaceRight(QStringView text)
{
    qsizetype end = text.size();
    while (end > 0 && IsTrimmableSpace(text[end - 1]))
        --end;
    return text.first(end);
}

QString TruncateString(const QString& text, qsizetype n)
{
    // The limit counts UTF-16 units, and below 1 it gives an empty string rather than the whole
    // text.
    if (text.isEmpty() || n < 1)
        return QString();
    return text.size() <= n ? text : text.left(n);
}

QString TruncateOrEmpty(const QString& text, qsizetype n)
{
    if (n < 1)
        return QString();
    return TruncateString(text, n);
}

QString MidOrEmpty(const QString& text, qsizetype n)
{
    // Behind the end nothing is left; a zero or negative n, handled next, returns the whole text.
    if (n >= text.size())
        return QString();
    return n <= 0 ? text : text.mid(n);
}

// Removes at most one ch from the end: "a;;" becomes "a;". With trim, white space goes both before
// the test, so that the ';' in "a; " is seen, and after it, so that "a ;" ends as "a".
QString StripTrailingChar(const QString& text, QChar ch, bool trim)
{
    QStringView view = text;
    if (trim)
        view = TrimWhiteSpaceRight(view);
    if (!view.isEmpty() && view.back() == ch)
        view.chop(1);
    if (trim)
        view = TrimWhiteSpaceRight(view);
    // Only the end is ever cut, so an equal size means an unchanged text, which is returned
    // without building a new string.
    return view.size() == text.size() ? text : view.toString();
}

QString StripPrefixNoCase(const QString& text, QStringView prefix)
{
    if (prefix.isEmpty() || text.size() < prefix.size()
        || !EqualsNoCase(QStringView(text).first(prefix.size()), prefix))
        return text;
    return text.mid(prefix.size());
}

bool IsPrefixEitherWay(QStringView a, QStringView b)
{
    // The empty text is handled apart, since it would otherwise count as a prefix of everything;
    // here it matches just another empty one.
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() && b.isEmpty();
    // Comparing over the shorter length tests both directions at once: "Read" and "readme" match
    // in either order.
    const qsizetype shorter = qMin(a.size(), b.size());
    return EqualsNoCase(a.first(shorter), b.first(shorter));
}

// Strips ordinary white space, then full-width spaces, then the ordinary white space that these
// had covered. The three steps run once, in this order.
QString TrimIdeographicSpaces(QStringView text)
{
    QStringView view = TrimWhiteSpace(text);
    while (!view.isEmpty() && view.front() == QChar(kFullWidthSpace))
        view = view.sliced(1);
    while (!view.isEmpty() && view.back() == QChar(kFullWidthSpace))
        view.chop(1);
    return TrimWhiteSpace(view).toString();
}

namespace {

template <typename Text>
void NulsToBlanks(Text& text, qsizetype n)
{
    using Unit = typename Text::value_type;
    // Limits n to the text. A negative n leaves the loop without a step.
    n = qMin(n, text.size());
    for (qsizetype i = 0; i < n; ++i) {
        // Reads through at(), which does not detach, so a shared string is copied only when there
        // is a NUL to replace.
        if (text.at(i) == Unit(u'\0'))
            text[i] = Unit(u' ');
    }
}

}  // namespace

void NulToBlank(QString& text, qsizetype n)
{
    NulsToBlanks(text, n);
}

void NulToBlankA(QByteArray& bytes, qsizetype n)
{
    NulsToBlanks(bytes, n);
}

QString ShortenForDisplay(const QString& text)
{
    constexpr qsizetype kMaxDisplayLength = 40;
    if (text.size() <= kMaxDisplayLength)
        return text;
    qsizetype cut = kMaxDisplayLength;
    // Avoids cutting a surrogate pair in half: when units 39 and 40 form one, 39 units are kept.
    // Reading unit 40 is valid because the text is longer than 40 here.
    if (text.at(cut - 1).isHighSurrogate() && text.at(cut).isLowSurrogate())
        --cut;
    return text.left(cut);
}

QString UnfoldHeaderLines(QStringView value)
{
    // Unfolding removes the line breaks only: the blank or tab that begins a continuation line is
    // the space between the words it separates. Space between encoded words goes when they are
    // decoded, not here.
    const QStringView trimmed = TrimWhiteSpace(value);
    // Dropping characters can only shorten the text, so the trimmed size is enough. The
    // uninitialised rest is cut off by truncate at the end.
    QString result(trimmed.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    qsizetype length = 0;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const char16_t c = trimmed[i].unicode();
        // An LF goes wherever it stands, a CR only directly before an LF; a lone CR is kept. "a",
        // CR LF, " b" becomes "a b".
        if (c == u'\n' || (c == u'\r' && i + 1 < trimmed.size() && trimmed[i + 1] == u'\n'))
            continue;
        out[length++] = c;
    }
    // Trimming first is the same as trimming last: the text then begins and ends with a
    // character that is no space, so no removed line end lies at either edge.
    result.truncate(length);
    return result;
}

bool HasNonAsciiChar(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() >= 128)
            return true;
    }
    return false;
}

qsizetype FindFirstNonAsciiIndex(QStringView text, qsizetype* length, bool withParens)
{
    if (length)
        *length = 0;
    // Parentheses alone are not enough: without a non-ASCII character the result is -1 even with
    // withParens. The test also guarantees that both loops below stop inside the text.
    if (!HasNonAsciiChar(text))
        return -1;
    auto marks = [withParens](QChar c) { return c.unicode() >= 128 || (withParens && (c == u'(' || c == u')')); };
    qsizetype first = 0;
    while (!marks(text[first]))
        ++first;
    qsizetype last = text.size() - 1;
    while (!marks(text[last]))
        --last;
    // The span runs from the first to the last mark, with whatever lies between. For "ab(é)c" it
    // starts at 2 with length 3 when parentheses count, else at 3 with length 1.
    if (length)
        *length = last - first + 1;
    return first;
}

bool HasControlChar(QStringView text)
{
    for (QChar c : text) {
        // Tab, CR and LF count as control characters here, while 0x7F does not.
        if (c.unicode() < 0x20)
            return true;
    }
    return false;
}

bool IsAllDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        // QChar::isDigit accepts the decimal digits of other scripts and the full-width ones too;
        // IsAllDigitsA takes '0' to '9' alone.
        if (!c.isDigit())
            return false;
    }
    return true;
}

bool IsAllDigitsA(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return false;
    for (char c : bytes) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

bool IsAllAlnum(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        // Tests single UTF-16 units against the Unicode classes, so kanji and kana letters pass,
        // while a character stored as a surrogate pair fails.
        if (!c.isLetter() && !c.isDigit())
            return false;
    }
    return true;
}

bool IsParenthesis(QChar ch)
{
    return ch == u'(' || ch == u')';
}

bool StartsWithTab(QStringView text)
{
    return !text.isEmpty() && text.front() == u'\t';
}

QString FullWidthDigitsToAscii(const QString& text)
{
    QString result = text;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const char16_t c = result.at(i).unicode();
        // Maps by distance from the full-width zero: 0xFF13 is 3 above it and becomes '3'. Other
        // characters stay.
        if (c >= 0xFF10 && c <= 0xFF19)
            result[i] = QChar(u'0' + (c - 0xFF10));
    }
    return result;
}

int DigitValue(QChar ch)
{
    // Other characters give 0 just as '0' does, so a caller that must tell them apart has to test
    // first.
    return ch >= u'0' && ch <= u'9' ? ch.unicode() - u'0' : 0;
}

QString ByteToHex(uchar byte)
{
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    // The high half comes first: 0x3F gives "3F".
    const QChar pair[2] = {QChar(kDigits[byte >> 4]), QChar(kDigits[byte & 0x0F])};
    return QString(pair, 2);
}

// Reads leading white space, at most one sign and then digits up to the first other character:
// "12px" gives 12, and a text without digits 0. Values out of range end at the nearest limit
// instead of wrapping.
qint64 StringToInt64(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    // isSpace adds the Unicode spaces, among them the full-width one, to those that
    // IsTrimmableSpace knows.
    while (i < n && (IsTrimmableSpace(text[i]) || text[i].isSpace()))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Accumulated as a negative number so that the lowest value needs no special case.
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    bool overflow = false;
    for (; i < n && text[i].isDigit(); ++i) {
        const int digit = text[i].digitValue();
        // Tests before multiplying, as signed overflow is undefined. Division rounds towards zero,
        // which gives the exact limit: with value -922337203685477580, digit 8 is accepted and
        // yields the lowest value, while digit 9 has the limit -922337203685477579 and overflows.
        if (value < (kMin + digit) / 10)
            overflow = true;
        else
            value = value * 10 - digit;
    }
    if (overflow)
        return negative ? kMin : kMax;
    if (negative)
        return value;
    // 9223372036854775808 without a minus sign fits the negative accumulator but has no positive
    // counterpart, so it becomes the maximum instead of being negated.
    return value == kMin ? kMax : -value;
}

qint64 WideToInt64(const QChar* nulTerminated)
{
    if (!nulTerminated)
        return 0;
    qsizetype n = 0;
    // Runs to the first NUL without a limit, so the buffer must contain one.
    while (!nulTerminated[n].isNull())
        ++n;
    return StringToInt64(QStringView(nulTerminated, n));
}

QString MakeStringW(const QChar* buffer, qsizetype n)
{
    // The characters are copied, so the result does not depend on the buffer afterwards. Null or a
    // count below 1 gives an empty string, as in the two functions below.
    return buffer && n > 0 ? QString(buffer, n) : QString();
}

QByteArray MakeStringA(const char* bytes, qsizetype n)
{
    return bytes && n > 0 ? QByteArray(bytes, n) : QByteArray();
}

QString MakeStringFromMbcs(const char* bytes, qsizetype n)
{
    // Here n counts bytes, so the string can have fewer characters than n: a double-byte character
    // takes two.
    return bytes && n > 0 ? platform::Cp932BytesToString(QByteArrayView(bytes, n)) : QString();
}

QString RepeatBlanks(qsizetype n)
{
    return n > 0 ? QString(n, u' ') : QString();
}
