// Storing a composed message without sending it: into the drafts, the outbox and the memo pad.
// A new copy is always stored before an older one is deleted, so that a failed store leaves the
// copy the user had.

#include "editor/document/tesmo_doc.h"

#include "foundation/account_paths.h"
#include "foundation/address_text.h"
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "mail/account_flags.h"
#include "mail/folder_views.h"
#include "mail/header_rewriting.h"
#include "mail/job_state.h"
#include "mail/mail_dates.h"
#include "mail/mail_manager.h"
#include "mail/message_partial.h"
#include "mail/outgoing_header_lines.h"
#include "mail/own_header_fields.h"
#include "mail/smtp_manager.h"
#include "platform/beep.h"
#include "platform/messages.h"
#include "resources/string_ids.h"
#include "transport/account_table.h"
#include "transport/com_info.h"
#include "transport/rsv_manager.h"
#include "transport/smtp_client.h"

#include <algorithm>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

constexpr char16_t Status2Header[] = u"X-Korvi-Status2: ";
constexpr int HighestStatusKind = 4;
// Created by the program: the store keeps what it is given.
constexpr int OwnMessageStoreKind = 1;
constexpr char16_t SendReservedNextRunLine[] = u"X-Korvi-SendReserved: 1\r\n";

// The last reservation, proposed by the next one.
ReservationChoice LastReservation;
bool ReservationChosenBefore = false;

// The folder's earlier copies of this composition, by their exact id.
QList<int> StoredCopiesOf(const QString& folder, const QString& id)
{
    return TheMailManager().FindStoredCopies(folder, id, true);
}

void DeleteMessages(const QString& folder, const QList<int>& numbers)
{
    if (numbers.isEmpty())
        return;
    if (MailListServices* list = TheMailListServices())
        list->DeleteMessages(folder, numbers, 1);
    else
        TheMailManager().DeleteMessagesByIndex(folder, numbers);
}

// A message waiting to be sent stored into folder. With MakePartialAtSendLater and the
// account's division on, a message over the division size goes in as its message/partial parts,
// so that the later send needs no division; when it is not divided it goes in whole. A part that
// could not be stored fails the whole store, so that the document keeps the message; the parts
// stored before it are taken out again, or the outbox would later send an incomplete set.
bool StoreWaitingMessage(CComInfo* job, const OutgoingAccountSettings& settings, const ParsedMessageRecord& record,
                         const QString& extraHeaders, const QString& text, const QString& folder)
{
    if (MakePartialAtSendLater != 0) {
        const DivisionSettings division{job->options.splitLargeMessages != 0, job->options.splitSizeKb};
        // The parts go in at the folder's end, behind what it holds now.
        const int earlier = std::max(TheMailManager().CountFolderMessages(folder, nullptr), 0);
        const int parts
            = TheSmtpManager().QueueSplitMessage(&settings, division, job, folder, record, extraHeaders, text);
        if (parts < 0) {
            QList<int> stored;
            for (int n = earlier; n < TheMailManager().CountFolderMessages(folder, nullptr); ++n)
                stored.append(n);
            DeleteMessages(folder, stored);
        }
        if (parts != 0)
            return parts > 0;
    }
    return TheMailManager().StoreLocalMessage(job, text, folder, OwnMessageStoreKind, nullptr, false);
}

// The storing operations use the current account's folders; with SendFromOpenedAccount the
// document's account becomes the current one first.
int StoringAccount(const CTesmoDoc& doc)
{
    if (SendFromOpenedAccount != 0 && doc.GetEditAccountIndex() != ::CurrentAccountIndex)
        TheAccountManager().SelectCurrentAccount(doc.GetEditAccountIndex());
    return ::CurrentAccountIndex;
}

bool StorableDocument(const CTesmoDoc& doc)
{
    if (doc.IsTesmoDocument() && !doc.IsPlainFileDocument())
        return true;
    platform::RefusalBeep();
    return false;
}

void MarkParent(const CTesmoDoc& doc)
{
    if (doc.replyKind == 0 || doc.parentFolderPath.isEmpty())
        return;
    if (platform::MainFrameReceiver() == nullptr) {
        TheMailManager().SetMessageReplyMark(int(doc.replyKind), doc.parentFolderPath, int(doc.parentRecordNumber),
                                             doc.HeaderSet().parentId);
        return;
    }
    platform::PostFrameMessage(
        WM_SET_REPLY_MARK, 0,
        std::make_unique<ReplyMarkNotice>(ReplyMarkNotice{int(doc.replyKind), doc.parentFolderPath,
                                                          int(doc.parentRecordNumber), doc.HeaderSet().parentId}));
}

}  // namespace

QString CTesmoDoc::StoredCopyHeaderLines(bool withParent) const
{
    QString lines;
    const int kind = m_header.flags & ParsedMessageRecord::kStatusKindMask;
    if (kind >= 1 && kind <= HighestStatusKind)
        lines += QStringView(Status2Header).toString() + QString::number(kind) + u"\r\n"_s;
    if (withParent && replyKind != 0 && !parentFolderPath.isEmpty()) {
        QString folder = parentFolderPath;
        const QString base = DataFolders.dataFolder;
        if (!base.isEmpty() && folder.startsWith(base))
            folder = folder.mid(base.size());
        lines += kParentField.toString() + QString::number(replyKind) + u'\t'
                 + TheSmtpManager().EncodeHeaderWord(nullptr, folder, false) + u'\t'
                 + QString::number(parentRecordNumber) + u'\t' + m_header.parentId + u"\r\n"_s;
    }
    return lines;
}

int CTesmoDoc::SaveToDraftsFolder()
{
    if (!StorableDocument(*this))
        return 0;
    CompositionSendNeighbours& neighbours = TheCompositionSendNeighbours();
    const int account = StoringAccount(*this);
    std::unique_ptr<CComInfo> job(TheAccountManager().NewAccountInfo(account));
    if (!job)
        return 0;
    const QString drafts = job->draftsFolder;
    if (neighbours.FolderUnreachable(drafts)) {
        platform::RefusalBeep();
        return 0;
    }
    const std::unique_ptr<ParsedMessageRecord> record = MakeSendRecord(account);
    const QString id = storedCopyId.isEmpty() ? MakeUniqueName(false) : storedCopyId;
    const OutgoingAccountSettings settings = OutgoingSettingsOf(job.get());
    const QString extra = QStringView(kOwnMessageIdHeader).toString() + id + u"\r\n"_s + StoredCopyHeaderLines(true)
                          + ExtraHeaderLines(neighbours.SelectedExtraHeaderText(*this), settings);
    const QString text = TheSmtpManager().BuildOutgoingMessage(&settings, *record, extra, QString());
    if (text.isEmpty())
        return 0;
    // The older copies are those stored before this one; the new one goes behind them.
    const QList<int> older = StoredCopiesOf(drafts, id);
    if (!TheMailManager().StoreLocalMessage(job.get(), text, drafts, OwnMessageStoreKind, nullptr, false))
        return 0;
    storedCopyId = id;
    DeleteMessages(drafts, older);
    SetModifiedFlag(false);
    neighbours.ShowNewestItem(drafts);
    return 1;
}

int CTesmoDoc::QueueForSending(bool keepEditing)
{
    if (!StorableDocument(*this))
        return 0;
    CompositionSendNeighbours& neighbours = TheCompositionSendNeighbours();
    const int account = StoringAccount(*this);
    if (!CheckBeforeSend(account, false))
        return 0;
    std::unique_ptr<CComInfo> job(TheAccountManager().NewAccountInfo(account));
    if (!job)
        return 0;
    if (neighbours.FolderUnreachable(job->outboxFolder)) {
        platform::RefusalBeep();
        return 0;
    }
    const std::unique_ptr<ParsedMessageRecord> record = MakeSendRecord(account);
    const OutgoingAccountSettings settings = OutgoingSettingsOf(job.get());
    // The chosen extra header is stored with the message, so that the later send carries it.
    const QString extra
        = StoredCopyHeaderLines(false) + ExtraHeaderLines(neighbours.SelectedExtraHeaderText(*this), settings);
    const QString text = TheSmtpManager().BuildOutgoingMessage(&settings, *record, extra, QString());
    if (text.isEmpty() || !StoreWaitingMessage(job.get(), settings, *record, extra, text, job->outboxFolder))
        return 0;
    DeleteMessages(job->draftsFolder, StoredCopiesOf(job->draftsFolder, storedCopyId));
    SetModifiedFlag(false);
    MarkParent(*this);
    if (!keepEditing)
        neighbours.CloseDocument(*this);
    neighbours.ShowNewestItem(job->outboxFolder);
    return 1;
}

int CTesmoDoc::SaveToMemoPad()
{
    if (!StorableDocument(*this) || fileOperationsLock)
        return 0;
    CAccountManeger& accounts = TheAccountManager();
    const int memo = accounts.FindFirstAccountWithFlag(kFlagMemoPad);
    if (memo < 0 || !accounts.IsAccountUsed(memo)) {
        MessageBoxByStringId(NoMemoPadStringId, MB_OK | MB_ICONWARNING);
        return 0;
    }
    std::unique_ptr<CComInfo> job(accounts.NewAccountInfo(memo));
    if (!job)
        return 0;
    const std::unique_ptr<ParsedMessageRecord> record = MakeSendRecord(memo);
    const OutgoingAccountSettings settings = OutgoingSettingsOf(job.get());
    const QString text = TheSmtpManager().BuildOutgoingMessage(&settings, *record, QString(), QString());
    if (text.isEmpty()
        || !TheMailManager().StoreLocalMessage(job.get(), text, accounts.GetInboxFolderPath(memo), OwnMessageStoreKind,
                                               nullptr, false))
        return 0;
    const std::unique_ptr<CComInfo> current(accounts.NewAccountInfo(::CurrentAccountIndex));
    if (current)
        DeleteMessages(current->draftsFolder, StoredCopiesOf(current->draftsFolder, storedCopyId));
    SetModifiedFlag(false);
    TheCompositionSendNeighbours().CloseDocument(*this);
    return 1;
}

bool StoreMemoPadMessage(int memoAccount, const QString& sender, const QString& subject, const QString& body)
{
    CAccountManeger& accounts = TheAccountManager();
    std::unique_ptr<CComInfo> job(accounts.NewAccountInfo(memoAccount));
    if (!job)
        return false;
    auto record = std::make_unique<ParsedMessageRecord>();
    record->sender = sender;
    record->subject = subject;
    record->body = body;
    const OutgoingAccountSettings settings = OutgoingSettingsOf(job.get());
    const QString text = TheSmtpManager().BuildOutgoingMessage(&settings, *record, QString(), QString());
    return !text.isEmpty()
           && TheMailManager().StoreLocalMessage(job.get(), text, accounts.GetInboxFolderPath(memoAccount),
                                                 OwnMessageStoreKind, nullptr, false);
}

QString CTesmoDoc::BuildMessageText()
{
    if (!IsTesmoDocument() || IsPlainFileDocument()) {
        platform::RefusalBeep();
        return {};
    }
    const int account = SendingAccountIndex();
    if (!CheckBeforeSend(account, false))
        return {};
    const std::unique_ptr<ParsedMessageRecord> record = MakeSendRecord(account);
    // The finished message is shown as the plain build: without the PGP/MIME envelope.
    record->flags &= ~ParsedMessageRecord::kMayCarryPgpFlag;
    QString text = TheSmtpManager().BuildOutgoingMessage(nullptr, *record, QString(), QString());
    if (text.isEmpty())
        return {};
    if (record->attachmentCount > 0)
        text += u"\r\n"_s;
    return text;
}

int CTesmoDoc::ReserveSending()
{
    if (!StorableDocument(*this))
        return 0;
    CompositionSendNeighbours& neighbours = TheCompositionSendNeighbours();
    CAccountManeger& accounts = TheAccountManager();
    const int account = StoringAccount(*this);
    if (accounts.AccountFlags(account) & (kFlagNews | kFlagWebBoard)) {
        MessageBoxByStringId(ReservationUnsupportedStringId, MB_OK | MB_ICONWARNING);
        return 0;
    }
    if (!CheckBeforeSend(account, false))
        return 0;
    ReservationChoice choice = LastReservation;
    if (!ReservationChosenBefore)
        choice.time = QDateTime::currentSecsSinceEpoch();
    if (neighbours.ChooseReservation(*this, account, &choice) != IDOK)
        return 0;
    const QString box = GetAccountReserveBoxPath(account);
    // A folder exists once its own folder does; its files come with its first message.
    if (box.isEmpty() || !(QFileInfo::exists(box) || QFileInfo(box.chopped(4)).isDir())) {
        platform::RefusalBeep();
        return 0;
    }
    if (SendJobFlag != 0) {
        MessageBoxByStringId(ReservationWhileSendingStringId, MB_OK | MB_ICONWARNING);
        return 0;
    }
    LastReservation = choice;
    ReservationChosenBefore = true;
    std::unique_ptr<CComInfo> job(accounts.NewAccountInfo(account));
    if (!job)
        return 0;
    const std::unique_ptr<ParsedMessageRecord> record = MakeSendRecord(account);
    const OutgoingAccountSettings settings = OutgoingSettingsOf(job.get());
    const QString extra
        = StoredCopyHeaderLines(false)
          + (choice.atTime ? MakeSendReservedLine(choice.time) : QStringView(SendReservedNextRunLine).toString())
          + ExtraHeaderLines(neighbours.SelectedExtraHeaderText(*this), settings);
    const QString text = TheSmtpManager().BuildOutgoingMessage(&settings, *record, extra, QString());
    if (text.isEmpty() || !StoreWaitingMessage(job.get(), settings, *record, extra, text, box))
        return 0;
    if (choice.atTime)
        TheRsvManager().SetDueIfEarlier(account, choice.time);
    DeleteMessages(job->draftsFolder, StoredCopiesOf(job->draftsFolder, storedCopyId));
    SetModifiedFlag(false);
    MarkParent(*this);
    neighbours.CloseDocument(*this);
    neighbours.ShowNewestItem(box);
    return 1;
}
