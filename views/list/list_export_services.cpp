/*
 * Answers an export loop's questions about the selected messages from the current list, and hands
 * its progress and status text to the main frame. List and frame are looked up again in every call
 * and nothing is kept here, so when either is missing the call falls back to 0 or -1, or does
 * nothing.
 */
#include "views/list/list_export_services.h"

#include "shell/main_frame.h"
#include "views/list/reg_list.h"

int ListExportServices::SelectedCount()
{
    const CRegList* list = TheRegList();
    return list && list->GetRowCount() > 0 ? list->GetSelectedCount() : 0;
}

int ListExportServices::ReadNextSelectedMessage(int position, QString* text)
{
    CRegList* list = TheRegList();
    if (!list) {
        // Cleared so that the caller is not left holding the previous row's text.
        text->clear();
        return -1;
    }
    return list->ReadNextSelectedMessage(position, text, false, nullptr, false);
}

int ListExportServices::RowServerFlags(int row)
{
    CRegList* list = TheRegList();
    if (!list)
        return 0;
    const int item = list->RowToItem(row);
    if (!list->IsValidItem(item))
        return 0;
    const MessageListRecord& record = list->Items()[item];
    int flags = record.read != 0 ? kRowReadFlag : 0;
    // Mark 0 stands for no mark, so without the zero test an account lacking a flagged mark would
    // report its unmarked messages as flagged.
    const int flaggedMark = list->Neighbours().ImapFlaggedMarkNumber();
    if (flaggedMark != 0 && record.mark == flaggedMark)
        flags |= kRowServerMarkFlag;
    return flags;
}

void ListExportServices::BeginProgress(qint64 total)
{
    if (CMainFrame* frame = TheMainFrame())
        frame->BeginStatusProgress(total);
}

void ListExportServices::SetProgressPosition(qint64 position)
{
    if (CMainFrame* frame = TheMainFrame())
        frame->SetStatusProgress(position);
}

void ListExportServices::EndProgress()
{
    if (CMainFrame* frame = TheMainFrame())
        frame->EndStatusProgress();
}

void ListExportServices::SetStatusText(const QString& text)
{
    if (CMainFrame* frame = TheMainFrame())
        frame->SetStatusMessageNow(text, -1);
}
