/*
 * Keeps the state around receiving and storing mail: what is announced about a new message, which
 * status records count as read or seen, and which folder a message goes to when IMAP is involved.
 * The transport, frame, list and rules layers are reached through four installable services,
 * fetched at the moment of use and tested for null. A store over an older copy runs under
 * StoreLock, and its read mark is set at once on the interface thread or posted to the frame as a
 * notice that MarkReplacedCopy can check. Status files are handled as one text of fixed-length
 * records, changed in memory and written back whole.
 */
#include "mail/job_state.h"

#include "foundation/file_io.h"
#include "foundation/global_locks.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_pump.h"
#include "foundation/scope_guards.h"
#include "foundation/text_search.h"
#include "mail/account_flags.h"
#include "mail/folder_files.h"
#include "mail/folder_views.h"
#include "mail/header_fields.h"
#include "mail/mail_manager.h"
#include "mail/message_list_records.h"
#include "mail/parsed_message_record.h"
#include "platform/messages.h"
#include "platform/seam.h"

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

platform::Seam<MailTransportServices> mailTransportServicesSeam{"MailTransportServices"};
platform::Seam<MailFrameServices> mailFrameServicesSeam{"MailFrameServices"};
platform::Seam<MailListServices> mailListServicesSeam{"MailListServices"};
platform::Seam<MailRulesServices> mailRulesServicesSeam{"MailRulesServices"};

// Texts recorded for the new-mail pop-up are cut to this length.
constexpr qsizetype kMaxNoticeChars = 250;

// The file name of an attachment path: the text behind its last folder separator.
QStringView FileNameOfPath(QStringView path)
{
    // Without a separator both searches give -1, so the slice starts at 0 and the whole text is
    // the name. With both kinds present the later one counts: "a/b\c.txt" has them at 1 and 3 and
    // gives "c.txt".
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.sliced(slash + 1);
}

// The unfolded value of the first field of that name in a decoded header; empty when absent.
QString NoticeValue(const CMailManeger& manager, QStringView header, QStringView name)
{
    // The cut comes after unfolding, so the limit counts characters of the joined value and not
    // the line breaks of a folded field.
    return UnfoldHeaderLines(HeaderFieldValue(manager.GetHeaderField(header, name), name)).left(kMaxNoticeChars);
}

void ReadNoticeFields(const CMailManeger& manager, QStringView header, QString* subject, QString* from,
                      QString* messageId)
{
    *subject = NoticeValue(manager, header, u"Subject:");
    *from = NoticeValue(manager, header, u"From:");
    *messageId = NoticeValue(manager, header, u"Message-Id:");
}

// Some record, searched from the last, is unread and new: the folder's new-mail flag.
bool HasUnreadNewRecord(QStringView statusText)
{
    // The division leaves out an incomplete record at the end. An empty text starts the loop at -1
    // and gives false.
    for (qsizetype record = statusText.size() / FolderStatusRecord::Length - 1; record >= 0; --record) {
        const qsizetype at = record * FolderStatusRecord::Length;
        // ReadState is '0' for a read message, the value MarkMessagesRead writes. SeenState is '0'
        // for a new one, until MarkMessagesSeenInFile makes it '1'.
        if (statusText[at + FolderStatusRecord::ReadState] != u'0'
            && statusText[at + FolderStatusRecord::SeenState] == u'0')
            return true;
    }
    return false;
}

bool IsInterfaceThread()
{
    return IsMainUiThread();
}

}  // namespace

MailTransportServices* SetMailTransportServices(MailTransportServices* services)
{
    return mailTransportServicesSeam.Set(services);
}

MailTransportServices* TheMailTransportServices()
{
    return mailTransportServicesSeam.Installed();
}

MailFrameServices* SetMailFrameServices(MailFrameServices* services)
{
    return mailFrameServicesSeam.Set(services);
}

MailFrameServices* TheMailFrameServices()
{
    return mailFrameServicesSeam.Installed();
}

MailListServices* SetMailListServices(MailListServices* services)
{
    return mailListServicesSeam.Set(services);
}

MailListServices* TheMailListServices()
{
    return mailListServicesSeam.Installed();
}

MailRulesServices* SetMailRulesServices(MailRulesServices* services)
{
    return mailRulesServicesSeam.Set(services);
}

MailRulesServices* TheMailRulesServices()
{
    return mailRulesServicesSeam.Installed();
}

void CMailManeger::ResetMailManager()
{
    if (MailTransportServices* const transport = TheMailTransportServices()) {
        // Receivers of a job still running may be adding to the ring.
        CCriticSec ring(NewMailListLock);
        transport->ResetReceivedMessageRecords(false);
    }
    // Runs after the ring's lock is released, and also when no transport is installed.
    ResetAccountLastStore(-1);
}

// Tells whether the folder of the account's last store is a trash folder. Without folder views or
// with an empty folder the answer is false.
bool CMailManeger::TestAccountFolder(int accountIndex) const
{
    QString folder;
    int number = -1;
    ReadLastStore(accountIndex, &folder, &number);
    FolderViews* const views = GetFolderViews();
    return views && !folder.isEmpty() && views->IsTrashFolderPath(folder);
}

// Only the header part is searched, so that a body line beginning with "Subject:" is not taken for
// the field.
void CMailManeger::GetNoticeFields(QStringView messageText, QString* subject, QString* from, QString* messageId) const
{
    ReadNoticeFields(*this, GetHeaderPart(messageText, true), subject, from, messageId);
}

// The byte form needs charsetCode to decode the header first; from there both forms share the same
// field reading and the same length limit.
void CMailManeger::GetNoticeFieldsA(QByteArrayView messageBytes, QString* subject, QString* from, QString* messageId,
                                    int charsetCode) const
{
    ReadNoticeFields(*this, DecodeHeaderPartA(messageBytes, charsetCode), subject, from, messageId);
}

// Call it after the store: the folder and number it records are those of the slot's last store,
// not arguments. It may run on several receiving threads at once.
void CMailManeger::NoteReceivedMessage(int accountSlot, QStringView messageText, bool textIsBytes, int charsetCode)
{
    MailFrameServices* const frame = TheMailFrameServices();
    const bool timedReceive = frame && frame->TimedReceiveRunning();
    // A timed receive that only checks leaves no trace here, neither a notice nor an auto-forward
    // entry.
    if (timedReceive && TrOnlyCheck != 0)
        return;
    // A timed receive needs both of its own pop-up settings; other receives look at EnNewMailPopup
    // alone. EnNewMailJump is enough for a notice in either case. With TRPopupForNewMail 1,
    // TRPopupDetail 0 and EnNewMailJump 0, a timed receive gives no notice and goes on only if it
    // may forward.
    const bool popup = timedReceive ? TRPopupForNewMail != 0 && TRPopupDetail != 0 : EnNewMailPopup != 0;
    const bool notice = EnNewMailJump != 0 || popup;
    // The auto-forward queue does not depend on how new mail is announced: with the notices off,
    // listed mail is still forwarded.
    const bool forward = timedReceive && EnAutoFwd != 0 && !frame->AutoForwardSending();
    // Leaves before the header is decoded and before the shared lock is taken.
    if (!notice && !forward)
        return;
    // Every receiving thread records here; the ring and the auto-forward queue are shared.
    CCriticSec ring(NewMailListLock);
    QString subject;
    QString from;
    QString messageId;
    if (textIsBytes) {
        // In this form each character carries one byte, U+0082 standing for byte 0x82, so the
        // Latin-1 conversion gives back the original bytes for decoding by charsetCode.
        const QByteArray bytes = messageText.toLatin1();
        GetNoticeFieldsA(bytes, &subject, &from, &messageId, charsetCode);
    } else {
        GetNoticeFields(messageText, &subject, &from, &messageId);
    }
    QString folder;
    int number = -1;
    ReadLastStore(accountSlot, &folder, &number);
    MailTransportServices* const transport = TheMailTransportServices();
    if (notice && transport)
        transport->AddReceivedMessageRecord(from, subject, folder, number, messageId);
    // The queue gets messageText as it was passed in, so for a byte message still one character
    // per byte. Forwarding needs neither a notice nor a transport.
    if (forward) {
        if (MailRulesServices* const rules = TheMailRulesServices())
            rules->QueueAutoForward(messageText, folder, number, messageId);
    }
}

bool CMailManeger::StoreMessageAndMarkRead(CComInfo* job, int accountIndex, int messageNumber,
                                           const QString& contextString, const QString& folder, QStringView text,
                                           int storeKind, int storeOption, const QString* extraHeader)
{
    // The lambda captures by reference, which holds because StoreReplacingAndMarkRead calls it
    // before returning and does not keep it.
    return StoreReplacingAndMarkRead(accountIndex, messageNumber, contextString, folder, storeOption, [&] {
        return StoreReceivedMessageW(job, text, folder, storeKind, extraHeader, nullptr, false, false);
    });
}

bool CMailManeger::StoreMessageAndMarkReadA(CComInfo* job, int accountIndex, int messageNumber,
                                            const QString& contextString, const QString& folder, QByteArrayView bytes,
                                            int storeKind, int storeOption, const QString* extraHeader)
{
    return StoreReplacingAndMarkRead(accountIndex, messageNumber, contextString, folder, storeOption, [&] {
        return StoreReceivedMessage(job, bytes, folder, storeKind, extraHeader, nullptr, false, false);
    });
}

// Shared frame of both store forms. The store callback is not handed the message number, context
// string or option; they reach the store through the StoreContext members and StoreOption.
// StoreLock keeps another thread from changing them meanwhile. The result tells only whether the
// store succeeded, not whether the read mark was set.
bool CMailManeger::StoreReplacingAndMarkRead(int accountIndex, int messageNumber, const QString& contextString,
                                             const QString& folder, int storeOption, const std::function<bool()>& store)
{
    CCriticSec storeLock(StoreLock);
    StoreContextKind = messageNumber;
    StoreContextStrings[0] = contextString;
    StoreContextStrings[1] = folder;
    StoreOption = storeOption;
    const bool stored = store();
    if (stored) {
        QString lastFolder;
        int lastNumber = -1;
        ReadLastStore(accountIndex, &lastFolder, &lastNumber);
        FolderViews* const views = GetFolderViews();
        // The mark is skipped only if the list shows this folder and the account's last store went
        // there too. With the list on A and folder A but a last store into B, the message in A is
        // still marked.
        const bool listShowsIt
            = views && views->ListExists() && views->ListFolderPath() == folder && lastFolder == folder;
        if (!listShowsIt) {
            if (IsInterfaceThread()) {
                MarkMessagesRead(folder, {messageNumber});
            } else {
                // Still under StoreLock: the record read here is the older copy's.
                auto notice = std::make_unique<ReplacedCopyNotice>();
                // The number alone may point to another message once the frame gets to it, so the
                // notice carries the id, subject and time as well. If the record cannot be read,
                // nothing is posted.
                if (DescribeReplacedCopy(folder, messageNumber, notice.get()))
                    platform::PostFrameMessage(WM_MARK_MESSAGE_READ, quintptr(messageNumber), std::move(notice));
            }
        }
    }
    // Back to the resting values after success and failure alike, while StoreLock is still held,
    // so that the next store does not inherit this context.
    StoreContextKind = -1;
    StoreContextStrings[0].clear();
    StoreContextStrings[1].clear();
    StoreOption = 0;
    return stored;
}

// Fills the notice only when it returns true. Index and status are read under one hold of
// MessageFileLock, so they describe the same state. The lock is taken inside StoreLock here; code
// that needs both must keep that order, or two threads can block each other.
bool CMailManeger::DescribeReplacedCopy(const QString& folder, int n, ReplacedCopyNotice* notice) const
{
    CCriticSec messageFile(MessageFileLock);
    MessageListRecord record;
    if (n < 0 || !ParseItemFromListText(n, ReadFolderIndex(folder), ReadFolderStatus(folder), &record))
        return false;
    *notice = ReplacedCopyNotice{folder, record.messageId, record.subject, record.time};
    return true;
}

// Counterpart of DescribeReplacedCopy for the moment the notice is handled: marks message n only
// if it is still the one described.
bool CMailManeger::MarkReplacedCopy(int n, const ReplacedCopyNotice& notice)
{
    // Held over the check and the marking, so that no purge comes between them.
    CCriticSec messageFile(MessageFileLock);
    MessageListRecord record;
    if (n < 0 || !ParseItemFromListText(n, ReadFolderIndex(notice.folder), ReadFolderStatus(notice.folder), &record))
        return false;
    // After a purge number 5 may hold what used to be message 6. A difference in any of the three
    // fields then gives false and leaves the status file untouched.
    if (record.messageId != notice.messageId || record.subject != notice.subject || record.time != notice.time)
        return false;
    // MarkMessagesRead enters MessageFileLock a second time on this thread, so the lock has to be
    // recursive.
    return MarkMessagesRead(notice.folder, {n});
}

// Marks the messages in the status file, then brings the folder's new-mail flag, unread count and
// views up to date. The lock spans reading through writing, so that a change made by another
// thread under it is not overwritten.
bool CMailManeger::MarkMessagesRead(const QString& folder, const QList<int>& numbers)
{
    if (numbers.isEmpty())
        return false;
    CCriticSec messageFile(MessageFileLock);
    QString status = ReadFolderStatus(folder);
    if (status.isEmpty())
        return false;
    const bool interfaceThread = IsInterfaceThread();
    // Off the interface thread list and views both stay null, and only the file and the count are
    // updated.
    MailListServices* const list = interfaceThread ? TheMailListServices() : nullptr;
    if (list)
        list->FolderChanged(folder);
    bool recount = false;
    for (const int n : numbers) {
        if (n < 0 || n > kMaxMarkableMessage)
            continue;
        const qsizetype at = qsizetype(n) * FolderStatusRecord::Length;
        // A number behind the end of the status text ends the whole call, unlike one outside the
        // allowed range, which is skipped. Marks already made for earlier numbers exist only in
        // the local text and are dropped with it.
        if (at + FolderStatusRecord::SeenState >= status.size())
            return false;
        status[at + FolderStatusRecord::ReadState] = u'0';
        // The folder's flag depends on records that are both unread and new, so only marking a
        // record still new can change it. If all were seen before, the scan is saved.
        recount = recount || status[at + FolderStatusRecord::SeenState] == u'0';
    }
    // NewMailFlag is an offset from the start of the whole text, not within each record: the
    // folder has one such flag.
    if (recount && status.size() > FolderStatusRecord::NewMailFlag)
        status[FolderStatusRecord::NewMailFlag] = HasUnreadNewRecord(status) ? u'1' : u'0';
    if (!WriteFolderStatus(folder, status))
        return false;
    FolderViews* const views = interfaceThread ? GetFolderViews() : nullptr;
    if (list && views && views->ListExists() && views->ListFolderPath() == folder)
        list->RefreshMessageCount(folder);
    // Counted after the write, because CountNewMessages is given only the folder and cannot know
    // the changed local text.
    SetFolderUnreadCount(folder, CountNewMessages(folder), interfaceThread);
    if (views && views->TreeExists())
        views->UpdateUnreadMark(folder);
    return true;
}

// Works on a status file by its path and sets only the seen digit; the read digit, the unread
// count and the views stay as they are. Numbers outside the text are skipped and the others still
// written.
void CMailManeger::MarkMessagesSeenInFile(const QString& statusPath, const QList<int>& numbers)
{
    if (numbers.isEmpty())
        return;
    // The optional lets the lock depend on the setting and yet last to the end of the function,
    // over reading and writing.
    std::optional<CCriticSec> statusLock;
    if (SyncItemExistCheck != 0)
        statusLock.emplace(StatusByteLock);
    QString status = ReadStatusFileLocked(statusPath, kMaxStatusFileChars);
    if (status.size() < FolderStatusRecord::Length)
        return;
    for (const int n : numbers) {
        const qsizetype at = qsizetype(n) * FolderStatusRecord::Length;
        if (n >= 0 && at + FolderStatusRecord::SeenState < status.size())
            status[at + FolderStatusRecord::SeenState] = u'1';
    }
    // Recomputed on each call, since a message that becomes seen may have been the last one that
    // was unread and new.
    status[FolderStatusRecord::NewMailFlag] = HasUnreadNewRecord(status) ? u'1' : u'0';
    WriteWideFileLocked(statusPath, status, false);
}

QString CMailManeger::ReadStatusRecord(const QString& statusPath, int n) const
{
    if (n < 0)
        return {};
    char16_t record[FolderStatusRecord::Length];
    CCriticSec statusLock(StatusByteLock);
    // Reads one record without loading the file. A character takes two bytes, so record 3 begins
    // at byte 6 * Length. A short read, as behind the end of the file, gives an empty string
    // instead of a partial record.
    const qsizetype read = ReadFilePart(statusPath, qint64(n) * FolderStatusRecord::Length * 2,
                                        std::span(reinterpret_cast<char*>(record), sizeof(record)));
    return read == qsizetype(sizeof(record)) ? QString::fromUtf16(record, FolderStatusRecord::Length) : QString();
}

bool CMailManeger::IsUnreadButSeen(const QString& folder, int n) const
{
    // Stays null off the interface thread, so that the list is not asked from a receiving thread.
    FolderViews* const views = IsInterfaceThread() ? GetFolderViews() : nullptr;
    MailListServices* const list = TheMailListServices();
    if (views && list && views->ListExists() && views->ListFolderPath() == folder)
        return list->IsItemRead(n);
    const QString record = ReadStatusRecord(folder, n);
    return record.size() == FolderStatusRecord::Length && record[FolderStatusRecord::ReadState] != u'0'
           && record[FolderStatusRecord::SeenState] != u'0';
}

// The low four bits of the second character: '7' (0x37) gives 7. A record of fewer than two
// characters gives 0.
int CMailManeger::GetStatusDigit(QStringView statusRecord) const
{
    return statusRecord.size() < 2 ? 0 : statusRecord[1].unicode() & 0x0F;
}

QString CMailManeger::GetParentIdOfMessage(QStringView messageText) const
{
    // Only the header is passed on, so that reference lines quoted in the body cannot name a
    // parent.
    return GetParentMessageId(messageText.first(SplitHeaderBody(messageText)));
}

// The result is 0 to 3. Since 0 is also returned when there is no parent, callers need found to
// tell the two apart.
int CMailManeger::GetParentThreadState(const QString& parentId, const QString& folder, bool* found) const
{
    *found = false;
    if (parentId.isEmpty() || folder.isEmpty())
        return 0;
    const QString index = ReadFolderIndex(folder);
    if (index.isEmpty())
        return 0;
    // The eighth line of an index record begins with the message's id and U+0001; the character
    // in front of its line end is the thread digit that ends the seventh line.
    const qsizetype hit = index.lastIndexOf(u"\r\n"_s + parentId + QChar(0x0001));
    if (hit < 1)
        return 0;
    *found = true;
    // For "...2", CR LF, id the character in front of the hit is '2' (0x32), whose low two bits
    // give 2.
    return index[hit - 1].unicode() & 0x03;
}

// Compares the flags the server has with the wanted ones and leaves only the differences with the
// job. Bit 0x01 follows seen; bit 0x04 follows whether markNumber is the job's own mark.
void CMailManeger::ComputeImapFlagChanges(CComInfo* job, bool seen, int markNumber) const
{
    MailTransportServices* const transport = TheMailTransportServices();
    if (!transport || !job)
        return;
    // Only bits enabled here are compared; a disabled flag is neither set nor cleared.
    const int enabled = EnImap4MflagBit & 0xFF;
    const int current = transport->ImapServerFlags(job);
    int toSet = 0;
    int toClear = 0;
    if (enabled & 0x01) {
        if (seen && !(current & 0x01))
            toSet |= 0x01;
        else if (!seen && (current & 0x01))
            toClear |= 0x01;
    }
    const int jobMark = transport->JobMarkNumber(job);
    // Without a valid number on both sides the flag is left alone, so a message without a mark
    // does not lose it on the server.
    if ((enabled & 0x04) && markNumber >= 1 && jobMark > 0) {
        if (!(current & 0x04) && markNumber == jobMark)
            toSet |= 0x04;
        else if ((current & 0x04) && markNumber != jobMark)
            toClear |= 0x04;
    }
    // The upper half holds the flags to clear, the lower half those to set. With both bits
    // enabled, current 0x01, seen false and equal marks, toClear is 1 and toSet is 4, which gives
    // 65540.
    transport->SetImapFlagChanges(job, toClear * 65536 + toSet);
}

// Decides between the folder a message was received for and the one a rule chose. An empty result
// means that neither is returned because the rule's folder was set as the job's server move.
QString CMailManeger::ResolveImapTargetFolder(CComInfo* job, const QString& requestedFolder,
                                              const QString& ruleFolder) const
{
    MailTransportServices* const transport = TheMailTransportServices();
    // The restrictions below concern only the job's own receive folder; for another requested
    // folder the rule's choice stands.
    if (!transport || !job || requestedFolder != transport->JobReceiveFolder(job))
        return ruleFolder;
    const int requestedAccount = transport->AccountIndexOfFolder(requestedFolder);
    const bool requestedImap = requestedAccount >= 0 && transport->IsImapAccount(requestedAccount);
    const bool ruleRemote = transport->IsRemoteImapFolder(ruleFolder);
    // Outside an IMAP account a rule may pick a local folder, but a remote one is turned down and
    // the message stays in the requested folder.
    if (!requestedImap)
        return ruleRemote ? requestedFolder : ruleFolder;
    // The account's fetch-bodies option also lets its rules store into a local folder.
    if (!ruleRemote)
        return (transport->AccountFlags(requestedAccount) & kFlagImapFetchBodies) ? ruleFolder : requestedFolder;
    // A remote rule folder counts only within the same account and if it can be selected;
    // otherwise the last line keeps the requested folder.
    if (transport->AccountIndexOfFolder(ruleFolder) == requestedAccount
        && transport->IsSelectableImapFolder(ruleFolder)) {
        if (!transport->IsRemoteImapFolder(requestedFolder))
            return requestedFolder;
        // The names are compared without regard to case, so that "Work" and "work" do not start a
        // move of a folder onto itself.
        if (!transport->ServerMoveOn(job) || requestedFolder.compare(ruleFolder, Qt::CaseInsensitive) == 0)
            return ruleFolder;
        transport->SetServerMoveFolder(job, ruleFolder);
        return {};
    }
    return requestedFolder;
}

bool CMailManeger::IsSpamCheckOn(const CComInfo* job) const
{
    MailTransportServices* const transport = TheMailTransportServices();
    MailRulesServices* const rules = TheMailRulesServices();
    // Mode 0 checks each job, mode 1 those whose switch is off, another mode none. In mode 1 a
    // null job or transport counts as switch off, so the check stays on.
    const bool modeAllows = SpmMode == 0 || (SpmMode == 1 && !(transport && job && transport->SpamSwitchOn(job)));
    return modeAllows && rules && rules->IsSpamActive();
}

// The mark for a message judged to be spam, otherwise an empty string. The settings are tested
// first, so that the message is examined only when its kind of job is covered.
QString CMailManeger::GetSpamMarkText(CComInfo* job, QStringView messageText) const
{
    MailTransportServices* const transport = TheMailTransportServices();
    MailRulesServices* const rules = TheMailRulesServices();
    if (!transport || !rules || !job)
        return {};
    // AntiSpamEx widens the check in steps: 0 leaves out IMAP, news and board jobs, 1 adds IMAP,
    // and 2 or more adds news and boards.
    if (AntiSpamEx < 2 && transport->IsNewsOrBoardJob(job))
        return {};
    if (AntiSpamEx == 0 && transport->IsImapJob(job))
        return {};
    if (!IsSpamCheckOn(job) || !rules->IsSpamMessage(job, messageText))
        return {};
    return transport->SpamMarkText(job);
}

// A local store gives 1 or 0, a remote folder whatever the upload returns. The upload does not
// receive storeKind or extraHeader.
int CMailManeger::SaveMessageToFolder(CComInfo* job, QStringView text, const QString& folder, int storeKind,
                                      const QString* extraHeader)
{
    MailTransportServices* const transport = TheMailTransportServices();
    if (transport && transport->IsRemoteImapFolder(folder))
        return transport->UploadMessageToImapFolder(job, text.toString(), folder);
    return StoreLocalMessage(job, text, folder, storeKind, extraHeader, false) ? 1 : 0;
}

// For callers on a working thread: the upload to a remote folder is handed to the frame, while
// local stores run right here. Without a frame a remote save gives 0.
int CMailManeger::SaveMessageToFolderFromThread(CComInfo* job, QStringView text, const QString& folder, int storeKind,
                                                const QString* extraHeader)
{
    MailTransportServices* const transport = TheMailTransportServices();
    if (!transport || !transport->IsRemoteImapFolder(folder))
        return StoreLocalMessage(job, text, folder, storeKind, extraHeader, false) ? 1 : 0;
    MailFrameServices* const frame = TheMailFrameServices();
    if (!frame)
        return 0;
    // The request lives on this stack and its result is read right after the call, so the frame
    // has to finish the save before returning and must not keep the pointer.
    RemoteFolderSaveRequest request{job, text.toString(), folder, 0};
    frame->SaveMessageToRemoteFolder(&request);
    return request.result;
}

void CMailManeger::DropAttachmentEntries(ParsedMessageRecord& record, const QStringList& names) const
{
    // Keeps a count outside the array's range from leading the loops past its ends.
    const int count = std::clamp(record.attachmentCount, 0, ParsedMessageRecord::kMaxAttachments);
    int kept = 0;
    // The first entry goes; of the others those whose file name is one of the names.
    for (int i = 1; i < count; ++i) {
        const QString& path = record.attachmentPaths[i];
        if (path.isEmpty() || names.contains(FileNameOfPath(path).toString(), Qt::CaseSensitive))
            continue;
        // Closes the gaps in place. kept starts one behind i and never catches up, so no entry is
        // overwritten before it is read. With a, b, c, d and the name c, b and d move to 0 and 1,
        // entries 2 and 3 are cleared and the count becomes 2.
        record.attachmentPaths[kept++] = path;
    }
    for (int i = kept; i < count; ++i)
        record.attachmentPaths[i].clear();
    record.attachmentCount = kept;
}
