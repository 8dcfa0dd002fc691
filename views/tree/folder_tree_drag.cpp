// Dragging on the folder tree: folders dragged inside the tree with the left button (moved, or
// copied with Ctrl), and drops from other windows: messages from the message list, files and
// paths from other programs. Time runs on the program's clock, so the waits for scrolling and
// for opening a folder under the cursor are driven by tests, not waited for.

#include "views/tree/folder_tree.h"

#include "foundation/account_paths.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/system_helpers.h"
#include "foundation/wait_cursor.h"
#include "mail/drop_import_dialog.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/window_timers.h"
#include "resources/string_ids.h"
#include "rules/sorting/dist_maneger.h"
#include "rules/sorting/sm_dist_manager.h"
#include "shell/import_message_files.h"
#include "transport/account_table.h"
#include "transport/imap_folder_state.h"
#include "views/list/message_drag_data.h"
#include "views/list/reg_list.h"
#include "views/tree/folder_color_table.h"
#include "views/tree/folder_drop_rules.h"
#include "views/tree/tree_neighbours.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The copy cursor of a folder drag: the arrow with a small plus box below right.
QCursor CopyDragCursor()
{
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QPoint arrow[] = {{0, 0}, {0, 16}, {4, 12}, {7, 19}, {9, 18}, {6, 11}, {11, 11}};
    painter.setPen(Qt::white);
    painter.setBrush(Qt::black);
    painter.drawPolygon(arrow, int(std::size(arrow)));
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(14, 16, 10, 10);
    painter.drawLine(16, 21, 22, 21);
    painter.drawLine(19, 18, 19, 24);
    return QCursor(picture, 0, 0);
}

bool CarriesFiles(const QMimeData& data)
{
    return data.hasUrls();
}

bool IsExternalDrop(const QMimeData& data)
{
    return !data.hasFormat(QString::fromLatin1(kMessageDragMimeType)) && (data.hasUrls() || data.hasText());
}

QStringList DroppedPaths(const QMimeData& data)
{
    QStringList entries;
    if (data.hasUrls()) {
        for (const QUrl& url : data.urls())
            entries << url.toString(QUrl::FullyEncoded);
    } else if (data.hasText()) {
        entries = data.text().split(u'\n');
    }
    return DroppedFilePaths(entries);
}

// The effect of the data before the target is known.
int EffectOfData(const QMimeData& data, bool controlHeld)
{
    if (IsExternalDrop(data) && ExternalDrop == 0)
        return kDropEffectNone;
    return DropEffectOf(controlHeld, CarriesFiles(data));
}

// Tells the drag source what a drop here would do.
void AnswerDrag(QDragMoveEvent* event, int effect)
{
    if (effect == kDropEffectNone) {
        event->ignore();
        return;
    }
    event->setDropAction(effect == kDropEffectCopy ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
}

void ScrollOneLine(QScrollBar* bar, bool forward)
{
    bar->triggerAction(forward ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
}

}  // namespace

HTREEITEM CFolderTree::ItemAtPoint(QPoint point) const
{
    const QModelIndex index = indexAt(point);
    return index.isValid() ? m_model->ItemOf(index) : nullptr;
}

void CFolderTree::SetDropHilight(HTREEITEM item)
{
    if (m_hDropHilightItem == item)
        return;
    m_hDropHilightItem = item;
    viewport()->update();
}

// ---- the folder drag ----

int CFolderTree::OnBeginDrag(HTREEITEM item)
{
    m_bDraggingFolder = 0;
    m_hDraggedItem = nullptr;
    m_hDropItem = nullptr;
    if (EnableFolderDragDrop == 0 || item == nullptr || item->Parent() == nullptr)
        return 0;
    m_hDraggedItem = item;
    m_bDraggingFolder = 1;
    grabMouse();
    return 0;
}

void CFolderTree::OnMouseMove(QPoint point, bool controlHeld)
{
    if (!m_bDraggingFolder)
        return;
    m_lastDragPoint = point;
    m_timers->KillTimer(kFolderDragExpandTimer);
    m_timers->KillTimer(kFolderDragScrollTimer);
    const QSize area = viewport()->size();
    if (FolderDragScrollZone(area.width(), area.height(), point) != DragScrollZone::None)
        m_timers->SetTimer(kFolderDragScrollTimer, kFolderDragScrollMs);
    HTREEITEM item = ItemAtPoint(point);
    if (item) {
        setCursor(controlHeld ? CopyDragCursor() : QCursor(Qt::ArrowCursor));
        SetDropHilight(item);
        m_hDropItem = item;
        const bool accountItem = item->Parent() == nullptr;
        if (bSeamlessAccount || !accountItem)
            m_timers->SetTimer(kFolderDragExpandTimer, kFolderDragExpandMs);
    } else {
        setCursor(Qt::ForbiddenCursor);
        SetDropHilight(nullptr);
        m_hDropItem = nullptr;
    }
}

void CFolderTree::OnFolderDragControlKey(bool controlHeld)
{
    if (!m_bDraggingFolder)
        return;
    if (m_hDropItem)
        setCursor(controlHeld ? CopyDragCursor() : QCursor(Qt::ArrowCursor));
    else
        setCursor(Qt::ForbiddenCursor);
}

void CFolderTree::OnFolderDragTimer(int id)
{
    if (id == kFolderDragScrollTimer) {
        const QPoint point = viewport()->mapFromGlobal(QCursor::pos());
        const QPoint at = underMouse() ? point : m_lastDragPoint;
        const QSize area = viewport()->size();
        const DragScrollZone zone = FolderDragScrollZone(area.width(), area.height(), at);
        if (zone == DragScrollZone::None) {
            m_timers->KillTimer(kFolderDragScrollTimer);
            return;
        }
        if (!m_bDraggingFolder)
            return;
        if (zone == DragScrollZone::Down || zone == DragScrollZone::Up)
            ScrollOneLine(verticalScrollBar(), zone == DragScrollZone::Down);
        else
            ScrollOneLine(horizontalScrollBar(), zone == DragScrollZone::Right);
        return;
    }
    m_timers->KillTimer(kFolderDragExpandTimer);
    if (!m_bDraggingFolder || m_hDropItem == nullptr)
        return;
    HTREEITEM item = m_hDropItem;
    if (!bSeamlessAccount && item->Parent() == nullptr)
        return;
    if (m_model->hasChildren(m_model->IndexOf(item))) {
        RefillAndExpand(item, false, true);
        SetDropHilight(item);
    }
}

void CFolderTree::OnLButtonUp(QPoint point, bool controlHeld)
{
    if (!m_bDraggingFolder)
        return;
    m_timers->KillTimer(kFolderDragExpandTimer);
    m_timers->KillTimer(kFolderDragScrollTimer);
    HTREEITEM dragged = m_hDraggedItem;
    if (CRegList* list = TheRegList())
        list->ClearListCache(true);
    HTREEITEM target = ItemAtPoint(point);
    if (target == nullptr || target == dragged) {
        MessageBeep();
    } else {
        WaitCursor wait;
        if (controlHeld)
            CopyFolderByDrag(target, dragged);
        else
            MoveFolderByDrag(target, dragged);
    }
    releaseMouse();
    unsetCursor();
    m_bDraggingFolder = 0;
    m_hDraggedItem = nullptr;
    m_hDropItem = nullptr;
    SetDropHilight(nullptr);
}

void CFolderTree::CancelFolderDrag()
{
    if (!m_bDraggingFolder)
        return;
    m_timers->KillTimer(kFolderDragExpandTimer);
    m_timers->KillTimer(kFolderDragScrollTimer);
    releaseMouse();
    unsetCursor();
    m_bDraggingFolder = 0;
    m_hDraggedItem = nullptr;
    m_hDropItem = nullptr;
    SetDropHilight(nullptr);
}

void CFolderTree::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton && m_bDraggingFolder) {
        CancelFolderDrag();
        event->accept();
        return;
    }
    const QPoint point = event->position().toPoint();
    HTREEITEM item = ItemAtPoint(point);
    // A press on a folder's row waits: it starts a drag when the mouse moves on, and is a click
    // when the button comes up first (the tree selects nothing for a drag).
    if (event->button() == Qt::LeftButton && EnableFolderDragDrop && item && item->Parent()
        && visualRect(m_model->IndexOf(item)).contains(point)) {
        m_bPressPending = true;
        m_pressPoint = point;
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

void CFolderTree::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const bool controlHeld = event->modifiers() & Qt::ControlModifier;
    if (m_bPressPending && (event->buttons() & Qt::LeftButton)
        && (point - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
        m_bPressPending = false;
        OnBeginDrag(ItemAtPoint(m_pressPoint));
    }
    if (m_bDraggingFolder) {
        OnMouseMove(point, controlHeld);
        event->accept();
        return;
    }
    if (m_bPressPending)
        return;
    QTreeView::mouseMoveEvent(event);
}

void CFolderTree::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (m_bDraggingFolder && event->button() == Qt::LeftButton) {
        OnLButtonUp(point, event->modifiers() & Qt::ControlModifier);
        event->accept();
        return;
    }
    if (m_bPressPending && event->button() == Qt::LeftButton) {
        m_bPressPending = false;
        // The press was held back for a drag that did not come: it is a click after all.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(m_pressPoint), event->globalPosition(), Qt::LeftButton,
                          Qt::LeftButton, event->modifiers());
        QTreeView::mousePressEvent(&press);
    }
    QTreeView::mouseReleaseEvent(event);
}

// ---- folder drops ----

void CFolderTree::CopyFolderByDrag(HTREEITEM target, HTREEITEM dragged)
{
    if (TheTreeNeighbours().PatrolOrOnline()) {
        MessageBeep();
        return;
    }
    if (target == nullptr || dragged == nullptr || dragged->Parent() == nullptr)
        return;
    if (target == dragged || AreAllSlotsUsed()) {
        MessageBeep();
        return;
    }
    const bool accountTarget = target->Parent() == nullptr;
    const QString directory = GetItemFolderPath(target, true);
    const QString source = FolderItemPath(dragged);
    if (!CopyFolderInto(directory, source))
        return;
    const bool otherAccount = !bSeamlessAccount && accountTarget && target != m_model->RootItem();
    if (otherAccount)
        return;
    if (!accountTarget) {
        RefillAndExpand(target, true, false);
        UpdateUnreadMark(FolderItemPath(target));
        return;
    }
    const QString newPath = (directory.endsWith(u'/') ? directory : directory + u'/') + QFileInfo(source).fileName();
    const int slot = AllocateSlot(newPath);
    if (slot < 0)
        return;
    InsertFolderItem(target, QFileInfo(source).completeBaseName(), slot, nullptr, 0, 1, true, -1, newPath, true);
    RefillAndExpand(target, false, true);
    UpdateUnreadMark(newPath);
}

void CFolderTree::MoveFolderByDrag(HTREEITEM target, HTREEITEM dragged)
{
    if (TheTreeNeighbours().PatrolOrOnline()) {
        MessageBeep();
        return;
    }
    if (target == nullptr || dragged == nullptr || dragged->Parent() == nullptr)
        return;
    if (target == dragged) {
        MessageBeep();
        return;
    }
    const QString source = FolderItemPath(dragged);
    if (IsStandardFolderPath(source)) {
        MessageBeep();
        return;
    }
    const bool accountTarget = target->Parent() == nullptr;
    const QString directory = GetItemFolderPath(target, true);
    if (directory.isEmpty() || IsDropInsideFolder(directory, source)) {
        MessageBeep();
        return;
    }
    // The list lets go of the folder first: showing it, or a folder below it, the list would
    // write the folder's status back to the old place when the selection changes.
    CRegList* list = TheRegList();
    if (list && !list->GetFolderPath().isEmpty() && IsPathInsideFolder(list->GetFolderPath(), source)) {
        HTREEITEM away = accountTarget ? dragged->Parent() : target;
        if (away == nullptr || away->Parent() == nullptr)
            away = m_hInboxItem;
        if (away == nullptr || away == dragged || !SelectItem(away))
            return;
    }
    if (!MoveFolderInto(directory, source))
        return;
    if (dragged == m_hRemoteItem)
        m_hRemoteItem = nullptr;
    HTREEITEM parent = dragged->Parent();
    const QString parentPath = parent && parent->Parent() ? FolderItemPath(parent) : QString();
    DeleteItemAndSlot(dragged);
    if (!parentPath.isEmpty())
        UpdateUnreadMark(parentPath);

    const QString newPath = (directory.endsWith(u'/') ? directory : directory + u'/') + QFileInfo(source).fileName();
    CDistManeger& rules = GlobalDistManeger();
    const bool otherAccount = bSeamlessAccount ? TheAccountManager().GetAccountIndexOfFolder(newPath)
                                                     != TheAccountManager().GetAccountIndexOfFolder(source)
                                               : accountTarget && target != m_model->RootItem();
    if (otherAccount && rules.IsFolderUsedByRules(source))
        MessageBoxByStringId(FolderRulesNotMovedStringId, MB_OK | MB_ICONINFORMATION);
    if (!bSeamlessAccount && otherAccount)
        return;
    if (!accountTarget) {
        RefillAndExpand(target, true, false);
        UpdateUnreadMark(FolderItemPath(target));
    } else {
        const int slot = AllocateSlot(newPath);
        if (slot < 0)
            return;
        InsertFolderItem(target, QFileInfo(source).completeBaseName(), slot, nullptr, 0, 1, true, -1, newPath, true);
        RefillAndExpand(target, false, true);
        UpdateUnreadMark(newPath);
    }
    // The folder keeps its colour at the new place; the display order is left as it is.
    RenameFolderColors(source, newPath);
    if (!otherAccount && rules.IsFolderUsedByRules(source))
        rules.RenameRuleTargets(source, newPath);
    if (!otherAccount && GlobalSmDistManager().RenameFolderPaths(source, newPath))
        PublishSimpleSorting();
}

// ---- drops from other windows ----

int CFolderTree::OnDragEnter(const QMimeData& data, bool controlHeld, QPoint point)
{
    (void)point;
    m_hDragHoverItem = nullptr;
    return EffectOfData(data, controlHeld);
}

int CFolderTree::OnDragOver(const QMimeData& data, bool controlHeld, QPoint point)
{
    HTREEITEM item = ItemAtPoint(point);
    if (item && (bSeamlessAccount || item != m_model->RootItem())) {
        SetDropHilight(item);
        const qint64 now = platform::MonotonicMilliseconds();
        if (item == m_hDragHoverItem) {
            if (now - m_dwDragHoverTick > kDragHoverOpenMs) {
                if (bSeamlessAccount || item->Parent())
                    RefillAndExpand(item, false, true);
                m_dwDragHoverTick = now;
            }
        } else {
            m_hDragHoverItem = item;
            m_dwDragHoverTick = now;
        }
    } else {
        m_hDragHoverItem = nullptr;
    }
    if (item) {
        const QString path = FolderItemPath(item);
        const QString reserve = GetAccountReserveBoxPath(CurrentAccountIndex);
        if (!path.isEmpty() && !reserve.isEmpty()
            && GetFolderPathInAccount(path).compare(GetFolderPathInAccount(reserve), Qt::CaseInsensitive) == 0)
            return kDropEffectNone;
    }
    return EffectOfData(data, controlHeld);
}

void CFolderTree::OnDragLeave()
{
    SetDropHilight(nullptr);
    m_hDragHoverItem = nullptr;
}

void CFolderTree::OnDragScroll(QPoint point)
{
    const int height = viewport()->height();
    if (point.y() >= height - kDragScrollMargin)
        ScrollOneLine(verticalScrollBar(), true);
    else if (point.y() <= kDragScrollMargin)
        ScrollOneLine(verticalScrollBar(), false);
}

QString CFolderTree::MessageDropTargetPath(HTREEITEM item) const
{
    if (item == nullptr)
        return {};
    if (item->Parent())
        return FolderItemPath(item);
    const int account = TheAccountManager().FindAccountIndexByName(item->label);
    return account >= 0 ? TheAccountManager().GetInboxFolderPath(account) : QString();
}

bool CFolderTree::OnDrop(const QMimeData& data, int effect, QPoint point)
{
    (void)point;
    if (effect != kDropEffectCopy && effect != kDropEffectMove)
        return false;
    HTREEITEM target = m_hDropHilightItem;
    SetDropHilight(nullptr);
    m_hDragHoverItem = nullptr;
    if (IsExternalDrop(data)) {
        // Files or text from another program are imported, never taken for the list's own
        // messages: with ExternalDrop off they are refused.
        if (ExternalDrop == 0)
            return false;
        m_strDropFolder.clear();
        const QStringList paths = DroppedPaths(data);
        if (paths.isEmpty())
            return false;
        if (target && target->Parent())
            m_strDropFolder = FolderItemPath(target);
        OnDropFiles(paths);
        return true;
    }
    // Query results are moved by their window, one message at a time, once it learns the target.
    if (data.hasFormat(QString::fromLatin1(kQueryResultDragMimeType))) {
        const QString targetPath = target ? MessageDropTargetPath(target) : QString();
        if (targetPath.isEmpty() || !TheTreeNeighbours().DropQueryResults(targetPath, effect == kDropEffectMove)) {
            MessageBeep();
            return false;
        }
        return true;
    }
    const std::optional<MessageDragData> messages = ReadMessageDragData(data);
    CRegList* list = TheRegList();
    if (!messages || list == nullptr || target == nullptr || target == SelectedItem())
        return false;
    if (!bSeamlessAccount && target == m_model->RootItem())
        return false;
    const QString targetPath = MessageDropTargetPath(target);
    // The rows are the list's selection only while the list still shows the folder they came from.
    if (targetPath.isEmpty() || messages->folderPath != list->GetFolderPath()
        || SameFolderPath(targetPath, messages->folderPath)) {
        MessageBeep();
        return false;
    }
    return effect == kDropEffectMove ? list->MoveSelectedToFolder(targetPath) : list->CopySelectedToFolder(targetPath);
}

void CFolderTree::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    const bool ours = data
                      && (data->hasFormat(QString::fromLatin1(kMessageDragMimeType))
                          || data->hasFormat(QString::fromLatin1(kQueryResultDragMimeType)));
    if (data == nullptr || !(ours || data->hasUrls() || data->hasText())) {
        event->ignore();
        return;
    }
    AnswerDrag(event, OnDragEnter(*data, event->modifiers() & Qt::ControlModifier, event->position().toPoint()));
}

void CFolderTree::dragMoveEvent(QDragMoveEvent* event)
{
    const QPoint point = event->position().toPoint();
    OnDragScroll(point);
    AnswerDrag(event, OnDragOver(*event->mimeData(), event->modifiers() & Qt::ControlModifier, point));
}

void CFolderTree::dragLeaveEvent(QDragLeaveEvent* event)
{
    OnDragLeave();
    QTreeView::dragLeaveEvent(event);
}

void CFolderTree::dropEvent(QDropEvent* event)
{
    const int effect = event->dropAction() == Qt::CopyAction   ? kDropEffectCopy
                       : event->dropAction() == Qt::MoveAction ? kDropEffectMove
                                                               : kDropEffectNone;
    if (OnDrop(*event->mimeData(), effect, event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// ---- dropped files ----

void CFolderTree::OnDropFiles(const QStringList& paths)
{
    if (EnDropImport == 0 || paths.isEmpty())
        return;
    bool overflow = false;
    QStringList files = ImportableDroppedFiles(paths, &overflow);
    if (overflow)
        MessageBeep();
    m_pDroppedFiles = files;
    m_nDroppedFileCount = int(files.size());
    QCoreApplication::postEvent(this, new platform::FrameMessageEvent(WM_IMPORT_DROPPED_FILES, 0, 0));
}

void CFolderTree::OnImportDroppedFiles()
{
    const QStringList files = std::exchange(m_pDroppedFiles, {});
    const int count = std::exchange(m_nDroppedFileCount, 0);
    if (count == 0 || m_strDropFolder.isEmpty())
        return;
    const QString folder = m_strDropFolder;
    if (IsRemoteFolderOfImapAccount(folder) || !folder.endsWith(u".ctx"_s, Qt::CaseInsensitive)
        || !QFileInfo(folder).isFile()) {
        MessageBeep();
        return;
    }
    DropImportType = ProposeDropImportType(files.first(), DropImportType);
    const QString shownName = TheAccountManager().MakeFolderDisplayPathFromFull(folder);
    if (!AskDropImportType(shownName))
        return;
    ImportMessageFilesToFolder(files, DropImportKindOfType(DropImportType), folder, DropImportSepStr, -1);
    UpdateUnreadMark(folder);
    if (CRegList* list = TheRegList(); list && SameFolderPath(list->GetFolderPath(), folder))
        list->Reload(folder, true);
}
