#pragma once
// The viewer's settings dialog ("外部ビューワ": program, parameters, start by double-click) that the
// viewer command opens when no viewer is set. The settings sheet owns the dialog and installs it;
// with nothing installed the command finds no viewer and beeps.

#include <QString>

struct ViewerSettings {
    QString path;
    QString parameters;
    int byDoubleClick = 0;
};

class ViewerSettingsDialog {
public:
    virtual ~ViewerSettingsDialog() = default;
    // The settings edited by the user; false when the user cancelled.
    virtual bool Ask(ViewerSettings& settings)
    {
        (void)settings;
        return false;
    }
};
// Null restores the default; returns the previous one.
ViewerSettingsDialog* SetViewerSettingsDialog(ViewerSettingsDialog* dialog);
ViewerSettingsDialog& TheViewerSettingsDialog();
