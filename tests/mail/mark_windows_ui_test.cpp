/*
 * Drives the mark windows without a user: the settings page, the three kinds of mark menu and the
 * icon button. Before each test the fixture loads the custom marks into the shared
 * TheMarkManager(), and afterwards it puts the old ones back. The page works on its own copy:
 * marks, markX and markY are set first, OnInitDialog fills the controls from them, and OnOK checks
 * the input and writes it back or refuses. The menus take names and colours from the shared table,
 * and their items are painted into images whose pixels are compared.
 */
#include "mail/mark_icon_widgets.h"
#include "mail/mark_manager.h"
#include "mail/mark_menu_widgets.h"
#include "mail/mark_page.h"

#include "fake_menu_services.h"
#include "foundation/device_units.h"
#include "foundation/mailer_settings.h"
#include "foundation/window_helpers_widgets.h"
#include "platform/beep.h"
#include "support/beep_counter.h"
#include "support/modal_dialog_driver.h"
#include "support/test_files.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class MarkWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Taken before the read: TearDown runs even when the assertion below fails, and then it
        // has to find the old marks here.
        saved_ = TheMarkManager().Marks();
        // Marks a user set up: Japanese names, one disabled.
        const QByteArray section = ReadAll(QString::fromUtf8(KORVI_TEST_DATA "/marks-custom.bin"));
        ASSERT_EQ(TheMarkManager().ReadSection(section), section.size());
    }
    void TearDown() override { TheMarkManager().CopyMarks(saved_); }

    // Controls are found by object name, which is the control id in decimal. The check is an
    // EXPECT since ASSERT needs a function without a result.
    template <typename T>
    static T* Control(QWidget* window, int id)
    {
        T* control = window->findChild<T*>(QString::number(id));
        EXPECT_NE(control, nullptr) << id;
        return control;
    }

    FakeMenuServices services{QString()};
    MarkTable saved_;
    BeepCounter refusalBeeps_;
};

// The colours an item's picture holds in a rectangle.
QSet<QRgb> ColoursIn(const QImage& image, const QRect& area)
{
    QSet<QRgb> colours;
    // bottom() and right() name the last row and column inside, hence <=: a height of 20 covers
    // rows 0 to 19. The mask drops alpha, so colours compare as RRGGBB.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            colours.insert(image.pixel(x, y) & 0xFFFFFF);
    }
    return colours;
}

QImage DrawnItem(const CMarkMenu& menu, int index, bool selected, const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    menu.DrawItem(painter, index, QRect(QPoint(0, 0), size), selected);
    return image;
}

}  // namespace

TEST_F(MarkWindows, PageKeepsAnOverlongNameAndSelectsIt)
{
    CMarkPage page;
    page.marks = TheMarkManager().Marks();
    page.OnInitDialog();
    page.show();
    auto* third = Control<QLineEdit>(&page, CMarkPage::kFirstNameEditId + 2);
    ASSERT_EQ(third->text(), u"保留"_s);
    // 81 characters are one more than the page takes. The refusal beeps once, selects the text in
    // its field and leaves the stored name alone; 80 pass below.
    third->setText(QString(81, u'長'));
    EXPECT_FALSE(page.OnOK());
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(third->selectedText(), QString(81, u'長'));
    EXPECT_EQ(page.focusWidget(), third);
    EXPECT_EQ(page.marks[2].name, u"保留"_s);

    third->setText(QString(80, u'長'));
    // Control ids run in step with the mark index: the first id + 2 belongs to the third mark,
    // which the fixture data holds as disabled.
    Control<QCheckBox>(&page, CMarkPage::kFirstEnabledCheckId + 2)->setChecked(true);
    Control<QCheckBox>(&page, CMarkPage::kFirstBackgroundCheckId + 0)->setChecked(true);
    EXPECT_TRUE(page.OnOK());
    EXPECT_EQ(page.marks[2].name, QString(80, u'長'));
    EXPECT_EQ(page.marks[2].enabled, 1);
    EXPECT_EQ(page.marks[0].background, 1);
    // The second text is not on the page and stays as it was.
    EXPECT_EQ(page.marks[2].secondText, u"来週まで"_s);
}

TEST_F(MarkWindows, PageTakesToolMarksFromOneToEight)
{
    CMarkPage page;
    page.markX = 3;
    page.markY = 8;
    page.OnInitDialog();
    auto* x = Control<QLineEdit>(&page, CMarkPage::kMarkXEditId);
    auto* y = Control<QLineEdit>(&page, CMarkPage::kMarkYEditId);
    EXPECT_EQ(x->text(), u"3"_s);
    EXPECT_EQ(Control<QScrollBar>(&page, CMarkPage::kMarkYSpinId)->value(), 8);

    struct Case {
        const char* x;
        const char* y;
        bool accepted;
    };
    // 0 and 9 lie just outside the range and an empty field is no number. The last pair is
    // accepted after three refusals, so 4 and 5 are what the page holds in the end.
    const Case cases[] = {{"1", "8", true}, {"0", "2", false}, {"9", "2", false}, {"2", "", false}, {"4", "5", true}};
    for (const Case& c : cases) {
        beeps = 0;
        x->setText(QString::fromUtf8(c.x));
        y->setText(QString::fromUtf8(c.y));
        EXPECT_EQ(page.OnOK(), c.accepted) << c.x << "," << c.y;
        EXPECT_EQ(beeps, c.accepted ? 0 : 1) << c.x << "," << c.y;
    }
    EXPECT_EQ(page.markX, 4);
    EXPECT_EQ(page.markY, 5);

    // The up-down moves the number within 1 to 8.
    auto* spin = Control<QScrollBar>(&page, CMarkPage::kMarkXSpinId);
    EXPECT_EQ(spin->minimum(), 1);
    EXPECT_EQ(spin->maximum(), 8);
    spin->setValue(7);
    EXPECT_EQ(x->text(), u"7"_s);
}

TEST_F(MarkWindows, ColourButtonChoosesFromTheColourDialog)
{
    CMarkPage page;
    page.marks = TheMarkManager().Marks();
    page.OnInitDialog();
    // The driver has to exist before the click, which does not return until the colour dialog is
    // closed.
    ModalDialogDriver driver(
        [](QDialog* dialog) {
            auto* chooser = qobject_cast<QColorDialog*>(dialog);
            ASSERT_NE(chooser, nullptr);
            EXPECT_EQ(chooser->currentColor(), QColor(0, 90, 200));
            chooser->setCurrentColor(QColor(10, 20, 30));
        },
        ModalDialogDriver::Then::Accept);
    Control<QPushButton>(&page, CMarkPage::kFirstColorButtonId + 1)->click();
    EXPECT_EQ(driver.inspected, 1);
    // Red is the lowest byte: 10, 20, 30 are 0x0A, 0x14, 0x1E and give 0x001E140A.
    EXPECT_EQ(page.marks[1].colour, 0x001E140Au);
    EXPECT_EQ(TheMarkManager().Marks()[1].colour, 0x00C85A00u);  // only the page's copy changed
}

TEST_F(MarkWindows, MenusCarryTheMarkCommandsWithTheirKeys)
{
    CMarkMenu set(CMarkMenu::SetMark);
    CMarkMenu go(CMarkMenu::GoToMark);
    CMarkMenu names(CMarkMenu::Names);
    ASSERT_EQ(set.actions().size(), 9);
    // The ids form two runs, 33749 to 33756 for setting and 33757 to 33764 for going to a mark;
    // the ninth entries follow with 33765 and 33766.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(set.actions()[i]->objectName(), QString::number(33749 + i));
        EXPECT_EQ(go.actions()[i]->objectName(), QString::number(33757 + i));
    }
    EXPECT_EQ(set.actions()[8]->objectName(), u"33765"_s);
    EXPECT_EQ(go.actions()[8]->objectName(), u"33766"_s);
    EXPECT_EQ(set.GetItemText(0), u"マーク1を付ける   Ctrl+1"_s);
    EXPECT_EQ(go.GetItemText(8), u"前のマーク付きメールを表示   Ctrl+Shift+M"_s);
    EXPECT_TRUE(set.GetItemText(9).isEmpty());
    EXPECT_TRUE(names.GetItemText(0).isEmpty());
    EXPECT_EQ(names.actions().size(), 9);

    // Kind 1 and 2 items are as wide as the widest command text, kind 0 as the widest name.
    const QFontMetrics metrics(MarkMenuDialogFont());
    const int height = ScalePointsToDevice(ScreenResolution(), DlgFontPoint + 2);
    EXPECT_EQ(go.MeasureItem(0), QSize(metrics.horizontalAdvance(go.GetItemText(8)) + 22, height));
    int width = 0;
    EXPECT_EQ(TheMarkManager().GetWidestNameWidth(width), height);
    // This name belongs to a disabled mark, so disabled marks count for the width as well.
    EXPECT_EQ(width, metrics.horizontalAdvance(u"旅行の計画"_s) + 22);
    EXPECT_EQ(names.MeasureItem(3), QSize(width, height));
}

TEST_F(MarkWindows, ItemsShowTheirSwatchAndGreyOutDisabledMarks)
{
    CMarkMenu names(CMarkMenu::Names);
    const QSize size(160, 20);
    const QColor grey = names.palette().color(QPalette::Disabled, QPalette::Text);
    const QColor ink = names.palette().color(QPalette::WindowText);
    // Leaves out the swatch, whose own colours would mix into the sets checked below.
    const QRect text(CMarkMenu::kSwatchWidth + 4, 0, size.width() - CMarkMenu::kSwatchWidth - 4, size.height());

    const QImage enabled = DrawnItem(names, 0, false, size);
    EXPECT_EQ(enabled.pixel(9, 10) & 0xFFFFFF, QColor(220, 20, 60).rgb() & 0xFFFFFF);  // inside the swatch
    EXPECT_EQ(enabled.pixel(1, 1) & 0xFFFFFF, 0u);                                     // its black frame
    EXPECT_TRUE(ColoursIn(enabled, text).contains(ink.rgb() & 0xFFFFFF));
    EXPECT_FALSE(ColoursIn(enabled, text).contains(grey.rgb() & 0xFFFFFF));

    const QImage disabled = DrawnItem(names, 2, false, size);  // "保留" is disabled
    EXPECT_EQ(disabled.pixel(9, 10) & 0xFFFFFF, QColor(128, 0, 128).rgb() & 0xFFFFFF);
    EXPECT_TRUE(ColoursIn(disabled, text).contains(grey.rgb() & 0xFFFFFF));
    EXPECT_FALSE(ColoursIn(disabled, text).contains(ink.rgb() & 0xFFFFFF));

    // The selected item fills its text area with the highlight; the extra item has no frame.
    const QImage selected = DrawnItem(names, 1, true, size);
    // Near the right edge, past the end of a short name, the pixel shows the fill alone.
    EXPECT_EQ(selected.pixel(size.width() - 2, 1) & 0xFFFFFF,
              names.palette().color(QPalette::Highlight).rgb() & 0xFFFFFF);
    // Index 8 comes after the eight marks. A mark has black at this pixel, the extra item the
    // plain window colour.
    const QImage extra = DrawnItem(names, 8, false, size);
    EXPECT_EQ(extra.pixel(1, 1) & 0xFFFFFF, names.palette().color(QPalette::Window).rgb() & 0xFFFFFF);
}

TEST_F(MarkWindows, IconButtonDrawsItsIconInTheCorner)
{
    CMarkIcon icon;
    icon.resize(20, 20);
    // grab() renders the widget although it was not shown.
    const QImage picture = icon.grab().toImage();
    EXPECT_EQ(picture.pixel(4, 2) & 0xFFFFFF, 0xDC0000u);
}
