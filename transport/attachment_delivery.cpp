// Attachment delivery before sending.

#include "transport/attachment_delivery.h"

#include "mail/parsed_message_record.h"
#include "transport/com_info.h"
#include "transport/smtp_client.h"

int DeliverAttachmentsBeforeSend(ParsedMessageRecord& record, const CComInfo& job, int* delivered)
{
    (void)record;
    (void)job;
    if (delivered)
        *delivered = 0;
    return 1;
}

void ShowAutomaticRunError(const QString& text)
{
    ReportTransferError(text);
}
