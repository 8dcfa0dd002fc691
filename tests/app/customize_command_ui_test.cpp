// 32873 カスタマイズ in the started program: OK copies the pages back into the live user tools and
// saves them, Cancel leaves everything as it was, and a running list operation refuses the command
// with a beep and no dialog.

#include "started_app.h"

#include "app/customize_command.h"
#include "app/tesmo_app.h"
#include "extensions/tool_dialog.h"
#include "support/beep_counter.h"
#include "support/modal_dialog_driver.h"
#include "transport/worker_threads.h"

#include <gtest/gtest.h>

namespace {

class CustomizeCommandTest : public StartedApp {
protected:
    void SetUp() override
    {
        StartApp(false);
        saved_ = TheMenuToolManager().tools;
        savedCount_ = TheMenuToolManager().toolCount;
        TheMenuToolManager().toolCount = 1;
        TheMenuToolManager().tools[0]
            = UserToolRecord{UserToolRecord::Macro, u"整形"_s, u"format"_s, {}, {}, 0, 0, 0, 0};
    }
    void TearDown() override
    {
        TheMenuToolManager().tools = saved_;
        TheMenuToolManager().toolCount = savedCount_;
        StartedApp::TearDown();
    }
    // Opens the command; the tools page gets a separator, and the dialog ends with accepted.
    int AddSeparatorAndEnd(bool accepted)
    {
        ModalDialogDriver driver([accepted](QDialog* dialog) {
            // The page has no meta-object of its own: found by its dialog id.
            auto* tools
                = dynamic_cast<CToolDialog*>(dialog->findChild<QWidget*>(QString::number(CToolDialog::TemplateId)));
            ASSERT_NE(tools, nullptr) << "the customize dialog did not open on the user tools";
            tools->OnNew(UserToolRecord::Separator);
            if (accepted)
                dialog->accept();
            else
                dialog->reject();
        });
        RunCustomizeCommand(*app);
        return driver.requests;
    }

    std::array<UserToolRecord, kMaxUserTools> saved_;
    int savedCount_ = 0;
};

TEST_F(CustomizeCommandTest, OkCopiesThePagesBackAndCancelLeavesThem)
{
    EXPECT_EQ(AddSeparatorAndEnd(false), 1);
    EXPECT_EQ(TheMenuToolManager().toolCount, 1);
    EXPECT_EQ(AddSeparatorAndEnd(true), 1);
    ASSERT_EQ(TheMenuToolManager().toolCount, 2);
    EXPECT_EQ(TheMenuToolManager().tools[0].title, u"整形"_s);
    EXPECT_EQ(TheMenuToolManager().tools[1].kind, quint32(UserToolRecord::Separator));
}

TEST_F(CustomizeCommandTest, ARunningListOperationRefusesTheCommand)
{
    const BeepCounter counter;
    ListOperationFlag = 1;
    const int requests = AddSeparatorAndEnd(true);
    ListOperationFlag = 0;
    EXPECT_EQ(requests, 0);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(TheMenuToolManager().toolCount, 1);
}

}  // namespace
