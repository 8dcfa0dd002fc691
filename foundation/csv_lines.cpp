#include "foundation/csv_lines.h"

#include "foundation/base64_utf.h"
#include "foundation/text_search.h"
#include "platform/code_page_932.h"

#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// The rotation of the eight bits of every scrambled byte, fixed by the administrator's tool that
// writes the table. Stored tables depend on it: it must never change.
constexpr int kUsersCsvFieldRotation = 3;

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool IsFieldEnd(QChar c)
{
    return c == u',' || c == u'\n';
}

// The position of the quote that closes a quoted field opened at open, or -1 when none does.
qsizetype ClosingQuote(QStringView text, qsizetype open)
{
    qsizetype at = open + 1;
    for (;;) {
        const qsizetype quote = text.indexOf(u'"', at);
        if (quote < 0)
            return -1;
        if (quote + 1 >= text.size() || text[quote + 1] != u'"')
            return quote;
        at = quote + 2;
    }
}

qsizetype NextFieldEnd(QStringView text, qsizetype from)
{
    while (from < text.size() && !IsFieldEnd(text[from]))
        ++from;
    return from;
}

}  // namespace

int ParseCsvLine(QStringView line, QStringList& fields, int maximumCount)
{
    fields.clear();
    const QStringView text = TrimWhiteSpace(line);
    const qsizetype n = text.size();
    qsizetype pos = 0;
    while (fields.size() < maximumCount) {
        while (pos < n && IsBlank(text[pos]))
            ++pos;
        qsizetype separator = 0;
        if (pos < n && text[pos] == u'"') {
            const qsizetype close = ClosingQuote(text, pos);
            if (close < 0)
                return 0;
            fields.append(text.sliced(pos + 1, close - pos - 1).toString().replace(u"\"\""_s, u"\""_s));
            separator = NextFieldEnd(text, close);
        } else {
            separator = NextFieldEnd(text, pos);
            QStringView field = text.sliced(pos, separator - pos);
            while (!field.isEmpty() && IsTrimmableSpace(field.front()))
                field = field.sliced(1);
            fields.append(field.toString());
        }
        if (separator >= n)
            break;
        pos = separator + 1;
    }
    return int(fields.size());
}

QStringList SplitCsvRecords(QStringView text)
{
    // Follows the field rule of ParseCsvLine, so that only a line end outside a quoted field ends
    // a record.
    QStringList records;
    const qsizetype n = text.size();
    qsizetype recordStart = 0;
    qsizetype pos = 0;
    auto endRecord = [&](qsizetype lineEnd) {
        qsizetype end = lineEnd;
        if (end > recordStart && text[end - 1] == u'\r')
            --end;
        records.append(text.sliced(recordStart, end - recordStart).toString());
        recordStart = lineEnd + 1;
    };
    while (pos < n) {
        qsizetype at = pos;
        while (at < n && IsBlank(text[at]))
            ++at;
        if (at < n && text[at] == u'"') {
            const qsizetype close = ClosingQuote(text, at);
            if (close < 0)
                break;
            at = close + 1;
        }
        while (at < n && text[at] != u',' && text[at] != u'\n')
            ++at;
        if (at >= n)
            break;
        if (text[at] == u'\n')
            endRecord(at);
        pos = at + 1;
    }
    if (recordStart < n)
        endRecord(n);
    return records;
}

QString DecodeUsersCsvField(const QString& field)
{
    if (field.isEmpty())
        return {};
    const QByteArray encoded = platform::StringToCp932Bytes(field);
    std::vector<unsigned char> decoded(size_t(encoded.size()) + 4);
    const qsizetype count = Base64Decode(reinterpret_cast<const unsigned char*>(encoded.constData()), encoded.size(),
                                         decoded.data(), qsizetype(decoded.size()));
    if (count <= 2)
        return {};
    QByteArray bytes;
    bytes.reserve(count - 2);
    for (qsizetype i = 1; i < count - 1; ++i) {
        const unsigned b = decoded[size_t(i)];
        const unsigned rotated = ((b << kUsersCsvFieldRotation) | (b >> (8 - kUsersCsvFieldRotation))) & 0xFF;
        bytes.append(char((rotated - unsigned(i)) & 0xFF));
    }
    return platform::Cp932BytesToString(bytes);
}
