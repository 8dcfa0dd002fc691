/*
 * Reaches the find box through one seam, which holds the installed owner or the neutral object;
 * the base class answers with the first history entry, or an empty string without history.
 */
#include "editor/view/find_boxes.h"

#include "platform/seam.h"
#include "rules/search/find_replace_maneger_a.h"

namespace {
FindBoxes NeutralBoxes;
platform::Seam<FindBoxes> findBoxesSeam{"FindBoxes", &NeutralBoxes};
}  // namespace

QString FindBoxes::FindBoxText()
{
    const QStringList& history = TheFindReplaceManegerA().searchHistory;
    return history.isEmpty() ? QString() : history.first();
}

FindBoxes* SetFindBoxes(FindBoxes* boxes)
{
    return findBoxesSeam.Set(boxes);
}

FindBoxes& TheFindBoxes()
{
    return *findBoxesSeam.Get();
}
