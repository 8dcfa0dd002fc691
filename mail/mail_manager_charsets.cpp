/*
 * Converts mail between bytes and text and works out which charset a message uses. Charsets travel
 * as small numbers, which CodePageOfCharset turns into code pages for both directions. Decoding
 * first corrects the number by looking at the bytes, then picks a decoder; encoding falls back to
 * ISO-2022-JP for numbers without a code page. The optional ok flag is set true at the start and
 * cleared on failure, while some result is still returned. The classifiers read the charset from a
 * header, or from an HTML head by building a Content-Type line and passing it through the same
 * header classifier. No state is kept between calls.
 */
#include "mail/mail_manager.h"

#include "foundation/char_classes.h"
#include "foundation/charsets.h"
#include "foundation/japanese_codecs.h"
#include "foundation/japanese_unicode.h"
#include "foundation/mailer_settings.h"
#include "foundation/text_search.h"

#include <array>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

constexpr int kIso2022JpCodePage = 50220;

// ---- Header reading that these members need and the header library does not give: every
// occurrence of a field, not only the first. ----

// Every occurrence of a field at a line start (name compared without regard to case), with its
// continuation lines and final CR LF; an occurrence whose last line has no CR LF is not taken.
QList<QStringView> FieldOccurrences(QStringView text, QStringView name, qsizetype limit)
{
    // The views point into text, so the caller must keep that text alive while it uses the list.
    QList<QStringView> found;
    qsizetype from = 0;
    while (found.size() < limit) {
        const qsizetype hit = FindNoCaseFrom(text, from, name);
        if (hit < 0)
            break;
        // Going on by one character, not past the field, lets a hit in the middle of a line be
        // passed over without losing a real field behind it.
        from = hit + 1;
        if (hit != 0 && !(hit >= 2 && text[hit - 2] == u'\r' && text[hit - 1] == u'\n'))
            continue;
        qsizetype end = hit;
        bool complete = false;
        while (true) {
            const qsizetype lineEnd = text.indexOf(u"\r\n", end);
            if (lineEnd < 0)
                break;
            end = lineEnd + 2;
            // A line that begins with a blank or TAB continues the field: in "A: x CR LF blank y
            // CR LF" both lines belong to A. At the end of the text no further line can follow, so
            // the field is complete.
            if (end < text.size() && (text[end] == u' ' || text[end] == u'\t'))
                continue;
            complete = true;
            break;
        }
        if (complete)
            found.append(text.mid(hit, end - hit));
    }
    return found;
}

// The Content-Type line that an HTML document's head declares with a meta tag.
QString HtmlContentTypeLine(QStringView html)
{
    // The fallback has no "charset" in it; GetMessageCharsetIndex relies on that to tell that the
    // document names none.
    const QString fallback = u"Content-Type: text/html;"_s;
    const qsizetype headStart = FindNoCase(html, u"<head");
    if (headStart < 0)
        return fallback;
    const qsizetype headEnd = FindNoCaseFrom(html, headStart, u"</head");
    if (headEnd < 0)
        return fallback;
    const QStringView head = html.mid(headStart, headEnd - headStart);
    qsizetype from = 0;
    // At most 20 meta tags are looked at. The first one that mentions Content-Type decides, even
    // when it names no charset.
    for (int tags = 0; tags < 20; ++tags) {
        const qsizetype meta = FindNoCaseFrom(head, from, u"<meta");
        if (meta < 0)
            break;
        qsizetype close = head.indexOf(u'>', meta);
        if (close < 0)
            close = head.size();
        const QStringView tag = head.mid(meta, close - meta);
        from = close;
        if (FindNoCase(tag, u"Content-Type") < 0)
            continue;
        const qsizetype at = FindNoCase(tag, u"charset");
        if (at < 0)
            return fallback;
        // The tag runs to its '>', so the text after "charset" is taken from the head.
        QStringView rest = head.mid(meta + at + 7);
        // For content="text/html; charset=utf-8" the rest begins with =utf-8 and the closing
        // quote; the "=" is skipped and the name ends at the quote, giving utf-8.
        qsizetype skip = 0;
        while (skip < rest.size()
               && (rest[skip] == u' ' || rest[skip] == u'=' || rest[skip] == u'"' || rest[skip] == u'\''
                   || rest[skip] == u'\t'))
            ++skip;
        rest = rest.mid(skip);
        qsizetype end = 0;
        while (end < rest.size() && !QStringView(u" \"'>\t\r\n").contains(rest[end]))
            ++end;
        // A name that runs to the end of the head without a closing character counts as cut off
        // and is dropped.
        const QStringView charset = end < rest.size() ? rest.left(end).trimmed() : QStringView();
        return charset.isEmpty() ? fallback : fallback + u" charset="_s + charset.toString();
    }
    return fallback;
}

QString BytesAsCharacters(const char* bytes, qsizetype length)
{
    return QString::fromLatin1(bytes, length);
}

// Charsets whose decoders give every ASCII byte as the same character when no escape sequence
// switches them: ISO-2022-JP, UTF-8, Shift_JIS and no charset named. Most header text is such
// ASCII and needs no decoder.
bool IsAsciiPassThrough(int charsetNumber)
{
    return charsetNumber == 0 || charsetNumber == 2 || charsetNumber == 3 || charsetNumber == 60;
}

bool IsAsciiWithoutEscape(const char* bytes, qsizetype length)
{
    // ISO-2022-JP writes kanji in 7-bit bytes too, so bytes below 128 prove nothing once an escape
    // character is present.
    return QtPrivate::isAscii(QLatin1StringView(bytes, length)) && !std::memchr(bytes, kEsc, size_t(length));
}

// Writes ok only on failure, so callers must set it to true first. On failure the bytes come from
// MakeAnsiString and not from the requested code page.
QByteArray SystemConversion(int codePage, QStringView text, bool* ok)
{
    if (codePage == kIso2022JpCodePage)
        return EncodeIso2022JpString(text.toString());
    if (std::optional<QByteArray> bytes = TextToCodePageBytes(codePage, text))
        return *bytes;
    if (ok)
        *ok = false;
    return MakeAnsiString(text);
}

}  // namespace

// Numbers without an entry, such as 59 and 60, give kNoCodePage, and each caller chooses its own
// substitute: decoding takes the system code page, encoding ISO-2022-JP.
int CMailManeger::CodePageOfCharset(int charsetNumber) const
{
    switch (charsetNumber) {
    case 0:
        return 50220;
    case 1:
        return 65000;
    case 2:
        return 65001;
    case 3:
        return 932;
    case 4:
        return 51932;
    case 7:
        return 950;
    case 8:
        return 936;
    case 9:
        return 52936;
    case 10:
        return 54936;
    case 11:
        return 51949;
    case 12:
        return 50225;
    case 13:
        return 949;
    case 35:
        return 28605;
    case 37:
        return 874;
    case 46:
        return 20866;
    case 47:
        return 21866;
    case 48:
        return 708;
    case 49:
        return 38598;
    default:
        break;
    }
    // The ranges count up from their first code page: 21 gives 28591 and 29 gives 28599.
    if (charsetNumber >= 21 && charsetNumber <= 29)
        return 28591 + charsetNumber - 21;
    if (charsetNumber >= 38 && charsetNumber <= 41)
        return 1250 + charsetNumber - 38;
    // A second range is needed because 1254 has no number here: 41 ends at 1253 and 42 goes on
    // with 1255.
    if (charsetNumber >= 42 && charsetNumber <= 45)
        return 1255 + charsetNumber - 42;
    return kNoCodePage;
}

QString CMailManeger::DecodeBytesToText(int charsetNumber, const char* bytes, qsizetype length, bool* ok) const
{
    if (ok)
        *ok = true;
    if (length <= 0)
        return QString();
    // Must come before the code page lookup: 35 has an entry in that table, which encoding uses,
    // but is decoded here.
    if (charsetNumber >= 30 && charsetNumber <= 36)
        return DecodeSingleByteCharset(charsetNumber, bytes, length);
    if (IsAsciiPassThrough(charsetNumber) && IsAsciiWithoutEscape(bytes, length)) {
        // The size limit holds on this shortcut as well, yet the text is still returned whole.
        if (ok)
            *ok = length <= qsizetype(MaxReceiveMailLen);
        return BytesAsCharacters(bytes, length);
    }

    // The named charset is only a hint. Bytes marked 0 that look like EUC-JP and not ISO-2022-JP
    // are read as 4. For 60 the ISO-2022-JP test goes first, then EUC-JP; if neither fits, 60
    // stays and ends at the system code page below.
    if (charsetNumber == 0 && !LooksLikeIso2022JpHead(bytes, length) && LooksLikeEucJpHead(bytes, length))
        charsetNumber = 4;
    else if (charsetNumber == 60)
        charsetNumber = LooksLikeIso2022JpHead(bytes, length) ? 0 : LooksLikeEucJpHead(bytes, length) ? 4 : 60;

    std::optional<QString> text;
    if (charsetNumber == 4) {
        text = EucJpBytesToString(bytes, length);
    } else if (charsetNumber == 0) {
        text = Iso2022JpBytesToString(bytes, length);
    } else {
        const int codePage = CodePageOfCharset(charsetNumber);
        text = CodePageBytesToText(codePage == kNoCodePage ? kSystemCodePage : codePage, QByteArrayView(bytes, length));
        // Bytes that the code page rejects get one more try as ISO-2022-JP before decoding is
        // given up.
        if (!text)
            text = Iso2022JpBytesToString(bytes, length);
    }
    if (!text || text->size() > qsizetype(MaxReceiveMailLen)) {
        if (ok)
            *ok = false;
        // Latin-1 gives one character per byte, so the original bytes can still be recovered from
        // the text.
        return BytesAsCharacters(bytes, length);
    }
    return *text;
}

// The branches of the switch leave ok true; only SystemConversion can clear it.
QByteArray CMailManeger::EncodeTextToCharset(int charsetNumber, QStringView text, bool* ok) const
{
    if (ok)
        *ok = true;
    if (text.isEmpty())
        return QByteArray();
    switch (charsetNumber) {
    case 0:
    case 59:
    case 60:
        return EncodeIso2022JpString(text.toString());
    // EUC-JP is made in two steps, by recoding the bytes that MakeAnsiString gives.
    case 4: {
        const QByteArray shiftJis = MakeAnsiString(text);
        return ShiftJisToEucString(shiftJis.constData(), shiftJis.size(), 0);
    }
    case 3:
        return MakeAnsiString(text);
    default:
        break;
    }
    const int codePage = CodePageOfCharset(charsetNumber);
    if (codePage == kNoCodePage)
        return EncodeIso2022JpString(text.toString());
    return SystemConversion(codePage, text, ok);
}

QByteArray CMailManeger::EncodeTextForSendCharset(int sendCharsetIndex, QStringView text, bool* ok) const
{
    if (ok)
        *ok = true;
    if (text.isEmpty())
        return QByteArray();
    // The index belongs to the send charset list and is not a charset number, so it must not be
    // passed to CodePageOfCharset.
    int codePage = SendCharsetToCodePage(sendCharsetIndex);
    if (codePage == kNoCodePage)
        codePage = kIso2022JpCodePage;
    return SystemConversion(codePage, text, ok);
}

int CMailManeger::ClassifyMessageCharset(const QString& header) const
{
    if (header.isEmpty())
        return CharsetClassNone;
    // With two Content-Type fields the second one counts; a third is not looked for.
    const QList<QStringView> fields = FieldOccurrences(header, u"Content-Type:", 2);
    if (fields.isEmpty())
        return CharsetClassNone;
    const QString field = UnfoldHeaderLines(fields.back());
    const QString charset = GetHeaderParam(field, u"charset");
    // A field without a charset gives CharsetClassNone, while a charset that matches no name below
    // gives CharsetClassOther.
    if (charset.isEmpty())
        return CharsetClassNone;
    if (FindNoCase(charset, u"ISO-2022-JP") >= 0)
        return CharsetClassIso2022Jp;
    if (FindNoCase(charset, u"US-ASCII") >= 0)
        return CharsetClassUsAscii;
    if (FindNoCase(charset, u"ISO-8859-1") >= 0)
        return CharsetClassIso8859_1;
    if (FindNoCase(charset, u"ISO-8859-2") >= 0)
        return CharsetClassIso8859_2;
    return CharsetClassOther;
}

int CMailManeger::GetMessageCharsetIndex(const QString& html) const
{
    if (html.isEmpty())
        return 60;
    const QString line = HtmlContentTypeLine(html);
    if (FindNoCase(line, u"charset") < 0)
        return 60;
    int charset = 60;
    // The added line end and empty line make the single line a complete header for the classifier.
    ClassifyContentHeaders(line + u"\r\n\r\n"_s, nullptr, nullptr, &charset, nullptr, nullptr);
    return charset;
}

int CMailManeger::GetMessageCharsetIndexA(const QByteArray& html) const
{
    // Latin-1 keeps every ASCII byte, so the tags and the charset name can be found before the
    // real charset is known.
    return GetMessageCharsetIndex(QString::fromLatin1(html));
}

bool CMailManeger::NeedsBodyDecoding(const QString& header) const
{
    int charset = 60;
    int encoding = EncodingOther;
    ClassifyContentHeaders(header, nullptr, nullptr, &charset, nullptr, &encoding);
    // Charsets 1 and 2 are UTF-7 and UTF-8 (code pages 65000 and 65001); they need decoding even
    // without a transfer encoding.
    return encoding == EncodingBase64 || encoding == EncodingQuotedPrintable || charset == 1 || charset == 2;
}
