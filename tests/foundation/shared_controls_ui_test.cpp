/*
 * Drives the input and error dialogs, the list control and the painting helpers, and checks the
 * state or pixels they leave. The dialog tests set public fields, call OnInitDialog to carry them
 * into the child widgets, then find those widgets by id. The list tests hand tables and row
 * numbers to the model and read cells back. The drawing tests paint into a memory image and
 * compare single pixels, so one that still has the fill colour was not painted.
 */
#include "foundation/drawing_widgets.h"
#include "foundation/input_dialog.h"
#include "foundation/shared_controls_widgets.h"
#include "foundation/system_helpers.h"
#include "support/scoped_install.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Counts the beep given on refused text, so the test can tell a refusal from a key that did
// nothing.
class BeepCounter : public MainWindowServices {
public:
    int beeps = 0;
    bool AttachPaneHasItems() override { return true; }
    void Beep() override { ++beeps; }
};

// Works because the child widgets carry their control id, in decimal, as object name. The result
// is null when no child has both that name and type T.
template <typename T>
T* Control(QWidget* dialog, int id)
{
    return dialog->findChild<T*>(QString::number(id));
}

TEST(CInputDialog, EmptyTextCannotBeAcceptedAndEnterEscWork)
{
    BeepCounter services;
    const ScopedInstall installedServices(SetMainWindowServices, &services);
    CInputDialog dialog;
    dialog.m_title = u"フォルダ名の変更"_s;
    dialog.m_text = u"受信箱"_s;
    dialog.OnInitDialog();
    dialog.show();
    QApplication::processEvents();
    auto* edit = Control<QLineEdit>(&dialog, CInputDialog::kEditId);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(dialog.windowTitle(), u"フォルダ名の変更"_s);
    EXPECT_EQ(edit->selectedText(), u"受信箱"_s);
    EXPECT_EQ(edit->maxLength(), 200);

    // Return on an empty edit must leave the dialog open and beep exactly once. The edit stays
    // usable, so the same dialog can then be accepted, and m_text takes the new text.
    edit->clear();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(services.beeps, 1);
    edit->insert(u"送信済み"_s);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_text, u"送信済み"_s);

    CInputDialog cancelled;
    cancelled.OnInitDialog();
    cancelled.show();
    QTest::keyClick(Control<QLineEdit>(&cancelled, CInputDialog::kEditId), Qt::Key_Escape);
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
}

TEST(CInputDialog, LabelMnemonicFocusesTheEdit)
{
    CInputDialog dialog;
    dialog.OnInitDialog();
    dialog.show();
    // QApplication::focusWidget() reports only a widget in the active window, so without this the
    // check could see null.
    QApplication::setActiveWindow(&dialog);
    // Takes the focus off the edit; if it were there already, the check would pass without the
    // mnemonic doing anything.
    dialog.findChild<QPushButton*>(u"1"_s)->setFocus();
    QTest::keyClick(&dialog, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), Control<QLineEdit>(&dialog, CInputDialog::kEditId));
}

TEST(CErroraDialog, ShowsTheTextReadOnly)
{
    CErroraDialog dialog;
    dialog.m_text = u"1行目\n2行目"_s;
    dialog.OnInitDialog();
    auto* text = Control<QPlainTextEdit>(&dialog, CErroraDialog::kTextId);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->toPlainText(), u"1行目\n2行目"_s);
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_EQ(dialog.windowTitle(), u"Korvi"_s);
}

TEST(CArListCtrl, RowsMapToTheTablesWithTheCutsAndTheAlternativeColumn)
{
    const QStringList names{u"山田 太郎"_s, QString(300, u'長'), u"鈴木"_s};
    const QStringList addresses{u"taro@example.co.jp"_s, u"long@example.com"_s, u"suzuki@example.jp"_s};
    const QStringList notes{u"営業部\t東京"_s, u""_s, u"a\tb\tc"_s};
    const QStringList groups{u"会社"_s, u"友人"_s, u"家族"_s};
    const QStringList kana{u"やまだ"_s, u"ながい"_s, u"すずき"_s};
    CArListCtrl list;
    CArListModel& model = list.Model();
    model.SetTables(&names, &addresses, &notes, &groups, &kana);
    // Each number is an index into the tables: view row 0 shows entry 2 (鈴木), row 1 entry 0, and
    // row 2 entry 1, whose 300-character name is cut to 250.
    const int rows[] = {2, 0, 1};
    model.SetRows(rows);
    auto text = [&](int row, int column) { return model.data(model.index(row, column), Qt::DisplayRole).toString(); };
    EXPECT_EQ(text(0, 0), u"鈴木"_s);
    EXPECT_EQ(text(0, 2), u"a b c"_s);
    EXPECT_EQ(text(1, 2), u"営業部 東京"_s);
    EXPECT_EQ(text(2, 0), QString(250, u'長'));
    EXPECT_EQ(text(1, 3), u"会社"_s);
    // Column 3 switches from groups to kana without the rows being set again: row 1 is entry 0, so
    // 会社 becomes やまだ.
    model.SetUseAlternative(true);
    EXPECT_EQ(text(1, 3), u"やまだ"_s);
    // Gives the table index behind a row, 2 for row 0. Rows -1 and 3 lie outside the three set and
    // give 0, which is also the index of a real entry.
    EXPECT_EQ(list.GetItemPtr(0), 2);
    EXPECT_EQ(list.GetItemPtr(-1), 0);
    EXPECT_EQ(list.GetItemPtr(3), 0);

    // At most 500 rows; a row number at or past the row count shows nothing.
    std::vector<int> many(600, 0);
    model.SetRows(many);
    EXPECT_EQ(model.rowCount(), 500);
    const int beyond[] = {1, 5};
    model.SetRows(beyond);
    EXPECT_EQ(text(0, 0), u"長"_s.repeated(250));
    EXPECT_EQ(text(1, 0), QString());
}

TEST(CArListCtrl, PopupMenuCommandsGoToTheParent)
{
    CArListCtrl list;
    QSignalSpy chosen(&list, &CArListCtrl::commandChosen);
    const auto menu = list.MakePopupMenu();
    EXPECT_EQ(menu->objectName(), u"395"_s);
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions()[1]->text(), u"アドレスをコピー(&A)"_s);
    menu->actions()[2]->trigger();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0][0].toInt(), CArListCtrl::kCopyNameAndAddressCommandId);
}

// --- drawing, checked at a few pixels ---

QImage Canvas(int width, int height)
{
    // RGB32 has no transparency, so pixel() returns full alpha and compares directly with
    // QColor::rgb(), which does the same.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    return image;
}

QRgb Color(SystemColor which)
{
    return GetSystemColor(which).rgb();
}

TEST(Drawing, RaisedFrameEdgesAndSmallRectanglesUntouched)
{
    QImage image = Canvas(20, 20);
    {
        QPainter painter(&image);
        DrawRaisedFrame(painter, QRect(0, 0, 10, 10));
        DrawRaisedFrame(painter, QRect(12, 12, 4, 4));
    }
    EXPECT_EQ(image.pixel(0, 5), Color(SystemColor::ButtonHighlight));
    EXPECT_EQ(image.pixel(5, 0), Color(SystemColor::ButtonHighlight));
    // A 10-pixel rectangle at 0 ends at pixel 9, so 9 is the outer dark edge, 8 the shadow inside
    // it and 5 already the face.
    EXPECT_EQ(image.pixel(9, 5), Color(SystemColor::DarkShadow));
    EXPECT_EQ(image.pixel(5, 9), Color(SystemColor::DarkShadow));
    EXPECT_EQ(image.pixel(8, 5), Color(SystemColor::ButtonShadow));
    EXPECT_EQ(image.pixel(5, 5), Color(SystemColor::ButtonFace));
    EXPECT_EQ(image.pixel(13, 13), QColor(Qt::magenta).rgb());
}

TEST(Drawing, ColorSwatchHasTheColourAndAStripOnlyWhenWide)
{
    const int bar = ScrollBarWidth();
    ASSERT_GE(bar, 9);
    const QColor colour(0x20, 0x60, 0xA0);
    // Sizes follow the scroll bar width: with 17, the images are 88 and 34 pixels wide, and only
    // the first gets the strip, starting at 88 - 4 - 17 = 67.
    QImage wide = Canvas(4 * bar + 20, 24);
    QImage narrow = Canvas(2 * bar, 24);
    {
        QPainter painter(&wide);
        DrawColorSwatch(painter, wide.rect(), colour, false);
    }
    {
        QPainter painter(&narrow);
        DrawColorSwatch(painter, narrow.rect(), colour, false);
    }
    // Inside the black frame, the colour; at the edge, the raised frame; on the right of a wide
    // one, the strip's shadow line and its black triangle.
    EXPECT_EQ(wide.pixel(6, 12), colour.rgb());
    EXPECT_EQ(wide.pixel(4, 12), QColor(Qt::black).rgb());
    EXPECT_EQ(wide.pixel(0, 12), Color(SystemColor::ButtonHighlight));
    const int stripLeft = wide.width() - 4 - bar;
    EXPECT_EQ(wide.pixel(stripLeft, 12), Color(SystemColor::ButtonShadow));
    bool triangle = false;
    for (int x = stripLeft + 2; x < wide.width() - 4; ++x)
        triangle = triangle || wide.pixel(x, 12) == QColor(Qt::black).rgb();
    EXPECT_TRUE(triangle);
    // The narrow one is colour up to its black frame on the right.
    EXPECT_EQ(narrow.pixel(narrow.width() - 6, 12), colour.rgb());
    // Mirrors the left side, where the black frame is at index 4: a width of 34 puts it at 29,
    // with 4 pixels of edge after it.
    EXPECT_EQ(narrow.pixel(narrow.width() - 5, 12), QColor(Qt::black).rgb());
}

TEST(Drawing, MenuItemImageStatesAndTransparency)
{
    QImage icon(16, 15, QImage::Format_RGB32);
    icon.fill(QColor(0xC0, 0xC0, 0xC0));
    icon.setPixel(5, 5, qRgb(0, 0, 200));
    const QRgb menu = Color(SystemColor::Menu);
    QImage image = Canvas(80, 20);
    {
        QPainter painter(&image);
        DrawMenuItemImage(painter, 0, 0, icon, 0);
        DrawMenuItemImage(painter, 25, 0, icon, kMenuImageSelected);
        DrawMenuItemImage(painter, 50, 0, icon, kMenuImageDisabled);
    }
    // Enabled: the grey is see-through, the blue pixel lands at (2 + 5, 1 + 5).
    EXPECT_EQ(image.pixel(2, 1), menu);
    EXPECT_EQ(image.pixel(7, 6), qRgb(0, 0, 200));
    EXPECT_EQ(image.pixel(20, 17), menu);
    EXPECT_EQ(image.pixel(21, 5), QColor(Qt::magenta).rgb());
    // Selected: sunken frame.
    EXPECT_EQ(image.pixel(25, 5), Color(SystemColor::WindowFrame));
    EXPECT_EQ(image.pixel(45, 5), Color(SystemColor::ButtonHighlight));
    // Disabled: the pixel embossed, shadow on top at (2 + 5, 1 + 5), highlight one further.
    EXPECT_EQ(image.pixel(50 + 7, 6), Color(SystemColor::ButtonShadow));
    EXPECT_EQ(image.pixel(50 + 8, 7), Color(SystemColor::ButtonHighlight));
    // Icon pixel (1, 1) is grey, so even when disabled it leaves the menu colour and no embossing.
    EXPECT_EQ(image.pixel(50 + 3, 2), menu);
}

TEST(Drawing, MenuItemTextPutsTheShortcutOnTheRight)
{
    QImage image = Canvas(300, 20);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setPen(Qt::black);
        DrawMenuItemText(painter, u"開く\tCtrl+O"_s, image.rect());
    }
    // Glyph shapes and edge smoothing depend on the font, so any pixel that is not pure white
    // counts as ink. Column to itself is not scanned.
    auto inkIn = [&](int from, int to) {
        for (int x = from; x < to; ++x)
            for (int y = 0; y < image.height(); ++y)
                if (image.pixel(x, y) != QColor(Qt::white).rgb())
                    return true;
        return false;
    };
    EXPECT_TRUE(inkIn(0, 40));
    // The clear middle shows that the tab splits the text: the shortcut is pushed to the right
    // instead of following the label.
    EXPECT_FALSE(inkIn(120, 200));
    EXPECT_TRUE(inkIn(200, 300));
    // The four blanks after the shortcut leave the right end clear.
    EXPECT_FALSE(inkIn(298, 300));
}

TEST(Drawing, ArrowHeadAtTheEnd)
{
    QImage image = Canvas(30, 30);
    {
        QPainter painter(&image);
        painter.setPen(Qt::black);
        DrawArrow(painter, 2, 10, 20, 10, false);
    }
    EXPECT_EQ(image.pixel(10, 10), QColor(Qt::black).rgb());
    // The head runs back from the end point (20, 10) in equal steps: three back gives x 17, with y
    // 7 and 13.
    EXPECT_EQ(image.pixel(17, 7), QColor(Qt::black).rgb());
    EXPECT_EQ(image.pixel(17, 13), QColor(Qt::black).rgb());
    // The matching place at the start, 2 + 3 = 5, stays unpainted: no head there.
    EXPECT_EQ(image.pixel(5, 7), QColor(Qt::magenta).rgb());
}

}  // namespace
