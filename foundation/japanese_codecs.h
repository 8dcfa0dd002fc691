#pragma once
// Conversions between the three byte forms of Japanese text: ISO-2022-JP ("JIS", 7 bits, as mail
// and news carry it), Shift_JIS (the system code page, 932) and EUC-JP (older Unix systems), one
// character or one buffer at a time; cheap byte tests that tell EUC-JP and ISO-2022-JP apart from
// Shift_JIS; and wrappers of these for texts.
//
// Character converters take two bytes and write two. Buffer converters take (source, destination,
// source length, line-end mode) and return the bytes written; the destination must hold
// 2n + 100 bytes, except for the ISO-2022-JP encoders, whose escapes can make the text three
// times as long (Iso2022JpEncodedCapacity).

#include <QByteArray>
#include <QString>

constexpr unsigned char kEsc = 0x1B;

// Escape tests: true when the left bytes at p begin with the sequence (false below 3 bytes).
bool IsJisKanjiIn(const char* p, qsizetype left);     // ESC $ B or ESC $ @
bool IsJisAsciiIn(const char* p, qsizetype left);     // ESC ( J or ESC ( B
bool IsJisKatakanaIn(const char* p, qsizetype left);  // ESC ( I

// JIS row/cell bytes to Shift_JIS by arithmetic, including the vendor extension rows.
void JisExtCharToShiftJis(unsigned char c1, unsigned char c2, unsigned char* out);
// JIS to Shift_JIS; the extension rows (JIS 0x7921-0x7C7E, and 0x9321-0x972C as they appear when
// 8-bit bytes stand inside a kanji run) by arithmetic, the rest by the code page; failure: two blanks.
void JisCharToShiftJis(unsigned char c1, unsigned char c2, unsigned char* out);
// Shift_JIS to JIS by arithmetic (0x889F gives 0x3021; 0xFA40 gives 0x9321).
void ShiftJisCharToJisArith(unsigned char s1, unsigned char s2, unsigned char* out);
// Shift_JIS to JIS by the code page's conversion; failure: two NUL bytes.
void SjisCharToJis(unsigned char s1, unsigned char s2, unsigned char* out);
// Shift_JIS to JIS; 0xED40-0xEEFC and 0xFA40-0xFC4B by arithmetic, the rest by the code page;
// failure: two blanks.
void ShiftJisCharToJisExt(unsigned char s1, unsigned char s2, unsigned char* out);

// ISO-2022-JP to Shift_JIS. With crlf set, every line end (CR LF, a lone CR, a lone LF) is written
// as CR LF. Iso2022JpToShiftJis gives unconvertible pairs as two NUL bytes, the Ext form converts
// the extension rows and gives two blanks.
qsizetype Iso2022JpToShiftJis(const char* src, char* dst, qsizetype n, bool crlf);
qsizetype Iso2022JpToShiftJisExt(const char* src, char* dst, qsizetype n, bool crlf);

// Room the ISO-2022-JP encoders need for n source bytes: alternating kanji and ASCII makes every
// three bytes nine.
constexpr qsizetype Iso2022JpEncodedCapacity(qsizetype n)
{
    return 3 * n + 100;
}

// Shift_JIS to ISO-2022-JP: ESC $ B before a run of double-byte characters, ESC ( B after it
// (and at the end). lineMode 0 keeps CR LF, 1 turns it into CR, any other value into LF.
// Half-width katakana bytes are copied unchanged; a lead byte without its trail byte is copied.
qsizetype ShiftJisToIso2022Jp(const char* src, char* dst, qsizetype n, int lineMode);
qsizetype ShiftJisToIso2022JpExt(const char* src, char* dst, qsizetype n, int lineMode);

// EUC-JP to Shift_JIS with the extension rows. With crlf set, every line end becomes CR LF.
// SS2 (0x8E) drops and copies the half-width katakana byte after it; other stray high bytes drop.
qsizetype EucJpToShiftJisExt(const char* src, char* dst, qsizetype n, bool crlf);
// Shift_JIS to EUC-JP; half-width katakana after SS2; CR LF by lineMode as in ShiftJisToIso2022Jp.
qsizetype ShiftJisToEuc(const char* src, char* dst, qsizetype n, int lineMode);

// Detection. EUC-JP: at least two bytes, some high byte, and none in 0x80-0x8D or 0x90-0x9F
// (bytes that Shift_JIS lead bytes use and EUC-JP never does).
bool LooksLikeEucJp(const char* bytes, qsizetype n);
bool LooksLikeEucJpHead(const char* bytes, qsizetype n);  // first 8,192 bytes
bool LooksLikeEucJpText(const char* bytes, qsizetype n);  // first 32,768 bytes
// The same over UTF-16 units that hold bytes; units above 0xFF pass as high bytes.
bool LooksLikeEucJpWide(const char16_t* units, qsizetype n);
bool LooksLikeEucJpWideHead(const char16_t* units, qsizetype n);  // first 8,192 units
// ISO-2022-JP: the first ESC of the window is followed by $B or $@ inside the window.
bool LooksLikeIso2022JpHead(const char* bytes, qsizetype n);          // first 4,096 bytes
bool LooksLikeIso2022JpBody(const char* bytes, qsizetype n);          // first 32,768 bytes
bool LooksLikeIso2022JpWideHead(const char16_t* units, qsizetype n);  // first 4,096 units
// The first ESC of the first 4,096 bytes or characters is followed by $B, $@, (B, (J or (I.
bool LooksLikeIso2022Jp(const QByteArray& bytes);
bool LooksLikeIso2022JpText(const QString& text);
// A character in U+FF61-U+FF9F occurs.
bool HasHalfWidthKatakana(const QString& text);

// Text wrappers.
QString DecodeIso2022JpString(const QByteArray& bytes);
// A text whose characters stand for bytes: when it has two or more characters and its head looks
// like EUC-JP, the EUC-JP converted to Shift_JIS, one character per byte; else the text itself.
QString DecodeEucIfDetected(const QString& text);
// DecodeEucIfDetected in place when the EUC view switch is on.
void ConvertEucLikeText(QString& text);
QString DecodeEucString(const QString& text);
QByteArray DecodeEucStringA(const QByteArray& bytes);
// The bytes as a text of the code page, converted from EUC-JP first when their head looks so.
QString DecodeMbcsBufferEucAware(const char* bytes, qsizetype n);
QByteArray ShiftJisToEucString(const char* bytes, qsizetype n, int lineMode);
// Only the half-width katakana of the Shift_JIS bytes put after SS2 (and CR LF by lineMode), one
// character per resulting byte.
QString ConvertKanaBytesString(const char* bytes, qsizetype n, int lineMode);
