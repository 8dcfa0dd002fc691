// The account sheet's basic page on its own: filled from the account table, shown, typed into,
// left, and applied back.

#include "settings/account/account_page.h"

#include "foundation/admin_profile.h"
#include "foundation/data_folder.h"
#include "resources/string_ids.h"
#include "support/beep_counter.h"
#include "support/dialog_keyboard.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"
#include "transport/account_table.h"
#include "views/tree/folder_tree.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The slot the page edits: the fixture makes it the current account, so what Apply stores is
// looked for here.
constexpr int kOwn = 0;
// A second account in use, named "Work", so that a name typed on the page can collide with one.
constexpr int kOther = 1;

// A plug-in host that lists what the test gives it and records the events it is sent.
class FakePlugins : public AccountPagePlugins {
public:
    // Empty unless a test fills it before Open; a module name in the news record then matches
    // nothing and is reported as missing.
    std::vector<AccountKindPlugin> listed;
    QStringList events;  // "code:file"
    // Handed back for the leaving event alone; 0 lets the page go, kPluginKeepsPage makes
    // OnKillActive return false.
    qintptr leavingAnswer = 0;

    std::vector<AccountKindPlugin> ListAccountKindPlugins() override { return listed; }
    qintptr SendPluginEvent(const QString& fileName, int account, int code, qintptr wParam, qintptr lParam) override
    {
        (void)account, (void)wParam, (void)lParam;
        // The file name is recorded exactly as sent, so a test can tell the listed spelling of a
        // module from the one stored in the account.
        events << QString::number(code) + u':' + fileName;
        return code == kPluginEventLeavingPage ? leavingAnswer : 0;
    }
};

// Gives each test a table with two known accounts and puts the whole shared table back afterwards.
// A test changes the table or the settings first, then calls Open, edits the controls, calls
// OnKillActive and, once that allows it, Apply; it then reads the result from the table and
// DefaultAccountOptions.
class AccountPageTest : public ::testing::Test {
public:
    AccountPageTest()
    {
        // Each slot is copied before it is taken out of use. With all of them out of use, accounts
        // left by other tests cannot collide with the names typed here.
        for (int i = 0; i < kMaxAccounts; ++i) {
            kept_.push_back({*accounts.Slot(i), *accounts.NewsRecord(i), accounts.AccountFlags(i)});
            accounts.Slot(i)->inUse = 0;
        }
        AccountTableSlot& own = *accounts.Slot(kOwn);
        // Back to the default slot first, so that fields not set below do not carry values from an
        // earlier test.
        own = AccountTableSlot();
        own.inUse = 1;
        own.accountName = u"個人用"_s;
        own.smtpServer = u"smtp.example.jp"_s;
        own.smtpPort = 587;
        own.receiveServer = u"pop.example.jp"_s;
        own.receivePort = 110;
        own.userId = u"taro"_s;
        own.password = u"hidden pass"_s;
        own.displayName = u"山田 太郎"_s;
        own.mailAddress = u"taro@example.jp"_s;
        *accounts.NewsRecord(kOwn) = AccountNewsRecord();
        // SetAccountFlag only touches the bits in its mask, so clearing all 32 first leaves
        // exactly kNewAccountFlags after the next call.
        accounts.SetAccountFlag(kOwn, false, 0xffffffffu);
        accounts.SetAccountFlag(kOwn, true, kNewAccountFlags);
        AccountTableSlot& other = *accounts.Slot(kOther);
        other = AccountTableSlot();
        other.inUse = 1;
        other.accountName = u"Work"_s;
        // The globals from here on may be overwritten freely: the ScopedSetting members were
        // constructed before this body runs and hold the earlier values.
        CurrentAccountIndex = kOwn;
        DefaultAccountOptions = AccountOptions();
        AdminLocks = AdminLockFlags();
        // No rows means no administration profile: the servers and ports are the user's own,
        // enabled and checked. WithAdministrationProfile turns this round.
        AdminProfile.userRowCount = 0;
        // Apply writes the program data file, so it is pointed into the test's temporary folder.
        // The folder is new for each test, which also lets a test prove that nothing was written.
        DataFolders.dataFile = folder.filePath(u"korvi.dat"_s);
        // The page works with a pointer to a member of this fixture, so the destructor has to take
        // it back.
        SetAccountPagePlugins(&plugins);
    }
    ~AccountPageTest() override
    {
        // Done in the destructor body, while the plugins member still exists; members are
        // destroyed only after the body ends.
        SetAccountPagePlugins(nullptr);
        // The table as the test found it, for the tests that share this program.
        for (int i = 0; i < kMaxAccounts; ++i) {
            *accounts.Slot(i) = kept_[size_t(i)].slot;
            *accounts.NewsRecord(i) = kept_[size_t(i)].news;
            // Clear, then set: setting the kept flags alone would leave behind the bits a test had
            // added.
            accounts.SetAccountFlag(i, false, 0xffffffffu);
            accounts.SetAccountFlag(i, true, kept_[size_t(i)].flags);
        }
    }

    // The page in a dialog of its own, filled and shown as the sheet shows it.
    void Open()
    {
        // A second Open in the same test destroys the previous dialog and the page in it, so
        // control pointers fetched earlier must not be used after it. The new page is filled from
        // the table as it stands now.
        host = std::make_unique<QDialog>();
        auto* layout = new QVBoxLayout(host.get());
        page = new CAccountPage;
        layout->addWidget(page);
        // Fill comes before OnInitDialog, and both before the window is shown. A page that was
        // only filled does not write on Apply, as APageNeverShownWritesNothing checks.
        page->Fill();
        page->OnInitDialog();
        ShowActive(host.get());
    }

    template <typename Control = QLineEdit>
    Control* Field(int id) const
    {
        // Controls carry their decimal id as object name. A control that is missing, or is of
        // another type than asked for, is reported with its id here, before the caller uses the
        // pointer.
        auto* control = page->findChild<Control*>(QString::number(id));
        EXPECT_NE(control, nullptr) << id;
        return control;
    }

    int FocusedId() const
    {
        // Gives -1 when nothing has the focus, and 0 when the focused widget's name is not a
        // number; neither equals a control id used in these tests.
        QWidget* focused = QApplication::focusWidget();
        return focused ? focused->objectName().toInt() : -1;
    }

    // Has to be called before Open, since the page decides which controls to enable while it is
    // being set up.
    void WithAdministrationProfile() { AdminProfile.userRowCount = 1; }

    // One slot with its news record and flags, the three places where the table keeps an account.
    // The position in kept_ is the slot's index.
    struct KeptAccount {
        AccountTableSlot slot;
        AccountNewsRecord news;
        quint32 flags;
    };
    CAccountManeger& accounts = TheAccountManager();
    std::vector<KeptAccount> kept_;
    // These five take their copies while the fixture is constructed, before the constructor body
    // changes the globals; the destructor body restores only the table and relies on them for the
    // rest.
    const ScopedSetting<int> current_{CurrentAccountIndex};
    const ScopedSetting<AccountOptions> options_{DefaultAccountOptions};
    const ScopedSetting<AdminLockFlags> locks_{AdminLocks};
    const ScopedSetting<int> rows_{AdminProfile.userRowCount};
    const ScopedSetting<DataFolderPaths> folders_{DataFolders};
    QTemporaryDir folder;
    FakePlugins plugins;
    ModalRecorder boxes;
    BeepCounter beepCounter;
    // Declared after the plug-ins, the recorder and the kept settings. Members are destroyed in
    // reverse order, so the dialog and its page go first, while all of those still exist.
    std::unique_ptr<QDialog> host;
    // Not owned here: the layout makes the page a child of the dialog, which deletes it.
    CAccountPage* page = nullptr;
};

// One row of the table below: the kind of installation and account, one edit, and how the page
// must answer when it is left.
struct LeavingCase {
    const char* name;
    bool administered;  // with an administration profile
    bool board;         // the account is a web-board account
    // Empty in the rows that leave the page as it was filled; the test checks for that before
    // calling it.
    std::function<void(AccountPageTest&)> edit;
    int refusedAt;  // the focused control after a refusal; 0 when the page may be left
    int boxes;      // message boxes shown
};

// GoogleTest finds this by argument lookup and prints the row's name in a failure; without it the
// struct would come out as raw bytes.
void PrintTo(const LeavingCase& c, std::ostream* out)
{
    *out << c.name;
}

// Replaces the whole text at once, without key presses or focus. That works on hidden and disabled
// fields too, which the mail_ignores_proxy row needs.
void Type(AccountPageTest& t, int id, const QString& text)
{
    t.page->findChild<QLineEdit*>(QString::number(id))->setText(text);
}

// A changed state sends the box's signals as a click would, so the controls that depend on it are
// enabled or disabled before the next edit.
void Check(AccountPageTest& t, int id, bool on)
{
    t.page->findChild<QCheckBox*>(QString::number(id))->setChecked(on);
}

// The rows stand on both sides of the limits: an account name of 100 characters passes and 101 is
// refused, port 65535 passes and 65536 is refused. Names are compared after trimming, ideographic
// space included, so " Work " still collides with "Work", while the account's own name typed again
// does not. An out-of-range number brings a message box; text that is empty, too long or not a
// number brings only a beep.
const LeavingCase kLeavingCases[] = {
    {"as_filled", false, false, {}, 0, 0},
    {"own_name_again", false, false, [](auto& t) { Type(t, 518, u"個人用"_s); }, 0, 0},
    {"empty_name", false, false, [](auto& t) { Type(t, 518, {}); }, 518, 0},
    {"blank_name", true, false, [](auto& t) { Type(t, 518, u" \u3000 "_s); }, 518, 0},
    {"other_account_name", false, false, [](auto& t) { Type(t, 518, u"Work"_s); }, 518, 0},
    {"other_account_name_with_blanks", true, false, [](auto& t) { Type(t, 518, u" Work "_s); }, 518, 0},
    {"name_of_101", false, false, [](auto& t) { Type(t, 518, QString(101, u'名')); }, 518, 0},
    {"name_of_100", false, false, [](auto& t) { Type(t, 518, QString(100, u'名')); }, 0, 0},
    {"letters_in_smtp_port", false, false, [](auto& t) { Type(t, 541, u"25a"_s); }, 541, 0},
    {"empty_receive_port", false, false, [](auto& t) { Type(t, 542, {}); }, 542, 0},
    {"smtp_user_of_61", false, false,
     [](auto& t) {
         // The box comes first: while SMTP authentication is off its user and password are
         // disabled, and a disabled field is not refused whatever its length.
         Check(t, 1181, true);
         Type(t, 1183, QString(61, u'u'));
     },
     1183, 0},
    {"smtp_password_of_61", false, false,
     [](auto& t) {
         Check(t, 1181, true);
         Type(t, 1184, QString(61, u'p'));
     },
     1184, 0},
    {"smtp_pair_of_60", false, false,
     [](auto& t) {
         // Both fields at 60 characters, one below the lengths refused in the two rows above.
         Check(t, 1181, true);
         Type(t, 1183, QString(60, u'u'));
         Type(t, 1184, QString(60, u'p'));
     },
     0, 0},
    {"wait_of_301", false, false, [](auto& t) { Type(t, 830, u"301"_s); }, 830, 1},
    // A single user's servers and ports are his to set, and checked.
    {"single_user_empty_smtp_server", false, false, [](auto& t) { Type(t, 519, u" "_s); }, 519, 0},
    {"single_user_empty_receive_server", false, false, [](auto& t) { Type(t, 520, {}); }, 520, 0},
    {"single_user_port_0", false, false, [](auto& t) { Type(t, 541, u"0"_s); }, 541, 1},
    {"single_user_port_65536", false, false, [](auto& t) { Type(t, 542, u"65536"_s); }, 542, 1},
    {"single_user_port_65535", false, false, [](auto& t) { Type(t, 542, u"65535"_s); }, 0, 0},
    // The administrator's servers are not the user's to question.
    {"administered_port_0", true, false, [](auto& t) { Type(t, 541, u"0"_s); }, 0, 0},
    {"administered_empty_server", true, false, [](auto& t) { Type(t, 519, {}); }, 0, 0},
    // A board: HTTP port and proxy.
    {"board_as_filled", false, true, {}, 0, 0},
    {"board_letters_in_http_port", false, true, [](auto& t) { Type(t, 541, u"eighty"_s); }, 541, 0},
    {"board_proxy_host_of_201", false, true, [](auto& t) { Type(t, 972, QString(201, u'h')); }, 972, 0},
    {"board_proxy_host_of_200", false, true,
     [](auto& t) {
         // The proxy is switched on so that the host is really in use; 200 characters pass where
         // the row above refuses 201.
         Check(t, 970, true);
         Type(t, 972, QString(200, u'h'));
     },
     0, 0},
    {"board_proxy_on_without_host", false, true,
     [](auto& t) {
         // A lone ideographic space counts as blank, so the proxy is on with no host and the focus
         // goes to the host field.
         Check(t, 970, true);
         Type(t, 972, u"\u3000"_s);
     },
     972, 0},
    {"board_proxy_port_letters", false, true,
     [](auto& t) {
         // With the proxy on and a proper host given, the port is the only thing wrong, and the
         // refusal has to land on 974 and not on 972.
         Check(t, 970, true);
         Type(t, 972, u"proxy.example.jp"_s);
         Type(t, 974, u"x"_s);
     },
     974, 0},
    // A mail account's proxy is hidden, and not looked at.
    {"mail_ignores_proxy", false, false, [](auto& t) { Type(t, 972, QString(300, u'h')); }, 0, 0},
};

}  // namespace

// Joins the fixture, with its table and page, to the row given by GetParam, so each row gets a
// fresh fixture of its own.
class AccountPageLeavingTest : public AccountPageTest, public ::testing::WithParamInterface<LeavingCase> {};

// Sets up the installation and the kind, opens the page, makes the row's edit and tries to leave.
// A refusal must put the focus on the offending field with its text selected.
TEST_P(AccountPageLeavingTest, RefusesOrLeaves)
{
    const LeavingCase& c = GetParam();
    if (c.administered)
        WithAdministrationProfile();
    // Set before Open, because the kind decides which controls the page shows and checks: a board
    // has its HTTP port and proxy, a mail account its servers.
    accounts.SetAccountFlag(kOwn, c.board, kFlagWebBoard);
    Open();
    if (c.edit)
        c.edit(*this);
    // True means the page may be left. In the row "letters_in_smtp_port" it is false: "25a" is no
    // number, 541 gets the focus and no box is shown.
    const bool left = page->OnKillActive();
    EXPECT_EQ(left, c.refusedAt == 0);
    EXPECT_EQ(boxes.count(), c.boxes) << boxes.texts().join(u'\n').toStdString();
    if (c.refusedAt != 0) {
        EXPECT_EQ(FocusedId(), c.refusedAt);
        auto* edit = Field(c.refusedAt);
        // All the text is selected, so the next key replaces it. For an empty field both sides are
        // empty and the check still holds.
        EXPECT_EQ(edit->selectedText(), edit->text());
        // The user is told once: a refusal without a message box beeps once, and one with a box
        // adds no beep of its own.
        EXPECT_EQ(beeps, c.boxes == 0 ? 1 : 0);
    }
}

// The row names become part of the test names, so they must be unique and keep to letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, AccountPageLeavingTest, ::testing::ValuesIn(kLeavingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Types into the fields with blanks around the text and checks each stored value. Spaces, tabs and
// ideographic spaces are trimmed from names, servers and addresses, but the password keeps its
// blanks.
TEST_F(AccountPageTest, ApplyStoresWhatWasTyped)
{
    Open();
    Type(*this, 518, u"  新しい名前\u3000"_s);
    Type(*this, 519, u"\tmail.example.com "_s);
    Type(*this, 520, u"\u3000imap.example.com"_s);
    Type(*this, 521, u" hanako "_s);
    Type(*this, 524, u" pass word "_s);
    Type(*this, 522, u"\u3000Yamada, Hanako "_s);
    Type(*this, 523, u" hanako@example.com\u3000"_s);
    // One list stands for two stored values: the IMAP4 flag of the account and receiveSecurity.
    // IMAP4S therefore comes out as kFlagImap4 together with security 1.
    Field<QComboBox>(1370)->setCurrentIndex(4);  // IMAP4S
    Field<QComboBox>(1373)->setCurrentIndex(1);  // SMTPS
    Type(*this, 541, u"465"_s);
    Type(*this, 542, u"993"_s);
    Check(*this, 1188, true);
    Check(*this, 581, true);
    // This box is enabled only for an IMAP4 receive type, so the type is chosen before it is
    // ticked.
    Check(*this, 1187, true);
    Check(*this, 589, true);
    Type(*this, 830, u"30"_s);
    // Leaving comes before applying, as in the sheet. If the page refuses, the test stops here and
    // does not apply values that failed the checks.
    ASSERT_TRUE(page->OnKillActive());
    page->Apply();

    const AccountTableSlot& slot = *accounts.Slot(kOwn);
    EXPECT_EQ(slot.accountName, u"新しい名前"_s);
    EXPECT_EQ(slot.smtpServer, u"mail.example.com"_s);
    EXPECT_EQ(slot.receiveServer, u"imap.example.com"_s);
    EXPECT_EQ(slot.userId, u"hanako"_s);
    EXPECT_EQ(slot.password, u" pass word "_s);  // a secret is kept as typed
    // The comma makes the page put the name in quotes; the ideographic space and the blank around
    // it are trimmed first, so they do not end up inside.
    EXPECT_EQ(slot.displayName, u"\"Yamada, Hanako\""_s);
    EXPECT_EQ(slot.mailAddress, u"hanako@example.com"_s);
    EXPECT_EQ(slot.smtpPort, 465);
    EXPECT_EQ(slot.receivePort, 993);
    EXPECT_TRUE(accounts.HasAccountFlag(kOwn, kFlagImap4));
    EXPECT_EQ(DefaultAccountOptions.receiveSecurity, 1);
    EXPECT_EQ(DefaultAccountOptions.smtpSecurity, 1);
    EXPECT_EQ(DefaultAccountOptions.verifyCertificate, 0);
    EXPECT_EQ(DefaultAccountOptions.popBeforeSmtpWait, 30);
    EXPECT_TRUE(accounts.HasAccountFlag(kOwn, kFlagApop));
    EXPECT_TRUE(accounts.HasAccountFlag(kOwn, kFlagReceiveCramMd5));
    EXPECT_TRUE(accounts.HasAccountFlag(kOwn, kFlagPopBeforeSmtp));
    // The program data file is written at once.
    EXPECT_TRUE(QFileInfo(DataFolders.dataFile).size() > 0);
}

// A name with a comma or an at sign is stored in quotes, one without them as it is, even with a
// space in it. Quotes already typed are not doubled, and a missing closing quote is added:
// "Yamada, Taro without its last mark is stored with both.
TEST_F(AccountPageTest, NamesAreQuotedOnce)
{
    const struct {
        QString typed;
        QString stored;
    } cases[] = {
        {u"Yamada, Taro"_s, u"\"Yamada, Taro\""_s},     {u"taro@home"_s, u"\"taro@home\""_s},
        {u"\"Yamada, Taro\""_s, u"\"Yamada, Taro\""_s}, {u" \"Yamada, Taro\"\u3000"_s, u"\"Yamada, Taro\""_s},
        {u"\"Yamada, Taro"_s, u"\"Yamada, Taro\""_s},   {u"山田 太郎"_s, u"山田 太郎"_s},
    };
    for (const auto& c : cases) {
        // Each round fills a new page from what the round before stored; Type then replaces the
        // whole name, so no round depends on the one before.
        Open();
        Type(*this, 522, c.typed);
        ASSERT_TRUE(page->OnKillActive());
        page->Apply();
        EXPECT_EQ(accounts.Slot(kOwn)->displayName, c.stored) << c.typed.toStdString();
    }
}

// Two boxes give two flags of which at most one is set: authentication alone gives LOGIN, with
// CRAM-MD5 ticked as well it gives CRAM-MD5. With authentication off neither is set, whatever the
// second box says.
TEST_F(AccountPageTest, SmtpAuthenticationChoicesGiveTheirFlagPairs)
{
    const struct {
        bool auth, cramMd5;
        bool login, cram;
    } cases[] = {{false, false, false, false},
                 {true, false, true, false},
                 {true, true, false, true},
                 {false, true, false, false}};
    for (const auto& c : cases) {
        // Both flags are on at the start of each round, so an expected false shows that Apply
        // cleared the flag and not merely that it was never set.
        accounts.SetAccountFlag(kOwn, true, kFlagSmtpAuthLogin | kFlagSmtpAuthCramMd5);
        Open();
        Check(*this, 1181, c.auth);
        Check(*this, 1182, c.cramMd5);
        ASSERT_TRUE(page->OnKillActive());
        page->Apply();
        EXPECT_EQ(accounts.HasAccountFlag(kOwn, kFlagSmtpAuthLogin), c.login) << c.auth << c.cramMd5;
        EXPECT_EQ(accounts.HasAccountFlag(kOwn, kFlagSmtpAuthCramMd5), c.cram) << c.auth << c.cramMd5;
    }
}

// The way back from the stored values to the controls: the CRAM-MD5 flag alone ticks both the
// authentication box and the CRAM-MD5 box, and the IMAP4 flag with security 2 selects
// IMAP4+STARTTLS.
TEST_F(AccountPageTest, FillShowsTheFlagPairsAndReceiveTypes)
{
    accounts.SetAccountFlag(kOwn, true, kFlagSmtpAuthCramMd5 | kFlagImap4);
    DefaultAccountOptions.receiveSecurity = 2;
    DefaultAccountOptions.smtpAuthUserId = u"smtp-user"_s;
    Open();
    EXPECT_TRUE(Field<QCheckBox>(1181)->isChecked());
    EXPECT_TRUE(Field<QCheckBox>(1182)->isChecked());
    EXPECT_EQ(Field<QComboBox>(1370)->currentText(), u"IMAP4+STARTTLS"_s);
    // The server label follows the receive type and names IMAP4 here.
    EXPECT_EQ(page->findChild<QLabel*>(u"receiveServerLabel"_s)->text(), u"IMAP4サーバー名(&P):"_s);
    EXPECT_EQ(Field(1183)->text(), u"smtp-user"_s);
    EXPECT_EQ(Field(524)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Field(1184)->echoMode(), QLineEdit::Password);
}

// Every value the page has no control for, and every one it shows, comes back as it was.
TEST_F(AccountPageTest, NothingChangesWhenNothingIsEdited)
{
    // Each kind hides fields that the other shows, so both are needed to cover the hidden ones.
    for (const bool board : {false, true}) {
        // Turns on the low 28 bits except three that could not come back unchanged or need more
        // set up: the plug-in flag wants a listed module, LOGIN is not stored beside CRAM-MD5, and
        // a board loses IMAP4.
        accounts.SetAccountFlag(kOwn, true, 0xfffffffu & ~(kFlagPlugin | kFlagSmtpAuthLogin | kFlagImap4));
        accounts.SetAccountFlag(kOwn, board, kFlagWebBoard);
        // A reference into the live table, so after Apply it shows what was stored; the comparison
        // uses the copy taken before Open.
        AccountNewsRecord& news = *accounts.NewsRecord(kOwn);
        news.nntpPort = 563;
        // The news values have no control on the page. The blanks here and the comma in the
        // display name would be trimmed or quoted if the page treated them like its own fields.
        news.newsServer = u" news.example.jp "_s;
        news.newsUserId = u"reader"_s;
        news.newsPassword = u" secret "_s;
        news.newsDisplayName = u"Reader, A"_s;
        news.newsMailAddress = u"reader@example.jp"_s;
        news.pluginModuleName = u"old.so"_s;
        news.optionWord = 7;
        AccountOptions& options = DefaultAccountOptions;
        options.httpPort = 8080;
        options.useProxy = 1;
        options.proxyPort = 3128;
        // Blanks at the ends of what the kind hides: nothing trims a value the page does not show.
        options.proxyServer = board ? u"proxy.example.jp"_s : u" proxy.example.jp "_s;
        // The other way round from the proxy: a board hides the SMTP fields, so they carry the
        // blanks for a board and are clean for a mail account, where the page shows and trims
        // them.
        options.smtpAuthUserId = board ? u" smtp "_s : u"smtp"_s;
        accounts.Slot(kOwn)->smtpServer = board ? u" smtp.example.jp "_s : u"smtp.example.jp"_s;
        options.smtpAuthPassword = u"smtp pass"_s;
        options.receiveSecurity = 2;
        options.smtpSecurity = 2;
        options.verifyCertificate = 0;
        options.popBeforeSmtpWait = 12;
        options.sendCharset = 5;
        options.deliveryPassword = u"delivery"_s;
        // Copies, not references, taken after the last change and before the page is opened.
        const AccountTableSlot slot = *accounts.Slot(kOwn);
        const AccountNewsRecord record = news;
        const quint32 flags = accounts.AccountFlags(kOwn);
        const AccountOptions before = options;

        Open();
        ASSERT_TRUE(page->OnKillActive()) << board;
        page->Apply();

        const AccountTableSlot& after = *accounts.Slot(kOwn);
        EXPECT_EQ(after.accountName, slot.accountName);
        EXPECT_EQ(after.smtpServer, slot.smtpServer);
        EXPECT_EQ(after.smtpPort, slot.smtpPort);
        EXPECT_EQ(after.receiveServer, slot.receiveServer);
        EXPECT_EQ(after.receivePort, slot.receivePort);
        EXPECT_EQ(after.userId, slot.userId);
        EXPECT_EQ(after.password, slot.password);
        EXPECT_EQ(after.displayName, slot.displayName);
        EXPECT_EQ(after.mailAddress, slot.mailAddress);
        EXPECT_EQ(accounts.AccountFlags(kOwn), flags) << board;
        EXPECT_EQ(news.newsServer, record.newsServer);
        EXPECT_EQ(news.newsPassword, record.newsPassword);
        EXPECT_EQ(news.newsDisplayName, record.newsDisplayName);
        EXPECT_EQ(news.pluginModuleName, record.pluginModuleName);
        EXPECT_EQ(news.nntpPort, record.nntpPort);
        EXPECT_EQ(news.optionWord, record.optionWord);
        // Compares the options as a whole, so the charset and the delivery password, which are not
        // checked one by one, are covered as well.
        EXPECT_TRUE(DefaultAccountOptions == before) << board;
    }
}

// The sheet may apply a page the user never opened. It is filled but not initialised, and its
// controls must not be read back as if they held the user's choices.
TEST_F(AccountPageTest, APageNeverShownWritesNothing)
{
    // LOGIN and CRAM-MD5 together, and security 7 below, are values a shown page would not store
    // as they are, so a write from the controls would show up here.
    accounts.SetAccountFlag(kOwn, true, kFlagSmtpAuthLogin | kFlagSmtpAuthCramMd5);
    DefaultAccountOptions.receiveSecurity = 7;
    const quint32 flags = accounts.AccountFlags(kOwn);
    CAccountPage unseen;
    unseen.Fill();
    unseen.Apply();
    EXPECT_EQ(accounts.AccountFlags(kOwn), flags);
    EXPECT_EQ(DefaultAccountOptions.receiveSecurity, 7);
    EXPECT_FALSE(QFileInfo::exists(DataFolders.dataFile));
}

TEST_F(AccountPageTest, KindsAreKept)
{
    // A news account stays one: the page offers no news kind, and OK must not make it POP3.
    accounts.SetAccountFlag(kOwn, true, kFlagNews);
    Open();
    // The news account is displayed as mail, yet its flag must survive Apply.
    EXPECT_EQ(Field<QComboBox>(885)->currentIndex(), CAccountPage::kMailKind);
    ASSERT_TRUE(page->OnKillActive());
    page->Apply();
    EXPECT_TRUE(accounts.HasAccountFlag(kOwn, kFlagNews));

    // A board keeps its flag and never becomes IMAP4.
    accounts.SetAccountFlag(kOwn, false, kFlagNews);
    // Both flags together: Apply has to keep the board and drop IMAP4.
    accounts.SetAccountFlag(kOwn, true, kFlagWebBoard | kFlagImap4);
    Open();
    EXPECT_EQ(Field<QComboBox>(885)->currentIndex(), CAccountPage::kBoardKind);
    ASSERT_TRUE(page->OnKillActive());
    page->Apply();
    EXPECT_TRUE(accounts.HasAccountFlag(kOwn, kFlagWebBoard));
    EXPECT_FALSE(accounts.HasAccountFlag(kOwn, kFlagImap4));
}

// The plug-in is looked up in the list without regard to case, shown under its own kind and
// description, and stored back under the listed spelling.
TEST_F(AccountPageTest, APluginKindKeepsItsPluginAroundItsEvents)
{
    // The last value tells whether the plug-in is board-like; beta is, so the proxy fields appear
    // for it.
    plugins.listed = {{u"plugins/alpha.so"_s, u"Alpha"_s, u"Alpha の説明"_s, 0},
                      {u"plugins/beta.so"_s, u"掲示板β"_s, u"Beta board"_s, 1}};
    accounts.SetAccountFlag(kOwn, true, kFlagPlugin | kFlagWebBoard);
    accounts.NewsRecord(kOwn)->pluginModuleName = u"PLUGINS/BETA.SO"_s;
    Open();
    auto* kinds = Field<QComboBox>(885);
    // Mail and board come first, then the two listed plug-ins. Beta is the second of these and so
    // has index 3.
    ASSERT_EQ(kinds->count(), 4);
    EXPECT_EQ(kinds->currentIndex(), 3);
    EXPECT_TRUE(Field(972)->isVisibleTo(page));  // beta is board-like
    EXPECT_EQ(Field(1297)->text(), u"Beta board"_s);
    EXPECT_EQ(boxes.count(), 0);

    ASSERT_TRUE(page->OnKillActive());
    page->Apply();
    EXPECT_TRUE(accounts.HasAccountFlag(kOwn, kFlagPlugin));
    EXPECT_EQ(accounts.NewsRecord(kOwn)->pluginModuleName, u"plugins/beta.so"_s);
    // The order counts: 101 goes out under the name the record held before, 100 under the listed
    // name that replaces it. The old name must therefore still be at hand when Apply sends them.
    EXPECT_EQ(plugins.events,
              (QStringList{u"105:plugins/beta.so"_s, u"101:PLUGINS/BETA.SO"_s, u"100:plugins/beta.so"_s}));

    // The plug-in may keep the page.
    plugins.leavingAnswer = kPluginKeepsPage;
    // A new page on the same account, now with a plug-in that answers the leaving event by keeping
    // it.
    Open();
    EXPECT_FALSE(page->OnKillActive());
}

TEST_F(AccountPageTest, AMissingPluginIsReportedAndTheAccountBecomesMail)
{
    accounts.SetAccountFlag(kOwn, true, kFlagPlugin);
    // The list of plug-ins is empty, so this name cannot be found: Open shows one box naming it
    // and falls back to the mail kind.
    accounts.NewsRecord(kOwn)->pluginModuleName = u"gone.so"_s;
    Open();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.texts().front().contains(u"gone.so"_s));
    EXPECT_EQ(Field<QComboBox>(885)->currentIndex(), CAccountPage::kMailKind);
    ASSERT_TRUE(page->OnKillActive());
    page->Apply();
    EXPECT_FALSE(accounts.HasAccountFlag(kOwn, kFlagPlugin | kFlagWebBoard));
    // The module that was set before still gets its 101; no other event is sent, since the account
    // now has no plug-in.
    EXPECT_EQ(plugins.events, QStringList{u"101:gone.so"_s});
}

// With an administration profile the server controls are disabled, and single locks disable
// further fields; for a single user the same controls are enabled.
TEST_F(AccountPageTest, ServerControlsFollowTheInstallation)
{
    // Servers, ports, connection types and the boxes that belong to them: the controls that go on
    // and off together with the administration profile.
    const int serverIds[] = {885, 519, 520, 1373, 1370, 1181, 589, 830, 581, 541, 542, 1188};
    WithAdministrationProfile();
    // Locks are kept per account, so they are set at the index of the account shown. This one
    // disables the mail address together with its label.
    AdminLocks.furtherString2[kOwn] = 1;
    AdminLocks.smtpAuthUser[kOwn] = 1;
    // Authentication must be on, or its user and password would both be disabled for that reason.
    // With it on, only the lock on the user shows: 1183 is off and 1184 stays on.
    accounts.SetAccountFlag(kOwn, true, kFlagSmtpAuthLogin);
    Open();
    for (int id : serverIds)
        EXPECT_FALSE(page->findChild<QWidget*>(QString::number(id))->isEnabled()) << id;
    EXPECT_FALSE(Field(523)->isEnabled());
    EXPECT_FALSE(page->findChild<QLabel*>(u"mailAddressLabel"_s)->isEnabled());
    EXPECT_FALSE(Field(1183)->isEnabled());
    EXPECT_TRUE(Field(1184)->isEnabled());
    EXPECT_TRUE(Field(522)->isEnabled());

    AdminProfile.userRowCount = 0;
    AdminLocks = AdminLockFlags();
    Open();
    for (int id : serverIds)
        EXPECT_TRUE(page->findChild<QWidget*>(QString::number(id))->isEnabled()) << id;
    // CRAM-MD5 for receiving is an IMAP4 choice; the SMTP pair follows its check box.
    EXPECT_FALSE(Field<QCheckBox>(1187)->isEnabled());
    // Index 3 is the first IMAP4 type, and choosing it enables the box at once.
    Field<QComboBox>(1370)->setCurrentIndex(3);
    EXPECT_TRUE(Field<QCheckBox>(1187)->isEnabled());
    // The box was ticked by the LOGIN flag set above; taking the tick away disables the user field
    // and the CRAM-MD5 box.
    Check(*this, 1181, false);
    EXPECT_FALSE(Field(1183)->isEnabled());
    EXPECT_FALSE(Field<QCheckBox>(1182)->isEnabled());
}

// Goes through the page with keys alone, so the mnemonics, the tab order and the switch between
// the kinds are tested together.
TEST_F(AccountPageTest, ASingleUserSetsUpABoardByKeyboard)
{
    Open();
    EXPECT_EQ(FocusedId(), 885);
    QTest::keyClick(Field<QComboBox>(885), Qt::Key_Down);  // 掲示板
    EXPECT_TRUE(Field(972)->isVisibleTo(page));
    EXPECT_FALSE(Field(519)->isVisibleTo(page));
    // Field 541 serves two settings. For mail it held the SMTP port 587; after the switch it shows
    // the HTTP port, and Apply must store it there.
    EXPECT_EQ(Field(541)->text(), u"80"_s);
    EXPECT_EQ(page->findChild<QLabel*>(QString::number(890))->text(), u"HTTPポート(&R):"_s);

    QTest::keyClick(host.get(), Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(FocusedId(), 518);
    // Select all first, so that what is typed replaces the old name and is not added to it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), u"Board"_s);
    QTest::keyClick(host.get(), Qt::Key_U, Qt::AltModifier);
    EXPECT_EQ(FocusedId(), 970);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(FocusedId(), 972);
    QTest::keyClicks(QApplication::focusWidget(), u"proxy.example.jp"_s);
    QTest::keyClick(host.get(), Qt::Key_I, Qt::AltModifier);
    EXPECT_EQ(FocusedId(), 974);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), u"8080"_s);
    ASSERT_TRUE(page->OnKillActive());
    page->Apply();
    EXPECT_EQ(accounts.Slot(kOwn)->accountName, u"Board"_s);
    EXPECT_TRUE(accounts.HasAccountFlag(kOwn, kFlagWebBoard));
    EXPECT_EQ(DefaultAccountOptions.useProxy, 1);
    EXPECT_EQ(DefaultAccountOptions.proxyServer, u"proxy.example.jp"_s);
    EXPECT_EQ(DefaultAccountOptions.proxyPort, 8080);
    EXPECT_EQ(DefaultAccountOptions.httpPort, 80);
    EXPECT_EQ(accounts.Slot(kOwn)->smtpPort, 587);  // the mail port stays the mail port
}

TEST_F(AccountPageTest, TabFollowsTheControlTableAndStandardPortsFollowTheTypes)
{
    Open();
    // The order goes from 1181 straight to 589: the fields for SMTP authentication are disabled
    // while it is off, and Tab passes them by.
    EXPECT_EQ(TabOrder(host.get(), 12), (QList<int>{885, 518, 519, 1373, 520, 1370, 521, 524, 522, 523, 1181, 589}));
    Field<QComboBox>(1370)->setCurrentIndex(4);
    Field<QComboBox>(1373)->setCurrentIndex(2);
    // The two buttons fill in the standard ports for the types chosen above: 587 for sending, and
    // 993 in place of 110 for receiving.
    page->findChild<QPushButton*>(u"543"_s)->click();
    page->findChild<QPushButton*>(u"544"_s)->click();
    EXPECT_EQ(Field(541)->text(), u"587"_s);
    EXPECT_EQ(Field(542)->text(), u"993"_s);
    EXPECT_EQ(page->findChild<QLabel*>(QString::number(891))->text(), u"IMAP4ポート(&O):"_s);
}

TEST_F(AccountPageTest, AProposedNameFocusesTheUsersName)
{
    Open();
    // Set after the page was opened, so OnInitDialog is run again to take it up. The proposed name
    // fills the account name, and the focus moves on to the next field the user has to fill.
    page->proposedAccountName = u"news.example.jp"_s;
    page->OnInitDialog();
    // Lets a queued focus change take place before the focus is read.
    QApplication::processEvents();
    EXPECT_EQ(Field(518)->text(), u"news.example.jp"_s);
    EXPECT_EQ(FocusedId(), 522);
}

// What the user cannot change cannot keep him on the page: it stays as it was filled.
TEST_F(AccountPageTest, FieldsTheUserCannotChangeAreNotRefused)
{
    WithAdministrationProfile();
    // These values would be refused in fields the user can edit: 70 characters against a limit of
    // 60, and a wait of 600 where 301 is already too much. Here they must pass and be stored
    // neither shortened nor cleared.
    DefaultAccountOptions.smtpAuthUserId = QString(70, u'u');
    DefaultAccountOptions.smtpAuthPassword = QString(70, u'p');
    DefaultAccountOptions.popBeforeSmtpWait = 600;
    Open();  // SMTP authentication off: its pair is disabled too
    ASSERT_TRUE(page->OnKillActive());
    page->Apply();
    EXPECT_EQ(DefaultAccountOptions.smtpAuthUserId, QString(70, u'u'));
    EXPECT_EQ(DefaultAccountOptions.smtpAuthPassword, QString(70, u'p'));
    EXPECT_EQ(DefaultAccountOptions.popBeforeSmtpWait, 600);
}

TEST_F(AccountPageTest, ARenamedAccountIsRelabelledInTheTree)
{
    CFolderTree tree;
    tree.OnCreate();
    FolderTreeModel& model = *tree.TreeModel();
    // An item belongs to an account through its data, the first account value plus the slot index.
    // The other account is inserted first, so going by position in the tree would rename the wrong
    // item.
    HTREEITEM other = model.InsertItem(nullptr, u"Work"_s, 0, 0, CFolderTree::kFirstAccountItemData + 1);
    HTREEITEM own = model.InsertItem(nullptr, u"個人用"_s, 0, 0, CFolderTree::kFirstAccountItemData);
    Open();
    Type(*this, 518, u"家族"_s);
    ASSERT_TRUE(page->OnKillActive());
    page->Apply();
    // The existing item gets the new label; it is not replaced, and GetAccountRootItem still finds
    // the same one.
    EXPECT_EQ(own->label, u"家族"_s);
    EXPECT_EQ(other->label, u"Work"_s);
    EXPECT_EQ(tree.GetAccountRootItem(kOwn), own);
    tree.OnDestroy();
}
