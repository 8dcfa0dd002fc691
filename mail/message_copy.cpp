// Copying a stored message into another folder, as the copy and move commands do: the text, its
// index record built afresh for the target and its status record unchanged, so that read state,
// seen state, mark and reply kind travel with the message.

#include "mail/mail_manager.h"

#include "foundation/global_locks.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_pump.h"
#include "foundation/scope_guards.h"
#include "mail/folder_index_text.h"
#include "mail/folder_views.h"
#include "mail/message_list_records.h"
#include "mail/message_list_services.h"
#include "mail/store_received.h"

bool CMailManeger::CopyMessagesToFolder(const QString& sourceFolder, const QString& sourceStatus,
                                        const QString& sourceIndex, int n, const QString& targetFolder,
                                        const QString& messageText)
{
    return CopyMessagesToFolder(sourceFolder, sourceStatus, FolderIndexText(sourceIndex), n, targetFolder, messageText);
}

bool CMailManeger::CopyMessagesToFolder(const QString& sourceFolder, const QString& sourceStatus,
                                        const FolderIndexText& sourceIndex, int n, const QString& targetFolder,
                                        const QString& messageText)
{
    CCriticSec storeGuard(StoreLock);
    ResetAccountLastStore(ActiveAccountIndex);
    MessageListServices& list = GetMessageListServices();
    list.NoteFolderModified(targetFolder);

    // Record n read as the only record of its own lines, never by counting lines from the top:
    // the status records have a fixed length, the index record's start is known.
    if (n < 0 || qsizetype(n) * FolderStatusRecord::Length >= sourceStatus.size())
        return false;
    const QStringView statusFrom = QStringView(sourceStatus).mid(qsizetype(n) * FolderStatusRecord::Length);
    MessageListRecord item;
    if (!list.ParseItemFromFolderTexts(0, sourceIndex.Record(n), statusFrom, &item))
        return false;
    const QStringView statusRecord = statusFrom.first(std::min(statusFrom.size(), FolderStatusRecord::Length));
    if (statusRecord.size() != FolderStatusRecord::Length)
        return false;
    const QString text = messageText.isEmpty() ? ReadMessageText(sourceFolder, n, sourceIndex) : messageText;
    if (text.isEmpty())
        return false;
    // The store's own append: under the folder locks, and a failed append leaves the target's
    // three files as they were, never a partial record set.
    QString indexRecord;
    const int number
        = AppendMessageToFolder(nullptr, targetFolder, text, QString(), statusRecord, item.threadState, &indexRecord);
    // A copy is no store of the current account's receive.
    ResetAccountLastStore(ActiveAccountIndex);
    if (number < 0)
        return false;

    if (IsMainUiThread()) {
        MarkFolderHasNewMail(targetFolder, statusRecord.toString());
        if (FolderViews* tree = GetFolderViews())
            tree->UpdateUnreadMark(targetFolder);
    } else {
        // Off the interface thread the window learns of it as of a store, by the posted notice.
        AnnounceStoredMessage(targetFolder, statusRecord.toString(), indexRecord, number);
    }
    if (StoreRulesStep* rules = GetStoreRulesStep(); rules != nullptr && rules->IsCurrentWaitingFolder(targetFolder))
        WaitingMessageCount = 1;
    return true;
}
