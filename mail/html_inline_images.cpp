// The bodies of HTML mail: a multipart/alternative pair (a plain-text rendering and the HTML),
// with the inline images the HTML may carry as a multipart/related group, and the attachments in
// a multipart/mixed envelope around it all.

#include "mail/smtp_manager.h"

#include "foundation/address_text.h"
#include "foundation/message_box.h"
#include "mail/html_image_references.h"
#include "mail/html_text.h"
#include "mail/outgoing_header_lines.h"
#include "mail/parsed_message_record.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr int kTooManyFilesId = 59716;

QString dashes(const QString& boundary)
{
    return QStringLiteral("--") + boundary + kCrLf;
}

QString closing(const QString& boundary)
{
    return QStringLiteral("--") + boundary + QStringLiteral("--") + kCrLf;
}

QString withFinalCrLf(const QString& text)
{
    return text.endsWith(kCrLf) ? text : text + kCrLf;
}

// The plain-text part and the HTML part under boundary A, closed by "--A--". Each part's header
// follows the charset decision on its own text, so that a header never declares an encoding its
// text does not have.
QString alternativePair(const OutgoingAccountSettings* job, const QString& sourceHtml, const QString& html,
                        const QString& boundary)
{
    const CSmtpManeger& smtp = TheSmtpManager();
    const QString plain = TheOutgoingServices().HtmlToText(ParagraphEndsToBreaks(GetFromBodyTag(sourceHtml)));
    int plainIndex = 0;
    int plainEncoding = 0;
    const QString plainPart = withFinalCrLf(smtp.EncodeTextForSending(job, plain, &plainIndex, &plainEncoding));
    int htmlIndex = 0;
    int htmlEncoding = 0;
    const QString htmlPart = withFinalCrLf(smtp.EncodeTextForSending(job, html, &htmlIndex, &htmlEncoding));
    return dashes(boundary) + MakeTextPartHeader(false, plainIndex, plainEncoding) + kCrLf + plainPart
           + dashes(boundary) + MakeTextPartHeader(true, htmlIndex, htmlEncoding) + kCrLf + htmlPart
           + closing(boundary);
}

// The image parts under the boundary; empty when one of them was refused.
bool appendImageParts(const OutgoingAccountSettings* job, const ParsedMessageRecord& record, const QStringList& paths,
                      const QStringList& ids, const QString& boundary, QString* body)
{
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString part =
            TheSmtpManager().BuildAttachmentPart(job, paths[i], boundary, record.attachmentEncoding, ids[i]);
        if (part.isEmpty())
            return false;
        *body += part;
    }
    return true;
}

bool appendAttachmentParts(const OutgoingAccountSettings* job, const ParsedMessageRecord& record, int count,
                           const QString& boundary, QString* body)
{
    for (int i = 0; i < count; ++i) {
        const QString part = TheSmtpManager().BuildAttachmentPart(job, record.attachmentPaths[i], boundary,
                                                                  record.attachmentEncoding, QString());
        if (part.isEmpty())
            return false;
        *body += part;
    }
    return true;
}

}  // namespace

int GetOutgoingBodyKind(const ParsedMessageRecord& record)
{
    return (TheFindReplaceManager().HasLocalInlineImages(record.body) ? 1 : 0) | (record.attachmentCount > 0 ? 2 : 0);
}

QString CSmtpManeger::BuildHtmlBody(const OutgoingAccountSettings* job, const ParsedMessageRecord& record,
                                    const QString& boundary) const
{
    const int kind = GetOutgoingBodyKind(record);
    if (kind & 2)
        return BuildHtmlMixedBody(job, record, boundary);
    if (kind == 0)
        return alternativePair(job, record.body, record.body, boundary) + kCrLf;

    QStringList paths;
    QStringList ids;
    const QString html = TheFindReplaceManager().RewriteImagesForSending(record.body, &paths, &ids, nullptr);
    const QString alternative = MakeMimeBoundary() + QStringLiteral("_02");
    QString body = dashes(boundary) + MakeMultipartAlternativeLine(alternative) + kCrLf + kCrLf
                   + alternativePair(job, record.body, html, alternative) + kCrLf;
    if (!appendImageParts(job, record, paths, ids, boundary, &body))
        return {};
    return body + kCrLf + closing(boundary);
}

QString CSmtpManeger::BuildHtmlMixedBody(const OutgoingAccountSettings* job, const ParsedMessageRecord& record,
                                         const QString& boundary) const
{
    int attachments = std::min(record.attachmentCount, ParsedMessageRecord::kMaxAttachments);
    if (!TheFindReplaceManager().HasLocalInlineImages(record.body)) {
        const QString alternative = MakeMimeBoundary() + QStringLiteral("_02");
        QString body = dashes(boundary) + MakeMultipartAlternativeLine(alternative) + kCrLf + kCrLf
                       + alternativePair(job, record.body, record.body, alternative);
        if (!appendAttachmentParts(job, record, attachments, boundary, &body))
            return {};
        return body + kCrLf + closing(boundary);
    }

    QStringList paths;
    QStringList ids;
    const QString html = TheFindReplaceManager().RewriteImagesForSending(record.body, &paths, &ids, nullptr);
    if (paths.size() + attachments > ParsedMessageRecord::kMaxAttachments) {
        MessageBoxByStringId(kTooManyFilesId, MB_OK | MB_ICONWARNING);
        attachments = ParsedMessageRecord::kMaxAttachments - int(paths.size());
    }
    const QString fresh = MakeMimeBoundary();
    const QString related = fresh + QStringLiteral("_02");
    const QString alternative = fresh + QStringLiteral("_03");
    QString body = dashes(boundary) + MakeMultipartRelatedLine(related) + kCrLf + kCrLf + dashes(related)
                   + MakeMultipartAlternativeLine(alternative) + kCrLf + kCrLf
                   + alternativePair(job, record.body, html, alternative) + kCrLf;
    if (!appendImageParts(job, record, paths, ids, related, &body))
        return {};
    body += kCrLf + closing(related) + kCrLf;
    if (!appendAttachmentParts(job, record, attachments, boundary, &body))
        return {};
    return body + kCrLf + closing(boundary);
}
