#pragma once
// The tool bars' find boxes, as the editing window's find next and find previous see them: the
// text they search for and the refill after a search put it into the find history. The main
// window owns the edit bar's box and every composition frame may have its own, so the program
// installs the owner; without one the newest history entry stands in for the typed text.

#include <QString>

class FindBoxes {
public:
    virtual ~FindBoxes() = default;
    // The text of the box that the find commands read: the active composition frame's own box
    // while composition frames have their own bars, else the edit bar's.
    virtual QString FindBoxText();
    // Every find box shows the find history again (CMainFrame::RefillFindCombo).
    virtual void RefillFindCombo() {}
};

// Returns the previous one; null puts the stand-in back.
FindBoxes* SetFindBoxes(FindBoxes* boxes);
FindBoxes& TheFindBoxes();
