// Splitting texts into lists (double quotes honoured), NUL lists, quoting and joining.
//
// Routines that fill a string array take the array and a capacity max: the array is cleared,
// never receives more than max entries, and the number written is returned.
// A NUL list is a run of NUL-terminated UTF-16 strings in one buffer, ended by an empty string.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <span>

// Items separated by commas and blanks, double quotes grouping (two double quotes give one).
// headerMode: only control characters other than TAB separate, TAB becomes a blank and each item
// is unfolded. keepQuotes: the grouping quotes stay in the items (in header mode a backslash
// inside quotes takes the next character with it, as in a quoted pair). An item of 512 characters
// or more ends the list.
int SplitQuotedList(QStringView text, QStringList& array, int max, bool headerMode, bool keepQuotes);

// The text in double quotes when it holds a blank (or, with alsoComma, a comma).
QString QuoteIfNeeded(const QString& text, bool alsoComma);
// The text in double quotes when it holds ',' and neither starts nor ends with a double quote.
QString QuoteIfHasComma(const QString& text);
// With '@' or ',' in it: a double quote added at the start and at the end where missing (a text of
// one character gets only the leading one).
QString QuoteIfAddressLike(const QString& text);

// convert: ',' and ':' (and '-' unless keepDash) become blanks first. Split at runs of blanks.
int SplitSeparatedList(QStringView text, QStringList& array, int max, bool convert, bool keepDash);

// One blank-separated token of at most 255 characters (double quotes group and are dropped; two
// give one). Empty when the buffer starts with a blank or the token is too long. *consumed gets
// the number of characters read.
QString ReadLineToken(const QChar* buffer, qsizetype length, qsizetype* consumed);
int SplitBlankSeparatedTokens(QStringView text, QStringList& array, int max);

// The pieces between separators: a leading separator gives an empty first piece, a final one no
// empty last piece.
int SplitByChar(QStringView text, QChar ch, QStringList& array, int max);
int SplitByCharA(QByteArrayView bytes, char ch, QList<QByteArray>& array, int max);

// The NUL-separated strings of a byte buffer, converted from the system code page, up to the
// first empty string, the buffer's end or max.
int SplitNulListA(QByteArrayView bytes, QStringList& array, int max);

// Start (pointer or offset) of string n of a NUL list in a buffer of length units; with n equal
// to the number of strings, the terminating empty string. nullptr / -1 when the list holds fewer
// strings or runs off the buffer.
const QChar* NulListAt(const QChar* list, qsizetype length, int n);
qsizetype NulListOffset(const QChar* list, qsizetype length, int n);

// entry + suffix + CR LF for each entry; an empty entry gives CR LF alone, or nothing with skipEmpty.
QString JoinLinesWithSuffix(std::span<const QString> entries, QStringView suffix, bool skipEmpty);

// first: the text before the first separator (all of it when none); second: the text between the
// first and the next separator (to the end when there is no next one).
void SplitAtSeparator(const QChar* buffer, qsizetype length, QChar separator, QString& first, QString& second);

// Every run of digits, in order.
int ExtractNumbers(QStringView text, QStringList& array, int max);
// The items from '<' through the next '>' that begin at the last max '<' of the text, in order
// (the last message ids of a References field).
int GetLastAngleItems(QStringView text, QStringList& array, int max);
