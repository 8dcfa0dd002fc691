#include "mail/query_cache.h"

#include "foundation/file_io.h"
#include "foundation/mailer_settings.h"
#include "mail/folder_paths.h"
#include "mail/mail_manager.h"
#include "mail/message_list_records.h"

#include <cstring>

namespace {

constexpr qint64 kMebibyte = 1048576;

// The cache: its buffer, the message file it was loaded from and the stretch of that file it
// holds (byte offset and length). Touched on the interface thread only.
struct QueryMailboxCache {
    ByteBuffer buffer;
    QString folder;  // as the loader named it: a walk asks with that same string for every message
    QString mailboxPath;
    qint64 windowOffset = 0;
    qint64 windowLength = 0;

    qint64 Capacity() const { return buffer.length(); }
    bool Holds(qint64 offset, qint64 length) const
    {
        return offset >= windowOffset && offset + length <= windowOffset + windowLength;
    }
    // Reads the stretch at offset into the window; false (window empty) when the file gives
    // fewer than length bytes there.
    bool MoveWindow(qint64 offset, qint64 length)
    {
        const qsizetype read = ReadFilePartLocked(mailboxPath, offset, buffer.span());
        windowOffset = offset;
        windowLength = read >= length ? read : 0;
        return windowLength > 0;
    }
};

QueryMailboxCache cache;

// Where a message of the folder lies in the cache's buffer, the window moved to it when needed;
// null when the cache cannot give it (off, another folder, too long, not in the file).
const char* CachedMessage(const QString& folder, const MessageListRecord& item)
{
    const qint64 offset = item.offset;
    const qint64 length = item.length;
    if (!cache.buffer || QueryBufLenMb == 0 || length > cache.Capacity() - kQueryCacheMargin || length < 1)
        return nullptr;
    // The window holds one folder's file; any other folder is read from its own.
    if (folder != cache.folder && GetMailboxPath(folder) != cache.mailboxPath)
        return nullptr;
    if (!cache.Holds(offset, length) && !cache.MoveWindow(offset, length))
        return nullptr;
    return cache.buffer.data() + (offset - cache.windowOffset);
}

bool ValidItem(int n, const MessageListRecord* items, int count)
{
    return items && n >= 0 && n < count;
}

}  // namespace

bool LoadQueryMailboxCache(const QString& folder)
{
    if (cache.buffer || QueryBufLenMb <= 0)
        return false;
    cache.buffer = AllocNoThrow(qsizetype(QueryBufLenMb) * kMebibyte);
    if (!cache.buffer)
        return false;
    cache.folder = folder;
    cache.mailboxPath = GetMailboxPath(folder);
    if (!cache.MoveWindow(0, 1)) {
        FreeQueryMailboxCache();
        return false;
    }
    return true;
}

void FreeQueryMailboxCache()
{
    cache = QueryMailboxCache();
}

QString CMailManeger::ReadMessageForQuery(const QString& folder, int n, const MessageListRecord* items, int count) const
{
    if (!ValidItem(n, items, count))
        return {};
    const MessageListRecord& item = items[n];
    const bool cacheOn = cache.buffer && QueryBufLenMb != 0;
    const bool fits = item.length <= cache.Capacity() - kQueryCacheMargin;
    if (!cacheOn || !fits || (folder != cache.folder && GetMailboxPath(folder) != cache.mailboxPath))
        return ReadListItemText(folder, n, items, count);
    const char* bytes = CachedMessage(folder, item);
    if (!bytes)
        return {};
    QString text(qsizetype(item.length / 2), Qt::Uninitialized);
    std::memcpy(text.data(), bytes, size_t(text.size()) * sizeof(char16_t));
    return text;
}

const char16_t* CMailManeger::GetQueryCacheText(const QString& folder, int n, const MessageListRecord* items, int count,
                                                qsizetype* length) const
{
    *length = 0;
    if (!ValidItem(n, items, count))
        return nullptr;
    const char* bytes = CachedMessage(folder, items[n]);
    // Text starts on a character boundary of the file; an odd offset names none.
    if (!bytes || reinterpret_cast<quintptr>(bytes) % alignof(char16_t) != 0)
        return nullptr;
    *length = items[n].length / 2;
    return reinterpret_cast<const char16_t*>(bytes);
}
