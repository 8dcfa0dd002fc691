#pragma once
// Test pictures as small .bmp files, the form the program's picture files take.

#include <QByteArray>

// An 8-bit .bmp file as the icon editors write it: white, red and blue in its colour table; the
// pixel at (x, y) is red in the top left 4 x 4 square, else the fill (0 white, 2 blue).
inline QByteArray EightBitPicture(int width, int height, quint8 fill)
{
    const int stride = (width + 3) & ~3;
    const int pixels = stride * height;
    QByteArray bytes;
    const auto put32 = [&bytes](quint32 value) {
        for (int i = 0; i < 4; ++i)
            bytes.append(char((value >> (8 * i)) & 0xFF));
    };
    const auto put16 = [&bytes](quint16 value) {
        bytes.append(char(value & 0xFF));
        bytes.append(char(value >> 8));
    };
    bytes.append("BM");
    put32(quint32(14 + 40 + 1024 + pixels));
    put32(0);
    put32(14 + 40 + 1024);
    put32(40);
    put32(quint32(width));
    put32(quint32(height));
    put16(1);
    put16(8);
    put32(0);
    put32(quint32(pixels));
    put32(2835);
    put32(2835);
    put32(256);
    put32(0);
    QByteArray table(1024, '\0');
    const quint8 colours[3][3] = {{0xFF, 0xFF, 0xFF}, {0x00, 0x00, 0xC0}, {0xC0, 0x00, 0x00}};  // blue, green, red
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c)
            table[4 * i + c] = char(colours[i][c]);
    bytes.append(table);
    for (int row = height - 1; row >= 0; --row) {
        for (int x = 0; x < stride; ++x)
            bytes.append(char(x < 4 && row < 4 ? 1 : fill));
    }
    return bytes;
}
