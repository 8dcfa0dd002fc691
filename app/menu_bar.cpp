#include "app/menu_bar.h"

#include "app/sorting_rule_pages.h"

#include "app/account_settings_command.h"
#include "app/app_command_neighbours.h"
#include "app/child_frame_window.h"
#include "app/composition_template.h"
#include "app/customize_command.h"
#include "app/default_client_command.h"
#include "app/display_font_command.h"
#include "app/export_messages_command.h"
#include "app/thread_html_export_command.h"
#include "app/window_arrangement.h"
#include "app/protocol_log_command.h"
#include "app/queue_all_command.h"
#include "app/reassemble_command.h"
#include "app/sort_by_rules.h"
#include "app/template_commands.h"
#include "app/folder_maintenance.h"
#include "app/import_command.h"
#include "app/query_command.h"
#include "app/quick_search_command.h"
#include "addressbook/adr_frame_window.h"
#include "app/reject_lists_command.h"
#include "app/trash_at_exit.h"
#include "app/tesmo_app.h"
#include "app/version_dialog.h"
#include "editor/compose/header_bar_rules.h"
#include "editor/document/tesmo_doc.h"
#include "editor/text/conv_maneger.h"
#include "editor/view/editor_conversions.h"
#include "editor/view/editor_find.h"
#include "editor/view/editor_jumps.h"
#include "editor/view/tesmo_ev_window.h"
#include "editor/view/tesmo_mcw_window.h"
#include "editor/view/tesmo_tree_window.h"
#include "extensions/menu_tool_manager.h"
#include "extensions/plugin_events.h"
#include "foundation/admin_profile.h"
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "resources/string_ids.h"
#include "shell/frame_services.h"
#include "mail/account_flags.h"
#include "mail/mark_menu_widgets.h"
#include "mail/move_manager.h"
#include "resources/menu_table.h"
#include "shell/frame_services.h"
#include "shell/main_frame.h"
#include "shell/tool_bar_texts.h"
#include "shell/mode_switches.h"
#include "shell/tool_bars.h"
#include "transport/account_table.h"
#include "platform/beep.h"
#include "views/tree/folder_tree.h"
#include "views/list/reg_list.h"
#include "editor/view/tesmo_ev_window.h"
#include "views/message/tesmo_view.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QAction>
#include <QGuiApplication>
#include <QToolBar>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPoint>
#include <QPointer>

#include <vector>

using namespace Qt::StringLiterals;

void TurnMailEdit(CTesmoView& view, CRegList* list, bool on)
{
    if (on == view.IsMailEditMode())
        return;
    if (!on) {
        view.SaveEditedMessageToFolder();
        view.Document().SetReadOnlyWord(true);
    } else {
        if (TheAccountManager().HasAccountFlag(CurrentAccountIndex, kFlagImap4)) {
            platform::RefusalBeep();
            return;
        }
        view.Document().SetReadOnlyWord(false);
        if (EnableHeaderEdit != 0 && list)
            list->ShowSelectedMessage();
    }
    view.update();
}

void TurnMailEditOn()
{
    if (CTesmoView* view = MailMessageView())
        TurnMailEdit(*view, TheRegList(), true);
}

void TurnMailEditOff()
{
    if (CTesmoView* view = MailMessageView())
        TurnMailEdit(*view, TheRegList(), false);
}

namespace {

// The id an item carries; 0 for one without.
int CommandOf(const QAction* action)
{
    return action->data().toInt();
}

// The reading view's commands on the menu bar.
bool IsViewCommand(int id)
{
    return id == kPrintCommand || id == kPrintPreviewCommand || id == kPageLayoutCommand || id == kColumnRulerCommand
           || id == kLineRulerCommand
           // ---- The find box and find next and previous, in the reading view
           || id == kFindBoxCommand || id == kFindNextCommand || id == kFindPreviousCommand
           || id == kFindNextPlainCommand || id == kFindPreviousPlainCommand;
}

// The view of the composition whose window is active (a frame of its own, or the active MDI
// child): its commands come first.
CTesmoView* ActiveCompositionView()
{
    CompositionTemplate* compositions = TheCompositionTemplate();
    CTesmoDoc* doc = TheAppCommandNeighbours().ActiveComposition();
    return compositions && doc ? compositions->ViewOf(*doc) : nullptr;
}

// A move-menu item: with DefaultMoveOnMoveMenu off a plain choice copies and one with Ctrl held
// moves; with it on the other way round.
void MoveOrCopyToMenuFolder(CRegList* list, int id)
{
    const int entry = id - kFirstMoveMenuCommand;
    const QString folder = TheMoveManager().GetTargetFolder(entry / kMoveMenuEntryCount, entry % kMoveMenuEntryCount);
    if (!list || folder.isEmpty())
        return;
    const bool control = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    if ((DefaultMoveOnMoveMenu != 0) != control)
        list->MoveSelectedToFolder(folder);
    else
        list->CopySelectedToFolder(folder);
}

// The message list's own commands: marks, reply kinds, rereading, the address book, select all.
bool IsListCommand(int id)
{
    return (id >= CRegList::ID_MARK_FIRST && id <= CRegList::ID_MARK_LAST) || id == CRegList::ID_MARK_CLEAR
           || (id >= CRegList::ID_REPLY_KIND_FIRST && id <= CRegList::ID_REPLY_KIND_LAST)
           || id == CRegList::ID_REPLY_KIND_CLEAR || id == CRegList::ID_REREAD || id == CRegList::ID_REGISTER_SENDERS
           || id == CRegList::ID_SELECT_ALL || id == CRegList::ID_EXPORT || id == CRegList::ID_REASSEMBLE_SELECTED
           || id == CRegList::ID_REASSEMBLE_MESSAGE;
}

// ---- (end of thread editing)

// ---- Mail-edit mode of the reading view, flipped.
void ToggleMailEdit(CTesmoView& view, CRegList* list)
{
    TurnMailEdit(view, list, !view.IsMailEditMode());
}

// Header rewriting in mail-edit mode, flipped; a message being edited is written back and shown
// again with or without its editable header.
void ToggleHeaderEdit(CTesmoView* view, CRegList* list)
{
    if (AdminLocks.mailEdit2 != 0) {
        MessageBoxByStringId(ForbiddenByAdministratorStringId, MB_OK | MB_ICONWARNING);
        return;
    }
    if (FrameServices* services = InstalledFrameServices())
        services->RecordOperation(kRecordCommand, MenuBar::ID_HEADER_EDIT);
    const bool editing = view && view->IsMailEditMode();
    if (editing)
        TurnMailEdit(*view, list, false);
    EnableHeaderEdit = EnableHeaderEdit != 0 ? 0 : 1;
    if (editing)
        TurnMailEdit(*view, list, true);
}

// ---- Threads: the commands whose items carry a check mark.
// The list's thread commands and the thread-editing switch.
bool IsThreadCommand(int id)
{
    return (id >= CRegList::ID_OPEN_ALL_THREADS && id <= CRegList::ID_WATCH_THREAD)
           || id == CRegList::ID_THREAD_CHANGE_ON || id == CRegList::ID_THREAD_CHANGE_OFF;
}

bool IsCheckedThreadCommand(int id)
{
    return id == CRegList::ID_IGNORE_THREAD_UNREAD || id == CRegList::ID_IGNORE_THREAD
           || id == CRegList::ID_WATCH_THREAD || id == CRegList::ID_THREAD_CHANGE_ON
           || id == CRegList::ID_THREAD_CHANGE_OFF;
}

// ---- Folder commands of the folder tree
// The tree takes its own commands always; Delete and the context-menu command only while it has
// the focus (else they are the list's).
bool IsTreeCommandFor(const CFolderTree& tree, int id)
{
    bool enabled = false;
    if (!tree.UpdateTreeCommand(id, &enabled))
        return false;
    return (id != CFolderTree::ID_DELETE_FOLDER && id != kContextMenuCommand) || tree.hasFocus();
}
// ---- (end of folder commands of the folder tree)

}  // namespace

MenuBar::Target MenuBar::TargetOf(int id)
{
    // ---- Send and receive commands of the frame
    if (CMainFrame::IsSendReceiveCommand(id) || CMainFrame::IsTabCommand(id) || CMainFrame::IsPluginCommand(id)
        || CMainFrame::IsBoardCommand(id) || CMainFrame::IsSoundCommand(id) || CMainFrame::IsEditorWindowCommand(id)
        || CMainFrame::IsExtMenuKeyCommand(id))
        return Target::Frame;
    if (CMainFrame::IsFolderContextCommand(id))
        return Target::Frame;
    // ---- (end of send and receive commands of the frame)
    switch (id) {
    case CMainFrame::ID_RECEIVE_MAIL:
    case CMainFrame::ID_SEND_QUEUED:
    case CMainFrame::ID_SELECTIVE_RECEIVE:
    case CMainFrame::ID_PATROL_RECEIVE:
    case CMainFrame::ID_TOGGLE_PERIODIC_RECEIVE:
    case CMainFrame::ID_ABORT_TRANSFER:
    case CMainFrame::ID_DISCONNECT:
    case CMainFrame::ID_AUTO_FORWARD_LIST:
    case CMainFrame::ID_IMAP_REREAD:
    case CMainFrame::ID_NEWSGROUP_LIST:
    case CMainFrame::ID_RECEIVE_MARKED:
    case CMainFrame::ID_RECEIVE_MARKED_NEWS_BODIES:
    case CMainFrame::ID_APP_EXIT:
    // ---- Spam and refusal lists from the selected message
    case CMainFrame::ID_ADD_SELECTED_TO_REJECT_LIST:
    case CMainFrame::ID_ADD_SELECTED_TO_SPAM_LIST:
        // ---- (end of spam and refusal lists from the selected message)
        return Target::Frame;
    // ---- Moving through messages, new mail, focus and joined messages
    case CMainFrame::ID_NEXT_UNREAD:
    case CMainFrame::ID_PREVIOUS_UNREAD:
    case CMainFrame::ID_NEXT_MARK:
    case CMainFrame::ID_PREVIOUS_MARK:
    case CMainFrame::ID_NEXT_ANY_MARK:
    case CMainFrame::ID_PREVIOUS_ANY_MARK:
    case CMainFrame::ID_NEXT_MARK_X:
    case CMainFrame::ID_PREVIOUS_MARK_X:
    case CMainFrame::ID_NEXT_MARK_Y:
    case CMainFrame::ID_PREVIOUS_MARK_Y:
    case CMainFrame::ID_NEXT_MESSAGE_ID:
    case CMainFrame::ID_PREVIOUS_MESSAGE_ID:
    case CMainFrame::ID_NEXT_REFERRING:
    case CMainFrame::ID_PREVIOUS_REFERRING:
    case CMainFrame::ID_FIRST_NEW_MAIL:
    case CMainFrame::ID_LAST_NEW_MAIL:
    case CMainFrame::ID_NEXT_NEW_MAIL:
    case CMainFrame::ID_PREVIOUS_NEW_MAIL:
    case CMainFrame::ID_READ_NEXT_NEW:
    case CMainFrame::ID_READ_PREVIOUS_NEW:
    case CMainFrame::ID_PAGE_NEXT:
    case CMainFrame::ID_PAGE_PREVIOUS:
    case CMainFrame::ID_FOCUS_VIEW:
    case CMainFrame::ID_FOCUS_LIST:
    case CMainFrame::ID_FOCUS_TREE:
    case CMainFrame::ID_FOCUS_COMPOSER_EDITOR:
    case CMainFrame::ID_FOCUS_COMPOSER_TEMPLATE:
    case CMainFrame::ID_FOCUS_COMPOSER_TO:
    case CMainFrame::ID_FOCUS_COMPOSER_SUBJECT:
    case CMainFrame::ID_JOIN_MESSAGES:
    case CMainFrame::ID_MINIMIZE_MAIN_WINDOW:
        return Target::Frame;
    // ---- (end of moving through messages, new mail, focus and joined messages)
    case CChildFrame::ID_MAXIMIZE_VIEW:
    case CChildFrame::ID_MAXIMIZE_LIST:
    case CChildFrame::ID_MAXIMIZE_ACROSS:
    case CChildFrame::ID_RESTORE_PANES:
    case ID_CYCLE_HEADER_VIEW:
    case ID_TOGGLE_HTML_DISPLAY:
    case ID_MAIL_EDIT:
    case ID_HEADER_EDIT:
    // ---- Deleting and moving messages
    case ID_DELETE_MESSAGES:
    case ID_MOVE_MENU:
    case ID_EMPTY_TRASH:
    case ID_COMPACTION:
    case ID_COMPACT_CURRENT_FOLDER:
    case ID_DELETE_DUPLICATES:
    case ID_IMPORT:
    case ID_SORT_BY_RULES:
        // ---- (end of deleting and moving messages)
    case kExportThreadsAsHtmlCommand:
    case kTileAboveComposersCommand:
    case kTileLeftOfComposersCommand:
    // ---- Folder commands of the folder tree
    case CFolderTree::ID_NEW_FOLDER:
    case CFolderTree::ID_EDIT_LABEL:
    case CFolderTree::ID_RENAME_FOLDER:
    case CFolderTree::ID_FOLDER_PROPERTIES:
    case CFolderTree::ID_SIMPLE_SORTING:
    case CFolderTree::ID_ADD_TO_MOVE_MENU:
    case kContextMenuCommand:
    case CFolderTree::ID_READ_NEXT:
    case CFolderTree::ID_READ_PREVIOUS:
        // ---- (end of folder commands of the folder tree)
        return Target::MailWindow;
    // ---- The message list's sort orders
    case CRegList::ID_SORT_BY_MARK:
    case CRegList::ID_SORT_BY_REPLIED:
    case CRegList::ID_SORT_BY_FORWARDED:
    case CRegList::ID_SORT_BY_UNANSWERED:
    case CRegList::ID_SORT_BY_UNREAD:
    case CRegList::ID_SORT_BY_READ:
    case CRegList::ID_SORT_BY_WATCHED_THREAD:
    case CRegList::ID_SORT_BY_IGNORED_THREAD:
    case CRegList::ID_SORT_BY_ATTACHMENT:
        return Target::MailWindow;
    // ---- (end of the message list's sort orders)
    // ---- Thread editing
    case CRegList::ID_CUT_FROM_THREAD:
        return Target::MailWindow;
    // ---- (end of thread editing)
    case ID_APP_ABOUT:
        return Target::MenuBar;
    case kFileNewCommand:
    case kFileOpenCommand:
    case kHelpIndexCommand:
    case kNewMessageCommand:
    case kHelpFinderCommand:
    // ---- Quick search
    case kQuickFindCommand:
    // ---- (end of quick search)
    // ---- Query
    case kQueryCommand:
    case kShowQueryResultCommand:
    // ---- (end of query)
    case CConvManeger::kFreeConvCommand:
    case kRegisterBodiesCommand:
    case kRegisterSubjectsCommand:
    case kCustomizeCommand:
    case kAddressBookCommand:
    case kRejectListCommand:
    case kSpamListCommand:
    case kAccountSettingsCommand:
    case kSortingRulesCommand:
    case int(kNewAccountCommand):
    case kQueueAllCompositionsCommand:
    case kSortingSettingsCommand:
    case kFilterSettingsCommand:
    case kSmtpLogCommand:
    case kPop3LogCommand:
    case kNntpLogCommand:
    case kImap4LogCommand:
    case kSocketLogCommand:
    case kDefaultClientCommand:
    case kDisplayFontCommand:
        return Target::Application;
    case SaveCommandId:
    case SaveAsCommandId:
    case CloseCommandId:
    // ---- The composition's sending and its header bar's layout menu
    case SendNowCommandId:
    case HeaderLayoutFromFrameCommand:
    // ---- The composition's editing
    case QuotedPasteCommand:
    case SubjectFromSelectionCommand:
    case ClearSubjectCommand:
    case CopySubjectCommand:
    case SetAnchorCommand:
    case SelectBetweenAnchorsCommand:
    case kCloseWithoutSavingCommand:
    case ExternalEditorCommand:
    case HtmlEditorCommand:
    case UsualItemPropertiesCommand:
        // ---- (end of the composition's editing)
        return Target::Composition;
    // ---- The editing window's selection and quoted copy, in a composer or the message view
    case QuotedCopyCommand:
    case ToggleSelectionModeCommand:
    case EndSelectionModeCommand:
    case FindDialogCommand:
    case ReplaceDialogCommand:
    case LineMarkToggleCommand:
    case LineMarkNextCommand:
    case LineMarkPreviousCommand:
    case LineMarkClearAllCommand:
    case kJumpCommand:
    case InsertDateCommand:
    case InsertTimeCommand:
    case InsertStringCommand:
    case InvertCaseCommand:
    case UpperCaseCommand:
    case LowerCaseCommand:
    case CapitalizeCommand:
    case HalfToFullWidthCommand:
    case FullToHalfWidthCommand:
    case HiraganaToKatakanaCommand:
    case KatakanaToHiraganaCommand:
    case TabsToSpacesCommand:
    case SpacesToTabsCommand:
    case PasteAsSelectedCommand:
    case PasteFromHistoryCommand:
    case PasteCurrentHistoryCommand:
    case PasteNextHistoryCommand:
    case PastePreviousHistoryCommand:
    case ReformatCommand:
    case ToggleAutoReformatCommand:
    case ToggleReformatIndentCommand:
    case CopyToMemoPadCommand:
    case kSpellCheckCommand:
        return Target::View;
        // ---- (end of the editing window's selection and quoted copy)
    default:
        break;
    }
    // ---- Mode switches and saved modes
    if (IsModeCommand(id))
        return Target::Frame;
    // ---- (end of mode switches and saved modes)
    // ---- Mail commands: reply, forward, marks, display switches, moving through messages
    if (CMainFrame::IsMailCommand(id))
        return Target::Frame;
    if (CMainFrame::IsExternalProgramCommand(id))
        return Target::Frame;
    // ---- (end of mail commands)
    if ((id >= kFirstRecentFile && id <= kLastRecentFile)
        || (id >= FrequentFolderFirstCommand && id <= FrequentFolderLastCommand))
        return Target::Application;
    if ((id >= CMainFrame::ID_NEXT_MARK_FIRST && id <= CMainFrame::ID_PREVIOUS_MARK_LAST))
        return Target::Frame;
    // ---- The account pop-up
    if (CMainFrame::IsAccountMenuCommand(id))
        return Target::Frame;
    // ---- (end of the account pop-up)
    if (IsViewCommand(id))
        return Target::View;
    // ---- The list's selection commands
    if (CRegList::IsSelectionCommand(id))
        return Target::MailWindow;
    // ---- (end of the list's selection commands)
    if ((id >= kFirstMoveMenuCommand && id <= kLastMoveMenuCommand) || IsListCommand(id) || IsThreadCommand(id))
        return Target::MailWindow;
    return Target::None;
}

MenuBar::MenuBar(CTesmoApp& app) : QObject(app.mainFrame.get()), app_(app)
{
    setObjectName(u"menu-commands"_s);
    runApplicationCommand = [this](int id) { return app_.OnCommand(id); };
    applicationCommandEnabled = [this](int id) { return app_.IsCommandEnabled(id); };
    recentFileTexts = [this] { return app_.RecentFileMenuTexts(); };
    Build();
    // The tool bars' buttons follow their commands' states whenever the program goes idle.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &MenuBar::UpdateBarButtons);
    UpdateBarButtons();
    // The tool bars' buttons post their commands to the frame: they run as the menu's items do.
    // The frame outlives this bar, so the router holds it weakly.
    app_.mainFrame->SetCommandRouter([bar = QPointer<MenuBar>(this)](int id) {
        if (!bar || (TargetOf(id) == Target::None && !ActiveCompositionView()))
            return false;
        bar->Trigger(id);
        return true;
    });
}

MenuBar::~MenuBar() = default;

void MenuBar::Build()
{
    CMainFrame* frame = app_.mainFrame.get();
    bar_ = frame->menuBar();
    bar_->clear();
    std::vector<QMenu*> open;
    for (const MenuEntry& entry : MainMenuTable()) {
        QMenu* current = open.empty() ? nullptr : open.back();
        switch (entry.kind) {
        case MenuEntryKind::Popup: {
            const QString title = QString::fromUtf16(entry.text);
            QMenu* menu = current ? current->addMenu(title) : bar_->addMenu(title);
            connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenu(menu); });
            open.push_back(menu);
            break;
        }
        case MenuEntryKind::End:
            if (!open.empty())
                open.pop_back();
            break;
        case MenuEntryKind::Separator:
            if (current)
                current->addSeparator();
            break;
        case MenuEntryKind::Command:
            if (!current)
                break;
            if (entry.id == CMainFrame::ID_NEXT_MARK || entry.id == CMainFrame::ID_PREVIOUS_MARK)
                AddMarkMenu(current, entry.id, QString::fromUtf16(entry.text));
            else
                AddCommand(current, entry.id, QString::fromUtf16(entry.text));
            break;
        case MenuEntryKind::RecentFiles:
            if (!current)
                break;
            for (int id = kFirstRecentFile; id <= kLastRecentFile; ++id) {
                QAction* action = AddCommand(current, id, QString());
                action->setVisible(false);
                recentFiles_ << action;
            }
            break;
        case MenuEntryKind::WindowList:
            if (!current)
                break;
            for (int id = kFirstWindowListCommand; id <= kLastWindowListCommand; ++id) {
                QAction* action = AddCommand(current, id, QString());
                action->setVisible(false);
                windowList_ << action;
            }
            break;
        }
    }
}

QAction* MenuBar::AddCommand(QMenu* menu, int id, const QString& text)
{
    QAction* action = menu->addAction(text);
    action->setObjectName(u"command-"_s + QString::number(id));
    action->setData(id);
    if (id == CMainFrame::ID_TOGGLE_PERIODIC_RECEIVE || id == CChildFrame::ID_MAXIMIZE_VIEW
        || id == CChildFrame::ID_MAXIMIZE_LIST || id == CChildFrame::ID_MAXIMIZE_ACROSS
        || CRegList::SortCommandKey(id) >= 0 || id == CMainFrame::ID_VIEW_AS_EUC || id == CMainFrame::ID_THREAD_DISPLAY
        || id == CMainFrame::ID_NEWEST_FIRST || id == CMainFrame::ID_OLDEST_FIRST || id == ID_TOGGLE_HTML_DISPLAY
        || id == ID_MAIL_EDIT || id == ID_HEADER_EDIT || IsCheckedThreadCommand(id) || id == ToggleSelectionModeCommand
        || (IsModeCommand(id) && id != ID_TOGGLE_EXT_BAR) || id == CMainFrame::ID_TOGGLE_AUTO_FORWARD
        || id == CMainFrame::ID_TOGGLE_IMAP_ONLINE || id == CMainFrame::ID_TOGGLE_PAD_HALF_SPACE
        || (CMainFrame::IsExternalProgramCommand(id) && id != CMainFrame::ID_OPEN_IN_VIEWER))
        action->setCheckable(true);
    connect(action, &QAction::triggered, this, [this, id] { Trigger(id); });
    return action;
}

QAction* MenuBar::AddMarkMenu(QMenu* menu, int id, const QString& text)
{
    // The next-mark item leads to the eight marks and "any mark" going forward, the previous-mark
    // item to the same going back; the marks' names and colours are read again each time it opens.
    auto* marks = new CMarkMenu(id == CMainFrame::ID_NEXT_MARK ? CMarkMenu::SetMark : CMarkMenu::GoToMark, menu);
    marks->setTitle(text);
    marks->BuildItems();
    connect(marks, &QMenu::aboutToShow, marks, &CMarkMenu::BuildItems);
    connect(marks, &QMenu::triggered, this, [this](QAction* item) {
        if (const int command = item->objectName().toInt(); command != 0)
            Trigger(command);
    });
    QAction* action = menu->addMenu(marks);
    action->setObjectName(u"command-"_s + QString::number(id));
    action->setData(id);
    return action;
}

QAction* MenuBar::Action(int id) const
{
    if (!bar_)
        return nullptr;
    return bar_->findChild<QAction*>(u"command-"_s + QString::number(id));
}

void MenuBar::Trigger(int id)
{
    // A key can come while its item shows a stale state: ask again, as the menu would.
    const State state = CommandState(id);
    if (QAction* action = Action(id); action && action->isCheckable())
        action->setChecked(state.checked);
    if (state.enabled)
        Dispatch(id);
}

bool MenuBar::Dispatch(int id)
{
    CMainFrame* frame = app_.mainFrame.get();
    CChildFrame* mail = app_.mailWindow;
    if (CTesmoView* view = ActiveCompositionView(); view && view->OnCommand(id))
        return true;
    switch (TargetOf(id)) {
    case Target::None:
        return false;
    case Target::Composition: {
        AppCommandNeighbours& neighbours = TheAppCommandNeighbours();
        CTesmoDoc* doc = neighbours.ActiveComposition();
        if (!doc)
            return false;
        if (id == SaveCommandId)
            doc->OnFileSave();
        else if (id == SaveAsCommandId)
            neighbours.SaveCompositionAs(*doc);
        else if (id == CloseCommandId)
            doc->OnFileClose();  // the document may be gone after this
        else
            return doc->OnCommand(id);  // the layout menu needs the view, which had its turn above
        return true;
    }
    case Target::MenuBar: {
        CVersionDialog dialog(frame);
        dialog.DoModal();
        return true;
    }
    case Target::Application:
        return runApplicationCommand && runApplicationCommand(id);
    case Target::View:
        return mail && mail->View() && mail->View()->OnCommand(id);
    case Target::MailWindow:
        if (!mail)
            return false;
        // ---- Folder commands of the folder tree: the tree's own while it is the active pane
        if (CFolderTree* tree = mail->Tree(); tree && IsTreeCommandFor(*tree, id))
            return tree->OnTreeCommand(id);
        // ---- (end of folder commands of the folder tree)
        switch (id) {
        case CChildFrame::ID_MAXIMIZE_VIEW:
        case CChildFrame::ID_MAXIMIZE_LIST:
        case CChildFrame::ID_MAXIMIZE_ACROSS:
            // The reading view with the focus carries the pane commands out itself.
            if (CTesmoView* view = mail->View();
                !(view && view->isAncestorOf(QApplication::focusWidget()) && view->OnCommand(id)))
                mail->RunPaneCommand(id);
            break;
        case ID_CYCLE_HEADER_VIEW:
            // Ctrl or Shift goes through the modes backwards; a message being edited keeps its header.
            if (CRegList* list = mail->List(); list && !(mail->View() && mail->View()->IsMailEditMode())) {
                const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
                list->CycleHeaderViewMode(held.testFlag(Qt::ControlModifier) || held.testFlag(Qt::ShiftModifier));
            }
            break;
        case ID_MAIL_EDIT:
            if (CTesmoView* view = mail->View())
                ToggleMailEdit(*view, mail->List());
            break;
        case ID_HEADER_EDIT:
            ToggleHeaderEdit(mail->View(), mail->List());
            break;
        case ID_TOGGLE_HTML_DISPLAY:
            if (AdminLocks.displayHtmlMail == 0 && mail->View()) {
                // A message being edited is written back before it is shown in the other form.
                if (mail->View()->IsMailEditMode())
                    mail->View()->SaveEditedMessageToFolder();
                mail->View()->ToggleHtmlDisplay();
            }
            break;
        // ---- The message list's sort orders
        case CRegList::ID_SORT_BY_MARK:
        case CRegList::ID_SORT_BY_REPLIED:
        case CRegList::ID_SORT_BY_FORWARDED:
        case CRegList::ID_SORT_BY_UNANSWERED:
        case CRegList::ID_SORT_BY_UNREAD:
        case CRegList::ID_SORT_BY_READ:
        case CRegList::ID_SORT_BY_WATCHED_THREAD:
        case CRegList::ID_SORT_BY_IGNORED_THREAD:
        case CRegList::ID_SORT_BY_ATTACHMENT:
            if (CRegList* list = mail->List())
                list->RunSortCommand(CRegList::SortCommandKey(id));
            break;
        // ---- (end of the message list's sort orders)
        // ---- Thread editing
        case CRegList::ID_CUT_FROM_THREAD:
            if (CRegList* list = mail->List())
                list->OnCutFromThread();
            break;
        // ---- (end of thread editing)
        // ---- Deleting and moving messages
        case ID_DELETE_MESSAGES:
            if (CRegList* list = mail->List())
                list->DeleteSelectedMessages(true, true, false);
            break;
        case ID_MOVE_MENU:
            if (CRegList* list = mail->List()) {
                const QPoint at = list->mapToGlobal(QPoint(100, 20));
                if (const int chosen = TheMoveManager().ShowMenu(at.x(), at.y(), list))
                    Dispatch(chosen);
            }
            break;
        case ID_EMPTY_TRASH:
            EmptyTrashFolder(TheAccountManager().GetTrashFolderPath(CurrentAccountIndex), true);
            break;
        case ID_COMPACTION:
            OnCompaction();
            break;
        case ID_COMPACT_CURRENT_FOLDER:
            OnCompactCurrentFolder();
            break;
        case ID_DELETE_DUPLICATES:
            OnDeleteDuplicates();
            break;
        case ID_IMPORT:
            OnImport();
            break;
        case ID_SORT_BY_RULES:
            OnSortByRules();
            break;
        case kExportThreadsAsHtmlCommand:
            if (frame)
                RunThreadHtmlExport(*frame, mail->List());
            break;
        case kTileAboveComposersCommand:
        case kTileLeftOfComposersCommand:
            TileMailWindowWithComposers(app_, id == kTileAboveComposersCommand);
            break;
        // ---- (end of deleting and moving messages)
        // ---- Folder commands of the folder tree: the context-menu command away from the tree
        case kContextMenuCommand:
            // The context menu is the active pane's: the list's only while it is the active view.
            if (CRegList* list = mail->List(); list && mail->ActiveView() == CChildFrame::ActivePane::List)
                list->OnSelectionCommand(id);
            break;
        // ---- (end of folder commands of the folder tree)
        default:
            if (id >= kFirstMoveMenuCommand && id <= kLastMoveMenuCommand) {
                MoveOrCopyToMenuFolder(mail->List(), id);
                break;
            }
            if (IsThreadCommand(id)) {
                if (CRegList* list = mail->List())
                    list->OnThreadCommand(id);
                break;
            }
            // ---- The list's selection commands
            if (CRegList::IsSelectionCommand(id)) {
                // The context menu is the active pane's: the list's only while it is the active view.
                if (CRegList* list = mail->List())
                    list->OnSelectionCommand(id);
                break;
            }
            // ---- (end of the list's selection commands)
            // The list's own commands; the rest restores the panes.
            if (IsListCommand(id)) {
                if (CRegList* list = mail->List(); list && id == CRegList::ID_EXPORT)
                    RunExportCommand(*list);
                else if (list && (id == CRegList::ID_REASSEMBLE_SELECTED || id == CRegList::ID_REASSEMBLE_MESSAGE))
                    RunReassembleCommand(*list, id == CRegList::ID_REASSEMBLE_MESSAGE);
                else if (list)
                    list->OnListCommand(id);
                break;
            }
            // 元に戻す goes through the message view's editor when there is one.
            if (!(mail->View() && mail->View()->Editor() && mail->View()->Editor()->RestoreMailWindowPanes()))
                mail->RestorePaneSizes();
            break;
        }
        return true;
    case Target::Frame:
        if (!frame)
            return false;
        switch (id) {
        case CMainFrame::ID_RECEIVE_MAIL:
            frame->OnReceiveMail();
            break;
        case CMainFrame::ID_SEND_QUEUED:
            frame->OnSendQueued();
            break;
        case CMainFrame::ID_SELECTIVE_RECEIVE:
            frame->OnSelectiveReceive();
            break;
        case CMainFrame::ID_ABORT_TRANSFER:
            frame->OnAbortTransfer();
            break;
        case CMainFrame::ID_DISCONNECT:
            frame->OnDisconnect();
            break;
        case CMainFrame::ID_AUTO_FORWARD_LIST:
            frame->OnAutoForwardList();
            break;
        case CMainFrame::ID_IMAP_REREAD:
            frame->OnImapReread();
            break;
        case CMainFrame::ID_NEWSGROUP_LIST:
            frame->OnNewsgroupList();
            break;
        case CMainFrame::ID_RECEIVE_MARKED:
            frame->OnReceiveMarked();
            break;
        case CMainFrame::ID_RECEIVE_MARKED_NEWS_BODIES:
            frame->OnReceiveMarkedNewsBodies();
            break;
        case CMainFrame::ID_APP_EXIT:
            frame->close();
            break;
        // ---- Spam and refusal lists from the selected message
        case CMainFrame::ID_ADD_SELECTED_TO_REJECT_LIST:
            frame->OnAddSelectedToRejectList();
            break;
        case CMainFrame::ID_ADD_SELECTED_TO_SPAM_LIST:
            frame->OnAddSelectedToSpamList();
            break;
        // ---- (end of spam and refusal lists from the selected message)
        default:
            // ---- Moving through messages, new mail, focus and joined messages
            if (frame->DispatchNavigationCommand(id))
                break;
            // ---- (end of moving through messages, new mail, focus and joined messages)
            // ---- The account pop-up
            if (CMainFrame::IsAccountMenuCommand(id))
                return frame->OnAccountMenuCommand(id);
            // ---- (end of the account pop-up)
            // ---- Mode switches and saved modes
            if (IsModeCommand(id))
                return frame->OnModeCommand(id);
            // ---- Folder-context commands: send tour, dial-up, windows, this folder, layout
            if (frame->OnFolderContextCommand(id))
                break;
            // ---- Sound commands
            if (CMainFrame::IsSoundCommand(id))
                return frame->OnSoundCommand(id);
            // ---- Send and receive commands of the frame
            if (frame->OnSendReceiveCommand(id) || frame->OnTabCommand(id) || frame->OnPluginCommand(id)
                || frame->OnBoardCommand(id) || frame->OnEditorWindowCommand(id) || frame->OnExtMenuKeyCommand(id))
                break;
            // ---- (end of send and receive commands of the frame)
            // ---- Mail commands
            if (CMainFrame::IsMailCommand(id))
                return frame->OnMailCommand(id);
            if (CMainFrame::IsExternalProgramCommand(id))
                return frame->OnExternalProgramCommand(id);
            // ---- (end of mail commands)
            // The patrol and periodic receive.
            return frame->DispatchPeriodicCommand(id);
        }
        return true;
    }
    return false;
}

MenuBar::State MenuBar::CommandState(int id) const
{
    const CMainFrame* frame = app_.mainFrame.get();
    const CChildFrame* mail = app_.mailWindow;
    State state;
    // The user's Help-menu links are always there to choose; the frame runs them.
    if (CMainFrame::IsHelpLinkCommand(id)) {
        state.enabled = true;
        return state;
    }
    if (CTesmoView* view = ActiveCompositionView()) {
        CommandUpdate update;
        update.menuShown = true;
        if (view->UpdateCommand(id, update)) {
            state.enabled = update.enabled;
            state.checked = update.checked;
            return state;
        }
        // Without an update of its own the command is the view's to take or refuse.
        if (TargetOf(id) == Target::None) {
            state.enabled = true;
            return state;
        }
    }
    switch (TargetOf(id)) {
    case Target::None:
        break;
    case Target::Composition:
        state.enabled = TheAppCommandNeighbours().ActiveComposition() != nullptr;
        break;
    case Target::MenuBar:
        state.enabled = true;
        break;
    case Target::Application:
        state.enabled = applicationCommandEnabled && applicationCommandEnabled(id);
        break;
    case Target::View:
        if (mail && mail->View()) {
            CommandUpdate update;
            update.menuShown = true;
            if (mail->View()->UpdateCommand(id, update)) {
                state.enabled = update.enabled;
                state.checked = update.checked;
            } else {
                // A command the view handles without a state of its own (find) is always there.
                state.enabled = ForwardedCommandPattern(id) == ForwardPattern::None;
            }
        }
        break;
    case Target::MailWindow:
        if (!mail)
            break;
        // ---- Folder commands of the folder tree
        if (CFolderTree* tree = mail->Tree(); tree && IsTreeCommandFor(*tree, id)) {
            tree->UpdateTreeCommand(id, &state.enabled);
            break;
        }
        // ---- (end of folder commands of the folder tree)
        state.enabled = true;
        if (mail->PaneCommandState(id, state.enabled, state.checked))
            break;
        if (id == ID_CYCLE_HEADER_VIEW)
            state.enabled = mail->List() != nullptr && !(mail->View() && mail->View()->IsMailEditMode());
        else if (id == ID_MOVE_MENU || id == kExportThreadsAsHtmlCommand)
            state.enabled = mail->List() != nullptr;
        else if (id == ID_COMPACTION || id == ID_COMPACT_CURRENT_FOLDER)
            state.enabled = CompactionAllowed();
        else if (id == ID_SORT_BY_RULES)
            state.enabled = IsBusy(0) == 0;
        else if (id == ID_DELETE_DUPLICATES)
            state.enabled = mail->List() && !mail->List()->GetFolderPath().isEmpty() && IsBusy(0) == 0;
        else if (CRegList::SortCommandKey(id) >= 0) {
            state.enabled = mail->List() != nullptr;
            state.checked = CRegList::UpdateSortCommand(id);
        } else if (id == ID_DELETE_MESSAGES || (id >= kFirstMoveMenuCommand && id <= kLastMoveMenuCommand)) {
            state.enabled = mail->List() != nullptr && mail->List()->GetSelectedCount() > 0;
        } else if (id == ID_MAIL_EDIT) {
            state.enabled = mail->View() != nullptr;
            state.checked = mail->View() != nullptr && mail->View()->IsMailEditMode();
        } else if (id == ID_HEADER_EDIT) {
            state.enabled = AdminLocks.mailEdit2 == 0;
            state.checked = EnableHeaderEdit != 0;
        } else if (id == ID_TOGGLE_HTML_DISPLAY) {
            state.enabled = AdminLocks.displayHtmlMail == 0 && mail->View() != nullptr;
            state.checked = DisplayHtmlMail != 0;
        } else if (id == CRegList::ID_CUT_FROM_THREAD) {
            // ---- Thread editing
            state.enabled = mail->List() && mail->List()->UpdateCutFromThread();
        } else if (CRegList::IsSelectionCommand(id)) {
            // ---- The list's selection commands
            state.enabled = mail->List() && mail->List()->GetRowCount() > 0;
        } else if (IsListCommand(id)) {
            state.enabled
                = mail->List()
                  && (id == CRegList::ID_REASSEMBLE_SELECTED || id == CRegList::ID_REASSEMBLE_MESSAGE
                          ? IsReassembleCommandEnabled(*mail->List()) && (!frame || !frame->GetActiveComposerView())
                          : mail->List()->IsListCommandEnabled(id));
        } else if (IsThreadCommand(id)) {
            state.enabled = mail->List() && mail->List()->IsThreadCommandEnabled(id, &state.checked);
        }
        break;
    case Target::Frame:
        if (!frame)
            break;
        switch (id) {
        case CMainFrame::ID_SELECTIVE_RECEIVE:
            state.enabled = frame->OnUpdateSelectiveReceive();
            break;
        case CMainFrame::ID_PATROL_RECEIVE:
            state.enabled = frame->OnUpdatePatrolReceive();
            break;
        case CMainFrame::ID_TOGGLE_PERIODIC_RECEIVE:
            state.enabled = frame->OnUpdateTogglePeriodicReceive(&state.checked);
            break;
        case CMainFrame::ID_ABORT_TRANSFER:
            state.enabled = frame->OnUpdateAbortTransfer();
            break;
        case CMainFrame::ID_DISCONNECT:
            state.enabled = frame->OnUpdateDisconnect();
            break;
        case CMainFrame::ID_AUTO_FORWARD_LIST:
            state.enabled = IsBusy(0) == 0;
            break;
        case CMainFrame::ID_NEWSGROUP_LIST:
            state.enabled = frame->OnUpdateNewsgroupList();
            break;
        case CMainFrame::ID_RECEIVE_MARKED:
            state.enabled = frame->OnUpdateReceiveMarked();
            break;
        case CMainFrame::ID_RECEIVE_MARKED_NEWS_BODIES:
            state.enabled = frame->OnUpdateReceiveMarkedNewsBodies();
            break;
        // ---- Spam and refusal lists from the selected message
        case CMainFrame::ID_ADD_SELECTED_TO_REJECT_LIST:
        case CMainFrame::ID_ADD_SELECTED_TO_SPAM_LIST:
            state.enabled = frame->OnUpdateAddSelectedToLists();
            break;
        // ---- (end of spam and refusal lists from the selected message)
        default:
            // ---- Moving through messages, new mail, focus and joined messages
            if (frame->NavigationCommandState(id, &state.enabled, &state.checked))
                break;
            // ---- (end of moving through messages, new mail, focus and joined messages)
            // ---- The account pop-up
            if (CMainFrame::IsAccountMenuCommand(id)) {
                state.enabled = frame->OnUpdateAccountMenuCommand(id, &state.checked);
                break;
            }
            // ---- (end of the account pop-up)
            // ---- Mode switches and saved modes
            if (IsModeCommand(id)) {
                state.enabled = frame->ModeCommandState(id, &state.checked);
                break;
            }
            // ---- Folder-context commands: send tour, dial-up, windows, this folder, layout
            if (CMainFrame::IsFolderContextCommand(id)) {
                state.enabled = frame->OnUpdateFolderContextCommand(id);
                break;
            }
            // ---- Sound commands
            if (CMainFrame::IsSoundCommand(id)) {
                state.enabled = frame->OnUpdateSoundCommand(id);
                break;
            }
            // ---- Send and receive commands of the frame
            if (CMainFrame::IsSendReceiveCommand(id)) {
                state.enabled = frame->OnUpdateSendReceiveCommand(id, &state.checked);
                break;
            }
            if (CMainFrame::IsEditorWindowCommand(id)) {
                state.enabled = frame->OnUpdateEditorWindowCommand(id, &state.checked);
                if (id >= kFirstWindowListCommand && id <= kLastWindowListCommand) {
                    const CompositionTemplate* compositions = TheCompositionTemplate();
                    const std::vector<CTesmoDoc*> documents
                        = compositions ? compositions->Documents() : std::vector<CTesmoDoc*>();
                    const size_t n = size_t(id - kFirstWindowListCommand);
                    state.checked
                        = n < documents.size() && documents[n] == TheAppCommandNeighbours().ActiveComposition();
                }
                break;
            }
            if (CMainFrame::IsTabCommand(id)) {
                state.enabled = frame->OnUpdateTabCommand(id);
                break;
            }
            if (CMainFrame::IsPluginCommand(id)) {
                state.enabled = frame->OnUpdatePluginCommand(id);
                break;
            }
            if (CMainFrame::IsBoardCommand(id)) {
                state.enabled = frame->OnUpdateBoardCommand(id);
                break;
            }
            // ---- (end of send and receive commands of the frame)
            // ---- Mail commands
            if (CMainFrame::IsMailCommand(id)) {
                state.enabled = frame->OnUpdateMailCommand(id, &state.checked);
                break;
            }
            if (CMainFrame::IsExternalProgramCommand(id)) {
                state.enabled = frame->OnUpdateExternalProgramCommand(id, &state.checked);
                break;
            }
            // ---- (end of mail commands)
            // The receive and the send refuse by themselves while a job is in the way.
            state.enabled = true;
            break;
        }
        break;
    }
    return state;
}

void MenuBar::FillRecentFiles()
{
    const QStringList texts = recentFileTexts ? recentFileTexts() : QStringList();
    for (qsizetype i = 0; i < recentFiles_.size(); ++i) {
        QAction* action = recentFiles_[i];
        const bool listed = i < texts.size();
        action->setVisible(listed);
        action->setText(listed ? texts[i] : QString());
    }
}

void MenuBar::FillWindowList()
{
    // The composition in front carries the check, as the framework's window list does.
    const CompositionTemplate* compositions = TheCompositionTemplate();
    const std::vector<CTesmoDoc*> documents = compositions ? compositions->Documents() : std::vector<CTesmoDoc*>();
    const CTesmoDoc* active = TheAppCommandNeighbours().ActiveComposition();
    for (qsizetype i = 0; i < windowList_.size(); ++i) {
        QAction* action = windowList_[i];
        const bool listed = size_t(i) < documents.size();
        action->setVisible(listed);
        action->setCheckable(listed);
        action->setChecked(listed && documents[size_t(i)] == active);
        action->setText(listed ? MakeNumberMenuText(documents[size_t(i)]->Title(), int(i) + 1) : QString());
    }
}

void MenuBar::UpdateMenu(QMenu* menu)
{
    if (!recentFiles_.isEmpty() && menu->actions().contains(recentFiles_.first()))
        FillRecentFiles();
    // ---- The compositions' windows and the frequently used directories
    if (!windowList_.isEmpty() && menu->actions().contains(windowList_.first()))
        FillWindowList();
    if (menu->actions().contains(Action(FrequentFolderFirstCommand)))
        CMainFrame::RebuildDirectoryMenu(menu);
    // ---- (end of the compositions' windows and the frequently used directories)
    // ---- Plug-in commands: the menu holding the plug-in manager is offered to the plug-ins.
    if (CMainFrame* frame = app_.mainFrame.get();
        frame && menu->actions().contains(Action(CMainFrame::ID_PLUGIN_MANAGER))) {
        if (ActiveCompositionView())
            frame->RaiseComposerPluginMenuEvent(menu, kPluginMenuKindComposer);
        else
            frame->RaisePluginMenuEvent(menu, kPluginMenuKindMailWindow);
    }
    for (QAction* action : menu->actions()) {
        const int id = CommandOf(action);
        if (id == 0 || !action->isVisible())
            continue;
        const State state = CommandState(id);
        action->setEnabled(state.enabled);
        if (action->isCheckable())
            action->setChecked(state.checked);
    }
}

MenuBar::State MenuBar::ButtonState(int id) const
{
    if (TargetOf(id) != Target::None)
        return CommandState(id);
    // Only the active composition may take a command no window of the program has.
    State state;
    if (CTesmoView* view = ActiveCompositionView()) {
        CommandUpdate update;
        if (view->UpdateCommand(id, update)) {
            state.enabled = update.enabled;
            state.checked = update.checked;
        }
    }
    return state;
}

void MenuBar::UpdateBarButtons()
{
    CMainFrame* frame = app_.mainFrame.get();
    if (!frame)
        return;
    for (QToolBar* bar : {frame->MailBar(), frame->EditBar()}) {
        if (!bar)
            continue;
        for (QAction* action : bar->actions()) {
            const quint32 command = action->data().toUInt();
            // Separators carry their own mark; user tools run programs of their own.
            if (command == kSeparatorButton || command == 0 || IsUserToolCommand(command))
                continue;
            const bool enabled = BarKeepsCommandEnabled(bar, int(command)) || ButtonState(int(command)).enabled;
            if (action->isEnabled() != enabled)
                action->setEnabled(enabled);
        }
    }
}

MenuBar* InstallMenuBar(CTesmoApp& app)
{
    if (!app.mainFrame)
        return nullptr;
    if (MenuBar* previous = TheMenuBar(app))
        delete previous;
    return new MenuBar(app);
}

MenuBar* TheMenuBar(const CTesmoApp& app)
{
    return app.mainFrame ? app.mainFrame->findChild<MenuBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}
