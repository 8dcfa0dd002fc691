#pragma once
// Putting new versions of a folder's files in place of the old ones, all of them or none: each
// new file is written beside its file first, then every old file is renamed to its backup name
// and every new file to the old name. A rename that fails puts every backup back under its own
// name, so the folder is left exactly as it was; on success the backups go.

#include <QString>

#include <vector>

struct StagedFolderFile {
    QString path;    // the file replaced (it need not exist)
    QString staged;  // the new version, written beforehand
    QString backup;  // where the old file waits until every new file is in place
};

// True when every staged file took its place; false with the old files under their names and
// the staged files removed.
bool ReplaceFolderFilesTogether(const std::vector<StagedFolderFile>& files);
