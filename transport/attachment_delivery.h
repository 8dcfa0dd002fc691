#pragma once
// Attachment delivery before sending: an account may hand large attachments to the attachment
// delivery service and send the message without them, with the download information appended to
// its body. The send run calls DeliverAttachmentsBeforeSend for every message before it sends it.

#include <QString>

class CComInfo;
struct ParsedMessageRecord;

// 1 to go on sending the message (with its attachments, or with the download block instead of
// them); 0 to stop the whole send run (the user cancelled, or an error was shown). delivered
// becomes 1 only when the attachments went to the service.
int DeliverAttachmentsBeforeSend(ParsedMessageRecord& record, const CComInfo& job, int* delivered);

// An error of an automatic run goes to the status line while DoNotOpenErrorBoxForTR is on;
// otherwise, and outside automatic runs, into a message box.
void ShowAutomaticRunError(const QString& text);
