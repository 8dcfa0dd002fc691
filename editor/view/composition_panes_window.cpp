#include "editor/view/composition_panes_window.h"

#include "editor/document/tesmo_doc.h"
#include "editor/view/message_view_parts_window.h"
#include "editor/view/tesmo_tree_window.h"
#include "editor/view/composition_frame_neighbours.h"
#include "foundation/mailer_settings.h"
#include "mail/account_flags.h"
#include "shell/main_frame.h"
#include "transport/account_table.h"
#include "views/message/app_path_chooser.h"
#include "views/message/attachment_panes.h"
#include "views/message/attachment_row_sizes.h"
#include "views/message/tesmo_view.h"
#include "web/weber_splitter.h"

// The pane's calls on its frame: its row's size, where the focus goes, the header bar's labels;
// the composers and the program list of the program. The plug-ins have no host yet, and a
// composition's pane re-reads nothing into a folder.
class CompositionPanes::PaneNeighbours final : public AttachmentPaneNeighbours {
public:
    explicit PaneNeighbours(CompositionPanes& panes) : panes_(panes) {}

    void ShowAttachmentPane(bool show) override { panes_.ShowAttachmentPane(show); }
    void SetAttachmentPaneHeight(int height) override { panes_.FitAttachmentPane(height); }
    void MoveFocus(FocusTarget target) override
    {
        QWidget* pane = nullptr;
        if (target == FocusTarget::FixedTextTree || target == FocusTarget::FolderTree)
            pane = panes_.tree_;
        else if (panes_.view_)
            pane = panes_.view_->Editor() ? panes_.view_->Editor()->Widget() : panes_.view_;
        if (pane)
            pane->setFocus();
    }
    int CurrentAccount() const override { return panes_.attachmentDocument_->AccountIndex(); }
    bool IsImapAccount() const override { return TheAccountManager().HasAccountFlag(CurrentAccount(), kFlagImap4); }
    // Activating the pane is activating the composition: its tab, its code panes, the frame's bars.
    void PaneActivated() override
    {
        MessageViewNeighbours& frame = TheMessageViewNeighbours();
        frame.SelectDocumentTab(panes_.attachmentDocument_.get());
        frame.UpdateCodePanes(*panes_.attachmentDocument_);
        frame.OnViewActivated(true);
        panes_.attachmentDocument_->PublishJapaneseFontFlag();
    }
    void OpenComposerForMailto(const QString& path) override
    {
        InstalledCompositionFrameNeighbours().OpenFileInComposer(path, false);
    }
    void OpenComposerDocument(const QString& path) override
    {
        InstalledCompositionFrameNeighbours().OpenFileInComposer(path, true);
    }
    QStringList OpenWithPrograms() override { return StoredOpenWithPrograms(); }
    void SetOpenWithPrograms(const QStringList& programs) override { StoreOpenWithPrograms(programs); }
    void UpdateButtonLabels() override
    {
        if (panes_.view_ && panes_.view_->HeaderBar())
            panes_.view_->HeaderBar()->UpdateButtonLabels();
    }
    // The pane's preview is the view's own command for the text (the external editor), as the menu
    // offers it.
    void PreviewText() override
    {
        if (panes_.view_)
            panes_.view_->OnCommand(AttachmentPreviewTextCommand);
    }
    bool CanPreviewText() override
    {
        CommandUpdate update;
        return panes_.view_ && panes_.view_->UpdateCommand(AttachmentPreviewTextCommand, update) && update.enabled;
    }

private:
    CompositionPanes& panes_;
};

// The pane's registration with the document: the attachment list's hint refills it.
class CompositionPanes::AttachmentPaneView final : public DocumentView {
public:
    explicit AttachmentPaneView(CTesmoAttach& pane) : pane_(pane) {}
    DocumentViewKind ViewKind() const override { return DocumentViewKind::TesmoAttach; }
    void OnUpdate(CTesmoDoc&, int hint, quintptr) override { pane_.OnUpdate(hint); }

private:
    CTesmoAttach& pane_;
};

CompositionPanes::CompositionPanes(CTesmoDoc& doc) : doc_(doc) {}

CompositionPanes::~CompositionPanes()
{
    LeaveDocument();
}

CWeberSplitterWnd* CompositionPanes::MakeSplitters()
{
    if (outer_)
        return nullptr;
    outer_ = new CWeberSplitterWnd(Qt::Horizontal);
    inner_ = new CWeberSplitterWnd(Qt::Vertical, outer_);
    return outer_;
}

bool CompositionPanes::MakePanes()
{
    if (!outer_ || tree_)
        return false;
    tree_ = new CTesmoTree(doc_, outer_);
    // The panes take any height the window leaves them, as the view and attachment rows do.
    tree_->setMinimumHeight(1);
    if (const CMainFrame* frame = TheMainFrame())
        tree_->setFont(frame->MailFonts().templatePane);
    std::unique_ptr<CTesmoView> view = CreateMessageView(doc_, inner_);
    if (!view)
        return false;
    view_ = view.release();
    attachmentDocument_ = std::make_unique<DocumentForView>(doc_);
    attachmentNeighbours_ = std::make_unique<PaneNeighbours>(*this);
    attachments_ = new CTesmoAttach(attachmentDocument_.get(), attachmentNeighbours_.get(), inner_);

    outer_->AddPane(tree_, TesmoTreeWidthPix);
    outer_->AddPane(inner_, CWeberSplitterWnd::kFillSplitter);
    // The attachment row starts hidden; the pane shows it when the document has attachments.
    inner_->AddPane(view_, kTesmoViewInitialHeight);
    inner_->AddPane(attachments_, 0);
    attachmentView_ = std::make_unique<AttachmentPaneView>(*attachments_);
    doc_.AddView(attachmentView_.get());
    return true;
}

void CompositionPanes::LeaveDocument()
{
    if (attachmentView_)
        doc_.RemoveView(attachmentView_.get());
    attachmentView_.reset();
}

void CompositionPanes::KeepTreeWidth(bool shown) const
{
    if (outer_ && shown)
        TesmoTreeWidthPix = outer_->CurrentSize(0);
}

void CompositionPanes::ShowAttachmentPane(bool show)
{
    if (!inner_)
        return;
    const int top = inner_->CurrentSize(0);
    const int bottom = inner_->CurrentSize(1);
    if (show) {
        if (bottom > 0)
            return;
        const int wanted
            = AttachmentRowHeightToShow(TesmoAttachViewHeightPix, DispAttachSize != 0, SmallAttachIcon != 0);
        inner_->SetIdealSize(0, ViewRowHeightWhenShowing(top, wanted));
    } else {
        if (bottom == 0)
            return;
        inner_->SetIdealSize(0, ViewRowHeightWhenHiding(top, bottom));
    }
    inner_->RecalcLayout();
}

void CompositionPanes::FitAttachmentPane(int contentHeight)
{
    if (!inner_ || SmallAttachIcon == 0)
        return;
    const int top = inner_->CurrentSize(0);
    const int bottom = inner_->CurrentSize(1);
    const int wanted = FittedAttachmentRowHeight(AttachAdjustPix, contentHeight, bottom == 0, top + bottom);
    inner_->SetIdealSize(0, top + bottom - wanted);
    inner_->RecalcLayout();
}
