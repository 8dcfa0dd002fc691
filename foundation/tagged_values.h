#pragma once
// Tagged values: the text between "<key>" and the next "</key>" in a larger text, tags matched
// without regard to case (no nesting, no attributes, no entities), and the routine that cuts
// pieces out from between two patterns, on which the tagged values and the board page readers
// rest.

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

// The longest tagged value kept; a longer one is cut to this length before it is trimmed.
inline constexpr qsizetype kMaxTagValueLength = 2097152;

// The exclusion pattern that makes equal start and end patterns act as one separator: one
// delimiter closes a piece and opens the next.
inline constexpr QStringView kSeparatorExclusion = u"<<#&!>>";

// Pieces of text between a start and an end pattern (both matched without regard to case), at
// most maximumCount, into results (cleared first). Returns the number stored.
//
// The exclusion pattern E skips a start match S when
//   - E begins with S and the text at the match reads E (exact), or, when the rest of E after S
//     is longer than 3 characters and begins with "\*", the rest after "\*" occurs (without
//     regard to case) within its own length + 256 characters after the match;
//   - E does not begin with S and the text ending where the match ends reads E (exact).
// An empty E, or one not longer than S, skips nothing. With includeDelimiters a piece keeps both
// patterns. When alternationPair is given and a pattern is an alternation in its sense, the
// alternation-capable variant does the work. The text is read once from start to end.
int ExtractBetweenPatterns(const QChar* text, qsizetype length, QStringView startPattern, QStringView endPattern,
                           QStringView exclusionPattern, QStringList& results, int maximumCount, bool includeDelimiters,
                           QStringView alternationPair = {});

// The trimmed value of the first "<key>" ... "</key>" pair in the text; empty when absent.
QString ReadTagValue(QStringView text, QStringView key);
// "true" and "false" (any case) give true and false; anything else, or no value, the default.
bool ReadBoolValue(QStringView text, QStringView key, bool defaultValue);
// The value as a signed decimal number (leading blanks and a sign allowed, reading stops at the
// first non-digit); no value, or one outside minimum..maximum, gives the default.
int ReadIntValue(QStringView text, QStringView key, int minimum, int maximum, int defaultValue);

// UTF-8 bytes as text; empty for an empty input.
QString MultiByteToCString(const QByteArray& bytes);
