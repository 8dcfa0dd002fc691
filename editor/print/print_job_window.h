#pragma once
// One print job of a view: the print dialog (a selection choice, no page range), the geometry and
// rows, the date and time of the job, and every page with its header and footer, printed or shown
// in the preview window.
#include "editor/print/prt_maneger.h"

#include <QFont>
#include <QString>

class CTesmoEV;
class CTesmoView;
class QPainter;
class QPaintDevice;
class QPagedPaintDevice;
class QPrinter;
class QWidget;

class TesmoViewPrintJob {
public:
    TesmoViewPrintJob(CTesmoView& view, CTesmoEV& editor);
    ~TesmoViewPrintJob();
    TesmoViewPrintJob(const TesmoViewPrintJob&) = delete;
    TesmoViewPrintJob& operator=(const TesmoViewPrintJob&) = delete;

    // The print dialog (unless previewing or a macro plays: then printer is taken as it is),
    // the geometry and the rows; false when the job ends here (the reason was shown).
    bool OnPreparePrinting(QPrinter& printer, bool preview, bool macroPlaying);
    // The geometry and rows alone, for a printer already chosen; selectionOnly prints the
    // selection's rows.
    bool PrepareForPrinter(QPrinter& printer, bool selectionOnly);
    void OnBeginPrinting();
    // Header, page and footer of page (1-based) on the painter.
    void OnPrint(QPainter& painter, int page);
    void OnEndPrinting();
    void PrintHeaderFooter(int which, QPainter& painter, int page);
    // Every page of the prepared job; false (the reason shown) when the output cannot be
    // written.
    bool PrintAllPages(QPrinter& printer);

    int PageCount() const { return m_pageCount; }
    QFont PrintFont() const { return m_font; }
    void SetTitle(const QString& title) { m_title = title; }

private:
    CTesmoView& m_view;
    CTesmoEV& m_editor;
    QString m_title;
    QFont m_font;
    PrintDateTime m_dateTime;
    int m_pageCount = 0;
    bool m_prepared = false;
};

// The print font made for device, the geometry and the editor's rows; false when the job cannot
// go on (the reason was shown). pageCount takes the number of pages.
bool PreparePrintDevice(QPagedPaintDevice& device, CTesmoEV& editor, bool selectionOnly, QFont& font, int& pageCount);
// The header (0) or footer (1) of page (1-based) on the painter's device.
void PrintHeaderFooterBand(int which, QPainter& painter, int page, const QString& title, const PrintDateTime& when,
                           const QFont& printFont);

// Whether the face gives every character one advance on device. The face's own pitch flag is not
// trusted: some monospaced faces with wide characters do not set it.
bool IsFixedPitchPrintFont(const QFont& font, QPaintDevice* device);

// The editing window of the view in edit mode; null otherwise.
CTesmoEV* PrintableEditorOf(CTesmoView& view);

// The print command of a view: dialog, pages, and a clear message when nothing could be printed.
// True when the pages went to the printer.
bool PrintTesmoView(CTesmoView& view, bool macroPlaying);
// The preview window of a view; its print button is off when printPossible is false (inside a
// separate composition window). Returns after the window closed.
void PreviewTesmoView(CTesmoView& view, bool printPossible);
