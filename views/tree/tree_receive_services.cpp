#include "views/tree/tree_receive_services.h"

#include "views/tree/folder_tree.h"

TreeReceiveServices::TreeReceiveServices(CFolderTree* tree)
    : tree_(tree), next_(InstalledReceiveServices()), previous_(SetReceiveServices(this))
{
}

TreeReceiveServices::~TreeReceiveServices()
{
    SetReceiveServices(previous_);
}

int TreeReceiveServices::GetSecondTourAccountsInTreeOrder(int* accounts)
{
    return tree_->GetSecondTourAccountsInTreeOrder(accounts);
}

int TreeReceiveServices::SelectAccountRoot(int accountIndex)
{
    return tree_->SelectAccountRoot(accountIndex);
}

int TreeReceiveServices::GetTourAccountsInTreeOrder(int* accounts)
{
    return tree_->GetTourAccountsInTreeOrder(accounts);
}
