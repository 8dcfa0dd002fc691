/*
 * Follows a stored message's source field to its file, to read or delete it, and answers two
 * further questions about messages: whether a folder has an unread one with a given own id, and
 * what a message's first part says. Both ways of deleting check the setting and the range, then
 * meet in one helper that works on the message's text. Reading and deleting share the same file
 * lookup.
 */
#include "mail/message_sources.h"

#include "foundation/charsets.h"
#include "foundation/data_folder.h"
#include "foundation/file_io.h"
#include "foundation/mailer_settings.h"
#include "foundation/paths.h"
#include "mail/folder_files.h"
#include "mail/folder_paths.h"
#include "mail/mail_dates.h"
#include "mail/mail_manager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <span>

namespace {

const QStringView kSourceField = kSourceHeader;

// The regular file a field value names inside the Source folder; empty when it names none.
QString SourceFileOf(QStringView value)
{
    const QString path = FileInsideFolder(DataFolders.sourceFolder, value);
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

// The file the message's header names, and then its folder when that is an empty folder of its
// own below the Source folder (the Source folder itself stays).
void DeleteSourceFileOfHeader(QStringView message)
{
    const QString value = TheMailManager().GetSourceFieldValue(message);
    if (value.size() < kMinSourceNameChars || value.size() > kMaxSourceNameChars)
        return;
    const QString path = SourceFileOf(value);
    if (path.isEmpty() || !QFile::remove(path))
        return;
    const QString folder = QFileInfo(path).absolutePath();
    // Canonical paths make two spellings of the Source folder compare equal. The file has to be
    // gone first, since rmdir removes only an empty folder; one that still holds other files
    // stays.
    if (QFileInfo(folder).canonicalFilePath() != QFileInfo(DataFolders.sourceFolder).canonicalFilePath())
        QDir().rmdir(folder);
}

// The text of the system code page; a byte it cannot read stays one character.
QString SystemCodePageText(QByteArrayView bytes)
{
    return CodePageBytesToText(kSystemCodePage, bytes).value_or(QString::fromLatin1(bytes));
}

}  // namespace

QString CMailManeger::GetSourceFieldValue(QStringView messageText) const
{
    return GetHeaderValue(messageText.toString(), kSourceField.toString()).trimmed();
}

QString CMailManeger::ReadSourceText(QStringView messageText) const
{
    const QString value = GetSourceFieldValue(messageText);
    const QString path = value.isEmpty() ? QString() : SourceFileOf(value);
    if (path.isEmpty())
        return {};
    const ByteBuffer bytes = ReadWholeFileToBuffer(path, MaxReceiveMailLen, false, false);
    // Latin-1 gives each byte the character of the same number, so the file's bytes can be got
    // back unchanged.
    return bytes ? QString::fromLatin1(bytes.data(), bytes.length()) : QString();
}

void DeleteSourceFileOfText(qsizetype offset, qsizetype length, QStringView text)
{
    // Subtracting from the text's size avoids the overflow that offset + length could have. In a
    // text of 1000 characters, offset 900 allows length 100 but not 101.
    if (DeleteMSFilesAtCompaction == 0 || offset < 0 || length <= 0 || offset > text.size()
        || length > text.size() - offset)
        return;
    const QStringView message = text.sliced(offset, length);
    if (message.size() < kSourceField.size() + 20)
        return;
    DeleteSourceFileOfHeader(message);
}

void CMailManeger::DeleteSourceFileOfMessage(const QString& mailboxPath, qint64 offset, qint64 length) const
{
    if (DeleteMSFilesAtCompaction == 0 || offset < 0 || length <= 0 || length > kMaxMessageBytes)
        return;
    // The range counts bytes of UTF-16 here, not characters: 4096 bytes give 2048 characters.
    QString message(qsizetype(length / 2), Qt::Uninitialized);
    const qsizetype read
        = ReadFilePartWide(mailboxPath, offset, {reinterpret_cast<char16_t*>(message.data()), size_t(message.size())});
    // A short or failed read cuts the string, so its uninitialised rest is never searched.
    message.truncate(std::max<qsizetype>(read, 0));
    if (message.size() >= kSourceField.size() + 20)
        DeleteSourceFileOfHeader(message);
}

bool CMailManeger::HasUnreadMessageWithOwnId(const QString& folder, const QString& ownId) const
{
    // Every string starts with an empty one, so without this test the first unread message would
    // match.
    if (ownId.isEmpty())
        return false;
    const QString status = ReadFolderStatus(folder);
    const int count = int(status.size() / FolderStatusRecord::Length);
    if (count == 0)
        return false;
    const QString index = ReadFolderIndex(folder);
    if (!IsMessageIndexValid(count - 1, index))
        return false;
    const QString field = QString::fromUtf16(kOwnMessageIdHeader);
    for (int n = 0; n < count; ++n) {
        // The unread test comes first, so the text of a read message is not loaded. A field value
        // that merely begins with the id counts as a match.
        if (IsMessageUnread(n, status) && GetHeaderValue(ReadMessageText(folder, n, index), field).startsWith(ownId))
            return true;
    }
    return false;
}

QString CMailManeger::GetFirstPartText(QByteArrayView message, bool multipart) const
{
    if (!multipart) {
        qsizetype offset = 0;
        const qsizetype length = GetBodyRangeA(message, &offset);
        return SystemCodePageText(message.sliced(offset, length));
    }
    QByteArray boundary;
    int count = 0;
    // A multipart message with fewer than two counted parts yields an empty text.
    if (!CountMultipartPartsA(message, &boundary, &count) || count < 2)
        return {};
    qsizetype start = 0;
    const qsizetype length = GetMultipartPartA(0, boundary, message, &start);
    return length > 0 ? SystemCodePageText(message.sliced(start, length)) : QString();
}
