/*
 * Runs the folder tree pane: it paints the items, builds their image list, and finds the accounts
 * and folders behind them. OnCreate makes the tree the current one, OnInitialUpdate loads colours
 * and images and then fills it, and OnDestroy saves its state. An item's data links the parts:
 * small values index the slot table of folder paths, while values from kFirstAccountItemData up
 * stand for accounts. Top-level items are matched to accounts by their label. Images are known by
 * their position in the list, so the delegate, the item images and the offsets recorded while
 * building must agree.
 */
#include "views/tree/folder_tree.h"

#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "foundation/system_helpers.h"
#include "foundation/window_helpers_widgets.h"
#include "platform/messages.h"
#include "platform/window_timers.h"
#include "resources/tree_images_widgets.h"
#include "shell/frame_messages.h"
#include "transport/account_file.h"
#include "transport/account_table.h"
#include "views/list/reading_positions.h"
#include "views/tree/folder_color_table.h"
#include "views/tree/folder_list_cache.h"
#include "views/tree/tree_neighbours.h"
#include "views/tree/tree_receive_services.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QStyledItemDelegate>

#include <functional>

using namespace Qt::StringLiterals;

int TreeRebuildingFlag = 0;

namespace {

// Set by BecomeTheFolderTree and cleared only by the tree it points to, so a tree that has been
// replaced cannot wipe out its successor.
CFolderTree* theTree = nullptr;

// Leaves one pixel above and below the 16-pixel image: (18 - 16) / 2 = 1.
constexpr int kRowHeight = 18;

// Paints an item as the tree control did: its image from the tree's list (the selected image while
// the item is selected), the overlay mark over it, then the label.
// The selection is drawn behind the label only, as the delegate paints it, never across the
// indentation and the expand buttons.
class FolderTreeStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // Zero tells the view not to extend the selection over the decoration area. Other hints go
        // to the base style.
        if (hint == SH_ItemView_ShowDecorationSelected)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Draws a row in fixed columns: the image from 1 pixel in, the label's box from 20, and the count
// label where CountLabelRect puts it. sizeHint and updateEditorGeometry repeat these distances, so
// a change to one has to be carried into the others.
class FolderTreeDelegate : public QStyledItemDelegate {
public:
    explicit FolderTreeDelegate(CFolderTree* tree) : QStyledItemDelegate(tree), tree_(tree) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const HTREEITEM item = tree_->TreeModel()->ItemOf(index);
        if (item == nullptr)
            return;
        // While something is dragged over the tree, the item under it is shown as the selected one.
        const HTREEITEM dropTarget = tree_->DropHilightItem();
        // During a drag the drop target alone looks selected. The truly selected item loses its
        // highlight until the drag ends, without the selection itself changing.
        const bool selected = dropTarget ? item == dropTarget : bool(option.state & QStyle::State_Selected);
        const QRect imageRect(option.rect.left() + 1, option.rect.top() + (option.rect.height() - 16) / 2, 16, 16);
        const std::vector<QImage>& images = tree_->ImageList();
        const int image = selected ? item->selectedImage : item->image;
        // An image number outside the list draws nothing, so an item may carry a negative number
        // for no image.
        if (image >= 0 && image < int(images.size()))
            painter->drawImage(imageRect, images[size_t(image)]);
        if (item->overlay == 1 && tree_->RemoteOverlayImage() < int(images.size()))
            painter->drawImage(imageRect, images[size_t(tree_->RemoteOverlayImage())]);
        painter->save();
        QFont font = option.font;
        font.setBold(item->bold);
        painter->setFont(font);
        QRect textRect = option.rect.adjusted(20, 0, 0, 0);
        // Measured with the item's own font, since a bold label is wider. The extra 4 pixels leave
        // 2 on each side, the left 2 being the shift given to drawText below.
        textRect.setWidth(QFontMetrics(font).horizontalAdvance(item->label) + 4);
        quint32 text = kFolderColorNotSet, background = kFolderColorNotSet;
        tree_->GetItemColors(item, &text, &background);
        // The highlight takes precedence, so a folder's own colours show only while it is not
        // selected.
        if (selected) {
            painter->fillRect(textRect, option.palette.highlight());
            painter->setPen(option.palette.highlightedText().color());
        } else {
            if (background != kFolderColorNotSet)
                painter->fillRect(textRect, ColorFromColorRef(background));
            painter->setPen(text != kFolderColorNotSet ? ColorFromColorRef(text) : option.palette.text().color());
        }
        painter->drawText(textRect.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, item->label);
        painter->restore();
        // Called after restore, so the count is drawn without the bold font set for the label.
        PaintCountLabel(painter, option, item, textRect);
    }

    // The count label after the name, opaque on the tree's background, in the tree's own font.
    static void PaintCountLabel(QPainter* painter, const QStyleOptionViewItem& option, HTREEITEM item,
                                const QRect& name)
    {
        const QRect label = CFolderTree::CountLabelRect(name, option.rect);
        painter->save();
        painter->setFont(option.font);
        painter->setClipRect(label);
        // The rectangle is filled even when there is no count, and the clip keeps a long count
        // from running past it.
        painter->fillRect(label, option.palette.base());
        if (!item->countLabel.isEmpty()) {
            painter->setPen(ColorFromColorRef(quint32(item->countColor)));
            painter->drawText(label, Qt::AlignVCenter | Qt::AlignLeft, item->countLabel);
        }
        painter->restore();
    }

    // The label editor starts with the item's label and sits over it; its text goes to the tree's
    // end of the edit, never into the model.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // A thin editor over the label, as narrow panes need it: no frame eats the name's room.
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setFrame(false);
            line->setStyleSheet(u"QLineEdit { border: 1px solid palette(shadow); padding: 0px; }"_s);
        }
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && tree_->TreeModel()->ItemOf(index)) {
            line->setText(tree_->TreeModel()->ItemOf(index)->label);
            line->selectAll();
        }
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        (void)editor, (void)model, (void)index;
    }
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override
    {
        (void)index;
        // As wide as a name needs, within the pane: the item's own rectangle is only as wide as
        // its present label.
        QRect rect = option.rect.adjusted(18, 0, 0, 0);
        // The editor aims at twice the width of a sample name but stays within the pane. With a
        // label 40 wide, a sample width of 110 and room for 80, it becomes 80. With room for only
        // 30 it keeps 40, as it never gets narrower than the label's rectangle.
        const int wanted = qMax(rect.width(), option.fontMetrics.horizontalAdvance(u"NewBox00"_s) * 2);
        const int room = tree_->viewport()->width() - rect.left() - 2;
        rect.setWidth(qMax(rect.width(), qMin(wanted, room)));
        editor->setGeometry(rect);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const HTREEITEM item = tree_->TreeModel()->ItemOf(index);
        if (item == nullptr)
            return {26, kRowHeight};
        QFont font = option.font;
        font.setBold(item->bold);
        // The count uses the plain font, as in PaintCountLabel, and gets one more pixel. An empty
        // count takes no width.
        const int label = item->countLabel.isEmpty() ? 0 : option.fontMetrics.horizontalAdvance(item->countLabel) + 1;
        // The 26 pixels cover the 20 before the label and the 4 of padding that paint adds, with 2
        // to spare.
        return {QFontMetrics(font).horizontalAdvance(item->label) + label + 26, kRowHeight};
    }

private:
    CFolderTree* tree_;
};

}  // namespace

CFolderTree* TheFolderTree()
{
    return theTree;
}

CFolderTree::CFolderTree(QWidget* parent) : QTreeView(parent)
{
    // -1 marks an account that has no item data yet.
    m_nAccountItemData.fill(-1);
    m_model = new FolderTreeModel(this);
    setModel(m_model);
    setHeaderHidden(true);
    setItemDelegate(new FolderTreeDelegate(this));
    auto* style = new FolderTreeStyle;
    // setStyle does not take ownership of the style, so the tree is made its parent and deletes
    // it.
    style->setParent(this);
    setStyle(style);
    // Holds because sizeHint returns kRowHeight for every row, bold or not. A row of another
    // height would be laid out wrongly.
    setUniformRowHeights(true);
    setExpandsOnDoubleClick(true);
    // Only the tree's own commands (F2, 33717, a new folder) start the label editor.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Must follow setModel, which gives the view a new selection model of its own.
    InstallSelectionModel();
    m_timers = std::make_unique<platform::WindowTimers>([this](int id) { OnTimer(id); });
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        HTREEITEM item = m_model->ItemOf(index);
        if (item == nullptr)
            return;
        // The handler runs before the mark is set, so it can still tell a first expansion from a
        // later one.
        OnItemExpanded(item);
        // The control marks the first expansion whoever made it.
        item->expandedOnce = true;
    });
}

// OnDestroy runs here only if it has not run already. The second test also covers a tree that
// became the current one through BecomeTheFolderTree without OnCreate.
CFolderTree::~CFolderTree()
{
    if (m_bCreated)
        OnDestroy();
    if (theTree == this)
        theTree = nullptr;
}

void CFolderTree::BecomeTheFolderTree()
{
    theTree = this;
}

int CFolderTree::OnCreate()
{
    // The tree is made current before its receive services are installed, so TheFolderTree already
    // answers with it when they start.
    BecomeTheFolderTree();
    m_bCreated = true;
    InstallTreeReceiveServices();
    return 0;
}

void CFolderTree::OnDestroy()
{
    if (!m_bCreated)
        return;
    // Cleared first, so a second call, such as the one from the destructor, does nothing.
    m_bCreated = false;
    SaveOpenState();
    SaveFolderListCache();
    // Only the current tree withdraws the services. If another has taken its place, they are left
    // to that one.
    if (theTree == this) {
        WithdrawTreeReceiveServices();
        theTree = nullptr;
    }
}

// The order matters: colours, images and the list cache must be ready before Rebuild creates the
// items, and the inbox can be selected only after that.
void CFolderTree::OnInitialUpdate()
{
    LoadFolderColors();
    BuildImageList();
    if (EnableFolderTreeColor) {
        // The settings hold 0x00BBGGRR.
        const auto colour = [](int value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); };
        QPalette palette = this->palette();
        palette.setColor(QPalette::Text, colour(FolderTreeTextColor));
        palette.setColor(QPalette::Base, colour(FolderTreeBackColor));
        setPalette(palette);
    }
    // The flag and the cached list hold only for this first fill. Both are reset below, so a later
    // Rebuild does not work from the old list.
    m_bFillFromListCache = 1;
    m_strListCache = LoadFolderListCache();
    SetTreeStyle(kLinesAtRoot, HideLeftLinkLines == 0);
    Rebuild();
    if (m_hInboxItem)
        SelectItem(m_hInboxItem);
    RestoreAccountReadingPosition(CurrentAccountIndex);
    m_bFillFromListCache = 0;
    m_strListCache.clear();
    TheTreeNeighbours().UpdateTabBarSelection();
    // Messages may always be dropped; whether files are taken is EnDropImport's.
    setAcceptDrops(true);
    // Posted: the plug-ins hear of the filled tree after what start-up queued before it.
    platform::PostFrameMessage(WM_ACCOUNT_PLUGIN_EVENT, kPluginEventTreeReady, CurrentAccountIndex);
}

void CFolderTree::OnActivateView(bool active)
{
    if (active)
        TheTreeNeighbours().OnTreeActivated();
}

// ---- the image list ----

void CFolderTree::AddImage(const QImage& image)
{
    // An image's number is the length of the list before it is added, so the order of the calls
    // decides the numbers.
    m_pImageList.push_back(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

namespace {

// A bitmap file with white as its transparent colour; null when it cannot be loaded.
QImage LoadMaskedBitmap(const QString& path)
{
    QFile file(path);
    // Files above 10240 bytes are refused before being read, and count as not loadable.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 10240)
        return {};
    QImage image;
    if (!image.loadFromData(file.readAll()))
        return {};
    // This format has four bytes for each pixel, which the cast of the scan line to QRgb below
    // depends on.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The alpha byte is left out of the comparison. A match becomes 0, which is fully
            // transparent.
            if ((line[x] & 0xFFFFFF) == 0xFFFFFF)
                line[x] = 0;
        }
    }
    // Scaling comes after masking and uses Qt's default fast mode, which picks pixels without
    // blending, so no whitish fringe appears around the picture. The proportions are not kept.
    return image.scaled(kTreeImagePixels, kTreeImagePixels);
}

}  // namespace

// The list begins with fixed places: 0 to 2 for the folders and the account, 3 to 8 for the unread
// pictures, 9 to 18 for the account icons. What follows varies in length, so the start of each
// later block is taken from the list's size and not from a constant.
void CFolderTree::BuildImageList()
{
    m_pImageList.clear();
    m_nCustomIconSets = 0;
    // The icon sets below are chosen by these copies, which record what the list was built with
    // even if the settings change afterwards.
    m_bUnreadIconsAtStart = UseUnreadIcon;
    m_bCustomIconsAtStart = UseCustomIcon;
    AddImage(TreeImageResource(kTreeImageClosedFolder));
    AddImage(TreeImageResource(kTreeImageOpenFolder));
    AddImage(TreeImageResource(kTreeImageAccount));
    const int unreadPictures[6] = {kTreeImageUnreadClosed, kTreeImageUnreadOpen, kTreeImageBelowClosed,
                                   kTreeImageBothClosed,   kTreeImageBelowOpen,  kTreeImageBothOpen};
    // Without unread icons the same six places are filled with plain folders, closed and open
    // matching the table above, so the numbers after them do not shift.
    const int plainPictures[6] = {kTreeImageClosedFolder, kTreeImageOpenFolder, kTreeImageClosedFolder,
                                  kTreeImageClosedFolder, kTreeImageOpenFolder, kTreeImageOpenFolder};
    for (int i = 0; i < 6; ++i)
        AddImage(TreeImageResource(m_bUnreadIconsAtStart ? unreadPictures[i] : plainPictures[i]));
    LoadAccountIcons();
    // Comes to 19, since LoadAccountIcons adds ten images whether or not custom files exist.
    m_nIconSetFirstImage = int(m_pImageList.size());
    AddStandardFolderImages();
    if (m_bCustomIconsAtStart) {
        // Sets of eight files: classes 0 to 3 closed, then open. The first file that cannot be
        // loaded ends the loading for good; what was added stays.
        const char* const names[8] = {"none", "cur", "und", "both", "s_none", "s_cur", "s_und", "s_both"};
        bool failed = false;
        for (int n = 1; n <= 10 && !failed; ++n) {
            // A set kept in one icon-set file takes the place of its eight files.
            if (EnGCIconFile != 0 && IconSetFileExists(n - 1)) {
                failed = !(m_bUnreadIconsAtStart ? LoadIconSetFile(n - 1) : LoadIconSetFileTwoImages(n - 1));
                if (!failed)
                    ++m_nCustomIconSets;
                continue;
            }
            for (int i = 0; i < 8; ++i) {
                // Without unread icons all closed classes use "none" and all open ones "s_none".
                // With them, set 2 and i = 5 gives cicon2_s_cur.bmp.
                const int name = m_bUnreadIconsAtStart ? i : (i < 4 ? 0 : 4);
                const QImage image = LoadMaskedBitmap(DataFolders.templateFolder
                                                      + u"cicon%1_%2.bmp"_s.arg(n).arg(QLatin1String(names[name])));
                if (image.isNull()) {
                    failed = true;
                    break;
                }
                AddImage(image);
            }
            // Only a complete set is counted. Pictures from a broken set stay in the list
            // uncounted, and the offsets below allow for them because they are read from the
            // list's size.
            if (!failed)
                ++m_nCustomIconSets;
        }
    }
    m_nAccountFrameFirstImage = int(m_pImageList.size());
    m_nNewMailAccountImage = m_nAccountFrameFirstImage + 4;
    for (int i = 0; i < 8; ++i)
        AddImage(TreeImageResource(kTreeImageAccountFrameFirst + i));
    m_nGreyFolderFirstImage = int(m_pImageList.size());
    for (int i = 0; i < 8; ++i)
        AddImage(TreeImageResource(kTreeImageGreyFirst + i));
    m_nRemoteOverlayImage = int(m_pImageList.size());
    AddImage(TreeImageResource(kTreeImageRemoteOverlay));
}

// Custom icons are taken up to the first one that cannot be loaded, and the standard picture fills
// the rest. If the fourth file is missing, three custom icons are followed by seven standard ones,
// even when a fifth file exists.
void CFolderTree::LoadAccountIcons()
{
    int loaded = 0;
    if (UseCustomIcon) {
        for (; loaded < 10; ++loaded) {
            const QImage image = LoadMaskedBitmap(DataFolders.templateFolder + u"aicon%1.bmp"_s.arg(loaded + 1));
            if (image.isNull())
                break;
            AddImage(image);
        }
    }
    for (; loaded < 10; ++loaded)
        AddImage(TreeImageResource(kTreeImageAccount));
}

// ---- services for the other panes ----

QString CFolderTree::GetSelectedFolderPath() const
{
    const HTREEITEM item = SelectedItem();
    if (item == nullptr || item == m_model->RootItem())
        return {};
    // In seamless mode the other top-level items are accounts too, and have no folder path.
    // IsTopLevelItem does not count the root item, which is why that is tested separately above.
    if (bSeamlessAccount && IsTopLevelItem(item))
        return {};
    // The value is limited before it is narrowed to int, so a large account value becomes
    // kSlotCount and cannot wrap round to the number of a real slot.
    return GetSlotPath(int(qMin<qintptr>(item->data, kSlotCount)));
}

namespace {

QString ActiveAccountFolderFile(int nameIndex, const QString& builtIn)
{
    const QString& name = DefaultAccountOptions.folderNames[size_t(nameIndex)];
    // No separator is added, so the account path has to end with one. A blank name in the options
    // falls back to the built-in name.
    return CurrentFolderSet.account + (name.isEmpty() ? builtIn : name) + u".ctx"_s;
}

}  // namespace

QString CFolderTree::MakeImportFolderPath()
{
    return ActiveAccountFolderFile(kImportFolderNameIndex, kBuiltInFolderNames[kImportFolderNameIndex].toString());
}

QString CFolderTree::MakeRemoteFolderPath()
{
    return ActiveAccountFolderFile(kRemoteFolderNameIndex, kBuiltInFolderNames[kRemoteFolderNameIndex].toString());
}

bool CFolderTree::IsRemoteFolderPath(const QString& path)
{
    const QString remote = MakeRemoteFolderPath();
    // Empty paths are ruled out first, so two missing paths do not count as a match.
    return !path.isEmpty() && !remote.isEmpty() && path.compare(remote, Qt::CaseInsensitive) == 0;
}

namespace {

// Makes the folder file of path when missing and shows it under the active account's item.
int EnsureActiveAccountFolder(CFolderTree& tree, const QString& path, HTREEITEM* out)
{
    // An existing file counts as success and leaves out untouched, so callers must set their item
    // to null beforehand, as both do.
    if (QFileInfo::exists(path))
        return 1;
    int used = 0;
    for (int slot = 0; slot < CFolderTree::kSlotCount; ++slot)
        used += tree.IsSlotUsed(slot) ? 1 : 0;
    // Checked before any file is made, so a full slot table does not leave behind a folder file
    // that the tree cannot show.
    if (used >= CFolderTree::kSlotCount) {
        MessageBeep();
        return 0;
    }
    if (!CFolderTree::EnsureFolderFiles(path))
        return 0;
    HTREEITEM parent = bSeamlessAccount ? tree.GetAccountRootItem(CurrentAccountIndex) : tree.TreeModel()->RootItem();
    if (parent == nullptr)
        return 0;
    const int slot = tree.AllocateSlot(path);
    if (slot < 0)
        return 0;
    tree.InsertFolderItem(parent, QFileInfo(path).completeBaseName(), slot, out, CFolderTree::kClosedFolderImage,
                          CFolderTree::kOpenFolderImage, true, -1, path, true);
    return 1;
}

}  // namespace

int CFolderTree::EnsureImportFolder()
{
    HTREEITEM item = nullptr;
    return EnsureActiveAccountFolder(*this, MakeImportFolderPath(), &item);
}

int CFolderTree::EnsureRemoteFolder()
{
    HTREEITEM item = nullptr;
    const int result = EnsureActiveAccountFolder(*this, MakeRemoteFolderPath(), &item);
    // The item is set only when the folder was newly inserted. Otherwise the handle already held
    // is kept.
    if (item)
        m_hRemoteItem = item;
    return result;
}

int CFolderTree::AccountOfTopItem(HTREEITEM item)
{
    return item ? TheAccountManager().FindAccountIndexByName(item->label) : -1;
}

namespace {

// Fills accounts in tree order and returns how many were written. The caller's array needs room
// for kMaxAccounts entries, which is where the loop stops. If the root item's label is not an
// account name, the result is 0 without looking at its siblings. Steps count items passed over as
// well, so the walk ends after kMaxTopLevelSteps in any case.
int CollectTourAccounts(const FolderTreeModel& model, int* accounts, const std::function<bool(int)>& takesPart)
{
    const HTREEITEM root = model.RootItem();
    if (root == nullptr || TheAccountManager().FindAccountIndexByName(root->label) < 0)
        return 0;
    int count = 0;
    int steps = 0;
    for (HTREEITEM item = root; item && steps < CFolderTree::kMaxTopLevelSteps && count < CFolderTree::kMaxAccounts;
         item = model.NextSibling(item), ++steps) {
        const int account = TheAccountManager().FindAccountIndexByName(item->label);
        if (account >= 0 && takesPart(account))
            accounts[count++] = account;
    }
    return count;
}

}  // namespace

int CFolderTree::GetTourAccountsInTreeOrder(int* accounts) const
{
    return CollectTourAccounts(*m_model, accounts,
                               [](int account) { return TheAccountManager().IsReceiveTourAccount(account); });
}

int CFolderTree::GetSecondTourAccountsInTreeOrder(int* accounts) const
{
    return CollectTourAccounts(*m_model, accounts, [](int account) {
        return TheAccountManager().HasAccountFlag(account, kFlagPeriodicReceive);
    });
}

int CFolderTree::CollectSendTourAccounts(int* accounts) const
{
    return CollectTourAccounts(*m_model, accounts,
                               [](int account) { return TheAccountManager().HasAccountFlag(account, kFlagSendTour); });
}

// The match on the label is exact, so a top-level item must bear the account's name unaltered to
// be found. An account without a name gives null at once.
HTREEITEM CFolderTree::GetAccountRootItem(int account) const
{
    const QString name = TheAccountManager().GetAccountName(account);
    if (name.isEmpty())
        return nullptr;
    int steps = 0;
    for (HTREEITEM item = m_model->RootItem(); item && steps < kMaxTopLevelSteps;
         item = m_model->NextSibling(item), ++steps) {
        if (item->label == name)
            return item;
    }
    return nullptr;
}

bool CFolderTree::IsTopLevelItem(HTREEITEM item) const
{
    if (item == nullptr)
        return false;
    int steps = 0;
    // The walk starts after the root item, so the root itself gives false.
    for (HTREEITEM top = m_model->NextSibling(m_model->RootItem()); top && steps < kMaxTopLevelSteps;
         top = m_model->NextSibling(top), ++steps) {
        if (top == item)
            return true;
    }
    return false;
}

bool CFolderTree::IsPathInsideFolder(const QString& path, const QString& folder)
{
    if (SameFolderPath(path, folder))
        return true;
    const int dot = int(folder.lastIndexOf(u'.'));
    const int slash = int(folder.lastIndexOf(u'/'));
    // A dot before the last slash belongs to a directory name. In a.b/box the dot is at 1 and the
    // slash at 3, so there is no extension to cut.
    const int extension = dot > slash ? int(folder.size()) - dot : 0;
    if (path.size() < folder.size() || folder.size() <= extension)
        return false;
    return path.startsWith(folder.left(folder.size() - extension) + u'/');
}

void CFolderTree::ApplyStandardFolderNames()
{
    // The order must match the first five entries of folderNames and of builtIn, as one index
    // serves all three. A standard folder without an item is skipped.
    const HTREEITEM items[5] = {m_hInboxItem, m_hSentItem, m_hOutboxItem, m_hDraftsItem, m_hTrashItem};
    const QString builtIn[5] = {u"受信"_s, u"送信"_s, u"待ち"_s, u"草稿"_s, u"ごみ箱"_s};
    for (int i = 0; i < 5; ++i) {
        if (items[i] == nullptr)
            continue;
        const QString& name = DefaultAccountOptions.folderNames[size_t(i)];
        m_model->SetLabel(items[i], name.isEmpty() ? builtIn[i] : name);
    }
}

void CFolderTree::ExpandItem(HTREEITEM item)
{
    // Expanding a closed item emits expanded, so the handler connected in the constructor runs for
    // this call just as for a click.
    if (item)
        expand(m_model->IndexOf(item));
}

bool CFolderTree::IsItemExpanded(HTREEITEM item) const
{
    return item && isExpanded(m_model->IndexOf(item));
}

void CFolderTree::GetFolderItemColors(qintptr value, quint32* text, quint32* background) const
{
    quint32 accountText = kFolderColorNotSet, accountBackground = kFolderColorNotSet;
    *text = *background = kFolderColorNotSet;
    // The results are set to kFolderColorNotSet before this check, so a value outside the slot
    // table leaves the caller with no colours rather than old ones.
    if (value < 0 || value >= kSlotCount)
        return;
    const QString& path = m_strSlotPath[size_t(value)];
    if (!path.isEmpty())
        GetFolderColors(CurrentAccountIndex, &accountText, &accountBackground, path, text, background);
}

void CFolderTree::GetAccountItemColors(int account, quint32* text, quint32* background)
{
    quint32 folderText = kFolderColorNotSet, folderBackground = kFolderColorNotSet;
    *text = *background = kFolderColorNotSet;
    GetFolderColors(account, text, background, QString(), &folderText, &folderBackground);
}

void CFolderTree::GetItemColors(HTREEITEM item, quint32* text, quint32* background) const
{
    *text = *background = kFolderColorNotSet;
    if (!item)
        return;
    // The two kinds of item keep different things in data, so this test must come before it is
    // used as a slot number. ShowFolderProperties tells them apart in the same way.
    if (!item->Parent() || item->data >= kFirstAccountItemData)
        GetAccountItemColors(GetAccountOfItemValue(item->data), text, background);
    else
        GetFolderItemColors(item->data, text, background);
}

void CFolderTree::SortAllFolders()
{
    // Each parent is sorted before its children are visited by index, and the calls below it
    // reorder only deeper levels, so the indexes stay valid. The top-level items keep their own
    // order. The lambda is held in a std::function so that it can call itself.
    const std::function<void(HTREEITEM)> sortBelow = [&](HTREEITEM parent) {
        SortChildItems(parent);
        for (int i = 0; i < parent->ChildCount(); ++i)
            sortBelow(parent->Child(i));
    };
    for (int i = 0; i < m_model->TopLevelCount(); ++i)
        sortBelow(m_model->TopLevelItem(i));
}
