// The editor's print rows at the print column count, the pages they fill, and pages printed into
// a PDF file read back with pdftotext: line numbers, rules, form feeds, selections and texts too
// long to print at once.
#include "editor/print/print_job_window.h"
#include "editor/print/prt_maneger.h"

#include "editor_input_fixture.h"
#include "support/modal_recorder.h"

#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

class PrintRows : public EditorInputTest {
protected:
    void SetUp() override
    {
        EditorInputTest::SetUp();
        saved_ = ThePrtManeger().settings;
        ThePrtManeger().settings = DefaultPrintSettings(false);
    }
    void TearDown() override
    {
        ThePrtManeger().EndPrinting();
        ThePrtManeger().settings = saved_;
        EditorInputTest::TearDown();
    }

    // A4 at 600 dpi, a 9-point cell of 38 × 75 pixels, columns limited to wrap.
    void Geometry(int wrap)
    {
        ASSERT_TRUE(ThePrtManeger().ComputeGeometry({600, 600, 4961, 7016, 96}, {75, 38, true}, wrap));
    }

    std::vector<quint32> Starts() const { return ThePrtManeger().RowStarts(); }

    // Every page of the prepared job printed into a PDF; its text as pdftotext reads it (empty
    // when pdftotext is not there).
    QString PrintToPdf(CTesmoEV& editor, bool selectionOnly, int* pages = nullptr)
    {
        const QString path = dir_.filePath(u"out.pdf"_s);
        QPdfWriter writer(path);
        writer.setResolution(600);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QFont font;
        int count = 0;
        EXPECT_TRUE(PreparePrintDevice(writer, editor, selectionOnly, font, count));
        if (pages)
            *pages = count;
        {
            QPainter painter(&writer);
            for (int page = 1; page <= count; ++page) {
                if (page > 1)
                    writer.newPage();
                PrintHeaderFooterBand(0, painter, page, u"挨拶.txt"_s, {u"26/12/18"_s, u"09:30:00"_s}, font);
                painter.setFont(font);
                editor.PrintPage(page - 1, painter);
                PrintHeaderFooterBand(1, painter, page, u"挨拶.txt"_s, {u"26/12/18"_s, u"09:30:00"_s}, font);
            }
        }
        const QString tool = QStandardPaths::findExecutable(u"pdftotext"_s);
        if (tool.isEmpty())
            return {};
        QProcess run;
        run.start(tool, {u"-raw"_s, u"-enc"_s, u"UTF-8"_s, path, u"-"_s});
        run.waitForFinished(60000);
        // The font's shared glyphs read back as their compatibility forms (the Kangxi radical for 行):
        // the normal form gives the text that was printed.
        // pdftotext also guesses a space between wide glyphs that stand a cell apart.
        QString text = QString::fromUtf8(run.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
        for (qsizetype i = text.size() - 2; i > 0; --i) {
            if (text[i] == u' ' && text[i - 1].unicode() >= 0x2E80 && text[i + 1].unicode() >= 0x2E80)
                text.remove(i, 1);
        }
        return text;
    }

    PrintSettings saved_;
    QTemporaryDir dir_;
};

TEST_F(PrintRows, RowsBreakAtThePrintColumnCount)
{
    CTesmoEV& editor = Open(QString(100, u'a') + u"\r\n"_s + u"日本語の行\r\nb"_s);
    Geometry(40);
    ASSERT_TRUE(editor.PreparePrintLines(false));
    EXPECT_EQ(Starts(), (std::vector<quint32>{0, 40, 80, 102, 109}));
    // The window keeps its own wrap column.
    EXPECT_EQ(editor.WrapColumn(), 80u);
    EXPECT_EQ(editor.GetPrintPageCount(), 1);

    CTesmoEV& empty = Open(QString());
    Geometry(40);
    ASSERT_TRUE(empty.PreparePrintLines(false));
    EXPECT_TRUE(Starts().empty());
    EXPECT_EQ(empty.GetPrintPageCount(), 0);
}

TEST_F(PrintRows, FormFeedsStartPages)
{
    CTesmoEV& editor = Open(u"一\r\n\f二\r\n\f\r\n\f三"_s);
    Geometry(80);
    ASSERT_TRUE(editor.PreparePrintLines(false));
    ASSERT_EQ(editor.GetPrintPageCount(), 4);
    int first = -1;
    int last = -1;
    ASSERT_TRUE(editor.GetPrintPageRows(2, first, last));
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 2);
    EXPECT_FALSE(editor.GetPrintPageRows(4, first, last));
}

TEST_F(PrintRows, ThePrintedPageHoldsNumbersTextHeaderAndFooter)
{
    QStringList lines;
    for (int i = 1; i <= 120; ++i)
        lines << u"議事録 %1 行目 minutes"_s.arg(i);
    CTesmoEV& editor = Open(lines.join(u"\r\n"_s));
    ThePrtManeger().settings.headerText = u"&f &p"_s;
    ThePrtManeger().settings.firstPageNumber = 5;
    int pages = 0;
    const QString text = PrintToPdf(editor, false, &pages);
    const int perPage = ThePrtManeger().Geometry().rowsPerPage;
    ASSERT_GT(perPage, 1);
    EXPECT_EQ(pages, (120 + perPage - 1) / perPage);
    ASSERT_GE(pages, 2);
    if (text.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_TRUE(text.contains(u"挨拶.txt 5"_s)) << text.left(400).toStdString();
    EXPECT_TRUE(text.contains(u"挨拶.txt 6"_s));
    EXPECT_TRUE(text.contains(u"- 5 -"_s));
    EXPECT_TRUE(text.contains(u"- 6 -"_s));
    EXPECT_TRUE(text.contains(u"00001 議事録 1 行目 minutes"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"00120 議事録 120 行目 minutes"_s));
}

TEST_F(PrintRows, ASelectionIsNumberedFromTheFirstLineNumber)
{
    CTesmoEV& editor = Open(u"一行目\r\n二行目\r\n三行目\r\n四行目\r\n"_s);
    ThePrtManeger().settings.firstLineNumber = 1;
    editor.SelectRange(10, 20);  // 三行目 and 四行目
    const QString text = PrintToPdf(editor, true);
    EXPECT_EQ(Starts().front(), 10u);
    if (text.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_TRUE(text.contains(u"00001 三行目"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"00002 四行目"_s));
    EXPECT_FALSE(text.contains(u"一行目"_s));
}

TEST_F(PrintRows, ControlsPrintAsBlanksAndABackspaceLineAsARule)
{
    CTesmoEV& editor = Open(u"上\x01\t下\r\n\b\r\n終わり"_s);
    const QString text = PrintToPdf(editor, false);
    if (text.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_TRUE(text.contains(u"00001 上"_s));
    EXPECT_TRUE(text.contains(u"00003 終わり"_s));
    EXPECT_FALSE(text.contains(QChar(8)));
    EXPECT_FALSE(text.contains(QChar(1)));
}

TEST_F(PrintRows, TooManyRowsAreRefusedAndOneFewerPrints)
{
    // 99,999 rows of controls and rule lines: laid out, counted, first and last page printed.
    QString text;
    text.reserve(99999 * 4);
    for (int i = 0; i < 99999; ++i)
        text += i % 3 == 0 ? u"\b\r\n"_s : u"\x01x\r\n"_s;
    text.chop(2);
    CTesmoEV& editor = Open(text);
    Geometry(80);
    ASSERT_TRUE(editor.PreparePrintLines(false));
    EXPECT_EQ(Starts().size(), 99999u);
    const int rowsPerPage = ThePrtManeger().Geometry().rowsPerPage;
    EXPECT_EQ(editor.GetPrintPageCount(), (99999 + rowsPerPage - 1) / rowsPerPage);
    QPdfWriter writer(dir_.filePath(u"big.pdf"_s));
    writer.setResolution(600);
    {
        QPainter painter(&writer);
        editor.PrintPage(0, painter);
        writer.newPage();
        editor.PrintPage(editor.GetPrintPageCount() - 1, painter);
    }

    // One row more: refused, with the message that says to print in parts.
    CTesmoEV& bigger = Open(text + u"\r\nx"_s);
    ModalRecorder boxes;
    QFont font;
    int pages = 0;
    QPdfWriter refused(dir_.filePath(u"refused.pdf"_s));
    refused.setResolution(600);
    EXPECT_FALSE(PreparePrintDevice(refused, bigger, false, font, pages));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.texts().front().contains(u"一度に印刷する行数が大きすぎて"_s));
    EXPECT_TRUE(Starts().empty());
}

TEST_F(PrintRows, MarginsThatLeaveNoRoomAreRefusedWithAMessage)
{
    CTesmoEV& editor = Open(u"本文"_s);
    ThePrtManeger().settings.leftMargin = 10000;
    ThePrtManeger().settings.rightMargin = 10000;
    ModalRecorder boxes;
    QPdfWriter writer(dir_.filePath(u"none.pdf"_s));
    QFont font;
    int pages = 0;
    EXPECT_FALSE(PreparePrintDevice(writer, editor, false, font, pages));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.texts().front().contains(u"余白が大きすぎる"_s));
}

}  // namespace
