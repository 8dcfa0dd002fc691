// The frame's owners in the running program (see frame_wiring.h).

#include "app/frame_wiring.h"

#include "shell/key_table.h"

#include "addressbook/adr_maneger.h"
#include "addressbook/adr_frame_window.h"
#include "app/child_frame_window.h"
#include "app/app_command_neighbours.h"
#include "app/composition_template.h"
#include "app/mailto_composer.h"
#include "app/menu_bar.h"
#include "app/news_links.h"
#include "app/tesmo_app.h"
#include "app/trash_at_exit.h"
#include "editor/document/new_by_this_dialog.h"
#include "editor/document/tesmo_doc.h"
#include "editor/view/tesmo_ev_window.h"
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "foundation/paths.h"
#include "foundation/startup_password.h"
#include "foundation/window_helpers_widgets.h"
#include "mail/account_flags.h"
#include "mail/job_state.h"
#include "mail/mail_manager.h"
#include "mail/own_header_fields.h"
#include "platform/beep.h"
#include "platform/modal.h"
#include "resources/menu_table.h"
#include "shell/frame_messages.h"
#include "shell/help_links.h"
#include "shell/imap_queueing.h"
#include "shell/main_frame.h"
#include "transport/account_table.h"
#include "transport/imap_folder_state.h"
#include "transport/worker_threads.h"
#include "views/dialogs/history_manager.h"
#include "views/list/reg_list.h"
#include "views/message/attachment_panes.h"
#include "views/message/tesmo_view.h"
#include "views/message/update_hints.h"
#include "views/tree/folder_tree.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeySequence>
#include <QMdiArea>

bool FrameTray::CloseAddressBookWindows()
{
    return CAdrFrame::CloseAddressBookWindows();
}

// The frame is looked up at each call and may not exist; then the answer is false, as for the
// other questions the tray asks here.
bool FrameTray::ExitRequested()
{
    return app_.mainFrame && app_.mainFrame->ExitRequested();
}

bool FrameTray::AddTrayIcon()
{
    return app_.mainFrame && app_.mainFrame->AddTrayIcon() != 0;
}

bool FrameTray::TrayIconShown()
{
    return app_.mainFrame && app_.mainFrame->TrayIconShown() != 0;
}

void FrameTray::RestoreFromTray(int removeIcon)
{
    if (app_.mainFrame)
        app_.mainFrame->RestoreFromTray(removeIcon);
}

void RegisteredSteps::Add(ProgramStep step, ProgramSteps::Body body)
{
    // A step registered before the start-up (a test's recording one) is kept, as the start-up keeps
    // a test's own account-table steps.
    if (TheProgramSteps().Has(step))
        return;
    // The vector owns the step, which therefore lives until this object is destroyed.
    steps_.push_back(std::make_unique<RegisteredStep>(step, std::move(body)));
}

RegisteredSteps::~RegisteredSteps()
{
    // Steps are destroyed from the last added to the first. A vector's own destructor promises no
    // such order, hence the explicit loop.
    while (!steps_.empty())
        steps_.pop_back();
}

void BuildHelpLinksAndMenuPictures()
{
    // The load does not depend on the frame; the links and menu pictures are made only when there
    // is one. The links are built before the menus become owner-drawn.
    TheOhManager().Load(DataFolders.templateFolder);
    if (CMainFrame* frame = TheMainFrame()) {
        frame->BuildHelpLinks();
        frame->MakeMenusOwnerDrawn();
    }
}

// The bodies capture nothing and look the list up when they run. A step may run long after
// registration, when the mail window may already be gone, and then it does nothing.
void RegisterFrameSteps(RegisteredSteps& steps)
{
    steps.Add(ProgramStep::BuildAddressIndex, [] { TheAdrManeger().BuildAddressIndex(); });
    steps.Add(ProgramStep::EmptyTrashAtExit, [] { EmptyTrashAtExit(); });
    steps.Add(ProgramStep::SaveReadingPosition, [] {
        if (CRegList* list = TheRegList())
            list->SaveReadingPosition(true);
    });
    steps.Add(ProgramStep::FlushListCache, [] {
        if (CRegList* list = TheRegList())
            list->FlushBeforeFolderChange(QString());
    });
}

// The list is fetched through the mail window on each call, never kept, so a null answer simply
// means there is no mail window or no list now.
CRegList* MailWindowMessageTargets::List() const
{
    return app_.mailWindow ? app_.mailWindow->List() : nullptr;
}

void MailWindowMessageTargets::DeleteFolderMessages(const QString& folder, const QByteArray& flags)
{
    // The messages become deleted records (the list reloads the folder when it shows it); the
    // server learns of IMAP4 deletions.
    if (CRegList* list = List())
        list->DeleteFolderMessages(folder, &flags, false, true);
}

void MailWindowMessageTargets::PurgeDeletedMessages(const QString& folder)
{
    if (CRegList* list = List())
        list->PurgeDeletedMessages(folder, true);
}

// Positions follow the template's current document list. With three documents open, 2 gives the
// last and 3 gives null. A negative position is refused before the cast to size_t, which would
// turn it into a huge number.
CTesmoDoc* MailWindowMessageTargets::ComposerDocumentAt(int position)
{
    CompositionTemplate* compositions = TheCompositionTemplate();
    if (!compositions || position < 0)
        return nullptr;
    const std::vector<CTesmoDoc*> open = compositions->Documents();
    return size_t(position) < open.size() ? open[size_t(position)] : nullptr;
}

CompositionTab MailWindowMessageTargets::ComposerTabOf(CTesmoDoc* document)
{
    // A null document gives a default tab entry rather than an error.
    if (!document)
        return {};
    return {document->Title(), document->IsModified(), document->PlainFileMark()};
}

void MailWindowMessageTargets::ActivateComposerDocument(CTesmoDoc* document)
{
    if (CompositionTemplate* compositions = TheCompositionTemplate(); compositions && document)
        compositions->Activate(*document);
}

void MailWindowMessageTargets::ActivateComposerOfActiveView()
{
    CompositionTemplate* compositions = TheCompositionTemplate();
    if (CTesmoDoc* active = compositions ? compositions->ActiveDocument() : nullptr)
        compositions->Activate(*active);
}

void MailWindowMessageTargets::StartExternalEditor(CTesmoDoc* document)
{
    if (document)
        document->PreviewAsText(true);
}

// The second argument is not used.
void MailWindowMessageTargets::StartHtmlEditor(CTesmoDoc* document, int)
{
    if (document)
        document->PreviewAsHtml(true);
}

void MailWindowMessageTargets::NavigateTo(const QString& target)
{
    OpenNewsUrl(app_, target);
}

void MailWindowMessageTargets::OpenAddressRequest(const QString& text)
{
    ComposeForAutomation(app_, text);
}

CTesmoDoc* MailWindowMessageTargets::ComposeToAddress(const QString& text)
{
    // The leading :: picks the free function of the same name. Without it the method would call
    // itself without end.
    return ::ComposeToAddress(text);
}

namespace {

bool HasAccountFlag(int slot, quint32 flag)
{
    const CAccountManeger& accounts = TheAccountManager();
    // The flags count only for a slot in use, so a slot without an account answers false whatever
    // its flags hold. If several bits are passed, one of them is enough.
    return accounts.IsAccountUsed(slot) && (accounts.AccountFlags(slot) & flag) != 0;
}

}  // namespace

bool ProgramStateTests::IsNewsAccount(int slot) const
{
    return HasAccountFlag(slot, kFlagNews);
}

bool ProgramStateTests::IsWebBoardAccount(int slot) const
{
    return HasAccountFlag(slot, kFlagWebBoard);
}

bool ProgramStateTests::IsImap4Account(int slot) const
{
    return HasAccountFlag(slot, kFlagImap4);
}

bool ProgramStateTests::IsPluginAccount(int slot) const
{
    return HasAccountFlag(slot, kFlagPlugin);
}

int ProgramStateTests::AccountIndexOfFolder(const QString& path) const
{
    // The slot found for the path is checked before it is handed out: one that is not in use
    // becomes -1, so callers need a single test for "no account".
    const int slot = TheAccountManager().GetAccountIndexOfFolder(path);
    return TheAccountManager().IsAccountUsed(slot) ? slot : -1;
}

QString ProgramStateTests::AccountFolderPath(int slot) const
{
    QString folder = TheAccountManager().GetAccountFolderPath(slot);
    // The closing slash makes the path fit for prefix tests: "Account1/" does not match
    // "Account10/", while "Account1" would. An empty path stays empty, since adding a slash would
    // turn it into the root folder.
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

QString ProgramStateTests::CurrentOutboxPath() const
{
    // Kind 2: the waiting folder.
    return TheAccountManager().GetStandardFolderPath(CurrentAccountIndex, 2);
}

bool ProgramStateTests::IsSelectableRemoteImapFolder(const QString& path) const
{
    // As in ComposeToAddress, the :: reaches the free function instead of this method. The two
    // busy tests below need it for the same reason.
    return ::IsSelectableRemoteImapFolder(path);
}

int ProgramStateTests::IsBusy(int kind) const
{
    return ::IsBusy(kind);
}

bool ProgramStateTests::IsOnlineOperationBusy(bool receive) const
{
    return ::IsOnlineOperationBusy(receive) != 0;
}

bool ProgramStateTests::IsMainWindowMinimizedOrInTray() const
{
    const CMainFrame* frame = app_.mainFrame.get();
    // A hidden frame counts as being in the tray. With no frame the answer is false.
    return frame && (frame->isMinimized() || frame->isHidden());
}

bool ProgramStateTests::AskStartupPassword()
{
    return CheckPasswordOnRestore(app_.mainFrame.get());
}

bool MailWindowOfFrame::AttachPaneHasItems()
{
    CAttachmentView* pane = app_.mailWindow ? app_.mailWindow->Attachments() : nullptr;
    return pane && pane->HasItems();
}

void MailWindowOfFrame::Beep()
{
    platform::RefusalBeep();
}

QString FrameMenuServices::MenuKeyText(int command)
{
    return TheAccTblManeger().GetMailMenuTextWithKey(quint32(command), true, false);
}

// The account's name in place of its folder's ("デモ/送信", not "Account1/送信"), as the tree
// and every other folder name the user reads show it.
QString FrameMenuServices::MakeFolderDisplayPath(const QString& relative, bool cutExtension)
{
    return TheAccountManager().MakeFolderDisplayPath(relative, cutExtension);
}

QString FrameMenuServices::SelectedFolderPath()
{
    CFolderTree* tree = app_.mailWindow ? app_.mailWindow->Tree() : nullptr;
    return tree ? tree->GetSelectedFolderPath() : QString();
}

CRegList* MailWindowCommandTargets::List() const
{
    return app_.mailWindow ? app_.mailWindow->List() : nullptr;
}

int MailWindowCommandTargets::SelectedMessageCount()
{
    CRegList* list = List();
    return list ? list->GetSelectedCount() : 0;
}

QString MailWindowCommandTargets::ListFolderPath()
{
    CRegList* list = List();
    return list ? list->GetFolderPath() : QString();
}

int MailWindowCommandTargets::ReadNextSelectedMessage(int row, QString* text, int* item)
{
    CRegList* list = List();
    // Without a list the answer is -1, and text and item are left as the caller passed them.
    return list ? list->ReadNextSelectedMessage(row, text, true, item, false) : -1;
}

namespace {

// The characters selected in an editing window; empty for a selection of lines or boxes.
QString SelectedCharacters(CTesmoEV* window)
{
    // Other kinds of selection are turned away here because the code below treats start and end as
    // plain character positions.
    if (!window || !window->SelectionActive() || window->SelectionKind() != SelectionCharacters)
        return {};
    const TextEditPrimitives& edits = window->WindowEdits();
    const std::uint32_t length = edits.TextLength();
    const std::uint32_t start = window->SelectionStart();
    // The selection is checked against the text's present length, so a start at or past the end
    // yields nothing.
    if (start >= length)
        return {};
    // The selection's end is its last character.
    const std::uint32_t end = std::min(window->SelectionEnd() + 1, length);
    // In a text of 10 characters, a selection from 3 to 5 gives end 6 and three characters; one
    // whose last character is 12 is cut to end 10. The lengths are unsigned, so an end at or
    // before the start must leave here, or the subtraction below would wrap to a huge size.
    if (end <= start)
        return {};
    // The string is left unfilled because ReadChars writes all of its end - start characters
    // straight into it. QChar and char16_t have the same layout, which is what the cast relies on.
    QString text(qsizetype(end - start), Qt::Uninitialized);
    edits.Text().ReadChars(reinterpret_cast<char16_t*>(text.data()), start, end - start);
    return text;
}

}  // namespace

QString MailWindowCommandTargets::ViewSelectedText()
{
    // A null is passed along the whole chain: no mail window, no view or no editor each ends as an
    // empty text.
    CTesmoView* view = app_.mailWindow ? app_.mailWindow->View() : nullptr;
    return EditViewSelectedText(ComposerEditView(view));
}

// Tells a missing tree (no value) from a tree whose selected path is empty.
// FrameMenuServices::SelectedFolderPath answers an empty string for both.
std::optional<QString> MailWindowCommandTargets::TreeSelectedFolderPath()
{
    CFolderTree* tree = app_.mailWindow ? app_.mailWindow->Tree() : nullptr;
    if (!tree)
        return std::nullopt;
    return tree->GetSelectedFolderPath();
}

std::optional<bool> MailWindowCommandTargets::ActiveComposerIsPlainFile()
{
    CompositionTemplate* compositions = TheCompositionTemplate();
    const CTesmoDoc* active = compositions ? compositions->ActiveDocument() : nullptr;
    // No value means no composer is active; false means one is active but is not a plain file.
    // Callers should not treat the two alike.
    if (!active)
        return std::nullopt;
    return active->IsPlainFileDocument();
}

CTesmoDoc* MailWindowCommandTargets::OpenComposerDocument()
{
    return TheAppCommandNeighbours().OpenComposition(QString());
}

void MailWindowCommandTargets::ApplyFolderDisplaySettings(CTesmoDoc* doc, const QString& folder, bool useDefault)
{
    if (doc)
        doc->ApplyFolderDisplaySettings(folder, useDefault);
}

// Fills a composer in a fixed order: the header fields, the body text, a new layout and title,
// then the modified flag, the tab bar and the activation. The views are told only after the fields
// are in place, so they draw the finished header.
void MailWindowCommandTargets::FillComposer(CTesmoDoc* doc, const ParsedMessageRecord& header, const QString& text)
{
    if (!doc)
        return;
    // The fields of the message. A forward brings the original's attachments; a reply has none,
    // and the document keeps its own.
    ParsedMessageRecord& fields = doc->HeaderSet();
    if (header.attachmentCount > 0) {
        // The count is held to the array's size before the copy, so a larger number in the header
        // cannot write past the end. Here it is at least 1, as the branch is entered only with
        // attachments.
        fields.attachmentCount = std::clamp(header.attachmentCount, 0, ParsedMessageRecord::kMaxAttachments);
        std::copy(header.attachmentPaths, header.attachmentPaths + fields.attachmentCount, fields.attachmentPaths);
        fields.attachmentEncoding = header.attachmentEncoding;
    }
    // An empty sender does not erase the one the document already has.
    if (!header.sender.isEmpty())
        fields.sender = header.sender;
    // Copies one address list and its count, which is held between 0 and the array's size. Entries
    // after the new count keep their old text, so readers must go by the count.
    const auto copyList = [](const QString* from, int count, QString* to, int& toCount) {
        toCount = std::clamp(count, 0, int(ParsedMessageRecord::kMaxAddresses));
        std::copy(from, from + toCount, to);
    };
    // Unlike attachments and sender, the address lists are replaced in any case: a header with no
    // Cc leaves the document with a Cc count of 0.
    copyList(header.replyTo, header.replyToCount, fields.replyTo, fields.replyToCount);
    copyList(header.to, header.toCount, fields.to, fields.toCount);
    copyList(header.cc, header.ccCount, fields.cc, fields.ccCount);
    copyList(header.bcc, header.bccCount, fields.bcc, fields.bccCount);
    fields.subject = header.subject;
    fields.messageId = header.messageId;
    fields.parentId = header.parentId;
    fields.references = header.references;
    fields.flags = header.flags;
    if (!text.isEmpty()) {
        // The hint carries only the address of the characters, so their number has to be set
        // first. The address points into the caller's string and is good only while that string
        // lives unchanged.
        doc->SetPendingInsertCount(std::uint32_t(text.size()));
        doc->UpdateAllViews(UpdateHintFillPending, reinterpret_cast<quintptr>(text.utf16()));
    }
    doc->UpdateAllViews(UpdateHintRelayout);
    doc->RefreshTitle();
    // Cleared after the fields and text have gone in, so that filling the composer does not count
    // as the user's editing and closing it untouched need not ask to save.
    doc->SetModifiedFlag(false);
    AppCommandNeighbours& neighbours = TheAppCommandNeighbours();
    neighbours.AddToTabBar(*doc);
    if (CompositionTemplate* compositions = TheCompositionTemplate())
        compositions->Activate(*doc);
}

// Takes the link to the answered message from a stored text. The document is not changed until the
// field has been parsed and its folder accepted, so a missing or unusable value leaves the earlier
// parent in place.
void ReadParentHeader(CTesmoDoc& doc, const QString& text)
{
    if (text.isEmpty())
        return;
    CMailManeger& manager = TheMailManager();
    const QString value = manager.GetHeaderValue(text, kParentField.toString());
    ParentReference parent;
    if (!ParseParentValue(value, &parent))
        return;
    // The folder is stored encoded, relative to the data folder; a stored text is outside input,
    // so one that leads out of the data folder answers nothing (it would be marked on send).
    const QString folder = FileInsideFolder(DataFolders.dataFolder, manager.DecodeHeaderText(parent.folder));
    if (folder.isEmpty())
        return;
    doc.parentFolderPath = folder;
    doc.parentRecordNumber = parent.number.toUInt();
    doc.replyKind = std::uint32_t(parent.kind);
    // An empty note keeps the parent id the header already has.
    if (!parent.note.isEmpty())
        doc.HeaderSet().parentId = parent.note;
}

void MailWindowCommandTargets::SetComposerTitle(CTesmoDoc* doc, int, const QString& title)
{
    // The document joins its From and account to the frame's title.
    if (doc)
        doc->SetTitle(title);
}

void MailWindowCommandTargets::UpdateTabBarSelection()
{
    TheAppCommandNeighbours().UpdateTabBarSelection();
}

// The folder is both input and output: it fills the dialog at first, and is replaced only after OK
// with an existing file. On cancel or refusal the caller's path is unchanged.
bool MailWindowCommandTargets::AskFolderForProperties(int commandId, QString* folder)
{
    const QString base = DataFolders.dataFolder;
    CNewByThisDialog dialog(commandId, app_.mainFrame.get());
    // At most one of the two flags is set, by comparing the command number; for other commands
    // both stay false.
    dialog.m_reply = commandId == CMainFrame::ID_REPLY_WITH_FOLDER_PROPERTIES;
    dialog.m_replyAll = commandId == CMainFrame::ID_REPLY_ALL_WITH_FOLDER_PROPERTIES;
    // The dialog names the folder as a macro records it: inside the data folder.
    dialog.m_folder = folder->startsWith(base) ? folder->mid(base.size()) : *folder;
    if (dialog.DoModal() != platform::IDOK)
        return false;
    // The typed name is trimmed and resolved inside the data folder, the reverse of the shortening
    // done for the dialog. An empty result, a missing file or a directory is refused with a beep.
    const QString chosen = FileInsideFolder(base, dialog.m_folder.trimmed());
    if (chosen.isEmpty() || !QFileInfo(chosen).isFile()) {
        platform::RefusalBeep();
        return false;
    }
    *folder = chosen;
    return true;
}

bool MailWindowCommandTargets::FillFromFolderProperties(CTesmoDoc* doc, int account, const QString& folder)
{
    if (!doc)
        return false;
    // The account's default Cc and Bcc go in before the folder's properties are applied, so the
    // properties work on a header that already has them.
    TheMailManager().AddDefaultCcBcc(account, doc->HeaderSet());
    // On 0 the method leaves before the layout, the tab bar and the activation, so the caller must
    // deal with a document that has not been presented yet.
    if (doc->ApplyFolderProperties(folder) == 0)
        return false;
    doc->UpdateAllViews(UpdateHintRelayout);
    doc->SetModifiedFlag(false);
    TheAppCommandNeighbours().AddToTabBar(*doc);
    if (CompositionTemplate* compositions = TheCompositionTemplate())
        compositions->Activate(*doc);
    return true;
}

CTesmoDoc* MailWindowCommandTargets::OpenMessageView(const QString& messageText, const QString& folder, int item)
{
    CompositionTemplate* compositions = TheCompositionTemplate();
    CTesmoDoc* doc = compositions ? compositions->OpenPlainFileDocument() : nullptr;
    if (!doc)
        return nullptr;
    doc->ApplyFolderDisplaySettings(folder, true);
    // The view text is made from a local copy, so the caller's text stays as it was.
    QString source = messageText;
    QString view;
    int headerLines = 0;
    TheMailManager().MakeViewText(source, &view, &headerLines, false);
    if (!view.isEmpty()) {
        // As in FillComposer, the length goes ahead of the hint that carries the address. The
        // string view stays alive until the end of the method, past the update that reads it.
        doc->SetPendingInsertCount(std::uint32_t(view.size()));
        doc->UpdateAllViews(UpdateHintFillPending, reinterpret_cast<quintptr>(view.utf16()));
    }
    // Where the message came from, for a reply from the window (kind 0: nothing is answered).
    doc->parentFolderPath = folder;
    // A negative item becomes 0. Cast directly, -1 would turn into 4294967295 and be kept as a
    // record number.
    doc->parentRecordNumber = std::uint32_t(std::max(item, 0));
    doc->replyKind = 0;
    doc->UpdateAllViews(UpdateHintRelayout);
    compositions->Activate(*doc);
    // Cleared after the text has been filled in and the window activated, so a message opened for
    // reading does not appear as edited.
    doc->SetModifiedFlag(false);
    TheAppCommandNeighbours().AddToTabBar(*doc);
    return doc;
}

void MailWindowCommandTargets::SetComposerOrigin(CTesmoDoc* doc, const QString& folder, int item, int kind)
{
    // A negative item names no message, so the document's earlier origin stays. OpenMessageView
    // differs: it stores 0 in that case.
    if (!doc || item < 0)
        return;
    doc->parentFolderPath = folder;
    doc->parentRecordNumber = std::uint32_t(item);
    // The kind decides how the origin is read later: ComposerMessageText reports folder and item
    // only for kind 0.
    doc->replyKind = std::uint32_t(kind);
}

void MailWindowCommandTargets::SetComposerExtraHeader(CTesmoDoc* doc, const QString& lines)
{
    // Kept beside the header bar's choice, which the send filters: these lines must go out whole.
    if (doc)
        doc->fixedHeaderLines = lines;
}

void MailWindowCommandTargets::StartExternalEditor(CTesmoDoc* doc)
{
    if (doc)
        TheAppCommandNeighbours().StartExternalEditor(*doc);
}

void MailWindowCommandTargets::StartHtmlEditor(CTesmoDoc* doc)
{
    if (doc)
        TheAppCommandNeighbours().StartHtmlEditor(*doc);
}

void MailWindowCommandTargets::NotifyComposerOpened(CTesmoDoc* doc)
{
    TheAppCommandNeighbours().SendPluginEvent(kPluginEventNewMessage, doc);
}

bool MailWindowCommandTargets::SendComposerNow(CTesmoDoc* doc)
{
    // Only an answer of exactly 1 counts as sent; other results and a null document give false.
    return doc && doc->SendNow() == 1;
}

int MailWindowCommandTargets::OpenComposerCount()
{
    CompositionTemplate* compositions = TheCompositionTemplate();
    return compositions ? int(compositions->Documents().size()) : 0;
}

void MailWindowCommandTargets::CloseComposer(CTesmoDoc* doc)
{
    CompositionTemplate* compositions = TheCompositionTemplate();
    // The caller may hold on to a document after the template has let it go, so ownership is asked
    // before the close. ActivateComposer and CloseComposerWithPrompt keep the same rule.
    if (doc && compositions && compositions->Owns(*doc))
        doc->OnCloseDocument();
}

CTesmoDoc* MailWindowCommandTargets::OpenFileAsComposer(const QString& path)
{
    return TheAppCommandNeighbours().OpenComposition(path);
}

CTesmoDoc* MailWindowCommandTargets::FindComposerByStoredId(const QString& id)
{
    CompositionTemplate* compositions = TheCompositionTemplate();
    // An empty id is refused, because it would match the first document whose storedCopyId is
    // empty.
    if (!compositions || id.isEmpty())
        return nullptr;
    for (CTesmoDoc* doc : compositions->Documents()) {
        if (doc->storedCopyId == id)
            return doc;
    }
    return nullptr;
}

void MailWindowCommandTargets::ActivateComposer(CTesmoDoc* doc)
{
    CompositionTemplate* compositions = TheCompositionTemplate();
    if (doc && compositions && compositions->Owns(*doc))
        compositions->Activate(*doc);
}

// Ties a composer to the stored message it was opened from. The id set here is the one
// FindComposerByStoredId compares, so a later search can find this document instead of opening a
// second one.
void MailWindowCommandTargets::SetComposerSource(CTesmoDoc* doc, const QString& folder, const QString& messageText,
                                                 const QString& storedId)
{
    if (!doc)
        return;
    doc->SetSourceFolderPath(folder);
    doc->storedCopyId = storedId;
    ReadParentHeader(*doc, messageText);
}

bool MailWindowCommandTargets::SaveComposerToDrafts(CTesmoDoc* doc)
{
    return doc && doc->SaveToDraftsFolder() == 1;
}

// Deletes the given messages, then purges the folder. With no items the deletion is skipped but
// the purge still runs, removing what was marked earlier.
void MailWindowCommandTargets::DeleteAndPurge(const QString& folder, const QList<int>& items)
{
    CRegList* list = List();
    if (!list || folder.isEmpty())
        return;
    if (!items.isEmpty()) {
        // The list services do the deletion when they exist; otherwise the mail manager deletes by
        // index directly.
        if (MailListServices* services = TheMailListServices())
            services->DeleteMessages(folder, items, 1);
        else
            TheMailManager().DeleteMessagesByIndex(folder, items);
    }
    list->PurgeDeletedMessages(folder, false);
}

std::optional<bool> MailWindowCommandTargets::TreeFolderContains(const QString& folder, const QString& path)
{
    // The tree itself is not asked about the path, only whether it exists. No value means there is
    // no tree, so the caller can tell that from a plain "not inside".
    if (!app_.mailWindow || !app_.mailWindow->Tree())
        return std::nullopt;
    // The arguments change places: IsPathInsideFolder takes the path first and the folder second.
    return CFolderTree::IsPathInsideFolder(path, folder);
}

CTesmoDoc* MailWindowCommandTargets::ActiveComposerDocument()
{
    CompositionTemplate* compositions = TheCompositionTemplate();
    return compositions ? compositions->ActiveDocument() : nullptr;
}

QWidget* MailWindowCommandTargets::ComposerViewOf(CTesmoDoc* doc)
{
    CompositionTemplate* compositions = TheCompositionTemplate();
    return compositions && doc ? compositions->ViewOf(*doc) : nullptr;
}

QWidget* MailWindowCommandTargets::ComposerEditView(QWidget* view)
{
    // A null view, or a widget that is not a CTesmoView, gives a null cast and so a null result.
    // Callers may pass what they have without testing it.
    auto* tesmoView = qobject_cast<CTesmoView*>(view);
    ViewEditor* editor = tesmoView ? tesmoView->Editor() : nullptr;
    return editor ? editor->Widget() : nullptr;
}

QString MailWindowCommandTargets::EditViewSelectedText(QWidget* editView)
{
    // For null or another kind of widget the cast gives null, which SelectedCharacters answers
    // with an empty text.
    return SelectedCharacters(dynamic_cast<CTesmoEV*>(editView));
}

int MailWindowCommandTargets::ComposerAccount(CTesmoDoc* doc)
{
    return doc ? doc->GetEditAccountIndex() : -1;
}

QString MailWindowCommandTargets::ComposerMessageText(CTesmoDoc* doc, QString* folder, int* item)
{
    // Both outputs are reset first, so an early return cannot leave the caller with the folder and
    // item of a previous message. Neither pointer may be null.
    folder->clear();
    *item = -1;
    if (!doc)
        return {};
    // A message opened for viewing keeps where it came from; a file from disk has no folder.
    if (!doc->parentFolderPath.isEmpty() && doc->replyKind == 0) {
        *folder = doc->parentFolderPath;
        *item = int(doc->parentRecordNumber);
    }
    QString text;
    doc->GetWholeText(text);
    return text;
}

bool MailWindowCommandTargets::IsMailWindowActive()
{
    if (!app_.mailWindow || !app_.mainFrame || !app_.mainFrame->MdiArea())
        return false;
    // The current sub-window is compared rather than the active one: Qt keeps it while another
    // top-level window has the focus, so the mail window still counts then.
    return app_.mainFrame->MdiArea()->currentSubWindow() == app_.mailWindow;
}

QMdiSubWindow* MailWindowCommandTargets::MailWindowFrame()
{
    return app_.mailWindow;
}

QWidget* MailWindowCommandTargets::MailMessageView()
{
    return app_.mailWindow ? app_.mailWindow->View() : nullptr;
}

void MailWindowCommandTargets::SelectAccountRoot(int account)
{
    if (CFolderTree* tree = app_.mailWindow ? app_.mailWindow->Tree() : nullptr)
        tree->SelectAccountRoot(account);
}

void MailWindowCommandTargets::ExpandAccountItem(int account)
{
    if (CFolderTree* tree = app_.mailWindow ? app_.mailWindow->Tree() : nullptr)
        tree->ExpandAccountItem(account);
}

void MailWindowCommandTargets::CollapseAccountItem(int account)
{
    if (CFolderTree* tree = app_.mailWindow ? app_.mailWindow->Tree() : nullptr)
        tree->CollapseAccountItem(account);
}

MailCommandTargets::Pane MailWindowCommandTargets::FocusedPane()
{
    CChildFrame* mail = app_.mailWindow;
    QWidget* focus = QApplication::focusWidget();
    if (!mail || !focus)
        return Pane::None;
    // The focus usually rests on a child of the pane, such as an editor inside the view, so the
    // pane's descendants count as well as the pane itself. A pane that does not exist never
    // matches.
    const auto within = [focus](QWidget* pane) { return pane && (pane == focus || pane->isAncestorOf(focus)); };
    if (within(mail->List()))
        return Pane::List;
    if (within(mail->Tree()))
        return Pane::Tree;
    if (within(mail->View()))
        return Pane::ViewEditor;
    if (within(mail->Attachments()))
        return Pane::Attachments;
    return Pane::None;
}

// Gives the focus to a pane only when it really belongs to this mail window; a null pointer or a
// view from elsewhere is ignored. The message view is also repainted.
void SetActiveMailPaneView(CChildFrame* mail, QWidget* view)
{
    if (mail == nullptr || view == nullptr || !mail->isAncestorOf(view))
        return;
    view->setFocus(Qt::OtherFocusReason);
    if (view == mail->View())
        view->update();
}

void MailWindowCommandTargets::ActivateListPane()
{
    SetActiveMailPaneView(app_.mailWindow, List());
}

QWidget* MailWindowCommandTargets::ActiveReadingView()
{
    CChildFrame* mail = app_.mailWindow;
    // The view is handed out only while it is the active pane; with the list or the tree active
    // the answer is null although the view exists.
    if (!mail || mail->ActiveView() != CChildFrame::ActivePane::View)
        return nullptr;
    return mail->View();
}

void MailWindowCommandTargets::RelayoutMailPanes()
{
    // The attachment pane is set to the visibility it already has. Nothing is meant to appear or
    // vanish; the call is made for the new layout it brings.
    if (CChildFrame* mail = app_.mailWindow; mail && mail->View() && mail->Attachments())
        mail->ShowHidePane(CChildFrame::PaneAttachments, mail->Attachments()->isVisible());
}

// Writes an edited message back to its folder and does nothing outside edit mode, so callers may
// use it before each change of message without asking first.
void MailWindowCommandTargets::StoreMessageBeingEdited()
{
    CTesmoView* view = app_.mailWindow ? app_.mailWindow->View() : nullptr;
    if (view && view->IsMailEditMode())
        view->SaveEditedMessageToFolder();
}

void MailWindowCommandTargets::MarkSelectedRead()
{
    if (CRegList* list = List())
        list->MarkSelectedRead(false);
}

void MailWindowCommandTargets::MarkSelectedUnread()
{
    if (CRegList* list = List())
        list->MarkSelectedUnread();
}

bool MailWindowCommandTargets::CanMarkSelected(bool)
{
    CRegList* list = List();
    // The argument is not used: one selected message is enough for either kind of marking.
    return list && list->GetSelectedCount() > 0;
}

void MailWindowCommandTargets::RedisplayCurrentMessage()
{
    // With several messages selected there is no single one to show again, so exactly one is
    // required.
    if (CRegList* list = List(); list && list->GetSelectedCount() == 1)
        list->ShowSelectedMessage();
}

void MailWindowCommandTargets::SetThreadMode(int mode)
{
    if (CRegList* list = List())
        list->SetThreadMode(mode, true);
}

bool MailWindowCommandTargets::ThreadDisplay()
{
    return ThreadViewFlag != 0;
}

bool MailWindowCommandTargets::NewestFirst()
{
    return NewItemOnTopFlag != 0;
}

void MailWindowCommandTargets::HandleNavigationKey(int key)
{
    CRegList* list = List();
    if (!list)
        return;
    // The message being edited is written back before another one is shown.
    if (key != Qt::Key_Delete)
        StoreMessageBeingEdited();
    list->HandleNavigationKey(key);
}

// Pages through the shown message first and moves to another message only when no page is left.
// While a list operation runs it refuses with a beep, before anything is marked or scrolled.
void MailWindowCommandTargets::ReadNextPageOrMessage(bool forward, bool crossFolder)
{
    CRegList* list = List();
    if (!list)
        return;
    if (ListOperationFlag != 0) {
        platform::RefusalBeep();
        return;
    }
    CTesmoView* view = app_.mailWindow ? app_.mailWindow->View() : nullptr;
    // Reading back from the first page leaves the message as it was; every other step reads it.
    // ForwardAtReadPrev makes the backward command page on as the forward one does.
    const bool pagesOn = forward || ForwardAtReadPrev != 0;
    // For example, going back with ForwardAtReadPrev at 0 and the top of the message in view marks
    // nothing. Going back from further down, or going forward, does mark it.
    if (pagesOn || !(view && view->ShowsMessageTop()))
        list->MarkSelectedReadOnPaging();
    // A page was turned, so the same message stays on screen and an edit in progress need not be
    // stored yet.
    if (view && view->PageForReading(pagesOn))
        return;
    // From here another message will be shown, so the edited one is stored first. The direction
    // now follows forward alone: ForwardAtReadPrev changes how pages turn, not which message comes
    // next.
    StoreMessageBeingEdited();
    CMainFrame* frame = app_.mainFrame.get();
    // Without a frame a cross-folder command falls back to the next or previous message of the
    // list.
    if (crossFolder && frame) {
        // Reading on at a folder's end wraps within the folder first, then goes on to the next
        // folder with unread mail, as far as ScrollUnreadJumpType reaches.
        if (forward)
            frame->JumpToNextUnread(ScrollUnreadJumpType, 1);
        else
            frame->JumpToPreviousUnread(ScrollUnreadJumpType, 1);
    } else if (forward) {
        list->SelectNextMessage();
    } else {
        list->SelectPreviousMessage();
    }
}

void MailWindowCommandTargets::DeleteSelectedFromList()
{
    if (CRegList* list = List())
        list->DeleteSelectedMessages(true, true, false);
}

void MailWindowCommandTargets::MoveInHistory(bool forward)
{
    if (forward)
        TheHistoryManager().Forward();
    else
        TheHistoryManager().Back();
}

bool MailWindowCommandTargets::CanMoveInHistory(bool forward)
{
    return (forward ? TheHistoryManager().CanGoForward() : TheHistoryManager().CanGoBack()) != 0;
}

bool MailWindowCommandTargets::IsPlainFileComposer(CTesmoDoc* doc)
{
    return doc && doc->IsPlainFileDocument();
}

bool MailWindowCommandTargets::CloseComposerWithPrompt(CTesmoDoc* doc)
{
    CompositionTemplate* compositions = TheCompositionTemplate();
    // False can mean that the close was refused, or that there was no such document to close; the
    // prompt is reached only for a document the template owns.
    return doc && compositions && compositions->Owns(*doc) && doc->CloseWithSavePrompt();
}

void MailWindowCommandTargets::AddComposerAttachments(QWidget* view, const QStringList& paths)
{
    if (auto* composition = qobject_cast<CTesmoView*>(view))
        composition->AddAttachments(paths);
}

void MailWindowCommandTargets::ReapplyComposerWrapColumns()
{
    CompositionTemplate* compositions = TheCompositionTemplate();
    if (!compositions)
        return;
    for (CTesmoDoc* doc : compositions->Documents()) {
        // A document without a view, or with a view of another kind, is passed over and the loop
        // goes on.
        if (auto* view = qobject_cast<CTesmoView*>(compositions->ViewOf(*doc)))
            view->UpdateWrapColumnFromWidth();
    }
}

void MailWindowCommandTargets::MakeActiveComposerPane(QWidget* view)
{
    auto* composition = qobject_cast<CTesmoView*>(view);
    if (!composition)
        return;
    // The window is activated before the focus is set, because a widget gets the keyboard focus
    // only once its window is the active one.
    composition->window()->activateWindow();
    composition->setFocus(Qt::OtherFocusReason);
}

bool MailWindowCommandTargets::GetMailWindowLayout(std::array<int, 5>* layout)
{
    CChildFrame* mail = app_.mailWindow;
    if (!mail || !mail->View())
        return false;
    // The five values are passed in the order SetMailWindowLayout hands them back, so a layout
    // read here can be restored there unchanged. When the answer is false the array is not
    // written.
    mail->GetLayout(&(*layout)[0], &(*layout)[1], &(*layout)[2], &(*layout)[3], &(*layout)[4]);
    return true;
}

void MailWindowCommandTargets::SetMailWindowLayout(const std::array<int, 5>& layout)
{
    if (CChildFrame* mail = app_.mailWindow)
        mail->SetLayout(layout[0], layout[1], layout[2], layout[3], layout[4]);
}

bool MailWindowCommandTargets::SelectFolderByPath(const QString& path)
{
    CFolderTree* tree = app_.mailWindow ? app_.mailWindow->Tree() : nullptr;
    // A missing tree and a selection the tree turns down both answer false.
    return tree && tree->SelectFolderByPath(path, true) != 0;
}

bool MailWindowCommandTargets::IsMailEditMode()
{
    CTesmoView* view = app_.mailWindow ? app_.mailWindow->View() : nullptr;
    // Asks the mail window's own view only; composers in other windows do not affect the answer.
    return view && view->IsMailEditMode();
}

void MailWindowCommandTargets::SetMailEditMode(bool on)
{
    if (on)
        TurnMailEditOn();
    else
        TurnMailEditOff();
}
