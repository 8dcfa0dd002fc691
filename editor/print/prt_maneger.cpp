/*
 * Keeps the print settings and works out the printed page from them. The settings pass through
 * three forms: the fixed-size block of the data file, the values of the layout dialog, and the
 * record of a macro. For a job, ComputeGeometry turns them into pixels, columns and rows per page
 * and empties the row table, the editor then fills that table, and the page functions divide it
 * into pages. EndPrinting gives the tables back. The remaining functions make the header, footer,
 * date and line number texts and choose the print face.
 */
#include "editor/print/prt_maneger.h"

#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/second_data_file.h"

#include <QDateTime>
#include <QLocale>
#include <QtEndian>
#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

constexpr quint8 kAnsiCharSet = 0;
constexpr quint8 kShiftJisCharSet = 128;
// Fixed pitch in the low bits, the modern family above them.
constexpr quint8 kFixedPitchModern = 0x01 | 0x30;
// Default heights are plain points: PrintFontHeight reads a stored height below 101 in that way.
constexpr int kEnglishPoints = 10;
constexpr int kJapanesePoints = 9;
// Thirteen 32-bit numbers and the font; the two texts of variable length follow this part.
constexpr int kLayoutRecordFixedSize = 13 * 4 + LogFontRecord::kSize;

// The header and footer texts in their 82 stored units.
void WriteStoredText(DataFileWriter& out, const QString& text)
{
    std::array<char, kHeaderFooterStoredUnits * 2> units{};
    // Longer text is cut. The array starts as zeros, so the units after the text end it for the
    // reader.
    const qsizetype length = std::min<qsizetype>(text.size(), kHeaderFooterTextLength);
    for (qsizetype i = 0; i < length; ++i)
        qToLittleEndian(text[i].unicode(), units.data() + 2 * i);
    out.WriteBytes(QByteArrayView(units.data(), units.size()));
}

QString ReadStoredText(DataFileReader& in)
{
    // The whole field is taken, however short the text in it, so the reader stands at the next
    // field afterwards.
    const QByteArrayView bytes = in.ReadBytes(kHeaderFooterStoredUnits * 2);
    QString text;
    if (!in.Ok())
        return text;
    // Unit 80 always ends the text, whatever the file holds there.
    for (int i = 0; i < kHeaderFooterTextLength; ++i) {
        const char16_t unit = qFromLittleEndian<char16_t>(bytes.data() + 2 * i);
        if (unit == 0)
            break;
        text += QChar(unit);
    }
    return text;
}

void WriteUtf16Terminated(QByteArray& out, const QString& text)
{
    for (const QChar c : text) {
        char unit[2];
        qToLittleEndian(c.unicode(), unit);
        out.append(unit, 2);
    }
    out.append(2, '\0');
}

// The text up to its terminating unit at pos; false when the record ends before it.
bool ReadUtf16Terminated(QByteArrayView record, qsizetype& pos, QString& text)
{
    text.clear();
    // Reads whole units only. pos ends just past the terminator, so a second call reads the text
    // that follows.
    while (pos + 2 <= record.size()) {
        const char16_t unit = qFromLittleEndian<char16_t>(record.data() + pos);
        pos += 2;
        if (unit == 0)
            return true;
        text += QChar(unit);
    }
    return false;
}

// The first lower-case macro, else the first upper-case one; -1 when neither is there.
qsizetype FindMacro(const QString& format, char16_t lower)
{
    const char16_t macro[2] = {u'&', lower};
    const qsizetype at = format.indexOf(QStringView(macro, 2));
    // A lower-case macro wins even when an upper-case one stands before it: in "&P &p" the second
    // is found.
    if (at >= 0)
        return at;
    const char16_t upper[2] = {u'&', QChar(lower).toUpper().unicode()};
    return format.indexOf(QStringView(upper, 2));
}

}  // namespace

PrintSettings DefaultPrintSettings(bool english)
{
    PrintSettings settings;
    settings.font.height = english ? kEnglishPoints : kJapanesePoints;
    settings.font.weight = 400;
    settings.font.charSet = english ? kAnsiCharSet : kShiftJisCharSet;
    settings.font.pitchAndFamily = kFixedPitchModern;
    settings.font.SetFaceName(english ? u"Courier New" : u"ＭＳ ゴシック");
    settings.headerText = u"FileName = &f  &d &t"_s;
    settings.footerText = u"- &p -"_s;
    return settings;
}

// The order of the fields is the stored format, and ReadPrintSettingsBlock reads in the same
// order; a change has to be made in both.
QByteArray PrintSettingsBlock(const PrintSettings& s)
{
    std::array<char, kPrintSettingsSize> room{};
    DataFileWriter out(room);
    s.font.Write(out);
    for (qint32 value : {s.leftMargin, s.topMargin, s.rightMargin, s.bottomMargin, s.lineNumbers, s.firstLineNumber,
                         s.firstPageNumber, s.headerPrint, s.headerPosition})
        out.WriteInt32(value);
    WriteStoredText(out, s.headerText);
    out.WriteInt32(s.footerPrint);
    out.WriteInt32(s.footerPosition);
    WriteStoredText(out, s.footerText);
    out.WriteInt32(s.lineSpacing);
    out.WriteInt32(s.charSpacing);
    return QByteArray(out.Written().data(), out.Size());
}

bool ReadPrintSettingsBlock(QByteArrayView block, PrintSettings& settings)
{
    if (block.size() != kPrintSettingsSize)
        return false;
    DataFileReader in(block);
    // Filled as a local copy and assigned only at the end, so a block that cannot be read leaves
    // the caller's settings as they were.
    PrintSettings s;
    s.font = LogFontRecord::Read(in);
    for (qint32* value : {&s.leftMargin, &s.topMargin, &s.rightMargin, &s.bottomMargin, &s.lineNumbers,
                          &s.firstLineNumber, &s.firstPageNumber, &s.headerPrint, &s.headerPosition})
        *value = in.ReadInt32();
    s.headerText = ReadStoredText(in);
    s.footerPrint = in.ReadInt32();
    s.footerPosition = in.ReadInt32();
    s.footerText = ReadStoredText(in);
    s.lineSpacing = in.ReadInt32();
    s.charSpacing = in.ReadInt32();
    if (!in.Ok())
        return false;
    settings = s;
    return true;
}

PageLayoutValues LayoutValuesFromSettings(const PrintSettings& s)
{
    PageLayoutValues v;
    // Settings hold tenths of a millimetre and the dialog whole millimetres. The rest is dropped:
    // 155 shows as 15 and is stored as 150 after OK.
    v.left = s.leftMargin / 10;
    v.top = s.topMargin / 10;
    v.right = s.rightMargin / 10;
    v.bottom = s.bottomMargin / 10;
    v.firstPage = s.firstPageNumber;
    v.firstLine = s.firstLineNumber;
    v.lineNumbers = s.lineNumbers != 0 ? 1 : 0;
    // Each step of the spacing lists is 5 tenths, half a millimetre: 15 gives index 3. A value
    // between two steps falls to the lower one.
    v.charSpacingIndex = s.charSpacing / 5;
    v.lineSpacingIndex = s.lineSpacing / 5;
    // The radio value is the reverse of the setting: 0 means print and 1 means do not print.
    v.headerRadio = s.headerPrint != 0 ? 0 : 1;
    v.headerPosition = s.headerPosition;
    v.footerRadio = s.footerPrint != 0 ? 0 : 1;
    v.footerPosition = s.footerPosition;
    v.font = s.font;
    v.headerText = s.headerText.left(kHeaderFooterTextLength);
    v.footerText = s.footerText.left(kHeaderFooterTextLength);
    return v;
}

// The reverse of LayoutValuesFromSettings. The values may come from a played record as well as
// from the dialog, so positions are limited to left to right and texts are cut to their stored
// length.
void ApplyLayoutValues(const PageLayoutValues& v, PrintSettings& s)
{
    s.leftMargin = v.left * 10;
    s.topMargin = v.top * 10;
    s.rightMargin = v.right * 10;
    s.bottomMargin = v.bottom * 10;
    s.firstPageNumber = v.firstPage;
    s.firstLineNumber = v.firstLine;
    s.lineNumbers = v.lineNumbers != 0 ? 1 : 0;
    s.charSpacing = v.charSpacingIndex * 5;
    s.lineSpacing = v.lineSpacingIndex * 5;
    s.headerPrint = v.headerRadio == 0 ? 1 : 0;
    s.headerPosition = std::clamp<qint32>(v.headerPosition, HeaderLeft, HeaderRight);
    s.footerPrint = v.footerRadio == 0 ? 1 : 0;
    s.footerPosition = std::clamp<qint32>(v.footerPosition, HeaderLeft, HeaderRight);
    s.font = v.font;
    s.headerText = v.headerText.left(kHeaderFooterTextLength);
    s.footerText = v.footerText.left(kHeaderFooterTextLength);
}

// ReadPageLayoutRecord expects exactly this order: the numbers, the font, then the header and
// footer texts, each ended by a zero unit.
QByteArray PageLayoutRecord(const PageLayoutValues& v)
{
    std::array<char, kLayoutRecordFixedSize> room{};
    DataFileWriter out(room);
    for (qint32 value : {v.left, v.top, v.right, v.bottom, v.firstPage, v.firstLine, v.lineNumbers, v.charSpacingIndex,
                         v.lineSpacingIndex, v.headerRadio, v.headerPosition, v.footerRadio, v.footerPosition})
        out.WriteInt32(value);
    v.font.Write(out);
    QByteArray record(out.Written().data(), out.Size());
    WriteUtf16Terminated(record, v.headerText);
    WriteUtf16Terminated(record, v.footerText);
    return record;
}

bool ReadPageLayoutRecord(QByteArrayView record, PageLayoutValues& values)
{
    // The 4 extra bytes are the terminators of two empty texts, the shortest record possible.
    if (record.size() < kLayoutRecordFixedSize + 4)
        return false;
    DataFileReader in(record.first(kLayoutRecordFixedSize));
    PageLayoutValues v;
    for (qint32* value :
         {&v.left, &v.top, &v.right, &v.bottom, &v.firstPage, &v.firstLine, &v.lineNumbers, &v.charSpacingIndex,
          &v.lineSpacingIndex, &v.headerRadio, &v.headerPosition, &v.footerRadio, &v.footerPosition})
        *value = in.ReadInt32();
    v.font = LogFontRecord::Read(in);
    qsizetype pos = kLayoutRecordFixedSize;
    // The header is read before the footer because both calls move the same pos. Bytes after the
    // footer are ignored.
    if (!in.Ok() || !ReadUtf16Terminated(record, pos, v.headerText) || !ReadUtf16Terminated(record, pos, v.footerText))
        return false;
    values = v;
    return true;
}

int TenthMmToPrinterPixels(int dpi, int tenthsMm)
{
    // There are 254 tenths of a millimetre in an inch: a margin of 200 at 600 dpi is 120000 / 254
    // = 472 pixels. The 64-bit product avoids an overflow before the division.
    return int(qint64(dpi) * tenthsMm / 254);
}

int PrintFontHeight(qint32 storedHeight, int dpiY, int screenDpiY)
{
    // Large heights are hundredths of a screen pixel, scaled from the screen's resolution to the
    // printer's: 1600 at 600 and 96 dpi gives 600 * 16 / 96 = 100. Smaller ones are points and
    // come back negative: 9 at 600 dpi gives -75.
    if (std::abs(storedHeight) >= 101) {
        // MulDiv: rounded to the nearest.
        const qint64 product = qint64(dpiY) * (storedHeight / 100);
        const int divisor = std::max(screenDpiY, 1);
        const qint64 half = divisor / 2;
        // Half the divisor is added away from zero, since integer division cuts towards zero; both
        // signs round alike.
        return int(product >= 0 ? (product + half) / divisor : (product - half) / divisor);
    }
    return -int(qint64(dpiY) * storedHeight / 72);
}

CPrtManeger::CPrtManeger() : settings(DefaultPrintSettings(false)) {}

CPrtManeger::~CPrtManeger() = default;

int CPrtManeger::GetCharWidth() const
{
    const PrintFontMetrics& font = m_geometry.font;
    if (font.fixedPitch)
        return font.aveCharWidth;
    // A proportional face has no single width, so its average is scaled in tenths: 50 with the
    // default 13 gives 65. Settings outside their range fall back to 13 and 0, and the result is
    // at least 1 pixel.
    const int adjust = PropAdjustValue >= 5 && PropAdjustValue <= 100 ? PropAdjustValue : 13;
    const int extra = PropNewAdjustValue >= -100 && PropNewAdjustValue <= 100 ? PropNewAdjustValue : 0;
    return std::max(font.aveCharWidth * adjust / 10 + extra, 1);
}

// Works out the page from the current settings. False means that not even two columns and one row
// fit; m_geometry is then only partly filled and the row table is untouched.
bool CPrtManeger::ComputeGeometry(const PrinterMetrics& printer, const PrintFontMetrics& font, int wrapColumn)
{
    PageGeometry& g = m_geometry;
    g = PageGeometry();
    g.left = TenthMmToPrinterPixels(printer.dpiX, settings.leftMargin);
    g.right = TenthMmToPrinterPixels(printer.dpiX, settings.rightMargin);
    g.top = TenthMmToPrinterPixels(printer.dpiY, settings.topMargin);
    g.bottom = TenthMmToPrinterPixels(printer.dpiY, settings.bottomMargin);
    g.charSpacing = TenthMmToPrinterPixels(printer.dpiX, settings.charSpacing);
    g.lineSpacing = TenthMmToPrinterPixels(printer.dpiY, settings.lineSpacing);
    // Must be set before GetCharWidth is called, which reads the font from m_geometry.
    g.font = font;
    const int usableWidth = printer.pageWidth - g.left - g.right;
    const int usableHeight = printer.pageHeight - g.top - g.bottom;
    if (usableWidth < 1 || usableHeight < 1)
        return false;
    g.charWidth = GetCharWidth();
    g.charAdvance = g.charWidth + g.charSpacing;
    g.rowAdvance = font.height + g.lineSpacing;
    if (g.charAdvance <= 0 || g.rowAdvance <= 0)
        return false;
    // Room for the six characters of PrintedLineNumber, rounded up to whole cells. A width of 50
    // and an advance of 61 give (300 + 60) / 61 = 5 cells, 305 pixels for the 300 needed.
    g.lineNumberCells = (6 * g.charWidth + g.charAdvance - 1) / g.charAdvance;
    g.columns = usableWidth / g.charAdvance - (settings.lineNumbers != 0 ? g.lineNumberCells : 0);
    // A wide page does not lengthen the lines: the editor's wrap column is the upper limit.
    g.columns = std::min(g.columns, wrapColumn);
    g.rowsPerPage = usableHeight / g.rowAdvance;
    // A full-width character takes two cells, so a narrower page could not hold one.
    if (g.columns < 2 || g.rowsPerPage < 1)
        return false;
    m_rowStarts.clear();
    // Reserved in one go at the limit that PreparePrintLines keeps to, so adding rows does not
    // move the table.
    m_rowStarts.reserve(kMaxPrintRows);
    return true;
}

bool CPrtManeger::PreparePage(const PrinterMetrics& printer, const PrintFontMetrics& font, int wrapColumn)
{
    if (ComputeGeometry(printer, font, wrapColumn))
        return true;
    MessageBoxByStringId(PageTooSmallStringId, 0x30);
    return false;
}

void CPrtManeger::EndPrinting()
{
    // Swapping with an empty vector frees the memory; clear() would keep the reserved capacity.
    std::vector<quint32>().swap(m_rowStarts);
    std::vector<bool>().swap(formFeedRows);
    hasFormFeed = false;
}

qsizetype CPrtManeger::Write(DataFileWriter& out)
{
    out.WriteBytes(PrintSettingsBlock(settings));
    return kPrintSettingsSize;
}

// Returns the number of bytes used, or 0 when the data is too short or unreadable; the settings
// then stay as they were. Bytes after the block are left alone.
qsizetype CPrtManeger::Read(QByteArrayView data)
{
    if (data.size() < kPrintSettingsSize)
        return 0;
    return ReadPrintSettingsBlock(data.first(kPrintSettingsSize), settings) ? kPrintSettingsSize : 0;
}

qsizetype CPrtManeger::Measure(QByteArrayView data) const
{
    return data.size() >= kPrintSettingsSize ? kPrintSettingsSize : 0;
}

CPrtManeger& ThePrtManeger()
{
    // Created on the first call and kept to the end of the program, so the pointer given to the
    // data file section stays valid. Its settings start as the Japanese defaults.
    static CPrtManeger manager;
    return manager;
}

void InstallPrintSettingsSection()
{
    InstallDataFileASection(SecondFileSection::PrintSettings, &ThePrtManeger());
}

namespace {

// Walks the rows page by page as the printer fills them: a row beginning with a form feed starts
// a page, unless the page before it has just been filled.
template <typename Visit>
int WalkPrintPages(int rows, int rowsPerPage, const std::vector<bool>& formFeedRows, Visit visit)
{
    int page = 0;
    int first = 0;
    int inPage = 0;
    for (int row = 0; row < rows; ++row) {
        const bool formFeed = row < int(formFeedRows.size()) && formFeedRows[std::size_t(row)];
        // With 3 rows to a page, 5 rows and a form feed at row 2, the pages are rows 0-1 and 2-4.
        // A form feed at row 3 meets a full page and breaks only once. The test of inPage keeps
        // one on row 0 from making an empty page.
        if (inPage == rowsPerPage || (formFeed && inPage > 0)) {
            // The visitor stops the walk by returning false; the result is then the index of that
            // page and not a count.
            if (!visit(page, first, row - 1))
                return page;
            ++page;
            first = row;
            inPage = 0;
        }
        ++inPage;
    }
    // The last page has no break after it, so it is reported here.
    if (rows > 0) {
        visit(page, first, rows - 1);
        ++page;
    }
    return page;
}

}  // namespace

int CountPrintPages(int rows, int rowsPerPage, bool hasFormFeed, const std::vector<bool>& rowStartsWithFormFeed)
{
    if (rows <= 0 || rowsPerPage <= 0)
        return 0;
    // Without form feeds the pages are equal and a division rounded up is enough: 121 rows at 60
    // to a page give 3. Otherwise the rows have to be walked.
    if (!hasFormFeed)
        return (rows + rowsPerPage - 1) / rowsPerPage;
    return WalkPrintPages(rows, rowsPerPage, rowStartsWithFormFeed, [](int, int, int) { return true; });
}

bool FindPrintPageRows(int rows, int rowsPerPage, bool hasFormFeed, const std::vector<bool>& rowStartsWithFormFeed,
                       int page, PrintPageRange& range)
{
    if (rows <= 0 || rowsPerPage <= 0 || page < 0)
        return false;
    if (!hasFormFeed) {
        // The 64-bit product keeps a large page number from overflowing; a page that starts past
        // the last row does not exist.
        const qint64 first = qint64(rowsPerPage) * page;
        if (first >= rows)
            return false;
        range.first = int(first);
        range.last = int(std::min<qint64>(first + rowsPerPage - 1, rows - 1));
        return true;
    }
    bool found = false;
    WalkPrintPages(rows, rowsPerPage, rowStartsWithFormFeed, [&](int index, int first, int last) {
        if (index != page)
            return true;
        // first and last are both part of the page. Returning false afterwards ends the walk
        // early.
        range = {first, last};
        found = true;
        return false;
    });
    return found;
}

QString ExpandHeaderFooter(const QString& format, int pageNumber, const QString& title, const QString& date,
                           const QString& time)
{
    // Positions are found in the format itself, so a title that holds a macro is printed as it is.
    struct Macro {
        qsizetype at;
        QString value;
    };
    std::array<Macro, 4> macros = {{{FindMacro(format, u'p'), QString::number(pageNumber)},
                                    {FindMacro(format, u'f'), title},
                                    {FindMacro(format, u'd'), date},
                                    {FindMacro(format, u't'), time}}};
    // Sorted by position so that the format is copied from left to right. A macro that is not
    // there has position -1 and comes first.
    std::sort(macros.begin(), macros.end(), [](const Macro& a, const Macro& b) { return a.at < b.at; });
    QString out;
    qsizetype from = 0;
    for (const Macro& macro : macros) {
        // Skips the absent macros, as -1 is below any from. Each letter is replaced only where it
        // was found first; a repeated macro stays in the text as written.
        if (macro.at < from)
            continue;
        out += QStringView(format).sliced(from, macro.at - from);
        out += macro.value;
        // Steps over the two units of the macro. For "- &p -" on page 3, "- " is copied, "3"
        // added, and copying goes on at 4 with " -".
        from = macro.at + 2;
    }
    out += QStringView(format).sliced(from);
    return out;
}

PrintDateTime PrintDateTimeTexts(const QDateTime& now, bool english)
{
    // The C locale keeps the digits and the AM/PM mark the same whatever the system's language. A
    // time of 14:05:09 gives "02:05:09 PM" in English and "14:05:09" otherwise.
    const QLocale c = QLocale::c();
    if (english)
        return {c.toString(now, u"MM/dd/yy"_s), c.toString(now, u"hh:mm:ss AP"_s)};
    return {c.toString(now, u"yy/MM/dd"_s), c.toString(now, u"HH:mm:ss"_s)};
}

QString PrintedLineNumber(quint32 number)
{
    // Five digits with leading zeros and a space: 42 gives "00042 ". A number above 99999 is not
    // cut and becomes wider than the six characters planned in the geometry.
    return u"%1 "_s.arg(number, 5, 10, QChar(u'0'));
}

QString PrinterFaceFor(const QString& storedFace)
{
    static const QStringList monospaced = {u"ＭＳ ゴシック"_s, u"Courier New"_s, u"ＭＳ 明朝"_s, u"Courier"_s,
                                           u"標準ゴシック"_s,  u"標準明朝"_s,    u"Terminal"_s,  u"FixedSys"_s};
    // The listed fixed-pitch faces and an empty name all print in one monospaced face that covers
    // Japanese. The whole name has to match, in either case; any other face is used as stored.
    if (storedFace.isEmpty() || monospaced.contains(storedFace, Qt::CaseInsensitive))
        return u"Noto Sans Mono CJK JP"_s;
    return storedFace;
}
