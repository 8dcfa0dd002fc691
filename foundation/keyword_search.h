#pragma once
// Keyword expressions of the quick search, the find-in-files search and the editor's find: words
// joined by "and" and "or" (either case), a word in double quotes may hold blanks. Here they are
// split, searched for, evaluated over a text or a UTF-16 file, and a match is tested as a whole
// word. Beside them stands the matcher of the numbering patterns that automatic wrapping
// recognises at a line start ("%d" digits, "%a" letters, "%m" either; full-width ones count too).
//
// Without regard to case folds the ASCII letters only (text_search.h).

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <span>

// The most words an expression is read with (connectives included).
inline constexpr int MaxKeywordWords = 20;
// A file is searched in pieces of this many characters; a full piece ends after its last line end.
inline constexpr qsizetype KeywordFilePieceChars = 32768;
// The most characters of one class that a numbering pattern's code takes.
inline constexpr int MaxNumberingClassChars = 6;

// Character classes of CountCharsOfClass.
enum NumberingCharClass { NumberingDigits = 0, NumberingLetters = 1, NumberingLettersOrDigits = 2 };

// The words of the expression (ReadQuotedToken, blanks skipped between them), at most max,
// stopping at an empty word.
int TokenizeKeywords(QStringView expression, QStringList& words, int max);
// Keeps the words at even places when every word between them is "and" or "or"; the first other
// word in a connective place ends the list there. andFlags[i] is 1 when kept word i was joined by
// "and", 0 when by "or" (andFlags[0] is 0). Fewer than 2 words stay as they are. Returns the count.
int SplitAndOrWords(QStringList& words, QList<int>& andFlags);

// Whether the match of pattern at match (inside the text) stands as a whole word: not when a letter
// or '_' touches it on either side, except that a double-width character before it never blocks.
// An empty pattern, or one with no letter or with a character other than letters, '_' and the
// apostrophe, is not word-tested (true).
bool IsWholeWordAt(const QChar* text, qsizetype length, const QChar* match, QStringView pattern);
// The same without the double-width exception.
bool IsWholeWordAtPlain(const QChar* text, qsizetype length, const QChar* match, QStringView pattern);

// The first (stopAtFirst) or last place in [rangeStart, rangeEnd) where the pattern matches (with
// wholeWord, only places that IsWholeWordAt accepts within the range); nullptr when none or the
// pattern is empty.
const QChar* FindPatternInRange(const QChar* rangeStart, const QChar* rangeEnd, QStringView pattern, bool stopAtFirst,
                                bool caseSensitive, bool wholeWord);

// A long search that may pause, so that its caller can look at the user's input with no pointer
// into the text held. Every SearchPauseEvery places tried, due() is asked; when it says yes the
// search gives nullptr with paused set and resumeAt at the first start not yet tried (forward) or
// the end the match must lie before (backward). Called again with the same range it goes on from
// there; resumeAt -1 is the whole range.
inline constexpr qsizetype SearchPauseEvery = 2001;
struct SearchPause {
    std::function<bool()> due;
    qsizetype resumeAt = -1;
    bool paused = false;
};
const QChar* FindPatternInRange(const QChar* rangeStart, const QChar* rangeEnd, QStringView pattern, bool stopAtFirst,
                                bool caseSensitive, bool wholeWord, SearchPause* pause);

// Each word that occurs wholly within the text gets its found flag set; flags already set stay
// set. found has an entry per word.
void MarkKeywordsFound(const QChar* text, qsizetype length, const QStringList& words, std::span<bool> found,
                       bool caseSensitive);

// The first (or last) place where any word of the expression occurs; at one place the earlier
// word wins. *matchedWord (when given) gets that word. nullptr when none.
const QChar* FindAnyKeyword(const QChar* rangeStart, qsizetype length, QStringView expression, bool stopAtFirst,
                            bool caseSensitive, QString* matchedWord);

// Whether the text satisfies the expression, the last connective deciding first. The caller has
// already found one of the words (FindAnyKeyword), so an expression of one word, or of words
// joined only by "or", is satisfied at once. An empty text never is. wholeWord belongs to the
// caller's own search of the place; the words are looked for anywhere.
bool MatchKeywordExpression(const QChar* text, qsizetype length, QStringView expression, bool caseSensitive,
                            bool wholeWord);
// The same over a UTF-16LE file, read piece by piece to its end. A file that cannot be opened
// satisfies the expression, so that the caller's own search decides.
bool MatchKeywordExpressionInFile(const QString& path, QStringView expression, bool caseSensitive, bool wholeWord);

// The display width of the characters of the class at the start of the text, at most max of them;
// *count gets how many. A double-width character belongs to the class when it is a full-width
// digit or letter of it, and counts 2.
int CountCharsOfClass(QStringView text, int charClass, int max, int* count);
// The display width of the text's start that the numbering pattern matches, or 0.
int MatchNumberingPattern(QStringView text, QStringView pattern);
