#pragma once
// What a composition in a frame of its own asks of the main window: the main window's menus on its
// bar, the commands nobody in the frame took and their states (the main window's own dispatch
// runs them, as a companion main frame would), the quick search's find history, and whether the
// quick search is writing into the frame's document.

#include "editor/compose/edit_frame_window.h"

class CTesmoApp;

class EditFrameOfMainWindow final : public EditFrameNeighbours {
public:
    explicit EditFrameOfMainWindow(CTesmoApp& app) : app_(app) {}
    void FillMenuBar(CEditFrame& frame, QMenuBar* bar) override;
    void FillToolBar(QToolBar* bar) override;
    bool RunMainWindowCommand(int id) override;
    bool MainWindowCommandState(int id, bool& enabled, bool& checked) override;
    bool QuickSearchRunsOn(const CTesmoDoc& doc) override;
    QStringList FindHistory() override;

private:
    CTesmoApp& app_;
};

// A stand-alone composer frame's key presses go to the key table; its commands run on the frame.
// While the main window waits for an extended menu's access key, the frame's keys go to that wait
// first, as the main window's own do.
class EditFrameKeyTable final : public EditFrameKeyTranslation {
public:
    explicit EditFrameKeyTable(CTesmoApp& app) : app_(app) {}
    bool TranslateKey(CEditFrame& frame, const QKeyEvent& key) override;
    bool ClaimsKey(const QKeyEvent& key) override;

private:
    // True when the main window's access-key wait took the key.
    bool TakenByKeySequence(const QKeyEvent& key) const;
    CTesmoApp& app_;
};
