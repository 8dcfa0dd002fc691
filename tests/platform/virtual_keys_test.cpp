// Key presses as the key table reads them: the physical key of each character, and the message of
// a press with its modifiers.
#include "platform/virtual_keys.h"

#include <gtest/gtest.h>

namespace {

TEST(VirtualKeys, CharactersGoBackToTheKeysThatTypeThem)
{
    struct Case {
        char16_t character;
        qint16 expected;
    };
    // The low byte is the key and 0x100 means Shift is needed. So "," is 0xBC and "<" is 0x1BC,
    // the same key with Shift. A character that no key in the table types gives -1.
    const Case cases[] = {
        {u'a', 'A'},   {u'A', 0x100 | 'A'}, {u'7', '7'},  {u'!', 0x100 | '1'}, {u',', 0xBC},
        {u'<', 0x1BC}, {u'>', 0x1BE},       {u'[', 0xDB}, {u']', 0xDD},        {u'@', 0x100 | '2'},
        {u'\\', 0xDC}, {u' ', 0x20},        {u'あ', -1},  {u'\t', -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VkKeyScanW(c.character), c.expected) << int(c.character);
}

TEST(VirtualKeys, QtKeysBecomeVirtualKeyCodes)
{
    struct Case {
        const char* name;
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        quint32 expected;
    };
    // Qt reports the character that was typed, so a shifted key has to be taken back to its
    // physical key: "<" becomes the comma key 0xBC. The keypad modifier separates keys that share
    // a Qt code: 3 is 0x63 there, and plus is VK_ADD instead of 0xBB.
    const Case cases[] = {
        {"letter", Qt::Key_G, Qt::ControlModifier, 'G'},
        {"Shift+, reported as <", Qt::Key_Less, Qt::ShiftModifier, 0xBC},
        {"Shift+1 reported as !", Qt::Key_Exclam, Qt::ShiftModifier, '1'},
        {"F5", Qt::Key_F5, Qt::NoModifier, 0x74},
        {"keypad 3", Qt::Key_3, Qt::KeypadModifier, 0x63},
        {"keypad +", Qt::Key_Plus, Qt::KeypadModifier, VK_ADD},
        {"main +", Qt::Key_Plus, Qt::ShiftModifier, 0xBB},
        {"Enter of the keypad", Qt::Key_Enter, Qt::KeypadModifier, VK_RETURN},
        {"left", Qt::Key_Left, Qt::AltModifier, VK_LEFT},
        {"no code", Qt::Key_VolumeUp, Qt::NoModifier, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyFromQtKey(c.qtKey, c.modifiers), c.expected) << c.name;
}

TEST(VirtualKeys, AltMakesASystemKeyAndF10AloneIsOneWithoutAlt)
{
    const MSG ctrlG = KeyDownMessage(Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(ctrlG.message, WM_KEYDOWN);
    EXPECT_TRUE(ctrlG.ctrlHeld);
    EXPECT_TRUE(ctrlG.shiftHeld);
    const MSG altF = KeyDownMessage(Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(altF.message, WM_SYSKEYDOWN);
    // The bit tells a real Alt press from F10, which comes as a system key too but leaves the bit
    // clear.
    EXPECT_NE(altF.lParam & kKeyContextAltBit, 0);
    const MSG f10 = KeyDownMessage(Qt::Key_F10, Qt::NoModifier);
    EXPECT_EQ(f10.message, WM_SYSKEYDOWN);
    EXPECT_EQ(f10.lParam & kKeyContextAltBit, 0);
    // A key without a code gives message 0 and not a key-down with an empty code.
    EXPECT_EQ(KeyDownMessage(Qt::Key_VolumeUp, Qt::NoModifier).message, 0u);
}

}  // namespace
