/*
 * Runs the window, menu, bitmap, font, clipboard, tray and colour helpers against real Qt objects.
 * In the pump tests FakeFrame takes the place of the main frame receiver, and posted messages
 * reach it when the queue is run. The colour tests call a function that blocks in a modal dialog,
 * so a driver set up beforehand acts on the dialog from a callback. The receiver, a pending quit
 * and CustomColors outlast a single test, so tests that change them put them back. Expectations
 * that depend on the machine are computed from its screen, fonts and tray.
 */
#include "foundation/drawing_widgets.h"
#include "foundation/input_dialog.h"
#include "foundation/message_pump.h"
#include "foundation/shared_controls_widgets.h"
#include "foundation/system_helpers.h"
#include "foundation/window_helpers_widgets.h"
#include "platform/messages.h"
#include "support/modal_dialog_driver.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The path is built without checking that the file exists, so it also serves for a name that is
// meant to be missing.
QString Fixture(const char* name)
{
    return QString::fromUtf8(KORVI_TEST_DATA) + u'/' + QString::fromUtf8(name);
}

// --- pumping ---

constexpr unsigned kStoreNotice = platform::WM_USER + 73;

// Stands in for the main frame: owns and frees each notice it is handed, in order.
class FakeFrame : public QObject {
public:
    // Values in the order of arrival, so that a lost, repeated or reordered notice shows up in one
    // comparison.
    std::vector<int> handled;
    bool event(QEvent* event) override
    {
        // Other events go to the base class, which QObject needs for its own work.
        if (event->type() != platform::FrameMessageEvent::eventType())
            return QObject::event(event);
        auto* message = static_cast<platform::FrameMessageEvent*>(event);
        if (message->message() == kStoreNotice) {
            // lParam carries a pointer from new. Ownership passes here, and the int is freed at
            // the end of this block, so the sender must not touch it after posting.
            std::unique_ptr<int> notice(reinterpret_cast<int*>(message->lParam()));
            handled.push_back(*notice);
        }
        // Frame messages with other numbers are swallowed as well.
        return true;
    }
};

// Counts the paint and key events that really arrive. It shows whether the pump delivered an event
// or dropped it.
class CountingWidget : public QWidget {
public:
    int paints = 0;
    int keys = 0;
    void paintEvent(QPaintEvent*) override { ++paints; }
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

TEST(PumpAllMessages, RepaintsDeliversStoreNoticesOnceInOrderAndDropsUserInput)
{
    FakeFrame frame;
    // The frame lives on the stack, so the previous receiver must be put back before the test
    // ends; otherwise later messages would go to a destroyed object.
    QObject* previous = platform::SetMainFrameReceiver(&frame);
    CountingWidget widget;
    widget.resize(100, 60);
    widget.show();
    // Lets the first paint after show() happen now, so that it is not counted as the repaint
    // tested below.
    QApplication::processEvents();
    const int paintsBefore = widget.paints;

    // postEvent takes ownership of the event and leaves it in the queue, so it is still waiting
    // when the pump starts.
    QCoreApplication::postEvent(&widget, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_s));
    // Only schedules a repaint; the paint itself has to come from the pump.
    widget.update();
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(platform::PostFrameMessage(kStoreNotice, 0, qintptr(new int(i))));

    ASSERT_TRUE(PumpAllMessages());
    EXPECT_GT(widget.paints, paintsBefore);
    EXPECT_EQ(frame.handled, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(widget.keys, 0);

    // The key press is gone for good, and no notice comes twice.
    QApplication::processEvents();
    EXPECT_EQ(widget.keys, 0);
    EXPECT_EQ(frame.handled.size(), 3u);
    // Outside the pump, input works again.
    QCoreApplication::postEvent(&widget, new QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, u"b"_s));
    QApplication::processEvents();
    EXPECT_EQ(widget.keys, 1);
    platform::SetMainFrameReceiver(previous);
}

TEST(PumpAllMessages, StopsAndPostsQuitAgainOnceQuitIsPosted)
{
    // Posted with code 0, so that the 1 expected below can be told apart from this first request.
    platform::PostQuitMessage(0);
    EXPECT_FALSE(PumpAllMessages());
    EXPECT_EQ(platform::QuitExitCode(), 1);
    EXPECT_FALSE(PumpOneMessage());
    // The quit is still pending after both calls, and left in place it would stop the pump in
    // later tests.
    platform::ClearQuitMessage();
}

TEST(PumpOneMessage, HandlesAWaitingNoticeAndDropsInput)
{
    FakeFrame frame;
    QObject* previous = platform::SetMainFrameReceiver(&frame);
    CountingWidget widget;
    QCoreApplication::postEvent(&widget, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_s));
    ASSERT_TRUE(platform::PostFrameMessage(kStoreNotice, 0, qintptr(new int(7))));
    EXPECT_TRUE(PumpOneMessage());
    // A key press still in the queue would be delivered here, so the count of 0 shows that it was
    // dropped.
    QApplication::processEvents();
    EXPECT_EQ(frame.handled, (std::vector<int>{7}));
    EXPECT_EQ(widget.keys, 0);
    platform::SetMainFrameReceiver(previous);
}

// --- screen, bitmaps, fonts, clipboard ---

TEST(FitPointToScreen, KeepsPointsThatLeaveTheMarginOnScreen)
{
    // The cases are built from the real screen size, so they hold at any resolution.
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const struct {
        int x, y;
        bool kept;
    } cases[] = {
        {0, 0, true},
        {screen.width() - 50, 10, true},
        {screen.width() - 49, 10, false},
        {10, screen.height() - 50, true},
        {10, screen.height() - 49, false},
        {-1, 10, false},
        {10, -1, false},
    };
    // The margin is 50 pixels: on a screen 1920 wide, x = 1870 stays and 1871 does not. A refused
    // point goes to the origin in both coordinates and is not moved to the nearest edge.
    for (const auto& c : cases) {
        int x = c.x, y = c.y;
        FitPointToScreen(x, y);
        EXPECT_EQ(QPoint(x, y), c.kept ? QPoint(c.x, c.y) : QPoint(0, 0)) << c.x << "," << c.y;
    }
    // The offset counts towards the margin: width - 200 + 150 is width - 50, which is just
    // allowed, while 201 goes one pixel too far.
    int x = screen.width() - 200, y = 5;
    FitPointToScreenWithOffset(x, y, 150, 10);
    EXPECT_EQ(QPoint(x, y), QPoint(screen.width() - 200, 5));
    FitPointToScreenWithOffset(x, y, 201, 10);
    EXPECT_EQ(QPoint(x, y), QPoint(0, 0));
}

TEST(LoadBitmapFile, PixelsComeFromThePaletteAndTheRightOffset)
{
    // The files differ in colour depth or pixel offset but have to give the same four pixels: red
    // and green above blue and white.
    for (const char* name : {"bmp-8bit-2x2.bmp", "bmp-4bit-2x2.bmp", "bmp-8bit-gap-before-pixels.bmp"}) {
        const QImage image = LoadBitmapFile(Fixture(name));
        // Reading pixels from a null image would be invalid, so the test ends here on failure.
        ASSERT_FALSE(image.isNull()) << name;
        ASSERT_EQ(image.size(), QSize(2, 2)) << name;
        // Setting the alpha bits on the value read leaves just the colour to compare, whatever
        // alpha the image format reports.
        EXPECT_EQ(image.pixel(0, 0) | 0xFF000000, 0xFFFF0000u) << name;
        EXPECT_EQ(image.pixel(1, 0) | 0xFF000000, 0xFF00FF00u) << name;
        EXPECT_EQ(image.pixel(0, 1) | 0xFF000000, 0xFF0000FFu) << name;
        EXPECT_EQ(image.pixel(1, 1) | 0xFF000000, 0xFFFFFFFFu) << name;
    }
    // One byte over the file limit: refused from the file, taken from memory.
    EXPECT_TRUE(LoadBitmapFile(Fixture("bmp-8bit-10241-bytes.bmp")).isNull());
    QFile big(Fixture("bmp-8bit-10241-bytes.bmp"));
    ASSERT_TRUE(big.open(QIODevice::ReadOnly));
    EXPECT_FALSE(LoadBitmapFromMemory(big.readAll()).isNull());
    for (const char* name :
         {"bmp-24bit-2x2.bmp", "bmp-8bit-dimensions-beyond-pixels.bmp", "bmp-cut-in-colour-table.bmp"})
        EXPECT_TRUE(LoadBitmapFile(Fixture(name)).isNull()) << name;

    QImage kept(3, 3, QImage::Format_RGB32);
    EXPECT_FALSE(LoadBitmapFileHandle(Fixture("missing.bmp"), kept));
    // A failed load has to leave the caller's image untouched, here still 3 by 3.
    EXPECT_EQ(kept.size(), QSize(3, 3));
    EXPECT_TRUE(LoadBitmapFileHandle(Fixture("bmp-8bit-2x2.bmp"), kept));
    EXPECT_EQ(kept.size(), QSize(2, 2));
}

TEST(CharacterWidths, FixedPitchDoublesWideCharactersAndListViewsMeasureOneMoreA)
{
    QFont fixed(u"Monospace"_s);
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setFixedPitch(true);
    // Without a fixed-pitch font on the machine the font system supplies another one, and the
    // doubling rule does not apply.
    if (QFontInfo(fixed).fixedPitch()) {
        const int average = QFontMetrics(fixed).averageCharWidth();
        EXPECT_EQ(GetCharPixelWidth(u'a', fixed), average);
        EXPECT_EQ(GetCharPixelWidth(QChar(0x3042), fixed), 2 * average);
    }
    QWidget view;
    const QFontMetrics metrics = view.fontMetrics();
    const int a = metrics.horizontalAdvance(u"a"_s), aa = metrics.horizontalAdvance(u"aa"_s);
    // The width is what a second a adds to the first. If that difference is not positive, the
    // width of a single a is used instead.
    EXPECT_EQ(GetListViewCharWidth(&view), aa > a ? aa - a : a);
}

TEST(Clipboard, CopiesTheFirstNCharacters)
{
    ASSERT_TRUE(CopyTextToClipboard(nullptr, u"山田太郎 <taro@example.co.jp>", 4));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"山田太郎"_s);
}

TEST(TrayIcon, UnavailableOffscreenAnswersFalseAndTipsAreCut)
{
    // Longer than the 255 characters that are kept.
    const QString tip(300, u'x');
    const QIcon icon;
    QObject window;
    const bool added = AddNotifyIcon(&window, 1, &icon, &tip, platform::WM_USER + 1);
    // The result depends on whether the desktop has a tray, so the test passes with and without
    // one.
    EXPECT_EQ(added, QSystemTrayIcon::isSystemTrayAvailable());
    if (added) {
        EXPECT_EQ(TrayIconTip(&window, 1), tip.left(255));
    }
    // Changing or removing the icon can succeed only if it was added before.
    EXPECT_EQ(ModifyTrayIcon(&window, 1, icon), added);
    EXPECT_EQ(RemoveTrayIcon(&window, 1), added);
}

// --- menus and commands ---

// A menu from a list: a number is an item with that command id, "-" a separator.
std::unique_ptr<QMenu> MenuOf(const QStringList& items)
{
    // The command id is kept as the object name of the action, and ItemsOf reads it back in the
    // same notation, so lists can be compared directly.
    auto menu = std::make_unique<QMenu>();
    for (const QString& item : items) {
        if (item == u"-")
            menu->addSeparator();
        else
            menu->addAction(item)->setObjectName(item);
    }
    return menu;
}

QStringList ItemsOf(const QMenu& menu)
{
    QStringList items;
    for (const QAction* action : menu.actions())
        items << (action->isSeparator() ? u"-"_s : action->objectName());
    return items;
}

TEST(DynamicMenuItems, TrimmedWithTheSeparatorsBeforeThemButNeverTheFirstItem)
{
    // Ids 35000 to 35199 count as dynamic; the rows test both ends and their neighbours 34999 and
    // 35200. Trimming removes everything from the first dynamic item on, even the ordinary item
    // 100 behind it, and then the separators left at the end. A separator in first place stays.
    const struct {
        const char* name;
        QStringList before, after;
        bool dynamic;
    } cases[] = {
        {"separator then two", {u"100"_s, u"-"_s, u"35000"_s, u"35001"_s}, {u"100"_s}, true},
        {"first is dynamic", {u"35000"_s, u"-"_s, u"100"_s}, {}, true},
        {"item then dynamic", {u"100"_s, u"35199"_s}, {u"100"_s}, true},
        {"none, trailing separators", {u"100"_s, u"200"_s, u"-"_s, u"-"_s}, {u"100"_s, u"200"_s}, false},
        {"only separators", {u"-"_s, u"-"_s}, {u"-"_s}, false},
        {"outside the range",
         {u"100"_s, u"-"_s, u"35200"_s, u"34999"_s},
         {u"100"_s, u"-"_s, u"35200"_s, u"34999"_s},
         false},
        {"separator first", {u"-"_s, u"35000"_s}, {u"-"_s}, true},
    };
    for (const auto& c : cases) {
        auto menu = MenuOf(c.before);
        EXPECT_EQ(MenuHasDynamicItems(menu.get()), c.dynamic) << c.name;
        TrimDynamicMenuItems(menu.get());
        EXPECT_EQ(ItemsOf(*menu), c.after) << c.name;
    }
    // A sub-menu holding a run-time item counts as one.
    auto menu = MenuOf({u"100"_s, u"-"_s});
    auto sub = MenuOf({u"35010"_s});
    // addMenu(QMenu*) does not take ownership. The sub-menu remains with its unique_ptr, which is
    // declared later and so is destroyed before the menu.
    menu->addMenu(sub.get());
    EXPECT_TRUE(MenuHasDynamicItems(menu.get()));
    // The entry that opens the sub-menu goes as a whole, together with the separator before it.
    TrimDynamicMenuItems(menu.get());
    EXPECT_EQ(ItemsOf(*menu), QStringList{u"100"_s});
}

TEST(TrimMenuItems, CutsTheFirstSubMenuToItsLoadedCount)
{
    QMenu bar;
    // An ordinary item comes first, so the sub-menu has to be looked for and is not simply item 0.
    bar.addAction(u"plain"_s);
    auto sub = MenuOf({u"1"_s, u"2"_s, u"3"_s, u"4"_s});
    bar.addMenu(sub.get());
    TrimMenuItems(&bar, 2);
    EXPECT_EQ(ItemsOf(*sub), (QStringList{u"1"_s, u"2"_s}));
}

TEST(PostCommandForControl, PostsTheIdOfTheMatchingControl)
{
    // Records the command messages posted to it and swallows other frame messages.
    struct Dialog : QWidget {
        // Pairs of wParam and lParam: the id of the control and the pointer to it.
        std::vector<std::pair<quintptr, qintptr>> commands;
        bool event(QEvent* event) override
        {
            if (event->type() == platform::FrameMessageEvent::eventType()) {
                auto* m = static_cast<platform::FrameMessageEvent*>(event);
                if (m->message() == WM_COMMAND)
                    commands.emplace_back(m->wParam(), m->lParam());
                return true;
            }
            return QWidget::event(event);
        }
    } dialog;
    auto* first = new QPushButton(&dialog);
    // The object name holds the id, which links the control to an entry in the ids array.
    first->setObjectName(u"1001"_s);
    auto* second = new QPushButton(&dialog);
    second->setObjectName(u"1002"_s);
    const int ids[] = {1001, 1002};
    EXPECT_TRUE(PostCommandForControl(&dialog, second, ids));
    QPushButton stranger;
    // This button is not in the dialog and has no id, so the call must fail.
    EXPECT_FALSE(PostCommandForControl(&dialog, &stranger, ids));
    // The message is posted, not sent, so it arrives only when the queue is run.
    QApplication::processEvents();
    // Exactly one entry also shows that the failed call posted nothing.
    ASSERT_EQ(dialog.commands.size(), 1u);
    EXPECT_EQ(dialog.commands[0].first, 1002u);
    EXPECT_EQ(dialog.commands[0].second, qintptr(second));
}

TEST(ChooseColorWithCustom, CancelKeepsTheCustomColoursAndTheInitialColour)
{
    const auto saved = CustomColors;
    // The driver must exist before the call below, which does not return until the dialog is
    // closed.
    ModalDialogDriver driver([](QDialog* dialog) {
        QColorDialog::setCustomColor(0, Qt::red);  // the user edits a custom colour, then cancels
        dialog->reject();
    });
    // Begins as the opposite of the expected answer, so the check shows that the function wrote to
    // it.
    bool accepted = true;
    EXPECT_EQ(ChooseColorWithCustom(0x00123456, &accepted), 0x00123456u);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(CustomColors, saved);
    // Makes sure the callback ran once, since the other checks say nothing if no dialog appeared.
    EXPECT_EQ(driver.inspected, 1);
}

TEST(ChooseColorWithCustom, OkReturnsTheChosenColourAndKeepsTheCustomColours)
{
    const auto saved = CustomColors;
    ModalDialogDriver driver([](QDialog* dialog) {
        auto* colors = static_cast<QColorDialog*>(dialog);
        QColorDialog::setCustomColor(1, QColor(0x11, 0x22, 0x33));
        colors->setCurrentColor(QColor(0x40, 0x80, 0xC0));
        colors->accept();
    });
    bool accepted = false;
    // Colours are packed with red in the lowest byte: red 0x40, green 0x80 and blue 0xC0 give
    // 0x00C08040.
    EXPECT_EQ(ChooseColorWithCustom(0, &accepted), 0x00C08040u);
    EXPECT_TRUE(accepted);
    // The custom colour edited in the dialog comes back in the same byte order, with blue 0x33
    // highest.
    EXPECT_EQ(CustomColors[1], 0x00332211u);
    CustomColors = saved;
}

}  // namespace
