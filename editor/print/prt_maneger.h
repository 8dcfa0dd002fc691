#pragma once
// CPrtManeger: the print settings (font, margins, line numbers, header and footer, spacings), kept
// in the second data file as one 472-byte block, and the page geometry of one print job worked
// out from them and the printer's metrics. The device side (fonts, painting) lives in the widget
// half; everything here is arithmetic on numbers the printer gives, so it is testable without one.

#include "foundation/program_data_file.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <vector>

// Messages of a print job.
inline constexpr int PageTooSmallStringId = 59417;
inline constexpr int TooManyPrintRowsStringId = 59418;

// The print and preview commands, and page layout, as the frame and the macro recorder know them.
inline constexpr int kPrintCommandId = 57607;
inline constexpr int kPrintPreviewCommandId = 57609;
inline constexpr int kPageLayoutCommandId = 32791;
inline constexpr int kPageLayoutHelpContext = 98327;

// The longest text a print job lays out, in rows.
inline constexpr int kMaxPrintRows = 100000;
// The header and footer texts: 80 characters, stored in 82 units.
inline constexpr int kHeaderFooterTextLength = 80;
inline constexpr int kHeaderFooterStoredUnits = 82;
// Where a header or footer stands on its line.
enum HeaderPosition : qint32 { HeaderLeft = 0, HeaderCentre = 1, HeaderRight = 2 };
// A printed form feed starts a page.
inline constexpr char16_t UnitFormFeed = 12;

struct PrintSettings {
    LogFontRecord font;  // height in points (or hundredths of a point from 101 up)
    qint32 leftMargin = 50;
    qint32 topMargin = 100;
    qint32 rightMargin = 50;
    qint32 bottomMargin = 100;
    qint32 lineNumbers = 1;
    qint32 firstLineNumber = 1;
    qint32 firstPageNumber = 1;
    qint32 headerPrint = 1;
    qint32 headerPosition = HeaderLeft;
    QString headerText;
    qint32 footerPrint = 1;
    qint32 footerPosition = HeaderCentre;
    QString footerText;
    qint32 lineSpacing = 0;  // 0.1 mm
    qint32 charSpacing = 0;  // 0.1 mm

    bool operator==(const PrintSettings&) const = default;
};

// The defaults for the interface language: "Courier New" 10 pt in English, "ＭＳ ゴシック" 9 pt.
PrintSettings DefaultPrintSettings(bool english);

// The stored block (472 bytes) and back; unit 80 of either text is cut when read.
QByteArray PrintSettingsBlock(const PrintSettings& settings);
// False (settings unchanged) when the block is not 472 bytes long.
bool ReadPrintSettingsBlock(QByteArrayView block, PrintSettings& settings);

// The page layout record of the macro recorder: 146 + 2 × header + 2 × footer + 2 bytes. Values
// are those of the page layout dialog: margins in mm, spacings as combo indexes, print flags as
// radio indexes (0 print, 1 do not).
struct PageLayoutValues {
    qint32 left = 0, top = 0, right = 0, bottom = 0;
    qint32 firstPage = 1, firstLine = 1;
    qint32 lineNumbers = 1;
    qint32 charSpacingIndex = 0, lineSpacingIndex = 0;
    qint32 headerRadio = 0, headerPosition = 0;
    qint32 footerRadio = 0, footerPosition = 0;
    LogFontRecord font;
    QString headerText, footerText;
    bool operator==(const PageLayoutValues&) const = default;
};
PageLayoutValues LayoutValuesFromSettings(const PrintSettings& settings);
void ApplyLayoutValues(const PageLayoutValues& values, PrintSettings& settings);
QByteArray PageLayoutRecord(const PageLayoutValues& values);
// False when the record does not hold the values whole (a text without its terminating unit).
bool ReadPageLayoutRecord(QByteArrayView record, PageLayoutValues& values);

// What the printer tells of itself and of the print font once it is made.
struct PrinterMetrics {
    int dpiX = 600;
    int dpiY = 600;
    int pageWidth = 0;  // the printable area, device pixels
    int pageHeight = 0;
    int screenDpiY = 96;
};
struct PrintFontMetrics {
    int height = 0;
    int aveCharWidth = 0;
    bool fixedPitch = true;
};

// The device pixels of a length in 0.1 mm at dpi.
int TenthMmToPrinterPixels(int dpi, int tenthsMm);
// The print font's pixel height on the printer (negative: a character height, as a stored point
// size gives it).
int PrintFontHeight(qint32 storedHeight, int dpiY, int screenDpiY);

// The print job's geometry.
struct PageGeometry {
    int left = 0, top = 0, right = 0, bottom = 0;  // device pixels
    int lineSpacing = 0, charSpacing = 0;
    PrintFontMetrics font;
    int charWidth = 0;
    int charAdvance = 0;
    int rowAdvance = 0;
    int lineNumberCells = 0;
    int columns = 0;
    int rowsPerPage = 0;
};

class CPrtManeger : public DataFileSection {
public:
    CPrtManeger();
    ~CPrtManeger() override;

    PrintSettings settings;

    // Works the geometry out; false (59417 shown) when no page can be laid out.
    bool PreparePage(const PrinterMetrics& printer, const PrintFontMetrics& font, int wrapColumn);
    // The same without the message, for callers that report themselves.
    bool ComputeGeometry(const PrinterMetrics& printer, const PrintFontMetrics& font, int wrapColumn);
    int GetCharWidth() const;
    void EndPrinting();

    const PageGeometry& Geometry() const { return m_geometry; }
    // The row-start table of the job: the text offset where each printed row begins.
    std::vector<quint32>& RowStarts() { return m_rowStarts; }
    const std::vector<quint32>& RowStarts() const { return m_rowStarts; }
    quint32 firstPrintedOffset = 0;
    quint32 lastPrintedOffset = 0;
    // Which rows begin with a form feed, and whether any does.
    std::vector<bool> formFeedRows;
    bool hasFormFeed = false;

    // The second data file's block.
    qsizetype Write(DataFileWriter& out) override;
    qsizetype Read(QByteArrayView data) override;
    qsizetype Measure(QByteArrayView data) const override;

private:
    PageGeometry m_geometry;
    std::vector<quint32> m_rowStarts;
};

CPrtManeger& ThePrtManeger();
// Makes the print settings an owned part of the second data file.
void InstallPrintSettingsSection();

// The pages of a job whose rows begin at rowStarts; rowStartsWithFormFeed(i) tells whether row i
// begins with a form feed (only asked when hasFormFeed).
struct PrintPageRange {
    int first = 0;
    int last = -1;
};
int CountPrintPages(int rows, int rowsPerPage, bool hasFormFeed, const std::vector<bool>& rowStartsWithFormFeed);
// The first and last row of page (0-based); false when the page does not exist.
bool FindPrintPageRows(int rows, int rowsPerPage, bool hasFormFeed, const std::vector<bool>& rowStartsWithFormFeed,
                       int page, PrintPageRange& range);

// Header and footer: the first "&p" (else "&P") becomes the page number, "&f"/"&F" the title,
// "&d"/"&D" the date and "&t"/"&T" the time, each once.
QString ExpandHeaderFooter(const QString& format, int pageNumber, const QString& title, const QString& date,
                           const QString& time);
// The job's date and time texts in the interface's form.
struct PrintDateTime {
    QString date;
    QString time;
};
PrintDateTime PrintDateTimeTexts(const QDateTime& now, bool english);

// The line number printed in front of a line: five digits at least, then a blank.
QString PrintedLineNumber(quint32 number);

// A face the program stores stands for a monospaced face of the system: the stored name is kept,
// the printer is given a packaged one.
QString PrinterFaceFor(const QString& storedFace);
