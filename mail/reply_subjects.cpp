#include "mail/reply_subjects.h"

#include "foundation/address_text.h"
#include "foundation/mailer_settings.h"
#include "foundation/text_search.h"
#include "mail/header_rewriting.h"
#include "mail/header_fields.h"
#include "mail/mail_manager.h"
#include "mail/mail_text_utilities.h"

using namespace Qt::StringLiterals;

int ReplySubjectStyle = 2;

namespace {

QStringView TrimLeft(QStringView text)
{
    while (!text.isEmpty() && IsTrimmableSpace(text.front()))
        text = text.mid(1);
    return text;
}

bool IsAsciiLetter(QChar ch)
{
    return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z');
}
bool IsAsciiDigit(QChar ch)
{
    return ch >= u'0' && ch <= u'9';
}

QChar ClosingBracket(QChar open)
{
    switch (open.unicode()) {
    case u'(':
        return u')';
    case u'<':
        return u'>';
    case u'[':
        return u']';
    case u'{':
        return u'}';
    default:
        return {};
    }
}

constexpr QStringView kExtraFieldNames[] = {
    u"Errors-To:",  u"Reply-To:",       u"Return-Path:", u"Sender:",   u"X-Sender:",
    u"X-Sequence:", u"X-Mailing-List:", u"X-ML-Name:",   u"X-Mailer:", u"X-Priority:",
};

}  // namespace

void ClearExtraHeaderFields(ExtraHeaderFields* record)
{
    for (QString& value : record->values)
        value.clear();
}

QString CMailManeger::StripReplyPrefix(const QString& subject, int* count) const
{
    *count = 0;
    const QStringView whole = TrimLeft(subject);
    if (whole.size() < 2 || whole.left(2).compare(u"Re", Qt::CaseInsensitive) != 0)
        return whole.toString();
    const QStringView rest = whole.mid(2);
    if (rest.isEmpty())
        return whole.toString();
    const QChar first = rest.front();
    // "Reply", "Re_x" and "Re" before a double-width character are words, not prefixes.
    if (first == u'_' || IsAsciiLetter(first) || first.unicode() >= 0x80)
        return whole.toString();
    if (first == u' ') {
        *count = 1;
        return TrimLeft(rest).toString();
    }
    if (first == u':') {
        qsizetype colons = 0;
        while (colons < rest.size() && rest[colons] == u':')
            ++colons;
        *count = 1;
        return TrimLeft(rest.mid(colons)).toString();
    }
    const bool isSymbol = first.unicode() > 0x20 && first.unicode() < 0x7f && !IsAsciiDigit(first);
    if (!isSymbol && !IsAsciiDigit(first))
        return whole.toString();

    qsizetype pos = 0;
    QChar closing;
    if (isSymbol) {
        closing = ClosingBracket(first);
        pos = 1;
    }
    if (pos >= rest.size()) {
        *count = 1;
        return {};
    }
    if (!IsAsciiDigit(rest[pos])) {
        *count = 1;
        return rest.mid(pos).toString();
    }
    int number = 0;
    for (int digits = 0; digits < 5 && pos < rest.size() && IsAsciiDigit(rest[pos]); ++digits, ++pos)
        number = number * 10 + (rest[pos].unicode() - u'0');
    const int stated = number == 0 ? 1 : number;
    if (pos >= rest.size()) {
        *count = stated;
        return {};
    }
    if (!closing.isNull() && (rest[pos] == u')' || rest[pos] == u'>' || rest[pos] == u']' || rest[pos] == u'}'))
        ++pos;
    const QStringView tail = rest.mid(pos);
    if (tail == u"\u3000") {
        *count = stated;
        return {};
    }
    if (tail.isEmpty() || (tail.front() != u' ' && tail.front() != u':'))
        return whole.toString();
    *count = stated;
    return TrimLeft(tail.front() == u':' ? tail.mid(1) : tail).toString();
}

void StripReplyMarksAndTags(QString* subject)
{
    const auto stripPrefixes = [](QString text) {
        for (int count = 1; count > 0;)
            text = TheMailManager().StripReplyPrefix(text, &count);
        return text;
    };
    QString text = stripPrefixes(*subject);
    QString name, number, rest;
    bool round = false;
    if (ParseSubjectTag(text, name, number, rest, round))
        text = stripPrefixes(rest);
    *subject = text.trimmed();
}

QString CMailManeger::MakeReplySubject(const QString& subject, int folderStyle) const
{
    const int style = folderStyle > 0 ? folderStyle - 1 : ReplySubjectStyle;
    if (style == 0)
        return subject;
    if (style == 1)
        return u"Re: "_s + subject;
    int count = 0;
    const QString rest = TrimLeft(StripReplyPrefix(subject, &count)).toString();
    const QString number = QString::number(count + 1);
    switch (style) {
    case 2:
        return u"Re: "_s + rest;
    case 7:
        return u"re"_s + number + u':' + rest;
    default:
        break;
    }
    if (count == 0)
        return u"Re: "_s + rest;
    switch (style) {
    case 4:
        return u"Re^"_s + number + u": "_s + rest;
    case 5:
        return u"Re("_s + number + u"): "_s + rest;
    case 6:
        return u"Re["_s + number + u"]: "_s + rest;
    default:
        return u"Re*"_s + number + u": "_s + rest;
    }
}

QString CMailManeger::MakeForwardSubject(const QString& subject) const
{
    return u"Fwd: "_s + subject;
}

QString CMailManeger::GetMessageId(QStringView messageText) const
{
    return MessageHeaderFieldValue(messageText, u"Message-Id:");
}

QString CMailManeger::GetMessageId(const HeaderFieldIndex& header) const
{
    return header.Value(u"Message-Id:");
}

QString CMailManeger::GetParentMessageId(QStringView messageText) const
{
    return GetParentMessageId(HeaderFieldIndex(messageText.left(HeaderPartLength(messageText))));
}

QString CMailManeger::GetParentMessageId(const HeaderFieldIndex& header) const
{
    const QString inReplyTo = header.Value(u"In-Reply-To:");
    if (!inReplyTo.isEmpty() && IsInReplyToUsable(inReplyTo)) {
        const QString item = ExtractBetweenDelimiters(inReplyTo, u'<', u'>', true, true);
        if (!item.isEmpty())
            return item;
    }
    const QString references = header.Value(u"References:");
    return references.isEmpty() ? QString() : ExtractBetweenDelimiters(references, u'<', u'>', true, true);
}

void CMailManeger::GetExtraHeaderFields(QStringView messageText, ExtraHeaderFields* record, int mask) const
{
    ClearExtraHeaderFields(record);
    const QStringView header = messageText.left(HeaderPartLength(messageText));
    if (header.isEmpty())
        return;
    for (int i = 0; i < 10; ++i) {
        if (mask & (1 << i))
            record->values[i] = MessageHeaderFieldValue(header, kExtraFieldNames[i]);
    }
    const QString* customNames[] = {&CustomHF1, &CustomHF2, &CustomHF3, &CustomHF4, &CustomHF5};
    for (int i = 0; i < 5; ++i) {
        const QString& name = *customNames[i];
        if (!(mask & (1 << (10 + i))) || name.isEmpty())
            continue;
        record->values[10 + i]
            = CheckMultiHeaderField != 0 ? JoinFieldValues(header, name) : MessageHeaderFieldValue(header, name);
    }
}
