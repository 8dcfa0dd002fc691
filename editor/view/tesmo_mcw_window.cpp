#include "editor/view/tesmo_mcw_window.h"

#include "editor/document/tesmo_doc.h"
#include "editor/view/composition_frame_neighbours.h"
#include "editor/view/message_view_parts_window.h"
#include "editor/view/tesmo_tree_window.h"
#include "extensions/menu_tool_manager.h"
#include "foundation/mailer_settings.h"
#include "platform/beep.h"
#include "views/message/attachment_panes.h"
#include "views/message/attachment_row_sizes.h"
#include "views/message/tesmo_view.h"
#include "web/weber_splitter.h"
#include "platform/seam.h"

#include <QCloseEvent>
#include <QLayout>
#include <QMdiArea>

#include <algorithm>
#include <utility>

namespace {

CompositionFrameNeighbours defaultNeighbours;
platform::Seam<CompositionFrameNeighbours> compositionFrameNeighboursSeam{"CompositionFrameNeighbours",
                                                                          &defaultNeighbours};

}  // namespace

CompositionFrameNeighbours* SetCompositionFrameNeighbours(CompositionFrameNeighbours* neighbours)
{
    return compositionFrameNeighboursSeam.Set(neighbours);
}

CompositionFrameNeighbours& InstalledCompositionFrameNeighbours()
{
    return *compositionFrameNeighboursSeam.Get();
}

std::optional<QRect> PlaceBesideRect(QSize client, QPoint point)
{
    const int right = client.width() - point.x();
    const int below = client.height() - point.y();
    if (right <= below) {
        if (below < kPlaceBesideLeast)
            return std::nullopt;
        return QRect(0, point.y(), client.width(), below);
    }
    if (right < kPlaceBesideLeast)
        return std::nullopt;
    return QRect(point.x(), 0, right, client.height());
}

// ---- the attachment pane's neighbours

// The pane's calls on its frame: its row's size and where the focus goes. The services beyond
// the frame (plug-ins, store, composer, program list) answer as a pane without neighbours would.
class CTesmoMCW::FrameAttachmentNeighbours final : public AttachmentPaneNeighbours {
public:
    explicit FrameAttachmentNeighbours(CTesmoMCW& frame) : frame_(frame) {}

    void ShowAttachmentPane(bool show) override { frame_.ShowAttachmentPane(show); }
    void SetAttachmentPaneHeight(int height) override { frame_.AdjustAttachmentPane(height); }
    void MoveFocus(FocusTarget target) override
    {
        QWidget* pane = nullptr;
        if (target == FocusTarget::FixedTextTree || target == FocusTarget::FolderTree)
            pane = frame_.m_tree;
        else if (frame_.m_view)
            pane = frame_.m_view->Editor() ? frame_.m_view->Editor()->Widget() : frame_.m_view;
        if (pane)
            pane->setFocus();
    }
    int CurrentAccount() const override { return frame_.m_attachmentDocument->AccountIndex(); }
    void UpdateButtonLabels() override
    {
        if (frame_.m_view && frame_.m_view->HeaderBar())
            frame_.m_view->HeaderBar()->UpdateButtonLabels();
    }

private:
    CTesmoMCW& frame_;
};

// The pane's registration with the document: the attachment list's hint refills it.
class CTesmoMCW::AttachmentPaneView final : public DocumentView {
public:
    explicit AttachmentPaneView(CTesmoAttach& pane) : pane_(pane) {}
    DocumentViewKind ViewKind() const override { return DocumentViewKind::TesmoAttach; }
    void OnUpdate(CTesmoDoc&, int hint, quintptr) override { pane_.OnUpdate(hint); }

private:
    CTesmoAttach& pane_;
};

// ---- creation and destruction

CTesmoMCW::CTesmoMCW(CTesmoDoc& doc, QWidget* parent) : QMdiSubWindow(parent), m_doc(doc)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
}

CTesmoMCW::~CTesmoMCW()
{
    DestroyWindow();
    if (m_attachmentView)
        m_doc.RemoveView(m_attachmentView.get());
    // The panes go before the neighbours and the document interface they use.
    if (QWidget* client = widget()) {
        setWidget(nullptr);
        delete client;
    }
}

bool CTesmoMCW::OnCreateClient()
{
    if (m_outer)
        return false;
    m_outer = new CWeberSplitterWnd(Qt::Horizontal);
    setWidget(m_outer);
    m_inner = new CWeberSplitterWnd(Qt::Vertical, m_outer);
    // Every pane is a splitter's child from the start, so a creation that fails half-way leaves
    // nothing behind when the window goes.
    m_tree = new CTesmoTree(m_outer);
    // The panes take any height the window leaves them, as the view and attachment rows do.
    m_tree->setMinimumHeight(1);
    std::unique_ptr<CTesmoView> view = CreateMessageView(m_doc, m_inner);
    if (!view)
        return false;
    m_view = view.release();
    m_attachmentDocument = std::make_unique<DocumentForView>(m_doc);
    m_attachmentNeighbours = std::make_unique<FrameAttachmentNeighbours>(*this);
    m_attachments = new CTesmoAttach(m_attachmentDocument.get(), m_attachmentNeighbours.get(), m_inner);

    m_outer->AddPane(m_tree, TesmoTreeWidthPix);
    m_outer->AddPane(m_inner, CWeberSplitterWnd::kFillSplitter);
    // The attachment row starts hidden; the pane shows it when the document has attachments.
    m_inner->AddPane(m_view, kTesmoViewInitialHeight);
    m_inner->AddPane(m_attachments, 0);
    m_attachmentView = std::make_unique<AttachmentPaneView>(*m_attachments);
    m_doc.AddView(m_attachmentView.get());
    return true;
}

void CTesmoMCW::DestroyWindow()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    // A window never shown has no width of its own to keep.
    if (m_outer && m_shown)
        TesmoTreeWidthPix = m_outer->CurrentSize(0);
}

void CTesmoMCW::showEvent(QShowEvent* event)
{
    m_shown = true;
    QMdiSubWindow::showEvent(event);
}

// ---- activation, placement and closing

void CTesmoMCW::ActivateFrame(int showState)
{
    CompositionFrameNeighbours& neighbours = InstalledCompositionFrameNeighbours();
    const bool first = !m_activated;
    m_activated = true;
    if (first && AdjustEditorWndPos != 0) {
        if (const std::optional<QPoint> corner = neighbours.MailListCornerPoint())
            PlaceBesideMailWindow(*corner);
    }
    if (neighbours.ActivatesWithoutShowing())
        return;
    if (showState == FrameShowHidden)
        return;
    if (showState == FrameShowMaximized || neighbours.OtherCompositionCount(m_doc) == 0)
        showMaximized();
    else
        show();
    if (QMdiArea* area = mdiArea())
        area->setActiveSubWindow(this);
    if (first && m_attachments) {
        // The rows are sized from the laid-out view, so the document's files are listed now.
        if (layout())
            layout()->activate();
        m_attachments->FillFromPaths(m_attachmentDocument->AttachmentPaths());
    }
}

void CTesmoMCW::PlaceBesideMailWindow(QPoint point)
{
    QMdiArea* area = mdiArea();
    if (!area)
        return;
    const std::optional<QRect> strip = PlaceBesideRect(area->viewport()->size(), point);
    if (!strip)
        return;
    if (isMaximized())
        showNormal();
    setGeometry(*strip);
    update();
}

void CTesmoMCW::closeEvent(QCloseEvent* event)
{
    // The window never closes by itself: the document closes and takes its window with it.
    event->ignore();
    if (TheDocumentNeighbours().IsDocumentInUse(m_doc)) {
        platform::RefusalBeep();
        return;
    }
    // The document's close deletes this window: it runs once the close event is done with it.
    // While the main window closes, the frame has asked its questions already.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (TheDocumentNeighbours().IsMainWindowClosing())
                m_doc.OnCloseDocument();
            else
                m_doc.CloseWithSavePrompt();
        },
        Qt::QueuedConnection);
}

// ---- the attachment row

void CTesmoMCW::ShowAttachmentPane(bool show)
{
    if (!m_inner)
        return;
    const int top = m_inner->CurrentSize(0);
    const int bottom = m_inner->CurrentSize(1);
    if (show) {
        if (bottom > 0)
            return;
        const int wanted
            = AttachmentRowHeightToShow(TesmoAttachViewHeightPix, DispAttachSize != 0, SmallAttachIcon != 0);
        m_inner->SetIdealSize(0, ViewRowHeightWhenShowing(top, wanted));
    } else {
        if (bottom == 0)
            return;
        m_inner->SetIdealSize(0, ViewRowHeightWhenHiding(top, bottom));
    }
    m_inner->RecalcLayout();
}

void CTesmoMCW::AdjustAttachmentPane(int contentHeight)
{
    if (!m_inner || SmallAttachIcon == 0)
        return;
    const int top = m_inner->CurrentSize(0);
    const int bottom = m_inner->CurrentSize(1);
    const int wanted = FittedAttachmentRowHeight(AttachAdjustPix, contentHeight, bottom == 0, top + bottom);
    m_inner->SetIdealSize(0, top + bottom - wanted);
    m_inner->RecalcLayout();
}

// ---- tool tips

QString CTesmoMCW::OnNotify(int command, const QString& defaultText) const
{
    CompositionFrameNeighbours& neighbours = InstalledCompositionFrameNeighbours();
    if (command >= int(kFirstUserToolCommand) && command <= int(kLastButtonToolCommand))
        return neighbours.UserToolMenuText(command);
    if (command >= FrequentFolderFirstCommand && command <= FrequentFolderLastCommand)
        return neighbours.FrequentFolderPath(command - FrequentFolderFirstCommand);
    return defaultText;
}
