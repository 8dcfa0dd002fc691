// The other page of the account sheet on its own: folder names, fonts and the IMAP4 options,
// filled from the current account, shown, edited, left and applied.

#include "settings/account/cext_page.h"

#include "account_page_test_support.h"
#include "foundation/device_units.h"
#include "foundation/window_helpers_widgets.h"
#include "mail/account_flags.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "support/beep_counter.h"
#include "support/current_account_guard.h"
#include "support/modal_recorder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Records what the page asks of the windows above it, and plays the font dialog.
class FakeWindows : public CextPageServices {
public:
    // Each notice adds a word to calls. The tests compare the entire list, so an extra or repeated
    // notice fails them just as a lost one does.
    void StandardFolderNamesChanged() override { calls << u"names"_s; }
    void ViewFontChanged() override { calls << u"view"_s; }
    void ListFontChanged() override { calls << u"list"_s; }
    void CharsetFontsChanged() override { calls << u"charset"_s; }
    // Answers from imapFolder without adding to calls, so the page may ask as often as it likes
    // without upsetting the expected lists.
    bool CurrentFolderIsImap4() override { return imapFolder; }
    void RereadServerFolders() override { calls << u"reread"_s; }
    bool ChooseFont(QFont& font, bool fixedPitchOnly, QWidget*) override
    {
        // Both are noted before the cancel check, so a cancelled dialog still tells which font
        // size and which pitch restriction the page asked for.
        startPixels = font.pixelSize();
        fixedOnly = fixedPitchOnly;
        // Zero points plays the user pressing Cancel: the font stays as it came. This is the state
        // every test starts with.
        if (chosenPoints == 0)
            return false;
        // The replacement carries its size in points, whereas the font came in with a pixel size,
        // so the page has to convert what it gets back.
        font = QFont(u"Noto Sans CJK JP"_s);
        font.setPointSize(chosenPoints);
        return true;
    }

    QStringList calls;
    bool imapFolder = false;
    int chosenPoints = 0;
    int startPixels = 0;
    bool fixedOnly = false;
};

class CextPageTest : public ::testing::Test {
protected:
    CextPageTest()
    {
        // Installed in the body of the constructor, when the windows member has been built. The
        // destructor's body puts the old services back before the members go, so the page code is
        // never left pointing at a destroyed object.
        previous_ = SetCextPageServices(&windows);
        // The file name without its folder and extension, ごみ箱, is what the server's trash folder
        // is compared with.
        CurrentFolderSet.trash = u"/data/Account1/ごみ箱.ctx"_s;
    }
    ~CextPageTest() override { SetCextPageServices(previous_); }

    CurrentAccountGuard account;
    // The chosen character set is a static value that outlives a page. Starting it at 0 keeps one
    // test's choice from deciding which set the next one opens on.
    const ScopedSetting<int> chosenCharset_{CCextPage::ChosenCharsetFont, 0};
    const ScopedSetting<int> allPixels_{AllDetailFontPix, 0};
    const ScopedSetting<int> proportionalPixels_{ValDetailFontPix, 0};
    const ScopedSetting<int> propFont_{EnablePropFont, 0};
    ModalRecorder boxes;
    BeepCounter beepCounter;
    FakeWindows windows;

private:
    CextPageServices* previous_ = nullptr;
};

// One name typed into one field. The field is a control id: 702 to 708 are the local folder names,
// 1375 and 1377 to 1379 the folders on the server.
struct FolderNameCase {
    const char* name;
    int field;
    QString text;
    bool refused;
    bool sameAsLocalTrash;  // refused with 59875 instead of the beep
};

// The import and remote folders may not take the names of the standard folders. Slashes, colons
// and blanks at either end, the wide ideographic one included, are refused. An empty import name
// passes, but an empty trash or drafts name on the server does not. The limits differ: 100
// characters pass in 702 and 101 do not, while 1379 takes 200 and refuses 201.
const FolderNameCase kFolderNameCases[] = {
    {"ImportNamedInbox", 707, u"受信"_s, true, false},
    {"ImportNamedSent", 707, u"送信"_s, true, false},
    {"ImportNamedTrash", 707, u"ごみ箱"_s, true, false},
    {"ImportEmpty", 707, u""_s, false, false},
    {"ImportWithSlash", 707, u"取込/2024"_s, true, false},
    {"ImportOrdinary", 707, u"取込み"_s, false, false},
    {"RemoteNamedTrash", 708, u"ごみ箱"_s, true, false},
    {"RemoteNamedInbox", 708, u"受信"_s, true, false},
    {"RemoteOrdinary", 708, u"Archive"_s, false, false},
    {"ServerTrashTrailingBlank", 1375, u"Trash "_s, true, false},
    {"ServerTrashLeadingIdeographicBlank", 1375, u"\u3000Trash"_s, true, false},
    {"ServerTrashEmpty", 1375, u""_s, true, false},
    {"ServerTrashLocalName", 1375, u"ごみ箱"_s, true, true},
    {"ServerTrashOrdinary", 1375, u"Deleted Items"_s, false, false},
    {"ServerDraftsEmpty", 1377, u""_s, true, false},
    {"ServerWaitingColon", 1378, u"Wait:1"_s, true, false},
    {"ServerSentTrailingBlank", 1379, u"Sent "_s, true, false},
    {"InboxNameTooLong", 702, QString(101, u'受'), true, false},
    {"InboxNameLongest", 702, QString(100, u'受'), false, false},
    {"ServerSentTooLong", 1379, QString(201, u's'), true, false},
    {"ServerSentLongest", 1379, QString(200, u's'), false, false},
};

class CextPageLeaveTest : public CextPageTest, public ::testing::WithParamInterface<FolderNameCase> {};

TEST_P(CextPageLeaveTest, RefusesOnlyTheFaultyName)
{
    const FolderNameCase& c = GetParam();
    ShownPage<CCextPage> shown;
    auto* edit = Item<QLineEdit>(shown.page, c.field);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    edit->insert(c.text);  // as the input method commits it
    // insert() obeys the field's own length limit and validator. This makes sure the text arrived
    // whole, so a refusal that follows comes from the page and not from a shortened name.
    ASSERT_EQ(edit->text(), c.text);
    // Moves the focus away from the edited field, so finding it there again after the refusal
    // shows that the page brought it back.
    Item(shown.page, 874)->setFocus();

    const bool left = shown.page->OnKillActive();

    EXPECT_EQ(left, !c.refused);
    if (!c.refused) {
        // Neither count can be negative, so a sum of zero means no beep and no message box.
        EXPECT_EQ(beeps + boxes.count(), 0);
        return;
    }
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(edit->selectedText(), edit->text());
    // A refusal is signalled in one way only: a name equal to the local trash gets a message box
    // without a beep, the other faults a beep without a box.
    if (c.sameAsLocalTrash) {
        EXPECT_EQ(beeps, 0);
        EXPECT_EQ(boxes.texts(), QStringList{StringTableText(SameAsLocalTrashStringId)});
    } else {
        EXPECT_EQ(beeps, 1);
        EXPECT_EQ(boxes.count(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CextPageLeaveTest, ::testing::ValuesIn(kFolderNameCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The server's trash may not take the local trash's file name in any letter case; the name the
// tree shows for the local trash is a label and does not count.
TEST_F(CextPageTest, ServerTrashMayNotTakeTheLocalTrashFileNameInAnyCase)
{
    // Here the file name is Trash while the label is Bin, so the two can be told apart. In the
    // fixture's setup both ideas would lead to the same word.
    CurrentFolderSet.trash = u"/data/Account1/Trash.ctx"_s;
    DefaultAccountOptions.folderNames[kTrashName] = u"Bin"_s;
    // Each name gets a page of its own and nothing is applied, so all three start from the same
    // account. trash and TRASH are refused with one message each, which makes the two texts
    // expected below; Bin passes.
    for (const QString& name : {u"trash"_s, u"TRASH"_s, u"Bin"_s}) {
        ShownPage<CCextPage> shown;
        Item<QLineEdit>(shown.page, 1375)->setText(name);
        EXPECT_EQ(shown.page->OnKillActive(), name == u"Bin"_s) << name.toStdString();
    }
    EXPECT_EQ(boxes.texts(), QStringList(2, StringTableText(SameAsLocalTrashStringId)));
    EXPECT_EQ(beeps, 0);
}

// One check box serves all the character sets, so the page must put its state away and load
// another whenever the list moves. Sets 0 and 2 start on; 0 is switched off and 1 on, 2 is never
// visited, and 0, 1, 1, 0 is stored.
TEST_F(CextPageTest, EachCharacterSetKeepsItsOwnUseFlag)
{
    for (int i : {0, 2})
        DefaultAccountOptions.charsetFonts[size_t(i)].enabled = 1;
    {
        ShownPage<CCextPage> shown;
        auto* sets = Item<QComboBox>(shown.page, 879);
        auto* use = Item<QCheckBox>(shown.page, 1148);
        ASSERT_EQ(sets->currentIndex(), 0);
        EXPECT_TRUE(use->isChecked());
        PressMnemonic(&shown.host, Qt::Key_V);  // iso-2022-jp off
        sets->setFocus();
        QTest::keyClick(sets, Qt::Key_Down);  // us-ascii
        EXPECT_FALSE(use->isChecked());
        PressMnemonic(&shown.host, Qt::Key_V);  // us-ascii on
        QTest::keyClick(sets, Qt::Key_Up);
        // Set 0 has to show its own state again, although the box was switched on for set 1 just
        // before.
        EXPECT_FALSE(use->isChecked());
        QTest::keyClick(sets, Qt::Key_Down);
        EXPECT_TRUE(use->isChecked());
        ASSERT_TRUE(shown.page->OnKillActive());
        shown.page->Apply();
    }
    const auto& fonts = DefaultAccountOptions.charsetFonts;
    EXPECT_EQ((std::array<int, 4>{fonts[0].enabled, fonts[1].enabled, fonts[2].enabled, fonts[3].enabled}),
              (std::array<int, 4>{0, 1, 1, 0}));
    // Two sets changed, but the windows are told once.
    EXPECT_EQ(windows.calls, QStringList{u"charset"_s});

    // The chosen set lasts for the run: the next page opens on us-ascii.
    ShownPage<CCextPage> again;
    EXPECT_EQ(Item<QComboBox>(again.page, 879)->currentIndex(), 1);
}

// One button press with the font stored before it and the size chosen in the dialog. A positive
// storedHeight is in points; a negative one is in hundredths of a pixel, so -1300 means 13 pixels.
struct FontCase {
    const char* name;
    int button;
    qint32 storedHeight;
    int allDetailPixels;
    int chosenPoints;
    bool fixedOnly;  // with proportional fonts not allowed
    bool reduced;
};

// Only the view font (875) and the charset font (880) are limited to fixed pitch, and only they
// can be stored in pixels. The list and field fonts stay in points even when allDetailPixels is
// on.
const FontCase kFontCases[] = {
    {"ViewFontOf200PointsReduced", 875, 10, 0, 200, true, true},
    {"ViewFontKeptInPixels", 875, -1300, 1, 12, true, false},
    {"ViewFontOf200PointsReducedInPixels", 875, 10, 1, 200, true, true},
    {"ListFontOf200PointsReduced", 876, 12, 1, 200, false, true},
    {"FieldFontInPoints", 877, 9, 1, 11, false, false},
    {"CharsetFontOf200PointsReduced", 880, 9, 0, 200, true, true},
};

class CextPageFontTest : public CextPageTest, public ::testing::WithParamInterface<FontCase> {};

// Gives a reference into the account, so the test uses it both to seed the height and to read the
// result. Button 880 leads to set 0, the one the fixture has chosen.
LogFontRecord& StoredFont(int button)
{
    AccountOptions& o = DefaultAccountOptions;
    switch (button) {
    case 875:
        return o.customFont;
    case 876:
        return o.listFont;
    case 877:
        return o.fieldFont;
    default:
        return o.charsetFonts[0].font;
    }
}

TEST_P(CextPageFontTest, TakesTheChosenSizeWithinOneHundredPixels)
{
    const FontCase& c = GetParam();
    AllDetailFontPix = c.allDetailPixels;
    StoredFont(c.button).height = c.storedHeight;
    const int resolution = ScreenResolution();
    // Pixel storage needs both the setting and one of the two buttons that support it.
    const bool pixelsKept = c.allDetailPixels && (c.button == 875 || c.button == 880);
    // A size above 100 is read as hundredths of a pixel and a smaller one as points, whatever the
    // setting. With the setting on, -1300 opens the dialog at 13 pixels, while 10 is scaled as 10
    // points.
    const int startPixels = pixelsKept && std::abs(c.storedHeight) > 100
                                ? std::abs(c.storedHeight) / 100
                                : ScalePointsToDevice(resolution, std::abs(c.storedHeight));
    const int points = c.reduced ? ScaleDeviceToPoints(resolution, 100) : c.chosenPoints;
    // At 96 dots per inch, 12 points are 16 pixels and are stored as -1600. 200 points would be
    // about 267 pixels, so the size is cut to 100 pixels, which is 75 points: stored as 75, or as
    // -10000 when pixels are kept.
    const qint32 expected = pixelsKept ? -ScalePointsToDevice(resolution, points) * 100 : points;
    windows.chosenPoints = c.chosenPoints;

    ShownPage<CCextPage> shown;
    Item<QPushButton>(shown.page, c.button)->click();
    ASSERT_TRUE(shown.page->OnKillActive());
    shown.page->Apply();

    EXPECT_EQ(windows.startPixels, startPixels);
    EXPECT_EQ(windows.fixedOnly, c.fixedOnly);
    EXPECT_EQ(beeps, c.reduced ? 1 : 0);
    EXPECT_EQ(StoredFont(c.button).height, expected);
    EXPECT_EQ(StoredFont(c.button).FaceName(), u"Noto Sans CJK JP"_s);
    // Guards the expected value itself: converting 100 pixels to points and back must not round up
    // past the limit.
    EXPECT_LE(ScalePointsToDevice(resolution, points), 100);
}

INSTANTIATE_TEST_SUITE_P(Cases, CextPageFontTest, ::testing::ValuesIn(kFontCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CextPageTest, CancelledFontDialogChangesNothing)
{
    // With proportional fonts allowed, none of the four buttons may ask for fixed pitch only.
    EnablePropFont = 1;
    const AccountOptions before = DefaultAccountOptions;
    ShownPage<CCextPage> shown;
    for (int button : {875, 876, 877, 880}) {
        Item<QPushButton>(shown.page, button)->click();
        EXPECT_FALSE(windows.fixedOnly) << button;
    }
    ASSERT_TRUE(shown.page->OnKillActive());
    shown.page->Apply();
    EXPECT_EQ(DefaultAccountOptions, before);
    // No window is told to redraw either, since no font has changed.
    EXPECT_TRUE(windows.calls.isEmpty());
}

struct ApplyCase {
    const char* name;
    int field;
    QString text;
    bool imapFolder;
    QStringList calls;
    int messages;  // 59876
};

// Labels of the local tree are refreshed whatever folder is open, but the import name is not shown
// there and causes nothing. A changed name on the server matters only while an IMAP4 folder is
// current; then the folders are read again, and a new trash folder brings message 59876 as well.
const ApplyCase kApplyCases[] = {
    {"InboxRenamedRelabelsTheTree", 702, u"受信箱"_s, false, {u"names"_s}, 0},
    {"TrashRenamedRelabelsTheTree", 706, u"Papierkorb"_s, true, {u"names"_s}, 0},
    {"ImportRenamedShowsNowhere", 707, u"取込み"_s, false, {}, 0},
    {"ServerTrashRenamedInAnImapFolder", 1375, u"Deleted"_s, true, {u"reread"_s}, 1},
    {"ServerTrashRenamedElsewhere", 1375, u"Deleted"_s, false, {}, 0},
    {"MailDirectoryInAnImapFolder", 1374, u"INBOX."_s, true, {u"reread"_s}, 0},
    {"ServerSentRenamedInAnImapFolder", 1379, u"Gesendet"_s, true, {u"reread"_s}, 0},
};

class CextPageApplyTest : public CextPageTest, public ::testing::WithParamInterface<ApplyCase> {};

TEST_P(CextPageApplyTest, RefreshesOnlyWhatChanged)
{
    const ApplyCase& c = GetParam();
    windows.imapFolder = c.imapFolder;
    ShownPage<CCextPage> shown;
    Item<QLineEdit>(shown.page, c.field)->setText(c.text);
    ASSERT_TRUE(shown.page->OnKillActive());
    shown.page->Apply();
    // The list is compared in full, so a change in one group may not set off the notices of
    // another.
    EXPECT_EQ(windows.calls, c.calls);
    ASSERT_EQ(boxes.count(), c.messages);
    if (c.messages) {
        EXPECT_EQ(boxes.texts().front(), StringTableText(NewServerTrashStringId));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CextPageApplyTest, ::testing::ValuesIn(kApplyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CextPageTest, ImapSwitchesSetTheirBitsOnly)
{
    CAccountManeger& accounts = TheAccountManager();
    const int k = CurrentAccountGuard::kIndex;
    // The waiting option is on so that a key can clear it, and 0x100 stands for a bit outside the
    // page's two options that has to survive. The expected word is therefore 0x100 with the drafts
    // option in place of the waiting one.
    accounts.NewsRecord(k)->optionWord = 0x100 | kImapWaitingOption;
    accounts.SetAccountFlag(k, true, kFlagImap4 | kFlagImapNoAutoReceive);
    const quint32 flagsBefore = accounts.AccountFlags(k);
    windows.imapFolder = true;
    ShownPage<CCextPage> shown;
    PressMnemonic(&shown.host, Qt::Key_P);  // keep drafts on the server
    PressMnemonic(&shown.host, Qt::Key_K);  // no outbox there
    PressMnemonic(&shown.host, Qt::Key_B);  // fetch bodies at once
    // The flag has the opposite sense of the switch: turning the switch on clears
    // kFlagImapNoAutoReceive.
    PressMnemonic(&shown.host, Qt::Key_Z);  // receive when the inbox is chosen
    ASSERT_TRUE(shown.page->OnKillActive());
    shown.page->Apply();
    EXPECT_EQ(accounts.NewsRecord(k)->optionWord, 0x100 | kImapDraftsOption);
    EXPECT_EQ(accounts.AccountFlags(k), (flagsBefore | kFlagImapFetchBodies) & ~quint32(kFlagImapNoAutoReceive));
    // Four switches were changed, yet the folders are read again only once.
    EXPECT_EQ(windows.calls, QStringList{u"reread"_s});
}

TEST_F(CextPageTest, ApplyWithoutChangesKeepsEverything)
{
    AccountOptions& o = DefaultAccountOptions;
    o.folderNames = {u"受信箱"_s, u"Sent Items"_s, u"送信待ち"_s, u"下書き"_s, u"Bin"_s, u"取込み"_s, u"Remote"_s};
    o.useCustomFont = 1;
    // A height in hundredths of a pixel although the fixture keeps the pixel setting off. No font
    // is chosen here, so it must come back as it is, without being converted to points.
    o.customFont.height = -1500;
    o.customFont.SetFaceName(u"IPAGothic");
    o.listFont.height = 11;
    o.fieldFont.weight = 700;
    o.switchFontByCharset = 1;
    o.charsetFonts[3].enabled = 1;
    o.charsetFonts[1].font.height = 14;
    o.imapMailDirectory = u"Mail/"_s;
    o.imapTrashFolder = u"Deleted Items"_s;
    o.imapDraftsFolder = u"Drafts"_s;
    o.imapWaitingFolder = u"Outbox"_s;
    o.imapSentFolder = u"送信済み"_s;
    o.imapFlagMark = 5;
    CAccountManeger& accounts = TheAccountManager();
    const int k = CurrentAccountGuard::kIndex;
    accounts.NewsRecord(k)->optionWord = 0xF5;
    accounts.SetAccountFlag(k, true, kFlagImapFetchBodies | kFlagAllowHtml);
    const AccountOptions options = o;
    const quint32 flags = accounts.AccountFlags(k);
    // With an IMAP4 folder current, a server setting wrongly taken as changed would show up as a
    // reread in calls.
    windows.imapFolder = true;

    ShownPage<CCextPage> shown;
    // The stored mark is used directly as the position in the list.
    EXPECT_EQ(Item<QComboBox>(shown.page, 1469)->currentIndex(), 5);
    ASSERT_TRUE(shown.page->OnKillActive());
    shown.page->Apply();

    EXPECT_EQ(DefaultAccountOptions, options);
    EXPECT_EQ(accounts.AccountFlags(k), flags);
    EXPECT_EQ(accounts.NewsRecord(k)->optionWord, 0xF5u);
    EXPECT_TRUE(windows.calls.isEmpty());
    EXPECT_EQ(boxes.count(), 0);
}

// Three locks of the current account, each closing a group: the folder names, the fonts and the
// IMAP4 options.
TEST_F(CextPageTest, AdministratorLocksDisableTheirGroups)
{
    const size_t k = CurrentAccountGuard::kIndex;
    AdminLocks.defaultFolderName[k] = AdminLocks.accountCustomFont[k] = AdminLocks.imap4[k] = 1;
    ShownPage<CCextPage> shown;
    for (int id : {702, 703, 704, 705, 706, 707, 708, 874, 875, 876, 877, 1373, 1374, 1375, 1376, 1377, 1466, 1469})
        EXPECT_FALSE(Item(shown.page, id)->isEnabled()) << id;
    // This one is hidden under the lock, not merely disabled like the controls above.
    EXPECT_FALSE(Item(shown.page, 1564)->isVisible());
    EXPECT_TRUE(Item(shown.page, 878)->isEnabled());
}

TEST_F(CextPageTest, TabOrderFollowsThePage)
{
    ShownPage<CCextPage> shown;
    Item(shown.page, 702)->setFocus();
    // The seven folder names come first, then the order jumps to the fonts at 874.
    EXPECT_EQ(TabOrder(&shown.host, 10), (QList<int>{702, 703, 704, 705, 706, 707, 708, 874, 875, 876}));
}

}  // namespace
