#pragma once
// The link from the message list to the panes that show what it selects: the reading view and the
// mail window's attachment pane. The list only knows ListNeighbours; the mail window gives its list
// a ReadingPaneNeighbours over its two panes (CRegList::SetNeighbours), and its view a
// ListHtmlDisplayHooks so that the view's HTML switch can have the list show its selection again. Each call is handed
// to the pane as it stands: the view and the pane own what showing means.

#include "views/list/list_neighbours.h"
#include "views/message/tesmo_view.h"

class CAttachmentView;
class CRegList;

class ReadingPaneNeighbours : public ListNeighbours {
public:
    // attachments may be null: a mail window without its pane (the list then leaves the pane alone).
    ReadingPaneNeighbours(CTesmoView& view, CAttachmentView* attachments);

    void ClearReadingView() override;
    bool PageReadingView(bool forward) override;
    bool ReadingViewShowsTop() const override;
    std::array<int, 3> ReadingViewPlace(const QString& folder, int item) const override;
    bool PlaceReadingView(int topRow, int caretRow, int caretColumn) override;
    void SetReadingViewFolder(const QString& folder) override;
    void ApplyReadingViewFont(const LogFontRecord* font, const QString& folder) override;
    void HideAttachmentPane() override;

    bool MailWindowExists() const override;
    void ShowMessageText(const QString& text, qsizetype length, int headerLines, const QString& folder, int item,
                         const QString& ownId) override;
    void ShowMessageAsHtml(const QString& text) override;
    void ShowImapMessageAsHtml(const QString& header, const QString& body) override;
    bool IsViewInHtmlState() const override;
    void LeaveHtmlDisplay() override;
    void SetAttachmentPaneVisible(bool visible) override;
    void FillAttachmentPane(const QStringList& attachmentPaths) override;
    // The sender shown with the name the address books give it.
    QString MakeNameAndAddress(const QString& address) override;

private:
    CTesmoView& view_;
    CAttachmentView* attachments_;
};

// What the HTML display asks of the list, answered by the mail window's list.
class ListHtmlDisplayHooks : public HtmlDisplayHooks {
public:
    explicit ListHtmlDisplayHooks(CRegList& list) : list_(list) {}

    void ShowSelectedMessageAgain() override;
    void ActivateMessageList() override;

private:
    CRegList& list_;
};
