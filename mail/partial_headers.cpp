// The header of a message put back together from its "message/partial" parts: the fields that
// describe the content come from the enclosed message, the transport fields from the envelope.

#include "mail/mail_manager.h"

#include <QList>

namespace {

// The header's fields, each with its continuation lines and its CR LF.
QList<QStringView> HeaderFields(QStringView header)
{
    QList<QStringView> fields;
    qsizetype start = -1;
    qsizetype at = 0;
    while (at < header.size()) {
        qsizetype end = header.indexOf(u'\n', at);
        end = end < 0 ? header.size() : end + 1;
        const QChar first = header[at];
        const bool continuation = first == u' ' || first == u'\t';
        const bool blank = header.sliced(at, end - at).trimmed().isEmpty();
        if (!continuation && start >= 0) {
            fields.append(header.sliced(start, at - start));
            start = -1;
        }
        if (blank && !continuation)
            break;
        if (start < 0 && !continuation)
            start = at;
        at = end;
    }
    if (start >= 0)
        fields.append(header.sliced(start, at - start));
    return fields;
}

// The fields that belong to the enclosed message.
bool IsContentField(QStringView field)
{
    static constexpr QStringView kEnclosedNames[] = {u"Subject", u"Message-ID", u"Encrypted", u"MIME-Version"};
    const qsizetype colon = field.indexOf(u':');
    if (colon <= 0)
        return false;
    const QStringView name = field.first(colon).trimmed();
    if (name.startsWith(u"Content-", Qt::CaseInsensitive))
        return true;
    for (QStringView enclosed : kEnclosedNames) {
        if (name.compare(enclosed, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void AppendField(QString* header, QStringView field)
{
    header->append(field);
    if (!field.endsWith(u"\r\n")) {
        if (field.endsWith(u'\r') || field.endsWith(u'\n'))
            header->chop(1);
        header->append(u"\r\n");
    }
}

}  // namespace

QString CMailManeger::MergePartialHeaders(QStringView outerHeader, QStringView enclosedHeader) const
{
    QString merged;
    merged.reserve(outerHeader.size() + enclosedHeader.size() + 4);
    for (QStringView field : HeaderFields(outerHeader)) {
        if (!IsContentField(field))
            AppendField(&merged, field);
    }
    for (QStringView field : HeaderFields(enclosedHeader)) {
        if (IsContentField(field))
            AppendField(&merged, field);
    }
    return merged;
}
