// RFC 2047 encoded words in header text: the strict decoder, the lenient one it falls back to,
// and the byte twins that also turn the raw 8-bit stretches between the words into text.
//
// Every search below moves forward only (the next "?=" and the next line end are remembered), so
// that a header of many megabytes full of broken words still decodes in one pass.

#include "mail/encoded_words.h"

#include "foundation/base64_utf.h"
#include "foundation/char_classes.h"
#include "foundation/charsets.h"
#include "foundation/japanese_codecs.h"
#include "foundation/japanese_mail_text.h"
#include "foundation/mailer_settings.h"
#include "mail/header_fields.h"
#include "mail/mail_manager.h"

#include <array>
#include <cstring>

using namespace Qt::StringLiterals;

using namespace header_text;

namespace {

constexpr EncodedWordPrefix Row(const char16_t* prefix, bool quoted, int charsetNumber)
{
    return EncodedWordPrefix{prefix, quoted, charsetNumber};
}

constexpr std::array kPrefixes = {
    Row(u"=?iso-2022-jp?B?", false, 0),
    Row(u"=?iso-2022-jp?Q?", true, 0),
    Row(u"=?us-ascii?b?", false, 0),
    Row(u"=?us-ascii?q?", true, 0),
    Row(u"=?shift_jis?B?", false, 3),
    Row(u"=?shift_jis?Q?", true, 3),
    Row(u"=?shift-jis?B?", false, 3),
    Row(u"=?shift-jis?Q?", true, 3),
    Row(u"=?x-sjis?b?", false, 3),
    Row(u"=?x-sjis?q?", true, 3),
    Row(u"=?euc-jp?B?", false, 4),
    Row(u"=?euc-jp?Q?", true, 4),
    Row(u"=?x-euc?B?", false, 4),
    Row(u"=?x-euc?Q?", true, 4),
    Row(u"=?utf-7?B?", false, 1),
    Row(u"=?utf-7?Q?", true, 1),
    Row(u"=?utf-8?B?", false, 2),
    Row(u"=?utf-8?Q?", true, 2),
    Row(u"=?BIG5?B?", false, 7),
    Row(u"=?BIG5?Q?", true, 7),
    Row(u"=?GB2312?B?", false, 8),
    Row(u"=?GB2312?Q?", true, 8),
    Row(u"=?HZ-GB-2312?B?", false, 9),
    Row(u"=?HZ-GB-2312?Q?", true, 9),
    Row(u"=?GB18030?B?", false, 10),
    Row(u"=?GB18030?Q?", true, 10),
    Row(u"=?euc-kr?B?", false, 11),
    Row(u"=?euc-kr?Q?", true, 11),
    Row(u"=?iso-2022-kr?B?", false, 12),
    Row(u"=?iso-2022-kr?Q?", true, 12),
    Row(u"=?KS_C_5601-1987?B?", false, 13),
    Row(u"=?KS_C_5601-1987?Q?", true, 13),
    Row(u"=?ISO-8859-1?B?", false, 21),
    Row(u"=?ISO-8859-1?Q?", true, 21),
    Row(u"=?ISO-8859-2?B?", false, 22),
    Row(u"=?ISO-8859-2?Q?", true, 22),
    Row(u"=?ISO-8859-3?B?", false, 23),
    Row(u"=?ISO-8859-3?Q?", true, 23),
    Row(u"=?ISO-8859-4?B?", false, 24),
    Row(u"=?ISO-8859-4?Q?", true, 24),
    Row(u"=?ISO-8859-5?B?", false, 25),
    Row(u"=?ISO-8859-5?Q?", true, 25),
    Row(u"=?ISO-8859-6?B?", false, 26),
    Row(u"=?ISO-8859-6?Q?", true, 26),
    Row(u"=?ISO-8859-7?B?", false, 27),
    Row(u"=?ISO-8859-7?Q?", true, 27),
    Row(u"=?ISO-8859-8?B?", false, 28),
    Row(u"=?ISO-8859-8?Q?", true, 28),
    Row(u"=?ISO-8859-9?B?", false, 29),
    Row(u"=?ISO-8859-9?Q?", true, 29),
    Row(u"=?ISO-8859-10?B?", false, 30),
    Row(u"=?ISO-8859-10?Q?", true, 30),
    Row(u"=?ISO-8859-11?B?", false, 31),
    Row(u"=?ISO-8859-11?Q?", true, 31),
    Row(u"=?ISO-8859-12?B?", false, 32),
    Row(u"=?ISO-8859-12?Q?", true, 32),
    Row(u"=?ISO-8859-13?B?", false, 33),
    Row(u"=?ISO-8859-13?Q?", true, 33),
    Row(u"=?ISO-8859-14?B?", false, 34),
    Row(u"=?ISO-8859-14?Q?", true, 34),
    Row(u"=?ISO-8859-15?B?", false, 35),
    Row(u"=?ISO-8859-15?Q?", true, 35),
    Row(u"=?ISO-8859-16?B?", false, 36),
    Row(u"=?ISO-8859-16?Q?", true, 36),
    Row(u"=?windows-874?B?", false, 37),
    Row(u"=?windows-874?Q?", true, 37),
    Row(u"=?windows-1250?B?", false, 38),
    Row(u"=?windows-1250?Q?", true, 38),
    Row(u"=?windows-1251?B?", false, 39),
    Row(u"=?windows-1251?Q?", true, 39),
    Row(u"=?windows-1252?B?", false, 40),
    Row(u"=?windows-1252?Q?", true, 40),
    Row(u"=?windows-1253?B?", false, 41),
    Row(u"=?windows-1253?Q?", true, 41),
    Row(u"=?windows-1255?B?", false, 42),
    Row(u"=?windows-1255?Q?", true, 42),
    Row(u"=?windows-1256?B?", false, 43),
    Row(u"=?windows-1256?Q?", true, 43),
    Row(u"=?windows-1257?B?", false, 44),
    Row(u"=?windows-1257?Q?", true, 44),
    Row(u"=?windows-1258?B?", false, 45),
    Row(u"=?windows-1258?Q?", true, 45),
    Row(u"=?KOI8-R?B?", false, 46),
    Row(u"=?KOI8-R?Q?", true, 46),
    Row(u"=?KOI8-U?B?", false, 47),
    Row(u"=?KOI8-U?Q?", true, 47),
    Row(u"=?ASMO-708?B?", false, 48),
    Row(u"=?ASMO-708?Q?", true, 48),
    Row(u"=?ISO-8859-8-I?B?", false, 49),
    Row(u"=?ISO-8859-8-I?Q?", true, 49),
};
static_assert(kPrefixes.size() == 90);

// The charset name of a table row: its prefix without "=?" in front and "?B?" behind.
QStringView RowCharsetName(const EncodedWordPrefix& row)
{
    const QStringView prefix(row.prefix);
    return prefix.sliced(2, prefix.size() - 5);
}

// The charset number that a word's charset label names; -1 when the program has no such
// charset. A language behind "*" (RFC 2231: "UTF-8*ja") does not change the charset.
template <typename View>
int CharsetOfLabel(View label)
{
    for (qsizetype i = 0; i < label.size(); ++i) {
        if (UnitAt(label, i) == u'*') {
            label = label.first(i);
            break;
        }
    }
    for (size_t i = 0; i < kPrefixes.size(); i += 2) {
        const QStringView name = RowCharsetName(kPrefixes[i]);
        if (name.size() == label.size() && MatchesNoCaseAt(label, 0, name))
            return kPrefixes[i].charsetNumber;
    }
    return CharsetNumberOfAlias(label);
}

// Where an encoded word begins and what its prefix ("=?label?B?") says.
struct WordStart {
    qsizetype start = -1;
    qsizetype payloadStart = -1;
    bool quoted = false;
    int charsetNumber = 0;
};

// A charset label is a token: no blanks, controls, "?" or "=" of its own, and never long.
constexpr qsizetype kMaxLabelLength = 64;

template <typename View>
WordStart ReadWordPrefix(View text, qsizetype at)
{
    const qsizetype n = text.size();
    qsizetype i = at + 2;
    while (i < n && i - at - 2 <= kMaxLabelLength) {
        const char16_t c = UnitAt(text, i);
        if (c == u'?' || c <= u' ' || c == u'=' || c >= 0x7F)
            break;
        ++i;
    }
    if (i == at + 2 || i + 2 >= n || UnitAt(text, i) != u'?' || UnitAt(text, i + 2) != u'?')
        return {};
    const char16_t encoding = FoldAscii(UnitAt(text, i + 1));
    if (encoding != u'b' && encoding != u'q')
        return {};
    const int charset = CharsetOfLabel(text.sliced(at + 2, i - at - 2));
    if (charset < 0)
        return {};
    return WordStart{at, i + 3, encoding == u'q', charset};
}

// The earliest encoded word at or after from whose charset the program knows.
template <typename View>
WordStart FindWord(View text, qsizetype from)
{
    for (qsizetype at = IndexOfPair(text, u'=', u'?', from); at >= 0; at = IndexOfPair(text, u'=', u'?', at + 1)) {
        const WordStart word = ReadWordPrefix(text, at);
        if (word.start >= 0)
            return word;
    }
    return {};
}

// The row of the table that stands for a word's charset and encoding (the first such row).
int RowOfWord(const WordStart& word)
{
    for (size_t i = 0; i < kPrefixes.size(); ++i) {
        if (kPrefixes[i].charsetNumber == word.charsetNumber && kPrefixes[i].quoted == word.quoted)
            return int(i);
    }
    return 0;
}

template <typename View>
qsizetype FindWordStart(View text, qsizetype from, int* row)
{
    const WordStart word = FindWord(text, from);
    *row = word.start < 0 ? 0 : RowOfWord(word);
    return word.start;
}

// The next place of a two-unit pattern at or after a position that only ever grows.
template <typename View>
class ForwardFinder {
public:
    ForwardFinder(View text, char16_t first, char16_t second) : m_text(text), m_first(first), m_second(second) {}
    qsizetype From(qsizetype pos)
    {
        if (m_found == -1 || (m_found >= pos && m_searchedFrom <= pos))
            return m_found;
        m_searchedFrom = pos;
        m_found = IndexOfPair(m_text, m_first, m_second, pos);
        return m_found;
    }

private:
    View m_text;
    char16_t m_first;
    char16_t m_second;
    qsizetype m_found = -2;  // -2 not searched yet; -1 none from m_searchedFrom on
    qsizetype m_searchedFrom = 0;
};

template <typename View>
QByteArray PayloadBytes(View payload)
{
    QByteArray bytes(payload.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < payload.size(); ++i)
        bytes[i] = char(UnitAt(payload, i) & 0xFF);
    return bytes;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Q: "_" is a blank, "=" and two hexadecimal digits a byte; a broken escape stays as written.
QByteArray DecodeQ(const QByteArray& payload)
{
    QByteArray out;
    out.reserve(payload.size());
    for (qsizetype i = 0; i < payload.size(); ++i) {
        const char c = payload[i];
        if (c == '_') {
            out.append(' ');
        } else if (c == '=' && i + 2 < payload.size() && HexDigit(payload[i + 1]) >= 0
                   && HexDigit(payload[i + 2]) >= 0) {
            out.append(char(HexDigit(payload[i + 1]) * 16 + HexDigit(payload[i + 2])));
            i += 2;
        } else {
            out.append(c);
        }
    }
    return out;
}

// B: base64. Senders often leave out the "=" padding; the last group is padded as it would be
// written, so that its bytes are not lost. A payload that yields nothing (no base64, or one
// character too many for whole bytes) stands as its own text.
bool DecodeB(QByteArray payload, QByteArray* out)
{
    while (payload.endsWith('='))
        payload.chop(1);
    qsizetype digits = 0;
    for (const char c : std::as_const(payload))
        digits += Base64CharValue(static_cast<unsigned char>(c)) >= 0 ? 1 : 0;
    if (digits % 4 == 1)
        return false;
    if (digits % 4 != 0)
        payload.append(4 - digits % 4, '=');
    out->resize(payload.size());
    const qsizetype written = Base64Decode(reinterpret_cast<const unsigned char*>(payload.constData()), payload.size(),
                                           reinterpret_cast<unsigned char*>(out->data()), out->size());
    if (written <= 0)
        return false;
    out->truncate(written);
    return true;
}

// The end of the unfolded field around a position: its first line end (LF) that no blank or tab
// follows; the text's length when there is none. Positions asked for only ever grow.
template <typename View>
class FieldEndFinder {
public:
    explicit FieldEndFinder(View text) : m_text(text) {}
    qsizetype From(qsizetype pos)
    {
        if (m_found >= pos)
            return m_found;
        const qsizetype n = m_text.size();
        for (qsizetype lf = IndexOfUnit(m_text, u'\n', pos);; lf = IndexOfUnit(m_text, u'\n', lf + 1)) {
            if (lf < 0 || lf + 1 >= n || !IsBlankOrTab(UnitAt(m_text, lf + 1))) {
                m_found = lf < 0 ? n : lf;
                return m_found;
            }
        }
    }

private:
    View m_text;
    qsizetype m_found = -1;
};

// Whether a position of a header part lies in the name of a field: on a line that continues no
// other, before its first colon. Positions asked for only ever grow.
template <typename View>
class FieldNameTracker {
public:
    FieldNameTracker(View text, bool headerPart) : m_text(text), m_headerPart(headerPart) {}
    bool InName(qsizetype pos)
    {
        if (!m_headerPart)
            return false;
        if (m_scanned >= pos)
            return m_inName;
        // The last line end before pos says whether a field begins there; a colon behind it ends
        // the name. Only the text up to pos is read.
        const View ahead = m_text.first(pos);
        for (qsizetype lf = IndexOfUnit(ahead, u'\n', m_scanned); lf >= 0; lf = IndexOfUnit(ahead, u'\n', lf + 1)) {
            m_inName = !(lf + 1 < m_text.size() && IsBlankOrTab(UnitAt(m_text, lf + 1)));
            m_scanned = lf + 1;
        }
        if (m_inName && IndexOfUnit(ahead, u':', m_scanned) >= 0)
            m_inName = false;
        m_scanned = pos;
        return m_inName;
    }

private:
    View m_text;
    bool m_headerPart;
    qsizetype m_scanned = 0;
    bool m_inName = true;
};

// A character that ends a header line or begins a new one has no place inside a field: in
// decoded text every control character but the tab becomes a blank, so that nothing a sender
// encodes can end its field and add another.
void AppendDecodedText(QString& out, QString text)
{
    for (QChar& c : text) {
        if (c.unicode() < u' ' && c != u'\t')
            c = u' ';
    }
    out.append(text);
}

// Adjacent words of one charset are converted together: senders cut a text into words by bytes,
// so a UTF-8 sequence or an ISO-2022-JP run may go on in the next word.
class WordRun {
public:
    void Add(const CMailManeger& manager, QString& out, int charsetNumber, const QByteArray& bytes)
    {
        if (m_charsetNumber != charsetNumber)
            Flush(manager, out);
        m_charsetNumber = charsetNumber;
        m_bytes.append(bytes);
    }
    void Flush(const CMailManeger& manager, QString& out)
    {
        if (m_charsetNumber < 0)
            return;
        AppendDecodedText(out, manager.DecodeBytesToText(m_charsetNumber, m_bytes.constData(), m_bytes.size()));
        m_bytes.clear();
        m_charsetNumber = -1;
    }

private:
    QByteArray m_bytes;
    int m_charsetNumber = -1;  // -1: no word waiting
};

// Only linear white space lies between two encoded words: blanks and tabs, and line breaks that
// fold (followed by a blank or tab). RFC 2047 has such space vanish so that a text split into
// several words, on one line or folded over several, reads as one.
template <typename View>
bool IsSpaceBetweenWords(View gap)
{
    if (gap.isEmpty())
        return false;
    for (qsizetype i = 0; i < gap.size(); ++i) {
        const char16_t c = UnitAt(gap, i);
        if (IsBlankOrTab(c) || c == u'\r')
            continue;
        if (c == u'\n' && i + 1 < gap.size() && IsBlankOrTab(UnitAt(gap, i + 1)))
            continue;
        return false;
    }
    return true;
}

// What the twins do with the text around the words.
struct WideRaw {
    void operator()(QString& out, QStringView stretch, bool /*last*/) const { out.append(stretch); }
};

// Raw 8-bit header text: converted with the charset R that the account or the header names, or
// with the system code page; the last stretch (most headers have no encoded word and are all
// one stretch) may really be EUC-JP or hold ISO-2022-JP sequences.
struct ByteRaw {
    const CMailManeger* manager;
    int charset;  // R; 3 stands for the system code page
    bool eucHint;

    void operator()(QString& out, QByteArrayView stretch, bool last) const
    {
        if (stretch.isEmpty())
            return;
        if (charset == kUtf7) {
            AppendLineByLine(out, stretch);
            return;
        }
        if (charset != 3) {
            out.append(DeclaredOrUtf8(stretch));
            return;
        }
        if (IsUtf8WithHighBytes(stretch)) {
            // Headers in raw UTF-8 (RFC 6532) under a multipart or charset-less Content-Type.
            out.append(QString::fromUtf8(stretch));
            return;
        }
        if (last && ConvEucMailAtReceive && eucHint && !LooksLikeIso2022JpHead(stretch.data(), stretch.size())
            && LooksLikeEucJpHead(stretch.data(), stretch.size())) {
            out.append(manager->DecodeBytesToText(4, stretch.data(), stretch.size()));
            return;
        }
        // Without an escape byte there is no ISO-2022-JP sequence to convert.
        if (last && DoFromJisConversion && std::memchr(stretch.data(), kEsc, size_t(stretch.size()))) {
            const QByteArray shiftJis = DecodeJisBytesExt(stretch.data(), stretch.size());
            out.append(manager->DecodeBytesToText(3, shiftJis.constData(), shiftJis.size()));
            return;
        }
        out.append(manager->DecodeBytesToText(3, stretch.data(), stretch.size()));
    }

    static constexpr int kUtf7 = 1;

    // UTF-7 spells any character in letters, line breaks too: each line is converted on its own,
    // and what its letters decode to can end no field.
    void AppendLineByLine(QString& out, QByteArrayView stretch) const
    {
        for (qsizetype start = 0; start < stretch.size();) {
            const qsizetype lf = stretch.indexOf('\n', start);
            const qsizetype end = lf < 0 ? stretch.size() : lf + 1;
            qsizetype contentEnd = lf < 0 ? end : lf;
            if (contentEnd > start && stretch[contentEnd - 1] == '\r')
                --contentEnd;
            AppendDecodedText(out, DeclaredOrUtf8(stretch.sliced(start, contentEnd - start)));
            out.append(QLatin1StringView(stretch.sliced(contentEnd, end - contentEnd)));
            start = end;
        }
    }

    // 8-bit bytes in a message that declares a 7-bit charset, or bytes that its charset does not
    // decode, are no text of that charset: senders that write raw UTF-8 headers declare
    // ISO-2022-JP for the body all the same.
    QString DeclaredOrUtf8(QByteArrayView stretch) const
    {
        if (!IsUtf8WithHighBytes(stretch))
            return manager->DecodeBytesToText(charset, stretch.data(), stretch.size());
        if (!IsSevenBitCharset(charset)) {
            bool ok = true;
            QString text = manager->DecodeBytesToText(charset, stretch.data(), stretch.size(), &ok);
            if (ok && !text.contains(QChar::ReplacementCharacter))
                return text;
        }
        return QString::fromUtf8(stretch);
    }

    // ISO-2022-JP, UTF-7, HZ-GB-2312 and ISO-2022-KR.
    static bool IsSevenBitCharset(int number) { return number == 0 || number == 1 || number == 9 || number == 12; }

    // Well-formed UTF-8 with at least one multi-byte sequence: Shift_JIS text almost never is.
    static bool IsUtf8WithHighBytes(QByteArrayView bytes)
    {
        bool high = false;
        for (qsizetype i = 0; i < bytes.size();) {
            i = SkipAsciiBytes(bytes.data(), i, bytes.size());
            if (i >= bytes.size())
                break;
            const auto lead = static_cast<unsigned char>(bytes[i]);
            if (lead < 0x80) {
                ++i;
                continue;
            }
            int trail = 0;
            if (lead >= 0xC2 && lead <= 0xDF)
                trail = 1;
            else if (lead >= 0xE0 && lead <= 0xEF)
                trail = 2;
            else if (lead >= 0xF0 && lead <= 0xF4)
                trail = 3;
            else
                return false;
            if (i + trail >= bytes.size())
                return false;
            for (int k = 1; k <= trail; ++k) {
                if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80)
                    return false;
            }
            high = true;
            i += trail + 1;
        }
        return high;
    }
};

// A word's payload decoded into the run of words; a B payload that is no base64 stands as
// written.
template <typename View>
void AddWord(const CMailManeger& manager, QString& out, WordRun& run, View payload, const WordStart& word)
{
    const QByteArray raw = PayloadBytes(payload);
    QByteArray bytes;
    if (word.quoted) {
        bytes = DecodeQ(raw);
    } else if (!DecodeB(raw, &bytes)) {
        run.Flush(manager, out);
        if constexpr (std::is_same_v<View, QStringView>)
            out.append(payload);
        else
            out.append(QString::fromLatin1(raw));
        return;
    }
    run.Add(manager, out, word.charsetNumber, bytes);
}

template <typename View, typename Raw>
QString DecodeLoose(const CMailManeger& manager, View text, const Raw& raw, bool headerPart)
{
    QString out;
    out.reserve(text.size());
    ForwardFinder<View> wordEnds(text, u'?', u'=');
    ForwardFinder<View> lineEnds(text, u'\r', u'\n');
    FieldNameTracker<View> names(text, headerPart);
    WordRun run;
    const qsizetype n = text.size();
    qsizetype p = 0;
    while (p < n) {
        const WordStart word = FindWord(text, p);
        if (word.start < 0)
            break;
        const qsizetype wordEnd = wordEnds.From(word.payloadStart);
        const qsizetype lineEnd = lineEnds.From(word.payloadStart);
        qsizetype payloadEnd = -1;
        qsizetype skip = 0;
        if (wordEnd >= 0 && (lineEnd < 0 || wordEnd < lineEnd)) {
            payloadEnd = wordEnd;
            skip = 2;
        } else {
            const qsizetype quote = IndexOfUnit(text, u'"', word.payloadStart);
            payloadEnd = lineEnd;
            if (quote >= 0 && (payloadEnd < 0 || quote < payloadEnd))
                payloadEnd = quote;
            if (payloadEnd < 0)
                break;  // the rest stays undecoded
        }
        if (word.start > p) {
            run.Flush(manager, out);
            raw(out, text.sliced(p, word.start - p), false);
        }
        if (names.InName(word.start)) {
            // A field's name is never decoded.
            run.Flush(manager, out);
            raw(out, text.sliced(word.start, word.payloadStart - word.start), false);
            p = word.payloadStart;
            continue;
        }
        AddWord(manager, out, run, text.sliced(word.payloadStart, payloadEnd - word.payloadStart), word);
        p = payloadEnd + skip;
    }
    run.Flush(manager, out);
    if (p < n)
        raw(out, text.sliced(p), true);
    return out;
}

template <typename View, typename Raw>
QString DecodeStrict(const CMailManeger& manager, View text, const Raw& raw, bool headerPart)
{
    QString out;
    out.reserve(text.size());
    ForwardFinder<View> wordEnds(text, u'?', u'=');
    ForwardFinder<View> lineEnds(text, u'\r', u'\n');
    FieldEndFinder<View> fieldEnds(text);
    FieldNameTracker<View> names(text, headerPart);
    WordRun run;
    const qsizetype n = text.size();
    qsizetype p = 0;
    bool afterWord = false;
    while (p < n) {
        const WordStart word = FindWord(text, p);
        if (word.start < 0)
            break;
        const qsizetype wordEnd = wordEnds.From(word.payloadStart);
        if (wordEnd < 0)
            return DecodeLoose(manager, text, raw, headerPart);
        qsizetype payloadEnd = wordEnd;
        qsizetype skip = 2;
        if (EnLooseHeaderDecode) {
            const qsizetype lineEnd = lineEnds.From(word.payloadStart);
            if (lineEnd >= 0 && lineEnd < wordEnd) {
                payloadEnd = lineEnd;
                skip = 0;
            }
        }
        const View gap = text.sliced(p, word.start - p);
        if (!(afterWord && IsSpaceBetweenWords(gap))) {
            run.Flush(manager, out);
            raw(out, gap, false);
        }
        // A word never reaches past the end of its field (one cut off there stays as written,
        // and the fields behind it stay whole), nor is a field's name ever decoded.
        if (payloadEnd > fieldEnds.From(word.payloadStart) || names.InName(word.start)) {
            run.Flush(manager, out);
            raw(out, text.sliced(word.start, word.payloadStart - word.start), false);
            p = word.payloadStart;
            afterWord = false;
            continue;
        }
        AddWord(manager, out, run, text.sliced(word.payloadStart, payloadEnd - word.payloadStart), word);
        p = payloadEnd + skip;
        afterWord = true;
    }
    run.Flush(manager, out);
    if (p < n)
        raw(out, text.sliced(p), true);
    if (DeleteEmptyLineInHeader)
        out.replace(u"\r\n\r\n"_s, u"\r\n"_s);
    return out;
}

// The charset of raw header bytes: the account's setting, else the header's own Content-Type;
// 3 stands for the system code page.
int RawHeaderCharset(const CMailManeger& manager, QByteArrayView bytes, int accountCharset)
{
    if (accountCharset >= 0)
        return AccountCharsetToNumber(accountCharset);
    // Only the Content-Type field is read: the rest of the header stays bytes.
    const QByteArray contentType = manager.GetHeaderFieldA(bytes, "Content-Type:");
    if (contentType.isEmpty())
        return 3;
    int charset = 60;
    manager.ClassifyContentHeaders(QString::fromLatin1(contentType), nullptr, nullptr, &charset, nullptr, nullptr);
    return charset == 59 || charset == 60 ? 3 : charset;
}

}  // namespace

std::span<const EncodedWordPrefix> EncodedWordPrefixTable()
{
    return kPrefixes;
}

qsizetype FindEncodedWordStart(QStringView text, qsizetype from, int* row)
{
    return FindWordStart(text, from, row);
}

qsizetype FindEncodedWordStartA(QByteArrayView bytes, qsizetype from, int* row)
{
    return FindWordStart(bytes, from, row);
}

QString CMailManeger::DecodeHeaderText(QStringView text) const
{
    return DecodeStrict(*this, text, WideRaw{}, false);
}

QString CMailManeger::DecodeHeaderTextA(QByteArrayView bytes, bool eucHint, int accountCharset) const
{
    return DecodeStrict(*this, bytes, ByteRaw{this, RawHeaderCharset(*this, bytes, accountCharset), eucHint}, false);
}

QString CMailManeger::DecodeEncodedWordsLoose(QStringView text) const
{
    return DecodeLoose(*this, text, WideRaw{}, false);
}

QString CMailManeger::DecodeEncodedWordsLooseA(QByteArrayView bytes, bool eucHint, int rawCharset) const
{
    return DecodeLoose(*this, bytes, ByteRaw{this, rawCharset, eucHint}, false);
}

QString DecodeHeaderFields(const CMailManeger& manager, QStringView header)
{
    return DecodeStrict(manager, header, WideRaw{}, true);
}

QString DecodeHeaderFieldsA(const CMailManeger& manager, QByteArrayView header, bool eucHint, int accountCharset)
{
    return DecodeStrict(manager, header, ByteRaw{&manager, RawHeaderCharset(manager, header, accountCharset), eucHint},
                        true);
}
