#pragma once
// What the tab bar shows of an open composition.

#include <QString>

struct CompositionTab {
    QString title;
    bool modified = false;
    // The composition document's mark (a plain file opened for editing): its own pair of images.
    bool marked = false;
};
