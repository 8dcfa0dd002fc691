// Sorting stored messages by the rules on the interface thread.

#include "app/sort_by_rules.h"

#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/scope_guards.h"
#include "foundation/wait_cursor.h"
#include "mail/account_flags.h"
#include "mail/folder_files.h"
#include "mail/folder_index_text.h"
#include "mail/mail_manager.h"
#include "platform/beep.h"
#include "platform/modal.h"
#include "resources/string_ids.h"
#include "rules/sorting/dist_maneger.h"
#include "rules/sorting/do_dist_dialog.h"
#include "rules/sorting/sm_dist_manager.h"
#include "shell/frame_services.h"
#include "shell/main_frame.h"
#include "transport/account_table.h"
#include "transport/worker_threads.h"
#include "views/list/reg_list.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The DistributionTarget values.
enum SortTarget : int {
    kSortInbox = 0,
    kSortSent = 1,
    kSortBoth = 2,
    kSortShownFolder = 3,
    kSortSelection = 4,
};

// A folder a rule may move a message into: another one, on disk, of an account that is not IMAP4.
bool CanMoveInto(const QString& target, const QString& folder)
{
    if (target.isEmpty() || target == folder || !QFileInfo::exists(target))
        return false;
    CAccountManeger& accounts = TheAccountManager();
    const int account = accounts.GetAccountIndexOfFolder(target);
    return account < 0 || !accounts.HasAccountFlag(account, kFlagImap4);
}

// The rules over the messages (numbers of the folder); every number is checked against the index.
int SortMessages(const QString& folder, const std::vector<int>& numbers, bool move, bool mark, bool sound,
                 bool simpleSorting)
{
    if (!move && !mark && !sound)
        return 0;
    const WaitCursor wait;
    CMailManeger& manager = TheMailManager();
    const int count = manager.CountFolderMessages(folder, nullptr);
    if (count <= 0)
        return 0;
    QString status = manager.ReadFolderStatus(folder);
    FolderIndexText index(manager.ReadFolderIndex(folder));
    if (!manager.IsMessageIndexValid(count - 1, index.Text())) {
        MessageBoxByStringId(BadSortSourceStringId, platform::MB_OK | platform::MB_ICONWARNING);
        return -1;
    }
    CDistManeger& rules = GlobalDistManeger();
    const int set = std::clamp(DistTypeForLocal, 0, 2);
    const int headerMask = rules.GetNeededHeaderMask(set);
    QByteArray moved(count, '\0');
    int movedCount = 0;
    bool statusChanged = false;
    // Whether a rule's target may take messages, asked once per target of the run.
    QHash<QString, bool> targets;
    QString text;
    // Read through one open of the mailbox; without it each message opens the file itself.
    index.KeepMailboxOpen(folder);
    for (const int n : numbers) {
        if (n < 0 || n >= count)
            continue;
        DistResult result = rules.ApplyRulesToStoredMessage(set, folder, index, n, headerMask, &text);
        if (move && result.folder.isEmpty() && simpleSorting && !GlobalSmDistManager().Rules().empty()) {
            if (text.isEmpty())
                text = manager.ReadMessageText(folder, n, index);
            result.folder = GlobalSmDistManager().ApplyToMessage(text);
        }
        bool moves = false;
        if (move && !result.folder.isEmpty()) {
            auto target = targets.constFind(result.folder);
            if (target == targets.cend())
                target = targets.insert(result.folder, CanMoveInto(result.folder, folder));
            moves = *target;
        }
        if (mark && result.mark > 0) {
            manager.SetMessageMark(status, n, result.mark);
            // The copy takes the mark with it; the folder's own record changes only when it stays.
            statusChanged |= !moves;
        }
        // A rule's sound has no player yet: the sound list is not built.
        if (moves && manager.CopyMessagesToFolder(folder, status, index, n, result.folder, text)) {
            moved[n] = 1;
            ++movedCount;
        }
    }
    // The removal below writes the mailbox, which the kept open would refuse.
    index.LetMailboxGo();
    if (statusChanged && !manager.WriteFolderStatus(folder, status))
        platform::RefusalBeep();
    CRegList* list = TheRegList();
    if (movedCount > 0) {
        if (list)
            list->DeleteFolderMessages(folder, &moved, false, false);
        else
            manager.DeleteMessagesByIndex(folder, [&] {
                QList<int> numbersMoved;
                for (int n = 0; n < count; ++n)
                    if (moved[n])
                        numbersMoved << n;
                return numbersMoved;
            }());
    }
    if (list && list->IsShowingFolder(folder)) {
        if (movedCount > 0 || statusChanged)
            list->Reload(folder, true);
    } else if (movedCount > 0 || statusChanged) {
        int unread = 0;
        manager.CountFolderMessages(folder, &unread);
        manager.SetFolderUnreadCount(folder, unread, true);
    }
    return movedCount;
}

}  // namespace

int SortFolderByRules(const QString& folder, bool move, bool mark, bool sound, bool simpleSorting)
{
    CMailManeger& manager = TheMailManager();
    const int count = manager.CountFolderMessages(folder, nullptr);
    const QString status = manager.ReadFolderStatus(folder);
    // A folder run takes the unread messages only, and never one taken out and waiting for the
    // purge (status character 0, which the store's older names call the read state): a copy of
    // it would bring a deleted message back.
    std::vector<int> numbers;
    for (int n = 0; n < count; ++n) {
        const qsizetype seen = qsizetype(n) * FolderStatusRecord::Length + FolderStatusRecord::SeenState;
        if (manager.IsMessageUnread(n, status) && seen < status.size() && status[seen] == u'0')
            numbers.push_back(n);
    }
    return SortMessages(folder, numbers, move, mark, sound, simpleSorting);
}

int SortSelectedByRules(const QString& folder, bool move, bool mark, bool sound, bool simpleSorting)
{
    CRegList* list = TheRegList();
    if (!list || list->GetFolderPath() != folder)
        return 0;
    const QList<int> selected = list->SelectedItemsInOrder(true, false);
    if (selected.isEmpty())
        return 0;
    return SortMessages(folder, std::vector<int>(selected.begin(), selected.end()), move, mark, sound, simpleSorting);
}

void OnSortByRules()
{
    if (TheAccountManager().HasAccountFlag(CurrentAccountIndex, kFlagImap4)) {
        MessageBoxByStringId(ImapNotSupportedStringId, platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    // The periodic receive and the scheduled send wait while it runs.
    const CSetTheFlag operation(FrameOperationFlag, 0);
    if (IsBusy(0) != 0)
        return;
    bool accepted = false;
    platform::RunModalDialog(u"CDoDistDialog"_s, [&accepted] {
        CDoDistDialog dialog;
        dialog.m_move = DistActionMove != 0;
        dialog.m_mark = DistActionMark != 0;
        dialog.m_sound = DistActionSound != 0;
        dialog.m_ruleSet = std::max(DistTypeForLocal, 0);
        dialog.m_simpleSorting = EnSmdistCmd != 0;
        const int answer = dialog.DoModal();
        if (answer == platform::IDOK) {
            accepted = true;
            DistActionMove = dialog.m_move ? 1 : 0;
            DistActionMark = dialog.m_mark ? 1 : 0;
            DistActionSound = dialog.m_sound ? 1 : 0;
            DistTypeForLocal = std::max(dialog.m_ruleSet, 0);
            EnSmdistCmd = dialog.m_simpleSorting ? 1 : 0;
        }
        return answer;
    });
    if (!accepted)
        return;
    RecordFrameCommand(33107);

    CRegList* list = TheRegList();
    const QString shown = list ? list->GetFolderPath() : QString();
    QString first;
    QString second;
    switch (DistributionTarget) {
    case kSortInbox:
        first = CurrentFolderSet.inbox;
        break;
    case kSortSent:
        second = CurrentFolderSet.sent;
        break;
    case kSortBoth:
        first = CurrentFolderSet.inbox;
        second = CurrentFolderSet.sent;
        break;
    default:
        first = shown;
        break;
    }
    if (list)
        list->FlushBeforeFolderChange(shown);
    const bool move = DistActionMove != 0;
    const bool mark = DistActionMark != 0;
    const bool sound = DistActionSound != 0;
    const bool simple = EnSmdistCmd != 0;
    if (!first.isEmpty()) {
        if (DistributionTarget == kSortSelection)
            SortSelectedByRules(first, move, mark, sound, simple);
        else
            SortFolderByRules(first, move, mark, sound, simple);
    }
    if (!second.isEmpty()) {
        if (!first.isEmpty())
            QCoreApplication::processEvents();
        SortFolderByRules(second, move, mark, sound, simple);
    }
}
