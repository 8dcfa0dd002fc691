#pragma once
// What the auto-forward sending reaches outside the transport: the rules side's queue of received
// messages waiting to be forwarded with its side tables, and its auto-forward list; and the SMTP
// session the forwards go out on. The rules subsystem installs its queue at start-up; with none
// installed the queue is empty and the list has no entries. The session defaults to the program's
// SMTP session; tests install fakes of both.

#include <QString>
#include <QStringList>

class CComInfo;
class CSendProgress;
struct ParsedMessageRecord;

// The auto-forward list holds at most this many entries.
inline constexpr int kMaxAutoForwardEntries = 50;
// The first character of an entry is its check mark; this one means not checked.
inline constexpr QChar kAutoForwardUncheckedMark = u'0';
// Separates an entry's folder from its own forward address.
inline constexpr QChar kAutoForwardFieldSeparator = QChar(0x0001);

class AutoForwardQueue {
public:
    virtual ~AutoForwardQueue() = default;

    // ---- The queue: messages 0 .. count-1, each in a file of its own
    virtual int QueuedCount() { return 0; }
    virtual void SetQueuedCount(int count) { (void)count; }
    // The queued text; empty when its file is missing or unreadable.
    virtual QString ReadQueuedMessage(int i)
    {
        (void)i;
        return {};
    }
    virtual void DeleteQueuedMessage(int i) { (void)i; }
    // The path of queued message i's file; empty when the queue has no files.
    virtual QString QueueFilePath(int i)
    {
        (void)i;
        return {};
    }

    // ---- Side tables
    // The source tables exist (they are made with the first queued message).
    virtual bool HasSourceTables() { return false; }
    // The folder, message number and message id the message was queued from; false when the
    // tables hold nothing for i.
    virtual bool QueuedSource(int i, QString* folder, int* number, QString* messageId)
    {
        (void)i, (void)folder, (void)number, (void)messageId;
        return false;
    }
    // The message's own destination list; empty: the default forward address.
    virtual QString QueuedDestination(int i)
    {
        (void)i;
        return {};
    }

    // ---- The auto-forward list (entry texts, at most kMaxAutoForwardEntries)
    virtual QStringList ForwardList() { return {}; }
    virtual void SetForwardList(const QStringList& entries) { (void)entries; }
};
// Installs the queue; null restores the empty one. Returns the previous one (null for the empty one).
AutoForwardQueue* SetAutoForwardQueue(AutoForwardQueue* queue);
AutoForwardQueue& InstalledAutoForwardQueue();

// The SMTP session steps of a forwarding run (the calling order of CSmtpSession).
class AutoForwardSmtp {
public:
    virtual ~AutoForwardSmtp() = default;
    virtual int OpenSession(CComInfo* job, const QString& host, int port, CSendProgress* progress);
    // text: the whole transfer-form text; empty builds it from the record.
    virtual int SendMessageSplitting(CComInfo* job, const ParsedMessageRecord& record, const QString& host, int port,
                                     CSendProgress* progress, const QString& sender, const QString& text);
    virtual void CloseSession();
};
// Installs the session; null restores the program's SMTP session. Returns the previous one.
AutoForwardSmtp* SetAutoForwardSmtp(AutoForwardSmtp* smtp);
AutoForwardSmtp& InstalledAutoForwardSmtp();
