#pragma once
// Records what a protocol client showed while it lives: its status-bar texts and its
// communication error reports (the dialog itself is not shown). Either may come from a worker
// thread.

#include "transport/protocol_logs.h"
#include "transport/transfer_progress.h"

#include <QList>
#include <QStringList>

#include <mutex>

class ShownTransferTexts {
public:
    ShownTransferTexts()
    {
        Clear();
        previousSink_ = SetStatusMessageSink(&RecordStatus);
        SetComErrorDialog(&RecordReport);
    }
    ~ShownTransferTexts()
    {
        SetComErrorDialog(nullptr);
        SetStatusMessageSink(previousSink_);
    }
    ShownTransferTexts(const ShownTransferTexts&) = delete;
    ShownTransferTexts& operator=(const ShownTransferTexts&) = delete;

    QList<ComErrorReport> Reports() const
    {
        std::lock_guard lock(mutex_);
        return reports_;
    }
    QStringList Statuses() const
    {
        std::lock_guard lock(mutex_);
        return statuses_;
    }
    void Clear()
    {
        std::lock_guard lock(mutex_);
        statuses_.clear();
        reports_.clear();
    }

private:
    static void RecordStatus(const QString& text, int, int)
    {
        std::lock_guard lock(mutex_);
        statuses_.append(text);
    }
    static void RecordReport(const ComErrorReport& report)
    {
        std::lock_guard lock(mutex_);
        reports_.append(report);
    }

    static inline std::mutex mutex_;
    static inline QStringList statuses_;
    static inline QList<ComErrorReport> reports_;
    StatusMessageSink previousSink_ = nullptr;
};
