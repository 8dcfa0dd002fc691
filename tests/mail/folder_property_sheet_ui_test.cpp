// The folder property page and sheet, offscreen, with fakes of the address dialog, the template
// lists and the account table.
#include "mail/folder_property_sheet.h"

#include "fake_mail_services.h"
#include "fake_reply_services.h"
#include "folder_test_support.h"
#include "foundation/data_folder.h"
#include "foundation/device_units.h"
#include "foundation/mailer_settings.h"
#include "foundation/paths.h"
#include "foundation/window_helpers_widgets.h"
#include "mail/account_flags.h"
#include "platform/messages.h"
#include "support/modal_dialog_driver.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Account numbers start at 0 while the directories start at 1: number 3 belongs to Account4, as
// number 0 belongs to Account1.
constexpr int kNewsAccount = 3;

// Installs itself as the page's services for its lifetime and puts the previous ones back when
// destroyed. It answers from its public fields and records each request, so a test sets the
// answers before a click and reads the records after it. Copying is deleted because a copy's
// destructor would restore the previous services too early.
class FakePageServices : public FolderPropertyPageServices {
public:
    FakePageServices() { previous_ = SetFolderPropertyPageServices(this); }
    ~FakePageServices() override { SetFolderPropertyPageServices(previous_); }
    FakePageServices(const FakePageServices&) = delete;
    FakePageServices& operator=(const FakePageServices&) = delete;

    QStringList TemplateTitles(int list) override { return titles[list]; }
    bool EditTemplates(int list, QStringList& edited, const QString& selected, QWidget*) override
    {
        // Recorded as list number and selected title, for example "1:月次報告" for the fixed subjects.
        editorCalls << QString::number(list) + u':' + selected;
        // A false answer stands for a cancelled editor, and the caller's list stays untouched.
        if (!editorAnswer)
            return false;
        edited = editorResult;
        return true;
    }
    void ReplaceTemplateTitles(int list, const QStringList& edited) override
    {
        titles[list] = edited;
        replaced << list;
    }
    // The start number says which list the dialog opens on: 1 for Cc, 2 for Bcc and 3 for Reply-To
    // in the tests below.
    bool RunAddressDialog(FolderAddressLists& lists, int start, bool directInput, QWidget*) override
    {
        addressCalls << QString::number(start) + (directInput ? u" direct"_s : u" book"_s);
        // Copied before the result overwrites it, so tests can see what the page passed in.
        shownLists = lists;
        if (!addressAnswer)
            return false;
        lists = addressResult;
        return true;
    }
    std::array<QStringList, 3> PickedAddresses() override { return picked; }
    // Kept only to compare addresses. The page is being destroyed when this is called, so the
    // pointer must not be followed later.
    void ReleaseAddressBookWindow(const QWidget* page) override { released = page; }
    int FirstStandardFolderImage() override { return 19; }
    QStringList ActiveAccountStandardFolders() override { return standardFolders; }

    // The order must follow the template list constants, which index this array: signatures, fixed
    // subjects, fixed bodies, reply headers, forward headers.
    std::array<QStringList, kFolderTemplateListCount> titles{
        QStringList{u"会社用"_s, u"個人用"_s, u"English signature"_s},
        QStringList{u"週報"_s, u"月次報告"_s},
        QStringList{u"定型文A"_s, u"お礼"_s},
        QStringList{u"返信ヘッダ標準"_s, u"Reply (English)"_s},
        QStringList{u"転送ヘッダ"_s},
    };
    QStringList editorCalls;
    bool editorAnswer = true;
    QStringList editorResult;
    QList<int> replaced;
    QStringList addressCalls;
    FolderAddressLists shownLists;
    bool addressAnswer = true;
    FolderAddressLists addressResult;
    std::array<QStringList, 3> picked;
    const QWidget* released = nullptr;
    QStringList standardFolders;

private:
    FolderPropertyPageServices* previous_ = nullptr;
};

// The page's controls carry their numeric id as object name, so a lookup needs the id as decimal
// text as well as the right widget class.
template <typename Control>
Control* Find(QWidget* page, int id)
{
    auto* control = page->findChild<Control*>(QString::number(id));
    EXPECT_NE(control, nullptr) << id;
    return control;
}

using Page = CFolderPropertyDialog;

class FolderPropertyPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousTransport_ = SetMailTransportServices(&transport_);
        DataFolders.accountFolder = folders_.path() + u"/Account/"_s;
        account_ = DataFolders.accountFolder + u"Account1/"_s;
        folder_ = account_ + u"仕事/案件A.ctx"_s;
        // Its directory is Account4; the entries below map the folder to the matching account
        // number and flag that account as news, which is what the news test relies on.
        newsFolder_ = DataFolders.accountFolder + u"Account4/fj.comp.mail.ctx"_s;
        transport_.folderAccounts.insert(folder_, 0);
        transport_.folderAccounts.insert(newsFolder_, kNewsAccount);
        transport_.accountFlags.insert(kNewsAccount, kFlagNews);
        // The page remembers the kind last shown in this global. Without the reset, a test would
        // open on whatever kind an earlier one left behind.
        FolderPropertyEditKind = kFolderPropertyNew;
    }
    void TearDown() override { SetMailTransportServices(previousTransport_); }

    // Path and record have to be filled before OnInitDialog, which takes them over into the
    // controls. Changes a test makes to the record after that would not show.
    std::unique_ptr<Page> Open(const QString& folder, const std::function<void(FolderPropertyRecord&)>& fill = {})
    {
        auto page = std::make_unique<Page>();
        page->folderPath = folder;
        if (fill)
            fill(page->record);
        page->OnInitDialog();
        return page;
    }

    // Constructed before SetUp assigns the global account folder, so it meets the earlier value;
    // as the first member it is also destroyed last.
    const ScopedSetting<QString> accounts_{DataFolders.accountFolder};
    QTemporaryDir folders_;
    QString account_, folder_, newsFolder_;
    mail_fakes::FakeTransport transport_;
    MailTransportServices* previousTransport_ = nullptr;
    // Pages are locals of the tests and therefore go before this member, so the release call made
    // by a dying page still reaches the fake.
    FakePageServices services_;
    MainWindowBeepCounter beeps_;
};

TEST_F(FolderPropertyPage, EachKindEnablesItsOwnTemplatesAndQuote)
{
    struct Row {
        int kind;
        const char16_t* group;
        bool subject, body, replyHeader, forwardHeader, quote;
    };
    const Row rows[] = {
        {kFolderPropertyNew, u"新規メッセージ", true, true, false, false, false},
        {kFolderPropertyReply, u"返信メッセージ", false, false, true, false, true},
        {kFolderPropertyForward, u"転送メッセージ", false, false, false, true, true},
    };
    auto page = Open(folder_);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        // The three radio buttons have consecutive ids in the order of the kinds, so the kind can
        // be added to the first id.
        Find<QRadioButton>(page.get(), Page::kNewRadioId + row.kind)->click();
        EXPECT_EQ(Find<QGroupBox>(page.get(), Page::kGroupId)->title(), QString::fromUtf16(row.group));
        EXPECT_EQ(Find<QComboBox>(page.get(), Page::kSubjectComboId)->isEnabled(), row.subject);
        EXPECT_EQ(Find<QComboBox>(page.get(), Page::kBodyComboId)->isEnabled(), row.body);
        EXPECT_EQ(Find<QComboBox>(page.get(), Page::kReplyHeaderComboId)->isEnabled(), row.replyHeader);
        EXPECT_EQ(Find<QComboBox>(page.get(), Page::kForwardHeaderComboId)->isEnabled(), row.forwardHeader);
        EXPECT_EQ(Find<QLineEdit>(page.get(), Page::kQuoteEditId)->isEnabled(), row.quote);
        // The template buttons stay enabled for each kind, unlike the combos beside them; a click
        // outside their kind is answered with a beep, as tested further down.
        EXPECT_TRUE(Find<QPushButton>(page.get(), Page::kSubjectButtonId)->isEnabled()) << "it beeps instead";
    }
}

// One set of controls serves three kinds. Leaving a kind must store its values in the record and
// entering one must load them, so this walks reply, new, forward, reply, new and checks that
// nothing leaks from one to the next.
TEST_F(FolderPropertyPage, SwitchingKindsKeepsEveryKindsEditsAndDropsTheNewQuote)
{
    FolderPropertyEditKind = kFolderPropertyReply;
    auto page = Open(folder_);
    QWidget* p = page.get();
    EXPECT_TRUE(Find<QRadioButton>(p, Page::kReplyRadioId)->isChecked());
    const auto type = [&](int id, const QString& text) {
        auto* edit = Find<QLineEdit>(p, id);
        // The insert adds at the cursor, so the old text has to be cleared for the new one to
        // replace it.
        edit->clear();
        edit->insert(text);
    };
    const auto sign = [&](const QString& title) {
        auto* combo = Find<QComboBox>(p, Page::kSignatureComboId);
        combo->setCurrentIndex(combo->findText(title));
    };

    // The comma inside the quoted name is not a separator: this text holds two addresses, not
    // three, and the quotes must come back unchanged.
    type(Page::kToEditId, u"山田 太郎 <taro@example.co.jp>, \"鈴木, 一郎\" <ichiro@example.jp>"_s);
    type(Page::kFromEditId, u"営業部 <sales@example.co.jp>"_s);
    type(Page::kQuoteEditId, u">> "_s);
    sign(u"個人用"_s);
    Find<QCheckBox>(p, Page::kApplyToSubfoldersId)->setChecked(true);

    Find<QRadioButton>(p, Page::kNewRadioId)->click();
    // The new kind has no settings yet, so the controls must be empty instead of still showing
    // those of the reply.
    EXPECT_EQ(Find<QLineEdit>(p, Page::kToEditId)->text(), QString());
    EXPECT_EQ(Find<QLineEdit>(p, Page::kFromEditId)->text(), QString());
    EXPECT_FALSE(Find<QCheckBox>(p, Page::kApplyToSubfoldersId)->isChecked());
    type(Page::kFromEditId, u"Taro Yamada <taro@example.com>"_s);
    Find<QLineEdit>(p, Page::kQuoteEditId)->setText(u"> "_s);  // disabled for a new message; set anyway
    sign(u"会社用"_s);

    Find<QRadioButton>(p, Page::kForwardRadioId)->click();
    type(Page::kToEditId, u"boss@example.co.jp"_s);
    type(Page::kQuoteEditId, u"| "_s);

    Find<QRadioButton>(p, Page::kReplyRadioId)->click();
    EXPECT_EQ(Find<QLineEdit>(p, Page::kToEditId)->text(),
              u"山田 太郎 <taro@example.co.jp>, \"鈴木, 一郎\" <ichiro@example.jp>"_s);
    EXPECT_EQ(Find<QLineEdit>(p, Page::kFromEditId)->text(), u"営業部 <sales@example.co.jp>"_s);
    EXPECT_EQ(Find<QLineEdit>(p, Page::kQuoteEditId)->text(), u">> "_s);
    EXPECT_EQ(Find<QComboBox>(p, Page::kSignatureComboId)->currentText(), u"個人用"_s);
    EXPECT_TRUE(Find<QCheckBox>(p, Page::kApplyToSubfoldersId)->isChecked());
    Find<QRadioButton>(p, Page::kNewRadioId)->click();
    EXPECT_EQ(Find<QLineEdit>(p, Page::kQuoteEditId)->text(), QString()) << "the new quote was dropped";
    EXPECT_EQ(Find<QLineEdit>(p, Page::kFromEditId)->text(), u"Taro Yamada <taro@example.com>"_s);

    // The new kind is on show at this point. Its values are taken over by OnOK, while those of
    // reply and forward have to have survived the earlier switches.
    ASSERT_TRUE(page->OnOK());
    const FolderPropertyRecord& r = page->record;
    EXPECT_EQ(r.replyLists.to.count, 2);
    EXPECT_EQ(r.replyLists.to.entries[1], u"\"鈴木, 一郎\" <ichiro@example.jp>"_s) << "quotes kept";
    EXPECT_EQ(r.replyFrom, u"営業部 <sales@example.co.jp>"_s);
    EXPECT_EQ(r.replyQuoteMark, u">> "_s);
    EXPECT_EQ(r.replySignature, u"個人用"_s);
    EXPECT_EQ(r.newFrom, u"Taro Yamada <taro@example.com>"_s);
    EXPECT_EQ(r.newSignature, u"会社用"_s);
    EXPECT_EQ(r.newQuoteMark, QString());
    EXPECT_EQ(r.forwardLists.to.entries[0], u"boss@example.co.jp"_s);
    EXPECT_EQ(r.forwardQuoteMark, u"| "_s);
    // The box was checked only while the reply was shown, so only the reply's bit may be set.
    EXPECT_EQ(r.inheritBits, FolderPropertyRecord::kInheritReply);
}

TEST_F(FolderPropertyPage, TheToEditKeeps200AddressesAndBeepsAtTheLimit)
{
    const auto addresses = [](int n) {
        QStringList list;
        for (int i = 0; i < n; ++i)
            list << u"社員%1 <staff%1@example.co.jp>"_s.arg(i);
        return list.join(u", "_s);
    };
    struct Row {
        int typed, kept, beeps;
    };
    // The beep comes on reaching the limit, not just on passing it: 200 addresses are all kept and
    // still beep once. With 230, the first 200 stay, the other 30 are dropped and there is again a
    // single beep.
    for (const Row row : {Row{199, 199, 0}, Row{200, 200, 1}, Row{230, 200, 1}}) {
        SCOPED_TRACE(row.typed);
        auto page = Open(folder_);
        // Reset after the page is open, so that only beeps caused by the edit count.
        beeps_.beeps = 0;
        Find<QLineEdit>(page.get(), Page::kToEditId)->setText(addresses(row.typed));
        // The list is read without a call to OnOK, so the page must parse the edit as soon as its
        // text changes.
        EXPECT_EQ(page->record.newLists.to.count, row.kept);
        EXPECT_EQ(page->record.newLists.to.entries[size_t(row.kept - 1)],
                  u"社員%1 <staff%1@example.co.jp>"_s.arg(row.kept - 1));
        EXPECT_EQ(beeps_.beeps, row.beeps);
    }
}

TEST_F(FolderPropertyPage, AddressButtonsOpenTheDialogOnTheKindsListsAndStarTheFilledOnes)
{
    const ScopedSetting<int> direct(DirectAdrBookOpen, 0);
    // Only the reply's Bcc list is filled, so after switching to the reply just that button
    // carries a star.
    auto page = Open(folder_, [](FolderPropertyRecord& r) {
        r.replyLists.bcc.count = 1;
        r.replyLists.bcc.entries[0] = u"archive@example.co.jp"_s;
    });
    Find<QRadioButton>(page.get(), Page::kReplyRadioId)->click();
    EXPECT_EQ(Find<QPushButton>(page.get(), Page::kCcButtonId)->text(), u"&Cc..."_s);
    EXPECT_EQ(Find<QPushButton>(page.get(), Page::kBccButtonId)->text(), u"*&Bcc..."_s);
    // This text has not been stored by a switch or OK when the dialog returns. Refreshing the
    // controls from the record must not lose it, which is checked below.
    Find<QLineEdit>(page.get(), Page::kFromEditId)->insert(u"営業部"_s);

    // The lists are in the order To, Cc, Bcc, Reply-To. The empty third one removes the address
    // the record started with, so the star must leave the Bcc button and appear on Cc and Reply.
    services_.addressResult = {QStringList{u"山田 花子 <hanako@example.jp>"_s}, QStringList{u"team@example.co.jp"_s},
                               QStringList{}, QStringList{u"reply@example.co.jp"_s}};
    Find<QPushButton>(page.get(), Page::kCcButtonId)->click();
    // The setting asks for the address book; holding Ctrl turns this one click into direct input,
    // recorded as "3 direct".
    QTest::mouseClick(Find<QPushButton>(page.get(), Page::kReplyToButtonId), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(services_.addressCalls, (QStringList{u"1 book"_s, u"3 direct"_s})) << "Ctrl inverts the direct mode";
    // The click leaves the application believing Ctrl is still held: a plain click lets it go.
    QTest::mouseClick(page.get(), Qt::LeftButton);
    ASSERT_FALSE(QApplication::keyboardModifiers() & Qt::ControlModifier);
    // The record began with one Bcc address and the first answer had none. An empty list here
    // means that the first answer was stored before the second dialog was opened.
    EXPECT_EQ(services_.shownLists[2], QStringList{}) << "the second call saw the first one's lists";

    EXPECT_EQ(Find<QLineEdit>(page.get(), Page::kToEditId)->text(), u"山田 花子 <hanako@example.jp>"_s);
    EXPECT_EQ(Find<QPushButton>(page.get(), Page::kCcButtonId)->text(), u"*&Cc..."_s);
    EXPECT_EQ(Find<QPushButton>(page.get(), Page::kBccButtonId)->text(), u"&Bcc..."_s);
    EXPECT_EQ(Find<QPushButton>(page.get(), Page::kReplyToButtonId)->text(), u"*&Reply..."_s);
    EXPECT_EQ(Find<QLineEdit>(page.get(), Page::kFromEditId)->text(), u"営業部"_s)
        << "what was typed survives the dialog";
    EXPECT_EQ(page->record.replyLists.replyTo.entries[0], u"reply@example.co.jp"_s);
    // The dialog ran for the reply, so the lists of new messages must be unchanged.
    EXPECT_EQ(page->record.newLists.cc.count, 0);

    // Addresses picked in the address-book window arrive as a window message.
    services_.picked = {QStringList{u"boss@example.co.jp"_s}, QStringList{}, QStringList{u"bcc@example.jp"_s}};
    platform::FrameMessageEvent picked(Page::kAddressesPickedMessage, 0, 0);
    // Sent and not posted, so the page has handled the message by the time the checks run.
    QApplication::sendEvent(page.get(), &picked);
    // Picked addresses replace the lists and are not added to them: the single new one is all that
    // To shows, and the empty Cc list takes the star off its button.
    EXPECT_EQ(Find<QLineEdit>(page.get(), Page::kToEditId)->text(), u"boss@example.co.jp"_s);
    EXPECT_EQ(Find<QPushButton>(page.get(), Page::kCcButtonId)->text(), u"&Cc..."_s);
    EXPECT_EQ(Find<QPushButton>(page.get(), Page::kBccButtonId)->text(), u"*&Bcc..."_s);
    EXPECT_EQ(page->record.replyLists.replyTo.count, 1) << "Reply-To is not picked";

    // The address is taken before the page is destroyed and then only compared, never followed.
    const QWidget* address = page.get();
    page.reset();
    EXPECT_EQ(services_.released, address) << "the address-book window lets go of the closed page";
}

// Both lists hold an entry, but just the Follow button gets a star. The News button ignores its
// list, and a click on it shows a message instead of opening the address dialog; Follow still
// opens it on list 2.
TEST_F(FolderPropertyPage, InANewsFolderTheCcButtonIsNewsAndUnsupported)
{
    const ScopedSetting<int> direct(DirectAdrBookOpen, 0);
    ModalRecorder boxes;
    auto page = Open(newsFolder_, [](FolderPropertyRecord& r) {
        r.newLists.cc.count = 1;
        r.newLists.bcc.count = 1;
    });
    EXPECT_EQ(Find<QPushButton>(page.get(), Page::kCcButtonId)->text(), u"&News!"_s);
    EXPECT_EQ(Find<QPushButton>(page.get(), Page::kBccButtonId)->text(), u"*&Follow..."_s);
    Find<QPushButton>(page.get(), Page::kCcButtonId)->click();
    EXPECT_EQ(boxes.texts(), QStringList{u"このボタンの機能は現在未サポートです。"_s});
    EXPECT_TRUE(services_.addressCalls.isEmpty());
    Find<QPushButton>(page.get(), Page::kBccButtonId)->click();
    EXPECT_EQ(services_.addressCalls, QStringList{u"2 book"_s});
}

TEST_F(FolderPropertyPage, TemplateButtonsBeepOutsideTheirKindAndRefillTheirCombo)
{
    struct Row {
        int kind;
        int button;
        int list;
        bool opens;
    };
    const Row rows[] = {
        {kFolderPropertyReply, Page::kSubjectButtonId, kFixedSubjectTemplates, false},
        {kFolderPropertyForward, Page::kBodyButtonId, kFixedBodyTemplates, false},
        {kFolderPropertyNew, Page::kReplyHeaderButtonId, kReplyHeaderTemplates, false},
        {kFolderPropertyReply, Page::kForwardHeaderButtonId, kForwardHeaderTemplates, false},
        {kFolderPropertyNew, Page::kSubjectButtonId, kFixedSubjectTemplates, true},
        {kFolderPropertyNew, Page::kBodyButtonId, kFixedBodyTemplates, true},
        {kFolderPropertyReply, Page::kReplyHeaderButtonId, kReplyHeaderTemplates, true},
        {kFolderPropertyForward, Page::kForwardHeaderButtonId, kForwardHeaderTemplates, true},
        {kFolderPropertyForward, Page::kSignatureButtonId, kSignatureTemplates, true},
    };
    // Cancelling the editor keeps the template lists as they are, so each row meets the same
    // titles and only whether the editor opened is counted.
    services_.editorAnswer = false;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.button);
        // Set before the page is opened, because the page starts on the kind it finds here.
        FolderPropertyEditKind = row.kind;
        auto page = Open(folder_);
        beeps_.beeps = 0;
        services_.editorCalls.clear();
        Find<QPushButton>(page.get(), row.button)->click();
        // A click does exactly one of two things: it beeps, or it opens the editor.
        EXPECT_EQ(beeps_.beeps, row.opens ? 0 : 1);
        EXPECT_EQ(services_.editorCalls.size(), row.opens ? 1 : 0);
    }

    FolderPropertyEditKind = kFolderPropertyNew;
    auto page = Open(folder_, [](FolderPropertyRecord& r) { r.fixedSubject = u"月次報告"_s; });
    services_.editorAnswer = true;
    services_.editorCalls.clear();
    // The title in use is among the edited ones. The combo is filled anew from this list, and the
    // selection must be found again by title, or OK would store an empty subject.
    services_.editorResult = {u"日報"_s, u"月次報告"_s, u"議事録"_s};
    Find<QPushButton>(page.get(), Page::kSubjectButtonId)->click();
    EXPECT_EQ(services_.editorCalls, QStringList{u"1:月次報告"_s});
    EXPECT_EQ(services_.replaced, QList<int>{kFixedSubjectTemplates});
    auto* combo = Find<QComboBox>(page.get(), Page::kSubjectComboId);
    // One empty item and three titles make four. The empty item is how a folder goes without a
    // fixed subject.
    EXPECT_EQ(combo->count(), 4) << "an empty first item and the edited titles";
    EXPECT_EQ(combo->currentText(), u"月次報告"_s);
    ASSERT_TRUE(page->OnOK());
    EXPECT_EQ(page->record.fixedSubject, u"月次報告"_s);
}

// The editing check depends on the custom font check but is not cleared by it: checked, then
// disabled when the custom font goes off, it is still checked when the custom font comes back, so
// OK stores 1.
TEST_F(FolderPropertyPage, TheFontForEditingFollowsTheCustomFontCheck)
{
    auto page = Open(folder_);
    auto* custom = Find<QCheckBox>(page.get(), Page::kCustomFontCheckId);
    auto* editing = Find<QCheckBox>(page.get(), Page::kFontForEditingCheckId);
    EXPECT_FALSE(editing->isEnabled());
    custom->click();
    EXPECT_TRUE(editing->isEnabled());
    editing->click();
    custom->click();
    EXPECT_FALSE(editing->isEnabled());
    custom->click();
    ASSERT_TRUE(page->OnOK());
    EXPECT_EQ(page->record.customFontFlag, 1u);
    EXPECT_EQ(page->applyFontToEditing, 1);
}

// The families Qt's font dialog offers for the page's font button (monospaced only), as its
// family list shows them.
QStringList OfferedFontFamilies(QFontDialog* dialog)
{
    QStringList families;
    // The family list is the dialog's first list view, before the style and size lists.
    const QList<QListView*> lists = dialog->findChildren<QListView*>();
    // Without a list view the result is empty; the callers assert on that, so a changed dialog
    // fails the test instead of passing with no families.
    if (lists.isEmpty())
        return families;
    const QAbstractItemModel* model = lists.first()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        families << model->index(row, 0).data().toString();
    return families;
}

// Qt's own font dialog, driven as a user would: a font is set in it and OK pressed.
TEST_F(FolderPropertyPage, TheChosenFontIsStoredByItsSize)
{
    // The system's fixed-pitch family when the dialog offers it, else the first it offers: which
    // other fonts the machine has does not matter.
    QStringList offered;
    {
        // A first visit only reads the families and rejects the dialog, so no font is stored. The
        // page is gone before the rows below open their own.
        auto page = Open(folder_);
        // The driver must exist before the click, because the click runs the modal dialog and
        // returns only after it is closed.
        ModalDialogDriver look([&](QDialog* dialog) {
            offered = OfferedFontFamilies(qobject_cast<QFontDialog*>(dialog));
            dialog->reject();
        });
        Find<QPushButton>(page.get(), Page::kFontButtonId)->click();
    }
    ASSERT_FALSE(offered.isEmpty());
    const QString system = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    const QString family = offered.contains(system) ? system : offered.first();
    const int resolution = ScreenResolution();
    // The page limits the height in device units, so the largest size in points depends on the
    // screen and is computed instead of written as a number.
    const int largest = ScaleDeviceToPoints(resolution, Page::kMaxFontDeviceHeight);
    struct Row {
        const char* name;
        int points;
        int all;  // AllDetailFontPix
        qint32 height;
        int beeps;
    };
    // Normally the size is stored as positive points. Above the limit it is cut to the largest
    // size, with a beep. With AllDetailFontPix set it is stored as a negative device height times
    // 100: if 12 points were 16 device units, the record would hold -1600.
    const Row rows[] = {
        {"points", 12, 0, 12, 0},
        {"too large", largest + 10, 0, largest, 1},
        {"device units", 12, 1, -ScalePointsToDevice(resolution, 12) * 100, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ScopedSetting<int> all(AllDetailFontPix, row.all), proportional(EnablePropFont, 0);
        auto page = Open(folder_);
        beeps_.beeps = 0;
        bool monospacedOnly = false;
        QString chosen;
        ModalDialogDriver driver(
            [&](QDialog* dialog) {
                auto* fonts = qobject_cast<QFontDialog*>(dialog);
                // A failed ASSERT returns from this lambda alone; the driver and the rest of the
                // test go on.
                ASSERT_NE(fonts, nullptr);
                monospacedOnly = fonts->testOption(QFontDialog::MonospacedFonts);
                QFont font(family);
                font.setPointSize(row.points);
                fonts->setCurrentFont(font);
                // Read back from the dialog, which may settle on another family than the one asked
                // for. The face name in the record holds at most 31 characters, so a longer name
                // is cut the same way here.
                chosen = fonts->currentFont().family().left(31);
            },
            ModalDialogDriver::Then::Accept);
        Find<QPushButton>(page.get(), Page::kFontButtonId)->click();
        EXPECT_TRUE(monospacedOnly);
        EXPECT_EQ(page->record.customFont.height, row.height);
        EXPECT_EQ(page->record.customFont.FaceName(), chosen);
        EXPECT_EQ(beeps_.beeps, row.beeps);
        // The sample names the size in points even when the record holds device units, and after a
        // beep it names the limited size instead of the chosen one.
        const int shown = row.beeps ? largest : row.points;
        EXPECT_EQ(Find<QLabel>(page.get(), Page::kFontSampleId)->text(),
                  chosen + u"  サイズ : "_s + QString::number(shown));
    }
}

// Every family the monospaced-only dialog offers is a fixed-pitch font: stored by its point size
// and with the fixed pitch, where only proportional fonts are stored in device units.
TEST_F(FolderPropertyPage, EveryOfferedFontIsStoredAsFixedPitch)
{
    // With ValDetailFontPix on, a font taken for proportional would be stored in device units. A
    // height of plain 12 thus shows, along with the pitch bits, that the family was treated as
    // fixed.
    const ScopedSetting<int> all(AllDetailFontPix, 0), proportionalInPixels(ValDetailFontPix, 1),
        proportional(EnablePropFont, 0);
    QStringList offered;
    {
        auto page = Open(folder_);
        ModalDialogDriver look([&](QDialog* dialog) {
            offered = OfferedFontFamilies(qobject_cast<QFontDialog*>(dialog));
            dialog->reject();
        });
        Find<QPushButton>(page.get(), Page::kFontButtonId)->click();
    }
    ASSERT_FALSE(offered.isEmpty());
    // The low two bits of pitchAndFamily hold the pitch and the upper ones the family, so a value
    // such as 0x31 gives 1, fixed pitch, once masked.
    constexpr quint8 kPitchBits = 3;
    constexpr quint8 kFixedPitchBit = 1;
    for (const QString& family : offered) {
        SCOPED_TRACE(family.toStdString());
        auto page = Open(folder_);
        ModalDialogDriver driver(
            [&](QDialog* dialog) {
                QFont font(family);
                font.setPointSize(12);
                qobject_cast<QFontDialog*>(dialog)->setCurrentFont(font);
            },
            ModalDialogDriver::Then::Accept);
        Find<QPushButton>(page.get(), Page::kFontButtonId)->click();
        EXPECT_EQ(page->record.customFont.height, 12);
        EXPECT_EQ(page->record.customFont.pitchAndFamily & kPitchBits, kFixedPitchBit);
    }
}

TEST_F(FolderPropertyPage, PreviewsShowTheCustomOrTheStandardImages)
{
    // The checks compare image numbers, so empty pixmaps will do. The length matters, because it
    // decides which custom icons fit: the last eight images, 142 to 149, are not available to
    // them.
    QList<QPixmap> images(150);
    // A folder's place in this list selects its group of eight images: the inbox is at 0 and
    // starts at 19, the trash is at 4 and starts at 19 + 32 = 51.
    services_.standardFolders = {account_ + u"受信.ctx"_s, account_ + u"送信.ctx"_s, account_ + u"送信/待ち.ctx"_s,
                                 account_ + u"送信/草稿.ctx"_s, account_ + u"ごみ箱.ctx"_s};
    struct Row {
        const char* name;
        QString folder;
        int icon;
        int state;
        int image;
    };
    // Custom icon n uses the eight images from (n - 1) * 8 + 67, with the state added: icon 3 in
    // state 2 gives 85. Icon 9 ends at 138 and fits. Icon 10 would cover 139 to 146 and reach into
    // the last eight, so the folder falls back to its standard image, which for the trash in state
    // 6 is 57.
    const Row rows[] = {
        {"custom icon 3", folder_, 3, 2, 2 * 8 + 2 + 67},
        {"custom icon 9 fits", folder_, 9, 0, 8 * 8 + 67},
        {"custom icon 10 runs into the last 8", folder_, 10, 7, 8},
        {"standard icon, ordinary folder", folder_, 0, 1, 3},
        {"standard icon, inbox", account_ + u"受信.ctx"_s, 0, 5, 19 + 5},
        {"custom icon 10, trash", account_ + u"ごみ箱.ctx"_s, 10, 6, 19 + 4 * 8 + 6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Built by hand and not with Open, because the image list has to be set before
        // OnInitDialog as well.
        auto page = std::make_unique<Page>();
        page->imageList = &images;
        page->folderPath = row.folder;
        page->record.folderIcon = uint32_t(row.icon);
        page->OnInitDialog();
        EXPECT_EQ(page->FolderPreviewImage(row.state), row.image);
    }
    auto page = Open(folder_);
    auto* accounts = Find<QComboBox>(page.get(), Page::kAccountIconComboId);
    EXPECT_EQ(page->AccountPreviewImage(), 2);
    // The preview follows the combo at once, while accountIconKind is checked only after OnOK has
    // taken the choice over.
    accounts->setCurrentIndex(4);
    EXPECT_EQ(page->AccountPreviewImage(), 12);
    ASSERT_TRUE(page->OnOK());
    EXPECT_EQ(page->accountIconKind, 4);
}

TEST_F(FolderPropertyPage, TheKindLastShownOpensFirstNextTime)
{
    {
        // The inner scope destroys the first page without OK, so the kind is remembered from the
        // click itself.
        auto page = Open(folder_);
        Find<QRadioButton>(page.get(), Page::kForwardRadioId)->click();
    }
    auto page = Open(folder_);
    EXPECT_TRUE(Find<QRadioButton>(page.get(), Page::kForwardRadioId)->isChecked());
    EXPECT_EQ(Find<QGroupBox>(page.get(), Page::kGroupId)->title(), u"転送メッセージ"_s);
    // A value that is no kind must not be used as one: opening the page sets the global back to
    // new messages and checks that button.
    FolderPropertyEditKind = 7;
    auto reset = Open(folder_);
    EXPECT_EQ(FolderPropertyEditKind, kFolderPropertyNew);
    EXPECT_TRUE(Find<QRadioButton>(reset.get(), Page::kNewRadioId)->isChecked());
}

// The opener's round: load the file, run the sheet, save after OK.
TEST_F(FolderPropertyPage, OkFillsTheRecordTheOpenerSaves)
{
    TestFolder folder;
    const QString fixture = QString::fromUtf8(KORVI_TEST_DATA) + u"/folder_properties/long.prx"_s;
    // QFile::copy refuses to overwrite, so a property file already in the folder has to go first.
    QFile::remove(GetFolderPropertyPath(folder.folder()));
    ASSERT_TRUE(QFile::copy(fixture, GetFolderPropertyPath(folder.folder())));
    CFolderPropertyManeger& manager = TheFolderPropertyManager();

    const auto runSheet = [&](const std::function<void(QDialog*)>& edit) {
        // The page is handed to the sheet and not deleted here. Its record is still read after
        // DoModal, so saving has to happen before the sheet goes out of scope.
        auto* page = new Page;
        page->folderPath = folder.folder();
        // The record is loaded before OnInitDialog, which fills the controls from it; the other
        // way round, OK would write the values of empty controls over the file's.
        EXPECT_TRUE(manager.LoadProperties(folder.folder(), page->record));
        page->OnInitDialog();
        CFolderPropertyPS sheet(Page::SheetCaption(u"仕事/案件A"_s), nullptr, CFolderPropertyPS::LastActivePage);
        // The sheet calls this when it is accepted. It moves the controls' values into the record,
        // which the save below then writes.
        sheet.AddPage(page, u"メッセージ"_s, [page] { return page->OnOK(); });
        sheet.AddPage(new QWidget, u"表示"_s);
        EXPECT_EQ(sheet.windowTitle(), u"フォルダプロパティ : 仕事/案件A"_s);
        ModalDialogDriver driver(edit, ModalDialogDriver::Then::Accept);
        EXPECT_EQ(sheet.DoModal(), platform::IDOK);
        EXPECT_TRUE(manager.SaveProperties(folder.folder(), page->record));
    };

    // Nothing is edited in this round, so a field the page lost or rewrote on its way through the
    // controls would show as a difference from the fixture.
    runSheet([](QDialog*) {});
    QFile saved(GetFolderPropertyPath(folder.folder()));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    QFile original(fixture);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), original.readAll()) << "every field went through the page unchanged";
    // Closed before the second round, which replaces this file; some systems do not let an open
    // file be replaced.
    saved.close();

    runSheet([](QDialog* sheet) {
        Find<QRadioButton>(sheet, Page::kReplyRadioId)->click();
        auto* from = Find<QLineEdit>(sheet, Page::kFromEditId);
        from->setText(u"山田 太郎 <taro@example.co.jp>"_s);
        // Leaves the second tab in front when the sheet is accepted, which is the index
        // LastActivePage must hold afterwards.
        sheet->findChild<QTabWidget*>()->setCurrentIndex(1);
    });
    auto record = std::make_unique<FolderPropertyRecord>();
    ASSERT_TRUE(manager.LoadProperties(folder.folder(), *record));
    EXPECT_EQ(record->replyFrom, u"山田 太郎 <taro@example.co.jp>"_s);
    // The reply was edited, so the forward settings must come through the second save as they
    // were.
    EXPECT_EQ(record->forwardFrom, u"Taro Yamada <taro@example.com>"_s);
    EXPECT_EQ(CFolderPropertyPS::LastActivePage, 1);

    CFolderPropertyPS next(QString(), nullptr, CFolderPropertyPS::LastActivePage);
    next.AddPage(new QWidget, u"メッセージ"_s);
    next.AddPage(new QWidget, u"表示"_s);
    next.show();
    EXPECT_EQ(next.Tabs()->currentIndex(), 1) << "the page last shown opens first";
    next.close();
    // The value is shared by all sheets, so it is put back for tests that expect to start on the
    // first page.
    CFolderPropertyPS::LastActivePage = 0;
}

}  // namespace

namespace {

TEST(FolderPropertySheet, EnterAcceptsThroughThePagesAndEscapeCancels)
{
    // Declared outside the loop, so it outlives each sheet and page, which still call the services
    // while they close.
    FakePageServices services;
    struct Row {
        Qt::Key key;
        int answer;
        int okCalls;
    };
    // Return accepts the sheet and runs the page's callback once; Escape cancels and must not run
    // it, so the record would keep its old values.
    for (const Row row : {Row{Qt::Key_Return, platform::IDOK, 1}, Row{Qt::Key_Escape, platform::IDCANCEL, 0}}) {
        SCOPED_TRACE(row.key);
        auto* page = new CFolderPropertyDialog;
        page->OnInitDialog();
        int okCalls = 0;
        CFolderPropertyPS sheet(CFolderPropertyDialog::SheetCaption(u"受信"_s), nullptr, 0);
        sheet.AddPage(page, u"メッセージ"_s, [&] {
            ++okCalls;
            return page->OnOK();
        });
        // The driver is given no closing action here, so the key press itself has to end the
        // dialog.
        ModalDialogDriver driver([&](QDialog* dialog) { QTest::keyClick(dialog, row.key); });
        EXPECT_EQ(sheet.DoModal(), row.answer);
        EXPECT_EQ(okCalls, row.okCalls);
    }
}

}  // namespace
