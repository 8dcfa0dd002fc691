#pragma once
// Small shared operations that read values out of texts (numbers in a range, dates, CSV fields,
// an HTTP redirect target, a name with a number) and shape texts (trimming with ideographic
// spaces, joining, quoting, argument texts of the macro language).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <span>

// Numbers, flags and dates.

// The text as a signed integer: a leading "0x" reads hexadecimal, anything else decimal (a
// leading zero does not make it octal, so "08" is eight). Returned when min > max or when it lies
// in min..max, else the default.
int ParseIntInRange(const QString& text, int min, int max, int defaultValue);
// False for an empty text, "FALSE" and "0" (exact); true otherwise.
bool IsTrueString(const QString& text);
QString IntToDecimalString(int n);
// The decimal text of a 64-bit number (the four time keys of the settings are written so).
QString Int64ToString(qint64 number);
QString BoolToTrueFalse(bool flag);
// Seconds since the epoch from the digit groups of a text: three groups are year, month and day,
// six add hour, minute and second. Any other text gives the current time.
qint64 ParseTimeText(const QString& text);
// Days in the month (1..12) of the year; 0 for another month number.
int DaysInMonth(int year, int month);
// (The file's size when isPath is set and the text is not empty, else the text's length) / 7 + 10:
// the number of status lines to make room for.
qsizetype EstimateCountFromLength(const QString& text, bool isPath);

// Fields and lines.

// Field n (from 0) of a comma-separated line; commas inside double quotes do not count and the
// quotes stay. Empty for a negative n, an empty line, or a line with fewer fields.
QString GetCsvField(const QString& line, int n);
QString QuoteFieldIfHasComma(const QString& text);
QByteArray JoinWithSeparator(std::span<const QByteArray> strings, char separator);
QString GetTextAfterLine(const QString& text, qsizetype start);
// The text after the last CR LF of the bytes (a CR LF at the very end does not count), converted
// from the system code page; the whole buffer when there is no other line end.
QString GetLastLineOfBytes(const char* bytes, qsizetype n);
QString ReplaceFirstTab(const QString& text, const QString& insert);
// "name:digits" with 1..7 digits gives the name and the number; anything else the empty text and
// -1.
QString ParseNameAndNumber(const QString& text, int& number);
// The value of the Location field of an HTTP response head (within the first 2048 characters).
QString GetLocationHeader(const QString& response);
QString ExtractHttpSchemeAndHost(const QString& text, qsizetype& position);
// True when a comma outside a quoted string and outside a parenthesised comment separates two
// addresses.
bool HasAddressSeparatorComma(const QString& text);

// Trimming and blanks.

QString TrimBlanksAndIdeographicSpaces(const QString& text);
QString ReplaceEdgeBlanks(const QString& text, const QString& replacement);
QString InsertAfterIndent(const QString& text, const QString& insert);
// Writes the text cut to n characters, NUL-terminated, into the buffer (never past its end) and
// returns the length written.
qsizetype CopyTruncatedToBuffer(std::span<QChar> buffer, const QString& text, qsizetype n);

// HTML to text.

// Pre-formatted blocks kept (convertPreBlocks), line breaks to CR LF, style blocks and tags
// removed, character references decoded, and with trimEdges blanks and ideographic spaces
// trimmed at both ends.
QString HtmlToPlainText(const QString& html, bool convertPreBlocks, bool trimEdges);

// Macro argument texts. The macro language escapes its strings itself; the extensions layer
// installs its escaper, and without one the texts go in unescaped.

struct MacroFontRecord {
    int height = 0;
    int width = 0;
    int escapement = 0;
    int orientation = 0;
    int weight = 0;
    quint8 italic = 0;
    quint8 underline = 0;
    quint8 strikeOut = 0;
    quint8 charSet = 0;
    quint8 outPrecision = 0;
    quint8 clipPrecision = 0;
    quint8 quality = 0;
    quint8 pitchAndFamily = 0;
    QString faceName;  // at most 32 characters
};

// What only the macro language knows of its own syntax. These answers are the ones without it:
// text unescaped, no font read, no font written.
class MacroLanguageHooks {
public:
    virtual ~MacroLanguageHooks() = default;
    virtual QString EscapeText(const QString& text) const { return text; }
    virtual bool FontFromArguments(const QStringList& arguments, MacroFontRecord& font) const;
    virtual QString FontToArguments(const MacroFontRecord& font) const;
};
// Installs the hooks (null: none); returns the ones installed before.
MacroLanguageHooks* SetMacroLanguageHooks(MacroLanguageHooks* hooks);

QString MacroArgInt(int n);
QString MacroArgBool(bool flag);
QString MacroArgString(const QString& text, bool more);
QString MacroArgQuotedString(const QString& text, bool more);
// The font record from the 13 font arguments of a macro statement; false without the macro
// language or when the arguments do not make a font.
bool MacroArgumentsToFontRecord(const QStringList& arguments, MacroFontRecord& font);
// The font record as macro argument text; empty without the macro language.
QString FontRecordToMacroArguments(const MacroFontRecord& font);
