#include "mail/message_list_services.h"

#include "mail/message_list_records.h"
#include "mail/store_received.h"

#include <atomic>

namespace {

MessageListServices defaultListServices;
std::atomic<MessageListServices*> installedListServices{nullptr};

}  // namespace

void MessageListServices::CopyItemRecord(const MessageListRecord& source, MessageListRecord* target)
{
    *target = source;
}

bool MessageListServices::ParseItemFromListText(qsizetype n, QStringView indexText, QStringView statusText,
                                                MessageListRecord* record)
{
    return ::ParseItemFromListText(n, indexText, statusText, record);
}

void MessageListServices::NoteFolderModified(const QString& folder)
{
    if (StoreViewUpdates* views = GetStoreViewUpdates())
        views->NoteFolderModified(folder, true);
}

MessageListServices* SetMessageListServices(MessageListServices* services)
{
    return installedListServices.exchange(services);
}

MessageListServices& GetMessageListServices()
{
    MessageListServices* services = installedListServices.load();
    return services != nullptr ? *services : defaultListServices;
}
