#pragma once
// The message list: the upper right pane of the mail window. It shows the messages of one folder,
// one row per message, from an array of list records read from the folder's index (".hdx") and
// status (".ctx") files; message texts are read from the ".mbx" by each item's offset and length.
//
// Items are records, in the order of the folder's files; an item index stays valid while the
// folder is shown (a deleted message keeps its item with valid 0 until the folder is purged).
// Rows are what the control shows: the row table gives the item of each row, so that sorting and
// threads reorder rows and never items. The control is a QTreeView over MessageListModel, which
// knows only the row count; MessageListDelegate paints each row from its item (DrawItem).
//
// Exactly one list exists while the mail window is open; TheRegList() reaches it (null otherwise).
// Everything here runs on the interface thread.

#include "resources/menu_table.h"
#include "mail/message_list_records.h"
#include "views/list/list_sort_rules.h"
#include "transport/account_history.h"
#include "views/list/list_neighbours.h"
#include "views/list/pry_manager.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QItemSelectionModel>
#include <QString>
#include <QTreeView>

#include <array>
#include <memory>
#include <span>
#include <utility>
#include <vector>

class CListCacheManeger;
class CMarkMenu;
class ListIndexFill;
class ListWindowServicesScope;
class MessageListModel;
class MessageListDelegate;
class QFile;
class QInputMethodEvent;
class QKeyEvent;
class QMenu;
class QMouseEvent;
class QPoint;
class QPainter;
class QResizeEvent;
namespace platform {
class WindowTimers;
}
class QStyleOptionViewItem;

class CRegList : public QTreeView {
    Q_OBJECT
public:
    // The most items a folder's list holds.
    static constexpr int kMaxItems = 104000;
    // The columns, left to right.
    enum Column : int {
        kThreadColumn = 0,
        kIconColumn = 1,
        kSubjectColumn = 2,
        kSenderColumn = 3,
        kDateColumn = 4,
        kSizeColumn = 5,
        kColumnCount = 6,
    };
    // Order positions: none (an item appended after the last build, or a deleted one). Positions
    // run up to kMaxItems, so "none" lies beyond every position.
    static constexpr quint32 kNoOrderPosition = 0xFFFFFFFF;
    // Reply-kind bits beside the kind digit.
    static constexpr quint8 kThreadClosedBit = 0x40;
    static constexpr quint8 kUnreadIgnoredBit = 0x80;
    // Posted to itself when a header divider was dragged or double-clicked (wParam the header,
    // lParam the column).
    static constexpr unsigned WM_COLUMN_WIDTH_CHANGED = 0x0400 + 51;

    explicit CRegList(QWidget* parent = nullptr);
    ~CRegList() override;
    CRegList(const CRegList&) = delete;
    CRegList& operator=(const CRegList&) = delete;

    // ---- Object and window ----
    // Makes the columns, the font, the icon table and the header bitmaps, becomes TheRegList()
    // and reloads with an empty folder path; 0.
    int OnCreate();
    // Writes the shown folder's status and stops being TheRegList().
    void OnDestroy();
    // The panes and services of the window this list serves (null: the installed ones, else the
    // defaults). The owner keeps them alive while the list may ask.
    void SetNeighbours(ListNeighbours* neighbours) { neighbours_ = neighbours; }
    ListNeighbours& Neighbours() const { return neighbours_ ? *neighbours_ : TheListNeighbours(); }

    // ---- Items and rows ----
    bool IsValidItem(int item) const;
    void InvalidateItem(int item);
    void SetItemFromRecord(int item, const MessageListRecord& record);
    static void CopyItemRecord(int item, MessageListRecord* target, const MessageListRecord* source);
    // The item of a row; -1 for a row outside the row count or the capacity. The item's record is
    // whole (its index fields filled).
    int RowToItem(int row) const;
    // The row that shows the item; -1 when none.
    int ItemToRow(int item) const;
    // A row for a valid item at the end (row 0 with NewItemOnTop and no threads); -1 when refused.
    int InsertItemRow(int item, bool notify, int knownRowCount = -1);
    int InsertItemRowAt(int item, int row, bool notify, int knownRowCount = -1);
    int GetSelectedCount() const;
    QString GetFolderPath() const { return folderPath_; }
    bool IsRowRead(int row) const;
    // The next selected row after row (-1: the first); -1 when none.
    int GetNextSelectedRow(int row) const;
    // The selected rows as sorted, merged first and last rows, read once per change of the
    // selection; null without a selection model.
    const std::vector<std::pair<int, int>>* SelectedRowSpans() const;
    void ForgetSelectedRowSpans();
    int GetRowCount() const { return rowCount_; }
    // Sets the capacity (1 .. kMaxItems records); with keep the items and the row table are
    // copied, otherwise both start empty.
    void SetItemCapacity(int records, bool keep);

    // ---- Reading a folder ----
    int ReadFolderItems(const QString& folder, MessageListRecord* target, int capacity);
    static int ParseFolderTexts(QStringView indexText, QStringView statusText, MessageListRecord* target, int capacity);
    int ReadFolderItemsQuick(const QString& folder, MessageListRecord* target, int* count, int capacity);
    static int ParseQuickTexts(QStringView indexText, QStringView statusText, MessageListRecord* target, int capacity);
    // Under StoreLock with the list-loading flag set: the reload body (LoadFolderList).
    void Reload(const QString& folder, bool readFromFiles);
    // The list shows no folder (an account chosen in the tree, a folder going away): empty, and
    // what acts on "the list's folder" acts on none.
    void ShowNoFolder();

    // ---- Reading messages ----
    int ReadNextSelectedMessage(int startRow, QString* text, bool undoDotStuffing, int* item, bool cleanLoneCr);
    void ReadRowMessage(QString* text, int row, bool undoDotStuffing);
    void ReadSelectionText(QString* text, bool undoDotStuffing);

    // ---- Writing status ----
    static void BuildStatusText(QString* text, const MessageListRecord* records, int count, bool includeDeleted,
                                bool setFolderFlag);
    static QString BuildIndexText(const MessageListRecord& record, qint64 offsetBase, bool explicitOffset,
                                  bool skipDeleted);
    // The record's index lines, its text at offset, added to the end of text: what a rewrite of
    // many records calls, without a string of its own for each.
    static void AppendIndexText(QString* text, const MessageListRecord& record, qint64 offset);
    // The same with the record's numbers and the text fields given apart, as they lie in an index
    // text being copied.
    static void AppendIndexFields(QString* text, const MessageListRecord& record, qint64 offset, QStringView from,
                                  QStringView recipients, QStringView subject, QStringView messageId,
                                  QStringView parentId);
    // The record's status line, its folder-flag character "0", added to the end of text; true when
    // the record is a valid unread message.
    static bool AppendStatusLineOf(QString* text, const MessageListRecord& record);
    int WriteStatusFile(const QString& folder);
    int SaveStatusFile(const QString& folder);
    int FlushBeforeFolderChange(const QString& folder);
    int WriteStatusFileOf(const QString& folder, const MessageListRecord* records, int count);
    int WriteValidStatusFileOf(const QString& folder, const MessageListRecord* records, int count);

    // ---- Appending ----
    bool AppendItems(const MessageListRecord* records, int n, int* appended);
    void AppendStoredMessage(const QString& folder, const QString& statusText, const QString& indexText,
                             int replacedItem, const QString& replacedId, const QString& replacedFolder, int knownItem);

    // ---- Counters ----
    void UpdateUnreadCountDisplay(bool alsoTree);
    void UpdatePositionDisplay();
    void UpdateTreeUnreadMark(const QString& folder);

    // ---- List cache ----
    void StoreInListCache();
    void ClearListCache(bool setRefresh);
    CListCacheManeger* ListCache() const { return listCache_.get(); }

    // ---- Reload and positions ----
    void LoadFolderList(const QString& folder, bool readFromFiles);
    void ApplyFolderBaseOrder();
    void SetDateColumnTitle();
    bool IsFolderLarge() const;
    void NoteFolderModified(const QString& folder, bool setRefresh);
    void RebuildThreads();
    void RebuildThreadsIfNeeded();
    void ReplaceItemFromTexts(const QString& statusText, const QString& indexText, int item);
    bool ReplaceItemWithRecords(const MessageListRecord* records, int n, int* placed, int item);
    void RemoveFolderItems(const QString& folder, const QStringList& ids, const QList<int>& items);
    void RemoveItemsById(const QStringList& ids, const QList<int>& items);
    int RepairStatusFile(const QString& folder);
    int SelectItemWithId(int item, int selectionFlags, const QString& id);
    bool IsShowingFolder(const QString& folder) const;
    void ShowNewestItemOfFolder(const QString& folder);
    void RedisplayListAndView();
    void OnMessageTextReplaced(const QString& oldText, const QString& newText, int item);

    // ---- Columns and drawing ----
    void InsertListColumn(const QString& text, int column, int width, Qt::Alignment format);
    void ApplyColumnWidths(bool wide);
    void OnColumnWidthChanged(int column);
    void ApplyListFont();
    // Paints one row as the owner-drawn list does: icons, cell texts, colours and the focus.
    void DrawItem(QPainter* painter, const QStyleOptionViewItem& option, int row) const;
    int GetItemIcon(int item) const;
    int GetRemoteItemIcon(int item, bool attachmentIcons) const;
    int GetThreadPropertyIcon(int item) const;
    int GetThreadHeadIcon(int item) const;
    // The four cell texts of an item; the tree-line pattern for a reply in thread display (row
    // -1: none).
    void GetCellTexts(int item, QString* subject, QString* sender, QString* date, QString* size, QString* treeLines,
                      int row) const;
    void DrawCellText(QPainter* painter, const QString& text, const QRect& cell, bool rightAligned) const;
    QColor GetTextColour(int item, bool highlighted) const;
    QColor GetBackColour(int item, bool highlighted) const;
    // The character width of the list font: column widths in characters are multiplied by it.
    int CharacterWidth() const { return characterWidth_; }

    // ---- User list icons and column auto-size ----
    int LoadUserListIcons();
    QString FindLongestCellText(int kind) const;
    void AutoSizeColumn(int column);

    // ---- Later parts: sorting, threads, selection (the least body until they land) ----
    void SortList(int key);
    // Builds the thread order table (nothing while the control has no rows, unless evenWhenEmpty;
    // with tryListCache the shown folder's cached order is taken when there is one); false when no
    // order resulted.
    bool BuildThreadOrder(bool evenWhenEmpty, bool tryListCache);
    void SetSortMarkers(int key);
    int SortMarkerKey() const { return sortMarkerKey_; }
    void DrawThreadLines(QPainter* painter, const QString& pattern, const QRect& cell) const;
    void SetRowItem(int row, int item);
    void DeleteRow(int row);
    int SelectMessageByIndex(int item, int selectionFlags);
    void UpdateAttachmentPane();
    // Shows the selected message (reading, later); with exactly one row selected.
    void ShowSelectedMessage();

    // ---- selection and reading ----
    // The list's timers: mark read after ReadWaitingSec, after SpecialRWaitingMs, and the delayed
    // showing of a selection made with a held navigation key.
    static constexpr int kReadWaitTimerId = 14;
    static constexpr int kDelayedSelectionTimerId = 21;
    static constexpr int kSpecialReadWaitTimerId = 22;
    // Posted to itself: show the current selection.
    static constexpr unsigned WM_SHOW_SELECTION = 0x0400 + 64;
    // Posted to itself by the worker filling a large folder's records (wParam the fill's number).
    static constexpr unsigned WM_INDEX_FILLED = 0x0400 + 65;
    // A folder of at least this many records is shown before their index fields are filled.
    static constexpr int kDeferredFillRecords = 2000;
    // Of such a folder, the newest records are read before the list is shown.
    static constexpr int kFirstFilledItems = 200;
    // The main frame's command that reassembles a split message.
    static constexpr int ID_REASSEMBLE_MESSAGE = 34668;
    // A change of the selection: shown at once, or after a pause while a navigation key is held.
    void OnItemChanged();
    int OnShowSelectionMessage();
    void ShowSelection(bool fromUser);
    void OnSelectionChange(bool fromUser);
    void MarkSelectedRead(bool pagingMode);
    void MarkSelectedUnread();
    void MarkSelectedReadOnPaging();
    void OnTimer(int id);
    // explicitMode -1: none.
    void CycleHeaderViewMode(bool backward, int explicitMode = -1);
    bool SelectedMessageHasAttachments() const;
    // The position record of the row (-1: the single selected or focused row) for the history.
    void RememberRowPosition(int row);
    // Created with the first timer.
    platform::WindowTimers& Timers();
    int NewsgroupCount() const { return newsgroupCount_; }

    // ---- State read by the other panes and the tests ----
    int ItemCount() const { return itemCount_; }
    int Capacity() const { return capacity_; }
    int UnreadCount() const { return unreadCount_; }
    int MarkedCount() const { return markedCount_; }
    int ShownRowCount() const { return shownRowCount_; }
    bool StatusDirty() const { return statusDirty_ != 0; }
    void SetStatusDirty(bool dirty) { statusDirty_ = dirty ? 1 : 0; }
    bool RefreshNeeded() const { return refreshNeeded_ != 0; }
    // Every record whole: waits for a fill still under way.
    const MessageListRecord* Items() const;
    MessageListRecord* MutableItem(int item);
    // While a large folder's records are still being filled after it was shown.
    bool IndexFillPending() const { return indexFill_ != nullptr; }
    // Every record whole now (the fill's worker waited for); nothing when none is under way.
    void CompleteIndexFill() const;
    QString PreviousFolderPath() const { return previousFolderPath_; }
    QString SizeWarnedFolder() const { return sizeWarnedFolder_; }
    // The image-list index of an icon-table entry (0 .. kIconTableSize - 1).
    static constexpr int kIconTableSize = 40;
    static int IconTableEntry(int entry);
    const QImage& ListImage(int index) const;
    MessageListModel* ListModel() const { return model_; }

    // ---- sorting: comparison, the run's markers, the header click, remembered orders ----
    // The sort commands of the list's sort menu, one per state key 10 .. 18.
    static constexpr int ID_SORT_BY_MARK = 34369;
    static constexpr int ID_SORT_BY_REPLIED = 34370;
    static constexpr int ID_SORT_BY_FORWARDED = 34371;
    static constexpr int ID_SORT_BY_UNANSWERED = 34372;
    static constexpr int ID_SORT_BY_UNREAD = 34500;
    static constexpr int ID_SORT_BY_READ = 34501;
    static constexpr int ID_SORT_BY_WATCHED_THREAD = 34502;
    static constexpr int ID_SORT_BY_IGNORED_THREAD = 34503;
    static constexpr int ID_SORT_BY_ATTACHMENT = 34504;
    // The sort key of a sort command; -1 for any other id.
    static int SortCommandKey(int id);
    // Negative when item a comes before item b under the key, positive after, 0 equal.
    int CompareItems(int a, int b, int key) const;
    // The same on the list of the mail window (0 when there is none).
    static int CompareItemsCallback(int a, int b, int key);
    // Row entries (items) a before b under the key of the sort that runs.
    static bool CompareRowEntries(int a, int b);
    // What the comparison reads: the settings, the shown folder and the keys held.
    ListSortOptions SortOptions() const;
    // A column's header text (at most 100 characters) and its replacement.
    QString GetColumnText(int column) const;
    void SetColumnText(int column, const QString& text);
    void OnColumnClick(int column);
    // 0 newest first, 1 oldest first, 2 threads newest first, else threads oldest first; with
    // asDefault the settings keep it.
    void SetThreadMode(int mode, bool asDefault);
    void SaveSortKey(int key);
    void SaveBaseOrder(int order);
    // Column 1's header picture: 0 none, 1 .. 11 the header bitmaps.
    void SetHeaderSortBitmap(int kind);
    void SortByMark() { RunSortCommand(kSortByMarkKey); }
    void SortByReplied() { RunSortCommand(kSortByRepliedKey); }
    void SortByForwarded() { RunSortCommand(kSortByForwardedKey); }
    void SortByUnanswered() { RunSortCommand(kSortByUnansweredKey); }
    void SortByUnread() { RunSortCommand(kSortByUnreadKey); }
    void SortByRead() { RunSortCommand(kSortByReadKey); }
    void SortByWatchedThread() { RunSortCommand(kSortByWatchedKey); }
    void SortByIgnoredThread() { RunSortCommand(kSortByIgnoredKey); }
    void SortByAttachment() { RunSortCommand(kSortByAttachmentKey); }
    // The command with the key: key 16 or 17 beeps while thread properties are off.
    void RunSortCommand(int key);
    // A sort command's menu state: always enabled, checked while its key is in force.
    static bool UpdateSortCommand(int id);
    // The sort menu, its items checked by the key in force; the header's right click over
    // column 0 or 1 opens it.
    void ShowSortMenu(const QPoint& globalPosition);
    // That menu, not yet shown.
    std::unique_ptr<QMenu> MakeSortMenu();

    // ---- Joined texts of the selection (reading for copies and exports) ----
    // The forms of an exported text.
    enum ExportForm : int {
        kExportAsStored = 0,
        kExportWithoutStatusFields = 1,
        kExportListing = 2,
        kExportPerMessage = 3,
        kExportUnstuffed = 4,
    };
    // Room beyond the selection's length in a joined text, and per message in mbox form.
    static constexpr qsizetype kJoinedTextSpare = 10240;
    static constexpr qsizetype kMboxEntrySpare = 170;
    // The selected items in the order their texts are joined: top to bottom, or bottom to top with
    // olderFirst; with withClosedThreads a closed thread's hidden replies follow their head.
    // Deleted items are left out.
    QList<int> SelectedItemsInOrder(bool olderFirst, bool withClosedThreads) const;
    // The selected messages' texts appended to the file at path, as stored or converted by
    // ConvertForExport (exportForm, mboxForm), EUC-like texts decoded with decodeEuc while the EUC
    // display is on; top to bottom or, backwards, bottom to top; with withHidden a closed thread's
    // hidden replies behind their head. Written kWriteBatchMessages at a time, in the code page
    // (asBytes) or as UTF-16. A text that does not lie wholly inside the ".mbx" is passed over.
    // True for nothing selected; false (with a beep) for a batch above kWriteBatchLimit, for an
    // empty ".mbx" and for a failed write, the batches before it written.
    // The sum of the byte lengths of the selected items, with withClosedThreads the hidden replies
    // of closed threads too.
    qint64 SelectionLength(bool withClosedThreads) const;
    // The selected messages' texts one after the other in one buffer of the selection's length and
    // some room, each converted as WriteSelectionTexts converts it; a text that does not lie wholly
    // inside the ".mbx" is passed over and the joining stops at the first that no longer fits.
    // joinedItems (when given) gets exactly the items joined, in order.
    void ReadSelectionJoined(QString* text, bool decodeEuc, int exportForm, bool mboxForm, bool olderFirst,
                             bool withClosedThreads, QList<int>* joinedItems = nullptr) const;
    bool WriteSelectionTexts(bool decodeEuc, int exportForm, bool mboxForm, bool backwards, bool withHidden,
                             const QString& path, bool asBytes);
    static constexpr int kWriteBatchMessages = 1000;
    static constexpr qint64 kWriteBatchSpare = 102400;
    static constexpr qint64 kWriteBatchLimit = 52428800;
    // One stored message in an export form; notFirst puts the line break an mbox separator needs
    // behind an earlier entry.
    static void ConvertForExport(QString* text, const QString& messageText, int exportForm, bool mboxForm,
                                 bool notFirst);

    // ---- Deleting, moving, copying and purging messages ----
    // The most bytes of messages joined into one text in memory; a ".mbx" below the purge limit
    // is purged in memory, a larger one part by part through a buffer of the compaction size that is written out when
    // it passes the flush size.
    static constexpr qint64 kJoinedTextLimit = 31457280;
    static constexpr qint64 kInMemoryPurgeLimit = 31456256;
    static constexpr qint64 kCompactionBufferBytes = 1049600;
    static constexpr qint64 kCompactionFlushBytes = 1048576;
    // The most attachment paths read from one message.
    static constexpr int kMaxRowAttachments = 50;
    // To the trash (unless it is shown), with the row's attachment files in the trash, or always
    // with force.
    void DeleteSelectedMessages(bool toTrash, bool deleteAttachmentFiles, bool force);
    // IMAP4: the selection deleted on the server (first copied to the server's trash with
    // toTrash). True when the local deletion goes on as for any folder; false when this handled
    // it, with *result 1 when the server deleted the messages, 0 when nothing may be deleted.
    bool DeleteSelectedOnServer(int* result, bool toTrash);
    // IMAP4: the selection copied on the server into the remote folder target. True when the
    // copy is not one of the server's (the local copy goes on); otherwise *result is the server
    // copy's success.
    bool CopySelectedToServerFolder(const QString& target, int* result);
    // The server ids of the selection in the order and scope the server operations use; the
    // hidden replies of closed heads only withHiddenReplies.
    QStringList CollectServerIds(bool withHiddenReplies = true) const;
    // An IMAP4 message's server id as its recipient text keeps it; empty when it has none or it
    // is not a UID (optionally followed by "_" and the mailbox's UIDVALIDITY).
    static QString ServerIdOf(const MessageListRecord& record);

    // ---- Server operations from the list (IMAP4 online mode)
    // False, with 59761 (report) or a beep, while a communication keeps a server operation in the
    // shown remote folder from running now.
    bool CheckServerReady(bool report) const;
    // The server flags (ImapFlagSeen, ImapFlagFlagged) of the selection set or cleared; whole:
    // with hidden replies, and always as one operation. True when the folder carries no flags to
    // the server (the caller goes on alone) or the operation was started.
    bool SetServerFlagsOfSelected(int kind, bool set, bool whole);
    // The body of the single selected message fetched when its stored text is the header alone.
    void FetchBodyOnClick(const QString& text);
    // The click of the list ended: the left-button flag cleared, a header-only body fetched.
    int OnListClick();
    // The selection rebuilt into complete messages and uploaded to the server mailbox target,
    // after question 35275. True when not handled here; *result the upload's success.
    bool ReconstructSelectedToServer(const QString& target, int* result);
    // The select-and-receive list: the identity of each listed head with a chosen action, at its
    // item's index; empty (count 0) when none.
    QStringList CollectSelectedUidls(int* count) const;

    // ---- Attachment references of the stored message, the HTML rendition
    // The references equal to names dropped from the single selected (else the focused) message;
    // with record, one "X-Korvi-DeletedAttachment: " line for each.
    void RemoveAttachmentRefs(const QStringList& names, bool record);
    // Paths inside the attachment folder added as references of the single selected message (at
    // most kMaxRowAttachments in all).
    void AddAttachmentRefs(const QStringList& paths);
    // The files copied into the selected message's attachment folder (a new one for its first)
    // and referenced; an existing file is overwritten only after question 59802.
    void AttachFilesToMessage(const QStringList& paths);
    int GetItemAttachmentNames(int item, QStringList* names) const;
    // The item's attachment files, and their folder when it is left empty; a beep when some name
    // lies outside the attachment folder.
    void DeleteItemAttachmentFiles(int item);
    // Some selected message names an attachment file that exists.
    bool SelectionHasAttachmentFiles() const;
    // With AddTagRemovedPart on, the shown text of an HTML message (or of one whose first
    // attachment is an HTML file) gets the plain text of its HTML in front. The stored message
    // stays as it is.
    void AddHtmlRendition(QString* text, const QString& header) const;
    bool CopySelectedToFolder(const QString& target);
    bool MoveSelectedToFolder(const QString& target);
    // flags: a nonzero byte per message to delete (null: every message). 1 on success.
    int DeleteFolderMessages(const QString& folder, const QByteArray* flags, bool releaseAttachments,
                             bool imapFollowUp);
    // Rewrites the folder's three files without its deleted messages. 1 on success or when there
    // was nothing to do; 0 with every file as it was.
    int PurgeDeletedMessages(const QString& folder, bool checkFirst);
    // The folder's files as the last purge, compaction or rewrite of a message left them when it
    // was killed half way: the old files back, or the new ones kept once all are in place. True
    // when something was put right.
    static bool ResolveFolderLeftovers(const QString& folder);
    void ReleaseAttachmentsOfDeletedItems(const QString& folder);
    void DeleteAttachmentFilesOfRow(int row);
    int GetAttachmentPathsOfRow(int row, QStringList* paths) const;
    bool WriteStatusIfAnyDeleted(const QString& folder, const MessageListRecord* records, int count);
    // newOffsets (when given) replaces each record's offset; else, skipping deleted records, each
    // following offset goes down by the lengths of the deleted records before it.
    static void BuildIndexTextOf(QString* text, const MessageListRecord* records, int count, bool skipDeleted,
                                 const std::vector<qint64>* newOffsets);
    int RewriteIndexFile(const QString& folder, const MessageListRecord* records, int count,
                         const std::vector<qint64>* newOffsets);
    int RewriteShownIndexFile(const QString& folder);
    // Both write the ".mbx" without the deleted records and give each record's new offset (-1 for
    // a deleted one). With stagedPath the new file is left there for the caller to put in place;
    // without, it replaces the ".mbx" at once (the old one kept as a backup until it has).
    bool RewriteMailbox(const QString& folder, const MessageListRecord* records, int count,
                        std::vector<qint64>* newOffsets, QString* stagedPath = nullptr);
    bool CompactMailboxByParts(const QString& folder, const MessageListRecord* records, int count,
                               std::vector<qint64>* newOffsets, QString* stagedPath = nullptr);
    void BuildIndexTextOfSelection(QString* text, qint64 firstOffset, bool olderFirst, bool withClosedThreads) const;
    void BuildStatusTextOfSelection(QString* text, bool olderFirst, bool withClosedThreads) const;

    // ---- Message texts and fields for other code (reg_list_message_texts.cpp) ----
    // The format of SaveSelectedToFile that writes a UNIX mailbox.
    static constexpr int kSaveAsMailbox = 1;
    // The header of the item's text, from at most its first 40960 bytes.
    void ReadItemHeader(QString* header, int item) const;
    // The summed lengths of up to limit selected messages after the start row (before it,
    // backwards), with the hidden replies of closed heads when asked.
    qint64 SelectionTextLength(bool withHidden, int startRow, int limit, bool backwards) const;
    // The selected messages written to the file, each as first received where its source is
    // kept; format kSaveAsMailbox writes a UNIX mailbox. False with 59619 when a write failed.
    bool SaveSelectedToFile(const QString& path, int format);
    // The address and name of each selected message's sender, for at most limit selected.
    int GetSelectedSenders(QStringList* addresses, QStringList* names, int limit) const;
    // News: the rows carrying the body-fetch mark (MarkNumForNews) or the selected rows: their
    // recipient text's first field (marked only), own ids without brackets and items. Articles
    // whose received body already names attachment files are left out, with 59745 once.
    int CollectMarkedForBodyFetch(QStringList* texts, QStringList* ids, std::vector<int>* items, int limit);
    int CollectSelectedForBodyFetch(QStringList* ids, std::vector<int>* items, int limit);
    // The articles of a group folder whose bodies are wanted (thread-property bits 2 and 4),
    // leaving out senders named in excluded ("address," entries); own ids and items.
    int CollectGroupArticles(const QString& folder, QStringList* ids, std::vector<int>* items, const QString& excluded);

    // ---- Reassembling split messages (reg_list_reassembly.cpp) ----
    // The most parts a split message is joined from; the part table holds the row of part n at
    // n - 1, -1 where none was found.
    static constexpr int kMaxSplitParts = 200;
    // The main frame's command that joins the selected plain parts in an order the user chooses.
    static constexpr int ID_REASSEMBLE_SELECTED = 33785;
    using PartTable = std::array<int, kMaxSplitParts>;
    // The "message/partial" id, number and total of the row's message; false when it is no part.
    bool GetPartialInfoOfRow(int row, QString* id, int* number, int* total);
    // Every row of the range whose message is part 1 .. kMaxSplitParts with the id, entered at
    // its number.
    void CollectParts(int firstRow, int lastRow, const QString& id, PartTable& parts);
    // The leading entries found (at least two) end in the part whose number and total are their
    // count.
    bool AllPartsFound(const PartTable& parts);
    // The parts of the row's split message, near it first, then in the whole list; the number of
    // parts, 0 with a message saying why none.
    int FindAllParts(int row, PartTable& parts);
    // The split message of the selected part joined and stored into the shown folder.
    void ReassembleSplitMessage();
    // The selected plain parts joined in the order chosen in the reassembly dialog.
    void ReassembleSelected();

    // ---- Single records from a folder's texts (what the mail manager asks through its services) ----
    // Record k from index lines 8k .. 8k+7 and status line k, as ParseFolderTexts reads a folder;
    // false when either text is empty or the index has no whole group of eight lines there.
    static bool ParseItemFromFolderTexts(qsizetype k, QStringView indexText, QStringView statusText,
                                         MessageListRecord* record);
    // The two id fields of line 8 of group k; false unless the whole group is there.
    static bool ReadIdsFromIndexText(qsizetype k, QStringView indexText, QString* ownId, QString* parentId);

    // ---- Marks, reply kinds, saving, rereading, finding and the other list commands
    // Mark and reply-kind commands: 33211 .. 33218 give marks 1 .. 8, 33220 takes the mark off;
    // 34360 .. 34363 give reply kinds 1 .. 4, 34368 takes the kind off.
    static constexpr int ID_MARK_FIRST = 33211;
    static constexpr int ID_MARK_LAST = 33218;
    static constexpr int ID_MARK_CLEAR = 33220;
    static constexpr int ID_REPLY_KIND_FIRST = 34360;
    static constexpr int ID_REPLY_KIND_LAST = 34363;
    static constexpr int ID_REPLY_KIND_CLEAR = 34368;
    static constexpr int ID_REREAD = 33170;
    static constexpr int ID_REGISTER_SENDERS = 33171;
    static constexpr int ID_SELECT_ALL = 32803;
    static constexpr int ID_EXPORT = 33165;
    // The most rows whose senders go to the address book at once.
    static constexpr int kMaxRegisteredSenders = 500;
    // The low bits of the reply kind byte that hold the kind; the highest kind and mark.
    static constexpr quint8 kReplyKindBits = 0x0F;
    static constexpr quint8 kHighestReplyKind = 4;
    static constexpr quint8 kHighestMark = 8;
    // Find options: the case of letters counts.
    static constexpr int kFindMatchCase = 1;
    // The command handlers; false for an id that is not one of them.
    bool OnListCommand(int id);
    bool IsListCommandEnabled(int id) const;
    void SetMarkOfSelected(int mark);
    void SetReplyKindOfSelected(int kind);
    // Writes the selection in the system's code page; form as ExportForm (2: rebuilt with their
    // attachments; 3: each message's received source where it has one), mboxForm as Unix mbox
    // entries. True for nothing selected; false when the file could not be written.
    bool SaveSelectionToFile(const QString& path, int form, int mboxForm);
    void OnReread();
    void RereadFromSource();
    void RereadAsReceived();
    void RegisterSendersInAddressBook();
    bool SearchRowForText(int row, const QString& text, bool forward, int options, bool doNotShow);
    bool FindInMessages(const QString& text, bool forward, int options);
    // The reading view's find goes on into the folder: the next (or previous) message holding
    // the text is selected and shown; true when the selection moved.
    bool FindTextInFolder(const QString& text, bool forward, bool matchCase);
    void SelectAllItems();
    void UpdateSelectionCountText();
    // ---- The other list commands and the queries of other parts (reg_list_other_commands.cpp)
    // The first unread row in row order selected alone and scrolled into view (nothing else when
    // there is none).
    void SelectFirstUnread();
    // Delete: in the trash, after asking, for good with or without the attachment files;
    // elsewhere the selection goes as a delete command sends it, keeping the attachment files.
    void OnDeleteKey();
    // The macro player's list command: the values go to the player's arguments and a list
    // command (kind kRecordListCommand) is carried out; 1.
    int PlayListCommand(int kind, int id, quint16 word, quint32 value);
    // A key released in the list: a navigation key held no longer.
    void OnKeyUp(QKeyEvent* event);
    // A reply (1) or forward (2) of the message sent, or the mark taken off (0): the row of the
    // shown folder's item n takes it when the item still carries the own id, and the status is
    // written from the items so that a later write cannot put the old kind back.
    void SetItemReplyKind(int kind, const QString& folder, int item, const QString& ownId);
    // The reading view's font for the message's charset class, as the current account's
    // per-charset fonts say; the view's own font otherwise.
    void ApplyCharsetFont(const QString& text);
    // News: a read article's copies in the other groups it was posted to are marked read there.
    void MarkCrossPostsRead(std::span<const QString> names, const QString& ownId);
    // The unread copies with the own id in the group's folder of the current account marked read.
    // Only a valid group name, and only a folder inside the account's news folders, is touched.
    void MarkArticleReadInGroup(const QString& name, const QString& ownId);
    // A plug-in's titles of the sender and recipient columns for its account's folders.
    void SetPluginColumnNames(const QString& senderTitle, const QString& recipientTitle);
    void ClearPluginColumnNames();
    // The titles back to the program's own (English ones with EngHeaderName).
    void ResetColumnTitles();
    QString PluginSenderTitle() const { return pluginSenderTitle_; }
    QString PluginRecipientTitle() const { return pluginRecipientTitle_; }
    int GetShownMessageCount() const { return rowCount_; }
    bool IsItemRead(int item) const;
    // Bit kItemReadBit when read; kItemFlaggedBit when its mark is the account's flagged mark.
    static constexpr int kItemReadBit = 1;
    static constexpr int kItemFlaggedBit = 4;
    int GetItemReadState(int item) const;
    // The item of a row; -1 for a row outside the rows.
    int GetRowItem(int row) const;
    // The next valid item after the item (after -1: from 0); -1 at the end.
    int GetNextValidItem(int item) const;
    // The nearest selected row above the row (from the last row for -1 or a row past the end);
    // -1 when none.
    int GetPreviousSelectedRow(int row) const;
    // The next selected row after the row whose item is valid, with that item; -1 when none.
    int GetNextSelectedRowAndItem(int row, int* item) const;
    // The item's row selected alone; without a row the selection is cleared when asked.
    void SelectItemRow(int item, bool clearWhenMissing);
    // The next selected row after the row with "subject - sender date" of it; -1 when none.
    int GetRowSummary(int row, QString* text) const;
    // Where the frame's mark menu opens, in the list's coordinates.
    QPoint GetMarkMenuPosition() const;
    // ---- Reading positions and the single selected message ----
    // 1 refuses a change of the rows' selection (while the list rewrites a folder), 0 allows it.
    int OnItemChanging() const;
    // The user's selection goes through OnItemChanging.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    // The single selected row, else the focused row when none is selected; -1 otherwise.
    int SingleOrFocusedRow() const;
    // Bringing a row into view scrolls only up or down: the view's own scrolling also moved
    // sideways to the subject cell, taking the icon and thread columns out of sight.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    // The position of an item of the shown folder: folder, item, own id, subject, time.
    AccountFolderRef MakePositionRecord(int item) const;
    // With the tab bar switched on: the account of the shown folder (the current account without
    // one) remembers the folder and the selected message; with alsoUpdateTab the tab-bar entry of
    // the folder takes the position too.
    void SaveReadingPosition(bool alsoUpdateTab);
    // Subject, sender and recipient text of the single selected valid item; all empty otherwise.
    void GetSelectedHeaderTexts(QString* subject, QString* sender, QString* recipients) const;
    // The text of the only selected message; empty unless exactly one row is selected.
    void ReadSingleSelectedMessage(QString* text, bool undoDotStuffing);
    // Of the single selected or focused valid item: the quotation block of its header, its subject
    // and sender; a beep and false when there is none.
    bool GetSelectedQuoteHeader(QString* quoteBlock, QString* subject, QString* sender);
    // Column 3's title for the shown folder (the sending folders keep theirs).
    void UpdateSenderColumnHeader();

    // ---- The jumps' searches within the shown folder (reg_list_jumps.cpp) ----
    // Each selects the first match after the focused row (before it, backward), or from the first
    // (last) row with the flag or when no row is focused; true when a row was selected. A mark is
    // 0..7, or -1 for any. The Id searches stop when Esc is heard (IdSearchCancelFlag).
    bool SelectNextUnread(bool fromStart);
    bool SelectPreviousUnread(bool fromEnd);
    bool SelectNextMarked(int mark, bool fromStart);
    bool SelectPreviousMarked(int mark, bool fromEnd);
    bool SelectNextWithOwnId(const QString& id, bool fromStart);
    bool SelectPreviousWithOwnId(const QString& id, bool fromEnd);
    bool SelectNextWithParentId(const QString& id, bool fromStart);
    bool SelectPreviousWithParentId(const QString& id, bool fromEnd);
    // ---- The frame's moves through the messages (reg_list_navigation_keys.cpp)
    // Qt::Key_Home, _End, _Up, _Down select the first, last, previous or next row (the newest row
    // when none is focused); Qt::Key_Delete deletes the selection. Refused with a beep while a
    // list operation runs; nothing on an empty list.
    void HandleNavigationKey(int key);
    // Down unless the focused row is the last one; Up.
    void SelectNextMessage();
    void SelectPreviousMessage();
    // Space in the list (Shift: backward; Ctrl held is passed on): refused with a beep while a
    // list operation runs; the key table's command when it has one, else SpacePaging.
    void OnSpaceKey(bool shift, bool control);
    // Reads the selected message read and pages the reading view; where it cannot page, the
    // next (previous with Shift) message of the list. Ctrl pages nothing.
    void SpacePaging(bool shift, bool control);
    // The reading view a page on (forward) or back, the selection read as for paging (not when
    // reading back from the top); the selection never moves. Refused with a beep while a list
    // operation runs.
    void PageReadingView(bool forward);
    // ---- Keys, mouse, dragging out and selecting rows (reg_list_keys_mouse.cpp, reg_list_navigation_keys.cpp)
    // Posted to itself by a right click: wParam the viewport point, x in the low and y in the high
    // 16 bits.
    static constexpr unsigned WM_CONTEXT_MENU_AT = 0x0400 + 57;
    // The frame's selection commands that reach the list, and its context-menu command.
    static constexpr int ID_SELECT_NEWEST = 33786;
    static constexpr int ID_SELECT_UNREAD_ITEMS = 34339;
    static constexpr int ID_SELECT_READ_ITEMS = 34340;
    static constexpr int ID_SELECT_ALL_ITEMS = 34341;
    static constexpr int ID_SELECT_ONE_UNREAD = 34381;
    // The frame's selection and context-menu commands above; false for any other id.
    static bool IsSelectionCommand(int id);
    bool OnSelectionCommand(int id);
    // The row becomes selected, focused and scrolled into view; exclusive deselects the others.
    void SelectRow(int row, bool exclusive);
    void SelectFocusedIfNone();
    // 0 when the list is empty or shows newest first without threads, else the last row.
    int GetNewestRow() const;
    void SelectNewestRow();
    int SelectFocusedOrNewest();
    // The one selected row; with none selected and allowFocus the focused row; else -1.
    int GetSingleRow(bool allowFocus) const;
    void SelectUnreadItems();
    void SelectReadItems();
    // mark 0 .. 7, or -1 for any.
    int CountRowsWithMark(int mark) const;
    bool RowHasMark(int row, int mark) const;
    // Scrolls so that MLRestLineCount rows stay below the focus (Up: MLUpRestLineCount above);
    // true when it scrolled. key is Qt::Key_Up or Qt::Key_Down.
    bool KeepMargin(int key);
    // With MoveByRShift, Ctrl and an arrow make the tree or the reading view the active pane; true
    // when it did.
    bool SwitchPaneByCtrlArrow(int key, Qt::KeyboardModifiers modifiers);
    // From the row on: the first unread row, opening closed threads with hidden unread replies
    // and passing over those whose unread is ignored; -1 when none. The backward twin.
    int FindNextUnreadRow(int row);
    int FindPreviousUnreadRow(int row);
    // Double-click and Enter: re-edit, open, toggle the thread or the read state, as the folder
    // and the settings choose.
    void OnActivateItem(bool doubleClick);
    // The context menu at the selected row, as a right click there would open it.
    void ShowContextMenuByKey();
    // The right click's menu at a viewport point: the mark menu over the icon column, the list's
    // menu right of it.
    void OnContextMenuAt(const QPoint& point);
    // The posted right click: the point packed as WM_CONTEXT_MENU_AT carries it.
    void OnContextMenuMessage(quintptr packedPoint);
    // The mark menu at a screen point; the command chosen is run.
    void ShowMarkMenu(const QPoint& globalPosition);
    // The mark menu: the eight marks, "マーク解除" and the sub-menu "アイコン" of the reply kinds,
    // each item's command as its object name.
    std::unique_ptr<CMarkMenu> MakeMarkMenu();
    // The list becomes (activate) or stops being the mail window's active view.
    void OnActivateView(bool activate);
    bool IsContextMenuPending() const { return contextMenuPending_ != 0; }
    // ---- Opening and closing threads: thread queries, row operations, hidden replies, commands ----
    // The thread commands of the list and the thread-editing switch.
    static constexpr int ID_OPEN_ALL_THREADS = 34490;
    static constexpr int ID_CLOSE_ALL_THREADS = 34491;
    static constexpr int ID_SELECT_THREAD = 34492;
    static constexpr int ID_IGNORE_THREAD_UNREAD = 34493;
    static constexpr int ID_OPEN_THREAD = 34494;
    static constexpr int ID_CLOSE_THREAD = 34495;
    static constexpr int ID_THREAD_HEAD = 34496;
    static constexpr int ID_THREAD_LAST = 34497;
    static constexpr int ID_IGNORE_THREAD = 34498;
    static constexpr int ID_WATCH_THREAD = 34499;
    static constexpr int ID_THREAD_CHANGE_ON = 34676;
    static constexpr int ID_THREAD_CHANGE_OFF = 34677;
    // A row's place in its thread (GetRowThreadState).
    enum RowThreadState : int { kNotThreadRow = 0, kOpenHeadRow = 1, kClosedHeadRow = 2, kReplyRow = 3 };
    // Thread properties in the two low bits of the item's thread state.
    static constexpr quint8 kThreadPropertyBits = 0x03;
    // The strip at the left of column 0 that shows the thread property, and the column width
    // below which switching the strip on widens the column.
    static constexpr int kPropertyStripPixels = 16;
    static constexpr int kPropertyColumnMinimum = 24;
    // The icon-table entries of a thread head: closed, closed with unread ignored, each with an
    // unread message in the thread, and open.
    static constexpr int kClosedHeadEntry = 27;
    static constexpr int kClosedIgnoredHeadEntry = 28;
    static constexpr int kClosedUnreadHeadEntry = 29;
    static constexpr int kClosedIgnoredUnreadHeadEntry = 30;
    static constexpr int kOpenHeadEntry = 31;
    // ScrollRowToLine takes at most this many lines above the row.
    static constexpr int kMaxLinesAboveRow = 10;
    int GetRowThreadState(int row) const;
    bool HeadHasReplies(int item) const;
    bool ThreadHasUnread(int item) const;
    int GetThreadHeadRow(int row) const;
    int GetThreadHeadItem(int item) const;
    int GetThreadLastRow(int row) const;
    int GetFocusedThreadProperty() const;
    // Points in the viewport's coordinates.
    int HitTestIconPart(int x, int y) const;
    int HitTestPropertyStrip(int x, int y) const;
    bool SelectionHasClosedThread() const;
    int SelectedCountWithHidden() const;
    void LiftReplies(int row);
    void CloseThread(int row);
    void OpenThread(int row);
    void ToggleThread(int row);
    void SelectThread(int row, bool clearOthers);
    void OpenAllThreads();
    void CloseAllThreads();
    void ToggleIgnoreUnread(int row);
    void SetThreadPropertyOfSelected(int value);
    bool SelectFocusedThread();
    bool SelectNextThread();
    void DeleteSelectedOpeningThreads(bool toTrash, bool deleteAttachmentFiles, bool force);
    void SetPropertyColumnWidth();
    void ScrollRowToLine(int row, int lines);
    // The walks over the replies hidden under a closed head: nothing, 0 or false for any other row.
    qint64 ClosedThreadLength(int row) const;
    // With onlyWhenClosed false an open head's replies count too.
    int CountClosedReplies(int row, bool onlyWhenClosed = true) const;
    void MarkClosedRepliesUnread(int row);
    void MarkClosedRepliesRead(int row);
    bool ClosedThreadHasUnread(int row) const;
    bool IsClosedThreadUnreadIgnored(int row) const;
    // mark 0 .. 7 (the stored mark less one) or -1 for any mark.
    bool ClosedThreadHasMark(int row, int mark) const;
    bool ClosedThreadHasOwnId(int row, const QString& id) const;
    bool ClosedThreadHasParentId(int row, const QString& id) const;
    void SetClosedRepliesProperty(int row, int value);
    void DeleteClosedReplies(int row, bool toTrash, bool ask, bool deleteAttachmentFiles);
    // The second field of each hidden reply's recipient text, appended; the number appended.
    int ClosedRepliesAddresses(int row, QStringList* addresses) const;
    // How a joined text takes each message (WriteSelectionTexts's conversions); continues when an
    // earlier batch already holds an entry.
    struct JoinedTextForm {
        bool decodeEuc = false;
        int exportForm = kExportAsStored;
        bool mboxForm = false;
        bool continues = false;
    };
    // The hidden replies' texts appended to a joined text of at most limit characters, read from
    // the folder's open ".mbx"; each item joined goes to joinedItems when given. False once a text
    // no longer fits, so that the joining stops there.
    bool AppendClosedRepliesText(int row, QString* buffer, qint64 limit, QFile& mailbox, const JoinedTextForm& form,
                                 QList<int>* joinedItems) const;
    // The hidden replies' texts as a saved file holds them (the save's export form and mailbox
    // form, in the system code page), appended to bytes of at most limit bytes; notFirst says
    // whether an entry is already there and is set once one is. False once a text no longer fits.
    bool AppendClosedRepliesBytes(int row, QByteArray* bytes, qint64 limit, int form, bool mboxForm,
                                  bool* notFirst) const;
    // The hidden replies' index lines, their offsets counted on from startOffset by their lengths,
    // appended to text (the lines a copy of the thread appends to another folder's list); the
    // offset after the last.
    qint64 ClosedRepliesListText(int row, QString* text, qint64 startOffset) const;
    // The hidden replies' status lines, appended to text.
    void ClosedRepliesIndexText(int row, QString* text) const;
    // A hidden reply's stored text is only its header: its body is still on the server.
    bool ClosedRepliesLackBody(int row) const;
    // In a selectable remote IMAP4 folder: a selected message, or a hidden reply of a selected
    // closed head, is only its header. Such a selection cannot move to a local folder.
    bool SelectionLacksBodies() const;
    // The item's stored text; empty when the list has no items or the item is not valid.
    void ReadItemMessageText(QString* text, int item, bool undoDotStuffing) const;
    // The item's message, in the form the reading view shows it, holds the text (options as
    // FindInMessages takes them).
    bool ItemMatchesSearch(int item, const QString& text, bool forward, int options) const;
    // A hidden reply of the closed head's row matches.
    bool ClosedRepliesMatch(int row, const QString& text, bool forward, int options) const;
    // The thread commands: false for an id that is not one of them; the menu state of one.
    bool OnThreadCommand(int id);
    bool IsThreadCommandEnabled(int id, bool* checked) const;
    // Thread display keys on the focused row: Left closes an open thread, Right opens a closed
    // one; false when the key is not taken.
    bool OnThreadKey(int key);

    // ---- Threads: building the order, the items' depths and marks, the tree lines ----
    // The mail window is shown, thread display is on and a folder is shown.
    bool IsThreadDisplayActive() const;
    // With thread display on: the item's depth (deleted items too), -1 outside the items; with it
    // off 0.
    int GetItemDepth(int item) const;
    // The item carries mark number (0 .. 7; -1: any mark).
    bool ItemHasMark(int item, int number) const;
    // Fills order (capacity item count + 1) with the shown folder's thread order and sets the
    // items' depths; the number placed. The plain builder with NewRegList 0, else the indexed one.
    int MakeThreadOrder(std::span<int> order);
    int MakeThreadOrderIndexed(std::span<int> order);
    // The thread order of the last build: items in display order.
    std::span<const int> ThreadOrder() const
    {
        return {threadOrder_.get(), size_t(threadOrder_ ? threadOrderLength_ : 0)};
    }
    // The tree-line pattern in front of a reply shown in row (-1: no row); empty for a head.
    QString MakeThreadLinePattern(QString* pattern, int item, int row) const;
    // One character of a pattern in the cell of one level.
    void DrawThreadGlyph(QPainter* painter, QChar glyph, const QRect& cell) const;

    // ---- Thread editing: rewriting a stored message, attaching to and cutting from threads, the thread drag
    // "スレッドを切断(&X)": the selected reply taken out of its thread.
    static constexpr int ID_CUT_FROM_THREAD = 34376;
    // The automatic scroll of a thread drag near the list's edges: its timer and interval, and the
    // edge zones in pixels.
    static constexpr int kDragScrollTimerId = 16;
    static constexpr int kDragScrollIntervalMs = 100;
    static constexpr int kDragScrollBottomZone = 20;
    static constexpr int kDragScrollTopZone = 40;
    static constexpr int kDragScrollSideZone = 20;
    // The stored text of the item replaced by the new one, the ".mbx" and ".hdx" rewritten together:
    // either both take the new text or both stay as they were. False with a beep or a message.
    bool ReplaceItemMessage(int item, const QString& newText);
    // The message that was edited (its item and own id) replaced; refused, nothing written, when
    // the item no longer carries that own id. Without a header the message's own header stays:
    // followed by a blank line and the edited text, or with bodyOnly by the edited text from the
    // end of its own header part on. With a header, the new text is that header followed by the
    // edited text.
    bool SaveEditToItem(int item, const QString& ownId, const QString& editedText, const QString& header,
                        bool bodyOnly);
    // The item's index fields from the new text, its length the text's, the offsets of the items
    // stored behind it moved by the difference.
    void UpdateItemFromText(int item, const QString& newText);
    // A record's fields from one group of eight index lines; its offset and length only with
    // withOffsets.
    static void ApplyIndexLinesToRecord(QStringView indexLines, MessageListRecord* record, bool withOffsets);
    void OnCutFromThread();
    bool UpdateCutFromThread() const;
    void CutFromThreadGuarded();
    void CutSelectedFromThread();
    bool RemoveParentLinks();
    void DropOnRow(int row);
    void AttachSelectedToRow(int row);
    bool LinkSelectedToItem(int item);
    // Row b lies in the subtree of row a.
    bool IsRowInSubtree(int a, int b) const;
    // A thread drag from the row, grabbed at the point (viewport coordinates); false (a beep when
    // refused) when none started.
    bool BeginThreadDrag(int row, const QPoint& grabbedAt);
    // The drag follows the cursor (viewport coordinates): the drop target, the edge-zone timer.
    void MoveThreadDrag(const QPoint& at);
    // The left button released at the point: the drag ends and the dragged message is dropped.
    void ReleaseThreadDrag(const QPoint& at);
    bool DragAutoScroll();
    void EndThreadDrag();
    bool IsThreadDragging() const { return draggingFlag_ != 0; }
    int DropTargetRow() const { return dropTargetRow_; }
    // The thread-edit state: 1 while an edit runs.
    static int ThreadEditFlag;

protected:
    // The whole row at once, from its item.
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    // ---- selection and reading ----
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void customEvent(QEvent* event) override;
    // Navigation keys set the keyboard-selection flag while they are down.
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // The input method's full-width blank reads on as Space does.
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // The selection dragged out for the folder tree: copy or move, never deleted here.
    void startDrag(Qt::DropActions supportedActions) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class MessageListDelegate;

    // Empties the control (one model reset) and sets the row count afterwards.
    void ResetRows(int rowCount);
    void FillRowsInItemOrder(bool newestFirst);

    // ---- appending and reload (private) ----
    // Rows for every valid item in thread order: a reply only while its head is open. With
    // openCloseFlag 8 or 16 every head is opened or closed first; true when a head changed.
    bool FillRowsInThreadOrder(int openCloseFlag);
    // The large-folder warning, once per folder change.
    void WarnIfFolderLarge();
    // Grows the arrays, keeping the items, so that extra more items fit with room to spare.
    void GrowForAppend(int extra);
    // Writes the unread count into the shown folder's ".ifx".
    void WriteFolderUnreadCount(int count) const;
    void ScrollToRow(int row);
    // The display properties of the shown folder, as the last reload read them.
    ListFolderProperties folderProperties_;

    // ---- loading and status (private) ----
    // Folder paths compare without case, as every folder lookup does; an empty path is no folder.
    static bool SamePath(const QString& a, const QString& b);
    // The arrays' growth step: MlDeltaCount within its limits.
    static int DeltaCount();
    // Both readers: the folder's two files into target (null: the list's own items), parsed whole
    // or by the quick reader's rules.
    int ReadFolderFiles(const QString& folder, MessageListRecord* target, int capacity, bool quick);
    // The shown folder's files into the list's own items as ReadFolderItems reads them; a large
    // folder's records get only their status fields here and the rest from a fill started here.
    int ReadShownFolderItems();
    // The item's index fields filled, when a fill is under way and they are not yet.
    void EnsureItemFilled(int item) const;
    // The record of an item (0 .. itemCount_ - 1), whole.
    MessageListRecord& Item(int item) const;
    void StopIndexFill();
    // The worker's notice that the fill numbered number is done: its records are taken in.
    void OnIndexFilled(quintptr number);
    // Tests fill the items and rows without the reload.
    friend struct RegListTestAccess;

    // 1 .. 4: items, capacity, counts.
    std::unique_ptr<MessageListRecord[]> items_;
    int capacity_ = 0;
    int itemCount_ = 0;
    int unreadCount_ = 0;
    int draggingFlag_ = 0;
    int markedCount_ = 0;
    // The message icons: the list's image list.
    std::vector<QImage> imageList_;
    QString folderPath_;
    ListNeighbours* neighbours_ = nullptr;
    int statusDirty_ = 0;
    int selectionSuppressed_ = 0;
    mutable std::vector<std::pair<int, int>> selectedSpans_;
    mutable bool selectedSpansValid_ = false;
    mutable bool wholeRowSpans_ = true;
    // Set while a move deletes what it copied: that deletion stays local.
    bool moveDeleting_ = false;
    // Set by a copy that the server made itself: the move that follows deletes on the server too.
    bool copiedOnServer_ = false;
    int contextMenuPending_ = 0;
    int draggedRow_ = 0;
    int dropTargetRow_ = -1;
    int customFontFlag_ = 0;
    QString sizeWarnedFolder_;
    // The column-header sort marks.
    std::array<QImage, 11> headerBitmaps_;
    int characterWidth_ = 10;
    // Thread display: order table and its length.
    std::unique_ptr<int[]> threadOrder_;
    int threadOrderLength_ = 0;
    int shownRowCount_ = 0;
    QString previousFolderPath_;
    int keyboardSelection_ = 0;
    int threadRebuildNeeded_ = 0;
    // The row table: the item of each row, capacity entries; rowCount_ of them in use.
    std::unique_ptr<int[]> rowTable_;
    int rowCount_ = 0;
    std::unique_ptr<CListCacheManeger> listCache_;
    // The fill of the shown folder's records still under way; its number tells a finished
    // fill's notice from one of a fill since dropped. Filling a record changes no state the
    // list shows: the const readers may do it.
    mutable std::unique_ptr<ListIndexFill> indexFill_;
    quintptr indexFillNumber_ = 0;
    // The list behind the store's interfaces to the mail window, from OnCreate to OnDestroy.
    std::unique_ptr<ListWindowServicesScope> windowServices_;
    int refreshNeeded_ = 1;
    int newsgroupCount_ = 0;
    std::array<QString, 100> newsgroups_;
    QString pluginSenderTitle_;
    QString pluginRecipientTitle_;
    int leftButton_ = 0;
    int rightButton_ = 0;
    int sortMarkerKey_ = 0;
    QFont listFont_;
    QFont listBoldFont_;

    // ---- columns and drawing (private) ----
    // The width set of the moment: plain, "_Wide" while a pane is collapsed, "_River" with the
    // side-by-side layout.
    enum class WidthSet { Plain, Wide, River };
    WidthSet WidthSetInUse() const;
    // Becomes TheRegList().
    void BecomeTheRegList();
    void ApplyWidthSet(WidthSet set);
    void BuildImageList();
    void LoadHeaderBitmaps();
    // Connects the header's divider drag and double click to the width settings.
    void WatchHeaderDividers();
    // The sender column shows the recipients in the shown folder; decided once per folder.
    bool ShowsRecipientColumn() const;
    // The list font or its bold twin for an item's row.
    const QFont& RowFont(int item) const;
    // The built-in picture's resource number of an icon-table entry (0 .. 33).
    static int BuiltinIconResource(int entry);
    // The image-list index of each icon-table entry.
    static std::array<int, kIconTableSize> iconTable_;
    mutable QString recipientDecidedFolder_;
    mutable bool recipientColumn_ = false;
    mutable bool recipientDecided_ = false;
    // The view font's bold twin: auto-size measures in it.
    QFont viewBoldFont_;
    QFont viewFont_;

    MessageListModel* model_ = nullptr;
    MessageListDelegate* delegate_ = nullptr;

    // ---- selection and reading (private) ----
    // Keys held down that move the selection a row or a page: what they select is shown once they
    // are released.
    static bool IsSelectionMoveKey(int key);
    // With AdjustSplitter: the attachment pane shown or hidden for the selection after a resize.
    void OnSize(int width, int height);
    // Sets the read flag of every valid selected item to read, counting and redrawing each change;
    // the selected items go to selectedItems in selection order. The last item changed, -1 none.
    int SetSelectedReadFlags(bool read, bool markDirty, QList<int>* selectedItems);
    platform::WindowTimers* timers_ = nullptr;

    // ---- sorting (private) ----
    // Connects the header's click and right click to the sort.
    void WatchSortHeader();
    // The display names of the items while a sort by name runs.
    std::vector<QString> nameSortKeys_;
    // ---- Deleting, moving, copying and purging messages (private) ----
    // The attachment paths named in the stored message of an item with the attachment flag.
    int GetAttachmentPathsOfItem(int item, QStringList* paths) const;
    // The text of the single selected message (dot-stuffing undone) and its attachment
    // references; false when not exactly one row is selected or the text is empty.
    bool ReadOnlySelectedMessage(QString* text, QStringList* references);
    // The selected message's stored text replaced by text with lines added to its header; the
    // message shown again and the attachment pane refilled.
    void ReplaceSelectedMessage(const QString& text, const QString& addedHeaderLines);
    // Index lines for the items, their offsets counted on from firstOffset by their lengths, and
    // their status lines: what a copy appends after their texts.
    // The selected rows top to bottom, or bottom to top with olderFirst.
    std::vector<int> SelectedRowsInOrder(bool olderFirst) const;
    // The offset after the last item's.
    qint64 BuildIndexTextOfItems(QString* text, qint64 firstOffset, const QList<int>& items) const;
    void BuildStatusTextOfItems(QString* text, const QList<int>& items) const;
    // ---- reading positions (private) ----
    // The row that lost the focus is remembered once it has neither focus nor selection left (a
    // click moves the focus first and the selection after). Its item, in the folder shown then.
    void RememberLeftRowOnceFree();
    int leftItem_ = -1;
    QString leftFolder_;

    // ---- Thread editing (private)
    // The common conditions of an edit: threads shown, thread editing on, nothing busy, one row
    // selected.
    bool ThreadEditAllowed() const;
    // The shown folder belongs to an IMAP4 account.
    bool IsImapFolderShown() const;
    // After a stored header changed: the thread file goes and the threads are built again.
    void RebuildAfterThreadEdit();
    // The mouse and keys of a thread drag, watched on the viewport and the list from the start.
    void WatchThreadDrag();
    friend class ThreadDragWatcher;
    QWidget* dragImage_ = nullptr;
    QPoint dragHotSpot_;
    // The cursor of the drag, viewport coordinates.
    QPoint dragCursor_;
    // ---- Opening and closing threads (private) ----
    // Thread display is on and the mail window, which alone holds a list, is shown.
    bool IsThreadDisplayUsable() const;
    // The order position of an item; -1 outside the order table.
    int OrderPositionOf(int item) const;
    // The valid replies of the head item in thread order: the order table after the head's
    // position up to the next valid head; a deleted head ends the thread, deleted replies are
    // passed over.
    QList<int> ThreadReplyItems(int head) const;
    // Those of a closed head's row; none for any other row.
    QList<int> ClosedReplyItems(int row) const;
    // The row table replaced by rows in one model reset, the selection and focus kept on their items.
    void ReplaceRows(const std::vector<int>& rows);
    // The shown folder's ".hdx" rewritten from the items, keeping the records a store appended
    // that the list has not taken in yet.
    bool RewriteIndexKeepingAppended();
    // One item's text appended to a joined text (see AppendClosedRepliesText); true when it was
    // appended or passed over, false when it no longer fits.
    bool AppendJoinedItemText(int item, QString* buffer, qint64 limit, QFile& mailbox, qint64 mailboxSize,
                              const JoinedTextForm& form, QList<int>* joinedItems) const;
    // ---- Reassembly (private)
    // The texts of the "message/partial" parts in the rows, in order, as one message.
    QString JoinPartialParts(std::span<const int> partRows);
    // After the joined message was stored: the parts to the trash when the user asked for it,
    // then the newest row selected.
    void FinishReassembly(const std::vector<int>& partItems);
};

// The list of the mail window, or null.
CRegList* TheRegList();
// A plug-in's call: its titles of the sender and recipient columns, on the mail window's list.
void ZKA_SetListColumnName(const QString& senderTitle, const QString& recipientTitle);

// Set only while CRegList::Reload runs.
extern int ListLoadingFlag;
// The sort key in force (ListSortKey); 0 none.
extern int CurrentSortKey;
// Ctrl and Shift as a sort run started; set for the run only.
extern int CtrlAtSortFlag;
extern int ShiftAtSortFlag;
// The thread display and newest-first switches in force, restored from their settings at each
// reload.
extern int ThreadViewFlag;
extern int NewItemOnTopFlag;
// Set by the list's activation when it becomes the active view.
extern int ListIsActiveFlag;

// ---- selection and reading ----
// 1 while the threads are rebuilt: selection changes show nothing meanwhile.
extern int RebuildingThreadsFlag;
// Set by the unread jump until the message it jumped to is shown.
extern int UnreadJumpPendingFlag;
// Set when the list asked the frame to reassemble a split message.
extern int ReassemblyRequestedFlag;
// 1 while the list rebuilds its selection for an upload to a server mailbox.
extern int ReconstructToServerFlag;

// ---- Marks, reply kinds, saving, rereading, finding
// Set while a message is reread from its source, and while one is stored again as received.
extern int RereadingFlag;
extern int RestoringFlag;
// Suppresses the selection-count text while every row is selected; set while it is shown.
extern int SelectionCountSuppressed;
extern int SelectionCountShown;
