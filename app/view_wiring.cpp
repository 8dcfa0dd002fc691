// The owners behind the seams of the views and the opener (see view_wiring.h).

#include "app/view_wiring.h"

#include "rules/search/query_result_views.h"

#include "addressbook/adr_frame_window.h"
#include "app/child_frame_window.h"
#include "app/composition_template.h"
#include "app/menu_bar.h"
#include "app/query_command.h"
#include "app/simple_sorting_command.h"
#include "app/sorting_rule_pages.h"
#include "app/template_commands.h"

#include "editor/compose/edit_frame_window.h"
#include "editor/compose/header_bar_window.h"
#include "editor/document/prop_dialog.h"
#include "editor/print/page_layout_dialog.h"
#include "editor/print/print_job_window.h"
#include "editor/template/template_store.h"
#include "editor/view/message_view_parts_window.h"
#include "editor/view/ruler_bars_window.h"
#include "foundation/account_paths.h"
#include "foundation/message_box.h"
#include "mail/account_flags.h"
#include "mail/mail_manager.h"
#include "platform/beep.h"
#include "platform/messages.h"
#include "shell/frame_bars.h"
#include "shell/frame_messages.h"
#include "shell/imap_queueing.h"
#include "shell/atab_manager.h"
#include "shell/main_frame.h"
#include "shell/tab_bar.h"
#include "transport/account_table.h"
#include "transport/worker_threads.h"
#include "views/list/reg_list.h"
#include "views/message/attachment_panes.h"
#include "views/message/tesmo_view.h"
#include "views/tree/folder_tree.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <span>

using namespace Qt::StringLiterals;

bool FrameOpeningServices::OfferTargetToPlugins(const QString&)
{
    // No plug-in host yet: no plug-in takes a link.
    return false;
}

void FrameOpeningServices::SetStatusMessage(const QString& text, int accountSlot)
{
    if (CMainFrame* frame = TheMainFrame())
        frame->SetStatusMessage(text, 0, accountSlot >= 0 ? accountSlot : -1);
}

void FrameOpeningServices::MessageBeep()
{
    platform::RefusalBeep();
}

// ---- The folder tree's neighbours. Not built yet, so their defaults stay: the folder-list cache,
// the folder colours and order, the board list, the tab bar, the mail window's title from the
// shown folder and the plug-ins.

void MailWindowTreeNeighbours::MakeFrameTitle()
{
    if (CMainFrame* frame = TheMainFrame())
        frame->setWindowTitle(ApplicationTitle() + u" : "_s + TheAccountManager().GetDefaultAccountName());
}

void MailWindowTreeNeighbours::UpdateTabBarSelection()
{
    if (CMainFrame* frame = TheMainFrame())
        frame->RebuildTabBar();
}

QString MailWindowTreeNeighbours::SelectedTabEntryDisplayName()
{
    const CMainFrame* frame = TheMainFrame();
    const CTabBar* tabs = frame ? frame->TabBar() : nullptr;
    if (!tabs || tabs->SelectedFixedTab() < 1)
        return {};
    return TheAtabManager().GetEntryDisplayName(tabs->SelectedFixedTab() - 1);
}

void MailWindowTreeNeighbours::OnTreeActivated()
{
    if (CMainFrame* frame = TheMainFrame())
        frame->OnViewActivated(0);
    // The frame's panes belong to the list while the mail window is active.
    if (CRegList* list = TheRegList()) {
        list->UpdatePositionDisplay();
        list->UpdateUnreadCountDisplay(false);
    }
}

bool MailWindowTreeNeighbours::TransferRunning()
{
    return IsSessionBusy() || IsOnlineOperationBusy() != 0;
}

bool MailWindowTreeNeighbours::DropQueryResults(const QString& target, bool move)
{
    return ::DropQueryResults(target, move);
}

bool MailWindowTreeNeighbours::PatrolOrOnline()
{
    // A periodic tour switches to its first account when it ends; the online operations work on
    // the current account's folders.
    return PatrolReceiveFlag != 0 || TourReceiveFlag != 0 || IsOnlineOperationBusy() != 0;
}

void MailWindowTreeNeighbours::LeaveHtmlDisplay()
{
    if (CTesmoView* view = MailMessageView())
        view->TurnHtmlDisplayOff();
}

void MailWindowTreeNeighbours::DispatchPluginEvent(int account, int event)
{
    platform::SendFrameMessage(WM_ACCOUNT_PLUGIN_EVENT, quintptr(event), account);
}

void MailWindowTreeNeighbours::OpenSimpleSorting(const QString& folder)
{
    OnSimpleSortingSettings(folder);
}

void MailWindowTreeNeighbours::OpenSortingRulesForFolder(const QString& folder)
{
    OpenSortingRulesPage(folder);
}

// ---- The views' neighbours. Not built yet, so their defaults stay: the Ctrl+Tab order of the
// composition views and the main frame's list of views, the tab bar, the list's mark commands,
// printing several messages together, macro recording and the plug-ins.

namespace {

constexpr int kDefaultPixelsPerInch = 96;

}  // namespace

int MailWindowViewNeighbours::ScreenPixelsPerInchX() const
{
    const CMainFrame* frame = TheMainFrame();
    return frame ? frame->logicalDpiX() : kDefaultPixelsPerInch;
}

int MailWindowViewNeighbours::ScreenPixelsPerInchY() const
{
    const CMainFrame* frame = TheMainFrame();
    return frame ? frame->logicalDpiY() : kDefaultPixelsPerInch;
}

void MailWindowViewNeighbours::SelectDocumentTab(ViewDocument* document)
{
    CMainFrame* frame = TheMainFrame();
    if (!frame)
        return;
    const auto* composition = dynamic_cast<const DocumentForView*>(document);
    frame->SelectDocumentTab(composition ? &composition->Doc() : nullptr);
}

void MailWindowViewNeighbours::UpdateCodePanes(ViewDocument& document)
{
    CMainFrame* frame = TheMainFrame();
    auto* composition = dynamic_cast<DocumentForView*>(&document);
    if (frame && composition)
        frame->UpdateCodePanes(&composition->Doc());
}

void MailWindowViewNeighbours::OnViewActivated(bool composition)
{
    if (CMainFrame* frame = TheMainFrame())
        frame->OnViewActivated(composition ? 1 : 0);
}

int MailWindowViewNeighbours::CtrlTabCount() const
{
    const CMainFrame* frame = TheMainFrame();
    return frame ? frame->CtrlTabCount() : 0;
}

void MailWindowViewNeighbours::RememberPreviousCompositionView(CTesmoView* view)
{
    if (CMainFrame* frame = TheMainFrame())
        frame->RememberPreviousCompositionView(view);
}

void MailWindowViewNeighbours::ForgetView(CTesmoView* view)
{
    if (CMainFrame* frame = TheMainFrame())
        frame->RemoveFromViewList(view);
}

void MailWindowViewNeighbours::SetMailEditMode(bool on)
{
    if (on)
        TurnMailEditOn();
    else
        TurnMailEditOff();
}

bool MailWindowViewNeighbours::HasActiveCompositionView(CTesmoView* view) const
{
    auto* frame = view ? qobject_cast<CEditFrame*>(view->window()) : nullptr;
    return frame && frame->isActiveWindow();
}

namespace {

// The mail window is the frame around the one message list.
CChildFrame* MailWindowFrame()
{
    for (QWidget* widget = TheRegList(); widget; widget = widget->parentWidget())
        if (auto* frame = qobject_cast<CChildFrame*>(widget))
            return frame;
    return nullptr;
}

}  // namespace

bool MailWindowViewNeighbours::GetMailWindowLayout(std::array<int, 5>& values) const
{
    const CChildFrame* frame = MailWindowFrame();
    if (!frame)
        return false;
    frame->GetLayout(&values[0], &values[1], &values[2], &values[3], &values[4]);
    return true;
}

void MailWindowViewNeighbours::SetMailWindowLayout(const std::array<int, 5>& values)
{
    if (CChildFrame* frame = MailWindowFrame())
        frame->SetLayout(values[0], values[1], values[2], values[3], values[4]);
}

void MailWindowViewNeighbours::RestoreMailWindowPanes()
{
    CChildFrame* frame = MailWindowFrame();
    if (!frame)
        return;
    frame->RestorePaneSizes();
    // The list is wide while the tree column or the view pane is still collapsed.
    if (CRegList* list = frame->List())
        list->ApplyColumnWidths(frame->IsTreeColumnCollapsed() || frame->IsListPaneMaximized());
}

bool MailWindowViewNeighbours::ToggleMailWindowPane(int command)
{
    CChildFrame* frame = MailWindowFrame();
    return frame && frame->RunPaneCommand(command);
}

bool MailWindowViewNeighbours::MailWindowPaneState(int command, bool& enabled, bool& checked) const
{
    const CChildFrame* frame = MailWindowFrame();
    return frame && frame->PaneCommandState(command, enabled, checked);
}

bool MailWindowViewNeighbours::FocusMailWindowPane(MailWindowPane pane)
{
    CChildFrame* frame = MailWindowFrame();
    if (!frame)
        return false;
    switch (pane) {
    case MailWindowPane::FolderTree:
        if (!frame->Tree())
            return false;
        frame->ActivatePane(CChildFrame::ActivePane::Tree);
        return true;
    case MailWindowPane::MessageList:
        if (!frame->List())
            return false;
        frame->ActivatePane(CChildFrame::ActivePane::List);
        return true;
    case MailWindowPane::Attachments: {
        CAttachmentView* attachments = frame->Attachments();
        if (!attachments || !attachments->HasItems())
            return false;
        attachments->SelectFirstIfNone();
        attachments->setFocus(Qt::TabFocusReason);
        return true;
    }
    case MailWindowPane::QueryResults:
        return FocusQueryResultList();
    }
    return false;
}

bool MailWindowViewNeighbours::MailAttachmentPaneHasItems() const
{
    const CChildFrame* frame = MailWindowFrame();
    return frame && frame->Attachments() && frame->Attachments()->HasItems();
}

bool MailWindowViewNeighbours::FindTextInFolder(const QString& text, bool forward, bool matchCase)
{
    CRegList* list = TheRegList();
    return list && list->FindTextInFolder(text, forward, matchCase);
}

void MailWindowViewNeighbours::FocusFindBox(bool ownFrame)
{
    // A composition frame of its own holds its own find box; the mail window's is the edit bar's.
    if (ownFrame) {
        if (auto* frame = qobject_cast<CEditFrame*>(QApplication::activeWindow()); frame && frame->FindBox()) {
            frame->FindBox()->setFocus(Qt::ShortcutFocusReason);
            frame->FindBox()->lineEdit()->selectAll();
            return;
        }
    }
    if (CMainFrame* frame = TheMainFrame())
        frame->FocusFindBox();
}

bool MailWindowViewNeighbours::ListExists() const
{
    return TheRegList() != nullptr;
}

bool MailWindowViewNeighbours::IsImap4Account() const
{
    return TheAccountManager().HasAccountFlag(CurrentAccountIndex, kFlagImap4);
}

void MailWindowViewNeighbours::DeleteThreadIndexFile(const QString& folder)
{
    TheMailManager().DeleteThreadIndexFile(folder);
}

namespace {

// A header field line: a name of printable characters other than the colon, then the colon.
bool StartsWithHeaderField(QStringView header)
{
    const qsizetype colon = header.indexOf(u':');
    if (colon <= 0)
        return false;
    for (const QChar c : header.first(colon)) {
        if (c.unicode() <= u' ' || c.unicode() > u'~')
            return false;
    }
    return true;
}

}  // namespace

bool MailWindowViewNeighbours::ReplaceStoredMessage(const ShownMessage& message, const QString& text, bool headerEdit,
                                                    bool hasHeaderRows)
{
    // The list rewrites its single selected or focused message: only when that is still the
    // message the view was showing, never one the selection has moved to since.
    CRegList* list = TheRegList();
    if (!list || !list->IsShowingFolder(message.folder))
        return false;
    const int item = list->RowToItem(list->SingleOrFocusedRow());
    if (item != message.item || !list->IsValidItem(item) || list->Items()[item].messageId != message.ownId)
        return false;
    if (!headerEdit)
        return list->SaveEditToItem(item, message.ownId, text, {}, hasHeaderRows);
    // The whole message was edited, its header with it: a text that does not open with a header
    // field (a display summary, a header with no body after it) would replace the stored header
    // by something else, and is refused.
    const QString header = TheMailManager().GetHeaderPart(text, false);
    if (!StartsWithHeaderField(header) || header.size() >= text.size()) {
        platform::RefusalBeep();
        return false;
    }
    return list->SaveEditToItem(item, message.ownId, text.mid(header.size()), header, false);
}

int MailWindowViewNeighbours::SelectedMessageCount() const
{
    const CRegList* list = TheRegList();
    return list ? list->GetSelectedCount() : 0;
}

void MailWindowViewNeighbours::PrintSelectedMessages(bool preview)
{
    CMainFrame* frame = TheMainFrame();
    CTesmoDoc* doc = frame ? frame->JoinChosenMessages(1) : nullptr;
    CompositionTemplate* compositions = TheCompositionTemplate();
    CTesmoView* view = compositions && doc ? compositions->ViewOf(*doc) : nullptr;
    if (!view)
        return;
    doc->SetTitle(u"印刷"_s);
    view->SetPrintCollection(true);
    const int command = preview ? kPrintPreviewCommandId : kPrintCommandId;
    QMetaObject::invokeMethod(
        view, [view, command] { view->OnCommand(command); }, Qt::QueuedConnection);
}

void MailWindowViewNeighbours::UpdatePositionDisplay()
{
    if (CRegList* list = TheRegList())
        list->UpdatePositionDisplay();
}

void MailWindowViewNeighbours::UpdateUnreadCountDisplay()
{
    if (CRegList* list = TheRegList())
        list->UpdateUnreadCountDisplay(false);
}

void MailWindowViewNeighbours::ApplyRulerSettingToOtherViews(CTesmoView* changed, bool columnRuler)
{
    // Every message view of every frame: the mail window's, the compositions' in the MDI area and
    // those in frames of their own.
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* view = qobject_cast<CTesmoView*>(widget);
        if (!view || view == changed)
            continue;
        if (columnRuler)
            view->ApplyColumnRulerSetting();
        else
            view->ApplyLineRulerSetting();
    }
}

// ---- The views' children. Not built yet, so their defaults stay: the composition header bar, and
// printing with its page layout and preview.

std::unique_ptr<ViewRuler> EditorViewChildren::CreateColumnRuler(ViewDocument& document, QWidget* parent)
{
    return CreateColumnRulerFor(document, parent);
}

std::unique_ptr<ViewRuler> EditorViewChildren::CreateLineRuler(ViewDocument& document, QWidget* parent)
{
    return CreateLineRulerFor(document, parent);
}

std::unique_ptr<ViewHeaderBar> EditorViewChildren::CreateHeaderBar(ViewDocument& document, QWidget* parent)
{
    return CreateHeaderBarForView(document, parent);
}

void EditorViewChildren::ShowPropertiesDialog(const ViewPropertyValues& values, QWidget* parent)
{
    DocumentProperties properties;
    properties.name = values.name;
    properties.path = values.path;
    if (!values.path.isEmpty()) {
        const QFileInfo info(values.path);
        if (info.exists()) {
            properties.fileSize = info.size();
            properties.created = info.birthTime().isValid() ? info.birthTime() : info.metadataChangeTime();
            properties.modified = info.lastModified();
        }
    }
    properties.code = values.characterCode;
    properties.lineEnd = values.lineEnd;
    properties.displayRows = values.rows;
    properties.lines = values.logicalLines;
    properties.editSize = values.editSize;
    CPropDialog dialog(properties, parent);
    dialog.exec();
}

bool EditorViewChildren::RunPageLayoutDialog(QWidget* parent)
{
    return RunPageLayout(parent, nullptr, nullptr);
}

void EditorViewChildren::PrintView(CTesmoView& view, bool preview)
{
    if (!preview) {
        PrintTesmoView(view, false);
        return;
    }
    PreviewTesmoView(view, true);
    InstalledCompositionServices().RestoreEditMode(&view);
}

void EditorViewChildren::PreviewInCompositionFrame(CTesmoView& view)
{
    // Printing from there would reach no print command of the composition window's own.
    PreviewTesmoView(view, false);
    InstalledCompositionServices().RestoreEditMode(&view);
}

// ---- Folder properties. Not built yet, so its default stays: the header bar's signature name.

void TemplateFolderPropertyNeighbours::ShowSignatureName(CTesmoDoc& doc, const QString& name)
{
    ShowSignatureTitleOf(doc, name);
}

QString TemplateFolderPropertyNeighbours::FixedSubjectContent(const QString& name)
{
    // Expanded as a fixed subject chosen in the composer's tree pane is.
    return CTemplateManeger::ReadSubjectContent(name, 1);
}

QString TemplateFolderPropertyNeighbours::FixedBodyContent(const QString& name)
{
    return CTemplateManeger::ReadBodyContent(name, 1);
}

// ---- The mark page. Not built yet, so its default stays: the set-mark and go-to-mark menus,
// which the menu bar does not show.

void ListMarkPageServices::RedrawMessageList()
{
    if (CRegList* list = TheRegList())
        list->viewport()->update();
}

// ---- The folder property page. Not built yet, so their defaults stay: the address dialog and
// the address-book window.

namespace {

// A template list of the store as the page numbers them: its titles, and the save of its index.
struct StoreList {
    std::span<QString> titles;
    int* count = nullptr;
    bool (CTemplateManeger::*save)() = nullptr;
};

template <int Capacity>
StoreList ListOf(::TemplateTitles<Capacity>& list, bool (CTemplateManeger::*save)())
{
    return {std::span<QString>(list.titles), &list.count, save};
}

std::optional<StoreList> StoreListOf(int list)
{
    CTemplateManeger& store = TheTemplateManager();
    switch (list) {
    case kSignatureTemplates:
        return ListOf(store.signatures, &CTemplateManeger::SaveSignatureIndex);
    case kFixedSubjectTemplates:
        return ListOf(store.subjects, &CTemplateManeger::SaveSubjectIndex);
    case kFixedBodyTemplates:
        return ListOf(store.bodies, &CTemplateManeger::SaveBodyIndex);
    case kReplyHeaderTemplates:
        return ListOf(store.replyHeaders, &CTemplateManeger::SaveReplyHeaderIndex);
    case kForwardHeaderTemplates:
        return ListOf(store.forwardHeaders, &CTemplateManeger::SaveForwardHeaderIndex);
    default:
        return std::nullopt;
    }
}

}  // namespace

QStringList FolderPropertyPageOwners::TemplateTitles(int list)
{
    const std::optional<StoreList> titles = StoreListOf(list);
    if (!titles)
        return {};
    const int count = std::clamp(*titles->count, 0, int(titles->titles.size()));
    return QStringList(titles->titles.begin(), titles->titles.begin() + count);
}

bool FolderPropertyPageOwners::EditTemplates(int list, QStringList& titles, const QString& selected, QWidget* parent)
{
    QString shown = selected;
    return EditTemplateList(list, titles, shown, parent);
}

void FolderPropertyPageOwners::ReplaceTemplateTitles(int list, const QStringList& titles)
{
    const std::optional<StoreList> store = StoreListOf(list);
    if (!store)
        return;
    const int count = int(std::min<qsizetype>(titles.size(), qsizetype(store->titles.size())));
    std::fill(store->titles.begin(), store->titles.end(), QString());
    std::copy(titles.begin(), titles.begin() + count, store->titles.begin());
    *store->count = count;
    (TheTemplateManager().*store->save)();
}

std::array<QStringList, 3> FolderPropertyPageOwners::PickedAddresses()
{
    std::array<QStringList, 3> lists;
    if (const CAdrFrame* frame = CAdrFrame::PickingWindow()) {
        PickedAddressLists record;
        frame->GetPickedAddresses(record);
        for (size_t kind = 0; kind < lists.size(); ++kind)
            lists[kind] = record[kind];
    }
    return lists;
}

void FolderPropertyPageOwners::ReleaseAddressBookWindow(const QWidget* page)
{
    CAdrFrame::ReleasePickingOwner(page);
}

int FolderPropertyPageOwners::FirstStandardFolderImage()
{
    const CFolderTree* tree = TheFolderTree();
    return tree ? tree->IconSetFirstImage() : 0;
}

QStringList FolderPropertyPageOwners::ActiveAccountStandardFolders()
{
    return {CurrentFolderSet.inbox,  CurrentFolderSet.sent,  CurrentFolderSet.waiting,
            CurrentFolderSet.drafts, CurrentFolderSet.trash, GetReserveBoxPath()};
}
