// The list's smaller commands and what other parts ask of it: the first unread message, the
// Delete key, the macro player's list commands, a sent reply's mark on its row, the reading font
// by charset, cross-posted articles read in their other groups, a plug-in's column titles, and
// the queries on items, rows and the selection.

#include "views/list/reg_list.h"

#include "extensions/macro_flags.h"
#include "foundation/address_text.h"
#include "foundation/global_locks.h"
#include "foundation/mailer_settings.h"
#include "foundation/scope_guards.h"
#include "foundation/message_box.h"
#include "mail/account_flags.h"
#include "mail/folder_files.h"
#include "mail/header_rewriting.h"
#include "mail/mail_manager.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "shell/frame_services.h"
#include "transport/account_file.h"
#include "transport/account_table.h"
#include "transport/nntp_client.h"
#include "views/list/message_list_model.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPoint>

using namespace Qt::StringLiterals;

namespace {

// The mark menu opens this far inside the first column and below the header.
constexpr int kMarkMenuRightOfColumn = 10;
constexpr int kMarkMenuBelowHeader = 5;
constexpr int kMarkMenuWithoutHeader = 20;

// A newsgroup name as a folder file name may carry it: letters, digits and the punctuation group
// names use, dot-separated parts none of which is empty. Anything else (a path, "..", a blank or
// a control character) is no group of this account.
bool IsValidNewsgroupName(QStringView name)
{
    if (name.isEmpty() || name.startsWith(u'.') || name.endsWith(u'.') || name.contains(u".."))
        return false;
    for (const QChar ch : name) {
        if (ch.unicode() <= 0x20 || ch.unicode() == 0x7F || ch == u'/' || ch == u'\\' || ch == u',' || ch == u':')
            return false;
    }
    return true;
}

// The path lies inside the folder (both made absolute and clean first).
bool IsInsideFolder(const QString& path, const QString& folder)
{
    const QString inner = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString outer = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    return !outer.isEmpty() && inner.startsWith(outer + u'/');
}

}  // namespace

// ---- commands ----

void CRegList::OnDeleteKey()
{
    if (GetSelectedCount() == 0)
        return;
    const QString trash = CurrentFolderSet.trash;
    if (!trash.isEmpty() && SamePath(folderPath_, trash)) {
        const int answer
            = MessageBoxByStringId(DeleteFromTrashStringId, MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3);
        if (answer != IDYES && answer != IDNO)
            return;
        // The answer was the question: the deletion asks nothing more.
        DeleteSelectedMessages(true, false, answer == IDYES);
        return;
    }
    DeleteSelectedMessages(true, false, false);
}

int CRegList::PlayListCommand(int kind, int id, quint16 word, quint32 value)
{
    MacroPlayerArguments& arguments = TheMacroPlayerArguments();
    arguments.value = value;
    arguments.word = word;
    if (kind != kRecordListCommand)
        return 1;
    if (const int key = SortCommandKey(id); key >= 0)
        RunSortCommand(key);
    else if (id == ID_CUT_FROM_THREAD)
        OnCutFromThread();
    else if (!OnThreadCommand(id))
        OnListCommand(id);
    return 1;
}

void CRegList::OnKeyUp(QKeyEvent* event)
{
    // Auto-repeat sends a release before each repeated press; only the real release ends the hold.
    if (!event->isAutoRepeat())
        keyboardSelection_ = 0;
}

void CRegList::SetItemReplyKind(int kind, const QString& folder, int item, const QString& ownId)
{
    if (ModifyListIcon == 0 || ownId.isEmpty() || folder.isEmpty() || kind < 0 || kind > 2)
        return;
    if (!SamePath(folder, folderPath_) || !IsValidItem(item))
        return;
    MessageListRecord& record = Item(item);
    if (record.messageId != ownId || (record.replyState & kReplyKindBits) == kind)
        return;
    record.replyState = quint8((record.replyState & ~kReplyKindBits) | kind);
    if (const int row = ItemToRow(item); row >= 0)
        model_->RowChanged(row);
    SaveStatusFile(folderPath_);
}

void CRegList::ApplyCharsetFont(const QString& text)
{
    // The current account's options stay loaded while it is current.
    const AccountOptions& options = DefaultAccountOptions;
    if (options.switchFontByCharset == 0)
        return;
    const int kind = TheMailManager().ClassifyMessageCharset(text.left(HeaderPartLength(text)));
    const auto& fonts = options.charsetFonts;
    if (kind >= 0 && kind < int(fonts.size()) && fonts[size_t(kind)].enabled != 0)
        Neighbours().ApplyReadingViewFont(&fonts[size_t(kind)].font, folderPath_);
    else
        Neighbours().ApplyReadingViewFont(nullptr, folderPath_);
}

void CRegList::MarkCrossPostsRead(std::span<const QString> names, const QString& ownId)
{
    if (EnCrossPostRead == 0 || names.size() <= 1 || ownId.isEmpty()
        || !TheAccountManager().HasAccountFlag(CurrentAccountIndex, kFlagNews))
        return;
    for (const QString& name : names)
        MarkArticleReadInGroup(name, ownId);
}

void CRegList::MarkArticleReadInGroup(const QString& name, const QString& ownId)
{
    // The names come from the article's own header: only a plain group name is taken, and the
    // folder it makes must stay among the account's news folders.
    if (!IsValidNewsgroupName(name) || ownId.isEmpty())
        return;
    NewsViewServices& news = NewsViews();
    const QString groups = news.MakeNewsGroupFolderPath(CurrentAccountIndex, QString());
    const QString folder = news.MakeNewsGroupFolderPath(CurrentAccountIndex, name);
    if (groups.isEmpty() || folder.isEmpty() || !IsInsideFolder(folder, groups) || !QFileInfo(folder).isFile()
        || SamePath(folder, folderPath_))
        return;
    CMailManeger& manager = TheMailManager();
    const QString status = manager.ReadFolderStatus(folder);
    if (status.size() < FolderStatusRecord::Length || !manager.HasFolderNewFlag(folder))
        return;
    const QString index = manager.ReadFolderIndex(folder);
    const int capacity = int(status.size() / FolderStatusRecord::Length) + 1;
    std::vector<MessageListRecord> records(static_cast<size_t>(capacity));
    const int count = ParseFolderTexts(index, status, records.data(), capacity);
    QList<int> found;
    for (int n = 0; n < count; ++n) {
        const MessageListRecord& record = records[size_t(n)];
        if (record.valid != 0 && record.read == 0 && record.messageId == ownId)
            found.append(n);
    }
    if (found.isEmpty())
        return;
    {
        // Character 1 is the read state; the store's MarkMessagesRead would take the copies out.
        CCriticSec messageFile(MessageFileLock);
        manager.MarkMessagesSeenInFile(folder, found);
    }
    manager.SetFolderUnreadCount(folder, manager.CountNewMessages(folder), true);
    UpdateTreeUnreadMark(folder);
}

void CRegList::SetPluginColumnNames(const QString& senderTitle, const QString& recipientTitle)
{
    pluginSenderTitle_ = senderTitle;
    pluginRecipientTitle_ = recipientTitle;
}

void CRegList::ClearPluginColumnNames()
{
    pluginSenderTitle_.clear();
    pluginRecipientTitle_.clear();
}

void CRegList::ResetColumnTitles()
{
    ClearPluginColumnNames();
    const bool english = EngHeaderName != 0;
    SetColumnText(kSubjectColumn, StringTableText(english ? EnglishSubjectColumnStringId : SubjectColumnStringId));
    SetColumnText(kSenderColumn, StringTableText(english ? EnglishSenderColumnStringId : SenderColumnStringId));
    SetColumnText(kDateColumn, StringTableText(english ? EnglishDateColumnStringId : DateColumnStringId));
    SetColumnText(kSizeColumn, StringTableText(SizeColumnStringId));
}

void ZKA_SetListColumnName(const QString& senderTitle, const QString& recipientTitle)
{
    if (CRegList* list = TheRegList())
        list->SetPluginColumnNames(senderTitle, recipientTitle);
}

// ---- queries ----

bool CRegList::IsItemRead(int item) const
{
    return IsValidItem(item) && Item(item).read != 0;
}

int CRegList::GetItemReadState(int item) const
{
    if (!IsValidItem(item))
        return 0;
    const MessageListRecord& record = Item(item);
    int state = record.read != 0 ? kItemReadBit : 0;
    const int flaggedMark = Neighbours().ImapFlaggedMarkNumber();
    if (flaggedMark != 0 && record.mark == flaggedMark)
        state |= kItemFlaggedBit;
    return state;
}

int CRegList::GetRowItem(int row) const
{
    return row >= 0 && row < rowCount_ ? RowToItem(row) : -1;
}

int CRegList::GetNextValidItem(int item) const
{
    for (int next = std::max(item + 1, 0); next < itemCount_; ++next) {
        if (IsValidItem(next))
            return next;
    }
    return -1;
}

int CRegList::GetPreviousSelectedRow(int row) const
{
    const QItemSelectionModel* selection = selectionModel();
    if (!selection || rowCount_ == 0)
        return -1;
    const int start = row < 0 || row >= rowCount_ ? rowCount_ - 1 : row - 1;
    int previous = -1;
    for (const QItemSelectionRange& range : selection->selection()) {
        if (range.top() > start)
            continue;
        previous = std::max(previous, std::min(range.bottom(), start));
    }
    return previous;
}

int CRegList::GetNextSelectedRowAndItem(int row, int* item) const
{
    for (int next = GetNextSelectedRow(row); next >= 0; next = GetNextSelectedRow(next)) {
        const int found = RowToItem(next);
        if (IsValidItem(found)) {
            if (item)
                *item = found;
            return next;
        }
    }
    if (item)
        *item = -1;
    return -1;
}

void CRegList::SelectItemRow(int item, bool clearWhenMissing)
{
    if (!selectionModel())
        return;
    const int row = IsValidItem(item) ? ItemToRow(item) : -1;
    if (row >= 0) {
        const QModelIndex index = model_->index(row, kSubjectColumn);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        ScrollToRow(row);
    } else if (clearWhenMissing) {
        selectionModel()->clearSelection();
    }
}

int CRegList::GetRowSummary(int row, QString* text) const
{
    text->clear();
    const int next = GetNextSelectedRow(row);
    const int item = next >= 0 ? RowToItem(next) : -1;
    if (item < 0 || item >= itemCount_)
        return -1;
    QString subject, sender, date, size, treeLines;
    GetCellTexts(item, &subject, &sender, &date, &size, &treeLines, -1);
    // The subject as the list shows it, without the indentation of a reply.
    subject = MakeDisplaySubject(Item(item).subject);
    if (UseAdrNameForMlist != 0)
        sender = Neighbours().MakeNameAndAddress(sender);
    if (DisplayOnlyNameOnList != 0) {
        QString address, name;
        SplitNameAndAddress(sender, address, name);
        if (!name.isEmpty())
            sender = name;
    }
    *text = subject + u" - "_s + sender + u' ' + date;
    return next;
}

QPoint CRegList::GetMarkMenuPosition() const
{
    const QHeaderView* columns = header();
    if (!columns || columns->isHidden())
        return {columnWidth(kThreadColumn) + kMarkMenuRightOfColumn, kMarkMenuWithoutHeader};
    return {columnWidth(kThreadColumn) + kMarkMenuRightOfColumn, columns->height() + kMarkMenuBelowHeader};
}
