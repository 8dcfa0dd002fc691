#pragma once
// What the editing window of a composer or a reading view asks of the panes around it: Shift+Tab
// in the text goes back to the header bar's subject field; Space in a message shown for reading
// reads on. The other moves keep the window's neutral answers.

#include "editor/view/tesmo_ev_window.h"

class CTesmoDoc;

class ComposerInputNeighbours final : public EditorInputNeighbours {
public:
    explicit ComposerInputNeighbours(CTesmoDoc& doc) : doc_(doc) {}
    void FocusSubjectField(CTesmoEV& window) override;
    void ReadingPageScroll(CTesmoEV& window, bool shift, bool control) override;

private:
    CTesmoDoc& doc_;
};
