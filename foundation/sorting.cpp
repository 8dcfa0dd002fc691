#include "foundation/sorting.h"

#include "foundation/text_search.h"
#include "platform/beep.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <vector>

namespace {

// The comparison travels with the sort as a function object holding its keys and direction, so
// that no sort reads another's context.
template <typename Compare>
void SortIndexes(std::span<int> index, bool ascending, Compare compare)
{
    if (ascending)
        std::sort(index.begin(), index.end(), [&](int a, int b) { return compare(a, b) < 0; });
    else
        std::sort(index.begin(), index.end(), [&](int a, int b) { return compare(a, b) > 0; });
}

template <typename Key>
int CompareKeys(Key a, Key b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

// Whether n entries are to be sorted: not fewer than 2, and not more than the limit (refused with
// the refusal beep).
bool IsSortableCount(qsizetype n)
{
    if (n > MaxSortEntries) {
        platform::RefusalBeep();
        return false;
    }
    return n >= 2;
}

// The order of n entries by the comparison of their indexes, or empty when they are not sorted.
template <typename Compare>
std::vector<int> SortedOrder(qsizetype n, bool ascending, Compare compare)
{
    if (!IsSortableCount(n))
        return {};
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    SortIndexes(order, ascending, compare);
    return order;
}

// Each entry of values moved once into its sorted place.
template <typename T>
void Rearrange(std::span<T> values, const std::vector<int>& order)
{
    std::vector<T> sorted;
    sorted.reserve(order.size());
    for (const int from : order)
        sorted.push_back(std::move(values[size_t(from)]));
    std::move(sorted.begin(), sorted.end(), values.begin());
}

template <typename Key>
void SortStringsByKeys(std::span<QString> texts, std::span<const Key> keys, bool ascending)
{
    if (keys.size() < texts.size())
        return;
    const std::vector<int> order = SortedOrder(qsizetype(texts.size()), ascending,
                                               [keys](int a, int b) { return CompareKeys(keys[a], keys[b]); });
    if (!order.empty())
        Rearrange(texts, order);
}

// A text's characters and its index: the sort reaches the characters without going through the
// caller's array, which halves the memory reads of each comparison.
struct TextEntry {
    const QChar* characters;
    qsizetype length;
    int index;

    QStringView view() const { return {characters, length}; }
};

std::vector<int> TextOrder(std::span<const QString> texts, bool ascending)
{
    if (!IsSortableCount(qsizetype(texts.size())))
        return {};
    std::vector<TextEntry> entries;
    entries.reserve(texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        entries.push_back({texts[i].constData(), texts[i].size(), int(i)});
    if (ascending)
        std::sort(entries.begin(), entries.end(),
                  [](const TextEntry& a, const TextEntry& b) { return CompareNoCase(a.view(), b.view()) < 0; });
    else
        std::sort(entries.begin(), entries.end(),
                  [](const TextEntry& a, const TextEntry& b) { return CompareNoCase(a.view(), b.view()) > 0; });
    std::vector<int> order;
    order.reserve(entries.size());
    for (const TextEntry& entry : entries)
        order.push_back(entry.index);
    return order;
}

}  // namespace

void SortIndexByInt(std::span<int> index, std::span<const int> keys, bool ascending)
{
    SortIndexes(index, ascending, [keys](int a, int b) { return CompareKeys(keys[size_t(a)], keys[size_t(b)]); });
}

void SortIndexByInt64(std::span<int> index, std::span<const qint64> keys, bool ascending)
{
    SortIndexes(index, ascending, [keys](int a, int b) { return CompareKeys(keys[size_t(a)], keys[size_t(b)]); });
}

void SortStringArrayByIndex(std::span<QString> texts, bool ascending)
{
    const std::vector<int> order = TextOrder(texts, ascending);
    if (!order.empty())
        Rearrange(texts, order);
}

void SortStringArrayByIndex2(std::span<QString> texts, bool ascending, std::span<QString> second,
                             std::span<uchar> bytes, std::span<QString> third)
{
    const std::vector<int> order = TextOrder(texts, ascending);
    if (order.empty())
        return;
    Rearrange(texts, order);
    if (second.size() >= texts.size())
        Rearrange(second.first(texts.size()), order);
    if (bytes.size() >= texts.size())
        Rearrange(bytes.first(texts.size()), order);
    if (third.size() >= texts.size())
        Rearrange(third.first(texts.size()), order);
}

void SortStringsByIntKeys(std::span<QString> texts, std::span<const int> keys, bool ascending)
{
    SortStringsByKeys(texts, keys, ascending);
}

void SortStringsByInt64Keys(std::span<QString> texts, std::span<const qint64> keys, bool ascending)
{
    SortStringsByKeys(texts, keys, ascending);
}

void SortByNumericValue(std::span<QString> texts, bool ascending)
{
    std::vector<int> keys;
    keys.reserve(texts.size());
    for (const QString& text : texts) {
        const qint64 value = StringToInt64(text);
        keys.push_back(
            int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
    }
    SortStringsByIntKeys(texts, keys, ascending);
}

void ReverseStringArray(std::span<QString> texts)
{
    std::reverse(texts.begin(), texts.end());
}
