// The folder property sheet opened from the tree: the message-defaults page of the selected folder,
// filled from its property file and written back on OK, with the folder's and the account's icons.

#include "views/tree/folder_tree.h"

#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "mail/folder_properties.h"
#include "mail/folder_property_sheet.h"
#include "resources/string_ids.h"
#include "transport/account_table.h"
#include "views/message/tesmo_view.h"

#include <QPixmap>

using namespace Qt::StringLiterals;

void CFolderTree::ShowFolderProperties()
{
    HTREEITEM item = SelectedItem();
    if (!item || !item->Parent() || item->data >= kFirstAccountItemData)
        return;
    const QString path = FolderItemPath(item);
    if (path.isEmpty())
        return;
    QList<QPixmap> images;
    images.reserve(qsizetype(m_imageList.size()));
    for (const QImage& image : m_imageList)
        images.append(QPixmap::fromImage(image));
    CAccountManeger& accounts = TheAccountManager();
    const CFolderPropertyManeger& properties = TheFolderPropertyManager();
    auto* page = new CFolderPropertyDialog;
    properties.LoadProperties(path, page->record);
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
    if (sheet.DoModal() != IDOK)
        return;
    if (!properties.SaveProperties(path, page->record))
        MessageBoxByStringId(FolderPropertyWriteErrorStringId, MB_OK | MB_ICONWARNING);
    UseCustomIconToSave = page->customIconFlag;
    EnableCustomFontForEditting = page->applyFontToEditing;
    if (UseCustomIcon && page->record.folderIcon != oldIcon)
        SetItemClass(path, -1);
    accounts.SetAccountIconKind(CurrentAccountIndex, page->accountIconKind);
    if (UseCustomIcon && page->accountIconKind != oldAccountIcon) {
        if (HTREEITEM accountItem = GetAccountRootItem(CurrentAccountIndex)) {
            const int image = GetAccountImage(CurrentAccountIndex);
            m_model->SetImages(accountItem, image, image);
        }
    }
    if (CTesmoView* view = MailMessageView())
        view->ApplyFolderDisplaySettings(path);
}
