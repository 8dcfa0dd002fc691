/*
 * Takes a .bmp image held in memory apart into separate byte arrays once its header fields fit the
 * data. SplitBitmapFile first makes sure both headers are present, because readU32 does no bounds
 * check, then settles table size, pixel length and pixel start, and copies the parts out last.
 * ReadBitmapFileBytes loads a small file whole and does no parsing.
 */
#include "foundation/bitmap_files.h"

#include <QFile>
#include <QtEndian>

namespace {

constexpr qsizetype FileSizeField = 2;
constexpr qsizetype PixelOffsetField = 10;
constexpr qsizetype WidthField = kBitmapFileHeaderSize + 4;
constexpr qsizetype HeightField = kBitmapFileHeaderSize + 8;
constexpr qsizetype BitCountField = kBitmapFileHeaderSize + 14;
constexpr qsizetype CompressionField = kBitmapFileHeaderSize + 16;
constexpr quint32 UncompressedRgb = 0;
constexpr qsizetype ColourEntrySize = 4;

quint32 readU32(QByteArrayView data, qsizetype at)
{
    return qFromLittleEndian<quint32>(data.data() + at);
}

// 2^bits entries of four bytes; bit counts of 18 and more give more than a megabyte.
qsizetype colourTableSize(int bitCount)
{
    // Four bits give 4 << 4 = 64 bytes and 8 bits give 1024; 32 wraps to 0 and gives 4, while 24
    // takes the branch below and is refused by the caller.
    const int bits = bitCount % 32;
    if (bits >= 20)
        return kMaxBitmapPartSize + 1;
    return ColourEntrySize << bits;
}

// The bytes an uncompressed image of this size needs: rows padded to four bytes.
qint64 uncompressedPixelBytes(qint64 width, qint64 height, int bitCount)
{
    // Ten pixels of 8 bits are 80 bits: (80 + 31) / 32 = 3 words, so 12 bytes a row.
    const qint64 rowBytes = (width * bitCount + 31) / 32 * 4;
    return rowBytes * std::abs(height);
}

}  // namespace

std::optional<BitmapFileParts> SplitBitmapFile(QByteArrayView file)
{
    const qsizetype headersSize = kBitmapFileHeaderSize + kBitmapInfoHeaderSize;
    if (file.size() < headersSize || !file.startsWith("BM"))
        return std::nullopt;

    BitmapFileParts parts;
    parts.width = int(readU32(file, WidthField));
    parts.height = int(readU32(file, HeightField));
    parts.bitCount = qFromLittleEndian<quint16>(file.data() + BitCountField);
    const qsizetype tableSize = colourTableSize(parts.bitCount);
    if (tableSize < 1 || tableSize > kMaxBitmapPartSize)
        return std::nullopt;

    // Both fields are unsigned: an offset past the size gives a negative length, refused here.
    const qint64 pixelLength = qint64(readU32(file, FileSizeField)) - qint64(readU32(file, PixelOffsetField));
    if (pixelLength <= 0 || pixelLength > kMaxBitmapPartSize)
        return std::nullopt;
    const qint64 afterTable = headersSize + tableSize;
    const qint64 pixelOffset = readU32(file, PixelOffsetField);
    qint64 pixelStart = afterTable;
    // Offset plus length is the file size field again, so the offset is used only if that field
    // stays within the real data.
    if (pixelOffset >= afterTable && pixelOffset + pixelLength <= file.size())
        pixelStart = pixelOffset;
    if (pixelStart + pixelLength > file.size())
        return std::nullopt;

    if (parts.width <= 0 || parts.height == 0 || parts.bitCount == 0)
        return std::nullopt;
    // Compressed rows have no length that follows from the width, so only uncompressed data is
    // measured.
    if (readU32(file, CompressionField) == UncompressedRgb
        && uncompressedPixelBytes(parts.width, parts.height, parts.bitCount) > pixelLength)
        return std::nullopt;

    parts.infoHeader = file.sliced(kBitmapFileHeaderSize, kBitmapInfoHeaderSize).toByteArray();
    parts.colourTable = file.sliced(headersSize, tableSize).toByteArray();
    parts.pixels = file.sliced(pixelStart, pixelLength).toByteArray();
    return parts;
}

QByteArray ReadBitmapFileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxBitmapFileSize)
        return {};
    return file.read(kMaxBitmapFileSize + 1).left(kMaxBitmapFileSize);
}
