#pragma once
// CMailManeger: the one global object of the message text library. Most of its operations hold
// no state and may run on worker threads.
//
// Charset numbers name a character set by a small integer: 0 ISO-2022-JP, 1 UTF-7, 2 UTF-8,
// 3 Shift_JIS, 4 EUC-JP, 7 Big5, 8 GB2312, 9 HZ-GB-2312, 10 GB18030, 11 EUC-KR, 12 ISO-2022-KR,
// 13 KS_C_5601-1987, 21-29 ISO-8859-1 to -9, 30-36 ISO-8859-10 to -16, 37 windows-874,
// 38-41 windows-1250 to -1253, 42-45 windows-1255 to -1258, 46 KOI8-R, 47 KOI8-U, 48 ASMO-708,
// 49 ISO-8859-8-I, 59 named but unknown, 60 none.

#include <QByteArray>
#include <QString>
#include <QStringView>

class CMailManeger {
public:
    // Message charset classes of ClassifyMessageCharset.
    enum MessageCharsetClass {
        CharsetClassIso2022Jp = 0,
        CharsetClassUsAscii = 1,
        CharsetClassIso8859_1 = 2,
        CharsetClassIso8859_2 = 3,
        CharsetClassOther = 200,
        CharsetClassNone = 201,
    };

    virtual ~CMailManeger() = default;

    // ---- Header fields, encoded words and MIME structure ----
    // (field look-up, unfolding, encoded words, content types, transfer encodings, parts)

    // ---- Parsed message records, address extraction and dot-stuffing ----
    // (filling a ParsedMessageRecord from a header; name and address splitting; end-of-data line)

    // ---- The program's own header fields, reply subjects, summaries and field rewriting ----
    // (X-Korvi- fields; thread identifiers; display and quote summaries; repeated fields)

    // ---- Mail text utilities and date routines ----
    // (small mail text helpers; Date field reading and writing)

    // ---- Charset numbers and text conversion ----

    // The code page of a charset number; kNoCodePage (foundation/charsets.h) when it has none.
    int CodePageOfCharset(int charsetNumber) const;

    // Bytes of the charset to text. ISO-2022-JP that is really EUC-JP is read as EUC-JP, and an
    // unnamed charset (60) as whichever of the two the bytes show. When no conversion can read
    // them (or the text would pass MaxReceiveMailLen), every byte becomes one character and ok,
    // when given, is set false.
    QString DecodeBytesToText(int charsetNumber, const char* bytes, qsizetype length, bool* ok = nullptr) const;

    // Text to bytes of the charset (the program's own ISO-2022-JP encoder for 0, 59, 60 and the
    // charsets without a code page). When the system conversion cannot be had, the text in the
    // system code page and ok set false.
    QByteArray EncodeTextToCharset(int charsetNumber, QStringView text, bool* ok = nullptr) const;
    // The same for a send-charset index of the outgoing assembly (unknown indexes: ISO-2022-JP).
    QByteArray EncodeTextForSendCharset(int sendCharsetIndex, QStringView text, bool* ok = nullptr) const;

    // The class of the charset named by the header's (last of at most two) Content-Type field.
    int ClassifyMessageCharset(const QString& header) const;
    // The charset number that the Content-Type meta tag of an HTML document names; 60 for none.
    int GetMessageCharsetIndex(const QString& html) const;
    int GetMessageCharsetIndexA(const QByteArray& html) const;
    // True when the body is base64 or quoted-printable, or in UTF-7 or UTF-8.
    bool NeedsBodyDecoding(const QString& header) const;
};
