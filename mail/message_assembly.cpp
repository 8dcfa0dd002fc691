/*
 * Turns a message record into the text sent to a mail or news server: header block, body, and the
 * line that ends the data. BuildOutgoingMessage does it all with one boundary; BuildHeaderBlock
 * followed by BuildOutgoingBody does it in two steps, which must run on the same thread because
 * they share the boundary through currentBoundary. The append methods write into the caller's
 * string and return false on failure, upon which the builders give an empty string. Encoded bytes
 * are held as one character each, and dot-stuffing is done piece by piece, so each stuffed piece
 * has to begin at a line start.
 */
#include "mail/smtp_manager.h"

#include "foundation/address_text.h"
#include "foundation/base64_utf.h"
#include "foundation/data_folder.h"
#include "foundation/file_io.h"
#include "foundation/japanese_mail_text.h"
#include "foundation/japanese_unicode.h"
#include "foundation/line_ends.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "foundation/text_search.h"
#include "foundation/charsets.h"
#include "mail/binhex.h"
#include "mail/dot_stuffing.h"
#include "mail/uuencode.h"
#include "mail/mail_dates.h"
#include "mail/mail_manager.h"
#include "mail/outgoing_header_lines.h"
#include "mail/parsed_message_record.h"
#include "mail/pgp_mime.h"
#include "resources/string_ids.h"

#include <QFile>
#include <QFileInfo>
#include <QLatin1StringView>

#include <random>

using namespace Qt::StringLiterals;

// Nonzero keeps the message boxes for refused attachments from opening; the build fails all the
// same, and the caller sees only the empty result.
std::atomic<int> QuietBuild{0};

namespace {

const QString kCrLf = u"\r\n"_s;
constexpr char16_t kBoundaryCharacters[]
    = u"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ'()+_,-./:=?";

// The boundary the last header block of this thread chose, for BuildOutgoingBody.
thread_local QString currentBoundary;

// Null stands for the current account. The result is a copy, and the builders hand its address on,
// so one message is built with the same settings throughout even if the current account changes
// meanwhile.
OutgoingAccountSettings resolvedAccount(const OutgoingAccountSettings* job)
{
    return job ? *job : TheOutgoingServices().CurrentAccountSettings();
}

QString bytesAsText(const QByteArray& bytes)
{
    // Latin-1 maps each byte to the character of the same value, so toLatin1 gives the very same
    // bytes back later.
    return QString::fromLatin1(bytes);
}

// Base64 in lines of 72 characters, the last line without its line end.
QString base64Lines(const QByteArray& bytes)
{
    QByteArray encoded = EncodeBase64A(bytes, true);
    if (encoded.endsWith("\r\n"))
        encoded.chop(2);
    return bytesAsText(encoded);
}

// The text's bytes in the charset, in the transfer encoding, one character per byte.
QString encodeBodyText(int index, int encoding, const QString& text)
{
    // Charset index 0 is treated as ISO-2022-JP here. That charset has no half-width kana, so they
    // are widened before the conversion.
    const bool jis = index == kSendCharsetIso2022Jp || index == 0;
    const QString source = jis ? HalfWidthKanaToFullWidth(text) : text;
    const QByteArray bytes
        = index == kSendCharsetUsAscii ? source.toLatin1() : TheMailManager().EncodeTextForSendCharset(index, source);
    switch (encoding) {
    case EncodingBase64:
        return base64Lines(bytes);
    case EncodingQuotedPrintable:
        return bytesAsText(EncodeQuotedPrintable(bytes));
    // The 7 bit and 8 bit encodings leave the bytes as they are.
    default:
        return bytesAsText(bytes);
    }
}

// Lines end in CR LF on the wire: a lone LF or a lone CR of the text becomes CR LF before the
// dot-stuffing, which sees a line start only after CR LF. A "." after a lone CR would otherwise
// go out as it is, and some servers take CR "." CR LF for the end of the data.
template <typename Text, typename Unit>
bool hasLoneLineBreak(const Text& text)
{
    const qsizetype n = text.size();
    // In "a\r\nb" the CR has its LF and the LF has its CR, so nothing is found. In "a\nb" the LF
    // follows "a" and counts as lone, as does a CR that is the last character.
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] == Unit('\r') && (i + 1 == n || text[i + 1] != Unit('\n')))
            return true;
        if (text[i] == Unit('\n') && (i == 0 || text[i - 1] != Unit('\r')))
            return true;
    }
    return false;
}

QString withCrLf(const QString& text)
{
    // Text with proper line ends is returned as it is, which shares its data instead of building a
    // second copy.
    return hasLoneLineBreak<QString, QChar>(text) ? NormalizeLineEndsString(text) : text;
}

QByteArray bytesWithCrLf(const QByteArray& bytes)
{
    if (!hasLoneLineBreak<QByteArray, char>(bytes))
        return bytes;
    // In the worst case every byte is a lone line break and becomes two, so twice the size is
    // always enough: "\n\n" grows from 2 to 4 bytes. The call returns the length really used, and
    // the rest is cut off.
    QByteArray result(bytes.size() * 2, Qt::Uninitialized);
    result.truncate(NormalizeLineEndsA(bytes, std::span<char>(result.data(), size_t(result.size()))));
    return result;
}

// The whole file when it can be read and is within MaxAttachmentFileMB; nullopt otherwise, after
// telling the user unless QuietBuild is on.
std::optional<QByteArray> readAttachment(const QString& path)
{
    QFile file(path);
    // The multiplication is done in 64 bits so that a large setting cannot overflow an int; 10 MB
    // gives 10485760 bytes.
    const qint64 limit = qint64(MaxAttachmentFileMB) * 1048576;
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > limit) {
        if (!QuietBuild.load())
            MessageBoxByStringId(AttachmentRefusedStringId, MB_OK | MB_ICONWARNING);
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    // The size is checked again after reading because the file may have grown since it was opened,
    // and a read error would otherwise send a file cut short.
    if (file.error() != QFileDevice::NoError || bytes.size() > limit) {
        if (!QuietBuild.load())
            MessageBoxByStringId(AttachmentRefusedStringId, MB_OK | MB_ICONWARNING);
        return std::nullopt;
    }
    return bytes;
}

// The end-of-data line after a dot-stuffed text, in place.
void appendEndOfData(QString& text)
{
    // The dot must stand alone on its line. Text that already ends in CR LF gets only the dot
    // line; "abc" first gets its own line end and becomes "abc", then ".".
    text += text.endsWith(kCrLf) ? u".\r\n"_s : u"\r\n.\r\n"_s;
}

// A piece that begins at a line start, dot-stuffed as it is added.
void appendStuffed(QString& out, const QString& piece)
{
    out += ApplyDotStuffing(piece, false);
}

// Base64 of the bytes in lines of 72 characters (the last without its line end), written in
// pieces straight into the text: a large attachment is never held twice. Base64 has no ".".
void appendBase64(QString& out, const QByteArray& bytes)
{
    // A line takes 54 bytes and gives 72 characters plus CR LF, 74 in all, so a piece of 55296
    // bytes fills exactly 1024 lines or 75776 characters. As the piece size is a multiple of 54,
    // padding and short lines occur only in the last piece, and the pieces join without a seam.
    constexpr qsizetype kChunk = 54 * 1024;
    char encoded[kChunk / 54 * 74];
    for (qsizetype offset = 0; offset < bytes.size(); offset += kChunk) {
        const qsizetype n = std::min(kChunk, bytes.size() - offset);
        qsizetype written
            = Base64Encode(reinterpret_cast<const unsigned char*>(bytes.constData()) + offset, n, encoded, true);
        // Only the last piece loses its line end; the earlier ones need it to keep their last line
        // apart from the next piece.
        if (offset + n == bytes.size() && written >= 2 && encoded[written - 2] == '\r')
            written -= 2;
        out += QLatin1StringView(encoded, written);
    }
}

// A text already in its transfer encoding: base64 as it is, anything else dot-stuffed.
void appendEncodedText(QString& out, const QString& encoded, int encoding)
{
    if (encoding == EncodingBase64)
        out += encoded;
    else
        appendStuffed(out, encoded);
}

qint64 fileSizeOrZero(const QString& path)
{
    return std::max<qint64>(QFileInfo(path).size(), 0);
}

// Room for the whole text, so that it is allocated once.
qsizetype estimatedLength(const ParsedMessageRecord& record, const QString& header)
{
    // Three characters per body character leave room for quoted-printable, where a byte can become
    // "=XX". The sum is kept in 64 bits, as attachment sizes may pass an int.
    qint64 length = header.size() + qint64(record.body.size()) * 3 + 4096;
    const int count = std::min(record.attachmentCount, ParsedMessageRecord::kMaxAttachments);
    // Each attachment counts with its base64 length plus 1024 for its header lines: 5400 bytes
    // give 7400 + 1024. The result only sets the reserved room, so a wrong guess costs a
    // reallocation and no text.
    for (int i = 0; i < count; ++i)
        length += fileSizeOrZero(record.attachmentPaths[i]) * 74 / 54 + 1024;
    return qsizetype(std::min<qint64>(length, qint64(1) << 30));
}

void writeLocalCopies(const QString& text)
{
    const QString path = DataFolders.outgoingTextCopy;
    if (path.isEmpty())
        return;
    // The copy named with an added "w" holds the UTF-16 units as they lie in memory, two bytes
    // each; the plain path gets one byte per character, as on the wire.
    const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    WriteBufferToFile(path + u'w', utf16, false);
    WriteBufferToFile(path, text.toLatin1(), false);
}

bool isPgpMimeRecord(const ParsedMessageRecord& record)
{
    // Both the header block and the mixed body ask this, so the announced content type and the
    // parts that follow agree.
    return TheMailManager().HasPgpAttachment(record, &record.body);
}

bool isSignature(const QString& path)
{
    return GetPathExtension(path).compare(u".sig", Qt::CaseInsensitive) == 0;
}

}  // namespace

QString MakeMimeBoundary()
{
    // A fresh random string for every call: boundaries made in the same second differ, so parts
    // of one message and messages built together never share one.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    // The array's size includes the closing null, which must not be drawn. Some of the characters,
    // such as "/", "=" and "?", are legal in a MIME boundary only when the content type line puts
    // it in quotes.
    constexpr int kCharacters = int(std::size(kBoundaryCharacters)) - 1;
    QString boundary = u"------------Boundary_"_s;
    for (int i = 0; i < 15; ++i)
        boundary += QChar(kBoundaryCharacters[generator() % kCharacters]);
    return boundary;
}

bool IsHtmlSending(const ParsedMessageRecord& record)
{
    // The setting, the record's flag and an "<html" in any case within the first 10240 characters
    // must all be there; otherwise the body goes out as plain text. Header and body builders both
    // rely on this answer and must get the same one.
    return EnHtmlSending && (record.flags & ParsedMessageRecord::kHtmlSendingFlag)
           && FindNoCase(QStringView(record.body).left(10240), u"<html") >= 0;
}

// ---- Whole messages ----

QString CSmtpManeger::BuildOutgoingMessage(const OutgoingAccountSettings* job, const ParsedMessageRecord& record,
                                           const QString& extraHeaders, const QString& dateLine) const
{
    const OutgoingAccountSettings account = resolvedAccount(job);
    const QString boundary = MakeMimeBoundary();
    QString header;
    // HTML is asked first because BuildHtmlHeaderBlock handles news accounts itself. With the news
    // test first, an HTML article would lose its multipart content type.
    if (IsHtmlSending(record))
        header = BuildHtmlHeaderBlock(&account, record, extraHeaders, dateLine, boundary);
    else if (account.isNews)
        header = BuildNewsHeaderBlock(&account, record, extraHeaders, dateLine, boundary);
    else
        header = buildMailHeaderBlock(account, record, extraHeaders, dateLine, boundary, QString(), false);
    QString text;
    text.reserve(estimatedLength(record, header));
    // The header block ends with its empty line, so the body that follows starts at a line start,
    // as the stuffing of its pieces requires.
    appendStuffed(text, header);
    if (!appendRawBody(text, account, record, boundary))
        return {};
    appendEndOfData(text);
    // The copies hold the text just as it is sent, with stuffed dots and the end-of-data line.
    if (MakeLocalMail)
        writeLocalCopies(text);
    return text;
}

QString CSmtpManeger::BuildHeaderBlock(const OutgoingAccountSettings* job, const ParsedMessageRecord& record,
                                       const QString& extraHeaders, const QString& dateLine) const
{
    const OutgoingAccountSettings account = resolvedAccount(job);
    // The boundary is kept for the BuildOutgoingBody call that follows on this thread. Another
    // header built in between would replace it, and the body would then use a boundary its header
    // does not name.
    currentBoundary = MakeMimeBoundary();
    if (IsHtmlSending(record))
        return BuildHtmlHeaderBlock(&account, record, extraHeaders, dateLine, currentBoundary);
    if (account.isNews)
        return BuildNewsHeaderBlock(&account, record, extraHeaders, dateLine, currentBoundary);
    return buildMailHeaderBlock(account, record, extraHeaders, dateLine, currentBoundary, QString(), false);
}

QString CSmtpManeger::BuildOutgoingBody(const OutgoingAccountSettings* job, const ParsedMessageRecord& record) const
{
    // Without an earlier header block on this thread a boundary is made here. It is not cleared
    // afterwards, so bodies built before the next header block share it.
    if (currentBoundary.isEmpty())
        currentBoundary = MakeMimeBoundary();
    QString body;
    body.reserve(estimatedLength(record, QString()));
    if (!appendRawBody(body, resolvedAccount(job), record, currentBoundary))
        return {};
    appendEndOfData(body);
    return body;
}

QString CSmtpManeger::buildMailHeaderBlock(const OutgoingAccountSettings& job, const ParsedMessageRecord& record,
                                           const QString& extraHeaders, const QString& dateLine,
                                           const QString& boundary, const QString& contentType, bool news) const
{
    // Status kinds 1 and 2 get the Resent lines and keep the record's message id; a new id is not
    // made for them even when the account asks for one.
    const bool resent = (record.flags & ParsedMessageRecord::kStatusKindMask) == 1
                        || (record.flags & ParsedMessageRecord::kStatusKindMask) == 2;
    QString header;
    if (!dateLine.isEmpty()) {
        QString line = dateLine;
        // All line ends at the end of the given line are removed before one is added. Two in a row
        // would make an empty line and end the header block right after the date.
        while (line.endsWith(u'\r') || line.endsWith(u'\n'))
            line.chop(1);
        header += SevenBitHeaderValue(line) + kCrLf;
    } else {
        header += BuildDateLine(record);
    }
    header += MakeFromLine(&job, record);
    if (resent) {
        header += MakeResentDateLine();
        header += MakeResentFromLine(&job);
    }
    header += MakeReplyToLine(&job, record);
    header += QString::fromUtf16(news ? kNewsreaderHeader : kMailerHeader) + kCrLf;
    header += QString::fromUtf16(kMimeVersionHeader) + kCrLf;
    // News articles name newsgroups in place of the To, Cc and Bcc lines.
    if (news) {
        header += MakeNewsgroupsLine(record);
        header += MakeFollowupToLine(record);
    } else {
        header += MakeToLine(&job, record);
        header += MakeCcLine(&job, record);
        header += MakeBccLine(&job, record);
    }
    header += MakeSubjectLine(&job, record);
    if (resent) {
        if (!record.messageId.isEmpty())
            header += MakeOriginalMessageIdLine(record);
    } else if (news) {
        // The news form is built from the bare address of the sender and the news server's name
        // without blanks; the mail form below gets the sender as it stands and the SMTP server.
        if (job.makeMessageId)
            header += MakeNewsMessageIdLine(ExtractMailAddress(SevenBitHeaderValue(record.sender)),
                                            SevenBitHeaderValue(job.newsServer).remove(u' '));
    } else if (job.makeMessageId) {
        header += MakeNewMessageIdLine(record.sender, job.smtpServer);
    }
    // A type given by the caller, as for HTML messages, goes before whatever the attachments would
    // suggest.
    if (!contentType.isEmpty()) {
        header += contentType + kCrLf;
    } else if (record.attachmentCount > 0) {
        if (isPgpMimeRecord(record)) {
            // The last attachment that counts decides between signed and encrypted, the same one
            // that BuildPgpMimeBody looks at.
            const int count = std::min(record.attachmentCount, ParsedMessageRecord::kMaxAttachments);
            header
                += MakeContentTypeLine(isSignature(record.attachmentPaths[count - 1]) ? ContentTypeMultipartSigned
                                                                                      : ContentTypeMultipartEncrypted,
                                       QString(), boundary, &job)
                   + kCrLf;
        } else {
            header += MakeContentTypeLine(ContentTypeMultipartMixed, QString(), boundary, &job) + kCrLf;
        }
    } else {
        header += MakeTextPlainHeader(&job, record);
    }
    if (EnableReferences) {
        header += BuildInReplyToLine(record);
        header += MakeReferencesLine(record);
    }
    // Extra lines may come back decoded from a stored copy: they go out in 7 bits like the rest.
    header += EncodeExtraHeaderLines(&job, extraHeaders);
    // This empty line separates header and body; without it the first body lines would be read as
    // header lines.
    header += kCrLf;
    return header;
}

QString CSmtpManeger::BuildNewsHeaderBlock(const OutgoingAccountSettings* job, const ParsedMessageRecord& record,
                                           const QString& extraHeaders, const QString& dateLine,
                                           const QString& boundary) const
{
    // The last argument makes it a news header whatever the account's isNews says.
    return buildMailHeaderBlock(resolvedAccount(job), record, extraHeaders, dateLine, boundary, QString(), true);
}

QString CSmtpManeger::BuildHtmlHeaderBlock(const OutgoingAccountSettings* job, const ParsedMessageRecord& record,
                                           const QString& extraHeaders, const QString& dateLine,
                                           const QString& boundary) const
{
    const OutgoingAccountSettings account = resolvedAccount(job);
    // The body kind picks the outermost multipart type: 0 alternative, 1 related, anything else
    // mixed. The boundary named here is the one the body has to use.
    const int kind = GetOutgoingBodyKind(record);
    QString contentType;
    if (kind == 0)
        contentType = MakeMultipartAlternativeLine(boundary);
    else if (kind == 1)
        contentType = MakeMultipartRelatedLine(boundary);
    else
        contentType = MakeContentTypeLine(ContentTypeMultipartMixed, QString(), boundary, &account);
    // A news article sent as HTML carries the type of its HTML body too, or readers would take
    // the multipart body for plain text.
    return buildMailHeaderBlock(account, record, extraHeaders, dateLine, boundary, contentType, account.isNews);
}

// Adds the body without the end-of-data line, which the callers append. The order of the tests,
// HTML before attachments before plain text, matches that of the header block; changing it in one
// place only would announce a type the body does not have.
bool CSmtpManeger::appendRawBody(QString& out, const OutgoingAccountSettings& job, const ParsedMessageRecord& record,
                                 const QString& boundary) const
{
    if (IsHtmlSending(record))
        return appendHtmlBody(out, &job, record, boundary);
    if (record.attachmentCount > 0)
        return appendMixedBody(out, &job, record, boundary);
    if (record.body.isEmpty()) {
        out += kCrLf;
        return true;
    }
    int index = 0;
    int encoding = 0;
    // Line ends are put right before the encoding, since base64 hides them from any later step.
    const QString text = withCrLf(record.body);
    ChooseBodyCharset(job.charsetCode, job.transferEncoding, record, &index, &encoding);
    // Plain ASCII in 7 or 8 bits needs no conversion, so the text itself is used.
    QString body = index == kSendCharsetUsAscii && (encoding == Encoding7Bit || encoding == Encoding8Bit)
                       ? text
                       : encodeBodyText(index, encoding, text);
    const bool jis = index == kSendCharsetIso2022Jp || index == 0;
    // ISO-2022-JP switches character sets with escape sequences and has to end in ASCII. Text that
    // ends neither with a line break nor with ESC ( B gets that sequence added. For base64 and
    // quoted-printable it would land outside the encoded data, so they are left out.
    if (jis && (encoding == Encoding7Bit || encoding == Encoding8Bit) && !body.endsWith(u'\n')
        && !body.endsWith(u"\x1b(B"_s))
        body += u"\x1b(B"_s;
    appendEncodedText(out, body, encoding);
    return true;
}

QString CSmtpManeger::EncodeTextForSending(const OutgoingAccountSettings* job, const QString& text, int* charsetIndex,
                                           int* encoding) const
{
    const OutgoingAccountSettings account = resolvedAccount(job);
    int index = 0;
    int chosenEncoding = 0;
    const QString source = withCrLf(text);
    // The choice is made from the text alone, after its line ends are put right. The result is not
    // dot-stuffed yet, so callers that send it do that themselves; charsetIndex and encoding may
    // be null.
    ChooseBodyCharsetForText(account.charsetCode, account.transferEncoding, source, &index, &chosenEncoding);
    if (charsetIndex)
        *charsetIndex = index;
    if (encoding)
        *encoding = chosenEncoding;
    return encodeBodyText(index, chosenEncoding, source);
}

QString CSmtpManeger::BuildMixedBody(const OutgoingAccountSettings* job, const ParsedMessageRecord& record,
                                     const QString& boundary) const
{
    QString body;
    return appendMixedBody(body, job, record, boundary) ? body : QString();
}

bool CSmtpManeger::appendMixedBody(QString& out, const OutgoingAccountSettings* job, const ParsedMessageRecord& record,
                                   const QString& boundary) const
{
    // A PGP body brings its own parts and closing boundary. An empty result means failure, since a
    // finished one holds at least its boundary lines.
    if (isPgpMimeRecord(record)) {
        const QString body = BuildPgpMimeBody(job, record, boundary);
        out += body;
        return !body.isEmpty();
    }
    const OutgoingAccountSettings account = resolvedAccount(job);
    int index = 0;
    int encoding = 0;
    const QString text = EncodeTextForSending(&account, record.body, &index, &encoding);
    // In MIME the CR LF before the two dashes belongs to the boundary, not to the part before it,
    // so the encoded text may end without a line end of its own.
    out += kCrLf + u"--"_s + boundary + kCrLf + MakeTextPartHeader(false, index, encoding) + kCrLf;
    appendEncodedText(out, text, encoding);
    const int count = std::min(record.attachmentCount, ParsedMessageRecord::kMaxAttachments);
    for (int i = 0; i < count; ++i) {
        // One refused attachment fails the whole body rather than sending a message without it.
        // What was already added to out stays there, so callers must drop it on false.
        if (!appendAttachmentPart(out, &account, record.attachmentPaths[i], boundary, record.attachmentEncoding,
                                  QString()))
            return false;
    }
    out += kCrLf + u"--"_s + boundary + u"--"_s + kCrLf;
    return true;
}

QString CSmtpManeger::BuildAttachmentPart(const OutgoingAccountSettings* job, const QString& path,
                                          const QString& boundary, int encoding, const QString& contentId) const
{
    QString part;
    return appendAttachmentPart(part, job, path, boundary, encoding, contentId) ? part : QString();
}

bool CSmtpManeger::appendAttachmentPart(QString& out, const OutgoingAccountSettings* job, const QString& path,
                                        const QString& boundary, int encoding, const QString& contentId) const
{
    // With the setting on, a stored message goes as a message part of its own; the encoding and
    // the content id passed in play no part there.
    if (EnableMessageRfc822 && !EmlExt.isEmpty() && GetPathExtension(path).compare(EmlExt, Qt::CaseInsensitive) == 0) {
        const QString part = BuildMessagePart(job, path, boundary);
        out += part;
        return !part.isEmpty();
    }
    const std::optional<QByteArray> data = readAttachment(path);
    if (!data)
        return false;
    // An unknown encoding value travels as base64, which its header lines already say, rather
    // than as a part without its data.
    const int dataEncoding
        = encoding == AttachmentUuencode || encoding == AttachmentBinHex ? encoding : AttachmentBase64;
    const QString head = kCrLf + u"--"_s + boundary + kCrLf;
    if (JisAttachment) {
        const QString type = MakeContentTypeLine(ContentTypeByExtensionIso2022Jp, path, QString(), job);
        // A NUL byte marks the file as binary whatever its extension says, and it then takes the
        // ordinary way below. Text is recoded to ISO-2022-JP, so it goes in 7 bits and needs no
        // transfer encoding.
        if (type.contains(u": text/") && !data->contains('\0')) {
            QString text = MakeStringFromMbcs(data->constData(), data->size());
            text = HalfWidthKanaToFullWidth(withCrLf(text));
            out += head + type + kCrLf + u"Content-Transfer-Encoding: 7bit"_s + kCrLf + kCrLf;
            appendStuffed(out, bytesAsText(TheMailManager().EncodeTextForSendCharset(kSendCharsetIso2022Jp, text)));
            return true;
        }
    }
    out += head + MakeAttachmentContentType(path, dataEncoding, job) + kCrLf;
    out += MakeTransferEncodingLine(dataEncoding) + kCrLf;
    // A part with a content id, which an HTML body can refer to, gets that line in place of the
    // disposition line.
    if (!contentId.isEmpty())
        out += u"Content-ID: <"_s + SevenBitHeaderValue(contentId) + u">"_s + kCrLf;
    else
        out += MakeContentDisposition(0, path, true, job);
    out += kCrLf;
    // An empty file is a part with header lines only; there is nothing to encode.
    if (data->isEmpty())
        return true;
    // The begin line names the file as the part's header lines do: on one line.
    const QByteArray name
        = TextToCodePageBytes(kSystemCodePage, OneLineHeaderValue(GetPathFileName(path))).value_or(QByteArray());
    switch (dataEncoding) {
    case AttachmentUuencode:
        // Uuencoded lines begin with a length character, which is "." for a line of 14 bytes (32 +
        // 14 = 46), so they need dot-stuffing, unlike base64.
        appendStuffed(out, bytesAsText(UuEncode(data->constData(), data->size(), name)));
        break;
    case AttachmentBinHex:
        appendStuffed(out, bytesAsText(BinHexEncode(data->constData(), data->size(), GetPathFileName(path))));
        break;
    default:
        appendBase64(out, *data);
        break;
    }
    out += kCrLf;
    return true;
}

QString CSmtpManeger::BuildMessagePart(const OutgoingAccountSettings* job, const QString& path,
                                       const QString& boundary) const
{
    const std::optional<QByteArray> data = readAttachment(path);
    if (!data)
        return {};
    // The stored message goes as it is, with its lines ended by CR LF and dot-stuffed like every
    // other line, so that a "." line in it cannot end the transfer.
    QString part = kCrLf + u"--"_s + boundary + kCrLf
                   + MakeContentTypeLine(ContentTypeMessageRfc822, path, QString(), job) + kCrLf
                   + u"Content-Transfer-Encoding: 7bit"_s + kCrLf + MakeMessagePartDisposition(path, true, job) + kCrLf;
    // The line ends are mended on the bytes, without decoding them, because a stored message can
    // hold parts in different charsets.
    appendStuffed(part, bytesAsText(bytesWithCrLf(*data)));
    return part;
}

QString CSmtpManeger::BuildPgpMimeBody(const OutgoingAccountSettings* job, const ParsedMessageRecord& record,
                                       const QString& boundary) const
{
    (void)job;
    // The last attachment decides the form. If it is no ".sig" file, an application/pgp-encrypted
    // part comes before it; with a ".sig" and at least one more attachment the signed text is read
    // from its file; with a ".sig" alone the first part is made from the record's body.
    const int count = std::min(record.attachmentCount, ParsedMessageRecord::kMaxAttachments);
    if (count < 1)
        return {};
    const QString& last = record.attachmentPaths[count - 1];
    QString body = kCrLf + u"--"_s + boundary + kCrLf;
    if (!isSignature(last)) {
        body += u"Content-Type: application/pgp-encrypted"_s;
    } else if (count >= 2) {
        // The signed text as the signature was made over it, unchanged.
        bool ok = false;
        const QString signedText = ReadUnicodeTextFile(TheOutgoingServices().PgpSignedTextPath(),
                                                       qint64(MaxAttachmentFileMB) * 1048576, &ok, true);
        if (!ok) {
            if (!QuietBuild.load())
                MessageBoxByStringId(AttachmentRefusedStringId, MB_OK | MB_ICONWARNING);
            return {};
        }
        // The receiving side takes the stuffed dots out again, so the signature still matches. No
        // header lines are written before this text, so the file has to begin with those of the
        // part.
        appendStuffed(body, signedText);
        const QString second = BuildPgpSecondPart(last, boundary);
        if (second.isEmpty())
            return {};
        return body + second + kCrLf + u"--"_s + boundary + u"--"_s + kCrLf;
    } else {
        // The subject counts too: a Japanese subject over an ASCII body gives the ISO-2022-JP
        // label.
        const bool wide = HasNonAsciiChar(record.body) || HasNonAsciiChar(record.subject);
        body += wide ? u"Content-Type: text/plain; charset=ISO-2022-JP"_s
                     : u"Content-Type: text/plain; charset=US-ASCII"_s;
    }
    body += kCrLf + u"Content-Transfer-Encoding: 7bit"_s + kCrLf + kCrLf;
    // The text is encoded as ISO-2022-JP under either label, which fits because pure ASCII text
    // has the same bytes in both. For an encrypted message the body is left out here.
    if (isSignature(last) && !record.body.isEmpty())
        appendStuffed(body, bytesAsText(TheMailManager().EncodeTextForSendCharset(
                                kSendCharsetIso2022Jp, HalfWidthKanaToFullWidth(withCrLf(record.body)))));
    const QString second = BuildPgpSecondPart(last, boundary);
    if (second.isEmpty())
        return {};
    return body + second + kCrLf + u"--"_s + boundary + u"--"_s + kCrLf;
}

QString CSmtpManeger::BuildPgpSecondPart(const QString& path, const QString& boundary) const
{
    // A refused file gives an empty string, on which BuildPgpMimeBody gives up the whole body.
    const std::optional<QByteArray> data = readAttachment(path);
    if (!data)
        return {};
    QString part = kCrLf + u"--"_s + boundary + kCrLf
                   + (isSignature(path) ? u"Content-Type: application/pgp-signature"_s
                                        : u"Content-Type: application/octet-stream"_s)
                   + kCrLf + u"Content-Transfer-Encoding: 7bit"_s + kCrLf + kCrLf;
    if (!data->contains('\0'))
        appendStuffed(part, withCrLf(MakeStringFromMbcs(data->constData(), data->size())) + kCrLf);
    return part;
}
