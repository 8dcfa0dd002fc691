#pragma once
// The RFC 2047 encoded-word prefixes that header decoding recognises ("=?charset?B?" and
// "=?charset?Q?"), and the search for the next one in a text.

#include <QByteArrayView>
#include <QStringView>
#include <span>

struct EncodedWordPrefix {
    const char16_t* prefix;  // "=?iso-2022-jp?B?"; matched without regard to case
    bool quoted;             // Q encoding (else B)
    int charsetNumber;
};

// 90 rows: for each of the 45 charset names its B row, then its Q row. A charset that is not
// here is not decoded: its encoded words stay in the text as they are.
std::span<const EncodedWordPrefix> EncodedWordPrefixTable();

// Earliest start at or after from of a prefix of the table (the first row in table order where
// several match at one place); -1 when none, and *row is then 0, the table's first row.
qsizetype FindEncodedWordStart(QStringView text, qsizetype from, int* row);
qsizetype FindEncodedWordStartA(QByteArrayView bytes, qsizetype from, int* row);
