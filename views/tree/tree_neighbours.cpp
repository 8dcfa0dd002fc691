#include "views/tree/tree_neighbours.h"

namespace {

TreeNeighbours* installed = nullptr;

}  // namespace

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
