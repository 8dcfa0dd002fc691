/*
 * Turns the text of a stored or received message into a ParsedMessageRecord, and sorts out the
 * extra header lines that the record has no place for. Loading goes through ParseMessageHeader,
 * which hands over to ParseMessageHeaderHtml when the caller asks for an HTML path and
 * FindHtmlAttachment reports an HTML body; both set the body first and finish in fillHeaderFields.
 * Global settings such as PriorNewsgroups, MultiFieldSwitch and MultiMessageIdCount steer what is
 * read, so the same text can give different records. List fields are fixed arrays with a count,
 * and entries behind the count mean nothing.
 */
#include "mail/parsed_message_record.h"

#include "foundation/account_paths.h"
#include "foundation/char_classes.h"
#include "foundation/data_folder.h"
#include "foundation/file_io.h"
#include "foundation/japanese_unicode.h"
#include "foundation/mailer_settings.h"
#include "foundation/paths.h"
#include "foundation/string_lists.h"
#include "foundation/text_search.h"
#include "mail/dot_stuffing.h"
#include "mail/header_fields.h"
#include "mail/html_image_references.h"
#include "mail/job_state.h"
#include "mail/mail_manager.h"
#include "mail/mail_text_utilities.h"
#include "mail/own_header_fields.h"

#include <QFileInfo>
#include <QStringList>

using namespace Qt::StringLiterals;

// When not zero, fillHeaderFields joins all Cc fields of the header into one list; with zero only
// the first Cc field is read.
int MultiFieldSwitch = 0;

namespace {

// References longer than this are replaced by the own id alone.
constexpr qsizetype kMaxReferencesChars = 30720;
// The PGP test's answer for a message without PGP data.
constexpr int kNoPgpData = 10;
// Lines of a header that the extra-field extraction looks at.
constexpr int kMaxExtraHeaderLines = 1200;

// The unfolded value of the first field of that name in the header; empty when absent. Lines that
// end in a bare LF are unfolded like CR LF lines.
QString unfoldedValue(const HeaderFieldIndex& header, QStringView name)
{
    const QStringView field = header.Field(name);
    if (field.isEmpty())
        return {};
    QString value = HeaderFieldValue(field, name);
    // CR LF pairs are first reduced to LF and then every LF becomes CR LF. Replacing LF at once
    // would turn an existing CR LF into CR CR LF.
    if (HasBareLf(value))
        value.replace(u"\r\n"_s, u"\n"_s).replace(u'\n', u"\r\n"_s);
    return UnfoldHeaderLines(value);
}

// Builds the field index for a single lookup. Code that reads several fields should make one
// HeaderFieldIndex and pass it, as fillHeaderFields does.
QString unfoldedValue(QStringView header, QStringView name)
{
    return unfoldedValue(HeaderFieldIndex(header), name);
}

// The unfolded value of the mail field, else of the news field (the other way round with
// PriorNewsgroups).
QString mailOrNewsValue(const HeaderFieldIndex& header, QStringView mailField, QStringView newsField)
{
    // The second field is used when the first has an empty value, not just when it is absent. A
    // message with a blank To and a Newsgroups field thus gives the newsgroups.
    const QStringView first = PriorNewsgroups ? newsField : mailField;
    const QStringView second = PriorNewsgroups ? mailField : newsField;
    const QString value = unfoldedValue(header, first);
    return value.isEmpty() ? unfoldedValue(header, second) : value;
}

// The same in the first n characters of the header.
QString mailOrNewsValue(const QString& header, qsizetype n, QStringView mailField, QStringView newsField)
{
    // The limit is brought into the range of the header, so a negative n reads nothing and one
    // that is too large reads it all.
    const QStringView text = QStringView(header).first(std::clamp<qsizetype>(n, 0, header.size()));
    return mailOrNewsValue(HeaderFieldIndex(text), mailField, newsField);
}

int splitAddresses(const QString& value, QString* list, int max)
{
    // The list must have room for max entries. Slots behind the returned count keep their old
    // text.
    QStringList items;
    const int count = SplitQuotedList(value, items, max, true, true);
    for (int i = 0; i < count; ++i)
        list[i] = items[i];
    return count;
}

// The accepted attachment references of a list, prefixed with the attachment folder.
int keepAllowedAttachmentPaths(const QStringList& references, QString* paths)
{
    int count = 0;
    for (const QString& reference : references) {
        // The test applies to the relative path as written, so it has to come before the
        // attachment folder is put in front. Refused entries leave no gap, and the numbers in
        // paths can therefore differ from those in the field.
        if (count < ParsedMessageRecord::kMaxAttachments && IsRelativePathAllowed(reference))
            paths[count++] = DataFolders.attachmentFolder + reference;
    }
    return count;
}

// The entries of the own attachment field as written (relative to the attachment folder).
QStringList attachmentReferences(const QString& value)
{
    QStringList items;
    SplitQuotedList(value, items, ParsedMessageRecord::kMaxAttachments, true, false);
    return items;
}

// The body behind the empty line, whichever line end it has.
QString bodyBehindHeader(const QString& text, qsizetype headerLength, bool undoDotStuffing)
{
    // headerLength is where the empty line begins. With CR LF there the body starts two characters
    // on, with a bare LF one: a headerLength of 6 gives 8 or 7. A message that ends at its header
    // has an empty body.
    qsizetype bodyStart = headerLength + 2;
    if (headerLength < text.size() && text[headerLength] == u'\n')
        bodyStart = headerLength + 1;
    QString body = bodyStart < text.size() ? text.sliced(bodyStart) : QString();
    return undoDotStuffing ? UndoDotStuffing(body, true) : body;
}

// The media type of a Content-Type value ("multipart/related"), lower case, without parameters.
QString mediaTypeOf(const QString& contentType)
{
    // "Multipart/Related; boundary=x" gives "multipart/related". Without a semicolon the whole
    // value is taken.
    return TrimWhiteSpace(QStringView(contentType)
                              .first(contentType.indexOf(u';') < 0 ? contentType.size() : contentType.indexOf(u';')))
        .toString()
        .toLower();
}

bool isHtmlFilePath(const QString& path)
{
    return path.endsWith(u".html", Qt::CaseInsensitive) || path.endsWith(u".htm", Qt::CaseInsensitive);
}

// Known fields: the ones the record and the program's own fields hold.
constexpr QStringView kKnownFieldNames[] = {
    u"Content-Type:", u"Content-Transfer-Encoding:",
    u"X-Korvi",       u"MIME-Version:",
    u"From:",         u"To:",
    u"Subject:",      u"Date:",
    u"Reply-To:",     u"Cc:",
    u"Bcc:",          u"X-Mailer:",
    u"In-Reply-To: ", u"References: ",
    u"Message-Id: ",  u"Newsgroups:",
    u"Followup-To:",  u"X-Newsreader:",
};

// The header fields of the record (sender through date) from the first headerLength characters;
// with shownImages the attachment list loses its first entry (the HTML file) and those images.
void fillHeaderFields(const CMailManeger& manager, const QString& text, qsizetype headerLength,
                      ParsedMessageRecord& record, bool keepThreadIds, const QStringList* shownImages)
{
    const QStringView header = QStringView(text).first(headerLength);
    const HeaderFieldIndex fields(header);
    record.sender = unfoldedValue(fields, u"From:");
    record.replyToCount
        = splitAddresses(unfoldedValue(fields, u"Reply-To:"), record.replyTo, ParsedMessageRecord::kMaxAddresses);
    // The to list holds newsgroups for a news message, and the bcc list below holds the
    // Followup-To groups in the same way.
    record.toCount = splitAddresses(mailOrNewsValue(fields, u"To:", u"Newsgroups:"), record.to,
                                    ParsedMessageRecord::kMaxAddresses);
    const QString cc = MultiFieldSwitch != 0
                           ? UnfoldHeaderLines(HeaderFieldValue(manager.JoinRepeatedField(header, u"Cc:"), u"Cc:"))
                           : unfoldedValue(fields, u"Cc:");
    record.ccCount = splitAddresses(cc, record.cc, ParsedMessageRecord::kMaxAddresses);
    record.bccCount = splitAddresses(mailOrNewsValue(fields, u"Bcc:", u"Followup-To:"), record.bcc,
                                     ParsedMessageRecord::kMaxAddresses);
    record.subject = unfoldedValue(fields, u"Subject:");

    // The entries stay relative to the attachment folder until keepAllowedAttachmentPaths has
    // checked them and added the folder.
    QStringList references = attachmentReferences(unfoldedValue(fields, kAttachmentFileField));
    if (shownImages) {
        // The HTML file and the images it shows are the body, not attachments.
        record.attachmentCount = int(references.size());
        // attachmentReferences asks for at most kMaxAttachments entries, which is what keeps this
        // loop inside the record's array. The paths are placed in the record because
        // DropAttachmentEntries works on the record.
        for (int i = 0; i < record.attachmentCount; ++i)
            record.attachmentPaths[i] = references[i];
        manager.DropAttachmentEntries(record, *shownImages);
        // A copy of the remaining entries is needed, since the next step writes its results into
        // the same array.
        references = QStringList(record.attachmentPaths, record.attachmentPaths + record.attachmentCount);
    }
    record.attachmentCount = keepAllowedAttachmentPaths(references, record.attachmentPaths);
    // The EncodeType setting is the default. A message with attachments overrides it by the first
    // character of its status field, so "2" gives AttachmentBinHex; a missing field or another
    // character leaves the setting in force.
    record.attachmentEncoding = std::clamp(EncodeType, 0, 2);
    if (record.attachmentCount > 0) {
        const QString status = unfoldedValue(fields, u"X-Korvi-Status: ");
        if (!status.isEmpty() && status[0] >= u'0' && status[0] <= u'2')
            record.attachmentEncoding = status[0].unicode() - u'0';
    }

    record.messageId = unfoldedValue(fields, u"Message-Id: ");
    const QString inReplyTo = unfoldedValue(fields, u"In-Reply-To: ");
    record.parentId = inReplyTo.isEmpty() ? QString() : ExtractBetweenDelimiters(inReplyTo, u'<', u'>', true, true);
    const QString threadReferences = unfoldedValue(fields, u"References: ");
    // With a MultiMessageIdCount of 1 the record keeps a single id from the field; with other
    // values it keeps the field as it stands.
    record.references = MultiMessageIdCount == 1 && !threadReferences.isEmpty()
                            ? ExtractBetweenDelimiters(threadReferences, u'<', u'>', true, true)
                            : threadReferences;
    // Prepares the record for an answer to this message: its own id becomes the parent and is
    // added to the references. The full field value goes in, not the shortened text set above,
    // because AppendToReferences does its own limiting.
    if (!keepThreadIds) {
        record.references = AppendToReferences(threadReferences, record.messageId);
        record.parentId = record.messageId;
    }

    const QString status2 = unfoldedValue(fields, u"X-Korvi-Status2: ");
    // Up to two digits are read so that "12" counts as 12 and is refused, instead of passing as 1.
    // Text behind the digits does not matter: "3 x" gives 3.
    qsizetype digits = 0;
    while (digits < status2.size() && digits < 2 && status2[digits].isDigit())
        ++digits;
    const int kind = digits > 0 ? status2.first(digits).toInt() : 0;
    // This assigns all flags anew, so a flag that comes from elsewhere has to be added after this
    // function has run.
    record.flags = kind >= 1 && kind <= 4 ? kind : 0;

    record.date = unfoldedValue(fields, u"Date:");
}

}  // namespace

// Gives the references for an answer to the message with this id. With MultiMessageIdCount at 1 or
// less, no references or too long a text, the id stands alone. With a count of 3, two earlier ids
// are kept and the new one is put behind them; from three earlier ids on, only two are taken over,
// so the result again has three.
QString AppendToReferences(const QString& references, const QString& id)
{
    const int keep = MultiMessageIdCount;
    if (keep <= 1 || references.isEmpty() || references.size() > kMaxReferencesChars)
        return id;
    // Ids are counted by their opening bracket. While there are fewer than the limit, nothing
    // needs to be cut.
    if (references.count(u'<') < keep)
        return references + id;
    QStringList ids;
    GetLastAngleItems(references, ids, keep - 1);
    return ids.join(QString()) + id;
}

void ParsedMessageRecord::Clear()
{
    sender.clear();
    subject.clear();
    body.clear();
    messageId.clear();
    parentId.clear();
    references.clear();
    date.clear();
    // The address and path arrays keep their old strings; a count of zero is what marks them as
    // empty. Code that reads a record must go by the counts.
    replyToCount = toCount = ccCount = bccCount = 0;
    attachmentCount = 0;
    attachmentEncoding = 0;
    flags = 0;
}

// Copies a record without its body and without attachments whose file no longer exists. Of three
// paths with the second file gone, the first and third end up in slots 0 and 1 and the count is 2.
void CopyParsedMessageRecord(const ParsedMessageRecord& source, ParsedMessageRecord& target)
{
    // Copying a record onto itself would clear its body below.
    if (&source == &target)
        return;
    // The count is limited to the size of the array, so a count out of range in the source cannot
    // lead the loop past its end.
    const int attachments = std::clamp(source.attachmentCount, 0, ParsedMessageRecord::kMaxAttachments);
    QString existing[ParsedMessageRecord::kMaxAttachments];
    int kept = 0;
    for (int i = 0; i < attachments; ++i) {
        if (QFileInfo::exists(source.attachmentPaths[i]))
            existing[kept++] = source.attachmentPaths[i];
    }
    // The plain assignment brings over every path and count, so the filtered list has to be
    // written after it.
    target = source;
    target.body.clear();
    for (int i = 0; i < kept; ++i)
        target.attachmentPaths[i] = existing[i];
    target.attachmentCount = kept;
}

QString CMailManeger::GetToOrNewsgroups(const QString& header, qsizetype n) const
{
    return mailOrNewsValue(header, n, u"To:", u"Newsgroups:");
}

QString CMailManeger::GetBccOrFollowupTo(const QString& header, qsizetype n) const
{
    return mailOrNewsValue(header, n, u"Bcc:", u"Followup-To:");
}

bool CMailManeger::IsKnownHeaderLine(QStringView line) const
{
    // The names are tested as prefixes in any case. "X-Korvi" has no colon and so covers the whole
    // family of own fields, while the names that end in a blank match only a line with a blank
    // behind the colon.
    for (const QStringView name : kKnownFieldNames) {
        if (line.startsWith(name, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Collects the header lines that the record does not hold, each ended by CR LF whatever line end
// it had. The omitted flag is only ever set to true, so the caller must start it at false. It may
// be null.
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
        // The limit counts every line looked at, including empty and known ones, not the lines
        // kept.
        ++lines;
        pos = next;
        if (line.isEmpty())
            continue;
        // Lines are judged one at a time. A continuation line is left out even when the field it
        // belongs to is kept, because the result consists of whole single lines.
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

QString CMailManeger::NormalizeExtraHeaderText(const QString& text, qsizetype n, bool* error) const
{
    // The final CR LF is removed first; otherwise the split would give an empty last line, and
    // that would count as an error.
    QStringView rest = QStringView(text).first(std::clamp<qsizetype>(n, 0, text.size()));
    if (rest.endsWith(u"\r\n"))
        rest.chop(2);
    // A field name as readers take one; anything else makes them end the header block there.
    const auto isFieldName = [](QStringView name) {
        // The name may hold the characters 33 to 126 except the colon. A blank is outside that
        // range, so a continuation line and a name such as "X Foo" are both refused.
        return !name.isEmpty() && std::all_of(name.begin(), name.end(), [](QChar c) {
            return c.unicode() > 32 && c.unicode() < 127 && c != u':';
        });
    };
    // The text is split at CR LF only, so a lone CR or LF is still inside its line here and makes
    // the line fail. TAB is allowed.
    const auto isControl = [](QChar c) { return c.unicode() < 32 && c != u'\t'; };
    QString result;
    bool failed = false;
    int lines = 0;
    for (const QStringView line : rest.split(u"\r\n")) {
        // Splitting an empty text still gives one empty line, which would be reported as an error
        // without this test.
        if (rest.isEmpty() || lines++ >= kMaxExtraHeaderLines)
            break;
        const qsizetype colon = line.indexOf(u':');
        const bool whole
            = colon > 0 && isFieldName(line.first(colon)) && std::none_of(line.begin(), line.end(), isControl);
        // The name as the program writes its own fields, so that "Message-Id:<x>" is known too.
        if (!whole || IsKnownHeaderLine(line) || IsKnownHeaderLine(line.first(colon).toString().append(u": "))) {
            // A refused line is left out and the others are still taken. The error flag is set to
            // true at the end if a line was refused and is otherwise left as the caller had it.
            failed = true;
            continue;
        }
        result.append(line);
        result.append(u"\r\n");
    }
    if (error && failed)
        *error = true;
    return result;
}

QString CMailManeger::ExtractExtraHeaderLines2(const QString& text, qsizetype n, bool* omitted) const
{
    return ExtractExtraHeaderLines(text, n, omitted);
}

QString CMailManeger::FindHtmlPath(const QString* paths, int count) const
{
    for (int i = 0; i < count; ++i) {
        if (isHtmlFilePath(paths[i]))
            return paths[i];
    }
    return {};
}

// Fills the record from the message text; an empty text gives false and leaves the record alone.
// With keepThreadIds false, the thread fields are set up for an answer. The search for an HTML
// body takes place only when htmlPath is given; without it the text behind the header is the body,
// whatever its type.
bool CMailManeger::ParseMessageHeader(const QString& text, ParsedMessageRecord& record, bool undoDotStuffing,
                                      bool keepThreadIds, QString* extraHeader, QString* htmlPath, int* htmlBody) const
{
    if (text.isEmpty())
        return false;
    const qsizetype headerLength = SplitHeaderBody(text);
    if (htmlPath) {
        QString folder;
        // Any kind but 0 goes to the HTML reader, which works out the kind again for itself. The
        // path found here is already in the caller's htmlPath.
        if (FindHtmlAttachment(text.first(headerLength), &folder, htmlPath) != 0)
            return ParseMessageHeaderHtml(text, record, undoDotStuffing, keepThreadIds, extraHeader, htmlBody);
    }
    if (htmlBody)
        *htmlBody = 0;
    if (extraHeader)
        *extraHeader = EnableExheader ? ExtractExtraHeaderLines(text, headerLength, nullptr) : QString();
    record.body = bodyBehindHeader(text, headerLength, undoDotStuffing);
    fillHeaderFields(*this, text, headerLength, record, keepThreadIds, nullptr);
    return true;
}

bool CMailManeger::ParseMessageHeaderHtml(const QString& text, ParsedMessageRecord& record, bool undoDotStuffing,
                                          bool keepThreadIds, QString* extraHeader, int* htmlBody) const
{
    if (text.isEmpty())
        return false;
    if (htmlBody)
        *htmlBody = 0;
    const qsizetype headerLength = SplitHeaderBody(text);
    QString folder;
    QString htmlPath;
    int kind = FindHtmlAttachment(text.first(headerLength), &folder, &htmlPath);
    if (extraHeader)
        *extraHeader = EnableExheader ? ExtractExtraHeaderLines(text, headerLength, nullptr) : QString();
    // The body from the message text is set first, so it remains in place when no HTML file can be
    // read.
    record.body = bodyBehindHeader(text, headerLength, undoDotStuffing);

    QStringList shownImages;
    if (kind >= 2) {
        const ByteBuffer file = ReadWholeFileToBuffer(htmlPath, std::max(MaxReceiveMailLen, 0), false, false);
        if (file && !htmlPath.isEmpty()) {
            const QString html = MakeStringFromMbcs(file.data(), file.length());
            // The HTML file replaces the body. The list of images it shows is collected here and
            // later taken out of the attachments, since those images appear within the body.
            record.body
                = TheFindReplaceManager().RewriteImagesForDisplay(html, &shownImages, GetPathFolder(htmlPath), nullptr);
            if (htmlBody)
                *htmlBody = 1;
        } else {
            // Without a readable file the kind falls back to 0. The body then stays plain and the
            // attachment list is not reduced.
            kind = 0;
        }
    } else if (kind == 1 && htmlBody) {
        *htmlBody = 1;
    }
    // Only for kinds 3 and 4 is the image list passed on, and a list that is passed, even an empty
    // one, makes fillHeaderFields take the HTML file out of the attachments.
    fillHeaderFields(*this, text, headerLength, record, keepThreadIds, kind == 3 || kind == 4 ? &shownImages : nullptr);
    return true;
}

// Tells where the HTML body of a message is. 0 means none; 1 and 2 mean that the message itself is
// HTML, without or with an existing attachment folder; 3 and 4 mean that an attached HTML file
// named in htmlPath is the body, where 3 stands for multipart/alternative or multipart/related
// with that file first. The folder result may be filled even when the answer is 0.
int CMailManeger::FindHtmlAttachment(const QString& header, QString* folder, QString* htmlPath) const
{
    folder->clear();
    htmlPath->clear();
    QString paths[ParsedMessageRecord::kMaxAttachments];
    const int count
        = keepAllowedAttachmentPaths(attachmentReferences(unfoldedValue(header, kAttachmentFileField)), paths);
    if (count > 0) {
        // The folder comes from the first accepted attachment alone, and it stays empty if that
        // folder is not on the disk.
        const QString first = GetPathFolder(paths[0]);
        if (FolderExists(first))
            *folder = first;
    }
    int mainType = 0;
    int subtype = 0;
    int charsetNumber = 0;
    int transferEncoding = 0;
    QString name;
    ClassifyContentHeaders(header, &mainType, &subtype, &charsetNumber, &name, &transferEncoding);
    const int textHtmlKind = folder->isEmpty() ? 1 : 2;
    if (mainType == MainTypeText && subtype == SubtypeHtml)
        return FindNoCase(header, u"text/html;") < 0 ? 0 : textHtmlKind;
    if (count == 0)
        return 0;
    // When the first attachment is not an HTML file, the Content-Type line is tried first and then
    // a later HTML file in the list.
    if (!isHtmlFilePath(paths[0])) {
        // A Content-Type line anywhere in the header counts, the first line included.
        if (FindNoCase(u"\r\n"_s + header, u"\r\nContent-Type: text/htm") >= 0)
            return textHtmlKind;
        const QString html = count >= 2 ? FindHtmlPath(paths, count) : QString();
        if (!html.isEmpty() && !header.isEmpty() && !folder->isEmpty() && QFileInfo(html).isFile()) {
            *htmlPath = html;
            return 4;
        }
        return 0;
    }
    // The file must still exist, because its content is to take the place of the body.
    if (folder->isEmpty() || !QFileInfo(paths[0]).isFile())
        return 0;
    *htmlPath = paths[0];
    // The media type is compared without parameters and in lower case, so the boundary text behind
    // it has no influence.
    const QString mediaType = mediaTypeOf(unfoldedValue(header, u"Content-Type:"));
    return mediaType == u"multipart/alternative" || mediaType == u"multipart/related" ? 3 : 4;
}

bool CMailManeger::LoadMessageRecord(const QString& folder, const QString& indexText, int n,
                                     ParsedMessageRecord& record, QString* extraHeader, QString* htmlPath,
                                     int* htmlBody) const
{
    return LoadMessageRecordFromText(ReadMessageText(folder, n, indexText), record, extraHeader, htmlPath, htmlBody);
}

bool CMailManeger::LoadMessageRecordFromText(const QString& text, ParsedMessageRecord& record, QString* extraHeader,
                                             QString* htmlPath, int* htmlBody) const
{
    // Stored text is read with dot-stuffing undone and with the thread ids as the message has
    // them.
    const bool parsed = ParseMessageHeader(text, record, true, true, extraHeader, htmlPath, htmlBody);
    // Added after parsing, since fillHeaderFields assigns the flags and would wipe out the bit.
    // Adding it leaves the status kind of 1 to 4 in the other bits.
    if (GetPgpState(record, text) != kNoPgpData)
        record.flags |= ParsedMessageRecord::kMayCarryPgpFlag;
    return parsed;
}

// Makes a message from a text file, addressed from the current account to itself, with the file
// name as subject. The file may have at most half of MaxReceiveMailLen. If it cannot be read, the
// result is false and the record keeps its old content.
bool CMailManeger::MakeMessageFromTextFile(const QString& path, ParsedMessageRecord& record) const
{
    const ByteBuffer file = ReadWholeFileToBuffer(path, std::max(MaxReceiveMailLen, 0) / 2, false, false);
    if (!file)
        return false;
    MailTransportServices* const transport = TheMailTransportServices();
    // Without a transport object the address is empty, yet the record still counts one recipient.
    const QString from = transport ? transport->MakeFromAddress() : QString();
    record.Clear();
    // Line ends become CR LF, the form that message text has elsewhere in the program.
    record.body = LfToCrLf(MakeStringFromMbcs(file.data(), file.length()));
    record.sender = from;
    record.to[0] = from;
    record.toCount = 1;
    record.subject = GetPathFileName(path);
    return true;
}
