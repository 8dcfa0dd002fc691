// Backups of received messages: the account's daily backup mailbox and the rotating copies of
// the last messages in the support folder.

#include "transport/pop3_session.h"

#include "foundation/data_folder.h"
#include "foundation/file_io.h"
#include "foundation/mailer_settings.h"
#include "mail/dot_stuffing.h"
#include "mail/mail_manager.h"
#include "transport/com_info.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

QString MakeBackupMailboxName(const CComInfo* job)
{
    return job != nullptr ? TheMailManager().MakeReceiveLogName(job->accountIndex) : QString();
}

namespace {

// Overwrites the next of the rotating "Backup" + NN + ".eml" files with the message as it was
// sent (dot-stuffing undone). The numbers run from 01 to MaxBackupFileCount + 1.
void WriteRotatingBackup(QByteArrayView message)
{
    const QString folder = GetDataSubFolder(u"Support/"_s);
    if (folder.isEmpty())
        return;
    const QString name = folder + u"Backup%1.eml"_s.arg(BackupFileIndex + 1, 2, 10, QChar(u'0'));
    // A diagnostic copy, rewritten for every message: a sync here would cost more than the receive.
    OverwriteFileUnsynced(name, UndoDotStuffingA(message.toByteArray(), true));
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

QString WriteReceiveBackups(const CComInfo* job, QByteArrayView message, platform::ParkedFile* keptMailbox)
{
    CMailManeger& manager = TheMailManager();
    QString logField;
    if (job->options.keepReceivedSource != 0) {
        const QString mailbox = MakeBackupMailboxName(job);
        qint64 offset = 0;
        if (!mailbox.isEmpty() && AppendToBackupMailbox(mailbox, message, keptMailbox, &offset))
            logField = manager.MakeLogHeader(QFileInfo(mailbox).fileName(), offset, message.size());
    }
    if (MakeReceiveBackupFile != 0)
        WriteRotatingBackup(message);
    return logField;
}
