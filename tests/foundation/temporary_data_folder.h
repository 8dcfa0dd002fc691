#pragma once
// A data folder laid out in a temporary folder for the length of a test: the paths of
// DataFolders point into it (the previous paths come back afterwards) and the folders that the
// path and folder routines use exist.

#include "foundation/data_folder.h"
#include "support/scoped_setting.h"

#include <QDir>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

class TemporaryDataFolder {
public:
    TemporaryDataFolder()
    {
        const QString base = dir_.path() + u'/';
        DataFolders = DataFolderPaths();
        DataFolders.baseFolder = base;
        DataFolders.dataFolder = base;
        DataFolders.accountFolder = base + u"Account/"_s;
        DataFolders.attachmentFolder = base + u"Attachment/"_s;
        DataFolders.workFolder = base + u"Work/"_s;
        DataFolders.sendLogFolder = base + u"Log/Send/"_s;
        DataFolders.receiveLogFolder = base + u"Log/Receive/"_s;
        for (const QString* folder :
             {&DataFolders.accountFolder, &DataFolders.attachmentFolder, &DataFolders.workFolder,
              &DataFolders.sendLogFolder, &DataFolders.receiveLogFolder})
            QDir().mkpath(*folder);
    }
    TemporaryDataFolder(const TemporaryDataFolder&) = delete;
    TemporaryDataFolder& operator=(const TemporaryDataFolder&) = delete;

    QString base() const { return DataFolders.baseFolder; }

private:
    QTemporaryDir dir_;
    const ScopedSetting<DataFolderPaths> folders_{DataFolders};
};
