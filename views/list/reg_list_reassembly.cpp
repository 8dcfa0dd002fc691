// Joining a message that was sent split into several mails: a "message/partial" message from its
// numbered parts, found among the listed messages by their common id; and plain parts that the
// user puts in order. The joined message is stored into the shown folder as a new message; the
// parts stay unless the user asked for them to go to the trash.

#include "views/list/reg_list.h"

#include "foundation/busy_state.h"
#include "foundation/char_classes.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/scope_guards.h"
#include "foundation/wait_cursor.h"
#include "foundation/window_helpers_widgets.h"
#include "mail/mail_manager.h"
#include "mail/reasm_dialog.h"
#include "platform/beep.h"
#include "platform/messages.h"
#include "platform/modal.h"
#include "views/list/message_list_model.h"
#include "resources/string_ids.h"

#include <QCoreApplication>
#include <QItemSelectionModel>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The rows searched on either side of the selected part before the whole list is.
constexpr int kNearbyPartRows = 10;

// The body of a message text: what follows the blank line after its header.
QString BodyOf(const QString& text)
{
    const qsizetype headerLength = TheMailManager().SplitHeaderBody(text);
    return headerLength > 0 ? text.mid(headerLength + 2) : QString();
}

// A part as it came over the wire ends with a line end, which the stored form's end line took
// along: without it the next part's first line would run on from this part's last.
void AppendPart(QString* joined, const QString& text)
{
    joined->append(text);
    if (!joined->isEmpty() && !joined->endsWith(u"\r\n"_s))
        joined->append(u"\r\n"_s);
}

}  // namespace

bool CRegList::GetPartialInfoOfRow(int row, QString* id, int* number, int* total)
{
    QString text;
    ReadRowMessage(&text, row, false);
    id->clear();
    *number = 0;
    *total = 0;
    if (text.isEmpty())
        return false;
    return TheMailManager().ParsePartialInfo(text, id, number, total);
}

void CRegList::CollectParts(int firstRow, int lastRow, const QString& id, PartTable& parts)
{
    QString rowId;
    int number = 0;
    int total = 0;
    for (int row = std::max(firstRow, 0); row <= lastRow && row < rowCount_; ++row) {
        // Only 1 .. kMaxSplitParts name a place in the table: 0, negative and larger numbers of
        // a damaged or hostile header are not parts.
        if (GetPartialInfoOfRow(row, &rowId, &number, &total) && rowId == id && number >= 1 && number <= kMaxSplitParts)
            parts[size_t(number - 1)] = row;
    }
}

bool CRegList::AllPartsFound(const PartTable& parts)
{
    const int found = int(std::find(parts.begin(), parts.end(), -1) - parts.begin());
    if (found < 2)
        return false;
    QString id;
    int number = 0;
    int total = 0;
    return GetPartialInfoOfRow(parts[size_t(found - 1)], &id, &number, &total) && number == found && total == found;
}

int CRegList::FindAllParts(int row, PartTable& parts)
{
    parts.fill(-1);
    if (row < 0 || row >= rowCount_)
        return 0;
    QString id;
    int number = 0;
    int total = 0;
    if (!GetPartialInfoOfRow(row, &id, &number, &total) || number < 1) {
        MessageBoxByStringId(NotSplitMessageStringId, MB_OK | MB_ICONWARNING);
        return 0;
    }
    if (number > kMaxSplitParts) {
        MessageBoxByStringId(TooManySplitPartsStringId, MB_OK | MB_ICONWARNING);
        return 0;
    }
    parts[size_t(number - 1)] = row;
    CollectParts(row - kNearbyPartRows, row + kNearbyPartRows, id, parts);
    if (!AllPartsFound(parts))
        CollectParts(0, rowCount_ - 1, id, parts);
    if (!AllPartsFound(parts)) {
        MessageBoxByStringId(SplitPartsMissingStringId, MB_OK | MB_ICONWARNING);
        return 0;
    }
    return int(std::find(parts.begin(), parts.end(), -1) - parts.begin());
}

QString CRegList::JoinPartialParts(std::span<const int> partRows)
{
    CMailManeger& manager = TheMailManager();
    QString joined;
    for (size_t i = 0; i < partRows.size(); ++i) {
        QString text;
        ReadRowMessage(&text, partRows[i], true);
        const QString body = BodyOf(text);
        if (i > 0) {
            AppendPart(&joined, body);
            continue;
        }
        // Part 1's body starts with the header of the message it encloses.
        const qsizetype outerLength = manager.SplitHeaderBody(text);
        const qsizetype enclosedLength = manager.SplitHeaderBody(body);
        AppendPart(&joined, manager.MergePartialHeaders(QStringView(text).first(outerLength),
                                                        QStringView(body).first(enclosedLength))
                                + u"\r\n"_s + (enclosedLength > 0 ? body.mid(enclosedLength + 2) : body));
    }
    return joined;
}

void CRegList::ReassembleSplitMessage()
{
    if (CommunicatingFlag.load() != 0 || GetSelectedCount() > 1)
        return;
    const int start = GetSingleRow(true);
    if (start < 0)
        return;
    PartTable parts;
    int count = 0;
    {
        const WaitCursor wait;
        count = FindAllParts(start, parts);
    }
    if (count == 0)
        return;
    // The selection changes made here must not ask for a reassembly again.
    CSetTheFlag pending(contextMenuPending_, 0);
    std::vector<int> partItems;
    for (int i = 0; i < count; ++i)
        partItems.push_back(RowToItem(parts[size_t(i)]));
    const QString joined = JoinPartialParts(std::span<const int>(parts.data(), size_t(count)));
    if (!Neighbours().StoreAsReceived(joined, folderPath_)) {
        platform::RefusalBeep();
        return;
    }
    FinishReassembly(partItems);
}

void CRegList::ReassembleSelected()
{
    if (CommunicatingFlag.load() != 0)
        return;
    const int n = GetSelectedCount();
    if (n < 2 || n > kMaxSplitParts) {
        platform::RefusalBeep();
        return;
    }
    CReasmDialog dialog(this);
    int listed = 0;
    for (int row = GetNextSelectedRow(-1); row >= 0 && listed < n; row = GetNextSelectedRow(row)) {
        const int item = RowToItem(row);
        if (!IsValidItem(item))
            continue;
        dialog.m_partValues[size_t(listed)] = row;
        dialog.m_partTexts[size_t(listed)] = Item(item).subject;
        ++listed;
    }
    dialog.m_partCount = listed;
    if (listed != n) {
        platform::RefusalBeep();
        return;
    }
    if (platform::RunModalDialog(u"CReasmDialog"_s, [&dialog] { return dialog.DoModal(); }) != platform::IDOK)
        return;
    const WaitCursor wait;
    CSetTheFlag busy(contextMenuPending_, 0);
    QString joined;
    std::vector<int> partItems;
    for (int i = 0; i < n; ++i) {
        const int row = dialog.m_resultValues[size_t(i)];
        partItems.push_back(RowToItem(row));
        QString text;
        ReadRowMessage(&text, row, true);
        text = NormalizeCrLfString(text);
        AppendPart(&joined, i == 0 ? text : BodyOf(text));
    }
    if (!Neighbours().StoreIntoFolder(joined, folderPath_)) {
        platform::RefusalBeep();
        return;
    }
    FinishReassembly(partItems);
}

void CRegList::FinishReassembly(const std::vector<int>& partItems)
{
    if (DeletePartsAfterReAssembling != 0) {
        bool first = true;
        for (const int item : partItems) {
            const int row = IsValidItem(item) ? ItemToRow(item) : -1;
            if (row < 0)
                continue;
            const QModelIndex index = model_->index(row, kSubjectColumn);
            selectionModel()->setCurrentIndex(
                index, (first ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select)
                           | QItemSelectionModel::Rows);
            first = false;
        }
        // Never more than the parts: a message the user selected besides stays.
        if (!first && GetSelectedCount() <= int(partItems.size()))
            DeleteSelectedMessages(true, true, false);
    }
    QCoreApplication::postEvent(this, new platform::FrameMessageEvent(WM_COMMAND, ID_SELECT_NEWEST, 0));
}
