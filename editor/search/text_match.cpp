/*
 * Runs one search over a text by handing it to one of three matchers, chosen from the options, and
 * reduces their answers to a start pointer, a length and a whole-text flag. A miss is nullptr; a
 * regex hit may have length 0, so callers must test the pointer.
 */
#include "editor/search/text_match.h"

#include "editor/search/regex_search.h"
#include "foundation/keyword_search.h"

#include <QString>

const QChar* FindWithOptions(QStringView text, QStringView pattern, const FindOptions& options, bool forward,
                             qsizetype* matchLength, bool* wholeValue, SearchPause* pause)
{
    if (pause)
        pause->paused = false;
    if (matchLength)
        *matchLength = 0;
    if (wholeValue)
        *wholeValue = false;
    // Only the regex engine folds widths, so a literal width-insensitive search goes there too,
    // ahead of multiText.
    const bool regexEngine = options.regularExpression || !options.widthsDistinct;
    // A plain search needs room for the whole pattern; the others may match fewer units.
    const qsizetype minimumLength = regexEngine || options.multiText ? 1 : pattern.size();
    // The pattern "[abc]" has five units yet can match a one-unit text.
    if (pattern.isEmpty() || text.size() < minimumLength)
        return nullptr;

    const QChar* hit = nullptr;
    qsizetype length = 0;
    if (regexEngine) {
        RegexOptions regexOptions;
        regexOptions.firstMatch = forward;
        regexOptions.matchCase = options.matchCase;
        regexOptions.regularExpression = options.regularExpression;
        regexOptions.widthsDistinct = options.widthsDistinct;
        hit = RegexSearch(text.begin(), text.end(), pattern, regexOptions, &length);
    } else if (options.multiText) {
        // The expression must hold for the text before any single keyword is located.
        if (!MatchKeywordExpression(text.data(), text.size(), pattern, options.matchCase, options.wholeWord))
            return nullptr;
        QString word;
        hit = FindAnyKeyword(text.data(), text.size(), pattern, forward, options.matchCase, &word);
        length = word.size();
    } else {
        hit = FindPatternInRange(text.begin(), text.end(), pattern, forward, options.matchCase, options.wholeWord,
                                 pause);
        length = pattern.size();
    }
    if (!hit)
        return nullptr;
    if (matchLength)
        *matchLength = length;
    // In "abc", a hit at the start with length 2 leaves this false.
    if (wholeValue)
        *wholeValue = hit == text.begin() && length == text.size();
    return hit;
}
