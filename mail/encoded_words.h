#pragma once
// The RFC 2047 encoded-word prefixes that header decoding recognises ("=?charset?B?" and
// "=?charset?Q?"), and the search for the next one in a text.

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <span>

class CMailManeger;

struct EncodedWordPrefix {
    const char16_t* prefix;  // "=?iso-2022-jp?B?"; matched without regard to case
    bool quoted;             // Q encoding (else B)
    int charsetNumber;
};

// 90 rows: for each of the 45 charset names its B row, then its Q row. A charset that is not
// here is not decoded: its encoded words stay in the text as they are.
std::span<const EncodedWordPrefix> EncodedWordPrefixTable();

// Earliest start at or after from of an encoded word whose charset the program knows: a charset
// of the table, under its own name or one that other senders use for it ("CP932", "utf8"), with
// or without a language ("UTF-8*ja"). *row is the first row of the word's charset and encoding;
// -1 when there is none, and *row is then 0, the table's first row.
qsizetype FindEncodedWordStart(QStringView text, qsizetype from, int* row);
qsizetype FindEncodedWordStartA(QByteArrayView bytes, qsizetype from, int* row);

// A whole header part decoded as CMailManeger::DecodeHeaderText(A) decodes it, except that the
// names of its fields are never decoded: an encoded word on a line that continues no other,
// before the line's first colon, stays as written. What a sender encodes can thus never make a
// field of its own.
QString DecodeHeaderFields(const CMailManeger& manager, QStringView header);
QString DecodeHeaderFieldsA(const CMailManeger& manager, QByteArrayView header, bool eucHint, int accountCharset);
