#pragma once
// Runs the independent folder check (tests/support/check_folder.py, written from the folder-file
// format, not from the store's code) on folders and hands back its reports.

#include "support/child_process.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace peers {

// One report of check_folder.py per folder, in order; errors (when given) gets every complaint,
// each after the number of its folder, and the checker's own failure.
inline QJsonArray CheckFoldersFiles(const QStringList& folders, QString* errors = nullptr)
{
    // Cleaned here: a test program's data folder need not exist for the path to lead through it.
    static const QString script = QDir::cleanPath(QStringLiteral(KORVI_TEST_DATA "/../../support/check_folder.py"));
    // The system's interpreter starts in a tenth of the time of a version manager's shim.
    static const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3"))
                                      ? QStringLiteral("/usr/bin/python3")
                                      : QStringLiteral("python3");
    QByteArray output, errorOutput;
    RunProgram(python, QStringList{script} + folders, QString(), &output, &errorOutput);
    const QJsonArray reports = QJsonDocument::fromJson(output).array();
    if (errors) {
        *errors = QString::fromUtf8(errorOutput);
        for (qsizetype n = 0; n < reports.size(); ++n) {
            for (const auto& error : reports[n].toObject().value(QStringLiteral("errors")).toArray())
                *errors += QString::number(n) + QStringLiteral(": ") + error.toString() + u'\n';
        }
        if (reports.size() != folders.size())
            *errors += QStringLiteral("no report");
    }
    return reports;
}

inline QJsonObject CheckFolderFiles(const QString& folder, QString* errors = nullptr)
{
    return CheckFoldersFiles({folder}, errors).at(0).toObject();
}

}  // namespace peers
