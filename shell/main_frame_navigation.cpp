// The frame's commands that move the reader: the jumps to the next or previous unread, marked or
// Id-matching message across folders and accounts, the received-message ring's new-mail
// navigation, the focus between the mail window's panes, joined messages and the main window's
// restore. The order of the searches is navigation_rules.cpp's; the searching is the list's and
// the tree's, reached through the navigation targets.

#include "shell/main_frame.h"

#include "foundation/mailer_settings.h"
#include "mail/id_search.h"
#include "mail/mail_manager.h"
#include "mail/parsed_message_record.h"
#include "platform/seam.h"
#include "shell/frame_services.h"
#include "shell/mail_command_targets.h"
#include "shell/navigation_rules.h"
#include "shell/navigation_targets.h"
#include "transport/recent_messages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <functional>

using namespace Qt::StringLiterals;

// Moves the selection and the focus through folders, messages and panes on command.
// DispatchNavigationCommand is the entry: a jump command becomes a JumpRequest, RunJump wraps it
// in a TargetSearcher and gives that to the rule functions, and a refused outcome becomes a beep.
// The new-mail commands read an entry of the received-message ring and go there through
// GoToStoredItem. JumpMessageId and JumpReferenceId keep the last Ids, so an Id jump can be
// repeated without a selection. NavigationCommandState answers the matching questions about which
// commands are enabled.
QString JumpMessageId;
QString JumpReferenceId;

namespace {

// Stands in when no targets are installed, so InstalledNavigationTargets can always return a
// reference.
NavigationTargets NeutralNavigationTargets;
platform::Seam<NavigationTargets> navigationTargetsSeam{"NavigationTargets"};

// The searches of one jump request, for the rules.
class TargetSearcher final : public JumpSearcher {
public:
    // Keeps its own copy of the request but only a reference to the targets, so it must not
    // outlive them; RunJump builds one for each call.
    TargetSearcher(NavigationTargets& targets, JumpRequest request) : targets_(targets), request_(std::move(request)) {}
    bool SelectInList(bool fromEdge) override { return targets_.SelectInList(request_, fromEdge); }
    QString FindFolder(bool fromEdge) override { return targets_.FindFolder(request_, fromEdge); }
    int FindAccount(bool fromStart) override { return targets_.FindAccount(request_, fromStart); }
    bool SelectFolder(const QString& path) override { return targets_.SelectFolderByPath(path); }
    bool SelectAccountRoot(int account) override { return targets_.SelectAccountRoot(account); }
    // Reading the cancel flag also clears it: after one true answer the next call gives false
    // until the flag is set again.
    bool TakeSearchCancel() override { return IdSearchCancelFlag.exchange(0) != 0; }

private:
    NavigationTargets& targets_;
    JumpRequest request_;
};

// While an Id search runs on the interface thread, the user's input waits, except Esc, which
// ends the search: the watch takes the input events out of the queue as the search asks for them.
class IdSearchEscapeWatch final : public QObject {
public:
    IdSearchEscapeWatch()
    {
        // Filtering at the application object lets this watch see the input events of every
        // window, not just the main one.
        if (QCoreApplication* app = QCoreApplication::instance())
            app->installEventFilter(this);
        // Set before the probe is installed, because Probe finds the watch through this pointer.
        // There is a single slot and the destructor sets it to null, so two watches must not
        // overlap.
        current_ = this;
        previous_ = SetIdSearchEscapeProbe(&Probe);
        // Clears a cancel left over from before, which would otherwise end the new search at its
        // start.
        IdSearchCancelFlag = 0;
        clock_.start();
    }
    ~IdSearchEscapeWatch() override
    {
        // The earlier probe goes back first, and then the pointer that Probe relies on is cleared.
        // The event filter needs no removal, since Qt drops it when the object is destroyed.
        SetIdSearchEscapeProbe(previous_);
        current_ = nullptr;
    }
    IdSearchEscapeWatch(const IdSearchEscapeWatch&) = delete;
    IdSearchEscapeWatch& operator=(const IdSearchEscapeWatch&) = delete;

    // Returning true discards the event rather than delaying it, so keys and clicks made during
    // the search do not act afterwards. Events not listed, such as painting and timers, pass
    // through.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        (void)watched;
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                escape_ = true;
            return true;
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            return true;
        default:
            return false;
        }
    }

private:
    // The queue is looked at every so often, not at every folder.
    static constexpr qint64 kProbeIntervalMs = 50;
    // Static because it is installed as a plain function; it reaches the running watch through
    // current_.
    static bool Probe()
    {
        IdSearchEscapeWatch* watch = current_;
        if (!watch)
            return false;
        // The first call looks at the queue at once, later ones only when 50 ms have passed: after
        // a look at 0 ms, calls at 10 and 30 ms just return escape_, and one at 50 ms looks again.
        // Once Esc was seen the queue is left alone and the answer stays true.
        if (!watch->escape_ && (watch->firstProbe_ || watch->clock_.elapsed() >= kProbeIntervalMs)) {
            watch->firstProbe_ = false;
            watch->clock_.restart();
            // Key presses already posted are delivered first, then whatever else waits. Both go
            // through eventFilter, which sets escape_; other handlers can run here in the middle
            // of the search.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::KeyPress);
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        return watch->escape_;
    }

    static inline IdSearchEscapeWatch* current_ = nullptr;
    IdSearchEscapeProbe previous_ = nullptr;
    QElapsedTimer clock_;
    bool escape_ = false;
    bool firstProbe_ = true;
};

// A message being edited in the reading view is written back before the selection moves.
void StoreEditedMessage()
{
    if (FrameServices* services = InstalledFrameServices())
        services->StoreMessageBeingEdited();
}

// The unread and mark commands' guard: refused while the list works on an IMAP4 server.
bool PassNavigationGuard()
{
    // Checked before the edited message is stored, so a refused command leaves it untouched. A
    // passing guard therefore has a side effect: the message has been written back.
    if (ListImapOperationFlag != 0)
        return false;
    StoreEditedMessage();
    return true;
}

// The Ids of the Id jumps follow the reading view's selected text when it names one.
void TakeJumpIdsFromView()
{
    // When the selection names no Id, both kept Ids stay as they were and the jump uses the
    // earlier one.
    const QString id = MakeJumpId(InstalledMailCommandTargets().ViewSelectedText());
    if (id.isEmpty())
        return;
    JumpMessageId = id;
    JumpReferenceId = id;
}

// Gives the zero-based mark a command stands for: the id two above ID_NEXT_MARK_FIRST gives 2, and
// with MarkNoForX at 5 the x commands give 4. Commands that name no particular mark give -1.
int MarkOfCommand(int id)
{
    if (id >= CMainFrame::ID_NEXT_MARK_FIRST && id <= CMainFrame::ID_NEXT_MARK_LAST)
        return id - CMainFrame::ID_NEXT_MARK_FIRST;
    if (id >= CMainFrame::ID_PREVIOUS_MARK_FIRST && id <= CMainFrame::ID_PREVIOUS_MARK_LAST)
        return id - CMainFrame::ID_PREVIOUS_MARK_FIRST;
    if (id == CMainFrame::ID_NEXT_MARK_X || id == CMainFrame::ID_PREVIOUS_MARK_X)
        return MarkNoForX - 1;
    if (id == CMainFrame::ID_NEXT_MARK_Y || id == CMainFrame::ID_PREVIOUS_MARK_Y)
        return MarkNoForY - 1;
    return -1;
}

// Must list every forward mark command, because DispatchNavigationCommand treats any mark command
// not named here as a backward one.
bool IsForwardMarkCommand(int id)
{
    return id == CMainFrame::ID_NEXT_MARK || id == CMainFrame::ID_NEXT_ANY_MARK
           || (id >= CMainFrame::ID_NEXT_MARK_FIRST && id <= CMainFrame::ID_NEXT_MARK_LAST)
           || id == CMainFrame::ID_NEXT_MARK_X || id == CMainFrame::ID_NEXT_MARK_Y;
}

// Depends on the numbering: every mark id, the next ones included, has to lie between these two,
// or IsNavigationCommand will not recognise it.
bool IsMarkCommand(int id)
{
    return (id >= CMainFrame::ID_PREVIOUS_MARK && id <= CMainFrame::ID_PREVIOUS_MARK_Y);
}

bool IsNewMailCommand(int id)
{
    return id == CMainFrame::ID_FIRST_NEW_MAIL || id == CMainFrame::ID_LAST_NEW_MAIL
           || id == CMainFrame::ID_NEXT_NEW_MAIL || id == CMainFrame::ID_PREVIOUS_NEW_MAIL
           || id == CMainFrame::ID_READ_NEXT_NEW || id == CMainFrame::ID_READ_PREVIOUS_NEW;
}

}  // namespace

NavigationTargets* SetNavigationTargets(NavigationTargets* targets)
{
    return navigationTargetsSeam.Set(targets);
}

NavigationTargets& InstalledNavigationTargets()
{
    NavigationTargets* targets = navigationTargetsSeam.Installed();
    return targets ? *targets : NeutralNavigationTargets;
}

// ---- The jumps

namespace {

// Common path of all jumps. wrapFlag matters only to unread jumps and fromStart only to the Id
// jumps; the beep comes in as a callback because this function is no member of the frame.
void RunJump(const JumpRequest& request, int scope, bool fromStart, bool wrapFlag, const std::function<void()>& beep)
{
    NavigationTargets& targets = InstalledNavigationTargets();
    // Without a list and a tree the request ends silently, with no beep.
    if (!targets.HasListAndTree())
        return;
    TargetSearcher searcher(targets, request);
    const JumpSettings settings = CurrentJumpSettings();
    JumpOutcome outcome = JumpOutcome::Silent;
    switch (request.kind) {
    case JumpKind::Unread:
        outcome = RunUnreadJump(searcher, scope, wrapFlag, settings);
        break;
    case JumpKind::Mark:
        outcome = RunMarkJump(searcher, scope, settings);
        break;
    case JumpKind::MessageId:
    case JumpKind::Referring: {
        // The Id jumps are guarded here because their commands do not go through
        // PassNavigationGuard. Unread and mark jumps are not checked in this function, so a direct
        // caller of those has to consider the operation flag itself.
        if (ListImapOperationFlag != 0) {
            beep();
            return;
        }
        StoreEditedMessage();
        // Lives until the end of this block, so input is filtered during the whole search and
        // still while a pending Esc is discarded.
        const IdSearchEscapeWatch watch;
        outcome = RunIdJump(searcher, scope, fromStart, settings);
        if (outcome == JumpOutcome::Cancelled)
            DiscardPendingEscape();
        // Cleared once more so that a cancel arriving too late does not stop the next search.
        IdSearchCancelFlag = 0;
        break;
    }
    }
    // Only a refusal beeps; a search cancelled by the user ends without a sound.
    if (outcome == JumpOutcome::Refused)
        beep();
}

// Callers pass -1 as the mark and an empty id where the kind of jump does not use them.
JumpRequest MakeRequest(JumpKind kind, bool forward, int mark, const QString& id)
{
    JumpRequest request;
    request.kind = kind;
    request.forward = forward;
    request.mark = mark;
    request.id = id;
    return request;
}

}  // namespace

void CMainFrame::JumpToNextUnread(int scope, int wrapFlag)
{
    RunJump(MakeRequest(JumpKind::Unread, true, -1, {}), scope, false, wrapFlag != 0, [this] { Beep(); });
}

void CMainFrame::JumpToPreviousUnread(int scope, int wrapFlag)
{
    RunJump(MakeRequest(JumpKind::Unread, false, -1, {}), scope, false, wrapFlag != 0, [this] { Beep(); });
}

void CMainFrame::JumpToNextMark(int scope, int mark)
{
    // A mark of -1, as MarkOfCommand gives for commands without a particular mark, is passed on
    // unchanged.
    RunJump(MakeRequest(JumpKind::Mark, true, mark, {}), scope, false, false, [this] { Beep(); });
}

void CMainFrame::JumpToPreviousMark(int scope, int mark)
{
    RunJump(MakeRequest(JumpKind::Mark, false, mark, {}), scope, false, false, [this] { Beep(); });
}

void CMainFrame::JumpToMessageId(int scope, const QString& id, int fromStart)
{
    // Starting from the beginning is offered only to the forward Id jumps; the backward ones
    // always pass false.
    RunJump(MakeRequest(JumpKind::MessageId, true, -1, id), scope, fromStart != 0, false, [this] { Beep(); });
}

void CMainFrame::JumpToPreviousMessageId(int scope, const QString& id)
{
    RunJump(MakeRequest(JumpKind::MessageId, false, -1, id), scope, false, false, [this] { Beep(); });
}

void CMainFrame::JumpToReferringMessage(int scope, const QString& id, int fromStart)
{
    RunJump(MakeRequest(JumpKind::Referring, true, -1, id), scope, fromStart != 0, false, [this] { Beep(); });
}

void CMainFrame::JumpToPreviousReferringMessage(int scope, const QString& id)
{
    RunJump(MakeRequest(JumpKind::Referring, false, -1, id), scope, false, false, [this] { Beep(); });
}

// ---- The received-message ring

void CMainFrame::GoToStoredItem(const QString& folder, int item, const QString& id)
{
    // Refused before anything is stored or selected.
    if (ListImapOperationFlag != 0) {
        Beep();
        return;
    }
    StoreEditedMessage();
    NavigationTargets& targets = InstalledNavigationTargets();
    // An entry whose message was compacted away or moved no longer carries its id at its item.
    const bool shown = item != -1 && targets.HasListAndTree() && targets.SelectAccountOfFolderPath(folder)
                       && targets.SelectFolderByPath(folder) && targets.SelectItemWithId(item, id);
    // The steps above run in order, account, folder, item, and stop at the first failure. A
    // selection already made by an earlier step is not taken back.
    if (!shown)
        Beep();
}

// ---- Joined messages

CTesmoDoc* CMainFrame::JoinChosenMessages(int printForm)
{
    MailCommandTargets& targets = InstalledMailCommandTargets();
    const int count = targets.SelectedMessageCount();
    // No selection is not treated as an error: null comes back without a beep.
    if (count <= 0)
        return nullptr;
    // The limit itself is still allowed: with MaxCombiMailCount at 20, 20 messages are joined and
    // 21 are refused. Printing has its own limit.
    if (count > (printForm != 0 ? kMaxPrintedJoinCount : MaxCombiMailCount)) {
        Beep();
        return nullptr;
    }
    const qsizetype limit = InstalledNavigationTargets().JoinTextLimit();
    const CMailManeger& manager = TheMailManager();
    QString joined;
    // Each read starts from the row the last one returned, and -1 starts at the beginning. A
    // negative answer ends the loop early, so fewer messages than count may be joined.
    int row = -1;
    for (int number = 1; number <= count; ++number) {
        QString message;
        int item = -1;
        row = targets.ReadNextSelectedMessage(row, &message, &item);
        if (row < 0)
            break;
        QString viewText;
        int headerLines = 0;
        manager.MakeViewText(message, &viewText, &headerLines, false);
        if (printForm != 0)
            AppendPrintedMessage(&joined, viewText, number, count);
        else
            AppendJoinedMessage(&joined, viewText, number, count, CombiSeparator);
        // Tested after each message is added, so the text may exceed the limit by part of one
        // message before it is dropped as a whole.
        if (joined.size() > limit) {
            Beep();
            return nullptr;
        }
    }
    // Opened only when the text is complete, so a refused join leaves no empty composer behind.
    CTesmoDoc* doc = targets.OpenComposerDocument();
    if (!doc)
        return nullptr;
    targets.FillComposer(doc, ParsedMessageRecord(), joined);
    return doc;
}

// ---- The main window

int CMainFrame::RestoreMainWindow()
{
    if (isMinimized()) {
        // Whatever waits to be drawn goes first, so the window comes back whole.
        QCoreApplication::processEvents();
        showNormal();
    } else {
        show();
    }
    // The window is shown before it is raised and activated, since a hidden or minimized one
    // cannot take the focus.
    raise();
    activateWindow();
    return 1;
}

// ---- The command table

bool CMainFrame::IsNavigationCommand(int id)
{
    // Gate for both the state and the dispatch below. The range tests rely on the ids of a group
    // being numbered without foreign ids between them.
    return id == ID_NEXT_UNREAD || id == ID_PREVIOUS_UNREAD || IsMarkCommand(id)
           || (id >= ID_NEXT_MESSAGE_ID && id <= ID_PREVIOUS_REFERRING) || IsNewMailCommand(id)
           || (id >= ID_FOCUS_VIEW && id <= ID_FOCUS_COMPOSER_SUBJECT) || id == ID_JOIN_MESSAGES
           || id == ID_MINIMIZE_MAIN_WINDOW || id == ID_PAGE_NEXT || id == ID_PAGE_PREVIOUS;
}

// The result only says whether the id belongs here; whether it can be used is in *enabled. For a
// foreign id neither output is written.
bool CMainFrame::NavigationCommandState(int id, bool* enabled, bool* checked) const
{
    if (!IsNavigationCommand(id))
        return false;
    *checked = false;
    NavigationTargets& targets = InstalledNavigationTargets();
    if (id == ID_NEXT_MESSAGE_ID || id == ID_PREVIOUS_MESSAGE_ID || id == ID_NEXT_REFERRING
        || id == ID_PREVIOUS_REFERRING) {
        const bool viewNamesId = !MakeJumpId(InstalledMailCommandTargets().ViewSelectedText()).isEmpty();
        // Relies on the two message Id commands being numbered below the two referring ones. An Id
        // in the view's selected text is enough by itself, since the dispatch takes it over before
        // jumping.
        const QString& kept = id <= ID_PREVIOUS_MESSAGE_ID ? JumpMessageId : JumpReferenceId;
        *enabled = viewNamesId || !kept.isEmpty();
    } else if (IsNewMailCommand(id)) {
        *enabled = GetReceivedMessageRecordCount() > 0;
    } else if (id >= ID_FOCUS_VIEW && id <= ID_FOCUS_TREE) {
        *enabled = targets.IsMailWindowActive();
    } else if (id >= ID_FOCUS_COMPOSER_EDITOR && id <= ID_FOCUS_COMPOSER_SUBJECT) {
        *enabled = targets.IsComposerActive();
    } else if (id == ID_JOIN_MESSAGES) {
        *enabled = InstalledMailCommandTargets().SelectedMessageCount() > 0;
    } else {
        *enabled = true;
    }
    return true;
}

// True means the id belongs here, also when the command was refused with a beep or did nothing.
bool CMainFrame::DispatchNavigationCommand(int id)
{
    if (!IsNavigationCommand(id))
        return false;
    NavigationTargets& targets = InstalledNavigationTargets();
    switch (id) {
    case ID_NEXT_UNREAD:
    case ID_PREVIOUS_UNREAD:
        if (!PassNavigationGuard()) {
            Beep();
            break;
        }
        // Recorded after the guard, so a refused command is not recorded, and before the jump,
        // whose success plays no part.
        RecordFrameCommand(id);
        if (id == ID_NEXT_UNREAD)
            JumpToNextUnread(UnreadJumpType, 0);
        else
            JumpToPreviousUnread(UnreadJumpType, 0);
        break;
    case ID_NEXT_MESSAGE_ID:
    case ID_PREVIOUS_MESSAGE_ID:
    case ID_NEXT_REFERRING:
    case ID_PREVIOUS_REFERRING:
        RecordFrameCommand(id);
        // Must come before the jumps, which read the two Ids this call may replace.
        TakeJumpIdsFromView();
        if (id == ID_NEXT_MESSAGE_ID)
            JumpToMessageId(MessageIdJumpType, JumpMessageId, 0);
        else if (id == ID_PREVIOUS_MESSAGE_ID)
            JumpToPreviousMessageId(MessageIdJumpType, JumpMessageId);
        else if (id == ID_NEXT_REFERRING)
            JumpToReferringMessage(MessageIdJumpType, JumpReferenceId, 0);
        else
            JumpToPreviousReferringMessage(MessageIdJumpType, JumpReferenceId);
        break;
    case ID_FIRST_NEW_MAIL:
    case ID_LAST_NEW_MAIL:
    case ID_NEXT_NEW_MAIL:
    case ID_PREVIOUS_NEW_MAIL: {
        RecordFrameCommand(id);
        QString folder;
        QString messageId;
        int item = -1;
        int cursor = -1;
        if (id == ID_FIRST_NEW_MAIL)
            cursor = GetFirstReceivedMessageRecord(&folder, &item, &messageId);
        else if (id == ID_LAST_NEW_MAIL)
            cursor = GetLastReceivedMessageRecord(&folder, &item, &messageId);
        else if (id == ID_NEXT_NEW_MAIL)
            cursor = GetNextReceivedMessageRecord(&folder, &item, &messageId);
        else
            cursor = GetPrevReceivedMessageRecord(&folder, &item, &messageId);
        // A negative cursor means there is no entry to go to. Only the next and previous commands
        // beep then; first and last stay silent.
        if (cursor < 0) {
            if (id == ID_NEXT_NEW_MAIL || id == ID_PREVIOUS_NEW_MAIL)
                Beep();
            break;
        }
        GoToStoredItem(folder, item, messageId);
        const int count = GetReceivedMessageRecordCount();
        // The cursor counts from 0 and the display from 1: cursor 2 among 5 entries shows position
        // 3 of 5. First and last do not use the cursor; they show 1 and the count.
        const int position = id == ID_FIRST_NEW_MAIL ? 1 : id == ID_LAST_NEW_MAIL ? count : cursor + 1;
        SetStatusMessageNow(NewMailPositionText(position, count), -1);
        break;
    }
    case ID_READ_NEXT_NEW:
    case ID_READ_PREVIOUS_NEW:
        RecordFrameCommand(id);
        // Goes straight to the list instead of through RunJump, so the search rules for other
        // folders and accounts are not applied.
        if (targets.HasListAndTree())
            targets.SelectInList(MakeRequest(JumpKind::Unread, id == ID_READ_NEXT_NEW, -1, {}), false);
        break;
    case ID_FOCUS_VIEW:
    case ID_FOCUS_LIST:
    case ID_FOCUS_TREE:
        // When the mail window is not active, nothing is moved and nothing recorded.
        if (!targets.IsMailWindowActive())
            break;
        RecordFrameCommand(id);
        targets.ActivatePane(id == ID_FOCUS_VIEW   ? MailPane::View
                             : id == ID_FOCUS_LIST ? MailPane::List
                                                   : MailPane::Tree);
        break;
    case ID_FOCUS_COMPOSER_EDITOR:
    case ID_FOCUS_COMPOSER_TEMPLATE:
    case ID_FOCUS_COMPOSER_TO:
    case ID_FOCUS_COMPOSER_SUBJECT: {
        // Recorded only when a pane took the focus: a macro replays what the user saw happen.
        if (!targets.IsComposerActive())
            break;
        const ComposerPane pane = id == ID_FOCUS_COMPOSER_EDITOR     ? ComposerPane::Editor
                                  : id == ID_FOCUS_COMPOSER_TEMPLATE ? ComposerPane::Template
                                  : id == ID_FOCUS_COMPOSER_TO       ? ComposerPane::To
                                                                     : ComposerPane::Subject;
        if (targets.FocusComposerPane(pane))
            RecordFrameCommand(id);
        break;
    }
    case ID_PAGE_NEXT:
    case ID_PAGE_PREVIOUS:
        // Paging is never recorded: a played macro would page whatever message is shown then.
        targets.PageReadingView(id == ID_PAGE_NEXT);
        break;
    case ID_JOIN_MESSAGES:
        RecordFrameCommand(id);
        // The 0 selects the plain joined form with CombiSeparator, not the printed one.
        JoinChosenMessages(0);
        break;
    case ID_MINIMIZE_MAIN_WINDOW:
        RecordFrameCommand(id);
        showMinimized();
        break;
    default: {
        // The mark jumps: the plain pair is neither guarded nor recorded, the x and y pairs are
        // guarded only.
        const bool plain = id == ID_NEXT_MARK || id == ID_PREVIOUS_MARK;
        if (!plain && !PassNavigationGuard()) {
            Beep();
            break;
        }
        // Spans the four x and y ids and depends on their being numbered side by side.
        const bool xy = id >= ID_NEXT_MARK_X && id <= ID_PREVIOUS_MARK_Y;
        if (!plain && !xy)
            RecordFrameCommand(id);
        const int mark = MarkOfCommand(id);
        if (IsForwardMarkCommand(id))
            JumpToNextMark(MarkJumpType, mark);
        else
            JumpToPreviousMark(MarkJumpType, mark);
        break;
    }
    }
    return true;
}

void CMainFrame::SetActiveMailPaneView(MailPane pane)
{
    InstalledNavigationTargets().ActivatePane(pane);
}

// ---- A link's requests

void CMainFrame::GoToFolderAndMessage(int scope, const QString& id, int fromStart)
{
    // No guard is needed in front of this: RunJump refuses during an IMAP operation and stores the
    // edited message for Id jumps.
    JumpToMessageId(scope, id, fromStart);
}

void CMainFrame::GoToReferringMessage(int scope, const QString& id, int fromStart)
{
    JumpToReferringMessage(scope, id, fromStart);
}

CTesmoDoc* CMainFrame::ComposeToAddress(const QString& text)
{
    // Goes to the frame message targets, not the navigation targets, and returns whatever document
    // they give.
    return InstalledFrameMessageTargets().ComposeToAddress(text);
}
