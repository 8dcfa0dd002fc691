#pragma once
// Small text functions shared by the mail manager, the message list, the query engine and reply
// quoting: number texts, header unfolding, line prefixes and alignment, splitting into fields,
// character removal, the date format of lists and queries, and Q-encoding decoding. Each returns
// a new text and leaves its inputs alone. Lines end with LF or CR LF; a line break at the very
// end closes the last line and opens no empty one.
//
// UnfoldHeaderLines (every line trimmed, joined without separator) is in foundation/text_search.h
// and Int64ToString in foundation/string_parsing.h.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>

// "%d" of a 32-bit integer.
QString IntToString(int n);

// The format with its first (and second) "%s" replaced by the argument; "%%" gives "%". The result
// is cut at 1024 characters, the formatter's limit.
QString FormatWithOne(QStringView format, QStringView value);
QString FormatWithTwo(QStringView format, QStringView a, QStringView b);

// True when the n bytes end with the text in the system code page (an empty text always matches).
bool BufferEndsWith(const char* bytes, qsizetype n, QStringView text);

// The text without characters below 33 (below 32 with keepBlanks).
QString RemoveBlanksAndControls(QStringView text, bool keepBlanks);
QByteArray RemoveBlanksAndControlsA(QByteArrayView bytes, bool keepBlanks);
QString RemoveChar(QStringView text, QChar c);
// The text without every character of the set; unchanged when the text or the set is empty.
QString RemoveChars(QStringView text, QStringView set);
// Texts of two or more characters without CR, LF and TAB; with keepFinal a CR or LF among the last
// two characters stays. Shorter texts are returned unchanged.
QString RemoveLineBreaksAndTabs(QStringView text, bool keepFinal);
// The first occurrence of the part cut out; unchanged when absent, either is empty, or the part
// is longer than the text.
QString RemoveFirstOccurrence(QStringView text, QStringView part);
// The insert before the position (a negative one counts as 0), appended at or past the end.
QString InsertAt(QStringView text, qsizetype position, QStringView insert);

// All lines joined without separator, a line that begins with a TAB or blank losing exactly that
// one character; with addCrLf CR LF at the end.
QString UnfoldHeaderLinesKeepSpace(QStringView value, bool addCrLf);
// All lines trimmed at both ends, joined with one blank.
QString JoinLinesWithBlank(QStringView text);
// Every line with the prefix in front and CR LF after it.
QString PrefixLines(QStringView text, QStringView prefix);
// For texts of 2 to 200 lines: the first line unchanged, every further non-empty line with its
// leading white space replaced by n blanks; joined with CR LF, the last line followed by CR LF
// only when the text ended with LF. Other texts unchanged.
QString IndentContinuationLines(QStringView text, int n);
// With width above the label's length: the value without leading white space behind
// (width - label length) blanks, continuation lines indented by indent when it is not 0.
// Otherwise the value unchanged.
QString AlignLabelValue(QStringView value, QStringView label, int width, int indent);

// The first n characters of the text cut into fields that each end with (and include) the
// marker, the last one running to the end of the text. The first skip markers are passed over
// and at most max fields are taken. fields is cleared first; returns the number of fields (0 for
// an empty marker or text, max 0, or fewer than skip markers).
int SplitTextAtMarker(QStringView text, qsizetype n, QStringView marker, QStringList& fields, int skip, int max);
int SplitTextAtMarkerA(const char* bytes, qsizetype n, QByteArrayView marker, QList<QByteArray>& fields, int skip,
                       int max);

// Field k (from 0) of the line split at the separator; empty when the field is empty or missing.
// GetDelimitedField is the byte twin.
QByteArray GetDelimitedField(QByteArrayView line, int k, char separator);
QString GetDelimitedFieldW(QStringView line, int k, QChar separator);

// From the first (or, with fromLast, the last) occurrence of first through the next second, both
// included. Without such a pair: the whole text with wholeWhenMissing, else empty.
QString ExtractBetweenDelimiters(QStringView text, QChar first, QChar second, bool wholeWhenMissing, bool fromLast);

// A text of at least two characters that holds U+0001: fields 0, 1, 2 (an integer) and 3 split at
// U+0001, and true. Otherwise d is the text, the others are cleared, and false.
bool ParseFourFields(QStringView text, QString& a, QString& b, int& number, QString& d);

// The stored time (seconds, UTC) as the message list and queries show it: style 1 "%y/%m/%d %H:%M",
// 2 "%m/%d/%Y %H:%M", 3 "%m/%d/%y %H:%M", any other "%Y/%m/%d %H:%M".
QString FormatDateTimeByStyle(qint64 time, int style);

// The Q encoding of encoded words: "_" gives a blank and "=" with two hexadecimal digits that
// byte; anything else is copied.
QByteArray DecodeQEncodingA(QByteArrayView bytes);

// Adds the number (1 to 5 digits as decimal text) to a list of numbers separated by blanks,
// unless the list holds it already as a whole number.
void AddNumberToList(QString& list, int number);
