#pragma once
// BinHex 4.0 (RFC 1741, application/mac-binhex40): the encoder writes a data fork only, with an
// empty resource fork; the decoder returns the data fork and discards the name, type, creator,
// flags and the resource fork. Each decode keeps its progress in state of its own, so stores on
// several threads may decode at the same time.

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>

// The BinHex CRC (CRC-16, polynomial 0x1021, initial value 0, finished by two zero bytes) of n
// bytes, continued from crc.
quint16 BinHexCrc(const unsigned char* bytes, qsizetype n, quint16 crc = 0);

// The BinHex text of the data with the name (system code page, cut to 60 bytes) in its header;
// empty for empty data or when memory runs out.
QByteArray BinHexEncode(const char* data, qsizetype length, const QString& name);

// The data fork of a BinHex text in a new buffer of its length + 100 bytes; null on any failure
// (no "(This file" marker, no data after the first ":", a header or data fork that ends early,
// a CRC that does not match, a data fork above MaxReceiveMailLen, memory).
std::unique_ptr<char[]> BinHexDecode(const char* text, qsizetype length, qsizetype* outLength);
// The text's characters in the system code page, then BinHexDecode.
std::unique_ptr<char[]> BinHexDecodeWide(const QString& text, qsizetype* outLength);
