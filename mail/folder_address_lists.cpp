// A folder's reply and forward address lists added to a new message's lists.

#include "foundation/mailer_settings.h"
#include "foundation/system_helpers.h"
#include "mail/folder_properties.h"
#include "mail/mail_manager.h"
#include "mail/parsed_message_record.h"

#include <algorithm>

namespace {

// A first entry equal to the clear marker (DollarCut) empties the target first; entries the
// target holds already are skipped; entries beyond the target's room give one beep.
void ApplyAddressList(const FolderPropertyRecord::AddressList& source, QString* target, int& targetCount)
{
    const int count = std::clamp(source.count, 0, FolderPropertyRecord::kMaxAddresses);
    int first = 0;
    if (count > 0 && !DollarCut.isEmpty() && source.entries[0].compare(DollarCut, Qt::CaseInsensitive) == 0) {
        targetCount = 0;
        first = 1;
    }
    bool dropped = false;
    for (int i = first; i < count; ++i) {
        const QString& entry = source.entries[i];
        if (entry.isEmpty() || std::find(target, target + targetCount, entry) != target + targetCount)
            continue;
        if (targetCount >= ParsedMessageRecord::kMaxAddresses) {
            dropped = true;
            continue;
        }
        target[targetCount++] = entry;
    }
    if (dropped)
        MessageBeep();
}

void ApplyAddressLists(const FolderPropertyRecord::AddressLists& lists, ParsedMessageRecord& record)
{
    ApplyAddressList(lists.to, record.to, record.toCount);
    ApplyAddressList(lists.cc, record.cc, record.ccCount);
    ApplyAddressList(lists.bcc, record.bcc, record.bccCount);
    ApplyAddressList(lists.replyTo, record.replyTo, record.replyToCount);
}

}  // namespace

void CMailManeger::ApplyFolderReplyAddresses(ParsedMessageRecord& record, const FolderPropertyRecord& properties) const
{
    ApplyAddressLists(properties.replyLists, record);
}

void CMailManeger::ApplyFolderForwardAddresses(ParsedMessageRecord& record,
                                               const FolderPropertyRecord& properties) const
{
    ApplyAddressLists(properties.forwardLists, record);
}
