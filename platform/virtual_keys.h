#pragma once
// Key presses as the program's key table reads them: a virtual-key code for the physical key, the
// kind of key-down (with Alt held or not) and the Ctrl and Shift state at the time of the press.
// Qt names the character a key gives (Key_Less for Shift+","); the table binds the key itself, so
// each character is taken back to the key that types it on the keyboard layout in use (a US
// layout: Linux gives no portable way to ask the running layout for it).

#include <QtGlobal>
#include <qnamespace.h>

// Key-down without Alt; key-down with Alt held (or F10 alone).
constexpr unsigned WM_KEYDOWN = 0x0100;
constexpr unsigned WM_SYSKEYDOWN = 0x0104;
// Bit 29 of a key message's lParam: Alt was held.
constexpr qintptr kKeyContextAltBit = qintptr(1) << 29;

// Virtual-key codes the program names.
constexpr quint32 VK_BACK = 0x08;
constexpr quint32 VK_TAB = 0x09;
constexpr quint32 VK_RETURN = 0x0D;
constexpr quint32 VK_SHIFT = 0x10;
constexpr quint32 VK_CONTROL = 0x11;
constexpr quint32 VK_MENU = 0x12;
constexpr quint32 VK_ESCAPE = 0x1B;
constexpr quint32 VK_SPACE = 0x20;
constexpr quint32 VK_PRIOR = 0x21;
constexpr quint32 VK_NEXT = 0x22;
constexpr quint32 VK_END = 0x23;
constexpr quint32 VK_HOME = 0x24;
constexpr quint32 VK_LEFT = 0x25;
constexpr quint32 VK_UP = 0x26;
constexpr quint32 VK_RIGHT = 0x27;
constexpr quint32 VK_DOWN = 0x28;
constexpr quint32 VK_INSERT = 0x2D;
constexpr quint32 VK_DELETE = 0x2E;
constexpr quint32 VK_NUMPAD0 = 0x60;
constexpr quint32 VK_NUMPAD9 = 0x69;
constexpr quint32 VK_MULTIPLY = 0x6A;
constexpr quint32 VK_ADD = 0x6B;
constexpr quint32 VK_SUBTRACT = 0x6D;
constexpr quint32 VK_DECIMAL = 0x6E;
constexpr quint32 VK_DIVIDE = 0x6F;
constexpr quint32 VK_F1 = 0x70;
constexpr quint32 VK_F10 = 0x79;
constexpr quint32 VK_F12 = 0x7B;

// A key message: the message kind, the virtual-key code, the context bits, and the Ctrl and Shift
// state of the press (what the key-state query answers while the message is handled).
struct MSG {
    unsigned message = 0;
    quintptr wParam = 0;
    qintptr lParam = 0;
    bool ctrlHeld = false;
    bool shiftHeld = false;
};

// The virtual-key code and shift state of the key that types the character: the low byte is the
// code, the high byte 1 when Shift is needed; -1 when no key types it.
qint16 VkKeyScanW(char16_t character);

// The virtual-key code of the physical key Qt reports (a keypad key with the keypad modifier);
// 0 for a key with no code.
quint32 VirtualKeyFromQtKey(int qtKey, Qt::KeyboardModifiers modifiers);

// The key message of a press: WM_SYSKEYDOWN with the Alt bit while Alt is held, WM_SYSKEYDOWN
// without it for F10 alone, else WM_KEYDOWN. A key with no code gives message 0.
MSG KeyDownMessage(int qtKey, Qt::KeyboardModifiers modifiers);
