// The account sheet's sorting-rule page as the sheet makes it: where the administrator fixes the
// current account's sorting settings, every control of the page is disabled; elsewhere it is
// usable.
#include "app/sorting_rule_pages.h"
#include "foundation/admin_profile.h"
#include "rules/sorting/dist_dialog.h"
#include "settings/account/account_sheet_page.h"
#include "support/current_account_guard.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>

TEST(SortingRulePages, TheAdministratorsLockOfTheAccountDisablesEveryControl)
{
    const CurrentAccountGuard account;
    for (const int locked : {0, 1}) {
        AdminLocks.dist[CurrentAccountGuard::kIndex] = locked;
        const std::unique_ptr<AccountSheetPage> page = MakeDistSheetPage();
        page->Fill();
        page->OnInitDialog();
        for (const int id : {CDistDialog::AddId, CDistDialog::DeleteId, CDistDialog::OptionsId}) {
            const auto* button = page->findChild<QPushButton*>(QString::number(id));
            ASSERT_NE(button, nullptr) << id;
            EXPECT_EQ(button->isEnabled(), locked == 0) << id;
        }
        EXPECT_EQ(page->findChild<QComboBox*>(QString::number(CDistDialog::Item1Id))->isEnabled(), locked == 0);
        EXPECT_EQ(page->findChild<QListWidget*>(QString::number(CDistDialog::ListId))->isEnabled(), locked == 0);
    }
}
