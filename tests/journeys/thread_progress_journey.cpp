// Threads of a folder of 6,000 messages: thread display turned on searches the threads of the
// inbox, and while it does the status bar shows a progress bar at the left of its first pane with
// the percentage text beside it; at the end both are gone. A transfer's status word is set aside
// while the bar shows, and is back afterwards. Shown newest first and then as threads again, the
// list reads the thread file the search wrote and shows no bar.
#include "journey.h"

#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "shell/main_frame.h"
#include "shell/tesmo_status_bar.h"
#include "support/large_folder.h"
#include "transport/transfer_progress.h"
#include "views/list/reg_list.h"

#include <QChildEvent>
#include <algorithm>
#include <optional>
#include <QPointer>
#include <QProgressBar>

namespace {

constexpr int kMessages = 6000;

// Watches the status bar: the progress bar it makes, and every time that bar is painted, what it
// and the status bar show at that moment.
class ProgressWatch : public QObject {
public:
    struct Sight {
        int value = 0;
        int maximum = 0;
        QString paneText;
        int transferStatus = -1;
    };

    ProgressWatch(CTesmoStatusBar& status, UserDriver& user) : status_(status), user_(user)
    {
        status_.installEventFilter(this);
    }
    ~ProgressWatch() override { status_.removeEventFilter(this); }

    std::vector<Sight> sights;
    int barsMade = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A child is announced while it is still being made: what it is shows once it paints.
        if (watched == &status_ && event->type() == QEvent::ChildAdded) {
            static_cast<QChildEvent*>(event)->child()->installEventFilter(this);
        } else if (auto* bar = qobject_cast<QProgressBar*>(watched); bar && event->type() == QEvent::Paint) {
            if (std::find(bars_.begin(), bars_.end(), bar) == bars_.end()) {
                bars_.push_back(bar);
                ++barsMade;
            }
            sights.push_back({bar->value(), bar->maximum(), user_.StatusPanes().value(0), TransferStatusWord.load()});
        }
        return false;
    }

private:
    CTesmoStatusBar& status_;
    UserDriver& user_;
    std::vector<QPointer<QProgressBar>> bars_;
};

class ThreadProgress : public Journey {
protected:
    bool NeedsServers() const override { return false; }

    void SetUp() override
    {
        Journey::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(WriteDemoAccountWithInbox([&](const QString& path) {
            inbox = path;
            ASSERT_TRUE(large_folder::Write(inbox, kMessages));
        }));
    }

    QString inbox;
};

TEST_F(ThreadProgress, ASearchOfSixThousandMessagesShowsItsBarAndTheThreadFileNone)
{
    StartProgram();
    OpenFolder(u"受信"_s);
    CRegList* list = TheRegList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(user.WaitFor([list] { return list->GetRowCount() == kMessages; }, u"the inbox's 6,000 rows"_s));
    CMainFrame* frame = TheMainFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->StatusBar(), nullptr);
    ASSERT_EQ(ThreadViewFlag, 0);

    // A transfer had shown its text; then thread display is turned on.
    TransferStatusWord = 1;
    std::optional<ProgressWatch> watch(std::in_place, *frame->StatusBar(), user);
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_THREAD_DISPLAY));
    ASSERT_EQ(ThreadViewFlag, 1);
    ASSERT_EQ(list->GetRowCount(), kMessages);

    // One bar, of range 0 .. 60 once the search starts, painted as it moved. The bar moves first
    // and the text after it: a paint sees the percentage of its step or of the step before.
    EXPECT_EQ(watch->barsMade, 1);
    ASSERT_FALSE(watch->sights.empty());
    constexpr int kSteps = kMessages / 100;
    const auto text = [](int step) { return StringTableText(ThreadInfoBuildingStringId).arg(step * 100 / kSteps); };
    int lastValue = 0;
    for (const ProgressWatch::Sight& sight : watch->sights) {
        EXPECT_EQ(sight.transferStatus, 0) << "the transfer's word is set aside while the bar shows";
        // Painted as it was made, or reset by its range, before the first step.
        if (sight.maximum != kSteps || sight.value < 0)
            continue;
        EXPECT_GE(sight.value, lastValue);
        lastValue = sight.value;
        EXPECT_TRUE(sight.paneText == text(sight.value) || sight.paneText == text(std::max(sight.value - 1, 0)))
            << sight.value << " " << sight.paneText.toStdString();
    }
    EXPECT_EQ(lastValue, kSteps - 1) << "the bar went through the whole search";
    // Gone at the end; the pane empty again and the transfer's word back.
    EXPECT_EQ(frame->StatusBar()->Progress(), nullptr);
    EXPECT_EQ(frame->StatusBar()->findChild<QProgressBar*>(), nullptr);
    EXPECT_EQ(user.StatusPanes().value(0), QString());
    EXPECT_EQ(TransferStatusWord.load(), 1);
    TransferStatusWord = 0;

    // Newest first, then threads again: the thread file the search wrote serves; no search, no
    // bar.
    watch.emplace(*frame->StatusBar(), user);
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_NEWEST_FIRST));
    ASSERT_EQ(ThreadViewFlag, 0);
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_THREAD_DISPLAY));
    ASSERT_EQ(ThreadViewFlag, 1);
    EXPECT_EQ(watch->barsMade, 0);
    watch.reset();
}

}  // namespace
