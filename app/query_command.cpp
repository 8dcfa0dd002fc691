/*
 * Runs a text query over mail folders and brings up its results. OnQuery takes the settings from
 * the dialog or from a recorded block and stores them in the program's globals; RunQuery reads the
 * range and the search options back from there, walks the folders with the engine and queues
 * OnShowQueryResult. The engine stays alive after the walk because the result window refers to it.
 * MailWindowQueryViews gives the query code access to the mail window's panes, which it looks up
 * on each call, so a missing window gives a neutral answer.
 */
#include "app/query_command.h"

#include "app/app_command_neighbours.h"
#include "app/child_frame_window.h"
#include "app/tesmo_app.h"
#include "editor/view/find_boxes.h"
#include "editor/view/tesmo_ev_window.h"
#include "foundation/account_records.h"
#include "foundation/data_folder.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "platform/beep.h"
#include "platform/clock.h"
#include "platform/modal.h"
#include "resources/string_ids.h"
#include "rules/search/find_replace_maneger_a.h"
#include "rules/search/query_dialog.h"
#include "rules/search/query_maneger.h"
#include "rules/search/query_result_dialog.h"
#include "rules/search/query_state_dialog.h"
#include "rules/search/quick_search.h"
#include "shell/main_frame.h"
#include "transport/account_table.h"
#include "transport/com_info.h"
#include "views/list/reg_list.h"
#include "views/message/tesmo_view.h"
#include "views/tree/folder_tree.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QKeyEvent>

using namespace Qt::StringLiterals;

namespace {

// Waiting events run at most this often while the query walks a folder's messages.
constexpr qint64 kQueryPumpIntervalMs = 30;

// The command is a child of the main frame and goes with it. This pointer then reads null, and
// TheQueryCommand can make a new one.
QPointer<QueryCommand> installedQuery;

CFolderTree* TreeOf(const CTesmoApp& app)
{
    return app.mailWindow ? app.mailWindow->Tree() : nullptr;
}

CRegList* ListOf(const CTesmoApp& app)
{
    return app.mailWindow ? app.mailWindow->List() : nullptr;
}

// The editor is searched among the view's children; null when the window, the view or the editor
// is missing, so callers test it.
CTesmoEV* ReadingEditorOf(const CTesmoApp& app)
{
    CTesmoView* view = app.mailWindow ? app.mailWindow->View() : nullptr;
    return view ? view->findChild<CTesmoEV*>() : nullptr;
}

// The run's progress: the stop button, or Esc anywhere, ends the walk at its next check. Other
// input waits while the walk runs, so that no command starts inside it.
class QueryRunProgress final : public QObject, public QueryProgress {
public:
    // Installed on the application, the filter sees an event before the object it is meant for, so
    // Esc is noticed wherever the focus is.
    explicit QueryRunProgress(CQueryStateDialog* dialog) : dialog_(dialog)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~QueryRunProgress() override { QCoreApplication::instance()->removeEventFilter(this); }

    // Also keeps the windows alive during the walk, by running waiting events at most once in 30
    // ms: calls at 1000, 1010 and 1030 ms run them at 1000 and 1030. The flags are read after
    // that, so an Esc or a click just delivered counts at once. The progress window may be deleted
    // by those events, hence the test of dialog_.
    bool StopRequested() override
    {
        const qint64 now = platform::MonotonicMilliseconds();
        if (now - lastPump_ >= kQueryPumpIntervalMs) {
            lastPump_ = now;
            QCoreApplication::processEvents();
        }
        return escape_ || (dialog_ && dialog_->StopRequested());
    }
    void AddFoundCount(int n) override
    {
        if (dialog_)
            dialog_->AddFoundCount(n);
    }

protected:
    // Returning true drops the event. Esc is tested before the window it is meant for, so it also
    // stops the walk when the progress window has the focus. Other keys and mouse buttons pass
    // only to children of that window; painting, timers and the rest go through untouched.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                escape_ = true;
                return true;
            }
            [[fallthrough]];
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::ShortcutOverride:
            // The progress window's own button still works.
            if (dialog_ && watched->isWidgetType() && dialog_->isAncestorOf(static_cast<QWidget*>(watched)))
                return false;
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    QPointer<CQueryStateDialog> dialog_;
    qint64 lastPump_ = 0;
    bool escape_ = false;
};

// Gathers the last used options from the finder and the globals; the search text is not among
// them. A stored date of 0 means none was set and becomes the present time, in seconds since the
// epoch.
QuerySettingsBlock SettingsFromProgram()
{
    const CFindReplaceManegerA& finder = TheFindReplaceManegerA();
    const qint64 now = platform::CurrentLocalDateTime().toSecsSinceEpoch();
    QuerySettingsBlock s;
    s.matchCase = finder.matchCase;
    s.widthsDistinct = finder.widthsDistinct;
    s.regularExpression = finder.regularExpression;
    s.escapeSequence = EnableEscapeSequence;
    s.range = FindArea;
    s.place = FindPlace;
    s.andOr = MultiText;
    s.wholeWord = WholeWord;
    s.keepPosition = QRSavePos;
    s.startDate = QueryStartDate != 0 ? QueryStartDate : now;
    s.endDate = QueryEndDate != 0 ? QueryEndDate : now;
    s.startOn = EnQuerySDate;
    s.endOn = EnQueryEDate;
    s.unreadOnly = QueryUnread;
    s.readOnly = QueryRead;
    s.markOn = EnQueryMark;
    // A stored index outside the range is pulled to its nearer end, so -3 becomes 0.
    s.markIndex = std::clamp(QueryMarkIndex, 0, kQueryAnyMark);
    return s;
}

// The way back from SettingsFromProgram. RunQuery takes its range and case option from these
// globals, not from the block, so this has to come before it.
void SettingsToProgram(const QuerySettingsBlock& s)
{
    CFindReplaceManegerA& finder = TheFindReplaceManegerA();
    finder.matchCase = s.matchCase;
    finder.widthsDistinct = s.widthsDistinct;
    finder.regularExpression = quint16(s.regularExpression);
    EnableEscapeSequence = s.escapeSequence;
    FindArea = s.range;
    FindPlace = s.place;
    MultiText = s.andOr;
    WholeWord = s.wholeWord;
    QRSavePos = s.keepPosition;
    QueryStartDate = s.startDate;
    QueryEndDate = s.endDate;
    EnQuerySDate = s.startOn;
    EnQueryEDate = s.endOn;
    QueryUnread = s.unreadOnly;
    QueryRead = s.readOnly;
    EnQueryMark = s.markOn;
    QueryMarkIndex = s.markIndex < 0 ? 0 : s.markIndex;
}

}  // namespace

// ---- The mail window's panes for the result window

void MailWindowQueryViews::SaveEditedMessage()
{
    if (CTesmoView* view = app_.mailWindow ? app_.mailWindow->View() : nullptr; view && view->IsMailEditMode())
        view->SaveEditedMessageToFolder();
}

// A missing list counts as busy.
bool MailWindowQueryViews::ListBusy() const
{
    return ListImapOperationFlag.load() != 0 || !ListOf(app_);
}

// A folder already shown is left alone, which keeps the list's selection. Otherwise the account is
// selected first, then the folder within it, and a failed step ends the chain. The list is asked
// once more at the end, because a selection in the tree alone does not show that the list has
// followed.
bool MailWindowQueryViews::SelectFolder(const QString& folder)
{
    CFolderTree* tree = TreeOf(app_);
    CRegList* list = ListOf(app_);
    if (!tree || !list)
        return false;
    if (list->IsShowingFolder(folder))
        return true;
    return tree->SelectAccountOfFolderPath(folder) && tree->SelectFolderByPath(folder, true)
           && list->IsShowingFolder(folder);
}

bool MailWindowQueryViews::SelectMessage(int index)
{
    CRegList* list = ListOf(app_);
    return list && list->SelectMessageByIndex(index, 1) != 0;
}

QString MailWindowQueryViews::ShownFolder() const
{
    CRegList* list = ListOf(app_);
    return list ? list->GetFolderPath() : QString();
}

// The span points into the list's own records and copies nothing, so it must not be kept once the
// list changes or reloads.
std::span<const MessageListRecord> MailWindowQueryViews::ShownRecords() const
{
    CRegList* list = ListOf(app_);
    if (!list || list->ItemCount() <= 0 || !list->Items())
        return {};
    return {list->Items(), size_t(list->ItemCount())};
}

void MailWindowQueryViews::MarkAllMatches(const QString& text)
{
    if (CTesmoEV* editor = ReadingEditorOf(app_))
        editor->MarkAllMatches(text, true);
}

bool MailWindowQueryViews::GoToNextMarkedString(bool forward, bool noWrap)
{
    CTesmoEV* editor = ReadingEditorOf(app_);
    if (!editor)
        return false;
    return (forward ? editor->GoToNextMarkedString(noWrap) : editor->GoToPreviousMarkedString(noWrap)) != 0;
}

void MailWindowQueryViews::CaretToTextEdge(bool toEnd)
{
    if (CTesmoEV* editor = ReadingEditorOf(app_))
        toEnd ? editor->CaretToTextEnd() : editor->CaretToTextStart();
}

// With toEdge the caret jumps to the end of the text for forward and to its start for backward,
// and the answer is true. Otherwise the view is paged and the answer is the list's.
bool MailWindowQueryViews::ScrollForReading(bool forward, bool toEdge)
{
    CRegList* list = ListOf(app_);
    if (!list)
        return false;
    if (toEdge) {
        CaretToTextEdge(forward);
        return true;
    }
    return list->Neighbours().PageReadingView(forward);
}

bool MailWindowQueryViews::MoveSelectedTo(const QString& target, bool move)
{
    CRegList* list = ListOf(app_);
    if (!list)
        return false;
    return move ? list->MoveSelectedToFolder(target) : list->CopySelectedToFolder(target);
}

void MailWindowQueryViews::FocusMessageList()
{
    if (app_.mailWindow) {
        app_.mailWindow->activateWindow();
        app_.mailWindow->ActivatePane(CChildFrame::ActivePane::List);
    }
}

void MailWindowQueryViews::FocusMessageView()
{
    if (app_.mailWindow) {
        app_.mailWindow->activateWindow();
        app_.mailWindow->ActivatePane(CChildFrame::ActivePane::View);
    }
}

bool MailWindowQueryViews::Communicating() const
{
    return IsBusy(0) != 0 || SendJobFlag != 0 || ReceiveJobFlag != 0;
}

// ---- The command

QueryCommand::QueryCommand(CTesmoApp& app) : QObject(app.mainFrame.get()), app_(app) {}

// The result window holds a reference to the engine, so it is deleted here, before the members are
// destroyed.
QueryCommand::~QueryCommand()
{
    delete result_.data();
}

// With played the settings come from a recorded block and no dialog is shown. A query already
// running is refused with a beep, and mail traffic with a message; both tests come before the flag
// is set, so their returns need not clear it.
void QueryCommand::OnQuery(const QByteArray* played)
{
    if (QueryRunningFlag != 0) {
        platform::RefusalBeep();
        return;
    }
    if (IsBusy(0) != 0 || SendJobFlag != 0 || ReceiveJobFlag != 0) {
        MessageBoxByStringId(NotWhileCommunicatingStringId, MB_OK | MB_ICONWARNING);
        return;
    }
    // Set before the dialog opens, since its event loop could let a second query command in. Each
    // return below has to set it back to 0, or later queries would be refused.
    QueryRunningFlag = 1;
    CFindReplaceManegerA& finder = TheFindReplaceManegerA();
    QuerySettingsBlock settings = SettingsFromProgram();
    bool noHistory = ThrowFindStr != 0;
    if (played) {
        // The settings already hold the program's values when the block is read into them. A block
        // that cannot be read ends the query before anything is recorded or stored.
        if (!ReadQuerySettingsBlock(*played, platform::CurrentLocalDateTime().toSecsSinceEpoch(), &settings)) {
            QueryRunningFlag = 0;
            platform::RefusalBeep();
            return;
        }
    } else {
        CQueryDialog dialog(app_.mainFrame.get());
        dialog.m_settings = settings;
        // The dialog gets the last options but an empty text; earlier texts are offered through
        // the history.
        dialog.m_settings.text.clear();
        dialog.m_noHistory = noHistory ? 1 : 0;
        dialog.m_history = finder.searchHistory;
        if (platform::RunModalDialog(u"CQueryDialog"_s, [&dialog] { return dialog.DoModal(); }) != platform::IDOK) {
            QueryRunningFlag = 0;
            return;
        }
        settings = dialog.m_settings;
        noHistory = dialog.m_noHistory != 0;
    }
    // Reached only with accepted settings, so a cancelled dialog leaves no macro step and changes
    // no stored option.
    TheAppCommandNeighbours().RecordMacroCommand(kMacroCommandKind, kQueryCommand, MakeQuerySettingsBlock(settings));
    SettingsToProgram(settings);
    ThrowFindStr = noHistory ? 1 : 0;
    // Cleared before the new text is added, so without a history the present text is still passed
    // to the finder.
    if (noHistory)
        finder.searchHistory.clear();
    if (!settings.text.isEmpty())
        finder.AddSearchHistory(settings.text);
    TheFindBoxes().RefillFindCombo();
    // QuickSearchText works from the finder, so the options and the text must have been stored
    // there first. An empty text is passed on as empty and makes RunQuery beep, though the options
    // stay stored.
    RunQuery(settings.text.isEmpty() ? QString() : QuickSearchText(finder));
    QueryRunningFlag = 0;
}

// Gives the folders in the order they will be walked. No tree, no selected folder for the first
// two ranges, or an unknown range gives an empty list, and the walk then has nothing to do.
QStringList QueryCommand::CollectRangeFolders(int range) const
{
    QStringList folders;
    CFolderTree* tree = TreeOf(app_);
    if (!tree)
        return folders;
    const QString selected = tree->GetSelectedFolderPath();
    switch (range) {
    case QueryRangeFolder:
        if (!selected.isEmpty())
            folders << selected;
        break;
    case QueryRangeSubfolders:
        if (!selected.isEmpty())
            CFolderTree::CollectSubfolderPaths(selected, &folders, true);
        break;
    case QueryRangeAccount:
        tree->CollectFolderPathsOfAccount(CurrentAccountIndex, &folders);
        break;
    case QueryRangeAllAccounts: {
        const CAccountManeger& accounts = TheAccountManager();
        for (int account = 0; account < kMaxAccounts; ++account) {
            if (!accounts.IsAccountUsed(account))
                continue;
            // A list of its own for each account, joined afterwards, so that the folders gathered
            // so far do not depend on how the call treats the list it is given.
            QStringList ofAccount;
            tree->CollectFolderPathsOfAccount(account, &ofAccount);
            folders += ofAccount;
        }
        break;
    }
    default:
        break;
    }
    return folders;
}

void QueryCommand::RunQuery(const QString& text)
{
    MailWindowQueryViews views(app_);
    // Done before the walk, so that an edit still open in the view is in the folder when the query
    // reads it.
    views.SaveEditedMessage();
    if (text.isEmpty()) {
        platform::RefusalBeep();
        return;
    }
    if (!TreeOf(app_))
        return;
    // Made once and then reused: a result window still open refers to this very object, so it is
    // reset rather than replaced.
    if (!engine_)
        engine_ = std::make_unique<CQueryManeger>(TheFindReplaceManegerA());
    engine_->Reset();
    QueryStoppedFlag = 0;
    // The text comes with its backslash sequences turned into characters already.
    const QString& engineText = text;
    const bool caseSensitive = TheFindReplaceManegerA().matchCase != 0;

    auto* dialog = new CQueryStateDialog(app_.mainFrame.get());
    // Closing the window during the walk deletes it, which is why the code below reaches it only
    // through a guarded pointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    if (QWidget* frame = app_.mainFrame.get())
        dialog->move(frame->geometry().center() - dialog->rect().center());
    QPointer<CQueryStateDialog> progressWindow = dialog;
    QueryRunProgress progress(dialog);

    // FindArea was stored by OnQuery just before, so this is the range of the present query.
    const QStringList folders = CollectRangeFolders(FindArea);
    const CAccountManeger& accounts = TheAccountManager();
    const QString shown = views.ShownFolder();
    bool full = false;
    int stoppedAt = -1;
    for (int i = 0; i < folders.size(); ++i) {
        const QString& folder = folders[i];
        if (progressWindow) {
            progressWindow->SetAccountText(accounts.GetAccountNameOfFolder(folder));
            progressWindow->SetFolderProgress(QFileInfo(folder).completeBaseName(), i + 1, int(folders.size()));
        }
        bool aborted = false;
        // The shown folder's records are the list's own: they hold what the list shows now.
        if (!shown.isEmpty() && folder == shown)
            engine_->QueryShownFolder(folder, views.ShownRecords(), engineText, CFindReplaceManegerA::kForward,
                                      caseSensitive, &full, &aborted, &progress);
        else
            engine_->QueryFolder(folder, engineText, CFindReplaceManegerA::kForward, caseSensitive, &full, &aborted,
                                 &progress);
        // Either a stop by the user or a full result ends the whole walk, not just this folder.
        if (aborted || full) {
            stoppedAt = i;
            break;
        }
    }
    // The warning comes only when folders were left out. With five folders, a result full at index
    // 2 warns, as 2 is less than 4; one full at index 4, the last, does not. A stop by the user
    // alone gives no message.
    if (full && stoppedAt >= 0 && stoppedAt < folders.size() - 1)
        MessageBoxByStringId(QueryOverflowStringId, MB_OK | MB_ICONWARNING);
    // Null if the user has closed the window already, and deleting null does nothing. The results
    // found so far are shown after a stop as well.
    delete progressWindow.data();
    // As a posted command 33735: the result window comes once the frame's events run again.
    QMetaObject::invokeMethod(
        this, [this] { OnShowQueryResult(); }, Qt::QueuedConnection);
}

CQueryResultDialog* QueryCommand::ResultWindow() const
{
    return result_.data();
}

// Without an engine there is nothing to show and the command does nothing. An open window is
// reused, and filled again because the engine may hold the results of a newer query.
void QueryCommand::OnShowQueryResult()
{
    if (!engine_)
        return;
    if (!result_) {
        result_ = new CQueryResultDialog(*engine_, app_.mainFrame.get());
        // The engine goes with its window, unless a query runs meanwhile.
        QObject::connect(result_.data(), &QObject::destroyed, this, [this] {
            // During a query RunQuery is still working with the engine, so it stays, and the
            // queued call at the end of the walk makes a new window for it.
            if (QueryRunningFlag == 0)
                engine_.reset();
        });
    }
    result_->Refill();
    result_->show();
    result_->raise();
    result_->activateWindow();
    result_->List()->setFocus(Qt::OtherFocusReason);
}

// Made on first use and then shared. Null as long as there is no main frame to own it.
QueryCommand* TheQueryCommand(CTesmoApp& app)
{
    if (!installedQuery && app.mainFrame)
        installedQuery = new QueryCommand(app);
    return installedQuery.data();
}

bool DoQuery(CTesmoApp& app, const QStringList& arguments)
{
    QuerySettingsBlock settings;
    if (!QuerySettingsFromMacroArguments(arguments, &settings))
        return false;
    QueryCommand* command = TheQueryCommand(app);
    if (!command)
        return false;
    // Packed into a block so that OnQuery takes the same way as for a recorded macro, without the
    // dialog. It reports nothing back, so true means the query was handed over, not that it ran or
    // found something.
    const QByteArray block = MakeQuerySettingsBlock(settings);
    command->OnQuery(&block);
    return true;
}

// Other command numbers are ignored.
void RunQueryCommand(CTesmoApp& app, int id)
{
    QueryCommand* command = TheQueryCommand(app);
    if (!command)
        return;
    if (id == kQueryCommand)
        command->OnQuery();
    else if (id == kShowQueryResultCommand)
        command->OnShowQueryResult();
}

bool DropQueryResults(const QString& target, bool move)
{
    // Asks installedQuery directly instead of TheQueryCommand, so a drop does not create the
    // command. False when no result window exists to drop from.
    CQueryResultDialog* window = installedQuery ? installedQuery->ResultWindow() : nullptr;
    if (!window)
        return false;
    window->PostDrop(target, move);
    return true;
}
