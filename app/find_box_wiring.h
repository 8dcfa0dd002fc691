#pragma once
// The find boxes of the program's tool bars: the main window's edit bar holds one, and every
// composition frame of its own holds another. The find commands read the box of the window in
// front and refill all of them from the find history; Enter in the main window's box finds the
// next occurrence in the active view and Escape gives the focus back to it.

#include "editor/view/find_boxes.h"

#include <QObject>

class CTesmoApp;

class FrameFindBoxes final : public QObject, public FindBoxes {
public:
    explicit FrameFindBoxes(CTesmoApp& app);
    QString FindBoxText() override;
    void RefillFindCombo() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CTesmoApp& app_;
};
