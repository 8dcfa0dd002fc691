#pragma once
// What the reserved send needs of the reserved-sending box beyond the outbox services: the
// reservation of each stored message, the sending information applied to the loaded message, and
// the in-place rewrite of a periodic message's stamp. The program installs the mail manager's;
// tests may install their own.

#include "mail/message_list_records.h"
#include "shell/outbox_services.h"
#include "transport/sending_info.h"

#include <QString>
#include <QtGlobal>

#include <vector>

class ReservedBoxServices {
public:
    virtual ~ReservedBoxServices() = default;
    // The outbox services the run sends through; they share the box and the loaded message.
    virtual OutboxServices& Outbox() = 0;
    // The send journal of the account's box.
    virtual QString ReservedJournalPath(CComInfo* job) = 0;
    // Reads the box's list records for the run (after OutboxServices::ReadOutbox); false when
    // they cannot be read.
    virtual bool ReadListRecords(const QString& box) = 0;
    // EvaluateReservation of message n of the box read: next, record and stamp filled.
    virtual qint64 EvaluateMessage(int n, int accountIndex, qint64 now, qint64* next, RsvEntryRecord* record,
                                   qint64* stamp)
        = 0;
    // ApplySendingInfo on the message LoadMessageRecord loaded.
    virtual void ApplySendingInfoToLoaded(const RsvEntryRecord& entry) = 0;
    // UpdateReservedSendStampInFolder for message n of the box read.
    virtual bool UpdateStamp(const QString& box, int n, qint64 value) = 0;
};

// The box through the mail manager.
class CMailReservedSendServices final : public CMailOutboxServices, public ReservedBoxServices {
public:
    OutboxServices& Outbox() override { return *this; }
    QString ReservedJournalPath(CComInfo* job) override;
    bool ReadListRecords(const QString& box) override;
    qint64 EvaluateMessage(int n, int accountIndex, qint64 now, qint64* next, RsvEntryRecord* record,
                           qint64* stamp) override;
    void ApplySendingInfoToLoaded(const RsvEntryRecord& entry) override;
    bool UpdateStamp(const QString& box, int n, qint64 value) override;

private:
    std::vector<MessageListRecord> items_;
};

ReservedBoxServices* SetReservedBoxServices(ReservedBoxServices* services);
ReservedBoxServices* InstalledReservedBoxServices();
