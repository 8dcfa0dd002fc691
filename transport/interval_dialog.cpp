/*
 * Builds the dialog for periodic receiving and carries its settings between the public members and
 * the controls. The constructor only creates and arranges the controls. DoModal fills them through
 * OnInitDialog, which also applies the administrator's locks, and then runs the dialog. On OK,
 * accept tests the fields into local variables and writes the members only when the tests have
 * passed. The auto-disconnect options go their own way: OnDiscOptions changes their members at
 * once.
 */
#include "transport/interval_dialog.h"

#include "foundation/admin_profile.h"
#include "foundation/dialog_buttons_widgets.h"
#include "foundation/message_box.h"
#include "foundation/system_helpers.h"
#include "foundation/up_down_widgets.h"
#include "platform/modal.h"
#include "resources/string_ids.h"
#include "transport/dialup_window.h"
#include "transport/macro_list.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <initializer_list>

using namespace Qt::StringLiterals;

namespace {

// What the pop-up does when its seconds have passed, by NmpTRClosingType.
const char16_t* const kClosingTypeTexts[]
    = {u"そのまま", u"了解", u"閉じる", u"了解(フォーカス無時)", u"閉じる(フォーカス無時)"};

// The width of the indent under a check box whose options follow it.
constexpr int kIndent = 20;

// Also takes the macro combo box, hence the cast: text is selected only in a line edit, while the
// focus goes to either kind.
void BeepAndRefocus(QWidget* field)
{
    MessageBeep();
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->selectAll();
    field->setFocus(Qt::OtherFocusReason);
}

// The number the field holds; false when it holds none.
bool ReadNumber(const QLineEdit* field, int& value)
{
    // Spaces around the number are ignored, so " 30 " reads as 30; an empty field or "3x" fails
    // and leaves value at 0.
    bool number = false;
    value = field->text().trimmed().toInt(&number);
    return number;
}

}  // namespace

CIntervalDialog::CIntervalDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(u"定期受信"_s);

    // Made in the order Tab visits them.
    baseTime_ = MakeCheck(u"間隔は毎時０分を基準(&B)"_s, kBaseTimeId);
    auto* intervalLabel = new QLabel(u"間隔(&I):"_s, this);
    // The spin is given 0 as its lower end, but TakeInterval refuses 0 on OK and also lowers the
    // upper limit to 30 when the base-hour box is ticked.
    interval_ = MakeNumberField(kIntervalId, kIntervalSpinId, 0, kMaxInterval, intervalSpin_);
    intervalLabel->setBuddy(interval_);
    auto* intervalMinutesLabel = new QLabel(u"分"_s, this);
    onlyCheck_ = MakeCheck(u"受信せず新着チェックのみ行う(&C)"_s, kOnlyCheckId);
    autoDisconnect_ = MakeCheck(u"自動切断する(&D)"_s, kAutoDisconnectId);
    discOptions_ = new QPushButton(u"オプション(&O)..."_s, this);
    discOptions_->setObjectName(QString::number(kDiscOptionsId));
    priorDisc_ = MakeCheck(u"[接続]での自動切断指定より優先(&I)"_s, kPriorDiscId);
    offLine_ = MakeCheck(u"未接続時は定期受信しない(&P)"_s, kOffLineId);
    quietHours_ = MakeCheck(u"次の時間は定期受信しない(&T)"_s, kQuietHoursId);
    quietStart_ = MakeNumberField(kQuietStartId, kQuietStartSpinId, 0, kMaxHour, quietStartSpin_);
    quietStartLabel_ = new QLabel(u"時から"_s, this);
    quietEnd_ = MakeNumberField(kQuietEndId, kQuietEndSpinId, 0, kMaxHour, quietEndSpin_);
    quietEndLabel_ = new QLabel(u"時まで"_s, this);
    nightIntervalOn_ = MakeCheck(u"23時～翌朝8時は次の間隔を適用(&E)"_s, kNightIntervalOnId);
    nightIntervalLabel_ = new QLabel(u"間隔(&F):"_s, this);
    nightInterval_ = MakeNumberField(kNightIntervalId, kNightIntervalSpinId, 0, kMaxInterval, nightIntervalSpin_);
    nightIntervalLabel_->setBuddy(nightInterval_);
    nightMinutesLabel_ = new QLabel(u"分"_s, this);
    noErrorBox_ = MakeCheck(u"エラーメッセージボックスを表示しない(&N)"_s, kNoErrorBoxId);
    macroOn_ = MakeCheck(u"定期受信後、次のマクロを実行(&Z)"_s, kMacroOnId);
    macroCombo_ = new QComboBox(this);
    macroCombo_->setObjectName(QString::number(kMacroComboId));
    // The macro names are loaded later, in OnInitDialog, so room for 24 average characters is
    // reserved instead of relying on the contents.
    macroCombo_->setMinimumWidth(macroCombo_->fontMetrics().averageCharWidth() * 24);
    macroAlways_ = MakeCheck(u"新着ありなしに関わらず常に実行(&A)"_s, kMacroAlwaysId);
    popup_ = MakeCheck(u"新着あり時ポップアップ通知する(&U)"_s, kPopupId);
    popupSound_ = MakeCheck(u"次のサウンド番号のみ対象(&S)"_s, kPopupSoundId);
    soundNumber_ = MakeNumberField(kSoundNumberId, kSoundNumberSpinId, 0, kMaxSoundNumber, soundNumberSpin_);
    closingSec_
        = MakeNumberField(kClosingSecId, kClosingSecSpinId, kMinClosingSeconds, kMaxClosingSeconds, closingSecSpin_);
    auto* closingLabel = new QLabel(u"秒後"_s, this);
    closingType_ = new QComboBox(this);
    closingType_->setObjectName(QString::number(kClosingTypeId));
    // The position in the list is the stored closing type, so the order of kClosingTypeTexts must
    // not change.
    for (const char16_t* text : kClosingTypeTexts)
        closingType_->addItem(QString::fromUtf16(text));
    auto* note = new QLabel(u"これらの設定は全アカウント共通です。"_s, this);

    QDialogButtonBox* buttons = MakeOkCancelButtons(this);
    buttons->addButton(MakeHelpButton(kHelpId, kHelpContext, this), QDialogButtonBox::HelpRole);

    // The fields line up in a second column beside the check boxes that switch them.
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    int line = 0;
    // full spans both columns and split fills them separately. Both move line on once per row,
    // split only with its second layout, so that left and right share a row.
    const auto full = [&](QLayout* row) { grid->addLayout(row, line++, 0, 1, 2); };
    const auto split = [&](QWidget* left, QLayout* right, int indent = 0) {
        grid->addLayout(LeftAlignedRow({left}, indent), line, 0);
        grid->addLayout(right, line++, 1);
    };
    full(LeftAlignedRow({baseTime_}));
    split(intervalLabel, LeftAlignedRow({interval_, intervalSpin_, intervalMinutesLabel}), kIndent);
    full(LeftAlignedRow({onlyCheck_}));
    split(autoDisconnect_, LeftAlignedRow({discOptions_}));
    full(LeftAlignedRow({priorDisc_}, kIndent));
    full(LeftAlignedRow({offLine_}));
    split(quietHours_,
          LeftAlignedRow({quietStart_, quietStartSpin_, quietStartLabel_, quietEnd_, quietEndSpin_, quietEndLabel_}));
    split(nightIntervalOn_,
          LeftAlignedRow({nightIntervalLabel_, nightInterval_, nightIntervalSpin_, nightMinutesLabel_}));
    full(LeftAlignedRow({noErrorBox_}));
    split(macroOn_, LeftAlignedRow({macroCombo_}));
    full(LeftAlignedRow({macroAlways_}, kIndent));
    full(LeftAlignedRow({popup_}));
    split(popupSound_, LeftAlignedRow({soundNumber_, soundNumberSpin_}), kIndent);
    // How the pop-up closes lines up under the sound number, both being pop-up options.
    grid->addLayout(LeftAlignedRow({closingSec_, closingSecSpin_, closingLabel, closingType_}), line++, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(6);
    layout->addWidget(note);
    layout->addWidget(buttons);

    // Keeps the options button in step with the check box. A locked check box keeps it disabled
    // whatever its state.
    connect(autoDisconnect_, &QCheckBox::toggled, this,
            [this](bool on) { discOptions_->setEnabled(on && autoDisconnect_->isEnabled()); });
    connect(discOptions_, &QPushButton::clicked, this, &CIntervalDialog::OnDiscOptions);
}

QCheckBox* CIntervalDialog::MakeCheck(const QString& text, int id)
{
    auto* check = new QCheckBox(text, this);
    check->setObjectName(QString::number(id));
    return check;
}

QLineEdit* CIntervalDialog::MakeNumberField(int editId, int spinId, int min, int max, QScrollBar*& spin)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::number(editId));
    // Four digits and the frame.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(u"00000"_s) + 12);
    spin = MakeUpDownBuddy(edit, spinId, min, max);
    // The dialog becomes the parent, so the spin is deleted with it and the pointer handed back
    // through the reference owns nothing.
    spin->setParent(this);
    return edit;
}

void CIntervalDialog::OnInitDialog()
{
    baseTime_->setChecked(byBaseTime != 0);
    interval_->setText(QString::number(intervalMinutes));
    onlyCheck_->setChecked(trOnlyCheck != 0);
    autoDisconnect_->setChecked(trAutoDisconnect != 0);
    priorDisc_->setChecked(priorTRDisc != 0);
    offLine_->setChecked(disableTRForOffLine != 0);
    quietHours_->setChecked(disableTRForTheTime != 0);
    quietStart_->setText(QString::number(disableTRStartH));
    quietEnd_->setText(QString::number(disableTREndH));
    nightIntervalOn_->setChecked(trShorterForTelepho != 0);
    nightInterval_->setText(QString::number(trIntmForTelepho));
    noErrorBox_->setChecked(doNotOpenErrorBoxForTR != 0);
    macroOn_->setChecked(enableTRMacro != 0);
    macroAlways_->setChecked(runTRMacroAlways != 0);
    popup_->setChecked(trPopupForNewMail != 0);
    popupSound_->setChecked(trPopupSound != 0);
    soundNumber_->setText(QString::number(nmpSound));
    closingSec_->setText(QString::number(nmpTRClosingSec));
    closingType_->setCurrentIndex(nmpTRClosingType >= 0 && nmpTRClosingType < closingType_->count() ? nmpTRClosingType
                                                                                                    : -1);

    // Cleared first so that a second call does not double the entries. Entry 0 is the empty one
    // and means no macro.
    macroCombo_->clear();
    macroCombo_->addItem(QString());
    macroCombo_->addItems(LoadMacroList());
    // A macro that is no longer in the list gives -1 and falls back to entry 0; OK then empties
    // trMacroName.
    const int stored = trMacroName.isEmpty() ? -1 : macroCombo_->findText(trMacroName, Qt::MatchExactly);
    macroCombo_->setCurrentIndex(stored > 0 ? stored : 0);

    // Has to follow the filling, because the options button depends on whether autoDisconnect_ is
    // ticked.
    ApplyAdminLocks();
    interval_->selectAll();
    interval_->setFocus(Qt::OtherFocusReason);
}

void CIntervalDialog::ApplyAdminLocks()
{
    const bool fixed = AdminLocks.mailersetReceivebase != 0;
    // The interval, its base-hour box and the pop-up options are absent from the list and stay
    // editable under the lock.
    for (QWidget* control :
         std::initializer_list<QWidget*>{onlyCheck_,         autoDisconnect_,     discOptions_,   priorDisc_,
                                         offLine_,           quietHours_,         quietStart_,    quietStartSpin_,
                                         quietStartLabel_,   quietEnd_,           quietEndSpin_,  quietEndLabel_,
                                         nightIntervalOn_,   nightIntervalLabel_, nightInterval_, nightIntervalSpin_,
                                         nightMinutesLabel_, noErrorBox_,         macroOn_,       macroCombo_,
                                         macroAlways_})
        control->setEnabled(!fixed);
    // The loop enabled the button by the lock alone. The toggled signal cannot be relied on here,
    // since setChecked sends none when the state stays the same, as with a fresh box and
    // trAutoDisconnect 0.
    discOptions_->setEnabled(!fixed && autoDisconnect_->isChecked());
}

int CIntervalDialog::DoModal()
{
    OnInitDialog();
    return platform::RunModalDialog(u"CIntervalDialog"_s, [this] {
        return exec() == QDialog::Accepted ? int(platform::IDOK) : int(platform::IDCANCEL);
    });
}

void CIntervalDialog::OnDiscOptions()
{
    // The sub-dialog works on copies, so its Cancel changes nothing. Its OK writes to the members
    // straight away, and a later Cancel of this dialog does not take that back.
    CDiscOptDialog options(this);
    options.onlyByMe = trDiscOnlyByMe;
    options.waitSeconds = trDiscWaitingSec;
    options.waitBefore = trEnDiscWaiting;
    if (options.DoModal() != platform::IDOK)
        return;
    trDiscOnlyByMe = options.onlyByMe;
    trDiscWaitingSec = options.waitSeconds;
    trEnDiscWaiting = options.waitBefore;
}

bool CIntervalDialog::TakeInterval(QLineEdit* field, int& value)
{
    // Serves both intervals, and the limit follows the base-hour box: 45 passes without it and is
    // refused with it, 30 passes either way. value may be overwritten even on refusal, so accept
    // passes locals.
    const int max = baseTime_->isChecked() ? kMaxBaseTimeInterval : kMaxInterval;
    if (!ReadNumber(field, value) || value < kMinInterval || value > max) {
        BeepAndRefocus(field);
        return false;
    }
    return true;
}

bool CIntervalDialog::TakeInRange(QLineEdit* field, int min, int max, int& value)
{
    // Both ends are allowed: 0 and 23 pass as hours, 24 is refused with a message naming the two
    // limits.
    if (ReadNumber(field, value) && value >= min && value <= max)
        return true;
    MessageBoxByStringId(IntegerRangeStringId, MB_OK | MB_ICONWARNING, QString::number(min), QString::number(max));
    field->selectAll();
    field->setFocus(Qt::OtherFocusReason);
    return false;
}

void CIntervalDialog::accept()
{
    // The number fields are tested whether or not their check boxes are ticked, so an empty quiet
    // hour keeps the dialog open even with quiet hours off. These first tests only beep; the range
    // test with its message comes further down.
    int startHour = 0;
    int endHour = 0;
    if (!ReadNumber(quietStart_, startHour)) {
        BeepAndRefocus(quietStart_);
        return;
    }
    // Equal hours are refused, so 8 and 8 fails, while a start later than the end, such as 23 and
    // 8, passes.
    if (!ReadNumber(quietEnd_, endHour) || endHour == startHour) {
        BeepAndRefocus(quietEnd_);
        return;
    }
    int interval = 0;
    int nightInterval = 0;
    // The test stops at the first refused field, so just that one gets the focus.
    if (!TakeInterval(interval_, interval) || !TakeInterval(nightInterval_, nightInterval))
        return;
    const int macro = macroCombo_->currentIndex();
    const QString macroName = macro > 0 ? macroCombo_->currentText() : QString();
    // -1 means nothing is selected and is refused; entry 0 passes as no macro. A name ending in a
    // space is refused too.
    if (macro < 0 || (!macroName.isEmpty() && macroName.back().isSpace())) {
        BeepAndRefocus(macroCombo_);
        return;
    }
    int sound = 0;
    int closingSeconds = 0;
    if (!TakeInRange(quietStart_, 0, kMaxHour, startHour) || !TakeInRange(quietEnd_, 0, kMaxHour, endHour)
        || !TakeInRange(soundNumber_, 0, kMaxSoundNumber, sound)
        || !TakeInRange(closingSec_, kMinClosingSeconds, kMaxClosingSeconds, closingSeconds))
        return;

    // From here on nothing can refuse, so these members change together or not at all.
    trMacroName = macroName;
    byBaseTime = baseTime_->isChecked() ? 1 : 0;
    intervalMinutes = interval;
    trOnlyCheck = onlyCheck_->isChecked() ? 1 : 0;
    trAutoDisconnect = autoDisconnect_->isChecked() ? 1 : 0;
    priorTRDisc = priorDisc_->isChecked() ? 1 : 0;
    disableTRForOffLine = offLine_->isChecked() ? 1 : 0;
    disableTRForTheTime = quietHours_->isChecked() ? 1 : 0;
    disableTRStartH = startHour;
    disableTREndH = endHour;
    trShorterForTelepho = nightIntervalOn_->isChecked() ? 1 : 0;
    trIntmForTelepho = nightInterval;
    doNotOpenErrorBoxForTR = noErrorBox_->isChecked() ? 1 : 0;
    enableTRMacro = macroOn_->isChecked() ? 1 : 0;
    runTRMacroAlways = macroAlways_->isChecked() ? 1 : 0;
    trPopupForNewMail = popup_->isChecked() ? 1 : 0;
    trPopupSound = popupSound_->isChecked() ? 1 : 0;
    nmpSound = sound;
    nmpTRClosingSec = closingSeconds;
    nmpTRClosingType = closingType_->currentIndex();
    // Ends exec with Accepted, which DoModal turns into IDOK; the early returns above skip it and
    // leave the dialog open.
    QDialog::accept();
}
