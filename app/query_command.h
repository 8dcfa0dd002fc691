#pragma once
// The main frame's query: command 33734 opens the condition dialog and walks the folders of the
// chosen range through the query engine, with the progress window open; command 33735 shows the
// results. The mail window's tree, list and view serve the result window through
// QueryResultViews, installed here.

#include "rules/search/query_result_views.h"
#include "rules/search/query_settings_block.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class CQueryManeger;
class CQueryResultDialog;
class CTesmoApp;

inline constexpr int kQueryCommand = 33734;
inline constexpr int kShowQueryResultCommand = 33735;

// The mail window's panes for the result window.
class MailWindowQueryViews final : public QueryResultViews {
public:
    explicit MailWindowQueryViews(CTesmoApp& app) : app_(app) {}

    void SaveEditedMessage() override;
    bool ListBusy() const override;
    bool SelectFolder(const QString& folder) override;
    bool SelectMessage(int index) override;
    QString ShownFolder() const override;
    std::span<const MessageListRecord> ShownRecords() const override;
    void MarkAllMatches(const QString& text) override;
    bool GoToNextMarkedString(bool forward, bool noWrap) override;
    void CaretToTextEdge(bool toEnd) override;
    bool ScrollForReading(bool forward, bool toEdge) override;
    bool MoveSelectedTo(const QString& target, bool move) override;
    void FocusMessageList() override;
    void FocusMessageView() override;
    bool Communicating() const override;

private:
    CTesmoApp& app_;
};

// One per main frame (a child of it, made at first use), so that a new frame gets its own.
class QueryCommand : public QObject {
public:
    explicit QueryCommand(CTesmoApp& app);
    ~QueryCommand() override;

    // Command 33734; played gives a recorded settings block instead of the dialog.
    void OnQuery(const QByteArray* played = nullptr);
    // The walk over the folders of FindArea with text; posts 33735 at the end.
    void RunQuery(const QString& text);
    // Command 33735.
    void OnShowQueryResult();
    // The folders a range covers, in order (at most the tree's 1600 slots each).
    QStringList CollectRangeFolders(int range) const;

    CQueryManeger* Engine() const { return engine_.get(); }
    CQueryResultDialog* ResultWindow() const;

private:
    CTesmoApp& app_;
    std::unique_ptr<CQueryManeger> engine_;
    QPointer<CQueryResultDialog> result_;
};

// The frame's command; null without a main frame.
QueryCommand* TheQueryCommand(CTesmoApp& app);
// The macro statement "DoQuery": its 18 arguments (quotes taken off the texts) run command 33734
// with the block they make; false (no query) for another number of arguments.
bool DoQuery(CTesmoApp& app, const QStringList& arguments);
void RunQueryCommand(CTesmoApp& app, int id);
// The results dropped on the folder tree: handed to the open result window (false: none open).
bool DropQueryResults(const QString& target, bool move);
