/*
 * Supplies the file dialog runner that opens the editor's own dialog for each request. Run
 * configures the dialog from the request, shows it modally and packs the chosen files with the
 * code selection and open mode into the answer. Cancel gives an empty optional.
 */
#include "app/editor_file_dialog_runner.h"

#include "app/app_file_dialogs.h"
#include "editor/document/tesmo_file_dialog.h"
#include "foundation/frame_settings.h"
#include "shell/main_frame.h"

namespace {

class EditorFileDialogRunner final : public FileDialogRunner {
public:
    std::optional<FileDialogAnswer> Run(const FileDialogRequest& request, QWidget* parent) override
    {
        FileDialogSurroundings surroundings;
        surroundings.cabinetName = CabinetName;
        surroundings.statusText = [](const QString& text) {
            // The frame is looked up at each call, so text arriving without a main window is
            // simply ignored.
            if (CMainFrame* frame = TheMainFrame())
                frame->SetStatusMessageNow(text, -1);
        };
        CTesmoFileDialog dialog(request.open, request.defaultExtension, request.fileName, QString(), parent,
                                std::move(surroundings));
        dialog.setWindowTitle(request.title);
        if (!request.initialFolder.isEmpty())
            dialog.setDirectory(request.initialFolder);
        if (request.open && request.multipleSelection)
            dialog.setFileMode(QFileDialog::ExistingFiles);
        if (!request.open)
            dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
        const QStringList filters = SetNameFilters(dialog, request);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        FileDialogAnswer answer = ChosenFiles(dialog, filters, request);
        answer.codeSelection = dialog.codeChoice;
        answer.openMode = dialog.openMode;
        return answer;
    }
};

}  // namespace

void InstallEditorFileDialog()
{
    // Static, because the registered pointer must outlive this call.
    static EditorFileDialogRunner runner;
    // A runner installed before (a test's) stays.
    if (FileDialogRunner* previous = SetFileDialogRunner(&runner))
        SetFileDialogRunner(previous);
}
