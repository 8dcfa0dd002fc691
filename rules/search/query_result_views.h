#pragma once
// What the query's result window asks of the mail window: its folder tree, message list and
// message view. The mail window installs it at start-up; without it a result cannot be opened
// (a beep).

#include "mail/message_list_records.h"

#include <QString>

#include <span>

class QueryResultViews {
public:
    virtual ~QueryResultViews() = default;
    // A message being edited in the reading view is written back.
    virtual void SaveEditedMessage() = 0;
    // The list is busy (filling, an IMAP4 operation): a result is not opened meanwhile.
    virtual bool ListBusy() const = 0;
    // Selects the folder in the tree and shows it in the list; false when it cannot.
    virtual bool SelectFolder(const QString& folder) = 0;
    // Selects and shows message index of the shown folder; false when there is none.
    virtual bool SelectMessage(int index) = 0;
    // The folder the list shows (empty when none) and its records, in item order.
    virtual QString ShownFolder() const = 0;
    virtual std::span<const MessageListRecord> ShownRecords() const = 0;
    // The message view: every occurrence of text marked; the next or previous marked string
    // selected (false when there is none); the caret to the text's start or end.
    virtual void MarkAllMatches(const QString& text) = 0;
    virtual bool GoToNextMarkedString(bool forward, bool noWrap) = 0;
    virtual void CaretToTextEdge(bool toEnd) = 0;
    // Pages the message view forward or backward (toEdge: to the text's end or start); false when
    // it cannot move further.
    virtual bool ScrollForReading(bool forward, bool toEdge) = 0;
    // Moves or copies the messages selected in the list to the folder; false on failure.
    virtual bool MoveSelectedTo(const QString& target, bool move) = 0;
    // Gives the focus to the message list or the message view.
    virtual void FocusMessageList() = 0;
    virtual void FocusMessageView() = 0;
    // A send or receive job runs.
    virtual bool Communicating() const = 0;
};

// The installed views, or null.
QueryResultViews* TheQueryResultViews();
QueryResultViews* SetQueryResultViews(QueryResultViews* views);

// The result window's one handle for the views: Tab in the list or view moves to the result list
// while the result window is open. Installed by the result window while it lives.
class QueryResultFocus {
public:
    virtual ~QueryResultFocus() = default;
    virtual void FocusResultList() = 0;
};
// The open result window's focus handle, or null; and false when none is open.
QueryResultFocus* OpenQueryResultFocus();
void SetOpenQueryResultFocus(QueryResultFocus* focus);
bool FocusQueryResultList();
