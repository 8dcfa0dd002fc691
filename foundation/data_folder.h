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

// The application object: its start-up calls LoadStartupData and RegisterMailWindowTemplate,
// its exit SaveExitData. The steps that belong to the subsystems above run through the installed
// StartupExitServices.
class CTesmoApp {
public:
    CTesmoApp() = default;
    ~CTesmoApp();
    CTesmoApp(const CTesmoApp&) = delete;
    CTesmoApp& operator=(const CTesmoApp&) = delete;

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

    // ==== Application shell: the members below are defined in app/.
    // ---- Command line, data folder and single instance (app/command_line.cpp and beside it)

    // What the command line asks of this start: filled by ParseCommandLine.
    struct CommandLineBlock {
        // The flag word: the account number of /T in the low 16 bits, and the two switches.
        static constexpr int kAccountNumberMask = 0xFFFF;
        static constexpr int kSendFlag = 0x10000;    // /S
        static constexpr int kAttachFlag = 0x20000;  // /E

        QString address;       // /A: an address, a mailto: URL or a news URL
        QString fileArgument;  // one path, or several absolute paths separated by blanks
        int line = 0;          // /L
        int column = 0;        // /C
        int quiet = 0;         // /Q
        QString macroName;     // /M
        int flags = 0;

        int AccountNumber() const { return flags & kAccountNumberMask; }
    };
    CommandLineBlock commandLine;
    // The command line as one text (the arguments after the program's name); empty takes the
    // running program's arguments.
    QString commandLineText;
    // The logged-on user's name, found while the data folder is set up.
    QString logonUserName;
    // The instance lock and server, and the data folder's lock: held from the moment they are
    // taken to the end of the run.
    std::shared_ptr<class RunningInstance> runningInstance;
    std::shared_ptr<class DataFolderLock> dataFolderLock;
    // ConvToLongFileName as the start read it, for the requests of later starts.
    int handOverConvToLongFileName = 1;

    // The command line text this start reads: commandLineText, else the running program's.
    QString CommandLineText() const;
    void ParseCommandLine();
    // The macro to run for a name given from outside: empty (after a message) unless it ends with
    // the user's macro ID, which is taken off.
    QString CheckMacroName(const QString& name) const;

    // The user's data folder and the administration folder, then the administration profile's
    // hook. TRUE when the folder is usable; else a message was shown.
    bool PrepareUserFolder();
    bool SetUpUserDataFolder();
    // FALSE (after a message) when the data folder belongs to the older edition.
    bool RefuseClassicDataFolder();
    // The administration profile: read and applied, or with nothing fixed in a single-user
    // installation. FALSE when it could not be read (the message was shown).
    bool LoadAdministrationProfile();
    // The ini profile in the data folder.
    void SetProfilePath();
    // Holds the data folder for this process; FALSE (after a message) when another process holds it.
    bool LockDataFolder();
    bool CheckDataFolderWritable();

    // TRUE when another instance took this start's request and this process must end.
    bool HandOverToRunningInstance(int multiInstance, int convToLongFileName);
    bool IsFirstInstance();
    bool SendDdeOpen(const QString& argument);
    // A request of a later start, in the running instance.
    bool OnDDECommand(const QString& command, int convToLongFileName);

    // ---- (end of command line)

    // ---- The [Settings] section (app/settings_section.cpp)
    // Reads the [Settings] section of the profile at profilePath: the main frame's BeepSoundType
    // first, then every key of LoadFrameSettings, with the workspace path.
    void LoadSettingsSection();
    // Writes the [Settings] keys the exit keeps (SaveFrameSettings, with the main frame's placement
    // when it kept one at its close) through the writer installed with SetIniValueWriter (the
    // exit's in-memory sections), else straight into the profile.
    void SaveSettingsSection();
    // ---- (end of [Settings])

    // ---- Start-up and shut-down (app/tesmo_app.cpp)
    // Set when the start-up stopped before it had loaded what the exit would save: the exit then
    // saves nothing and frees only what was made.
    bool startFailed = false;
    // Set once the settings, the data files and the lists were loaded; the exit writes only what
    // the start-up read, so a start that stopped half-way never replaces the user's files with
    // defaults.
    bool startupDataLoaded = false;
    // The second data file (".daa") and the temporary work file (".tm1") in the data folder.
    QString secondDataFilePath;
    QString workFilePath;
    // The main frame and the mail window, made by the start-up and owned by it.
    std::shared_ptr<class CMainFrame> mainFrame;
    class CChildFrame* mailWindow = nullptr;
    // What later starts ask of this one, carried out on the main frame and the mail window.
    std::shared_ptr<class InstanceRequestHandler> instanceRequests;
    // The services the shell's jobs reach in the program, installed before the data file is read.
    std::shared_ptr<class ProgramServices> programServices;

    // The start-up: FALSE ends the program (the exit still runs).
    bool InitInstance();
    // The shut-down; the program's exit code.
    int ExitInstance();
    void InitSharedBuffers();
    void ReleaseSharedBuffers();
    // TLS is there for the protocols; FALSE with the error text otherwise.
    bool LoadSecurityInterface(QString& error);
    // ---- (end of start-up)

    // ---- The application's commands (app/app_commands.cpp, app/recent_file_list.cpp,
    //      app/app_file_dialogs.cpp). The composition windows, the workspace, the editors and the
    //      plug-ins are reached through AppCommandNeighbours (app/app_command_neighbours.h).
    // Runs one command of the application's own (new, open, recent files, frequent folders,
    // help); false when the id is not one of them.
    bool OnCommand(int id);
    // Whether the application's command can run now; false for an id not of the application.
    bool IsCommandEnabled(int id) const;
    // The menu texts of the recent-file entries, newest first, each with its number as the
    // mnemonic ("&1 ...", "1&0 ..."); the menu shows them as ids 57616 on.
    QStringList RecentFileMenuTexts() const;

    // A new message in a composition window; an automation object's new message (no folder
    // filling, no editors, no plug-in event): the document, or null when none was opened.
    void OnFileNew();
    class CTesmoDoc* NewMessageForAutomation();
    // The Open command: the names from the file dialog (or from the macro being played).
    void OnFileOpen();
    // A recent-file command (57616 on); false when the id names no entry.
    bool OnOpenRecentFile(int id);
    // The index-th set frequently used folder (0-3) becomes the next file dialog's folder.
    // With Ctrl held and a composition active, that composition's Save As runs instead of Open.
    void OnFrequentFolder(int index, bool controlHeld);
    void OnHelp();
    void OnHelpIndex();
    // The help commands: a context request (1) and the contents (11).
    void WinHelp(quintptr data, int command);
    // Nothing is left to do when the event loop idles: the menus ask for their state as they open.
    bool OnIdle(int count);
    // The composition document of the file (the one already open, else a new one); null when
    // it could not be opened.
    class CTesmoDoc* OpenDocumentFile(const QString& path);
    class CTesmoDoc* OpenFileFromList(const QString& path);
    // The file dialogs. Open: up to kMaxOpenFileNames full paths, empty when cancelled. Save:
    // one path (empty when cancelled) with the dialog's open mode and character code.
    QStringList PromptOpenFileNames(const QString& title);
    QString PromptSaveFileName(const QString& title, const QString& fileName, int* openMode = nullptr,
                               int* codeChoice = nullptr);
    // The help file: helpFilePath (empty: the program's name with ".hlp"), its ".hlp" ending
    // made ".chm" with EnHtmlHelp on.
    QString HelpFilePath() const;
    QString helpFilePath;

    // The profile functions on profilePath.
    int GetProfileInt(const QString& section, const QString& key, int defaultValue) const;
    QString GetProfileString(const QString& section, const QString& key, const QString& defaultText = {}) const;
    bool WriteProfileInt(const QString& section, const QString& key, int value);
    bool WriteProfileString(const QString& section, const QString& key, const QString& value);
    // The recent-file list of the profile, with room for count (1-16) files; written back by
    // SaveStdProfileSettings after the exit's own write of the profile.
    void LoadStdProfileSettings(int count);
    bool SaveStdProfileSettings();
    void AddToRecentFileList(const QString& path);

    static constexpr int kMaxOpenFileNames = 10;
    std::shared_ptr<class CRecentFileList> recentFileList;
    // The read-only box of the last Open dialog, handed to each document opened from it.
    int openReadOnly = 0;
    // The folder a frequent-folder command chose for the next file dialog only, and the folder
    // the last dialog ended in.
    QString frequentFolderOnce;
    QString lastDialogFolder;
    // The filter the user chose last (from 1).
    int fileDialogFilterIndex = 1;
    // ---- (end of the application's commands)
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
