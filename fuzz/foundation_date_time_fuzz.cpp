// Date fields and zone tokens of hostile form.
#include "foundation/date_time.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Latin-1 turns each byte into one character, so every byte value, zero included, reaches the
    // parsers.
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    int64_t time = 0;
    int correction = 0;
    ParseRfc822Date(text, &time, &correction);
    GetMonthNumber(text);
    bool ok = false;
    ZoneTokenMinutes(text, &ok);
    // The input length's parity picks the flag.
    DaysFromDateText(text, (size & 1) != 0);
    return 0;
}
