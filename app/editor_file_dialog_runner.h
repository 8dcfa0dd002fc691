#pragma once
// Installs the composition editor's own file dialog as the runner of the application's Open and
// Save dialogs.

void InstallEditorFileDialog();
