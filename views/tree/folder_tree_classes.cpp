/*
 * Works out a state class from 0 to 3 for each folder and turns it into a closed and an open tree
 * picture. FolderClass reads the class from the list cache or from the mail store and the disk,
 * GetClassImages picks the pictures, and SetItemClass puts them on the item. No class is stored on
 * an item: GetIconClassOfImage recovers it from the picture shown. This depends on groups of eight
 * pictures, four closed then four open, which AddStandardFolderImages must append in the order the
 * index arithmetic expects. The account items get their own pictures for resting, animation and
 * new mail.
 */
#include "views/tree/folder_tree.h"

#include "foundation/account_paths.h"
#include "foundation/mailer_settings.h"
#include "mail/folder_properties.h"
#include "mail/mail_manager.h"
#include "resources/tree_images_widgets.h"
#include "transport/account_table.h"
#include "transport/imap_folder_state.h"
#include "views/tree/tree_neighbours.h"

#include <QDirIterator>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// The plain pairs of classes 0 to 3.
constexpr int kClassImages[4][2] = {{0, 1}, {3, 4}, {5, 7}, {6, 8}};

// Classes from an image's place in a group of eight: closed 0..3, open 0..3.
int ClassInGroupOfEight(int offset)
{
    // Offset 13 is place 5 in its group, the second open picture, so the class is 1, the same as
    // for place 1, its closed partner.
    return offset % 8 % 4;
}

// Whether path is the active account's folder standard: inside its account in the all-accounts
// mode, whole in the single-account mode.
bool IsActiveStandard(const QString& path, const QString& standard)
{
    if (bSeamlessAccount) {
        // Comparing the parts inside the account lets a folder match whichever account it sits in.
        // The empty test keeps a path with no such part from matching an equally empty standard.
        const QString inner = GetFolderPathInAccount(path);
        return !inner.isEmpty() && CFolderTree::SameFolderPath(inner, GetFolderPathInAccount(standard));
    }
    return CFolderTree::SameFolderPath(path, standard);
}

}  // namespace

int CFolderTree::GetFolderClass(const QString& path) const
{
    return FolderClass(path, false);
}

int CFolderTree::FolderClass(const QString& path, bool unreadBelowKnown) const
{
    // During a fill from the list cache a stored class spares the store and disk lookups. A
    // negative result means none is stored, and the live calculation below takes over.
    if (EnFolderStateSaving && m_bFillFromListCache && !m_strListCache.isEmpty()) {
        const int cached = GetIconClassFromCache(path);
        if (cached >= 0)
            return cached;
    }
    const CMailManeger& store = TheMailManager();
    // Resting folders show the unread mark while they hold any message at all.
    const auto holdsMessages = [&store, &path] {
        int listed = 0;
        store.CountFolderMessages(path, &listed);
        return listed > 0;
    };
    // Each special case depends on its setting; with the mark turned off, those folders fall
    // through to the ordinary new flag.
    bool own = false;
    if (EnableRestingMark
        && (IsActiveStandard(path, CurrentFolderSet.waiting) || IsActiveStandard(path, CurrentFolderSet.drafts)
            || IsReserveBox(path, false)))
        own = holdsMessages();
    else if (EnableTrashMark && IsActiveStandard(path, CurrentFolderSet.trash))
        own = holdsMessages();
    else
        own = store.HasFolderNewFlag(path);
    // The class is two bits: 1 for the folder's own mark, 2 for unread mail below. A marked folder
    // with unread mail below gets 1 + 2 = 3. When the caller already knows about the mail below,
    // the disk search is skipped.
    return (own ? 1 : 0) + (unreadBelowKnown || HasUnreadFolderBelow(path) ? 2 : 0);
}

// Both answers are remembered in m_unreadBelow, so a directory tree is walked once per path. An
// entry keeps answering until it is removed, even if a flag below changes meanwhile.
bool CFolderTree::HasUnreadFolderBelow(const QString& path) const
{
    if (const auto known = m_unreadBelow.constFind(path); known != m_unreadBelow.cend())
        return *known;
    // Subfolders live in a directory named like the folder without its four-character extension:
    // "a/b.ctx" is searched as "a/b/".
    const QString directory = (path.endsWith(u".ctx"_s) ? path.chopped(4) : path) + u'/';
    if (!QFileInfo(directory).isDir())
        return m_unreadBelow[path] = false;
    // The walk covers all depths and ends at the first folder with the new flag, so a folder
    // without unread mail below costs the full walk.
    QDirIterator it(directory, {u"*.ctx"_s}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        if (TheMailManager().HasFolderNewFlag(it.next()))
            return m_unreadBelow[path] = true;
    }
    return m_unreadBelow[path] = false;
}

// The standard pictures are set first, so both outputs are filled whatever happens next. A valid
// custom set then replaces them, including the grey ones.
void CFolderTree::GetClassImages(int folderClass, int* image, int* selectedImage, const QString& path) const
{
    GetStandardFolderImages(path, folderClass, image, selectedImage);
    if (!m_bCustomIconsAtStart || path.isEmpty())
        return;
    // An out-of-range class would make the sum below point into another set's pictures.
    if (folderClass < 0 || folderClass > 3)
        folderClass = 0;
    // Sets count from 1, and each takes eight pictures. Set 2 with class 3 gives offsets 11 for
    // closed and 15 for open; a number outside the loaded sets keeps the standard pictures.
    const int set = TheFolderPropertyManager().ReadFolderIconIndex(path);
    if (set >= 1 && set <= m_nCustomIconSets) {
        *image = kFirstCustomIconImage + 8 * (set - 1) + folderClass;
        *selectedImage = *image + 4;
    }
}

// Returns 1 only when the item already shows the wanted class. The result 0 covers both a path
// with no item and an item just updated, so it does not signal failure. A negative class keeps the
// current one but rebuilds the pictures.
int CFolderTree::SetItemClass(const QString& path, int folderClass)
{
    HTREEITEM item = GetItemOfPath(path);
    if (item == nullptr)
        return 0;
    const int current = GetIconClassOfImage(item->image);
    if (folderClass >= 0 && folderClass == current)
        return 1;
    if (folderClass < 0)
        folderClass = current;
    int image = 0;
    int selectedImage = 1;
    GetClassImages(folderClass, &image, &selectedImage, path);
    m_model->SetImages(item, image, selectedImage);
    UpdateRemoteOverlay(path, item);
    return 0;
}

void CFolderTree::AddStandardFolderImages()
{
    const auto addGroup = [this](int first) {
        // All eight places are filled even without unread icons, where place 6 repeats picture 4,
        // so the offsets stay valid in either mode.
        for (int i = 0; i < 8; ++i) {
            // Without unread icons every class shows the plain closed or open picture.
            const int resource = m_bUnreadIconsAtStart ? first + i : first + (i < 4 ? 0 : 4);
            AddImage(TreeImageResource(resource));
        }
    };
    for (int group = 0; group < kTreeImageStandardGroups; ++group)
        addGroup(kTreeImageStandardFirst + 8 * group);
    // The reserve group goes in last, matching its last place in the table in
    // GetStandardFolderImages.
    addGroup(kTreeImageReserveFirst);
}

// Starts from the plain pair, then tries the standard folders, and tests for the grey pictures
// only if none matched. For drafts, group 3, class 1 gives offset 25 closed and 29 open.
void CFolderTree::GetStandardFolderImages(const QString& path, int folderClass, int* image, int* selectedImage) const
{
    if (folderClass < 0 || folderClass > 3)
        folderClass = 0;
    *image = kClassImages[folderClass][0];
    *selectedImage = kClassImages[folderClass][1];
    if (path.isEmpty())
        return;
    const QString inner = GetFolderPathInAccount(path);
    const QString groups[6]
        = {GetFolderPathInAccount(CurrentFolderSet.inbox),   GetFolderPathInAccount(CurrentFolderSet.sent),
           GetFolderPathInAccount(CurrentFolderSet.waiting), GetFolderPathInAccount(CurrentFolderSet.drafts),
           GetFolderPathInAccount(CurrentFolderSet.trash),   GetReserveBoxPath()};
    // The position in the table is the picture group, so reordering its entries would give folders
    // the wrong pictures.
    for (int group = 0; group < 6; ++group) {
        if (!inner.isEmpty() && SameFolderPath(inner, groups[group])) {
            *image = m_nIconSetFirstImage + 8 * group + folderClass;
            *selectedImage = *image + 4;
            return;
        }
    }
    const int account = TheAccountManager().GetAccountIndexOfFolder(path);
    if (account >= 0 && TheAccountManager().HasAccountFlag(account, kFlagImap4) && ReadImapFolderNoSelectFlag(path)) {
        *image = m_nGreyFolderFirstImage + folderClass;
        *selectedImage = *image + 4;
    }
}

int CFolderTree::GetIconClassOfStandardImage(int image) const
{
    if (image < m_nIconSetFirstImage || image >= m_nIconSetFirstImage + kStandardFolderImageCount)
        return 0;
    return ClassInGroupOfEight(image - m_nIconSetFirstImage);
}

// Reverses the choice made by GetClassImages. The cases mirror kClassImages, so pictures 5 and 7
// both give class 2; the two tables must change together. Unknown pictures below the custom range
// count as class 0.
int CFolderTree::GetIconClassOfImage(int image) const
{
    switch (image) {
    case 0:
    case 1:
        return 0;
    case 3:
    case 4:
        return 1;
    case 5:
    case 7:
        return 2;
    case 6:
    case 8:
        return 3;
    default:
        break;
    }
    if (image >= m_nIconSetFirstImage && image < m_nIconSetFirstImage + kStandardFolderImageCount)
        return GetIconClassOfStandardImage(image);
    if (image < kFirstCustomIconImage)
        return 0;
    // Each range is measured from its own first picture, because the two starts need not lie a
    // multiple of eight apart.
    const int base = image >= m_nGreyFolderFirstImage ? m_nGreyFolderFirstImage : kFirstCustomIconImage;
    return ClassInGroupOfEight(image - base);
}

int CFolderTree::GetAccountImage(int account) const
{
    if (!m_bCustomIconsAtStart)
        return kAccountImage;
    const int kind = TheAccountManager().GetAccountIconKind(account);
    // Kinds count from 1, so kind 3 is the third account picture, at offset 2. Kinds outside 1 to
    // 10 get the common picture.
    return kind >= 1 && kind <= 10 ? kFirstAccountIconImage - 1 + kind : kAccountImage;
}

void CFolderTree::ClearNewMailMark(int account)
{
    HTREEITEM item = GetAccountRootItem(account);
    const int image = GetAccountImage(account);
    // The comparison spares the model an update when the picture is already right. The account's
    // new-mail state is cleared below even if it has no item.
    if (item && (item->image != image || item->selectedImage != image))
        m_model->SetImages(item, image, image);
    TheAccountManager().ClearAccountHasNewMail(account);
}

void CFolderTree::UpdateRemoteOverlay(const QString& path, HTREEITEM item)
{
    if (item == nullptr)
        return;
    const int account = TheAccountManager().GetAccountIndexOfFolder(path);
    if (account < 0 || !TheAccountManager().HasAccountFlag(account, kFlagImap4))
        return;
    // Setting 0 matters too: it takes the overlay off a folder whose flag has gone.
    SetItemOverlay(item, ReadImapFolderRemoteFlag(path) ? 1 : 0);
}

void CFolderTree::SetItemOverlay(HTREEITEM item, int overlay)
{
    if (item)
        m_model->SetOverlay(item, overlay);
}

// Finds the account by searching the stored item values. Values below kFirstAccountItemData are
// turned away first, so they cannot match an array entry.
int CFolderTree::GetAccountOfItemValue(qintptr value) const
{
    if (value < kFirstAccountItemData)
        return -1;
    for (int account = 0; account < kMaxAccounts; ++account) {
        if (m_nAccountItemData[size_t(account)] == value)
            return account;
    }
    return -1;
}

void CFolderTree::SetAccountAnimationImage(int account, int frame, bool secondHalf)
{
    HTREEITEM item = GetAccountRootItem(account);
    if (!item)
        return;
    if (frame < 0 || frame > 3)
        frame = 0;
    // The eight frames are two runs of four: frame 2 of the second half is offset 6. Closed and
    // selected use the same picture, so selecting the account does not disturb the animation.
    const int image = m_nAccountFrameFirstImage + frame + (secondHalf ? 4 : 0);
    m_model->SetImages(item, image, image);
}

// The picture stays until another call replaces it; ClearNewMailMark restores the resting one.
void CFolderTree::SetAccountNewMailImage(int account)
{
    if (HTREEITEM item = GetAccountRootItem(account))
        m_model->SetImages(item, m_nNewMailAccountImage, m_nNewMailAccountImage);
}
