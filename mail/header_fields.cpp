// Cutting a message into header and body, finding header fields and reading their parameters.
// Every routine runs on the wide and on the byte form alike through the templates below, and
// scans the text once, forward, in place.

#include "mail/header_fields.h"

#include "foundation/japanese_codecs.h"
#include "foundation/mailer_settings.h"
#include "foundation/text_search.h"
#include "mail/encoded_words.h"
#include "mail/mail_manager.h"

#include <new>

using namespace Qt::StringLiterals;

namespace {

using namespace header_text;

struct HeaderSplit {
    qsizetype headerLength = 0;  // through the line end of the last header line; 0 = none
    qsizetype bodyOffset = 0;    // behind the empty line
};

// The header ends at its first empty line: a LF followed by CR LF or by another LF (mail that
// lost its CRs on the way still splits). A message in POP3 form without a body ends in a line of
// one dot instead.
template <typename View>
HeaderSplit SplitAtFirstEmptyLine(View text)
{
    const qsizetype n = text.size();
    for (qsizetype lf = IndexOfUnit(text, u'\n', 0); lf >= 0 && lf + 1 < n; lf = IndexOfUnit(text, u'\n', lf + 1)) {
        if (UnitAt(text, lf + 1) == u'\n')
            return {lf + 1, lf + 2};
        if (lf + 2 < n && UnitAt(text, lf + 1) == u'\r' && UnitAt(text, lf + 2) == u'\n')
            return {lf + 1, lf + 3};
    }
    qsizetype dotLine = -1;
    if constexpr (std::is_same_v<View, QStringView>)
        dotLine = text.indexOf(u"\r\n.\r\n");
    else
        dotLine = text.indexOf("\r\n.\r\n");
    if (dotLine >= 0)
        return {dotLine + 2, dotLine + 4};
    return {};
}

template <typename View>
qsizetype BodyRange(View text, qsizetype* offset)
{
    *offset = 0;
    if (text.isEmpty())
        return 0;
    const HeaderSplit split = SplitAtFirstEmptyLine(text);
    // Without a header the body is taken to start two characters in, as behind an empty line.
    *offset = split.headerLength > 0 ? split.bodyOffset : 2;
    return std::max<qsizetype>(0, text.size() - *offset);
}

// A name that ends in ": " stands for the field whatever follows its colon: senders write
// "Message-ID:<...>" as often as "Message-ID: <...>".
template <typename View>
View FieldNameCore(View name)
{
    qsizetype end = name.size();
    while (end > 0 && IsBlankOrTab(UnitAt(name, end - 1)))
        --end;
    if (end < name.size() && end > 0 && UnitAt(name, end - 1) == u':')
        return name.first(end);
    return name;
}

// The end of the field that begins at lineStart: behind the line end of its last line (the lines
// that follow and begin with a blank or tab continue it); -1 when its last line has no line end.
template <typename View>
qsizetype FieldEnd(View text, qsizetype lineStart)
{
    const qsizetype n = text.size();
    for (qsizetype pos = lineStart;;) {
        const qsizetype lf = IndexOfUnit(text, u'\n', pos);
        if (lf < 0)
            return -1;
        pos = lf + 1;
        if (pos >= n || !IsBlankOrTab(UnitAt(text, pos)))
            return pos;
    }
}

// Start and end (behind the line end of its last line) of the first field of that name at a line
// start; -1 when absent or when its last line has no line end.
template <typename View>
qsizetype FindField(View text, View name, qsizetype* end)
{
    const View core = FieldNameCore(name);
    const qsizetype n = text.size();
    if (n == 0 || core.isEmpty())
        return -1;
    qsizetype lineStart = 0;
    while (lineStart < n) {
        if (MatchesNoCaseAt(text, lineStart, core)) {
            *end = FieldEnd(text, lineStart);
            return *end < 0 ? -1 : lineStart;
        }
        const qsizetype lf = IndexOfUnit(text, u'\n', lineStart);
        if (lf < 0)
            break;
        lineStart = lf + 1;
    }
    return -1;
}

template <typename View>
qsizetype LineEndLength(View field)
{
    const qsizetype n = field.size();
    if (n >= 2 && UnitAt(field, n - 2) == u'\r' && UnitAt(field, n - 1) == u'\n')
        return 2;
    if (n >= 1 && UnitAt(field, n - 1) == u'\n')
        return 1;
    return 0;
}

// ---- Parameters ----

template <typename View>
bool IsParamNameBoundary(View field, qsizetype pos)
{
    if (pos == 0)
        return true;
    const char16_t before = UnitAt(field, pos - 1);
    return before == u';' || before <= u' ' || before == u':';
}

// Position of the name at a parameter boundary, followed by blanks and then by the character
// after (or, with after 0, by '=' or '*'); -1 when absent.
template <typename View>
qsizetype FindParamName(View field, View name, char16_t after, qsizetype from = 0)
{
    if (name.isEmpty())
        return -1;
    for (qsizetype pos = from; pos + name.size() <= field.size(); ++pos) {
        if (!MatchesNoCaseAt(field, pos, name) || !IsParamNameBoundary(field, pos))
            continue;
        qsizetype i = pos + name.size();
        while (i < field.size() && IsBlankOrTab(UnitAt(field, i)))
            ++i;
        if (i < field.size()
            && (after ? UnitAt(field, i) == after : UnitAt(field, i) == u'=' || UnitAt(field, i) == u'*'))
            return pos;
    }
    return -1;
}

// The value behind the name at pos: control characters, blanks and '=' skipped, a double quote
// opening a quoted value, which runs to a control character or a double quote; an unquoted value
// also stops at a blank or a semicolon.
template <typename View>
View ParamValueAt(View field, qsizetype pos)
{
    qsizetype i = pos;
    bool quoted = false;
    while (i < field.size()) {
        const char16_t c = UnitAt(field, i);
        if (c == u'"') {
            quoted = true;
            ++i;
            break;
        }
        if (c > 32 && c != u'=')
            break;
        ++i;
    }
    const qsizetype start = i;
    const char16_t stop = quoted ? 0x20 : 0x21;
    // An unquoted value is a token, which no ';' is part of ("boundary=abc;charset=x").
    while (i < field.size() && UnitAt(field, i) >= stop && UnitAt(field, i) != u'"'
           && (quoted || UnitAt(field, i) != u';'))
        ++i;
    return field.sliced(start, i - start);
}

template <typename View>
QByteArray LowBytes(View text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        bytes[i] = char(UnitAt(text, i) & 0xFF);
    return bytes;
}

int HexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    c = FoldAscii(c);
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

void AppendPercentDecoded(QByteArray& out, QByteArrayView value)
{
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == '%' && i + 2 < value.size() && HexValue(uchar(value[i + 1])) >= 0
            && HexValue(uchar(value[i + 2])) >= 0) {
            out.append(char(HexValue(uchar(value[i + 1])) * 16 + HexValue(uchar(value[i + 2]))));
            i += 2;
        } else {
            out.append(value[i]);
        }
    }
}

bool HasAsterisk(QStringView text)
{
    return text.contains(u'*');
}

bool HasAsterisk(QByteArrayView bytes)
{
    return bytes.contains('*');
}

struct ExtendedValue {
    bool found = false;
    QByteArray charset;
    QByteArray bytes;
};

// An RFC 2231 value: name*=charset'language'%XX... or the numbered sections name*0, name*1, ...
// (a section marked with a second '*' is percent-encoded), joined in section order.
template <typename View>
ExtendedValue ReadExtendedParam(View field, View name)
{
    ExtendedValue result;
    // Every extended form has a '*' behind the name: a field without one is not copied to search it.
    if (!HasAsterisk(field))
        return result;
    const QByteArray nameBytes = LowBytes(name);
    const QByteArray fieldBytes = LowBytes(field);
    const QByteArrayView fieldView(fieldBytes);
    auto valueBehind = [&](qsizetype pos, bool* encoded) {
        // pos is at the '*' that follows the name or the section number.
        qsizetype i = pos;
        *encoded = false;
        if (i < fieldView.size() && fieldView[i] == '*') {
            *encoded = true;
            ++i;
        }
        while (i < fieldView.size() && IsBlankOrTab(uchar(fieldView[i])))
            ++i;
        if (i >= fieldView.size() || fieldView[i] != '=')
            return QByteArrayView();
        return ParamValueAt(fieldView, i);
    };
    auto takeValue = [&](QByteArrayView value, bool encoded, bool first) {
        if (encoded && first) {
            const qsizetype quote1 = value.indexOf('\'');
            const qsizetype quote2 = quote1 < 0 ? -1 : value.indexOf('\'', quote1 + 1);
            if (quote2 >= 0) {
                result.charset = value.first(quote1).toByteArray();
                value = value.sliced(quote2 + 1);
            }
        }
        if (encoded)
            AppendPercentDecoded(result.bytes, value);
        else
            result.bytes.append(value);
    };

    const QByteArray single = nameBytes + '*';
    const qsizetype singlePos = FindParamName(fieldView, QByteArrayView(single), u'=');
    if (singlePos >= 0) {
        bool encoded = false;
        const QByteArrayView value = valueBehind(singlePos + single.size() - 1, &encoded);
        result.found = true;
        takeValue(value, true, true);
        return result;
    }
    // Sections are few; a sender that numbers hundreds of them is cut off.
    constexpr int kMaxSections = 100;
    for (int section = 0; section < kMaxSections; ++section) {
        const QByteArray sectionName = nameBytes + '*' + QByteArray::number(section);
        qsizetype pos = -1;
        for (qsizetype from = 0;;) {
            pos = FindParamName(fieldView, QByteArrayView(sectionName), 0, from);
            if (pos < 0)
                break;
            const qsizetype after = pos + sectionName.size();
            if (after < fieldView.size()
                && (fieldView[after] == '*' || fieldView[after] == '=' || IsBlankOrTab(uchar(fieldView[after]))))
                break;
            from = pos + 1;
        }
        if (pos < 0)
            break;
        bool encoded = false;
        const QByteArrayView value = valueBehind(pos + sectionName.size(), &encoded);
        result.found = true;
        takeValue(value, encoded, section == 0);
    }
    return result;
}

template <typename View>
qsizetype FindNoCaseIn(View text, View pattern)
{
    if (pattern.isEmpty())
        return -1;
    for (qsizetype pos = 0; pos + pattern.size() <= text.size(); ++pos) {
        if (MatchesNoCaseAt(text, pos, pattern))
            return pos;
    }
    return -1;
}

}  // namespace

// ---- Free helpers ----

QString HeaderFieldValue(QStringView field, QStringView name)
{
    const QStringView core = FieldNameCore(name);
    if (field.size() < core.size())
        return QString();
    qsizetype start = core.size();
    if (core.size() < name.size()) {
        while (start < field.size() && IsBlankOrTab(field[start].unicode()))
            ++start;
    }
    const qsizetype end = field.size() - LineEndLength(field);
    if (end <= start)
        return QString();
    return field.sliced(start, end - start).toString();
}

// A name never begins with a blank or tab, so only the lines that begin a field can match it:
// those are the index.
HeaderFieldIndex::HeaderFieldIndex(QStringView header) : header_(header)
{
    for (qsizetype start = 0; start < header.size();) {
        const qsizetype end = FieldEnd(header, start);
        fields_.append({start, end});
        if (end < 0)
            break;
        start = end;
    }
}

QStringView HeaderFieldIndex::Field(QStringView name) const
{
    const QStringView core = FieldNameCore(name);
    if (core.isEmpty() || IsBlankOrTab(core.front().unicode())) {
        // Such a name matches continuation lines too: searched line by line.
        qsizetype end = 0;
        const qsizetype start = FindField(header_, name, &end);
        return start < 0 ? QStringView() : header_.sliced(start, end - start);
    }
    for (const Span& field : fields_) {
        if (MatchesNoCaseAt(header_, field.start, core))
            return field.end < 0 ? QStringView() : header_.sliced(field.start, field.end - field.start);
    }
    return {};
}

QString HeaderFieldIndex::Value(QStringView name) const
{
    return UnfoldHeaderLines(HeaderFieldValue(Field(name), name));
}

int CharsetNumberOfName(QStringView value)
{
    static const struct {
        const char16_t* name;
        int number;
    } kNames[] = {
        {u"ISO-2022-JP", 0},   {u"UTF-7", 1},           {u"UTF-8", 2},         {u"shift_jis", 3},
        {u"euc-jp", 4},        {u"x-sjis", 3},          {u"x-euc", 4},         {u"BIG5", 7},
        {u"GB2312", 8},        {u"HZ-GB-2312", 9},      {u"GB18030", 10},      {u"euc-kr", 11},
        {u"iso-2022-kr", 12},  {u"KS_C_5601-1987", 13}, {u"ISO-8859-10", 30},  {u"ISO-8859-11", 31},
        {u"ISO-8859-12", 32},  {u"ISO-8859-13", 33},    {u"ISO-8859-14", 34},  {u"ISO-8859-15", 35},
        {u"ISO-8859-16", 36},  {u"ISO-8859-8-I", 49},   {u"ISO-8859-1", 21},   {u"ISO-8859-2", 22},
        {u"ISO-8859-3", 23},   {u"ISO-8859-4", 24},     {u"ISO-8859-5", 25},   {u"ISO-8859-6", 26},
        {u"ISO-8859-7", 27},   {u"ISO-8859-8", 28},     {u"ISO-8859-9", 29},   {u"windows-874", 37},
        {u"windows-1250", 38}, {u"windows-1251", 39},   {u"windows-1252", 40}, {u"windows-1253", 41},
        {u"windows-1255", 42}, {u"windows-1256", 43},   {u"windows-1257", 44}, {u"windows-1258", 45},
        {u"KOI8-R", 46},       {u"KOI8-U", 47},         {u"ASMO-708", 48},
    };
    for (const auto& entry : kNames) {
        if (value.startsWith(QStringView(entry.name), Qt::CaseInsensitive))
            return entry.number;
    }
    if (const int alias = CharsetNumberOfAlias(value); alias >= 0)
        return alias;
    return value.isEmpty() ? 60 : 59;
}

// ---- Header and body ----

qsizetype CMailManeger::SplitHeaderBody(QStringView text) const
{
    return SplitAtFirstEmptyLine(text).headerLength;
}

qsizetype CMailManeger::SplitHeaderBodyA(QByteArrayView bytes) const
{
    return SplitAtFirstEmptyLine(bytes).headerLength;
}

qsizetype header_text::HeaderLengthOf(const CMailManeger& manager, QStringView text)
{
    return manager.SplitHeaderBody(text);
}

qsizetype header_text::HeaderLengthOf(const CMailManeger& manager, QByteArrayView bytes)
{
    return manager.SplitHeaderBodyA(bytes);
}

qsizetype CMailManeger::GetBodyRange(QStringView text, qsizetype* offset) const
{
    return BodyRange(text, offset);
}

qsizetype CMailManeger::GetBodyRangeA(QByteArrayView bytes, qsizetype* offset) const
{
    return BodyRange(bytes, offset);
}

QString CMailManeger::GetBodyText(const QString& text) const
{
    qsizetype offset = 0;
    const qsizetype length = BodyRange(QStringView(text), &offset);
    return length > 0 ? text.sliced(offset, length) : QString();
}

QString CMailManeger::GetHeaderPart(QStringView text, bool decode) const
{
    const QStringView header = text.first(SplitHeaderBody(text));
    return decode ? DecodeHeaderFields(*this, header) : header.toString();
}

QByteArray CMailManeger::GetHeaderPartA(QByteArrayView bytes) const
{
    return bytes.first(SplitHeaderBodyA(bytes)).toByteArray();
}

QString CMailManeger::DecodeHeaderPartA(QByteArrayView bytes, int accountCharset) const
{
    const HeaderSplit split = SplitAtFirstEmptyLine(bytes);
    bool eucHint = false;
    if (ConvEucMailAtReceive && split.headerLength > 0) {
        const QByteArrayView body = bytes.sliced(split.bodyOffset);
        eucHint = body.size() > 2 && !LooksLikeIso2022JpHead(body.data(), body.size())
                  && LooksLikeEucJpHead(body.data(), body.size());
    }
    return DecodeHeaderFieldsA(*this, bytes.first(split.headerLength), eucHint, accountCharset);
}

// ---- Fields ----

QString CMailManeger::GetHeaderField(QStringView text, QStringView name) const
{
    qsizetype end = 0;
    const qsizetype start = FindField(text, name, &end);
    return start < 0 ? QString() : text.sliced(start, end - start).toString();
}

QByteArray CMailManeger::GetHeaderFieldA(QByteArrayView bytes, QByteArrayView name) const
{
    qsizetype end = 0;
    const qsizetype start = FindField(bytes, name, &end);
    return start < 0 ? QByteArray() : bytes.sliced(start, end - start).toByteArray();
}

QString header_text::ContentTypeFieldOf(const CMailManeger& manager, QStringView header)
{
    return manager.GetHeaderField(header, u"Content-Type:");
}

QString header_text::ContentTypeFieldOf(const CMailManeger& manager, QByteArrayView header)
{
    return QString::fromLatin1(manager.GetHeaderFieldA(header, "Content-Type:"));
}

QString CMailManeger::GetHeaderLine(const QString& message, const QString& name) const
{
    return GetHeaderField(QStringView(message).first(SplitHeaderBody(message)), name);
}

QString CMailManeger::GetHeaderValue(const QString& message, const QString& name) const
{
    const QString line = GetHeaderLine(message, name);
    return line.isEmpty() ? QString() : HeaderFieldValue(line, name);
}

// The parameter as a parameter name where it stands as one; RFC 2231 forms (name*=, name*0...)
// decoded; otherwise the first place the name occurs at all, as older senders' odd fields
// ("charset:utf-8") are still read that way.
QString CMailManeger::GetHeaderParam(QStringView field, QStringView name) const
{
    qsizetype pos = FindParamName(field, name, u'=');
    if (pos < 0) {
        const ExtendedValue extended = ReadExtendedParam(field, name);
        if (extended.found) {
            const int charset = CharsetNumberOfName(QString::fromLatin1(extended.charset));
            // An unnamed or unknown charset: the bytes stand as they are, one per character.
            if (charset >= 59 || extended.bytes.isEmpty())
                return QString::fromLatin1(extended.bytes);
            return DecodeBytesToText(charset, extended.bytes.constData(), extended.bytes.size());
        }
        pos = FindNoCaseIn(field, name);
        if (pos < 0)
            return QString();
    }
    return ParamValueAt(field, pos + name.size()).toString();
}

QByteArray CMailManeger::GetHeaderParamA(QByteArrayView field, QByteArrayView name) const
{
    qsizetype pos = FindParamName(field, name, u'=');
    if (pos < 0) {
        const ExtendedValue extended = ReadExtendedParam(field, name);
        if (extended.found)
            return extended.bytes;  // in the charset the value names
        pos = FindNoCaseIn(field, name);
        if (pos < 0)
            return QByteArray();
    }
    return ParamValueAt(field, pos + name.size()).toByteArray();
}

// ---- Content-Type analysis ----

void CMailManeger::ClassifyContentHeaders(const QString& text, int* mainType, int* subtype, int* charsetNumber,
                                          QString* name, int* transferEncoding) const
{
    const QString transfer = transferEncoding ? GetHeaderField(text, u"Content-Transfer-Encoding:") : QString();
    ClassifyContentFields(GetHeaderField(text, u"Content-Type:"), transfer, mainType, subtype, charsetNumber, name,
                          transferEncoding);
}

void CMailManeger::ClassifyContentFields(const QString& type, const QString& transfer, int* mainType, int* subtype,
                                         int* charsetNumber, QString* name, int* transferEncoding) const
{
    int main = MainTypeOther;
    int sub = SubtypeOther;
    int charset = 59;
    QString paramName;
    int encoding = EncodingOther;
    if (type.isEmpty()) {
        charset = 60;
    } else {
        const QString field = UnfoldHeaderLines(type) + u"\r\n"_s;
        ClassifyContentType(field, &main, &sub);
        // Only what the caller asks for is looked up: the store classifies every message.
        if (main == MainTypeText && charsetNumber)
            charset = CharsetNumberOfName(GetHeaderParam(field, u"charset"));
        if (main != MainTypeMultipart && name)
            paramName = GetHeaderParam(field, u"name");
    }
    if (!transfer.isEmpty())
        ClassifyTransferEncoding(transfer, &encoding);
    if (mainType)
        *mainType = main;
    if (subtype)
        *subtype = sub;
    if (charsetNumber)
        *charsetNumber = charset;
    if (name)
        *name = paramName;
    if (transferEncoding)
        *transferEncoding = encoding;
}

bool CMailManeger::ClassifyFirstContentType(const QString& text, int* mainType, int* subtype, int* charsetNumber,
                                            QString* name, int* transferEncoding) const
{
    qsizetype end = 0;
    if (FindField(QStringView(text), QStringView(u"Content-Type:"), &end) < 0)
        return false;
    ClassifyContentHeaders(text.first(end), mainType, subtype, charsetNumber, name, transferEncoding);
    return true;
}

std::unique_ptr<char[]> CMailManeger::JisToShiftJisBuffer(const char* bytes, qsizetype n, qsizetype* outLength) const
{
    *outLength = 0;
    if (n <= 0)
        return nullptr;
    std::unique_ptr<char[]> out(new (std::nothrow) char[size_t(2 * n + 100)]);
    if (!out)
        return nullptr;
    *outLength = Iso2022JpToShiftJis(bytes, out.get(), n, false);
    return out;
}
