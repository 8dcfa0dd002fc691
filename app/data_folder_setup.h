#pragma once
// The user's data folder and what keeps it sound: where it is, whether the administrator permits
// it, whether it belongs to the older edition, whether it can be written, and that no two
// processes use it at once.
//
// The folder comes from the data-folder option, a pattern holding the user-name token; without
// the option from the folder kept in the registry file; else from the default pattern below the
// user's data location, whose folder is created on the first start. The administration folder is
// the pattern with "_admin" in place of the token. When it holds no user table the installation is
// a single user's: the administrator's checks pass and nothing is fixed.

#include "foundation/data_folder.h"

#include <QString>

// The token of the data-folder pattern that stands for the logged-on user (matched in any case),
// and what replaces it for the administration folder.
inline constexpr char16_t kUserNameToken[] = u"%DIDAVIREDUZIV%";
inline constexpr char16_t kAdminFolderName[] = u"_admin";
// The older edition's marker file.
inline constexpr char16_t kClassicMarkerFileName[] = u"korvi.cab";
// The folder the write test makes and removes in the data folder.
inline constexpr char16_t kWriteTestFolderName[] = u"_$$tmp10/";
// The file in the data folder whose lock the running process holds.
inline constexpr char16_t kDataFolderLockFileName[] = u"korvi.lock";

// $XDG_DATA_HOME/korvi/%DIDAVIREDUZIV%/ (~/.local/share when the variable is unset).
QString DefaultDataFolderPattern();
// The data folder kept in the registry file for the running program; empty when none.
QString RegisteredUserDataFolder();
// Writes the user's data folder into the registry file; FALSE when it could not be written.
bool WriteUserFolderRegistry();
// The folder of the program data file: the data folder while one is set, else the program's.
QString ProgramDataFileFolder();
// TRUE when the administration folder holds no user table.
bool IsSingleUserInstallation();

// With mode 1: TRUE when the marker lies in the program's folder. Otherwise, or when it does not
// lie there: TRUE when folder is not empty and the marker lies in it.
bool HasClassicWorkspaceMarker(int mode, const QString& folder);

// Makes and removes the write-test folder in the folder of the program data file, which is
// returned in folder. FALSE when it could not be made, or was there and could not be removed.
bool TestDataFolderWritable(QString& folder);

// An exclusive lock on one file, held while the object lives and released by the system when the
// process ends, so a crashed run leaves nothing stale behind. The file itself is never removed:
// removing it would let a later process lock a new file while another still holds the old one.
class ExclusiveFileLock {
public:
    ExclusiveFileLock() = default;
    ~ExclusiveFileLock();
    ExclusiveFileLock(const ExclusiveFileLock&) = delete;
    ExclusiveFileLock& operator=(const ExclusiveFileLock&) = delete;

    // TRUE when this object now holds the lock (creating the file, readable by the user only,
    // when it is missing); FALSE at once when another holds it or it cannot be opened.
    bool TryLock(const QString& path);
    bool IsLocked() const { return descriptor_ >= 0; }

private:
    int descriptor_ = -1;
};

class DataFolderLock : public ExclusiveFileLock {};
