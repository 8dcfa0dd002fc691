#include "mail/mailbox_import.h"

#include "foundation/char_classes.h"
#include "foundation/diagnostics.h"
#include "foundation/file_io.h"
#include "foundation/line_ends.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/message_pump.h"
#include "foundation/system_helpers.h"
#include "mail/dot_stuffing.h"
#include "mail/job_state.h"
#include "mail/mail_manager.h"
#include "mail/stored_attachments.h"
#include "resources/string_ids.h"
#include "platform/seam.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

std::atomic<int> ImportingFlag{0};

namespace {

platform::Seam<MailboxImportServices> mailboxImportServicesSeam{"MailboxImportServices"};
std::atomic<AvailableMemoryProbe> memoryProbe{&GetAvailablePageFile};

constexpr QByteArrayView kMboxFromWord = "From ";
constexpr QByteArrayView kMboxLineEnd = "\r\n";
constexpr QByteArrayView kMboxEmptyLine = "\r\n\r\n";
constexpr QByteArrayView kContentLength = "Content-Length:";
// The field of the first message that an IMAP server keeps its folder data in; that message is
// not mail.
constexpr QByteArrayView kFolderDataField = "X-IMAP:";

const QString kImportingText = u"インポート中 ..."_s;
const QString kDoneText = u"完了"_s;
// Shown when some messages of a file could not be stored; %1 is their number.
const QString kNotStoredText = u"%1 通のメッセージを保存できませんでした。"_s;

bool FromLineStartsAt(QByteArrayView text, qsizetype at, bool withCase)
{
    if (text.size() - at < kMboxFromWord.size())
        return false;
    const char* p = text.data() + at;
    return withCase ? std::memcmp(p, kMboxFromWord.data(), kMboxFromWord.size()) == 0
                    : qstrnicmp(p, kMboxFromWord.size(), kMboxFromWord.data(), kMboxFromWord.size()) == 0;
}

// The start of the next "From " line behind from that follows an empty line; -1 when none.
qsizetype FindNextMessageStart(QByteArrayView text, qsizetype from, bool withCase)
{
    if (withCase) {
        static constexpr QByteArrayView kSeparator = "\r\n\r\nFrom ";
        const qsizetype at = text.indexOf(kSeparator, std::max<qsizetype>(from - kMboxEmptyLine.size(), 0));
        return at < 0 ? -1 : at + kMboxEmptyLine.size();
    }
    for (qsizetype at = text.indexOf(kMboxEmptyLine, std::max<qsizetype>(from - kMboxEmptyLine.size(), 0)); at >= 0;
         at = text.indexOf(kMboxEmptyLine, at + 2)) {
        if (FromLineStartsAt(text, at + kMboxEmptyLine.size(), false))
            return at + kMboxEmptyLine.size();
    }
    return -1;
}

qsizetype StartOfNextLine(QByteArrayView text, qsizetype from)
{
    const qsizetype lineFeed = text.indexOf('\n', from);
    return lineFeed < 0 ? text.size() : lineFeed + 1;
}

// The value of the first header field of that name (the header runs from start to headerEnd),
// without the blanks around it; null when there is none.
QByteArrayView HeaderFieldValue(QByteArrayView text, qsizetype start, qsizetype headerEnd, QByteArrayView name)
{
    for (qsizetype line = start; line < headerEnd; line = StartOfNextLine(text, line)) {
        if (headerEnd - line < name.size() || qstrnicmp(text.data() + line, name.size(), name.data(), name.size()) != 0)
            continue;
        const qsizetype lineEnd = text.indexOf(kMboxLineEnd, line);
        return text.sliced(line + name.size(), lineEnd - line - name.size()).trimmed();
    }
    return {};
}

// The Content-Length of the header; -1 when there is none or it is not a plain number.
qint64 ContentLengthOf(QByteArrayView text, qsizetype start, qsizetype headerEnd)
{
    const QByteArrayView value = HeaderFieldValue(text, start, headerEnd, kContentLength);
    if (value.isEmpty() || !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    bool ok = false;
    const qint64 length = value.toLongLong(&ok);
    return ok ? length : -1;
}

// Where a body of count bytes of the file ends in the text, when it ends at a line end; -1
// otherwise. In a file written with LF line ends each CR LF of the text stands for one byte.
qsizetype BodyEnd(QByteArrayView text, qsizetype bodyStart, qint64 count, bool lfWritten)
{
    if (!lfWritten)
        return count <= text.size() - bodyStart ? bodyStart + count : -1;
    qsizetype at = bodyStart;
    while (count > 0) {
        const qsizetype lineEnd = text.indexOf('\n', at);
        if (lineEnd < 0)
            return count == text.size() - at ? text.size() : -1;
        const qint64 lineBytes = lineEnd - at;  // the CR LF counted as one
        if (lineBytes > count)
            return -1;
        count -= lineBytes;
        at = lineEnd + 1;
    }
    return at;
}

// True when a body ending at end is followed by the end of the file, or by a separator with or
// without the empty line before it (at most one empty line before the end of the file).
bool EndsAtSeparator(QByteArrayView text, qsizetype end, bool withCase)
{
    if (end == text.size() || FromLineStartsAt(text, end, withCase))
        return end == 0 || end == text.size() || text[end - 1] == '\n';
    if (!text.sliced(end).startsWith(kMboxLineEnd))
        return false;
    return end + kMboxLineEnd.size() == text.size() || FromLineStartsAt(text, end + kMboxLineEnd.size(), withCase);
}

// The length of the message text from start to end without the line end of its last line.
qsizetype WithoutLastLineEnd(QByteArrayView text, qsizetype start, qsizetype end)
{
    if (end - start >= kMboxLineEnd.size()
        && text.sliced(end - kMboxLineEnd.size(), kMboxLineEnd.size()) == kMboxLineEnd)
        end -= kMboxLineEnd.size();
    return std::max<qsizetype>(end - start, 0);
}

// Blanks NUL bytes or characters in the whole text, or in its first kImportNulScanLength.
template <typename Unit>
void BlankNuls(Unit* text, qsizetype length, bool wholeMessage)
{
    const qsizetype end = wholeMessage ? length : std::min(length, kImportNulScanLength);
    std::replace(text, text + end, Unit(0), Unit(' '));
}

// A line that a writer quoted: one or more ">" and then "From " (a writer gives every line that
// begins so one more ">", so that a body line is never taken for a separator).
bool IsQuotedFromLine(QByteArrayView rest)
{
    qsizetype quotes = 0;
    while (quotes < rest.size() && rest[quotes] == '>')
        ++quotes;
    return quotes > 0 && rest.sliced(quotes).startsWith(kMboxFromWord);
}

// Takes one ">" off every quoted "From " line; the text shrinks in place. Returns the new length.
qsizetype UndoFromQuoting(char* text, qsizetype length)
{
    const QByteArrayView view(text, length);
    const qsizetype lineFeed = view.startsWith('>') ? -1 : view.indexOf("\n>");
    if (lineFeed < 0 && !view.startsWith('>'))
        return length;
    const qsizetype firstQuote = lineFeed + 1;
    qsizetype write = firstQuote;
    qsizetype read = firstQuote;
    while (read < length) {
        const bool lineStart = read == 0 || text[read - 1] == '\n';
        if (lineStart && IsQuotedFromLine(QByteArrayView(text + read, length - read)))
            ++read;
        const char* end = static_cast<const char*>(std::memchr(text + read, '\n', size_t(length - read)));
        const qsizetype next = end ? end - text + 1 : length;
        std::memmove(text + write, text + read, size_t(next - read));
        write += next - read;
        read = next;
    }
    return write;
}

// The number of pieces a separator cuts the text into.
template <typename View>
qsizetype CountSeparatedParts(View text, View separator)
{
    if (text.isEmpty())
        return 0;
    if (text.size() < separator.size())
        return 1;
    qsizetype count = 1;
    for (qsizetype at = text.indexOf(separator); at >= 0; at = text.indexOf(separator, at + separator.size()))
        ++count;
    return text.endsWith(separator) ? count - 1 : count;
}

// The pieces (start, length) of a text cut at a separator.
template <typename View>
std::vector<MboxMessageSpan> SplitAtSeparator(View text, View separator)
{
    std::vector<MboxMessageSpan> parts;
    const qsizetype count = CountSeparatedParts(text, separator);
    parts.reserve(size_t(count));
    qsizetype start = 0;
    while (qsizetype(parts.size()) < count) {
        const qsizetype at = separator.isEmpty() ? -1 : text.indexOf(separator, start);
        const qsizetype end = at < 0 ? text.size() : at;
        parts.push_back({start, end - start, false});
        start = end + separator.size();
    }
    return parts;
}

qint64 TotalLength(const std::vector<MboxMessageSpan>& messages)
{
    qint64 total = 0;
    for (const MboxMessageSpan& message : messages)
        total += message.length;
    return total;
}

// The read limit of a file of that size; 0 when free memory is too short to import it.
qint64 ReadLimitFor(qint64 fileSize)
{
    if (fileSize <= MaxReceiveMailLen)
        return MaxReceiveMailLen;
    const quint64 available = memoryProbe.load()();
    if (available <= quint64(2 * fileSize + kImportMemoryReserve))
        return 0;
    return fileSize + kImportReadSlack;
}

// The state of one import from the target folder's check to the progress display's end.
class ImportRun {
public:
    explicit ImportRun(const QString& folder) : folder_(folder), services_(mailboxImportServicesSeam.Installed())
    {
        if (services_ != nullptr)
            job_ = services_->MakeFolderJob(folder_);
    }
    ~ImportRun()
    {
        if (services_ != nullptr)
            services_->ReleaseFolderJob(job_);
    }
    ImportRun(const ImportRun&) = delete;
    ImportRun& operator=(const ImportRun&) = delete;

    CComInfo* job() const { return job_; }

    // Shows the progress and raises the importing flag.
    void Begin(qint64 totalBytes)
    {
        ImportingFlag = 1;
        if (services_ != nullptr)
            services_->BeginProgress(kImportingText, totalBytes / 1024);
    }
    // After one message: the progress, the waiting window messages; false to stop the import
    // (the program is ending, or Esc is held down).
    bool Advance(qint64 messageBytes, bool stored)
    {
        if (!stored)
            ++failed_;
        else if (++unflushed_ >= kImportFlushEvery)
            FlushStored();
        doneBytes_ += messageBytes;
        if (services_ != nullptr)
            services_->SetProgressPosition(doneBytes_ / 1024);
        if (!PumpAllMessages())
            return false;
        return services_ == nullptr || !services_->EscapeHeld();
    }
    // Lowers the flag, refreshes the list and closes the progress; false, after telling the user
    // how many, when some messages were not stored.
    bool End()
    {
        FlushStored();
        ImportingFlag = 0;
        if (MailListServices* list = TheMailListServices())
            list->FolderChanged(folder_);
        if (services_ != nullptr)
            services_->EndProgress(kDoneText);
        if (failed_ == 0)
            return true;
        MessageBeep();
        MessageBoxText(FormatStringText(kNotStoredText, QString::number(failed_)), MB_OK | MB_ICONWARNING);
        return false;
    }

private:
    // Puts the messages stored since the last time on the disk; those count as not stored when
    // that fails.
    void FlushStored()
    {
        const bool attachmentsFlushed = attachments_.Flush();
        if (unflushed_ > 0 && !(attachmentsFlushed && TheMailManager().FlushFolderFiles(folder_)))
            failed_ += unflushed_;
        unflushed_ = 0;
    }

    QString folder_;
    MailboxImportServices* services_;
    CComInfo* job_ = nullptr;
    AttachmentFlushBatch attachments_;
    qint64 doneBytes_ = 0;
    int failed_ = 0;
    int unflushed_ = 0;
};

// The folder to import into; empty when there is none.
QString ImportTarget(const QString& folder)
{
    if (!folder.isEmpty())
        return folder;
    MailboxImportServices* services = mailboxImportServicesSeam.Installed();
    return services != nullptr ? services->DefaultImportFolder() : QString();
}

// False, after message 59748, when the messages would take the folder past its limit.
bool FolderHasRoomFor(const QString& folder, qsizetype count)
{
    const int present = std::max(TheMailManager().CountFolderMessages(folder, nullptr), 0);
    if (qint64(present) + count <= kImportFolderMessageLimit)
        return true;
    MessageBoxByStringId(ImportFolderFullStringId, MB_OK | MB_ICONWARNING);
    return false;
}

// False, after a beep, when the file held no message, or after message 59748, when the messages
// would take the folder past its limit.
bool FolderTakes(const QString& folder, const std::vector<MboxMessageSpan>& messages)
{
    if (messages.empty()) {
        MessageBeep();
        return false;
    }
    return FolderHasRoomFor(folder, qsizetype(messages.size()));
}

bool RefuseTooLarge(const QString& path)
{
    MessageBoxByStringId(ImportTooLargeStringId, MB_OK | MB_ICONWARNING, QFileInfo(path).fileName());
    return false;
}

bool RefuseUnreadable()
{
    MessageBeep();
    return false;
}

}  // namespace

MailboxImportServices* SetMailboxImportServices(MailboxImportServices* services)
{
    return mailboxImportServicesSeam.Set(services);
}

AvailableMemoryProbe SetAvailableMemoryProbe(AvailableMemoryProbe probe)
{
    return memoryProbe.exchange(probe ? probe : &GetAvailablePageFile);
}

qint64 MailboxFileReadLimit(qint64 fileSize)
{
    return ReadLimitFor(fileSize);
}

std::vector<MboxMessageSpan> FindMboxMessages(QByteArrayView text, bool lfWritten)
{
    std::vector<MboxMessageSpan> messages;
    if (text.isEmpty())
        return messages;
    const bool withCase = CaseMboxSeparator != 0;
    qsizetype separator = FromLineStartsAt(text, 0, withCase) ? 0 : -1;
    if (separator < 0) {
        // Text before the first separator is a message of its own.
        separator = FindNextMessageStart(text, 0, withCase);
        const qsizetype end = separator < 0 ? text.size() : separator - kMboxLineEnd.size();
        messages.push_back({0, WithoutLastLineEnd(text, 0, end), true});
    }
    while (separator >= 0) {
        const qsizetype start = StartOfNextLine(text, separator);
        // The header runs up to the line end before the empty line; an empty first line is an
        // empty header.
        const qsizetype emptyLine = text.sliced(start).startsWith(kMboxLineEnd) ? start - kMboxLineEnd.size()
                                                                                : text.indexOf(kMboxEmptyLine, start);
        const qsizetype headerEnd = emptyLine < 0 ? start : std::max(emptyLine + kMboxLineEnd.size(), start);
        const qint64 contentLength = emptyLine < 0 ? -1 : ContentLengthOf(text, start, headerEnd);
        const bool folderData
            = separator == 0 && HeaderFieldValue(text, start, headerEnd, kFolderDataField).data() != nullptr;
        const qsizetype bodyEnd
            = contentLength < 0 ? -1 : BodyEnd(text, emptyLine + kMboxEmptyLine.size(), contentLength, lfWritten);
        if (bodyEnd >= 0 && EndsAtSeparator(text, bodyEnd, withCase)) {
            // The writer counted the body, so "From " lines inside it are text and were not
            // quoted.
            if (!folderData)
                messages.push_back({start, WithoutLastLineEnd(text, start, bodyEnd), false});
            const qsizetype next = FromLineStartsAt(text, bodyEnd, withCase) ? bodyEnd : bodyEnd + kMboxLineEnd.size();
            separator = next < text.size() ? next : -1;
            continue;
        }
        // Without a count the writer had to quote body lines that begin "From ".
        separator = FindNextMessageStart(text, start, withCase);
        qsizetype end = separator < 0 ? text.size() : separator - kMboxLineEnd.size();
        if (separator < 0 && text.sliced(start).endsWith(kMboxEmptyLine))
            end -= kMboxLineEnd.size();  // the empty line that would come before a further separator
        if (!folderData)
            messages.push_back({start, WithoutLastLineEnd(text, start, end), true});
    }
    return messages;
}

bool CMailManeger::ImportMessageFiles(const QString& path, int kind, const QString& separator, const QString& folder,
                                      bool wholeMessage)
{
    if (kind == kImportWideText)
        return ImportWideMailbox(path, 0, separator, folder, wholeMessage);
    const QString target = ImportTarget(folder);
    const qint64 fileSize = QFileInfo(path).size();
    const qint64 readLimit = ReadLimitFor(fileSize);
    if (readLimit == 0)
        return RefuseTooLarge(path);
    ByteBuffer file = ReadWholeFileToBuffer(path, readLimit, false, false);
    if (!file || target.isEmpty())
        return RefuseUnreadable();
    const qsizetype writtenLength = file.length();
    file = ConvertLfToCrLfBuffer(std::move(file));
    const QByteArrayView text(file.data(), file.length());

    const QByteArray separatorBytes = MakeAnsiString(separator);
    const std::vector<MboxMessageSpan> messages = kind == kImportUnixMailbox
                                                      ? FindMboxMessages(text, file.length() != writtenLength)
                                                      : SplitAtSeparator(text, QByteArrayView(separatorBytes));
    if (!FolderTakes(target, messages))
        return false;

    ImportRun run(target);
    run.Begin(TotalLength(messages));
    for (const MboxMessageSpan& message : messages) {
        char* start = file.data() + message.start;
        qsizetype length = message.length;
        BlankNuls(start, length, wholeMessage);
        bool stored = true;
        if (kind == kImportUnixMailbox) {
            if (message.quoted)
                length = UndoFromQuoting(start, length);
            // A mailbox keeps its messages as written; the store takes the transfer form.
            if (length > 0) {
                const QByteArray transfer = ApplyDotStuffingA(QByteArray::fromRawData(start, length), true);
                stored = StoreReceivedMessage(run.job(), transfer, target, 0, nullptr, nullptr, true, false);
            }
        } else if (length > 0) {
            stored = StoreReceivedMessage(run.job(), QByteArrayView(start, length), target, 0, nullptr, nullptr, true,
                                          false);
        }
        if (!run.Advance(message.length, stored))
            break;
    }
    return run.End();
}

bool CMailManeger::ImportWideMailbox(const QString& path, int /*flag*/, const QString& separator, const QString& folder,
                                     bool wholeMessage)
{
    const QString target = ImportTarget(folder);
    const qint64 fileSize = QFileInfo(path).size();
    const qint64 readLimit = ReadLimitFor(fileSize);
    if (readLimit == 0)
        return RefuseTooLarge(path);
    bool ok = false;
    QString text = ReadUnicodeTextFile(path, readLimit, &ok, true);
    if (!ok || target.isEmpty())
        return RefuseUnreadable();
    text = NormalizeLineEndsToCrLf(text);

    std::vector<MboxMessageSpan> messages = SplitAtSeparator(QStringView(text), QStringView(separator));
    if (!FolderTakes(target, messages))
        return false;

    ImportRun run(target);
    run.Begin(TotalLength(messages));
    const bool trimSeparator = separator != kReceiveLogSeparator;
    for (const MboxMessageSpan& message : messages) {
        char16_t* start = reinterpret_cast<char16_t*>(text.data()) + message.start;
        qsizetype length = message.length;
        BlankNuls(start, length, wholeMessage);
        while (trimSeparator && length > 0 && separator.contains(QChar(start[length - 1])))
            --length;
        const bool stored
            = length == 0
              || StoreReceivedMessageW(run.job(), QStringView(start, length), target, 0, nullptr, nullptr, true, false);
        if (!run.Advance(message.length, stored))
            break;
    }
    return run.End();
}
