// The new-mail notice at the end of a receive tour.

#include "frame_fakes.h"

#include "mail/mail_manager.h"
#include "shell/sound_manager.h"
#include "support/scoped_setting.h"

using namespace Qt::StringLiterals;

namespace {

class NewMailNoticeTest : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        previousWindows_ = SetNewMailWindows(&popups);
        TRPopupDetail = 0;
        for (int account = 0; account < kMaxAccounts; ++account)
            TheMailManager().SetAccountNewMailCount(account, 0);
    }
    void TearDown() override
    {
        SetNewMailWindows(previousWindows_);
        for (int account = 0; account < kMaxAccounts; ++account)
            TheMailManager().SetAccountNewMailCount(account, 0);
        FrameFixture::TearDown();
    }

    PopupRecorder popups;
    NewMailWindows* previousWindows_ = nullptr;
    const ScopedSetting<int> popup_{EnNewMailPopup}, tourPopup_{TRPopupForNewMail}, detail_{TRPopupDetail};
};

TEST_F(NewMailNoticeTest, TheSwitchOfTheRunningKindOfReceiveDecidesAndOnlyNewMailOpensThePopup)
{
    struct Case {
        const char* name;
        int periodicTour;
        int enNewMailPopup;
        int trPopupForNewMail;
        int newMailOfSecond;
        bool popup;
    };
    const Case cases[] = {
        {"outside a periodic tour the pop-up switch applies", 0, 1, 0, 2, true},
        {"outside a periodic tour with the pop-up switch off", 0, 0, 1, 2, false},
        {"a periodic tour has its own switch", 1, 0, 1, 2, true},
        {"a periodic tour with its own switch off", 1, 1, 0, 2, false},
        {"no account of the list brought mail", 0, 1, 1, 0, false},
    };
    // An index outside the table stands in the list too: it is passed over.
    const int accounts[] = {4, 77, 9};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        popups.popup.reset();
        TourReceiveFlag = c.periodicTour;
        EnNewMailPopup = c.enNewMailPopup;
        TRPopupForNewMail = c.trPopupForNewMail;
        TheMailManager().SetAccountNewMailCount(9, c.newMailOfSecond);
        EXPECT_EQ(frame->NotifyNewMail(accounts, 3), c.popup ? 1 : 0);
        ASSERT_EQ(popups.popup.has_value(), c.popup);
        if (c.popup) {
            EXPECT_EQ(popups.popup->news[9], 2);
            EXPECT_EQ(popups.popup->news[4], 0);
        }
    }
    TourReceiveFlag = 0;
}

TEST_F(NewMailNoticeTest, APeriodicReceiveWithTheSoundSwitchWaitsForTheQualifyingSound)
{
    const ScopedSetting<int> soundSwitch(TRPopupSound, 1), qualifying(NMPSound, 7);
    const int accounts[] = {9};
    TheMailManager().SetAccountNewMailCount(9, 1);
    TRPopupForNewMail = 1;
    EnNewMailPopup = 1;
    struct Case {
        const char* name;
        int periodicTour;
        int playedIndex;  // -1: no sound played
        bool popup;
    };
    const Case cases[] = {
        {"no sound played", 1, -1, false},
        {"another event's sound", 1, 2, false},
        {"the qualifying event's sound", 1, 6, true},
        {"a normal receive does not wait", 0, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        popups.popup.reset();
        TheSoundManager().ClearNewMailSoundFlag();
        TourReceiveFlag = c.periodicTour;
        if (c.playedIndex >= 0)
            TheSoundManager().PlayEventSoundOnce(c.playedIndex);
        EXPECT_EQ(frame->NotifyNewMail(accounts, 1), c.popup ? 1 : 0);
        EXPECT_EQ(popups.popup.has_value(), c.popup);
    }
    TourReceiveFlag = 0;
    TheSoundManager().ClearNewMailSoundFlag();
}

}  // namespace
