#pragma once
// ParsedMessageRecord: a message taken apart into sender, the four address lists, subject, body,
// the attachment files split off when it was stored, the threading identifiers and the program's
// own status values. CMailManeger::ParseMessageHeader fills it; sending, storing, the rules, the
// address dialog, the import and the reply builders read it.

#include <QString>

// While on (a switch of the composer), the parser collects every "Cc:" field, not only the first.
extern int MultiFieldSwitch;

struct ParsedMessageRecord {
    static constexpr int kMaxAddresses = 200;
    static constexpr int kMaxAttachments = 50;

    // Flag bits beside the stored status kind (bits 0-3).
    static constexpr int kStatusKindMask = 0x0F;
    static constexpr int kHtmlSendingFlag = 0x10;
    static constexpr int kMayCarryPgpFlag = 0x20;

    QString sender;  // the From value, unfolded, as written
    int replyToCount = 0;
    QString replyTo[kMaxAddresses];
    int toCount = 0;
    QString to[kMaxAddresses];  // To (or Newsgroups)
    int ccCount = 0;
    QString cc[kMaxAddresses];
    int bccCount = 0;
    QString bcc[kMaxAddresses];  // Bcc (or Followup-To)
    QString subject;
    QString body;
    int attachmentCount = 0;
    QString attachmentPaths[kMaxAttachments];  // full paths below the attachment folder
    int attachmentEncoding = 0;                // 0, 1 or 2: the transfer form of the attachments
    QString messageId;                         // with its angle brackets
    QString parentId;                          // In-Reply-To, or the own id when prepared for a reply
    QString references;
    int flags = 0;
    QString date;  // the Date value, as written

    // Empties sender, subject, body, the identifiers and date and zeroes the counts, the
    // attachment encoding and the flags; the list entries themselves stay.
    void Clear();
};

// The References of a reply to a message with these References and this id: the id alone while
// MultiMessageIdCount is 1 or below, for empty References or References over 30720 characters;
// References and the id when it holds fewer ids than MultiMessageIdCount; else its last
// MultiMessageIdCount - 1 ids and the id, with nothing between them.
QString AppendToReferences(const QString& references, const QString& id);

// Every field but the body (which the target gets empty); of the attachment paths only those
// whose file exists, compacted in order.
void CopyParsedMessageRecord(const ParsedMessageRecord& source, ParsedMessageRecord& target);
