/*
 * Carries a print or preview of one view from the command to the finished pages. PrintTesmoView
 * and PreviewTesmoView find the editing window, prepare a TesmoViewPrintJob, fix its date and
 * time, then draw pages through OnPrint. PreparePrintDevice puts the geometry and the row table
 * into the shared manager of ThePrtManeger, and the page drawing reads them from there. Preparing
 * therefore comes before drawing, and a job has to release the manager before the next one fills
 * it. The header and footer bands are drawn around the editor's own page from the same geometry.
 */
#include "editor/print/print_job_window.h"

#include "editor/print/ed_preview_window.h"
#include "editor/view/message_view_parts_window.h"
#include "editor/view/tesmo_ev_window.h"
#include "foundation/message_box.h"
#include "foundation/system_helpers.h"
#include "foundation/window_helpers_widgets.h"
#include "platform/clock.h"
#include "platform/modal.h"
#include "resources/string_ids.h"
#include "views/message/tesmo_view.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

using namespace Qt::StringLiterals;

namespace {

constexpr int kEnglishBandPoints = 10;
constexpr int kJapaneseBandPoints = 9;
// Font setting 1 of the fixed face table, used for headers and footers in Japanese.
const QString kJapaneseBandFace = u"ＭＳ ゴシック"_s;

// A point is 1/72 inch: 9 points at 600 dpi give 9 * 600 / 72 = 75 pixels. The result is at least
// 1 because QFont::setPixelSize does not accept zero.
int PointsToPixels(int points, int dpi)
{
    return std::max(1, points * dpi / 72);
}

// PreparePrintLines makes the same test before it narrows the text, so another kind of selection
// prints the whole text.
bool HasCharacterSelection(const CTesmoEV& editor)
{
    return editor.SelectionActive() && editor.SelectionKind() == SelectionCharacters;
}

}  // namespace

bool IsFixedPitchPrintFont(const QFont& font, QPaintDevice* device)
{
    // The floating-point metrics keep fractions of a pixel, so advances that differ by less than
    // one pixel still count as different.
    const QFontMetricsF metrics(font, device);
    const qreal advance = metrics.horizontalAdvance(u'0');
    // A narrow and a wide letter must both match the digit. An advance of zero is refused, since
    // three zeros would also be equal.
    return advance > 0 && metrics.horizontalAdvance(u'i') == advance && metrics.horizontalAdvance(u'W') == advance;
}

// Null has two causes: the view is not in edit mode, or its editor is not an EditorForView. Both
// commands then return without opening a window.
CTesmoEV* PrintableEditorOf(CTesmoView& view)
{
    if (!view.IsEditMode())
        return nullptr;
    const auto* editor = dynamic_cast<const EditorForView*>(view.Editor());
    return editor ? editor->Window() : nullptr;
}

// The title is read once here; a later change of the document's title does not reach the headers
// unless SetTitle is called.
TesmoViewPrintJob::TesmoViewPrintJob(CTesmoView& view, CTesmoEV& editor)
    : m_view(view), m_editor(editor), m_title(view.Document().Title())
{}

// Ends a job that nobody ended: PrintTesmoView relies on this on its way out. OnEndPrinting clears
// m_prepared, so an ended job does not release the shared rows a second time.
TesmoViewPrintJob::~TesmoViewPrintJob()
{
    if (m_prepared)
        OnEndPrinting();
}

bool TesmoViewPrintJob::OnPreparePrinting(QPrinter& printer, bool preview, bool macroPlaying)
{
    const bool selection = HasCharacterSelection(m_editor);
    // Without the dialog nobody can choose, so an existing character selection decides by itself
    // that only its rows are printed.
    bool selectionOnly = selection;
    if (!preview && !macroPlaying) {
        printer.setPrintRange(selection ? QPrinter::Selection : QPrinter::AllPages);
        const int answer = platform::RunModalDialog(u"QPrintDialog"_s, [&] {
            QPrintDialog dialog(&printer, &m_view);
            QAbstractPrintDialog::PrintDialogOptions options
                = QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize;
            // The selection choice is offered only when there is a selection to print.
            if (selection)
                options |= QAbstractPrintDialog::PrintSelection;
            dialog.setOptions(options);
            return dialog.exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
        });
        if (answer != platform::IDOK)
            return false;
        // With the dialog shown, the selection is printed only if it exists and the user left or
        // set that range.
        selectionOnly = selection && printer.printRange() == QPrinter::Selection;
    }
    // Reached only after the dialog was accepted or skipped, so a cancelled print is not recorded.
    // Recording comes before the preparation and does not depend on its result.
    TheMessageViewNeighbours().RecordMacroCommand(kMacroCommandKind,
                                                  preview ? kPrintPreviewCommandId : kPrintCommandId);
    return PrepareForPrinter(printer, selectionOnly);
}

// The order is fixed: the font gives the cell size, the cell size gives the columns, the rows are
// cut at those columns, and the pages are counted from the rows. The font and pageCount belong to
// the caller; pageCount is set only on success.
bool PreparePrintDevice(QPagedPaintDevice& device, CTesmoEV& editor, bool selectionOnly, QFont& font, int& pageCount)
{
    CPrtManeger& manager = ThePrtManeger();
    // This is the printable area, so the margins are taken off its edges and not off the edges of
    // the paper.
    const QRect page = device.pageLayout().paintRectPixels(device.logicalDpiY());
    PrinterMetrics metrics;
    metrics.dpiX = device.logicalDpiX();
    metrics.dpiY = device.logicalDpiY();
    metrics.pageWidth = page.width();
    metrics.pageHeight = page.height();
    metrics.screenDpiY = ScreenResolution();
    const LogFontRecord& stored = manager.settings.font;
    font = QFont(PrinterFaceFor(stored.FaceName()));
    font.setStyleHint(QFont::TypeWriter);
    // PrintFontHeight returns a negative number for a height in points, while Qt wants a positive
    // pixel size: 9 points at 600 dpi come back as -75 and are set as 75.
    font.setPixelSize(std::max(1, std::abs(PrintFontHeight(stored.height, metrics.dpiY, metrics.screenDpiY))));
    // Stored weights are reduced to two: 400 and 500 print as normal, 600 and 700 as bold.
    font.setWeight(stored.weight >= 600 ? QFont::Bold : QFont::Normal);
    font.setItalic(stored.italic != 0);
    const QFontMetrics fm(font, &device);
    PrintFontMetrics fontMetrics;
    fontMetrics.height = fm.height();
    fontMetrics.fixedPitch = IsFixedPitchPrintFont(font, &device);
    // The average width of a fixed-pitch face is its half-width cell; a proportional face gives
    // its own average.
    fontMetrics.aveCharWidth = fontMetrics.fixedPitch ? fm.horizontalAdvance(u'0') : fm.averageCharWidth();
    if (!manager.PreparePage(metrics, fontMetrics, int(editor.WrapColumn())))
        return false;
    if (!editor.PreparePrintLines(selectionOnly)) {
        MessageBoxByStringId(TooManyPrintRowsStringId, platform::MB_ICONWARNING);
        // The geometry step has already reserved the row table. It is freed here because
        // m_prepared stays false and the destructor will not do it.
        manager.EndPrinting();
        return false;
    }
    pageCount = editor.GetPrintPageCount();
    return true;
}

bool TesmoViewPrintJob::PrepareForPrinter(QPrinter& printer, bool selectionOnly)
{
    m_prepared = PreparePrintDevice(printer, m_editor, selectionOnly, m_font, m_pageCount);
    return m_prepared;
}

// Taken once per job, so every page carries the same date and time however long the printing or
// the preview lasts.
void TesmoViewPrintJob::OnBeginPrinting()
{
    m_dateTime = PrintDateTimeTexts(platform::CurrentLocalDateTime(), EnglishInterface != 0);
}

void TesmoViewPrintJob::OnPrint(QPainter& painter, int page)
{
    if (!m_view.IsEditMode())
        return;
    PrintHeaderFooter(0, painter, page);
    // PrintPage takes its font from the painter, so the font is set before the call. Pages are
    // counted from 1 here and from 0 in the editor.
    painter.setFont(m_font);
    m_editor.PrintPage(page - 1, painter);
    PrintHeaderFooter(1, painter, page);
}

void TesmoViewPrintJob::OnEndPrinting()
{
    ThePrtManeger().EndPrinting();
    m_prepared = false;
}

void TesmoViewPrintJob::PrintHeaderFooter(int which, QPainter& painter, int page)
{
    PrintHeaderFooterBand(which, painter, page, m_title, m_dateTime, m_font);
}

void PrintHeaderFooterBand(int which, QPainter& painter, int page, const QString& title, const PrintDateTime& when,
                           const QFont& printFont)
{
    const PrintSettings& s = ThePrtManeger().settings;
    const PageGeometry& g = ThePrtManeger().Geometry();
    if ((which == 0 ? s.headerPrint : s.footerPrint) == 0)
        return;
    // With a first page number of 5, the third page prints as 3 + 5 - 1 = 7.
    const QString text = ExpandHeaderFooter(which == 0 ? s.headerText : s.footerText, page + s.firstPageNumber - 1,
                                            title, when.date, when.time);
    QPaintDevice* device = painter.device();
    QFont font = EnglishInterface != 0 ? printFont : QFont(PrinterFaceFor(kJapaneseBandFace));
    font.setStyleHint(QFont::TypeWriter);
    // The band has its own size whatever the size of the print font; in English only the face and
    // style come from the print font.
    font.setPixelSize(
        PointsToPixels(EnglishInterface != 0 ? kEnglishBandPoints : kJapaneseBandPoints, device->logicalDpiY()));
    const QFontMetrics fm(font, device);
    const int width = device->width() - g.left - g.right;
    if (width <= 0)
        return;
    // A quarter of the font height is added as room. The header starts at the top edge and the
    // footer ends at the bottom edge; only the left and right margins limit the band.
    const int height = fm.height() + fm.height() / 4;
    const int y = which == 0 ? 0 : device->height() - height;
    const int position = which == 0 ? s.headerPosition : s.footerPosition;
    const Qt::Alignment align
        = position == HeaderCentre ? Qt::AlignHCenter : (position == HeaderRight ? Qt::AlignRight : Qt::AlignLeft);
    painter.save();
    painter.setFont(font);
    painter.drawText(QRect(g.left, y, width, height), int(align | Qt::AlignVCenter | Qt::TextSingleLine), text);
    painter.restore();
}

bool TesmoViewPrintJob::PrintAllPages(QPrinter& printer)
{
    const QString target = printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
    QPainter painter;
    if (!painter.begin(&printer)) {
        MessageBoxByStringId(DataFolderNotWritableStringId, platform::MB_ICONERROR, target);
        return false;
    }
    bool whole = true;
    for (int page = 1; page <= m_pageCount && whole; ++page) {
        // Beginning the painter already opens the first page, so a new page is asked for from the
        // second on. A refusal ends the loop before anything is drawn on the missing page.
        whole = page == 1 || printer.newPage();
        if (whole)
            OnPrint(painter, page);
    }
    // A job whose pages did not all reach the printer or the file is not reported as printed.
    if (!painter.end() || !whole || printer.printerState() == QPrinter::Error) {
        MessageBoxByStringId(DataFolderNotWritableStringId, platform::MB_ICONERROR, target);
        return false;
    }
    return true;
}

bool PrintTesmoView(CTesmoView& view, bool macroPlaying)
{
    CTesmoEV* editor = PrintableEditorOf(view);
    if (!editor)
        return false;
    QPrinter printer(QPrinter::HighResolution);
    TesmoViewPrintJob job(view, *editor);
    if (!job.OnPreparePrinting(printer, false, macroPlaying))
        return false;
    job.OnBeginPrinting();
    return job.PrintAllPages(printer);
}

void PreviewTesmoView(CTesmoView& view, bool printPossible)
{
    CTesmoEV* editor = PrintableEditorOf(view);
    if (!editor)
        return;
    QPrinter printer(QPrinter::HighResolution);
    TesmoViewPrintJob job(view, *editor);
    if (!job.OnPreparePrinting(printer, true, false))
        return;
    job.OnBeginPrinting();
    bool printAfterwards = false;
    platform::RunModalDialog(u"CEdPreviewView"_s, [&] {
        EdPreviewWindow window(
            &printer,
            [&job](QPrinter* target) {
                // Draws the complete job each time the window calls it, so the rows and geometry
                // must stay in the manager while the window is open.
                QPainter painter(target);
                for (int page = 1; page <= job.PageCount(); ++page) {
                    if (page > 1)
                        target->newPage();
                    job.OnPrint(painter, page);
                }
            },
            [&printAfterwards] { printAfterwards = true; }, printPossible, &view);
        return window.exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
    });
    // The rows are released before the real print starts, because that print prepares a job of its
    // own in the same manager while this one still exists.
    job.OnEndPrinting();
    // The print button only sets a flag. Printing starts after the window has closed, on a new
    // printer and with the print dialog.
    if (printAfterwards)
        PrintTesmoView(view, false);
}
