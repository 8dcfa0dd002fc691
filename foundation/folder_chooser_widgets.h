#pragma once
// The folder chooser shared by the settings pages and the export commands.

#include <QString>

class QWidget;

// The folder the user chooses, starting at startFolder; empty when the user cancels.
QString BrowseForFolder(const QString& startFolder, QWidget* owner);
