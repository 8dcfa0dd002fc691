#pragma once
// The outbox services of the program: the outbox and sent folders through the mail manager, the
// texts through the SMTP manager and the division table, the session through the SMTP client.
// One run at a time uses them (only one send job runs), which keeps the loaded outbox and the
// message being sent here between the loop's calls.

#include "mail/folder_index_text.h"
#include "shell/frame_services.h"

#include <memory>

struct ParsedMessageRecord;

class CMailOutboxServices : public OutboxServices {
public:
    CMailOutboxServices();
    ~CMailOutboxServices() override;

    void BeginRun(CComInfo* job) override;
    int CountFolderMessages(const QString& outbox, int* waiting) override;
    bool ReadOutbox(const QString& outbox) override;
    bool IsMessageIndexValid(int index) override;
    bool IsMessageWaiting(int index) override;
    bool LoadMessageRecord(int index, QString* firstRecipient) override;
    QByteArray MessageIdentity(int index) override;
    bool MoreThanOneRecipient() override;
    QString SendJournalPath(CComInfo* job) override;
    int DeliverAttachments(CComInfo* job) override;
    int DivideMessage(int index) override;
    QByteArray BuildOutgoingMessage(CComInfo* job, int index, int part) override;
    QByteArray BuildSentCopyOfDivided(CComInfo* job, int index) override;
    void UseAccountSenderForBoard(CComInfo* job) override;
    void SetOpeningProgress(CSendProgress* progress) override;
    bool OpenSession(CComInfo* job) override;
    bool SendMessageSplitting(CComInfo* job, const QByteArray& text, CSendProgress* progress) override;
    void CloseSession(CComInfo* job) override;
    bool SaveMessageToFolder(const QString& folder, const QByteArray& text) override;
    bool StoreLocalCopy(const QString& folder, const QByteArray& text) override;
    void MarkMessageSent(const QString& outbox, int index) override;
    bool DeleteFolderMessages(const QString& outbox, const QByteArray& marks) override;
    bool CompleteRemoval(const QString& outbox, const QByteArray& marks, const QSet<QByteArray>& identities) override;

protected:
    static QByteArray DigestOf(const QString& messageText);
    QByteArray BuildWith(CComInfo* job, const QString& subject, const QString& body);

    CComInfo* job_ = nullptr;
    CSendProgress* openingProgress_ = nullptr;
    QString folder_;
    QString statusText_;
    // The outbox's index with its records found once a run, and how many whole records it has
    // (none when its line count is no multiple of a record's).
    FolderIndexText index_;
    qsizetype wholeRecords_ = 0;
    std::unique_ptr<ParsedMessageRecord> record_;
    QString extraText_;
    QByteArray identity_;
    struct Division;
    std::unique_ptr<Division> division_;
};
