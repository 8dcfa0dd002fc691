/*
 * Gives a reserved send run its view of the box, built on the folder data that the inherited
 * outbox services have read. ReadListRecords comes after that read and before EvaluateMessage and
 * UpdateStamp, because both work on the items_ it fills. A seam holds the implementation in use,
 * which SetReservedBoxServices exchanges.
 */
#include "shell/reserved_send_services.h"

#include "foundation/paths.h"
#include "mail/mail_manager.h"
#include "mail/message_list_records.h"
#include "mail/parsed_message_record.h"
#include "transport/com_info.h"
#include "transport/rsv_manager.h"
#include "platform/seam.h"

using namespace Qt::StringLiterals;

namespace {

// The box's own journal beside the outbox's: the two folders' positions must not mix.
constexpr QStringView kReservedSendJournalName = u"sendr.pnd";

platform::Seam<ReservedBoxServices> reservedBoxServicesSeam{"ReservedBoxServices"};

}  // namespace

QString CMailReservedSendServices::ReservedJournalPath(CComInfo* job)
{
    if (!job || job->accountFolder.isEmpty())
        return {};
    return FileInsideFolder(job->accountFolder, kReservedSendJournalName);
}

bool CMailReservedSendServices::ReadListRecords(const QString& box)
{
    // Only whole records count: a status text two and a half records long gives 2. Success needs
    // that many records filled and the folder read to be the one asked for.
    const int count = int(statusText_.size() / FolderStatusRecord::Length);
    items_.assign(size_t(count), MessageListRecord());
    return FillListRecords(items_, index_.Text(), statusText_) == qsizetype(count) && folder_ == box;
}

qint64 CMailReservedSendServices::EvaluateMessage(int n, int accountIndex, qint64 now, qint64* next,
                                                  RsvEntryRecord* record, qint64* stamp)
{
    int reserved = 0;
    qint64 due = 0;
    const qint64 result
        = ReadReservationInfo(folder_, n, items_, accountIndex, now, &reserved, next, record, nullptr, &due);
    // The stamp is written only for a reserved message; for others the caller's variable keeps its
    // value.
    if (reserved != 0 && stamp)
        *stamp = due;
    return result;
}

void CMailReservedSendServices::ApplySendingInfoToLoaded(const RsvEntryRecord& entry)
{
    ApplySendingInfo(*record_, entry);
}

bool CMailReservedSendServices::UpdateStamp(const QString& box, int n, qint64 value)
{
    return UpdateReservedSendStampInFolder(box, n, items_.data(), int(items_.size()), value);
}

ReservedBoxServices* SetReservedBoxServices(ReservedBoxServices* services)
{
    return reservedBoxServicesSeam.Set(services);
}

ReservedBoxServices* InstalledReservedBoxServices()
{
    return reservedBoxServicesSeam.Installed();
}
