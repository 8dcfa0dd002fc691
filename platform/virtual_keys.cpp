/*
 * Turns a Qt key press into a key message. KeyDownMessage asks VirtualKeyFromQtKey for the code,
 * which tries the keypad, then the ranges and named keys, and last looks up the typed character
 * with VkKeyScanW. The tables are constant, so no call depends on an earlier one.
 */
#include "platform/virtual_keys.h"

#include <iterator>

namespace {

// The US layout's punctuation keys: the character each gives alone and with Shift.
struct PunctuationKey {
    quint8 code;
    char16_t plain;
    char16_t shifted;
};
constexpr PunctuationKey kPunctuationKeys[] = {
    {0xBA, u';', u':'},   // VK_OEM_1
    {0xBB, u'=', u'+'},   // VK_OEM_PLUS
    {0xBC, u',', u'<'},   // VK_OEM_COMMA
    {0xBD, u'-', u'_'},   // VK_OEM_MINUS
    {0xBE, u'.', u'>'},   // VK_OEM_PERIOD
    {0xBF, u'/', u'?'},   // VK_OEM_2
    {0xC0, u'`', u'~'},   // VK_OEM_3
    {0xDB, u'[', u'{'},   // VK_OEM_4
    {0xDC, u'\\', u'|'},  // VK_OEM_5
    {0xDD, u']', u'}'},   // VK_OEM_6
    {0xDE, u'\'', u'"'},  // VK_OEM_7
};
// The characters of Shift with a digit key, from 0 to 9.
constexpr char16_t kShiftedDigits[] = u")!@#$%^&*(";

// Shift sits in bit 8, above the code: 'A' gives 0x41 | 0x100 = 0x141, while 'a' gives 0x41.
constexpr qint16 Scan(quint32 code, bool shift)
{
    return qint16(code | (shift ? 0x100 : 0));
}

struct NamedKey {
    int qtKey;
    quint32 code;
};
// Qt reports Shift+Tab as Key_Backtab, so both names lead to the Tab key; Shift itself travels in
// the modifiers.
constexpr NamedKey kNamedKeys[] = {
    {Qt::Key_Backspace, VK_BACK},  {Qt::Key_Tab, VK_TAB},       {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},   {Qt::Key_Enter, VK_RETURN},  {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},     {Qt::Key_PageUp, VK_PRIOR},  {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},         {Qt::Key_Home, VK_HOME},     {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},           {Qt::Key_Right, VK_RIGHT},   {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Insert, VK_INSERT},   {Qt::Key_Delete, VK_DELETE}, {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},
};
constexpr NamedKey kKeypadKeys[] = {
    {Qt::Key_Asterisk, VK_MULTIPLY}, {Qt::Key_Plus, VK_ADD},      {Qt::Key_Minus, VK_SUBTRACT},
    {Qt::Key_Period, VK_DECIMAL},    {Qt::Key_Comma, VK_DECIMAL}, {Qt::Key_Slash, VK_DIVIDE},
};

}  // namespace

qint16 VkKeyScanW(char16_t character)
{
    if (character >= u'a' && character <= u'z')
        return Scan(character - u'a' + 'A', false);
    if (character >= u'A' && character <= u'Z')
        return Scan(character, true);
    if (character >= u'0' && character <= u'9')
        return Scan(character, false);
    if (character == u' ')
        return Scan(VK_SPACE, false);
    // The index is the digit: '%' stands at 5 and gives 0x135. The bound of 10 keeps the string's
    // closing null from matching character 0.
    for (int digit = 0; digit < 10; ++digit) {
        if (kShiftedDigits[digit] == character)
            return Scan('0' + digit, true);
    }
    for (const PunctuationKey& key : kPunctuationKeys) {
        if (key.plain == character)
            return Scan(key.code, false);
        if (key.shifted == character)
            return Scan(key.code, true);
    }
    return -1;
}

quint32 VirtualKeyFromQtKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    // Must come before the plain digits: 5 with the keypad modifier gives 0x65, without it 0x35.
    // Keypad keys matched by neither test, such as Enter or the arrows, fall through to the tests
    // below.
    if (modifiers & Qt::KeypadModifier) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return VK_NUMPAD0 + quint32(qtKey - Qt::Key_0);
        for (const NamedKey& key : kKeypadKeys) {
            if (key.qtKey == qtKey)
                return key.code;
        }
    }
    // Qt's values for letters and digits equal their virtual-key codes, so they pass unchanged.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return quint32(qtKey);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return quint32(qtKey);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return VK_F1 + quint32(qtKey - Qt::Key_F1);
    for (const NamedKey& key : kNamedKeys) {
        if (key.qtKey == qtKey)
            return key.code;
    }
    // A character key: the key that types it.
    if (qtKey > 0 && qtKey < 0x80) {
        // Key_Less (0x3C) scans as 0x1BC, and the mask leaves 0xBC, the comma key. The shift bit
        // is dropped because KeyDownMessage takes Shift from the modifiers.
        const qint16 scan = VkKeyScanW(char16_t(qtKey));
        if (scan != -1)
            return quint32(scan & 0xFF);
    }
    return 0;
}

MSG KeyDownMessage(int qtKey, Qt::KeyboardModifiers modifiers)
{
    MSG msg;
    msg.wParam = VirtualKeyFromQtKey(qtKey, modifiers);
    // Returns before the modifiers are read, so a key without a code leaves every field at its
    // default.
    if (msg.wParam == 0)
        return msg;
    msg.ctrlHeld = (modifiers & Qt::ControlModifier) != 0;
    msg.shiftHeld = (modifiers & Qt::ShiftModifier) != 0;
    if (modifiers & Qt::AltModifier) {
        msg.message = WM_SYSKEYDOWN;
        msg.lParam = kKeyContextAltBit;
    } else {
        // F10 without Alt is a system key too, even with Ctrl or Shift, but its lParam stays 0.
        msg.message = msg.wParam == VK_F10 ? WM_SYSKEYDOWN : WM_KEYDOWN;
    }
    return msg;
}
