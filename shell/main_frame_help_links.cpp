// The user's links at the end of the Help menu, and the command that opens one.

#include "shell/main_frame.h"

#include "foundation/desktop_opening.h"
#include "shell/help_links.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

using namespace Qt::StringLiterals;

namespace {

// The Help menu: the one whose first item is "目次".
QMenu* HelpMenuOf(QMenuBar* bar)
{
    if (!bar)
        return nullptr;
    for (QAction* top : bar->actions()) {
        QMenu* menu = top->menu();
        // The menu is known by the command number in its first item's data, not by its title. The
        // emptiness test must come first, since first() may not be called on an empty list.
        if (menu && !menu->actions().isEmpty()
            && menu->actions().first()->data().toInt() == CMainFrame::ID_HELP_CONTENTS)
            return menu;
    }
    return nullptr;
}

}  // namespace

bool CMainFrame::IsHelpLinkCommand(int id)
{
    return id >= ID_FIRST_HELP_LINK && id < ID_FIRST_HELP_LINK + COhManeger::kMaxLinks;
}

// The menu owns the actions, so the list holds QPointers, which turn null if an action is
// destroyed elsewhere; deleting a null one later does nothing.
std::vector<QPointer<QAction>> CMainFrame::AppendHelpLinks(QMenuBar* bar)
{
    std::vector<QPointer<QAction>> added;
    QMenu* help = HelpMenuOf(bar);
    const std::vector<COhManeger::Link>& links = TheOhManager().Links();
    if (!help || links.empty())
        return added;
    added.push_back(help->addSeparator());
    for (size_t i = 0; i < links.size() && i < size_t(COhManeger::kMaxLinks); ++i) {
        if (links[i].name == COhManeger::kSeparatorName) {
            added.push_back(help->addSeparator());
            continue;
        }
        // The number follows the position in Links(), separators counted, so OnHelpLink can
        // subtract ID_FIRST_HELP_LINK and index the list directly. For a link, a separator and a
        // link, the two links get offsets 0 and 2.
        const int id = ID_FIRST_HELP_LINK + int(i);
        QAction* action = help->addAction(links[i].name);
        action->setObjectName(u"command-"_s + QString::number(id));
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, id] { OnHelpLink(id); });
        added.push_back(action);
    }
    return added;
}

void CMainFrame::BuildHelpLinks()
{
    // What an earlier build added goes; the menu's own items stay.
    for (const QPointer<QAction>& added : helpLinkActions_)
        delete added.data();
    helpLinkActions_ = AppendHelpLinks(menuBar());
}

void CMainFrame::AddHelpLinks(QMenuBar* bar)
{
    // The returned list is dropped, so BuildHelpLinks never removes these items, and a second call
    // on the same bar appends the links again.
    AppendHelpLinks(bar);
}

void CMainFrame::OnHelpLink(int id)
{
    if (!IsHelpLinkCommand(id))
        return;
    const std::vector<COhManeger::Link>& links = TheOhManager().Links();
    const size_t index = size_t(id - ID_FIRST_HELP_LINK);
    // The list may have become shorter since the menu was built, so the index is checked against
    // its present size.
    if (index >= links.size())
        return;
    const QString& target = links[index].target;
    if (target.isEmpty() || target == COhManeger::kTestTarget)
        return;
    OpenLinkTarget(target);
}
