/*
 * Runs the child window that holds a composition: it builds the panes, places and shows the frame,
 * and passes closing on to the document. OnCreateClient makes the splitters and panes through
 * m_panes, which ActivateFrame later fills with the document's attachments on first showing. A
 * close event is ignored, then answered by a queued call into the document. Questions about the
 * rest of the application go through a replaceable neighbours object.
 */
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

// Static storage keeps this default valid for as long as the seam may point to it.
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

// Picks the larger leftover, right of the point or below it, and spans the client fully in the
// other direction; a tie goes below. With a 1000 by 800 client and point (300, 200), 700 remains
// to the right and 600 below, so the result is QRect(300, 0, 700, 800), provided 700 reaches
// kPlaceBesideLeast. A smaller leftover gives no rectangle.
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

// ---- creation and destruction

CTesmoMCW::CTesmoMCW(CTesmoDoc& doc, QWidget* parent) : QMdiSubWindow(parent), m_doc(doc), m_panes(doc)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
}

CTesmoMCW::~CTesmoMCW()
{
    // Must come first, because the tree width is recorded through m_panes before the client
    // widgets are deleted.
    DestroyWindow();
    m_panes.LeaveDocument();
    // The panes go before the neighbours and the document interface they use.
    if (QWidget* client = widget()) {
        setWidget(nullptr);
        delete client;
    }
}

bool CTesmoMCW::OnCreateClient()
{
    CWeberSplitterWnd* splitters = m_panes.MakeSplitters();
    if (!splitters)
        return false;
    // The splitters become the client before the panes are made, so the destructor also deletes
    // them if MakePanes fails.
    setWidget(splitters);
    return m_panes.MakePanes();
}

void CTesmoMCW::DestroyWindow()
{
    if (m_destroyed)
        return;
    // The flag makes repeated calls harmless: the tree width is kept once, by an explicit call or
    // by the destructor.
    m_destroyed = true;
    m_panes.KeepTreeWidth(m_shown);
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
    // Read before the flag is set, so placement and attachment filling are limited to the first
    // activation.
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
    // A lone composition is maximized whatever visible state was asked for.
    if (showState == FrameShowMaximized || neighbours.OtherCompositionCount(m_doc) == 0)
        showMaximized();
    else
        show();
    if (QMdiArea* area = mdiArea())
        area->setActiveSubWindow(this);
    if (first && m_panes.Attachments()) {
        // The rows are sized from the laid-out view, so the document's files are listed now.
        if (layout())
            layout()->activate();
        m_panes.Attachments()->FillFromPaths(m_panes.AttachmentDocument()->AttachmentPaths());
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
    // Leaves the maximized state first, so the strip applies to a normal window.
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
    m_panes.ShowAttachmentPane(show);
}

void CTesmoMCW::AdjustAttachmentPane(int contentHeight)
{
    m_panes.FitAttachmentPane(contentHeight);
}

// ---- tool tips

QString CTesmoMCW::OnNotify(int command, const QString& defaultText) const
{
    CompositionFrameNeighbours& neighbours = InstalledCompositionFrameNeighbours();
    if (command >= int(kFirstUserToolCommand) && command <= int(kLastButtonToolCommand))
        return neighbours.UserToolMenuText(command);
    // Both ends are inclusive, and the folder index counts from zero: FrequentFolderFirstCommand +
    // 3 asks for folder 3.
    if (command >= FrequentFolderFirstCommand && command <= FrequentFolderLastCommand)
        return neighbours.FrequentFolderPath(command - FrequentFolderFirstCommand);
    return defaultText;
}
