/*
 * Draws, sizes and fills the pop-up menu of marks. A proxy style installed on the menu sends the
 * painting and sizing of plain items back to the menu's own DrawItem and MeasureItem and leaves
 * the rest to the base style. Colours, enabled switches and painted names are read from the mark
 * table at paint time, while the actions keep the texts and command numbers that BuildItems gave
 * them. Measuring and drawing share one font, so the widths agree.
 */
#include "mail/mark_menu_widgets.h"

#include "foundation/device_units.h"
#include "foundation/mailer_settings.h"
#include "foundation/window_helpers_widgets.h"
#include "mail/mark_manager.h"
#include "mail/menu_services.h"

#include <QAction>
#include <QFontMetrics>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

using namespace Qt::StringLiterals;

namespace {

// The menu's items are drawn and measured by the menu itself, as owner-drawn items are; the
// style keeps the frame, the keyboard and the highlight handling of a plain menu.
class MarkMenuStyle : public QProxyStyle {
public:
    explicit MarkMenuStyle(CMarkMenu* menu) : menu_(menu) {}

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        // A negative index stands for another control element, an item that is not a normal one,
        // or a rectangle with no action under it. The base style draws these.
        const int index = ItemIndex(element, option);
        if (index < 0) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        menu_->DrawItem(*painter, index, option->rect, option->state & State_Selected);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        if (type == CT_MenuItem) {
            const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
            // Every item of the menu has the same size.
            if (item && item->menuItemType == QStyleOptionMenuItem::Normal)
                return menu_->MeasureItem(0);
        }
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

private:
    int ItemIndex(ControlElement element, const QStyleOption* option) const
    {
        if (element != CE_MenuItem)
            return -1;
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (!item || item->menuItemType != QStyleOptionMenuItem::Normal)
            return -1;
        // The style option carries no item number, so the item is found by the centre of its
        // rectangle. BuildItems adds the actions in order from 0 to 8 and nothing between them, so
        // the position in actions() is the item number DrawItem expects.
        QAction* action = menu_->actionAt(option->rect.center());
        return action ? menu_->actions().indexOf(action) : -1;
    }

    CMarkMenu* menu_;
};

int ItemHeight()
{
    // Two points more than the font size leave some air around the text: a 9 point font gives the
    // height of 11 points in device units.
    return ScalePointsToDevice(ScreenResolution(), DlgFontPoint + 2);
}

}  // namespace

QFont MarkMenuDialogFont()
{
    return CreateFontFromSetting(ScreenResolution(), DlgFontNo, DlgFontPoint, nullptr, false);
}

int CMarkManeger::GetWidestNameWidth(int& width) const
{
    const QFontMetrics metrics(MarkMenuDialogFont());
    int widest = 0;
    for (const MarkEntry& mark : Marks())
        widest = std::max(widest, metrics.horizontalAdvance(mark.name));
    // The 22 extra pixels are the 18 of the swatch and the 4 that DrawItem leaves before the text,
    // so a widest name of 60 pixels gives 82 and just fits.
    width = widest + CMarkMenu::kExtraWidth;
    return ItemHeight();
}

CMarkMenu::CMarkMenu(int kind, QWidget* parent) : QMenu(parent), kind_(kind), style_(new MarkMenuStyle(this))
{
    // setStyle does not take ownership, so the menu is made the style's parent and deletes it.
    style_->setParent(this);
    setStyle(style_);
    BuildItems();
}

void CMarkMenu::BuildItems()
{
    // Clearing deletes the old actions that belong to this menu, so no pointer to an action may be
    // kept across a rebuild.
    clear();
    for (int i = 0; i < kItemCount; ++i) {
        QString text
            = kind_ == Names ? (i < kMarkCount ? TheMarkManager().Marks()[i].name : u"マーク解除"_s) : GetItemText(i);
        QAction* action = addAction(text);
        action->setData(i);
        // The command number becomes the action's object name. Items of a kind 0 menu have no
        // command and are told apart by the index in data() alone.
        if (const int command = ItemCommand(i))
            action->setObjectName(QString::number(command));
    }
}

int CMarkMenu::ItemCommand(int index) const
{
    if (index < 0 || index >= kItemCount)
        return 0;
    // Index 3 gives 33752 in a set-mark menu and 33760 in a go-to-mark menu; index 8 gives the
    // single command after the marks, 33765 or 33766.
    if (kind_ == SetMark)
        return index < kMarkCount ? kFirstSetMarkCommand + index : kNextMarkCommand;
    if (kind_ == GoToMark)
        return index < kMarkCount ? kFirstGoToMarkCommand + index : kPreviousMarkCommand;
    return 0;
}

QString CMarkMenu::GetItemText(int index) const
{
    const int command = ItemCommand(index);
    if (command == 0)
        return {};
    QString text = TheMenuServices().MenuKeyText(command);
    text.replace(u'\t', u"   "_s);
    return text;
}

QSize CMarkMenu::MeasureItem(int /*index*/) const
{
    if (kind_ == Names) {
        int width = 0;
        const int height = TheMarkManager().GetWidestNameWidth(width);
        return {width, height};
    }
    const QFontMetrics metrics(MarkMenuDialogFont());
    int widest = 0;
    // All nine texts are measured because the style asks for one size and uses it for every item.
    for (int i = 0; i < kItemCount; ++i)
        widest = std::max(widest, metrics.horizontalAdvance(GetItemText(i)));
    return {widest + kExtraWidth, ItemHeight()};
}

void CMarkMenu::DrawItem(QPainter& painter, int index, const QRect& rect, bool selected) const
{
    // Item 8 is no mark: its swatch keeps the window colour and gets no frame, so the space stays
    // blank but its text lines up with the others.
    const QPalette& colours = palette();
    const bool isMark = index >= 0 && index < kMarkCount;
    QString text;
    QColor swatch = colours.color(QPalette::Window);
    bool enabled = true;
    if (isMark) {
        const MarkEntry& mark = TheMarkManager().Marks()[index];
        enabled = mark.enabled != 0;
        swatch = ColorFromColorRef(mark.colour);
        text = kind_ == Names ? mark.name : GetItemText(index);
    } else {
        text = kind_ == Names ? u"マーク解除"_s : GetItemText(index);
    }

    painter.save();
    const QRect swatchRect(rect.left(), rect.top(), kSwatchWidth, rect.height());
    painter.fillRect(swatchRect, colours.color(QPalette::Window));
    const QRect inner = swatchRect.adjusted(1, 1, -1, -1);
    painter.fillRect(inner, swatch);
    if (isMark) {
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        // A one pixel pen draws a rectangle one pixel wider and higher than its size, so the
        // outline is shrunk by one to stay on the edge of the filled area.
        painter.drawRect(inner.adjusted(0, 0, -1, -1));
    }

    // Only the text area takes the highlight, so the mark's colour stays visible while the item is
    // selected.
    const QRect textArea(rect.left() + kSwatchWidth + 2, rect.top(), rect.width() - kSwatchWidth - 2, rect.height());
    painter.fillRect(textArea, colours.color(selected ? QPalette::Highlight : QPalette::Window));
    QColor ink = colours.color(selected ? QPalette::HighlightedText : QPalette::WindowText);
    // This comes after the choice of the highlight ink, so a disabled mark looks grey even when
    // selected. Only the look changes; the action itself stays enabled.
    if (!enabled)
        ink = colours.color(QPalette::Disabled, QPalette::Text);
    painter.setPen(ink);
    painter.setFont(MarkMenuDialogFont());
    const QRect textRect(rect.left() + kSwatchWidth + 4, rect.top(), rect.width() - kSwatchWidth - 4, rect.height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter.restore();
}
