#include "mail/outgoing_header_lines.h"

#include "foundation/address_text.h"
#include "foundation/base64_utf.h"
#include "foundation/charsets.h"
#include "foundation/data_folder.h"
#include "foundation/file_io.h"
#include "foundation/japanese_mail_text.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "foundation/string_lists.h"
#include "foundation/text_search.h"
#include "mail/html_text.h"
#include "mail/mail_dates.h"
#include "mail/mail_manager.h"
#include "mail/parsed_message_record.h"
#include "mail/smtp_manager.h"
#include "resources/string_ids.h"
#include "platform/seam.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSysInfo>

using namespace Qt::StringLiterals;

namespace {

const QString kOutgoingLineEnd = u"\r\n"_s;
constexpr qsizetype kMaxHeaderLine = 76;  // RFC 2047: a line that holds encoded words
// RFC 2047 allows 75 characters; shorter words let the first one stand on the field's own line
// behind the longest field name ("Resent-From: ") or a ' filename="' within 76 characters.
constexpr qsizetype kMaxEncodedWord = 62;
constexpr qsizetype kListFoldBound = 73;
constexpr QStringView kListIndent = u"    ";

constexpr const char16_t* kSendCharsetNames[] = {
    u"iso-2022-jp",  u"utf-8",        u"utf-7",        u"utf-8",        u"utf-7",        u"GB2312",
    u"HZ-GB-2312",   u"GB18030",      u"BIG5",         u"euc-kr",       u"iso-2022-kr",  u"KS_C_5601-1987",
    u"ISO-8859-1",   u"ISO-8859-2",   u"ISO-8859-3",   u"ISO-8859-4",   u"ISO-8859-5",   u"ISO-8859-6",
    u"ISO-8859-7",   u"ISO-8859-8",   u"ISO-8859-9",   u"windows-874",  u"windows-1250", u"windows-1251",
    u"windows-1252", u"windows-1253", u"windows-1255", u"windows-1256", u"windows-1257", u"windows-1258",
    u"KOI8-R",       u"KOI8-U",       u"ASMO-708",     u"iso-2022-jp",  u"utf-8",        u"utf-7",
    u"us-ascii",     u"shift_jis",
};
constexpr int kSendCharsetCount = int(std::size(kSendCharsetNames));

OutgoingServices defaultOutgoingServices;
platform::Seam<OutgoingServices> outgoingServicesSeam{"OutgoingServices"};

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// A fixed table entry for codes 3 to 37; -1 for the automatic codes and the unknown ones.
int fixedCharsetIndex(int code)
{
    return code >= 3 && code < kSendCharsetCount ? code : -1;
}

// Line length in bytes of the charset beyond what 7bit and 8bit bodies may carry (RFC 5321: 998
// characters before CR LF). The text is converted only when a line could be that long.
bool hasOverlongLine(int index, const QString& text)
{
    qsizetype longest = 0;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        longest = std::max(longest, end - start);
        start = end + 1;
    }
    if (longest <= 998 / 8)
        return false;
    if (!HasNonAsciiChar(text))
        return longest > 998;
    const QByteArray bytes = TheMailManager().EncodeTextForSendCharset(index, text);
    qsizetype lineStart = 0;
    while (lineStart <= bytes.size()) {
        qsizetype end = bytes.indexOf('\n', lineStart);
        if (end < 0)
            end = bytes.size();
        if (end - lineStart > 999)
            return true;
        lineStart = end + 1;
    }
    return false;
}

QString quotedParameter(const QString& value)
{
    QString escaped = value;
    escaped.replace(u'\\', u"\\\\"_s).replace(u'"', u"\\\""_s);
    return u'"' + escaped + u'"';
}

// The encoded words of a text: each at most maxWord characters and a whole text of its charset,
// separated by one blank (which decoders drop between encoded words).
QString encodedWords(int index, QStringView content, qsizetype maxWord)
{
    const QString prefix = u"=?"_s + SendCharsetName(index) + u"?B?"_s;
    const qsizetype maxBytes = (maxWord - prefix.size() - 2) / 4 * 3;
    const CMailManeger& manager = TheMailManager();
    QString result;
    qsizetype start = 0;
    while (start < content.size()) {
        qsizetype end = start;
        QByteArray chunk;
        while (end < content.size()) {
            qsizetype next = end + 1;
            if (content[end].isHighSurrogate() && next < content.size() && content[next].isLowSurrogate())
                ++next;
            QByteArray bytes = manager.EncodeTextForSendCharset(index, content.mid(start, next - start));
            if (bytes.size() > maxBytes && end > start)
                break;
            chunk = std::move(bytes);
            end = next;
        }
        if (!result.isEmpty())
            result += u' ';
        result += prefix + QString::fromLatin1(EncodeBase64A(chunk, false)) + u"?="_s;
        start = end;
    }
    return result;
}

struct QuotedRegion {
    qsizetype begin;  // the opening quote
    qsizetype end;    // after the closing quote (or the text's end)
};

QList<QuotedRegion> quotedRegions(QStringView text)
{
    QList<QuotedRegion> regions;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] != u'"') {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < text.size() && text[j] != u'"')
            j += text[j] == u'\\' ? 2 : 1;
        const qsizetype end = std::min(j + 1, text.size());
        regions.append({i, end});
        i = end;
    }
    return regions;
}

// The run of a text (no angle address in it) encoded as words standing on their own.
QString encodeRun(int index, const QString& text, bool keepParentheses, qsizetype maxWord = kMaxEncodedWord)
{
    qsizetype length = 0;
    qsizetype first = FindFirstNonAsciiIndex(text, &length, keepParentheses);
    if (first < 0)
        return text;
    qsizetype last = first + length;
    if (keepParentheses) {
        // A quoted name touched by the run goes whole into the encoded words, without its quotes.
        for (const QuotedRegion& region : quotedRegions(text)) {
            if (region.begin < last && region.end > first) {
                first = std::min(first, region.begin);
                last = std::max(last, region.end);
            }
        }
    }
    // An encoded word must be a word of its own: the run grows to the blanks around it.
    auto stops = [keepParentheses](QChar c) { return isBlank(c) || (keepParentheses && c == u','); };
    while (first > 0 && !stops(text[first - 1]))
        --first;
    while (last < text.size() && !stops(text[last]))
        ++last;
    QString content = text.mid(first, last - first);
    if (keepParentheses) {
        QString unquoted;
        for (qsizetype i = 0; i < content.size(); ++i) {
            if (content[i] == u'"')
                continue;
            if (content[i] == u'\\' && i + 1 < content.size())
                ++i;
            unquoted += content[i];
        }
        content = unquoted;
    }
    QString result = text.left(first);
    if (!result.isEmpty() && !isBlank(result.back()))
        result += u' ';
    result += encodedWords(index, content, maxWord);
    const QStringView after = QStringView(text).mid(last);
    if (!after.isEmpty() && !isBlank(after.front()))
        result += u' ';
    result += after;
    return result;
}

// Words of a file name stand inside the quotes of a name parameter, where mail readers look for
// them.

QString encodeFileNameText(const QString& name, const OutgoingAccountSettings* job)
{
    int index = kSendCharsetUsAscii;
    if (MakeEncodedWordPrefix(GetSendCharsetAndEncoding(job, nullptr), name, &index).isEmpty())
        return name;
    const bool jis = index == kSendCharsetIso2022Jp || index == 0;
    return encodeRun(index, jis ? HalfWidthKanaToFullWidth(name) : name, false, kMaxEncodedWord);
}

// The file name of a path as a header word: one line, encoded in the header charset.
QString encodedFileName(const QString& path, const OutgoingAccountSettings* job)
{
    return encodeFileNameText(OneLineHeaderValue(GetPathFileName(path)), job);
}

QString encodedFileTitle(const QString& path, const OutgoingAccountSettings* job)
{
    return encodeFileNameText(OneLineHeaderValue(GetPathFileTitle(path)), job);
}

// One list line: the name, then the entries with a continuation before an entry once the line
// would reach the bound; lengths counted before encoding.
QString makeListLine(QStringView name, const QString* entries, int count, const OutgoingAccountSettings* job,
                     bool encode, qsizetype separatorLength, QStringView separator)
{
    if (count <= 0)
        return {};
    QString line = name.toString();
    qsizetype lineLength = name.size();
    for (int i = 0; i < count; ++i) {
        const QString entry = encode ? OneLineHeaderValue(entries[i]) : SevenBitHeaderValue(entries[i]);
        const qsizetype entryLength = entry.size();
        if (i > 0 && entryLength + separatorLength + lineLength >= kListFoldBound) {
            line += kOutgoingLineEnd;
            line += kListIndent;
            lineLength = kListIndent.size();
        }
        line += encode ? TheSmtpManager().EncodeHeaderWord(job, entry, true) : entry;
        if (i + 1 < count)
            line += separator;
        lineLength += entryLength + separatorLength;
    }
    return FoldHeaderLines(line + kOutgoingLineEnd);
}

QString addressListLine(QStringView name, const QString* entries, int count, const OutgoingAccountSettings* job)
{
    return makeListLine(name, entries, std::min(count, ParsedMessageRecord::kMaxAddresses), job, true, 2, u", ");
}

bool isResent(const ParsedMessageRecord& record)
{
    const int kind = record.flags & ParsedMessageRecord::kStatusKindMask;
    return kind == 1 || kind == 2;
}

}  // namespace

// ---- Services ----

QString OutgoingServices::HtmlToText(const QString& html)
{
    return DecodeHtmlEntities(StripStylesAndTags(HtmlBreaksToCrLf(ConvertHtmlPreBlocks(html))));
}

OutgoingServices* SetOutgoingServices(OutgoingServices* services)
{
    return outgoingServicesSeam.Set(services);
}

OutgoingServices& TheOutgoingServices()
{
    OutgoingServices* services = outgoingServicesSeam.Installed();
    return services ? *services : defaultOutgoingServices;
}

int GetSendCharsetAndEncoding(const OutgoingAccountSettings* job, int* encoding)
{
    const OutgoingAccountSettings settings = job ? *job : TheOutgoingServices().CurrentAccountSettings();
    if (encoding)
        *encoding = settings.transferEncoding;
    return settings.charsetCode;
}

QString SendCharsetName(int index)
{
    return index >= 0 && index < kSendCharsetCount ? QString::fromUtf16(kSendCharsetNames[index]) : QString();
}

QString OneLineHeaderValue(QStringView value)
{
    QString result;
    result.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\r' || c == u'\n') {
            while (i + 1 < value.size() && (value[i + 1] == u'\r' || value[i + 1] == u'\n'))
                ++i;
            // A folded line (break, then a blank) unfolds; any other break becomes a blank.
            if (!(i + 1 < value.size() && isBlank(value[i + 1])))
                result += u' ';
            continue;
        }
        if (c.unicode() == 0)
            continue;
        result += c;
    }
    return result;
}

QString SevenBitHeaderValue(QStringView value)
{
    QString result = OneLineHeaderValue(value);
    result.removeIf([](QChar c) { return c.unicode() >= 0x80; });
    return result;
}

QString EncodeExtraHeaderLines(const OutgoingAccountSettings* job, const QString& lines)
{
    QString result;
    for (const QStringView piece : QStringView(lines).split(kOutgoingLineEnd, Qt::SkipEmptyParts)) {
        const QString line = OneLineHeaderValue(piece);
        const bool sevenBit = std::all_of(line.cbegin(), line.cend(), [](QChar c) { return c.unicode() < 0x80; });
        result += (sevenBit ? line : TheSmtpManager().EncodeHeaderWord(job, line, false)) + kOutgoingLineEnd;
    }
    return result;
}

QString FoldHeaderLines(const QString& lines)
{
    QString result;
    result.reserve(lines.size() + 16);
    qsizetype start = 0;
    while (start < lines.size()) {
        qsizetype end = lines.indexOf(kOutgoingLineEnd, start);
        const bool hasEnd = end >= 0;
        if (!hasEnd)
            end = lines.size();
        QStringView line = QStringView(lines).mid(start, end - start);
        while (line.size() > kMaxHeaderLine) {
            // The last blank that keeps the line short, with text before it; else the first one
            // after the limit, which at least shortens the line.
            // A field's first line keeps some of its value: readers take a value that begins on a
            // continuation line as beginning with a blank.
            const qsizetype valueStart = isBlank(line.front()) ? 0 : line.indexOf(u' ');
            auto foldable = [&](qsizetype p) {
                if (!isBlank(line[p]))
                    return false;
                bool textBefore = false;
                for (qsizetype k = std::max<qsizetype>(valueStart, 0); k < p && !textBefore; ++k)
                    textBefore = !isBlank(line[k]);
                bool textAfter = false;
                for (qsizetype k = p; k < line.size() && !textAfter; ++k)
                    textAfter = !isBlank(line[k]);
                return textBefore && textAfter;
            };
            qsizetype fold = -1;
            for (qsizetype p = kMaxHeaderLine; p > 0 && fold < 0; --p)
                if (foldable(p))
                    fold = p;
            for (qsizetype p = kMaxHeaderLine + 1; p < line.size() && fold < 0; ++p)
                if (foldable(p))
                    fold = p;
            if (fold < 0)
                break;
            result += line.left(fold);
            result += kOutgoingLineEnd;
            line = line.mid(fold);
        }
        result += line;
        if (hasEnd)
            result += kOutgoingLineEnd;
        start = end + 2;
    }
    return result;
}

// ---- Charset decisions ----

QString ChooseBodyCharsetForText(int charsetCode, int encodingCode, const QString& text, int* index, int* encoding)
{
    int chosenIndex = kSendCharsetIso2022Jp;
    int chosenEncoding = Encoding7Bit;
    if (!HasNonAsciiChar(text)) {
        chosenIndex = kSendCharsetUsAscii;
    } else {
        const bool fits = CanEncodeInShiftJis(text);
        switch (charsetCode) {
        case 0:
            if (!fits) {
                chosenIndex = kSendCharsetUtf8;
                chosenEncoding = EncodingQuotedPrintable;
            }
            break;
        case 1:
            if (!fits) {
                chosenIndex = kSendCharsetUtf8;
                chosenEncoding = encodingCode;
            }
            break;
        case 2:
            if (!fits)
                chosenIndex = kSendCharsetUtf7;
            break;
        default:
            if (fixedCharsetIndex(charsetCode) >= 0) {
                chosenIndex = charsetCode;
                chosenEncoding = encodingCode;
            }
            break;
        }
    }
    if (chosenEncoding < Encoding7Bit || chosenEncoding > Encoding8Bit)
        chosenEncoding = Encoding7Bit;
    // 7bit and 8bit carry lines of at most 998 bytes; longer ones would be broken or refused on
    // the way, so such a body travels quoted-printable.
    if ((chosenEncoding == Encoding7Bit || chosenEncoding == Encoding8Bit) && hasOverlongLine(chosenIndex, text))
        chosenEncoding = EncodingQuotedPrintable;
    // Bytes above 127 are not 7bit: say 8bit, as they are.
    if (chosenEncoding == Encoding7Bit && chosenIndex != kSendCharsetIso2022Jp && chosenIndex != kSendCharsetUtf7
        && chosenIndex != kSendCharsetUsAscii && chosenIndex != 0 && chosenIndex != 2 && chosenIndex != 4
        && chosenIndex != 6 && chosenIndex != 10)
        chosenEncoding = Encoding8Bit;
    if (index)
        *index = chosenIndex;
    if (encoding)
        *encoding = chosenEncoding;
    return SendCharsetName(chosenIndex);
}

QString ChooseBodyCharset(int charsetCode, int encodingCode, const ParsedMessageRecord& record, int* index,
                          int* encoding)
{
    return ChooseBodyCharsetForText(charsetCode, encodingCode, record.body, index, encoding);
}

QString MakeEncodedWordPrefix(int charsetCode, const QString& text, int* index)
{
    int chosen = kSendCharsetUsAscii;
    if (HasNonAsciiChar(text)) {
        const int fixed = fixedCharsetIndex(charsetCode);
        if (charsetCode == 0 || charsetCode == 1)
            chosen = CanEncodeInShiftJis(text) ? kSendCharsetIso2022Jp : kSendCharsetUtf8;
        else if (charsetCode == 2)
            chosen = CanEncodeInShiftJis(text) ? kSendCharsetIso2022Jp : kSendCharsetUtf7;
        else
            chosen = fixed >= 0 ? fixed : kSendCharsetIso2022Jp;
    }
    if (index)
        *index = chosen;
    if (chosen == kSendCharsetUsAscii)
        return {};
    return u"=?"_s + SendCharsetName(chosen) + u"?B?"_s;
}

QString CSmtpManeger::EncodeHeaderWord(const OutgoingAccountSettings* job, const QString& text,
                                       bool keepParentheses) const
{
    return EncodeHeaderWordWithCode(GetSendCharsetAndEncoding(job, nullptr), text, keepParentheses);
}

QString CSmtpManeger::EncodeHeaderWordWithCode(int charsetCode, const QString& text, bool keepParentheses) const
{
    int index = kSendCharsetUsAscii;
    if (MakeEncodedWordPrefix(charsetCode, text, &index).isEmpty())
        return text;
    // ISO-2022-JP has no half-width katakana.
    const QString source = index == kSendCharsetIso2022Jp || index == 0 ? HalfWidthKanaToFullWidth(text) : text;
    if (!keepParentheses)
        return encodeRun(index, source, false);
    // An address in angle brackets stays as it is; the text on either side is encoded apart.
    const qsizetype open = source.indexOf(u'<');
    const qsizetype close = open >= 0 ? source.indexOf(u'>', open) : -1;
    if (close < 0)
        return encodeRun(index, source, true);
    QString before = encodeRun(index, source.left(open), true);
    if (!before.isEmpty() && !isBlank(before.back()) && before != source.left(open))
        before += u' ';
    QString after = encodeRun(index, source.mid(close + 1), true);
    if (!after.isEmpty() && !isBlank(after.front()) && after != source.mid(close + 1))
        after.prepend(u' ');
    return before + SevenBitHeaderValue(QStringView(source).mid(open, close + 1 - open)) + after;
}

CSmtpManeger& TheSmtpManager()
{
    static CSmtpManeger manager;
    return manager;
}

// ---- Line builders ----

QString BuildDateLine(const ParsedMessageRecord& record)
{
    if (isResent(record) && !record.date.isEmpty())
        return u"Date: "_s + SevenBitHeaderValue(record.date) + kOutgoingLineEnd;
    return BuildDateHeaderLine(QDateTime::currentSecsSinceEpoch(), false) + kOutgoingLineEnd;
}

QString MakeResentDateLine()
{
    return u"Resent-"_s + BuildDateHeaderLine(QDateTime::currentSecsSinceEpoch(), false) + kOutgoingLineEnd;
}

QString MakeFromLine(const OutgoingAccountSettings* job, const ParsedMessageRecord& record)
{
    const QString line = u"From: "_s + OneLineHeaderValue(record.sender);
    return FoldHeaderLines(TheSmtpManager().EncodeHeaderWord(job, line, true) + kOutgoingLineEnd);
}

QString MakeResentFromLine(const OutgoingAccountSettings* job)
{
    const OutgoingAccountSettings settings = job ? *job : TheOutgoingServices().CurrentAccountSettings();
    const QString line = u"Resent-From: "_s + OneLineHeaderValue(settings.ownFromAddress);
    return FoldHeaderLines(TheSmtpManager().EncodeHeaderWord(job, line, true) + kOutgoingLineEnd);
}

QString MakeReplyToLine(const OutgoingAccountSettings* job, const ParsedMessageRecord& record)
{
    return addressListLine(u"Reply-To: ", record.replyTo, record.replyToCount, job);
}

QString MakeToLine(const OutgoingAccountSettings* job, const ParsedMessageRecord& record)
{
    return addressListLine(u"To: ", record.to, record.toCount, job);
}

QString MakeCcLine(const OutgoingAccountSettings* job, const ParsedMessageRecord& record)
{
    return addressListLine(u"Cc: ", record.cc, record.ccCount, job);
}

QString MakeBccLine(const OutgoingAccountSettings* job, const ParsedMessageRecord& record)
{
    return addressListLine(u"Bcc: ", record.bcc, record.bccCount, job);
}

QString MakeSubjectLine(const OutgoingAccountSettings* job, const ParsedMessageRecord& record)
{
    const QString line = u"Subject: "_s + OneLineHeaderValue(record.subject);
    return FoldHeaderLines(TheSmtpManager().EncodeHeaderWord(job, line, false) + kOutgoingLineEnd);
}

QString MakeOriginalMessageIdLine(const ParsedMessageRecord& record)
{
    return u"Message-Id: "_s + SevenBitHeaderValue(record.messageId) + kOutgoingLineEnd;
}

QString MakeNewMessageIdLine(const QString& fromText, const QString& fallbackHost)
{
    QString host = SevenBitHeaderValue(fallbackHost).remove(u' ').remove(u'\t');
    if (host.isEmpty())
        host = QSysInfo::machineHostName();
    if (host.isEmpty())
        host = u"localhost"_s;
    return MakeMessageIdLine(SevenBitHeaderValue(fromText), host);
}

QString BuildInReplyToLine(const ParsedMessageRecord& record)
{
    if (record.parentId.isEmpty())
        return {};
    return FoldHeaderLines(u"In-Reply-To: "_s + SevenBitHeaderValue(record.parentId) + kOutgoingLineEnd);
}

QString MakeReferencesLine(const ParsedMessageRecord& record)
{
    const QString value = SevenBitHeaderValue(record.references);
    if (value.isEmpty())
        return {};
    const int count = MultiMessageIdCount >= 1 && MultiMessageIdCount <= 50 ? MultiMessageIdCount : 1;
    if (count == 1)
        return FoldHeaderLines(u"References: "_s + value + kOutgoingLineEnd);
    QStringList items;
    GetLastAngleItems(value, items, count + 1);
    if (items.size() < 2)
        return FoldHeaderLines(u"References: "_s + value + kOutgoingLineEnd);
    QString line = u"References: "_s + items.front() + kOutgoingLineEnd;
    for (qsizetype i = 1; i < items.size(); ++i)
        line += u'\t' + items[i] + kOutgoingLineEnd;
    return line;
}

QString MakeNewsgroupsLine(const ParsedMessageRecord& record)
{
    const int count = std::min(record.toCount, ParsedMessageRecord::kMaxAddresses);
    if (count <= 0)
        return {};
    QStringList groups;
    for (int i = 0; i < count; ++i)
        groups.append(SevenBitHeaderValue(record.to[i]));
    return u"Newsgroups: "_s + groups.join(u',') + kOutgoingLineEnd;
}

QString MakeFollowupToLine(const ParsedMessageRecord& record)
{
    return makeListLine(u"Followup-To: ", record.bcc, std::min(record.bccCount, ParsedMessageRecord::kMaxAddresses),
                        nullptr, false, 1, u",");
}

QString MakeTextTransferEncodingLine(int encoding)
{
    switch (encoding) {
    case EncodingBase64:
        return u"Content-Transfer-Encoding: base64"_s;
    case EncodingQuotedPrintable:
        return u"Content-Transfer-Encoding: quoted-printable"_s;
    case Encoding8Bit:
        return u"Content-Transfer-Encoding: 8bit"_s;
    default:
        return u"Content-Transfer-Encoding: 7bit"_s;
    }
}

QString MakeTextPartHeader(bool html, int charsetIndex, int encoding)
{
    const QString name = SendCharsetName(charsetIndex);
    const QString type = html ? u"Content-Type: text/html;\r\n\tcharset="_s + quotedParameter(name)
                              : u"Content-Type: text/plain; charset="_s + name;
    return type + kOutgoingLineEnd + MakeTextTransferEncodingLine(encoding) + kOutgoingLineEnd;
}

QString MakeTextPlainHeader(const OutgoingAccountSettings* job, const ParsedMessageRecord& record)
{
    int accountEncoding = 0;
    const int code = GetSendCharsetAndEncoding(job, &accountEncoding);
    int index = 0;
    int encoding = 0;
    ChooseBodyCharset(code, accountEncoding, record, &index, &encoding);
    return MakeTextPartHeader(false, index, encoding);
}

QString MakeTextHtmlHeader(const OutgoingAccountSettings* job, const ParsedMessageRecord& record)
{
    int accountEncoding = 0;
    const int code = GetSendCharsetAndEncoding(job, &accountEncoding);
    int index = 0;
    int encoding = 0;
    ChooseBodyCharset(code, accountEncoding, record, &index, &encoding);
    return MakeTextPartHeader(true, index, encoding);
}

QString MakeContentTypeLine(int kind, const QString& path, const QString& boundary, const OutgoingAccountSettings* job)
{
    const QString quotedBoundary = quotedParameter(boundary);
    const QString extension = GetPathExtension(path);
    const auto named = [&](QStringView type) { return type.toString() + quotedParameter(encodedFileName(path, job)); };
    QString line;
    switch (kind) {
    case ContentTypeMultipartMixed:
        line = FoldMultipartMixed ? u"Content-Type: multipart/mixed;\r\n\tboundary="_s + quotedBoundary
                                  : u"Content-Type: multipart/mixed; boundary="_s + quotedBoundary;
        break;
    case ContentTypeTextIso2022Jp:
        line = u"Content-Type: text/plain; charset=ISO-2022-JP"_s;
        break;
    case ContentTypeNamedOctetStream:
        line = named(u"Content-Type: application/octet-stream; name=");
        break;
    case ContentTypeByExtensionIso2022Jp:
    case ContentTypeByExtension:
        // Extensions compare with case, as they always have.
        if (extension == u".txt")
            line = named(kind == ContentTypeByExtensionIso2022Jp
                             ? u"Content-Type: text/plain; charset=ISO-2022-JP; name="
                             : u"Content-Type: text/plain; name=");
        else if (extension == u".html" || extension == u".htm")
            line
                = named(kind == ContentTypeByExtensionIso2022Jp ? u"Content-Type: text/html; charset=ISO-2022-JP; name="
                                                                : u"Content-Type: text/html; name=");
        else if (extension == u".gif")
            line = named(u"Content-Type: image/gif; name=");
        else if (extension == u".jpeg" || extension == u".jpg")
            line = named(u"Content-Type: image/jpeg; name=");
        else
            line = named(u"Content-Type: application/octet-stream; name=");
        break;
    case ContentTypeUuencodedFile:
        line = MakeOldTypeHeader ? u"Content-Type: application/x-uuencode; name="_s
                                       + quotedParameter(encodedFileTitle(path, job) + u".uu"_s)
                                 : named(u"Content-Type: application/octet-stream; name=");
        break;
    case ContentTypeBinHexFile:
        line = MakeOldTypeHeader ? u"Content-Type: application/mac-binhex40; name="_s
                                       + quotedParameter(encodedFileTitle(path, job) + u".hqx"_s)
                                 : named(u"Content-Type: application/mac-binhex40; name=");
        break;
    case ContentTypeTextUsAscii:
        line = u"Content-Type: text/plain; charset=US-ASCII"_s;
        break;
    case ContentTypeMessageRfc822:
        line = named(u"Content-Type: message/rfc822; name=");
        break;
    case ContentTypeMultipartSigned:
        line = u"Content-Type: multipart/signed;\r\n\tprotocol=\"application/pgp-signature\";\r\n\tmicalg="_s
               + TheOutgoingServices().PgpMicAlgorithm() + u";\r\n\tboundary="_s + quotedBoundary;
        break;
    case ContentTypePgpSignature:
        line = u"Content-Type: application/pgp-signature"_s;
        break;
    case ContentTypeMultipartEncrypted:
        line = u"Content-Type: multipart/encrypted;\r\n\tprotocol=\"application/pgp-encrypted\";\r\n\tboundary="_s
               + quotedBoundary;
        break;
    case ContentTypePgpEncrypted:
        line = u"Content-Type: application/pgp-encrypted"_s;
        break;
    case ContentTypeOctetStream:
        line = u"Content-Type: application/octet-stream"_s;
        break;
    default:
        return {};
    }
    if (MakeRfc2231FileName && !LeaveNameParam) {
        const qsizetype name = line.indexOf(u"; name=");
        if (name >= 0)
            line.truncate(name);
    }
    // Folding keeps the line within bounds; a caller appends its own CR LF.
    QString folded = FoldHeaderLines(line + kOutgoingLineEnd);
    folded.chop(2);
    return folded;
}

QString MakeMultipartAlternativeLine(const QString& boundary)
{
    return u"Content-Type: multipart/alternative;\r\n\tboundary="_s + quotedParameter(boundary);
}

QString MakeMultipartRelatedLine(const QString& boundary)
{
    return u"Content-Type: multipart/related;\r\n\tboundary="_s + quotedParameter(boundary)
           + u";\r\n\ttype=\"multipart/alternative\""_s;
}

QString MakeAttachmentContentType(const QString& path, int encoding, const OutgoingAccountSettings* job)
{
    const int kind = encoding == AttachmentUuencode ? ContentTypeUuencodedFile
                     : encoding == AttachmentBinHex ? ContentTypeBinHexFile
                                                    : ContentTypeByExtension;
    return MakeContentTypeLine(kind, path, QString(), job);
}

QString MakeTransferEncodingLine(int encoding)
{
    if (encoding == AttachmentUuencode)
        return MakeOldTypeHeader ? u"Content-Transfer-Encoding: 7bit"_s : u"Content-Transfer-Encoding: x-uuencode"_s;
    if (encoding == AttachmentBinHex)
        return u"Content-Transfer-Encoding: 7bit"_s;
    return u"Content-Transfer-Encoding: base64"_s;
}

namespace {

QString dispositionLine(const QString& path, bool addCrLf, const OutgoingAccountSettings* job)
{
    QString line = FoldHeaderLines(u"Content-Disposition: attachment; filename="_s
                                   + quotedParameter(encodedFileName(path, job)) + kOutgoingLineEnd);
    if (path.isEmpty() || !addCrLf)
        line.chop(2);
    return line;
}

}  // namespace

QString MakeContentDisposition(int kind, const QString& path, bool addCrLf, const OutgoingAccountSettings* job)
{
    const QString name = OneLineHeaderValue(GetPathFileName(path));
    if (MakeRfc2231FileName && NeedsRfc2231FileName(name))
        return TheMailManager().BuildContentDispositionFileName(name, addCrLf);
    if (MakeOldTypeHeader)
        return {};
    if (kind < 0 || kind > 2)
        return {};
    return dispositionLine(path, addCrLf, job);
}

QString MakeMessagePartDisposition(const QString& path, bool addCrLf, const OutgoingAccountSettings* job)
{
    const QString name = OneLineHeaderValue(GetPathFileName(path));
    if (MakeRfc2231FileName && NeedsRfc2231FileName(name))
        return TheMailManager().BuildContentDispositionFileName(name, addCrLf);
    return dispositionLine(path, addCrLf, job);
}

bool NeedsRfc2231FileName(const QString& name)
{
    return !name.isEmpty() && CanEncodeInShiftJis(name) && (name.size() > 25 || HasNonAsciiChar(name));
}

// ---- Address-list files, version ----

QStringList ReadAddressListFile(const QString& name, int* count)
{
    if (count)
        *count = 0;
    // The entry comes from a recipient field: it may name only a file of the address folder.
    const bool plainName = name.startsWith(u"$$") && name.size() > 2 && !name.contains(u'/') && !name.contains(u'\\')
                           && !name.contains(u"..") && !HasControlChar(name);
    if (!plainName || DataFolders.addressFolder.isEmpty())
        return {};
    const QString path = DataFolders.addressFolder + name + u".adx"_s;
    if (!QFileInfo::exists(path)) {
        MessageBoxByStringId(NotFoundStringId, MB_OK | MB_ICONWARNING, path);
        return {};
    }
    const int limit = MaxHugeRcptCount >= 200 && MaxHugeRcptCount <= 10100 ? MaxHugeRcptCount : 5100;
    bool ok = false;
    const QString text = ReadUnicodeTextFile(path, qint64(limit) * 200 * 2 + 2, &ok, true);
    if (!ok || text.size() > qint64(limit) * 200)
        return {};
    QString normalised = text;
    normalised.replace(kOutgoingLineEnd, u"\n"_s);
    QStringList lines = normalised.split(u'\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    if (lines.isEmpty() || lines.size() > limit)
        return {};
    QStringList recipients;
    for (QString line : lines) {
        if (line.startsWith(u"//"))
            continue;
        const qsizetype tab = line.indexOf(u'\t');
        if (tab >= 0)
            line.truncate(tab);
        line = line.trimmed();
        if (!line.isEmpty())
            recipients.append(line);
    }
    if (count)
        *count = int(recipients.size());
    return recipients;
}

QString GetProgramVersionNumber()
{
    const QString mailer = QString::fromUtf16(kMailerHeader);
    const qsizetype at = mailer.indexOf(u"Ver");
    return at < 0 ? QString() : mailer.mid(at + 3);
}
