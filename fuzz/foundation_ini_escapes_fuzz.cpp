// Escaped ini values: any value survives the escaped form unchanged.
#include "foundation/ini_escapes.h"

#include <cstdint>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString value = QString::fromUtf16(reinterpret_cast<const char16_t*>(data), qsizetype(size / 2));
    UnescapeIniValue(value);
    QString expected = value;
    // Line breaks of any form are stored as one escape and read back as CR LF.
    expected.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    expected.replace(u'\n', u"\r\n"_s);
    if (UnescapeIniValue(EscapeIniValue(value)) != expected)
        __builtin_trap();
    return 0;
}
