#pragma once
// The parts of a .bmp file (file header, 40-byte information header, colour table, pixel data),
// taken apart with every length checked against the data, so that a short, oversized or lying
// file gives nothing and nothing outside the data is read.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

constexpr qsizetype kMaxBitmapFileSize = 10240;
constexpr qsizetype kBitmapFileHeaderSize = 14;
constexpr qsizetype kBitmapInfoHeaderSize = 40;
// The largest colour table and the largest pixel data accepted.
constexpr qsizetype kMaxBitmapPartSize = 1048576;

struct BitmapFileParts {
    QByteArray infoHeader;   // the 40 bytes after the file header
    QByteArray colourTable;  // 4 x 2^(bit count modulo 32) bytes
    QByteArray pixels;       // file size field minus pixel offset field
    int width = 0;
    int height = 0;  // negative for rows stored top-down
    int bitCount = 0;
};

// The parts of a whole .bmp file. The pixel data lies at the file header's pixel offset when that
// lies after the colour table and the data fits the file; otherwise straight after the colour
// table. Empty when the file is not a bitmap, its colour table is outside 1..1 MB (so no 24-bit
// bitmaps), its pixel data is empty, over 1 MB or not whole within the data, or, uncompressed,
// shorter than the rows the header declares.
std::optional<BitmapFileParts> SplitBitmapFile(QByteArrayView file);

// The whole file when it has at most kMaxBitmapFileSize bytes; empty otherwise.
QByteArray ReadBitmapFileBytes(const QString& path);
