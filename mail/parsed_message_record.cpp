#include "mail/parsed_message_record.h"

#include "foundation/account_paths.h"
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "foundation/string_lists.h"
#include "foundation/text_search.h"
#include "mail/dot_stuffing.h"
#include "mail/header_fields.h"
#include "mail/mail_manager.h"

#include <QFileInfo>
#include <QStringList>

namespace {

// References longer than this are replaced by the own id alone.
constexpr qsizetype kMaxReferencesChars = 30720;
// Lines of a header that the extra-field extraction looks at.
constexpr int kMaxExtraHeaderLines = 1200;

// The unfolded value of the first field of that name in the header; empty when absent. Lines that
// end in a bare LF are unfolded like CR LF lines.
QString unfoldedValue(const CMailManeger& manager, QStringView header, QStringView name)
{
    const QString field = manager.GetHeaderField(header, name);
    if (field.isEmpty())
        return {};
    QString value = HeaderFieldValue(field, name);
    if (value.count(u'\n') != value.count(u"\r\n"))
        value.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
    return UnfoldHeaderLines(value);
}

int splitAddresses(const QString& value, QString* list, int max)
{
    QStringList items;
    const int count = SplitQuotedList(value, items, max, true, true);
    for (int i = 0; i < count; ++i)
        list[i] = items[i];
    return count;
}

// The text from the last '<' through the next '>'; the whole text without such a pair.
QString lastAngleItem(const QString& value)
{
    const qsizetype open = value.lastIndexOf(u'<');
    if (open < 0)
        return value;
    const qsizetype close = value.indexOf(u'>', open);
    return close < 0 ? value : value.sliced(open, close - open + 1);
}

// The references a reply to a message carries: its references (at most the last
// MultiMessageIdCount - 1 of them) followed by its own id.
QString referencesForReply(const QString& references, const QString& ownId)
{
    const int keep = MultiMessageIdCount;
    if (keep <= 1 || references.isEmpty())
        return ownId;
    QStringList ids;
    GetLastAngleItems(references, ids, 50);
    if (ids.size() >= keep)
        ids = ids.mid(ids.size() - (keep - 1));
    const QString result = ids.join(QString()) + ownId;
    return result.size() > kMaxReferencesChars ? ownId : result;
}

// The accepted attachment references of the own attachment field, prefixed with the attachment
// folder.
int readAttachmentPaths(const QString& value, QString* paths)
{
    QStringList items;
    SplitQuotedList(value, items, ParsedMessageRecord::kMaxAttachments, true, false);
    int count = 0;
    for (const QString& item : items) {
        if (!IsRelativePathAllowed(item))
            continue;
        paths[count++] = DataFolders.attachmentFolder + item;
    }
    return count;
}

// Known fields: the ones the record and the program's own fields hold.
constexpr QStringView kKnownFieldNames[] = {
    u"Content-Type:", u"Content-Transfer-Encoding:", u"X-Korvi", u"MIME-Version:", u"From:", u"To:",
    u"Subject:", u"Date:", u"Reply-To:", u"Cc:", u"Bcc:", u"X-Mailer:", u"In-Reply-To: ", u"References: ",
    u"Message-Id: ", u"Newsgroups:", u"Followup-To:", u"X-Newsreader:",
};

}  // namespace

void ParsedMessageRecord::Clear()
{
    sender.clear();
    subject.clear();
    body.clear();
    messageId.clear();
    parentId.clear();
    references.clear();
    date.clear();
    replyToCount = toCount = ccCount = bccCount = 0;
    attachmentCount = 0;
    attachmentEncoding = 0;
    flags = 0;
}

void CopyParsedMessageRecord(const ParsedMessageRecord& source, ParsedMessageRecord& target)
{
    if (&source == &target)
        return;
    const int attachments = std::clamp(source.attachmentCount, 0, ParsedMessageRecord::kMaxAttachments);
    QString existing[ParsedMessageRecord::kMaxAttachments];
    int kept = 0;
    for (int i = 0; i < attachments; ++i) {
        if (QFileInfo::exists(source.attachmentPaths[i]))
            existing[kept++] = source.attachmentPaths[i];
    }
    target = source;
    target.body.clear();
    for (int i = 0; i < kept; ++i)
        target.attachmentPaths[i] = existing[i];
    target.attachmentCount = kept;
}

QString CMailManeger::GetToOrNewsgroups(const QString& header, qsizetype n) const
{
    const QStringView text = QStringView(header).first(std::clamp<qsizetype>(n, 0, header.size()));
    const QStringView first = PriorNewsgroups ? u"Newsgroups:" : u"To:";
    const QStringView second = PriorNewsgroups ? u"To:" : u"Newsgroups:";
    const QString value = unfoldedValue(*this, text, first);
    return value.isEmpty() ? unfoldedValue(*this, text, second) : value;
}

QString CMailManeger::GetBccOrFollowupTo(const QString& header, qsizetype n) const
{
    const QStringView text = QStringView(header).first(std::clamp<qsizetype>(n, 0, header.size()));
    const QStringView first = PriorNewsgroups ? u"Followup-To:" : u"Bcc:";
    const QStringView second = PriorNewsgroups ? u"Bcc:" : u"Followup-To:";
    const QString value = unfoldedValue(*this, text, first);
    return value.isEmpty() ? unfoldedValue(*this, text, second) : value;
}

bool CMailManeger::IsKnownHeaderLine(QStringView line) const
{
    for (const QStringView name : kKnownFieldNames) {
        if (line.startsWith(name, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString CMailManeger::ExtractExtraHeaderLines(const QString& text, qsizetype n, bool* omitted) const
{
    const QStringView header = QStringView(text).first(std::clamp<qsizetype>(n, 0, text.size()));
    QString result;
    int lines = 0;
    qsizetype pos = 0;
    while (pos < header.size() && lines < kMaxExtraHeaderLines) {
        qsizetype end = header.indexOf(u'\n', pos);
        const qsizetype next = end < 0 ? header.size() : end + 1;
        if (end < 0)
            end = header.size();
        QStringView line = header.sliced(pos, end - pos);
        if (line.endsWith(u'\r'))
            line.chop(1);
        ++lines;
        pos = next;
        if (line.isEmpty())
            continue;
        const bool continuation = line.front() == u' ' || line.front() == u'\t';
        if (continuation || !line.contains(u':') || IsKnownHeaderLine(line)) {
            if (omitted)
                *omitted = true;
            continue;
        }
        result.append(line);
        result.append(u"\r\n");
    }
    return result;
}

QString CMailManeger::ExtractExtraHeaderLines2(const QString& text, qsizetype n, bool* omitted) const
{
    return ExtractExtraHeaderLines(text, n, omitted);
}

QString CMailManeger::FindHtmlPath(const QString* paths, int count) const
{
    for (int i = 0; i < count; ++i) {
        if (paths[i].endsWith(u".html", Qt::CaseInsensitive) || paths[i].endsWith(u".htm", Qt::CaseInsensitive))
            return paths[i];
    }
    return {};
}

bool CMailManeger::ParseMessageHeader(const QString& text, ParsedMessageRecord& record, bool undoDotStuffing,
                                      bool keepThreadIds, QString* extraHeader, QString* htmlPath,
                                      int* htmlBody) const
{
    if (text.isEmpty())
        return false;
    if (htmlPath)
        htmlPath->clear();
    if (htmlBody)
        *htmlBody = 0;
    const qsizetype headerLength = SplitHeaderBody(text);
    const QStringView header = QStringView(text).first(headerLength);

    if (extraHeader)
        *extraHeader = EnableExheader ? ExtractExtraHeaderLines(text, headerLength, nullptr) : QString();

    // The body starts behind the empty line, whichever line end it has.
    qsizetype bodyStart = headerLength + 2;
    if (headerLength < text.size() && text[headerLength] == u'\n')
        bodyStart = headerLength + 1;
    record.body = bodyStart < text.size() ? text.sliced(bodyStart) : QString();
    if (undoDotStuffing)
        record.body = UndoDotStuffing(record.body, true);

    record.sender = unfoldedValue(*this, header, u"From:");
    record.replyToCount = splitAddresses(unfoldedValue(*this, header, u"Reply-To:"), record.replyTo,
                                         ParsedMessageRecord::kMaxAddresses);
    record.toCount = splitAddresses(GetToOrNewsgroups(text, headerLength), record.to, ParsedMessageRecord::kMaxAddresses);
    record.ccCount = splitAddresses(unfoldedValue(*this, header, u"Cc:"), record.cc, ParsedMessageRecord::kMaxAddresses);
    record.bccCount = splitAddresses(GetBccOrFollowupTo(text, headerLength), record.bcc,
                                     ParsedMessageRecord::kMaxAddresses);
    record.subject = unfoldedValue(*this, header, u"Subject:");

    record.attachmentCount = readAttachmentPaths(unfoldedValue(*this, header, u"X-Korvi-Attachment-File: "),
                                                 record.attachmentPaths);
    record.attachmentEncoding = std::clamp(EncodeType, 0, 2);
    if (record.attachmentCount > 0) {
        const QString status = unfoldedValue(*this, header, u"X-Korvi-Status: ");
        if (!status.isEmpty() && status[0] >= u'0' && status[0] <= u'2')
            record.attachmentEncoding = status[0].unicode() - u'0';
    }

    record.messageId = unfoldedValue(*this, header, u"Message-Id: ");
    const QString inReplyTo = unfoldedValue(*this, header, u"In-Reply-To: ");
    record.parentId = inReplyTo.isEmpty() ? QString() : lastAngleItem(inReplyTo);
    const QString references = unfoldedValue(*this, header, u"References: ");
    record.references = MultiMessageIdCount == 1 && !references.isEmpty() ? lastAngleItem(references) : references;
    if (!keepThreadIds) {
        record.references = referencesForReply(references, record.messageId);
        record.parentId = record.messageId;
    }

    const QString status2 = unfoldedValue(*this, header, u"X-Korvi-Status2: ");
    qsizetype digits = 0;
    while (digits < status2.size() && digits < 2 && status2[digits].isDigit())
        ++digits;
    const int kind = digits > 0 ? status2.first(digits).toInt() : 0;
    record.flags = kind >= 1 && kind <= 4 ? kind : 0;

    record.date = unfoldedValue(*this, header, u"Date:");
    return true;
}
