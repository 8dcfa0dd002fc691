#pragma once
// How the editor, the message list, the address fields and the mail code classify and measure
// Japanese text (which characters take two columns, which are kana or blanks), and the few fixed
// ways text moves between UTF-16 strings, byte buffers and the system code page (Shift_JIS).
// Characters are UTF-16 code units; no test here pairs surrogates.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <memory>

bool IsBlankChar(char16_t c);      // U+0020, U+3000
bool IsNonLatin1Char(char16_t c);  // above U+00FF
bool IsAsciiChar(char16_t c);      // below U+0080
// The first index at or after i whose byte is not ASCII, or one at most eight before n (mail text is
// mostly ASCII, and eight bytes are tested at once).
qsizetype SkipAsciiBytes(const char* bytes, qsizetype i, qsizetype n);
bool IsHalfWidthKana(char16_t c);        // U+FF61-U+FF9F
bool IsHalfWidthKanaLetter(char16_t c);  // U+FF66-U+FF9F
bool IsKatakana(char16_t c);             // U+30A1-U+30F6
bool IsHiragana(char16_t c);             // U+3041-U+3093
bool IsCjkSymbol(char16_t c);            // U+3001-U+3013
// One of the eleven Latin-1 characters that Japanese fonts draw two columns wide.
bool IsWideLatin1Char(char16_t c);
// Above U+00FF except the half-width katakana; below U+0100 only the wide Latin-1 characters.
bool IsFullWidthChar(char16_t c);
bool IsFullWidthOrCr(char16_t c);
// Printable, not blank, and not full width.
bool IsHalfWidthGraphicChar(char16_t c);

// 2 for a full-width character and for CR (a line end takes two columns), else 1.
int GetCharColumnWidth(char16_t c);
// 2 for CR (the CR LF pair is stepped over at once), else 1.
int CharAdvanceForCr(char16_t c);
int GetDisplayWidth(QStringView text);
// Average character width of a proportional font for layout, adjusted by the user's settings;
// at least 1.
int GetPropAdjustedWidth(int averageCharWidth);
// Index of the first CR LF among n characters. Without one: n, and *flag says what was seen
// (1 a CR without LF, 2 an LF; the later wins; 0 neither). *flag is 0 when a pair is found.
qsizetype FindCrLf(const char16_t* text, qsizetype n, int* flag);
qsizetype FindCharIndex(QStringView text, char16_t c);
// n less the full stops at the end of the buffer.
qsizetype LengthWithoutTrailingDots(const char16_t* buffer, qsizetype n);

// Some LF not preceded by CR (an LF at the very start counts).
bool HasBareLf(const char* bytes, qsizetype n);
bool HasBareLf(const QByteArray& bytes);
bool HasBareLf(const QString& text);
bool ContainsControlChar(QStringView text);
bool HasLeadingOrTrailingBlank(QStringView text);
bool ContainsZeroByte(const char* buffer, qsizetype n);
// At least 2 bytes that begin with the little-endian byte-order mark or hold a zero byte.
bool IsUtf16Buffer(const void* buffer, qsizetype n);
// A run of n characters of U+0080 or above in text held one byte per character, where each such
// character is a lead byte whose trail byte is stepped over; blanks and tabs do not break a run.
bool HasNonAsciiRun(QStringView text, qsizetype n);

// UTF-16 (lengthInBytes bytes; an odd last byte is left out, a single byte is copied) to UTF-8.
// A surrogate pair becomes one 4-byte sequence, an unpaired surrogate U+FFFD. dst must hold three
// bytes per code unit. Returns the bytes written.
qsizetype Utf16ToUtf8(const char16_t* src, qsizetype lengthInBytes, char* dst);
// IMAP4's modified UTF-7 for folder names. dst must hold 4 bytes per code unit plus 2.
qsizetype EncodeImapUtf7(const char16_t* src, qsizetype lengthInBytes, char* dst);
QByteArray EncodeImapUtf7(QStringView text);
// UTF-7 (RFC 2152) decoding of n bytes held one per character.
QString DecodeUtf7Buffer(const char16_t* buffer, qsizetype n);

QString BytesToString(const char* bytes, qsizetype n);
// One UTF-16 unit per byte in a new buffer with 100 units to spare; *count is n.
std::unique_ptr<char16_t[]> BytesToWideBuffer(const char* bytes, qsizetype n, qsizetype* count);
// The low byte of each of n characters in a new buffer with 100 bytes to spare; *count is n.
std::unique_ptr<char[]> WideToBytesTruncate(const char16_t* text, qsizetype n, qsizetype* count);
QByteArray MakeAnsiString(QStringView text);
QString AnsiBytesAsString(QStringView text);
QString EncodeIso2022JpToString(QStringView text);
// Half-width forms widened as the system's full-width mapping does: ASCII to U+FF01-U+FF5E (the
// blank to U+3000), half-width katakana to katakana with a following sound mark joined to its
// letter, and the half-width symbols.
QString ConvertToFullWidth(const QString& text);
// UTF-16 after a byte-order mark (little- or big-endian), else the system code page.
QString DecodeTextBytes(const char* bytes, qsizetype n);
// When the text has a bare LF, a CR goes before every LF that lacks one; a lone CR stays.
QString NormalizeLineEndsToCrLf(const QString& text);
QByteArray NormalizeLineEndsToCrLfA(const QByteArray& bytes);
// Every lone CR and every lone LF made into a CR LF pair; CR LF pairs stay.
QString NormalizeCrLfString(const QString& text);
QString PrependByteOrderMark(const QString& text);
void ReplaceByte(char* buffer, qsizetype n, char from, char to);
void ReplaceCharInString(QString& text, QChar from, QChar to);
// Lower-cases the NUL-ended byte string in a buffer of size bytes, leaving the trail bytes of
// double-byte characters alone; null when no NUL lies within size.
char* LowerCaseBytesInPlace(char* buffer, qsizetype size);
