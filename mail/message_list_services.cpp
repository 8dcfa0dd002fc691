/*
 * Supplies the default answers to the message list's record questions and picks the object that
 * gives them. GetMessageListServices asks the seam on each call, so an object set or taken out
 * takes effect at the next call. The defaults keep no state and pass the record work on to the
 * shared parsing routines.
 */
#include "mail/message_list_services.h"

#include "mail/message_list_records.h"
#include "mail/store_received.h"
#include "platform/seam.h"

namespace {

MessageListServices defaultListServices;
platform::Seam<MessageListServices> messageListServicesSeam{"MessageListServices"};

}  // namespace

void MessageListServices::CopyItemRecord(const MessageListRecord& source, MessageListRecord* target)
{
    *target = source;
}

bool MessageListServices::ParseItemFromFolderTexts(qsizetype n, QStringView indexText, QStringView statusText,
                                                   MessageListRecord* record)
{
    return ::ParseItemFromListText(n, indexText, statusText, record);
}

bool MessageListServices::ReadIdsFromIndexText(qsizetype n, QStringView indexText, QString* ownId, QString* parentId)
{
    MessageListRecord record;
    // An empty status text only zeroes the status fields, so the index alone decides: n = 2 needs
    // at least 24 lines. On false both ids stay as the caller left them.
    if (!::ParseItemFromListText(n, indexText, QStringView(), &record))
        return false;
    *ownId = record.messageId;
    *parentId = record.parentId;
    return true;
}

void MessageListServices::NoteFolderModified(const QString& folder)
{
    if (StoreViewUpdates* views = GetStoreViewUpdates())
        views->NoteFolderModified(folder, true);
}

MessageListServices* SetMessageListServices(MessageListServices* services)
{
    return messageListServicesSeam.Set(services);
}

MessageListServices& GetMessageListServices()
{
    MessageListServices* services = messageListServicesSeam.Installed();
    return services != nullptr ? *services : defaultListServices;
}
