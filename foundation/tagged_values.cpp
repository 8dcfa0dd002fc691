#include "foundation/tagged_values.h"

#include "foundation/alternation.h"
#include "foundation/text_search.h"

namespace {

// How far past a start match the tail of a "\*" exclusion may lie, beyond its own length.
constexpr qsizetype kExclusionTailReach = 256;

// How an exclusion pattern skips start matches.
enum class ExclusionKind { None, FromStart, Tail, EndingAtStart };

struct Exclusion {
    ExclusionKind kind = ExclusionKind::None;
    QStringView pattern;
    QStringView tail;
};

Exclusion ClassifyExclusion(QStringView exclusion, QStringView start)
{
    const qsizetype s = start.size();
    if (exclusion.size() <= s)
        return {};
    if (!exclusion.startsWith(start))
        return {ExclusionKind::EndingAtStart, exclusion, {}};
    const QStringView rest = exclusion.sliced(s);
    if (rest.size() > 3 && rest.startsWith(u"\\*"))
        return {ExclusionKind::Tail, exclusion, rest.sliced(2)};
    return {ExclusionKind::FromStart, exclusion, {}};
}

bool ReadsAt(const QChar* text, qsizetype length, qsizetype at, QStringView what)
{
    return at >= 0 && at + what.size() <= length && QStringView(text + at, what.size()) == what;
}

// Where the search goes on when the start match at match (s characters) is excluded; -1 when it
// is not.
qsizetype ResumeAfterExclusion(const QChar* text, qsizetype length, qsizetype match, qsizetype s, const Exclusion& ex)
{
    switch (ex.kind) {
    case ExclusionKind::None:
        return -1;
    case ExclusionKind::FromStart:
        return ReadsAt(text, length, match, ex.pattern) ? match + ex.pattern.size() : -1;
    case ExclusionKind::Tail: {
        const qsizetype from = match + s;
        const qsizetype window = qMin(length - from, ex.tail.size() + kExclusionTailReach);
        const qsizetype found = FindWideFrom(text + from, window, 0, ex.tail);
        return found >= 0 ? from + found + ex.tail.size() : -1;
    }
    case ExclusionKind::EndingAtStart:
        return ReadsAt(text, length, match + s - ex.pattern.size(), ex.pattern) ? match + s : -1;
    }
    return -1;
}

bool HoldsAlternation(QStringView start, QStringView end, QStringView exclusion, QStringView pair)
{
    return !pair.isEmpty()
           && (IsAlternationPattern(start, pair) || IsAlternationPattern(end, pair)
               || IsAlternationPattern(exclusion, pair));
}

// A signed decimal number as the run-time library's atoi reads it: 0 when no digit follows the
// blanks and the sign.
qint64 ReadDecimal(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && IsTrimmableSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    qint64 magnitude = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        if (magnitude <= qint64(1) << 40)
            magnitude = magnitude * 10 + (text[i].unicode() - u'0');
    }
    return negative ? -magnitude : magnitude;
}

}  // namespace

int ExtractBetweenPatterns(const QChar* text, qsizetype length, QStringView startPattern, QStringView endPattern,
                           QStringView exclusionPattern, QStringList& results, int maximumCount, bool includeDelimiters,
                           QStringView alternationPair)
{
    if (HoldsAlternation(startPattern, endPattern, exclusionPattern, alternationPair))
        return ExtractBetweenAlternatives(text, length, startPattern, endPattern, exclusionPattern, results,
                                          maximumCount, includeDelimiters, alternationPair);
    results.clear();
    const qsizetype s = startPattern.size();
    const qsizetype e = endPattern.size();
    if (!text || length <= 0 || s == 0 || e == 0 || maximumCount <= 0 || length <= s + e)
        return 0;
    const Exclusion exclusion = ClassifyExclusion(exclusionPattern, startPattern);
    const bool endOpensNext = exclusionPattern == kSeparatorExclusion && startPattern == endPattern;
    qsizetype pos = 0;
    while (results.size() < maximumCount && pos < length) {
        const qsizetype match = FindWideFrom(text, length, pos, startPattern);
        if (match < 0)
            break;
        const qsizetype excludedUntil = ResumeAfterExclusion(text, length, match, s, exclusion);
        if (excludedUntil >= 0) {
            pos = excludedUntil;
            continue;
        }
        const qsizetype end = FindWideFrom(text, length, match + s, endPattern);
        if (end < 0)
            break;
        const qsizetype from = includeDelimiters ? match : match + s;
        const qsizetype to = includeDelimiters ? end + e : end;
        results.append(to > from ? QString(text + from, to - from) : QString());
        pos = endOpensNext ? end : end + e;
    }
    return int(results.size());
}

QString ReadTagValue(QStringView text, QStringView key)
{
    const QString open = u'<' + key.toString() + u'>';
    const QString close = QStringLiteral("</") + key.toString() + u'>';
    QStringList results;
    if (ExtractBetweenPatterns(text.data(), text.size(), open, close, {}, results, 1, false) != 1)
        return {};
    return TrimWhiteSpace(QStringView(results.front()).first(qMin(results.front().size(), kMaxTagValueLength)))
        .toString();
}

bool ReadBoolValue(QStringView text, QStringView key, bool defaultValue)
{
    const QString value = ReadTagValue(text, key);
    if (value.compare(u"true", Qt::CaseInsensitive) == 0)
        return true;
    if (value.compare(u"false", Qt::CaseInsensitive) == 0)
        return false;
    return defaultValue;
}

int ReadIntValue(QStringView text, QStringView key, int minimum, int maximum, int defaultValue)
{
    const QString value = ReadTagValue(text, key);
    if (value.isEmpty())
        return defaultValue;
    const qint64 number = ReadDecimal(value);
    return number < minimum || number > maximum ? defaultValue : int(number);
}

QString MultiByteToCString(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes);
}
