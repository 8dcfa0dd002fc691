// The print settings' stored block and layout record against bytes built by hand, the page
// geometry on an A4 page at 600 dpi, the page walk with form feeds, and the header and footer
// texts.
#include "editor/print/prt_maneger.h"

#include "foundation/mailer_settings.h"
#include "support/scoped_setting.h"

#include <QtEndian>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Reads four bytes as a little-endian number whatever the host's byte order. The offset need not
// be a multiple of four.
qint32 IntAt(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<qint32>(bytes.constData() + at);
}

// Takes at most count UTF-16 units of two bytes each and stops at the first zero unit, so a text
// field that is full to its last unit still ends at its own border.
QString UnitsAt(const QByteArray& bytes, qsizetype at, int count)
{
    QString text;
    for (int i = 0; i < count; ++i) {
        const char16_t unit = qFromLittleEndian<char16_t>(bytes.constData() + at + 2 * i);
        if (unit == 0)
            break;
        text += QChar(unit);
    }
    return text;
}

// The offsets follow from the field sizes. The font record takes 92 bytes, its face name being 32
// units from byte 28; nine words then reach byte 128. Each text field is 82 units, 164 bytes, so
// the header ends at 292 and the footer, after two more words, at 464. Two last words make 472.
TEST(PrintSettingsBlock, DefaultsLieWhereTheFileKeepsThem)
{
    const QByteArray block = PrintSettingsBlock(DefaultPrintSettings(false));
    ASSERT_EQ(block.size(), 472);
    EXPECT_EQ(IntAt(block, 0), 9);       // points
    EXPECT_EQ(IntAt(block, 16), 400);    // weight
    EXPECT_EQ(quint8(block[23]), 128);   // Shift_JIS
    EXPECT_EQ(quint8(block[27]), 0x31);  // fixed pitch, modern family
    EXPECT_EQ(UnitsAt(block, 28, 32), u"ＭＳ ゴシック"_s);
    // The first four words are the margins in tenths of a millimetre, so 50 stands for 5 mm. The
    // layout record further down holds the same margins in whole millimetres.
    const std::array<qint32, 9> words = {50, 100, 50, 100, 1, 1, 1, 1, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(IntAt(block, 92 + 4 * i), words[std::size_t(i)]) << "word " << i;
    EXPECT_EQ(UnitsAt(block, 128, 82), u"FileName = &f  &d &t"_s);
    EXPECT_EQ(IntAt(block, 292), 1);
    EXPECT_EQ(IntAt(block, 296), 1);  // centre
    EXPECT_EQ(UnitsAt(block, 300, 82), u"- &p -"_s);
    EXPECT_EQ(IntAt(block, 464), 0);
    EXPECT_EQ(IntAt(block, 468), 0);

    // The flag swaps the Japanese default font for a Latin one: another face, 10 points in place
    // of 9, and character set 0 in place of 128.
    const PrintSettings english = DefaultPrintSettings(true);
    EXPECT_EQ(english.font.FaceName(), u"Courier New"_s);
    EXPECT_EQ(english.font.height, 10);
    EXPECT_EQ(english.font.charSet, 0);
}

// Three fields are moved off their defaults first, so a reader that only filled in defaults would
// fail the comparison.
TEST(PrintSettingsBlock, ReadsBackAndCutsUnitEighty)
{
    PrintSettings settings = DefaultPrintSettings(false);
    settings.leftMargin = 123;
    settings.lineSpacing = 15;
    settings.footerText = u"頁 &p / &P"_s;
    QByteArray block = PrintSettingsBlock(settings);
    PrintSettings read;
    ASSERT_TRUE(ReadPrintSettingsBlock(block, read));
    EXPECT_EQ(read, settings);

    // A file whose header text fills all 82 units: the text ends at unit 80.
    for (int i = 0; i < 82; ++i)
        qToLittleEndian<char16_t>(u'あ', block.data() + 128 + 2 * i);
    // The block still has its right size, so the read succeeds and only the text is shortened:
    // units 80 and 81 are dropped although they are not zero.
    ASSERT_TRUE(ReadPrintSettingsBlock(block, read));
    EXPECT_EQ(read.headerText, QString(80, u'あ'));

    // The size must be exactly 472: one byte less and one byte more are both refused.
    EXPECT_FALSE(ReadPrintSettingsBlock(block.first(471), read));
    EXPECT_FALSE(ReadPrintSettingsBlock(block + 'x', read));
}

// Measure answers how many bytes the section takes from what is left of the file: 0 when fewer
// than 472 remain, otherwise 472 however many follow. Read accepts trailing bytes too, unlike
// ReadPrintSettingsBlock, and returns the 472 it used, so the next section can start right there.
TEST(PrintSettingsBlock, TheSecondDataFileSectionTakesExactly472Bytes)
{
    CPrtManeger manager;
    EXPECT_EQ(manager.Measure(QByteArray(471, 0)), 0);
    EXPECT_EQ(manager.Measure(QByteArray(600, 0)), 472);
    PrintSettings stored = DefaultPrintSettings(true);
    stored.firstPageNumber = 5;
    EXPECT_EQ(manager.Read(PrintSettingsBlock(stored) + QByteArray(10, 'z')), 472);
    EXPECT_EQ(manager.settings, stored);
}

TEST(PageLayoutRecord, HoldsTheDialogValuesAndBothTexts)
{
    // The settings' tenths of a millimetre become the dialog's whole millimetres here: 50 gives 5
    // and 100 gives 10.
    PageLayoutValues values = LayoutValuesFromSettings(DefaultPrintSettings(false));
    EXPECT_EQ(values.left, 5);
    EXPECT_EQ(values.top, 10);
    EXPECT_EQ(values.headerRadio, 0);
    EXPECT_EQ(values.footerPosition, 1);
    values.headerText = u"&f &p"_s;
    values.footerText = u"- &p -"_s;
    values.charSpacingIndex = 3;
    const QByteArray record = PageLayoutRecord(values);
    // 13 words (52 bytes) and the 92-byte font record put the header text at 144. Both texts are
    // stored at their real length with a closing zero unit: 146 counts the header's, the last 2
    // the footer's, which makes 170 bytes.
    ASSERT_EQ(record.size(), 146 + 2 * 5 + 2 * 6 + 2);
    // The 3 at index 7 is the character spacing index set above, stored as an index and not as a
    // length.
    const std::array<qint32, 13> words = {5, 10, 5, 10, 1, 1, 1, 3, 0, 0, 0, 0, 1};
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(IntAt(record, 4 * i), words[std::size_t(i)]) << "word " << i;
    EXPECT_EQ(IntAt(record, 52), 9);  // the font record's height
    EXPECT_EQ(UnitsAt(record, 144, 6), u"&f &p"_s);
    // The footer's place depends on the header's length: 144 plus five units and the zero unit, 12
    // bytes, gives 156.
    EXPECT_EQ(UnitsAt(record, 156, 7), u"- &p -"_s);
    EXPECT_EQ(IntAt(record, record.size() - 2) & 0xFFFF, 0);

    PageLayoutValues read;
    ASSERT_TRUE(ReadPageLayoutRecord(record, read));
    EXPECT_EQ(read, values);
    // Cut inside the footer text: refused.
    EXPECT_FALSE(ReadPageLayoutRecord(record.first(record.size() - 2), read));

    // The way back to the stored units: 5 mm becomes 50 tenths, and spacing index 3 becomes 15
    // tenths, that is 1.5 mm.
    PrintSettings applied = DefaultPrintSettings(false);
    ApplyLayoutValues(read, applied);
    EXPECT_EQ(applied.leftMargin, 50);
    EXPECT_EQ(applied.charSpacing, 15);
    EXPECT_EQ(applied.headerText, u"&f &p"_s);
}

// An A4 page (210 × 297 mm) at 600 dpi, and a 9-point fixed-pitch font of 75 pixels whose
// half-width cell is 38.
PrinterMetrics A4()
{
    // 210 / 25.4 * 600 = 4960.6 and 297 / 25.4 * 600 = 7015.7, rounded to whole pixels.
    return {600, 600, 4961, 7016, 96};
}
PrintFontMetrics Mono9()
{
    // The height is 9 * 600 / 72 = 75 pixels. The last value marks the font as fixed-pitch, so its
    // width is used without the adjustment that proportional fonts get.
    return {75, 38, true};
}

// Lengths turn into pixels as tenths * dpi / 254 with the fraction dropped. The wrap column of 200
// is wider than the page, so in the first case the paper alone decides the columns.
TEST(PageGeometry, WorksTheCellsOutOfTheMarginsAndTheFont)
{
    CPrtManeger manager;
    manager.settings = DefaultPrintSettings(false);
    ASSERT_TRUE(manager.ComputeGeometry(A4(), Mono9(), 200));
    const PageGeometry& g = manager.Geometry();
    // 5 mm at 600 dpi = 118 pixels; 10 mm = 236.
    EXPECT_EQ(g.left, 118);
    EXPECT_EQ(g.top, 236);
    EXPECT_EQ(g.charAdvance, 38);
    EXPECT_EQ(g.rowAdvance, 75);
    EXPECT_EQ(g.lineNumberCells, 6);
    // (4961 - 236) / 38 = 124 cells, 6 of them for the line numbers.
    EXPECT_EQ(g.columns, 118);
    // Top and bottom margin take 236 pixels each. 6544 / 75 = 87.25, so 87 whole rows fit and the
    // rest stays blank.
    EXPECT_EQ(g.rowsPerPage, (7016 - 472) / 75);

    // The document's wrap column limits the columns.
    ASSERT_TRUE(manager.ComputeGeometry(A4(), Mono9(), 72));
    EXPECT_EQ(manager.Geometry().columns, 72);

    // 1.5 mm more between characters (35 pixels): the line-number column is counted up to whole
    // cells of the wider advance.
    manager.settings.charSpacing = 15;
    // 5 tenths of a millimetre are 11.8 pixels and count as 11, which shows that the fraction is
    // cut and not rounded.
    manager.settings.lineSpacing = 5;
    ASSERT_TRUE(manager.ComputeGeometry(A4(), Mono9(), 200));
    EXPECT_EQ(manager.Geometry().charAdvance, 38 + 35);
    EXPECT_EQ(manager.Geometry().lineNumberCells, 4);  // ceil(228 / 73)
    // 4725 / 73 gives 64 cells. The line numbers take 4 of them, which leaves 60 columns for the
    // text.
    EXPECT_EQ(manager.Geometry().columns, 4725 / 73 - 4);
    EXPECT_EQ(manager.Geometry().rowAdvance, 75 + 11);
}

TEST(PageGeometry, RefusesPagesThatLeaveNoRoom)
{
    struct Case {
        const char* name;
        qint32 left, top, right, bottom;
        int wrap;
    };
    // The second case leaves 4961 - 2 * 2480 = 1 pixel of width, less than one cell. The third
    // leaves 7016 - 2 * 3496 = 24 pixels of height, less than a row of 75. The last has room on
    // the paper but is refused for its wrap column.
    const Case cases[] = {
        {"1000 mm margins", 10000, 10000, 10000, 10000, 200},
        {"left and right meet", 1050, 100, 1050, 100, 200},
        {"no row fits", 50, 1480, 50, 1480, 200},
        {"a wrap column of one", 50, 100, 50, 100, 1},
    };
    for (const Case& c : cases) {
        CPrtManeger manager;
        manager.settings.leftMargin = c.left;
        manager.settings.topMargin = c.top;
        manager.settings.rightMargin = c.right;
        manager.settings.bottomMargin = c.bottom;
        EXPECT_FALSE(manager.ComputeGeometry(A4(), Mono9(), c.wrap)) << c.name;
    }
    // The columns come from a division by the character advance, so a cell width of 0 has to be
    // refused before it.
    CPrtManeger broken;
    EXPECT_FALSE(broken.ComputeGeometry(A4(), {75, 0, true}, 80)) << "a font without width";
}

TEST(PageGeometry, ProportionalFontsWidenTheirAverage)
{
    // The first setting is a factor in tenths, the second is added in pixels afterwards: 30 * 13 /
    // 10 = 39, less 2 gives 37.
    const ScopedSetting adjust(PropAdjustValue, 13);
    const ScopedSetting extra(PropNewAdjustValue, -2);
    CPrtManeger manager;
    ASSERT_TRUE(manager.ComputeGeometry(A4(), {75, 30, false}, 200));
    EXPECT_EQ(manager.GetCharWidth(), 30 * 13 / 10 - 2);
    const ScopedSetting outside(PropAdjustValue, 500);
    ASSERT_TRUE(manager.ComputeGeometry(A4(), {75, 30, false}, 200));
    EXPECT_EQ(manager.GetCharWidth(), 37);  // read as 13
}

// Up to 100 the size is in points and the result is the negative of points * dpi / 72, cut to
// whole pixels: 10 * 300 / 72 = 41.7 gives -41. From 101 up the result keeps the sign of the size
// given and is scaled by the ratio of the two resolutions.
TEST(PageGeometry, FontHeights)
{
    EXPECT_EQ(PrintFontHeight(9, 600, 96), -75);
    EXPECT_EQ(PrintFontHeight(10, 300, 96), -41);
    EXPECT_EQ(PrintFontHeight(100, 600, 96), -833);
    // Hundredths of a point from 101 up: MulDiv(600, 10, 96) rounds 62.5 up.
    EXPECT_EQ(PrintFontHeight(1000, 600, 96), 63);
    EXPECT_EQ(PrintFontHeight(-1000, 600, 96), -63);
    EXPECT_EQ(PrintFontHeight(101, 600, 120), 5);
}

// A form feed mark on a row means that this row begins a new page. It adds no page where one
// begins anyway, at row 0 or right after a full page. After a form feed the rows are counted
// afresh: with 3 per page and a mark on row 1, row 0 stands alone and rows 1 to 3 follow.
TEST(PrintPages, CountsAndRowsWithAndWithoutFormFeeds)
{
    struct Case {
        const char* name;
        int rows;
        int perPage;
        std::vector<int> formFeeds;
        std::vector<std::pair<int, int>> pages;
    };
    const Case cases[] = {
        {"empty", 0, 5, {}, {}},
        {"one partial page", 3, 5, {}, {{0, 2}}},
        {"exactly two pages", 10, 5, {}, {{0, 4}, {5, 9}}},
        {"a last partial page", 11, 5, {}, {{0, 4}, {5, 9}, {10, 10}}},
        {"a form feed starts a page", 6, 10, {3}, {{0, 2}, {3, 5}}},
        {"two in a row give an empty page", 6, 10, {2, 3}, {{0, 1}, {2, 2}, {3, 5}}},
        {"none after a full page", 6, 3, {3}, {{0, 2}, {3, 5}}},
        {"at the very start", 4, 10, {0}, {{0, 3}}},
        {"and the page still fills up", 9, 3, {1}, {{0, 0}, {1, 3}, {4, 6}, {7, 8}}},
    };
    for (const Case& c : cases) {
        // One mark for each row. The separate flag tells the page functions whether there is any
        // mark at all.
        std::vector<bool> feeds(std::size_t(c.rows), false);
        for (int row : c.formFeeds)
            feeds[std::size_t(row)] = true;
        const bool any = !c.formFeeds.empty();
        EXPECT_EQ(CountPrintPages(c.rows, c.perPage, any, feeds), int(c.pages.size())) << c.name;
        for (int page = 0; page < int(c.pages.size()); ++page) {
            PrintPageRange range;
            ASSERT_TRUE(FindPrintPageRows(c.rows, c.perPage, any, feeds, page, range)) << c.name << " " << page;
            EXPECT_EQ(range.first, c.pages[std::size_t(page)].first) << c.name << " page " << page;
            EXPECT_EQ(range.last, c.pages[std::size_t(page)].second) << c.name << " page " << page;
        }
        // The page index equal to the count must be refused, which ties FindPrintPageRows to
        // CountPrintPages. For the empty document that is page 0 already.
        PrintPageRange beyond;
        EXPECT_FALSE(FindPrintPageRows(c.rows, c.perPage, any, feeds, int(c.pages.size()), beyond)) << c.name;
    }
}

// Upper and lower case count as the same macro, so in "&P / &P" the second one stays as text. A
// doubled & is no escape: in "&&p" the first stays and the second still starts the macro.
TEST(HeaderFooter, ReplacesTheFirstOfEachMacroOnce)
{
    struct Case {
        const char* format;
        const char* expected;
    };
    const Case cases[] = {
        {"&p / &P", "3 / &P"},
        {"&P / &P", "3 / &P"},
        {"&p&p", "3&p"},
        {"- &p -", "- 3 -"},
        {"FileName = &f  &d &t", "FileName = 挨拶.txt  26/12/18 21:05:03"},
        {"&F &D &T", "挨拶.txt 26/12/18 21:05:03"},
        {"&t&d&f&p", "21:05:0326/12/18挨拶.txt3"},
        {"&&p", "&3"},
        {"no macro & here", "no macro & here"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExpandHeaderFooter(QString::fromUtf8(c.format), 3, u"挨拶.txt"_s, u"26/12/18"_s, u"21:05:03"_s),
                  QString::fromUtf8(c.expected))
            << c.format;
    }
    // A title that holds a macro is printed as it stands.
    EXPECT_EQ(ExpandHeaderFooter(u"&f &p"_s, 1, u"&p&d"_s, u"D"_s, u"T"_s), u"&p&d 1"_s);
    // With first page number 5 the first page's footer.
    EXPECT_EQ(ExpandHeaderFooter(u"- &p -"_s, 1 + 5 - 1, {}, {}, {}), u"- 5 -"_s);
}

// The flag chooses the English forms: month first and a 12-hour clock, on which seven minutes past
// midnight is 12:07 AM. The other form puts the year first and uses 24 hours.
TEST(HeaderFooter, DateTimeAndLineNumberForms)
{
    const QDateTime evening(QDate(2026, 12, 18), QTime(21, 5, 3));
    EXPECT_EQ(PrintDateTimeTexts(evening, false).date, u"26/12/18"_s);
    EXPECT_EQ(PrintDateTimeTexts(evening, false).time, u"21:05:03"_s);
    EXPECT_EQ(PrintDateTimeTexts(evening, true).date, u"12/18/26"_s);
    EXPECT_EQ(PrintDateTimeTexts(evening, true).time, u"09:05:03 PM"_s);
    EXPECT_EQ(PrintDateTimeTexts(QDateTime(QDate(2026, 1, 2), QTime(0, 7, 0)), true).time, u"12:07:00 AM"_s);
    // Padded with zeros to five digits and followed by a blank, which gives the six cells the page
    // geometry sets aside. A longer number keeps all its digits.
    EXPECT_EQ(PrintedLineNumber(1), u"00001 "_s);
    EXPECT_EQ(PrintedLineNumber(30000), u"30000 "_s);
    EXPECT_EQ(PrintedLineNumber(130000), u"130000 "_s);
}

// Both default faces map to the packaged font, and the match ignores case. An unlisted face passes
// through unchanged.
TEST(PrinterFaces, StoredFacesMapToAPackagedMonospaceAndOthersStay)
{
    EXPECT_EQ(PrinterFaceFor(u"ＭＳ ゴシック"_s), u"Noto Sans Mono CJK JP"_s);
    EXPECT_EQ(PrinterFaceFor(u"courier new"_s), u"Noto Sans Mono CJK JP"_s);
    EXPECT_EQ(PrinterFaceFor(u"DejaVu Sans Mono"_s), u"DejaVu Sans Mono"_s);
}

}  // namespace
