/*
 * Tests how an administrator's files steer the program: a list of permitted mailbox folders, a
 * users CSV, an options text and template texts keyed by the user's rows. The fixture points the
 * global folders at a temporary directory, and each test writes its input there before loading.
 * Data flows from CSV rows and tagged texts into AdminProfile, and ApplyAdminProfile then turns it
 * into account slots, flag words, settings and AdminLocks. Later tests carry that result on
 * through a data file load into an account table, to a template receiver, and into a search for
 * leaked passwords. State is global, so loading must come before applying.
 */
#include "foundation/admin_profile.h"

#include "foundation/mailer_settings.h"
#include "foundation/program_data_file.h"
#include "platform/code_page_932.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"
#include "support/test_files.h"
#include "temporary_data_folder.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// KORVI_TEST_DATA must be a string literal macro, since it is joined to the next literal at
// compile time. The trailing slash lets a bare fixture name be appended.
const QString kFixtures = QString::fromUtf8(KORVI_TEST_DATA "/admin/");

// Secrets of the fixtures (tools/gen_admin_csv_fixtures.py): taro's first password (field 5) and
// the SMTP passwords (field 7).
const QString kTaroPassword = u"パス,ワード\"1\""_s;
const QString kTaroSecondPassword = u"pw-taro-2"_s;
const QString kSmtpPassword = u"smtp-秘密-1"_s;

// The helpers are public because the start-up cases call them from lambdas through an
// AdminProfileTest reference. A derived test class could not reach protected members through a
// reference to the base.
class AdminProfileTest : public ::testing::Test {
public:
    // The member initialisers have already run when this body starts, so the ScopedSetting members
    // were given their globals before AdminFolder, AdminProfile and AdminLocks are overwritten
    // here. Keep these assignments in the body for that reason. Resetting the profile and the
    // locks keeps rows and flags of an earlier test out of this one.
    AdminProfileTest()
    {
        AdminFolder = root_.path() + u"/admin/"_s;
        QDir().mkpath(AdminFolder);
        QDir().mkpath(programFolder());
        // SetProgramFolder hands back the folder that was set before, and the destructor needs it
        // to undo the change.
        previousProgramFolder_ = SetProgramFolder(programFolder());
        AdminProfile = AdministrationProfile();
        AdminLocks = AdminLockFlags();
    }
    // The destructor body runs before the members are destroyed, so the program folder no longer
    // points into root_ when QTemporaryDir deletes that directory.
    ~AdminProfileTest() override { SetProgramFolder(previousProgramFolder_); }

    QString programFolder() const { return root_.path() + u"/program"_s; }

    // The fixture is copied byte for byte, so its encoding, quoting and line breaks reach the CSV
    // reader unchanged.
    void UseUsersCsv(const QString& fixture) { WriteAll(GetUsersCsvPath(), ReadAll(kFixtures + fixture)); }
    // Options and template texts are written as UTF-8, whereas the mailbox path list below is
    // written in code page 932. Mixing the two up would garble any name outside ASCII.
    void WriteProfileText(const QString& path, const QString& text) { WriteAll(path, text.toUtf8()); }
    void WriteMailboxPaths(const QString& lines)
    {
        WriteAll(programFolder() + u"/mbxpaths.inf"_s, platform::StringToCp932Bytes(lines));
    }

    // One template text for one user row, loaded and applied.
    void ApplyTemplate(const QString& text)
    {
        // The options text must hold something even when a test cares only about the template,
        // because an empty one stops the start-up, as the EmptyOptionsText case shows.
        WriteProfileText(GetAdminOptionsPath({}), u"<None></None>\n<x>1</x>"_s);
        WriteProfileText(GetAdminTemplatePath(u"a1"_s), text);
        // The row is put into the profile directly, without a CSV. Its template name is what leads
        // LoadAdminProfile to the text just written, and as row 0 it ends up in slot 0 of accounts
        // and templates.
        AdminProfile.userRowCount = 1;
        AdminProfile.userRows[0][kRowTemplateName] = u"a1"_s;
        // A fatal gtest assertion returns from the function it stands in, so this helper has to
        // return void. A failed load ends the helper, not the test that called it.
        ASSERT_TRUE(LoadAdminProfile());
        ApplyAdminProfile();
    }

    // One-value members take the current global, and the two-value ones below also give it a
    // starting value. Numbers such as 77, 777 and 12345 differ from the values the option texts
    // supply, so a setting that was left alone can be told from one that was applied.
    const ScopedSetting<QString> adminFolder_{AdminFolder};
    const ScopedSetting<AdministrationProfile> profile_{AdminProfile};
    const ScopedSetting<AdminLockFlags> locks_{AdminLocks};
    const ScopedSetting<int> warning_{WarningPercentForFolder, 77};
    const ScopedSetting<int> listCache_{ListCacheCount, 12345};
    const ScopedSetting<int> listCacheToSave_{ListCacheCountToSave, 12345};
    const ScopedSetting<int> readCount_{ReadCountForWarning, 777};
    const ScopedSetting<int> simThreads_{SimThreadCount, 7};
    const ScopedSetting<int> bbsThreads_{BbsThreadCount, 7};
    QTemporaryDir root_;
    QString previousProgramFolder_;
};

}  // namespace

TEST_F(AdminProfileTest, MailboxPathsAcceptListedFoldersAndBelowByWholeComponents)
{
    // The list mixes a plain entry, an empty line, a line of blanks and an entry with a trailing
    // slash. Blank lines must not count as entries, or they could admit folders nobody listed.
    WriteMailboxPaths(u"/srv/mail\r\n\r\n   \r\n/home/Share/korvi/\r\n"_s);
    struct Case {
        const char16_t* folder;
        bool accepted;
    };
    // Paths are resolved before they are compared: /srv/./mail/taro/../hanako becomes
    // /srv/mail/hanako and is accepted, while /srv/mail/../other becomes /srv/other and is refused
    // although its text begins with a listed folder.
    const Case cases[] = {
        {u"/srv/mail", true},
        {u"/srv/mail/", true},
        {u"/srv/mail/taro", true},
        {u"/srv/./mail/taro/../hanako", true},
        {u"/home/Share/korvi/u", true},
        {u"/srv/mailbox", false},        // not a whole component
        {u"/home/x/srv/mail/y", false},  // the listed folder inside another path
        {u"/srv/mail/../other", false},  // leaves the folder
        {u"/SRV/mail/taro", false},      // other letter case
        {u"/home/share/korvi/u", false},
        {u"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.folder).toStdString());
        EXPECT_EQ(LoadMailboxPaths(QString::fromUtf16(c.folder)), c.accepted);
    }
}

TEST_F(AdminProfileTest, MailboxPathsRefuseWithoutAList)
{
    // An absent, empty or blank list refuses the folder, so permission has to be given explicitly.
    // Only an entry such as / opens everything.
    EXPECT_FALSE(LoadMailboxPaths(u"/srv/mail"_s));  // no file
    WriteMailboxPaths(u""_s);
    EXPECT_FALSE(LoadMailboxPaths(u"/srv/mail"_s));
    WriteMailboxPaths(u"\r\n  \r\n"_s);
    EXPECT_FALSE(LoadMailboxPaths(u"/srv/mail"_s));
    WriteMailboxPaths(u"/\r\n"_s);  // the root admits every folder
    EXPECT_TRUE(LoadMailboxPaths(u"/srv/mail"_s));
}

TEST_F(AdminProfileTest, UsersCsvKeepsAtMostFiveMatchingRows)
{
    UseUsersCsv(u"users-six-matching.csv"_s);
    LoadUsersCsv(u"taro"_s);
    // ASSERT rather than EXPECT, because the lines below read rows that are filled only if the
    // count is right.
    ASSERT_EQ(AdminProfile.userRowCount, 5);
    // The line of 8 fields is skipped; the sixth full line is beyond the five rows.
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(AdminProfile.userRows[size_t(k)][kRowLogonUser], u"taro%1"_s.arg(k + 1));
    const auto& first = AdminProfile.userRows[0];
    EXPECT_EQ(first[kRowFurtherString1], u"表示 1, 名"_s);
    EXPECT_EQ(first[kRowFurtherString2], u"taro1@example.jp"_s);
    // This password holds a comma and quotation marks, so the match also proves that such
    // characters inside a field neither split it nor get lost.
    EXPECT_EQ(first[kRowPassword], kTaroPassword);
    EXPECT_EQ(first[kRowSmtpAuthUser], u"smtpuser1"_s);
    EXPECT_EQ(first[kRowSmtpAuthPassword], kSmtpPassword);
    EXPECT_EQ(first[kRowKept], u""_s);
    EXPECT_EQ(first[kRowTemplateName], u"a1"_s);
    EXPECT_EQ(AdminProfile.userRows[1][kRowPassword], kTaroSecondPassword);

    // A new load replaces the rows of the one before: the count goes from 5 to 1 and then to 0,
    // without adding up.
    LoadUsersCsv(u"hanako"_s);
    EXPECT_EQ(AdminProfile.userRowCount, 1);
    LoadUsersCsv(u"Taro"_s);  // the user name is compared exactly
    EXPECT_EQ(AdminProfile.userRowCount, 0);
}

TEST_F(AdminProfileTest, UsersCsvRowWithLineBreakInQuotedField)
{
    UseUsersCsv(u"users-field-with-line-break.csv"_s);
    LoadUsersCsv(u"jiro"_s);
    ASSERT_EQ(AdminProfile.userRowCount, 1);
    // The line break inside the quotes belongs to the value and is kept as CR LF. A reader that
    // split the file into lines first would break this row in two and lose the template name
    // checked next.
    EXPECT_EQ(AdminProfile.userRows[0][kRowFurtherString1], u"一行目\r\n二行目"_s);
    EXPECT_EQ(AdminProfile.userRows[0][kRowTemplateName], u"a1"_s);
}

TEST_F(AdminProfileTest, UnknownUserStopsWithMessage208)
{
    // A table with no users at all and one that lists only other users must give the same refusal.
    for (const QString& fixture : {u"users-heading-only.csv"_s, u"users-six-matching.csv"_s}) {
        SCOPED_TRACE(fixture.toStdString());
        UseUsersCsv(fixture);
        // The recorder is created anew in each pass, so a count of 1 means one box for this
        // fixture and not a running total.
        ModalRecorder boxes;
        EXPECT_FALSE(LookUpLogonUser(u"nobody"_s));
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.texts().front(),
                  u"ログオンユーザー名 nobody に対応したKorvi情報がありません。サーバー管理者に連絡してください。"_s);
    }
    // A missing users file is handled like an unknown user: the lookup fails and shows one box,
    // rather than failing silently.
    QFile::remove(GetUsersCsvPath());
    ModalRecorder boxes;
    EXPECT_FALSE(LookUpLogonUser(u"taro"_s));
    EXPECT_EQ(boxes.count(), 1);
}

TEST_F(AdminProfileTest, StartupStopsWithItsMessages)
{
    struct Case {
        const char* name;
        // Each case prepares its own files through the fixture passed in. messageId 0 with an
        // empty argument stands for a start-up that was not stopped.
        std::function<void(AdminProfileTest&)> arrange;
        int messageId;
        QString argument;
    };
    const QString dataFolder = u"/srv/mail/saburo"_s;
    // Writes a complete set of files that lets the start-up pass. Every case begins with it, so a
    // file deleted or replaced by one case is back in place for the next.
    const auto good = [](AdminProfileTest& t) {
        t.WriteMailboxPaths(u"/srv/mail\r\n"_s);
        t.UseUsersCsv(u"users-template-names.csv"_s);
        t.WriteProfileText(GetAdminOptionsPath({}), u"<SimThreadCount>2</SimThreadCount>"_s);
        t.WriteProfileText(GetAdminTemplatePath(u"tmpl-imap"_s), u"<AccountName>会社</AccountName>"_s);
        // Here "missing" is simply the template name in the user's second row, and its text does
        // exist. The NoTemplateText case removes it to provoke the stop.
        t.WriteProfileText(GetAdminTemplatePath(u"missing"_s), u"<AccountName>予備</AccountName>"_s);
    };
    // Each failing case spoils exactly one thing after good() has run, so the stop can be put down
    // to that one cause. AllPresent has to stay last, because the checks after the loop read the
    // globals it leaves behind.
    const std::vector<Case> cases = {
        {"FolderNotListed",
         [&](AdminProfileTest& t) {
             good(t);
             t.WriteMailboxPaths(u"/srv/other\r\n"_s);
         },
         MailboxNotPermittedStringId, dataFolder},
        {"UserNotListed",
         [&](AdminProfileTest& t) {
             good(t);
             t.UseUsersCsv(u"users-six-matching.csv"_s);
         },
         NoUserInformationStringId, u"saburo"_s},
        {"NoOptionsText",
         [&](AdminProfileTest& t) {
             good(t);
             QFile::remove(GetAdminOptionsPath({}));
         },
         NoOptionsInformationStringId, u"c1"_s},
        {"EmptyOptionsText",
         [&](AdminProfileTest& t) {
             good(t);
             t.WriteProfileText(GetAdminOptionsPath({}), {});
         },
         NoOptionsInformationStringId, u"c1"_s},
        {"NoTemplateText",
         [&](AdminProfileTest& t) {
             good(t);
             QFile::remove(GetAdminTemplatePath(u"missing"_s));
         },
         NoTemplateInformationStringId, u"missing"_s},
        {"AllPresent", good, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the rows and texts loaded by the previous case, which could otherwise hide a file
        // that is now absent.
        AdminProfile = AdministrationProfile();
        c.arrange(*this);
        ModalRecorder boxes;
        const AdminStartupStop stop = RunAdminStartup(dataFolder, u"saburo"_s);
        EXPECT_EQ(stop.messageId, c.messageId);
        EXPECT_EQ(stop.argument, c.argument);
        EXPECT_EQ(boxes.count(), c.messageId != 0 ? 1 : 0);
        // The count is tested again because front() on an empty list is undefined and the EXPECT
        // above does not stop the test. Two wordings are allowed, as the folder message is phrased
        // differently from the others.
        if (c.messageId != 0 && boxes.count() == 1) {
            EXPECT_TRUE(boxes.texts().front().contains(c.argument + u" に対応"_s)
                        || boxes.texts().front().startsWith(c.argument + u" はメールボックス"_s))
                << boxes.texts().front().toStdString();
        }
    }
    // The last case ran the whole start-up.
    EXPECT_EQ(AdminProfile.userRowCount, 2);
    // Rows fill the slots in order: the first row's template gives slot 0 its name and the second
    // row's gives slot 1.
    EXPECT_EQ(AdminProfile.accounts[0].accountName, u"会社"_s);
    EXPECT_EQ(AdminProfile.accounts[1].accountName, u"予備"_s);
    EXPECT_EQ(SimThreadCount, 2);
}

TEST_F(AdminProfileTest, GlobalOptionsFixTheSettingsTheyGive)
{
    struct Case {
        const char* name;
        QString text;
        // A pointer to member picks the lock to check and a plain pointer picks the global
        // setting, so one loop can serve different options.
        int AdminLockFlags::*lock;
        int* setting;
        int expectedLock;
        int expectedSetting;
    };
    // A value in range is applied and locks its setting; an absent or out-of-range one leaves both
    // alone and is not clamped, so 101 keeps 77 instead of becoming 100. Zero can be a real value:
    // ListCacheMb 0 gives 0 and still locks. The list cache is converted at 5000 per unit, so 4
    // becomes 20000. Tag names match in any letter case, and blanks around a number are ignored.
    const Case cases[] = {
        {"WarningRatioPresent", u"<WarningRatioForFolder>50</WarningRatioForFolder>"_s,
         &AdminLockFlags::warningRatioForFolder, &WarningPercentForFolder, 1, 50},
        {"WarningRatioAbsent", {}, &AdminLockFlags::warningRatioForFolder, &WarningPercentForFolder, 0, 77},
        {"WarningRatioOutOfRange", u"<WarningRatioForFolder>101</WarningRatioForFolder>"_s,
         &AdminLockFlags::warningRatioForFolder, &WarningPercentForFolder, 0, 77},
        {"ListCachePresent", u"<ListCacheMb>4</ListCacheMb>"_s, &AdminLockFlags::listCache, &ListCacheCount, 1, 20000},
        {"ListCacheZero", u"<ListCacheMb>0</ListCacheMb>"_s, &AdminLockFlags::listCache, &ListCacheCount, 1, 0},
        {"ListCacheOutOfRange", u"<ListCacheMb>201</ListCacheMb>"_s, &AdminLockFlags::listCache, &ListCacheCount, 0,
         12345},
        {"ReadCountPresent", u"<ReadCountForWarning>10</ReadCountForWarning>"_s, &AdminLockFlags::readCountForWarning,
         &ReadCountForWarning, 1, 10},
        {"ReadCountOutOfRange", u"<ReadCountForWarning>9</ReadCountForWarning>"_s, &AdminLockFlags::readCountForWarning,
         &ReadCountForWarning, 0, 777},
        {"SimThreadsPresent", u"<simthreadcount> 10 </SIMTHREADCOUNT>"_s, &AdminLockFlags::simThreadCount,
         &SimThreadCount, 1, 10},
        {"SimThreadsOutOfRange", u"<SimThreadCount>11</SimThreadCount>"_s, &AdminLockFlags::simThreadCount,
         &SimThreadCount, 0, 7},
        {"BbsThreadsPresent", u"<BbsThreadCount>1</BbsThreadCount>"_s, &AdminLockFlags::bbsThreadCount, &BbsThreadCount,
         1, 1},
        {"BbsThreadsAbsent", {}, &AdminLockFlags::bbsThreadCount, &BbsThreadCount, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An accepted value stays in its global, so the starting values are restored before each
        // case. AdminLocks is not reset: WarningRatioAbsent expects 0 right after a case that set
        // the same lock to 1, so applying must also clear locks.
        WarningPercentForFolder = 77;
        ListCacheCount = 12345;
        ReadCountForWarning = 777;
        SimThreadCount = BbsThreadCount = 7;
        // The Comment element keeps the file from being empty in the cases without an option text,
        // since an empty options text counts as no information.
        WriteProfileText(GetAdminOptionsPath(u"c1"_s), u"<Comment>global</Comment>"_s + c.text);
        ASSERT_TRUE(LoadAdminGlobalOptions(u"c1"_s));
        ApplyAdminProfile();
        EXPECT_EQ(AdminLocks.*c.lock, c.expectedLock);
        EXPECT_EQ(*c.setting, c.expectedSetting);
    }
}

TEST_F(AdminProfileTest, OptionSwitchesFreeTheirGroups)
{
    struct Case {
        const char* name;
        QString text;
        std::vector<int AdminLockFlags::*> locks;
        int expected;
    };
    // The sense is reversed here: the option grants a freedom, so true gives lock 0. FALSE, an
    // absent key and a word that is no boolean all leave the group locked. Some switches govern
    // two flags, which must change together.
    const Case cases[] = {
        {"MacroTrue", u"<MacroOption>true</MacroOption>"_s, {&AdminLockFlags::macro}, 0},
        {"MacroFalse", u"<MacroOption>FALSE</MacroOption>"_s, {&AdminLockFlags::macro}, 1},
        {"MacroAbsent", {}, {&AdminLockFlags::macro}, 1},
        {"MacroNotABoolean", u"<MacroOption>yes</MacroOption>"_s, {&AdminLockFlags::macro}, 1},
        {"StartupMacroTrue",
         u"<StartupMacroOption>True</StartupMacroOption>"_s,
         {&AdminLockFlags::startupMacro, &AdminLockFlags::startupMacro2},
         0},
        {"MailEditTrue",
         u"<MailEditOption>true</MailEditOption>"_s,
         {&AdminLockFlags::mailEdit, &AdminLockFlags::mailEdit2},
         0},
        {"SpamTrashTrue", u"<SpamTrashOption>true</SpamTrashOption>"_s, {&AdminLockFlags::spamTrash}, 0},
        {"PluginsAbsent", {}, {&AdminLockFlags::plugins}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteProfileText(GetAdminOptionsPath({}), u"<Comment>x</Comment>"_s + c.text);
        ASSERT_TRUE(LoadAdminGlobalOptions({}));
        ApplyAdminProfile();
        for (int AdminLockFlags::*lock : c.locks)
            EXPECT_EQ(AdminLocks.*lock, c.expected);
    }
}

TEST_F(AdminProfileTest, TemplateKeysReachTheTemplateAndTheSlot)
{
    using Get = std::function<int()>;
    // The getters read AdminProfile only when called, which is after the case's template has been
    // applied. Ports are read from the account slot and the other values from the template record.
    const Get smtpPort = [] { return AdminProfile.accounts[0].smtpPort; };
    const Get receivePort = [] { return AdminProfile.accounts[0].receivePort; };
    const Get receiveType = [] { return AdminProfile.templates[0].receiveServerType; };
    const Get sendCharset = [] { return AdminProfile.templates[0].sendCharset; };
    const Get receiveCharset = [] { return AdminProfile.templates[0].receiveCharset; };
    struct Case {
        QString text;
        Get value;
        int expected;
    };
    // Unlike tag names, these values must match in exact letter case: imap4s and utf_8 fall back
    // to 0. Ports outside 1 to 65535 return to 25 or 110. The same charset is numbered one higher
    // for receiving than for sending, 6 against 5 and 33 against 32, so the two tables cannot be
    // swapped. NotConfirmSeverCert is stored inverted, so true gives 0 and an absent key gives 1.
    const Case cases[] = {
        {u"<SmtpPortNumber>587</SmtpPortNumber>"_s, smtpPort, 587},
        {u"<SmtpPortNumber>65535</SmtpPortNumber>"_s, smtpPort, 65535},
        {u"<SmtpPortNumber>65536</SmtpPortNumber>"_s, smtpPort, 25},
        {u"<SmtpPortNumber>100000</SmtpPortNumber>"_s, smtpPort, 25},
        {u"<SmtpPortNumber>0</SmtpPortNumber>"_s, smtpPort, 25},
        {u"<Other>1</Other>"_s, smtpPort, 25},
        {u"<ReceivePortNumber>995</ReceivePortNumber>"_s, receivePort, 995},
        {u"<ReceivePortNumber>100000</ReceivePortNumber>"_s, receivePort, 110},
        {u"<ReceivePortNumber>-1</ReceivePortNumber>"_s, receivePort, 110},
        {u"<ReceiveServerType>IMAP4S</ReceiveServerType>"_s, receiveType, 1},
        {u"<ReceiveServerType>IMAP4_STARTTLS</ReceiveServerType>"_s, receiveType, 2},
        {u"<ReceiveServerType>POP3_STARTTLS</ReceiveServerType>"_s, receiveType, 2},
        {u"<ReceiveServerType>imap4s</ReceiveServerType>"_s, receiveType, 0},
        {u"<SmtpServerType>SMTPS</SmtpServerType>"_s, [] { return AdminProfile.templates[0].smtpServerType; }, 1},
        {u"<AccountType>bbs</AccountType>"_s, [] { return AdminProfile.templates[0].accountType; }, 1},
        {u"<AccountType>news</AccountType>"_s, [] { return AdminProfile.templates[0].accountType; }, 0},
        {u"<SendCharset>UTF_8</SendCharset>"_s, sendCharset, 3},
        {u"<SendCharset>GB2312_簡体字中国語</SendCharset>"_s, sendCharset, 5},
        {u"<SendCharset>ASMO_708_アラビア語</SendCharset>"_s, sendCharset, 32},
        {u"<SendCharset>utf_8</SendCharset>"_s, sendCharset, 0},
        {u"<ReceiveCharset>SHIFT_JIS</ReceiveCharset>"_s, receiveCharset, 2},
        {u"<ReceiveCharset>GB2312_簡体字中国語</ReceiveCharset>"_s, receiveCharset, 6},
        {u"<ReceiveCharset>ASMO_708_アラビア語</ReceiveCharset>"_s, receiveCharset, 33},
        {u"<SendEncoding>_Quoted_Printable</SendEncoding>"_s, [] { return AdminProfile.templates[0].sendEncoding; }, 2},
        {u"<NotConfirmSeverCert>true</NotConfirmSeverCert>"_s,
         [] { return AdminProfile.templates[0].confirmServerCertificate; }, 0},
        {u"<Other>1</Other>"_s, [] { return AdminProfile.templates[0].confirmServerCertificate; }, 1},
        {u"<DateCountForOverDated>0</DateCountForOverDated>"_s,
         [] { return AdminProfile.templates[0].dateCountForOverDated; }, 1},
        {u"<RemoteMailLineCount>99</RemoteMailLineCount>"_s,
         [] { return AdminProfile.templates[0].remoteMailLineCount; }, 99},
        {u"<PopBeforeSmtpWaitingSecond>101</PopBeforeSmtpWaitingSecond>"_s,
         [] { return AdminProfile.templates[0].popBeforeSmtpWaitingSecond; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        ApplyTemplate(c.text);
        EXPECT_EQ(c.value(), c.expected);
    }
}

TEST_F(AdminProfileTest, ApplyingFillsSlotFlagWordAndFixedFlags)
{
    UseUsersCsv(u"users-six-matching.csv"_s);
    LoadUsersCsv(u"hanako"_s);
    ASSERT_EQ(AdminProfile.userRowCount, 1);
    WriteProfileText(GetAdminOptionsPath({}), u"<x>1</x>"_s);
    WriteProfileText(GetAdminTemplatePath(u"a1"_s),
                     u"<AccountName> 本社 </AccountName><SmtpServerName>smtp.example.jp</SmtpServerName>"
                     u"<ReceiveServerName>pop.example.jp</ReceiveServerName><SmtpAuthentication>true"
                     u"</SmtpAuthentication><ReceiveServeApop>true</ReceiveServeApop><HtmlSending>true</HtmlSending>"
                     u"<MemoAccount>true</MemoAccount><Imap4Option>true</Imap4Option>"_s);
    ASSERT_TRUE(LoadAdminProfile());
    ApplyAdminProfile();

    // The slot is put together from two sources: server names and account name come from the
    // template, while user id, password and display name come from the CSV row. The blanks around
    // the account name are trimmed.
    const AccountTableSlot& slot = AdminProfile.accounts[0];
    EXPECT_EQ(slot.inUse, 1);
    EXPECT_EQ(slot.accountName, u"本社"_s);
    EXPECT_EQ(slot.smtpServer, u"smtp.example.jp"_s);
    EXPECT_EQ(slot.receiveServer, u"pop.example.jp"_s);
    EXPECT_EQ(slot.userId, u"hanako1"_s);
    EXPECT_EQ(slot.password, u"pw-hanako-1"_s);
    EXPECT_EQ(slot.displayName, u"表示 1, 名"_s);
    // The whole word is compared, 0x600014 in all, so a stray bit fails the test just as a missing
    // one does.
    EXPECT_EQ(AdminProfile.flagWords[0], 0x400000u | 0x4u | 0x200000u | 0x10u);
    // The template gives no news port, so this is the default.
    EXPECT_EQ(AdminProfile.newsRecords[0].nntpPort, 119);
    EXPECT_EQ(AdminProfile.templates[0].smtpAuthUser, u"smtpuser1"_s);
    EXPECT_EQ(AdminProfile.templates[0].specialFolderNames[3], u"Sent"_s);
    EXPECT_EQ(AdminProfile.accounts[1].inUse, 0);

    // Locks follow two rules. A text value is fixed when the template supplies it, but a switch is
    // fixed unless the template turns it on. Those with an index belong to one account slot;
    // memoAccount and sendTour are single flags.
    EXPECT_EQ(AdminLocks.accountName[0], 1);
    EXPECT_EQ(AdminLocks.htmlSending[0], 0);  // switch on: free
    EXPECT_EQ(AdminLocks.imap4[0], 0);
    EXPECT_EQ(AdminLocks.checkReceiver[0], 1);  // absent: fixed
    EXPECT_EQ(AdminLocks.furtherString1[0], 1);
    EXPECT_EQ(AdminLocks.smtpAuthUser[0], 1);
    EXPECT_EQ(AdminLocks.memoAccount, 1);
    EXPECT_EQ(AdminLocks.sendTour, 1);
}

namespace {

// An account table of 50 accounts as the data file's owner would hold it.
class FakeAccountTable : public AdminAccountTable {
public:
    // The pointer leads straight into the array, so the code under test edits the fake in place.
    // Indexes are not checked here and must stay below kMaxAccounts.
    AccountTableSlot* Slot(int index) override { return &accounts[size_t(index)]; }
    AccountNewsRecord* NewsRecord(int index) override { return &news[size_t(index)]; }
    quint32 FlagWord(int index) const override { return flags[size_t(index)]; }
    void SetFlagWord(int index, quint32 word) override { flags[size_t(index)] = word; }
    // Starts from a blank slot, so nothing of an earlier account survives, and notes the index so
    // that a test can tell a created account from one that was merely filled.
    void CreateAccount(int index) override
    {
        accounts[size_t(index)] = AccountTableSlot();
        accounts[size_t(index)].inUse = 1;
        created.push_back(index);
    }
    // Only the in-use mark is cleared; the other fields of the slot stay as they were.
    void SwitchOffAccount(int index) override { accounts[size_t(index)].inUse = 0; }

    std::array<AccountTableSlot, kMaxAccounts> accounts{};
    std::array<AccountNewsRecord, kMaxAccounts> news{};
    std::array<quint32, kMaxAccounts> flags{};
    std::vector<int> created;
};

}  // namespace

TEST_F(AdminProfileTest, DataFileLoadMakesTheAccountTableMatch)
{
    UseUsersCsv(u"users-six-matching.csv"_s);
    LoadUsersCsv(u"hanako"_s);
    WriteProfileText(GetAdminOptionsPath({}), u"<x>1</x>"_s);
    WriteProfileText(GetAdminTemplatePath(u"a1"_s),
                     u"<SmtpServerName>smtp.example.jp</SmtpServerName><SmtpPortNumber>587</SmtpPortNumber>"
                     u"<ReceiveServeApop>true</ReceiveServeApop><HtmlSending>true</HtmlSending>"_s);
    ASSERT_TRUE(LoadAdminProfile());
    ApplyAdminProfile();

    FakeAccountTable table;
    // Slot 1 has no administrator row behind it, so the load is expected to switch this account
    // off. Slot 0 is not in use and has to be created.
    table.accounts[1].inUse = 1;  // the user's own account, not the administrator's
    table.accounts[1].accountName = u"private"_s;
    table.flags[0] = 0x80000 | 0x40;  // outside the administrator's bits, and CheckReceiver's group
    table.news[0].optionWord = 0xF;
    // The table and the services are local objects registered as globals. Both are put back before
    // the first ASSERT, because an early return would otherwise leave the globals pointing at
    // destroyed objects.
    AdminAccountTable* const previousTable = SetAdminAccountTable(&table);
    AdminDataFileServices services;
    DataFileServices* const previousServices = SetDataFileServices(&services);
    // The file does not exist, yet the load must succeed and still bring the table into line, as
    // on a first start.
    const bool loaded = LoadDataFile(root_.path() + u"/no-data-file.dat"_s);
    SetDataFileServices(previousServices);
    SetAdminAccountTable(previousTable);

    ASSERT_TRUE(loaded);
    EXPECT_EQ(table.created, std::vector<int>{0});
    const AccountTableSlot& slot = table.accounts[0];
    EXPECT_EQ(slot.inUse, 1);
    // A value the template leaves out is not forced on the account, in contrast to the ports,
    // where a default is filled in.
    EXPECT_EQ(slot.accountName, u""_s);  // not fixed: the template gives no name
    EXPECT_EQ(slot.smtpServer, u"smtp.example.jp"_s);
    EXPECT_EQ(slot.smtpPort, 587);
    EXPECT_EQ(slot.receivePort, 110);
    EXPECT_EQ(slot.userId, u"hanako1"_s);
    EXPECT_EQ(slot.password, u"pw-hanako-1"_s);
    EXPECT_EQ(slot.displayName, u"表示 1, 名"_s);
    // 0x4 set by the administrator; HtmlSending is free, so its bit stays the user's (clear);
    // CheckReceiver is fixed, so its group takes the administrator's (clear); 0x80000 is kept.
    EXPECT_EQ(table.flags[0], 0x80000u | 0x4u);
    // The word started as 0xF, so its three low bits were cleared and the fourth was left
    // untouched.
    EXPECT_EQ(table.news[0].optionWord, 0x8u);
    EXPECT_EQ(table.accounts[1].inUse, 0);
}

TEST_F(AdminProfileTest, ApplyAdminTemplateOnlyForAdministratorSlots)
{
    struct Receiver : AdminTemplateReceiver {
        // Records kind, slot and one template value, so the test can see both that a call arrived
        // and that it carried the right template.
        void TakeAdminTemplate(int kind, const AdminAccountTemplate& words, const AdminLockFlags&, int slot) override
        {
            taken.push_back({kind, slot, words.receiveServerType});
        }
        std::vector<std::array<int, 3>> taken;
    } receiver;
    ApplyTemplate(u"<ReceiveServerType>IMAP4S</ReceiveServerType>"_s);
    // The slot comes first and the kind second, while the record holds them the other way round:
    // kind 1, slot 0, type 1 for IMAP4S. Only slot 0 has a row. Slot 1 and the index just past the
    // last slot must return false without calling the receiver, hence the single record.
    EXPECT_TRUE(ApplyAdminTemplate(0, 1, &receiver));
    EXPECT_FALSE(ApplyAdminTemplate(1, 1, &receiver));
    EXPECT_FALSE(ApplyAdminTemplate(kMaxAccounts, 0, &receiver));
    ASSERT_EQ(receiver.taken.size(), 1u);
    EXPECT_EQ(receiver.taken[0], (std::array<int, 3>{1, 0, 1}));
}

namespace {

// Qt calls a message handler on whichever thread logs, so the list needs a lock for writing and
// for reading.
std::mutex LoggedLinesLock;
QStringList LoggedLines;

void RecordMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    const std::lock_guard lock(LoggedLinesLock);
    LoggedLines.append(text);
}

}  // namespace

TEST_F(AdminProfileTest, PasswordsOfTheUserTableAreNeitherLoggedNorWritten)
{
    TemporaryDataFolder data;
    // Tracing is switched on before the start-up, so that lines written only with this setting are
    // searched as well.
    const ScopedSetting<int> trace(MoreTraceInfo, 1);
    const QtMessageHandler previousHandler = qInstallMessageHandler(RecordMessage);
    // The data folder must be on the permitted list, or the start-up would stop before it read any
    // password and the search would prove nothing.
    WriteMailboxPaths(data.base() + u"\r\n"_s);
    UseUsersCsv(u"users-six-matching.csv"_s);
    WriteProfileText(GetAdminOptionsPath({}), u"<MacroOption>true</MacroOption>"_s);
    WriteProfileText(GetAdminTemplatePath(u"a1"_s),
                     u"<SmtpAuthentication>true</SmtpAuthentication><NotConfirmSeverCert>true</NotConfirmSeverCert>"_s);

    FakeAccountTable table;
    AdminAccountTable* const previousTable = SetAdminAccountTable(&table);
    AdminDataFileServices services;
    DataFileServices* const previousServices = SetDataFileServices(&services);
    ModalRecorder boxes;
    const AdminStartupStop stop = RunAdminStartup(data.base(), u"taro"_s);
    const QString dataFile = data.base() + u"Korvi.dat"_s;
    // Saving and loading again exercises both directions while the log handler is active. The
    // results are kept in variables and checked only after the handler, services and table are
    // restored, since a failing ASSERT leaves the test at once.
    const bool saved = DataFile.SaveDataFile(dataFile, true);
    const bool loaded = LoadDataFile(dataFile);
    SetDataFileServices(previousServices);
    SetAdminAccountTable(previousTable);
    qInstallMessageHandler(previousHandler);

    ASSERT_EQ(stop.messageId, 0);
    EXPECT_TRUE(saved);
    EXPECT_TRUE(loaded);
    // Without these two checks the search below could pass simply because the passwords were never
    // read.
    EXPECT_EQ(table.accounts[0].password, kTaroPassword);  // the secrets did go where they belong
    EXPECT_EQ(AdminProfile.templates[0].smtpAuthPassword, kSmtpPassword);

    const QStringList secrets{kTaroPassword, kTaroSecondPassword, kSmtpPassword};
    int filesSeen = 0;
    // Hidden files and subfolders are included, so a side file is searched too. The search keeps
    // to the data folder, because the users table written for this test contains the passwords
    // itself.
    for (QDirIterator it(data.base(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        const QByteArray bytes = ReadAll(path);
        ++filesSeen;
        for (const QString& secret : secrets) {
            // size() counts 16-bit units, hence twice as many bytes. Each secret is looked for as
            // UTF-16 in the machine's byte order, as UTF-8 and in code page 932, since a search in
            // one encoding would miss a copy stored in another.
            const QByteArray utf16(reinterpret_cast<const char*>(secret.utf16()), secret.size() * 2);
            EXPECT_FALSE(bytes.contains(secret.toUtf8()) || bytes.contains(utf16)
                         || bytes.contains(platform::StringToCp932Bytes(secret)))
                << path.toStdString();
        }
    }
    // An empty folder would pass the loop without a single comparison, so at least one file must
    // have been searched.
    EXPECT_GT(filesSeen, 0);
    const std::lock_guard lock(LoggedLinesLock);
    for (const QString& line : LoggedLines)
        for (const QString& secret : secrets)
            EXPECT_FALSE(line.contains(secret)) << line.toStdString();
    // Message boxes are the third way out for a secret, after files and log lines.
    for (const QString& text : boxes.texts())
        for (const QString& secret : secrets)
            EXPECT_FALSE(text.contains(secret));
}
