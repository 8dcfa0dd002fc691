// The bodies of HTML mail: a multipart/alternative pair (a plain-text rendering and the HTML),
// with the inline images the HTML may carry as a multipart/related group, and the attachments in
// a multipart/mixed envelope around it all.

#include "mail/smtp_manager.h"

#include "foundation/address_text.h"
#include "foundation/message_box.h"
#include "mail/dot_stuffing.h"
#include "mail/html_image_references.h"
#include "mail/html_text.h"
#include "mail/mail_manager.h"
#include "mail/outgoing_header_lines.h"
#include "mail/parsed_message_record.h"
#include "resources/string_ids.h"

using namespace Qt::StringLiterals;

namespace {

const QString kMultipartLineEnd = u"\r\n"_s;

// The line that opens a part: for the boundary "b" it is "--b" and a line end. The form made by
// closing has two more dashes and ends the whole group.
QString dashes(const QString& boundary)
{
    return u"--"_s + boundary + kMultipartLineEnd;
}

QString closing(const QString& boundary)
{
    return u"--"_s + boundary + u"--"_s + kMultipartLineEnd;
}

// A part's text in its transfer encoding, ending with CR LF and dot-stuffed unless it is base64.
QString partText(const QString& encoded, int encoding)
{
    const QString text = encoded.endsWith(kMultipartLineEnd) ? encoded : encoded + kMultipartLineEnd;
    // The base64 alphabet has no dot, so such text cannot hold a line that needs stuffing.
    return encoding == EncodingBase64 ? text : ApplyDotStuffing(text, false);
}

// The plain-text part and the HTML part under boundary A, closed by "--A--". Each part's header
// follows the charset decision on its own text, so that a header never declares an encoding its
// text does not have.
QString alternativePair(const OutgoingAccountSettings* job, const QString& sourceHtml, const QString& html,
                        const QString& boundary)
{
    const CSmtpManeger& smtp = TheSmtpManager();
    // The plain text is made from the source HTML and not from the rewritten one, so the "cid:"
    // ids play no part in it.
    const QString plain = TheOutgoingServices().HtmlToText(ParagraphEndsToBreaks(GetFromBodyTag(sourceHtml)));
    int plainIndex = 0;
    int plainEncoding = 0;
    // This call sets the index and the encoding that partText and MakeTextPartHeader need, so it
    // has to run before them.
    const QString plainEncoded = smtp.EncodeTextForSending(job, plain, &plainIndex, &plainEncoding);
    const QString plainPart = partText(plainEncoded, plainEncoding);
    int htmlIndex = 0;
    int htmlEncoding = 0;
    const QString htmlEncoded = smtp.EncodeTextForSending(job, html, &htmlIndex, &htmlEncoding);
    const QString htmlPart = partText(htmlEncoded, htmlEncoding);
    // The plain part comes first because in multipart/alternative the last part a reader can show
    // is the preferred one.
    return dashes(boundary) + MakeTextPartHeader(false, plainIndex, plainEncoding) + kMultipartLineEnd + plainPart
           + dashes(boundary) + MakeTextPartHeader(true, htmlIndex, htmlEncoding) + kMultipartLineEnd + htmlPart
           + closing(boundary);
}

}  // namespace

int GetOutgoingBodyKind(const ParsedMessageRecord& record)
{
    // The two facts are separate bits: 1 for inline images, 2 for attachments, so a message with
    // both gives 3.
    return (TheFindReplaceManager().HasLocalInlineImages(record.body) ? 1 : 0) | (record.attachmentCount > 0 ? 2 : 0);
}

QString CSmtpManeger::BuildHtmlBody(const OutgoingAccountSettings* job, const ParsedMessageRecord& record,
                                    const QString& boundary) const
{
    QString body;
    // When a part fails, the text built so far is dropped and the caller gets an empty string
    // instead of half a body.
    return appendHtmlBody(body, job, record, boundary) ? body : QString();
}

QString CSmtpManeger::BuildHtmlMixedBody(const OutgoingAccountSettings* job, const ParsedMessageRecord& record,
                                         const QString& boundary) const
{
    QString body;
    return appendHtmlMixedBody(body, job, record, boundary) ? body : QString();
}

// Chooses the layout from the body kind: any attachment leads to the mixed form, a plain message
// becomes just the alternative pair, and images alone put that pair in a nested group with the
// image parts behind it. On false, out keeps what was appended so far, so the caller has to
// discard it.
bool CSmtpManeger::appendHtmlBody(QString& out, const OutgoingAccountSettings* job, const ParsedMessageRecord& record,
                                  const QString& boundary) const
{
    const int kind = GetOutgoingBodyKind(record);
    if (kind & 2)
        return appendHtmlMixedBody(out, job, record, boundary);
    if (kind == 0) {
        out += alternativePair(job, record.body, record.body, boundary) + kMultipartLineEnd;
        return true;
    }
    QStringList paths;
    QStringList ids;
    const QString html = TheFindReplaceManager().RewriteImagesForSending(record.body, &paths, &ids, nullptr);
    // The nested group needs a boundary of its own; with a shared one, its closing line would end
    // the outer group before the images.
    const QString alternative = MakeMimeBoundary() + u"_02"_s;
    out += dashes(boundary) + MakeMultipartAlternativeLine(alternative) + kMultipartLineEnd + kMultipartLineEnd
           + alternativePair(job, record.body, html, alternative) + kMultipartLineEnd;
    // Each image part carries the id that the rewritten HTML names behind "cid:", so paths and ids
    // must be walked together.
    for (qsizetype i = 0; i < paths.size(); ++i)
        if (!appendAttachmentPart(out, job, paths[i], boundary, record.attachmentEncoding, ids[i]))
            return false;
    out += kMultipartLineEnd + closing(boundary);
    return true;
}

bool CSmtpManeger::appendHtmlMixedBody(QString& out, const OutgoingAccountSettings* job,
                                       const ParsedMessageRecord& record, const QString& boundary) const
{
    // The capped count bounds the index into attachmentPaths in the lambda below.
    int attachments = std::min(record.attachmentCount, ParsedMessageRecord::kMaxAttachments);
    const auto appendAttachments = [&](int count) {
        for (int i = 0; i < count; ++i)
            if (!appendAttachmentPart(out, job, record.attachmentPaths[i], boundary, record.attachmentEncoding,
                                      QString()))
                return false;
        return true;
    };
    // Without inline images the related level is left out, and the alternative group stands
    // directly in the envelope.
    if (!TheFindReplaceManager().HasLocalInlineImages(record.body)) {
        const QString alternative = MakeMimeBoundary() + u"_02"_s;
        out += dashes(boundary) + MakeMultipartAlternativeLine(alternative) + kMultipartLineEnd + kMultipartLineEnd
               + alternativePair(job, record.body, record.body, alternative);
        if (!appendAttachments(attachments))
            return false;
        out += kMultipartLineEnd + closing(boundary);
        return true;
    }

    QStringList paths;
    QStringList ids;
    const QString html = TheFindReplaceManager().RewriteImagesForSending(record.body, &paths, &ids, nullptr);
    // The images are already referenced by the rewritten HTML, so the attachments give way. If the
    // limit were 10, 4 images and 8 attachments would leave the first 6 attachments.
    if (paths.size() + attachments > ParsedMessageRecord::kMaxAttachments) {
        MessageBoxByStringId(TooManyFilesStringId, MB_OK | MB_ICONWARNING);
        attachments = ParsedMessageRecord::kMaxAttachments - int(paths.size());
    }
    // One fresh value with two suffixes gives the two inner levels different boundaries; the
    // outermost one comes from the caller.
    const QString fresh = MakeMimeBoundary();
    const QString related = fresh + u"_02"_s;
    const QString alternative = fresh + u"_03"_s;
    // Opens the levels from the outside in: the envelope's first part is the related group, whose
    // first part is the alternative group.
    out += dashes(boundary) + MakeMultipartRelatedLine(related) + kMultipartLineEnd + kMultipartLineEnd
           + dashes(related) + MakeMultipartAlternativeLine(alternative) + kMultipartLineEnd + kMultipartLineEnd
           + alternativePair(job, record.body, html, alternative) + kMultipartLineEnd;
    for (qsizetype i = 0; i < paths.size(); ++i)
        if (!appendAttachmentPart(out, job, paths[i], related, record.attachmentEncoding, ids[i]))
            return false;
    // The related group is closed before the attachments are added, so that they belong to the
    // envelope and not to the HTML's own images.
    out += kMultipartLineEnd + closing(related) + kMultipartLineEnd;
    if (!appendAttachments(attachments))
        return false;
    out += kMultipartLineEnd + closing(boundary);
    return true;
}
