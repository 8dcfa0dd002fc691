// Auto-forward sending: the job body that forwards the queued messages, whole or divided into
// pieces for mobile recipients, and the command that adds the current folder to the list.
//
// A run never sends a queued message twice and never loses one. Each message leaves the queue
// (its file deleted, its source marked as forwarded) as soon as it went out; a run that stops at
// a failure keeps the queue count, so the next run finds the deleted files empty and skips them,
// and sends the rest. A divided message goes out piece by piece: before the next piece goes,
// the number of pieces sent is written to the message's piece journal beside its queue file
// (afmsgN.sent: the source message id and the count), and the next run starts after them.
// The queue is emptied only by a run that looked at every message.

#include "shell/main_frame.h"

#include "foundation/busy_state.h"
#include "foundation/file_io.h"
#include "foundation/mailer_settings.h"
#include "foundation/paths.h"
#include "foundation/scope_guards.h"
#include "foundation/string_lists.h"
#include "mail/dot_stuffing.h"
#include "mail/mail_manager.h"
#include "mail/parsed_message_record.h"
#include "shell/frame_services.h"
#include "transport/account_table.h"
#include "transport/auto_forward_services.h"
#include "transport/com_info.h"
#include "transport/division_manager.h"
#include "transport/smtp_client.h"
#include "transport/transfer_progress.h"
#include "transport/worker_threads.h"
#include "platform/seam.h"

#include <QFileInfo>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The status kind of a message sent again as it stands (its own From, Date and id kept).
constexpr int kResendKind = 2;
// The reply mark of a forwarded message.
constexpr int kForwardedMark = 2;

platform::Seam<AutoForwardListServices> autoForwardListServicesSeam{"AutoForwardListServices"};

// What every message of one run goes out with: the sending account's server and sender, the
// record whose To list receives the destination, the progress line, and the session, opened
// before the first message.
class ForwardRun {
public:
    explicit ForwardRun(CComInfo* job)
        : job_(job), progress_(std::make_unique<CSendProgress>(0, job->accountIndex)), smtp_(InstalledAutoForwardSmtp())
    {
        const CAccountManeger& accounts = TheAccountManager();
        if (const AccountTableSlot* slot = accounts.Slot(job->accountIndex)) {
            host_ = slot->smtpServer;
            port_ = slot->smtpPort;
        }
        sender_ = accounts.MakeFromAddressOfInfo(job);
        record.Clear();
    }
    ~ForwardRun()
    {
        if (opened_)
            smtp_.CloseSession();
        progress_->ClearStatusWord();
    }
    ForwardRun(const ForwardRun&) = delete;
    ForwardRun& operator=(const ForwardRun&) = delete;

    // The message's own destination list, else the default forward address, as the record's To
    // list; the progress line names the first of them.
    void SetDestination(AutoForwardQueue& queue, int i, int count, qsizetype length)
    {
        QString destination = queue.QueuedDestination(i);
        if (destination.isEmpty())
            destination = AutoFwdToAdr;
        QStringList addresses;
        record.toCount = SplitQuotedList(destination, addresses, ParsedMessageRecord::kMaxAddresses, false, false);
        for (int a = 0; a < record.toCount; ++a)
            record.to[a] = addresses.at(a);
        record.ccCount = 0;
        record.bccCount = 0;
        progress_->SetCounts(count, i);
        progress_->SetItem(addresses.value(0), addresses.size() > 1, length);
    }

    // Sends the record, with text as it stands or built from the record when text is empty.
    bool Send(const QString& text)
    {
        if (!opened_) {
            if (!smtp_.OpenSession(job_, host_, port_, progress_.get()))
                return false;
            opened_ = true;
        }
        return smtp_.SendMessageSplitting(job_, record, host_, port_, progress_.get(), sender_, text) != 0;
    }

    ParsedMessageRecord record;

private:
    CComInfo* job_;
    std::unique_ptr<CSendProgress> progress_;
    AutoForwardSmtp& smtp_;
    QString host_;
    int port_ = 0;
    QString sender_;
    bool opened_ = false;
};

// ---- The piece journal of a divided message

QString PieceJournalPath(AutoForwardQueue& queue, int i)
{
    const QString queueFile = queue.QueueFilePath(i);
    if (queueFile.isEmpty())
        return {};
    const QFileInfo info(queueFile);
    return info.path() + u'/' + info.completeBaseName() + u".sent"_s;
}

// The pieces of the source message with this id that went out already; 0 without a journal,
// or with one of another message (the queue slot was used again since).
int SentPieceCount(AutoForwardQueue& queue, int i, const QString& messageId)
{
    const QString path = PieceJournalPath(queue, i);
    if (path.isEmpty())
        return 0;
    bool ok = false;
    const QList<QByteArray> lines = ReadTextFileToStringA(path, 4096, &ok).split('\n');
    if (!ok || lines.size() < 2 || QString::fromUtf8(lines.at(0)) != messageId)
        return 0;
    bool number = false;
    const int count = lines.at(1).toInt(&number);
    return number && count > 0 ? count : 0;
}

// Written (replaced whole) after each piece, before the next goes out, and kept until the queue
// file is gone; false when it could not be written.
bool NoteSentPieces(AutoForwardQueue& queue, int i, const QString& messageId, int count)
{
    const QString path = PieceJournalPath(queue, i);
    if (path.isEmpty())
        return true;
    return WriteBufferToFile(path, messageId.toUtf8() + '\n' + QByteArray::number(count) + '\n', false);
}

void DeletePieceJournal(AutoForwardQueue& queue, int i)
{
    const QString path = PieceJournalPath(queue, i);
    if (!path.isEmpty())
        DeleteFileQuietly(path);
}

// ---- The queue

// A message that went out leaves the queue: its source is marked as forwarded and its file deleted.
// ---- Auto-forward queue: every queued message, however far down the queue, has its source.
void FinishQueuedMessage(AutoForwardQueue& queue, int i)
{
    QString folder;
    QString messageId;
    int number = -1;
    if (queue.QueuedSource(i, &folder, &number, &messageId))
        TheMailManager().SetMessageReplyMark(kForwardedMark, folder, number, messageId);
    queue.DeleteQueuedMessage(i);
}
// ----

// After a run that looked at every message: what is left (skipped messages) is dropped and the
// queue emptied. A run that stopped keeps the queue as it is for the next one.
void EmptyQueue(AutoForwardQueue& queue, int count)
{
    for (int i = 0; i < count; ++i) {
        queue.DeleteQueuedMessage(i);
        DeletePieceJournal(queue, i);
    }
    queue.SetQueuedCount(0);
}

// The source message's text, dot-stuffing and end line undone; empty when the folder no longer
// holds it as it was queued (its number beyond the index, or its status record not unread).
QString ReadSourceMessage(const QString& folder, int number)
{
    const CMailManeger& mail = TheMailManager();
    const int count = mail.CountFolderMessages(folder, nullptr);
    const QString status = mail.ReadFolderStatus(folder);
    const QString index = mail.ReadFolderIndex(folder);
    if (number < 0 || number >= count || !mail.IsMessageIndexValid(number, index)
        || !mail.IsMessageUnread(number, status))
        return {};
    return UndoDotStuffing(mail.ReadMessageText(folder, number, index), true);
}

// The id of part k of a divided message: the source id for the first part, "<k." and the source
// id without its "<" for the others.
QString PartMessageId(const QString& sourceId, int k)
{
    if (k == 0 || !sourceId.startsWith(u'<'))
        return sourceId;
    return u'<' + QString::number(k) + u'.' + sourceId.mid(1);
}

// Sends the pieces of queued message i that have not gone out yet. false when a piece (or the
// journal entry before the next) failed: the run stops there.
bool SendPieces(ForwardRun& run, AutoForwardQueue& queue, int i, int count, const DivisionParts& pieces, int total,
                int sendCount, const QString& subject, const QString& sourceId)
{
    for (int k = SentPieceCount(queue, i, sourceId); k < sendCount; ++k) {
        run.record.body = pieces[size_t(k)];
        run.record.subject = CDivManager::MakePartSubject(subject, k, total);
        run.record.messageId = PartMessageId(sourceId, k);
        run.SetDestination(queue, i, count, run.record.body.size());
        if (!run.Send(QString()) || !NoteSentPieces(queue, i, sourceId, k + 1))
            return false;
    }
    return true;
}

// The frame of a run: the sending sound, the icon and the dial around it; each queued message
// through forwardOne (false stops the run); the queue emptied once every message was looked at,
// and the hang-up the dial-up block asks for. -1 when the dial failed, else 1 when the run looked
// at every message.
template <typename ForwardOne>
int RunForwarding(CMainFrame& frame, CComInfo* job, AutoForwardQueue& queue, int count, ForwardOne forwardOne)
{
    CSoundRepeatSx sound(job->sendingSoundEvent);
    CTrayIcon icon(job, 0);
    if (!frame.ConnectBeforeJob(job))
        return -1;
    bool finished = true;
    {
        ForwardRun run(job);
        for (int i = 0; i < count && finished; ++i)
            finished = forwardOne(run, i);
    }
    if (finished)
        EmptyQueue(queue, count);
    if (job->dataFile.ShouldAutoDisconnect())
        frame.ShowDisconnectWaitWindow(0, 0);
    return finished ? 1 : 0;
}

}  // namespace

int CMainFrame::AutoForwardBody(CComInfo* job)
{
    if (EnDivAfwd != 0)
        return SendAutoForwardMessages(job);
    AutoForwardQueue& queue = InstalledAutoForwardQueue();
    const int count = queue.QueuedCount();
    if (count <= 0)
        return 1;
    const int result = RunForwarding(*this, job, queue, count, [&queue, count](ForwardRun& run, int i) {
        const QString text = queue.ReadQueuedMessage(i);
        if (text.isEmpty())
            return true;
        run.SetDestination(queue, i, count, text.size());
        if (!run.Send(text))
            return false;
        FinishQueuedMessage(queue, i);
        return true;
    });
    return result > 0 ? 1 : 0;
}

int CMainFrame::SendAutoForwardMessages(CComInfo* job)
{
    AutoForwardQueue& queue = InstalledAutoForwardQueue();
    if (!queue.HasSourceTables())
        return 0;
    const int count = queue.QueuedCount();
    if (count <= 0)
        return 1;
    const auto forwardOne = [&queue, count](ForwardRun& run, int i) {
        QString folder;
        QString queuedId;
        int number = -1;
        if (queue.ReadQueuedMessage(i).isEmpty() || !queue.QueuedSource(i, &folder, &number, &queuedId))
            return true;
        const QString source = ReadSourceMessage(folder, number);
        if (source.isEmpty())
            return true;
        const CMailManeger& mail = TheMailManager();
        auto pieces = std::make_unique<DivisionParts>();
        const int total = CDivManager::SplitBody(mail.GetBodyText(source), DivAfwdUnit, *pieces);
        if (total <= 0)
            return true;
        ParsedMessageRecord& record = run.record;
        record.Clear();
        if (!mail.ParseMessageHeader(source, record, false, true))
            return true;
        record.flags = (record.flags & ~ParsedMessageRecord::kStatusKindMask) | kResendKind;
        record.toCount = record.ccCount = record.bccCount = 0;
        // Another id: the folder's message at that number is no longer the one queued.
        if (record.messageId != queuedId)
            return true;
        const QString subject = record.subject;
        const QString sourceId = record.messageId;
        if (!SendPieces(run, queue, i, count, *pieces, total, std::min(total, DivAfwdMaxCount), subject, sourceId))
            return false;
        FinishQueuedMessage(queue, i);
        DeletePieceJournal(queue, i);
        return true;
    };
    if (RunForwarding(*this, job, queue, count, forwardOne) < 0)
        return 0;
    return queue.QueuedCount() == 0 ? 1 : 0;
}

void CMainFrame::OnAutoForwardList()
{
    FrameServices* services = InstalledFrameServices();
    if (!services)
        return;
    services->RecordOperation(kRecordCommand, ID_AUTO_FORWARD_LIST);
    if (IsBusy(0) || AutoForwardRunningFlag != 0)
        return;
    CSetTheFlag operation(FrameOperationFlag, 1);
    AutoForwardListServices& windows = InstalledAutoForwardListServices();
    AutoForwardQueue& queue = InstalledAutoForwardQueue();

    AutoForwardDialogData data;
    data.toAddress = AutoFwdToAdr;
    data.enabled = EnAutoFwd;
    data.fromAccountIndex = AutoFwdFromAindex;
    data.pieceSize = DivAfwdUnit;
    data.maxPieces = DivAfwdMaxCount;
    data.divided = EnDivAfwd;
    for (int account : windows.TreeAccountIndexes()) {
        if (!(services->AccountFlags(account) & (kFlagNews | kFlagWebBoard)))
            data.accounts.push_back(account);
    }
    data.entries = queue.ForwardList();

    QString folder = windows.ListFolderPath();
    if (folder.isEmpty())
        folder = TheAccountManager().GetAccountFolderPath(services->CurrentAccountIndex());
    const QString candidate = StripDataFolderPrefix(folder);
    if (data.entries.size() >= kMaxAutoForwardEntries) {
        Beep();
        data.selected = int(data.entries.size()) - 1;
    } else {
        const auto sameFolder = [&candidate](const QString& entry) {
            return entry.mid(1).section(kAutoForwardFieldSeparator, 0, 0) == candidate;
        };
        const auto found = std::find_if(data.entries.cbegin(), data.entries.cend(), sameFolder);
        data.selected = int(found - data.entries.cbegin());
        if (found == data.entries.cend())
            data.entries.append(kAutoForwardUncheckedMark + candidate);
    }

    if (!windows.RunAutoForwardDialog(data))
        return;
    AutoFwdToAdr = data.toAddress;
    EnAutoFwd = data.enabled;
    AutoFwdFromAindex = data.fromAccountIndex;
    DivAfwdUnit = data.pieceSize;
    DivAfwdMaxCount = data.maxPieces;
    EnDivAfwd = data.divided;
    queue.SetForwardList(data.entries);
    // The queue stays: the mail in it was received for forwarding while the old list held, and
    // the list's new entries only decide what is queued from now on.
    windows.WriteProgramDataFile();
}

AutoForwardListServices* SetAutoForwardListServices(AutoForwardListServices* services)
{
    return autoForwardListServicesSeam.Set(services);
}

AutoForwardListServices& InstalledAutoForwardListServices()
{
    static AutoForwardListServices none;
    AutoForwardListServices* services = autoForwardListServicesSeam.Installed();
    return services ? *services : none;
}
