// Substring search over UTF-16 and Shift_JIS buffers, and the small find, count, replace, cut and
// character-test routines that the rest of the program builds on.
//
// Conventions shared by every routine here:
// - A text is a QString (positions in UTF-16 units); a byte string is a QByteArray holding
//   Shift_JIS unless said; a buffer is a pointer and a length (UTF-16 units or bytes).
// - Position results are a pointer into the searched buffer (nullptr when none) or an index
//   (-1 when none). Nothing here throws or reads outside the given length.
// - Without regard to case on UTF-16 folds only the ASCII letters; on Shift_JIS bytes it folds
//   the ASCII letters and the full-width capitals 0x8260-0x8279 onto 0x8281-0x829A. Every other
//   character compares exactly.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <span>

// ---- Search family: every other search builds on these ----

// First (or, with first clear, last) position p with p + len(pattern) <= length at which the
// pattern matches; nullptr when length < 1 or the pattern is longer than the buffer. An empty
// pattern matches at the start (first) or at the end (last).
const QChar* FindInWideBuffer(const QChar* buffer, qsizetype length, QStringView pattern, bool first,
                              bool caseSensitive);
// The same results; kept as its own name because callers use both.
const QChar* FindInWideBufferFirstExact(const QChar* buffer, qsizetype length, QStringView pattern, bool first,
                                        bool caseSensitive);

// The same over Shift_JIS bytes, stepping by whole characters so that a match never starts on a
// trail byte. nullptr also when length < 2 and the pattern begins with a lead byte.
const char* FindInMbcsBuffer(const char* buffer, qsizetype length, QByteArrayView pattern, bool first,
                             bool caseSensitive);
// As FindInMbcsBuffer, except that a lead byte directly followed by CR steps as a single byte, so
// line ends are still found in text that holds broken double-byte characters.
const char* FindInMbcsBufferCr(const char* buffer, qsizetype length, QByteArrayView pattern, bool first,
                               bool caseSensitive);

bool IsShiftJisLeadByte(uchar byte);

// ---- Index helpers: first match, without regard to case, -1 when none or the text is empty ----

qsizetype FindNoCase(QStringView text, QStringView pattern);
// -1 also when start < 0 or start >= length.
qsizetype FindNoCaseFrom(QStringView text, qsizetype start, QStringView pattern);
qsizetype FindWideFrom(const QChar* buffer, qsizetype length, qsizetype start, QStringView pattern);
qsizetype FindWideFromAlias(const QChar* buffer, qsizetype length, qsizetype start, QStringView pattern);
qsizetype FindInMbcsString(QByteArrayView bytes, QByteArrayView pattern);
// start must lie on a character boundary; -1 also when start < 0 or start >= length.
qsizetype FindInMbcsStringFrom(QByteArrayView bytes, qsizetype start, QByteArrayView pattern);

// -1, 0 or 1 as a is before, equal to or after b, with the ASCII capitals taken as small letters
// (so '_' sorts before the letters) and every other character compared by its value.
int CompareNoCase(QStringView a, QStringView b);

// Earliest (first set) or latest (first clear) match of any non-empty pattern; *patternIndex names
// the pattern (the lower index wins on equal positions). nullptr when none.
const QChar* FindFirstOfStrings(const QChar* buffer, qsizetype length, std::span<const QString> patterns,
                                int* patternIndex, bool first, bool caseSensitive);

// Index of the n-th occurrence of ch; 0 when n == 0; -1 when ch >= 64, the text is empty or
// there are fewer than n occurrences.
qsizetype FindNthChar(QStringView text, int n, QChar ch);

// ---- Counting ----

// Non-overlapping occurrences without regard to case, resuming after each match.
qsizetype CountOccurrencesNoCase(QStringView text, QStringView pattern);
// Parts that the separator divides the buffer into: 0 for an empty buffer; 1 when the separator
// is empty or not shorter than the buffer; else the exact (overlapping) occurrences, plus 1
// unless the buffer ends with the separator.
qsizetype CountSeparatedParts(const QChar* buffer, qsizetype length, QStringView separator);
qsizetype CountSeparatedPartsA(const char* buffer, qsizetype length, QByteArrayView separator);
qsizetype CountCharInString(QStringView text, QChar ch);
qsizetype CountByteInStringA(QByteArrayView bytes, char byte);
qsizetype CountBackslashes(const char* bytes, qsizetype length);
qsizetype CountCrBytes(const char* bytes, qsizetype length);

// ---- Replacing ----

// Every occurrence of search, found without regard to case left to right and resuming after each
// match, replaced. *replaced tells whether anything was. An empty text or search returns the text.
QString ReplaceAllNoCase(const QString& text, QStringView search, QStringView replacement, bool* replaced = nullptr);
// The byte twin, with the Shift_JIS search and case rules.
QByteArray ReplaceAllNoCaseA(const QByteArray& bytes, QByteArrayView search, QByteArrayView replacement,
                             bool* replaced = nullptr);

// As ReplaceAllNoCase, but *changed is only ever set to true (callers clear it first, so that one
// flag can collect several replacements).
QString ReplaceEveryOccurrence(const QString& text, QStringView find, QStringView replacement, bool* changed = nullptr);
QByteArray ReplaceEveryOccurrenceA(const QByteArray& bytes, QByteArrayView find, QByteArrayView replacement,
                                   bool* changed = nullptr);
// One exact left-to-right pass over both strings: the nearer next match is replaced, find1 when
// both begin at the same place. *changed is only ever set to true.
QString ReplaceTwoStrings(const QString& text, QStringView find1, QStringView replacement1, QStringView find2,
                          QStringView replacement2, bool* changed = nullptr);
// When flag is set, every "$" becomes "$$" (keeps the text from dollar-variable expansion).
QString DoubleDollarSigns(const QString& text, bool flag);
QString TabsToBlanks(const QString& text);
// Every CR LF becomes the replacement, when both the text and the replacement are non-empty.
QString ReplaceCrLf(const QString& text, QStringView replacement);

// ---- Cutting and trimming ----

// White space as the text routines trim it: TAB, LF, VT, FF, CR and the blank. Ideographic
// spaces are not trimmed here (see TrimIdeographicSpaces).
bool IsTrimmableSpace(QChar ch);
QStringView TrimWhiteSpace(QStringView text);
QStringView TrimWhiteSpaceRight(QStringView text);

// The first n characters; empty when the text is empty or n < 1; the text when not longer.
QString TruncateString(const QString& text, qsizetype n);
QString TruncateOrEmpty(const QString& text, qsizetype n);
// From index n to the end; empty when n is not below the length (a negative n gives the whole text).
QString MidOrEmpty(const QString& text, qsizetype n);
// With trim: trailing white space removed, then one trailing ch, then trailing white space again.
QString StripTrailingChar(const QString& text, QChar ch, bool trim);
QString StripPrefixNoCase(const QString& text, QStringView prefix);
// Both empty, or both non-empty and the shorter is the start of the longer (without regard to case).
bool IsPrefixEitherWay(QStringView a, QStringView b);
QString TrimIdeographicSpaces(QStringView text);
// Within the first n units (clamped to the string) every NUL becomes a blank.
void NulToBlank(QString& text, qsizetype n);
void NulToBlankA(QByteArray& bytes, qsizetype n);
// An attachment name cut to at most 40 characters for captions (never splitting a surrogate pair).
QString ShortenForDisplay(const QString& text);

// A folded header value as one line (RFC 5322): every line break removed, the blank or tab that
// begins a continuation line kept; white space at both ends trimmed.
QString UnfoldHeaderLines(QStringView value);

// ---- Character tests and small conversions ----

bool HasNonAsciiChar(QStringView text);
// Index of the first character >= 128 ('(' and ')' count too when withParens is set and the text
// holds such a character); *length runs through the last one. -1 when empty or none.
qsizetype FindFirstNonAsciiIndex(QStringView text, qsizetype* length, bool withParens);
bool HasControlChar(QStringView text);
// Unicode digits (the full-width ones included); false for an empty text.
bool IsAllDigits(QStringView text);
bool IsAllDigitsA(QByteArrayView bytes);
// Letters (Japanese ones included) or digits; false for an empty text.
bool IsAllAlnum(QStringView text);
bool IsParenthesis(QChar ch);
bool StartsWithTab(QStringView text);
QString FullWidthDigitsToAscii(const QString& text);
int DigitValue(QChar ch);
QString ByteToHex(uchar byte);
// Decimal, as the C library's conversion with base 10: leading white space, a sign, digits up to
// the first other character; out of range clamps to the 64-bit limits; 0 when no digits.
qint64 StringToInt64(QStringView text);
qint64 WideToInt64(const QChar* nulTerminated);
QString MakeStringW(const QChar* buffer, qsizetype n);
QByteArray MakeStringA(const char* bytes, qsizetype n);
// n bytes of the system code page (932) as a text.
QString MakeStringFromMbcs(const char* bytes, qsizetype n);
QString RepeatBlanks(qsizetype n);
