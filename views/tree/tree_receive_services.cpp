#include "views/tree/tree_receive_services.h"

#include "shell/receive_services.h"
#include "views/tree/folder_tree.h"

#include <utility>

namespace {

class TreeReceiveServices final : public ReceiveServices {
public:
    // What was installed before the tree's; null: the neutral services.
    ReceiveServices* previous = nullptr;

    bool FolderTreeExists() override { return TheFolderTree() != nullptr; }
    int GetSecondTourAccountsInTreeOrder(int* accounts) override
    {
        CFolderTree* tree = TheFolderTree();
        return tree ? tree->GetSecondTourAccountsInTreeOrder(accounts) : 0;
    }
    int SelectAccountRoot(int accountIndex) override
    {
        CFolderTree* tree = TheFolderTree();
        return tree ? tree->SelectAccountRoot(accountIndex) : 0;
    }
    int GetTourAccountsInTreeOrder(int* accounts) override
    {
        CFolderTree* tree = TheFolderTree();
        return tree ? tree->GetTourAccountsInTreeOrder(accounts) : 0;
    }
    int CollectSendTourAccounts(int* accounts) override
    {
        CFolderTree* tree = TheFolderTree();
        return tree ? tree->CollectSendTourAccounts(accounts) : 0;
    }

    void SetWaitCursor(bool on) override { Next().SetWaitCursor(on); }
    int ReceivePluginAccount(CComInfo* job, int partOfTour, int* newMailCount, int forceInline, int* handled) override
    {
        return Next().ReceivePluginAccount(job, partOfTour, newMailCount, forceInline, handled);
    }
    int ReceiveNewsAccount(CComInfo* job, int partOfTour, int* newMailCount, int forceInline) override
    {
        return Next().ReceiveNewsAccount(job, partOfTour, newMailCount, forceInline);
    }
    int ReceiveBoardAccount(CComInfo* job, int partOfTour, int* newMailCount) override
    {
        return Next().ReceiveBoardAccount(job, partOfTour, newMailCount);
    }
    int ReceiveImapAccount(CComInfo* job, int partOfTour, int* newMailCount, int forceInline) override
    {
        return Next().ReceiveImapAccount(job, partOfTour, newMailCount, forceInline);
    }
    int ReceiveChosenImapMessages(CComInfo* job, const QStringList* chosenUidls, const QString& host, int port,
                                  const QString& user, const QString& password) override
    {
        return Next().ReceiveChosenImapMessages(job, chosenUidls, host, port, user, password);
    }
    void BeginImapFlagScope() override { Next().BeginImapFlagScope(); }
    void EndImapFlagScope() override { Next().EndImapFlagScope(); }
    int IsPatrolOptionSet(CComInfo* job) override { return Next().IsPatrolOptionSet(job); }
    bool MainWindowInTray() override { return Next().MainWindowInTray(); }

private:
    ReceiveServices& Next() { return previous ? *previous : neutral_; }
    ReceiveServices neutral_;
};

TreeReceiveServices treeServices;

}  // namespace

void InstallTreeReceiveServices()
{
    if (&InstalledReceiveServices() != &treeServices)
        treeServices.previous = SetReceiveServices(&treeServices);
}

void WithdrawTreeReceiveServices()
{
    if (&InstalledReceiveServices() == &treeServices)
        SetReceiveServices(std::exchange(treeServices.previous, nullptr));
}
