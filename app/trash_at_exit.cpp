// The trash emptied by the command and at the exit.

#include "app/trash_at_exit.h"

#include "foundation/account_records.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "mail/folder_message_removal.h"
#include "mail/mail_manager.h"
#include "mail/message_list_records.h"
#include "platform/beep.h"
#include "platform/clock.h"
#include "resources/string_ids.h"
#include "transport/account_table.h"
#include "views/list/reg_list.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// The schedule's weekdays, numbered 1 (Sunday) to 7 (Saturday).
constexpr int kTuesday = 3;
constexpr int kMonday = 2;
constexpr int kWednesday = 4;
constexpr int kFriday = 6;

// Qt numbers Monday 1 to Sunday 7. The remainder makes Sunday 0, so it becomes 1, while Friday
// goes from 5 to 6.
int WeekdayFromSunday(const QDate& date)
{
    return date.dayOfWeek() % 7 + 1;
}

// The attachment files of each valid message of the folder that has any, one list per message.
QList<QStringList> AttachmentFilesOfFolder(const QString& folder)
{
    QList<QStringList> files;
    CRegList* list = TheRegList();
    if (!list || !QFileInfo(folder).isFile())
        return files;
    CMlistManager holder(folder, true);
    // The span owns nothing, so holder must live as long as the records are used.
    std::span<MessageListRecord> records = holder.Records();
    const int count = list->ReadFolderItems(folder, records.data(), int(records.size()));
    if (count <= 0)
        return files;
    CMailManeger& manager = TheMailManager();
    // The index is read once and handed to each lookup below, instead of once per message.
    const QString index = manager.ReadFolderIndex(folder);
    // n is both the record's place and the message number asked for, so the records have to stay
    // in the folder's message order.
    for (int n = 0; n < count; ++n) {
        QStringList paths;
        if (records[size_t(n)].valid != 0 && records[size_t(n)].attachment != 0
            && manager.GetMessageAttachments(folder, n, index, &paths) > 0)
            files << paths;
    }
    return files;
}

// Every folder of every used account: the folder files under each account's folder.
QStringList AllFolders()
{
    QStringList folders;
    CAccountManeger& accounts = TheAccountManager();
    for (int account = 0; account < kMaxAccounts; ++account) {
        if (!accounts.IsAccountUsed(account))
            continue;
        const QString root = accounts.GetAccountFolderPath(account);
        if (root.isEmpty())
            continue;
        QDirIterator it(root, {u"*.ctx"_s}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            folders << it.next();
    }
    return folders;
}

// Empties the folder's files; the list forgets what it showed of it and the tree shows no unread.
bool EmptyFolderOfList(const QString& trash)
{
    // The checks run from left to right with the emptying last. If any fails, the list and the
    // unread count stay as they were.
    if (trash.isEmpty() || !QFileInfo(trash).isFile() || !EmptyFolderFiles(trash))
        return false;
    if (CRegList* list = TheRegList()) {
        list->NoteFolderModified(trash, true);
        // The list is reloaded only when it is showing this very folder; the comparison ignores
        // case.
        if (list->GetFolderPath().compare(trash, Qt::CaseInsensitive) == 0)
            list->LoadFolderList(trash, true);
    }
    TheMailManager().SetFolderUnreadCount(trash, 0, true);
    return true;
}

// Empties the trash and, when asked, the attachment files only its messages name.
bool EmptyWithAttachments(const QString& trash, bool withFiles)
{
    // The names come from the trash's own messages, so they must be gathered before it is emptied.
    // The files go only after the emptying succeeded, so a failure leaves the messages their
    // attachments.
    const QList<QStringList> files = withFiles ? AttachmentFilesOnlyInTrash(trash) : QList<QStringList>();
    if (!EmptyFolderOfList(trash))
        return false;
    for (const QStringList& paths : files)
        TheMailManager().DeleteAttachmentFiles(paths);
    return true;
}

}  // namespace

// Types 1 to 4 allow one emptying per date, and 2 to 4 only on their weekdays; other values are
// due every time. Type 3 last emptied on Tuesday is due on Friday, but not on Wednesday. A missed
// day is not made up: type 2 on a Saturday waits for the next Friday.
bool TrashEmptyingDue(int scheduleType, qint64 lastEmptied, const QDateTime& now)
{
    if (scheduleType <= 0 || scheduleType > 4)
        return true;
    // Once a day means once a date: the same day of a later month is another day.
    if (lastEmptied > 0 && QDateTime::fromSecsSinceEpoch(lastEmptied).date() == now.date())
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

QList<QStringList> AttachmentFilesOnlyInTrash(const QString& trash)
{
    QList<QStringList> inTrash = AttachmentFilesOfFolder(trash);
    // With no attachments in the trash, the costly walk through every account's folders is spared.
    if (inTrash.isEmpty())
        return inTrash;
    const QString trashPath = QFileInfo(trash).absoluteFilePath();
    QSet<QString> namedElsewhere;
    for (const QString& folder : AllFolders()) {
        // The trash itself must be left out, or each of its files would count as named elsewhere
        // and none would be deleted. Absolute paths are compared because the two may be written
        // differently.
        if (QFileInfo(folder).absoluteFilePath() == trashPath)
            continue;
        for (const QStringList& paths : AttachmentFilesOfFolder(folder))
            for (const QString& path : paths)
                namedElsewhere.insert(path);
    }
    // If a message names a and b, and b is also named in another folder, only a stays listed. A
    // message left with no path drops out in the next step.
    for (QStringList& paths : inTrash)
        paths.removeIf([&](const QString& path) { return namedElsewhere.contains(path); });
    inTrash.removeIf([](const QStringList& paths) { return paths.isEmpty(); });
    return inTrash;
}

bool EmptyTrashFolder(const QString& trash, bool ask)
{
    // An empty trash, or a count that fails with a negative number, ends here without question or
    // beep.
    if (trash.isEmpty() || TheMailManager().CountFolderMessages(trash, nullptr) <= 0)
        return false;
    bool withFiles = DeleteAttachmentWithTrashMail != 0;
    if (ask) {
        if (withFiles) {
            // Three answers: Yes empties the trash and deletes the files, No empties it but keeps
            // them, Cancel leaves everything alone.
            const int answer
                = MessageBoxByStringId(EmptyTrashWithAttachmentsStringId, MB_YESNOCANCEL | MB_ICONQUESTION);
            if (answer == IDCANCEL)
                return false;
            withFiles = answer == IDYES;
        } else if (MessageBoxByStringId(EmptyTrashStringId, MB_YESNO | MB_ICONQUESTION) != IDYES) {
            return false;
        }
    }
    if (!EmptyWithAttachments(trash, withFiles)) {
        platform::RefusalBeep();
        return false;
    }
    return true;
}

void EmptyTrashAtExit()
{
    if (EmptyTrashAtEnd == 0)
        return;
    const QDateTime now = platform::CurrentLocalDateTime();
    if (!TrashEmptyingDue(EmptyTrashType, EmptyTrashBinDate, now))
        return;
    // The date is set before the emptying and whatever its outcome, so with types 1 to 4 a failure
    // is not tried again on the same date.
    EmptyTrashBinDate = now.toSecsSinceEpoch();
    CAccountManeger& accounts = TheAccountManager();
    const bool withFiles = DeleteAttachmentWithTrashMail != 0;
    if (EmptyTrashAllAccount == 0) {
        EmptyWithAttachments(accounts.GetTrashFolderPath(CurrentAccountIndex), withFiles);
        return;
    }
    // Accounts are handled in turn, each with a fresh look at the other folders. A file named in
    // two trashes survives the first emptying and goes with the second, when no other folder names
    // it any more.
    for (int account = 0; account < kMaxAccounts; ++account)
        if (accounts.IsAccountUsed(account))
            EmptyWithAttachments(accounts.GetTrashFolderPath(account), withFiles);
}
