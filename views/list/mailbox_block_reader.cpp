#include "views/list/mailbox_block_reader.h"

#include "foundation/global_locks.h"
#include "foundation/scope_guards.h"
#include "mail/folder_files.h"

#include <algorithm>

namespace {

// Large enough that the read calls cost little beside the search, small enough to stay in the
// processor's caches for the most part.
constexpr qint64 kBlockBytes = 4 << 20;

}  // namespace

MailboxBlockReader::MailboxBlockReader(const QString& mailboxPath)
{
    const CCriticSec guard(MailboxFileLock);
    if (file_.open(mailboxPath, platform::File::Mode::Read))
        fileSize_ = file_.length();
}

QStringView MailboxBlockReader::Text(qint64 offset, qint64 length)
{
    if (length < qint64(sizeof(char16_t)) || length > kMaxMessageBytes || offset < 0 || fileSize_ < 0)
        return {};
    // A message stored since the file was opened lies behind its first length.
    if (offset + length > fileSize_) {
        const CCriticSec guard(MailboxFileLock);
        fileSize_ = file_.length();
    }
    if (offset + length > fileSize_)
        return {};
    const qint64 characters = length / qint64(sizeof(char16_t));
    // A view needs the text to start on a character of the block: an odd distance reads anew.
    const bool inBlock = offset >= blockStart_ && offset + length <= blockStart_ + blockBytes_
                         && (offset - blockStart_) % qint64(sizeof(char16_t)) == 0;
    if (!inBlock && !Fill(offset, length))
        return {};
    return QStringView(block_.data() + (offset - blockStart_) / qint64(sizeof(char16_t)), characters);
}

bool MailboxBlockReader::Fill(qint64 offset, qint64 length)
{
    const qint64 wanted = std::min(std::max(length, kBlockBytes), fileSize_ - offset);
    block_.resize(size_t((wanted + 1) / qint64(sizeof(char16_t))));
    blockStart_ = offset;
    blockBytes_ = 0;
    // No part is read while another thread appends to the file or replaces a range in it.
    const CCriticSec guard(MailboxFileLock);
    if (!file_.seek(offset))
        return false;
    const qint64 read = file_.read(block_.data(), qint64(block_.size()) * qint64(sizeof(char16_t)));
    blockBytes_ = std::max<qint64>(read, 0);
    return blockBytes_ >= length;
}
