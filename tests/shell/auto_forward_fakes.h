#pragma once
// Fakes of the auto-forward queue (real files in a temporary folder, as the rules side keeps
// them) and of the SMTP session (records what it was given, refuses what the test says).

#include "mail/parsed_message_record.h"
#include "support/test_files.h"
#include "transport/auto_forward_services.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <vector>

using namespace Qt::StringLiterals;

// Where a queued message came from.
struct QueuedSourceEntry {
    QString folder;
    int number = -1;
    QString messageId;
};

// The queue: afmsgN.eml files with their side tables.
class FakeAutoForwardQueue : public AutoForwardQueue {
public:
    using Source = QueuedSourceEntry;

    FakeAutoForwardQueue() { previous_ = SetAutoForwardQueue(this); }
    ~FakeAutoForwardQueue() override { SetAutoForwardQueue(previous_); }
    FakeAutoForwardQueue(const FakeAutoForwardQueue&) = delete;
    FakeAutoForwardQueue& operator=(const FakeAutoForwardQueue&) = delete;

    // Queues a message as the rules side does after a store.
    void Queue(const QString& text, const Source& source = {}, const QString& destination = {})
    {
        const int n = count;
        QFile file(QueueFilePath(n));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(text.toUtf8());
        sources[n] = source;
        destinations[n] = destination;
        ++count;
    }
    bool QueueFileExists(int i) { return QFile::exists(QueueFilePath(i)); }
    // The files left in the work folder.
    QStringList Files() { return QDir(work.path()).entryList(QDir::Files, QDir::Name); }

    int QueuedCount() override { return count; }
    void SetQueuedCount(int n) override { count = n; }
    QString ReadQueuedMessage(int i) override { return QString::fromUtf8(ReadAll(QueueFilePath(i))); }
    void DeleteQueuedMessage(int i) override { QFile::remove(QueueFilePath(i)); }
    QString QueueFilePath(int i) override { return work.path() + u"/afmsg%1.eml"_s.arg(i); }
    bool HasSourceTables() override { return tables; }
    bool QueuedSource(int i, QString* folder, int* number, QString* messageId) override
    {
        const auto found = sources.find(i);
        if (!tables || found == sources.end() || found->second.folder.isEmpty())
            return false;
        *folder = found->second.folder;
        *number = found->second.number;
        *messageId = found->second.messageId;
        return true;
    }
    QString QueuedDestination(int i) override { return destinations.count(i) ? destinations[i] : QString(); }
    QStringList ForwardList() override { return list; }
    void SetForwardList(const QStringList& entries) override { list = entries; }

    QTemporaryDir work;
    int count = 0;
    bool tables = true;
    std::map<int, Source> sources;
    std::map<int, QString> destinations;
    QStringList list;

private:
    AutoForwardQueue* previous_ = nullptr;
};

// One message as the session was given it.
struct ForwardedMessage {
    QStringList to;
    QString subject;
    QString messageId;
    QString body;
    QString text;
    int flags = 0;
};

class FakeAutoForwardSmtp : public AutoForwardSmtp {
public:
    FakeAutoForwardSmtp() { previous_ = SetAutoForwardSmtp(this); }
    ~FakeAutoForwardSmtp() override { SetAutoForwardSmtp(previous_); }
    FakeAutoForwardSmtp(const FakeAutoForwardSmtp&) = delete;
    FakeAutoForwardSmtp& operator=(const FakeAutoForwardSmtp&) = delete;

    int OpenSession(CComInfo*, const QString&, int, CSendProgress*) override
    {
        ++opens;
        return openOk ? 1 : 0;
    }
    int SendMessageSplitting(CComInfo*, const ParsedMessageRecord& record, const QString&, int, CSendProgress*,
                             const QString&, const QString& text) override
    {
        ++attempts;
        if (attempts == failAttempt)
            return 0;
        ForwardedMessage message;
        for (int a = 0; a < record.toCount; ++a)
            message.to << record.to[a];
        EXPECT_EQ(record.ccCount, 0);
        EXPECT_EQ(record.bccCount, 0);
        message.subject = record.subject;
        message.messageId = record.messageId;
        message.body = record.body;
        message.text = text;
        message.flags = record.flags;
        sent.push_back(message);
        return 1;
    }
    void CloseSession() override { ++closes; }

    // A new run: the counts start again and nothing fails unless told.
    void NextRun()
    {
        attempts = 0;
        failAttempt = 0;
        sent.clear();
    }

    bool openOk = true;
    int failAttempt = 0;  // this send (1-based, per run) fails
    int attempts = 0;
    int opens = 0;
    int closes = 0;
    std::vector<ForwardedMessage> sent;

private:
    AutoForwardSmtp* previous_ = nullptr;
};
