/*
 * Finds, counts and cuts out items between start and end markers in a raw character buffer. A
 * marker pattern is first split into its groups or kept whole as one literal; a shared loop then
 * walks the text: a start hit, the exclusion test, an end hit behind it, and on from behind that
 * end. Extraction and counting run the same loop, so they differ only in the maximum and in what
 * they store. Counting without alternations has simpler loops of its own, and a separate check
 * tells whether a position lies between two delimiter characters. No state survives a call.
 */
#include "foundation/alternation.h"

#include "foundation/text_search.h"

#include <limits>

namespace {

constexpr int kMaxAlternatives = 5;
// How far past a start marker the tail of a wildcard exclusion may lie, beyond its own length.
constexpr qsizetype kWildcardReach = 256;

struct GroupScan {
    int groups = 0;
    bool reachedEnd = false;
};

// Reads up to limit groups (opening char, non-empty text, closing char) from the start.
GroupScan ScanGroups(QStringView pattern, QStringView pair, int limit, QStringList* groups)
{
    GroupScan scan;
    const QChar open = pair[0];
    const QChar close = pair[1];
    const qsizetype n = pattern.size();
    qsizetype pos = 0;
    // For a non-empty pattern -1 can't equal n - 1, so reachedEnd stays false when no group was
    // found.
    qsizetype lastClose = -1;
    while (scan.groups < limit) {
        const qsizetype at = pattern.indexOf(open, pos);
        if (at < 0 || at == n - 1)
            break;
        const qsizetype end = pattern.indexOf(close, at + 1);
        // An unclosed or empty group ends the scan. In "a" or "" the last close found is at 2,
        // short of the end, so callers reject the pattern.
        if (end < 0 || end == at + 1)
            break;
        if (groups)
            groups->append(pattern.sliced(at + 1, end - at - 1).toString());
        ++scan.groups;
        lastClose = end;
        pos = end + 1;
    }
    // With "b" or "B" the closes are at 2 and 9 and n is 10, so the end is reached. Text between
    // the groups is not examined here.
    scan.reachedEnd = lastClose == n - 1;
    return scan;
}

bool LooksLikeAlternation(QStringView pattern, QStringView pair)
{
    // Ten characters is the shortest alternation: two groups of three and the four of " or ". The
    // pair's size is tested first because pair[0] and pair[1] are read here and, later, in
    // ScanGroups.
    return pair.size() >= 2 && pattern.size() >= 10 && pattern.contains(pair[0]) && pattern.contains(pair[1])
           && pattern.contains(u" or ");
}

bool EqualsNoCaseAt(const QChar* text, qsizetype length, qsizetype at, QStringView what)
{
    // A negative position is normal input: ExcludedUntil looks back before a start match that may
    // stand near the beginning of the text.
    if (at < 0 || at + what.size() > length)
        return false;
    // The window is exactly as long as the sought string, so a hit can only be at its beginning.
    return FindInWideBuffer(text + at, what.size(), what, true, false) == text + at;
}

QStringList Alternatives(QStringView pattern, QStringView pair)
{
    // An empty pattern gives no alternatives at all, which is how an empty exclusion excludes
    // nothing.
    if (pattern.isEmpty())
        return {};
    QStringList groups;
    if (ParseAlternation(pattern, pair, groups) > 0)
        return groups;
    // Patterns of six or more groups end up here too and are then searched for as they are
    // written.
    return {pattern.toString()};
}

// Where the start match at m (alternative start, s characters) is excluded, the position to go
// on from; -1 when no exclusion alternative covers it.
qsizetype ExcludedUntil(const QChar* text, qsizetype length, qsizetype m, QStringView start,
                        const QStringList& exclusions)
{
    const qsizetype s = start.size();
    for (const QString& exclusion : exclusions) {
        const qsizetype e = exclusion.size();
        // An exclusion has to say more than the start marker itself; one of the same text would
        // otherwise cover every start.
        if (e <= s)
            continue;
        if (EqualsNoCaseAt(text, length, m, exclusion))
            return m + e;
        if (exclusion.startsWith(start)) {
            const QStringView rest = QStringView(exclusion).sliced(s);
            // After the two characters of the wildcard at least two more must follow, so a
            // one-character tail is not taken as a wildcard form.
            if (rest.size() > 3 && rest.startsWith(u"\\*")) {
                const QStringView tail = rest.sliced(2);
                const qsizetype from = m + s;
                // A tail of 3 characters is looked for in the 259 characters after the start
                // marker, or in fewer when the text ends sooner.
                const qsizetype reach = qMin(length - from, tail.size() + kWildcardReach);
                const qsizetype found = FindWideFrom(text + from, reach, 0, tail);
                if (found >= 0)
                    return from + found + tail.size();
            }
        } else if (EqualsNoCaseAt(text, length, m + s - e, exclusion)) {
            // Here the exclusion carries text before the marker. With m = 10, s = 3 and e = 4 the
            // comparison began at 9, and the scan goes on at 13, just behind the marker.
            return m + s;
        }
    }
    return -1;
}

// The matching of ExtractBetweenAlternatives; items go to array when one is given. max < 0: no limit.
int ScanBetweenAlternatives(const QChar* text, qsizetype length, QStringView startPattern, QStringView endPattern,
                            QStringView exclusionPattern, QStringList* array, int max, bool includeMarkers,
                            QStringView pair)
{
    if (array)
        array->clear();
    if (!text || length < 1 || startPattern.isEmpty() || endPattern.isEmpty() || max == 0 || pair.isEmpty())
        return 0;
    // Each pattern is split once, before the loop; the lists stay unchanged because startIndex and
    // endIndex refer to them.
    const QStringList starts = Alternatives(startPattern, pair);
    const QStringList ends = Alternatives(endPattern, pair);
    const QStringList exclusions = Alternatives(exclusionPattern, pair);
    qsizetype pos = 0;
    int count = 0;
    while ((max < 0 || count < max) && pos < length) {
        int startIndex = -1;
        const QChar* startHit = FindFirstOfStrings(text + pos, length - pos, starts, &startIndex, true, false);
        if (!startHit)
            break;
        const qsizetype m = startHit - text;
        const qsizetype s = starts[startIndex].size();
        const qsizetype excludedUntil = ExcludedUntil(text, length, m, starts[startIndex], exclusions);
        // The returned position is at least m + s and start alternatives are not empty, so the
        // loop moves forward.
        if (excludedUntil >= 0) {
            pos = excludedUntil;
            continue;
        }
        int endIndex = -1;
        const QChar* endHit = FindFirstOfStrings(text + m + s, length - m - s, ends, &endIndex, true, false);
        // Without an end behind this start there is none behind a later one either.
        if (!endHit)
            break;
        const qsizetype q = endHit - text;
        const qsizetype t = ends[endIndex].size();
        // With a start of 3 characters at 4 and an end of 4 characters at 9, the bare item is the
        // 2 characters from 7, and with markers the 9 from 4. The next search begins at 13.
        if (array)
            array->append(includeMarkers ? QString(text + m, q + t - m) : QString(text + m + s, q - m - s));
        ++count;
        pos = q + t;
    }
    return count;
}

}  // namespace

bool IsAlternationPattern(QStringView pattern, QStringView pair)
{
    if (!LooksLikeAlternation(pattern, pair))
        return false;
    const GroupScan scan = ScanGroups(pattern, pair, std::numeric_limits<int>::max(), nullptr);
    return scan.groups >= 2 && scan.reachedEnd;
}

int ParseAlternation(QStringView pattern, QStringView pair, QStringList& array)
{
    array.clear();
    if (!LooksLikeAlternation(pattern, pair))
        return 0;
    const GroupScan scan = ScanGroups(pattern, pair, kMaxAlternatives, &array);
    if (scan.groups >= 2 && scan.reachedEnd)
        return scan.groups;
    array.clear();
    return 0;
}

int ExtractBetweenAlternatives(const QChar* text, qsizetype length, QStringView startPattern, QStringView endPattern,
                               QStringView exclusionPattern, QStringList& array, int max, bool includeMarkers,
                               QStringView pair)
{
    // A negative maximum means "no limit" to the shared loop, so it is stopped here together with
    // zero.
    if (max < 1) {
        array.clear();
        return 0;
    }
    return ScanBetweenAlternatives(text, length, startPattern, endPattern, exclusionPattern, &array, max,
                                   includeMarkers, pair);
}

int CountBetweenAlternatives(const QChar* text, qsizetype length, QStringView startPattern, QStringView endPattern,
                             QStringView exclusionPattern, QStringView pair)
{
    return ScanBetweenAlternatives(text, length, startPattern, endPattern, exclusionPattern, nullptr, -1, false, pair);
}

int CountBetweenPatterns(const QChar* text, qsizetype length, QStringView open, QStringView close,
                         QStringView exclusion, QStringView pair)
{
    // One alternation among the three patterns is enough to send all of them through the
    // alternation loop.
    if (!pair.isEmpty()
        && (IsAlternationPattern(open, pair) || IsAlternationPattern(close, pair)
            || IsAlternationPattern(exclusion, pair)))
        return CountBetweenAlternatives(text, length, open, close, exclusion, pair);
    // A text no longer than both markers together counts as 0, even if it consists of just the two
    // markers.
    if (!text || length < 1 || open.isEmpty() || close.isEmpty() || length <= open.size() + close.size())
        return 0;
    qsizetype pos = 0;
    int count = 0;
    while (pos < length) {
        const qsizetype at = FindWideFrom(text, length, pos, open);
        if (at < 0)
            break;
        // On this path an exclusion counts only where it begins at the opener; wildcard and
        // look-back forms belong to ExcludedUntil.
        if (exclusion.size() > open.size() && EqualsNoCaseAt(text, length, at, exclusion)) {
            pos = at + exclusion.size();
            continue;
        }
        const qsizetype end = FindWideFrom(text, length, at + open.size(), close);
        if (end < 0)
            break;
        ++count;
        pos = end + close.size();
    }
    return count;
}

int CountBetweenTwoOpeners(const QChar* text, qsizetype length, QStringView open1, QStringView open2, QStringView close,
                           QStringView exclusion)
{
    if (!text || length < 1 || open1.isEmpty() || open2.isEmpty() || close.isEmpty())
        return 0;
    // Gives up only when the text is too short for either opener with the closer.
    if (length <= open1.size() + close.size() && length <= open2.size() + close.size())
        return 0;
    qsizetype pos = 0;
    int count = 0;
    while (pos < length) {
        const qsizetype at1 = FindWideFrom(text, length, pos, open1);
        const qsizetype at2 = FindWideFrom(text, length, pos, open2);
        if (at1 < 0 && at2 < 0)
            break;
        // A missing opener has position -1, so each one has to be tested for being found before
        // the positions are compared.
        const bool takeSecond = at2 >= 0 && (at1 < 0 || at2 <= at1);
        const qsizetype at = takeSecond ? at2 : at1;
        const qsizetype openLength = takeSecond ? open2.size() : open1.size();
        // The exclusion is measured against the opener just chosen, so it may apply to the shorter
        // one and not to the longer.
        if (exclusion.size() > openLength && EqualsNoCaseAt(text, length, at, exclusion)) {
            pos = at + exclusion.size();
            continue;
        }
        const qsizetype end = FindWideFrom(text, length, at + openLength, close);
        if (end < 0)
            break;
        ++count;
        pos = end + close.size();
    }
    return count;
}

bool IsInsidePair(QStringView text, qsizetype pos, QChar open, QChar close, qsizetype* openIndex)
{
    if (pos <= 0 || pos >= text.size() - 1)
        return false;
    // The character at pos belongs to neither side, so a delimiter standing there has no
    // influence.
    const QStringView before = text.first(pos);
    const QStringView after = text.sliced(pos + 1);
    const qsizetype lastOpen = before.lastIndexOf(open);
    const qsizetype lastClose = before.lastIndexOf(close);
    // Set before the verdict, so the caller can get an index along with false; it stays untouched
    // when pos is out of range.
    if (lastOpen >= 0 && openIndex)
        *openIndex = lastOpen;
    // If open and close are the same character both positions coincide and the answer is false.
    if (lastOpen < 0 || lastOpen <= lastClose)
        return false;
    const qsizetype nextClose = after.indexOf(close);
    const qsizetype nextOpen = after.indexOf(open);
    // In "x(ab)y" with pos 3 the last open is at 1, no close precedes it, and the next close
    // follows at once, so the result is true.
    return nextClose >= 0 && (nextOpen < 0 || nextClose < nextOpen);
}
