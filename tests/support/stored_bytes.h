#pragma once
// Stored forms built by hand from the published layouts: little-endian 32-bit words and UTF-16LE
// strings ended by one zero unit.

#include <QByteArray>
#include <QString>
#include <QtEndian>

inline QByteArray Word(qint32 value)
{
    QByteArray bytes(4, 0);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

inline QByteArray Utf16(const QString& text)
{
    QByteArray bytes;
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

inline QByteArray Str(const QString& text)
{
    return Utf16(text) + QByteArray(2, 0);
}
