#include "mail/uuencode.h"

#include "platform/code_page_932.h"

#include <cstring>
#include <new>

namespace {

constexpr qsizetype kBytesPerLine = 45;
constexpr qsizetype kMaxLines = 307200;
constexpr qsizetype kMaxLineChars = 255;

char uuChar(unsigned value)
{
    value &= 63;
    return value == 0 ? '`' : char(value + 32);
}

unsigned uuValue(unsigned char c)
{
    return (unsigned(c) - 32) & 63;
}

bool startsWithNoCase(QByteArrayView text, QByteArrayView prefix)
{
    return text.size() >= prefix.size() && text.first(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
}

}  // namespace

QByteArray UuEncodeLine(const unsigned char* bytes, qsizetype n)
{
    if (n < 0 || n > kBytesPerLine)
        return {};
    QByteArray line;
    line.reserve(1 + (n + 2) / 3 * 4);
    line.append(uuChar(unsigned(n)));
    for (qsizetype i = 0; i < n; i += 3) {
        // The last group is filled up with zero bytes.
        const unsigned b0 = bytes[i];
        const unsigned b1 = i + 1 < n ? bytes[i + 1] : 0;
        const unsigned b2 = i + 2 < n ? bytes[i + 2] : 0;
        line.append(uuChar(b0 >> 2));
        line.append(uuChar((b0 << 4) | (b1 >> 4)));
        line.append(uuChar((b1 << 2) | (b2 >> 6)));
        line.append(uuChar(b2));
    }
    return line;
}

QByteArray UuEncode(const char* data, qsizetype length, QByteArrayView name)
{
    if (length < 0 || (length > 0 && data == nullptr))
        return {};
    QByteArray block;
    block.reserve(16 + name.size() + (length + kBytesPerLine - 1) / kBytesPerLine * 64 + 16);
    block.append("begin 666 ");
    block.append(name);
    block.append("\r\n");
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    for (qsizetype i = 0; i < length; i += kBytesPerLine) {
        block.append(UuEncodeLine(bytes + i, qMin(kBytesPerLine, length - i)));
        block.append("\r\n");
    }
    block.append("`\r\nend\r\n");
    return block;
}

int UuDecodeLine(QByteArrayView line, unsigned char* out)
{
    if (line.isEmpty() || line.size() > kMaxLineChars)
        return 0;
    qsizetype n = uuValue(static_cast<unsigned char>(line[0]));
    if (n == 0)
        return 0;
    n = qMin(n, line.size());
    // Characters missing at the end of a line count as blanks (value 0).
    auto at
        = [&](qsizetype i) -> unsigned { return i < line.size() ? uuValue(static_cast<unsigned char>(line[i])) : 0; };
    qsizetype written = 0;
    for (qsizetype i = 1; written < n; i += 4) {
        const unsigned c0 = at(i), c1 = at(i + 1), c2 = at(i + 2), c3 = at(i + 3);
        out[written++] = static_cast<unsigned char>((c0 << 2) | (c1 >> 4));
        out[written++] = static_cast<unsigned char>((c1 << 4) | (c2 >> 2));
        out[written++] = static_cast<unsigned char>((c2 << 6) | c3);
    }
    return int(n);
}

std::unique_ptr<char[]> UuDecode(const char* text, qsizetype length, qsizetype* outLength)
{
    *outLength = 0;
    if (text == nullptr || length <= 0)
        return nullptr;
    const QByteArrayView all(text, length);
    // Lines end in CR LF; a bare LF is taken as a line end too, as files from other systems have it.
    const qsizetype lineCount = all.count('\n') + (all.endsWith('\n') ? 0 : 1);
    if (lineCount > kMaxLines)
        return nullptr;

    qsizetype position = 0;
    auto nextLine = [&](QByteArrayView* line) {
        if (position >= length)
            return false;
        qsizetype end = all.indexOf('\n', position);
        const qsizetype next = end < 0 ? length : end + 1;
        if (end < 0)
            end = length;
        if (end > position && text[end - 1] == '\r')
            --end;
        *line = all.sliced(position, end - position);
        position = next;
        return true;
    };

    QByteArrayView line;
    bool begun = false;
    while (nextLine(&line)) {
        qsizetype blanks = 0;
        while (blanks < line.size() && (line[blanks] == ' ' || line[blanks] == '\t'))
            ++blanks;
        if (startsWithNoCase(line.sliced(blanks), "begin ")) {
            begun = true;
            break;
        }
    }
    if (!begun || position >= length)
        return nullptr;

    std::unique_ptr<char[]> data(new (std::nothrow) char[length + 100]);
    if (!data)
        return nullptr;
    qsizetype total = 0;
    unsigned char decoded[kUuLineCapacity];
    while (nextLine(&line)) {
        if (line.startsWith("end"))
            break;
        const int n = UuDecodeLine(line, decoded);
        if (n == 0)
            break;
        std::memcpy(data.get() + total, decoded, size_t(n));
        total += n;
    }
    *outLength = total;
    return data;
}

std::unique_ptr<char[]> UuDecodeWide(const QString& text, qsizetype* outLength)
{
    const QByteArray bytes = platform::StringToCp932Bytes(text);
    return UuDecode(bytes.constData(), bytes.size(), outLength);
}
