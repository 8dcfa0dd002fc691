#pragma once
// Reads the reference tables under tests/foundation/data/ that Python's codecs wrote
// (tools/gen_japanese_codec_fixtures.py): lines of fields split by " | " or blanks, bytes in hex,
// "-" for none, "#" lines are comments.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <string>

using namespace Qt::StringLiterals;

inline QList<QStringList> ReadFixture(const QString& name, const QString& separator = u" | "_s)
{
    QList<QStringList> rows;
    QFile file(QString::fromUtf8(KORVI_TEST_DATA "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        rows.append(QString::fromLatin1(line).split(separator));
    }
    return rows;
}

inline QByteArray Hex(const QString& field)
{
    return field == QLatin1String("-") ? QByteArray() : QByteArray::fromHex(field.toLatin1());
}

inline QString Utf16Hex(const QString& field)
{
    const QByteArray bytes = Hex(field);
    return QStringView(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2).toString();
}

// Hex text for readable assertion messages.
inline std::string HexOf(const QByteArray& bytes)
{
    return bytes.toHex(' ').toUpper().toStdString();
}
inline std::string HexOf(const QString& text)
{
    std::string out;
    for (const QChar c : text)
        out += QString::asprintf("%04X ", c.unicode()).toStdString();
    return out;
}
