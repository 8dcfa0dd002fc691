// The mail window's everyday commands as the frame takes them: the read marks, the display
// switches, the message source and the moves through the messages, with their update rules and
// the recording of the ones a macro replays. The replies and forwards have their own file; the
// frame reaches the list, the reading view and the tree through the installed mail-command targets.

#include "shell/main_frame.h"

#include "foundation/mailer_settings.h"
#include "mail/account_flags.h"
#include "mail/mail_manager.h"
#include "mail/reply_building.h"
#include "shell/frame_services.h"
#include "shell/mail_command_targets.h"

#include <Qt>

namespace {

// The list's orders the display switches set: flat newest first, flat oldest first, threads
// newest first.
constexpr int kFlatNewestFirstMode = 0;
constexpr int kFlatOldestFirstMode = 1;
constexpr int kThreadsNewestFirstMode = 2;

// The navigation key each moving command stands for.
int NavigationKeyOf(int id)
{
    // Only the four moving commands have a key. Any other id gives 0, which OnMailCommand does not
    // pass on, since it calls this from those four cases alone.
    switch (id) {
    case CMainFrame::ID_NEXT_MESSAGE:
        return Qt::Key_Down;
    case CMainFrame::ID_PREVIOUS_MESSAGE:
        return Qt::Key_Up;
    case CMainFrame::ID_FIRST_MESSAGE:
        return Qt::Key_Home;
    case CMainFrame::ID_LAST_MESSAGE:
        return Qt::Key_End;
    default:
        return 0;
    }
}

}  // namespace

// The ids listed here are the ones OnMailCommand has a case for, and the two lists must stay in
// step. OnUpdateMailCommand falls back on this test for ids without a rule, so an id missing here
// would be shown disabled although its handler exists.
bool CMainFrame::IsMailCommand(int id)
{
    switch (id) {
    case ID_REPLY:
    case ID_REPLY_ALL:
    case ID_FORWARD:
    case ID_FORWARD_AS_IT_IS:
    case ID_MARK_READ:
    case ID_MARK_UNREAD:
    case ID_VIEW_AS_EUC:
    case ID_THREAD_DISPLAY:
    case ID_NEWEST_FIRST:
    case ID_OLDEST_FIRST:
    case ID_MESSAGE_SOURCE:
    case ID_READ_NEXT:
    case ID_READ_PREVIOUS:
    case ID_READ_NEXT_UNREAD:
    case ID_READ_PREVIOUS_UNREAD:
    case ID_NEXT_MESSAGE:
    case ID_PREVIOUS_MESSAGE:
    case ID_FIRST_MESSAGE:
    case ID_LAST_MESSAGE:
    case ID_DELETE_CURRENT:
    case ID_HISTORY_FORWARD:
    case ID_HISTORY_BACK:
    case ID_REEDIT_MESSAGE:
    case ID_OPEN_MESSAGE_WINDOW:
    case ID_NEW_WITH_FOLDER_PROPERTIES:
    case ID_REPLY_WITH_FOLDER_PROPERTIES:
    case ID_REPLY_ALL_WITH_FOLDER_PROPERTIES:
    case ID_FORWARD_AS_ATTACHMENT:
        return true;
    default:
        return false;
    }
}

// The result says whether the id belongs to this handler, not whether anything was done. A command
// refused with a beep, or one that finds no suitable selection, still returns true; false is left
// for ids that have no case here.
bool CMainFrame::OnMailCommand(int id)
{
    MailCommandTargets& targets = InstalledMailCommandTargets();
    switch (id) {
    case ID_REPLY:
    case ID_REPLY_ALL:
        OnReply(id == ID_REPLY_ALL ? 1 : 0);
        return true;
    case ID_FORWARD:
        OnForward(ForwardPlain);
        return true;
    case ID_FORWARD_AS_IT_IS:
        OnForward(ForwardAsItIs);
        return true;
    case ID_REEDIT_MESSAGE:
        ReEditSelected();
        return true;
    case ID_OPEN_MESSAGE_WINDOW:
        OpenMessagesInViews();
        return true;
    case ID_NEW_WITH_FOLDER_PROPERTIES:
        OnNewWithFolderProperties();
        return true;
    case ID_REPLY_WITH_FOLDER_PROPERTIES:
    case ID_REPLY_ALL_WITH_FOLDER_PROPERTIES:
        OnReplyWithFolderProperties(id == ID_REPLY_ALL_WITH_FOLDER_PROPERTIES ? 1 : 0);
        return true;
    case ID_FORWARD_AS_ATTACHMENT:
        OnForwardAsAttachment();
        return true;
    case ID_MARK_READ:
    case ID_MARK_UNREAD:
        RecordFrameCommand(id);
        if (id == ID_MARK_READ)
            targets.MarkSelectedRead();
        else
            targets.MarkSelectedUnread();
        return true;
    case ID_VIEW_AS_EUC:
        // Any nonzero setting turns to 0 and 0 turns to 1. The flip comes before the redisplay, so
        // that the message is drawn again under the new value.
        ViewByEuc = ViewByEuc != 0 ? 0 : 1;
        targets.RedisplayCurrentMessage();
        return true;
    case ID_THREAD_DISPLAY:
        targets.SetThreadMode(kThreadsNewestFirstMode);
        return true;
    case ID_NEWEST_FIRST:
        targets.SetThreadMode(kFlatNewestFirstMode);
        return true;
    case ID_OLDEST_FIRST:
        targets.SetThreadMode(kFlatOldestFirstMode);
        return true;
    case ID_MESSAGE_SOURCE: {
        // The source is shown for exactly one message. With none or several selected the command
        // ends quietly, but still counts as handled.
        if (targets.SelectedMessageCount() != 1)
            return true;
        QString text;
        int item = -1;
        // The search starts from -1, before the first item, and a negative result means that no
        // selected message could be read.
        if (targets.ReadNextSelectedMessage(-1, &text, &item) < 0)
            return true;
        const QString path = TheMailManager().ReadMessageSource(text, true);
        // An empty path means there is no source file to show, so no composer is opened.
        if (!path.isEmpty())
            targets.OpenFileAsComposer(path);
        return true;
    }
    case ID_READ_NEXT:
    case ID_READ_PREVIOUS:
    case ID_READ_NEXT_UNREAD:
    case ID_READ_PREVIOUS_UNREAD:
        // The list's IMAP4 copy or move would lose the message it is working on.
        if (ListImapOperationFlag != 0) {
            Beep();
            return true;
        }
        // Recorded only after the refusal above, so a macro does not pick up a move that never
        // took place. Of the two flags passed below, the first is the direction and the second is
        // true for the unread commands: ID_READ_PREVIOUS_UNREAD passes false and true,
        // ID_READ_NEXT passes true and false.
        RecordFrameCommand(id);
        ActivateListPaneIfSet();
        // Reading on within the folder (33703, 33704), or on into the next unread one elsewhere.
        targets.ReadNextPageOrMessage(id == ID_READ_NEXT_UNREAD || id == ID_READ_NEXT,
                                      id == ID_READ_NEXT_UNREAD || id == ID_READ_PREVIOUS_UNREAD);
        return true;
    case ID_NEXT_MESSAGE:
    case ID_PREVIOUS_MESSAGE:
    case ID_FIRST_MESSAGE:
    case ID_LAST_MESSAGE:
        RecordFrameCommand(id);
        ActivateListPaneIfSet();
        targets.HandleNavigationKey(NavigationKeyOf(id));
        return true;
    case ID_DELETE_CURRENT:
        // The test is whether there is an answer at all, not what it holds: an answer of false
        // refuses the deletion as well. OnUpdateMailCommand disables the command by the same test.
        if (targets.ActiveComposerIsPlainFile().has_value()) {
            Beep();
            return true;
        }
        targets.DeleteSelectedFromList();
        return true;
    case ID_HISTORY_BACK:
        OnHistoryBack();
        return true;
    case ID_HISTORY_FORWARD:
        OnHistoryForward();
        return true;
    default:
        return false;
    }
}

// Both history commands come through here, so the refusal, the recording and the focus change stay
// the same for either direction.
void CMainFrame::MoveInHistory(bool forward)
{
    // The list's IMAP4 copy or move would lose the message it is working on.
    if (ListImapOperationFlag != 0) {
        Beep();
        return;
    }
    RecordFrameCommand(forward ? ID_HISTORY_FORWARD : ID_HISTORY_BACK);
    ActivateListPaneIfSet();
    MailCommandTargets& targets = InstalledMailCommandTargets();
    // The edit is stored before the move, because afterwards another message may be the current
    // one.
    targets.StoreMessageBeingEdited();
    targets.MoveInHistory(forward);
}

void CMainFrame::OnHistoryBack()
{
    MoveInHistory(false);
}

void CMainFrame::OnHistoryForward()
{
    MoveInHistory(true);
}

// Gives the enabled state as the result and the check mark through the pointer. The mark stays
// false except for the display switches.
bool CMainFrame::OnUpdateMailCommand(int id, bool* checked) const
{
    MailCommandTargets& targets = InstalledMailCommandTargets();
    bool check = false;
    bool enabled = true;
    switch (id) {
    case ID_REPLY:
    case ID_REPLY_ALL:
        enabled = OnUpdateReply();
        break;
    case ID_FORWARD:
    case ID_FORWARD_AS_IT_IS:
    case ID_FORWARD_AS_ATTACHMENT:
        enabled = OnUpdateForward();
        break;
    case ID_REEDIT_MESSAGE:
        enabled = OnUpdateReEdit();
        break;
    case ID_OPEN_MESSAGE_WINDOW:
        enabled = targets.ListExists() && targets.SelectedMessageCount() > 0;
        break;
    case ID_NEW_WITH_FOLDER_PROPERTIES:
    case ID_REPLY_WITH_FOLDER_PROPERTIES:
    case ID_REPLY_ALL_WITH_FOLDER_PROPERTIES:
        enabled = OnUpdateNewWithFolderProperties();
        break;
    case ID_MARK_READ:
    case ID_MARK_UNREAD:
        enabled = targets.ListExists() && targets.CanMarkSelected(id == ID_MARK_READ);
        break;
    case ID_VIEW_AS_EUC:
        check = ViewByEuc != 0;
        break;
    case ID_THREAD_DISPLAY:
        enabled = targets.ListExists();
        check = targets.ThreadDisplay();
        break;
    case ID_NEWEST_FIRST:
    case ID_OLDEST_FIRST:
        enabled = targets.ListExists();
        // Neither flat order is checked while threads are shown. In flat display with
        // NewestFirst() true, ID_NEWEST_FIRST compares true with true and is checked, while
        // ID_OLDEST_FIRST compares true with false and is not.
        check = !targets.ThreadDisplay() && targets.NewestFirst() == (id == ID_NEWEST_FIRST);
        break;
    case ID_MESSAGE_SOURCE:
        // News and web-board accounts offer no message source. Without installed frame services
        // the flags read as 0, so only the selection count decides.
        enabled = (FrameAccountFlags(FrameCurrentAccount()) & (kFlagNews | kFlagWebBoard)) == 0
                  && targets.SelectedMessageCount() == 1;
        break;
    case ID_DELETE_CURRENT:
        enabled = targets.ListExists() && !targets.ActiveComposerIsPlainFile() && targets.SelectedMessageCount() > 0;
        break;
    case ID_HISTORY_FORWARD:
    case ID_HISTORY_BACK:
        enabled = targets.CanMoveInHistory(id == ID_HISTORY_FORWARD);
        break;
    default:
        // The moves have no rule of their own: they refuse by themselves.
        enabled = IsMailCommand(id);
        break;
    }
    // A caller that needs only the enabled state may pass null.
    if (checked)
        *checked = check;
    return enabled;
}

// Moves the focus to the list before a reading move, if the settings ask for it.
void CMainFrame::ActivateListPaneIfSet()
{
    if (FocusToMaillist == 0 && FocusToMaillist2 == 0)
        return;
    MailCommandTargets& targets = InstalledMailCommandTargets();
    // Without a list, or with one that shows no folder, the focus stays where it is.
    if (!targets.ListExists() || targets.ListFolderPath().isEmpty())
        return;
    const MailCommandTargets::Pane pane = targets.FocusedPane();
    using Pane = MailCommandTargets::Pane;
    // Each setting covers its own panes: FocusToMaillist takes the focus from the tree,
    // FocusToMaillist2 from the view editor or the attachments. With only FocusToMaillist set, a
    // focus in the attachments is left alone.
    if ((FocusToMaillist != 0 && pane == Pane::Tree)
        || (FocusToMaillist2 != 0 && (pane == Pane::ViewEditor || pane == Pane::Attachments)))
        targets.ActivateListPane();
}
