#pragma once
// Attachment delivery before sending: an account may hand large attachments to the attachment
// delivery service and send the message without them, with the download information appended to
// its body. The send run calls DeliverAttachmentsBeforeSend for every message before it sends it.

#include <QString>
#include <QStringList>
#include <QtGlobal>

class CComInfo;
struct ParsedMessageRecord;

// The service's limits for one message.
constexpr int kDeliveryMaxAttachments = 10;           // also: only these are examined for the threshold
constexpr qint64 kDeliveryMaxTotalBytes = 104857600;  // 100 MiB of attachments together
constexpr int kDeliveryMaxRecipients = 3;             // To, Cc and Bcc together
// The characters of the subject that the error texts and the question show.
constexpr qsizetype kDeliverySubjectChars = 60;
// The lines of the service's answer that are kept: the download page, then one per file.
constexpr qsizetype kVarnoResponseMaxLines = 12;

// 1 to go on sending the message (with its attachments, or with the download block instead of
// them); 0 to stop the whole send run (the user cancelled, or an error was shown). delivered
// becomes 1 only when the attachments went to the service.
int DeliverAttachmentsBeforeSend(ParsedMessageRecord& record, const CComInfo& job, int* delivered);

// An error of an automatic run goes to the status line while DoNotOpenErrorBoxForTR is on;
// otherwise, and outside automatic runs, into a message box.
void ShowAutomaticRunError(const QString& text);

// The service's answer split into its lines (LF or CR LF; empty lines are no lines), at most
// kVarnoResponseMaxLines: the download page first, then one line per uploaded file.
QStringList ParseVarnoResponse(const QString& answer);

// ---- The upload, which the web-services subsystem carries out ----

struct DeliveryUploadRequest {
    QStringList recipients;  // bare addresses: To, then Cc, then Bcc
    QStringList files;       // full paths of every attachment
    QString senderName;
    QString senderAddress;
    QString password;  // plain
};

struct DeliveryUploadResult {
    bool ok = false;
    QString errorText;   // when it failed; may be empty
    QString answerText;  // the service's answer when it succeeded
};

// Uploads the files to the delivery service for the recipients. The upload goes over TLS and
// checks the server's certificate (chain and host name); a certificate that fails the check fails
// the upload with an error text, and no file or password leaves the machine. The program installs
// the web-services uploader at start-up; until then the default refuses with a clear error text.
class DeliveryUploader {
public:
    virtual ~DeliveryUploader() = default;
    virtual DeliveryUploadResult Upload(const DeliveryUploadRequest& request);
};

// Null restores the default. Returns the previous one.
DeliveryUploader* SetDeliveryUploader(DeliveryUploader* uploader);
