#pragma once
// The system code page of a Japanese installation: code page 932 (Shift_JIS with the NEC row 13,
// the NEC-selected IBM rows and the IBM rows), and the run-time library's arithmetic conversion
// between JIS row/cell codes and Shift_JIS codes. The tables behind it are generated from an
// independent codec (tools/gen_cp932_tables.py), so every mapping, including the one-way ones
// for U+301C, U+2016, U+2212, U+00A2, U+00A3 and U+00AC, matches what other programs write.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace platform {

// What an undecodable byte or pair becomes (the code page's own default character) and what
// an unmappable character becomes on the way back.
constexpr char16_t kCp932DefaultUnicode = u'\u30FB';
constexpr unsigned char kCp932DefaultByte = '?';

constexpr bool IsCp932LeadByte(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

constexpr bool IsCp932TrailByte(unsigned char b)
{
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// Decodes n bytes into out, which must hold n units; returns the units written. A lead byte
// with an invalid or missing trail byte gives the default character and the trail byte is read
// again on its own, so an ASCII line end after a broken pair is never swallowed.
qsizetype Cp932ToUtf16(const unsigned char* src, qsizetype n, char16_t* out);

// Encodes n UTF-16 units into out, which must hold 2n bytes; returns the bytes written. An
// unmappable unit, and a surrogate pair as a whole, gives one '?'.
qsizetype Utf16ToCp932(const char16_t* src, qsizetype n, unsigned char* out);

QString Cp932BytesToString(QByteArrayView bytes);
QByteArray StringToCp932Bytes(QStringView text);

// JIS row/cell code (both bytes 0x21-0x7E) to Shift_JIS code; 0 when out of range.
unsigned JisToShiftJisCode(unsigned jis);
// Shift_JIS code (lead and trail byte valid, result inside rows 1-94) to JIS code; 0 otherwise.
unsigned ShiftJisToJisCode(unsigned sjis);

}  // namespace platform
