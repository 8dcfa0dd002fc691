// The regular-expression engine on any pattern and text, under every combination of its options.
// The first byte gives the pattern's length; the remaining bytes are the pattern's units and then
// the text's. A byte below 0x80 is that character; the others pick the characters the engine
// folds (full-width and half-width forms, kana, sound marks, line ends), so the folding paths are
// reached without the fuzzer having to find two-byte units.
#include "editor/search/regex_search.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr std::array<char16_t, 16> kFoldedUnits = {
    0xFF21, 0xFF41, 0xFF0A, 0xFF3B, 0x3000, 0x30AB, 0xFF76, 0x30AC,
    0xFF9E, 0x309B, 0xFFE5, 0x00A5, 0x00C9, 0x00E9, u'\r',  u'\n',
};

char16_t UnitOf(std::uint8_t byte)
{
    return byte < 0x80 ? char16_t(byte) : kFoldedUnits[byte % kFoldedUnits.size()];
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const qsizetype patternLength = std::min<qsizetype>(data[0] % 96, qsizetype(size) - 1);
    QString units(qsizetype(size) - 1, Qt::Uninitialized);
    for (std::size_t i = 1; i < size; ++i)
        units[qsizetype(i) - 1] = QChar(UnitOf(data[i]));
    const QStringView pattern = QStringView(units).left(patternLength);
    const QStringView text = QStringView(units).mid(patternLength);

    for (unsigned flags = 0; flags < 8; ++flags) {
        RegexOptions options;
        options.matchCase = flags & 1;
        options.regularExpression = flags & 2;
        options.widthsDistinct = flags & 4;
        std::array<const QChar*, 2> hits{};
        for (bool firstMatch : {true, false}) {
            options.firstMatch = firstMatch;
            qsizetype length = -1;
            RegexError error = RegexError::None;
            const QChar* hit = RegexSearch(text.begin(), text.end(), pattern, options, &length, &error);
            hits[firstMatch] = hit;
            if (!hit)
                continue;
            Check(error == RegexError::None);
            Check(hit >= text.begin() && hit < text.end());
            Check(length >= 0 && hit + length <= text.end());
        }
        // The last match is the first one or one after it; there is one exactly when there is a first.
        Check(!hits[true] == !hits[false]);
        Check(!hits[true] || hits[false] >= hits[true]);
        // Taken literally, with case and widths kept, the engine is a plain substring search.
        if (options.matchCase && !options.regularExpression && options.widthsDistinct && !pattern.isEmpty()
            && pattern.size() <= RegexMaxPatternUnits)
            Check((hits[true] ? hits[true] - text.begin() : -1) == text.indexOf(pattern));
    }
    return 0;
}
