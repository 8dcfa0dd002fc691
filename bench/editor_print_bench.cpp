// Printing about 1,000 A4 pages of mixed Japanese and English lines to a PDF file, with line
// numbers, header and footer, against QTextDocument::print of the same text in the same font and
// page size in the same run; each with the peak resident memory of its run.
#include "editor/document/tesmo_doc.h"
#include "editor/print/print_job_window.h"
#include "editor/print/prt_maneger.h"
#include "editor/view/tesmo_ev_window.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextDocument>

#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// 87 rows fill a page at 9 points with the default margins.
constexpr int kLines = 87 * 1000;

const QString& PrintText()
{
    // Built on the first call and kept, so both benchmarks print the same string. The first
    // benchmark to ask for it does so before its timed loop.
    static const QString text = [] {
        QString all;
        for (int i = 1; i <= kLines; ++i) {
            all += u"第%1行 打ち合わせの議事録と meeting minutes, 来週の予定 schedule"_s.arg(i);
            // The last line gets no break: 87,000 lines have 86,999 breaks, so the text doesn't
            // end in an empty row.
            if (i < kLines)
                all += u"\r\n"_s;
        }
        return all;
    }();
    return text;
}

// The kernel keeps the peak as a line such as "VmHWM:  204800 kB". substr(6) drops the label, stod
// skips the blanks and stops before the unit, and 204800 / 1024 gives 200 MiB. Without such a line
// the result is 0.
double PeakRssMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

// Writing 5 to clear_refs lowers the peak to what is resident now, not to zero, so the text and
// loaded libraries still count. Free heap goes back to the system first; otherwise pages left by
// an earlier benchmark would raise this one's starting point.
void ResetPeakRss()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::unique_ptr<QPdfWriter> A4Writer(const QString& path)
{
    auto writer = std::make_unique<QPdfWriter>(path);
    writer->setResolution(600);
    writer->setPageSize(QPageSize(QPageSize::A4));
    return writer;
}

void BM_KorviPrintToPdf(benchmark::State& state)
{
    QTemporaryDir dir;
    auto doc = CTesmoDoc::Create();
    const QString& text = PrintText();
    doc->BufferEdits().InsertText(0, reinterpret_cast<const char16_t*>(text.utf16()), std::uint32_t(text.size()),
                                  false);
    CTesmoEV window(*doc);
    window.RelayoutAll();
    ThePrtManeger().settings = DefaultPrintSettings(false);
    int pages = 0;
    double peak = 0;
    for (auto _ : state) {
        ResetPeakRss();
        auto writer = A4Writer(dir.filePath(u"korvi.pdf"_s));
        QFont font;
        // Fills in font and pages, which the loop below depends on, so it comes before any
        // drawing.
        if (!PreparePrintDevice(*writer, window, false, font, pages)) {
            state.SkipWithError("the job could not be prepared");
            return;
        }
        QPainter painter(writer.get());
        // The header and footer take page numbers from 1, PrintPage takes an index from 0: page 1
        // draws index 0.
        for (int page = 1; page <= pages; ++page) {
            // The writer already has its first page when painting begins, so 3 pages need 2 calls.
            if (page > 1)
                writer->newPage();
            PrintHeaderFooterBand(0, painter, page, u"議事録.txt"_s, {u"26/12/18"_s, u"09:30:00"_s}, font);
            painter.setFont(font);
            window.PrintPage(page - 1, painter);
            PrintHeaderFooterBand(1, painter, page, u"議事録.txt"_s, {u"26/12/18"_s, u"09:30:00"_s}, font);
        }
        // Ending the painter finishes the PDF, so that work falls within both the time and the
        // peak read below.
        painter.end();
        ThePrtManeger().EndPrinting();
        peak = PeakRssMiB();
    }
    state.counters["pages"] = pages;
    state.counters["peak_MiB"] = peak;
}
BENCHMARK(BM_KorviPrintToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_QTextDocumentPrintToPdf(benchmark::State& state)
{
    QTemporaryDir dir;
    QString text = PrintText();
    // Changes this benchmark's own copy, outside the timed loop.
    text.replace(u"\r\n"_s, u"\n"_s);
    QFont font(PrinterFaceFor(u"ＭＳ ゴシック"_s));
    font.setPointSize(9);
    int pages = 0;
    double peak = 0;
    for (auto _ : state) {
        ResetPeakRss();
        QTextDocument document;
        document.setDefaultFont(font);
        document.setPlainText(text);
        auto writer = A4Writer(dir.filePath(u"qt.pdf"_s));
        document.print(writer.get());
        pages = document.pageCount();
        peak = PeakRssMiB();
    }
    state.counters["pages"] = pages;
    state.counters["peak_MiB"] = peak;
}
BENCHMARK(BM_QTextDocumentPrintToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// The editing window and the text document need a GUI application: offscreen.
int main(int argc, char** argv)
{
    // Must precede the QApplication, which picks its platform plugin while being constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
