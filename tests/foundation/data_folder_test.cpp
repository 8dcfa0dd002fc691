#include "foundation/data_folder.h"
#include "foundation/device_units.h"
#include "foundation/file_io.h"
#include "foundation/folder_operations.h"
#include "foundation/global_locks.h"
#include "foundation/mailer_settings.h"
#include "foundation/program_data_file.h"
#include "foundation/second_data_file.h"
#include "foundation/startup_password.h"
#include "platform/file.h"
#include "platform/profile.h"
#include "resources/string_table.h"
#include "support/modal_recorder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include "support/scoped_setting.h"
#include "support/test_files.h"
#include "data_file_bytes.h"

using namespace Qt::StringLiterals;

namespace {

// The box that names where a data file the start-up could not read was kept.
QString KeptBox(const QString& keptPath)
{
    return StringTableText(59980).replace("%1", keptPath);
}

// Restores the globals that a test changes.
class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        DataFolders = DataFolderPaths();
        DataFile = CDataFile();
        for (int i = 0; i < kForeignSectionCount; ++i)
            InstallDataFileSection(static_cast<ForeignSection>(i), nullptr);
    }
    void TearDown() override
    {
        DataFolders = DataFolderPaths();
        DataFile = CDataFile();
    }

    QString Path(const QString& relative) const { return root.path() + '/' + relative; }

    const ScopedSetting<DataFolderInputs> input_{DataFolderInput};
    QTemporaryDir root;
};

}  // namespace

TEST_F(DataFolderTest, LayoutBesideTheProgram)
{
    DataFolderInput = {Path("Prog/duvuvi.exe"), QString(), 1};
    ASSERT_TRUE(SetUpDataFolders());
    const QString base = Path("Prog/");
    EXPECT_EQ(DataFolders.dataFile, Path("Prog/duvuvi.dat"));
    EXPECT_EQ(DataFolders.baseFolder, base);
    EXPECT_EQ(DataFolders.dataFolder, base);
    EXPECT_EQ(DataFolders.supportFolder, base + "Support/");
    EXPECT_EQ(GetDataFileBackupPath(), base + "Support/duvuvi_bk.dat");
    EXPECT_EQ(DataFolders.smtpLog, base + "Support/smtp.log");
    EXPECT_EQ(DataFolders.pop3Log, base + "Support/pop3.log");
    EXPECT_EQ(DataFolders.nntpLog, base + "Support/nntp.log");
    EXPECT_EQ(DataFolders.imap4Log, base + "Support/imap4.log");
    EXPECT_EQ(DataFolders.socketLog, base + "Support/socket.log");
    EXPECT_EQ(DataFolders.outgoingTextCopy, base + "Support/korvi$.tmp1");
    const std::pair<QString, const char*> folders[] = {
        {DataFolders.supportFolder, "Support/"},      {DataFolders.attachmentFolder, "Attachment/"},
        {DataFolders.addressFolder, "Address/"},      {DataFolders.templateFolder, "Template/"},
        {DataFolders.accountFolder, "Account/"},      {DataFolders.macroFolder, "Macro/"},
        {DataFolders.sendLogFolder, "Log/Send/"},     {DataFolders.receiveLogFolder, "Log/Receive/"},
        {DataFolders.filterLogFolder, "Log/Filter/"}, {DataFolders.workFolder, "Work/"},
        {DataFolders.sourceFolder, "Source/"},        {DataFolders.pluginFolder, "Plugins/"},
        {DataFolders.optionFolder, "Option/"},
    };
    for (const auto& [path, name] : folders) {
        EXPECT_EQ(path, base + name);
        EXPECT_TRUE(QFileInfo(path).isDir()) << name;
    }
    EXPECT_EQ(GetSecondDataFileBackupPath(Path("Prog/duvuvi.daa")), base + "Support/duvuvi_bk.daa");
}

TEST_F(DataFolderTest, MultiUserDataFolderHoldsEverything)
{
    DataFolderInput = {Path("Prog/duvuvi.exe"), Path("Users/u1/"), 1};
    ASSERT_TRUE(SetUpDataFolders());
    EXPECT_EQ(DataFolders.dataFile, Path("Users/u1/duvuvi.dat"));
    EXPECT_EQ(DataFolders.supportFolder, Path("Users/u1/Support/"));
    EXPECT_EQ(DataFolders.optionFolder, Path("Users/u1/Option/"));
    EXPECT_FALSE(QFileInfo::exists(Path("Prog")));
}

TEST_F(DataFolderTest, ProgramPathsWithoutAnExtensionGetOne)
{
    EXPECT_EQ(ProgramPathWithExtension("/opt/korvi/bin/korvi", "dat"), u"/opt/korvi/bin/korvi.dat"_s);
    EXPECT_EQ(ProgramPathWithExtension("/opt/korvi/duvuvi.exe", "daa"), u"/opt/korvi/duvuvi.daa"_s);
    EXPECT_EQ(ProgramPathWithExtension("/opt/k.d/korvi", "dat"), u"/opt/k.d/korvi.dat"_s);
    EXPECT_EQ(JoinFolderAndFileName("/a/b", "c.dat"), u"/a/b/c.dat"_s);
    EXPECT_EQ(JoinFolderAndFileName("/a/b/", "c.dat"), u"/a/b/c.dat"_s);
    QString path = u"/opt/korvi/korvi.dat"_s;
    RebaseToDataFolder(path, "/home/u1/mail/");
    EXPECT_EQ(path, u"/home/u1/mail/korvi.dat"_s);
}

TEST_F(DataFolderTest, PluginFolderIsCreatedOnlyWithPluginsOn)
{
    DataFolderInput = {Path("Prog/duvuvi.exe"), QString(), 0};
    ASSERT_TRUE(SetUpDataFolders());
    EXPECT_EQ(DataFolders.pluginFolder, Path("Prog/Plugins/"));
    EXPECT_FALSE(QFileInfo::exists(Path("Prog/Plugins")));
    EXPECT_TRUE(QFileInfo(Path("Prog/Option")).isDir());
}

TEST_F(DataFolderTest, FolderThatCannotBeMadeStopsTheLayout)
{
    ASSERT_TRUE(QDir().mkpath(Path("Prog")));
    WriteAll(Path("Prog/Template"), "a file in the way");
    DataFolderInput = {Path("Prog/duvuvi.exe"), QString(), 1};
    EXPECT_FALSE(SetUpDataFolders());
    EXPECT_EQ(DataFolders.addressFolder, Path("Prog/Address/"));
    EXPECT_TRUE(DataFolders.templateFolder.isEmpty());
    EXPECT_TRUE(DataFolders.accountFolder.isEmpty());
    EXPECT_TRUE(DataFolders.optionFolder.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Path("Prog/Account")));
}

TEST_F(DataFolderTest, UnreadableProgramPathLeavesTheDataFileEmpty)
{
    DataFolderInput = {QString(600, QChar('a')), QString(), 1};
    DataFolderInput.programFilePath.prepend('/');
    EXPECT_FALSE(SetUpDataFolders());
    EXPECT_TRUE(DataFolders.dataFile.isEmpty());
    EXPECT_TRUE(GetDataFileBackupPath().isEmpty());
}

TEST_F(DataFolderTest, SubFolderIsCreatedOnDemand)
{
    DataFolderInput = {Path("Prog/duvuvi.exe"), QString(), 1};
    ASSERT_TRUE(SetUpDataFolders());
    EXPECT_EQ(GetDataSubFolder("Extra/Deep/"), Path("Prog/Extra/Deep/"));
    EXPECT_TRUE(QFileInfo(Path("Prog/Extra/Deep")).isDir());
    WriteAll(Path("Prog/Blocked"), "x");
    EXPECT_EQ(GetDataSubFolder("Blocked/"), QString());
}

TEST(DataFolderNames, HtmlWorkFileName)
{
    EXPECT_EQ(MakeHtmlWorkFileName(1234567890), u"$i567890.html"_s);
    EXPECT_EQ(MakeHtmlWorkFileName(999), u"$i999.html"_s);
    EXPECT_EQ(MakeHtmlWorkFileName(1000000), u"$i000000.html"_s);
    EXPECT_TRUE(QRegularExpression("^\\$i\\d{6}\\.html$").match(MakeHtmlWorkFileName()).hasMatch());
}

TEST(DataFolderNames, UserNameTokenBecomesTheLoginName)
{
    const QString user = LogonUserName();
    ASSERT_FALSE(user.isEmpty());
    EXPECT_EQ(UserDataFolderFromOption("/srv/mail/%DIDAVIREDUZIV%"), "/srv/mail/" + user + "/");
    EXPECT_EQ(UserDataFolderFromOption("/srv/%didaviReduziv%/mail/"), "/srv/" + user + "/mail/");
    EXPECT_EQ(UserDataFolderFromOption("/srv/mail/"), QString());
}

namespace {

// Records every call of the start-up and exit, with whether the global locks existed then.
class RecordingServices : public StartupExitServices, public DataFileServices {
public:
    QStringList calls;
    int firstUsedSlot = -1;  // -1: the given slot is used

    void Note(const QString& call) { calls.append(call + (GlobalLocksPresent() ? " +locks" : "")); }

    bool GetValidAccountIndex(int slot, int& used) override
    {
        Note(u"GetValidAccountIndex %1"_s.arg(slot));
        if (firstUsedSlot < 0)
            return true;
        used = firstUsedSlot;
        return false;
    }
    void SetDefaultAccountPaths(int slot) override { Note(u"SetDefaultAccountPaths %1"_s.arg(slot)); }
    void LoadAccountSettingsFile() override { Note("LoadAccountSettingsFile"); }
    void SaveAccountSettingsFile() override { Note("SaveAccountSettingsFile"); }
    void LoadDialUpLibrary() override { Note("LoadDialUpLibrary"); }
    std::array<int, 5> LoadPopupMenus(const std::array<int, 10>& menus, const std::array<int, 5>& trimmed) override
    {
        Note(u"LoadPopupMenus %1 %2"_s.arg(menus[0]).arg(trimmed[0]));
        return {5, 4, 3, 2, 1};
    }
    void LoadApplicationIcon(int id) override { Note(u"LoadApplicationIcon %1"_s.arg(id)); }
    void LoadTriangleBitmaps(int up, int down) override { Note(u"LoadTriangleBitmaps %1 %2"_s.arg(up).arg(down)); }
    void DeleteTriangleBitmaps() override { Note("DeleteTriangleBitmaps"); }
    std::array<int, 2> ReadShellVersion() override
    {
        Note("ReadShellVersion");
        return {6, 1};
    }
    void LoadTemplateIndexes() override { Note("LoadTemplateIndexes"); }
    void SaveTemplateIndexes() override { Note("SaveTemplateIndexes"); }
    void LoadRejectList() override { Note("LoadRejectList"); }
    void LoadSpamList() override { Note("LoadSpamList"); }
    void LoadSimpleSortingList() override { Note("LoadSimpleSortingList"); }
    void SaveRejectList() override { Note("SaveRejectList"); }
    void SaveSpamList() override { Note("SaveSpamList"); }
    void MigrateDefaultAddressBookName() override { Note("MigrateDefaultAddressBookName"); }
    void ReadNicknameFile() override { Note("ReadNicknameFile"); }
    void LoadUserTools() override { Note("LoadUserTools"); }
    void MinimizeMainWindow() override { Note("MinimizeMainWindow"); }
    // Called at the end of every program data file load: shows that the settings came first.
    void ApplyAdminSlotTemplates() override { Note(u"LoadDataFile ActiveAccountIndex=%1"_s.arg(ActiveAccountIndex)); }
};

class StartupExitTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        previousStartup = SetStartupExitServices(&services);
        previousDataFile = SetDataFileServices(&services);
        DataFolderInput = {Path("Prog/duvuvi.exe"), QString(), 1};
        app.profilePath = Path("duvuvi.ini");
    }
    void TearDown() override
    {
        SetStartupExitServices(previousStartup);
        SetDataFileServices(previousDataFile);
        if (GlobalLocksPresent())
            DeleteGlobalLocks();
        DataFolderTest::TearDown();
    }

    void WriteProfile(const QByteArray& mailerLines) { WriteAll(app.profilePath, "[Mailer]\r\n" + mailerLines); }

    RecordingServices services;
    StartupExitServices* previousStartup = nullptr;
    DataFileServices* previousDataFile = nullptr;
    StartupData app;
    const ScopedSetting<int> activeAccount_{ActiveAccountIndex}, offHtml_{OffHtmlOnThisAction},
        displayHtml_{DisplayHtmlMail}, colorTriangle_{UseColorTriangle}, backupDat_{BackupDatDaa},
        startMinimized_{StartWithMinimized};
};

}  // namespace

TEST_F(StartupExitTest, StartupRunsInItsOrder)
{
    WriteProfile("ActiveAccountIndex=3\r\nUseColorTriangle=1\r\nOffHtmlOnThisAction=1\r\nDisplayHtmlMail=1\r\n");
    services.firstUsedSlot = 1;
    ModalRecorder boxes;
    app.LoadStartupData();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(services.calls, QStringList({
                                  "MigrateDefaultAddressBookName",
                                  "LoadDataFile ActiveAccountIndex=3",  // a missing file: defaults
                                  "GetValidAccountIndex 3",
                                  "SetDefaultAccountPaths 1",
                                  "LoadAccountSettingsFile",
                                  "LoadPopupMenus 149 172 +locks",
                                  "LoadTemplateIndexes +locks",
                                  "ReadNicknameFile +locks",
                                  "LoadDialUpLibrary +locks",
                                  "LoadApplicationIcon 194 +locks",
                                  "LoadUserTools +locks",
                                  "LoadTriangleBitmaps 328 329 +locks",
                                  "ReadShellVersion +locks",
                                  "LoadRejectList +locks",
                                  "LoadSpamList +locks",
                                  "LoadSimpleSortingList +locks",
                              }));
    EXPECT_EQ(ActiveAccountIndex, 1);
    EXPECT_EQ(app.menuItemCounts, (std::array<int, 5>{5, 4, 3, 2, 1}));
    EXPECT_EQ(app.shellVersion, (std::array<int, 2>{6, 1}));
    EXPECT_TRUE(QRegularExpression("^\\$i\\d{6}\\.html$").match(DataFolders.htmlWorkFileName).hasMatch());
    EXPECT_EQ(DisplayHtmlMail, 0);
}

TEST_F(StartupExitTest, ExitSavesInItsOrderAndDeletesTheLocksLast)
{
    WriteProfile("OffHtmlOnThisAction=1\r\nDisplayHtmlMail=1\r\nBackupDatDaa=1\r\n");
    app.LoadStartupData();
    DataFile.openWithPrograms = {u"/usr/bin/viewer"_s};
    services.calls.clear();
    app.SaveExitData();
    EXPECT_EQ(services.calls, QStringList({
                                  "SaveAccountSettingsFile +locks",
                                  "SaveTemplateIndexes +locks",
                                  "DeleteTriangleBitmaps +locks",
                                  "SaveRejectList +locks",
                                  "SaveSpamList +locks",
                              }));
    EXPECT_FALSE(GlobalLocksPresent());
    // The setting switched off for the run is saved off.
    EXPECT_EQ(platform::ProfileFile::Load(app.profilePath).Value(u"Mailer", u"DisplayHtmlMail"), u"0"_s);
    const QByteArray written = ReadAll(DataFolders.dataFile);
    EXPECT_FALSE(written.isEmpty());
    EXPECT_EQ(ReadAll(GetDataFileBackupPath()), written);
}

TEST_F(StartupExitTest, NoBackupWhenTheSecondDataFileFailedOrTheSettingIsOff)
{
    for (const auto& [backupSetting, secondFailed] : {std::pair{1, true}, std::pair{0, false}}) {
        WriteProfile(QByteArray("BackupDatDaa=") + QByteArray::number(backupSetting) + "\r\n");
        app.LoadStartupData();
        QFile::remove(GetDataFileBackupPath());
        app.secondDataFileLoadFailed = secondFailed;
        app.SaveExitData();
        EXPECT_TRUE(QFileInfo::exists(DataFolders.dataFile));
        EXPECT_FALSE(QFileInfo::exists(GetDataFileBackupPath())) << backupSetting << secondFailed;
    }
}

TEST_F(StartupExitTest, RefusedDataFileIsReadFromItsBackup)
{
    ASSERT_TRUE(QDir().mkpath(Path("Prog/Support")));
    QByteArray broken = DataFixture(u"program-data-full.dat"_s);
    broken.chop(3);
    WriteAll(Path("Prog/duvuvi.dat"), broken);
    WriteAll(Path("Prog/Support/duvuvi_bk.dat"), DataFixture(u"program-data-full.dat"_s));
    ModalRecorder boxes;
    app.LoadStartupData();
    EXPECT_EQ(boxes.texts(), QStringList({StringTableText(59421), KeptBox(Path("Prog/duvuvi_damaged.dat")),
                                          StringTableText(59883).replace("%1", "duvuvi_bk.dat")}));
    EXPECT_EQ(DataFile.openWithPrograms.size(), 2);
    EXPECT_EQ(ReadAll(Path("Prog/duvuvi_damaged.dat")), broken);  // reading never writes
    app.SaveExitData();
    // The exit writes what the backup held into a new file; the refused one stays as it was.
    EXPECT_EQ(ReadAll(Path("Prog/duvuvi.dat")), DataFixture(u"program-data-full.dat"_s));
    EXPECT_EQ(ReadAll(Path("Prog/Support/duvuvi_bk.dat")), DataFixture(u"program-data-full.dat"_s));
    EXPECT_EQ(ReadAll(Path("Prog/duvuvi_damaged.dat")), broken);
}

TEST_F(StartupExitTest, DataFileAndBackupBothRefusedAskForTheAdministrator)
{
    ASSERT_TRUE(QDir().mkpath(Path("Prog/Support")));
    WriteAll(Path("Prog/duvuvi.dat"), "bad");
    ModalRecorder withoutBackup;
    app.LoadStartupData();
    EXPECT_EQ(withoutBackup.texts(),
              QStringList({StringTableText(59421), KeptBox(Path("Prog/duvuvi_damaged.dat")), StringTableText(204)}));
    DeleteGlobalLocks();

    WriteAll(Path("Prog/duvuvi.dat"), "bad again");
    WriteAll(Path("Prog/Support/duvuvi_bk.dat"), "also bad");
    ModalRecorder withBadBackup;
    app.LoadStartupData();
    EXPECT_EQ(withBadBackup.texts(),
              QStringList({StringTableText(59421), KeptBox(Path("Prog/duvuvi_damaged_1.dat")),
                           StringTableText(59883).replace("%1", "duvuvi_bk.dat"), StringTableText(59421),
                           KeptBox(Path("Prog/Support/duvuvi_bk_damaged.dat")), StringTableText(204)}));
    EXPECT_EQ(DataFile.openWithPrograms, QStringList());

    app.SaveExitData();
    // Neither the defaults written at exit nor a second damage cost what the refused files hold.
    EXPECT_EQ(ReadAll(Path("Prog/duvuvi_damaged.dat")), "bad");
    EXPECT_EQ(ReadAll(Path("Prog/duvuvi_damaged_1.dat")), "bad again");
    EXPECT_EQ(ReadAll(Path("Prog/Support/duvuvi_bk_damaged.dat")), "also bad");
    EXPECT_EQ(ReadAll(Path("Prog/duvuvi.dat")), ReadAll(Path("Prog/Support/duvuvi_bk.dat")));
    EXPECT_TRUE(LoadDataFile(Path("Prog/duvuvi.dat")));
}

TEST_F(StartupExitTest, RefusedSecondDataFileIsKeptAsideAndReadFromItsBackup)
{
    const ScopedSetting<CDataFileA> secondFile{DataFileA};
    const ScopedSetting<QString> startupPassword{StartupPassword};
    const ScopedSetting<std::array<quint32, 16>> customColors{CustomColors};
    SetUpDataFolders();
    const QString path = Path("Prog/duvuvi.daa");
    WriteAll(path, "bad");
    WriteAll(Path("Prog/Support/duvuvi_bk.daa"), DataFixture(u"second-data-full.daa"_s));
    BackupDatDaa = 1;
    ModalRecorder boxes;
    EXPECT_TRUE(app.LoadSecondDataFile(path));
    EXPECT_EQ(boxes.texts(), QStringList({StringTableText(59421), KeptBox(Path("Prog/duvuvi_damaged.daa")),
                                          StringTableText(59883).replace("%1", "duvuvi_bk.daa")}));
    EXPECT_TRUE(app.secondDataFileLoadFailed);
    const QString passwordFromBackup = StartupPassword;
    EXPECT_FALSE(passwordFromBackup.isEmpty());

    // The exit writes what the backup held in a new file and leaves the backup and the refused
    // file as they were.
    EXPECT_TRUE(app.SaveSecondDataFile(path, true));
    EXPECT_EQ(ReadAll(Path("Prog/Support/duvuvi_bk.daa")), DataFixture(u"second-data-full.daa"_s));
    EXPECT_EQ(ReadAll(Path("Prog/duvuvi_damaged.daa")), "bad");
    StartupPassword.clear();
    EXPECT_TRUE(DataFileA.LoadDataFileA(path));
    EXPECT_EQ(StartupPassword, passwordFromBackup);
}

TEST_F(StartupExitTest, SecondDataFileWithoutBackupFailsAndAReadOneWritesItsBackupAtExit)
{
    const ScopedSetting<CDataFileA> secondFile{DataFileA};
    const ScopedSetting<QString> startupPassword{StartupPassword};
    const ScopedSetting<std::array<quint32, 16>> customColors{CustomColors};
    SetUpDataFolders();
    const QString path = Path("Prog/duvuvi.daa");
    const QString backup = Path("Prog/Support/duvuvi_bk.daa");
    BackupDatDaa = 1;
    {
        StartupData refused;
        WriteAll(path, "bad");
        ModalRecorder boxes;
        EXPECT_FALSE(refused.LoadSecondDataFile(path));
        EXPECT_EQ(boxes.texts(), QStringList({StringTableText(59421), KeptBox(Path("Prog/duvuvi_damaged.daa"))}));
        EXPECT_TRUE(refused.SaveSecondDataFile(path, true));
        EXPECT_FALSE(QFile::exists(backup));
    }
    StartupData read;
    WriteAll(path, DataFixture(u"second-data-full.daa"_s));
    EXPECT_TRUE(read.LoadSecondDataFile(path));
    EXPECT_FALSE(read.secondDataFileLoadFailed);
    EXPECT_TRUE(read.SaveSecondDataFile(path, false));
    EXPECT_FALSE(QFile::exists(backup));
    EXPECT_TRUE(read.SaveSecondDataFile(path, true));
    EXPECT_EQ(ReadAll(backup), ReadAll(path));
    // A path left empty by the start-up reads and writes nothing.
    EXPECT_TRUE(read.LoadSecondDataFile(QString()));
    EXPECT_FALSE(read.SaveSecondDataFile(QString(), true));
}

// Every way a data file can be refused at start-up: the file comes through the exit byte for byte
// under the name the user was shown, and the exit writes a new, readable file in its place.
TEST_F(StartupExitTest, RefusedDataFileIsKeptAsideWhateverTheDamage)
{
    const QByteArray full = DataFixture(u"program-data-full.dat"_s);
    const qsizetype openWithStart = 184;  // the end of the account slots, the first section
    QByteArray negativeOpenWith = full;
    qToLittleEndian<qint32>(-1, negativeOpenWith.data() + openWithStart);
    QByteArray noAccountSlots = full;
    qToLittleEndian<qint32>(0, noAccountSlots.data());
    struct Damage {
        const char* name;
        QByteArray bytes;
        bool readFails;
    };
    const Damage damages[] = {
        {"cut inside a section", full.left(openWithStart + 6), false},
        {"negative open-with count", negativeOpenWith, false},
        {"account slot count of 0", noAccountSlots, false},
        {"shorter than one count", "\x01\x02", false},
        {"empty", QByteArray(), false},
        {"longer than the reader takes", full + QByteArray(0x3C000, '\0'), false},
        {"read error", full, true},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        QTemporaryDir install;
        DataFolderInput.programFilePath = install.path() + "/Prog/duvuvi.exe";
        const QString dataFile = install.path() + "/Prog/duvuvi.dat";
        const QString kept = install.path() + "/Prog/duvuvi_damaged.dat";
        ASSERT_TRUE(QDir().mkpath(install.path() + "/Prog"));
        WriteAll(dataFile, damage.bytes);
        BackupDatDaa = 1;
        DataFile = CDataFile();
        ModalRecorder boxes;
        platform::FileFaultHook previous;
        if (damage.readFails) {
            previous = platform::SetFileFaultHook([dataFile](platform::FileOp op, const QString& path) {
                return op == platform::FileOp::Read && path == dataFile;
            });
        }
        app.LoadStartupData();
        if (damage.readFails)
            platform::SetFileFaultHook(previous);
        EXPECT_TRUE(boxes.texts().contains(KeptBox(kept))) << boxes.texts().join('\n').toStdString();
        EXPECT_EQ(boxes.texts().constLast(), StringTableText(204));

        app.SaveExitData();
        EXPECT_TRUE(QFileInfo::exists(kept));
        EXPECT_EQ(ReadAll(kept), damage.bytes);
        ModalRecorder reload;
        EXPECT_TRUE(LoadDataFile(dataFile));
        EXPECT_EQ(reload.count(), 0);
        EXPECT_EQ(ReadAll(GetDataFileBackupPath()), ReadAll(dataFile));
    }
}

TEST_F(StartupExitTest, RefusedDataFileThatCannotBeMovedIsNeverWritten)
{
    ASSERT_TRUE(QDir().mkpath(Path("Prog/Support")));
    WriteAll(Path("Prog/duvuvi.dat"), "bad");
    WriteAll(Path("Prog/Support/duvuvi_bk.dat"), "backup that is also bad");
    // Every name the file could be moved to is taken.
    WriteAll(Path("Prog/duvuvi_damaged.dat"), "older");
    for (int i = 1; i <= 1999; ++i)
        WriteAll(Path(u"Prog/duvuvi_damaged_%1.dat"_s.arg(i)), "older");
    BackupDatDaa = 1;
    ModalRecorder boxes;
    app.LoadStartupData();
    EXPECT_TRUE(boxes.texts().contains(KeptBox(Path("Prog/duvuvi.dat")))) << boxes.texts().join('\n').toStdString();
    DataFile.openWithPrograms = {u"/usr/bin/viewer"_s};
    app.SaveExitData();
    EXPECT_EQ(ReadAll(Path("Prog/duvuvi.dat")), "bad");
    EXPECT_EQ(ReadAll(Path("Prog/Support/duvuvi_bk_damaged.dat")), "backup that is also bad");
    EXPECT_FALSE(QFileInfo::exists(Path("Prog/Support/duvuvi_bk.dat")));
    EXPECT_TRUE(services.calls.contains("SaveAccountSettingsFile +locks"));
}

// A mask that lets others read: the data folder is still the user's alone, and what the user
// saves elsewhere still follows the mask.
TEST_F(StartupExitTest, NewDataFolderIsTheUsersAlone)
{
    UmaskForTest mask(022);
    DataFolderInput.multiUserDataFolder = Path("Users/u1/");
    WriteProfile("BackupDatDaa=1\r\n");
    app.LoadStartupData();
    app.SaveExitData();
    ASSERT_TRUE(WriteBufferToFile(DataFolders.attachmentFolder + "mail.bin", "attachment", false));
    ASSERT_TRUE(WriteBufferToFile(DataFolders.smtpLog, "log line", true));
    ASSERT_TRUE(CreateFolderPath(Path("Saved/Mail/")));
    ASSERT_TRUE(WriteBufferToFile(Path("Saved/Mail/mail.bin"), "attachment", false));

    EXPECT_EQ(ModeOf(Path("Users")), 0755u);  // above the data folder
    for (const char* folder :
         {"u1", "u1/Support", "u1/Attachment", "u1/Address", "u1/Template", "u1/Account", "u1/Macro", "u1/Log",
          "u1/Log/Send", "u1/Log/Receive", "u1/Log/Filter", "u1/Work", "u1/Source", "u1/Plugins", "u1/Option"})
        EXPECT_EQ(ModeOf(Path("Users/") + folder), 0700u) << folder;
    for (const char* file :
         {"u1/duvuvi.dat", "u1/Support/duvuvi_bk.dat", "u1/Attachment/mail.bin", "u1/Support/smtp.log"})
        EXPECT_EQ(ModeOf(Path("Users/") + file), 0600u) << file;
    EXPECT_EQ(ModeOf(Path("Saved/Mail")), 0755u);
    EXPECT_EQ(ModeOf(Path("Saved/Mail/mail.bin")), 0644u);
}

// Modes that an installation already has are its owner's choice: a stricter folder stays as it
// is, and so does a folder or data file someone opened wider.
TEST_F(StartupExitTest, ExistingDataFolderKeepsItsModes)
{
    UmaskForTest mask(022);
    ASSERT_TRUE(QDir().mkpath(Path("Prog/Macro")));
    ASSERT_TRUE(QDir().mkpath(Path("Prog/Address")));
    WriteAll(Path("Prog/duvuvi.dat"), DataFixture(u"program-data-full.dat"_s));
    const std::pair<const char*, mode_t> existing[]
        = {{"Prog", 0750}, {"Prog/Macro", 0500}, {"Prog/Address", 0755}, {"Prog/duvuvi.dat", 0640}};
    for (const auto& [name, mode] : existing)
        ASSERT_EQ(::chmod(QFile::encodeName(Path(name)).constData(), mode), 0) << name;
    app.LoadStartupData();
    app.SaveExitData();
    for (const auto& [name, mode] : existing)
        EXPECT_EQ(ModeOf(Path(name)), mode) << name;
    EXPECT_EQ(ModeOf(Path("Prog/Option")), 0700u);
    EXPECT_EQ(ReadAll(Path("Prog/duvuvi.dat")), DataFixture(u"program-data-full.dat"_s));
}

TEST_F(StartupExitTest, WithoutAProgramPathNoDataFileIsReadOrWritten)
{
    DataFolderInput.programFilePath = QString(600, QChar('x'));
    app.LoadStartupData();
    app.SaveExitData();
    EXPECT_FALSE(services.calls.join('\n').contains("LoadDataFile"));
    EXPECT_TRUE(services.calls.contains("LoadAccountSettingsFile"));
    EXPECT_FALSE(services.calls.join('\n').contains("SaveAccountSettingsFile"));
}

TEST_F(StartupExitTest, MinimisingGoesThroughTheShellOnlyWhenAsked)
{
    StartWithMinimized = 0;
    MinimizeMainWindowAtStart();
    StartWithMinimized = 1;
    MinimizeMainWindowAtStart();
    EXPECT_EQ(services.calls, QStringList({"MinimizeMainWindow"}));
}

TEST(MailWindowTemplate, RecordsTheMailWindowAndMakesItsFrameWithTheInstalledMaker)
{
    QObject frame;
    {
        StartupData app;
        app.RegisterMailWindowTemplate();
        ASSERT_EQ(app.docTemplates.size(), 1u);
        ASSERT_EQ(MailWindowTemplate, app.docTemplates[0].get());
        EXPECT_EQ(MailWindowTemplate->resourceId, 128);
        EXPECT_EQ((QStringList{MailWindowTemplate->documentClass, MailWindowTemplate->frameClass,
                               MailWindowTemplate->viewClass}),
                  (QStringList{u"CTesmoDoc"_s, u"CChildFrame"_s, u"CView"_s}));
        // No mail window is built yet: the template opens none.
        EXPECT_EQ(MailWindowTemplate->createFrame(), nullptr);
        // A maker installed after the start-up is the one the template asks.
        const FrameFactory previous = SetMailWindowFrameFactory([&] { return &frame; });
        EXPECT_EQ(MailWindowTemplate->createFrame(), &frame);
        SetMailWindowFrameFactory(previous);
    }
    // The global never outlives the application that registered it.
    EXPECT_EQ(MailWindowTemplate, nullptr);
}
