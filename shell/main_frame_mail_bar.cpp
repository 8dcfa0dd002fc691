// The mail bar and the buttons of the frame's tool bars, the one-second tick and the fonts of the
// mail window.

#include "shell/main_frame.h"

#include "extensions/menu_tool_manager.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "foundation/window_helpers_widgets.h"
#include "platform/messages.h"
#include "resources/toolbar_images_widgets.h"

#include <QAction>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

int MailBarStringCounter = 0;

namespace {

// A 0 in a button list is a gap of this many pixels along the bar.
constexpr int kSeparatorPixels = 8;
// The small buttons' images and the bar's height for them.
constexpr int kSmallImagePixels = kToolbarImagePixels;
constexpr int kSmallBarPixels = 32;
constexpr int kLargeImagePixels = 24;
// The list-font point size that 0 stands for.
constexpr int kDefaultListPoints = 9;
// Tools 1-20, then 21-50, take their texts from the tool list.
constexpr int kMoreToolsFirstIndex = 20;

// The gap of a 0 entry: kSeparatorPixels along the bar, a thin line across it.
class BarSeparator : public QWidget {
public:
    explicit BarSeparator(QToolBar* bar) : QWidget(bar)
    {
        setObjectName(u"0"_s);
        Fit(bar->orientation());
        QObject::connect(bar, &QToolBar::orientationChanged, this, [this](Qt::Orientation o) { Fit(o); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Mid));
        if (width() <= kSeparatorPixels)
            painter.drawLine(width() / 2, 3, width() / 2, height() - 4);
        else
            painter.drawLine(3, height() / 2, width() - 4, height() / 2);
    }

private:
    void Fit(Qt::Orientation orientation)
    {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        if (orientation == Qt::Horizontal)
            setFixedWidth(kSeparatorPixels);
        else
            setFixedHeight(kSeparatorPixels);
    }
};

// Where a bar's images come from: the built-in images in the order of the bar's table of
// available buttons, then a blank one for commands without an image, then the user's bitmaps.
class BarImages : public ToolbarImageList {
public:
    explicit BarImages(std::span<const AvailableButton> table) : table_(table) {}

    int AddBitmap(const QByteArray& bitmap) override
    {
        const QImage image = LoadBitmapFromMemory(bitmap);
        if (image.isNull())
            return -1;
        user_.push_back(QPixmap::fromImage(image));
        return int(table_.size()) + int(user_.size());
    }

    QIcon Icon(int image) const
    {
        if (image >= 0 && image < int(table_.size()))
            return ToolbarIcon(table_[size_t(image)].command);
        const int user = image - int(table_.size()) - 1;
        if (user >= 0 && user < int(user_.size()))
            return QIcon(user_[size_t(user)]);
        return QIcon();
    }

private:
    std::span<const AvailableButton> table_;
    std::vector<QPixmap> user_;
};

QString FixedButtonText(std::span<const AvailableButton> table, quint32 command)
{
    for (const AvailableButton& button : table) {
        if (button.command == command)
            return QString::fromUtf16(button.name);
    }
    return QString();
}

// A user tool's menu text, for tools 1-20 and 21-50.
QString ToolMenuText(quint32 command)
{
    int tool = -1;
    if (command >= kFirstUserToolCommand && command <= kLastButtonToolCommand)
        tool = int(command - kFirstUserToolCommand);
    else if (command >= kFirstMoreUserToolCommand && command <= kLastUserToolCommand)
        tool = kMoreToolsFirstIndex + int(command - kFirstMoreUserToolCommand);
    if (tool < 0 || tool >= TheMenuToolManager().toolCount)
        return QString();
    return TheMenuToolManager().tools[size_t(tool)].title;
}

MailWindowFonts MakeMailWindowFonts(int resolution, const QFont& interfaceFont)
{
    const int listPoints = ReglistFontPoint == 0 ? kDefaultListPoints : ReglistFontPoint;
    MailWindowFonts fonts;
    fonts.view = CreateFontFromSetting(resolution, ViewFontNo, ViewFontPoint, nullptr, false);
    fonts.viewBold = CreateFontFromSetting(resolution, ViewFontNo, ViewFontPoint, nullptr, true);
    fonts.dialog = CreateFontFromSetting(resolution, DlgFontNo, DlgFontPoint, nullptr, false);
    // The message list shares the view's face.
    fonts.list = CreateFontFromSetting(resolution, ViewFontNo, listPoints, nullptr, false);
    fonts.listBold = CreateFontFromSetting(resolution, ViewFontNo, listPoints, nullptr, true);
    fonts.interfaceFont = interfaceFont;
    return fonts;
}

}  // namespace

int CMainFrame::CreateMailBar()
{
    mailBar_ = NewBar(u"メール"_s);
    mailBar_->setMovable(true);
    if (EnToolBarLF)
        mailBar_->setFont(toolBarFont_);
    DockBar(mailBar_, DockSide(MailBarAlign));
    ResetPeriodicCounter();
    SetTimer(kTickTimer, 1000);
    mailFonts_ = MakeMailWindowFonts(ScreenResolution(), secondFont_);
    InstalledFrameBars().SetMailWindowFonts(mailFonts_);
    SetMailBarButtons();
    const bool hidden = TabBarAlign == 1 && TabBarPosition && TabBarMoveAble && !EnEditFrame;
    mailBar_->setVisible(!hidden);
    CreateSelectiveReceiveBar();
    return 0;
}

void CMainFrame::SetMailBarButtons()
{
    if (!mailBar_)
        return;
    FillBarButtons(mailBar_, true);
    const bool large = LargeButton != 0;
    mailBar_->setIconSize(large ? QSize(kLargeImagePixels, kLargeImagePixels)
                                : QSize(kSmallImagePixels, kSmallImagePixels));
    if (!large) {
        mailBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
        mailBar_->setMinimumHeight(mailBar_->orientation() == Qt::Horizontal ? kSmallBarPixels : 0);
        return;
    }
    mailBar_->setMinimumHeight(0);
    if (AddImageOnLarge && AddTextOnLarge)
        mailBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    else if (AddTextOnLarge)
        mailBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    else
        mailBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (QAction* action : mailBar_->actions()) {
        const quint32 command = action->data().toUInt();
        if (command == kSeparatorButton)
            continue;
        if (AddTextOnLarge)
            action->setText(IsUserToolCommand(command) ? ToolMenuText(command)
                                                       : FixedButtonText(MailerAvailableButtons, command));
        if (auto* button = qobject_cast<QToolButton*>(mailBar_->widgetForAction(action)))
            button->setMinimumWidth(LargeButtonWidthPix);
    }
    // Each setting of large buttons adds one string to the bar's pool; Qt keeps no pool, the
    // count stays.
    ++MailBarStringCounter;
}

void CMainFrame::FillBarButtons(QToolBar* bar, bool mailer)
{
    const std::span<const AvailableButton> table = mailer ? std::span<const AvailableButton>(MailerAvailableButtons)
                                                          : std::span<const AvailableButton>(EditorAvailableButtons);
    BarImages images(table);
    LoadToolbarButtonImages(images, mailer);
    const CMenuToolManeger& tools = TheMenuToolManager();
    const auto& list = mailer ? tools.mailerButtons : tools.editorButtons;
    const int count = mailer ? tools.mailerButtonCount : tools.editorButtonCount;
    const QList<QAction*> previous = bar->actions();
    bar->clear();
    qDeleteAll(previous);
    if (!mailer)
        bar->setIconSize(QSize(kSmallImagePixels, kSmallImagePixels));
    const bool imageless = mailer && LargeButton && !AddImageOnLarge;
    for (int i = 0; i < count; ++i) {
        const quint32 command = list[size_t(i)];
        if (command == kSeparatorButton) {
            QAction* gap = bar->addWidget(new BarSeparator(bar));
            gap->setData(kSeparatorButton);
            continue;
        }
        const int image = mailer ? GetMailerButtonImage(command, true) : GetEditorButtonImage(command, true);
        const QString name = IsUserToolCommand(command) ? ToolMenuText(command) : FixedButtonText(table, command);
        QAction* action = bar->addAction(imageless ? QIcon() : images.Icon(image), name);
        action->setObjectName(QString::number(command));
        action->setData(command);
        action->setToolTip(name);
        QObject::connect(action, &QAction::triggered, this,
                         [command] { platform::PostFrameMessage(WM_COMMAND, command, 0); });
    }
}
