#pragma once
// The data folder: the paths of its sub-folders and files, which every part of the program uses,
// and the two sequences that load the settings, the data files and the lists at start-up and write
// them back at exit. Folder paths end in '/'. The paths are formed once, on the interface thread,
// before any worker exists, and do not change afterwards.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <functional>
#include <memory>
#include <vector>

struct DataFolderPaths {
    QString dataFile;          // the program data file: the program's path with the extension "dat"
    QString baseFolder;        // the folder of the data file
    QString supportFolder;     // base + "Support/"
    QString smtpLog;           // support + "smtp.log"
    QString pop3Log;           // support + "pop3.log"
    QString nntpLog;           // support + "nntp.log"
    QString imap4Log;          // support + "imap4.log"
    QString socketLog;         // support + "socket.log"
    QString outgoingTextCopy;  // support + "korvi$.tmp1", the last outgoing text while MakeLocalMail is on
    QString attachmentFolder;  // base + "Attachment/"
    QString addressFolder;     // base + "Address/"
    QString templateFolder;    // base + "Template/"
    QString accountFolder;     // base + "Account/"
    QString macroFolder;       // base + "Macro/"
    QString sendLogFolder;     // base + "Log/Send/"
    QString receiveLogFolder;  // base + "Log/Receive/"
    QString filterLogFolder;   // base + "Log/Filter/"
    QString workFolder;        // base + "Work/"
    QString sourceFolder;      // base + "Source/"
    QString dataFolder;        // the base folder, kept as a path of its own
    QString pluginFolder;      // base + "Plugins/", created only with EnPlugins on
    QString optionFolder;      // base + "Option/"
    QString htmlWorkFileName;  // the reading view's HTML file in the work folder
};

extern DataFolderPaths DataFolders;

// What the shell fixes before the data folder is laid out.
struct DataFolderInputs {
    // The program's own file path; empty takes the running program's.
    QString programFilePath;
    // The user's data folder when the multi-user data folder is in use (the shell's switch is on
    // and a data folder was given), else empty.
    QString multiUserDataFolder;
    // The shell's [Settings] switch EnPlugins (default 1): the plug-in folder is created only with it on.
    int EnPlugins = 1;
};

extern DataFolderInputs DataFolderInput;

// The program's own file path: DataFolderInput's when given, else the running program's; empty
// without an application object.
QString ProgramFilePath();

// The program path with its three-character extension replaced by ext ("dat", "daa"); a path
// whose file name has no such extension gets "." + ext appended.
QString ProgramPathWithExtension(const QString& programPath, const QString& ext);

// The folder (with or without its final '/') joined with a file name.
QString JoinFolderAndFileName(const QString& folder, const QString& fileName);

// Replaces path by the folder joined with path's file name.
void RebaseToDataFolder(QString& path, const QString& folder);

// The data folder named by the command line's data-folder option: every "%DIDAVIREDUZIV%" (in
// any case) replaced by the login name of the user running the program, with a trailing '/'.
// Empty when the option holds no token or the login name cannot be found.
QString UserDataFolderFromOption(const QString& option);
// The login name of the user running the program; empty when it cannot be found.
QString LogonUserName();

// Forms every path of DataFolders in order and creates the folders that must exist. True when
// all exist; false at the first one that cannot be made (it and the later paths stay empty).
bool SetUpDataFolders();

// Base folder + name ("Log/Send/"), created when missing; empty when it cannot be created.
QString GetDataSubFolder(const QString& name);

// "$i" + the last 6 digits of the time in seconds (all of them when there are 6 or fewer) +
// ".html".
QString MakeHtmlWorkFileName();
QString MakeHtmlWorkFileName(qint64 secondsSinceEpoch);

// The support folder + the data file's name in lower case with "_bk" before its extension; empty
// while the support folder or the file is not known.
QString GetDataFileBackupPath();
QString GetSecondDataFileBackupPath(const QString& secondDataFilePath);

// What the start-up and the exit need of the subsystems above the foundation: the account
// table, the shell's windows and resources, the templates, the rule lists, the address book and
// the user tools. The application installs one object; until then every step does nothing.
class StartupExitServices {
public:
    virtual ~StartupExitServices() = default;

    // Accounts and transport.
    virtual bool GetValidAccountIndex(int slot, int& firstUsedSlot)
    {
        (void)slot, (void)firstUsedSlot;
        return true;
    }
    virtual void SetDefaultAccountPaths(int slot) { (void)slot; }
    virtual void LoadAccountSettingsFile() {}
    virtual void SaveAccountSettingsFile() {}
    virtual void LoadDialUpLibrary() {}

    // Application shell. LoadPopupMenus loads the menus by resource id and gives the item count of
    // the first sub-menu of each menu of trimmedMenus.
    virtual std::array<int, 5> LoadPopupMenus(const std::array<int, 10>& menus, const std::array<int, 5>& trimmedMenus)
    {
        (void)menus, (void)trimmedMenus;
        return {};
    }
    virtual void LoadApplicationIcon(int resourceId) { (void)resourceId; }
    virtual void LoadTriangleBitmaps(int upResource, int downResource) { (void)upResource, (void)downResource; }
    virtual void DeleteTriangleBitmaps() {}
    // Major and minor version of the desktop shell; 0 and 0 when it has none.
    virtual std::array<int, 2> ReadShellVersion() { return {0, 0}; }
    virtual void MinimizeMainWindow() {}

    // Editor and composition: the six template title indexes.
    virtual void LoadTemplateIndexes() {}
    virtual void SaveTemplateIndexes() {}

    // Rules and search.
    virtual void LoadRejectList() {}
    virtual void LoadSpamList() {}
    virtual void LoadSimpleSortingList() {}
    virtual void SaveRejectList() {}
    virtual void SaveSpamList() {}

    // Address book.
    virtual void MigrateDefaultAddressBookName() {}
    virtual void ReadNicknameFile() {}

    // Extensions.
    virtual void LoadUserTools() {}
};

// Null restores the services that do nothing. Returns the previous one.
StartupExitServices* SetStartupExitServices(StartupExitServices* services);

// A document template: the resource of its menu, icon and title, the class names of its
// document, frame and view, and the maker of its frame window. The window's own subsystem
// installs the maker when it is built; a template without one opens no window.
using FrameFactory = std::function<QObject*()>;
struct CDocTemplate {
    int resourceId = 0;
    QString documentClass;
    QString frameClass;
    QString viewClass;
    FrameFactory createFrame;
};

// The mail window installs the maker of its frame; an empty one removes it. Returns the previous.
FrameFactory SetMailWindowFrameFactory(FrameFactory factory);

// What the start-up and the exit load and save of the data folder, for the application object
// (app/tesmo_app.h), which is one: its start-up calls LoadStartupData and RegisterMailWindowTemplate,
// its exit SaveExitData. The steps that belong to the subsystems above run through the installed
// StartupExitServices.
class StartupData {
public:
    StartupData() = default;
    virtual ~StartupData();
    StartupData(const StartupData&) = delete;
    StartupData& operator=(const StartupData&) = delete;

    // The ini profile of the [Mailer] settings; the shell sets it before the start-up.
    QString profilePath;
    // Set when the second data file failed to load at start-up; the exit then writes no backup
    // of either data file.
    bool secondDataFileLoadFailed = false;
    // A refused second data file that could not be moved aside: no save of this run writes it.
    QString secondDataFileUnwritable;

    // The item counts of the first sub-menus of menus 172, 221, 173, 174 and 220 at load time.
    std::array<int, 5> menuItemCounts{};
    std::array<int, 2> shellVersion{};
    // The document templates in the order the start-up registers them.
    std::vector<std::unique_ptr<CDocTemplate>> docTemplates;

    // Lays out the data folder and loads the settings, the program data file, the default
    // account, the locks, the menus and resources and the lists, in this order.
    void LoadStartupData();
    // Saves the settings, the program data file, the default account, the template indexes and
    // the rule lists, then deletes the locks.
    void SaveExitData();
    // Reads the second data file at start-up. When it is refused it is moved aside and, when its
    // backup exists, the user is told (59883) and the backup is read instead. FALSE when neither
    // could be read; an empty path or a missing file reads nothing and gives TRUE.
    bool LoadSecondDataFile(const QString& path);
    // Writes the second data file; the exit's save (atExit) also writes its backup when
    // BackupDatDaa is on and the file did not fail to load. FALSE when nothing was written.
    bool SaveSecondDataFile(const QString& path, bool atExit);
    // Makes the mail window's template (document CTesmoDoc, frame CChildFrame, plain view),
    // keeps it in MailWindowTemplate and adds it to docTemplates.
    void RegisterMailWindowTemplate();
};

// The mail window's template while the application that registered it lives; else null.
extern CDocTemplate* MailWindowTemplate;

// Minimises the main window when StartWithMinimized is on.
void MinimizeMainWindowAtStart();

// The pop-up menus that the start-up loads, and those whose first sub-menu's item count it keeps.
constexpr std::array<int, 10> kStartupPopupMenus = {149, 171, 172, 221, 173, 174, 220, 222, 257, 258};
constexpr std::array<int, 5> kTrimmedPopupMenus = {172, 221, 173, 174, 220};
constexpr int kApplicationIconResource = 194;
constexpr int kMailWindowTemplateResource = 128;
