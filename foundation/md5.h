#pragma once
// MD5 message digest (RFC 1321) in the form of the standard's reference code: a context the caller
// keeps on its stack, fed any number of blocks and finished into 16 bytes. Below it, the digests as
// 32 lower-case hexadecimal digits that the APOP and CRAM-MD5 log-ons and the password scrambler use.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

struct MD5Context {
    uint32_t state[4];  // A, B, C, D
    uint32_t count[2];  // message length in bits, low word first
    unsigned char buffer[64];
};

void MD5Init(MD5Context& context);
void MD5Update(MD5Context& context, const unsigned char* input, size_t length);
// Writes the digest and then clears the whole context to zero.
void MD5Final(unsigned char digest[16], MD5Context& context);

// Digests as hexadecimal text: 32 lower-case digits, two per digest byte, first byte first.

// Hashes the first n BYTES of the text's UTF-16 storage, n being the length in characters: a text
// of n characters contributes only its first n/2 characters, low byte first. Stored scrambled
// passwords were made with exactly this input, so it must not be "fixed".
QString Md5Hex(const QString& text);
QByteArray Md5HexA(const QByteArray& bytes);
// The text's bytes in the system code page (Shift_JIS); the APOP digest of timestamp and password.
QString Md5HexOfAnsi(const QString& text);
// HMAC-MD5 (RFC 2104) as hexadecimal digits.
QByteArray HmacMd5(const QByteArray& key, const QByteArray& data);
// The CRAM-MD5 answer: the key in the system code page, the data's characters taken as bytes.
QString HmacMd5Text(const QString& key, const QString& data);
