#include "foundation/bitmap_files.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QString FixturePath(const char* name)
{
    return QString::fromUtf8(KORVI_TEST_DATA) + u'/' + QString::fromUtf8(name);
}

TEST(BitmapFiles, WhichFilesAreTakenApart)
{
    const struct {
        const char* file;
        bool accepted;
    } cases[] = {
        {"bmp-8bit-2x2.bmp", true},
        {"bmp-4bit-2x2.bmp", true},
        {"bmp-8bit-gap-before-pixels.bmp", true},
        {"bmp-8bit-10241-bytes.bmp", true},  // in memory there is no size limit
        {"bmp-24bit-2x2.bmp", false},
        {"bmp-8bit-size-beyond-file.bmp", false},
        {"bmp-8bit-offset-past-size.bmp", false},
        {"bmp-8bit-dimensions-beyond-pixels.bmp", false},
        {"bmp-cut-in-info-header.bmp", false},
        {"bmp-cut-in-colour-table.bmp", false},
    };
    for (const auto& c : cases) {
        const QByteArray bytes = ReadAll(FixturePath(c.file));
        ASSERT_FALSE(bytes.isEmpty()) << c.file;
        EXPECT_EQ(SplitBitmapFile(bytes).has_value(), c.accepted) << c.file;
    }
}

TEST(BitmapFiles, EveryCutOfAValidFileIsRefusedWithoutReadingPastIt)
{
    const QByteArray whole = ReadAll(FixturePath("bmp-8bit-2x2.bmp"));
    for (qsizetype length = 0; length < whole.size(); ++length) {
        // A copy of exactly that length, so that a read past it is caught by the sanitizer.
        const QByteArray cut = whole.left(length);
        EXPECT_FALSE(SplitBitmapFile(QByteArrayView(cut)).has_value()) << length;
    }
}

TEST(BitmapFiles, PixelsAreTakenFromTheHeadersPixelOffset)
{
    const auto parts = SplitBitmapFile(ReadAll(FixturePath("bmp-8bit-gap-before-pixels.bmp")));
    ASSERT_TRUE(parts.has_value());
    // Bottom row blue (2), white (3); top row red (0), green (1); not the four gap bytes.
    EXPECT_EQ(parts->pixels, QByteArray::fromHex("0203000000010000"));
    EXPECT_EQ(parts->colourTable.size(), 1024);
    EXPECT_EQ(parts->width, 2);
    EXPECT_EQ(parts->height, 2);
    EXPECT_EQ(parts->bitCount, 8);
}

TEST(BitmapFiles, AnOffsetInsideTheColourTableFallsBackToAfterTheTable)
{
    QByteArray bytes = ReadAll(FixturePath("bmp-8bit-2x2.bmp"));
    // Offset 60 points into the colour table; the size field keeps the 8 pixel bytes after it.
    bytes[10] = 60;
    bytes[11] = 0;
    const quint32 size = 60 + 8;
    bytes[2] = char(size);
    bytes[3] = 0;
    const auto parts = SplitBitmapFile(bytes);
    ASSERT_TRUE(parts.has_value());
    EXPECT_EQ(parts->pixels, QByteArray::fromHex("0203000000010000"));
}

TEST(BitmapFiles, FilesOverTenKilobytesAreNotRead)
{
    EXPECT_TRUE(ReadBitmapFileBytes(FixturePath("bmp-8bit-10241-bytes.bmp")).isEmpty());
    EXPECT_EQ(ReadBitmapFileBytes(FixturePath("bmp-8bit-2x2.bmp")).size(), 1086);
    EXPECT_TRUE(ReadBitmapFileBytes(FixturePath("no-such-file.bmp")).isEmpty());
}

}  // namespace
