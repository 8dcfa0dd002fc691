// Services on messages already stored in folders: the received source of a message kept in the
// receive log mailboxes, and the small header services of stored texts.

#include "mail/mail_manager.h"

#include "foundation/data_folder.h"
#include "foundation/file_io.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "foundation/text_search.h"
#include "mail/dot_stuffing.h"
#include "mail/header_rewriting.h"
#include "mail/parsed_message_record.h"
#include "platform/clock.h"
#include "resources/string_ids.h"

#include <QFileInfo>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Longest Subject taken into the name of a source work file.
constexpr qsizetype kSourceNameSubjectChars = 100;
constexpr int kIso2022JpCharset = 0;

void ShowSourceError(bool showErrors, int stringId)
{
    if (showErrors)
        MessageBoxByStringId(stringId, MB_OK | MB_ICONWARNING);
}

// The bytes as text, one character per byte.
QString BytesAsText(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes);
}

// The received bytes the stored message's "X-Korvi-Log: " field points at, when they lie in a
// receive log mailbox inside the receive log folder and carry the stored message's Message-Id
// (compared with dot-stuffing undone when undoStuffing is set; the text then stays so). Null on
// failure, after the failure's box.
std::optional<QString> ReadLoggedSource(const CMailManeger& manager, const QString& messageText, bool showErrors,
                                        bool undoStuffing)
{
    qint64 offset = 0;
    qint64 length = 0;
    const QString name = manager.ParseLogHeaderLine(messageText, &offset, &length);
    // The name comes from the message's header: anything that would lead out of the receive log
    // folder (a parent level, an absolute path, a link) is no source of ours.
    const QString mailbox = name.isEmpty() ? QString() : FileInsideFolder(DataFolders.receiveLogFolder, name);
    if (mailbox.isEmpty()) {
        ShowSourceError(showErrors, NoSourceDataStringId);
        return std::nullopt;
    }
    if (!QFileInfo(mailbox).isFile()) {
        ShowSourceError(showErrors, SourceDataMissingStringId);
        return std::nullopt;
    }
    if (length > qint64(MaxAttachmentFileMB) << 20) {
        if (showErrors)
            MessageBoxByStringId(SourceTooLargeStringId, MB_OK | MB_ICONWARNING, QString());
        return std::nullopt;
    }
    QByteArray bytes(qsizetype(length), Qt::Uninitialized);
    if (ReadFilePart(mailbox, offset, std::span<char>(bytes.data(), bytes.size())) != bytes.size()) {
        ShowSourceError(showErrors, SourceReadErrorStringId);
        return std::nullopt;
    }
    QString source = BytesAsText(bytes);
    if (undoStuffing) {
        // The end line goes, the line end before it stays: the message as its sender wrote it.
        if (source.endsWith(kEndOfDataText))
            source.chop(kEndOfDataText.size() - 2);
        source = UndoDotStuffing(source, false);
    }
    if (manager.GetMessageIdValue(messageText) != manager.GetMessageIdValue(source)) {
        ShowSourceError(showErrors, SourceMessageIdMismatchStringId);
        return std::nullopt;
    }
    return source;
}

}  // namespace

QString CMailManeger::GetMessageIdValue(QStringView messageText) const
{
    return TrimWhiteSpace(GetMessageId(messageText)).toString();
}

QString CMailManeger::GetSubjectValue(QStringView messageText) const
{
    return TrimWhiteSpace(MessageHeaderFieldValue(messageText, u"Subject:")).toString();
}

QString CMailManeger::ReadMessageSource(const QString& messageText, bool showErrors) const
{
    const std::optional<QString> source = ReadLoggedSource(*this, messageText, showErrors, true);
    if (!source)
        return {};
    QString subject = GetSubjectValue(messageText).left(kSourceNameSubjectChars);
    if (!subject.isEmpty() && subject.back().isHighSurrogate())
        subject.chop(1);  // never half a character in a file name
    const QString fileName = SanitizeFileName(subject) + EmlExt;
    const QString path = FileInsideFolder(DataFolders.workFolder, fileName);
    if (path.isEmpty() || !WriteBufferToFile(path, source->toLatin1(), false)) {
        ShowSourceError(showErrors, SourceReadErrorStringId);
        return {};
    }
    return path;
}

QString CMailManeger::ReadMessageSourceText(const QString& messageText, bool showErrors) const
{
    return ReadLoggedSource(*this, messageText, showErrors, false).value_or(QString());
}

// ---- Small services of stored texts ----

namespace {

// Lines of a permanent macro file, and the characters kept of each.
constexpr qsizetype kMacroLines = 24;
constexpr qsizetype kMacroLineChars = 2048;

}  // namespace

QByteArray CMailManeger::FixBareLfInHeader(const QByteArray& bytes) const
{
    // The header ends with its empty line; its line feed is the last one mended.
    QByteArray fixed;
    qsizetype copied = 0;
    qsizetype lineStart = 0;
    while (lineStart < bytes.size()) {
        const qsizetype lineFeed = bytes.indexOf('\n', lineStart);
        if (lineFeed < 0)
            break;
        const bool emptyLine = lineFeed == lineStart || (lineFeed == lineStart + 1 && bytes[lineStart] == '\r');
        if (lineFeed == 0 || bytes[lineFeed - 1] != '\r') {
            fixed.append(QByteArrayView(bytes).sliced(copied, lineFeed - copied));
            fixed.append("\r\n");
            copied = lineFeed + 1;
        }
        if (emptyLine)
            break;
        lineStart = lineFeed + 1;
    }
    if (copied == 0)
        return bytes;
    fixed.append(QByteArrayView(bytes).sliced(copied));
    return fixed;
}

QString CMailManeger::RemoveReceivedFields(QStringView header) const
{
    return RemoveFieldFromHeader(header, u"Received:");
}

QString CMailManeger::RemoveReceivedFieldsFromMessage(QStringView messageText) const
{
    return RemoveHeaderLine(messageText, u"Received:");
}

void CMailManeger::SetRecordKind(ParsedMessageRecord& record, int kind) const
{
    record.flags
        = (record.flags & ~ParsedMessageRecord::kStatusKindMask) | (kind & ParsedMessageRecord::kStatusKindMask);
}

bool CMailManeger::IsHtmlSendingRecord(const ParsedMessageRecord& record, bool checkHtmlPart) const
{
    return EnHtmlSending != 0 && (record.flags & ParsedMessageRecord::kHtmlSendingFlag) != 0
           && (!checkHtmlPart || !record.body.isEmpty());
}

int CMailManeger::EmptyNewsHook(void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*) const
{
    return 0;
}

bool CMailManeger::HasRepeatedField(QStringView text, QStringView fieldName) const
{
    return CollectFieldLines(text, fieldName, nullptr, 2) >= 2;
}

QString CMailManeger::GetPartHeaderAt(QStringView text, int n, qsizetype* bodyOffset) const
{
    *bodyOffset = 0;
    QString boundary;
    qsizetype start = 0;
    if (!GetMultipartBoundary(text, &boundary))
        return {};
    const qsizetype length = GetMultipartPart(n, boundary, text, &start);
    if (length <= 0)
        return {};
    const QStringView part = text.mid(start, length);
    const qsizetype headerLength = SplitHeaderBody(part);
    qsizetype behindEmptyLine = 0;
    GetBodyRange(part, &behindEmptyLine);
    *bodyOffset = start + behindEmptyLine;
    return part.first(headerLength).toString();
}

QByteArray CMailManeger::GetPartHeaderAtA(QByteArrayView bytes, int n, qsizetype* bodyOffset) const
{
    *bodyOffset = 0;
    QByteArray boundary;
    qsizetype start = 0;
    if (!GetMultipartBoundaryA(bytes, &boundary))
        return {};
    const qsizetype length = GetMultipartPartA(n, boundary, bytes, &start);
    if (length <= 0)
        return {};
    const QByteArrayView part = bytes.sliced(start, length);
    const qsizetype headerLength = SplitHeaderBodyA(part);
    qsizetype behindEmptyLine = 0;
    GetBodyRangeA(part, &behindEmptyLine);
    *bodyOffset = start + behindEmptyLine;
    return part.first(headerLength).toByteArray();
}

bool CMailManeger::IsRfc822Message(const QString& header) const
{
    return FindNoCase(GetHeaderField(header, u"Content-Type:"), u"message/rfc822") >= 0;
}

bool CMailManeger::IsMultipartAlternative(const QString& header) const
{
    return FindNoCase(GetHeaderField(header, u"Content-Type:"), u"multipart/alternative") >= 0;
}

QString CMailManeger::GetPermanentMacroLine(int n) const
{
    if (n < 0 || n > 9 || DataFolders.templateFolder.isEmpty())
        return {};
    const QString path = DataFolders.templateFolder + u"$permac%1.txt"_s.arg(n);
    QString lines[kMacroLines];
    const qsizetype count = ReadTextFileLines(path, lines, kMacroLines * (kMacroLineChars + 2));
    const int hour = platform::CurrentLocalDateTime().time().hour();
    return hour < count ? lines[hour].left(kMacroLineChars) : QString();
}

void CMailManeger::CopyRecordKeepingFiles(const ParsedMessageRecord& source, ParsedMessageRecord& target) const
{
    CopyParsedMessageRecord(source, target);
}

std::unique_ptr<char[]> CMailManeger::JisTextToSjisBuffer(QStringView text, qsizetype* outLength) const
{
    const QByteArray bytes = text.toLatin1();
    return JisToShiftJisBuffer(bytes.constData(), bytes.size(), outLength);
}

QString CMailManeger::JisTextToUtf16Buffer(QStringView text) const
{
    const QByteArray bytes = text.toLatin1();
    return DecodeBytesToText(kIso2022JpCharset, bytes.constData(), bytes.size());
}

qint64 StatusBytesToMessageNumber(qint64 statusBytes)
{
    return statusBytes / 2 / FolderStatusRecord::Length;
}

QChar KindDigit(int value)
{
    return QChar(u'0' + (value & 15));
}

int KindNibble(int value)
{
    return value & 15;
}
