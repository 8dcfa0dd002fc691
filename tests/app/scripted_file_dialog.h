#pragma once
// A file dialog whose requests are kept and answered from a script.

#include "app/app_file_dialogs.h"

#include <optional>
#include <vector>

class ScriptedFileDialog final : public FileDialogRunner {
public:
    std::vector<FileDialogRequest> requests;
    std::optional<FileDialogAnswer> answer;

    std::optional<FileDialogAnswer> Run(const FileDialogRequest& request, QWidget*) override
    {
        requests.push_back(request);
        return answer;
    }
};
