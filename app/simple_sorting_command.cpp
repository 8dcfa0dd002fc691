/*
 * Edits the simple-sorting rules of one folder in a modal dialog and, when asked, sorts the
 * selected messages straight away. The folder's rules are taken from the manager as a copy,
 * sorted, and extended by the senders of the selected messages before the dialog opens. On OK the
 * edited copy replaces the folder's rules, is saved and published, and only then is the selection
 * sorted. The counts of rules in other folders travel along, because the limit on rules applies to
 * all folders together.
 */
#include "app/simple_sorting_command.h"

#include "app/sort_by_rules.h"
#include "foundation/address_text.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "mail/menu_services.h"
#include "mail/message_list_records.h"
#include "platform/modal.h"
#include "resources/string_ids.h"
#include "rules/sorting/sm_dist_dialog.h"
#include "rules/sorting/sm_dist_manager.h"
#include "shell/main_frame.h"
#include "transport/worker_threads.h"
#include "views/list/reg_list.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// At most this many senders of the selection are offered.
constexpr int kMaxOfferedSenders = 100;

// The senders of the list's selected messages that the folder's rules do not hold yet.
void OfferSelectedSenders(std::vector<SmDistRule>& rules, const QString& folder, int otherRules)
{
    CRegList* list = TheRegList();
    if (!list)
        return;
    // Addresses are compared in lower case, so a sender written with other capitals is not offered
    // again.
    QSet<QString> known;
    for (const SmDistRule& rule : rules)
        known.insert(rule.Address.toLower());
    const QString relative = CSmDistManager::RelativeFolderPath(folder);
    const MessageListRecord* records = list->Items();
    int offered = 0;
    for (const int item : list->SelectedItemsInOrder(true, false)) {
        // Both limits are checked again for each message, as rules grows in the loop: with 30
        // rules in other folders and 5 here, two offered senders bring the total to 37.
        if (offered >= kMaxOfferedSenders || otherRules + int(rules.size()) >= MaxSmDistRules)
            break;
        QString address;
        QString name;
        SplitNameAndAddress(records[item].from, address, name);
        if (address.isEmpty() || known.contains(address.toLower()))
            continue;
        // Remembered in full, before the cut to SmDistFieldMaxChars, so several selected messages
        // of one sender give one rule.
        known.insert(address.toLower());
        rules.push_back(SmDistRule{0, address.left(SmDistFieldMaxChars), name.left(SmDistFieldMaxChars), relative, {}});
        ++offered;
    }
}

}  // namespace

int OnSimpleSortingSettings(const QString& folder, QWidget* parent)
{
    if (IsBusy(0) != 0) {
        MessageBoxByStringId(NotWhileCommunicatingStringId, platform::MB_OK | platform::MB_ICONWARNING);
        return 0;
    }
    CSmDistManager& manager = GlobalSmDistManager();
    const QString relative = CSmDistManager::RelativeFolderPath(folder);
    if (relative.isEmpty())
        return 0;
    std::vector<SmDistRule> rules = manager.GetRulesForFolder(folder);
    // Sorting comes before the offer, so the new senders stand together at the end, in the order
    // of the selection.
    CSmDistManager::SortRulesByAddress(rules);
    // Must be counted before senders are offered: 40 rules in all with 6 in this folder leave 34
    // elsewhere. Counted later, the offered ones would be subtracted too.
    const int otherRules = int(manager.Rules().size()) - int(rules.size());
    OfferSelectedSenders(rules, folder, otherRules);

    CRegList* list = TheRegList();
    bool accepted = false;
    bool runNow = false;
    // The dialog lives only inside this function object; its results get out through the captured
    // accepted, runNow and rules, which change only on OK.
    platform::RunModalDialog(u"CSmDistDialog"_s, [&] {
        CSmDistDialog dialog(parent ? parent : TheMainFrame());
        dialog.destination = folder;
        dialog.destinationDisplay = TheMenuServices().MakeFolderDisplayPath(relative, true);
        dialog.rules = rules;
        dialog.otherFolderRules = otherRules;
        dialog.destinationIsShown = list && list->GetFolderPath() == folder;
        dialog.applyOnReceive = EnSmdistRecv != 0;
        dialog.applyOnSend = EnSmdistSend != 0;
        dialog.runOnSelection = EnSmdistCurrent != 0;
        const int answer = dialog.DoModal();
        if (answer == platform::IDOK) {
            accepted = true;
            EnSmdistRecv = dialog.applyOnReceive ? 1 : 0;
            EnSmdistSend = dialog.applyOnSend ? 1 : 0;
            EnSmdistCurrent = dialog.runOnSelection ? 1 : 0;
            runNow = dialog.runOnSelection;
            rules = dialog.rules;
        }
        return answer;
    });
    if (!accepted)
        return 0;
    if (!manager.ReplaceRulesForFolder(folder, rules))
        return 0;
    manager.Save();
    PublishSimpleSorting();
    if (runNow && list && !list->GetFolderPath().isEmpty()) {
        // The selected messages, moved only, by the local rule set and then the addresses.
        const int ruleSet = DistTypeForLocal;
        // The rule set is read from this global and is not an argument of the sort, so it is
        // changed for this one call and put back afterwards.
        DistTypeForLocal = 2;
        SortSelectedByRules(list->GetFolderPath(), true, false, false, true);
        DistTypeForLocal = ruleSet;
    }
    return 1;
}
