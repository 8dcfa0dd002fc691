#pragma once
// The steps of a send run that the queued send and the reserved send share: the SMTP step of one
// message (division, session, journal), keeping its sent copy, and the removal of the sent
// messages from the folder they were sent from, with the send journal around both.

#include "shell/frame_services.h"
#include "shell/main_frame.h"
#include "transport/send_journal.h"
#include "transport/transfer_progress.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <memory>

// The progress line while the text of the next message is being made.
inline const QString MakingMessageText = QStringLiteral("メッセージ作成中");

// The state of one run of the loop over a folder of waiting messages.
struct QueueRun {
    CComInfo* job = nullptr;
    CMainFrame::QueueKind kind = CMainFrame::QueueKind::Smtp;
    OutboxServices* outbox = nullptr;
    QueuePostServices* post = nullptr;
    CSendJournal journal;
    std::unique_ptr<CSendProgress> progress;  // SMTP and news
    std::unique_ptr<CWebProgress> web;        // boards
    bool sessionOpened = false;
    int* handled = nullptr;
    // The attachment-delivery step runs before each message (not for reserved messages).
    bool deliverAttachments = true;
};

// The outcome of one message's transport step.
struct StepResult {
    bool sent = false;
    // Every unit of the message that went (now or in an earlier run) is in the journal.
    bool journalled = true;
    QByteArray copy;
};

// The SMTP step of the loaded message: divided for mobile recipients, each unit sent unless the
// journal holds it, the session opened before the first.
StepResult SmtpStep(QueueRun& run, int index, const QString& item, const QByteArray& identity);
// Stores the copy of a message that went and marks it for removal. A message whose copy cannot
// be stored stays: waiting still when the journal holds what went (the next run stores the copy
// without sending it), else no longer waiting, so that it never goes twice.
void KeepSentCopy(QueueRun& run, int index, const QByteArray& identity, const StepResult& step, QByteArray& marks);
// Completes a removal from the folder that an earlier run noted; false when the folder's state
// cannot be told (nothing may be sent from it then).
bool CompletePendingRemoval(QueueRun& run, const QString& folder);
// Removes the marked messages from the folder, the journal noting the removal around it.
void RemoveSentMessages(QueueRun& run, const QString& folder, const QByteArray& marks, const QSet<QByteArray>& removed);
