#pragma once
// CSoundPage (dialog 1579 "サウンド"): the settings page of the 120 sounds, shown eight at a time
// by group, and the switch that silences them all. It edits a copy that the settings command
// fills before the sheet and takes back after it (CMainFrame::FillSoundPage). Its play button
// plays the edited file as the current sound, which the stop button and the page's close end.

#include "shell/sound_manager.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class CSoundPage : public QWidget {
public:
    static constexpr int kTemplateId = 1579;
    static constexpr int kGroupComboId = 1361;
    static constexpr int kFirstNameEditId = 645;
    static constexpr int kFirstFileEditId = 653;
    static constexpr int kFirstEnabledCheckId = 661;
    static constexpr int kFirstBrowseButtonId = 669;
    static constexpr int kFirstPlayButtonId = 677;
    static constexpr int kStopButtonId = 688;
    static constexpr int kDisableAllCheckId = 689;
    static constexpr int kMemoIconId = 1328;
    static constexpr int kRowsPerGroup = 8;
    static constexpr int kGroupCount = kSoundCount / kRowsPerGroup;

    explicit CSoundPage(QWidget* parent = nullptr);
    ~CSoundPage() override;

    // The page's copy, filled before the page opens and read after OK.
    SoundTable sounds;
    int disableAllSound = 0;
    // The administration profile fixes the sound settings: every control is disabled.
    bool fixedByAdmin = false;

    // Fills the controls from the copy, on the group last shown.
    void OnInitDialog();
    // Leaving the page (and OK): the shown group is stored; false keeps the page open.
    bool OnKillActive();
    // The group combo changed: the shown group is stored first, else the combo goes back.
    void OnGroupChanged(int group);
    void OnBrowse(int row);
    void OnPlay(int row);
    void OnStop();
    int ShownGroup() const { return shownGroup_; }

    // The group shown first, remembered while the program runs.
    static int LastGroup;

private:
    void ShowGroup(int group);
    // Checks the shown rows and takes them into the copy; false (with a beep, the failing edit's
    // text selected and focused) when a name is empty or too long, or a file is too long.
    bool StoreGroup();

    QComboBox* groupCombo_ = nullptr;
    std::array<QLineEdit*, kRowsPerGroup> nameEdits_{};
    std::array<QLineEdit*, kRowsPerGroup> fileEdits_{};
    std::array<QCheckBox*, kRowsPerGroup> enabledChecks_{};
    QCheckBox* disableAll_ = nullptr;
    QWidget* memoIcon_ = nullptr;
    int shownGroup_ = 0;
};
