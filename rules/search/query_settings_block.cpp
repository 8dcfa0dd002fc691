/*
 * Converts query settings between three forms: the QuerySettingsBlock struct, a little-endian byte
 * block and the macro statement's arguments. Turning a block into macro text goes through
 * ReadQuerySettingsBlock first, so a malformed block gives empty text rather than half-read
 * values. The block stores fields by position only, which means the writer's and reader's field
 * arrays must keep the same order. The macro arguments use a different order of their own, shared
 * by the two macro functions.
 */
#include "rules/search/query_settings_block.h"

#include "foundation/string_parsing.h"
#include "rules/search/query_maneger.h"

#include <QDateTime>
#include <QtEndian>

#include <array>

using namespace Qt::StringLiterals;

namespace {

constexpr int kQueryHeadFields = 9;
constexpr int kQueryTailFlags = 6;
constexpr QStringView kMacroDateFormat = u"yyyy/MM/dd";

void AppendU32(QByteArray* out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out->append(bytes, 4);
}

void AppendI64(QByteArray* out, qint64 value)
{
    char bytes[8];
    qToLittleEndian(value, bytes);
    out->append(bytes, 8);
}

// Does no bounds check; the caller must have verified that four bytes exist at this offset.
quint32 U32At(QByteArrayView block, qsizetype at)
{
    return qFromLittleEndian<quint32>(block.data() + at);
}

// Anything but TRUE, in any letter case and with surrounding blanks ignored, counts as false,
// including an empty argument.
bool IsTrue(const QString& argument)
{
    return argument.trimmed().compare(u"TRUE"_s, Qt::CaseInsensitive) == 0;
}

// Formats in local time and keeps only the day, so a time of day does not survive a round trip
// through macro text.
QString DateText(qint64 time)
{
    return QDateTime::fromSecsSinceEpoch(time).toString(kMacroDateFormat);
}

// Local midnight of a "%Y/%m/%d" date; fallback when the text is none.
qint64 DateOfText(const QString& text, qint64 fallback)
{
    const QDate date = QDate::fromString(text.trimmed(), kMacroDateFormat);
    if (!date.isValid())
        return fallback;
    return QDateTime(date, QTime(0, 0)).toSecsSinceEpoch();
}

}  // namespace

// Layout: nine 32-bit fields (36 bytes), the UTF-16 text with a two-byte terminator, two 64-bit
// dates and six 32-bit fields (40 bytes). The text "abc" gives 36 + 6 + 2 + 40 = 84 bytes.
QByteArray MakeQuerySettingsBlock(const QuerySettingsBlock& settings)
{
    QByteArray block;
    const std::array<int, kQueryHeadFields> head
        = {settings.matchCase,      settings.widthsDistinct, settings.regularExpression,
           settings.escapeSequence, settings.range,          settings.place,
           settings.andOr,          settings.wholeWord,      settings.keepPosition};
    for (int value : head)
        AppendU32(&block, quint32(value));
    for (QChar c : settings.text) {
        char bytes[2];
        qToLittleEndian(c.unicode(), bytes);
        block.append(bytes, 2);
    }
    block.append(2, '\0');
    AppendI64(&block, settings.startDate);
    AppendI64(&block, settings.endDate);
    const std::array<int, kQueryTailFlags> tail = {settings.startOn,  settings.endOn,  settings.unreadOnly,
                                                   settings.readOnly, settings.markOn, settings.markIndex};
    // A markIndex of -1 is stored as 0xFFFFFFFF and becomes -1 again when the reader casts it back
    // to int.
    for (int value : tail)
        AppendU32(&block, quint32(value));
    return block;
}

bool ReadQuerySettingsBlock(QByteArrayView block, qint64 now, QuerySettingsBlock* out)
{
    // The smallest acceptable block is the head plus the terminator of an empty text, 38 bytes.
    // This check also makes the fixed-offset head reads below stay in bounds.
    if (block.size() < kQueryBlockHeadBytes + 2)
        return false;
    // The text ends at its terminator, which must lie inside the block.
    qsizetype n = 0;
    while (true) {
        const qsizetype at = kQueryBlockHeadBytes + 2 * n;
        if (at + 2 > block.size())
            return false;
        if (qFromLittleEndian<quint16>(block.data() + at) == 0)
            break;
        ++n;
    }
    // The terminator's position fixes the only two sizes accepted. With three characters,
    // shortSize is 36 + 6 + 2 = 44, so the block must have 44 bytes, or 84 with the tail; the tail
    // reads rely on this.
    const qsizetype shortSize = kQueryBlockHeadBytes + 2 * n + 2;
    const bool longForm = block.size() == shortSize + kQueryBlockTailBytes;
    if (!longForm && block.size() != shortSize)
        return false;
    // Filled locally and copied to out only at the end, so a refused block leaves the caller's
    // settings unchanged.
    QuerySettingsBlock settings;
    // Same order as the head array in MakeQuerySettingsBlock; a field added or moved in one must
    // change in the other.
    std::array<int*, kQueryHeadFields> head
        = {&settings.matchCase,      &settings.widthsDistinct, &settings.regularExpression,
           &settings.escapeSequence, &settings.range,          &settings.place,
           &settings.andOr,          &settings.wholeWord,      &settings.keepPosition};
    for (int i = 0; i < kQueryHeadFields; ++i)
        *head[size_t(i)] = int(U32At(block, 4 * i));
    settings.text.resize(n);
    for (qsizetype i = 0; i < n; ++i)
        settings.text[i] = QChar(qFromLittleEndian<quint16>(block.data() + kQueryBlockHeadBytes + 2 * i));
    if (longForm) {
        settings.startDate = qFromLittleEndian<qint64>(block.data() + shortSize);
        settings.endDate = qFromLittleEndian<qint64>(block.data() + shortSize + 8);
        std::array<int*, kQueryTailFlags> tail = {&settings.startOn,  &settings.endOn,  &settings.unreadOnly,
                                                  &settings.readOnly, &settings.markOn, &settings.markIndex};
        // The six flags start 16 bytes into the tail, after the two 8-byte dates.
        for (int i = 0; i < kQueryTailFlags; ++i)
            *tail[size_t(i)] = int(U32At(block, shortSize + 16 + 4 * i));
    } else {
        // The tail's on/off flags keep their default of 0 here, so the dates are filled in but not
        // switched on.
        settings.startDate = now;
        settings.endDate = now;
        settings.markIndex = -1;
    }
    *out = settings;
    return true;
}

QString QuerySettingsToMacroText(QByteArrayView block)
{
    QuerySettingsBlock settings;
    if (!ReadQuerySettingsBlock(block, QDateTime::currentSecsSinceEpoch(), &settings))
        return {};
    // Macro marks count from 1, with 0 for none: index -1 gives 0, index 2 gives 3, and the
    // any-mark index gives 100.
    int mark = 0;
    if (settings.markIndex >= kQueryAnyMark)
        mark = kDoQueryAnyMark;
    else if (settings.markIndex >= 0)
        mark = settings.markIndex + 1;
    // The order here must match the argument indexes in QuerySettingsFromMacroArguments. Unlike in
    // the block, andOr, wholeWord and keepPosition come before range and place.
    return MacroArgBool(settings.matchCase != 0) + MacroArgBool(settings.widthsDistinct != 0)
           + MacroArgBool(settings.regularExpression != 0) + MacroArgBool(settings.escapeSequence != 0)
           + MacroArgBool(settings.andOr != 0) + MacroArgBool(settings.wholeWord != 0)
           + MacroArgBool(settings.keepPosition != 0) + MacroArgInt(settings.range) + MacroArgInt(settings.place)
           + MacroArgQuotedString(settings.text.left(kQueryTextLimit), true)
           + MacroArgQuotedString(DateText(settings.startDate), true)
           + MacroArgQuotedString(DateText(settings.endDate), true) + MacroArgBool(settings.startOn != 0)
           + MacroArgBool(settings.endOn != 0) + MacroArgBool(settings.unreadOnly != 0)
           + MacroArgBool(settings.readOnly != 0) + MacroArgBool(settings.markOn != 0) + QString::number(mark);
}

bool QuerySettingsFromMacroArguments(const QStringList& arguments, QuerySettingsBlock* out)
{
    if (arguments.size() != kDoQueryArgumentCount)
        return false;
    // Read once so that two unreadable dates fall back to the same moment.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QuerySettingsBlock settings;
    settings.matchCase = IsTrue(arguments[0]);
    settings.widthsDistinct = IsTrue(arguments[1]);
    settings.regularExpression = IsTrue(arguments[2]);
    settings.escapeSequence = IsTrue(arguments[3]);
    settings.andOr = IsTrue(arguments[4]);
    settings.wholeWord = IsTrue(arguments[5]);
    settings.keepPosition = IsTrue(arguments[6]);
    // toInt gives 0 for text that is no number, so a bad range or place becomes 0 instead of
    // refusing the statement.
    settings.range = arguments[7].trimmed().toInt();
    settings.place = arguments[8].trimmed().toInt();
    settings.text = arguments[9].left(kQueryTextLimit);
    settings.startDate = DateOfText(arguments[10], now);
    settings.endDate = DateOfText(arguments[11], now);
    settings.startOn = IsTrue(arguments[12]);
    settings.endOn = IsTrue(arguments[13]);
    settings.unreadOnly = IsTrue(arguments[14]);
    settings.readOnly = IsTrue(arguments[15]);
    settings.markOn = IsTrue(arguments[16]);
    const int mark = arguments[17].trimmed().toInt();
    // Reverses the mapping above: 3 becomes index 2 and 100 the any-mark index. Zero, negative,
    // non-numeric and over-100 values mean no mark, while numbers between the last mark and 100
    // select the first mark.
    if (mark < 1 || mark > kDoQueryAnyMark)
        settings.markIndex = -1;
    else if (mark == kDoQueryAnyMark)
        settings.markIndex = kQueryAnyMark;
    else if (mark > kQueryAnyMark)
        settings.markIndex = 0;
    else
        settings.markIndex = mark - 1;
    *out = settings;
    return true;
}
