// The news commands of the main frame: the newsgroup window with the loading of the server's
// group list, the readers and sorters of the group-list files, the reception of the marked
// articles' bodies, the news receive bodies and the selective listing of a news account, and the
// send starter of news and board accounts.

#include "shell/main_frame.h"

#include "foundation/busy_state.h"
#include "foundation/file_io.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/scope_guards.h"
#include "foundation/text_search.h"
#include "mail/account_flags.h"
#include "mail/mail_manager.h"
#include "platform/code_page_932.h"
#include "resources/string_ids.h"
#include "shell/frame_services.h"
#include "shell/news_frame_steps.h"
#include "shell/receive_services.h"
#include "transport/account_table.h"
#include "transport/com_info.h"
#include "transport/news_lists.h"
#include "transport/newsgroup_editing.h"
#include "transport/nntp_client.h"
#include "transport/worker_threads.h"

#include <QFileInfo>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString CheckOnlyNotSupportedText
    = u"ニュースリーダー機能では、受信せずにチェックのみの機能は、現在未サポートです。"_s;
const QString MarkedMessagesText = u"マークしたメッセージ"_s;
// The subscribed list exists but cannot be read: editing it from an empty list would replace it
// on OK, losing every subscription and reception position.
const QString SubscribedListUnreadableText
    = u"購読グループの一覧 (subsc.lst) を読み込めないため、ニュースグループの設定を開けません。"_s;

bool IsNewsAccount(int accountIndex)
{
    return (FrameAccountFlags(accountIndex) & kFlagNews) != 0;
}

// Scoped guard: the cursor changes back in the destructor, so each early return in the readers and
// sorters below ends it. It can't be copied, because the copy's destructor would turn the wait
// cursor off while the first object still needs it.
class WaitCursor {
public:
    WaitCursor() { InstalledReceiveServices().SetWaitCursor(true); }
    ~WaitCursor() { InstalledReceiveServices().SetWaitCursor(false); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The file's text from the ANSI code page; null text when it is missing, larger than the group
// lists may be, or unreadable.
QString ReadGroupListFile(const QString& path)
{
    if (path.isEmpty())
        return {};
    const ByteBuffer bytes = ReadWholeFileToBuffer(path, kMaxGroupListFileBytes, false, false);
    if (!bytes)
        return {};
    return MakeStringFromMbcs(bytes.data(), bytes.length());
}

// The group name of a group folder: its file title.
QString GroupOfFolder(const QString& folderPath)
{
    // completeBaseName cuts only after the last dot, so the dots inside a group name survive: a
    // folder path ending in comp.lang.c.xyz gives comp.lang.c, where baseName would give just
    // comp. The path must carry a suffix, or the last part of the group name is cut instead.
    return QFileInfo(folderPath).completeBaseName();
}

// The mark the news commands work on: MarkNumForNews 1..8 is that mark, 0 any mark (-1).
int NewsMarkIndex()
{
    // The setting counts marks from 1 and the index from 0: 3 gives 2 and 8 gives 7. Both 0 and an
    // out-of-range value such as 9 give -1.
    return MarkNumForNews >= 1 && MarkNumForNews <= 8 ? MarkNumForNews - 1 : -1;
}

}  // namespace

// ---- The news receive body of the receive services: the frame's.

int ReceiveServices::ReceiveNewsAccount(CComInfo* job, int partOfTour, int* newMailCount, int forceInline)
{
    // Without a main frame there is nothing to run the receive: the result is 0, and a count the
    // caller asked for is still set, so it is never read unset.
    if (CMainFrame* frame = TheMainFrame())
        return frame->ReceiveNewsAccount(job, partOfTour, newMailCount, forceInline);
    if (newMailCount)
        *newMailCount = 0;
    return 0;
}

int SelectiveReceiveServices::ListNewsHeadersForSelection(CComInfo* job, int* newsCount)
{
    if (CMainFrame* frame = TheMainFrame())
        return frame->ListNewsHeadersForSelection(job, newsCount);
    if (newsCount)
        *newsCount = 0;
    return 0;
}

// ---- The newsgroup window

bool CMainFrame::OnUpdateNewsgroupList() const
{
    return IsNewsAccount(FrameCurrentAccount());
}

// Copies the account's subscriptions and the global news settings into one data object, lets the
// window edit that copy, and after OK writes both back. Then at most one follow-up runs: loading
// the group list from the server, making the group folders, or refreshing their order.
void CMainFrame::OnNewsgroupList()
{
    FrameServices* services = InstalledFrameServices();
    if (!services)
        return;
    // Recorded ahead of the checks, so the operation counts as used even when the account turns
    // out not to be a news account.
    services->RecordOperation(kRecordCommand, ID_NEWSGROUP_LIST);
    NewsViewServices& views = NewsViews();
    const int account = services->CurrentAccountIndex();
    if (!views.FolderTreeExists() || !IsNewsAccount(account))
        return;

    QString storedDate;
    // The stored choice decides which of the two list files is shown: nonzero takes the recent
    // groups, 0 the full list.
    const int showingNewGroups = TheAccountManager().ReadNewsListInfo(account, &storedDate);
    const QString listPath = showingNewGroups ? GetRecentGroupsListPath(account) : GetAllGroupsListPath(account);
    if (listPath.isEmpty()) {
        Beep();
        return;
    }

    auto data = std::make_unique<NewsgroupDialogData>();
    // The records are filled in place. A negative count means the list could not be read and ends
    // the command; 0 is an ordinary empty list and the window opens.
    const int count = TheNewsManager().ReadNewsgroupList(account, data->records.data());
    if (count < 0) {
        MessageBoxText(SubscribedListUnreadableText, MB_OK | MB_ICONWARNING);
        return;
    }
    data->accountIndex = account;
    data->newGroupsDate = storedDate;
    if (const AccountNewsRecord* record = TheAccountManager().NewsRecord(account))
        data->serverName = record->newsServer;
    // A list file that is missing or too large only gives empty text. The window still opens,
    // which is what lets the user ask for a first load.
    data->listText = ReadGroupListFile(listPath);
    data->showingNewGroups = showingNewGroups;
    // Everything after this walks the records by recordCount, so it is capped before the selection
    // lookup, the write and the folder loop use it.
    data->recordCount = std::min(count, kMaxNewsgroupRecords);
    data->createFolders = FolderAutoCreate;
    data->folderName = NewsGroupFolderName;
    data->markIndex = MarkNumForNews;
    data->foldersInSubscriptionOrder = SortWithNewsg;
    data->crossPostsRead = EnCrossPostRead;
    data->zeroStartType = NewsZeroType;
    data->zeroStartCount = NewsZeroArtCount;
    const QString selected = views.SelectedFolderPath();
    if (!selected.isEmpty())
        data->initialSelection = FindNewsgroupRecord(GroupOfFolder(selected), data->records.data(), data->recordCount);

    // Up to here only the copy in data was filled, so leaving now keeps the subscribed list and
    // the global settings as they were.
    if (!RunNewsgroupDialog(*data))
        return;

    TheNewsManager().WriteNewsgroupList(account, data->records.data(), data->recordCount);
    // Must be taken before SortWithNewsg is overwritten below; otherwise the comparison further
    // down could never see a changed order.
    const int sortedBefore = SortWithNewsg;
    FolderAutoCreate = data->createFolders;
    NewsGroupFolderName = data->folderName;
    EnCrossPostRead = data->crossPostsRead;
    NewsZeroType = data->zeroStartType;
    NewsZeroArtCount = data->zeroStartCount;
    MarkNumForNews = data->markIndex;
    SortWithNewsg = data->foldersInSubscriptionOrder;

    // A requested load ends the command in this block, so no folders are made or refreshed in the
    // same run.
    if (data->loadRequested) {
        QString date = data->newGroupsDate;
        // A new-groups load needs a date, because FetchNewsgroupList takes an empty one as a
        // request for the full list and would write to the other file.
        if (data->loadNewGroups && date.isEmpty())
            date = GetNewGroupsStartDate(account, QString());
        // Stored before the job is made, so the chosen list and its date are kept even if the
        // connection or the listing then fails.
        TheAccountManager().WriteNewsListInfo(account, data->showingNewGroups, date);
        std::unique_ptr<CComInfo> job = services->NewAccountInfo(account);
        if (!job)
            return;
        // The sound and the tray icon last until the fetch returns. They are declared after job
        // and so are destroyed before it, which the icon needs as it was given the job's pointer.
        CSoundRepeatSx sound(job->receivingSoundEvent);
        CTrayIcon icon(job.get(), 0);
        FetchNewsgroupList(job.get(), data->loadNewGroups ? date : QString());
        return;
    }
    if (FolderAutoCreate != 0 && data->recordCount >= 1) {
        // Making many group folders takes a while: the account's folder is named as worked on.
        ShowWorkingText(TheAccountManager().GetAccountFolderPath(account));
        QStringList names;
        for (int i = 0; i < data->recordCount && i < kMaxNewsgroupRecords; ++i) {
            if (!data->records[size_t(i)].name.isEmpty())
                names << data->records[size_t(i)].name;
        }
        views.CreateNewsgroupFolders(account, names);
        SetStatusText(QString());
    } else if (SortWithNewsg != sortedBefore) {
        // Reached only when no folders were to be made; the tree is rebuilt just for a changed
        // order setting, not after every OK.
        views.RefreshNewsgroupFolders(account);
    }
    TheAccountManager().WriteNewsListInfo(account, data->showingNewGroups, data->newGroupsDate);
}

// The date picks both the request and the target: empty loads all groups into the full list file,
// any other date loads into the recent-groups file. Returns 1 only when the file was written,
// otherwise 0.
int CMainFrame::FetchNewsgroupList(CComInfo* job, const QString& date)
{
    const QString path
        = date.isEmpty() ? GetAllGroupsListPath(job->accountIndex) : GetRecentGroupsListPath(job->accountIndex);
    // The path is tested first, so no connection is opened for a list that has nowhere to go.
    if (path.isEmpty() || !ConnectBeforeJob(job))
        return 0;
    // A failed connection, log-on or listing gives no text: the file stays as it was.
    const QString text = InstalledNewsFrameSteps().ListNewsgroups(job, date);
    if (text.isEmpty())
        return 0;
    // Written in code page 932, the counterpart of the ANSI decoding in ReadGroupListFile;
    // changing one side alone would garble non-ASCII text in the list.
    return WriteBufferToFile(path, platform::StringToCp932Bytes(text), false) ? 1 : 0;
}

// ---- The group-list files

QString CMainFrame::ReadGroupListText(const QString& path)
{
    WaitCursor cursor;
    if (path.isEmpty()) {
        Beep();
        return {};
    }
    return ReadGroupListFile(path);
}

QString CMainFrame::ReadAllGroupsListText(int accountIndex)
{
    return ReadGroupListText(GetAllGroupsListPath(accountIndex));
}

QString CMainFrame::ReadRecentGroupsListText(int accountIndex)
{
    return ReadGroupListText(GetRecentGroupsListPath(accountIndex));
}

void CMainFrame::SortAllGroupsListFile(int accountIndex, QString* text)
{
    SortGroupListFile(GetAllGroupsListPath(accountIndex), text);
}

void CMainFrame::SortRecentGroupsListFile(int accountIndex, QString* text)
{
    SortGroupListFile(GetRecentGroupsListPath(accountIndex), text);
}

// Sorts the file in place and hands the same content back through text. The caller's text is
// replaced only after the write succeeded, so on each failure it stays as it was; a null text is
// allowed.
void CMainFrame::SortGroupListFile(const QString& path, QString* text)
{
    WaitCursor cursor;
    if (path.isEmpty()) {
        Beep();
        return;
    }
    const QString content = ReadGroupListFile(path);
    if (content.isEmpty())
        return;
    QStringList lines = SplitLinesToNewArray(content);
    if (lines.isEmpty())
        return;
    // Too many lines cause a beep but no abort: the lines keep their order and are still written
    // back with uniform line ends.
    if (lines.size() > kMaxSortedGroupListLines) {
        Beep();
    } else {
        // Case is ignored, so FJ.a comes before fj.b. The stable sort keeps lines that differ only
        // in case in their former order, so sorting again changes nothing.
        std::stable_sort(lines.begin(), lines.end(),
                         [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    }
    QString sorted;
    for (const QString& line : lines)
        sorted += line + u"\r\n"_s;
    if (!WriteBufferToFile(path, platform::StringToCp932Bytes(sorted), false))
        return;
    if (text)
        *text = sorted;
}

// ---- The marked articles' bodies

bool CMainFrame::OnUpdateReceiveMarked() const
{
    const int account = FrameCurrentAccount();
    if (IsBusy(0) != 0 || (FrameAccountFlags(account) & (kFlagNews | kFlagWebBoard)) != 0)
        return false;
    const QString shown = NewsViews().ListFolderPath();
    // The tests run from left to right: messages are counted only for a folder that is shown and
    // belongs to a remote mailbox.
    return !shown.isEmpty() && NewsViews().IsRemoteFolderPath(shown)
           && TheMailManager().CountFolderMessages(shown, nullptr) > 0;
}

void CMainFrame::OnReceiveMarked()
{
    FrameServices* services = InstalledFrameServices();
    if (!services)
        return;
    services->RecordOperation(kRecordCommand, ID_RECEIVE_MARKED);
    if ((FrameAccountFlags(FrameCurrentAccount()) & (kFlagNews | kFlagWebBoard)) != 0)
        return;
    SelectMarkedForReceive();
}

bool CMainFrame::OnUpdateReceiveMarkedNewsBodies() const
{
    return IsBusy(0) == 0 && !NewsViews().ListFolderPath().isEmpty() && IsNewsAccount(FrameCurrentAccount());
}

// Checks the state again instead of relying on the update handler, then makes the job and keeps
// its sound and tray icon alive around ReceiveMarkedNewsBodies.
void CMainFrame::OnReceiveMarkedNewsBodies()
{
    FrameServices* services = InstalledFrameServices();
    if (!services)
        return;
    services->RecordOperation(kRecordCommand, ID_RECEIVE_MARKED_NEWS_BODIES);
    const int account = services->CurrentAccountIndex();
    if (IsBusy(0) != 0 || !IsNewsAccount(account)) {
        Beep();
        return;
    }
    std::unique_ptr<CComInfo> job = services->NewAccountInfo(account);
    if (!job)
        return;
    CSoundRepeatSx sound(job->sendingSoundEvent);
    CTrayIcon icon(job.get(), 0);
    ReceiveMarkedNewsBodies(job.get());
}

// Collects the marked rows, fetches their bodies by article id and stores them. The lists ids,
// positions and stored run in parallel: entry i of each is the same article, so none may be
// shortened or reordered alone.
void CMainFrame::ReceiveMarkedNewsBodies(CComInfo* job)
{
    NewsViewServices& views = NewsViews();
    if (!views.ListExists())
        return;
    const int markIndex = NewsMarkIndex();
    const int marked = views.CountMarkedRows(markIndex);
    if (marked <= 0) {
        MessageBoxByStringId(NotFoundStringId, MB_OK | MB_ICONINFORMATION, MarkedMessagesText);
        return;
    }
    // The limit is on the marked rows as a whole: one too many refuses the command instead of
    // fetching the first part.
    if (marked > MaxArticleNewsCount || IsBusy(0) != 0) {
        Beep();
        return;
    }
    const QString folder = views.ListFolderPath();
    if (folder.isEmpty()) {
        Beep();
        return;
    }
    const QString group = GroupOfFolder(folder);
    // The group is derived from the folder's name, and a folder can outlast its subscription; such
    // a group is refused before connecting.
    if (!TheNewsManager().IsNewsgroupInList(job->accountIndex, group)) {
        MessageBoxByStringId(NotSubscribedGroupStringId, MB_OK | MB_ICONINFORMATION, group);
        return;
    }
    QStringList ids;
    std::vector<int> positions;
    const int collected = views.CollectMarkedNewsRows(markIndex, &ids, &positions, marked);
    if (collected <= 0 || ids.isEmpty()) {
        Beep();
        return;
    }
    ids = ids.mid(0, collected);
    // Brings positions to the length of ids. With three ids and two positions the third becomes
    // -1, the value for an article without a row to update.
    positions.resize(size_t(ids.size()), -1);
    if (!ConnectBeforeJob(job))
        return;
    std::vector<int> stored;
    if (InstalledNewsFrameSteps().ReceiveArticleBodies(job, group, ids, &stored) <= 0)
        return;
    // Articles the receive step gave no result for count as not stored.
    stored.resize(positions.size(), 0);
    // Failed articles are masked, not removed, to keep the indexes aligned with ids: positions 4,
    // 7, 9 with stored 1, 0, 1 become 4, -1, 9.
    for (size_t i = 0; i < positions.size(); ++i) {
        if (stored[i] == 0)
            positions[i] = -1;
    }
    views.StoreReceivedBodies(folder, positions, ids);
    if (job->dataFile.ShouldAutoDisconnect())
        ShowDisconnectWaitWindow(0, 0);
}

// ---- Selective listing and the receive bodies

int CMainFrame::ListNewsHeadersForSelection(CComInfo* job, int* count)
{
    // Zeroed first, so each refusal below leaves a defined count.
    if (count)
        *count = 0;
    // Refused while a communication runs or a selection still holds entries, before the remote
    // folder is touched.
    if (CommunicatingFlag != 0 || Pop3SelectionCount() != 0) {
        Beep();
        return 0;
    }
    const QString folder = PrepareRemoteFolder();
    if (folder.isEmpty())
        return 0;
    InstalledSelectiveReceiveServices().ReselectRememberedItem();
    if (!ConnectBeforeJob(job))
        return 0;
    const int result = InstalledNewsFrameSteps().ListHeadersForSelection(job, folder, count);
    if (job->dataFile.ShouldAutoDisconnect())
        ShowDisconnectWaitWindow(0, 0);
    return result;
}

// The pointer must not be null; both callers come here only after testing it. The result is 1 with
// a count of 0, unlike the 0 they return for a receive that could not start.
int CMainFrame::RefuseNewsCheckOnly(int* newMailCount)
{
    Beep();
    MessageBoxText(CheckOnlyNotSupportedText, MB_OK | MB_ICONINFORMATION);
    *newMailCount = 0;
    return 1;
}

// A non-null newMailCount is what marks a call as check-only. Unlike ReceiveNewsAccount, this
// variant tests for a running communication itself and passes false for ownClient.
int CMainFrame::ReceiveNewsAccountInline(CComInfo* job, int partOfTour, int* newMailCount, int*)
{
    if (newMailCount)
        return RefuseNewsCheckOnly(newMailCount);
    if (CommunicatingFlag != 0 || Pop3SelectionCount() != 0) {
        Beep();
        return 0;
    }
    return ReceiveNewsGroups(job, partOfTour, false);
}

int CMainFrame::ReceiveNewsAccount(CComInfo* job, int partOfTour, int* newMailCount, int)
{
    if (newMailCount)
        return RefuseNewsCheckOnly(newMailCount);
    return ReceiveNewsGroups(job, partOfTour, true);
}

// Shared end of both receive bodies. Within a tour, where partOfTour is nonzero, the connection is
// left open here even if the account asks for automatic disconnection.
int CMainFrame::ReceiveNewsGroups(CComInfo* job, int partOfTour, bool ownClient)
{
    if (!ConnectBeforeJob(job))
        return 0;
    const int result = InstalledNewsFrameSteps().ReceiveNewsAccount(job, ownClient);
    // The hang-up after the job ends the connection, not the receive: a receive that worked is
    // never reported as failed.
    if (partOfTour == 0 && job->dataFile.ShouldAutoDisconnect())
        ShowDisconnectWaitWindow(0, 0);
    return result;
}

// ---- The send starter of news and board accounts

int CMainFrame::StartQueuedPost(std::unique_ptr<CComInfo> job)
{
    // Takes ownership of the job; a null job or a busy state gives 0, and the job is then
    // destroyed unsent.
    if (!job)
        return 0;
    const bool threaded = WorkerThreadSwitch != 0;
    // The busy test follows the way of sending: with worker threads IsBusy(2) decides, without
    // them any running communication blocks the send.
    if (threaded ? IsBusy(2) != 0 : CommunicatingFlag != 0) {
        Beep();
        return 0;
    }
    // Set only after the busy test, so a refused start leaves the flag alone.
    SendJobFlag = 1;
    job->MarkSendJob();
    if (threaded)
        return StartSendQueueThread(std::move(job));
    // Without worker threads the send body runs here, as the thread would run it: plug-ins
    // first, then the account's own kind.
    const int flags = FrameAccountFlags(job->accountIndex);
    // A plug-in account may be left unhandled: handled then stays 0 and the account falls through
    // to the ordinary queue below.
    if (flags & kFlagPlugin) {
        int handled = 0;
        const int result = RunSendQueue(job.get(), QueueKind::Plugin, &handled, true);
        if (handled)
            return result;
    }
    // Anything that is not news goes to the board queue, so mail accounts must not be passed to
    // this starter.
    return RunSendQueue(job.get(), (flags & kFlagNews) ? QueueKind::Nntp : QueueKind::Board, nullptr, true);
}
