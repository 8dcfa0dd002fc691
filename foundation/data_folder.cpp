#include "foundation/data_folder.h"

#include "foundation/folder_operations.h"
#include "foundation/global_locks.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "foundation/program_data_file.h"
#include "foundation/second_data_file.h"
#include "platform/file.h"
#include "resources/string_ids.h"
#include "platform/seam.h"

#include <QCoreApplication>
#include <QDateTime>
#include <pwd.h>
#include <unistd.h>
#include <utility>

using namespace Qt::StringLiterals;

DataFolderPaths DataFolders;
DataFolderInputs DataFolderInput;

namespace {

// The platform's buffer for the program's path: a path that fills it counts as unreadable.
constexpr qsizetype kProgramPathBuffer = 522;

constexpr char16_t kUserNameToken[] = u"%DIDAVIREDUZIV%";

StartupExitServices noStartupExitServices;
platform::Seam<StartupExitServices> startupExitServicesSeam{"StartupExitServices", &noStartupExitServices};

StartupExitServices& CurrentStartupExitServices()
{
    return *startupExitServicesSeam.Get();
}

// True when the folder (ending in '/') exists or could be created.
bool MakeFolder(const QString& folder)
{
    if (FolderExists(folder))
        return true;
    return CreateFolderPath(folder) && FolderExists(folder);
}

// A data file that could not be read may still hold the account slots or the start-up password,
// and the exit would write the defaults over it: it is moved to a free name beside itself
// (title + "_damaged"), out of the way of every later save, and the user is told where it is.
// Returns FALSE when it cannot be moved: it stays where it is, and the caller keeps every save of
// this run off it.
bool MoveRefusedDataFileAside(const QString& path)
{
    QString kept
        = MakeUniqueFileName(GetPathFolder(path) + GetPathFileTitle(path) + u"_damaged"_s + GetPathExtension(path));
    const bool moved = !kept.isEmpty() && MoveFileIfTargetAbsent(path, kept);
    MessageBoxByStringId(RefusedDataFileKeptStringId, MB_OK, moved ? kept : path);
    return moved;
}

void KeepRefusedDataFile(const QString& path)
{
    if (!MoveRefusedDataFileAside(path))
        KeepDataFileUnwritten(path);
}

// Reads a data file; one that exists and is refused is kept aside.
bool LoadDataFileOrKeepIt(const QString& path)
{
    if (LoadDataFile(path))
        return true;
    if (FileExists(path))
        KeepRefusedDataFile(path);
    return false;
}

// Reads the program data file; when it is refused and its backup exists, says so and reads the
// backup instead. Only when neither can be read does the start-up ask for the administrator.
void LoadProgramDataFile()
{
    if (LoadDataFileOrKeepIt(DataFolders.dataFile))
        return;
    const QString backup = GetDataFileBackupPath();
    if (!backup.isEmpty() && FileExists(backup) && !PathIsFolder(backup)) {
        MessageBoxByStringId(ReadingBackupFileStringId, MB_OK, GetPathFileName(backup));
        if (LoadDataFileOrKeepIt(backup))
            return;
    }
    MessageBoxById(ContactAdministratorStringId, MB_OK);
}

QString BackupPathOf(const QString& dataFilePath)
{
    if (DataFolders.supportFolder.isEmpty() || dataFilePath.isEmpty())
        return {};
    QString name = GetPathFileName(dataFilePath).toLower();
    const qsizetype dot = name.lastIndexOf('.');
    name.insert(dot >= 0 ? dot : name.size(), u"_bk"_s);
    return DataFolders.supportFolder + name;
}

}  // namespace

QString ProgramFilePath()
{
    if (!DataFolderInput.programFilePath.isEmpty())
        return DataFolderInput.programFilePath;
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}

QString ProgramPathWithExtension(const QString& programPath, const QString& ext)
{
    const QString name = GetPathFileName(programPath);
    if (name.size() >= 5 && name.at(name.size() - 4) == '.')
        return programPath.chopped(3) + ext;
    return programPath + '.' + ext;
}

QString JoinFolderAndFileName(const QString& folder, const QString& fileName)
{
    if (folder.isEmpty() || folder.endsWith('/'))
        return folder + fileName;
    return folder + '/' + fileName;
}

void RebaseToDataFolder(QString& path, const QString& folder)
{
    path = JoinFolderAndFileName(folder, GetPathFileName(path));
}

QString LogonUserName()
{
    if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_name && *entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    for (const char* variable : {"LOGNAME", "USER"}) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty())
            return name;
    }
    return {};
}

QString UserDataFolderFromOption(const QString& option)
{
    const QString token = QString::fromUtf16(kUserNameToken);
    if (!option.contains(token, Qt::CaseInsensitive))
        return {};
    const QString name = LogonUserName();
    // The name becomes a folder level: it must not climb out of the pattern's folder.
    if (name.isEmpty() || name == "." || name == ".." || name.contains('/') || name.contains(QChar(0)))
        return {};
    QString folder = option;
    folder.replace(token, name, Qt::CaseInsensitive);
    if (!folder.endsWith('/'))
        folder += '/';
    return folder;
}

QString GetDataSubFolder(const QString& name)
{
    if (DataFolders.baseFolder.isEmpty())
        return {};
    const QString folder = DataFolders.baseFolder + name;
    return MakeFolder(folder) ? folder : QString();
}

bool SetUpDataFolders()
{
    DataFolders = DataFolderPaths();
    DataFolderPaths& p = DataFolders;
    platform::SetPrivateFolder(QString());

    const QString programPath = ProgramFilePath();
    if (programPath.isEmpty() || programPath.size() >= kProgramPathBuffer)
        return false;
    p.dataFile = ProgramPathWithExtension(programPath, u"dat"_s);
    if (!DataFolderInput.multiUserDataFolder.isEmpty())
        RebaseToDataFolder(p.dataFile, DataFolderInput.multiUserDataFolder);

    p.baseFolder = GetPathFolder(p.dataFile);
    const QString& base = p.baseFolder;
    // Passwords and mail live here: what the program creates from here down is the user's alone.
    platform::SetPrivateFolder(base);
    if (!MakeFolder(base + u"Support/"_s))
        return false;
    p.supportFolder = base + u"Support/"_s;
    p.smtpLog = p.supportFolder + u"smtp.log"_s;
    p.pop3Log = p.supportFolder + u"pop3.log"_s;
    p.nntpLog = p.supportFolder + u"nntp.log"_s;
    p.imap4Log = p.supportFolder + u"imap4.log"_s;
    p.socketLog = p.supportFolder + u"socket.log"_s;
    p.outgoingTextCopy = p.supportFolder + u"korvi$.tmp1"_s;

    const std::pair<QString DataFolderPaths::*, const char*> created[] = {
        {&DataFolderPaths::attachmentFolder, "Attachment/"}, {&DataFolderPaths::addressFolder, "Address/"},
        {&DataFolderPaths::templateFolder, "Template/"},     {&DataFolderPaths::accountFolder, "Account/"},
        {&DataFolderPaths::macroFolder, "Macro/"},
    };
    for (const auto& [member, name] : created) {
        const QString folder = base + QLatin1String(name);
        if (!MakeFolder(folder))
            return false;
        p.*member = folder;
        if (member == &DataFolderPaths::addressFolder)
            CurrentStartupExitServices().MigrateDefaultAddressBookName();
    }

    const std::pair<QString DataFolderPaths::*, const char*> subFolders[] = {
        {&DataFolderPaths::sendLogFolder, "Log/Send/"},     {&DataFolderPaths::receiveLogFolder, "Log/Receive/"},
        {&DataFolderPaths::filterLogFolder, "Log/Filter/"}, {&DataFolderPaths::workFolder, "Work/"},
        {&DataFolderPaths::sourceFolder, "Source/"},
    };
    for (const auto& [member, name] : subFolders) {
        const QString folder = GetDataSubFolder(QLatin1String(name));
        if (folder.isEmpty())
            return false;
        p.*member = folder;
    }

    p.dataFolder = base;

    if (DataFolderInput.EnPlugins) {
        const QString plugins = GetDataSubFolder(u"Plugins/"_s);
        if (plugins.isEmpty())
            return false;
        p.pluginFolder = plugins;
    } else {
        p.pluginFolder = base + u"Plugins/"_s;
    }

    const QString option = base + u"Option/"_s;
    if (!MakeFolder(option))
        return false;
    p.optionFolder = option;
    return true;
}

QString MakeHtmlWorkFileName(qint64 secondsSinceEpoch)
{
    QString digits = QString::number(secondsSinceEpoch);
    if (digits.size() > 6)
        digits = digits.right(6);
    return u"$i"_s + digits + u".html"_s;
}

QString MakeHtmlWorkFileName()
{
    return MakeHtmlWorkFileName(QDateTime::currentSecsSinceEpoch());
}

QString GetDataFileBackupPath()
{
    return BackupPathOf(DataFolders.dataFile);
}

QString GetSecondDataFileBackupPath(const QString& secondDataFilePath)
{
    return BackupPathOf(secondDataFilePath);
}

StartupExitServices* SetStartupExitServices(StartupExitServices* services)
{
    return startupExitServicesSeam.Set(services);
}

void StartupData::LoadStartupData()
{
    StartupExitServices& services = CurrentStartupExitServices();
    // A folder that could not be made shows up later, when a feature cannot write into it.
    SetUpDataFolders();
    LoadSettings(profilePath);
    if (!DataFolders.dataFile.isEmpty())
        LoadProgramDataFile();

    int usedSlot = ActiveAccountIndex;
    if (!services.GetValidAccountIndex(ActiveAccountIndex, usedSlot))
        ActiveAccountIndex = usedSlot;
    services.SetDefaultAccountPaths(ActiveAccountIndex);
    services.LoadAccountSettingsFile();

    InitGlobalLocks();

    menuItemCounts = services.LoadPopupMenus(kStartupPopupMenus, kTrimmedPopupMenus);
    services.LoadTemplateIndexes();
    services.ReadNicknameFile();
    services.LoadDialUpLibrary();
    services.LoadApplicationIcon(kApplicationIconResource);
    services.LoadUserTools();
    if (UseColorTriangle)
        services.LoadTriangleBitmaps(328, 329);
    else
        services.LoadTriangleBitmaps(319, 320);
    shellVersion = services.ReadShellVersion();
    services.LoadRejectList();
    services.LoadSpamList();
    services.LoadSimpleSortingList();
    DataFolders.htmlWorkFileName = MakeHtmlWorkFileName();
    if (OffHtmlOnThisAction)
        DisplayHtmlMail = 0;
}

bool StartupData::LoadSecondDataFile(const QString& path)
{
    if (path.isEmpty() || DataFileA.LoadDataFileA(path))
        return true;
    secondDataFileLoadFailed = true;
    if (FileExists(path) && !MoveRefusedDataFileAside(path))
        secondDataFileUnwritable = path;
    const QString backup = GetSecondDataFileBackupPath(path);
    if (backup.isEmpty() || !FileExists(backup) || PathIsFolder(backup))
        return false;
    MessageBoxByStringId(ReadingBackupFileStringId, MB_OK, GetPathFileName(backup));
    return DataFileA.LoadDataFileA(backup);
}

bool StartupData::SaveSecondDataFile(const QString& path, bool atExit)
{
    if (path.isEmpty() || path == secondDataFileUnwritable)
        return false;
    return DataFileA.SaveDataFileA(path, atExit && BackupDatDaa && !secondDataFileLoadFailed);
}

void StartupData::SaveExitData()
{
    StartupExitServices& services = CurrentStartupExitServices();
    SaveSettings(profilePath);
    if (!DataFolders.dataFile.isEmpty()) {
        DataFile.SaveDataFile(DataFolders.dataFile, BackupDatDaa && !secondDataFileLoadFailed);
        services.SaveAccountSettingsFile();
    }
    services.SaveTemplateIndexes();
    services.DeleteTriangleBitmaps();
    services.SaveRejectList();
    services.SaveSpamList();
    // Last: the list saves above may still take their locks.
    DeleteGlobalLocks();
}

namespace {
FrameFactory mailWindowFrameFactory;
}  // namespace

CDocTemplate* MailWindowTemplate = nullptr;

FrameFactory SetMailWindowFrameFactory(FrameFactory factory)
{
    return std::exchange(mailWindowFrameFactory, std::move(factory));
}

StartupData::~StartupData()
{
    for (const auto& docTemplate : docTemplates) {
        if (docTemplate.get() == MailWindowTemplate)
            MailWindowTemplate = nullptr;
    }
}

void StartupData::RegisterMailWindowTemplate()
{
    auto mailWindow = std::make_unique<CDocTemplate>();
    mailWindow->resourceId = kMailWindowTemplateResource;
    mailWindow->documentClass = u"CTesmoDoc"_s;
    mailWindow->frameClass = u"CChildFrame"_s;
    mailWindow->viewClass = u"CView"_s;
    // Asked when the window is opened, so that a maker installed after the start-up still counts.
    mailWindow->createFrame = [] { return mailWindowFrameFactory ? mailWindowFrameFactory() : nullptr; };
    MailWindowTemplate = mailWindow.get();
    docTemplates.push_back(std::move(mailWindow));
}

void MinimizeMainWindowAtStart()
{
    if (StartWithMinimized)
        CurrentStartupExitServices().MinimizeMainWindow();
}
