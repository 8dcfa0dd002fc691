#include "editor/view/tesmo_tree_window.h"

CTesmoTree::CTesmoTree(QWidget* parent) : QTreeView(parent)
{
    setHeaderHidden(true);
    setRootIsDecorated(true);
}
