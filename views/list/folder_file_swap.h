#pragma once
// Putting new versions of a folder's files in place of the old ones, all of them or none: each
// new file is written beside its file first, then every old file is renamed to its backup name
// and every new file to the old name. A rename that fails puts every backup back under its own
// name, so the folder is left exactly as it was; on success the backups go.

#include <QString>

#include <vector>

// The names under which a rewrite of a folder's files writes the new files and keeps the old ones
// until every new one is in place: a purge (all three files), a rewrite of one message (".mbx"
// and ".hdx"), and the backup of a ".mbx" compacted part by part.
inline const QString kStagedSuffix = QStringLiteral("_new");
inline const QString kBackupSuffix = QStringLiteral("_bak");
inline const QString kRewriteStagedSuffix = QStringLiteral("_edit");
inline const QString kRewriteBackupSuffix = QStringLiteral("_old");
inline const QString kPartsBackupSuffix = QStringLiteral("_tmp");

struct StagedFolderFile {
    QString path;    // the file replaced (it need not exist)
    QString staged;  // the new version, written beforehand
    QString backup;  // where the old file waits until every new file is in place
};

// True when every staged file took its place; false with the old files under their names and
// the staged files removed.
bool ReplaceFolderFilesTogether(const std::vector<StagedFolderFile>& files);

// What a replacement killed half way left behind, put right: while any new file still waits under
// its staged name, or a file is missing whose backup is there, the old files come back from their
// backups (the new ones go); once every new file is in place, the backups go. Nothing happens
// where no backup is left. True when something was put right.
bool ResolveInterruptedReplace(const std::vector<StagedFolderFile>& files);
