/*
 * Drives the sound page through its own controls, without showing it. FillSoundPage hands the page
 * a copy of the manager's table and OnInitDialog puts the copy into the controls. Edits go back
 * into that copy when the group changes or the page is left, and both are refused while a row is
 * bad; the table itself changes only with ApplySoundPage. The group shown last is remembered in a
 * static member, so the fixture sets it to 0 before it makes a page.
 */
#include "shell/sound_page.h"

#include "foundation/mailer_settings.h"
#include "shell/main_frame.h"
#include "support/beep_counter.h"
#include "support/recording_sound_player.h"
#include "support/scoped_setting.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A control's object name is its id in decimal. The answer is null when no child has that name or
// it is of another type, and the callers use it unchecked.
template <typename T>
T* Control(QWidget* page, int id)
{
    return page->findChild<T*>(QString::number(id));
}

class SoundPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The copy has to be there before OnInitDialog fills the rows from it.
        CMainFrame::FillSoundPage(page);
        page.OnInitDialog();
    }
    void TearDown() override
    {
        // Stops a sound a failed test may have left and runs the pending events while the
        // recording player still exists.
        TheSoundManager().StopCurrentSound();
        QCoreApplication::processEvents();
    }
    const ScopedSetting<int> lastGroup{CSoundPage::LastGroup, 0};
    RecordingSoundPlayer player;
    BeepCounter beepCounter;
    CSoundPage page;
};

TEST_F(SoundPageTest, GroupsShowEightSoundsAndKeepWhatWasTyped)
{
    // 120 sounds in groups of 8 make 15 entries. Entry 12 starts at 12 * 8 + 1 = 97, and numbers
    // are padded to three places.
    auto* combo = Control<QComboBox>(&page, CSoundPage::kGroupComboId);
    ASSERT_EQ(combo->count(), 15);
    EXPECT_EQ(combo->itemText(0), u"  1 ～ 8"_s);
    EXPECT_EQ(combo->itemText(12), u" 97 ～ 104"_s);
    EXPECT_EQ(combo->itemText(14), u"113 ～ 120"_s);
    EXPECT_EQ(Control<QLineEdit>(&page, CSoundPage::kFirstNameEditId + 7)->text(), u"サウンド 8"_s);

    // Row 1 of group 0 is sound 2, which is entry 1 of the page's copy.
    Control<QLineEdit>(&page, CSoundPage::kFirstFileEditId + 1)->setText(u"/s/ring.wav"_s);
    Control<QCheckBox>(&page, CSoundPage::kFirstEnabledCheckId + 1)->setChecked(true);
    // Changing the group stores the shown rows in the copy before the same controls take the next
    // eight sounds.
    combo->setCurrentIndex(14);
    EXPECT_EQ(Control<QLineEdit>(&page, CSoundPage::kFirstNameEditId)->text(), u"サウンド 113"_s);
    EXPECT_EQ(CSoundPage::LastGroup, 14);
    EXPECT_EQ(page.sounds[1], (SoundEntry{1, u"サウンド 2"_s, u"/s/ring.wav"_s}));
    // The table itself changes only when the sheet is applied.
    EXPECT_TRUE(TheSoundManager().Entries()[1].file.isEmpty());

    // A page opened later starts on the group shown last.
    CSoundPage again;
    // This page was never filled from the table, so its group can only come from the remembered
    // one.
    again.OnInitDialog();
    EXPECT_EQ(again.ShownGroup(), 14);
}

TEST_F(SoundPageTest, ABadRowKeepsTheGroupAndThePage)
{
    // A name may be neither empty nor 51 characters long, and a file of 261 characters is too
    // long.
    const struct {
        int id;
        QString text;
    } cases[] = {
        {CSoundPage::kFirstNameEditId + 3, QString(51, u'名')},
        {CSoundPage::kFirstNameEditId + 4, QString()},
        {CSoundPage::kFirstFileEditId + 5, QString(261, u'f')},
    };
    auto* combo = Control<QComboBox>(&page, CSoundPage::kGroupComboId);
    for (const auto& c : cases) {
        auto* edit = Control<QLineEdit>(&page, c.id);
        const QString kept = edit->text();
        edit->setText(c.text);
        const int before = beeps;
        // The refused change must set the box back to group 0, so that it agrees with the rows
        // still shown.
        combo->setCurrentIndex(2);
        EXPECT_EQ(combo->currentIndex(), 0) << c.id;
        EXPECT_EQ(page.ShownGroup(), 0) << c.id;
        EXPECT_FALSE(page.OnKillActive()) << c.id;
        // One beep for the refused group change and one for the refused leaving.
        EXPECT_EQ(beeps, before + 2) << c.id;
        // The whole offending text is selected, ready to be typed over.
        EXPECT_EQ(edit->selectedText(), c.text) << c.id;
        // Without this the next case could be refused because of this row and not its own.
        edit->setText(kept);
    }
    // 50 characters are a name.
    Control<QLineEdit>(&page, CSoundPage::kFirstNameEditId)->setText(QString(50, u'名'));
    EXPECT_TRUE(page.OnKillActive());
}

TEST_F(SoundPageTest, PlayPlaysTheEditedFileEvenWhenSoundsAreOffAndStopEndsIt)
{
    const ScopedSetting<int> silent(DisableAllSound, 1);
    // The text is only typed, not yet stored in the copy, so Play has to read the edit field
    // itself.
    Control<QLineEdit>(&page, CSoundPage::kFirstFileEditId + 2)->setText(u"/s/try.wav"_s);
    Control<QPushButton>(&page, CSoundPage::kFirstPlayButtonId + 2)->click();
    EXPECT_TRUE(TheSoundManager().HasCurrentSound());
    Control<QPushButton>(&page, CSoundPage::kStopButtonId)->click();
    EXPECT_FALSE(TheSoundManager().HasCurrentSound());
    // An empty file plays nothing.
    Control<QPushButton>(&page, CSoundPage::kFirstPlayButtonId)->click();
    EXPECT_FALSE(TheSoundManager().HasCurrentSound());
    // The trial plays once without looping, and the click on the row with no file adds no call.
    EXPECT_EQ(player.calls, (QStringList{u"play /s/try.wav"_s, u"stop"_s}));
}

TEST_F(SoundPageTest, TheSheetTakesTheCopyBackWithTheSwitch)
{
    // This fixture does not restore the table, so the test keeps it and puts it back at its end.
    const SoundTable before = TheSoundManager().Entries();
    const ScopedSetting<int> silent(DisableAllSound, 0);
    Control<QLineEdit>(&page, CSoundPage::kFirstNameEditId)->setText(u"着信"_s);
    Control<QCheckBox>(&page, CSoundPage::kDisableAllCheckId)->setChecked(true);
    // Leaving the page moves what was typed into its copy, which the apply then reads.
    ASSERT_TRUE(page.OnKillActive());
    CMainFrame::ApplySoundPage(page);
    EXPECT_EQ(TheSoundManager().GetEventName(0), u"着信"_s);
    EXPECT_EQ(DisableAllSound, 1);
    TheSoundManager().SetEntries(before);
}

TEST_F(SoundPageTest, AFixedPageHasEveryControlDisabled)
{
    CSoundPage fixed;
    // Must be set before OnInitDialog, which decides there whether the controls are enabled.
    fixed.fixedByAdmin = true;
    fixed.OnInitDialog();
    for (int id : {CSoundPage::kGroupComboId, CSoundPage::kFirstNameEditId, CSoundPage::kStopButtonId,
                   CSoundPage::kDisableAllCheckId})
        EXPECT_FALSE(Control<QWidget>(&fixed, id)->isEnabled()) << id;
    // The page is never shown, so isVisible would be false in any case; isHidden asks about the
    // icon itself.
    EXPECT_TRUE(Control<QWidget>(&fixed, CSoundPage::kMemoIconId)->isHidden());
}

}  // namespace
