#pragma once
// The message list behind the store's interfaces to the mail window: what the folder files ask of
// the tree and the list (FolderViews), what the mail manager asks of the list (MailListServices,
// MessageListServices) and the store's notices of stored messages (StoreViewUpdates). Each call
// goes to the list of the mail window when there is one (TheRegList()) and, for the tree, to the
// list's neighbours; without a list the store sees no list.

#include "mail/folder_views.h"
#include "views/list/list_export_services.h"
#include "mail/job_state.h"
#include "mail/message_list_services.h"
#include "mail/store_received.h"

class CRegList;

class ListWindowServices : public FolderViews,
                           public MailListServices,
                           public MessageListServices,
                           public StoreViewUpdates {
public:
    explicit ListWindowServices(CRegList* list) : list_(list) {}

    // FolderViews
    bool TreeExists() const override;
    bool ListExists() const override;
    QString ListFolderPath() const override;
    bool IsOutboxOrDraftsPath(const QString& folder) const override;
    bool IsTrashFolderPath(const QString& folder) const override;
    void UpdateFolderCountLabel(const QString& folder, int count) override;
    void UpdateUnreadMark(const QString& folder) override;
    void RefreshListItem(int n) override;
    void UpdateReplyMark(int kind, const QString& folder, int n, const QString& messageId) override;
    // Answered by the mail window's tree; empty without one.
    QString SelectedFolderPath() const override;
    QString ParentFolderPath(const QString& folder) const override;

    // MailListServices
    void FolderChanged(const QString& folder) override;
    void RefreshMessageCount(const QString& folder) override;
    bool IsItemRead(int n) override;
    void DeleteMessages(const QString& folder, const QList<int>& numbers, int listFlag) override;

    // MessageListServices: the list's own record routines.
    bool ParseItemFromFolderTexts(qsizetype n, QStringView indexText, QStringView statusText,
                                  MessageListRecord* record) override;
    bool ReadIdsFromIndexText(qsizetype n, QStringView indexText, QString* ownId, QString* parentId) override;
    void NoteFolderModified(const QString& folder) override;

    // StoreViewUpdates
    void AppendStoredMessage(const QString& folder, const QString& statusRecord, const QString& indexRecord,
                             int replacedNumber, const QString& replacedId, const QString& sourceFolder,
                             int itemHint) override;
    void NoteFolderModified(const QString& folder, bool markReload) override;
    void WarningBeep() override;

private:
    CRegList* list_;
};

// Installs the list's services behind the three interfaces for its lifetime and puts back what
// was installed before. The list holds one from its creation to its destruction.
class ListWindowServicesScope {
public:
    explicit ListWindowServicesScope(CRegList* list);
    ~ListWindowServicesScope();
    ListWindowServicesScope(const ListWindowServicesScope&) = delete;
    ListWindowServicesScope& operator=(const ListWindowServicesScope&) = delete;

    ListWindowServices& Services() { return services_; }

private:
    ListWindowServices services_;
    // The rebuild loops' view of the list.
    ListExportServices exportServices_;
    MessageExportServices* previousExportServices_;
    FolderViews* previousFolderViews_;
    MailListServices* previousListServices_;
    MessageListServices* previousMessageListServices_;
    StoreViewUpdates* previousViewUpdates_;
};
