// The file dialogs of the application's commands, and the toolkit's dialog as their runner until
// the composition editor installs its own.

#include "app/app_file_dialogs.h"
#include "foundation/file_name_filters.h"
#include "platform/seam.h"

#include <QFileDialog>
#include <QFileInfo>
#include <array>

using namespace Qt::StringLiterals;

namespace {

constexpr std::array<const char16_t*, 3> kDefaultExtensions = {u"txt", u"c", u"cpp"};

class ToolkitFileDialogRunner final : public FileDialogRunner {
public:
    std::optional<FileDialogAnswer> Run(const FileDialogRequest& request, QWidget* parent) override
    {
        QFileDialog dialog(parent, request.title, request.initialFolder);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setOption(QFileDialog::HideNameFilterDetails);
        if (request.open) {
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            // Both open modes accept existing files only, whatever request.fileMustExist says.
            dialog.setFileMode(request.multipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        } else {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            // The option is the reverse of the request: overwritePrompt true leaves the toolkit's
            // own question on.
            dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
            if (!request.fileName.isEmpty())
                dialog.selectFile(request.fileName);
        }
        // The suffix is added to a typed name that has none; an empty one leaves the name as
        // typed.
        dialog.setDefaultSuffix(request.defaultExtension);
        const QStringList filters = SetNameFilters(dialog, request);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return ChosenFiles(dialog, filters, request);
    }
};

ToolkitFileDialogRunner toolkitRunner;
platform::Seam<FileDialogRunner> fileDialogRunnerSeam{"FileDialogRunner", &toolkitRunner};

}  // namespace

QStringList SetNameFilters(QFileDialog& dialog, const FileDialogRequest& request)
{
    const QStringList filters = NameFiltersOf(request.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // filterIndex counts from 1, so 2 selects filters[1]. For a number outside the list, 0
        // included, the dialog keeps the filter it starts with.
        if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
            dialog.selectNameFilter(filters[request.filterIndex - 1]);
    }
    return filters;
}

FileDialogAnswer ChosenFiles(const QFileDialog& dialog, const QStringList& filters, const FileDialogRequest& request)
{
    FileDialogAnswer answer;
    answer.paths = dialog.selectedFiles();
    // Looked up in the list SetNameFilters returned. With no match indexOf gives -1 and the
    // requested number is kept; a match at position 0 is answered as 1.
    const qsizetype chosen = filters.indexOf(dialog.selectedNameFilter());
    answer.filterIndex = chosen >= 0 ? int(chosen) + 1 : request.filterIndex;
    // The dialog offers no read-only box and no open mode, so those two answers keep their
    // defaults.
    answer.codeSelection = request.codeSelection;
    return answer;
}

FileDialogRunner* SetFileDialogRunner(FileDialogRunner* runner)
{
    return fileDialogRunnerSeam.Set(runner);
}

FileDialogRunner& TheFileDialogRunner()
{
    return *fileDialogRunnerSeam.Get();
}

QString DefaultExtensionForFilter(int filterIndex)
{
    // Filter 3 reads entry 2, "cpp"; 0 and 4 fall outside and give an empty string.
    if (filterIndex < 1 || filterIndex > int(kDefaultExtensions.size()))
        return {};
    return QString::fromUtf16(kDefaultExtensions[filterIndex - 1]);
}
