#include "views/tree/tree_neighbours.h"

#include "shell/main_frame.h"
#include "platform/seam.h"

namespace {

TreeNeighbours defaultTreeNeighbours;
platform::Seam<TreeNeighbours> treeNeighboursSeam{"TreeNeighbours", &defaultTreeNeighbours};

}  // namespace

void TreeNeighbours::RequestImapReread(int flag)
{
    if (CMainFrame* frame = TheMainFrame())
        frame->RequestImapReread(flag != 0);
}

TreeNeighbours* SetTreeNeighbours(TreeNeighbours* neighbours)
{
    return treeNeighboursSeam.Set(neighbours);
}

TreeNeighbours& TheTreeNeighbours()
{
    return *treeNeighboursSeam.Get();
}
