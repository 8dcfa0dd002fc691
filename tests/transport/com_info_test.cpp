/*
 * Checks what a job leaves behind when it is deleted: which process-wide busy flags it clears, and
 * whether the sound and tray icon it started are stopped. A recording JobEffects takes the place
 * of the shell and writes its calls as text into one list, so a test compares the whole sequence,
 * order included. The fixture installs that recorder before a test and puts the previous object
 * back afterwards, with both flags at 0 on either side.
 */
#include "transport/com_info.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// Records what the shell would be asked to do for a job's sound and icon.
class RecordingEffects : public JobEffects {
public:
    // Sound and icon calls share this list so that their order relative to each other can be
    // checked.
    QStringList calls;
    void StartSound(int eventId) override { calls << u"sound %1"_s.arg(eventId); }
    void StopSound() override { calls << u"stop sound"_s; }
    void StartTrayAnimation(int accountIndex, int tour) override
    {
        calls << u"icon %1 %2"_s.arg(accountIndex).arg(tour);
    }
    void StopTrayAnimation(int) override { calls << u"stop icon"_s; }
};

class ComInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetJobEffects hands back the object it replaces, and TearDown needs it to undo the swap.
        // The recorder is a member of the fixture, so a pointer to it must not stay installed
        // after the test.
        previous_ = SetJobEffects(&effects);
        ReceiveJobFlag = 0;
        SendJobFlag = 0;
    }
    void TearDown() override
    {
        SetJobEffects(previous_);
        ReceiveJobFlag = 0;
        SendJobFlag = 0;
    }
    RecordingEffects effects;
    JobEffects* previous_ = nullptr;
};

TEST_F(ComInfoTest, NewJobHasEveryJobWordZero)
{
    CComInfo job;
    EXPECT_EQ(job.tooManyReadWarning, 0);
    EXPECT_EQ(job.composer, nullptr);
    EXPECT_EQ(job.closeComposer, 0);
    EXPECT_EQ(job.doneWord, nullptr);
    EXPECT_EQ(job.receiveArg1, 0);
    EXPECT_EQ(job.receiveArg2, nullptr);
    EXPECT_EQ(job.resultWord, nullptr);
    EXPECT_EQ(job.connectedWord, nullptr);
    EXPECT_EQ(job.sound, nullptr);
    EXPECT_EQ(job.trayIcon, nullptr);
    EXPECT_EQ(job.ownsSendFlag, 0);
    EXPECT_EQ(job.ownsReceiveFlag, 0);
    EXPECT_TRUE(job.imapSessionText1.isEmpty());
}

// Deleting a job ends the busy state of its own kind only: a tour's job that does not own the
// receive flag leaves another receive's flag alone.
TEST_F(ComInfoTest, DeletionClearsOnlyTheFlagsTheJobOwns)
{
    struct Case {
        const char* name;
        bool markReceive;
        bool markSend;
        int receiveAfter;
        int sendAfter;
    };
    const Case cases[] = {
        {"unmarked", false, false, 1, 1},
        {"receive", true, false, 0, 1},
        {"send", false, true, 1, 0},
        {"both", true, true, 0, 0},
    };
    for (const Case& c : cases) {
        // Both flags start at 1, so a 0 can be traced to this job and a flag it does not own must
        // still read 1. The receive row ends as 0 and 1.
        ReceiveJobFlag = 1;
        SendJobFlag = 1;
        auto* job = new CComInfo;
        if (c.markReceive)
            job->MarkReceiveJob();
        if (c.markSend)
            job->MarkSendJob();
        delete job;
        EXPECT_EQ(ReceiveJobFlag.load(), c.receiveAfter) << c.name;
        EXPECT_EQ(SendJobFlag.load(), c.sendAfter) << c.name;
    }
}

TEST_F(ComInfoTest, SoundAndIconStartOnceAndStopWhenTheJobIsDeleted)
{
    auto* job = new CComInfo;
    job->accountIndex = 4;
    job->MarkReceiveJob();
    ReceiveJobFlag = 1;
    job->StartSoundRepeat(7);
    // The second start of each kind must be ignored, even with another argument: sound 8 and tour
    // 0 leave no entry. The 4 in the icon entry is accountIndex, which is why it is set before the
    // icon starts.
    job->StartSoundRepeat(8);
    job->StartTrayIcon(1);
    job->StartTrayIcon(0);
    EXPECT_EQ(effects.calls, (QStringList{"sound 7", "icon 4 1"}));
    delete job;
    // Sound first, then the icon; the flag is cleared with them.
    EXPECT_EQ(effects.calls, (QStringList{"sound 7", "icon 4 1", "stop sound", "stop icon"}));
    EXPECT_EQ(ReceiveJobFlag.load(), 0);
}

TEST_F(ComInfoTest, DeletingAJobWithoutSoundOrIconOnlyClearsItsFlag)
{
    SendJobFlag = 1;
    auto* job = new CComInfo;
    job->MarkSendJob();
    delete job;
    EXPECT_TRUE(effects.calls.isEmpty());
    EXPECT_EQ(SendJobFlag.load(), 0);
}

TEST_F(ComInfoTest, OnlyTheFirstRepeatedSoundOfTheProcessPlays)
{
    {
        // Leaving this block destroys both objects, yet one stop is recorded: the object that
        // never played stops nothing. After that the sound is free again, so the third object
        // plays, and its own stop is missing from the list because it is still alive at the check.
        CSoundRepeatSx first(1);
        CSoundRepeatSx second(2);
        EXPECT_TRUE(first.Playing());
        EXPECT_FALSE(second.Playing());
    }
    CSoundRepeatSx later(3);
    EXPECT_TRUE(later.Playing());
    EXPECT_EQ(effects.calls, (QStringList{"sound 1", "stop sound", "sound 3"}));
}

}  // namespace
