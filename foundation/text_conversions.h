#pragma once
// Text routines that the editor, the viewers, the find-in-files search and the settings pages
// share: which Japanese encoding a byte file uses and its conversion to Shift_JIS with CR LF line
// ends; single JIS and EUC-JP conversions; hexadecimal digits; backslash escapes; number
// formatting; the editor's automatic blank between half-width and full-width text; and the
// character tests for URLs, mail addresses and key names.

#include "foundation/file_io.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>

namespace platform {
class File;
}

// Text kinds of DetectTextKind.
enum TextKind { TextKindShiftJis = 1, TextKindIso2022Jp = 2, TextKindEucJp = 3, TextKindUtf16 = 4 };
// Line-end kinds of a byte text as DetectTextKind reports them (the file reader reports them one
// higher: 1 CR LF, 2 CR, 3 LF).
enum LineEndKind { LineEndCrLf = 0, LineEndCr = 1, LineEndLf = 2 };

// Editor settings that these routines read; the editor's settings fill them at start-up.
struct TextConversionSettings {
    bool crlfEqualSjis = false;        // a CR LF text counts as Shift_JIS without further tests
    bool unescapeBackslashes = false;  // UnescapeBackslashSequences works at all
    bool escapeAnyCode = false;        // "\x" accepts every code but 255
    // The six configurable key characters, standing for \ @ ] [ > < in that order.
    std::array<char16_t, 6> keyCharacters = {u'\\', u'@', u']', u'[', u'>', u'<'};
};
TextConversionSettings& TextConversionOptions();

// ---- Encodings and line ends ----

// The kind of the n bytes and their line end; see the kinds above. With wideLineEnd the line end
// is read from the bytes taken as UTF-16.
int DetectTextKind(const char* bytes, qsizetype n, int* lineEnd, bool wideLineEnd);
// DetectTextKind over the first 4,096 bytes of the open file, which is then back at its start.
int DetectFileTextKind(platform::File& file, int* lineEnd, bool wideLineEnd);
// The file has at most 10,485,760 bytes.
bool IsFileSizeConvertible(platform::File& file, qint64* length);
// The file as Shift_JIS with CR LF line ends, when its kind (or requestedKind 1-3) or line end
// needs a conversion; a null buffer when nothing needs converting or it cannot be read. UTF-16
// files are converted from UTF-16. lineEnd is reported as 1 CR LF, 2 CR, 3 LF.
ByteBuffer ReadTextFileConverted(const QString& path, int requestedKind, qsizetype* length, int* kind, int* lineEnd);
// Writes the converted file to target; false when nothing was converted or the write fails.
bool ConvertTextFile(const QString& sourcePath, int requestedKind, const QString& targetPath, int* kind, int* lineEnd);

// The run-time library's JIS to Shift_JIS conversion of one character; a failure gives 0x00 0x00.
void JisCharToShiftJisBasic(unsigned char c1, unsigned char c2, unsigned char* out);
// EUC-JP to Shift_JIS without the vendor extension rows; with crlf every line break becomes CR LF
// (an existing CR LF stays one break).
// dst must hold 2n bytes. Returns the bytes written.
qsizetype EucJpToShiftJis(const char* src, char* dst, qsizetype n, bool crlf);
// Only half-width katakana (written after SS2) and CR LF (lineMode 0 keeps it, 1 writes CR, any
// other value LF) change; double-byte characters and every other byte are copied. dst must hold
// 2n bytes.
qsizetype ShiftJisKanaToEuc(const char* src, char* dst, qsizetype n, int lineMode);
// Every line break becomes CR LF: an existing CR LF stays one break, a lone CR or LF is expanded;
// out must hold 2n units.
qsizetype CrLfEveryBreak(const char16_t* in, char16_t* out, qsizetype n);
// The index after the last CR (and after an LF right behind it); n when there is no CR.
qsizetype IndexAfterLastLineEnd(const char16_t* text, qsizetype n);
// Replaces every zero byte by 0xFF; true when there was one.
bool ReplaceZeroBytes(char* bytes, qsizetype n);

// ---- Characters and digits ----

char16_t NibbleToHexDigit(int value);
int HexDigitValue(unsigned char byte);
void ByteToHexPair(unsigned char byte, char16_t* out);
// The bytes at positions 0 and 2 (the low bytes of two UTF-16 units) as two hexadecimal digits.
unsigned char HexPairToByte(const char* buffer);
// One hexadecimal digit, or two when two follow; false when the text starts with none.
bool ParseHexCharCode(const char16_t* text, qsizetype left, int* code, int* digits);
bool ParseHexCharCodeA(const char* bytes, qsizetype left, int* code, int* digits);
bool IsAllHexDigits(QStringView text);
bool IsAllHexDigitsA(QByteArrayView bytes);
bool ContainsChar(const char16_t* buffer, qsizetype n, char16_t c);
// The first occurrence that lies wholly within the first n characters, or -1.
qsizetype FindWithinFirst(QStringView text, QStringView pattern, qsizetype n);
bool IsFullWidthAt(const char16_t* buffer, qsizetype index);
bool IsSingleFullWidthDigit(QStringView text);
bool IsSingleFullWidthLetter(QStringView text);
bool IsSingleFullWidthAlnum(QStringView text);
QString ConvertWidthDefault(const QString& text);

// ---- Numbers ----

QString FormatNumberWithCommas(qint64 value);
QString IntToStringPrintf(int value);
// The value rounded to the given decimals ("0." and leading zeros below 1); at most 20 characters.
QString FormatFixedDecimal(double value, int decimals);
// bytes / 1024 with one decimal.
QString FormatSizeInKb(qint64 bytes);

// ---- Editing helpers ----

// \a \b \f \t \v, \n (CR LF), \\ and \xH or \xHH, when the setting is on and the text has 1 to
// 256 characters; anything else after a backslash keeps both.
QString UnescapeBackslashSequences(const QString& text);
// The first n characters (all when n is 0) with every character below 32 made a blank.
QString ReplaceControlChars(const QString& text, qsizetype n);
// The prefix at the start and after every line end that more text follows; empty when the text
// or the result would pass 5,242,880 characters.
QString PrefixEveryLine(const QString& text, qsizetype n, const QString& prefix);
// A blank between neighbouring half-width and full-width characters by the editor's settings;
// blanks inserted before *caret move it.
QString InsertSpaceBetweenWidths(const QString& text, bool allowSymbols, qsizetype* caret);

// ---- URL, address and key characters ----

qsizetype MeasureUrlToken(const char16_t* text, qsizetype n);
bool IsMailAddressChar(char16_t c);
// The address around the '@' at atIndex; 0 when either side of it is empty.
qsizetype MeasureMailAddressAt(const char16_t* text, qsizetype n, qsizetype atIndex, qsizetype* start);
// The first address in the text; 0 when there is none.
qsizetype FindMailAddressAt(const char16_t* text, qsizetype n, qsizetype* start);
bool IsVisibleSymbol(char16_t c);
bool ConvertKeyCharacter(char16_t c, char16_t* key);
bool IsKeyTableCharacter(unsigned char byte);
bool IsShortSymbolKey(QStringView text, bool allowDigitsAndLetters);

// ---- Sorting ----

// A string array with an order flag, sorted without regard to ASCII case by neighbour swaps.
class CSortStringArray : public QStringList {
public:
    explicit CSortStringArray(bool ascending = true) : ascending(ascending) {}
    // Swaps items i and i + 1 when they are out of order; true when it swapped.
    bool SwapIfOutOfOrder(qsizetype i);
    void Sort();

    bool ascending;
};

void SortStrings(QString* strings, qsizetype n, bool ascending);
