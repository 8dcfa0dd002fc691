/*
 * Works out the names and tips of tool bar buttons from their command numbers.
 * AskToolBarTipsWhenShown puts one event filter on a bar's buttons. When a tip is about to show,
 * the filter takes the command from the button's action and has ToolBarTipText make the text,
 * which falls back on ToolBarButtonText.
 */
#include "shell/tool_bar_texts.h"

#include "extensions/menu_tool_manager.h"
#include "foundation/frame_settings.h"

#include <QAction>
#include <QEvent>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

constexpr char kTipAskerName[] = "tool-tip-asker";

// The index-th set remembered folder, or empty: the set ones are numbered in their order.
QString SetFrequentFolder(int index)
{
    // seen grows only on set folders. With "", "X", "", "Y" index 1 gives "Y".
    int seen = 0;
    for (const QString& folder : FrequentlyUsedDirectory) {
        if (!folder.isEmpty() && seen++ == index)
            return folder;
    }
    return QString();
}

// Sets the tip of the button's action just before the button shows it.
class TipAsker final : public QObject {
public:
    // The bar is the parent, so the asker is destroyed with it.
    TipAsker(QToolBar* bar, bool mailer) : QObject(bar), mailer_(mailer)
    {
        setObjectName(QLatin1String(kTipAskerName));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip) {
            if (auto* button = qobject_cast<QToolButton*>(watched); button && button->defaultAction()) {
                QAction* action = button->defaultAction();
                action->setToolTip(ToolBarTipText(action->data().toUInt(), mailer_));
            }
        }
        // The event goes on to the button, which then shows the tip just set.
        return false;
    }

private:
    bool mailer_;
};

}  // namespace

// A text of 30 characters stays whole, one of 40 becomes 3 + 3 + 24 = 30, one of 261 becomes 6.
// Number 9 gives the prefix "&9 ", number 12 gives "&0 ".
QString MakeNumberMenuText(const QString& text, int number)
{
    QString shown = text;
    if (text.size() >= kNumberMenuTextHeadOnly)
        shown = text.left(kNumberMenuTextHead) + u"..."_s;
    else if (text.size() > kNumberMenuTextLongest)
        shown = text.left(kNumberMenuTextHead) + u"..."_s + text.right(kNumberMenuTextTail);
    if (number == 0)
        return shown;
    return u'&' + QString::number(number >= kNumberMenuTextFirstZero ? 0 : number) + u' ' + shown;
}

QString ToolBarButtonText(quint32 command, bool mailer)
{
    const CMenuToolManeger& tools = TheMenuToolManager();
    if (IsUserToolCommand(command))
        return tools.GetToolMenuText(command);
    // The index belongs to the table of the same kind of bar, so the lookup and the name must use
    // the same mailer value.
    const int index = FindToolbarButtonIndex(command, mailer);
    return mailer ? tools.GetMailerButtonText(index) : tools.GetButtonText(index);
}

QString ToolBarTipText(quint32 command, bool mailer)
{
    if (command >= kFirstUserToolCommand && command <= kLastButtonToolCommand)
        return TheMenuToolManager().GetToolMenuText(command);
    if (command >= quint32(FrequentFolderFirstCommand) && command <= quint32(FrequentFolderLastCommand)) {
        // Command 32878 asks for index 1, the second set folder. If fewer are set, the button's
        // name serves.
        const QString folder = SetFrequentFolder(int(command) - FrequentFolderFirstCommand);
        if (!folder.isEmpty())
            return MakeNumberMenuText(folder, 0);
    }
    return ToolBarButtonText(command, mailer);
}

void AskToolBarTipsWhenShown(QToolBar* bar, bool mailer)
{
    if (!bar)
        return;
    // A bar filled again keeps its one asker.
    QObject* asker = bar->findChild<QObject*>(QLatin1String(kTipAskerName), Qt::FindDirectChildrenOnly);
    if (!asker)
        asker = new TipAsker(bar, mailer);
    // Call this after the bar is filled: only buttons present now get the filter. Installing it
    // again on the same button does not double it.
    for (QAction* action : bar->actions()) {
        if (QWidget* button = bar->widgetForAction(action))
            button->installEventFilter(asker);
    }
}
