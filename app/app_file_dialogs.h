#pragma once
// The application's Open and Save file dialogs. What the dialog is asked and what it answers pass
// through a runner: the composition editor installs its own dialog (with its character-code
// choice); without one the toolkit's own (non-native) file dialog runs.

#include <QString>
#include <QStringList>
#include <optional>

class QFileDialog;
class QWidget;

struct FileDialogRequest {
    bool open = true;  // Open, else Save
    QString title;
    // "description|pattern|" pairs; patterns are separated by ";".
    QString filter;
    int filterIndex = 1;  // from 1
    QString defaultExtension;
    QString initialFolder;  // empty: the toolkit's choice
    QString fileName;       // the name the Save dialog starts with
    bool multipleSelection = false;
    bool fileMustExist = false;
    bool overwritePrompt = true;
    int codeSelection = 0;
};

struct FileDialogAnswer {
    QStringList paths;
    int filterIndex = 1;
    bool readOnly = false;
    int codeSelection = 0;
    int openMode = 0;
};

class FileDialogRunner {
public:
    virtual ~FileDialogRunner() = default;
    // Nothing when the user cancelled.
    virtual std::optional<FileDialogAnswer> Run(const FileDialogRequest& request, QWidget* parent) = 0;
};

// Null restores the toolkit's dialog. Returns the previous one.
FileDialogRunner* SetFileDialogRunner(FileDialogRunner* runner);
FileDialogRunner& TheFileDialogRunner();

// The default extension the filter (from 1) gives: "txt", "c", "cpp", else none.
QString DefaultExtensionForFilter(int filterIndex);
// Gives the dialog the request's name filters with its filter chosen; the filters given.
QStringList SetNameFilters(QFileDialog& dialog, const FileDialogRequest& request);
// The files the accepted dialog chose and the filter it ended on (from 1); the code as requested.
FileDialogAnswer ChosenFiles(const QFileDialog& dialog, const QStringList& filters, const FileDialogRequest& request);
