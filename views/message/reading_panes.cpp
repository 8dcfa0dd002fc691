// The message list's calls handed to the reading view and the attachment pane.

#include "views/message/reading_panes.h"

#include "addressbook/adr_maneger.h"
#include "views/list/reg_list.h"
#include "views/message/attachment_panes.h"

// Hands the message list's requests to the two panes that display its selection: the reading view,
// held by reference, and the attachment pane, held by a pointer that is tested before each use.
// Text goes to the view together with its folder, item and id, and the place queries later check
// folder and item against what the view says it shows. Two small hook methods run the other way,
// letting the view's HTML display reach the list. The class keeps no state beyond the two panes.
ReadingPaneNeighbours::ReadingPaneNeighbours(CTesmoView& view, CAttachmentView* attachments)
    : view_(view), attachments_(attachments)
{}

void ReadingPaneNeighbours::ClearReadingView()
{
    view_.ClearMessage();
}

bool ReadingPaneNeighbours::PageReadingView(bool forward)
{
    return view_.PageForReading(forward);
}

bool ReadingPaneNeighbours::ReadingViewShowsTop() const
{
    return view_.ShowsMessageTop();
}

std::array<int, 3> ReadingPaneNeighbours::ReadingViewPlace(const QString& folder, int item) const
{
    // The list asks as the selection moves on: the view may still show the message left, or
    // already the next one.
    const ShownMessage& shown = view_.Shown();
    const ViewEditor* editor = view_.Editor();
    // Folder names match without regard to case, the item must match exactly, and an empty folder
    // matches nothing. Three zeros are the answer for no known place.
    if (!editor || shown.item != item || folder.isEmpty() || shown.folder.compare(folder, Qt::CaseInsensitive) != 0)
        return {0, 0, 0};
    return editor->ReadingPlace();
}

bool ReadingPaneNeighbours::PlaceReadingView(int topRow, int caretRow, int caretColumn)
{
    ViewEditor* editor = view_.Editor();
    return editor && editor->PlaceReading(topRow, caretRow, caretColumn);
}

void ReadingPaneNeighbours::SetReadingViewFolder(const QString& folder)
{
    view_.ApplyFolderDisplaySettings(folder);
}

void ReadingPaneNeighbours::ApplyReadingViewFont(const LogFontRecord* font, const QString& folder)
{
    // A null font means that the folder's own display settings decide.
    if (font)
        view_.Document().ApplyDisplaySettings(*font);
    else
        view_.ApplyFolderDisplaySettings(folder);
}

void ReadingPaneNeighbours::HideAttachmentPane()
{
    if (!attachments_)
        return;
    attachments_->hide();
    attachments_->ClearItems();
}

bool ReadingPaneNeighbours::MailWindowExists() const
{
    // The attachment pane stands for the mail window here, so a null pane answers false.
    return attachments_ != nullptr;
}

void ReadingPaneNeighbours::ShowMessageText(const QString& text, qsizetype length, int headerLines,
                                            const QString& folder, int item, const QString& ownId)
{
    // The range test keeps first() within the text. Of 12 characters, a length of 5 passes on the
    // first five, while -1, 12 or 40 passes on all of them.
    const QString shown = length >= 0 && length < text.size() ? text.first(length) : text;
    view_.ShowMessageText(shown, headerLines, ShownMessage{folder, item, ownId});
}

void ReadingPaneNeighbours::ShowMessageAsHtml(const QString& text)
{
    view_.ShowMessageAsHtml(text);
}

void ReadingPaneNeighbours::ShowImapMessageAsHtml(const QString& header, const QString& body)
{
    // The list cut the message at the end of its header: the two halves are the whole message.
    view_.ShowMessageAsHtml(header + body);
}

bool ReadingPaneNeighbours::IsViewInHtmlState() const
{
    return view_.IsBrowserShown();
}

void ReadingPaneNeighbours::LeaveHtmlDisplay()
{
    view_.TurnHtmlDisplayOff();
}

void ReadingPaneNeighbours::SetAttachmentPaneVisible(bool visible)
{
    if (attachments_)
        attachments_->setVisible(visible);
}

void ReadingPaneNeighbours::FillAttachmentPane(const QStringList& attachmentPaths)
{
    if (attachments_)
        attachments_->FillFromPaths(attachmentPaths, false);
}

void ListHtmlDisplayHooks::ShowSelectedMessageAgain()
{
    list_.ShowSelectedMessage();
}

void ListHtmlDisplayHooks::ActivateMessageList()
{
    list_.setFocus();
}

QString ReadingPaneNeighbours::MakeNameAndAddress(const QString& address)
{
    return TheAdrManeger().MakeNameAndAddress(address);
}
