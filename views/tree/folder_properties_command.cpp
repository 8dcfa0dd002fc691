// The folder property sheet opened from the tree: the message-defaults page of the selected folder,
// filled from its property file and written back on OK, with the folder's and the account's icons.

#include "views/tree/folder_tree.h"

#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "mail/folder_properties.h"
#include "mail/folder_property_sheet.h"
#include "resources/string_ids.h"
#include "transport/account_table.h"
#include "views/dialogs/folder_display_props.h"
#include "views/list/pry_manager.h"
#include "views/list/reg_list.h"
#include "views/message/tesmo_view.h"
#include "views/tree/folder_color_table.h"
#include "views/tree/folder_tree_model.h"

#include <QPixmap>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

// This method works on the page objects until DoModal returns: both pages are filled beforehand
// and read back only after IDOK, so on any other result it returns before writing settings,
// records or icons itself.
void CFolderTree::ShowFolderProperties()
{
    HTREEITEM item = SelectedItem();
    // An item with no parent, or with data at or above kFirstAccountItemData, stands for an
    // account rather than a folder, so the command does nothing on it.
    if (!item || !item->Parent() || item->data >= kFirstAccountItemData)
        return;
    const QString path = FolderItemPath(item);
    if (path.isEmpty())
        return;
    // The page receives only the address of this list, so the list must live through the modal
    // loop. It is declared before the sheet and is therefore destroyed after it.
    QList<QPixmap> images;
    images.reserve(qsizetype(m_pImageList.size()));
    for (const QImage& image : m_pImageList)
        images.append(QPixmap::fromImage(image));
    CAccountManeger& accounts = TheAccountManager();
    const CFolderPropertyManeger& properties = TheFolderPropertyManager();
    auto* page = new CFolderPropertyDialog;
    properties.LoadProperties(path, page->record);
    // The record is edited in place by the page, so the icon must be remembered here to tell after
    // OK whether it changed.
    const quint32 oldIcon = page->record.folderIcon;
    page->customIconFlag = UseCustomIconToSave;
    page->imageList = &images;
    const int oldAccountIcon = accounts.GetAccountIconKind(CurrentAccountIndex);
    page->accountIconKind = oldAccountIcon;
    page->applyFontToEditing = EnableCustomFontForEditting;
    page->folderPath = path;
    page->OnInitDialog();
    CFolderPropertyPS sheet(CFolderPropertyDialog::SheetCaption(accounts.MakeFolderDisplayPathFromFull(path)), this,
                            CFolderPropertyPS::LastActivePage);
    sheet.AddPage(page, u"メッセージ"_s, [page] { return page->OnOK(); });
    auto* display = new CPryPage;
    FillFolderDisplayPage(display, path);
    display->OnInitDialog();
    sheet.AddPage(display, u"表示"_s, [display] { return display->OnOK(); });
    if (sheet.DoModal() != IDOK)
        return;
    ApplyFolderDisplayPage(*display, path);
    // A failed write only warns. The steps below still run, so the settings and icons chosen on
    // the page take effect even then.
    if (!properties.SaveProperties(path, page->record))
        MessageBoxByStringId(FolderPropertyWriteErrorStringId, MB_OK | MB_ICONWARNING);
    UseCustomIconToSave = page->customIconFlag;
    EnableCustomFontForEditting = page->applyFontToEditing;
    // The page's flag goes into UseCustomIconToSave, while this test reads UseCustomIcon. Changing
    // the flag in the sheet therefore does not by itself make the tree redraw its icons here.
    if (UseCustomIcon && page->record.folderIcon != oldIcon)
        SetItemClass(path, -1);
    accounts.SetAccountIconKind(CurrentAccountIndex, page->accountIconKind);
    if (UseCustomIcon && page->accountIconKind != oldAccountIcon) {
        // The lookup gives null when no top-level item bears the account's name. The new icon kind
        // is already stored by then, and only the redraw is skipped.
        if (HTREEITEM accountItem = GetAccountRootItem(CurrentAccountIndex)) {
            const int image = GetAccountImage(CurrentAccountIndex);
            m_model->SetImages(accountItem, image, image);
        }
    }
    if (CTesmoView* view = MailMessageView())
        view->ApplyFolderDisplaySettings(path);
}

namespace {

// These two only give the colour pickers something to show for a slot that has no colour. They are
// not stored unless the slot's apply box is on.
constexpr quint32 kDefaultTextColor = 0;
constexpr quint32 kDefaultBackgroundColor = 0xFFFFFFu;

// The manager that holds the folder's record: the list's own when it shows the folder.
bool ListShowsFolder(const QString& path)
{
    const CRegList* list = TheRegList();
    return list && CFolderTree::SameFolderPath(list->GetFolderPath(), path);
}

}  // namespace

void CFolderTree::FillFolderDisplayPage(CPryPage* page, const QString& path) const
{
    FolderDisplayProps record;
    CPryManeger::LoadRecord(path, &record);
    page->replyTagMode = int(record.ReplyTagMode);
    page->displayTagMode = int(record.DisplayTagMode);
    page->showRecipient = int(record.ShowRecipient);
    page->replyMark = int(record.ReplyMark);
    page->removeReAfterTag = int(record.RemoveReAfterTag);
    page->baseOrder = int(record.BaseOrder);
    page->decodeWords = (record.Flags & kPryFlagDecodeWordsInBody) != 0 ? 1 : 0;
    page->noOutsideJump = (record.Flags & kPryFlagNoOutsideUnreadJump) != 0 ? 1 : 0;
    // The two flag bits become one three-way choice: 1 opens all threads, 2 closes all, 0 does
    // neither. If both bits are set, opening wins.
    page->threadState = (record.Flags & kPryFlagOpenAllThreads) != 0    ? 1
                        : (record.Flags & kPryFlagCloseAllThreads) != 0 ? 2
                                                                        : 0;
    page->saveListSortType = SaveListSortType;
    // Slot order is account text, account background, folder text, folder background.
    // ApplyFolderDisplayPage relies on the same order when it writes them back.
    std::array<quint32, 4> colors{};
    GetFolderColors(CurrentAccountIndex, &colors[0], &colors[1], path, &colors[2], &colors[3]);
    for (size_t slot = 0; slot < 4; ++slot) {
        const bool set = colors[slot] != kFolderColorNotSet;
        page->apply[slot] = set ? 1 : 0;
        // Even slots are text and odd ones background, so an unset slot 2 shows black and an unset
        // slot 3 shows white.
        page->colors[slot] = set ? colors[slot] : (slot % 2 == 0 ? kDefaultTextColor : kDefaultBackgroundColor);
    }
    page->enFolderOrder = EnFolderOrder;
    page->folderPath = path;
    page->names = GetSiblingOrder(path);
}

void CFolderTree::ApplyFolderDisplayPage(const CPryPage& page, const QString& path)
{
    // When the list shows this folder the shared manager does the saving, so that it does not go
    // on with an outdated record. Otherwise a temporary one serves and the shared one is left
    // alone.
    const bool shown = ListShowsFolder(path);
    CPryManeger own;
    CPryManeger& manager = shown ? ThePryManeger() : own;
    FolderDisplayProps record;
    // The record is read again and only the page's fields are replaced, so whatever else it holds
    // survives the save.
    CPryManeger::LoadRecord(path, &record);
    const FolderDisplayProps old = record;
    const int oldSaveListSortType = SaveListSortType;
    const int oldEnFolderOrder = EnFolderOrder;
    // A combo box with nothing selected gives -1, which would turn into 4294967295 as a quint32.
    // It is stored as 0 instead.
    const auto comboValue = [](int value) { return quint32(value < 0 ? 0 : value); };
    record.ReplyTagMode = comboValue(page.replyTagMode);
    record.DisplayTagMode = comboValue(page.displayTagMode);
    record.ShowRecipient = quint32(page.showRecipient);
    record.ReplyMark = comboValue(page.replyMark);
    record.RemoveReAfterTag = quint32(page.removeReAfterTag);
    record.BaseOrder = comboValue(page.baseOrder);
    // Only the four bits the page controls are cleared, and the others pass through. Clearing both
    // thread bits first means that at most one of them is set afterwards.
    quint32 flags = record.Flags
                    & ~(kPryFlagDecodeWordsInBody | kPryFlagNoOutsideUnreadJump | kPryFlagOpenAllThreads
                        | kPryFlagCloseAllThreads);
    if (page.decodeWords)
        flags |= kPryFlagDecodeWordsInBody;
    if (page.noOutsideJump)
        flags |= kPryFlagNoOutsideUnreadJump;
    if (page.threadState == 1)
        flags |= kPryFlagOpenAllThreads;
    else if (page.threadState == 2)
        flags |= kPryFlagCloseAllThreads;
    record.Flags = flags;
    SaveListSortType = page.saveListSortType;
    EnFolderOrder = page.enFolderOrder;
    manager.Save(path, &record);

    if (CRegList* list = TheRegList(); list && shown) {
        // A new order or sort type needs the rows built again, whereas a change in tags or
        // recipients only alters how present rows are painted. The save above comes first, so a
        // reload can find the new record.
        if (record.BaseOrder != old.BaseOrder || SaveListSortType != oldSaveListSortType)
            list->Reload(path, true);
        else if (record.DisplayTagMode != old.DisplayTagMode || record.ShowRecipient != old.ShowRecipient)
            list->viewport()->update();
        // The exclusive or leaves the bit set only when it differs between old and new, so the
        // open message is shown again just when word decoding was switched.
        if ((record.Flags ^ old.Flags) & kPryFlagDecodeWordsInBody)
            list->ShowSelectedMessage();
    }

    std::array<quint32, 4> oldColors{};
    GetFolderColors(CurrentAccountIndex, &oldColors[0], &oldColors[1], path, &oldColors[2], &oldColors[3]);
    // With no box ticked and no colour stored there is nothing to write. A stored colour still
    // counts when all boxes are cleared, because it then has to be reset to kFolderColorNotSet.
    const bool anyApplied
        = std::any_of(page.apply.begin(), page.apply.end(), [](int a) { return a != 0; })
          || std::any_of(oldColors.begin(), oldColors.end(), [](quint32 c) { return c != kFolderColorNotSet; });
    if (anyApplied) {
        std::array<quint32, 4> colors{};
        for (size_t slot = 0; slot < 4; ++slot)
            colors[slot] = page.apply[slot] ? page.colors[slot] : kFolderColorNotSet;
        SetFolderColors(CurrentAccountIndex, colors[0], colors[1], path, colors[2], colors[3]);
        SaveFolderColors();
        viewport()->update();
    }
    SetSiblingOrder(path, page.names);
    SaveFolderColors();
    // A switch of the ordering mode affects the whole tree. Otherwise only the names on this
    // folder's level can have moved, so sorting its parent's children is enough.
    if (EnFolderOrder != oldEnFolderOrder) {
        SortAllFolders();
    } else if (HTREEITEM item = GetItemOfPath(path); item && item->Parent()) {
        SortChildItems(item->Parent());
    }
}
