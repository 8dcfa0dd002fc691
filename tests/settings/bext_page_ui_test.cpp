// The send page of the account sheet on its own: filled from the current account, shown, edited
// by keyboard and through its controls, left and applied.

#include "settings/account/bext_page.h"

#include "account_page_test_support.h"
#include "mail/account_flags.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "support/beep_counter.h"
#include "support/current_account_guard.h"
#include "support/modal_recorder.h"
#include "support/scoped_install.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The page in a window of its own, shown and active, as the sheet would show it.
class BextPageTest : public ::testing::Test {
protected:
    // The guards are fixture members, so they are built before a test body makes its ShownPage and
    // are still alive when that local page is destroyed at the end of the body.
    CurrentAccountGuard account;
    ModalRecorder boxes;
    BeepCounter beepCounter;
};

// One state of the four controls that can hold the page back, with the outcome expected. The
// charset and encoding are list positions, which are also the values the account stores; the
// lengths count characters typed into Cc and Bcc.
struct LeaveCase {
    const char* name;
    int charset;
    int encoding;
    int ccLength;
    int bccLength;
    // The id of the control that must refuse: 873 is the encoding list, 991 the Cc line and 993
    // the Bcc line.
    int refusedAt;  // 0: accepted
};

// The rows pin two rules. UTF-8 (charsets 1 and 3) is refused with encoding 0, 7bit, but passes
// with Base64 and Quoted-Printable; UTF-7 (2 and 4) is the reverse, passing in 7bit and refused in
// Quoted-Printable or 8bit. A clash is blamed on the encoding list, not on the charset. Addresses
// may have 2048 characters, so 2049 is the first length refused.
const LeaveCase kLeaveCases[] = {
    {"Utf8IfNeededIn7bit", 1, 0, 0, 0, 873},
    {"Utf8In7bit", 3, 0, 0, 0, 873},
    {"Utf8InBase64", 3, 1, 0, 0, 0},
    {"Utf8InQuotedPrintable", 1, 2, 0, 0, 0},
    {"Utf7IfNeededInQuotedPrintable", 2, 2, 0, 0, 873},
    {"Utf7In8bit", 4, 3, 0, 0, 873},
    {"Utf7In7bit", 4, 0, 0, 0, 0},
    {"StandardIn7bit", 0, 0, 0, 0, 0},
    {"NationalIn8bit", 5, 3, 0, 0, 0},
    {"CcOfMaximumLength", 0, 2, 2048, 2048, 0},
    {"CcTooLong", 0, 2, 2049, 0, 991},
    {"BccTooLong", 0, 2, 0, 2049, 993},
};

class BextPageLeaveTest : public BextPageTest, public ::testing::WithParamInterface<LeaveCase> {};

// Sets the controls directly, leaves the page once and then checks one of two outcomes: the values
// have reached fields, or the page has stayed as it was with the faulty control focused.
TEST_P(BextPageLeaveTest, RefusesOnlyTheFaultyField)
{
    const LeaveCase& c = GetParam();
    ShownPage<CBextPage> shown;
    Item<QComboBox>(shown.page, 872)->setCurrentIndex(c.charset);
    Item<QComboBox>(shown.page, 873)->setCurrentIndex(c.encoding);
    Item<QLineEdit>(shown.page, 991)->setText(QString(c.ccLength, u'a'));
    Item<QLineEdit>(shown.page, 993)->setText(QString(c.bccLength, u'b'));
    // Copied after the controls are set but before leaving, so the comparison at the end shows
    // that a refused page has not taken over some of the new values and dropped others.
    const CBextPage::Fields before = shown.page->fields;

    const bool left = shown.page->OnKillActive();

    // On success the list positions arrive in fields unchanged. Nothing is applied here, so the
    // account itself is not looked at.
    if (c.refusedAt == 0) {
        EXPECT_TRUE(left);
        EXPECT_EQ(beeps, 0);
        EXPECT_EQ(shown.page->fields.sendCharset, c.charset);
        EXPECT_EQ(shown.page->fields.sendEncoding, c.encoding);
        return;
    }
    EXPECT_FALSE(left);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(QApplication::focusWidget(), Item(shown.page, c.refusedAt));
    // Only Cc and Bcc are line edits. For them the whole text has to be selected, so that typing
    // replaces it; a refusal at the encoding list has no text to select.
    if (auto* edit = Item<QLineEdit>(shown.page, c.refusedAt)) {
        EXPECT_EQ(edit->selectedText().size(), edit->text().size());
    }
    EXPECT_EQ(shown.page->fields, before);
}

INSTANTIATE_TEST_SUITE_P(Cases, BextPageLeaveTest, ::testing::ValuesIn(kLeaveCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Follows one page through a change of charset, a store and a change back. The encoding list is
// disabled while the standard charset is chosen, yet its value must survive, so that choosing
// another charset later brings the old encoding back.
TEST_F(BextPageTest, StandardCharsetDisablesTheEncodingAndKeepsItStored)
{
    // UTF-8 in Base64, a pair the page accepts, so the encoding list starts enabled and the later
    // refusal rules play no part.
    DefaultAccountOptions.sendCharset = 3;
    DefaultAccountOptions.sendEncoding = 1;
    ShownPage<CBextPage> shown;
    auto* charset = Item<QComboBox>(shown.page, 872);
    auto* encoding = Item<QComboBox>(shown.page, 873);
    EXPECT_TRUE(encoding->isEnabled());

    // The list chosen by keyboard: Home is the first item, 標準.
    charset->setFocus();
    QTest::keyClick(charset, Qt::Key_Home);
    EXPECT_EQ(charset->currentIndex(), 0);
    EXPECT_FALSE(encoding->isEnabled());
    // OnKillActive moves the controls into fields and Apply writes fields to the account, so the
    // two are called in this order, and Apply only after the page has agreed to be left.
    ASSERT_TRUE(shown.page->OnKillActive());
    shown.page->Apply();
    EXPECT_EQ(DefaultAccountOptions.sendCharset, 0);
    // Still 1, the value stored before the page opened: a disabled list is neither reset nor
    // skipped with a default.
    EXPECT_EQ(DefaultAccountOptions.sendEncoding, 1);

    QTest::keyClick(charset, Qt::Key_Down);
    EXPECT_TRUE(encoding->isEnabled());
}

TEST_F(BextPageTest, StandardCharsetFilledShowsTheEncodingDisabled)
{
    // Nobody touches the charset list here, so the disabled state has to come from filling the
    // page and not from a change of selection.
    DefaultAccountOptions.sendCharset = 0;
    ShownPage<CBextPage> shown;
    EXPECT_FALSE(Item(shown.page, 873)->isEnabled());
}

// A list the stored value does not fit shows no choice; such a list is stored as 標準 and
// Quoted-Printable.
TEST_F(BextPageTest, ListsWithoutAChoiceAreStoredAsStandardAndQuotedPrintable)
{
    // Neither number is a position in its list, 33 lying past the end and -1 before the start, so
    // both lists open with index -1. Leaving must still succeed, and Apply then stores 0 and 2.
    DefaultAccountOptions.sendCharset = 33;
    DefaultAccountOptions.sendEncoding = -1;
    ShownPage<CBextPage> shown;
    EXPECT_EQ(Item<QComboBox>(shown.page, 872)->currentIndex(), -1);
    EXPECT_EQ(Item<QComboBox>(shown.page, 873)->currentIndex(), -1);
    ASSERT_TRUE(shown.page->OnKillActive());
    shown.page->Apply();
    EXPECT_EQ(DefaultAccountOptions.sendCharset, 0);
    EXPECT_EQ(DefaultAccountOptions.sendEncoding, 2);
}

// The state of the HTML switch before and after, with the number of warnings expected. Only the
// change from off to on warns; a switch that was on already stays silent.
struct HtmlCase {
    const char* name;
    bool before;
    bool after;
    int warnings;
};

class BextPageHtmlTest : public BextPageTest, public ::testing::WithParamInterface<HtmlCase> {};

TEST_P(BextPageHtmlTest, WarnsOnlyWhenHtmlSendingGoesOn)
{
    const HtmlCase& c = GetParam();
    TheAccountManager().SetAccountFlag(CurrentAccountGuard::kIndex, c.before, kFlagAllowHtml);
    ShownPage<CBextPage> shown;
    auto* html = Item<QCheckBox>(shown.page, 994);
    // The key is pressed only when the state has to change. The rows that keep their state
    // therefore go through leaving and applying with the switch untouched.
    if (html->isChecked() != c.after)
        PressMnemonic(&shown.host, Qt::Key_N);  // 994's mnemonic
    ASSERT_EQ(html->isChecked(), c.after);
    ASSERT_TRUE(shown.page->OnKillActive());

    shown.page->Apply();

    EXPECT_EQ(TheAccountManager().HasAccountFlag(CurrentAccountGuard::kIndex, kFlagAllowHtml), c.after);
    ASSERT_EQ(boxes.count(), c.warnings);
    // Read only when a warning is expected, because front() on an empty list is undefined.
    if (c.warnings) {
        EXPECT_EQ(boxes.texts().front(), StringTableText(HtmlSendingWarningStringId));
    }
}

const HtmlCase kHtmlCases[] = {
    {"OffToOn", false, true, 1},
    {"OnStaysOn", true, true, 0},
    {"OnToOff", true, false, 0},
    {"OffStaysOff", false, false, 0},
};
INSTANTIATE_TEST_SUITE_P(Cases, BextPageHtmlTest, ::testing::ValuesIn(kHtmlCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every value the page shows, set away from its default; OK without a change leaves the account,
// the data file and the mailer values as they were, and the flag bits the page does not show too.
TEST_F(BextPageTest, ApplyWithoutChangesKeepsEverything)
{
    CAccountManeger& accounts = TheAccountManager();
    // Clears all 32 bits first, so the flags set next are the complete set and nothing left over
    // from the account's start state can hide a difference.
    accounts.SetAccountFlag(CurrentAccountGuard::kIndex, false, ~0u);
    accounts.SetAccountFlag(CurrentAccountGuard::kIndex, true,
                            kFlagSortSent | kFlagCheckMachineChars | kFlagConfirmSeveral | kFlagConfirmAddresses
                                | kFlagImap4 | kFlagReceiveTour | kFlagImapFetchBodies);
    AccountOptions& o = DefaultAccountOptions;
    o.checkAfterSend = 1;
    o.autoCc = 1;
    o.ccAddresses = u"営業部 <eigyo@example.co.jp>, boss@example.com"_s;
    o.autoBcc = 0;
    o.bccAddresses = u"archive@example.org"_s;
    o.useDelivery = 1;
    o.deliveryAddress = u"taro@example.jp"_s;
    o.deliveryPassword = u"pa55-word"_s;
    o.deliveryName = u"山田太郎"_s;
    o.deliveryAsk = 0;
    o.deliveryMinKb = 512;
    o.sendCharset = 12;
    o.sendEncoding = 3;
    o.keepSendLog = 1;
    o.splitLargeMessages = 1;
    o.splitSizeKb = 2500;
    MaxAttachmentFileMB = 45;
    DataFile.sendConfirmations = {u"1boss@example.com"_s, u"0社外秘"_s};
    // The copies are taken after the seeding and before the page exists. The flags are compared as
    // a whole word, so a bit the page does not show would be noticed too if it changed.
    const AccountOptions options = o;
    const quint32 flags = accounts.AccountFlags(CurrentAccountGuard::kIndex);
    const CDataFile dataFile = DataFile;

    ShownPage<CBextPage> shown;
    ASSERT_TRUE(shown.page->OnKillActive());
    shown.page->Apply();

    EXPECT_EQ(DefaultAccountOptions, options);
    EXPECT_EQ(accounts.AccountFlags(CurrentAccountGuard::kIndex), flags);
    EXPECT_EQ(DataFile.sendConfirmations, dataFile.sendConfirmations);
    EXPECT_EQ(MaxAttachmentFileMB, 45);
    EXPECT_EQ(boxes.count(), 0);
}

// The page's switches set and clear their own bits only.
TEST_F(BextPageTest, SwitchesByKeyboardSetTheirFlagsAndValues)
{
    CAccountManeger& accounts = TheAccountManager();
    accounts.SetAccountFlag(CurrentAccountGuard::kIndex, false, ~0u);
    accounts.SetAccountFlag(CurrentAccountGuard::kIndex, true, kFlagSortSent | kFlagNews);
    ShownPage<CBextPage> shown;
    // Eight keys for eight effects: kFlagSortSent goes off, four other flags come on, and
    // checkAfterSend, keepSendLog and splitLargeMessages become 1. kFlagNews is set beforehand as
    // a bit that must come through untouched.
    for (Qt::Key key : {Qt::Key_J, Qt::Key_S, Qt::Key_U, Qt::Key_F, Qt::Key_X, Qt::Key_G, Qt::Key_O, Qt::Key_V})
        PressMnemonic(&shown.host, key);
    PressMnemonic(&shown.host, Qt::Key_C);
    QTest::keyClicks(Item(shown.page, 991), u"kakari@example.jp"_s);
    auto* size = Item<QSpinBox>(shown.page, 829);
    size->setFocus();
    // The old number has to be selected, or the digits would be added to it instead of replacing
    // it.
    size->selectAll();
    QTest::keyClicks(size, u"40000"_s);  // past the range: the spin box keeps it at 30000
    ASSERT_TRUE(shown.page->OnKillActive());
    shown.page->Apply();

    EXPECT_EQ(accounts.AccountFlags(CurrentAccountGuard::kIndex),
              quint32(kFlagMakeMessageId | kFlagSendTour | kFlagConfirmAlways | kFlagConfirmAddresses | kFlagNews));
    const AccountOptions& o = DefaultAccountOptions;
    EXPECT_EQ(o.checkAfterSend, 1);
    EXPECT_EQ(o.keepSendLog, 1);
    EXPECT_EQ(o.splitLargeMessages, 1);
    EXPECT_EQ(o.autoCc, 1);
    EXPECT_EQ(o.ccAddresses, u"kakari@example.jp"_s);
    // Checked against the limits and not against one number, since what matters for the account is
    // that an entry past the range can never be stored as typed.
    EXPECT_LE(o.splitSizeKb, kMaxSplitSizeKb);
    EXPECT_GE(o.splitSizeKb, kMinSplitSizeKb);
}

// Stands in for the two dialogs the page opens from its buttons. Each method notes what it was
// handed, then either reports a cancel and leaves the values alone or changes them and reports OK.
class FakeSendDialogs : public BextPageServices {
public:
    bool EditDeliveryService(DeliveryServiceSettings& values, QWidget*) override
    {
        // Recorded before the cancel check, so a cancelled round can still prove which values the
        // page passed in.
        seenDelivery = values;
        if (!accept)
            return false;
        // In member order these are the address, password, name, ask switch, smallest size in KB
        // and the attachment limit in MB.
        values = {u"hanako@example.jp"_s, u"s3cret"_s, u"佐藤花子"_s, 0, 2048, 20};
        return true;
    }
    bool EditSpecificAddresses(QStringList& entries, QWidget*) override
    {
        seenEntries = entries;
        if (!accept)
            return false;
        // Appended to what came in, so the final list of two entries also shows that the page
        // handed over the stored one.
        entries << u"1ceo@example.com"_s;
        return true;
    }
    bool accept = true;
    DeliveryServiceSettings seenDelivery;
    QStringList seenEntries;
};

TEST_F(BextPageTest, DialogsOfTheButtonsEditTheirValuesOnlyAfterOk)
{
    FakeSendDialogs dialogs;
    // Declared after dialogs and therefore destroyed before it, so the installation ends while the
    // object it points to still exists.
    const ScopedInstall installedServices(SetBextPageServices, &dialogs);
    DefaultAccountOptions.useDelivery = 1;
    DefaultAccountOptions.deliveryAddress = u"taro@example.jp"_s;
    DefaultAccountOptions.deliveryAsk = 1;
    MaxAttachmentFileMB = 30;
    DataFile.sendConfirmations = {u"0boss@example.com"_s};

    // The cancelled round has to come first: it compares against the seeded values, which the
    // accepted round overwrites. Each round opens a page of its own, filled from whatever the
    // account holds by then.
    for (bool accept : {false, true}) {
        dialogs.accept = accept;
        ShownPage<CBextPage> shown;
        // click() does nothing on a disabled button, so the check of seenDelivery below also
        // relies on 1501 being enabled, here with useDelivery on.
        Item<QPushButton>(shown.page, 1501)->click();
        Item<QPushButton>(shown.page, 700)->click();
        ASSERT_TRUE(shown.page->OnKillActive());
        shown.page->Apply();
        if (!accept) {
            EXPECT_EQ(dialogs.seenDelivery.address, u"taro@example.jp"_s);
            EXPECT_EQ(dialogs.seenDelivery.maxAttachmentMb, 30);
            EXPECT_EQ(DefaultAccountOptions.deliveryAddress, u"taro@example.jp"_s);
            EXPECT_EQ(DataFile.sendConfirmations, QStringList{u"0boss@example.com"_s});
        }
    }

    const AccountOptions& o = DefaultAccountOptions;
    EXPECT_EQ(o.deliveryAddress, u"hanako@example.jp"_s);
    EXPECT_EQ(o.deliveryPassword, u"s3cret"_s);
    EXPECT_EQ(o.deliveryName, u"佐藤花子"_s);
    EXPECT_EQ(o.deliveryAsk, 0);
    EXPECT_EQ(o.deliveryMinKb, 2048);
    // The attachment limit is a setting outside the account options, but the page passes it
    // through the same dialog as the delivery values: 30 goes in and 20 comes back.
    EXPECT_EQ(MaxAttachmentFileMB, 20);
    EXPECT_EQ(DataFile.sendConfirmations, (QStringList{u"0boss@example.com"_s, u"1ceo@example.com"_s}));
}

TEST_F(BextPageTest, AdministratorLocksDisableTheirControls)
{
    AdminLocks.autoDistForSend = AdminLocks.createMessageId = AdminLocks.checkMachineDependedChar = 1;
    AdminLocks.sendTour = 1;
    // The locks set above hold for the whole program, while those from here on are arrays with one
    // entry per account, so the current account's index is needed.
    const size_t k = CurrentAccountGuard::kIndex;
    AdminLocks.useAlwaysCc[k] = AdminLocks.useAlwaysBcc[k] = AdminLocks.htmlSending[k] = 1;
    AdminLocks.useVarno[k] = AdminLocks.checkReceiver[k] = 1;
    AdminLocks.acSendCharset[k] = AdminLocks.acSendEncoding[k] = 1;
    DefaultAccountOptions.useDelivery = 0;
    // With the standard charset the encoding list would be disabled anyway. Charset 3 leaves it
    // enabled, so 873 can only be disabled by its lock.
    DefaultAccountOptions.sendCharset = 3;
    ShownPage<CBextPage> shown;
    for (int id : {588, 585, 586, 587, 990, 991, 992, 993, 994, 995, 1501, 697, 698, 699, 700, 872, 873})
        EXPECT_FALSE(Item(shown.page, id)->isEnabled()) << id;
    // None of the locks set above covers these controls, so they must stay usable while the rest
    // of the page is locked.
    for (int id : {548, 576, 827, 829})
        EXPECT_TRUE(Item(shown.page, id)->isEnabled()) << id;
}

// Locked switches still lead to their settings dialogs when they are on.
TEST_F(BextPageTest, LockedSwitchesThatAreOnKeepTheirButtons)
{
    // The same two locks as in the test before, but with both switches on. A lock stops the switch
    // from being changed; the button beside it follows the switch's state.
    const size_t k = CurrentAccountGuard::kIndex;
    AdminLocks.useVarno[k] = AdminLocks.checkReceiver[k] = 1;
    DefaultAccountOptions.useDelivery = 1;
    TheAccountManager().SetAccountFlag(CurrentAccountGuard::kIndex, true, kFlagConfirmAddresses);
    ShownPage<CBextPage> shown;
    EXPECT_TRUE(Item(shown.page, 1501)->isEnabled());
    EXPECT_TRUE(Item(shown.page, 700)->isEnabled());
}

TEST_F(BextPageTest, TabOrderFollowsThePage)
{
    ShownPage<CBextPage> shown;
    Item(shown.page, 588)->setFocus();
    // The order is that of the page and not of the ids: 548 comes between 586 and 587.
    EXPECT_EQ(TabOrder(&shown.host, 12), (QList<int>{588, 585, 586, 548, 587, 990, 991, 992, 993, 994, 995, 1501}));
}

}  // namespace
