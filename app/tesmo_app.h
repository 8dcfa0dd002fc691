#pragma once
// The application object: the command line, the data folder and the one instance, the start-up and
// the shut-down, the main frame and the mail window it makes, and the application's own commands.
// What it loads and saves of the data folder is the foundation's part of it (StartupData).

#include "foundation/data_folder.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <memory>

class CTesmoApp : public StartupData {
public:
    CTesmoApp() = default;
    ~CTesmoApp() override = default;
    CTesmoApp(const CTesmoApp&) = delete;
    CTesmoApp& operator=(const CTesmoApp&) = delete;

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

    // TRUE when another instance runs and this process must end: handedOver tells whether it took
    // this start's request; when it did not, a message said so.
    bool HandOverToRunningInstance(int multiInstance, int convToLongFileName);
    bool IsFirstInstance();
    // The requests of later starts, held since IsFirstInstance, are carried out from now on.
    void TakeLaterStartRequests();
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
    // The program's message boxes: on the screen unless the console form was chosen (a run that
    // closes itself, tests); installed first of all, so that a start refused early says why.
    bool consoleMessageBoxes = false;
    std::shared_ptr<class InstalledMessageBoxes> messageBoxes;
    // Set when a program already running took this start's request: this one ends, and did not
    // fail. Set by HandOverToRunningInstance.
    bool handedOver = false;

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
    // The body of the New command and the frame's new message: a composition with the account's
    // automatic Cc and Bcc and the selected folder's template, else the default signature
    // (fromDrop: the signature only, and the frame is told to take the dropped files).
    void NewMessage(bool fromDrop);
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
