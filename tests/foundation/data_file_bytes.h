#pragma once
// The pieces of the data files' fixtures and hand-made sections: a fixture file of the test data
// folder and the offsets at which its parts end (one per line in a text file beside it).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>

#include "resources/string_table.h"
#include "support/stored_bytes.h"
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

// The text of the message box a data file's load or save shows for the string id.
inline QString Box(int id)
{
    return StringTableText(id);
}
