#include "mail/mailto_links.h"

#include "foundation/text_conversions.h"

#include <QByteArray>
#include <QByteArrayView>

using namespace Qt::StringLiterals;

namespace {

// A value shorter than this holds no complete escape.
constexpr qsizetype kMinDecodedLength = 3;

bool isEscapeAt(QStringView text, qsizetype i)
{
    return text[i] == u'%' && i + 2 < text.size() && IsAllHexDigits(text.sliced(i + 1, 2));
}

// The length of the well-formed UTF-8 sequence that begins at i, or 0.
qsizetype utf8SequenceAt(QByteArrayView bytes, qsizetype i)
{
    const auto lead = static_cast<unsigned char>(bytes[i]);
    qsizetype length = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    if (length == 0 || i + length > bytes.size())
        return 0;
    return bytes.sliced(i, length).isValidUtf8() ? length : 0;
}

// Escaped bytes as text: UTF-8 where they spell it, else one character per byte, as links from
// older pages encode Latin-1.
void appendEscapedBytes(QString& out, QByteArrayView bytes)
{
    for (qsizetype i = 0; i < bytes.size();) {
        const qsizetype length = utf8SequenceAt(bytes, i);
        if (length > 0) {
            out += QString::fromUtf8(bytes.sliced(i, length));
            i += length;
        } else {
            out += QChar(static_cast<unsigned char>(bytes[i]));
            ++i;
        }
    }
}

QString decodeEscapes(QStringView text)
{
    QString out;
    out.reserve(text.size());
    QByteArray run;
    for (qsizetype i = 0; i < text.size();) {
        if (isEscapeAt(text, i)) {
            run.append(
                char(HexDigitValue(uchar(text[i + 1].unicode())) * 16 + HexDigitValue(uchar(text[i + 2].unicode()))));
            i += 3;
            continue;
        }
        appendEscapedBytes(out, run);
        run.clear();
        out += text[i];
        ++i;
    }
    appendEscapedBytes(out, run);
    return out;
}

QString firstParam(QStringView text, std::initializer_list<QStringView> keys)
{
    for (QStringView key : keys) {
        QString value = GetMailtoParam(text, key, true);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

}  // namespace

QString GetMailtoParam(QStringView text, QStringView key, bool decode)
{
    if (text.size() <= key.size())
        return {};
    qsizetype start = 0;
    if (!key.isEmpty()) {
        const qsizetype at = text.indexOf(key, 0, Qt::CaseInsensitive);
        if (at < 0)
            return {};
        start = at + key.size();
    }
    qsizetype end = start;
    while (end < text.size() && text[end] != u'?' && text[end] != u'&')
        ++end;
    const QStringView value = text.sliced(start, end - start);
    if (decode && value.size() >= kMinDecodedLength)
        return decodeEscapes(value);
    return value.toString();
}

bool ParseMailtoUrl(QStringView text, QString& to, QString& cc, QString& bcc, QString& subject, QString& body)
{
    to = text.toString();
    cc.clear();
    bcc.clear();
    subject.clear();
    body.clear();
    if (text.isEmpty())
        return false;
    if (!text.contains(u'?')) {
        // An address alone still carries escapes ("%40" inside a quoted local part, "%25").
        to = decodeEscapes(text);
        return false;
    }
    const QString toParam = firstParam(text, {u"?to=", u"&to=", u"&amp;to="});
    if (text.front() == u'?') {
        to = toParam;
    } else {
        to = GetMailtoParam(text, u"", true);
        if (!toParam.isEmpty())
            to += u',' + toParam;
    }
    cc = firstParam(text, {u"?cc=", u"&cc=", u"&amp;cc="});
    bcc = firstParam(text, {u"?bcc=", u"&bcc=", u"&amp;bcc="});
    subject = firstParam(text, {u"?subject=", u"&subject=", u"&amp;subject="});
    body = firstParam(text, {u"?body=", u"&body=", u"&amp;body="});
    return !subject.isEmpty() || !body.isEmpty();
}
