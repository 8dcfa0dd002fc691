/*
 * Builds the program's own X-Korvi header lines, reads them back, and uses them to find stored
 * messages. Writers and readers come in pairs that must agree on exact text: the log line, the
 * attachment list and the scheduled time each have a fixed layout that the matching reader checks,
 * and input of another layout gives an empty string, -1, 0 or false. Fields of this family that
 * arrive in foreign text are renamed, so the readers do not take them for the program's own.
 * Copies of a composition are found by the own message id in each stored header, and deletion
 * builds on that search.
 */
#include "mail/own_header_fields.h"

#include "foundation/data_folder.h"
#include "foundation/text_search.h"
#include "mail/folder_files.h"
#include "mail/header_fields.h"
#include "mail/header_rewriting.h"
#include "mail/job_state.h"
#include "mail/mail_dates.h"
#include "mail/mail_manager.h"
#include "mail/message_list_records.h"
#include "mail/outgoing_header_lines.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace {

// The CR LF in front ties the match to the start of a line, so the same words inside another
// field's value do not count. FindSendReservedTime adds this constant's size to the match to reach
// the digits, and MakeSendReservedLine writes the same text, so the two must change together.
constexpr QStringView kSendReservedTime = u"\r\nX-Korvi-SendReserved: 2 ";
// The CR LF at the end is part of the match: a value such as "10" or "1 x" is not a plain
// reservation.
constexpr QStringView kPlainReservationLine = u"X-Korvi-SendReserved: 1\r\n";
constexpr qsizetype kScheduledTimeDigits = kSendReservedTimeDigits;

// Whether a line of the header bytes (the first, or one behind a line feed) begins with the
// prefix of the program's own fields, in any case: only then can RenameOwnFieldLines change it.
bool HasOwnFieldPrefixLine(QByteArrayView header)
{
    // Kept in lower case by convention only, since the comparison ignores case; it must stay the
    // same prefix that RenameOwnFieldLines tests.
    constexpr QByteArrayView prefix = "x-korvi";
    qsizetype lineStart = 0;
    while (lineStart >= 0 && lineStart < header.size()) {
        const QByteArrayView line = header.sliced(lineStart);
        if (line.size() >= prefix.size() && line.first(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0)
            return true;
        // Lines end at any line feed here, while RenameOwnFieldLines ends them at CR LF. This test
        // may therefore say true for a header that the renaming leaves alone, but it does not miss
        // a line that would be renamed.
        const qsizetype lineFeed = header.indexOf('\n', lineStart);
        lineStart = lineFeed < 0 ? -1 : lineFeed + 1;
    }
    return false;
}

// Renames every header line that begins with "X-Korvi" (case ignored) to "X-Korvi-Org-" + line.
QString RenameOwnFieldLines(QStringView message)
{
    // Copies the header line by line with the CR LF included, so only the inserted prefix changes
    // the length; the body follows in one piece. "X-Korvi-Status: 1" becomes
    // "X-Korvi-Org-X-Korvi-Status: 1", which no reader here accepts as a status. A line that
    // already carries the prefix gets it once more.
    const qsizetype headerEnd = HeaderPartLength(message);
    QString result;
    // The 64 spare characters hold five prefixes of 12 characters before the string has to grow.
    result.reserve(message.size() + 64);
    qsizetype lineStart = 0;
    while (lineStart < headerEnd) {
        qsizetype lineEnd = message.indexOf(u"\r\n", lineStart);
        // The last header line may have no CR LF within the header part; it then ends at
        // headerEnd, which also ends the loop.
        lineEnd = lineEnd < 0 || lineEnd >= headerEnd ? headerEnd : lineEnd + 2;
        const QStringView line = message.mid(lineStart, lineEnd - lineStart);
        if (line.startsWith(u"X-Korvi", Qt::CaseInsensitive))
            result += u"X-Korvi-Org-"_s;
        result += line;
        lineStart = lineEnd;
    }
    result += message.mid(headerEnd);
    return result;
}

// The attachment form of a part by its decoded header.
int AttachmentEncodingOfPartHeader(const CMailManeger& manager, const QString& header)
{
    int mainType = 0;
    int subtype = 0;
    int charsetNumber = 0;
    int transferEncoding = 0;
    QString name;
    manager.ClassifyContentHeaders(header, &mainType, &subtype, &charsetNumber, &name, &transferEncoding);
    // Uuencode can show in the subtype or in the transfer encoding, so both are tested. BinHex is
    // told by the subtype alone, and whatever is left counts as Base64.
    if (subtype == SubtypeUuencode || transferEncoding == EncodingUuencode)
        return AttachmentUuencode;
    return subtype == SubtypeMacBinHex ? AttachmentBinHex : AttachmentBase64;
}

// This overload and the next one let the template below treat characters and raw bytes alike: the
// type of the view picks the matching decoder.
QString DecodedHeaderText(const CMailManeger& manager, QStringView header)
{
    return manager.DecodeHeaderText(header);
}

QString DecodedHeaderText(const CMailManeger& manager, QByteArrayView header)
{
    return manager.DecodeHeaderTextA(header);
}

template <typename View>
int AttachmentEncodingOfPart(const CMailManeger& manager, View text, int partIndex, View boundary)
{
    qsizetype start = 0;
    // Yields the length of the part and puts its position into start. Without such a part the
    // result is 0, the same value as AttachmentBase64, so a caller cannot tell the two apart.
    const qsizetype length = header_text::MultipartPartOf(manager, partIndex, boundary, text, &start);
    if (length <= 0)
        return 0;
    // The length is cut to what the text still holds behind start, because sliced() requires a
    // range inside the view.
    const View part = text.sliced(start, std::min(length, text.size() - start));
    return AttachmentEncodingOfPartHeader(
        manager, DecodedHeaderText(manager, part.first(header_text::HeaderLengthOf(manager, part))));
}

}  // namespace

// Returns the message numbers in ascending order. With exact the stored id must equal
// compositionId; otherwise it need only begin with it, so "abc" also finds "abc-2". An empty id is
// refused at the start because every value begins with an empty string and the whole folder would
// match.
QList<int> CMailManeger::FindStoredCopies(const QString& folder, const QString& compositionId, bool exact) const
{
    QList<int> copies;
    const int count = CountFolderMessages(folder, nullptr);
    if (count <= 0 || compositionId.isEmpty())
        return copies;
    const QString status = ReadFolderStatus(folder);
    const QString index = ReadFolderIndex(folder);
    // The index is checked for the last message number before the records are filled from it; a
    // folder that fails the check gives an empty list.
    if (!IsMessageIndexValid(count - 1, index))
        return copies;
    // One pass over the index for every record: looking each record up by number would walk the
    // index from its start again for every message.
    std::vector<MessageListRecord> records(static_cast<size_t>(count));
    const int parsed = int(FillListRecords(records, index, status));
    // The loop runs to the number of records really filled, which may differ from the folder's
    // message count. Skipped records still use up their number, so n stays the position in the
    // folder.
    for (int n = 0; n < parsed; ++n) {
        if (records[size_t(n)].valid == 0)
            continue;
        const QString text = ReadListItemText(folder, n, records.data(), parsed);
        const QStringView header = QStringView(text).first(SplitHeaderBody(text));
        const QString value = HeaderFieldValue(GetHeaderField(header, QStringView(kOwnMessageIdHeader)),
                                               QStringView(kOwnMessageIdHeader));
        if (exact ? value == compositionId : value.startsWith(compositionId))
            copies.append(n);
    }
    return copies;
}

// Matches by the beginning of the id, so all copies whose id extends compositionId go together.
// When the local folder lists no copy, the method returns before the remote folder is asked.
void CMailManeger::DeleteStoredCopies(const QString& folder, const QString& compositionId, int listFlag)
{
    const QList<int> copies = FindStoredCopies(folder, compositionId, false);
    if (copies.isEmpty())
        return;
    if (MailListServices* const list = TheMailListServices())
        list->DeleteMessages(folder, copies, listFlag);
    // The remote side needs both services and an IMAP folder. It gets the id instead of the
    // message numbers, which are positions in the local folder.
    MailTransportServices* const transport = TheMailTransportServices();
    MailFrameServices* const frame = TheMailFrameServices();
    if (transport && frame && transport->IsRemoteImapFolder(folder))
        frame->DeleteRemoteCopiesById(folder, compositionId);
}

int CMailManeger::GetAttachmentEncoding(QStringView text, int partIndex, QStringView boundary) const
{
    return AttachmentEncodingOfPart(*this, text, partIndex, boundary);
}

int CMailManeger::GetAttachmentEncodingA(QByteArrayView bytes, int partIndex, QByteArrayView boundary) const
{
    return AttachmentEncodingOfPart(*this, bytes, partIndex, boundary);
}

QString CMailManeger::MakeStatusHeaderLine(int value) const
{
    // Writes one digit, and any value besides 1 and 2 becomes 0. These are the codes of
    // AttachmentEncodingCode, which the parser of stored messages takes back from the first
    // character of the value.
    const QChar digit = value == 1 ? u'1' : value == 2 ? u'2' : u'0';
    return u"X-Korvi-Status: "_s + digit + u"\r\n"_s;
}

QString CMailManeger::MakeLogHeader(const QString& fileName, qint64 offset, qint64 length) const
{
    // ParseLogHeaderLine splits the value at blanks and wants three items, so a file name reads
    // back only if it has no blank and at most 50 characters.
    if (fileName.isEmpty())
        return {};
    return u"X-Korvi-Log: %1 %2 %3\r\n"_s.arg(fileName).arg(offset).arg(length);
}

QString CMailManeger::ParseLogHeaderLine(QStringView message, qint64* offset, qint64* length) const
{
    *offset = 0;
    *length = 0;
    // Both results are zero until everything has been checked, so a failure leaves 0 and 0 with an
    // empty name. "a1.mbx 0 512" gives the name "a1.mbx", offset 0 and length 512; a length of 0
    // or a negative offset is refused.
    const QString value = TrimWhiteSpace(MessageHeaderFieldValue(message, u"X-Korvi-Log:")).toString();
    const QStringList items = value.split(u' ', Qt::SkipEmptyParts);
    if (items.size() != 3 || items[0].size() > 50)
        return {};
    bool offsetOk = false;
    bool lengthOk = false;
    const qint64 offsetValue = items[1].toLongLong(&offsetOk);
    const qint64 lengthValue = items[2].toLongLong(&lengthOk);
    if (!offsetOk || !lengthOk || offsetValue < 0 || lengthValue <= 0)
        return {};
    *offset = offsetValue;
    *length = lengthValue;
    return items[0];
}

QString CMailManeger::ComputeMessageUidl(QStringView messageText, bool textIsBytes) const
{
    // A Message-Id is ASCII, so a text whose characters hold bytes reads the same.
    Q_UNUSED(textIsBytes);
    return GetMessageId(messageText);
}

QString CMailManeger::RenameForeignOwnFields(const QString& messageText) const
{
    return RenameOwnFieldLines(messageText);
}

QByteArray CMailManeger::RenameForeignOwnFieldsA(const QByteArray& messageText) const
{
    // Only the header changes, so a large body is neither converted nor copied. Latin-1 maps
    // every byte to one character and back, so the header's bytes pass unchanged.
    const qsizetype headerEnd = HeaderPartLength(QByteArrayView(messageText));
    // Nearly every message has no line that could be renamed: it is passed on without a copy.
    if (!HasOwnFieldPrefixLine(QByteArrayView(messageText).first(headerEnd)))
        return messageText;
    const QString header = QString::fromLatin1(QByteArrayView(messageText).first(headerEnd));
    const QString renamed = RenameOwnFieldLines(header);
    // The quick test also accepts a line behind a bare line feed, which the renaming leaves as it
    // is. An equal result then hands back the original bytes without joining header and body
    // again.
    if (renamed == header)
        return messageText;
    return renamed.toLatin1().append(QByteArrayView(messageText).sliced(headerEnd));
}

QString CMailManeger::MakeReceiveLogName(int accountIndex) const
{
    const QString folder = GetDataSubFolder(u"Log/Receive/"_s);
    if (folder.isEmpty())
        return {};
    // The account index counts from 0 and the name from 1, so index 2 gives a name that begins
    // with "a3_". The current day is part of the name, which gives each account one log file a
    // day.
    return folder + u"a%1_%2.mbx"_s.arg(accountIndex + 1).arg(QDate::currentDate().toString(u"yyMMdd"_s));
}

QString MakeAttachmentFileField(const QStringList& paths)
{
    QString field;
    for (const QString& path : paths) {
        // An empty string marks the first entry, which gets the field name; later entries get as
        // many blanks as the name is long, which makes them folded continuation lines. The paths
        // "a.txt" and "b c.txt" give the name and a.txt, on the first line and 25 blanks and "b
        // c.txt", on the second. An empty list gives no field at all.
        field += field.isEmpty() ? kAttachmentFileField.toString() : QString(kAttachmentFileField.size(), u' ');
        if (path.contains(u' ') || path.contains(u','))
            field += u'"' + path + u'"';
        else
            field += path;
        field += u",\r\n"_s;
    }
    return field;
}

QStringList SplitAttachmentFileList(QStringView value)
{
    QStringList entries;
    QString entry;
    bool quoted = false;
    // Trimming removes the blanks that folding left in front of an entry. The comma behind the
    // last path leaves an empty piece, which is dropped here.
    auto finish = [&] {
        const QString trimmed = TrimWhiteSpace(entry).toString();
        if (!trimmed.isEmpty())
            entries.append(trimmed);
        entry.clear();
    };
    for (QChar ch : value) {
        // A quote only switches the state and is not copied, so a comma between quotes stays in
        // the entry. With an unclosed quote the rest of the value becomes one entry.
        if (ch == u'"')
            quoted = !quoted;
        else if (ch == u',' && !quoted)
            finish();
        else
            entry += ch;
    }
    finish();
    return entries;
}

QString MakeSendReservedLine(qint64 time)
{
    // The number is padded with zeros on the left: 1500 becomes sixteen zeros and 1500. A positive
    // qint64 has at most 19 digits, so it fits the 20 that the reader insists on.
    return u"X-Korvi-SendReserved: 2 "_s + u"%1"_s.arg(time, kScheduledTimeDigits, 10, QChar(u'0')) + u"\r\n"_s;
}

qsizetype FindSendReservedTime(QStringView messageText)
{
    // Only the header counts: a quoted or forwarded message in the body must not schedule this one.
    const QStringView header = messageText.left(HeaderPartLength(messageText));
    // Only the first such line is looked at: if its value is malformed, the result is -1 even when
    // a later line would do. The header is the beginning of the message, so the position holds for
    // messageText as well.
    const qsizetype found = FindNoCase(header, kSendReservedTime);
    if (found < 0)
        return -1;
    const qsizetype start = found + kSendReservedTime.size();
    // The end of the line is looked for in the whole message, so it is found whether or not the
    // header part includes the CR LF of its last field.
    const qsizetype lineEnd = messageText.indexOf(u"\r\n", start);
    const QStringView digits = messageText.mid(start, lineEnd < 0 ? -1 : lineEnd - start);
    if (digits.size() != kScheduledTimeDigits || !IsAllDigits(digits))
        return -1;
    return start;
}

qint64 ParseSendReservedTime(QStringView messageText)
{
    const qsizetype start = FindSendReservedTime(messageText);
    if (start < 0)
        return -1;
    const QStringView digits = messageText.mid(start, kScheduledTimeDigits);
    bool ok = false;
    // Twenty digits can exceed the range of qint64, and the conversion then fails. Such a line has
    // a position in FindSendReservedTime but no time here.
    const qint64 time = digits.toLongLong(&ok);
    return ok ? time : -1;
}

SendReservedHeader ReadSendReservedHeader(QStringView messageText)
{
    SendReservedHeader result;
    const QStringView header = messageText.left(HeaderPartLength(messageText));
    // The plain line stands on a line of its own (the first, or one behind a CR LF): a received
    // field renamed by the store never matches.
    for (qsizetype at = 0; at >= 0 && at < header.size();) {
        if (header.sliced(at).startsWith(kPlainReservationLine, Qt::CaseInsensitive)) {
            result.plain = true;
            break;
        }
        const qsizetype lineEnd = header.indexOf(u"\r\n", at);
        at = lineEnd < 0 ? -1 : lineEnd + 2;
    }
    // The two results are independent, and a message may have both lines. The whole message is
    // passed on because the time reader cuts off the body itself.
    result.stamp = ParseSendReservedTime(messageText);
    return result;
}

bool ParseParentValue(QStringView value, ParentReference* reference)
{
    const QList<QStringView> items = value.split(u'\t');
    if (items.size() < 4)
        return false;
    // Text that is not a number converts to 0 and is refused with the other kinds. The reference
    // is filled only after this test. Items behind the fourth are ignored, so the note ends at the
    // next TAB.
    const int kind = items[0].toInt();
    if (kind != 1 && kind != 2)
        return false;
    reference->kind = kind;
    reference->folder = items[1].toString();
    reference->number = items[2].toString();
    reference->note = items[3].toString();
    return true;
}

int ParseStatus2Value(QStringView value)
{
    const QStringView trimmed = TrimWhiteSpace(value);
    // The value must be this one character once trimmed: "3" gives 3, while "0", "5" and "12" give
    // 0.
    if (trimmed.size() == 1 && trimmed[0] >= u'1' && trimmed[0] <= u'4')
        return trimmed[0].unicode() - u'0';
    return 0;
}
