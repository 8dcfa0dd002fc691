// Backups of received messages: the account's daily backup mailbox and the rotating copies of
// the last messages in the support folder.

#include "transport/pop3_session.h"

#include "foundation/data_folder.h"
#include "foundation/file_io.h"
#include "foundation/mailer_settings.h"
#include "mail/dot_stuffing.h"
#include "mail/mail_manager.h"
#include "transport/com_info.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>

#include <mutex>

using namespace Qt::StringLiterals;

QString MakeBackupMailboxName(const CComInfo* job)
{
    return job != nullptr ? TheMailManager().MakeReceiveLogName(job->accountIndex) : QString();
}

namespace {

// The backup mailbox of today. A kept name is used until the local date changes; it is worked
// out again then, or when the file cannot be written (say, its folder was removed).
QString BackupMailboxName(const CComInfo* job, ReceiveBackupFiles* kept, bool fresh)
{
    if (kept == nullptr)
        return MakeBackupMailboxName(job);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (fresh || kept->mailboxName.isEmpty() || now < kept->mailboxFrom || now >= kept->mailboxUntil) {
        const QDate today = QDate::currentDate();
        kept->mailboxName = MakeBackupMailboxName(job);
        // A name made as the date changed is not kept: which day it names is not known.
        const bool sameDay = QDate::currentDate() == today;
        kept->mailboxFrom = sameDay ? today.startOfDay().toSecsSinceEpoch() : 0;
        kept->mailboxUntil = sameDay ? today.addDays(1).startOfDay().toSecsSinceEpoch() : 0;
    }
    return kept->mailboxName;
}

// The support folder, made when missing; a kept name is worked out again when fresh.
QString SupportFolder(ReceiveBackupFiles* kept, bool fresh)
{
    if (kept == nullptr)
        return GetDataSubFolder(u"Support/"_s);
    if (fresh || kept->supportFolder.isEmpty())
        kept->supportFolder = GetDataSubFolder(u"Support/"_s);
    return kept->supportFolder;
}

// Writes the copy over the file, through the kept one when there is one. A kept file whose
// length was read through its open just before is cut only when the copy is shorter: the copies
// are mostly of one size, and a cut per message costs a system call for nothing.
bool OverwriteBackup(const QString& name, QByteArrayView copy, platform::ParkedFile* kept)
{
    if (kept == nullptr)
        return OverwriteFileUnsynced(name, copy);
    qint64 length = -1;
    quint64 device = 0, inode = 0;
    platform::File* file
        = kept->statParked(name, &length, &device, &inode) ? kept->take(name, device, inode) : kept->take(name);
    bool ok = false;
    if (file != nullptr) {
        if (kept->tookParked() && length >= 0 && length <= copy.size())
            ok = file->writeAt(0, copy.data(), copy.size());
        else
            ok = OverwriteOpenFile(*file, copy);
    }
    kept->park();
    return ok;
}

bool WriteRotatingCopy(const QByteArray& copy, ReceiveBackupFiles* kept, bool fresh)
{
    const QString folder = SupportFolder(kept, fresh);
    if (folder.isEmpty())
        return false;
    const QString name = folder + u"Backup%1.eml"_s.arg(BackupFileIndex + 1, 2, 10, QChar(u'0'));
    platform::ParkedFile* file = kept != nullptr && BackupFileIndex >= 0 && BackupFileIndex < kKeptRotatingBackups
                                     ? &kept->rotating[size_t(BackupFileIndex)]
                                     : nullptr;
    return OverwriteBackup(name, copy, file);
}

// Overwrites the next of the rotating "Backup" + NN + ".eml" files with the message as it was
// sent (dot-stuffing undone). The numbers run from 01 to MaxBackupFileCount + 1.
void WriteRotatingBackup(QByteArrayView message, ReceiveBackupFiles* kept, const QByteArray* plain)
{
    // A diagnostic copy, rewritten for every message: a sync here would cost more than the receive.
    const QByteArray copy = plain != nullptr ? *plain : UndoDotStuffingA(message.toByteArray(), true);
    // Receive jobs of several accounts run at once and share the rotation: one job at a time
    // takes the next number and writes its file.
    static std::mutex rotationLock;
    const std::lock_guard<std::mutex> rotation(rotationLock);
    if (!WriteRotatingCopy(copy, kept, false) && kept != nullptr)
        WriteRotatingCopy(copy, kept, true);
    ++BackupFileIndex;
    if (BackupFileIndex > MaxBackupFileCount)
        BackupFileIndex = 0;
}

// Appends the message to the backup mailbox, through the kept file when there is one.
bool AppendToBackupMailbox(const QString& mailbox, QByteArrayView message, platform::ParkedFile* kept, qint64* offset)
{
    if (kept == nullptr)
        return WriteBufferToFile(mailbox, message, true, offset);
    platform::File* file = kept->take(mailbox);
    const bool ok = file != nullptr && AppendToOpenFile(*file, message, offset) == AppendOutcome::Appended;
    kept->park();
    return ok;
}

}  // namespace

QString WriteReceiveBackups(const CComInfo* job, QByteArrayView message, ReceiveBackupFiles* kept,
                            const QByteArray* plain)
{
    CMailManeger& manager = TheMailManager();
    QString logField;
    if (job->options.keepReceivedSource != 0) {
        platform::ParkedFile* keptMailbox = kept != nullptr ? &kept->mailbox : nullptr;
        QString mailbox = BackupMailboxName(job, kept, false);
        qint64 offset = 0;
        bool appended = !mailbox.isEmpty() && AppendToBackupMailbox(mailbox, message, keptMailbox, &offset);
        if (!appended && kept != nullptr) {
            mailbox = BackupMailboxName(job, kept, true);
            appended = !mailbox.isEmpty() && AppendToBackupMailbox(mailbox, message, keptMailbox, &offset);
        }
        if (appended)
            logField = manager.MakeLogHeader(QFileInfo(mailbox).fileName(), offset, message.size());
    }
    if (MakeReceiveBackupFile != 0)
        WriteRotatingBackup(message, kept, plain);
    return logField;
}
