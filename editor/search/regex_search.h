#pragma once
// The program's own small regular-expression engine over UTF-16 text: single characters, "." for
// any character, bracket sets with ranges and negation, "*" and "+" after a character or a set,
// one anchor ("^" at the start or "$" at the end) and backslash to make the next character
// literal. With the regular-expression flag off every pattern character is literal, but case and
// width folding still apply, so it also serves the width-insensitive literal search.
//
// ".*" and ".+" never run over a control character (line ends and tabs included); a lone "."
// takes any character. "^" holds at the text's start and after CR LF, "$" at the text's end and
// before CR LF. Of the matches at the leftmost start, the one greedy backtracking would find is
// taken (a repetition gives back what the rest of the pattern needs, and repetitions at the end
// may match nothing); the time is linear in the text times the pattern, whatever the pattern.
// Widths alike: full-width ASCII forms, the ideographic space and the katakana with a one-unit
// half-width form compare as their half-width forms; without case only ASCII letters fold.
//
// Every search compiles its pattern into tables of its own on the stack: searches on any number
// of threads never share state, and nothing here shows a window.

#include <QStringView>

// The longest pattern the engine takes, in UTF-16 units.
inline constexpr qsizetype RegexMaxPatternUnits = 80;

// The find options one search is run with; each call brings its own.
struct RegexOptions {
    bool firstMatch = true;         // off: the last match before the text end
    bool matchCase = false;         // off: ASCII letters compare without regard to case
    bool regularExpression = true;  // off: every pattern unit is literal
    bool widthsDistinct = true;     // off: full-width and half-width forms compare equal
};

// Why a search found nothing although it may have been asked wrongly; None for a plain miss.
enum class RegexError {
    None,
    BadLength,     // the pattern is empty or longer than RegexMaxPatternUnits
    Inconsistent,  // the pattern does not compile into matching elements ("[]", "[ab]**")
};

// The start of the match inside [start, end), or nullptr; *length gets its length in units (it
// may be 0). *error (when given) says why nothing could be searched.
const QChar* RegexSearch(const QChar* start, const QChar* end, QStringView pattern, const RegexOptions& options,
                         qsizetype* length, RegexError* error = nullptr);
