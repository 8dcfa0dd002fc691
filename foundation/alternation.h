// Cutting items out of a text between start and end markers, where a marker may be written as
// an alternation: two or more non-empty groups enclosed in a delimiter pair and joined by " or "
// (for example "b" or "B" with the pair "" holding the double quote twice). The web-board readers
// and the tagged-value reader use these. All marker matching is without regard to case.
#pragma once

#include <QChar>
#include <QStringList>
#include <QStringView>

// pair: the opening and the closing delimiter character (at least 2 characters).
bool IsAlternationPattern(QStringView pattern, QStringView pair);
// The groups (at most 5) when the pattern is an alternation, and their number; else 0 (so a
// pattern of 6 or more groups gives 0).
int ParseAlternation(QStringView pattern, QStringView pair, QStringList& array);

// Items between a start and an end marker, each marker possibly an alternation; a start match
// that an exclusion alternative covers is skipped (an exclusion "S\*T" skips S when T follows
// within len(T) + 256 characters). With includeMarkers the items keep both markers. Returns the
// number of items written to array (cleared first, at most max). 0 without a pair.
int ExtractBetweenAlternatives(const QChar* text, qsizetype length, QStringView startPattern, QStringView endPattern,
                               QStringView exclusionPattern, QStringList& array, int max, bool includeMarkers,
                               QStringView pair);
// How many items ExtractBetweenAlternatives would give, without a maximum.
int CountBetweenAlternatives(const QChar* text, qsizetype length, QStringView startPattern, QStringView endPattern,
                             QStringView exclusionPattern, QStringView pair);
// Pairs of open ... close markers; alternations are honoured when a pair is given.
int CountBetweenPatterns(const QChar* text, qsizetype length, QStringView open, QStringView close,
                         QStringView exclusion, QStringView pair);
// As CountBetweenPatterns with two alternative openers (open2 on equal positions), no alternations.
int CountBetweenTwoOpeners(const QChar* text, qsizetype length, QStringView open1, QStringView open2, QStringView close,
                           QStringView exclusion);

// True when 0 < pos < length - 1, the last open before pos stands after the last close before it,
// and after pos a close comes before any open. *openIndex receives that last open's position
// whenever there is one before pos.
bool IsInsidePair(QStringView text, qsizetype pos, QChar open, QChar close, qsizetype* openIndex);
