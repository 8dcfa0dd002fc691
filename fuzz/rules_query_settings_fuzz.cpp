// The query's recorded settings block and its condition strings on arbitrary bytes: a block that
// is read must write back to the same bytes, a refused one leaves the settings untouched; a
// condition string (the bytes as UTF-16) parses to at most five terms whose texts lie inside it.

#include "rules/search/query_maneger.h"
#include "rules/search/query_settings_block.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QuerySettingsBlock settings;
    settings.text = QStringLiteral("untouched");
    const QuerySettingsBlock before = settings;
    if (ReadQuerySettingsBlock(bytes, 0, &settings)) {
        const QByteArray written = MakeQuerySettingsBlock(settings);
        // The short form writes back as the long one: its head and text are the same bytes.
        if (!written.startsWith(bytes) && written != bytes)
            std::abort();
        (void)QuerySettingsToMacroText(bytes);
    } else if (!(settings == before)) {
        std::abort();
    }

    QString condition(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(condition.data(), data, size / 2 * 2);
    std::array<QString, kQueryTermSlots> texts;
    std::array<int, kQueryTermSlots> joiners{};
    std::array<int, kQueryTermSlots> kinds{};
    const int count = ParseQueryConditionString(condition, texts, joiners, kinds);
    if (count < 0 || count > kQueryTermSlots)
        std::abort();
    for (int i = 0; i < count; ++i)
        if (texts[size_t(i)].size() >= condition.size() || kinds[size_t(i)] < QueryTermBody
            || kinds[size_t(i)] > QueryTermRecipient)
            std::abort();
    return 0;
}
