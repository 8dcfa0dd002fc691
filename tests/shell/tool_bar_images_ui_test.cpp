// The tool bars' built-in images: one picture per command, none shared, each in its small and its
// 2x size, and the buttons of the bars made with them.

#include "frame_fakes.h"

#include "extensions/menu_tool_manager.h"
#include "resources/toolbar_images_widgets.h"

#include <QAction>
#include <QDir>
#include <QIcon>
#include <QPainter>
#include <QToolBar>

#include <map>
#include <set>

namespace {

std::set<quint32> EveryBarCommand()
{
    std::set<quint32> commands;
    for (const auto* table : {&EditorAvailableButtons, &MailerAvailableButtons}) {
        for (const AvailableButton& button : *table)
            commands.insert(button.command);
    }
    return commands;
}

// The share of an image's pixels that are painted: a picture, not a blank or a filled square.
double PaintedShare(const QImage& image)
{
    int painted = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                ++painted;
        }
    }
    return double(painted) / (image.width() * image.height());
}

// The icon theme is set to one that does not exist, so that every icon is the program's own.
class NoIconTheme {
public:
    NoIconTheme() : previous_(QIcon::themeName()) { QIcon::setThemeName(u"korvi-test-no-theme"_s); }
    ~NoIconTheme() { QIcon::setThemeName(previous_); }
    NoIconTheme(const NoIconTheme&) = delete;
    NoIconTheme& operator=(const NoIconTheme&) = delete;

private:
    QString previous_;
};

TEST(ToolBarImages, EveryCommandHasAPictureOfItsOwnInTheSmallAnd2xSizes)
{
    std::map<quint32, QImage> small;
    for (const quint32 command : EveryBarCommand()) {
        SCOPED_TRACE(command);
        for (const int pixels : {kToolbarImagePixels, kToolbarImage2xPixels}) {
            const QImage image = ToolbarImageResource(command, pixels);
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(image.size(), QSize(pixels, pixels));
            const double share = PaintedShare(image);
            EXPECT_GT(share, 0.15);
            EXPECT_LT(share, 0.95);
        }
        small[command] = ToolbarImageResource(command, kToolbarImagePixels);
    }
    for (auto a = small.begin(); a != small.end(); ++a) {
        for (auto b = std::next(a); b != small.end(); ++b)
            EXPECT_NE(a->second, b->second) << a->first << " and " << b->first << " share a picture";
    }
    EXPECT_TRUE(ToolbarImageResource(1, kToolbarImagePixels).isNull());
    EXPECT_TRUE(ToolbarIcon(1).isNull());
}

// Without a desktop theme the icon is ours, in both sizes; a theme name is given only to roles the
// freedesktop names cover.
TEST(ToolBarImages, TheIconCarriesOurPictureInBothSizes)
{
    const NoIconTheme noTheme;
    for (const quint32 command : {33111u, 33091u, 34337u, 33107u, 32851u}) {
        SCOPED_TRACE(command);
        const QIcon icon = ToolbarIcon(command);
        const QList<QSize> sizes = icon.availableSizes();
        EXPECT_TRUE(sizes.contains(QSize(kToolbarImagePixels, kToolbarImagePixels)));
        EXPECT_TRUE(sizes.contains(QSize(kToolbarImage2xPixels, kToolbarImage2xPixels)));
        EXPECT_EQ(icon.pixmap(kToolbarImagePixels).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  ToolbarImageResource(command, kToolbarImagePixels));
    }
    EXPECT_EQ(ToolbarThemeName(33111), u"mail-receive"_s);
    EXPECT_EQ(ToolbarThemeName(34337), u"edit-delete"_s);
    EXPECT_EQ(ToolbarThemeName(33107), QString());
}

// Every picture on one sheet, in its 2x and its small size, for a look as a user has at the bars.
TEST(ToolBarImages, SheetOfEveryPicture)
{
    const std::set<quint32> commands = EveryBarCommand();
    constexpr int kColumns = 12;
    constexpr int kCell = 56;
    const int rows = (int(commands.size()) + kColumns - 1) / kColumns;
    QImage sheet(kColumns * kCell, rows * kCell, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(240, 240, 240));
    QPainter painter(&sheet);
    int at = 0;
    for (const quint32 command : commands) {
        const QPoint cell((at % kColumns) * kCell, (at / kColumns) * kCell);
        painter.drawImage(cell + QPoint(4, 4), ToolbarImageResource(command, kToolbarImage2xPixels));
        painter.drawImage(cell + QPoint(38, 4), ToolbarImageResource(command, kToolbarImagePixels));
        QFont font = painter.font();
        font.setPixelSize(10);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(cell + QPoint(0, 38), QSize(kCell, 16)), Qt::AlignCenter, QString::number(command));
        ++at;
    }
    painter.end();
    const QString folder = QStringLiteral(KORVI_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    EXPECT_TRUE(sheet.save(folder + u"/tool_bar_images.png"_s));
}

class ToolBarImagesOnTheFrame : public FrameFixture {};

// The mail bar's and the edit bar's buttons each show their command's picture, no two the same.
TEST_F(ToolBarImagesOnTheFrame, EachButtonShowsItsCommandsPicture)
{
    const NoIconTheme noTheme;
    frame.reset();
    frame = std::make_unique<CMainFrame>();
    ASSERT_EQ(frame->OnCreate(), 0);
    for (QToolBar* bar : {frame->MailBar(), frame->EditBar()}) {
        SCOPED_TRACE(bar->windowTitle().toStdString());
        EXPECT_EQ(bar->iconSize(), QSize(kToolbarImagePixels, kToolbarImagePixels));
        int buttons = 0;
        for (QAction* action : bar->actions()) {
            const quint32 command = action->data().toUInt();
            // The edit bar's find box stands in the list as a command without a picture.
            if (command == kSeparatorButton || ToolbarImageResource(command, kToolbarImagePixels).isNull())
                continue;
            SCOPED_TRACE(command);
            ++buttons;
            ASSERT_FALSE(action->icon().isNull());
            const QImage shown = action->icon().pixmap(kToolbarImagePixels).toImage();
            EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                      ToolbarImageResource(command, kToolbarImagePixels));
        }
        EXPECT_GT(buttons, 5);
    }
}

}  // namespace
