#pragma once
// What the editing window of a composer asks of the panes around it: Shift+Tab in the text goes
// back to the header bar's subject field. The other moves keep the window's neutral answers.

#include "editor/view/tesmo_ev_window.h"

class CTesmoDoc;

class ComposerInputNeighbours final : public EditorInputNeighbours {
public:
    explicit ComposerInputNeighbours(CTesmoDoc& doc) : doc_(doc) {}
    void FocusSubjectField(CTesmoEV& window) override;

private:
    CTesmoDoc& doc_;
};
