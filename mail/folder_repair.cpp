// Rebuilding a folder's index and status files from its message file alone, and reading a whole
// message file into its messages.
//
// The message file holds the stored texts one after another, each ending in the end line
// CR LF "." CR LF; nothing else marks where one ends. A store killed while it appended a text
// leaves the file ending inside that text, perhaps inside a character. The repair keeps that text
// as a message: it appends what the text lacks to be a stored text (the rest of the cut
// character, the line end, the empty line after the header when the header was cut, the end
// line), so that the file is never rewritten and every byte of it belongs to an indexed message.

#include "mail/folder_repair.h"

#include "foundation/file_io.h"
#include "foundation/folder_operations.h"
#include "foundation/global_locks.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "foundation/scope_guards.h"
#include "foundation/system_helpers.h"
#include "mail/folder_paths.h"
#include "mail/header_rewriting.h"
#include "mail/mail_manager.h"
#include "mail/mailbox_import.h"
#include "mail/store_received.h"
#include "platform/file.h"
#include "resources/string_ids.h"

#include <QFileInfo>

#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kMessageLineEnd = u"\r\n";
constexpr QStringView kBlankLineAfterHeader = u"\r\n\r\n";
// What the index text reserves per message before it grows.
constexpr qsizetype kIndexCharsPerMessage = 512;
constexpr qsizetype kIndexCharsExtra = 1024;

struct MessageSpan {
    qsizetype start = 0;
    qsizetype length = 0;
};

// A message file read whole: its characters, and the byte after them when the file ends inside
// a character. The file is mapped, not copied: filling 200 MiB of fresh memory costs many times
// what reading it costs.
struct MailboxText {
    std::unique_ptr<QFile> file;
    QStringView text;
    std::optional<uchar> cutByte;
};

// Reads the whole file within its read limit; nullopt after message 59766 or a beep.
std::optional<MailboxText> ReadMailboxText(const QString& path)
{
    const qint64 fileSize = QFileInfo(path).size();
    const qint64 limit = MailboxFileReadLimit(fileSize);
    const auto refuseTooLarge = [&] {
        MessageBoxByStringId(ImportTooLargeStringId, MB_OK | MB_ICONWARNING, QFileInfo(path).fileName());
        return std::nullopt;
    };
    if (limit == 0)
        return refuseTooLarge();
    MailboxText read;
    read.file = std::make_unique<QFile>(path);
    const qint64 length = read.file->open(QIODevice::ReadOnly) ? read.file->size() : -1;
    if (length > limit && fileSize > MaxReceiveMailLen)
        return refuseTooLarge();
    if (length == 0)
        return read;
    const uchar* bytes = length > 0 && length <= limit ? read.file->map(0, length) : nullptr;
    if (bytes == nullptr) {
        MessageBeep();
        return std::nullopt;
    }
    read.text = QStringView(reinterpret_cast<const char16_t*>(bytes), qsizetype(length / 2));
    if (length % 2 != 0)
        read.cutByte = bytes[length - 1];
    return read;
}

// Where the next end line begins at or after from; -1 when none. Its line feed is looked for
// first: a search for the whole line costs several times more.
qsizetype FindEndLine(QStringView text, qsizetype from)
{
    for (qsizetype at = text.indexOf(u'\n', from + 1); at >= 0 && at + 3 < text.size();
         at = text.indexOf(u'\n', at + 1)) {
        if (text[at + 1] == u'.' && text[at - 1] == u'\r' && text[at + 2] == u'\r' && text[at + 3] == u'\n')
            return at - 1;
    }
    return -1;
}

// The messages of the text in file order, each with its end line; a last one without it runs to
// the end of the text.
std::vector<MessageSpan> SplitStoredTexts(QStringView text)
{
    std::vector<MessageSpan> spans;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype at = FindEndLine(text, start);
        const qsizetype end = at < 0 ? text.size() : at + kStoredTextEndLine.size();
        spans.push_back({start, end - start});
        start = end;
    }
    return spans;
}

// Reads and divides the message file; false (with its message or beep) when it cannot be read or
// holds too many messages. A file that ends inside a character has, after the characters, a last
// span of length 0 for the cut character when the text before it ends with an end line.
bool ReadStoredTexts(const QString& path, MailboxText* read, std::vector<MessageSpan>* spans)
{
    std::optional<MailboxText> file = ReadMailboxText(path);
    if (!file)
        return false;
    *read = std::move(*file);
    *spans = SplitStoredTexts(read->text);
    const bool lastEnds = spans->empty() || read->text.endsWith(kStoredTextEndLine);
    if (read->cutByte && lastEnds)
        spans->push_back({read->text.size(), 0});
    if (qsizetype(spans->size()) > kMaxMailboxFileMessages) {
        MessageBoxByStringId(ImportFolderFullStringId, MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

// The character a cut one is completed to: its first byte as read, with a zero second byte, which
// gives the character back as it was for every ASCII one. A zero first byte would make a NUL;
// it becomes the ideographic space instead, the commonest character that begins so.
QChar CompletedCharacter(uchar firstByte)
{
    return QChar(char16_t(firstByte == 0 ? 0x3000 : firstByte));
}

// What the last message (text, with the completed cut character when there is one) lacks to end
// as a stored text does: the line end, the empty line after a header that was cut, the end line.
QString MissingEnd(QStringView last)
{
    if (last.isEmpty() || last.endsWith(kStoredTextEndLine))
        return {};
    QString missing;
    if (last.endsWith(u'\r'))
        missing = u"\n"_s;
    else if (!last.endsWith(kMessageLineEnd))
        missing = kMessageLineEnd.toString();
    const QString ended = last.toString() + missing;
    // A text cut inside its end line is whole once its line ends.
    if (ended.endsWith(kStoredTextEndLine))
        return missing;
    if (!ended.startsWith(kMessageLineEnd) && !ended.contains(kBlankLineAfterHeader))
        missing += kMessageLineEnd;
    return missing + u".\r\n"_s;
}

// Completes a last message that the file ends inside by appending what it lacks; false when the
// append fails or the file is not as read. completedLast gets the whole message and the last span
// its length; it stays empty when nothing was missing.
bool CompleteCutLastMessage(const QString& path, const MailboxText& read, std::vector<MessageSpan>* spans,
                            QString* completedLast)
{
    if (spans->empty())
        return true;
    MessageSpan& last = spans->back();
    QString completed = read.text.sliced(last.start, last.length).toString();
    QByteArray append;
    if (read.cutByte) {
        const QChar character = CompletedCharacter(*read.cutByte);
        append.append(char(character.unicode() >> 8));
        completed += character;
    }
    const QString missing = MissingEnd(completed);
    if (append.isEmpty() && missing.isEmpty())
        return true;
    append.append(reinterpret_cast<const char*>(missing.utf16()), missing.size() * 2);
    const qint64 bytesRead = read.text.size() * 2 + (read.cutByte ? 1 : 0);
    qint64 oldLength = -1;
    if (!WriteBufferToFile(path, append, true, &oldLength) || oldLength != bytesRead)
        return false;
    *completedLast = completed + missing;
    last.length = completedLast->size();
    return true;
}

}  // namespace

QStringList ReadMailboxMessages(const QString& mailboxPath, int* count)
{
    *count = 0;
    MailboxText read;
    std::vector<MessageSpan> spans;
    if (!ReadStoredTexts(mailboxPath, &read, &spans))
        return {};
    QStringList messages;
    messages.reserve(qsizetype(spans.size()));
    for (const MessageSpan& span : spans) {
        if (span.length > 0)
            messages.append(read.text.sliced(span.start, span.length).toString());
    }
    *count = int(messages.size());
    return messages;
}

void CMailManeger::DeleteImapInfoFile(const QString& folder)
{
    if (!folder.isEmpty())
        DeleteFileQuietly(GetImapInfoPath(folder));
}

void CMailManeger::RepairFolder(const QString& folder)
{
    if (folder.isEmpty())
        return;
    QString indexPath, mailboxPath;
    GetIndexAndMailboxPaths(folder, indexPath, mailboxPath);
    StoreViewUpdates* const views = GetStoreViewUpdates();
    qsizetype messageCount = 0;
    {
        // A store into the folder between the reading of the message file and the writing of the
        // index would be overwritten by the index, or indexed twice.
        CCriticSec store(StoreLock);
        CCriticSec messageFile(MessageFileLock);
        DeleteThreadIndexFile(folder);
        DeleteImapInfoFile(folder);
        if (views)
            views->NoteFolderModified(folder, false);
        // The next append checks the rebuilt files afresh and opens them anew.
        KeptAppendFiles(QString());
        {
            std::lock_guard lock(folderStateMutex_);
            checkedFolderLengths_.erase(folder);
        }

        MailboxText read;
        std::vector<MessageSpan> spans;
        QString completedLast;
        bool readable = false;
        bool missing = false;
        {
            // Nothing changes the message file between its reading and the completing append.
            CCriticSec mailboxLock(MailboxFileLock);
            const QFileInfo mailbox(mailboxPath);
            missing = !mailbox.exists();
            readable = !missing && ReadStoredTexts(mailboxPath, &read, &spans)
                       && CompleteCutLastMessage(mailboxPath, read, &spans, &completedLast);
        }
        if (missing) {
            CreateFolderPath(AppendBackslash(folder.chopped(kStatusFileExtension.size())));
        } else if (!readable) {
            if (views)
                views->NoteFolderModified(folder, true);
            return;
        }
        QString index;
        index.reserve(qsizetype(spans.size()) * kIndexCharsPerMessage + kIndexCharsExtra);
        for (const MessageSpan& span : spans) {
            const bool completed = &span == &spans.back() && !completedLast.isEmpty();
            const QStringView message
                = completed ? QStringView(completedLast) : read.text.sliced(span.start, span.length);
            const QString header = message.first(HeaderPartLength(message)).toString();
            index += BuildIndexRecord(nullptr, header, qint64(span.start) * 2, span.length, 0);
        }
        messageCount = qsizetype(spans.size());
        QString status;
        status.reserve(messageCount * FolderStatusRecord::Length);
        for (qsizetype n = 0; n < messageCount; ++n)
            status += kRepairedStatusRecord;
        if (messageCount > 0)
            status[FolderStatusRecord::NewMailFlag] = u'1';
        if (messageCount == 0) {
            CCriticSec indexLock(IndexFileLock);
            DeleteFileQuietly(indexPath);
        } else if (!WriteIndexFileLocked(indexPath, index, false)) {
            messageCount = -1;
        }
        if (messageCount >= 0 && !WriteWideFileLocked(folder, status, false))
            messageCount = -1;
    }
    // Every message is unread and new now.
    if (messageCount >= 0)
        SetFolderUnreadCount(folder, int(messageCount), true);
    if (views)
        views->NoteFolderModified(folder, true);
}
