#pragma once
// Sorting arrays of texts (with parallel arrays carried along) and index arrays by text, 32-bit or
// 64-bit keys. Every sort orders an array of indexes and then moves each entry once, so entries
// are never copied while they are compared. Texts compare with CompareNoCase (text_search.h).
//
// Nothing here is shared between calls: two sorts may run on different threads at once.

#include <QString>
#include <QtGlobal>
#include <span>

// The array sorts refuse more entries than this with the refusal beep and leave the array as it is.
inline constexpr qsizetype MaxSortEntries = 500000;

// Orders the index entries so that the keys they name are in order (descending reverses it).
// Every index entry must name an entry of keys.
void SortIndexByInt(std::span<int> index, std::span<const int> keys, bool ascending);
void SortIndexByInt64(std::span<int> index, std::span<const qint64> keys, bool ascending);

// Sorts the texts without regard to case.
void SortStringArrayByIndex(std::span<QString> texts, bool ascending);
// Sorts texts and moves the entries of the parallel arrays the same way. A parallel array shorter
// than texts (an empty one, say) is not carried.
void SortStringArrayByIndex2(std::span<QString> texts, bool ascending, std::span<QString> second,
                             std::span<uchar> bytes, std::span<QString> third);
// Puts the texts in the order of their keys; the keys stay as they are. keys has an entry for
// every text (else nothing happens).
void SortStringsByIntKeys(std::span<QString> texts, std::span<const int> keys, bool ascending);
void SortStringsByInt64Keys(std::span<QString> texts, std::span<const qint64> keys, bool ascending);
// Orders the texts by their decimal value (leading digits after optional blanks and a sign; 0 when
// there are none).
void SortByNumericValue(std::span<QString> texts, bool ascending);
void ReverseStringArray(std::span<QString> texts);
