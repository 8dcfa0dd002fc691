#include "platform/iconv_codec.h"

#include <QStringDecoder>

#include <cerrno>
#include <iconv.h>

namespace platform {

namespace {

struct CodePageName {
    int codePage;
    const char* name;
};

constexpr CodePageName kNames[] = {
    {65000, "UTF-7"},
    {65001, "UTF-8"},
    {950, "CP950"},
    {936, "CP936"},
    {54936, "GB18030"},
    {51949, "EUC-KR"},
    {50225, "ISO-2022-KR"},
    {949, "CP949"},
    {28591, "ISO-8859-1"},
    {28592, "ISO-8859-2"},
    {28593, "ISO-8859-3"},
    {28594, "ISO-8859-4"},
    {28595, "ISO-8859-5"},
    {28596, "ISO-8859-6"},
    {28597, "ISO-8859-7"},
    {28598, "ISO-8859-8"},
    {28599, "ISO-8859-9"},
    {28605, "ISO-8859-15"},
    {874, "CP874"},
    {1250, "CP1250"},
    {1251, "CP1251"},
    {1252, "CP1252"},
    {1253, "CP1253"},
    {1254, "CP1254"},
    {1255, "CP1255"},
    {1256, "CP1256"},
    {1257, "CP1257"},
    {1258, "CP1258"},
    {20866, "KOI8-R"},
    {21866, "KOI8-U"},
    {708, "ASMO-708"},
    // Logical-order Hebrew carries the same bytes as visual order.
    {38598, "ISO-8859-8"},
};

iconv_t Handle(void* descriptor)
{
    return static_cast<iconv_t>(descriptor);
}

}  // namespace

const char* IconvNameOfCodePage(int codePage)
{
    for (const CodePageName& entry : kNames) {
        if (entry.codePage == codePage)
            return entry.name;
    }
    return nullptr;
}

IconvCodec::IconvCodec(const char* toCharset, const char* fromCharset) : descriptor(iconv_open(toCharset, fromCharset))
{}

IconvCodec::~IconvCodec()
{
    if (isValid())
        iconv_close(Handle(descriptor));
}

bool IconvCodec::isValid() const
{
    return descriptor != reinterpret_cast<void*>(iconv_t(-1));
}

size_t IconvCodec::convert(const char* in, size_t length, QByteArray& out, int* errorCode)
{
    *errorCode = 0;
    char* input = const_cast<char*>(in);
    size_t inputLeft = length;
    char chunk[4096];
    while (inputLeft > 0) {
        char* output = chunk;
        size_t outputLeft = sizeof chunk;
        const size_t result = iconv(Handle(descriptor), &input, &inputLeft, &output, &outputLeft);
        out.append(chunk, qsizetype(output - chunk));
        if (result == size_t(-1)) {
            if (errno == E2BIG)
                continue;
            *errorCode = errno;
            break;
        }
    }
    return length - inputLeft;
}

void IconvCodec::finish(QByteArray& out)
{
    char chunk[64];
    char* output = chunk;
    size_t outputLeft = sizeof chunk;
    iconv(Handle(descriptor), nullptr, nullptr, &output, &outputLeft);
    out.append(chunk, qsizetype(output - chunk));
}

namespace {

bool IsAscii(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// The conversions that give exactly what iconv gives, without its per-call set-up and its
// character-at-a-time loop (a large part of receiving mail): UTF-8 that is valid (iconv keeps a
// leading byte order mark, so the decoder must too; noncharacters pass in both), every byte of
// Latin-1, and ASCII in the code pages that hold it unchanged. Anything else goes to iconv.
std::optional<QString> DecodeWithoutIconv(int codePage, QByteArrayView bytes)
{
    switch (codePage) {
    case 65001:
        if (!bytes.isValidUtf8())
            return std::nullopt;
        return QStringDecoder(QStringConverter::Utf8,
                              QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom)
            .decode(bytes);
    case 28591:
        return QString::fromLatin1(bytes);
    case 65000:  // '+' starts an encoded run
    case 50225:  // escape sequences and shift bytes are ASCII
        return std::nullopt;
    default:
        if (!IsAscii(bytes))
            return std::nullopt;
        return QString::fromLatin1(bytes);
    }
}

}  // namespace

std::optional<QString> DecodeCodePage(int codePage, QByteArrayView bytes)
{
    const char* name = IconvNameOfCodePage(codePage);
    if (!name)
        return std::nullopt;
    if (std::optional<QString> text = DecodeWithoutIconv(codePage, bytes))
        return text;
    IconvCodec codec("UTF-16LE", name);
    if (!codec.isValid())
        return std::nullopt;
    QByteArray utf16;
    utf16.reserve(bytes.size() * 2 + 16);
    size_t offset = 0;
    const size_t length = size_t(bytes.size());
    while (offset < length) {
        int error = 0;
        offset += codec.convert(bytes.data() + offset, length - offset, utf16, &error);
        if (error == 0)
            break;
        // An invalid sequence, or one cut off by the end: one replacement character per byte
        // that starts none.
        utf16.append("\xfd\xff", 2);
        ++offset;
    }
    codec.finish(utf16);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(utf16.constData()), utf16.size() / 2);
}

std::optional<QByteArray> EncodeCodePage(int codePage, QStringView text, bool* usedDefault)
{
    if (usedDefault)
        *usedDefault = false;
    const char* name = IconvNameOfCodePage(codePage);
    if (!name)
        return std::nullopt;
    IconvCodec codec(name, "UTF-16LE");
    if (!codec.isValid())
        return std::nullopt;
    const char* input = reinterpret_cast<const char*>(text.utf16());
    const size_t length = size_t(text.size()) * 2;
    QByteArray out;
    out.reserve(text.size() + 16);
    size_t offset = 0;
    while (offset < length) {
        int error = 0;
        offset += codec.convert(input + offset, length - offset, out, &error);
        if (error == 0)
            break;
        // An unmappable character (a surrogate pair counts as one, a lone surrogate too).
        out.append('?');
        if (usedDefault)
            *usedDefault = true;
        const char16_t unit = text[qsizetype(offset / 2)].unicode();
        const bool pair = unit >= 0xD800 && unit <= 0xDBFF && offset + 2 < length
                          && QChar(text[qsizetype(offset / 2) + 1]).isLowSurrogate();
        offset += pair ? 4 : 2;
    }
    codec.finish(out);
    return out;
}

}  // namespace platform
