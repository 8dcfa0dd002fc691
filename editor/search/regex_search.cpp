#include "editor/search/regex_search.h"

#include <QChar>
#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// How a search runs: the pattern is prepared and compiled into a chain of elements (one
// character, or a set, each matching once or repeating), and the chain is run over the text as a
// set of threads stepped one text unit at a time. Threads keep the order a backtracking matcher
// would try them in (earlier start first, then a repeating element's "one more" before "go on"),
// so the match found is the one greedy backtracking finds; but no state is ever visited twice per
// text unit, so the cost is at most text length times chain length, without recursion.

namespace {

constexpr qsizetype kMaxUnits = RegexMaxPatternUnits;
// A unit yields at most one element ("a+" is two units for two elements).
constexpr int kMaxElements = int(RegexMaxPatternUnits);
constexpr int kMaxStates = kMaxElements + 1;

constexpr char16_t kCr = u'\r';
constexpr char16_t kLf = u'\n';
constexpr char16_t kBackslash = u'\\';
// ".*" and ".+" are taken as a set that refuses these, so that they never run over a line end, a
// tab or any other control character.
constexpr char16_t kControlLow = 0x0001;
constexpr char16_t kControlHigh = 0x001F;

constexpr char16_t kFullWidthAsciiFirst = 0xFF01;
constexpr char16_t kFullWidthAsciiLast = 0xFF5E;
constexpr char16_t kFullWidthOffset = 0xFEE0;
constexpr char16_t kIdeographicSpace = 0x3000;
constexpr char16_t kCjkBlockFirst = 0x3000;  // CJK symbols, hiragana and katakana
constexpr char16_t kHalfWidthKanaFirst = 0xFF61;
constexpr char16_t kHalfWidthKanaLast = 0xFF9F;
constexpr char16_t kSpacingVoicedMark = 0x309B;
constexpr char16_t kSpacingSemiVoicedMark = 0x309C;
constexpr char16_t kHalfWidthVoicedMark = 0xFF9E;
constexpr char16_t kHalfWidthSemiVoicedMark = 0xFF9F;
constexpr char16_t kFullWidthSignFirst = 0xFFE0;  // the full-width cent, pound, not, macron, broken bar, yen, won
constexpr char16_t kFullWidthSignLast = 0xFFE6;

enum class Anchor { None, LineStart, LineEnd };

// The half-width form of each character of the CJK block that has one of a single unit, and of
// the full-width signs; built once from Qt's character data and only read afterwards.
struct WidthTables {
    std::array<char16_t, 256> halfOfCjk{};
    std::array<char16_t, kFullWidthSignLast - kFullWidthSignFirst + 1> halfOfSign{};

    WidthTables()
    {
        halfOfCjk[kIdeographicSpace - kCjkBlockFirst] = u' ';
        for (char16_t half = kHalfWidthKanaFirst; half <= kHalfWidthKanaLast; ++half) {
            const QString full = QChar(half).decomposition();
            if (full.size() == 1 && full[0].unicode() >= kCjkBlockFirst && full[0].unicode() < kCjkBlockFirst + 256)
                halfOfCjk[full[0].unicode() - kCjkBlockFirst] = half;
        }
        // Besides the combining sound marks that the half-width ones decompose to, the spacing ones.
        halfOfCjk[kSpacingVoicedMark - kCjkBlockFirst] = kHalfWidthVoicedMark;
        halfOfCjk[kSpacingSemiVoicedMark - kCjkBlockFirst] = kHalfWidthSemiVoicedMark;
        for (char16_t sign = kFullWidthSignFirst; sign <= kFullWidthSignLast; ++sign) {
            const QString narrow = QChar(sign).decomposition();
            halfOfSign[sign - kFullWidthSignFirst] = narrow.size() == 1 ? narrow[0].unicode() : sign;
        }
    }
};

const WidthTables& GetWidthTables()
{
    static const WidthTables tables;
    return tables;
}

// One character brought to the form it is compared in: the half-width form when widths are
// alike (a character whose half-width form would need two units, as a voiced kana, stays), then
// the ASCII capitals made small when case does not matter.
class Folding {
public:
    Folding(bool foldCase, bool foldWidth) : foldCase_(foldCase), widths_(foldWidth ? &GetWidthTables() : nullptr) {}

    char16_t operator()(char16_t c) const
    {
        if (widths_ && c > 0xFF)
            c = HalfWidthOf(c);
        if (foldCase_ && char16_t(c - u'A') < 26)
            c += 0x20;
        return c;
    }

    // Every text unit that folds to the folded character t (at most a handful).
    int UnitsFoldingTo(char16_t t, std::array<char16_t, 8>& out) const
    {
        std::array<char16_t, 8> candidates{};
        int n = 0;
        candidates[n++] = t;
        if (foldCase_ && char16_t((t | 0x20) - u'a') < 26)
            candidates[n++] = char16_t(t ^ 0x20);
        if (widths_) {
            const int narrow = n;
            for (int i = 0; i < narrow; ++i) {
                if (candidates[i] >= kFullWidthAsciiFirst - kFullWidthOffset
                    && candidates[i] <= kFullWidthAsciiLast - kFullWidthOffset)
                    candidates[n++] = char16_t(candidates[i] + kFullWidthOffset);
            }
            // The CJK block folds only to the blank and to half-width kana.
            const bool cjkFolds = t == u' ' || (t >= kHalfWidthKanaFirst && t <= kHalfWidthKanaLast);
            for (int i = 0; cjkFolds && i < int(widths_->halfOfCjk.size()) && n < int(candidates.size()); ++i) {
                if (widths_->halfOfCjk[i] == t)
                    candidates[n++] = char16_t(kCjkBlockFirst + i);
            }
            for (int i = 0; i < int(widths_->halfOfSign.size()) && n < int(candidates.size()); ++i) {
                if (widths_->halfOfSign[i] == t && t != kFullWidthSignFirst + i)
                    candidates[n++] = char16_t(kFullWidthSignFirst + i);
            }
        }
        int count = 0;
        for (int i = 0; i < n; ++i) {
            if ((*this)(candidates[i]) == t)
                out[count++] = candidates[i];
        }
        return count;
    }

private:
    char16_t HalfWidthOf(char16_t c) const
    {
        if (c >= kFullWidthAsciiFirst && c <= kFullWidthAsciiLast)
            return char16_t(c - kFullWidthOffset);
        if (c >= kCjkBlockFirst && c < kCjkBlockFirst + 256) {
            const char16_t half = widths_->halfOfCjk[c - kCjkBlockFirst];
            return half ? half : c;
        }
        if (c >= kFullWidthSignFirst && c <= kFullWidthSignLast)
            return widths_->halfOfSign[c - kFullWidthSignFirst];
        return c;
    }

    bool foldCase_;
    const WidthTables* widths_;
};

// The pattern after escapes, the anchor and the set negations are taken out: per unit whether
// it stands for itself (escaped, or the regular-expression flag is off) and whether a "[" opens a
// negated set.
struct PreparedPattern {
    // Only the first size entries are ever read.
    std::array<char16_t, kMaxUnits> units;
    std::array<bool, kMaxUnits> literal;
    std::array<bool, kMaxUnits> negatedSet;
    qsizetype size = 0;
    Anchor anchor = Anchor::None;

    void Append(char16_t unit, bool isLiteral)
    {
        units[size] = unit;
        literal[size] = isLiteral;
        negatedSet[size] = false;
        ++size;
    }
    void Remove(qsizetype i)
    {
        for (qsizetype j = i + 1; j < size; ++j) {
            units[j - 1] = units[j];
            literal[j - 1] = literal[j];
            negatedSet[j - 1] = negatedSet[j];
        }
        --size;
    }
    // The unit is the unescaped special character c.
    bool Is(qsizetype i, char16_t c) const { return i < size && !literal[i] && units[i] == c; }
    bool IsQuantifier(qsizetype i) const { return Is(i, u'*') || Is(i, u'+'); }
};

// ".*" and ".+" outside sets rewritten to "[^\x01-\x1f]*" and "[^\x01-\x1f]+". Returns the new
// length, or -1 when the rewritten pattern would not fit (the pattern is then used as it is).
qsizetype RewriteDotRepeats(QStringView pattern, std::array<char16_t, kMaxUnits>& out)
{
    qsizetype n = 0;
    bool inSet = false;
    auto put = [&](std::initializer_list<char16_t> units) {
        if (n + qsizetype(units.size()) > kMaxUnits)
            return false;
        for (char16_t u : units)
            out[n++] = u;
        return true;
    };
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const char16_t c = pattern[i].unicode();
        bool fits = true;
        if (c == kBackslash) {
            fits = i + 1 < pattern.size() ? put({c, pattern[i + 1].unicode()}) : put({c});
            ++i;
        } else if (!inSet && c == u'.' && i + 1 < pattern.size()
                   && (pattern[i + 1] == u'*' || pattern[i + 1] == u'+')) {
            fits = put({u'[', u'^', kControlLow, u'-', kControlHigh, u']'});
        } else {
            if (c == u'[')
                inSet = true;
            else if (c == u']')
                inSet = false;
            fits = put({c});
        }
        if (!fits)
            return -1;
    }
    return n;
}

void PreparePattern(QStringView pattern, bool regularExpression, PreparedPattern& prepared)
{
    if (!regularExpression) {
        for (QChar c : pattern)
            prepared.Append(c.unicode(), true);
        return;
    }
    std::array<char16_t, kMaxUnits> rewritten;
    const qsizetype rewrittenSize = RewriteDotRepeats(pattern, rewritten);
    const QStringView source = rewrittenSize >= 0 ? QStringView(rewritten.data(), rewrittenSize) : pattern;

    for (qsizetype i = 0; i < source.size(); ++i) {
        const char16_t c = source[i].unicode();
        if (c != kBackslash) {
            prepared.Append(c, false);
        } else if (i + 1 < source.size()) {
            prepared.Append(source[++i].unicode(), true);
        }
        // A backslash at the very end is dropped.
    }
    if (prepared.Is(0, u'^')) {
        prepared.anchor = Anchor::LineStart;
        prepared.Remove(0);
    } else if (prepared.size > 0 && prepared.Is(prepared.size - 1, u'$')) {
        prepared.anchor = Anchor::LineEnd;
        --prepared.size;
    }
    for (qsizetype i = 0; i < prepared.size; ++i) {
        if (prepared.Is(i, u'[') && prepared.Is(i + 1, u'^')) {
            prepared.negatedSet[i] = true;
            prepared.Remove(i + 1);
        }
    }
}

struct Range {
    char16_t low;
    char16_t high;
};

struct Element {
    // Which folded ASCII characters belong to the element (negation not applied), so that the
    // common case is one bit test.
    std::array<std::uint64_t, 2> ascii;
    bool repeats;
    bool negated;
    bool any;
    std::uint8_t firstEntry;
    std::uint8_t entryCount;
    std::uint8_t firstRange;
    std::uint8_t rangeCount;
};

// The compiled pattern; entries and range ends are held folded.
class CompiledPattern {
public:
    explicit CompiledPattern(const Folding& fold) : fold(fold) {}

    // False when the pattern does not compile into consistent elements: a set with no entries,
    // or a quantifier right after a set's own quantifier.
    bool Compile(const PreparedPattern& p)
    {
        anchor = p.anchor;
        qsizetype i = 0;
        while (i < p.size) {
            // Built in place: a copy of a freshly written element stalls on its byte stores.
            Element& element = elements[elementCount];
            element = {};
            element.firstEntry = std::uint8_t(entryCount);
            element.firstRange = std::uint8_t(rangeCount);
            const bool isSet = p.Is(i, u'[');
            if (isSet) {
                element.negated = p.negatedSet[i];
                qsizetype j = i + 1;
                for (; j < p.size && !p.Is(j, u']'); ++j) {
                    if (!p.Is(j, u'-')) {
                        entries[entryCount++] = fold(p.units[j]);
                        continue;
                    }
                    // The units on either side make a range; at the set's end the "]" is its
                    // high end, at the pattern's end there is none.
                    if (j > i + 1 && j + 1 < p.size)
                        ranges[rangeCount++] = {fold(p.units[j - 1]), fold(p.units[j + 1])};
                }
                if (entryCount == element.firstEntry)
                    return false;
                i = std::min(j + 1, p.size);
            } else {
                element.any = p.Is(i, u'.');
                entries[entryCount++] = fold(p.units[i]);
                ++i;
            }
            element.entryCount = std::uint8_t(entryCount - element.firstEntry);
            element.rangeCount = std::uint8_t(rangeCount - element.firstRange);
            FillAsciiMembers(element);
            ++elementCount;
            if (!p.IsQuantifier(i))
                continue;
            // X+ is X followed by X*.
            if (p.Is(i, u'+'))
                elements[elementCount++] = element;
            elements[elementCount - 1].repeats = true;
            ++i;
            if (isSet && p.IsQuantifier(i))
                return false;
            while (p.IsQuantifier(i))
                ++i;
        }
        return true;
    }

    void FillAsciiMembers(Element& element) const
    {
        auto set = [&element](unsigned c) { element.ascii[c >> 6] |= std::uint64_t(1) << (c & 63); };
        element.ascii = {};
        if (element.any) {
            element.ascii = {~std::uint64_t(0), ~std::uint64_t(0)};
            return;
        }
        for (int k = element.firstEntry; k < element.firstEntry + element.entryCount; ++k) {
            if (entries[k] < 128)
                set(entries[k]);
        }
        for (int k = element.firstRange; k < element.firstRange + element.rangeCount; ++k) {
            const unsigned low = ranges[k].low;
            const unsigned high = std::min<unsigned>(ranges[k].high, 127);
            for (unsigned word = 0; word < 2 && low <= high; ++word) {
                // The bits of [low, high] that fall in this word's 64 characters.
                const unsigned first = std::max(low, word * 64);
                const unsigned last = std::min(high, word * 64 + 63);
                if (first <= last)
                    element.ascii[word] |= (~std::uint64_t(0) >> (63 - (last - first))) << (first - word * 64);
            }
        }
    }

    bool Accepts(const Element& element, char16_t folded) const
    {
        if (folded < 128)
            return bool(element.ascii[folded >> 6] >> (folded & 63) & 1) != element.negated;
        if (element.any)
            return true;
        bool member = false;
        for (int k = element.firstEntry; k < element.firstEntry + element.entryCount && !member; ++k)
            member = entries[k] == folded;
        for (int k = element.firstRange; k < element.firstRange + element.rangeCount && !member; ++k)
            member = folded >= ranges[k].low && folded <= ranges[k].high;
        return member != element.negated;
    }

    const Folding& fold;
    Anchor anchor = Anchor::None;

    // Only the first count entries of each table are ever read.
    std::array<Element, kMaxElements> elements;
    int elementCount = 0;
    std::array<char16_t, kMaxUnits> entries;
    int entryCount = 0;
    std::array<Range, kMaxUnits> ranges;
    int rangeCount = 0;
};

// A few units that a text unit is compared with; count -1 when they are too many to list.
struct UnitSet {
    std::array<char16_t, 8> units{};
    int count = -1;

    bool Contains(char16_t unit) const
    {
        for (int i = 0; i < count; ++i) {
            if (unit == units[i])
                return true;
        }
        return false;
    }
};

#if defined(__SSE2__)
// The lanes of eight units that equal one of the set's units.
__m128i LanesIn(const __m128i* wanted, int count, const char16_t* text)
{
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    __m128i hits = _mm_cmpeq_epi16(block, wanted[0]);
    for (int i = 1; i < count; ++i)
        hits = _mm_or_si128(hits, _mm_cmpeq_epi16(block, wanted[i]));
    return hits;
}
#endif

// The first p at or after from with text[p] in head and, when tail is listed, text[p + tailOffset]
// in tail (p + tailOffset below length); length when there is none.
qsizetype ScanForUnits(const char16_t* text, qsizetype from, qsizetype length, const UnitSet& head,
                       qsizetype tailOffset = 0, const UnitSet* tail = nullptr)
{
    if (!tail)
        tailOffset = 0;
#if defined(__SSE2__)
    __m128i headWanted[8];
    __m128i tailWanted[8];
    for (int i = 0; i < head.count; ++i)
        headWanted[i] = _mm_set1_epi16(short(head.units[i]));
    for (int i = 0; tail && i < tail->count; ++i)
        tailWanted[i] = _mm_set1_epi16(short(tail->units[i]));
    for (; from + tailOffset + 8 <= length; from += 8) {
        __m128i hits = LanesIn(headWanted, head.count, text + from);
        if (tail)
            hits = _mm_and_si128(hits, LanesIn(tailWanted, tail->count, text + from + tailOffset));
        if (const int mask = _mm_movemask_epi8(hits))
            return from + __builtin_ctz(unsigned(mask)) / 2;
    }
#endif
    for (; from + tailOffset < length; ++from) {
        if (head.Contains(text[from]) && (!tail || tail->Contains(text[from + tailOffset])))
            return from;
    }
    return length;
}

struct Match {
    qsizetype start = -1;
    qsizetype end = -1;
};

// Runs a compiled pattern over one text; positions are offsets from the text's start, which
// counts as a line start.
class Matcher {
public:
    Matcher(const CompiledPattern& pattern, const char16_t* text, qsizetype length)
        : pattern_(pattern), text_(text), length_(length)
    {
        PrepareStartScan();
        PrepareLiteralScan();
    }

    // The leftmost match that starts at or after from (the one greedy backtracking finds there).
    bool FirstMatchFrom(qsizetype from, Match& match)
    {
        std::fill_n(seen_.begin(), pattern_.elementCount + 1, -1);
        int current = 0;
        counts_[0] = 0;
        bool found = false;
        for (qsizetype p = from;; ++p) {
            if (!found && counts_[current] == 0) {
                p = NextCandidate(p);
                if (p >= length_)
                    return false;
            }
            if (!found && p < length_ && (pattern_.anchor != Anchor::LineStart || LineStartAt(p)))
                Add(current, 0, p, p);
            if (p == length_) {
                for (int t = 0; t < counts_[current]; ++t) {
                    if (lists_[current][t].state == pattern_.elementCount) {
                        match = {lists_[current][t].start, p};
                        return true;
                    }
                }
                return found;
            }
            const char16_t c = pattern_.fold(text_[p]);
            const int next = 1 - current;
            counts_[next] = 0;
            for (int t = 0; t < counts_[current]; ++t) {
                const Thread thread = lists_[current][t];
                if (thread.state == pattern_.elementCount) {
                    // Threads after this one come later in backtracking order: the match stands
                    // unless an earlier thread still ends in one.
                    match = {thread.start, p};
                    found = true;
                    break;
                }
                const Element& element = pattern_.elements[thread.state];
                if (pattern_.Accepts(element, c))
                    Add(next, element.repeats ? thread.state : thread.state + 1, thread.start, p + 1);
            }
            current = next;
            if (found && counts_[current] == 0)
                return true;
        }
    }

private:
    struct Thread {
        int state;
        qsizetype start;
    };

    bool LineStartAt(qsizetype p) const { return p == 0 || (p >= 2 && text_[p - 2] == kCr && text_[p - 1] == kLf); }
    bool LineEndAt(qsizetype p) const
    {
        return p == length_ || (p + 1 < length_ && text_[p] == kCr && text_[p + 1] == kLf);
    }

    // A thread in the given state at position, with the states a repeating element lets it skip
    // to behind it; a state already on the list came from a thread tried earlier and stays its.
    void Add(int list, int state, qsizetype start, qsizetype position)
    {
        for (;;) {
            if (seen_[state] == position)
                return;
            seen_[state] = position;
            if (state == pattern_.elementCount) {
                if (pattern_.anchor != Anchor::LineEnd || LineEndAt(position))
                    lists_[list][counts_[list]++] = {state, start};
                return;
            }
            lists_[list][counts_[list]++] = {state, start};
            if (!pattern_.elements[state].repeats)
                return;
            ++state;
        }
    }

    // The elements a match's first unit may meet: up to the first one that must match once. When
    // the pattern starts with single characters that match once, the last of them screens too.
    void PrepareStartScan()
    {
        startElements_ = 0;
        while (startElements_ < pattern_.elementCount && pattern_.elements[startElements_].repeats)
            ++startElements_;
        if (startElements_ == pattern_.elementCount) {
            everyStart_ = true;  // the pattern may match nothing: every place is a start
            return;
        }
        ++startElements_;
        startUnits_.count = 0;
        for (int e = 0; e < startElements_; ++e) {
            const Element& element = pattern_.elements[e];
            if (element.any || element.negated || element.rangeCount > 0) {
                startUnits_.count = -1;
                return;
            }
            for (int k = element.firstEntry; k < element.firstEntry + element.entryCount; ++k) {
                if (!AddFormsOf(pattern_.entries[k], startUnits_))
                    return;
            }
        }
        int prefix = 0;
        while (prefix < pattern_.elementCount && IsSingleCharacter(pattern_.elements[prefix]))
            ++prefix;
        if (startElements_ == 1 && prefix >= 2) {
            tailUnits_.count = 0;
            tailOffset_ = prefix - 1;
            AddFormsOf(pattern_.entries[pattern_.elements[tailOffset_].firstEntry], tailUnits_);
        }
    }

    // The longest run of single characters that every match holds (its first when runs are
    // equally long): where the text lacks it no match can start, so the search looks for it
    // before it runs the threads. With it come the most units a match may have before it and
    // whether a match may run over a line feed.
    void PrepareLiteralScan()
    {
        int bestStart = 0;
        int bestLength = 0;
        for (int e = 0; e < pattern_.elementCount;) {
            int run = 0;
            while (e + run < pattern_.elementCount && IsSingleCharacter(pattern_.elements[e + run]))
                ++run;
            if (run > bestLength) {
                bestStart = e;
                bestLength = run;
            }
            e += std::max(run, 1);
        }
        if (bestLength == 0)
            return;
        literalHead_.count = 0;
        literalTail_.count = 0;
        if (!AddFormsOf(pattern_.entries[pattern_.elements[bestStart].firstEntry], literalHead_)
            || !AddFormsOf(pattern_.entries[pattern_.elements[bestStart + bestLength - 1].firstEntry], literalTail_))
            return;
        literalElement_ = bestStart;
        literalLength_ = bestLength;
        maxUnitsBeforeLiteral_ = bestStart;
        for (int e = 0; e < bestStart; ++e) {
            if (pattern_.elements[e].repeats)
                maxUnitsBeforeLiteral_ = -1;
        }
        for (int e = 0; e < pattern_.elementCount && !matchMayHoldLineFeed_; ++e)
            matchMayHoldLineFeed_ = pattern_.Accepts(pattern_.elements[e], pattern_.fold(kLf));
    }

    // The first place at or after p where the run of single characters occurs; length when none.
    // The place found last is kept: the calls come with rising p, so the text is read only once.
    qsizetype NextLiteral(qsizetype p)
    {
        if (literalAt_ >= p)
            return literalAt_;
        const qsizetype tailOffset = literalLength_ - 1;
        for (qsizetype q = p;; ++q) {
            q = ScanForUnits(text_, q, length_, literalHead_, tailOffset, &literalTail_);
            if (q >= length_)
                break;
            int e = 1;
            while (e < literalLength_ - 1
                   && pattern_.Accepts(pattern_.elements[literalElement_ + e], pattern_.fold(text_[q + e])))
                ++e;
            if (e >= literalLength_ - 1) {
                literalAt_ = q;
                literalLineStart_ = -1;
                return q;
            }
        }
        literalAt_ = length_;
        return length_;
    }

    // The first place at or after p where a match may start, given the run of single characters
    // that every match holds: a match holds it at or after its start, no further behind it than
    // the units before it may take, and without a line feed between when none may be matched.
    qsizetype FirstStartBeforeLiteral(qsizetype p)
    {
        const qsizetype q = NextLiteral(p);
        if (q >= length_)
            return length_;
        if (maxUnitsBeforeLiteral_ >= 0)
            p = std::max(p, q - maxUnitsBeforeLiteral_);
        if (!matchMayHoldLineFeed_) {
            if (literalLineStart_ < 0) {
                // Back from the run to the line feed before it, no further than p.
                qsizetype start = q;
                while (start > p && text_[start - 1] != kLf)
                    --start;
                literalLineStart_ = start;
            }
            p = std::max(p, literalLineStart_);
        }
        return p;
    }

    static bool IsSingleCharacter(const Element& element)
    {
        return !element.repeats && !element.any && !element.negated && element.entryCount == 1
               && element.rangeCount == 0;
    }

    // The text units that fold to the folded character, added to the set; false (and the set
    // unlisted) when they do not fit.
    bool AddFormsOf(char16_t folded, UnitSet& set) const
    {
        std::array<char16_t, 8> forms{};
        const int n = pattern_.fold.UnitsFoldingTo(folded, forms);
        if (set.count < 0 || set.count + n > int(set.units.size())) {
            set.count = -1;
            return false;
        }
        std::copy_n(forms.begin(), n, set.units.begin() + set.count);
        set.count += n;
        return true;
    }

    bool MayStartWith(char16_t unit) const
    {
        const char16_t c = pattern_.fold(unit);
        for (int e = 0; e < startElements_; ++e) {
            if (pattern_.Accepts(pattern_.elements[e], c))
                return true;
        }
        return false;
    }

    // The first place at or after p where a match may start; length when there is none.
    qsizetype NextCandidate(qsizetype p)
    {
        if (literalLength_ > 0) {
            p = FirstStartBeforeLiteral(p);
            if (p >= length_)
                return length_;
        }
        if (pattern_.anchor == Anchor::LineStart) {
            if (p == 0)
                return 0;
            for (qsizetype from = p - 1;; from = p) {
                p = ScanForUnits(text_, from, length_, kLineFeed) + 1;
                if (p >= length_ || LineStartAt(p))
                    return std::min(p, length_);
            }
        }
        if (everyStart_)
            return p;
        if (startUnits_.count >= 0)
            return ScanForUnits(text_, p, length_, startUnits_, tailOffset_,
                                tailUnits_.count >= 0 ? &tailUnits_ : nullptr);
        while (p < length_ && !MayStartWith(text_[p]))
            ++p;
        return p;
    }

    const CompiledPattern& pattern_;
    const char16_t* text_;
    qsizetype length_;
    // Only the first counts_ threads of each list are ever read; seen_ is filled per search.
    std::array<std::array<Thread, kMaxStates>, 2> lists_;
    std::array<int, 2> counts_{};
    std::array<qsizetype, kMaxStates> seen_;
    int startElements_ = 0;
    bool everyStart_ = false;
    UnitSet startUnits_;  // unlisted: the start elements are tested unit by unit
    UnitSet tailUnits_;
    qsizetype tailOffset_ = 0;
    // The run of single characters every match holds (literalLength_ 0: none is looked for).
    int literalElement_ = 0;
    int literalLength_ = 0;
    UnitSet literalHead_;
    UnitSet literalTail_;
    qsizetype maxUnitsBeforeLiteral_ = -1;  // -1: a repetition comes before it
    bool matchMayHoldLineFeed_ = false;
    qsizetype literalAt_ = -1;         // where NextLiteral found it last (length_: nowhere behind)
    qsizetype literalLineStart_ = -1;  // where a match holding it may start at the earliest; -1 unknown
    static constexpr UnitSet kLineFeed = {{kLf}, 1};
};

}  // namespace

const QChar* RegexSearch(const QChar* start, const QChar* end, QStringView pattern, const RegexOptions& options,
                         qsizetype* length, RegexError* error)
{
    if (length)
        *length = 0;
    if (error)
        *error = RegexError::None;
    if (pattern.isEmpty() || pattern.size() > RegexMaxPatternUnits) {
        if (error)
            *error = RegexError::BadLength;
        return nullptr;
    }
    PreparedPattern prepared;
    PreparePattern(pattern, options.regularExpression, prepared);
    const Folding fold(!options.matchCase, !options.widthsDistinct);
    CompiledPattern compiled(fold);
    if (!compiled.Compile(prepared)) {
        if (error)
            *error = RegexError::Inconsistent;
        return nullptr;
    }
    if (!start || end <= start)
        return nullptr;

    const qsizetype textLength = end - start;
    Matcher matcher(compiled, reinterpret_cast<const char16_t*>(start), textLength);
    Match result;
    Match match;
    qsizetype from = 0;
    // The last match is the last of the matches found one after another, each search going on
    // from the end of the previous match (and at least one unit past its start).
    while (from < textLength && matcher.FirstMatchFrom(from, match)) {
        result = match;
        if (options.firstMatch || match.end >= textLength)
            break;
        from = std::max(match.end, match.start + 1);
    }
    if (result.start < 0)
        return nullptr;
    if (length)
        *length = result.end - result.start;
    return start + result.start;
}
