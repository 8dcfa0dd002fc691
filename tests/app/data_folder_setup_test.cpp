/*
 * Checks how a start settles on its data folder: from a pattern after /F, from the registered
 * folder, or from the default below XDG_DATA_HOME, and which message a refused folder gives. Each
 * test builds a small installation in a temporary directory, sets the command line of a CTesmoApp
 * and runs one of its start steps. The results are read from the globals DataFolderInput,
 * AdminFolder, AdminProfile and AdminLocks and from the message boxes a ModalRecorder has caught.
 * The recorder therefore has to exist before the step is run.
 */
#include "app/command_line.h"
#include "app/data_folder_setup.h"
#include "app/tesmo_app.h"
#include "foundation/admin_profile.h"
#include "foundation/paths.h"
#include "foundation/registry.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "support/modal_recorder.h"
#include "support/scoped_environment.h"
#include "support/scoped_setting.h"
#include "support/test_files.h"

#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The scoped members are built before SetUp changes the globals and the environment, and are
// destroyed after TearDown. The program folder has no such member, so SetUp keeps its old value
// and TearDown puts it back. The temporary directory is declared first and is thus removed last.
class DataFolderSetupTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        // The root ends in a slash, so the tests append names to it directly.
        root = temp.path() + u'/';
        QDir().mkpath(root + u"bin"_s);
        DataFolderInput = DataFolderInputs();
        DataFolderInput.programFilePath = root + u"bin/korvi"_s;
        previousProgramFolder = SetProgramFolder(root + u"bin"_s);
        environment.set("XDG_CONFIG_HOME", root + u"config"_s);
        environment.set("XDG_DATA_HOME", root + u"data"_s);
        user = LogonUserName();
        // With an empty name, mail/ plus the user would be mail/ itself, and the expected paths
        // would no longer tell the two apart.
        ASSERT_FALSE(user.isEmpty());
    }
    void TearDown() override { SetProgramFolder(previousProgramFolder); }

    // An administrator's installation below root + "mail/": the user table names the user.
    void MakeAdministeredInstallation(bool listUser)
    {
        QDir().mkpath(root + u"mail/_admin"_s);
        // Nine fields, as in the heading row, with the user name first. Without listUser the table
        // still has a row, but for somebody else, so the installation counts as administered and
        // only the lookup of the user fails.
        const QString row = (listUser ? user : u"someone-else"_s) + u",a,b,c,pw,smtp,smtppw,x,a1\r\n"_s;
        WriteAll(root + u"mail/_admin/users.csv"_s, (u"user,f2,f3,f4,f5,f6,f7,f8,f9\r\n"_s + row).toUtf8());
    }
    // A permitted path covers the folders below it: root + "mail" admits mail/ plus the user,
    // while root + "elsewhere" does not.
    void PermitMailboxPath(const QString& folder) { WriteAll(root + u"bin/mbxpaths.inf"_s, folder.toUtf8() + "\r\n"); }
    // A folder that belongs to another user: given away when the tests run as root, else a link to
    // the system's root folder, which is never the test user's.
    static void MakeForeignFolder(const QString& folder)
    {
        if (::geteuid() == 0) {
            QDir().mkpath(folder);
            ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), kNobody, kNobody), 0);
        } else {
            // Cleaning the path drops a trailing slash, so the parent is made and the last name
            // stays free for the link.
            QDir().mkpath(GetPathFolder(QDir::cleanPath(folder)));
            ASSERT_TRUE(QFile::link(u"/"_s, QDir::cleanPath(folder)));
        }
    }
    static constexpr uid_t kNobody = 65534;

    QTemporaryDir temp;
    QString root;
    QString user;
    QString previousProgramFolder;
    ScopedEnvironment environment;
    ScopedSetting<DataFolderInputs> input{DataFolderInput};
    ScopedSetting<QString> adminFolder{AdminFolder};
    ScopedSetting<AdministrationProfile> profile{AdminProfile};
    ScopedSetting<AdminLockFlags> locks{AdminLocks};
};

// The token is replaced whatever its case. The pattern ends before " /S" and has no slash of its
// own, yet the resulting folder ends in one; the administration folder is _admin beside the user's
// folder.
TEST_F(DataFolderSetupTest, PatternGivesTheUserAndAdministrationFolders)
{
    for (const QString& token : {u"%DIDAVIREDUZIV%"_s, u"%didaviReduziv%"_s}) {
        // The folder is made beforehand because a single user's start refuses a pattern whose
        // folder is missing.
        QDir().mkpath(root + u"mail/"_s + user);
        CTesmoApp app;
        app.commandLineText = u"/F "_s + root + u"mail/"_s + token + u" /S"_s;
        ModalRecorder boxes;
        ASSERT_TRUE(app.PrepareUserFolder()) << boxes.texts().join(u'\n').toStdString();
        EXPECT_EQ(DataFolderInput.multiUserDataFolder, root + u"mail/"_s + user + u'/');
        EXPECT_EQ(AdminFolder, root + u"mail/_admin/"_s);
        EXPECT_EQ(app.logonUserName, user);
        EXPECT_TRUE(IsSingleUserInstallation());
        // The profile path is built from the data folder, so this call comes after
        // PrepareUserFolder.
        app.SetProfilePath();
        EXPECT_EQ(app.profilePath, root + u"mail/"_s + user + u"/korvi.ini"_s);
    }
}

// Each case names a command line, the files to prepare, the expected message and the text that
// replaces its %1. The preparation leaves one reason to refuse or, where there are two, shows
// which is reported first.
TEST_F(DataFolderSetupTest, RefusedFoldersShowTheirMessage)
{
    const struct {
        const char* name;
        QString line;
        std::function<void(DataFolderSetupTest&)> prepare;
        int message;
        QString argument;
    } cases[] = {
        {"no token, folder exists",
         u"/F "_s + root + u"mail/x/"_s,
         [](DataFolderSetupTest& t) { QDir().mkpath(t.root + u"mail/x"_s); },
         DataFolderOptionInvalidStringId,
         {}},
        {"relative pattern", u"/F mail/%DIDAVIREDUZIV%/"_s, {}, DataFolderOptionInvalidStringId, {}},
        {"single user, folder missing",
         u"/F "_s + root + u"mail/%DIDAVIREDUZIV%/"_s,
         {},
         DataFolderMissingStringId,
         root + u"mail/"_s + user + u'/'},
        {"administered, path not permitted", u"/F "_s + root + u"mail/%DIDAVIREDUZIV%/"_s,
         [](DataFolderSetupTest& t) {
             // The user is listed but the folder is not made either: the refused path is reported
             // before the missing folder.
             t.MakeAdministeredInstallation(true);
             t.PermitMailboxPath(t.root + u"elsewhere"_s);
         },
         MailboxNotPermittedStringId, root + u"mail/"_s + user + u'/'},
        {"administered, user not in the table", u"/F "_s + root + u"mail/%DIDAVIREDUZIV%/"_s,
         [](DataFolderSetupTest& t) {
             // The path is permitted and the folder is again missing, so the lookup in the user
             // table also comes before the folder check.
             t.MakeAdministeredInstallation(false);
             t.PermitMailboxPath(t.root + u"mail"_s);
         },
         NoUserInformationStringId, user},
        {"administered, folder missing", u"/F "_s + root + u"mail/%DIDAVIREDUZIV%/"_s,
         [](DataFolderSetupTest& t) {
             t.MakeAdministeredInstallation(true);
             t.PermitMailboxPath(t.root + u"mail"_s);
         },
         DataFolderMissingStringId, root + u"mail/"_s + user + u'/'},
        {"folder of another user", u"/F "_s + root + u"mail/%DIDAVIREDUZIV%/"_s,
         [](DataFolderSetupTest& t) { MakeForeignFolder(t.root + u"mail/"_s + t.user); },
         DataFolderOfAnotherUserStringId, root + u"mail/"_s + user + u'/'},
        {"link to a folder of another user", u"/F="_s + root + u"mail/%DIDAVIREDUZIV%/"_s,
         [](DataFolderSetupTest& t) {
             // The link in mail/ is made by the test user and only its target is foreign, so the
             // owner that counts is the target's.
             MakeForeignFolder(t.root + u"foreign"_s);
             QDir().mkpath(t.root + u"mail"_s);
             QFile::link(t.root + u"foreign"_s, t.root + u"mail/"_s + t.user);
         },
         DataFolderOfAnotherUserStringId, root + u"mail/"_s + user + u'/'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Leftovers would change the next result: an _admin table kept from the administered cases
        // would turn the single user's cases after them into administered ones.
        QDir(root + u"mail"_s).removeRecursively();
        QFile::remove(root + u"bin/mbxpaths.inf"_s);
        // Cases written with {} hold an empty function, and calling that would throw.
        if (c.prepare)
            c.prepare(*this);
        CTesmoApp app;
        app.commandLineText = c.line;
        ModalRecorder boxes;
        EXPECT_FALSE(app.SetUpUserDataFolder());
        // This has to be fatal, since the next line reads the first text.
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.texts()[0], StringTableText(c.message).replace(u"%1"_s, c.argument));
    }
}

// The text of a link on the command line may look like a data-folder option; it never is one.
TEST_F(DataFolderSetupTest, AnOptionInsideALinkNamesNoDataFolder)
{
    // The folder inside the links exists, so an option wrongly read from a link would be accepted
    // and show up as shared/ in place of the default folder.
    QDir().mkpath(root + u"shared/"_s + user);
    const QString shared = root + u"shared/%DIDAVIREDUZIV%/"_s;
    // The option text stands directly in a link, in a link after /A, behind a blank within quotes,
    // and behind a quotation mark that belongs to the link itself and is escaped by
    // JoinCommandLine.
    const QString lines[] = {
        u"mailto:a@example.jp?body=/F="_s + shared,
        u"/A mailto:a@example.jp?body=/F="_s + shared,
        u"/A \"mailto:a@example.jp?body=x /F "_s + shared + u"\""_s,
        JoinCommandLine({u"/A"_s, u"mailto:a@example.jp?body=\" /F "_s + shared + u" \""_s}),
    };
    for (const QString& line : lines) {
        SCOPED_TRACE(line.toStdString());
        CTesmoApp app;
        app.commandLineText = line;
        ModalRecorder boxes;
        ASSERT_TRUE(app.SetUpUserDataFolder()) << boxes.texts().join(u'\n').toStdString();
        EXPECT_EQ(DataFolderInput.multiUserDataFolder, root + u"data/korvi/"_s + user + u'/');
    }
}

TEST_F(DataFolderSetupTest, AdministeredInstallationPassesWhenEverythingHolds)
{
    MakeAdministeredInstallation(true);
    PermitMailboxPath(root + u"mail"_s);
    QDir().mkpath(root + u"mail/"_s + user);
    CTesmoApp app;
    app.commandLineText = u"/F="_s + root + u"mail/%DIDAVIREDUZIV%/"_s;
    ModalRecorder boxes;
    EXPECT_TRUE(app.SetUpUserDataFolder());
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_FALSE(IsSingleUserInstallation());
    // The heading row of the table is not counted.
    EXPECT_EQ(AdminProfile.userRowCount, 1);
}

TEST_F(DataFolderSetupTest, WithoutTheOptionTheDefaultFolderIsMadeOnTheFirstStart)
{
    CTesmoApp app;
    app.commandLineText = u"/S"_s;
    ModalRecorder boxes;
    ASSERT_TRUE(app.SetUpUserDataFolder()) << boxes.texts().join(u'\n').toStdString();
    const QString folder = root + u"data/korvi/"_s + user + u'/';
    EXPECT_EQ(DataFolderInput.multiUserDataFolder, folder);
    EXPECT_EQ(AdminFolder, root + u"data/korvi/_admin/"_s);
    EXPECT_EQ(ModeOf(folder), mode_t(0700));

    // A single user's installation fixes nothing.
    AdminLocks = AdminLockFlags();
    // The lock has to start at 1, or the 0 expected after loading would prove nothing.
    ASSERT_EQ(AdminLocks.macro, 1);
    EXPECT_TRUE(app.LoadAdministrationProfile());
    EXPECT_EQ(AdminLocks.macro, 0);
    EXPECT_EQ(AdminLocks.accountName[0], 0);
}

TEST_F(DataFolderSetupTest, TheRegisteredFolderIsUsedWithoutTheOption)
{
    DataFolderInput.multiUserDataFolder = root + u"kept/"_s + user + u'/';
    ASSERT_TRUE(WriteUserFolderRegistry());
    // Cleared so that the folder found below can come only from the registry, not from the value
    // just written.
    DataFolderInput.multiUserDataFolder.clear();
    EXPECT_EQ(RegisteredUserDataFolder(), root + u"kept/"_s + user + u'/');
    QDir().mkpath(root + u"kept/"_s + user);

    CTesmoApp app;
    app.commandLineText = u"x.txt"_s;
    ModalRecorder boxes;
    ASSERT_TRUE(app.SetUpUserDataFolder());
    EXPECT_EQ(DataFolderInput.multiUserDataFolder, root + u"kept/"_s + user + u'/');
    EXPECT_EQ(AdminFolder, root + u"kept/_admin/"_s);
    // The default folder would have been made below data, so its absence shows that it was not
    // tried.
    EXPECT_FALSE(QDir(root + u"data"_s).exists());
}

TEST_F(DataFolderSetupTest, OlderEditionsMarkerStopsTheStart)
{
    const QString folder = root + u"mail/"_s;
    QDir().mkpath(folder);
    DataFolderInput.multiUserDataFolder = folder;
    CTesmoApp app;
    ModalRecorder boxes;
    // True means that the start may go on; no marker exists yet.
    EXPECT_TRUE(app.RefuseClassicDataFolder());
    EXPECT_FALSE(HasClassicWorkspaceMarker(1, folder));

    // A marker in the program folder is seen with a first argument of 1 and not with 0. It does
    // not stop the start; the one in the data folder, written below, does.
    WriteAll(root + u"bin/korvi.cab"_s, "x");
    EXPECT_TRUE(HasClassicWorkspaceMarker(1, folder));
    EXPECT_FALSE(HasClassicWorkspaceMarker(0, folder));
    EXPECT_TRUE(app.RefuseClassicDataFolder());

    WriteAll(folder + u"korvi.cab"_s, "x");
    EXPECT_TRUE(HasClassicWorkspaceMarker(0, folder));
    EXPECT_FALSE(HasClassicWorkspaceMarker(0, {}));
    EXPECT_FALSE(app.RefuseClassicDataFolder());
    // One box after three calls: the two that returned true showed nothing.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.texts()[0], StringTableText(ClassicDataFolderStringId));
}

TEST_F(DataFolderSetupTest, WriteTestMakesAndRemovesItsFolder)
{
    const QString folder = root + u"mail/"_s;
    QDir().mkpath(folder);
    DataFolderInput.multiUserDataFolder = folder;
    QString tested;
    // The folder tested is handed back through the argument, and the trial folder _$$tmp10 is gone
    // afterwards.
    EXPECT_TRUE(TestDataFolderWritable(tested));
    EXPECT_EQ(tested, folder);
    EXPECT_FALSE(QFileInfo::exists(folder + u"_$$tmp10"_s));

    // A left-over test folder that cannot be removed (it is not empty) fails the test.
    QDir().mkpath(folder + u"_$$tmp10/inner"_s);
    CTesmoApp app;
    ModalRecorder boxes;
    EXPECT_FALSE(app.CheckDataFolderWritable());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.texts()[0], StringTableText(DataFolderNotWritableStringId).replace(u"%1"_s, folder));
}

TEST_F(DataFolderSetupTest, OneDataFolderIsHeldByOneRunOnly)
{
    const QString folder = root + u"mail/"_s;
    QDir().mkpath(folder);
    DataFolderInput.multiUserDataFolder = folder;
    ModalRecorder boxes;
    {
        CTesmoApp first;
        ASSERT_TRUE(first.LockDataFolder());
        CTesmoApp second;
        // Both holders live in one process, so the lock has to tell apart two objects and not just
        // two processes.
        EXPECT_FALSE(second.LockDataFolder());
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.texts()[0], StringTableText(DataFolderInUseStringId).replace(u"%1"_s, folder));
    }
    // The lock ends with its holder; the file stays for the next run.
    EXPECT_TRUE(QFileInfo::exists(folder + u"korvi.lock"_s));
    // The file left behind does not count as a lock, so the next run gets the folder.
    CTesmoApp next;
    EXPECT_TRUE(next.LockDataFolder());
}

}  // namespace
