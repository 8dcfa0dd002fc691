/*
 * Drives three dialogs of the periodic and round receive through their real controls: the interval
 * settings, the order of the accounts and the list of accounts to receive. The usual path is to
 * fill a dialog's public members, call OnInitDialog to bring them into the controls, change the
 * controls, accept and read the members again. Dialogs that run modally through DoModal are worked
 * from inside by a ModalDialogDriver, which must exist before the dialog opens. Account slots,
 * administrator locks, beeps and the macro source are global, so the fixture replaces them for
 * each test and puts them back.
 */
#include "transport/account_list_dialog.h"
#include "transport/account_order_dialog.h"
#include "transport/interval_dialog.h"

#include "foundation/admin_profile.h"
#include "foundation/system_helpers.h"
#include "platform/help.h"
#include "platform/modal.h"
#include "support/dialog_keyboard.h"
#include "support/modal_dialog_driver.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"
#include "transport/account_table.h"
#include "transport/macro_list.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

template <typename Control>
Control* ControlWithId(QWidget* dialog, int id)
{
    // Controls carry their decimal id as object name. The result is null when no child has both
    // that name and the asked type, and the callers use it unchecked, so the type has to fit;
    // QWidget fits any control.
    return dialog->findChild<Control*>(QString::number(id));
}

// Takes the place of the main window's services, so that a refusal's beep can be counted instead
// of heard.
class BeepCounter : public MainWindowServices {
public:
    int beeps = 0;
    bool AttachPaneHasItems() override { return false; }
    void Beep() override { ++beeps; }
};

// The entries' texts from top to bottom; an entry for an unused slot gives an empty string.
QStringList ListTexts(QDialog* dialog, int id)
{
    QStringList texts;
    auto* list = ControlWithId<QListWidget>(dialog, id);
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// Three accounts in slots 0, 1 and 2 and an unused slot 3; the administrator fixes nothing of
// the periodic receive; beeps are counted; the macro folder holds three macros.
class ReceiveAccountDialogs : public ::testing::Test {
protected:
    // Only the fields the dialogs show are set here; the slots' earlier contents are already held
    // by the ScopedSetting members, which are built before SetUp runs.
    void SetUp() override
    {
        const QString names[] = {u"仕事用 (taro@example.co.jp)"_s, u"自宅"_s, u"Newsletter"_s};
        for (int i = 0; i < 3; ++i) {
            AccountTableSlot* slot = TheAccountManager().Slot(i);
            slot->inUse = 1;
            slot->accountName = names[i];
        }
        previousServices_ = SetMainWindowServices(&beeps_);
        previousMacros_ = SetMacroListSource(&macros_);
    }
    void TearDown() override
    {
        // Both pointers lead to members of this fixture, so they must be taken out before the
        // fixture is destroyed.
        SetMacroListSource(previousMacros_);
        SetMainWindowServices(previousServices_);
    }

    const ScopedSetting<AccountTableSlot> slot0_{*TheAccountManager().Slot(0)};
    const ScopedSetting<AccountTableSlot> slot1_{*TheAccountManager().Slot(1)};
    const ScopedSetting<AccountTableSlot> slot2_{*TheAccountManager().Slot(2)};
    const ScopedSetting<AccountTableSlot> slot3_{*TheAccountManager().Slot(3), AccountTableSlot()};
    // The whole set of locks is saved first, then the one for the periodic receive is cleared.
    // Destruction runs the other way round, so a test may assign to AdminLocks freely.
    ScopedSetting<AdminLockFlags> locks_{AdminLocks};
    ScopedSetting<int> unlocked_{AdminLocks.mailersetReceivebase, 0};
    BeepCounter beeps_;
    MainWindowServices* previousServices_ = nullptr;
    struct Macros final : MacroListSource {
        // The blank at the end of the second name is intended: the OK rules refuse such a name,
        // and a test needs an entry to choose.
        QStringList MacroNames() override { return {u"受信後の整理"_s, u"日次集計 "_s, u"Archive"_s}; }
    } macros_;
    MacroListSource* previousMacros_ = nullptr;
};

// ---- CIntervalDialog

// Values that pass every rule, with the base hour too: quiet hours 1 to 6, intervals of 10 and 20
// minutes.
void FillValid(CIntervalDialog& dialog)
{
    // Both intervals also keep within the narrower limit of the base hour, so when a row ticks
    // that box and is refused, the cause is the one field it edited.
    dialog.byBaseTime = 0;
    dialog.intervalMinutes = 10;
    dialog.disableTRStartH = 1;
    dialog.disableTREndH = 6;
    dialog.trIntmForTelepho = 20;
    dialog.nmpSound = 3;
    dialog.nmpTRClosingSec = 10;
}

TEST_F(ReceiveAccountDialogs, IntervalDialogOkRules)
{
    // One change to a valid dialog and what OK must make of it. A refusal shows itself either as a
    // beep or, with rangeMessage, as a box, and in both cases the focus goes to the field at
    // fault.
    struct Row {
        const char* name;
        std::function<void(QDialog*)> edit;
        bool accepted;
        int refusedField;           // the control that has the focus after a refusal
        bool rangeMessage = false;  // refused by the range message instead of a beep
    };
    const auto set = [](int id, const QString& text) {
        return [id, text](QDialog* dialog) { ControlWithId<QLineEdit>(dialog, id)->setText(text); };
    };
    // Ticking the base hour lowers the upper limit of both intervals from 1440 to 30 minutes: 31
    // passes without the box and is refused with it.
    const auto withBase = [](int id, const QString& text) {
        return [id, text](QDialog* dialog) {
            ControlWithId<QCheckBox>(dialog, CIntervalDialog::kBaseTimeId)->setChecked(true);
            ControlWithId<QLineEdit>(dialog, id)->setText(text);
        };
    };
    // The index counts the empty entry at the top, so 2 is the name that ends in a blank, and -1
    // leaves the combo box without a choice.
    const auto macro = [](int index) {
        return [index](QDialog* dialog) {
            ControlWithId<QComboBox>(dialog, CIntervalDialog::kMacroComboId)->setCurrentIndex(index);
        };
    };
    const int start = CIntervalDialog::kQuietStartId, end = CIntervalDialog::kQuietEndId;
    const int interval = CIntervalDialog::kIntervalId, night = CIntervalDialog::kNightIntervalId;
    const int combo = CIntervalDialog::kMacroComboId;
    // Rows mostly stand in pairs on either side of a limit, such as 1440 and 1441. Quiet hours may
    // run past midnight, 22 to 7, but may not start and end at the same hour. "1O" has the letter
    // O in it. A text that is no number beeps, while the number 24 is out of range for an hour and
    // brings the message.
    const Row rows[] = {
        {"valid as given", [](QDialog*) {}, true, 0},
        {"quiet hours 22 to 22",
         [&](QDialog* d) {
             set(start, u"22"_s)(d);
             set(end, u"22"_s)(d);
         },
         false, end},
        {"quiet hours 22 to 7",
         [&](QDialog* d) {
             set(start, u"22"_s)(d);
             set(end, u"7"_s)(d);
         },
         true, 0},
        {"start hour not a number", set(start, u"夜"_s), false, start},
        {"end hour empty", set(end, QString()), false, end},
        {"start hour 24", set(start, u"24"_s), false, start, true},
        {"interval not a number", set(interval, u"1O"_s), false, interval},
        {"base hour, interval 30", withBase(interval, u"30"_s), true, 0},
        {"base hour, interval 31", withBase(interval, u"31"_s), false, interval},
        {"base hour, interval 0", withBase(interval, u"0"_s), false, interval},
        {"interval 0", set(interval, u"0"_s), false, interval},
        {"interval 1440", set(interval, u"1440"_s), true, 0},
        {"interval 1441", set(interval, u"1441"_s), false, interval},
        {"base hour, night interval 30", withBase(night, u"30"_s), true, 0},
        {"base hour, night interval 31", withBase(night, u"31"_s), false, night},
        {"base hour, night interval 0", withBase(night, u"0"_s), false, night},
        {"night interval 0", set(night, u"0"_s), false, night},
        {"night interval 1440", set(night, u"1440"_s), true, 0},
        {"macro name ending in a blank", macro(2), false, combo},
        {"no macro entry chosen", macro(-1), false, combo},
        {"sound number 121", set(CIntervalDialog::kSoundNumberId, u"121"_s), false, CIntervalDialog::kSoundNumberId,
         true},
        {"pop-up closing after 0 seconds", set(CIntervalDialog::kClosingSecId, u"0"_s), false,
         CIntervalDialog::kClosingSecId, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CIntervalDialog dialog;
        FillValid(dialog);
        // The members have to be filled before this call, which copies them into the controls;
        // edits made to controls earlier would be overwritten.
        dialog.OnInitDialog();
        ShowActive(&dialog);
        row.edit(&dialog);
        // Counting starts only now, so that nothing from showing or editing the dialog is taken
        // for the answer to OK.
        beeps_.beeps = 0;
        ModalRecorder boxes;
        dialog.accept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, row.accepted);
        EXPECT_EQ(dialog.isVisible(), !row.accepted);
        // The condition reads as (accepted or rangeMessage) ? 0 : 1. Together with the next check
        // it demands exactly one signal for a refusal and none for an accepted dialog.
        EXPECT_EQ(beeps_.beeps, row.accepted || row.rangeMessage ? 0 : 1);
        EXPECT_EQ(boxes.count(), row.rangeMessage ? 1 : 0);
        if (!row.accepted) {
            EXPECT_EQ(QApplication::focusWidget(), ControlWithId<QWidget>(&dialog, row.refusedField));
            // The interval is the witness: even in the rows that put 31 or 1441 into its field,
            // the member keeps the 10 from FillValid.
            EXPECT_EQ(dialog.intervalMinutes, 10) << "a refusal changes no member";
        }
        // A refused dialog is still open here and would compete with the next row's window for the
        // focus.
        dialog.close();
    }
}

TEST_F(ReceiveAccountDialogs, IntervalDialogRangeMessageNamesTheRange)
{
    CIntervalDialog dialog;
    FillValid(dialog);
    dialog.OnInitDialog();
    // One above the upper limit. The message gives both ends of the range, 1 and 1000, not only
    // the one that was passed.
    ControlWithId<QLineEdit>(&dialog, CIntervalDialog::kClosingSecId)->setText(u"1001"_s);
    ModalRecorder boxes;
    dialog.accept();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.texts()[0], u"1 から 1000 までの整数を入力してください。"_s);
}

TEST_F(ReceiveAccountDialogs, IntervalDialogExchangesEveryMember)
{
    CIntervalDialog dialog;
    FillValid(dialog);
    // The values differ from those of FillValid where it matters, and stay valid with the base
    // hour on: 15 and 30 are both within its limit of 30 minutes.
    dialog.byBaseTime = 1;
    dialog.intervalMinutes = 15;
    dialog.trOnlyCheck = 1;
    dialog.disableTRForTheTime = 1;
    dialog.disableTRStartH = 22;
    dialog.disableTREndH = 7;
    dialog.trShorterForTelepho = 1;
    dialog.trIntmForTelepho = 30;
    dialog.doNotOpenErrorBoxForTR = 1;
    dialog.trMacroName = u"受信後の整理"_s;
    dialog.nmpTRClosingType = 4;
    dialog.OnInitDialog();
    EXPECT_EQ(ControlWithId<QLineEdit>(&dialog, CIntervalDialog::kQuietStartId)->text(), u"22"_s);
    EXPECT_EQ(ControlWithId<QComboBox>(&dialog, CIntervalDialog::kClosingTypeId)->currentText(),
              u"閉じる(フォーカス無時)"_s);
    EXPECT_EQ(ControlWithId<QComboBox>(&dialog, CIntervalDialog::kMacroComboId)->currentText(), u"受信後の整理"_s);
    // The arrows beside the field are a scroll bar that carries the interval as its value, so it
    // has to start at 15 for the step below to give 16.
    EXPECT_EQ(ControlWithId<QScrollBar>(&dialog, CIntervalDialog::kIntervalSpinId)->value(), 15);

    ControlWithId<QCheckBox>(&dialog, CIntervalDialog::kOnlyCheckId)->setChecked(false);
    ControlWithId<QCheckBox>(&dialog, CIntervalDialog::kPopupId)->setChecked(true);
    ControlWithId<QCheckBox>(&dialog, CIntervalDialog::kMacroOnId)->setChecked(true);
    // Entry 3 is "Archive", since the empty name takes entry 0.
    ControlWithId<QComboBox>(&dialog, CIntervalDialog::kMacroComboId)->setCurrentIndex(3);
    // The arrows count the interval up.
    ControlWithId<QScrollBar>(&dialog, CIntervalDialog::kIntervalSpinId)
        ->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    // Nothing was typed: the one step of the arrows changed the field from 15 to 16, and OK read
    // it from there.
    EXPECT_EQ(dialog.intervalMinutes, 16);
    EXPECT_EQ(dialog.byBaseTime, 1);
    EXPECT_EQ(dialog.trOnlyCheck, 0);
    EXPECT_EQ(dialog.trPopupForNewMail, 1);
    EXPECT_EQ(dialog.enableTRMacro, 1);
    EXPECT_EQ(dialog.trMacroName, u"Archive"_s);
    // From here on come values that no control was touched for; they must survive the way into the
    // controls and back.
    EXPECT_EQ(dialog.disableTRStartH, 22);
    EXPECT_EQ(dialog.disableTREndH, 7);
    EXPECT_EQ(dialog.trIntmForTelepho, 30);
    EXPECT_EQ(dialog.nmpSound, 3);
    EXPECT_EQ(dialog.nmpTRClosingSec, 10);
    EXPECT_EQ(dialog.nmpTRClosingType, 4);
}

TEST_F(ReceiveAccountDialogs, IntervalDialogListsTheMacrosAndDropsAMissingOne)
{
    CIntervalDialog dialog;
    FillValid(dialog);
    // A name the macro source does not list, as when the macro was deleted after the setting was
    // saved.
    dialog.trMacroName = u"削除済みのマクロ"_s;
    dialog.OnInitDialog();
    auto* combo = ControlWithId<QComboBox>(&dialog, CIntervalDialog::kMacroComboId);
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i)
        entries << combo->itemText(i);
    // The source's order is kept, with the empty name for "no macro" put in front.
    EXPECT_EQ(entries, (QStringList{QString(), u"受信後の整理"_s, u"日次集計 "_s, u"Archive"_s}));
    EXPECT_EQ(combo->currentIndex(), 0);
    // OK with the fallback entry writes the empty name back, so the missing macro's name is gone
    // from the settings.
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.trMacroName, QString());

    // Only the exact name selects its entry.
    CIntervalDialog exact;
    FillValid(exact);
    // Differs from "Archive" only in its first letter's case, which is enough to fall back to the
    // empty entry.
    exact.trMacroName = u"archive"_s;
    exact.OnInitDialog();
    EXPECT_EQ(ControlWithId<QComboBox>(&exact, CIntervalDialog::kMacroComboId)->currentIndex(), 0);
}

TEST_F(ReceiveAccountDialogs, AdministratorFixesAllButTheIntervalAndThePopUp)
{
    // Set before the dialog is made and filled, since its controls are greyed according to the
    // lock at that time.
    AdminLocks.mailersetReceivebase = 1;
    CIntervalDialog dialog;
    FillValid(dialog);
    // The disconnect options button is grey whenever this box is clear, lock or no lock, so the
    // box is ticked to keep that rule from mixing with the lock's.
    dialog.trAutoDisconnect = 1;
    dialog.OnInitDialog();
    const int fixed[] = {586, 585, 1139, 593, 587, 588, 751, 584, 752, 589, 594, 595, 596, 590, 906, 907, 908};
    for (int id : fixed)
        EXPECT_FALSE(ControlWithId<QWidget>(&dialog, id)->isEnabled()) << id;
    const int free[] = {583, 581, 582, 909, 960, 591, 592, 1244, 1245, 1246, 1, 2, 9};
    for (int id : free)
        EXPECT_TRUE(ControlWithId<QWidget>(&dialog, id)->isEnabled()) << id;
    // The labels of the fixed fields go grey with them.
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        const QString text = label->text();
        if (text == u"時から"_s || text == u"時まで"_s || text == u"間隔(&F):"_s) {
            EXPECT_FALSE(label->isEnabled()) << text.toStdString();
        } else if (text == u"間隔(&I):"_s) {
            EXPECT_TRUE(label->isEnabled());
        }
    }
}

TEST_F(ReceiveAccountDialogs, DisconnectOptionsFollowTheAutoDisconnectBox)
{
    CIntervalDialog dialog;
    FillValid(dialog);
    dialog.trDiscOnlyByMe = 1;
    dialog.trDiscWaitingSec = 15;
    dialog.OnInitDialog();
    auto* autoDisconnect = ControlWithId<QCheckBox>(&dialog, CIntervalDialog::kAutoDisconnectId);
    auto* options = ControlWithId<QPushButton>(&dialog, CIntervalDialog::kDiscOptionsId);
    // trAutoDisconnect was left unset, so the box starts clear and the button grey.
    EXPECT_FALSE(options->isEnabled());
    autoDisconnect->click();
    EXPECT_TRUE(options->isEnabled());

    // No waiting time can be -1, so the value shows whether the driver really reached the inner
    // dialog.
    int shownSeconds = -1;
    // The click below opens a modal dialog and returns only when that is closed, so the driver has
    // to be in place first; it changes the two controls and then accepts.
    ModalDialogDriver driver(
        [&](QDialog* shown) {
            shownSeconds = ControlWithId<QSpinBox>(shown, 1136)->value();
            ControlWithId<QSpinBox>(shown, 1136)->setValue(40);
            ControlWithId<QCheckBox>(shown, 1135)->setChecked(true);
        },
        ModalDialogDriver::Then::Accept);
    options->click();
    EXPECT_EQ(driver.inspected, 1);
    EXPECT_EQ(shownSeconds, 15);
    // The inner OK writes straight into the outer dialog's members, 15 becoming 40, without the
    // outer dialog being accepted. trDiscOnlyByMe, which was not edited, passes through as 1.
    EXPECT_EQ(dialog.trDiscWaitingSec, 40);
    EXPECT_EQ(dialog.trEnDiscWaiting, 1);
    EXPECT_EQ(dialog.trDiscOnlyByMe, 1);

    autoDisconnect->click();
    EXPECT_FALSE(options->isEnabled());
}

TEST_F(ReceiveAccountDialogs, IntervalDialogHelpOpensItsTopic)
{
    // Static, so that the handler can reach it without a capture, and cleared because it would
    // otherwise keep its entries if the test ran again in the same process.
    static QList<int> opened;
    opened.clear();
    SetApplicationHelp([](int context) { opened << context; });
    CIntervalDialog dialog;
    ControlWithId<QPushButton>(&dialog, CIntervalDialog::kHelpId)->click();
    SetApplicationHelp(nullptr);
    EXPECT_EQ(opened, QList<int>{98730});
}

// ---- CAorderDialog

TEST_F(ReceiveAccountDialogs, AccountOrderMovesTheSelectedAccount)
{
    CAorderDialog dialog;
    // The order holds slot numbers from top to bottom, and count says how many of them are listed.
    dialog.order = {0, 1, 2};
    dialog.count = 3;
    // The driver only collects what it sees; most comparisons follow once DoModal has returned.
    QStringList atStart, afterUpOnFirst, afterDown;
    int selectedAfterDown = -1;
    ModalDialogDriver driver(
        [&](QDialog* shown) {
            auto* list = ControlWithId<QListWidget>(shown, CAorderDialog::kListId);
            atStart = ListTexts(shown, CAorderDialog::kListId);
            EXPECT_EQ(list->currentRow(), 0);
            ControlWithId<QPushButton>(shown, CAorderDialog::kUpId)->click();
            afterUpOnFirst = ListTexts(shown, CAorderDialog::kListId);
            EXPECT_EQ(list->currentRow(), 0);
            // Down on row 1 exchanges the second and third names and the selection goes along to
            // row 2, so a second click has nowhere to move.
            list->setCurrentRow(1);
            ControlWithId<QPushButton>(shown, CAorderDialog::kDownId)->click();
            afterDown = ListTexts(shown, CAorderDialog::kListId);
            selectedAfterDown = list->currentRow();
            // Down on the last entry does nothing.
            ControlWithId<QPushButton>(shown, CAorderDialog::kDownId)->click();
            EXPECT_EQ(list->currentRow(), 2);
        },
        ModalDialogDriver::Then::Accept);
    EXPECT_EQ(dialog.DoModal(), platform::IDOK);
    const QStringList given{u"仕事用 (taro@example.co.jp)"_s, u"自宅"_s, u"Newsletter"_s};
    EXPECT_EQ(atStart, given);
    EXPECT_EQ(afterUpOnFirst, given);
    EXPECT_EQ(afterDown, (QStringList{u"仕事用 (taro@example.co.jp)"_s, u"Newsletter"_s, u"自宅"_s}));
    EXPECT_EQ(selectedAfterDown, 2);
    // OK gives back slot numbers, not row numbers: {0, 1, 2} has become {0, 2, 1}.
    EXPECT_EQ(dialog.order[0], 0);
    EXPECT_EQ(dialog.order[1], 2);
    EXPECT_EQ(dialog.order[2], 1);
}

TEST_F(ReceiveAccountDialogs, AccountOrderWithOneAccountDoesNotMove)
{
    CAorderDialog dialog;
    // The second number lies beyond count, so it is not listed and must not be drawn into a move;
    // going by the array's length would give {2, 3}.
    dialog.order = {3, 2};
    dialog.count = 1;
    dialog.OnInitDialog();
    dialog.OnDown();
    dialog.OnUp();
    EXPECT_EQ(dialog.order[0], 3);
    EXPECT_EQ(dialog.order[1], 2);
    EXPECT_EQ(ListTexts(&dialog, CAorderDialog::kListId), QStringList{QString()});  // slot 3 is unused
}

// ---- CAlistDialog

TEST_F(ReceiveAccountDialogs, AccountListCaptionFollowsTheMode)
{
    // A mode that is neither of the two leaves the caption alone, which the 7 shows.
    const std::pair<int, QString> rows[] = {
        {CAlistDialog::ReceiveTourMode, u"巡回受信一覧"_s},
        {CAlistDialog::PeriodicReceiveMode, u"定期受信一覧"_s},
        {7, u"巡回受信一覧"_s},  // the template's own caption
    };
    for (const auto& [mode, caption] : rows) {
        CAlistDialog dialog;
        dialog.mode = mode;
        dialog.OnInitDialog();
        EXPECT_EQ(dialog.windowTitle(), caption) << mode;
    }
}

TEST_F(ReceiveAccountDialogs, AccountListGivesBackEveryEntrysCheckState)
{
    CAlistDialog dialog;
    dialog.mode = CAlistDialog::PeriodicReceiveMode;
    // Entry i stands for slot accountIndices[i], while checked and entryToSelect go by entry, not
    // by slot. The first line is thus slot 2, "Newsletter", with checked[0], and the second is the
    // unused slot 3 with an empty text.
    dialog.accountIndices = {2, 3, 0, 1};
    dialog.count = 4;
    dialog.checked = {1, 1, 0, 1};
    dialog.entryToSelect = 2;
    QStringList shown;
    QList<Qt::CheckState> states;
    int selected = -1;
    QWidget* focused = nullptr;
    ModalDialogDriver driver(
        [&](QDialog* window) {
            auto* list = ControlWithId<QListWidget>(window, CAlistDialog::kListId);
            shown = ListTexts(window, CAlistDialog::kListId);
            for (int i = 0; i < list->count(); ++i)
                states << list->item(i)->checkState();
            selected = list->currentRow();
            focused = QApplication::focusWidget();
            // One tick is taken away and one is set, so {1, 1, 0, 1} must come back as {0, 1, 1,
            // 1}.
            list->item(0)->setCheckState(Qt::Unchecked);
            list->item(2)->setCheckState(Qt::Checked);
        },
        ModalDialogDriver::Then::Accept);
    EXPECT_EQ(dialog.DoModal(), platform::IDOK);
    EXPECT_EQ(shown, (QStringList{u"Newsletter"_s, QString(), u"仕事用 (taro@example.co.jp)"_s, u"自宅"_s}));
    EXPECT_EQ(states, (QList<Qt::CheckState>{Qt::Checked, Qt::Checked, Qt::Unchecked, Qt::Checked}));
    EXPECT_EQ(selected, 2);
    EXPECT_EQ(focused, ControlWithId<QWidget>(&dialog, CAlistDialog::kListId));
    // The unused slot's line keeps its state through OK.
    EXPECT_EQ(dialog.checked[0], 0);
    EXPECT_EQ(dialog.checked[1], 1);
    EXPECT_EQ(dialog.checked[2], 1);
    EXPECT_EQ(dialog.checked[3], 1);
}

TEST_F(ReceiveAccountDialogs, AccountListCancelKeepsTheFlags)
{
    CAlistDialog dialog;
    dialog.accountIndices = {0, 1};
    dialog.count = 2;
    dialog.checked = {1, 0};
    // The driver's function closes the window itself with reject, so no closing action is passed.
    // The cleared tick must stay in the window and not reach checked.
    ModalDialogDriver driver([](QDialog* window) {
        ControlWithId<QListWidget>(window, CAlistDialog::kListId)->item(0)->setCheckState(Qt::Unchecked);
        window->reject();
    });
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
    EXPECT_EQ(dialog.checked[0], 1);
    EXPECT_EQ(dialog.checked[1], 0);
}

// ---- Keyboard

std::unique_ptr<QDialog> MakeList()
{
    // This and the next two functions give a dialog that is filled but not yet shown. Each call
    // makes a new one, as the keyboard test needs two for every row.
    auto dialog = std::make_unique<CAlistDialog>();
    dialog->accountIndices = {0, 1, 2};
    dialog->count = 3;
    dialog->OnInitDialog();
    return dialog;
}

std::unique_ptr<QDialog> MakeOrder()
{
    auto dialog = std::make_unique<CAorderDialog>();
    dialog->order = {0, 1, 2};
    dialog->count = 3;
    dialog->OnInitDialog();
    return dialog;
}

std::unique_ptr<QDialog> MakeInterval()
{
    auto dialog = std::make_unique<CIntervalDialog>();
    FillValid(*dialog);
    dialog->OnInitDialog();
    return dialog;
}

TEST_F(ReceiveAccountDialogs, TabOrderMnemonicsEnterAndEscape)
{
    struct Row {
        const char* name;
        std::function<std::unique_ptr<QDialog>()> make;
        // The stops in the order Tab reaches them, with the first repeated at the end to show that
        // the round closes.
        QList<int> tabOrder;
        Qt::Key mnemonic;
        int mnemonicTarget;
    };
    const Row rows[] = {
        {"list", MakeList, {1269, 1, 2, 1269}, Qt::Key_L, 1269},
        {"order", MakeOrder, {864, 865, 866, 1, 2, 864}, Qt::Key_O, 864},
        // 1139 is no stop while 585 is clear; the arrows are none.
        {"interval",
         MakeInterval,
         {581, 586, 585, 593, 587, 588,  751,  752, 594, 595, 590, 906,
          907, 908, 909, 960, 591, 1244, 1245, 1,   2,   9,   583, 581},
         Qt::Key_F,
         595},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<QDialog> dialog = row.make();
        ShowActive(dialog.get());
        // The number of steps comes from the expected list: 24 entries for the interval dialog are
        // 23 stops and the return to 581.
        EXPECT_EQ(TabOrder(dialog.get(), int(row.tabOrder.size())), row.tabOrder);
        // The focus is put on a control that no row has as its mnemonic's target, so finding it on
        // the target proves that the key moved it.
        ControlWithId<QWidget>(dialog.get(), 2)->setFocus();
        QTest::keyClick(dialog.get(), row.mnemonic, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), ControlWithId<QWidget>(dialog.get(), row.mnemonicTarget));

        // Enter from the first control is OK, Escape is cancel.
        ControlWithId<QWidget>(dialog.get(), row.tabOrder[0])->setFocus();
        // Sent to the control with the focus, not to the dialog, so that a control that kept Enter
        // for itself would be noticed.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_FALSE(dialog->isVisible());
        // The first dialog was closed by Enter, so Escape gets a new one.
        std::unique_ptr<QDialog> again = row.make();
        ShowActive(again.get());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_EQ(again->result(), QDialog::Rejected);
        // Needed beside the result: Rejected is 0, which a QDialog that was never closed reports
        // as well.
        EXPECT_FALSE(again->isVisible());
    }
}

}  // namespace
