// The tree's label editor and its two ends. A commit (Enter, or the editor losing the focus)
// carries the typed text; a cancel (Esc) carries none, and with EditLabelSpecial the editor's text
// is applied all the same when it is a name. Either way the tree never takes the text itself: the
// label changes only by a successful rename.

#include "views/tree/folder_tree.h"
#include "shell/key_table.h"

#include "foundation/mailer_settings.h"
#include "views/list/reg_list.h"
#include "views/tree/tree_neighbours.h"

#include <QLineEdit>

bool CFolderTree::EditLabel(HTREEITEM item)
{
    if (!item || !m_model)
        return false;
    const QModelIndex index = m_model->IndexOf(item);
    scrollTo(index);
    // Through the tree's own edit, which marks the label edit for the key table (a qualified call
    // would skip it, and Ctrl+C would then reach the list's copy instead of the editor).
    return edit(index, QAbstractItemView::AllEditTriggers, nullptr);
}

bool CFolderTree::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    const bool started = QTreeView::edit(index, trigger, event);
    if (started) {
        // TVN_BEGINLABELEDIT: the edit is allowed.
        FolderLabelEditingFlag = 1;
        m_bLabelCommitted = false;
        m_strCommittedLabel.clear();
    }
    return started;
}

void CFolderTree::commitData(QWidget* editor)
{
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        m_bLabelCommitted = true;
        m_strCommittedLabel = line->text();
    }
}

void CFolderTree::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    const QString shown = line ? line->text() : QString();
    const bool committed = m_bLabelCommitted && hint != QAbstractItemDelegate::RevertModelCache;
    const QString text = committed ? m_strCommittedLabel : shown;
    HTREEITEM item = m_model->ItemOf(currentIndex());
    m_bLabelCommitted = false;
    QTreeView::closeEditor(editor, hint);
    if (!item)
        return;
    if (bSeamlessAccount)
        OnEndLabelEditAllAccounts(item, text, committed);
    else
        OnEndLabelEdit(item, text, committed);
}

int CFolderTree::OnEndLabelEdit(HTREEITEM item, const QString& text, bool hasText)
{
    return EndLabelEditBody(item, text, hasText, bSeamlessAccount != 0);
}

int CFolderTree::OnEndLabelEditAllAccounts(HTREEITEM item, const QString& text, bool hasText)
{
    return EndLabelEditBody(item, text, hasText, true);
}

int CFolderTree::EndLabelEditBody(HTREEITEM item, const QString& text, bool hasText, bool anyAccount)
{
    const bool newFolder = m_bNewFolderLabel != 0;
    m_bNewFolderLabel = 0;
    FolderLabelEditingFlag = 0;
    if (CRegList* list = TheRegList())
        list->FlushBeforeFolderChange(QString());
    const QString oldPath = FolderItemPath(item);
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    const QString trimmed = text.left(end);
    const bool apply = hasText || (EditLabelSpecial != 0 && !trimmed.isEmpty() && trimmed.size() <= kMaxLabelChars);
    if (apply) {
        const bool accountItem = !item->Parent();
        if (accountItem && anyAccount)
            RenameAccountItem(item, trimmed);
        else if (accountItem && item == m_model->RootItem())
            RenameAccountOfRootItem(trimmed);
        else if (anyAccount)
            RenameFolderAnyAccount(item, trimmed);
        else
            RenameFolderItem(item, trimmed);
    }
    const QString newPath = FolderItemPath(item);
    ReloadList(newPath);
    TheTreeNeighbours().UpdateMailWindowTitle();
    if (newFolder)
        CreateServerFolderForNewFolder(newPath);
    else if (!oldPath.isEmpty() && newPath != oldPath)
        RenameServerFolder(oldPath, newPath);
    return 0;
}
