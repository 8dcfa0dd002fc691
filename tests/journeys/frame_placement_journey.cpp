// The main window comes back where the user left it: its size and place, and the side the mail
// bar was docked on, are kept at the close and read back at the next start.
#include "journey.h"

#include "foundation/mailer_settings.h"

#include <QToolBar>

namespace {

class FramePlacement : public Journey {
protected:
    bool NeedsServers() const override { return false; }

    void SetUp() override
    {
        Journey::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QString error;
        ASSERT_TRUE(peers::WriteDemoDataFolder(folder, programPath, peers::DemoAccount(), &error))
            << error.toStdString();
    }
};

TEST_F(FramePlacement, PlaceSizeAndBarSideAreReadBackAfterARestart)
{
    const ScopedSetting<int> mailBarSide(MailBarAlign);
    StartProgram();
    CMainFrame* frame = user.Frame();
    ASSERT_NE(frame->MailBar(), nullptr);
    const QRect placed(40, 30, 900, 640);
    frame->showNormal();
    frame->setGeometry(placed);
    frame->addToolBar(Qt::LeftToolBarArea, frame->MailBar());
    QApplication::processEvents();
    ASSERT_EQ(frame->toolBarArea(frame->MailBar()), Qt::LeftToolBarArea);
    CloseProgram();

    // Nothing of the first run is left in this process: what the second shows, it read back.
    MailBarAlign = 0;
    StartProgram();
    frame = user.Frame();
    ASSERT_NE(frame->MailBar(), nullptr);
    EXPECT_FALSE(frame->isMaximized());
    EXPECT_EQ(frame->geometry().size(), placed.size());
    EXPECT_EQ(frame->geometry().topLeft(), placed.topLeft());
    EXPECT_EQ(frame->toolBarArea(frame->MailBar()), Qt::LeftToolBarArea);
}

}  // namespace
