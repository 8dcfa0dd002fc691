#pragma once
// Removal of messages from a folder's files, for callers without the message list: the outbox
// after a send run drops the messages that went.

#include <QByteArray>
#include <QString>

// Removes the marked messages (a nonzero byte per message, from message 0; messages beyond the
// marks stay) from the folder's ".hdx" and ".ctx", each rewritten whole, the index first, under
// the store's locks. Their texts stay in ".mbx" until the folder is compacted. The folder's
// new-mail flag stays with its first record. True when nothing was marked or the files were
// rewritten; false (the files as they were, or at worst the index rewritten alone) when the
// folder's files disagree or a write failed.
bool RemoveMarkedFolderMessages(const QString& folder, const QByteArray& marks);

// Completes a removal of the marked messages that was cut off after ".hdx" was rewritten (it is
// rewritten first): ".ctx" is rewritten without the marked records. False, with nothing written,
// when the index is not short by exactly the marked records.
bool CompleteMarkedFolderRemoval(const QString& folder, const QByteArray& marks);

// Empties the folder: its ".hdx", ".ctx" and ".mbx" rewritten empty, in that order, under the
// store's locks, so that a process killed half-way leaves at worst message texts nothing points at.
// Unlike a removal, the texts go at once: nothing of the folder's messages stays in its files.
// False when a file could not be written (those written before stay empty).
bool EmptyFolderFiles(const QString& folder);
