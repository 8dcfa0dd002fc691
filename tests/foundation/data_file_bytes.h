#pragma once
// The pieces of the data files' fixtures and hand-made sections: a fixture file of the test data
// folder, the offsets at which its parts end (one per line in a text file beside it), and the
// stored forms of an int32 and a string.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>

#include "support/test_files.h"

inline QByteArray DataFixture(const QString& fileName)
{
    return ReadAll(QString::fromUtf8(KORVI_TEST_DATA "/") + fileName);
}

inline QList<qsizetype> DataFixtureEnds(const QString& fileName)
{
    QList<qsizetype> ends;
    for (const QByteArray& line : DataFixture(fileName).split('\n')) {
        if (!line.isEmpty())
            ends.append(line.toLongLong());
    }
    return ends;
}

inline QByteArray Int32(qint32 value)
{
    QByteArray bytes(4, 0);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// UTF-16LE units and one zero unit.
inline QByteArray Str(const QString& text)
{
    QByteArray bytes;
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes + QByteArray(2, 0);
}
