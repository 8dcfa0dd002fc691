#include "shell/key_table.h"

#include "foundation/window_helpers_widgets.h"
#include "platform/messages.h"
#include "shell/main_frame.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace {

constexpr quint32 Menu = CAccTblManeger::kMenuCommandKey;
constexpr quint32 Extended = CAccTblManeger::kExtendedCommandKey;
constexpr quint16 Ctrl = CAccTblManeger::kCtrlHeld;
constexpr quint16 Shift = CAccTblManeger::kShiftHeld;
constexpr quint16 Alt = CAccTblManeger::kAltHeld;
// Virtual-key codes of the keys the defaults use that are not letters.
constexpr quint32 kF7 = 0x76;
constexpr quint32 kInsert = 0x2D;
constexpr quint32 kLeft = 0x25;
constexpr quint32 kRight = 0x27;

// The table a first start uses, in its order.
constexpr KeyAssignment kDefaultKeys[] = {
    {'A', Menu, Ctrl, 32803},
    {'C', Menu, Ctrl, 57634},
    {'C', Menu, Ctrl | Shift, 32805},
    {'C', Menu, Alt, 34408},
    {'E', Menu, Ctrl, 33734},
    {'F', Extended, Ctrl, 32790},
    {'G', Menu, Ctrl, 33111},
    {'L', Menu, Ctrl, 33082},
    {'M', Menu, Ctrl, 34685},
    {'N', Menu, Ctrl, 33089},
    {'N', Extended, Alt, 32850},
    {'O', Menu, Ctrl, 57601},
    {'P', Menu, Ctrl, 57607},
    {'P', Extended, Alt, 32792},
    {'R', Menu, Ctrl, 33091},
    {'Y', Menu, Ctrl, 57644},
    {'S', Menu, Ctrl, 33182},
    {'T', Menu, Ctrl, 33183},
    {'V', Menu, Ctrl, 57637},
    {CAccTblManeger::kSpaceKey, Extended, 0, CMainFrame::ID_READ_NEXT_UNREAD},
    {CAccTblManeger::kSpaceKey, Extended, Shift, CMainFrame::ID_READ_PREVIOUS_UNREAD},
    {kF7, Menu, 0, 32798},
    {kF7, Menu, Ctrl, 32799},
    {kInsert, Menu, Ctrl, 57634},
    {kInsert, Menu, Shift, 57637},
    {'X', Menu, Ctrl, 57635},
    {'X', Menu, Ctrl | Shift, 32804},
    {'Z', Menu, Ctrl, 57643},
    {kLeft, Menu, Alt, 33777},
    {kRight, Menu, Alt, 33776},
};

}  // namespace

CAccTblManeger::CAccTblManeger()
{
    count_ = int(std::size(kDefaultKeys));
    std::copy(std::begin(kDefaultKeys), std::end(kDefaultKeys), entries_);
}

int CAccTblManeger::ExecuteKey(quint8 key, quint16 pressed)
{
    for (const KeyAssignment& entry : Entries()) {
        if (quint16(entry.key) != key || entry.modifiers != pressed)
            continue;
        // No macro runner is built yet: a macro entry runs nothing and the key goes on.
        if (entry.kind == kMacroKey)
            return 0;
        return platform::PostFrameMessage(WM_COMMAND, quintptr(entry.command), 0) ? 1 : 0;
    }
    return 0;
}

CAccTblManeger& TheAccTblManeger()
{
    static CAccTblManeger table;
    return table;
}

void InstallCommandKeys(QWidget& window)
{
    for (const KeyAssignment& entry : TheAccTblManeger().Entries()) {
        const bool letterOrDigit = (entry.key >= 'A' && entry.key <= 'Z') || (entry.key >= '0' && entry.key <= '9');
        const bool held = (entry.modifiers & (CAccTblManeger::kCtrlHeld | CAccTblManeger::kAltHeld)) != 0;
        // The menu's own items carry their keys; a letter's virtual-key code is its Qt key.
        if (entry.kind != CAccTblManeger::kExtendedCommandKey || !letterOrDigit || !held)
            continue;
        QKeyCombination keys(Qt::Key(entry.key));
        if (entry.modifiers & CAccTblManeger::kCtrlHeld)
            keys = QKeyCombination(keys.keyboardModifiers() | Qt::ControlModifier, keys.key());
        if (entry.modifiers & CAccTblManeger::kShiftHeld)
            keys = QKeyCombination(keys.keyboardModifiers() | Qt::ShiftModifier, keys.key());
        if (entry.modifiers & CAccTblManeger::kAltHeld)
            keys = QKeyCombination(keys.keyboardModifiers() | Qt::AltModifier, keys.key());
        auto* action = new QAction(&window);
        action->setObjectName(u"key-command-"_s + QString::number(entry.command));
        action->setShortcut(QKeySequence(keys));
        // The window's own: a dialog in front keeps its mnemonics.
        action->setShortcutContext(Qt::WindowShortcut);
        const quint16 command = entry.command;
        QObject::connect(action, &QAction::triggered, &window,
                         [command] { platform::PostFrameMessage(WM_COMMAND, quintptr(command), 0); });
        window.addAction(action);
    }
}
