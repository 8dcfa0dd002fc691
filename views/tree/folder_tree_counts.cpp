// The count labels beside the folder names: the unread count of each folder (with a mark when a
// folder below holds unread mail), or for the outbox, drafts, reserved-sending box and trash the
// number of messages they keep. The labels are painting state of the items, taken for the area
// being painted and drawn by the item delegate after the name; a count that changes between
// paints only updates the item's rectangle.

#include "views/tree/folder_tree.h"

#include "foundation/account_paths.h"
#include "foundation/mailer_settings.h"
#include "mail/mail_manager.h"

#include <QPaintEvent>

using namespace Qt::StringLiterals;

namespace {

const QString kOutboxInAccount = u"送信/待ち.ctx"_s;
const QString kDraftsInAccount = u"送信/草稿.ctx"_s;
const QString kTrashInAccount = u"ごみ箱.ctx"_s;
const QString kDefaultCountMarks = u"()+"_s;

// The three marks; the default when the setting does not hold exactly three characters.
QStringView CountMarks()
{
    return UnreadCountMark.size() == 3 ? QStringView(UnreadCountMark) : QStringView(kDefaultCountMarks);
}

// The folder's unread count: the stored one, else counted from its status file.
int UnreadCountOf(const QString& path)
{
    CMailManeger& manager = TheMailManager();
    const int stored = manager.GetFolderUnreadCount(path);
    return stored >= 0 ? stored : manager.CountNewMessages(path);
}

bool IsKeptCountFolder(const QString& path)
{
    return (EnableRestingMark != 0 && CFolderTree::IsOutboxOrDraftsPath(path) != 0)
           || (EnableTrashMark != 0 && CFolderTree::IsTrashFolderPath(path) != 0);
}

}  // namespace

QString MakeUnreadCountLabel(QStringView marks, int count, bool moreBelow)
{
    if (marks.size() != 3)
        return {};
    const QString below = moreBelow ? marks.mid(2, 1).toString() : QString();
    if (count >= 1)
        return marks[0] + QString::number(count) + below + marks[1];
    if (moreBelow)
        return marks[0] + below + marks[1];
    return {};
}

QString MakeKeptCountLabel(QStringView marks, int count)
{
    if (marks.size() != 3 || count <= 0)
        return {};
    return marks[0] + QString::number(count) + marks[1];
}

int CFolderTree::IsOutboxOrDraftsPath(const QString& path)
{
    const QString inner = GetFolderPathInAccount(path);
    if (inner.isEmpty())
        return 0;
    return inner == kOutboxInAccount || inner == kDraftsInAccount || IsReserveBox(inner, true) ? 1 : 0;
}

int CFolderTree::IsTrashFolderPath(const QString& path)
{
    const QString inner = GetFolderPathInAccount(path);
    return !inner.isEmpty() && inner == kTrashInAccount ? 1 : 0;
}

bool CFolderTree::FolderHasNewMailBelow(const QString& path) const
{
    const HTREEITEM item = GetItemOfPath(path);
    if (item == nullptr)
        return false;
    const int folderClass = GetIconClassOfImage(item->image);
    return folderClass == 2 || folderClass == 3;
}

bool CFolderTree::AccountHasUnreadFolder(HTREEITEM accountItem) const
{
    if (accountItem == nullptr)
        return false;
    constexpr int kMaxChildren = 10000;
    const int children = std::min(accountItem->ChildCount(), kMaxChildren);
    for (int i = 0; i < children; ++i) {
        const QString path = FolderItemPath(accountItem->Child(i));
        if (!path.isEmpty() && UnreadCountOf(path) > 0)
            return true;
    }
    for (int i = 0; i < children; ++i) {
        const QString path = FolderItemPath(accountItem->Child(i));
        if (!path.isEmpty() && FolderHasNewMailBelow(path))
            return true;
    }
    return false;
}

QRect CFolderTree::CountLabelRect(const QRect& name, const QRect& row)
{
    QRect label(QPoint(name.right() + 1, name.top()), QPoint(row.right(), name.bottom()));
    if (row.right() < name.right() + 1)
        label.setRight(name.right() + kNarrowLabelWidth);
    return label;
}

QRect CFolderTree::ItemNameRect(HTREEITEM item) const
{
    const QRect row = visualRect(m_model->IndexOf(item));
    if (!row.isValid())
        return {};
    // The delegate's layout: the image, then the name with two pixels on each side.
    QFont font = this->font();
    font.setBold(item->bold);
    const int width = QFontMetrics(font).horizontalAdvance(item->label) + 4;
    return {row.left() + 20, row.top(), width, row.height()};
}

void CFolderTree::UpdateItemCountLabel(const QString& path, int count, bool painting, HTREEITEM item)
{
    if (DispFolderUnreadCount == 0 || path.isEmpty())
        return;
    if (item == nullptr)
        item = GetItemOfPath(path);
    if (item == nullptr)
        return;
    if (count == -1)
        count = UnreadCountOf(path);
    const bool moreBelow = CheckLowerUnreadCount != 0 && FolderHasNewMailBelow(path);
    DrawCountLabel(item, MakeUnreadCountLabel(CountMarks(), count, moreBelow), UnreadCountColor, painting);
}

void CFolderTree::UpdateFolderCountLabel(const QString& path, int count, bool painting)
{
    if (DispFolderUnreadCount == 0 || path.isEmpty())
        return;
    const HTREEITEM item = GetItemOfPath(path);
    if (item == nullptr)
        return;
    const int color = IsTrashFolderPath(path) ? TrashCountColor : ExistCountColor;
    DrawCountLabel(item, MakeKeptCountLabel(CountMarks(), count), color, painting);
}

void CFolderTree::DrawCountLabel(HTREEITEM item, const QString& text, int color, bool painting)
{
    if (item == nullptr)
        return;
    const bool bold = EnTreeBold != 0 && !text.isEmpty();
    if (item->countLabel == text && item->countColor == color && item->bold == bold)
        return;
    // The old rectangle (a shorter name or label may leave a longer one's pixels) and the new.
    const QRect before = ItemNameRect(item);
    item->countLabel = text;
    item->countColor = color;
    item->bold = bold;
    if (painting || before.isNull())
        return;
    const QRect row = visualRect(m_model->IndexOf(item));
    viewport()->update(
        QRect(before.topLeft(), QPoint(std::max(row.right(), before.right() + kNarrowLabelWidth), before.bottom())));
}

void CFolderTree::PaintCountLabels(const QRect& area)
{
    if (DispFolderUnreadCount == 0)
        return;
    const int bottom = viewport()->height() + kLabelSlackBelow;
    HTREEITEM item = m_model->ItemOf(indexAt(QPoint(0, 0)));
    for (int n = 0; item != nullptr && n < kMaxLabelItems; ++n, item = NextVisibleItem(item)) {
        if (item->Parent() == nullptr) {
            item->bold = EnAccountBold != 0 && AccountHasUnreadFolder(item);
            continue;
        }
        const QRect row = visualRect(m_model->IndexOf(item));
        if (!row.isValid())
            continue;
        if (row.top() > bottom)
            break;
        if (!area.isNull() && !area.intersects(row))
            continue;
        const QString path = FolderItemPath(item);
        if (path.isEmpty())
            continue;
        if (IsKeptCountFolder(path)) {
            int kept = 0;
            TheMailManager().CountFolderMessages(path, &kept);
            UpdateFolderCountLabel(path, kept, true);
        } else {
            UpdateItemCountLabel(path, -1, true, item);
        }
    }
}

void CFolderTree::paintEvent(QPaintEvent* event)
{
    PaintCountLabels(event->rect());
    QTreeView::paintEvent(event);
}
