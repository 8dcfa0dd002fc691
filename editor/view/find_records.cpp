// The macro records of the find commands, in the recorder's little-endian form.

#include "editor/view/editor_find.h"

#include <QtEndian>

namespace {

// A flag takes four bytes, low byte first: true gives 01 00 00 00.
void AppendWord(QByteArray& data, bool on)
{
    char word[4];
    qToLittleEndian<quint32>(on ? 1u : 0u, word);
    data.append(word, sizeof word);
}

// Writes UTF-16 units of two bytes, low byte first, then a zero unit as the end mark: "ab" gives
// 61 00 62 00 00 00.
void AppendText(QByteArray& data, const QString& text)
{
    for (const QChar unit : text) {
        char bytes[2];
        qToLittleEndian<quint16>(unit.unicode(), bytes);
        data.append(bytes, sizeof bytes);
    }
    data.append(2, '\0');
}

}  // namespace

// The order of the fields is the format: six flags, two texts, seven flags. With both texts empty
// that is 24 + 2 + 2 + 28 = 56 bytes.
QByteArray FindReplaceRecordData(const FindReplaceRecord& record)
{
    QByteArray data;
    for (const bool word :
         {record.findNext, record.dialogEnding, record.replaceOne, record.replaceAll, record.matchCase, record.down})
        AppendWord(data, word);
    AppendText(data, record.findText);
    AppendText(data, record.replaceText);
    for (const bool word : {record.widthsDistinct, record.regularExpression, record.escapeSequences, record.wholeWord,
                            record.wrapAround, record.findInFolder, record.keywordExpression})
        AppendWord(data, word);
    return data;
}

// Holds the typed text and its end mark, with no flags.
QByteArray FindNextRecordData(const QString& typed)
{
    QByteArray data;
    AppendText(data, typed);
    return data;
}
