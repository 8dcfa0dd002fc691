/*
 * Connects a composition's own frame to the main window's menus, tool bar, commands and key table.
 * The menu bar is built from the flat menu table, and its items send their ids to the frame.
 * Commands the frame passes on go to the main window's menu bar object, which also answers for
 * their states. Keys are offered to the main window's pending key sequence before the key table is
 * searched.
 */
#include "app/edit_frame_wiring.h"

#include "platform/virtual_keys.h"
#include "shell/key_table.h"

#include <QKeyEvent>

#include "app/menu_bar.h"
#include "app/quick_search_command.h"
#include "app/tesmo_app.h"
#include "resources/menu_table.h"
#include "rules/search/find_replace_maneger_a.h"
#include "shell/main_frame.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <vector>

using namespace Qt::StringLiterals;

void EditFrameOfMainWindow::FillMenuBar(CEditFrame& frame, QMenuBar* bar)
{
    if (!bar)
        return;
    bar->clear();
    // The connections below belong to the menus and actions, so they hold the frame through a
    // QPointer, which turns null when the frame is destroyed.
    QPointer<CEditFrame> owner(&frame);
    // The popups not yet closed, innermost last. For Popup A, Popup B, Command, End, End the stack
    // grows to A, B: B becomes a submenu of A and the command lands in B.
    std::vector<QMenu*> open;
    for (const MenuEntry& entry : MainMenuTable()) {
        QMenu* current = open.empty() ? nullptr : open.back();
        switch (entry.kind) {
        case MenuEntryKind::Popup: {
            const QString title = QString::fromUtf16(entry.text);
            QMenu* menu = current ? current->addMenu(title) : bar->addMenu(title);
            // Each item is set as the frame's chain answers when its menu opens.
            QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, owner] {
                if (!owner)
                    return;
                for (QAction* action : menu->actions()) {
                    const int id = action->data().toInt();
                    // Separators and submenu titles carry no data, which reads as 0; they are left
                    // as they are.
                    if (id == 0)
                        continue;
                    // Starting from false greys an item whose state CommandState leaves unset.
                    bool enabled = false;
                    bool checked = false;
                    owner->CommandState(id, enabled, checked);
                    action->setEnabled(enabled);
                    if (action->isCheckable())
                        action->setChecked(checked);
                }
            });
            open.push_back(menu);
            break;
        }
        case MenuEntryKind::End:
            if (!open.empty())
                open.pop_back();
            break;
        case MenuEntryKind::Separator:
            if (current)
                current->addSeparator();
            break;
        case MenuEntryKind::Command: {
            // A command outside every popup has no menu to go into and is dropped.
            if (!current)
                break;
            QAction* action = current->addAction(QString::fromUtf16(entry.text));
            const int id = entry.id;
            action->setObjectName(u"command-"_s + QString::number(id));
            action->setData(id);
            QObject::connect(action, &QAction::triggered, action, [owner, id] {
                if (owner)
                    owner->OnCmdMsg(id);
            });
            break;
        }
        case MenuEntryKind::RecentFiles:
        case MenuEntryKind::WindowList:
            break;
        }
    }
    // The key table's keys reach this frame through its key translation; the items name them.
    TheAccTblManeger().ApplyKeyTexts(*bar);
    // The user's Help links and the menu pictures, as on the main window's bar.
    if (app_.mainFrame) {
        app_.mainFrame->AddHelpLinks(bar);
        CMainFrame::MakeMenuBarOwnerDrawn(bar);
    }
}

void EditFrameOfMainWindow::FillToolBar(QToolBar* bar)
{
    // The buttons post their commands to the main frame, whose dispatch asks the active
    // composition's view first: this frame's, while it is the active window.
    if (app_.mainFrame && bar)
        app_.mainFrame->FillBarButtons(bar, false);
}

bool EditFrameOfMainWindow::RunMainWindowCommand(int id)
{
    MenuBar* bar = TheMenuBar(app_);
    return bar && bar->Dispatch(id);
}

bool EditFrameOfMainWindow::MainWindowCommandState(int id, bool& enabled, bool& checked)
{
    const MenuBar* bar = TheMenuBar(app_);
    // Without a menu bar the caller's two flags stay untouched.
    if (!bar)
        return false;
    const MenuBar::State state = bar->CommandState(id);
    enabled = state.enabled;
    checked = state.checked;
    return true;
}

bool EditFrameOfMainWindow::QuickSearchRunsOn(const CTesmoDoc& doc)
{
    if (!app_.mainFrame)
        return false;
    const QuickSearchCommand* search = TheQuickSearchCommand(app_);
    // The documents are compared by address, so a search writing into another document does not
    // count.
    return search && search->IsRunning() && search->ResultDocument() == &doc;
}

QStringList EditFrameOfMainWindow::FindHistory()
{
    return TheFindReplaceManegerA().searchHistory;
}

bool EditFrameKeyTable::TakenByKeySequence(const QKeyEvent& key) const
{
    CMainFrame* mainFrame = app_.mainFrame.get();
    if (!mainFrame || mainFrame->KeySequence().pending == 0)
        return false;
    const MSG msg = KeyDownMessage(key.key(), key.modifiers());
    if (msg.message == WM_SYSKEYDOWN)
        return false;  // Alt keys reach the menus and the table as without the wait
    // This event only asks who wants the key. Claiming it without feeding the sequence leaves the
    // key for the KeyPress that follows, so it is not taken twice.
    if (key.type() == QEvent::ShortcutOverride)
        return true;
    return mainFrame->TakeKeySequenceKey(key.type() == QEvent::KeyPress, int(msg.wParam));
}

// Only looks the key up and runs nothing. A key without a message is not claimed; entry index 0 is
// a valid match, hence the test for >= 0.
bool EditFrameKeyTable::ClaimsKey(const QKeyEvent& key)
{
    if (TakenByKeySequence(key))
        return true;
    const MSG msg = KeyDownMessage(key.key(), key.modifiers());
    return msg.message != 0 && TheAccTblManeger().FindTranslatedEntry(msg) >= 0;
}

bool EditFrameKeyTable::TranslateKey(CEditFrame& frame, const QKeyEvent& key)
{
    if (TakenByKeySequence(key))
        return true;
    // KeyDownMessage builds a key-down message whatever the event type, so without this test a
    // release would run the command again. The wait above still gets to see releases.
    if (key.type() != QEvent::KeyPress)
        return false;
    const MSG msg = KeyDownMessage(key.key(), key.modifiers());
    QPointer<CEditFrame> target(&frame);
    return TheAccTblManeger().TranslateKey(msg, [target](int id) {
        if (target)
            target->OnCmdMsg(id);
    }) != 0;
}
