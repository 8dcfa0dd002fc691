// The account sheet's connection and detail pages on their own: filled from the current account,
// shown, worked by keyboard, left and applied. Without a dial-up service (as on every Linux system)
// dial-up cannot be switched on; a scripted service stands in where the entry list matters.

#include "settings/account/connect_setting_page.h"
#include "settings/account/detail_page.h"

#include "foundation/admin_profile.h"
#include "foundation/mailer_settings.h"
#include "platform/dialup.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "support/beep_counter.h"
#include "support/modal_dialog_driver.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"
#include "transport/account_file.h"
#include "transport/account_table.h"
#include "transport/dialup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The control with the id; the test fails when the page lacks it.
template <typename Control = QWidget>
Control* RequiredItem(QWidget* page, int id)
{
    // Controls carry their decimal id as object name. A missing one is reported here, but null is
    // still returned, so a caller that dereferences the result stops the whole run and not only
    // its own test.
    auto* control = page->findChild<Control*>(QString::number(id));
    EXPECT_NE(control, nullptr) << id;
    return control;
}

QLineEdit* Edit(QWidget* page, int id)
{
    return RequiredItem<QLineEdit>(page, id);
}

// The focused control's id, read back from its object name. It is 0 when nothing has the focus or
// the name is not a number, so 0 never matches a control's id.
int FocusedId()
{
    QWidget* focused = QApplication::focusWidget();
    return focused ? focused->objectName().toInt() : 0;
}

// Shows the page as the active window, so that keys and mnemonics reach it.
void ShowActive(QWidget* page)
{
    page->show();
    // Activation and the focus that comes with it are settled by events, so these are processed
    // before a test reads the focus or sends a key.
    QApplication::setActiveWindow(page);
    QApplication::processEvents();
}

// Replaces the text through key events, as a user would, so whatever limits the field puts on
// typing apply; setText would go round a validator. Backspace on the full selection empties the
// field first, so an empty text leaves it empty, as the "IntervalEmpty" case needs.
void TypeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// Alt and the key; a check box's mnemonic clicks it a moment later, which is waited for.
void Mnemonic(Qt::Key key, QCheckBox* check = nullptr)
{
    // The wait below ends when the state differs from this one, so the same call serves for
    // switching on and for switching off.
    const bool before = check && check->isChecked();
    // The key goes to the focused widget, or to the active window while nothing has the focus, so
    // a page must have been through ShowActive first.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow(), key,
                    Qt::AltModifier);
    if (check) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return check->isChecked() != before; })) << check->objectName().toStdString();
    }
}

// A dial-up block with a value other than the default in every field.
DialupBlock StoredBlock()
{
    // The counts lie inside the accepted ranges (7 in 0 to 20, 45 in 3 to 300), so a page filled
    // from this block is not refused for them. The entry name counts as present only when a test's
    // service lists exactly "Home ISP".
    DialupBlock block;
    block.useDialup = 1;
    block.entryName = u"Home ISP"_s;
    block.redialCount = 7;
    block.redialIntervalSeconds = 45;
    block.specifyCredentials = 1;
    block.userName = u"山田太郎"_s;
    block.password = u"pa55 wörd"_s;
    block.autoDisconnect = 1;
    return block;
}

// The live settings the pages read and write, put back after every test; no dial-up service
// unless a test binds one.
class PagesTest : public ::testing::Test {
protected:
    PagesTest()
    {
        // The ScopedSetting members are initialised before this body runs, so they hold the
        // earlier values by the time these lines overwrite the live ones.
        DefaultAccountDataFile.dialup = StoredBlock();
        DiscOnlyByMe = 1;
        EnDiscWaiting = 1;
        DiscWaitingSec = 12;
        AdminLocks.dialup.fill(0);
        // Each test starts unbound, whatever the one before it loaded; BindService loads again.
        FreeRasLibrary();
    }
    ~PagesTest() override
    {
        // This body runs before the members are destroyed, so the override stops pointing at
        // service_ while service_ still exists. Without a BindService call the pointer is null and
        // no override remains.
        platform::SetDialupServiceOverride(previousService_);
        FreeRasLibrary();
    }

    // Binds a dial-up service that lists the entries.
    void BindService(const QStringList& entries)
    {
        service_.SetEntries(entries);
        // The override has to be in place before the library is loaded. Call this once per test: a
        // second call would get service_ itself back as the previous service, and the destructor
        // would then restore a pointer to a member about to go.
        previousService_ = platform::SetDialupServiceOverride(&service_);
        // An ASSERT in a helper returns from the helper only; the calling test is marked as failed
        // but carries on.
        ASSERT_TRUE(LoadRasLibrary());
    }

    // A page filled from the live settings and shown.
    template <typename Page>
    std::unique_ptr<Page> OpenPage()
    {
        // Fill copies the live settings into the page's own fields and OnInitDialog puts those
        // into the controls. A test must therefore set the live values, and bind its service,
        // before it opens the page.
        auto page = std::make_unique<Page>();
        page->Fill();
        page->OnInitDialog();
        ShowActive(page.get());
        return page;
    }

    // Members are destroyed in reverse order, so the settings declared first are put back last,
    // after the service and the recorders are gone.
    const ScopedSetting<CDataFile> dataFile_{DefaultAccountDataFile};
    const ScopedSetting<AccountOptions> options_{DefaultAccountOptions};
    const ScopedSetting<AccountRuleBlocks> rules_{DefaultAccountRules};
    const ScopedSetting<int> discOnlyByMe_{DiscOnlyByMe};
    const ScopedSetting<int> enDiscWaiting_{EnDiscWaiting};
    const ScopedSetting<int> discWaitingSec_{DiscWaitingSec};
    // An account other than the first, with room for a neighbour at index 3, so the lock test can
    // tell the current account's lock from another's.
    const ScopedSetting<int> account_{CurrentAccountIndex, 2};
    const ScopedSetting<AdminLockFlags> locks_{AdminLocks};
    ModalRecorder boxes_;
    // The tests compare `beeps` with exact numbers, so each of them relies on the count starting
    // at 0.
    BeepCounter beepCounter_;
    platform::ScriptedDialupService service_;
    platform::DialupService* previousService_ = nullptr;
};

using CConnect = CConnectSettingPage;

// ---- The connection page without a dial-up service

TEST_F(PagesTest, WithoutDialupServiceSwitchingDialupOnIsRefusedWithTheMessage)
{
    DefaultAccountDataFile.dialup.useDialup = 0;
    auto page = OpenPage<CConnect>();
    auto* useDialup = RequiredItem<QCheckBox>(page.get(), CConnect::kUseDialupId);
    EXPECT_EQ(RequiredItem<QComboBox>(page.get(), CConnect::kEntryId)->count(), 0);

    // The control itself lets dial-up be switched on; the refusal comes only when the page is to
    // be left.
    Mnemonic(Qt::Key_C, useDialup);
    ASSERT_TRUE(useDialup->isChecked());
    // OnKillActive answers whether the page may be left. A refusal also puts the focus on the
    // control at fault, which is checked below.
    EXPECT_FALSE(page->OnKillActive());
    ASSERT_EQ(boxes_.count(), 1);
    EXPECT_EQ(boxes_.texts().first(), StringTableText(DialupNotInstalledStringId));
    EXPECT_EQ(FocusedId(), CConnect::kUseDialupId);
    // The box is checked, yet the page's field still says 0: control values are taken over only
    // when leaving succeeds.
    EXPECT_EQ(page->dialup.useDialup, 0);

    // Switched off again, the page may be left.
    Mnemonic(Qt::Key_C, useDialup);
    EXPECT_TRUE(page->OnKillActive());
    // Still the one box from the first attempt, so the second one passed without a message.
    EXPECT_EQ(boxes_.count(), 1);
}

// With no service the entry list is empty and no selection can supply a name. Leaving must then
// keep the stored name instead of taking the empty selection, and the rest of the block must come
// through Fill, OnKillActive and Apply unchanged.
TEST_F(PagesTest, WithoutDialupServiceTheStoredEntryNameIsKept)
{
    DefaultAccountDataFile.dialup.useDialup = 0;
    // A copy, because Apply writes into the very block it is compared with.
    const DialupBlock stored = DefaultAccountDataFile.dialup;
    auto page = OpenPage<CConnect>();
    // Nothing to enable or disable by: every control stays usable.
    for (int id : {CConnect::kEntryId, CConnect::kRedialCountId, CConnect::kRedialIntervalId,
                   CConnect::kSpecifyCredentialsId, CConnect::kUserNameId, CConnect::kPasswordId})
        EXPECT_TRUE(RequiredItem(page.get(), id)->isEnabled()) << id;

    ASSERT_TRUE(page->OnKillActive());
    page->Apply();
    EXPECT_EQ(DefaultAccountDataFile.dialup, stored);
}

// ---- Refusals on leaving

struct RefusalCase {
    const char* name;
    int field;  // the edit typed into (0: none)
    const char16_t* typed;
    int focused;  // the control refused, 0 when the page may be left
};
// GoogleTest finds this overload by the argument's type and prints the case name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const RefusalCase& c, std::ostream* out)
{
    *out << c.name;
}

class ConnectPageRefusal : public PagesTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ConnectPageRefusal, RefusesOrAcceptsTheTypedValue)
{
    const RefusalCase& c = GetParam();
    // The stored entry is in the list, so the selection is valid and only the typed field decides
    // whether the page may be left.
    BindService({u"会社"_s, u"Home ISP"_s});
    const DialupBlock stored = DefaultAccountDataFile.dialup;
    auto page = OpenPage<CConnect>();
    TypeInto(Edit(page.get(), c.field), QString::fromUtf16(c.typed));

    const bool left = page->OnKillActive();
    // A bad field value is answered with a beep and never with a message box; the box is for the
    // missing dial-up service.
    EXPECT_EQ(boxes_.count(), 0);
    if (c.focused == 0) {
        EXPECT_TRUE(left);
        EXPECT_EQ(beeps, 0);
        return;
    }
    EXPECT_FALSE(left);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(FocusedId(), c.focused);
    // The refused text is left selected as a whole, so the next key typed replaces it. For the
    // empty interval both sides are empty.
    EXPECT_EQ(Edit(page.get(), c.focused)->selectedText(), Edit(page.get(), c.focused)->text());
    EXPECT_EQ(page->dialup, stored);  // nothing taken from a page that was refused
}

// The rows sit on both sides of each limit: 3 to 300 for the interval, 0 to 20 for the count. "1O"
// ends in the letter O, not a zero. The last argument makes the row's name part of the test's
// name, so names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Fields, ConnectPageRefusal,
    ::testing::Values(RefusalCase{"IntervalOfTwo", CConnect::kRedialIntervalId, u"2", CConnect::kRedialIntervalId},
                      RefusalCase{"IntervalOfThree", CConnect::kRedialIntervalId, u"3", 0},
                      RefusalCase{"IntervalOf300", CConnect::kRedialIntervalId, u"300", 0},
                      RefusalCase{"IntervalOf301", CConnect::kRedialIntervalId, u"301", CConnect::kRedialIntervalId},
                      RefusalCase{"IntervalEmpty", CConnect::kRedialIntervalId, u"", CConnect::kRedialIntervalId},
                      RefusalCase{"IntervalNotANumber", CConnect::kRedialIntervalId, u"1O",
                                  CConnect::kRedialIntervalId},
                      RefusalCase{"CountOfZero", CConnect::kRedialCountId, u"0", 0},
                      RefusalCase{"CountOf20", CConnect::kRedialCountId, u"20", 0},
                      RefusalCase{"CountOf21", CConnect::kRedialCountId, u"21", CConnect::kRedialCountId},
                      RefusalCase{"CountNegative", CConnect::kRedialCountId, u"-1", CConnect::kRedialCountId}),
    [](const auto& info) { return std::string(info.param.name); });

// Entry names are matched with case, so "home isp" does not stand in for the stored "Home ISP".
// The stored block has dial-up on, which makes an entry compulsory.
TEST_F(PagesTest, AnEntryThatIsGoneShowsNoSelectionAndDialupNeedsANewOne)
{
    BindService({u"会社"_s, u"home isp"_s});  // the stored "Home ISP" only in other case
    auto page = OpenPage<CConnect>();
    auto* entry = RequiredItem<QComboBox>(page.get(), CConnect::kEntryId);
    EXPECT_EQ(entry->count(), 2);
    // No selection at all, instead of falling back to the first entry, which would quietly dial
    // somewhere else.
    EXPECT_EQ(entry->currentIndex(), -1);

    EXPECT_FALSE(page->OnKillActive());
    // The service is present here, so this is an ordinary field refusal: one beep, no box, and the
    // focus on the entry list.
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(boxes_.count(), 0);
    EXPECT_EQ(FocusedId(), CConnect::kEntryId);

    entry->setCurrentIndex(0);
    ASSERT_TRUE(page->OnKillActive());
    EXPECT_EQ(page->dialup.entryName, u"会社"_s);
}

// Dial-up off needs no entry, so the page may be left with nothing selected, and the name becomes
// empty. This differs from having no service at all, where the stored name is kept because there
// was no list to look it up in.
TEST_F(PagesTest, WithDialupOffAnEntryThatIsGoneIsForgotten)
{
    DefaultAccountDataFile.dialup.useDialup = 0;
    BindService({u"会社"_s});
    auto page = OpenPage<CConnect>();
    ASSERT_TRUE(page->OnKillActive());
    EXPECT_EQ(page->dialup.entryName, QString());
}

TEST_F(PagesTest, AStoredUserNameLongerThanTheFieldIsShownWholeAndRefusedOnLeaving)
{
    BindService({u"Home ISP"_s});
    DefaultAccountDataFile.dialup.userName = QString(300, u'x');
    auto page = OpenPage<CConnect>();
    // All 300 characters are shown. Cutting the text to the limit on display would change the
    // stored name without the user noticing; the page refuses to be left instead.
    EXPECT_EQ(Edit(page.get(), CConnect::kUserNameId)->text().size(), 300);
    EXPECT_FALSE(page->OnKillActive());
    EXPECT_EQ(FocusedId(), CConnect::kUserNameId);

    // A new name is limited as typed.
    TypeInto(Edit(page.get(), CConnect::kUserNameId), QString(CConnect::kMaxDialupTextLength, u'y'));
    ASSERT_TRUE(page->OnKillActive());
    // A name of exactly the limit is accepted, so the limit is inclusive.
    EXPECT_EQ(page->dialup.userName.size(), CConnect::kMaxDialupTextLength);
}

// ---- Enabling

TEST_F(PagesTest, TheSwitchesEnableTheirControls)
{
    // All three switches start off, so each click below turns one on and its effect can be seen by
    // itself.
    DefaultAccountDataFile.dialup.useDialup = 0;
    DefaultAccountDataFile.dialup.specifyCredentials = 0;
    DefaultAccountDataFile.dialup.autoDisconnect = 0;
    BindService({u"Home ISP"_s});
    auto page = OpenPage<CConnect>();
    auto enabled = [&](int id) { return RequiredItem(page.get(), id)->isEnabled(); };
    // A check box takes clicks only on its box and text. The default click point is the widget's
    // centre, which may lie beyond the text in a wide control, so a point near the top left corner
    // is used.
    auto click = [&](int id) { QTest::mouseClick(RequiredItem(page.get(), id), Qt::LeftButton, {}, QPoint(4, 4)); };

    // The controls that follow the dial-up switch alone. The log-on fields are left out because
    // they need a second switch as well.
    const int dialupControls[]
        = {CConnect::kEntryId,          CConnect::kRedialCountId,        CConnect::kRedialCountSpinId,
           CConnect::kRedialIntervalId, CConnect::kRedialIntervalSpinId, CConnect::kSpecifyCredentialsId};
    for (int id : dialupControls)
        EXPECT_FALSE(enabled(id)) << id;
    EXPECT_FALSE(enabled(CConnect::kUserNameId));
    EXPECT_FALSE(enabled(CConnect::kDiscOptionsId));

    click(CConnect::kUseDialupId);
    for (int id : dialupControls)
        EXPECT_TRUE(enabled(id)) << id;
    // Dial-up alone is not enough: the user name and password need both dial-up and the
    // credentials switch on.
    EXPECT_FALSE(enabled(CConnect::kUserNameId));
    click(CConnect::kSpecifyCredentialsId);
    EXPECT_TRUE(enabled(CConnect::kUserNameId));
    EXPECT_TRUE(enabled(CConnect::kPasswordId));
    // Dial-up off disables the log-on fields too, whatever their own switch says.
    click(CConnect::kUseDialupId);
    EXPECT_FALSE(enabled(CConnect::kPasswordId));
    EXPECT_FALSE(enabled(CConnect::kSpecifyCredentialsId));

    // Dial-up is off at this point, so the options button is shown to depend on auto-disconnect
    // only.
    click(CConnect::kAutoDisconnectId);
    EXPECT_TRUE(enabled(CConnect::kDiscOptionsId));
    click(CConnect::kAutoDisconnectId);
    EXPECT_FALSE(enabled(CConnect::kDiscOptionsId));
}

TEST_F(PagesTest, TheAdministratorsLockDisablesBothSwitchesOfTheCurrentAccountOnly)
{
    AdminLocks.dialup[CurrentAccountIndex] = 1;
    auto page = OpenPage<CConnect>();
    EXPECT_FALSE(RequiredItem(page.get(), CConnect::kUseDialupId)->isEnabled());
    EXPECT_FALSE(RequiredItem(page.get(), CConnect::kAutoDisconnectId)->isEnabled());
    // The lock covers the switches, not the options behind them. The button stays usable because
    // auto-disconnect is on in the stored block.
    EXPECT_TRUE(RequiredItem(page.get(), CConnect::kDiscOptionsId)->isEnabled());

    // Dial-up that the administrator switched on cannot be switched off here: without a dial-up
    // service it is kept, not refused, so the sheet can still be confirmed.
    ASSERT_TRUE(RequiredItem<QCheckBox>(page.get(), CConnect::kUseDialupId)->isChecked());
    EXPECT_TRUE(page->OnKillActive());
    EXPECT_EQ(boxes_.count(), 0);
    EXPECT_EQ(page->dialup.useDialup, 1);

    // The lock moves from index 2, the current account, to index 3. A page opened now must ignore
    // it, so its switch is enabled and dial-up without a service is refused with the message
    // again.
    AdminLocks.dialup[CurrentAccountIndex] = 0;
    AdminLocks.dialup[CurrentAccountIndex + 1] = 1;
    auto other = OpenPage<CConnect>();
    EXPECT_TRUE(RequiredItem(other.get(), CConnect::kUseDialupId)->isEnabled());
    EXPECT_FALSE(other->OnKillActive());
    EXPECT_EQ(boxes_.count(), 1);
}

// ---- Keyboard, leaving and applying

TEST_F(PagesTest, KeyboardEditsEveryFieldAndApplyStoresThem)
{
    // Starting from the defaults, the values compared at the end have to come from the keys
    // pressed here.
    DefaultAccountDataFile.dialup = DialupBlock();
    BindService({u"会社"_s, u"Home ISP"_s});
    auto page = OpenPage<CConnect>();
    auto check = [&](int id) { return RequiredItem<QCheckBox>(page.get(), id); };
    // Ctrl+A selects the old text first, so what is typed replaces it instead of being added to
    // it.
    auto type = [](const QString& text) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), text);
    };

    // This comes first because the entry, redial and credentials controls are disabled until
    // dial-up is on, and a disabled control cannot be reached by its mnemonic.
    Mnemonic(Qt::Key_C, check(CConnect::kUseDialupId));  // ダイヤルアップ接続する
    Mnemonic(Qt::Key_E);                                 // エントリー
    EXPECT_EQ(FocusedId(), CConnect::kEntryId);
    // Nothing is selected at first, so the two steps go to index 0 and then to index 1, "Home
    // ISP".
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    Mnemonic(Qt::Key_R);
    EXPECT_EQ(FocusedId(), CConnect::kRedialCountId);
    type(u"3"_s);
    Mnemonic(Qt::Key_I);
    type(u"120"_s);
    // Must precede the next two mnemonics: the name and password fields can take the focus only
    // once this is checked.
    Mnemonic(Qt::Key_U, check(CConnect::kSpecifyCredentialsId));
    Mnemonic(Qt::Key_N);
    EXPECT_EQ(FocusedId(), CConnect::kUserNameId);
    type(u"suzuki"_s);
    Mnemonic(Qt::Key_P);
    type(u"s3cret"_s);
    Mnemonic(Qt::Key_D, check(CConnect::kAutoDisconnectId));

    ASSERT_TRUE(page->OnKillActive());
    page->Apply();
    DialupBlock expected;
    expected.useDialup = 1;
    expected.entryName = u"Home ISP"_s;
    expected.redialCount = 3;
    expected.redialIntervalSeconds = 120;
    expected.specifyCredentials = 1;
    expected.userName = u"suzuki"_s;
    expected.password = u"s3cret"_s;
    expected.autoDisconnect = 1;
    EXPECT_EQ(DefaultAccountDataFile.dialup, expected);
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(boxes_.count(), 0);
}

TEST_F(PagesTest, ConnectPageTabOrderFollowsThePage)
{
    // Tab skips disabled controls. The stored block has every switch on, so all nine stops can be
    // reached.
    BindService({u"Home ISP"_s});
    auto page = OpenPage<CConnect>();
    RequiredItem(page.get(), CConnect::kUseDialupId)->setFocus();
    QList<int> visited;
    for (int i = 0; i < 9; ++i) {
        // The id is noted before the key is sent, so the ninth Tab moves on without its target
        // being looked at. The spin controls beside the two redial edits are not stops of their
        // own.
        visited << FocusedId();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(visited, (QList<int>{CConnect::kUseDialupId, CConnect::kEntryId, CConnect::kRedialCountId,
                                   CConnect::kRedialIntervalId, CConnect::kSpecifyCredentialsId, CConnect::kUserNameId,
                                   CConnect::kPasswordId, CConnect::kAutoDisconnectId, CConnect::kDiscOptionsId}));
}

TEST_F(PagesTest, ThePasswordIsMaskedAndTakesNoInputMethod)
{
    auto page = OpenPage<CConnect>();
    auto* password = Edit(page.get(), CConnect::kPasswordId);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(password->testAttribute(Qt::WA_InputMethodEnabled));
    // Masking changes only what is drawn; text() still gives the stored password, so leaving the
    // page cannot store the mask characters.
    EXPECT_EQ(password->text(), StoredBlock().password);
}

// Fill is called but OnInitDialog is not, so the controls never receive the settings. Leaving and
// applying must then work from the filled fields and not read the controls, or untouched settings
// would be overwritten with blanks.
TEST_F(PagesTest, APageNeverShownAppliesWhatItWasFilledWith)
{
    const DialupBlock storedBlock = DefaultAccountDataFile.dialup;
    DefaultAccountOptions.smtpTlsVariant = 3;
    DefaultAccountOptions.receiveTlsVariant = 1;
    DefaultAccountOptions.useClientCertificate = 1;
    const AccountOptions storedOptions = DefaultAccountOptions;

    CConnect connect;
    CDetailPage detail;
    connect.Fill();
    detail.Fill();
    // Dial-up is on in the filled block and there is no service, which a shown page refuses. A
    // page that was never shown lets the sheet go on.
    EXPECT_TRUE(connect.OnKillActive());
    EXPECT_TRUE(detail.OnKillActive());
    // Another page's apply may change the live settings in between; these pages write only their own.
    DefaultAccountDataFile.dialup = DialupBlock();
    // Apply has to bring back the 12 read by Fill in place of this value.
    DiscWaitingSec = 99;
    connect.Apply();
    detail.Apply();
    EXPECT_EQ(DefaultAccountDataFile.dialup, storedBlock);
    EXPECT_EQ(DiscOnlyByMe, 1);
    EXPECT_EQ(EnDiscWaiting, 1);
    EXPECT_EQ(DiscWaitingSec, 12);
    EXPECT_EQ(DefaultAccountOptions, storedOptions);
}

// ---- The auto-disconnect options

TEST_F(PagesTest, TheOptionsDialogEditsTheProgramWideValuesKeptAfterOk)
{
    // With dial-up off, the page can be left at the end although no service is bound.
    DefaultAccountDataFile.dialup.useDialup = 0;
    auto page = OpenPage<CConnect>();
    {
        // The driver must exist before the click, because the click does not return until the
        // modal dialog has been closed.
        ModalDialogDriver driver(
            [](QDialog* dialog) {
                EXPECT_EQ(dialog->objectName(), u"322"_s);
                EXPECT_TRUE(RequiredItem<QCheckBox>(dialog, 1134)->isChecked());
                EXPECT_EQ(RequiredItem<QSpinBox>(dialog, 1136)->value(), 12);
                RequiredItem<QCheckBox>(dialog, 1134)->setChecked(false);
                RequiredItem<QCheckBox>(dialog, 1135)->setChecked(false);
                RequiredItem<QSpinBox>(dialog, 1136)->setValue(30);
            },
            ModalDialogDriver::Then::Accept);
        RequiredItem<QPushButton>(page.get(), CConnect::kDiscOptionsId)->click();
        // Shows that the callback really ran; without this, a dialog that never opened would skip
        // the checks inside it unnoticed.
        EXPECT_EQ(driver.inspected, 1);
    }
    // OK changes the page's copies only. The live values follow when the page itself is applied.
    EXPECT_EQ(page->discOnlyByMe, 0);
    EXPECT_EQ(page->enDiscWaiting, 0);
    EXPECT_EQ(page->discWaitingSec, 30);
    EXPECT_EQ(DiscWaitingSec, 12);  // live only after apply

    {
        ModalDialogDriver driver([](QDialog* dialog) {
            // Changed and then cancelled: the page must keep 30 from the first round, not take
            // 500.
            RequiredItem<QSpinBox>(dialog, 1136)->setValue(500);
            dialog->reject();
        });
        RequiredItem<QPushButton>(page.get(), CConnect::kDiscOptionsId)->click();
    }
    EXPECT_EQ(page->discWaitingSec, 30);

    ASSERT_TRUE(page->OnKillActive());
    page->Apply();
    EXPECT_EQ(DiscOnlyByMe, 0);
    EXPECT_EQ(EnDiscWaiting, 0);
    EXPECT_EQ(DiscWaitingSec, 30);
}

// ---- The detail page

struct DetailCase {
    const char* name;
    // The first two are the stored protocol choices, which serve as list indexes; the third is a
    // flag, where non-zero means checked.
    int send, receive, ownCertificate;
};
void PrintTo(const DetailCase& c, std::ostream* out)
{
    *out << c.name;
}

class DetailPageChoices : public PagesTest, public ::testing::WithParamInterface<DetailCase> {};

// Every stored choice, the old protocols included, is shown and stored again as it was.
TEST_P(DetailPageChoices, ShowsAndKeepsTheStoredChoices)
{
    const DetailCase& c = GetParam();
    DefaultAccountOptions.smtpTlsVariant = c.send;
    DefaultAccountOptions.receiveTlsVariant = c.receive;
    DefaultAccountOptions.useClientCertificate = c.ownCertificate;
    const AccountOptions stored = DefaultAccountOptions;
    auto page = OpenPage<CDetailPage>();
    // The lists hold indexes 0 to 3. Anything else is expected to show as no selection, so a
    // stored 7 gives -1, and so does a stored -1.
    const auto shown = [](int index) { return index >= 0 && index <= 3 ? index : -1; };
    EXPECT_EQ(RequiredItem<QComboBox>(page.get(), CDetailPage::kSendProtocolId)->currentIndex(), shown(c.send));
    EXPECT_EQ(RequiredItem<QComboBox>(page.get(), CDetailPage::kReceiveProtocolId)->currentIndex(), shown(c.receive));
    EXPECT_EQ(RequiredItem<QCheckBox>(page.get(), CDetailPage::kOwnCertificateId)->isChecked(), c.ownCertificate != 0);

    ASSERT_TRUE(page->OnKillActive());
    // The live options are reset after leaving, so the stored values can return only through
    // Apply.
    DefaultAccountOptions = AccountOptions();
    page->Apply();
    // A stored 7 must come back as 7, not as the -1 its list shows: an untouched choice is kept
    // even when the list cannot display it.
    EXPECT_EQ(DefaultAccountOptions.smtpTlsVariant, stored.smtpTlsVariant);
    EXPECT_EQ(DefaultAccountOptions.receiveTlsVariant, stored.receiveTlsVariant);
    EXPECT_EQ(DefaultAccountOptions.useClientCertificate, stored.useClientCertificate);
}

INSTANTIATE_TEST_SUITE_P(Stored, DetailPageChoices,
                         ::testing::Values(DetailCase{"Defaults", 0, 0, 0}, DetailCase{"Ssl2AndSsl3", 1, 2, 1},
                                           DetailCase{"Tls1Both", 3, 3, 0},
                                           DetailCase{"IndexesTheListDoesNotHold", 7, -1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PagesTest, DetailPageByKeyboard)
{
    auto page = OpenPage<CDetailPage>();
    EXPECT_EQ(RequiredItem<QComboBox>(page.get(), CDetailPage::kSendProtocolId)->count(), 4);
    Mnemonic(Qt::Key_S);
    EXPECT_EQ(FocusedId(), CDetailPage::kSendProtocolId);
    // End goes to the last of the four entries, index 3, which is the value expected after Apply.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(FocusedId(), CDetailPage::kReceiveProtocolId);
    // One step down from the first entry gives index 1. The fixture does not set the options
    // itself, so the test counts on the receive choice starting at 0 and the certificate box
    // starting unchecked.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(FocusedId(), CDetailPage::kOwnCertificateId);
    Mnemonic(Qt::Key_C, RequiredItem<QCheckBox>(page.get(), CDetailPage::kOwnCertificateId));

    ASSERT_TRUE(page->OnKillActive());
    page->Apply();
    EXPECT_EQ(DefaultAccountOptions.smtpTlsVariant, 3);
    EXPECT_EQ(DefaultAccountOptions.receiveTlsVariant, 1);
    EXPECT_EQ(DefaultAccountOptions.useClientCertificate, 1);
}

TEST_F(PagesTest, ANewAccountDoesNotOfferItsOwnCertificate)
{
    // Overwrites all three groups of account settings; the fixture's scoped members put each of
    // them back afterwards.
    SetAccountSettingsDefaults({DefaultAccountOptions, DefaultAccountRules, DefaultAccountDataFile});
    auto page = OpenPage<CDetailPage>();
    EXPECT_FALSE(RequiredItem<QCheckBox>(page.get(), CDetailPage::kOwnCertificateId)->isChecked());
    EXPECT_EQ(RequiredItem<QComboBox>(page.get(), CDetailPage::kSendProtocolId)->currentText(), u"SSLv23"_s);
}

}  // namespace
