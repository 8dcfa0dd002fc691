#pragma once
// CIntervalDialog: the periodic receive's settings, common to all accounts: the interval and its
// base hour, check-only mode, automatic hang-up, quiet hours, the night interval, error boxes,
// the macro run after a receive and the new-mail pop-up. The opener copies the [Mailer] settings
// into the members and, after OK, back; each member is named for its setting.

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

class CIntervalDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 203;
    static constexpr int kBaseTimeId = 583;
    static constexpr int kIntervalId = 581;
    static constexpr int kIntervalSpinId = 582;
    static constexpr int kOnlyCheckId = 586;
    static constexpr int kAutoDisconnectId = 585;
    static constexpr int kDiscOptionsId = 1139;
    static constexpr int kPriorDiscId = 593;
    static constexpr int kOffLineId = 587;
    static constexpr int kQuietHoursId = 588;
    static constexpr int kQuietStartId = 751;
    static constexpr int kQuietStartSpinId = 584;
    static constexpr int kQuietEndId = 752;
    static constexpr int kQuietEndSpinId = 589;
    static constexpr int kNightIntervalOnId = 594;
    static constexpr int kNightIntervalId = 595;
    static constexpr int kNightIntervalSpinId = 596;
    static constexpr int kNoErrorBoxId = 590;
    static constexpr int kMacroOnId = 906;
    static constexpr int kMacroComboId = 907;
    static constexpr int kMacroAlwaysId = 908;
    static constexpr int kPopupId = 909;
    static constexpr int kPopupSoundId = 960;
    static constexpr int kSoundNumberId = 591;
    static constexpr int kSoundNumberSpinId = 592;
    static constexpr int kClosingSecId = 1244;
    static constexpr int kClosingTypeId = 1245;
    static constexpr int kClosingSecSpinId = 1246;
    static constexpr int kHelpId = 9;
    static constexpr int kHelpContext = 98730;

    // Ranges of the fields. An interval counted from the full hour must divide an hour sensibly,
    // and 0 would receive on every tick.
    static constexpr int kMinInterval = 1;
    static constexpr int kMaxInterval = 1440;
    static constexpr int kMaxBaseTimeInterval = 30;
    static constexpr int kMaxHour = 23;
    static constexpr int kMaxSoundNumber = 120;
    static constexpr int kMinClosingSeconds = 1;
    static constexpr int kMaxClosingSeconds = 1000;

    explicit CIntervalDialog(QWidget* parent = nullptr);

    // Fills the controls from the members, loads the macro list and disables what the
    // administrator fixes; the interval is selected and focused.
    void OnInitDialog();
    // Runs the dialog modally; IDOK or IDCANCEL.
    int DoModal();
    // Opens the auto-disconnect options on the members.
    void OnDiscOptions();
    // Tests the fields in order; a refused one beeps, is selected and keeps the dialog open.
    void accept() override;

    int byBaseTime = 0;
    int intervalMinutes = 30;
    int trOnlyCheck = 0;
    int trAutoDisconnect = 0;
    int trDiscOnlyByMe = 0;
    int trDiscWaitingSec = 5;
    int trEnDiscWaiting = 0;
    int priorTRDisc = 0;
    int disableTRForOffLine = 0;
    int disableTRForTheTime = 0;
    int disableTRStartH = 8;
    int disableTREndH = 23;
    int trShorterForTelepho = 0;
    int trIntmForTelepho = 30;
    int doNotOpenErrorBoxForTR = 1;
    int enableTRMacro = 0;
    QString trMacroName;
    int runTRMacroAlways = 0;
    int trPopupForNewMail = 0;
    int trPopupSound = 0;
    int nmpSound = 0;
    int nmpTRClosingSec = 3;
    int nmpTRClosingType = 0;

private:
    QLineEdit* MakeNumberField(int editId, int spinId, int min, int max, QScrollBar*& spin);
    QCheckBox* MakeCheck(const QString& text, int id);
    void ApplyAdminLocks();
    // The interval rule of 581 and 595: 1..30 from the full hour, else 1..1440.
    bool TakeInterval(QLineEdit* field, int& value);
    bool TakeInRange(QLineEdit* field, int min, int max, int& value);

    QCheckBox* baseTime_;
    QLineEdit* interval_;
    QScrollBar* intervalSpin_;
    QCheckBox* onlyCheck_;
    QCheckBox* autoDisconnect_;
    QPushButton* discOptions_;
    QCheckBox* priorDisc_;
    QCheckBox* offLine_;
    QCheckBox* quietHours_;
    QLineEdit* quietStart_;
    QScrollBar* quietStartSpin_;
    QLabel* quietStartLabel_;
    QLineEdit* quietEnd_;
    QScrollBar* quietEndSpin_;
    QLabel* quietEndLabel_;
    QCheckBox* nightIntervalOn_;
    QLabel* nightIntervalLabel_;
    QLineEdit* nightInterval_;
    QScrollBar* nightIntervalSpin_;
    QLabel* nightMinutesLabel_;
    QCheckBox* noErrorBox_;
    QCheckBox* macroOn_;
    QComboBox* macroCombo_;
    QCheckBox* macroAlways_;
    QCheckBox* popup_;
    QCheckBox* popupSound_;
    QLineEdit* soundNumber_;
    QScrollBar* soundNumberSpin_;
    QLineEdit* closingSec_;
    QScrollBar* closingSecSpin_;
    QComboBox* closingType_;
};
