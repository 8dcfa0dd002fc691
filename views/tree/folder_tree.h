#pragma once
// The folder tree: the left pane of the mail window. It shows the accounts and their folders; a
// folder is named everywhere by the full path of its status file (".ctx"), and the tree ties its
// items to such paths through a fixed table of 1600 folder slots. Each folder item's data is its
// slot index; an account item's data is 10000 or more. The slot table, not the model, is the
// truth about which folder an item is.
//
// Two modes (bSeamlessAccount): all accounts at once, each a top-level item with its folders; or
// the active account as the root item with its folders, the other accounts as bare top-level
// items that switch the active account when chosen.
//
// Levels are filled lazily: a folder with sub-folders shows one placeholder child until it is
// first expanded. Exactly one tree exists while the mail window is open; TheFolderTree() reaches
// it. Everything here runs on the interface thread.

#include "mail/folder_paths.h"
#include "resources/menu_table.h"
#include "views/tree/folder_tree_model.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTreeView>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace platform {
class WindowTimers;
}
class CPryPage;
class FolderTreeSelectionModel;
class QMenu;
class QItemSelectionModel;
class QMimeData;

// What the folder-tree settings page shows and hands back.
struct FolderTreeSettingsBlock {
    int openStateMode = 0;  // the active account's: 0 none, 1 remember at the end, 2 the custom text
    QString customOpenState;
    int enableFolderDragDrop = 0;
    int enableRestingMark = 0;
    int hideLeftLinkLines = 0;
    int seamlessAccount = 0;
    int dispFolderUnreadCount = 0;
    int useUnreadIcon = 0;
    int enableTrashMark = 0;
    int unreadCountColor = 0;
    int existCountColor = 0;
    int trashCountColor = 0;
    int enTreeBold = 0;
    int enAccountBold = 0;
};

// One of the tree's folder slots: the folder's path, whether the slot is in use, and its item.
struct FolderSlot {
    QString path;
    bool used = false;
    HTREEITEM item = nullptr;
};

class CFolderTree : public QTreeView {
    Q_OBJECT
public:
    // ---- numbers of the tree ----
    static constexpr int kSlotCount = 1600;
    // Item data of account items start here; any data at or above it counts as slot 0 in compares.
    static constexpr qintptr kFirstAccountItemData = 10000;
    static constexpr int kMaxAccounts = 50;
    // Fixed images of the image list (16 x 16), by index.
    static constexpr int kClosedFolderImage = 0;
    static constexpr int kOpenFolderImage = 1;
    static constexpr int kAccountImage = 2;
    static constexpr int kFirstAccountIconImage = 9;      // account icons 1 .. 10: 9 .. 18
    static constexpr int kStandardFolderImageCount = 48;  // six groups of eight
    static constexpr int kFirstCustomIconImage = 67;
    // The timer that delays a keyboard selection change, and the message it posts to the tree.
    static constexpr int kSelectionDelayTimer = 20;
    static constexpr unsigned WM_DELAYED_SELCHANGED = 0x0400 + 63;
    // Walk and text limits of the open state and of the top-level searches.
    static constexpr int kMaxChainEntries = 30;
    static constexpr int kMaxOpenStateLines = 800;
    static constexpr int kMaxVisibleSteps = 2000;
    static constexpr int kMaxOpenStateChars = 51201;
    static constexpr int kMaxTopLevelSteps = 1000;
    // The folders the tree makes on its own (IMAP4 mailboxes, news groups) stop short of the
    // slots, so that the user can still make folders; an IMAP4 path has at most this many levels.
    static constexpr int kMaxAutoFolders = 1280;
    static constexpr int kMaxImapChainEntries = 20;
    // A path named in a message is cut to this many characters.
    static constexpr int kMaxShownPathChars = 190;
    // The plug-in events the tree sends.
    static constexpr int kPluginEventTreeReady = 100;
    static constexpr int kPluginEventFolderSelected = 1003;

    explicit CFolderTree(QWidget* parent = nullptr);
    ~CFolderTree() override;
    CFolderTree(const CFolderTree&) = delete;
    CFolderTree& operator=(const CFolderTree&) = delete;

    // ---- creation and destruction ----
    int OnCreate();
    void OnInitialUpdate();
    void OnDestroy();
    void OnActivateView(bool active);

    // ---- services for the other panes ----
    QString GetSelectedFolderPath() const;
    int SelectFolderByPath(const QString& path, bool select);
    int SelectAccountRoot(int account);
    int SelectAccountOfFolderPath(const QString& path);
    void UpdateUnreadMark(const QString& path);
    static QString MakeImportFolderPath();
    static QString MakeRemoteFolderPath();
    // The path is the active account's remote folder of the selective receive (ignoring case).
    static bool IsRemoteFolderPath(const QString& path);
    int EnsureImportFolder();
    int EnsureRemoteFolder();
    void SelectRemoteFolderItem();
    void SelectInboxItem();
    int GetTourAccountsInTreeOrder(int* accounts) const;
    int GetSecondTourAccountsInTreeOrder(int* accounts) const;
    // The send tour's accounts (kFlagSendTour) in the order of the top-level items; the count.
    int CollectSendTourAccounts(int* accounts) const;
    HTREEITEM GetAccountRootItem(int account) const;
    bool IsTopLevelItem(HTREEITEM item) const;
    QString GetItemFolderPath(HTREEITEM item, bool asDirectory) const;
    int FindSlotOfPath(const QString& path) const;
    HTREEITEM GetItemOfPath(const QString& path) const;
    QString GetSlotPath(int slot) const;
    static bool IsPathInsideFolder(const QString& path, const QString& folder);
    // Whether two paths name the same folder. Exact: folder names on disk differ by case.
    static bool SameFolderPath(const QString& a, const QString& b) { return a == b; }
    void ApplyStandardFolderNames();
    void GetTreeSettings(FolderTreeSettingsBlock* block, int* orderCount, int* order) const;
    void ApplyTreeSettings(const FolderTreeSettingsBlock& block, int oldOrderCount, const int* oldOrder);
    int GetIconClassOfImage(int image) const;
    // The folder-list cache: its text from the folder slots (empty when too long); written when
    // the tree closes; while the first filling uses it, a folder's icon class (-1: not in it) and
    // the ".ctx" files of a directory ending in '/' (count, -1 buffer too small, -2 not usable).
    void BuildFolderListCache(QString* text) const;
    void SaveFolderListCache() const;
    int GetIconClassFromCache(const QString& path) const;
    int ListFolderFilesFromCache(const QString& prefix, QStringList* out, qsizetype capacity) const;
    int GetAccountImage(int account) const;
    int GetAccountIndexOfItem(HTREEITEM item) const;
    // The item's images from its folder's class again, and its overlay from its IMAP4 state.
    void RefreshItemDisplay(const QString& path);
    // The folders of the active IMAP4 account's server mailboxes: each path (with its folders
    // above) made when missing, and the IMAP4 state of each listed folder written as remote with
    // its flags (ImapListNoInferiors, ImapListNoSelect of the same index). 0 when the run stopped.
    int CreateImapFoldersFromList(const QStringList& paths, int account, const QList<int>& flags);
    // The account item gets its normal image back and the account's new-mail flag is cleared.
    void ClearNewMailMark(int account);
    // The account of an account item's value (kFirstAccountItemData or more); -1 for a folder's
    // value or a value no account item holds.
    int GetAccountOfItemValue(qintptr value) const;
    // The item's overlay mark: 1 a folder that exists on the IMAP4 server, 0 none.
    void SetItemOverlay(HTREEITEM item, int overlay);
    // Both images of the account's item: animation frame 0-3 (others count as 0) of the first or
    // the second half (the new-mail frames); the new-mail image.
    void SetAccountAnimationImage(int account, int frame, bool secondHalf);
    void SetAccountNewMailImage(int account);
    // The window style's bits (kLinesAtRoot) set or cleared, shown at once.
    static constexpr int kLinesAtRoot = 0x0004;
    void SetTreeStyle(int styleBits, bool on);
    int TreeStyle() const { return m_nTreeStyle; }
    // The account's item made the first one shown; 0 when the account has none.
    int ScrollAccountItemToTop(int account);
    // Opens (and with ScrollToTopPosition scrolls to the top) / closes the account's item.
    void ExpandAccountItem(int account);
    void CollapseAccountItem(int account);
    // The parent folder of a folder of any account; empty for a top folder or a path outside
    // every account folder.
    static QString GetParentFolderPathAnyAccount(const QString& path);

    // ---- folder slots ----
    int AllocateSlot(const QString& path);
    void FreeSlot(int slot);
    void FreeItemSlot(HTREEITEM item);
    void DeleteItemAndSlot(HTREEITEM item);
    void DeleteChildItems(HTREEITEM item);
    void ClearSlotUse();
    void SetSlotPath(int slot, const QString& path);
    void RenameSlotPathsBelow(const QString& oldPath, const QString& newPath);
    int TakeAccountItemData(int account);
    bool IsSlotUsed(int slot) const { return slot >= 0 && slot < kSlotCount && m_bSlotUsed[size_t(slot)]; }
    HTREEITEM SlotItem(int slot) const { return IsSlotUsed(slot) ? m_hSlotItem[size_t(slot)] : nullptr; }
    // The slot's triple; an empty one outside the table.
    FolderSlot GetFolderSlot(int slot) const;

    // ---- filling, expansion, rebuilding, sorting ----
    // Inserts one item; image < 0: no pair given; folderClass < 0: none.
    void InsertFolderItem(HTREEITEM parent, const QString& label, qintptr slotOrData, HTREEITEM* out, int image,
                          int selectedImage, bool noUnread, int folderClass, const QString& path, bool sort);
    void FillChildItems(HTREEITEM item, const QString& directory);
    void InsertSubfolderItems(HTREEITEM item, const QString& path);
    void InsertPlaceholderChild(HTREEITEM item, const QString& path);
    void OnItemExpanded(HTREEITEM item);
    void RefillAndExpand(HTREEITEM item, bool force, bool expand);
    void Rebuild();
    HTREEITEM InsertAccountItem(int account, bool expand);
    static bool EnsureStandardFolders();
    // A new account in the first unused slot, made current with its standard folders and shown
    // on its inbox while the tree exists. False after a beep when every slot is used, or after the
    // message when its folder cannot be made (the slot is given up again).
    static bool AddNewAccount();
    static bool EnsureFolderFiles(const QString& path);
    void SortChildItems(HTREEITEM parent);
    int CompareFolderItems(qintptr data1, qintptr data2) const;
    QString GetFolderLabel(const QString& path, const QString& fileTitle) const;

    // ---- folder classes and images ----
    int GetFolderClass(const QString& path) const;
    bool HasUnreadFolderBelow(const QString& path) const;
    void GetClassImages(int folderClass, int* image, int* selectedImage, const QString& path) const;
    int SetItemClass(const QString& path, int folderClass);
    void AddStandardFolderImages();
    void GetStandardFolderImages(const QString& path, int folderClass, int* image, int* selectedImage) const;
    int GetIconClassOfStandardImage(int image) const;
    void LoadAccountIcons();
    // The image list in index order.
    const std::vector<QImage>& ImageList() const { return m_pImageList; }

    // ---- count labels (folder_tree_counts.cpp) ----
    // A label's rectangle is at least this wide when the row ends before the name does.
    static constexpr int kNarrowLabelWidth = 20;
    // The labels are looked for among this many visible items, and down to this far below the
    // visible area.
    static constexpr int kMaxLabelItems = 1000;
    static constexpr int kLabelSlackBelow = 20;
    // The unread label of a folder (count -1: the stored count, else counted). With painting the
    // label is taken inside a paint; without it the item's rectangle is updated.
    void UpdateItemCountLabel(const QString& path, int count, bool painting = false, HTREEITEM item = nullptr);
    // The label of the outbox, drafts, reserved-sending box or trash kind: a count of its records.
    void UpdateFolderCountLabel(const QString& path, int count, bool painting = false);
    // The labels of the visible items that meet the area (empty: all), and the accounts' bold state.
    void PaintCountLabels(const QRect& area);
    void DrawCountLabel(HTREEITEM item, const QString& text, int color, bool painting);
    bool FolderHasNewMailBelow(const QString& path) const;
    bool AccountHasUnreadFolder(HTREEITEM accountItem) const;
    // The rectangle a label takes from the name's and the row's rectangles.
    static QRect CountLabelRect(const QRect& name, const QRect& row);
    // The outbox, the drafts folder or the reserved-sending box / the trash, by the path inside
    // its account (exact: folder names on disk differ by case).
    static int IsOutboxOrDraftsPath(const QString& path);
    static int IsTrashFolderPath(const QString& path);
    // The ".ctx" files in the path's own directory (not below), at most kSlotCount; the count.
    static int ListSiblingFolderFiles(const QString& path, QStringList* out);
    // The colours the colour table gives a folder (by its item value, the slot) and an account's
    // root (0x00BBGGRR; 0xFFFFFFFF where none is set); the item's, whichever it is.
    void GetFolderItemColors(qintptr value, quint32* text, quint32* background) const;
    static void GetAccountItemColors(int account, quint32* text, quint32* background);
    void GetItemColors(HTREEITEM item, quint32* text, quint32* background) const;
    // Sorts the children of every item, depth first.
    void SortAllFolders();
    // The name's rectangle of an item in viewport coordinates (null when the item is not shown).
    QRect ItemNameRect(HTREEITEM item) const;

    // ---- icon-set files "gcicon<N>.bmg" ----
    static constexpr int kIconSetSmallBytes = 1968;
    static constexpr int kIconSetLargeBytes = 10672;
    static constexpr int kIconSetMaxRead = 30720;
    // Appends the eight images of set n + 1 (two, each four times); false when the file is not
    // usable, with nothing appended.
    bool LoadIconSetFile(int set);
    bool LoadIconSetFileTwoImages(int set);
    static bool IconSetFileExists(int set);

    // ---- open state ----
    void SaveOpenState();
    void GetAccountOpenStateText(QString* text, int account) const;
    QString GetOpenFolderPathsText() const;
    void RestoreOpenState(const QString& text);
    void RestoreActiveAccountOpenState();
    void RestoreAccountOpenState(int account);

    // ---- unread marks and selection ----
    void RefreshClassUpwards(const QString& path);
    QString GetParentFolderPath(const QString& path) const;
    // TVN_SELCHANGING: true refuses the change.
    bool OnSelChanging(HTREEITEM oldItem, HTREEITEM newItem);
    void OnSelChanged(HTREEITEM newItem);
    void OnDelayedSelChanged();
    int SwitchToAccountItem(HTREEITEM item);
    int HandleSelectedItem(HTREEITEM item, bool select);
    int SelectAccountByIndex(int account);
    void RememberStandardItems();
    static int SplitFolderPath(const QString& path, QStringList* out, int max);
    // TVM_SELECTITEM: every change of the selected item, by program, mouse or key, comes here.
    bool SelectItem(HTREEITEM item);
    HTREEITEM SelectedItem() const;
    void ExpandItem(HTREEITEM item);
    bool IsItemExpanded(HTREEITEM item) const;
    // The timers' handler (timer 20).
    void OnTimer(int id);

    // ---- state read by the other panes and the tests ----
    FolderTreeModel* TreeModel() const { return m_model; }
    HTREEITEM InboxItem() const { return m_hInboxItem; }
    HTREEITEM SentItem() const { return m_hSentItem; }
    HTREEITEM OutboxItem() const { return m_hOutboxItem; }
    HTREEITEM DraftsItem() const { return m_hDraftsItem; }
    HTREEITEM TrashItem() const { return m_hTrashItem; }
    HTREEITEM RemoteItem() const { return m_hRemoteItem; }
    int IconSetFirstImage() const { return m_nIconSetFirstImage; }
    int GreyFolderFirstImage() const { return m_nGreyFolderFirstImage; }
    int NewMailAccountImage() const { return m_nNewMailAccountImage; }
    int AccountFrameFirstImage() const { return m_nAccountFrameFirstImage; }
    int RemoteOverlayImage() const { return m_nRemoteOverlayImage; }
    platform::WindowTimers& Timers() const { return *m_timers; }

    // ---- The jumps' folder and account searches (folder_tree_jumps.cpp) ----
    // The account's folder files (".ctx"; -1: the current account), listed from the disk in
    // listing order, at most kSlotCount.
    QStringList ListFolderFilesOfAccount(int account) const;
    // The next (previous) folder of the current account in tree order after (before) the selected
    // one, or from the first (last) with the flag, that holds a match; empty when none.
    QString FindNextUnreadFolder(bool fromFirst) const;
    QString FindPreviousUnreadFolder(bool fromLast) const;
    QString FindNextMarkedFolder(int mark, bool fromFirst) const;
    QString FindPreviousMarkedFolder(int mark, bool fromLast) const;
    QString FindNextFolderWithMessageId(bool fromFirst, const QString& id) const;
    QString FindPreviousFolderWithMessageId(bool fromLast, const QString& id) const;
    QString FindNextFolderReferringToId(bool fromFirst, const QString& id) const;
    QString FindPreviousFolderReferringToId(bool fromLast, const QString& id) const;
    // The next used account after the current one up to 49 (previous: down to 0) with a match;
    // the Id forms start at account 0 with fromFirst. -1 when none.
    // In the all-accounts mode the accounts are taken in the order of their top-level items.
    int FindNextAccountWithNewMail() const;
    int FindPreviousAccountWithNewMail() const;
    // The account's folder files (-1: only the selected folder, none for an account item); the count.
    int CollectFolderPathsOfAccount(int account, QStringList* paths) const;
    // The active account's folders in the order the tree shows them.
    void SortFolderPathsInTreeOrder(QStringList* paths) const;
    // 1 when a folder of the used account holds new mail not exempt from unread jumps.
    int AccountHasNewMailFolder(int account) const;
    // The accounts of the top-level items in tree order, up to the first that names none (at most
    // kMaxAccounts); the count.
    int GetAccountIndexesOfRoots(int* accounts) const;
    // The account of the top-level item after (before) the account's; -1 at the end or for an
    // account without an item.
    int GetNextAccountInTree(int account) const;
    int GetPreviousAccountInTree(int account) const;
    int GetFirstAccountInTree() const;
    int GetLastAccountInTree() const;
    // The next (previous) account in tree order with new mail, round to the first (last) with
    // JumpRound; -1 when none.
    int FindNextAccountWithNewMailInTreeOrder() const;
    int FindPreviousAccountWithNewMailInTreeOrder() const;
    // True when a folder of the used account, in listing order, holds the mark (-1 any) or the
    // Id; false for an account not in use.
    bool AccountHasMarkedFolder(int account, int mark) const;
    bool AccountHasFolderWithMessageId(int account, const QString& id) const;
    bool AccountHasFolderReferringToId(int account, const QString& id) const;
    // Along the top-level items: the mark forms round to the first (last) item with JumpRound; the
    // Id forms never round, and the next ones start at the first item with fromFirst.
    int FindNextAccountWithMarkInTreeOrder(int mark) const;
    int FindPreviousAccountWithMarkInTreeOrder(int mark) const;
    int FindNextAccountWithMessageIdInTreeOrder(const QString& id, bool fromFirst) const;
    int FindPreviousAccountWithMessageIdInTreeOrder(const QString& id) const;
    int FindNextAccountReferringToIdInTreeOrder(const QString& id, bool fromFirst) const;
    int FindPreviousAccountReferringToIdInTreeOrder(const QString& id) const;
    // The searches by account index (none when the current account is not in use), or in the
    // all-accounts mode their tree-order forms.
    int FindNextAccountWithMark(int mark) const;
    int FindPreviousAccountWithMark(int mark) const;
    int FindNextAccountWithMessageId(const QString& id, bool fromFirst) const;
    int FindPreviousAccountWithMessageId(const QString& id) const;
    int FindNextAccountReferringToId(const QString& id, bool fromFirst) const;
    int FindPreviousAccountReferringToId(const QString& id) const;

    // ---- News-group and board folders (folder_tree_auto_folders.cpp) ----
    // The ".ctx" path of a group's (board's) folder; with an empty name the parent folder's path
    // without ".ctx" (for boards without BbsFolderName: the account folder). Empty when the account
    // has no folder or the name is no file name.
    static QString MakeNewsGroupFolderPath(int account, const QString& group);
    static QString MakeBoardFolderPath(int account, const QString& board);
    // The folders of the named groups (boards) of the active account, with their parent folder,
    // made and shown; names empty or no file names are skipped. 0 after message 59709 when the
    // folders in use and the new ones would pass kMaxAutoFolders (nothing made), or on a failure.
    int AddNewsGroupFolders(const QStringList& names);
    int AddBoardFolders(const QStringList& names);
    // The children of the account's news (board) parent sorted again.
    void ResortNewsGroupFolders(int account);
    void ResortBoardFolders(int account);
    // The paths in the order of the account's subscription (board) list, with SortWithNewsg
    // (SortWithBbs) on; a folder not listed after every listed one.
    static void SortNewsGroupFoldersByList(int account, QStringList* paths);
    static void SortBoardFoldersByList(int account, QStringList* paths);
    // The news-group (board) folders of a list sorted into tree order take the order of the
    // account's subscribed groups (boards), with SortWithNewsg (SortWithBbs) on.
    void SortNewsGroupPaths(QStringList* paths) const;
    void SortBoardPaths(QStringList* paths) const;

    // ---- Lookups for the other panes (folder_tree_lookups.cpp) ----
    // The item's folder is the sent folder (of its own account).
    bool IsSentFolderItem(HTREEITEM item) const;
    // The item lies below a folder item, not directly below an account.
    bool IsDeepFolderItem(HTREEITEM item) const;
    // The path's file title; for a standard folder the label of its item, unless the flag asks for
    // the file title in the single-account mode.
    void GetFolderDisplayName(QString* name, const QString& path, bool fileTitleInSingleMode) const;
    // The labels of the folder's item and the folders above it up to its account, outermost first,
    // joined by " - "; empty when the path has no item.
    void GetFolderTitlePath(QString* text, const QString& path) const;
    // With includeSelf the path itself, then every folder file in and below its sub-directory; at
    // most kSlotCount; the count.
    static int CollectSubfolderPaths(const QString& path, QStringList* out, bool includeSelf);

    // ---- Drag and drop (folder_tree_drag.cpp) ----
    // A folder drag inside the tree: begun on a folder item when EnableFolderDragDrop is on (0
    // always), followed by the mouse, ended by the button's release (a copy with Ctrl) or cancelled.
    int OnBeginDrag(HTREEITEM item);
    void OnMouseMove(QPoint point, bool controlHeld);
    void OnLButtonUp(QPoint point, bool controlHeld);
    void CancelFolderDrag();
    // Ctrl pressed or released during a folder drag: the cursor follows.
    void OnFolderDragControlKey(bool controlHeld);
    // A drag from another window or from the message list: the effect it would have here.
    int OnDragEnter(const QMimeData& data, bool controlHeld, QPoint point);
    int OnDragOver(const QMimeData& data, bool controlHeld, QPoint point);
    void OnDragLeave();
    void OnDragScroll(QPoint point);
    // The drop itself; true when something was done or handed on.
    bool OnDrop(const QMimeData& data, int effect, QPoint point);
    // The drop of a dragged folder on target (copy or move below it).
    void CopyFolderByDrag(HTREEITEM target, HTREEITEM dragged);
    void MoveFolderByDrag(HTREEITEM target, HTREEITEM dragged);
    // Files dropped from another program: kept, and imported into m_strDropFolder once the drop
    // has ended (WM_IMPORT_DROPPED_FILES).
    void OnDropFiles(const QStringList& paths);
    void OnImportDroppedFiles();
    bool IsDraggingFolder() const { return m_bDraggingFolder != 0; }
    // The item shown as the drop target (null: none).
    HTREEITEM DropHilightItem() const { return m_hDropHilightItem; }
    const QStringList& DroppedFiles() const { return m_pDroppedFiles; }
    const QString& DropFolder() const { return m_strDropFolder; }

    // ---- Folder commands and folder operations (folder_operations.cpp, folder_label_edit.cpp,
    // folder_tree_context_menu.cpp) ----
    static constexpr int ID_NEW_FOLDER = 33128;
    static constexpr int ID_EDIT_LABEL = 33130;
    static constexpr int ID_DELETE_FOLDER = 33131;
    static constexpr int ID_FOLDER_PROPERTIES = 33716;
    static constexpr int ID_RENAME_FOLDER = 33717;
    static constexpr int ID_ADD_TO_MOVE_MENU = 33850;
    static constexpr int ID_READ_NEXT = 33703;
    static constexpr int ID_READ_PREVIOUS = 33704;
    static constexpr int ID_SIMPLE_SORTING = 35296;
    // Menu 174: the tree's context menu.
    static constexpr int kContextMenuId = 174;
    // A typed label longer than this is no name (the edit path without a text).
    static constexpr int kMaxLabelChars = 199;

    void CreateNewFolder();
    bool OnUpdateNewFolder() const;
    // The command's state while the tree is the active pane; false for a command it does not take.
    bool UpdateTreeCommand(int id, bool* enabled) const;
    // Runs a command of the tree; false when it is not one.
    bool OnTreeCommand(int id);
    static QString MakeNewFolderName();
    static int CreateNewFolderFile(const QString& directory, QString* path, QString* name, bool makeDirectory);
    static int IsFolderNameFree(const QString& path);
    int IsStandardFolderPath(const QString& path) const;
    static int IsStandardFolderPathAnyAccount(const QString& path);
    static int CopyFolderInto(const QString& targetDirectory, const QString& folderPath);
    static int MoveFolderInto(const QString& targetDirectory, const QString& folderPath);
    int RenameFolderItem(HTREEITEM item, const QString& text);
    int RenameFolderAnyAccount(HTREEITEM item, const QString& text);
    void RenameAccountOfRootItem(const QString& name);
    int RenameAccountItem(HTREEITEM item, const QString& name);
    int RenameAccountByIndex(int account, const QString& name);
    void DeleteSelectedFolder();
    void DeleteSelectedFolderAnyAccount();
    void ShowFolderProperties();
    // The folder display page from the folder's display properties, the colour table and the
    // settings; and back after OK: the ".pry" file, the settings and the table saved, the list and
    // the tree shown again as the changes ask.
    void FillFolderDisplayPage(CPryPage* page, const QString& path) const;
    void ApplyFolderDisplayPage(const CPryPage& page, const QString& path);
    // All kSlotCount folder slots are in use; how many are.
    bool AreAllSlotsUsed() const { return CountUsedSlots() >= kSlotCount; }
    int CountUsedSlots() const;
    // The label edit of the item (TVM_EDITLABEL); false when none started.
    bool EditLabel(HTREEITEM item);
    // TVN_ENDLABELEDIT: hasText is the commit (the text typed), without it the edit was cancelled
    // and text is what the editor held. Always 0: the tree never takes the text itself.
    int OnEndLabelEdit(HTREEITEM item, const QString& text, bool hasText);
    int OnEndLabelEditAllAccounts(HTREEITEM item, const QString& text, bool hasText);
    void CreateServerFolderForNewFolder(const QString& path);
    void RenameServerFolder(const QString& oldPath, const QString& newPath);
    void DeleteServerFolder(int account, const QString& path);
    void OnContextMenuKey();
    void OnAddToMoveMenu();
    // The context menu at a point of the tree (its own coordinates).
    void ShowContextMenuAt(const QPoint& point);
    // The context menu while it is open (tests), else null.
    QMenu* OpenContextMenu() const { return m_openContextMenu; }
    bool IsNewFolderLabel() const { return m_bNewFolderLabel != 0; }
    bool IsEditingLabel() const { return state() == QAbstractItemView::EditingState; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Tab and Shift+Tab reach the tree's keys instead of moving the focus along the window.
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void customEvent(QEvent* event) override;
    // The count labels are brought up to date for the area being painted, then the tree paints.
    void paintEvent(QPaintEvent* event) override;
    // The right click: the item under it is selected and the tree's menu shown; the command
    // chosen goes to the main frame.
    void contextMenuEvent(QContextMenuEvent* event) override;
    // The label editor's two ends: a commit carries the text, a cancel (Esc) does not.
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    friend class FolderTreeSelectionModel;

    // ---- selection (treeselect) ----
    // What a selection change means, at once (OnSelChanged) or after the keyboard delay.
    void HandleSelectionChange(HTREEITEM item, bool immediate);
    // The message list shows the folder (empty: none); counted, so that a selection made by a
    // service does not reload the list a second time after OnSelChanged already did.
    void ReloadList(const QString& path);
    // Selects the item and shows path in the list unless the selection's handling already did;
    // false when the change was refused.
    bool SelectItemAndShow(HTREEITEM item, const QString& path);
    // Makes the account active and rebuilds the single-account tree, then selects its inbox (or
    // the root item); the path to show.
    QString SwitchAccountAndRebuild(int account);
    // The folder path of a folder item; empty for account items and null.
    QString FolderItemPath(HTREEITEM item) const;
    // The account order from the given indexes (others skipped, at most 50), then every index
    // not given, ascending.
    static void SetAccountOrder(const int* accounts, int count);
    int m_nListReloads = 0;
    // >0 while a selection change is being handled: a selection made inside it (the inbox after
    // an account switch) is shown by that handling, not handled again.
    int m_nHandlingSelection = 0;
    // ---- end of selection (treeselect) ----

    // The bodies of both modes' renames, deletions and label-edit ends.
    int RenameFolderBody(HTREEITEM item, const QString& text, bool anyAccount);
    void DeleteFolderBody(bool anyAccount);
    int EndLabelEditBody(HTREEITEM item, const QString& text, bool hasText, bool anyAccount);
    // Tab, Shift+Tab, Esc, F2, Delete, Ctrl+arrows and the context-menu key; true when taken.
    bool HandleCommandKey(QKeyEvent* event);

    void BecomeTheFolderTree();
    // Puts the selection model in place that funnels every selection change through SelectItem;
    // defined with the selection.
    void InstallSelectionModel();
    // Called for each item before the model removes it: frees its slot and forgets it as a
    // remembered standard item, so that no field is left pointing at a deleted item.
    void ForgetRemovedItem(HTREEITEM item);
    // The overlay mark of a folder of an IMAP4 account that exists only on the server.
    void UpdateRemoteOverlay(const QString& path, HTREEITEM item);
    // The visible item after item in display order (children of expanded items first); null at the end.
    HTREEITEM NextVisibleItem(HTREEITEM item) const;
    // The open-state text of the visible items from first on, up to the next top-level item when
    // untilNextTop: the folder items at least two levels below their top-level item. Empty when the
    // walk or the text grows past its limit.
    QString CollectOpenPaths(HTREEITEM first, bool untilNextTop, int account) const;
    // The account a top-level item names (its label), -1 when none.
    static int AccountOfTopItem(HTREEITEM item);
    void BuildImageList();
    void AddImage(const QImage& image);
    // One listed level: the ".ctx" files of a directory, from the cache during the first filling
    // or from the disk.
    QStringList ListFolderFiles(const QString& directory) const;
    // Inserts the item of one listed folder file under parent, with its class, slot and overlay;
    // false when no slot is left (the level stops), child null when nothing was inserted.
    bool InsertListedFolder(HTREEITEM parent, const QString& path, HTREEITEM* child);
    // The body of AddNewsGroupFolders and AddBoardFolders: parentPath empty for folders directly
    // below the account.
    int AddAutoFolders(const QString& parentPath, const QStringList& names,
                       const std::function<QString(const QString&)>& pathOf);
    // The names whose order the parent's children take (the news or board list), or none.
    QStringList ChildOrderNames(HTREEITEM parent) const;
    // The names the sort of one parent's children runs with (empty: none).
    QStringList m_childOrderNames;
    // The rank of a standard folder of the active account, inbox 1 .. trash 5, compared inside
    // the accounts in the all-accounts mode; kOtherFolderRank for any other folder.
    static constexpr int kOtherFolderRank = 20;
    static int StandardFolderRank(const QString& path);
    void RememberStandardItem(HTREEITEM item, const QString& path);
    void SetSlotItem(int slot, HTREEITEM item);
    // GetFolderClass; with unreadBelowKnown the "unread below" bit is taken as set without
    // listing the sub-folders (the caller knows of a folder below with its new flag set).
    int FolderClass(const QString& path, bool unreadBelowKnown) const;
    // Every folder's new flag changes only where the tree hears of it (UpdateUnreadMark), so what
    // a listing below a folder found stays true until a folder below it is announced; the
    // answers of the folders above an announced one are forgotten. A rebuild starts afresh.
    void ForgetUnreadBelowAbove(const QString& path);

    // ---- fields, in the order of the tree's record ----
    std::vector<QImage> m_pImageList;  // 1: the item images, index order
    HTREEITEM m_hInboxItem = nullptr;
    HTREEITEM m_hSentItem = nullptr;
    HTREEITEM m_hOutboxItem = nullptr;
    HTREEITEM m_hDraftsItem = nullptr;
    HTREEITEM m_hTrashItem = nullptr;
    HTREEITEM m_hRemoteItem = nullptr;
    int m_nIconSetFirstImage = 0;
    int m_bFillFromListCache = 0;
    QString m_strListCache;
    int m_bExpandingByProgram = 0;
    // The folder slots: path, use and item of each.
    std::array<QString, kSlotCount> m_strSlotPath;
    std::array<quint8, kSlotCount> m_bSlotUsed{};
    std::array<HTREEITEM, kSlotCount> m_hSlotItem{};
    int m_bKeyboardSelection = 0;
    int m_nAccountFrameFirstImage = 0;
    int m_nNewMailAccountImage = 0;
    int m_nGreyFolderFirstImage = 0;
    int m_nRemoteOverlayImage = 0;
    // The window style bits SetTreeStyle keeps (kLinesAtRoot).
    int m_nTreeStyle = kLinesAtRoot;
    int m_nNextAccountItemData = int(kFirstAccountItemData);
    std::array<int, kMaxAccounts> m_nAccountItemData;
    // How many custom icon sets loaded (each eight images from kFirstCustomIconImage on).
    int m_nCustomIconSets = 0;
    // HasUnreadFolderBelow's answers by folder path.
    mutable QHash<QString, bool> m_unreadBelow;
    // UseUnreadIcon and UseCustomIcon as they were when the image list was built.
    int m_bUnreadIconsAtStart = 0;
    int m_bCustomIconsAtStart = 0;
    // OnCreate ran and OnDestroy did not yet.
    bool m_bCreated = false;
    // A new folder's first label edit runs.
    int m_bNewFolderLabel = 0;
    // The label editor's commit: its text, and that it came.
    QString m_strCommittedLabel;
    bool m_bLabelCommitted = false;
    QMenu* m_openContextMenu = nullptr;

    // ---- drag and drop ----
    int m_bDraggingFolder = 0;
    HTREEITEM m_hDraggedItem = nullptr;
    HTREEITEM m_hDropItem = nullptr;
    HTREEITEM m_hDragHoverItem = nullptr;
    qint64 m_dwDragHoverTick = 0;
    HTREEITEM m_hDropHilightItem = nullptr;
    QString m_strDropFolder;
    int m_nDroppedFileCount = 0;
    QStringList m_pDroppedFiles;
    // A left press on a folder item waits here until the mouse moves far enough to start a drag,
    // or is handed to the view as a click on release.
    bool m_bPressPending = false;
    QPoint m_pressPoint;
    QPoint m_lastDragPoint;
    void OnFolderDragTimer(int id);
    void SetDropHilight(HTREEITEM item);
    HTREEITEM ItemAtPoint(QPoint point) const;
    // The folder a drop of messages on item goes to: a folder item's path, an account item's inbox.
    QString MessageDropTargetPath(HTREEITEM item) const;

    FolderTreeModel* m_model = nullptr;
    FolderTreeSelectionModel* m_selection = nullptr;
    std::unique_ptr<platform::WindowTimers> m_timers;
};

// The status file's extension, ready to join to a path.
inline const QString kFolderExtension = kStatusFileExtension.toString();

// The directory of a folder's sub-folders: its path without ".ctx", then '/'.
QString SubDirectoryOf(const QString& path);

// The tree of the mail window, or null.
CFolderTree* TheFolderTree();

// 1 while the all-accounts rebuild deletes every item: the selection changes this causes are
// ignored.
extern int TreeRebuildingFlag;

// The unread label with the marks (opening, closing, more-below): "(12)", "(12+)", "(+)" or empty.
QString MakeUnreadCountLabel(QStringView marks, int count, bool moreBelow);
// The label of a count of kept messages: "(3)", empty for none.
QString MakeKeptCountLabel(QStringView marks, int count);
// The eight pictures of an icon-set file's bytes (each piece a bitmap file of its own, read from
// its own bytes only); empty when the size is not one of the two or a piece does not load.
std::vector<QImage> SplitIconSetFile(const QByteArray& bytes);
