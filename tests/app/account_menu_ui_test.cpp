// The account pop-up's commands on the started program: the current account carries the check,
// and the command is refused while the list works on an IMAP4 server.

#include "started_app.h"

#include "app/menu_bar.h"
#include "support/beep_counter.h"
#include "shell/main_frame.h"
#include "views/list/reg_list.h"

namespace {

using AccountMenuTest = StartedApp;

TEST_F(AccountMenuTest, TheCurrentAccountIsCheckedAndABusyListRefuses)
{
    StartApp(true);
    MenuBar* bar = TheMenuBar(*app);
    ASSERT_NE(bar, nullptr);
    const int current = kSelectAccountCommand + CurrentAccountIndex;
    EXPECT_EQ(MenuBar::TargetOf(current), MenuBar::Target::Frame);
    EXPECT_TRUE(bar->CommandState(current).enabled);
    EXPECT_TRUE(bar->CommandState(current).checked);
    EXPECT_FALSE(bar->CommandState(current + 1).checked);

    BeepCounter counter;
    EXPECT_TRUE(bar->Dispatch(current));
    EXPECT_EQ(beeps, 0);
    const ScopedSetting busy(ListImapOperationFlag, 1);
    EXPECT_TRUE(bar->Dispatch(current));
    EXPECT_EQ(beeps, 1);
}

}  // namespace
