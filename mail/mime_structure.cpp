// MIME structure read straight from the text: content type codes, transfer encoding codes,
// multipart boundaries, and where each part of a multipart body lies. No tree is built; a nested
// multipart part is walked the same way with its own boundary.

#include "foundation/mailer_settings.h"
#include "foundation/text_search.h"
#include "mail/header_fields.h"
#include "mail/mail_manager.h"

using namespace Qt::StringLiterals;

using namespace header_text;

namespace {

bool EqualsNoCase(QStringView a, QStringView b)
{
    // Case folding maps each unit to one unit, so texts of different lengths never match: the
    // length decides most of the table's names at once.
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// The media type token of a Content-Type field or value ("text/html"), behind the field name,
// white space and comments; the parameters never take part.
QStringView MediaTypeToken(QStringView text)
{
    const QStringView name = u"Content-Type:";
    qsizetype i = 0;
    auto skipSpaceAndComments = [&] {
        while (i < text.size()) {
            const QChar c = text[i];
            if (c.unicode() <= u' ') {
                ++i;
            } else if (c == u'(') {
                const qsizetype close = text.indexOf(u')', i);
                i = close < 0 ? text.size() : close + 1;
            } else {
                break;
            }
        }
    };
    skipSpaceAndComments();
    if (text.sliced(i).startsWith(name, Qt::CaseInsensitive)) {
        i += name.size();
        skipSpaceAndComments();
    }
    const qsizetype start = i;
    while (i < text.size() && text[i].unicode() > u' ' && text[i] != u';' && text[i] != u'(' && text[i] != u'"')
        ++i;
    return text.sliced(start, i - start);
}

// ---- Part delimiters ----

struct Delimiter {
    qsizetype lineStart = -1;  // where the line break in front of "--" begins (the part ends here)
    qsizetype next = -1;       // behind the delimiter line's own line break
    bool close = false;        // "--" boundary "--"
};

// The next delimiter line "--" boundary at or after from: at a line start, followed by optional
// blanks and tabs (transport padding) and a line end, or by "--" for the close delimiter (also at
// the end of the text). Line ends are CR LF or LF.
template <typename View>
Delimiter NextDelimiter(View text, View dashBoundary, qsizetype from)
{
    const qsizetype n = text.size();
    for (qsizetype at = text.indexOf(dashBoundary, std::max<qsizetype>(from + 1, 1)); at >= 0;
         at = text.indexOf(dashBoundary, at + 1)) {
        if (UnitAt(text, at - 1) != u'\n')
            continue;
        Delimiter found;
        found.lineStart = at >= 2 && UnitAt(text, at - 2) == u'\r' ? at - 2 : at - 1;
        if (found.lineStart < from)
            continue;
        qsizetype i = at + dashBoundary.size();
        if (i + 1 < n && UnitAt(text, i) == u'-' && UnitAt(text, i + 1) == u'-') {
            found.close = true;
            i += 2;
        }
        while (i < n && IsBlankOrTab(UnitAt(text, i)))
            ++i;
        if (i < n && UnitAt(text, i) == u'\r' && i + 1 < n && UnitAt(text, i + 1) == u'\n')
            found.next = i + 2;
        else if (i < n && UnitAt(text, i) == u'\n')
            found.next = i + 1;
        else if (i == n && found.close)
            found.next = n;
        else
            continue;  // "--" boundary followed by more: another boundary that begins with this one
        return found;
    }
    return {};
}

template <typename View>
View DashBoundaryOf(View boundary,
                    typename std::conditional_t<std::is_same_v<View, QStringView>, QString, QByteArray>& storage)
{
    storage = "--";
    storage += boundary;
    return View(storage);
}

template <typename View>
qsizetype PartAt(View text, qsizetype headerLength, View boundary, int k, qsizetype* start)
{
    *start = 0;
    if (headerLength <= 0 || boundary.isEmpty() || k < 0)
        return 0;
    std::conditional_t<std::is_same_v<View, QStringView>, QString, QByteArray> storage;
    const View dashBoundary = DashBoundaryOf(boundary, storage);
    qsizetype pos = headerLength;
    Delimiter opening;
    for (int i = 0; i <= k; ++i) {
        // Only a delimiter (not a close delimiter) opens a part.
        do {
            opening = NextDelimiter(text, dashBoundary, pos);
            if (opening.lineStart < 0)
                return 0;
            pos = opening.next;
        } while (opening.close);
    }
    const Delimiter ending = NextDelimiter(text, dashBoundary, pos);
    qsizetype end = ending.lineStart;
    if (end < 0) {
        // Truncated mail: a bare "--" boundary at a line start, else the end of the text.
        end = text.size();
        for (qsizetype at = text.indexOf(dashBoundary, pos); at >= 0; at = text.indexOf(dashBoundary, at + 1)) {
            const qsizetype behind = at + dashBoundary.size();
            // Not a longer boundary that begins with this one.
            const bool bare = behind >= text.size() || UnitAt(text, behind) == u'-' || UnitAt(text, behind) <= u' ';
            if (bare && at > 0 && UnitAt(text, at - 1) == u'\n') {
                end = at >= 2 && UnitAt(text, at - 2) == u'\r' && at - 2 >= pos ? at - 2 : at - 1;
                break;
            }
        }
    }
    *start = opening.next;
    return std::max<qsizetype>(0, end - opening.next);
}

template <typename View>
int CountParts(View text, qsizetype headerLength, View boundary)
{
    std::conditional_t<std::is_same_v<View, QStringView>, QString, QByteArray> storage;
    const View dashBoundary = DashBoundaryOf(boundary, storage);
    int count = 0;
    qsizetype pos = headerLength;
    while (true) {
        const Delimiter found = NextDelimiter(text, dashBoundary, pos);
        if (found.lineStart < 0)
            break;
        pos = found.next;
        if (found.close)
            continue;
        // A delimiter with nothing behind it, or only the end line of a message in POP3 form,
        // opens no part.
        if (pos >= text.size())
            break;
        const View rest = text.sliced(pos);
        if (rest.size() == 3 && UnitAt(rest, 0) == u'.' && UnitAt(rest, 1) == u'\r' && UnitAt(rest, 2) == u'\n')
            break;
        ++count;
    }
    return count;
}

}  // namespace

void CMailManeger::ClassifyContentType(const QString& contentType, int* mainType, int* subtype) const
{
    *mainType = MainTypeOther;
    *subtype = SubtypeOther;
    const QStringView token = MediaTypeToken(contentType);
    if (token.isEmpty())
        return;
    const qsizetype slash = token.indexOf(u'/');
    const QStringView type = slash < 0 ? token : token.first(slash);
    const QStringView sub = slash < 0 ? QStringView() : token.sliced(slash + 1);
    static const struct {
        const char16_t* name;
        int code;
    } kTypes[] = {
        {u"multipart", MainTypeMultipart},     {u"text", MainTypeText},   {u"image", MainTypeImage},
        {u"application", MainTypeApplication}, {u"audio", MainTypeAudio}, {u"video", MainTypeVideo},
    };
    for (const auto& entry : kTypes) {
        if (EqualsNoCase(type, entry.name))
            *mainType = entry.code;
    }
    static const struct {
        const char16_t* name;
        int code;
    } kSubtypes[] = {
        {u"mixed", SubtypeMixed},
        {u"plain", SubtypePlain},
        {u"html", SubtypeHtml},
        {u"gif", SubtypeGif},
        {u"jpeg", SubtypeJpeg},
        {u"octet-stream", SubtypeOctetStream},
        {u"mac-binhex40", SubtypeMacBinHex},
        {u"x-uuencode", SubtypeUuencode},
        {u"applefile", SubtypeAppleFile},
        {u"rfc822-headers", SubtypeRfc822Headers},
    };
    for (const auto& entry : kSubtypes) {
        if (EqualsNoCase(sub, entry.name))
            *subtype = entry.code;
    }
}

void CMailManeger::ClassifyTransferEncoding(const QString& transferEncoding, int* code) const
{
    static const struct {
        const char16_t* name;
        int code;
    } kCodes[] = {
        {u"7bit", Encoding7Bit}, {u"base64", EncodingBase64},       {u"quoted-printable", EncodingQuotedPrintable},
        {u"8bit", Encoding8Bit}, {u"x-uuencode", EncodingUuencode},
    };
    *code = EncodingOther;
    for (const auto& entry : kCodes) {
        if (FindNoCase(transferEncoding, entry.name) >= 0) {
            *code = entry.code;
            return;
        }
    }
}

namespace {

// The boundary is handed back in the form of the text it was read from.
void SetBoundary(QString* boundary, const QString& value)
{
    *boundary = value;
}

void SetBoundary(QByteArray* boundary, const QString& value)
{
    *boundary = value.toLatin1();
}

// The boundary parameter of the first Content-Type field in searched, when that field is a
// multipart type.
template <typename View, typename Boundary>
bool ReadBoundary(const CMailManeger& manager, View searched, Boundary* boundary)
{
    const QString field = UnfoldHeaderLines(ContentTypeFieldOf(manager, searched));
    int main = MainTypeOther;
    int sub = SubtypeOther;
    manager.ClassifyContentType(field, &main, &sub);
    if (main != MainTypeMultipart)
        return false;
    SetBoundary(boundary, manager.GetHeaderParam(field, u"boundary"));
    return !boundary->isEmpty();
}

template <typename View, typename Boundary>
bool MultipartBoundary(const CMailManeger& manager, View text, Boundary* boundary)
{
    boundary->clear();
    if (HeaderLengthOf(manager, text) == 0)
        return false;
    return ReadBoundary(manager, text, boundary);
}

template <typename View, typename Boundary>
bool MultipartParts(const CMailManeger& manager, View text, Boundary* boundary, int* count)
{
    boundary->clear();
    *count = 0;
    const qsizetype headerLength = HeaderLengthOf(manager, text);
    if (headerLength == 0)
        return false;
    // Exactly: only the message's own header decides, not a header quoted in its body.
    const View searched = CheckMultiPartExactly ? text.first(headerLength) : text;
    if (!ReadBoundary(manager, searched, boundary))
        return false;
    *count = CountParts(text, headerLength, View(*boundary));
    return *count > 0;
}

}  // namespace

bool CMailManeger::GetMultipartBoundary(QStringView text, QString* boundary) const
{
    return MultipartBoundary(*this, text, boundary);
}

bool CMailManeger::GetMultipartBoundaryA(QByteArrayView bytes, QByteArray* boundary) const
{
    return MultipartBoundary(*this, bytes, boundary);
}

bool CMailManeger::CountMultipartParts(QStringView text, QString* boundary, int* count) const
{
    return MultipartParts(*this, text, boundary, count);
}

bool CMailManeger::CountMultipartPartsA(QByteArrayView bytes, QByteArray* boundary, int* count) const
{
    return MultipartParts(*this, bytes, boundary, count);
}

qsizetype CMailManeger::GetMultipartPart(int k, QStringView boundary, QStringView text, qsizetype* start) const
{
    return PartAt(text, SplitHeaderBody(text), boundary, k, start);
}

qsizetype CMailManeger::GetMultipartPartA(int k, QByteArrayView boundary, QByteArrayView bytes, qsizetype* start) const
{
    return PartAt(bytes, SplitHeaderBodyA(bytes), boundary, k, start);
}

qsizetype header_text::MultipartPartOf(const CMailManeger& manager, int k, QStringView boundary, QStringView text,
                                       qsizetype* start)
{
    return manager.GetMultipartPart(k, boundary, text, start);
}

qsizetype header_text::MultipartPartOf(const CMailManeger& manager, int k, QByteArrayView boundary,
                                       QByteArrayView bytes, qsizetype* start)
{
    return manager.GetMultipartPartA(k, boundary, bytes, start);
}

QString CMailManeger::ExtensionForContentType(int mainType, int subtype) const
{
    if (mainType == MainTypeText && subtype == SubtypePlain)
        return u".txt"_s;
    if (mainType == MainTypeText && subtype == SubtypeHtml)
        return u".html"_s;
    if (mainType == MainTypeImage && subtype == SubtypeGif)
        return u".gif"_s;
    if (mainType == MainTypeImage && subtype == SubtypeJpeg)
        return u".jpg"_s;
    return QString();
}

QString CMailManeger::NeutraliseContentTypeLines(const QString& message, bool* partHeaderLeft) const
{
    *partHeaderLeft = false;
    const qsizetype typeLine = FindNoCase(message, u"\r\nContent-Type:");
    if (typeLine < 0)
        return message;
    QString result = message;
    result.insert(typeLine + 2, u"X-"_s);
    const qsizetype fileLine = FindNoCase(result, u"\r\nX-Korvi-Attachment-File: ");
    if (fileLine >= 0)
        result.insert(fileLine + 2, u"X-"_s);
    *partHeaderLeft = FindNoCase(result, u"\r\nContent-Type:") >= 0;
    return result;
}

bool CMailManeger::ContainsFromLine(const QString& text) const
{
    return FindNoCase(text, u"\r\nFrom:") >= 0;
}
