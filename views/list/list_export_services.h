#pragma once
// The message list behind what the mail manager's rebuild loops ask of the windows: the selected
// rows and their texts, the rows' server flags, and the main window's status text.

#include "mail/message_export.h"

class CRegList;

class ListExportServices : public MessageExportServices {
public:
    int SelectedCount() override;
    int ReadNextSelectedMessage(int position, QString* text) override;
    int RowServerFlags(int row) override;
    // The main window's status-bar progress.
    void BeginProgress(qint64 total) override;
    void SetProgressPosition(qint64 position) override;
    void EndProgress() override;
    void SetStatusText(const QString& text) override;
    // No key state is read while a loop runs: it goes to its end.
    bool EscapeHeld() override { return false; }
};
