#include "views/tree/tree_neighbours.h"

#include "shell/main_frame.h"

namespace {

TreeNeighbours* installed = nullptr;

}  // namespace

void TreeNeighbours::RequestImapReread(int flag)
{
    if (CMainFrame* frame = TheMainFrame())
        frame->RequestImapReread(flag != 0);
}

TreeNeighbours* SetTreeNeighbours(TreeNeighbours* neighbours)
{
    TreeNeighbours* previous = installed;
    installed = neighbours;
    return previous;
}

TreeNeighbours& TheTreeNeighbours()
{
    static TreeNeighbours defaults;
    return installed ? *installed : defaults;
}
