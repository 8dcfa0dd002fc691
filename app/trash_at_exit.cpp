// The trash emptied at the exit.

#include "app/trash_at_exit.h"

#include "foundation/account_records.h"
#include "foundation/mailer_settings.h"
#include "mail/folder_message_removal.h"
#include "platform/clock.h"
#include "transport/account_table.h"
#include "views/list/reg_list.h"

#include <QFileInfo>

namespace {

// The schedule's weekdays, numbered 1 (Sunday) to 7 (Saturday).
constexpr int kTuesday = 3;
constexpr int kMonday = 2;
constexpr int kWednesday = 4;
constexpr int kFriday = 6;

int WeekdayFromSunday(const QDate& date)
{
    return date.dayOfWeek() % 7 + 1;
}

void EmptyTrashFolder(const QString& trash)
{
    if (trash.isEmpty() || !QFileInfo(trash).isFile() || !EmptyFolderFiles(trash))
        return;
    if (CRegList* list = TheRegList()) {
        list->NoteFolderModified(trash, true);
        if (list->GetFolderPath().compare(trash, Qt::CaseInsensitive) == 0)
            list->LoadFolderList(trash, true);
    }
}

}  // namespace

bool TrashEmptyingDue(int scheduleType, qint64 lastEmptied, const QDateTime& now)
{
    if (scheduleType <= 0 || scheduleType > 4)
        return true;
    const int lastDay = lastEmptied > 0 ? QDateTime::fromSecsSinceEpoch(lastEmptied).date().day() : 0;
    // The day of the month alone: an exit on the same day of a later month counts as the same day.
    if (lastDay == now.date().day())
        return false;
    const int weekday = WeekdayFromSunday(now.date());
    switch (scheduleType) {
    case 2:
        return weekday == kFriday;
    case 3:
        return weekday == kTuesday || weekday == kFriday;
    case 4:
        return weekday == kMonday || weekday == kWednesday || weekday == kFriday;
    default:
        return true;
    }
}

void EmptyTrashAtExit()
{
    if (EmptyTrashAtEnd == 0)
        return;
    const QDateTime now = platform::CurrentLocalDateTime();
    if (!TrashEmptyingDue(EmptyTrashType, EmptyTrashBinDate, now))
        return;
    EmptyTrashBinDate = now.toSecsSinceEpoch();
    CAccountManeger& accounts = TheAccountManager();
    if (EmptyTrashAllAccount == 0) {
        EmptyTrashFolder(accounts.GetTrashFolderPath(CurrentAccountIndex));
        return;
    }
    for (int account = 0; account < kMaxAccounts; ++account)
        if (accounts.IsAccountUsed(account))
            EmptyTrashFolder(accounts.GetTrashFolderPath(account));
}
