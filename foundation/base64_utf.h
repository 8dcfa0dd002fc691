#pragma once
// Transfer encodings below the MIME layer: base64 (RFC 2045 alphabet) over bytes and over UTF-16,
// quoted-printable decoding, and the UTF-7 (RFC 2152) and UTF-8 decoders.
//
// "Bytes held one per character": a text whose every character carries one byte value (0-255),
// the form in which undecoded message text travels. Buffers are (pointer, length); returned
// buffers belong to the caller through their unique_ptr.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <memory>

// 0-63 for the alphabet, -1 for '=', -2 for every other character.
int Base64CharValue(char16_t c);

// Standard encoding with '=' padding into out, which must hold 4 * ((n + 2) / 3) characters plus,
// with lineBreaks, 2 * (n / 54 + 1) more. With lineBreaks CR LF follows every 54 input bytes (72
// output characters), also after the last group when n is a multiple of 54. Returns the number of
// characters written.
qsizetype Base64Encode(const unsigned char* bytes, qsizetype n, char* out, bool lineBreaks);

// Decodes groups of four alphabet characters, skipping every character outside the alphabet and
// stopping at a '=' in the third or fourth place of a group; an incomplete last group is dropped.
// Returns the number of bytes written, or -1 when the output would pass capacity.
qsizetype Base64Decode(const unsigned char* bytes, qsizetype n, unsigned char* out, qsizetype capacity);
qsizetype Base64DecodeWide(const char16_t* chars, qsizetype n, unsigned char* out, qsizetype capacity);
// Pads the input with '=' to a multiple of four characters first.
qsizetype Base64DecodeWidePadded(const char16_t* chars, qsizetype n, unsigned char* out, qsizetype capacity);

// Characters below 33 removed, the low 8 bits of the others decoded; the bytes held one per
// character. On failure an empty text and ok = false.
QString DecodeBase64ToString(const QString& text, bool* ok);
QByteArray DecodeBase64ToStringA(const QByteArray& bytes, bool* ok);
// Bytes of 32 and below removed, then decoded into a new buffer; null on failure.
std::unique_ptr<unsigned char[]> Base64DecodeToBuffer(const unsigned char* bytes, qsizetype n, qsizetype* outLength);
// The low 8 bits of each character, then as Base64DecodeToBuffer.
std::unique_ptr<unsigned char[]> DecodeBase64TextToBuffer(const char16_t* chars, qsizetype n, qsizetype* outLength);
// The decoded bytes one per UTF-16 unit; outLength = the number of bytes. Null on failure.
std::unique_ptr<char16_t[]> DecodeBase64ToByteChars(const char16_t* chars, qsizetype n, qsizetype* outLength);

// The encoded characters, one per output byte.
QString EncodeBase64ToString(const unsigned char* bytes, qsizetype n, bool lineBreaks);
QByteArray EncodeBase64A(const QByteArray& bytes, bool lineBreaks);
// The text's bytes in the system code page (Shift_JIS), encoded.
QString EncodeBase64Text(const QString& text, bool lineBreaks);

// "=XX" escapes and soft line breaks ("=" CR and the character after it) undone; an escape that
// is not two hexadecimal digits stays as it is; a '=' with fewer than two characters after it is
// dropped with them. The result holds bytes one per character.
QString DecodeQuotedPrintable(const QString& text);
QByteArray DecodeQuotedPrintableA(const QByteArray& bytes);

// RFC 2152 UTF-7: "+-" is '+', "+" and a base64 run is big-endian UTF-16 (a '-' after the run is
// dropped); a run that does not decode stays as it is. Returns the number of characters written;
// never writes past capacity.
qsizetype DecodeUtf7(const QString& text, char16_t* out, qsizetype capacity);
// UTF-8 held one byte per character to UTF-16. Sequences of two to four bytes are decoded (four
// bytes to a surrogate pair); overlong forms are accepted. A stray continuation byte, a lead byte
// outside C0-F7, a wrong or missing continuation byte, a code point above U+10FFFF or output past
// capacity returns -1. The output never has more characters than the input.
qsizetype DecodeUtf8(const QString& bytes, char16_t* out, qsizetype capacity);
// The decoders into a fresh buffer; when decoding fails the input is returned unchanged.
QString DecodeUtf7String(const QString& text);
QString DecodeUtf8String(const QString& bytes);
QString DecodeUtf8Buffer(const char16_t* chars, qsizetype n);
// Decoded as DecodeUtf8String and converted to the system code page; when decoding fails, the
// input's characters as bytes.
QByteArray DecodeUtf8ToCodePage(const QString& bytes);

// Exchanges the bytes of each pair (big-endian UTF-16 to little-endian); an odd last byte stays.
void SwapBytePairs(unsigned char* bytes, qsizetype n);
