// The mode switches: set exactly, saved and restored. Each refused one shows message 207 and
// changes nothing; the rest record themselves before they act.

#include "foundation/admin_profile.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "mail/account_flags.h"
#include "mail/pgp_mime.h"
#include "platform/beep.h"
#include "resources/string_ids.h"
#include "rules/search/find_replace_maneger_a.h"
#include "shell/frame_services.h"
#include "shell/frame_shutdown_services.h"
#include "shell/mail_command_targets.h"
#include "shell/main_frame.h"
#include "shell/mode_switches.h"
#include "transport/account_table.h"

namespace {

// Runs the commands that switch, save and restore program modes, and reports their state for menus
// and buttons. OnModeCommand first asks IsModeCommand whether the id belongs here, then
// IsModeCommandLocked whether the administrator has fixed it; only then does it record the command
// and act. The modes live in global settings, account flags and the find engine, and TheSavedModes
// holds one saved value per group, which the next save overwrites. Settings kept per account are
// reached only after the current account index has been checked against 0 and kMaxAccounts.
bool CurrentAccountValid()
{
    return CurrentAccountIndex >= 0 && CurrentAccountIndex < kMaxAccounts;
}

// Without a valid current account nothing counts as fixed; the validity test comes first so that a
// bad index never reaches the table.
bool HtmlSendingFixed()
{
    return CurrentAccountValid() && AdminLocks.htmlSending[CurrentAccountIndex] != 0;
}

bool DialupFixed()
{
    return CurrentAccountValid() && AdminLocks.dialup[CurrentAccountIndex] != 0;
}

// Also false when no account is valid, which ModeCommandState then shows as HTML sending being
// off.
bool HtmlSendingAllowed()
{
    return CurrentAccountValid() && TheAccountManager().HasAccountFlag(CurrentAccountIndex, kFlagAllowHtml);
}

// A change of the automatic wrapping lays every composition's text out again.
void SetAutoWrapping(int on)
{
    // Both values are compared as on or off, so going from 2 to 1 is no change and skips the
    // reload. The setting is stored before the reload, so that the reload can pick up the new
    // value.
    const bool changed = (DoAutoWrapping != 0) != (on != 0);
    DoAutoWrapping = on != 0 ? 1 : 0;
    if (changed)
        InstalledFrameCompositionServices().ReloadEditorSettings();
}

// LowWord and HighWord split a 64-bit date into two 32-bit halves for the saved array, and Joined
// puts them together. For 4294967298 the halves are 2 and 1, and (1 << 32) | 2 gives the number
// back.
qint64 LowWord(qint64 value)
{
    return value & 0xFFFFFFFF;
}

qint64 HighWord(qint64 value)
{
    // The mask removes the sign bits that the shift brings in: for -1 the result is 4294967295,
    // not -1.
    return (value >> 32) & 0xFFFFFFFF;
}

qint64 Joined(qint64 low, qint64 high)
{
    return (high << 32) | (low & 0xFFFFFFFF);
}

}  // namespace

SavedModes& TheSavedModes()
{
    // Created at the first call and shared by all commands. The restore commands do not ask
    // whether a save came before, so an early restore applies the initial values of SavedModes.
    static SavedModes modes;
    return modes;
}

// The order of these eight values is a contract: SetFindConditions reads them by index, and
// CurrentQueryConditions puts them at the front of its array.
FindConditions CurrentFindConditions()
{
    const CFindReplaceManegerA& engine = TheFindReplaceManegerA();
    return {engine.matchCase,
            WholeWord,
            EnableEscapeSequence,
            FindInFolder,
            engine.regularExpression,
            engine.widthsDistinct,
            MultiText,
            FindRound};
}

void SetFindConditions(const FindConditions& values)
{
    CFindReplaceManegerA& engine = TheFindReplaceManegerA();
    engine.matchCase = int(values[0]);
    WholeWord = int(values[1]);
    EnableEscapeSequence = int(values[2]);
    FindInFolder = int(values[3]);
    // This one is narrowed to 16 bits, the others to int; a value of 65536 would become 0.
    engine.regularExpression = quint16(values[4]);
    engine.widthsDistinct = int(values[5]);
    MultiText = int(values[6]);
    FindRound = int(values[7]);
}

// Lays out the find values first and then 13 more. Each date takes two slots, low half before high
// half, so SetQueryConditions finds the start date at offsets 4 and 5 and the end date at 7 and 8.
QueryConditions CurrentQueryConditions()
{
    QueryConditions values{};
    const FindConditions find = CurrentFindConditions();
    std::copy(find.begin(), find.end(), values.begin());
    const qint64 rest[] = {FindPlace,
                           FindArea,
                           QRSavePos,
                           EnQuerySDate,
                           LowWord(QueryStartDate),
                           HighWord(QueryStartDate),
                           EnQueryEDate,
                           LowWord(QueryEndDate),
                           HighWord(QueryEndDate),
                           QueryUnread,
                           QueryRead,
                           EnQueryMark,
                           QueryMarkIndex};
    // The target array needs room for kSavedFindValues plus 13 entries; a value added to rest
    // needs a larger array and a matching line in SetQueryConditions.
    std::copy(std::begin(rest), std::end(rest), values.begin() + kSavedFindValues);
    return values;
}

void SetQueryConditions(const QueryConditions& values)
{
    FindConditions find{};
    std::copy(values.begin(), values.begin() + kSavedFindValues, find.begin());
    SetFindConditions(find);
    // From here offsets count from the first value behind the find values, matching the order of
    // rest in CurrentQueryConditions.
    const qint64* rest = values.data() + kSavedFindValues;
    FindPlace = int(rest[0]);
    FindArea = int(rest[1]);
    QRSavePos = int(rest[2]);
    EnQuerySDate = int(rest[3]);
    QueryStartDate = Joined(rest[4], rest[5]);
    EnQueryEDate = int(rest[6]);
    QueryEndDate = Joined(rest[7], rest[8]);
    QueryUnread = int(rest[9]);
    QueryRead = int(rest[10]);
    EnQueryMark = int(rest[11]);
    QueryMarkIndex = int(rest[12]);
}

// Gate for OnModeCommand: an id missing from this list never reaches its switch, even if it has a
// case there.
bool IsModeCommand(int id)
{
    switch (id) {
    case ID_TOGGLE_EXT_BAR:
    case ID_HTML_SENDING_ON:
    case ID_HTML_SENDING_OFF:
    case ID_HTML_SENDING_TOGGLE:
    case ID_SAVE_AUTO_WRAP:
    case ID_RESTORE_AUTO_WRAP:
    case ID_AUTO_WRAP_ON:
    case ID_AUTO_WRAP_OFF:
    case ID_SAVE_FIND_CONDITIONS:
    case ID_RESTORE_FIND_CONDITIONS:
    case ID_SAVE_QUERY_CONDITIONS:
    case ID_RESTORE_QUERY_CONDITIONS:
    case ID_TOGGLE_PGP_MIME:
    case ID_SAVE_THREAD_EDIT:
    case ID_RESTORE_THREAD_EDIT:
    case ID_TOGGLE_COLLECT_LOG:
    case ID_PERIODIC_RECEIVE_ON:
    case ID_PERIODIC_RECEIVE_OFF:
    case ID_DIALUP_ON:
    case ID_DIALUP_OFF:
    case ID_AUTO_DISCONNECT_ON:
    case ID_AUTO_DISCONNECT_OFF:
    case ID_THREAD_EDIT_TOGGLE:
    case ID_MAIL_EDIT_ON:
    case ID_MAIL_EDIT_OFF:
    case ID_SAVE_MAIL_HEADER_EDIT:
    case ID_RESTORE_MAIL_HEADER_EDIT:
    case ID_MAIL_HEADER_EDIT_ON:
    case ID_MAIL_HEADER_EDIT_OFF:
        return true;
    default:
        return false;
    }
}

// The HTML and dial-up locks are looked up for the current account, the editing locks hold for all
// accounts. Header editing is locked by either of two settings, plain mail editing by only one.
bool IsModeCommandLocked(int id)
{
    switch (id) {
    case ID_HTML_SENDING_ON:
    case ID_HTML_SENDING_OFF:
    case ID_HTML_SENDING_TOGGLE:
        return HtmlSendingFixed();
    case ID_DIALUP_ON:
    case ID_DIALUP_OFF:
    case ID_AUTO_DISCONNECT_ON:
    case ID_AUTO_DISCONNECT_OFF:
        return DialupFixed();
    case ID_SAVE_THREAD_EDIT:
    case ID_RESTORE_THREAD_EDIT:
        return AdminLocks.threadEdit != 0;
    case ID_MAIL_EDIT_ON:
    case ID_MAIL_EDIT_OFF:
        return AdminLocks.mailEdit != 0;
    case ID_SAVE_MAIL_HEADER_EDIT:
    case ID_RESTORE_MAIL_HEADER_EDIT:
    case ID_MAIL_HEADER_EDIT_ON:
    case ID_MAIL_HEADER_EDIT_OFF:
        return AdminLocks.mailEdit != 0 || AdminLocks.mailEdit2 != 0;
    default:
        return false;
    }
}

// True means the id was dealt with, also when it was refused; false leaves it to other handlers.
bool CMainFrame::OnModeCommand(int id)
{
    if (!IsModeCommand(id))
        return false;
    // Tested before recording, so a refused command does not get into a macro.
    if (IsModeCommandLocked(id)) {
        MessageBoxByStringId(ForbiddenByAdministratorStringId, MB_OK | MB_ICONWARNING);
        return true;
    }
    // Switches that are not played back from a macro: they change what the recorder itself keeps.
    if (id != ID_TOGGLE_PGP_MIME && id != ID_TOGGLE_COLLECT_LOG && id != ID_THREAD_EDIT_TOGGLE)
        RecordFrameCommand(id);
    SavedModes& saved = TheSavedModes();
    MailCommandTargets& mailEdit = InstalledMailCommandTargets();
    switch (id) {
    case ID_TOGGLE_EXT_BAR:
        DisplayExtBar = DisplayExtBar != 0 ? 0 : 1;
        // The bar follows its own switch and, while the mail window is active, a second one. With
        // DisplayExtBar 1, MailWindowActiveFlag 1 and DisplayMailerExtBar 0 it stays hidden
        // although switched on.
        ShowFilledBar(extBar_, DisplayExtBar != 0 && (MailWindowActiveFlag == 0 || DisplayMailerExtBar != 0));
        break;
    case ID_HTML_SENDING_ON:
    case ID_HTML_SENDING_OFF:
    case ID_HTML_SENDING_TOGGLE:
        if (CurrentAccountValid()) {
            // For the toggle the new state is the opposite of the present flag; for the other two
            // ids it follows from the id alone.
            const bool on = id == ID_HTML_SENDING_ON || (id == ID_HTML_SENDING_TOGGLE && !HtmlSendingAllowed());
            TheAccountManager().SetAccountFlag(CurrentAccountIndex, on, kFlagAllowHtml);
        }
        break;
    case ID_SAVE_AUTO_WRAP:
        saved.autoWrap = DoAutoWrapping;
        break;
    case ID_RESTORE_AUTO_WRAP:
        SetAutoWrapping(saved.autoWrap);
        break;
    case ID_AUTO_WRAP_ON:
    case ID_AUTO_WRAP_OFF:
        SetAutoWrapping(id == ID_AUTO_WRAP_ON);
        break;
    case ID_SAVE_FIND_CONDITIONS:
        saved.find = CurrentFindConditions();
        break;
    case ID_RESTORE_FIND_CONDITIONS:
        SetFindConditions(saved.find);
        break;
    case ID_SAVE_QUERY_CONDITIONS:
        saved.query = CurrentQueryConditions();
        break;
    case ID_RESTORE_QUERY_CONDITIONS:
        SetQueryConditions(saved.query);
        break;
    case ID_TOGGLE_PGP_MIME:
        if (IsPgpAvailable())
            EnPgpMime = EnPgpMime != 0 ? 0 : 1;
        break;
    case ID_SAVE_THREAD_EDIT:
        saved.threadEdit = EnableThreadChange;
        break;
    case ID_RESTORE_THREAD_EDIT:
        EnableThreadChange = saved.threadEdit;
        break;
    case ID_TOGGLE_COLLECT_LOG:
        CollectLog = CollectLog != 0 ? 0 : 1;
        break;
    case ID_MAIL_EDIT_ON:
    case ID_MAIL_EDIT_OFF:
        mailEdit.SetMailEditMode(id == ID_MAIL_EDIT_ON);
        break;
    case ID_MAIL_HEADER_EDIT_ON:
        // Off and on again, so that the reading view takes up the header editing.
        mailEdit.SetMailEditMode(false);
        EnableHeaderEdit = 1;
        mailEdit.SetMailEditMode(true);
        break;
    case ID_MAIL_HEADER_EDIT_OFF:
        // The edit mode is left before the header flag is cleared, and this command ends mail
        // editing as a whole, not just that of the header.
        mailEdit.SetMailEditMode(false);
        EnableHeaderEdit = 0;
        break;
    case ID_SAVE_MAIL_HEADER_EDIT:
        saved.mailEdit = mailEdit.IsMailEditMode() ? 1 : 0;
        saved.headerEdit = EnableHeaderEdit;
        break;
    case ID_RESTORE_MAIL_HEADER_EDIT:
        // The mode is always left first and entered again only if it was on at the save, so that
        // it starts with the restored header flag already in place.
        mailEdit.SetMailEditMode(false);
        EnableHeaderEdit = saved.headerEdit;
        if (saved.mailEdit != 0)
            mailEdit.SetMailEditMode(true);
        break;
    case ID_PERIODIC_RECEIVE_ON:
    case ID_PERIODIC_RECEIVE_OFF:
        // Each sets its state only: the one already in force does nothing.
        if ((TimerReceiving != 0) != (id == ID_PERIODIC_RECEIVE_ON))
            OnTogglePeriodicReceive();
        break;
    case ID_DIALUP_ON:
    case ID_DIALUP_OFF:
        EnableDialUpConnect = id == ID_DIALUP_ON ? 1 : 0;
        break;
    case ID_AUTO_DISCONNECT_ON:
    case ID_AUTO_DISCONNECT_OFF:
        EnableAutoDisconnectSwitch = id == ID_AUTO_DISCONNECT_ON ? 1 : 0;
        break;
    // Switching off needs no condition. Only switching on looks at the current account, and
    // without a valid one it is allowed.
    case ID_THREAD_EDIT_TOGGLE:
        // Threads of an IMAP4 folder are the server's: they cannot be edited here.
        if (EnableThreadChange != 0)
            EnableThreadChange = 0;
        else if (CurrentAccountValid() && TheAccountManager().HasAccountFlag(CurrentAccountIndex, kFlagImap4))
            platform::RefusalBeep();
        else
            EnableThreadChange = 1;
        break;
    default:
        break;
    }
    return true;
}

// The result says whether the command is enabled, while the check mark goes to *checked, which
// must not be null. Ids without a case, such as the save and restore commands, report enabled and
// unchecked.
bool CMainFrame::ModeCommandState(int id, bool* checked) const
{
    *checked = false;
    switch (id) {
    case ID_TOGGLE_EXT_BAR:
        *checked = DisplayExtBar != 0;
        return true;
    case ID_HTML_SENDING_ON:
    case ID_HTML_SENDING_TOGGLE:
        *checked = HtmlSendingAllowed();
        return !HtmlSendingFixed();
    case ID_HTML_SENDING_OFF:
        *checked = !HtmlSendingAllowed();
        return !HtmlSendingFixed();
    case ID_TOGGLE_PGP_MIME:
        *checked = EnPgpMime != 0;
        return IsPgpAvailable();
    case ID_TOGGLE_COLLECT_LOG:
        *checked = CollectLog != 0;
        return true;
    case ID_PERIODIC_RECEIVE_ON:
    case ID_PERIODIC_RECEIVE_OFF: {
        bool on = false;
        // Comparing on with the id marks exactly one of the pair: with on false, the OFF command
        // is checked and the ON command is not.
        const bool enabled = OnUpdateTogglePeriodicReceive(&on);
        *checked = on == (id == ID_PERIODIC_RECEIVE_ON);
        return enabled;
    }
    case ID_DIALUP_ON:
    case ID_DIALUP_OFF:
        *checked = (EnableDialUpConnect != 0) == (id == ID_DIALUP_ON);
        return !DialupFixed();
    case ID_AUTO_DISCONNECT_ON:
    case ID_AUTO_DISCONNECT_OFF:
        *checked = (EnableAutoDisconnectSwitch != 0) == (id == ID_AUTO_DISCONNECT_ON);
        return !DialupFixed();
    case ID_THREAD_EDIT_TOGGLE:
        *checked = EnableThreadChange != 0;
        // The toggle is offered only while threads are being viewed.
        return ThreadViewing != 0;
    default:
        return true;
    }
}
