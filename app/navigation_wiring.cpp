/*
 * Answers the shell's jump searches, selections and pane switches by passing them on to the mail
 * window's message list, folder tree and reading view, or to the active composition. The panes are
 * looked up again through the application object on every call and never kept, so a missing mail
 * window becomes a plain "not found" answer. The constructor of NavigationWiring registers the
 * targets with the shell, and its destructor puts back the ones registered before.
 */
#include "app/navigation_wiring.h"

#include "app/child_frame_window.h"
#include "app/composition_template.h"
#include "app/tesmo_app.h"
#include "shell/main_frame.h"
#include "shell/navigation_targets.h"
#include "editor/compose/header_bar_window.h"
#include "editor/document/tesmo_doc.h"
#include "editor/view/tesmo_mcw_window.h"
#include "editor/view/tesmo_tree_window.h"
#include "views/list/reg_list.h"
#include "views/message/tesmo_view.h"
#include "views/tree/folder_tree.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMdiArea>

namespace {

// The jumps' searches in the mail window's list and tree, and its panes.
class MailWindowNavigationTargets final : public NavigationTargets {
public:
    explicit MailWindowNavigationTargets(CTesmoApp& app) : app_(app) {}

    bool HasListAndTree() override { return List() && Tree(); }

    // Selects within the folder the list shows now; fromEdge goes through untouched to whichever
    // search the kind and direction pick.
    bool SelectInList(const JumpRequest& request, bool fromEdge) override
    {
        CRegList* list = List();
        if (!list)
            return false;
        const bool forward = request.forward;
        switch (request.kind) {
        case JumpKind::Unread:
            return forward ? list->SelectNextUnread(fromEdge) : list->SelectPreviousUnread(fromEdge);
        case JumpKind::Mark:
            return forward ? list->SelectNextMarked(request.mark, fromEdge)
                           : list->SelectPreviousMarked(request.mark, fromEdge);
        case JumpKind::MessageId:
            return forward ? list->SelectNextWithOwnId(request.id, fromEdge)
                           : list->SelectPreviousWithOwnId(request.id, fromEdge);
        case JumpKind::Referring:
            return forward ? list->SelectNextWithParentId(request.id, fromEdge)
                           : list->SelectPreviousWithParentId(request.id, fromEdge);
        }
        // Reached only for a kind that no case takes, which counts as nothing found.
        return false;
    }

    // Only names the folder and reads the tree as const; moving the selection there is a separate
    // call to SelectFolderByPath. An empty string means no folder, and a missing tree gives the
    // same answer.
    QString FindFolder(const JumpRequest& request, bool fromEdge) override
    {
        const CFolderTree* tree = Tree();
        if (!tree)
            return {};
        const bool forward = request.forward;
        switch (request.kind) {
        case JumpKind::Unread:
            return forward ? tree->FindNextUnreadFolder(fromEdge) : tree->FindPreviousUnreadFolder(fromEdge);
        case JumpKind::Mark:
            return forward ? tree->FindNextMarkedFolder(request.mark, fromEdge)
                           : tree->FindPreviousMarkedFolder(request.mark, fromEdge);
        // The id searches take the edge flag before the id, the reverse of the mark searches
        // above.
        case JumpKind::MessageId:
            return forward ? tree->FindNextFolderWithMessageId(fromEdge, request.id)
                           : tree->FindPreviousFolderWithMessageId(fromEdge, request.id);
        case JumpKind::Referring:
            return forward ? tree->FindNextFolderReferringToId(fromEdge, request.id)
                           : tree->FindPreviousFolderReferringToId(fromEdge, request.id);
        }
        return {};
    }

    // The answer is an account index, or -1 without a tree. fromStart matters only to the two
    // forward id searches: unread and mark searches, and the backward ones, are called without it.
    int FindAccount(const JumpRequest& request, bool fromStart) override
    {
        const CFolderTree* tree = Tree();
        if (!tree)
            return -1;
        const bool forward = request.forward;
        switch (request.kind) {
        case JumpKind::Unread:
            return forward ? tree->FindNextAccountWithNewMail() : tree->FindPreviousAccountWithNewMail();
        case JumpKind::Mark:
            return forward ? tree->FindNextAccountWithMark(request.mark)
                           : tree->FindPreviousAccountWithMark(request.mark);
        case JumpKind::MessageId:
            return forward ? tree->FindNextAccountWithMessageId(request.id, fromStart)
                           : tree->FindPreviousAccountWithMessageId(request.id);
        case JumpKind::Referring:
            return forward ? tree->FindNextAccountReferringToId(request.id, fromStart)
                           : tree->FindPreviousAccountReferringToId(request.id);
        }
        return -1;
    }

    // The tree reports success as a non-zero int, turned into bool here and in the two selections
    // below; a missing tree is a failed selection.
    bool SelectFolderByPath(const QString& path) override
    {
        CFolderTree* tree = Tree();
        return tree && tree->SelectFolderByPath(path, true) != 0;
    }
    bool SelectAccountRoot(int account) override
    {
        CFolderTree* tree = Tree();
        return tree && tree->SelectAccountRoot(account) != 0;
    }
    bool SelectAccountOfFolderPath(const QString& path) override
    {
        CFolderTree* tree = Tree();
        return tree && tree->SelectAccountOfFolderPath(path) != 0;
    }
    bool SelectItemWithId(int item, const QString& id) override
    {
        CRegList* list = List();
        return list && list->SelectItemWithId(item, 1, id) != 0;
    }

    bool IsMailWindowActive() override
    {
        // Both windows must exist before the null case below may count. Without a mail window the
        // answer is false even when no child is active, while a frame without an MDI area yields
        // null and so true.
        CChildFrame* mail = app_.mailWindow;
        if (!mail || !app_.mainFrame)
            return false;
        // No active child at all (the frame itself has the focus) counts as the mail window's.
        const QMdiSubWindow* active
            = app_.mainFrame->MdiArea() ? app_.mainFrame->MdiArea()->activeSubWindow() : nullptr;
        return active == nullptr || active == mail;
    }
    void PageReadingView(bool forward) override
    {
        // Paging goes through the list, not straight to the view, so nothing happens when there is
        // no list.
        if (CRegList* list = app_.mailWindow ? app_.mailWindow->List() : nullptr)
            list->PageReadingView(forward);
    }
    bool HasReadingView() override { return app_.mailWindow && app_.mailWindow->View(); }
    bool PageReadingViewFromPopup(ViewPaging how) override
    {
        // Only the view is required here. A missing list merely skips the read marking below.
        CTesmoView* view = app_.mailWindow ? app_.mailWindow->View() : nullptr;
        if (!view)
            return false;
        // PageOn and ToEnd move forward; the other ways count as backward.
        const bool forward = how == ViewPaging::PageOn || how == ViewPaging::ToEnd;
        // Decided before the view moves, since paging back may itself bring the top into sight.
        // Going forward always marks; going back marks only if the top is not showing, so PageBack
        // at the very start of a message leaves its read state alone.
        if (CRegList* list = List(); list && (forward || !view->ShowsMessageTop()))
            list->MarkSelectedReadOnPaging();
        if (how == ViewPaging::PageOn || how == ViewPaging::PageBack)
            return view->PageForReading(forward);
        // The editor's own keys reach the message's end and start.
        ViewEditor* editor = view->Editor();
        QWidget* target = editor && editor->Widget() ? editor->Widget() : view;
        // sendEvent delivers at once and does not take ownership, so the event can live on the
        // stack. ToEnd becomes Ctrl+End and the remaining way Ctrl+Home; the result is true
        // whether or not the widget used the key.
        QKeyEvent jump(QEvent::KeyPress, forward ? Qt::Key_End : Qt::Key_Home, Qt::ControlModifier);
        QCoreApplication::sendEvent(target, &jump);
        return true;
    }
    void ActivatePane(MailPane pane) override
    {
        CChildFrame* mail = app_.mailWindow;
        if (!mail)
            return;
        QWidget* target = nullptr;
        switch (pane) {
        case MailPane::View:
            target = mail->View();
            break;
        case MailPane::List:
            target = mail->List();
            break;
        case MailPane::Tree:
            target = mail->Tree();
            break;
        }
        // A pane the mail window does not have leaves the focus where it was.
        if (target)
            target->setFocus(Qt::OtherFocusReason);
    }
    bool IsComposerActive() override { return ActiveComposer() != nullptr; }
    bool FocusComposerPane(ComposerPane pane) override
    {
        CTesmoDoc* doc = ActiveComposer();
        // The template needs no null check here: a non-null document came from ActiveComposer,
        // which had to find the template first.
        const CTesmoMCW* window = doc ? TheCompositionTemplate()->WindowOf(*doc) : nullptr;
        if (!window)
            return false;
        switch (pane) {
        case ComposerPane::Editor: {
            CTesmoView* view = window->View();
            if (!view)
                return false;
            ViewEditor* editor = view->Editor();
            // The focus belongs on the editor's own widget; the view stands in while there is
            // none.
            QWidget* target = editor && editor->Widget() ? editor->Widget() : view;
            target->setFocus(Qt::OtherFocusReason);
            return true;
        }
        // Both the document's tree and the window's must be there, otherwise the focus stays put
        // and the caller gets false.
        case ComposerPane::Template:
            if (!doc->FindTesmoTree() || !window->Tree())
                return false;
            window->Tree()->setFocus(Qt::OtherFocusReason);
            return true;
        case ComposerPane::To:
        case ComposerPane::Subject: {
            // A plain file document is treated as having no header bar, so To and Subject are
            // refused for it.
            CHeaderBar* bar = doc->IsPlainFileDocument() ? nullptr : HeaderBarOf(*doc);
            if (!bar)
                return false;
            if (pane == ComposerPane::To)
                bar->FocusToField();
            else
                bar->FocusSubjectField();
            return true;
        }
        }
        return false;
    }
    // The spare is taken off the list's own limit, so a caller keeping to this length leaves that
    // much room in the joined text.
    qsizetype JoinTextLimit() override { return CRegList::kJoinedTextLimit - CRegList::kJoinedTextSpare; }

private:
    static CTesmoDoc* ActiveComposer()
    {
        const CompositionTemplate* compositions = TheCompositionTemplate();
        return compositions ? compositions->ActiveDocument() : nullptr;
    }
    // Null without a mail window, as is Tree below; callers test the result before each use.
    CRegList* List() const { return app_.mailWindow ? app_.mailWindow->List() : nullptr; }
    CFolderTree* Tree() const { return app_.mailWindow ? app_.mailWindow->Tree() : nullptr; }
    CTesmoApp& app_;
};

}  // namespace

// Lives on the heap until the wiring goes, so the address registered with the shell stays valid
// all that time.
struct NavigationWiring::Owners {
    explicit Owners(CTesmoApp& app) : targets(app) {}
    MailWindowNavigationTargets targets;
    NavigationTargets* previousTargets = nullptr;
};

NavigationWiring::NavigationWiring(CTesmoApp& app) : owners_(std::make_unique<Owners>(app))
{
    // The setter hands back the targets it replaces; they are kept for the destructor.
    owners_->previousTargets = SetNavigationTargets(&owners_->targets);
}

NavigationWiring::~NavigationWiring()
{
    // Runs before owners_ is destroyed, so the shell never holds a pointer to targets already
    // gone. Nested wirings must therefore go in reverse order of their making.
    SetNavigationTargets(owners_->previousTargets);
}
