// Editing stored messages again: the selected messages of the current account's sending folders
// open in compositions. A message taken from the outbox or a reserved-sending box is saved into
// the drafts at once and leaves its folder only once the drafts hold it, so that a failed save
// never leaves it in nothing but a window.

#include "shell/main_frame.h"

#include "foundation/account_paths.h"
#include "foundation/mailer_settings.h"
#include "mail/account_flags.h"
#include "mail/mail_dates.h"
#include "mail/mail_manager.h"
#include "mail/parsed_message_record.h"
#include "shell/frame_services.h"
#include "shell/mail_command_targets.h"
#include "transport/account_table.h"
#include "transport/com_info.h"

#include <memory>
#include <vector>

namespace {

// The PGP state of a signed message: editing it again drops the signature.
constexpr int kPgpStateSigned = 1;

struct SelectedMessage {
    QString text;
    int item = -1;
};

// The selected messages, at most limit of them; all of them are read before any composition
// opens, as a draft save may show the drafts folder in the list.
std::vector<SelectedMessage> ReadSelectedMessages(MailCommandTargets& targets, int limit)
{
    std::vector<SelectedMessage> messages;
    int row = -1;
    while (int(messages.size()) < limit) {
        SelectedMessage message;
        row = targets.ReadNextSelectedMessage(row, &message.text, &message.item);
        if (row < 0)
            break;
        messages.push_back(std::move(message));
    }
    return messages;
}

}  // namespace

CTesmoDoc* FindComposerByMessageId(const QString& id)
{
    return id.isEmpty() ? nullptr : InstalledMailCommandTargets().FindComposerByStoredId(id);
}

void ActivateComposerView(CTesmoDoc* doc)
{
    if (doc)
        InstalledMailCommandTargets().ActivateComposer(doc);
}

bool IsReEditFolder(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const AccountFolderSet& set = CurrentFolderSet;
    // Paths on Linux are compared with case.
    if (folder == set.waiting || folder == set.drafts || folder == set.sent || IsReserveBox(folder, false))
        return true;
    if (set.sent.isEmpty())
        return false;
    return InstalledMailCommandTargets().TreeFolderContains(set.sent, folder).value_or(false);
}

bool CMainFrame::OnUpdateReEdit() const
{
    MailCommandTargets& targets = InstalledMailCommandTargets();
    return targets.ListExists() && targets.SelectedMessageCount() > 0 && IsReEditFolder(targets.ListFolderPath());
}

void CMainFrame::ReEditSelected()
{
    MailCommandTargets& targets = InstalledMailCommandTargets();
    const QString folder = targets.ListFolderPath();
    if (!IsReEditFolder(folder))
        return;
    const bool reserveBox = IsReserveBox(folder, false);
    if (reserveBox && SendJobFlag != 0) {
        Beep();
        return;
    }
    const bool waitingFolder = reserveBox || folder == CurrentFolderSet.waiting;
    int count = targets.SelectedMessageCount();
    if (count <= 0)
        return;
    RecordFrameCommand(ID_REEDIT_MESSAGE);
    if (count > UnitOpeningCount) {
        Beep();
        count = std::max(UnitOpeningCount, 0);
    }

    const std::vector<SelectedMessage> messages = ReadSelectedMessages(targets, count);
    const bool htmlAccount = (FrameAccountFlags(CurrentAccountIndex) & kFlagAllowHtml) != 0;
    CMailManeger& manager = TheMailManager();
    QList<int> inDrafts;
    for (const SelectedMessage& message : messages) {
        // The records are large: on the heap, one per message.
        auto record = std::make_unique<ParsedMessageRecord>();
        int htmlBody = 0;
        const bool parsed = htmlAccount
                                ? manager.ParseMessageHeaderHtml(message.text, *record, false, true, nullptr, &htmlBody)
                                : manager.ParseMessageHeader(message.text, *record, false, true);
        if (!parsed)
            continue;
        if (messages.size() == 1 && manager.GetPgpState(*record, message.text) == kPgpStateSigned)
            pgpWarningFlags_ |= kPgpWarningBit;
        QString storedId;
        if (!waitingFolder) {
            storedId = manager.GetHeaderValue(message.text, QStringView(kOwnMessageIdHeader).toString()).trimmed();
            if (CTesmoDoc* open = FindComposerByMessageId(storedId)) {
                Beep();
                ActivateComposerView(open);
                continue;
            }
        }
        CTesmoDoc* doc = targets.OpenComposerDocument();
        if (!doc)
            continue;
        ApplyFolderFontToComposer(doc);
        const bool html = htmlAccount && htmlBody == 1;
        if (html)
            record->flags |= ParsedMessageRecord::kHtmlSendingFlag;
        const QString body = record->body;
        record->body.clear();
        targets.FillComposer(doc, *record, body);
        targets.SetComposerSource(doc, folder, message.text, storedId);
        SetComposerTitle(doc, TitleEdit, &record->subject, 0);
        if (waitingFolder && targets.SaveComposerToDrafts(doc))
            inDrafts.append(message.item);
        StartComposerEditing(targets, doc, html);
    }
    // Only what the drafts now hold leaves the outbox; a message whose save failed stays there.
    if (waitingFolder && !inDrafts.isEmpty())
        targets.DeleteAndPurge(folder, inDrafts);
    else if (folder == CurrentFolderSet.drafts)
        targets.DeleteAndPurge(folder, {});
}
