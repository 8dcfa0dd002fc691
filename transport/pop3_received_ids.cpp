// Recording what a receive stored, so that no message is lost and none is stored twice, whenever
// the program may be killed.
//
// The order for each message: write its id with the folder and number its append will give it
// to the account's journal "readuidl.pnd" (one unsynced append, so a killed process leaves it in
// place), just before the store's append writes anything; store it; mark it for deletion with
// DELE when it is to go. Every kBatchSize messages, and always before the QUIT
// that commits the deletions, the folders written are flushed to the disk and only then the
// journalled ids are appended to the received-id store and the journal emptied. A failed flush
// records nothing and sends no QUIT, so nothing the disk may not hold is deleted or recorded.
//
// The next session first reads a journal that was left behind: an entry whose message is in its
// folder (the folder's index holds the very record its append was about to write) was stored;
// its folder is put in step (a status record the append did not write is written), flushed,
// and only then its id recorded. An entry whose message did not reach the folder (the process died inside the
// append, or the disk lost it) is dropped and the message is received again.

#include "transport/pop3_session.h"

#include "foundation/busy_state.h"
#include "foundation/md5.h"
#include "mail/folder_files.h"
#include "mail/mail_manager.h"
#include "transport/com_info.h"
#include "transport/received_id_store.h"

#include <QFile>
#include <QHash>

using namespace Qt::StringLiterals;

namespace {

QString JournalPath(const CComInfo* job)
{
    QString folder = job->accountFolder;
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder + u"readuidl.pnd"_s;
}

}  // namespace

CPop3Maneger::Session::~Session()
{
    // Every session path ends through End; this only guards against a path that did not.
    if (busy)
        EndBusy();
    if (journal && pendingIds.isEmpty()) {
        journal->file.close();
        QFile::remove(JournalPath(job));
    }
}

void CPop3Maneger::Session::NoteStored(const QString& id, bool recordIt)
{
    const int slot = job->accountIndex;
    // The receive folder is flushed whatever the rules chose: it is where a message goes
    // unless a rule sends it elsewhere. The folders the store appended to were noted by the
    // journalling observer.
    foldersWritten.insert(job->inboxFolder);
    if (slot >= 0 && slot < CMailManeger::kAccountSlots) {
        const QString folder = TheMailManager().LastStoredFolder[slot];
        if (!folder.isEmpty())
            foldersWritten.insert(folder);
    }
    if (!recordIt || id.isEmpty()) {
        // The append journalled it before the store's flags said it stays unrecorded.
        if (appendJournalled && !id.isEmpty())
            WriteJournalLine(id, -2, QString(), QByteArray());
        return;
    }
    pendingIds.append(id);
    // A message the rules took without appending it anywhere has no folder to look in.
    if (!appendJournalled)
        WriteJournalLine(id, -1, QString(), QByteArray());
}

QByteArray IndexRecordDigest(QStringView indexRecord)
{
    return Md5HexA(QByteArray(reinterpret_cast<const char*>(indexRecord.utf16()), indexRecord.size() * 2));
}

void CPop3Maneger::Session::WriteJournalLine(const QString& id, int number, const QString& folder,
                                             const QByteArray& recordDigest)
{
    if (!journal) {
        journal = std::make_unique<Journal>();
        const QString path = JournalPath(job);
        platform::File& file = journal->file;
        if (!file.open(path, platform::File::Mode::OpenReadWrite)
            && (file.error() != platform::FileError::NotFound
                || !file.open(path, platform::File::Mode::CreateReadWrite)))
            return;
        if (file.seekToEnd() < 0) {
            file.close();
            return;
        }
    }
    if (!journal->file.isOpen())
        return;
    // id TAB number TAB folder TAB digest LF; ids hold no control characters (UIDL is printable
    // ASCII, a Message-ID or digest one unfolded line).
    const QByteArray entry
        = id.toUtf8() + '\t' + QByteArray::number(number) + '\t' + folder.toUtf8() + '\t' + recordDigest + '\n';
    journal->file.write(entry.constData(), entry.size());
}

bool CPop3Maneger::Session::CommitStored()
{
    for (const QString& folder : std::as_const(foldersWritten)) {
        if (!folder.isEmpty() && !TheMailManager().FlushFolderFiles(folder))
            return false;
    }
    foldersWritten.clear();
    if (pendingIds.isEmpty())
        return true;
    if (!TheReadManager().Append(job, pendingIds.constData(), int(pendingIds.size()), true, true)) {
        // The journal keeps them; the next session records them.
        return true;
    }
    committedIds += pendingIds;
    pendingIds.clear();
    if (journal && journal->file.isOpen()) {
        journal->file.setLength(0);
        journal->file.seek(0);
    } else
        QFile::remove(JournalPath(job));
    return true;
}

bool CPop3Maneger::Session::RecoverJournal()
{
    const QString path = JournalPath(job);
    if (!QFile::exists(path))
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.readAll();
    file.close();
    QStringList ids;
    QHash<QString, QString> indexTexts;
    QSet<QString> folders;
    for (const QByteArray& entry : text.split('\n')) {
        const QList<QByteArray> fields = entry.split('\t');
        if (fields.size() != 4 || fields[0].isEmpty())
            continue;  // the last entry of a killed write may be cut
        const QString id = QString::fromUtf8(fields[0]);
        const int number = fields[1].toInt();
        const QString folder = QString::fromUtf8(fields[2]);
        if (number == -2) {
            ids.removeOne(id);
            continue;
        }
        if (!folder.isEmpty()) {
            auto found = indexTexts.find(folder);
            if (found == indexTexts.end())
                found = indexTexts.insert(folder, TheMailManager().ReadFolderIndex(folder));
            // The append finished only when record number of the folder is the one it was about
            // to write; a record there of another message (appended after a broken-off one)
            // does not count.
            if (number < 0 || !TheMailManager().IsMessageIndexValid(number, *found))
                continue;
            FolderIndexRecord record;
            TheMailManager().ReadMessageText(folder, number, *found, &record);
            QString recordText;
            for (const QString& line : record.lines)
                recordText += line + u"\r\n"_s;
            if (IndexRecordDigest(recordText) != fields[3])
                continue;
            folders.insert(folder);
        }
        ids.append(id);
    }
    // A message whose append broke off after its index record is not yet whole in its folder
    // (no status record): the folder is put in step before its id is recorded, since recording
    // it lets the server copy go and keeps the message from being received again.
    for (const QString& folder : std::as_const(folders)) {
        if (!TheMailManager().CompleteBrokenAppend(folder) || !TheMailManager().FlushFolderFiles(folder))
            return false;
    }
    if (!ids.isEmpty() && !TheReadManager().Append(job, ids.constData(), int(ids.size()), true, true))
        return false;
    QFile::remove(path);
    return true;
}

void CPop3Maneger::Session::ForgetDeletedIds()
{
    if (deletedRecordedIds.isEmpty())
        return;
    TheReadManager().Forget(job, QSet<QString>(deletedRecordedIds.cbegin(), deletedRecordedIds.cend()));
}
