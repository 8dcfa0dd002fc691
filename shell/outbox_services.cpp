/*
 * Feeds a queued-send run from an outbox folder and sends its mail over the global SMTP session.
 * BeginRun sets the job, ReadOutbox keeps the folder's status and index texts, and
 * LoadMessageRecord fills the one record that dividing, building and sending then work on. Each
 * load replaces that state, so a message's steps must be done before the next is loaded. Sent
 * messages are marked read or removed, and CompleteRemoval settles a removal that may have been
 * interrupted.
 */
#include "shell/outbox_services.h"

#include "foundation/account_records.h"
#include "foundation/line_ends.h"
#include "foundation/mailer_settings.h"
#include "foundation/md5.h"
#include "foundation/paths.h"
#include "mail/folder_files.h"
#include "mail/folder_message_removal.h"
#include "mail/mail_manager.h"
#include "mail/outgoing_header_lines.h"
#include "mail/parsed_message_record.h"
#include "mail/smtp_manager.h"
#include "transport/account_table.h"
#include "transport/attachment_delivery.h"
#include "transport/com_info.h"
#include "transport/division_manager.h"
#include "transport/send_journal.h"
#include "transport/smtp_client.h"

using namespace Qt::StringLiterals;

namespace {

// The kind of a store of a message the program made (a copy of a sent message).
constexpr int kOwnMessageStoreKind = 1;

// The outgoing text is one byte per character.
QByteArray BytesOf(const QString& text)
{
    // A character above U+00FF would be lost here, so the text must already be encoded for
    // sending.
    return text.toLatin1();
}

const AccountTableSlot* SlotOf(const CComInfo* job)
{
    return job ? TheAccountManager().Slot(job->accountIndex) : nullptr;
}

}  // namespace

// The loaded message's division: count is 0 while it goes out whole, otherwise at least 2. The
// subject and body are those of the undivided message.
struct CMailOutboxServices::Division {
    DivisionParts parts;
    int count = 0;
    QString subject;
    QString body;
};

CMailOutboxServices::CMailOutboxServices()
    : record_(std::make_unique<ParsedMessageRecord>()), division_(std::make_unique<Division>())
{}

CMailOutboxServices::~CMailOutboxServices() = default;

// Hashes the UTF-16 code units, two bytes each, so "AB" feeds four bytes to MD5. Empty text gives
// an empty digest, not the MD5 of nothing. LoadMessageRecord and CompleteRemoval must both use
// this form for their identities to match.
QByteArray CMailOutboxServices::DigestOf(const QString& messageText)
{
    if (messageText.isEmpty())
        return {};
    return Md5HexA(QByteArray(reinterpret_cast<const char*>(messageText.utf16()), messageText.size() * 2));
}

void CMailOutboxServices::BeginRun(CComInfo* job)
{
    job_ = job;
    // Drops the last run's progress pointer, so SetOpeningProgress has to be called after BeginRun
    // to reach OpenSession.
    openingProgress_ = nullptr;
}

int CMailOutboxServices::CountFolderMessages(const QString& outbox, int* waiting)
{
    return TheMailManager().CountFolderMessages(outbox, waiting);
}

bool CMailOutboxServices::ReadOutbox(const QString& outbox)
{
    folder_ = outbox;
    statusText_ = TheMailManager().ReadFolderStatus(outbox);
    index_ = FolderIndexText(TheMailManager().ReadFolderIndex(outbox));
    const qsizetype lines = CountTextLines(index_.Text());
    // A line count that is no multiple of LineCount gives 0 rather than rounding down, which makes
    // every index of the run invalid.
    wholeRecords_ = lines % FolderIndexRecord::LineCount == 0 ? lines / FolderIndexRecord::LineCount : 0;
    return !statusText_.isEmpty() && !index_.Text().isEmpty();
}

bool CMailOutboxServices::IsMessageIndexValid(int index)
{
    // As the mail manager's test, with the lines counted once a run rather than once a message.
    return index >= 0 && index < wholeRecords_;
}

bool CMailOutboxServices::IsMessageWaiting(int index)
{
    // Judged by the status text ReadOutbox kept; marks set in the folder since then do not show.
    return TheMailManager().IsMessageUnread(index, statusText_);
}

bool CMailOutboxServices::LoadMessageRecord(int index, QString* firstRecipient)
{
    record_->Clear();
    extraText_.clear();
    // Without this reset, BuildOutgoingMessage could send parts of the previous message under this
    // one.
    division_->count = 0;
    // Read once, through the record's start found once: the digest and the record share the text.
    const QString text = TheMailManager().ReadMessageText(folder_, index, index_);
    identity_ = DigestOf(text);
    const bool loaded = TheMailManager().LoadMessageRecordFromText(text, *record_, &extraText_);
    if (firstRecipient)
        *firstRecipient = record_->toCount > 0 ? record_->to[0] : QString();
    return loaded;
}

// The index is ignored: the answer is for the message loaded last.
QByteArray CMailOutboxServices::MessageIdentity(int)
{
    return identity_;
}

bool CMailOutboxServices::MoreThanOneRecipient()
{
    return record_->toCount > 1;
}

QString CMailOutboxServices::SendJournalPath(CComInfo* job)
{
    if (!job || job->accountFolder.isEmpty())
        return {};
    return FileInsideFolder(job->accountFolder, QString::fromLatin1(kSendJournalName));
}

int CMailOutboxServices::DeliverAttachments(CComInfo* job)
{
    int delivered = 0;
    return DeliverAttachmentsBeforeSend(*record_, *job, &delivered);
}

int CMailOutboxServices::DivideMessage(int)
{
    Division& division = *division_;
    division.count = 0;
    // A single part counts as no division: a count of 1 is put back to 0, and the message is then
    // built whole.
    if (!TheDivManager().DivideMessage(*record_, division.parts, &division.count, 1) || division.count < 2)
        return division.count = 0;
    division.subject = record_->subject;
    division.body = record_->body;
    return division.count;
}

// The builder reads subject and body from the record, so they are swapped in for the call and put
// back afterwards. Any new exit in between must restore them too, or the next part would start
// from this one's text.
QByteArray CMailOutboxServices::BuildWith(CComInfo* job, const QString& subject, const QString& body)
{
    const QString keptSubject = record_->subject;
    const QString keptBody = record_->body;
    record_->subject = subject;
    record_->body = body;
    const OutgoingAccountSettings settings = OutgoingSettingsOf(job);
    const QString text = TheSmtpManager().BuildOutgoingMessage(&settings, *record_, extraText_, QString());
    record_->subject = keptSubject;
    record_->body = keptBody;
    return BytesOf(text);
}

QByteArray CMailOutboxServices::BuildOutgoingMessage(CComInfo* job, int, int part)
{
    const Division& division = *division_;
    // With count 3, parts 0 to 2 give the divided texts, while -1 or 3 gives the whole message;
    // with count 0 every part number does.
    if (part < 0 || part >= division.count)
        return BuildWith(job, record_->subject, record_->body);
    return BuildWith(job, CDivManager::MakePartSubject(division.subject, part, division.count),
                     division.parts[size_t(part)]);
}

// Needs a successful DivideMessage for this message, since loading resets only the count and
// leaves the earlier subject and body in place.
QByteArray CMailOutboxServices::BuildSentCopyOfDivided(CComInfo* job, int)
{
    const Division& division = *division_;
    return BuildWith(job, CDivManager::MakePartSubjectEx(division.subject, division.count), division.body);
}

// The record's own sender stays only when the setting is on and the sender is not empty. A
// replacement is written into the record, so later builds of this message use it as well.
void CMailOutboxServices::UseAccountSenderForBoard(CComInfo* job)
{
    if (EnPropFromForBbs != 0 && !record_->sender.isEmpty())
        return;
    record_->sender = TheAccountManager().MakeFromAddressOfInfo(job);
}

void CMailOutboxServices::SetOpeningProgress(CSendProgress* progress)
{
    openingProgress_ = progress;
}

bool CMailOutboxServices::OpenSession(CComInfo* job)
{
    const AccountTableSlot* slot = SlotOf(job);
    if (!slot)
        return false;
    return TheSmtpSession().OpenSession(job, slot->smtpServer, slot->smtpPort, openingProgress_) == 1;
}

bool CMailOutboxServices::SendMessageSplitting(CComInfo* job, const QByteArray& text, CSendProgress* progress)
{
    const AccountTableSlot* slot = SlotOf(job);
    if (!slot || text.isEmpty())
        return false;
    // Latin-1 turns each byte back into one character, undoing BytesOf.
    return TheSmtpSession().SendMessageSplitting(job, *record_, extraText_, slot->smtpServer, slot->smtpPort, progress,
                                                 TheAccountManager().MakeFromAddressOfInfo(job),
                                                 QString::fromLatin1(text))
           == 1;
}

void CMailOutboxServices::CloseSession(CComInfo*)
{
    TheSmtpSession().CloseSession();
}

bool CMailOutboxServices::SaveMessageToFolder(const QString& folder, const QByteArray& text)
{
    return TheMailManager().SaveMessageToFolderFromThread(job_, QString::fromLatin1(text), folder, kOwnMessageStoreKind,
                                                          nullptr)
           == 1;
}

bool CMailOutboxServices::StoreLocalCopy(const QString& folder, const QByteArray& text)
{
    return TheMailManager().StoreLocalMessage(job_, QString::fromLatin1(text), folder, kOwnMessageStoreKind, nullptr,
                                              false);
}

void CMailOutboxServices::MarkMessageSent(const QString& outbox, int index)
{
    // Sent is stored as read, the state IsMessageWaiting tests, so a later run that reads the
    // outbox again passes the message over.
    TheMailManager().MarkMessagesRead(outbox, {index});
}

bool CMailOutboxServices::DeleteFolderMessages(const QString& outbox, const QByteArray& marks)
{
    return RemoveMarkedFolderMessages(outbox, marks);
}

bool CMailOutboxServices::CompleteRemoval(const QString& outbox, const QByteArray& marks,
                                          const QSet<QByteArray>& identities)
{
    CMailManeger& manager = TheMailManager();
    const QString status = manager.ReadFolderStatus(outbox);
    const QString index = manager.ReadFolderIndex(outbox);
    const int count = int(status.size() / FolderStatusRecord::Length);
    // Whole means that the index holds exactly as many records as the status: with 3 status
    // records, index 2 must be valid and index 3 not.
    const bool whole
        = count == 0 ? index.isEmpty()
                     : manager.IsMessageIndexValid(count - 1, index) && !manager.IsMessageIndexValid(count, index);
    if (!whole)
        return CompleteMarkedFolderRemoval(outbox, marks);
    // Both files whole: the removal did not begin when the marked messages are still those that
    // went (their status unchanged since, so their identities come out the same), else it ended.
    QHash<QByteArray, int> seen;
    // Take messages A, B, C, all waiting, with A and C marked. If all three are still there, A and
    // C match the identities and the removal runs. If only B is left, it now stands at marked
    // place 0, its identity is not in the set, and nothing more is removed.
    bool marked = false;
    for (int n = 0; n < count && n < marks.size(); ++n) {
        if (!manager.IsMessageUnread(n, status))
            continue;
        // Done before the marks are looked at, so that seen passes through every waiting message
        // in folder order, marked or not.
        const QByteArray identity = SendJournalIdentity(DigestOf(manager.ReadMessageText(outbox, n, index)), seen);
        if (marks[n] == 0)
            continue;
        if (!identities.contains(identity))
            return true;
        marked = true;
    }
    // No marked message still waiting, as in an emptied folder, counts as done.
    return !marked || RemoveMarkedFolderMessages(outbox, marks);
}
