#include "settings/account/account_settings_sheet.h"

#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/program_data_file.h"
#include "platform/beep.h"
#include "platform/modal.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "settings/account/account_sheet_page.h"
#include "settings/account/common_set_ps_sheet.h"
#include "shell/main_frame.h"
#include "transport/account_table.h"
#include "transport/worker_threads.h"

#include <algorithm>
#include <iterator>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The frame's operation flag for as long as the sheet is open, on every way out.
class FrameOperation {
public:
    FrameOperation() { FrameOperationFlag = 1; }
    ~FrameOperation() { FrameOperationFlag = 0; }
    FrameOperation(const FrameOperation&) = delete;
    FrameOperation& operator=(const FrameOperation&) = delete;
};

// The position of a page's dialog id in an order; pages the order does not know come after it.
template <size_t N>
qsizetype PositionIn(const int (&order)[N], const AccountSheetPage* page)
{
    return std::distance(std::begin(order), std::find(std::begin(order), std::end(order), page->templateId));
}

template <size_t N>
std::vector<AccountSheetPage*> InOrder(const int (&order)[N], const std::vector<AccountSheetPage*>& pages)
{
    std::vector<AccountSheetPage*> sorted = pages;
    std::stable_sort(sorted.begin(), sorted.end(), [&order](const AccountSheetPage* a, const AccountSheetPage* b) {
        return PositionIn(order, a) < PositionIn(order, b);
    });
    return sorted;
}

}  // namespace

bool AccountSheetRefusedNow()
{
    if (ListImapOperationFlag == 0 && ListOperationFlag == 0)
        return false;
    platform::RefusalBeep();
    return true;
}

int AccountSettingsSheet::OnAccountSettings()
{
    if (AccountSheetRefusedNow())
        return 0;
    const FrameOperation operation;
    CAccountManeger& accounts = TheAccountManager();
    const int account = CurrentAccountIndex;
    const bool wasImap4 = accounts.HasAccountFlag(account, kFlagImap4);

    // Every page is made; the detail page takes part only when the detail settings are on.
    std::vector<std::unique_ptr<AccountSheetPage>> made;
    std::vector<AccountSheetPage*> pages;
    for (const AccountPageMaker& maker : makers) {
        std::unique_ptr<AccountSheetPage> page = maker ? maker() : nullptr;
        if (!page)
            continue;
        if (page->templateId != kAccountDetailPage || EnDetailSetting != 0)
            pages.push_back(page.get());
        made.push_back(std::move(page));
    }
    // The pages outlive the sheet, which hands them back when it goes.
    const std::vector<AccountSheetPage*> tabOrder = InOrder(kAccountPageTabOrder, pages);
    int first = startPage;
    if (const int wanted = std::exchange(startPageId, 0); wanted != 0) {
        // A page that is not there leaves the sheet on its first page.
        const auto found = std::find_if(tabOrder.begin(), tabOrder.end(),
                                        [wanted](const AccountSheetPage* page) { return page->templateId == wanted; });
        first = found == tabOrder.end() ? 0 : int(found - tabOrder.begin());
    }
    CCommonSetPS sheet(StringTableText(AccountSettingsCaptionStringId) + u" : "_s + accounts.GetAccountName(account),
                       nullptr, first);
    const std::vector<AccountSheetPage*> fillOrder = InOrder(kAccountPageFillOrder, pages);
    for (AccountSheetPage* page : fillOrder)
        page->Fill();
    for (AccountSheetPage* page : tabOrder)
        sheet.AddPage(page);

    const int answer = platform::RunModalDialog(u"CCommonSetPS"_s, [&sheet] { return sheet.DoModal(); });
    startPage = sheet.lastActivePage;
    if (answer != platform::IDOK)
        return platform::IDCANCEL;

    for (AccountSheetPage* page : fillOrder)
        page->Apply();
    if (!DataFolders.dataFile.isEmpty())
        DataFile.SaveDataFile(DataFolders.dataFile, false);
    // Options that stand in for a settings file that could not be read become the account's only
    // once the user has seen the receive options among them: written unseen, the stand-ins would
    // delete from the server the mail the user keeps there.
    const bool receiveOptionsSeen = std::any_of(pages.begin(), pages.end(), [](const AccountSheetPage* page) {
        return page->templateId == kAccountReceivePage;
    });
    if (receiveOptionsSeen)
        accounts.SetDefaultSettingsRefused(false);
    accounts.SaveAccountSettingsFile(nullptr);
    if (!wasImap4 && CurrentAccountIndex == account && accounts.HasAccountFlag(account, kFlagImap4))
        MessageBoxByStringId(ImapFolderReloadAdviceStringId, MB_OK | MB_ICONINFORMATION);
    return platform::IDOK;
}
