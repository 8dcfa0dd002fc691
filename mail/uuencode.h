#pragma once
// The classic uuencode format: a "begin" line with a mode and a name, lines of up to 45 bytes
// each led by a length character, an empty line ("`") and "end". Zero values are written as "`"
// rather than a blank, so no encoded line ends in blanks. No state.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>

// Room UuDecodeLine needs: 63 bytes and the rest of the last group.
inline constexpr qsizetype kUuLineCapacity = 66;

// "begin 666 " + name + CR LF, the encoded lines, "`" and "end", each line closed by CR LF. The
// name is in the system code page. The block is not dot-stuffed.
QByteArray UuEncode(const char* data, qsizetype length, QByteArrayView name);
// One encoded line without its line end; empty for n of 46 or more.
QByteArray UuEncodeLine(const unsigned char* bytes, qsizetype n);
// The data of the first block of the text in a new buffer of the text's length + 100 bytes; null
// when there is no "begin " line (or only as the last line), no line, or more than 307200 lines.
// Decoding stops at a line beginning with "end", at a line that gives no bytes or at the end of
// the text; a damaged line ends the data early without an error.
std::unique_ptr<char[]> UuDecode(const char* text, qsizetype length, qsizetype* outLength);
std::unique_ptr<char[]> UuDecodeWide(const QString& text, qsizetype* outLength);
// The bytes of one encoded line (without its line end) written to out, which must hold
// kUuLineCapacity bytes; 0 for a line of no bytes, an empty line or one of 256 characters or more.
int UuDecodeLine(QByteArrayView line, unsigned char* out);
