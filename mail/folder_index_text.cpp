/*
 * Cuts records out of an index text by start positions found once at construction, and reads
 * message text through one mailbox handle that KeepMailboxOpen sets and LetMailboxGo clears.
 */
#include "mail/folder_index_text.h"

#include "foundation/global_locks.h"
#include "foundation/line_ends.h"
#include "foundation/scope_guards.h"
#include "mail/folder_paths.h"

// The starts are computed from text_, not from the parameter, which has been moved from by then;
// this needs text_ declared before starts_.
FolderIndexText::FolderIndexText(QString text)
    : text_(std::move(text)), starts_(TextLineStarts(text_, FolderIndexRecord::LineCount))
{}

QStringView FolderIndexText::Record(qsizetype n) const
{
    if (n < 0 || n >= Count())
        return {};
    const qsizetype start = starts_[size_t(n)];
    const qsizetype end = n + 1 < Count() ? starts_[size_t(n + 1)] : text_.size();
    return QStringView(text_).mid(start, end - start);
}

bool FolderIndexText::ReadRecord(qsizetype n, FolderIndexRecord* record) const
{
    *record = {};
    const QStringView lines = Record(n);
    return !lines.isEmpty() && GetTextLines(lines, record->lines, 0) > 0;
}

bool FolderIndexText::KeepMailboxOpen(const QString& folder)
{
    LetMailboxGo();
    if (!mailbox_.open(GetMailboxPath(folder), platform::File::Mode::Read))
        return false;
    mailboxFolder_ = folder;
    return true;
}

void FolderIndexText::LetMailboxGo()
{
    mailbox_.close();
    mailboxFolder_.clear();
}

qsizetype FolderIndexText::ReadKeptMailbox(qint64 offset, std::span<char16_t> buffer) const
{
    CCriticSec guard(MailboxFileLock);
    // The file counts bytes and the buffer counts 2-byte characters: 5 bytes read give 2.
    const qint64 read = mailbox_.readAt(offset, buffer.data(), qint64(buffer.size() * 2));
    return read > 0 ? qsizetype(read / 2) : 0;
}
