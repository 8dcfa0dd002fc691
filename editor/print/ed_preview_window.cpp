/*
 * Shows the pages of a print job in a dialog with buttons for printing, paging and zooming. The
 * preview widget asks for its pages through paintRequested, which is passed on to the caller's
 * paint function, so no drawing is done here. Printing is likewise left to a function of the
 * caller, run after the preview has been accepted.
 */
#include "editor/print/ed_preview_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CEdPreviewView::CEdPreviewView(QPrinter* printer, QWidget* parent) : QPrintPreviewWidget(printer, parent)
{
    setObjectName(u"CEdPreviewView"_s);
}

namespace {

// Auto-default is turned off so that Enter does not press a tool button by accident. The id
// becomes the object name, by which the button can be found.
QPushButton* ToolButton(const QString& text, int id, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    button->setAutoDefault(false);
    return button;
}

}  // namespace

EdPreviewWindow::EdPreviewWindow(QPrinter* printer, std::function<void(QPrinter*)> paint, std::function<void()> print,
                                 bool printPossible, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(u"印刷プレビュー"_s);
    m_view = new CEdPreviewView(printer, this);
    // paint is captured by value, so it stays callable for every repaint after the constructor has
    // returned.
    connect(m_view, &QPrintPreviewWidget::paintRequested, this, [paint](QPrinter* target) { paint(target); });
    m_print = ToolButton(u"印刷(&P)..."_s, PrintButtonId, this);
    m_print->setEnabled(printPossible);
    auto* next = ToolButton(u"次ページ(&N)"_s, NextPageId, this);
    auto* previous = ToolButton(u"前ページ(&V)"_s, PreviousPageId, this);
    auto* zoomIn = ToolButton(u"拡大(&I)"_s, ZoomInId, this);
    auto* zoomOut = ToolButton(u"縮小(&O)"_s, ZoomOutId, this);
    auto* close = ToolButton(u"閉じる(&C)"_s, CloseId, this);
    m_page = new QLabel(this);
    // accept() comes first so that the preview is hidden before the print command starts. A caller
    // waiting in exec() gets control back only after print has returned.
    connect(m_print, &QPushButton::clicked, this, [this, print] {
        accept();
        print();
    });
    // No range check is needed here or for the previous page: QPrintPreviewWidget ignores a page
    // below 1 or beyond its page count.
    connect(next, &QPushButton::clicked, this, [this] { m_view->setCurrentPage(m_view->currentPage() + 1); });
    connect(previous, &QPushButton::clicked, this, [this] { m_view->setCurrentPage(m_view->currentPage() - 1); });
    connect(zoomIn, &QPushButton::clicked, m_view, [this] { m_view->zoomIn(); });
    connect(zoomOut, &QPushButton::clicked, m_view, [this] { m_view->zoomOut(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_view, &QPrintPreviewWidget::previewChanged, this, &EdPreviewWindow::ShowPageNumber);
    // Page keys step through the pages wherever the focus is.
    connect(new QShortcut(QKeySequence(Qt::Key_PageDown), this), &QShortcut::activated, next, &QPushButton::click);
    // The keys click the buttons rather than calling the view, so keys and buttons share one path.
    connect(new QShortcut(QKeySequence(Qt::Key_PageUp), this), &QShortcut::activated, previous, &QPushButton::click);

    auto* bar = new QHBoxLayout;
    for (QWidget* widget : std::initializer_list<QWidget*>{m_print, next, previous, zoomIn, zoomOut, close})
        bar->addWidget(widget);
    bar->addWidget(m_page);
    bar->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_view, 1);
    resize(800, 900);
}

// Runs on the preview's previewChanged signal and asks the view for both numbers each time, so no
// copy of them has to be kept in step.
void EdPreviewWindow::ShowPageNumber()
{
    m_page->setText(u"%1 / %2 ページ"_s.arg(m_view->currentPage()).arg(m_view->pageCount()));
}
