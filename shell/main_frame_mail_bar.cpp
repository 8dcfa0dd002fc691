// The mail bar and the buttons of the frame's tool bars, the one-second tick and the fonts of the
// mail window.

#include "shell/main_frame.h"

#include "shell/tool_bars.h"

#include "extensions/menu_tool_manager.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "foundation/window_helpers_widgets.h"
#include "platform/messages.h"
#include "resources/toolbar_images_widgets.h"
#include "shell/tool_bar_texts.h"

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

// Large buttons: their texts (when asked for), the style that shows image, text or both, and
// the least width of a button. The same for the mail window's bar and a composition frame's.
void ApplyLargeButtonLook(QToolBar* bar, bool mailer)
{
    if (AddImageOnLarge && AddTextOnLarge)
        bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    else if (AddTextOnLarge)
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    else
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (QAction* action : bar->actions()) {
        const quint32 command = action->data().toUInt();
        if (command == kSeparatorButton)
            continue;
        if (AddTextOnLarge)
            action->setText(ToolBarButtonText(command, mailer));
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action)))
            button->setMinimumWidth(LargeButtonWidthPix);
    }
}

MailWindowFonts MakeMailWindowFonts(int resolution, const QFont& interfaceFont)
{
    MailWindowFonts fonts;
    fonts.view = CreateFontFromSetting(resolution, ViewFontNo, ViewFontPoint, nullptr, false);
    fonts.viewBold = CreateFontFromSetting(resolution, ViewFontNo, ViewFontPoint, nullptr, true);
    fonts.dialog = CreateFontFromSetting(resolution, DlgFontNo, DlgFontPoint, nullptr, false);
    fonts.interfaceFont = interfaceFont;
    return fonts;
}

}  // namespace

int CMainFrame::CreateMailBar()
{
    auto* mailBar = new CWebToolBar(u"メール"_s, this);
    // The tab bar may have joined or left the mail bar's row.
    mailBar->onMoved = [this] { RecalcLayout(); };
    mailBar_ = SetUpBar(mailBar);
    mailBar_->setMovable(true);
    if (EnToolBarLF)
        mailBar_->setFont(toolBarFont_);
    DockBar(mailBar_, DockSide(MailBarAlign));
    ResetPeriodicCounter();
    SetTimer(kTickTimer, 1000);
    mailFonts_ = MakeMailWindowFonts(ScreenResolution(), secondFont_);
    CreateMessageListFonts(ScreenResolution());
    CreateTemplatePaneFont(ScreenResolution());
    CreateFolderTreeFont(ScreenResolution());
    SetMailBarButtons();
    const bool hidden = TabBarAlign == 1 && TabBarPosition && TabBarMoveAble && !EnEditFrame;
    mailBar_->setVisible(!hidden);
    CreateRemoteBar();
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
    ApplyLargeButtonLook(mailBar_, true);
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
        bar->setIconSize(LargeButton ? QSize(kLargeImagePixels, kLargeImagePixels)
                                     : QSize(kSmallImagePixels, kSmallImagePixels));
    const bool imageless = LargeButton && !AddImageOnLarge;
    for (int i = 0; i < count; ++i) {
        const quint32 command = list[size_t(i)];
        if (command == kSeparatorButton) {
            QAction* gap = bar->addWidget(new BarSeparator(bar));
            gap->setData(kSeparatorButton);
            continue;
        }
        const int image = mailer ? GetMailerButtonImage(command, true) : GetEditorButtonImage(command, true);
        QAction* action = bar->addAction(imageless ? QIcon() : images.Icon(image), ToolBarButtonText(command, mailer));
        action->setObjectName(QString::number(command));
        action->setData(command);
        action->setToolTip(ToolBarTipText(command, mailer));
        QObject::connect(action, &QAction::triggered, this,
                         [command] { platform::PostFrameMessage(WM_COMMAND, command, 0); });
    }
    AskToolBarTipsWhenShown(bar, mailer);
    if (!mailer && LargeButton)
        ApplyLargeButtonLook(bar, false);
}
