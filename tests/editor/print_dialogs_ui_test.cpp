// The page layout dialog and the print preview: pictures with Japanese and English data, the
// dialog driven from the keyboard, its values back into the settings, a played layout record, and
// the preview's print button, which is off inside a separate composition window.
#include "editor/print/ed_preview_window.h"
#include "editor/print/page_layout_dialog.h"
#include "editor/print/print_job_window.h"

#include "editor_input_fixture.h"
#include "support/screenshot_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

using namespace Qt::StringLiterals;

namespace {

// The dialogs name each control with its decimal id, so a control is found by that name and its
// type. The result is null when no such child exists or it has another type.
template <typename T>
T* PrintControl(QWidget* dialog, int id)
{
    return dialog->findChild<T*>(QString::number(id));
}

// The print settings live in one shared manager, so each test starts from the defaults and the
// earlier settings are put back afterwards.
class PrintDialogs : public EditorInputTest {
protected:
    void SetUp() override
    {
        EditorInputTest::SetUp();
        saved_ = ThePrtManeger().settings;
        ThePrtManeger().settings = DefaultPrintSettings(false);
    }
    void TearDown() override
    {
        // Ends any job a test has prepared before the settings are restored, so it leaves no print
        // state to the next test.
        ThePrtManeger().EndPrinting();
        ThePrtManeger().settings = saved_;
        EditorInputTest::TearDown();
    }
    PrintSettings saved_;
};

TEST_F(PrintDialogs, PageLayoutPictures)
{
    PageLayoutValues values = LayoutValuesFromSettings(DefaultPrintSettings(false));
    {
        // The inner scope closes the first dialog before the second is shown.
        CPageLayout dialog(values);
        dialog.show();
        Pump();
        Shoot(&dialog, u"page_layout_dialog_110"_s);
    }
    values.headerText = u"Minutes of the meeting — &f (page &p)"_s;
    values.footerText = u"Confidential &d"_s;
    values.headerPosition = HeaderRight;
    values.footerRadio = 1;
    values.lineSpacingIndex = 3;
    CPageLayout english(values);
    english.show();
    Pump();
    Shoot(&english, u"page_layout_dialog_110_english"_s);
}

TEST_F(PrintDialogs, PageLayoutByKeyboardGivesTheSettingsBack)
{
    CPageLayout dialog(LayoutValuesFromSettings(DefaultPrintSettings(false)));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Without an active window QApplication::focusWidget() is null, and the focus checks below
    // could not pass.
    QApplication::setActiveWindow(&dialog);
    // Alt+T: the top margin.
    QTest::keyClick(&dialog, Qt::Key_T, Qt::AltModifier);
    auto* top = PrintControl<QSpinBox>(&dialog, CPageLayout::TopId);
    ASSERT_EQ(QApplication::focusWidget(), top);
    // Selects the old number so that typing replaces it instead of adding digits to it.
    top->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), u"25"_s);
    // Alt+J: the header text.
    QTest::keyClick(&dialog, Qt::Key_J, Qt::AltModifier);
    auto* header = PrintControl<QLineEdit>(&dialog, CPageLayout::HeaderTextId);
    ASSERT_EQ(QApplication::focusWidget(), header);
    header->selectAll();
    QTest::keyClicks(header, u"&f &p"_s);
    // Alt+O: line numbers off; Alt+C: character spacing one step up.
    QTest::keyClick(&dialog, Qt::Key_O, Qt::AltModifier);
    auto* numbers = PrintControl<QCheckBox>(&dialog, CPageLayout::LineNumbersId);
    // A mnemonic clicks its check box after the button's short press animation.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !numbers->isChecked(); }, 2000));
    QTest::keyClick(&dialog, Qt::Key_C, Qt::AltModifier);
    // Alt+C has put the focus on the spacing list, and Down moves it from entry 0 to entry 1.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    const PageLayoutValues values = dialog.Values();
    EXPECT_EQ(values.top, 25);
    EXPECT_EQ(values.headerText, u"&f &p"_s);
    EXPECT_EQ(values.lineNumbers, 0);
    EXPECT_EQ(values.charSpacingIndex, 1);

    PrintSettings settings = DefaultPrintSettings(false);
    // The dialog's margins are a tenth of the stored unit, so 25 becomes 250. Spacing is shown as
    // a list index and stored as a value: index 1 becomes 5.
    ApplyLayoutValues(values, settings);
    EXPECT_EQ(settings.topMargin, 250);
    EXPECT_EQ(settings.charSpacing, 5);
    EXPECT_EQ(settings.lineNumbers, 0);

    // Header text is kept to 80 characters.
    header->setText(QString(100, u'x'));
    EXPECT_EQ(dialog.Values().headerText.size(), 80);
}

TEST_F(PrintDialogs, OkWithoutASpacingBeepsAndStaysOpen)
{
    CPageLayout dialog(LayoutValuesFromSettings(DefaultPrintSettings(false)));
    dialog.show();
    // Index -1 leaves the list with no entry chosen, which is the state OK has to refuse.
    PrintControl<QComboBox>(&dialog, CPageLayout::LineSpacingId)->setCurrentIndex(-1);
    // The OK button has id 1. The refusal shows as a single beep with the dialog still open.
    PrintControl<QPushButton>(&dialog, 1)->click();
    EXPECT_EQ(beepCount, 1);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(PrintDialogs, APlayedLayoutRecordIsAppliedWithoutAWindow)
{
    PageLayoutValues values = LayoutValuesFromSettings(DefaultPrintSettings(false));
    values.left = 20;
    values.footerText = u"頁 &p"_s;
    const QByteArray played = PageLayoutRecord(values);
    QByteArray recorded;
    // With a record to play, the layout is taken from its bytes and no dialog is needed, so the
    // parent may be null. The values go straight into the shared settings, left 20 becoming 200,
    // and the same record is written out again.
    ASSERT_TRUE(RunPageLayout(nullptr, &played, &recorded));
    EXPECT_EQ(ThePrtManeger().settings.leftMargin, 200);
    EXPECT_EQ(ThePrtManeger().settings.footerText, u"頁 &p"_s);
    EXPECT_EQ(recorded, played);
    // A record one byte short must be refused as a whole. The null third argument shows that
    // recording is optional.
    const QByteArray broken = played.first(played.size() - 1);
    EXPECT_FALSE(RunPageLayout(nullptr, &broken, nullptr));
}

TEST_F(PrintDialogs, PreviewPictureAndItsPrintButton)
{
    QStringList lines;
    for (int i = 1; i <= 60; ++i)
        lines << u"第%1項 打ち合わせの議事録 / minutes of the meeting"_s.arg(i);
    CTesmoEV& editor = Open(lines.join(u"\r\n"_s));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QFont font;
    int pages = 0;
    // Fills in the font and the page count and prepares the editor's print rows. It has to run
    // before the painting function, which captures both by reference.
    ASSERT_TRUE(PreparePrintDevice(printer, editor, false, font, pages));
    // Draws the whole job on the printer it is given. Pages count from 1 for the header and footer
    // but from 0 for PrintPage. A new page is started before every page except the first, as the
    // painter already begins on one.
    auto paint = [&](QPrinter* target) {
        QPainter painter(target);
        for (int page = 1; page <= pages; ++page) {
            if (page > 1)
                target->newPage();
            // Band 0 is the header and band 1 the footer; the body's font is set again between
            // them, before the rows are drawn.
            PrintHeaderFooterBand(0, painter, page, u"議事録.txt"_s, {u"26/12/18"_s, u"09:30:00"_s}, font);
            painter.setFont(font);
            editor.PrintPage(page - 1, painter);
            PrintHeaderFooterBand(1, painter, page, u"議事録.txt"_s, {u"26/12/18"_s, u"09:30:00"_s}, font);
        }
    };
    int printed = 0;
    // The callback stands for the real printing and only counts. The last argument decides whether
    // the print button is enabled.
    EdPreviewWindow window(
        &printer, paint, [&] { ++printed; }, true);
    window.show();
    Pump(200);
    // The preview's page count comes from running the painting function, so it must match the
    // number prepared above.
    EXPECT_EQ(window.View()->pageCount(), pages);
    EXPECT_GE(pages, 1);
    Shoot(&window, u"ed_preview_window"_s);
    ASSERT_TRUE(window.PrintButton()->isEnabled());
    // Pressing the button runs the callback once and closes the preview.
    window.PrintButton()->click();
    EXPECT_EQ(printed, 1);
    EXPECT_FALSE(window.isVisible());

    // The same job with the last argument false: the preview still opens and can be read, but its
    // print button is disabled.
    EdPreviewWindow insideEditFrame(
        &printer, paint, [&] { ++printed; }, false);
    insideEditFrame.show();
    EXPECT_FALSE(insideEditFrame.PrintButton()->isEnabled());
    // Close by keyboard.
    QTest::keyClick(&insideEditFrame, Qt::Key_Escape);
    EXPECT_FALSE(insideEditFrame.isVisible());
}

}  // namespace
