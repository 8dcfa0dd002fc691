#include "editor/compose/composer_input_window.h"

#include "editor/compose/header_bar_window.h"

void ComposerInputNeighbours::FocusSubjectField(CTesmoEV&)
{
    if (CHeaderBar* bar = HeaderBarOf(doc_))
        bar->FocusSubjectField();
}
