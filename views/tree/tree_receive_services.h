#pragma once
// The folder tree's share of what the frame's receive code asks outside the frame: whether there
// is a tree, the tour accounts in tree order and the selection of an account's item. The tree
// puts this in front of whatever was installed before it, from its creation to its destruction;
// every other call goes on to that.

#include "shell/receive_services.h"

class CFolderTree;

class TreeReceiveServices : public ReceiveServices {
public:
    explicit TreeReceiveServices(CFolderTree* tree);
    ~TreeReceiveServices() override;
    TreeReceiveServices(const TreeReceiveServices&) = delete;
    TreeReceiveServices& operator=(const TreeReceiveServices&) = delete;

    bool FolderTreeExists() override { return true; }
    int GetSecondTourAccountsInTreeOrder(int* accounts) override;
    int SelectAccountRoot(int accountIndex) override;
    int GetTourAccountsInTreeOrder(int* accounts) override;

    void SetWaitCursor(bool on) override { next_.SetWaitCursor(on); }
    int ReceivePluginAccount(CComInfo* job, int partOfTour, int* newMailCount, int forceInline, int* handled) override
    {
        return next_.ReceivePluginAccount(job, partOfTour, newMailCount, forceInline, handled);
    }
    int ReceiveNewsAccount(CComInfo* job, int partOfTour, int* newMailCount, int forceInline) override
    {
        return next_.ReceiveNewsAccount(job, partOfTour, newMailCount, forceInline);
    }
    int ReceiveBoardAccount(CComInfo* job, int partOfTour, int* newMailCount) override
    {
        return next_.ReceiveBoardAccount(job, partOfTour, newMailCount);
    }
    int ReceiveImapAccount(CComInfo* job, int partOfTour, int* newMailCount, int forceInline) override
    {
        return next_.ReceiveImapAccount(job, partOfTour, newMailCount, forceInline);
    }
    int ReceiveChosenImapMessages(CComInfo* job, const QStringList* chosenUidls, const QString& host, int port,
                                  const QString& user, const QString& password) override
    {
        return next_.ReceiveChosenImapMessages(job, chosenUidls, host, port, user, password);
    }
    void BeginImapFlagScope() override { next_.BeginImapFlagScope(); }
    void EndImapFlagScope() override { next_.EndImapFlagScope(); }
    int IsPatrolOptionSet(CComInfo* job) override { return next_.IsPatrolOptionSet(job); }
    bool MainWindowInTray() override { return next_.MainWindowInTray(); }

private:
    CFolderTree* tree_;
    // What was installed before (the neutral services when nothing was), and its pointer to put back.
    ReceiveServices& next_;
    ReceiveServices* previous_;
};
