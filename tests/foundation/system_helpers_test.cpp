/*
 * Exercises the menu text, shell version, text buffer, message box, address field and start
 * password helpers, mostly through tables of inputs and expected results. Several helpers take no
 * language or mode argument but read global settings, so the tests change those through
 * ScopedSetting, which puts the old value back when its scope ends. The password tests share a
 * fixture that installs FakePrompt as the prompt, and AskStartupPassword then reaches it through
 * the installed pointer.
 */
#include "foundation/mailer_settings.h"
#include "foundation/startup_password.h"
#include "foundation/system_helpers.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(StripMenuMnemonic, BothInterfaceLanguages)
{
    // With EnglishInterface 0 the text is cut at the bracket that opens the mnemonic, so dots or a
    // shortcut behind it go too; with 1 just the & signs go and the dots stay. In "Tom && Jerry"
    // both signs are removed and the blank after the second becomes the mnemonic. The \x1E row
    // shows another mark accepted in place of &; its literal is split because E is a hex digit and
    // would otherwise join the escape.
    const struct {
        int english;
        QString text;
        QString stripped;
        char mnemonic;
    } cases[] = {
        {0, u"保存(&S)..."_s, u"保存"_s, 'S'},
        {0, u"開く(&O)\tCtrl+O"_s, u"開く"_s, 'O'},
        {0,
         u"送信(\x1E"
         u"E)"_s,
         u"送信"_s, 'E'},
        {0, u"&Save"_s, u"&Save"_s, 0},  // Japanese form only
        {0, u"括弧(あ)と(&A)"_s, u"括弧(あ)と"_s, 'A'},
        {0, u"終わり(&"_s, u"終わり"_s, 0},  // nothing after the mark
        {1, u"&Save"_s, u"Save"_s, 'S'},
        {1, u"Save &As..."_s, u"Save As..."_s, 'A'},
        {1, u"Tom && Jerry"_s, u"Tom  Jerry"_s, ' '},
        {1, u"No mark"_s, u"No mark"_s, 0},
        {1, u"End&"_s, u"End"_s, 0},
        // Only the low byte of the character is kept: U+3042 gives 0x42.
        {1, u"&あ"_s, u"あ"_s, char(0x42)},
    };
    for (const auto& c : cases) {
        const ScopedSetting<int> language(EnglishInterface, c.english);
        // Starts with a value that no row expects, so the rows with 0 prove that the function
        // writes it.
        char mnemonic = 'x';
        EXPECT_EQ(StripMenuMnemonic(c.text, mnemonic), c.stripped) << c.text.toStdString();
        EXPECT_EQ(mnemonic, c.mnemonic) << c.text.toStdString();
    }
}

TEST(SystemVersions, ShellVersionIsFixedAndNeedsBothOutputs)
{
    // minor starts at -1 because 0 is the expected result and would otherwise pass without being
    // written.
    int major = 0, minor = -1;
    EXPECT_TRUE(GetShellVersion(&major, &minor));
    EXPECT_EQ(major, 6);
    EXPECT_EQ(minor, 0);
    EXPECT_FALSE(GetShellVersion(nullptr, &minor));
    EXPECT_FALSE(GetShellVersion(&major, nullptr));
}

TEST(GlobalAllocText, CopiesNCharactersAndEndsWithNul)
{
    // Three of the five characters are asked for, so the terminator must stand at index 3;
    // fromUtf16 without a length depends on it.
    const auto block = GlobalAllocText(u"メール本文", 3);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(QString::fromUtf16(block.get()), u"メール"_s);
    EXPECT_EQ(block[3], u'\0');
    // More than the text holds copies the text only.
    EXPECT_EQ(QString::fromUtf16(GlobalAllocText(u"ab", 10).get()), u"ab"_s);
}

TEST(OutOfMemoryBox, FollowsTheInterfaceLanguage)
{
    // Must exist before the calls below, whose boxes it records in order: index 0 is the English
    // one, index 1 the Japanese one.
    ModalRecorder boxes;
    {
        const ScopedSetting<int> language(EnglishInterface, 1);
        MessageBoxByIdBilingual(59399, 0);
    }
    {
        const ScopedSetting<int> language(EnglishInterface, 0);
        MessageBoxByIdBilingual(59399, 0);
    }
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.texts()[0],
              u"Memory insufficient. Terminate another applications and \n"
              "enlarge unused memory size, then retry."_s);
    EXPECT_EQ(boxes.texts()[1],
              u"メモリ不足です。他のアプリケーションを終了させて、\n"
              "メモリを増やしてから再度実行してください。"_s);
    EXPECT_EQ(boxes.flags()[0], boxes.flags()[1]);
}

TEST(LanguageItems, CountFollowsTheInterfaceLanguage)
{
    // Also undoes the direct assignment to EnglishInterface further down.
    const ScopedSetting<int> language(EnglishInterface, 1);
    EXPECT_EQ(GetLanguageItemCount(), 27);
    EnglishInterface = 0;
    EXPECT_EQ(GetLanguageItemCount(), 32);
}

TEST(AddressFieldPosition, LimitedToTheTextUnlessCompletionKeepsIt)
{
    // Types 0 and 1 limit the position to the text length, so 9 in "abc" becomes 3. Type 2 keeps
    // the 9, except for an empty text, where the result is 0 for it as well.
    const struct {
        int completeType;
        QString text;
        int n;
        int expected;
    } cases[] = {
        {0, u""_s, 5, 0},     {0, u"abc"_s, 0, 0}, {0, u"abc"_s, 2, 2}, {0, u"abc"_s, 9, 3},
        {1, u"山田"_s, 9, 2}, {2, u"abc"_s, 9, 9}, {2, u""_s, 9, 0},
    };
    for (const auto& c : cases) {
        const ScopedSetting<int> type(AsisCompleteType, c.completeType);
        EXPECT_EQ(LimitPositionToText(c.text, c.n), c.expected) << c.text.toStdString() << " " << c.n;
    }
    EXPECT_EQ(GetTextLengthForControl(u"山田太郎"), 4);
    EXPECT_EQ(GetTextLengthForControl(u""), 0);
}

TEST(AlnumPassword, WholeCharactersMustBeAsciiLettersOrDigits)
{
    // The full-width row fails although Unicode calls its characters letters: U+FF21 is outside
    // ASCII.
    const struct {
        QString text;
        bool expected;
    } cases[] = {
        {u"abcXYZ019"_s, true},
        {u""_s, false},
        {u"pass word"_s, false},
        {u"pass-word"_s, false},
        // Low bytes 0x41 'A', 0x30 '0', 0x61 'a': by its low byte alone each would pass.
        {u"ぁ"_s, false},
        {u"abc\u0130"_s, false},
        {u"\u4E61"_s, false},
        {u"ＡＢＣ"_s, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsAlnumPassword(c.text), c.expected) << c.text.toStdString();
}

// Answers like the application's prompt: the typed texts in turn until one matches.
class FakePrompt : public StartupPasswordPrompt {
public:
    // Read from the beginning on each Ask, since nothing is removed from it.
    QStringList typed;
    int asked = 0;
    int beeps = 0;
    bool Ask(QObject* /*parent*/, const QString& password) override
    {
        ++asked;
        for (const QString& attempt : typed) {
            if (attempt == password)
                return true;
            ++beeps;
        }
        return false;  // cancelled after the wrong ones
    }
};

class StartupPasswordTest : public ::testing::Test {
protected:
    // Given no new value, so it just saves the password that the tests then overwrite.
    ScopedSetting<QString> password{StartupPassword};
    ScopedSetting<int> accepted{StartupPasswordAccepted, 0};
    ScopedSetting<int> atRestore{ApplyPasswordAtRestore, 0};
    FakePrompt prompt;
    // Installs the fake while the fixture is built and keeps the prompt it replaced. TearDown puts
    // that one back before the prompt member is destroyed, so no pointer to a dead object stays
    // installed.
    StartupPasswordPrompt* previous = SetStartupPasswordPrompt(&prompt);
    void TearDown() override { SetStartupPasswordPrompt(previous); }
};

TEST_F(StartupPasswordTest, NoPasswordStartsWithoutAsking)
{
    StartupPassword.clear();
    EXPECT_TRUE(AskStartupPassword(nullptr, false));
    EXPECT_EQ(prompt.asked, 0);
    EXPECT_EQ(StartupPasswordAccepted, 0);
}

TEST_F(StartupPasswordTest, WrongThenRightPasswordIsAcceptedAndCancelRefuses)
{
    StartupPassword = u"Taro2024"_s;
    // The first text differs from the password in the case of one letter, which is enough for a
    // beep.
    prompt.typed = {u"taro2024"_s, u"Taro2024"_s};
    EXPECT_TRUE(AskStartupPassword(nullptr, false));
    EXPECT_EQ(prompt.beeps, 1);
    EXPECT_EQ(StartupPasswordAccepted, 1);

    // Cleared by hand, as the acceptance above left it at 1 and the last check expects 0 after a
    // refusal.
    StartupPasswordAccepted = 0;
    prompt.typed = {u"wrong"_s};
    EXPECT_FALSE(AskStartupPassword(nullptr, false));
    EXPECT_EQ(StartupPasswordAccepted, 0);
}

TEST_F(StartupPasswordTest, RestoreAsksOnlyWhenTheSettingSaysSo)
{
    StartupPassword = u"Taro2024"_s;
    // No typed text makes the fake refuse, so a true result here can only come from not asking.
    prompt.typed = {};
    EXPECT_TRUE(CheckPasswordOnRestore(nullptr));
    EXPECT_EQ(prompt.asked, 0);
    ApplyPasswordAtRestore = 1;
    EXPECT_FALSE(CheckPasswordOnRestore(nullptr));
    EXPECT_EQ(prompt.asked, 1);
    prompt.typed = {u"Taro2024"_s};
    EXPECT_TRUE(CheckPasswordOnRestore(nullptr));
}

TEST_F(StartupPasswordTest, WithoutAnInstalledPromptAPasswordIsNeverWaivedThrough)
{
    StartupPassword = u"Taro2024"_s;
    SetStartupPasswordPrompt(nullptr);
    EXPECT_FALSE(AskStartupPassword(nullptr, false));
}

}  // namespace
