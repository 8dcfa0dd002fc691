/*
 * Runs the reject and spam list dialogs on copies of the managers' lists and of the global
 * settings, and writes them back only on OK. Both follow one path: refuse while communicating,
 * copy in, offer texts taken from a message, show the dialog, copy out, then save the list and the
 * settings. The two dialogs share one global, ToTrashCurrentSelected, while their modes, sort
 * types and column widths are separate. The menu commands and the AppRuleListDialogs methods only
 * forward to these two functions.
 */
#include "app/reject_lists_command.h"

#include "addressbook/adr_maneger.h"
#include "app/tesmo_app.h"
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "platform/modal.h"
#include "resources/string_ids.h"
#include "rules/reject/reject_manager.h"
#include "rules/reject/spam_list_dialog.h"
#include "rules/reject/spam_manager.h"
#include "shell/main_frame.h"
#include "transport/com_info.h"

namespace {

bool RefusedWhileCommunicating()
{
    if (IsBusy(0) == 0 && SendJobFlag == 0 && ReceiveJobFlag == 0)
        return false;
    MessageBoxByStringId(NotWhileCommunicatingStringId, MB_OK | MB_ICONWARNING);
    return true;
}

void CopyIn(const SpamRuleList& list, SpamListDialogBase& dialog)
{
    // The dialog edits its own copy of the entries, so leaving it without OK changes nothing in
    // the manager's list.
    dialog.m_entries.assign(list.entries.get(), list.entries.get() + list.count);
    dialog.m_toTrashCurrentSelected = ToTrashCurrentSelected;
}

void CopyOut(const SpamListDialogBase& dialog, SpamRuleList& list)
{
    // The list is emptied first because Append adds to what is there; without this each OK would
    // repeat the old entries.
    list.Reset(0);
    for (const SpamRule& rule : dialog.m_entries)
        list.Append(rule);
    ToTrashCurrentSelected = dialog.m_toTrashCurrentSelected;
}

// The texts offered from a message, each no longer than an entry's text may be.
void OfferNewEntries(const FilterFieldTexts* newEntries, SpamListDialogBase& dialog)
{
    if (!newEntries)
        return;
    // m_candidates is indexed by the position in newEntries, so it needs at least as many places
    // as FilterFieldTexts has.
    for (size_t i = 0; i < newEntries->size(); ++i)
        dialog.m_candidates[i] = (*newEntries)[i].left(kMaxEntryTextLength);
    dialog.m_hasCandidates = true;
}

}  // namespace

int OpenRejectListDialog(CTesmoApp& app, const FilterFieldTexts* newEntries)
{
    if (RefusedWhileCommunicating())
        return 0;
    CRejectManager& manager = TheRejectManager();
    CRejectmDialog dialog(app.mainFrame.get());
    CopyIn(manager.list, dialog);
    OfferNewEntries(newEntries, dialog);
    dialog.m_mode = RejectMode;
    dialog.m_sortType = RmSortType;
    dialog.m_addPrevType = RmAddPrevType;
    dialog.m_columnWidths = {RmTypeLen, RmRstrLen, RmRcountLen};
    // These two go straight to the manager and not to the dialog's copy, so what they do is not
    // taken back by Cancel.
    dialog.showLog = [&manager] { manager.ShowLog(); };
    dialog.importLog = [&manager] { manager.ImportLogToTrash(); };
    // Any answer but OK drops everything, including changed column widths and sort type.
    if (dialog.DoModal() != platform::IDOK)
        return 0;
    CopyOut(dialog, manager.list);
    RejectMode = dialog.m_mode;
    RmSortType = dialog.m_sortType;
    RmAddPrevType = dialog.m_addPrevType;
    // The indexes follow the order in which m_columnWidths was filled above: type, text, count.
    // Change both places together.
    RmTypeLen = dialog.m_columnWidths[0];
    RmRstrLen = dialog.m_columnWidths[1];
    RmRcountLen = dialog.m_columnWidths[2];
    manager.SaveList();
    SaveSettings(app.profilePath);
    return 1;
}

int OpenSpamListDialog(CTesmoApp& app, const FilterFieldTexts* newEntries)
{
    if (RefusedWhileCommunicating())
        return 0;
    CSpamManager& manager = TheSpamManager();
    CSpamDialog dialog(app.mainFrame.get());
    CopyIn(manager.list, dialog);
    OfferNewEntries(newEntries, dialog);
    dialog.m_mode = SpmMode;
    dialog.m_sortType = SpmSortType;
    dialog.m_addPrevType = SpmAddPrevType;
    dialog.m_columnWidths = {SpmTypeLen, SpmRstrLen, SpmRcountLen};
    dialog.m_checkAdrb = SpamCheckAdrb;
    dialog.m_notJa = SpamNotJa;
    dialog.m_allEq = SpamAllEq;
    dialog.m_delFromServ = SpamDelFromServ;
    if (dialog.DoModal() != platform::IDOK)
        return 0;
    CopyOut(dialog, manager.list);
    SpmMode = dialog.m_mode;
    SpmSortType = dialog.m_sortType;
    SpmAddPrevType = dialog.m_addPrevType;
    SpmTypeLen = dialog.m_columnWidths[0];
    SpmRstrLen = dialog.m_columnWidths[1];
    SpmRcountLen = dialog.m_columnWidths[2];
    SpamCheckAdrb = dialog.m_checkAdrb;
    SpamNotJa = dialog.m_notJa;
    SpamAllEq = dialog.m_allEq;
    SpamDelFromServ = dialog.m_delFromServ;
    manager.SaveList();
    // Comes after the globals are assigned, since only the profile path is passed here and the new
    // values are held in those globals.
    SaveSettings(app.profilePath);
    // The address-book test may have been switched on: the index it reads is built now.
    TheAdrManeger().BuildAddressIndex();
    return 1;
}

void RunRejectListCommand(CTesmoApp& app)
{
    OpenRejectListDialog(app, nullptr);
}

void RunSpamListCommand(CTesmoApp& app)
{
    OpenSpamListDialog(app, nullptr);
}

int AppRuleListDialogs::OpenRejectListDialog(const FilterFieldTexts* newEntries)
{
    // The leading :: selects the free function. Without it the name would find this member, which
    // takes one argument, and the call would not compile.
    return ::OpenRejectListDialog(app_, newEntries);
}

int AppRuleListDialogs::OpenSpamListDialog(const FilterFieldTexts* newEntries)
{
    return ::OpenSpamListDialog(app_, newEntries);
}
