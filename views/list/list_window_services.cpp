/*
 * Forwards questions and updates about the message list and the folder tree to the list given at
 * construction or to the global tree. Without a list, queries about it return false or an empty
 * string and pure display updates do nothing. Work on stored messages goes on without one: reply
 * marks of a folder not on show are written to its status file, and deletions go through the mail
 * manager. ListWindowServicesScope makes these objects current on construction and restores the
 * previous ones on destruction.
 */
#include "views/list/list_window_services.h"

#include "foundation/account_paths.h"
#include "foundation/global_locks.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_pump.h"
#include "foundation/scope_guards.h"
#include "foundation/system_helpers.h"
#include "mail/mail_manager.h"
#include "views/list/reg_list.h"
#include "views/tree/folder_tree.h"

#include <QCoreApplication>
#include <QMetaObject>

using namespace Qt::StringLiterals;

namespace {

// A null list counts as showing no folder, so a caller that gets true may use the list without a
// null test of its own.
bool ShowsFolder(const CRegList* list, const QString& folder)
{
    return list != nullptr && list->IsShowingFolder(folder);
}

}  // namespace

bool ListWindowServices::TreeExists() const
{
    const CRegList* list = list_;
    // The global neighbours stand in when there is no list, so the tree can be found before a list
    // is there.
    return (list ? list->Neighbours() : TheListNeighbours()).TreeExists();
}

bool ListWindowServices::ListExists() const
{
    return list_ != nullptr;
}

QString ListWindowServices::ListFolderPath() const
{
    const CRegList* list = list_;
    return list ? list->GetFolderPath() : QString();
}

QString ListWindowServices::SelectedFolderPath() const
{
    const CFolderTree* tree = TheFolderTree();
    return tree ? tree->GetSelectedFolderPath() : QString();
}

QString ListWindowServices::ParentFolderPath(const QString& folder) const
{
    const CFolderTree* tree = TheFolderTree();
    return tree ? tree->GetParentFolderPath(folder) : QString();
}

bool ListWindowServices::IsOutboxOrDraftsPath(const QString& folder) const
{
    return CFolderTree::IsOutboxOrDraftsPath(folder) != 0;
}

bool ListWindowServices::IsTrashFolderPath(const QString& folder) const
{
    return CFolderTree::IsTrashFolderPath(folder) != 0;
}

void ListWindowServices::UpdateFolderCountLabel(const QString& folder, int count)
{
    // The store counts kept records for the outbox, drafts and trash kinds and unread messages
    // for every other folder; the tree draws each kind in its own colour.
    CFolderTree* tree = TheFolderTree();
    if (tree == nullptr)
        return;
    // A special folder takes the first branch only while its own setting is nonzero: with
    // EnableTrashMark at 0, a trash folder is labelled through UpdateItemCountLabel like an
    // ordinary one.
    if ((EnableRestingMark != 0 && IsOutboxOrDraftsPath(folder)) || (EnableTrashMark != 0 && IsTrashFolderPath(folder)))
        tree->UpdateFolderCountLabel(folder, count);
    else
        tree->UpdateItemCountLabel(folder, count);
}

void ListWindowServices::UpdateUnreadMark(const QString& folder)
{
    const CRegList* list = list_;
    ListNeighbours& neighbours = list ? list->Neighbours() : TheListNeighbours();
    if (neighbours.TreeExists())
        neighbours.UpdateUnreadMark(folder);
}

void ListWindowServices::RefreshListItem(int n)
{
    (void)n;
    // The whole viewport is scheduled for repainting whatever n is, so n needs no range check.
    if (CRegList* list = list_)
        list->viewport()->update();
}

void ListWindowServices::UpdateReplyMark(int kind, const QString& folder, int n, const QString& messageId)
{
    // The shown folder's mark is left to the list, which gets the message id along with the
    // number; the file branch below is then skipped.
    if (CRegList* list = list_; ShowsFolder(list, folder)) {
        list->SetItemReplyKind(kind, folder, n, messageId);
        return;
    }
    // A folder not on show: its status file is the only copy.
    CMailManeger& manager = TheMailManager();
    // Held until the function returns, so the id check, the read and the write of the status text
    // form one step for other users of this lock.
    CCriticSec messageFile(MessageFileLock);
    // The number alone could point at another message if the folder has changed since the caller
    // took it; a different id ends the call with nothing written.
    if (!manager.MessageHasId(folder, n, messageId))
        return;
    QString status = manager.ReadFolderStatus(folder);
    // An unchanged mark costs no file write and does not report the folder as modified.
    if (manager.GetReplyKindChar(status, n) == kind)
        return;
    manager.SetReplyKindChar(status, n, kind);
    if (manager.WriteFolderStatus(folder, status))
        NoteFolderModified(folder, true);
}

void ListWindowServices::FolderChanged(const QString& folder)
{
    NoteFolderModified(folder, true);
}

void ListWindowServices::RefreshMessageCount(const QString& folder)
{
    CRegList* list = list_;
    // The position and unread displays belong to the shown folder, so a change in another one
    // leaves them alone.
    if (!ShowsFolder(list, folder))
        return;
    list->UpdatePositionDisplay();
    list->UpdateUnreadCountDisplay(false);
}

bool ListWindowServices::IsItemRead(int n)
{
    const CRegList* list = list_;
    // The range test must come before the access to Items(); a number outside the list, or no
    // list, counts as not read.
    return list && n >= 0 && n < list->ItemCount() && list->Items()[n].read != 0;
}

void ListWindowServices::DeleteMessages(const QString& folder, const QList<int>& numbers, int listFlag)
{
    (void)listFlag;
    CRegList* list = list_;
    const bool shown = ShowsFolder(list, folder);
    // The list's pending read flags go to the file first, so that showing the folder again
    // loses none of them.
    if (shown)
        list->FlushBeforeFolderChange(folder);
    TheMailManager().DeleteMessagesByIndex(folder, numbers);
    NoteFolderModified(folder, true);
    // Reloading comes last so that the list reads the folder's files as the deletion left them.
    if (shown)
        list->Reload(folder, true);
}

void ListWindowServices::AppendStoredMessage(const QString& folder, const QString& statusRecord,
                                             const QString& indexRecord, int replacedNumber, const QString& replacedId,
                                             const QString& sourceFolder, int itemHint)
{
    if (CRegList* list = list_)
        list->AppendStoredMessage(folder, statusRecord, indexRecord, replacedNumber, replacedId, sourceFolder,
                                  itemHint);
}

void ListWindowServices::NoteFolderModified(const QString& folder, bool markReload)
{
    if (CRegList* list = list_)
        list->NoteFolderModified(folder, markReload);
}

bool ListWindowServices::ParseItemFromFolderTexts(qsizetype n, QStringView indexText, QStringView statusText,
                                                  MessageListRecord* record)
{
    return CRegList::ParseItemFromFolderTexts(n, indexText, statusText, record);
}

bool ListWindowServices::ReadIdsFromIndexText(qsizetype n, QStringView indexText, QString* ownId, QString* parentId)
{
    return CRegList::ReadIdsFromIndexText(n, indexText, ownId, parentId);
}

void ListWindowServices::NoteFolderModified(const QString& folder)
{
    // Picks the two-argument overload, so this is no recursion; callers through
    // MessageListServices always ask for a reload mark.
    NoteFolderModified(folder, true);
}

void ListWindowServices::WarningBeep()
{
    if (IsMainUiThread()) {
        MessageBeep();
        return;
    }
    // Off the main thread the beep is queued to the application object and sounds once the main
    // event loop reaches it; the caller does not wait. Without an application object there is no
    // beep.
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            application, [] { MessageBeep(); }, Qt::QueuedConnection);
}

// Members are initialized in the order of their declaration, so both service objects exist before
// their addresses are handed out. Each setter returns the object it replaces, which is kept for
// the destructor.
ListWindowServicesScope::ListWindowServicesScope(CRegList* list)
    : services_(list),
      previousExportServices_(SetMessageExportServices(&exportServices_)),
      previousFolderViews_(SetFolderViews(&services_)),
      previousListServices_(SetMailListServices(&services_)),
      previousMessageListServices_(SetMessageListServices(&services_)),
      previousViewUpdates_(SetStoreViewUpdates(&services_))
{}

ListWindowServicesScope::~ListWindowServicesScope()
{
    // This body runs before the members are destroyed, so the interfaces stop pointing at them in
    // time. Nested scopes must end in reverse order of creation, or one would put back a pointer
    // to services already gone.
    SetStoreViewUpdates(previousViewUpdates_);
    SetMessageListServices(previousMessageListServices_);
    SetMailListServices(previousListServices_);
    SetFolderViews(previousFolderViews_);
    SetMessageExportServices(previousExportServices_);
}
