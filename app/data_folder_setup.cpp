/*
 * Settles which folder holds the user's data and checks that it can be used. SetUpUserDataFolder
 * takes the folder from the command line, the registry or a default, and records it in
 * DataFolderInput.multiUserDataFolder and AdminFolder. The other steps, such as the profile path,
 * the marker test, the lock and the write test, read those two, so they give the right answer only
 * after it has run. Most steps that fail show a message and return false.
 */
#include "app/data_folder_setup.h"

#include "app/tesmo_app.h"
#include "foundation/admin_profile.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "foundation/registry.h"
#include "app/command_line.h"
#include "platform/profile.h"
#include "resources/string_ids.h"

#include <QDir>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString WithTrailingSlash(const QString& folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

QString Token()
{
    return QString::fromUtf16(kUserNameToken);
}

// The program's sub-key of the setup key: the program's file name without its extension.
QString ProgramKeyName()
{
    return GetPathFileTitle(ProgramFilePath());
}

// The folder, and the folders above it, made when missing; the last level readable by the user
// only, since it will hold the user's mail and passwords.
bool MakePrivateFolder(const QString& folder)
{
    // Cleaning drops a trailing slash, so that GetPathFolder yields the parent and not the folder
    // itself. The parents are made with default rights; only the last level gets 0700, from the
    // moment it exists. A folder already there is accepted with its rights unchanged, and the
    // final test turns down a file of that name.
    const QString path = QDir::cleanPath(folder);
    if (!QDir().mkpath(GetPathFolder(path)))
        return false;
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return PathIsFolder(path);
}

// True when the folder (the one a symbolic link leads to) belongs to the user running the program.
bool IsOwnFolder(const QString& folder)
{
    struct stat status {};
    return ::stat(QFile::encodeName(folder).constData(), &status) == 0 && status.st_uid == ::geteuid();
}

}  // namespace

QString ProgramDataFileFolder()
{
    // Without a separate data folder this stays the folder of the program file.
    QString dataFile = ProgramPathWithExtension(ProgramFilePath(), u"dat"_s);
    if (!DataFolderInput.multiUserDataFolder.isEmpty())
        RebaseToDataFolder(dataFile, DataFolderInput.multiUserDataFolder);
    return GetPathFolder(dataFile);
}

QString DefaultDataFolderPattern()
{
    // The token stays in the result as a placeholder for the user, for example
    // ~/.local/share/korvi/, then the token and a slash. An empty result makes SetUpUserDataFolder
    // refuse, since it holds no token.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty())
        return {};
    return WithTrailingSlash(dataHome) + u"korvi/"_s + Token() + u'/';
}

QString RegisteredUserDataFolder()
{
    const QString path = RegistryFilePath();
    if (path.isEmpty())
        return {};
    const platform::ProfileFile registry = platform::ProfileFile::Load(path);
    const QString key = kSetupKeyName.toString() + u'/' + ProgramKeyName();
    return registry.Value(key, kDataFolderPathValueName).value_or(QString());
}

bool WriteUserFolderRegistry()
{
    return SetSetupRegValue(ProgramKeyName(), kDataFolderPathValueName.toString(), DataFolderInput.multiUserDataFolder);
}

bool IsSingleUserInstallation()
{
    // Depends on AdminFolder, so before SetUpUserDataFolder has set it the answer is always true.
    return AdminFolder.isEmpty() || !FileExists(GetUsersCsvPath());
}

bool HasClassicWorkspaceMarker(int mode, const QString& folder)
{
    // Mode 1 also looks beside the program file; with any other mode only the given folder counts,
    // and an empty one has no marker.
    const QString marker = QString::fromUtf16(kClassicMarkerFileName);
    if (mode == 1 && FileExistsInFolder(marker, GetPathFolder(ProgramFilePath())))
        return true;
    return !folder.isEmpty() && FileExistsInFolder(marker, WithTrailingSlash(folder));
}

bool TestDataFolderWritable(QString& folder)
{
    // Set before any test, so the caller can name the folder in its message after a failure too.
    folder = ProgramDataFileFolder();
    const QString testFolder = folder + QString::fromUtf16(kWriteTestFolderName);
    QDir dir;
    // A test folder left from an earlier run must go first: mkpath also succeeds for a folder that
    // already exists, which would prove nothing about writing.
    if (FileExists(testFolder) && !dir.rmdir(testFolder))
        return false;
    const bool made = dir.mkpath(testFolder);
    dir.rmdir(testFolder);
    return made;
}

ExclusiveFileLock::~ExclusiveFileLock()
{
    // Closing the descriptor gives up the lock; the lock file itself stays on disk.
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

bool ExclusiveFileLock::TryLock(const QString& path)
{
    if (descriptor_ >= 0)
        return true;
    // Opening an existing lock file changes nothing in it; only the first run ever creates it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    // LOCK_NB makes a lock held elsewhere fail at once instead of waiting. The system drops the
    // lock when the process ends, so a leftover file does not block the next start.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    descriptor_ = fd;
    return true;
}

bool CTesmoApp::SetUpUserDataFolder()
{
    // The command line wins over the registry, and the registry over the default. A registered
    // value containing the token is treated as a pattern; one without it is taken as the finished
    // folder in keptFolder.
    const QString token = Token();
    const QString adminName = QString::fromUtf16(kAdminFolderName);
    QString pattern = GetDataFolderOption(CommandLineText());
    const bool fromCommandLine = !pattern.isEmpty();
    QString keptFolder;
    bool createWhenMissing = false;
    if (pattern.isEmpty()) {
        const QString kept = RegisteredUserDataFolder();
        if (kept.contains(token, Qt::CaseInsensitive))
            pattern = kept;
        else if (!kept.isEmpty())
            keptFolder = WithTrailingSlash(QDir::cleanPath(kept));
        else {
            pattern = DefaultDataFolderPattern();
            createWhenMissing = true;
        }
    }
    // A relative folder would follow whatever folder the program was started in.
    const QString& given = keptFolder.isEmpty() ? pattern : keptFolder;
    // A pattern must contain the token, or all users would share one folder. A kept folder is
    // exempt, but both must be absolute: "mail/" is refused.
    if ((keptFolder.isEmpty() && !pattern.contains(token, Qt::CaseInsensitive)) || !QDir::isAbsolutePath(given)) {
        MessageBoxByStringId(DataFolderOptionInvalidStringId, MB_OK);
        return false;
    }

    logonUserName = LogonUserName();
    const QString userFolder = keptFolder.isEmpty() ? UserDataFolderFromOption(pattern) : keptFolder;
    if (logonUserName.isEmpty() || userFolder.isEmpty()) {
        MessageBoxByStringId(LogonUserNameUnknownStringId, MB_OK);
        return false;
    }
    // A kept folder is the user's own: the administration folder lies beside it, where the
    // pattern it was made from puts it.
    QString adminFolder = pattern;
    // A pattern /srv/mail/, token, slash gives /srv/mail/ plus adminName; a kept /srv/mail/user1/
    // leads to the same place through its parent.
    if (keptFolder.isEmpty())
        adminFolder.replace(token, adminName, Qt::CaseInsensitive);
    else
        adminFolder = GetPathFolder(QDir::cleanPath(keptFolder)) + adminName;
    // Must be set before IsSingleUserInstallation is asked below, which looks for the users file
    // through it.
    AdminFolder = WithTrailingSlash(adminFolder);
    DataFolderInput.multiUserDataFolder = userFolder;

    // Only the default folder is made on demand; a missing one that was named or registered is an
    // error. A failed creation is caught by the FolderExists test further down.
    if (createWhenMissing && !FolderExists(userFolder))
        MakePrivateFolder(userFolder);
    if (!IsSingleUserInstallation()) {
        if (!LoadMailboxPaths(userFolder)) {
            MessageBoxByStringId(MailboxNotPermittedStringId, MB_OK, userFolder);
            return false;
        }
        if (!LookUpLogonUser(logonUserName))
            return false;
    }
    if (!FolderExists(userFolder)) {
        MessageBoxByStringId(DataFolderMissingStringId, MB_OK, userFolder);
        return false;
    }
    // A folder named on the command line may be one that another user made (or links to): the
    // mail and passwords written there would be theirs to read, and their files ours to trust.
    if (fromCommandLine && !IsOwnFolder(userFolder)) {
        MessageBoxByStringId(DataFolderOfAnotherUserStringId, MB_OK, userFolder);
        return false;
    }
    return true;
}

bool CTesmoApp::PrepareUserFolder()
{
    return SetUpUserDataFolder();
}

bool CTesmoApp::RefuseClassicDataFolder()
{
    // True means that the start may go on, with no marker found. Mode 0 leaves the program's own
    // folder out of the search.
    if (!HasClassicWorkspaceMarker(0, DataFolderInput.multiUserDataFolder))
        return true;
    MessageBoxByStringId(ClassicDataFolderStringId, MB_OK);
    return false;
}

bool CTesmoApp::LoadAdministrationProfile()
{
    if (!IsSingleUserInstallation()) {
        if (!LoadAdminProfile())
            return false;
        ApplyAdminProfile();
        return true;
    }
    // Without administration all locks are cleared and no user rows remain. The assertion guards
    // the memset, which is valid only for a trivially copyable type.
    static_assert(std::is_trivially_copyable_v<AdminLockFlags>);
    std::memset(static_cast<void*>(&AdminLocks), 0, sizeof AdminLocks);
    AdminProfile.userRowCount = 0;
    return true;
}

void CTesmoApp::SetProfilePath()
{
    profilePath = ProgramPathWithExtension(ProgramFilePath(), u"ini"_s);
    if (!DataFolderInput.multiUserDataFolder.isEmpty())
        RebaseToDataFolder(profilePath, DataFolderInput.multiUserDataFolder);
}

bool CTesmoApp::LockDataFolder()
{
    const QString folder = ProgramDataFileFolder();
    auto lock = std::make_shared<DataFolderLock>();
    if (!lock->TryLock(folder + QString::fromUtf16(kDataFolderLockFileName))) {
        MessageBoxByStringId(DataFolderInUseStringId, MB_OK, folder);
        return false;
    }
    // Kept in the application object, because the local pointer alone would end the lock on
    // return.
    dataFolderLock = std::move(lock);
    return true;
}

bool CTesmoApp::CheckDataFolderWritable()
{
    QString folder;
    if (TestDataFolderWritable(folder))
        return true;
    MessageBoxByStringId(DataFolderNotWritableStringId, MB_OK, folder);
    return false;
}
