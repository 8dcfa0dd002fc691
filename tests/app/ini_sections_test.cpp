// The exit's ini writer: the profile's three sections read into memory, values changed there, and
// the whole file written once; outside the in-memory mode each value goes straight into the file.

#include "app/ini_sections.h"
#include "platform/file.h"
#include "platform/profile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The bytes of a UTF-16LE profile: the mark, then the text's units low byte first.
QByteArray Utf16File(const QString& text)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// Each test gets a temporary folder of its own, and no profile exists in it until the test calls
// Write.
class IniSectionsTest : public ::testing::Test {
protected:
    QString Write(const QByteArray& bytes)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    // A file that cannot be opened reads as empty, so a comparison with expected contents fails
    // instead of crashing.
    QByteArray Read() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    // Built from dir, so it must be declared after it: members are initialized in the order of
    // declaration.
    const QString path = dir.filePath(u"korvi.ini"_s);
};

TEST_F(IniSectionsTest, RewritesTheThreeSectionsKeepingKeyOrder)
{
    Write(
        Utf16File(u"[settings]\r\nA=1\r\nB=2\r\n[Other]\r\nX=1\r\n[MAILER]\r\nM=old\r\nN=日本\r\n"
                  u"[Recent File List]\r\nFile1=/a.txt\r\n"_s));
    // True selects the in-memory mode. The input spells the headers [settings] and [MAILER]; the
    // written file is expected to have [Settings] and [Mailer].
    IniSections sections(path, true);
    ASSERT_TRUE(sections.LoadIniSections());
    // Section and key are matched without regard to case, and the line keeps the file's own key:
    // "a" changes the line A=1 to A=5. The unknown key C is added at the section's end.
    EXPECT_TRUE(sections.WriteIniValueDirect(u"Settings"_s, u"a"_s, u"5"_s));
    EXPECT_TRUE(sections.WriteIniInt(u"SETTINGS"_s, u"C"_s, -3));
    EXPECT_TRUE(sections.WriteIniValueDirect(u"Mailer"_s, u"M"_s, u"新しい"_s));
    // This write and the next both report success yet leave no trace in the result: [Other] is not
    // among the three sections, and File1 still reads /a.txt afterwards.
    EXPECT_TRUE(sections.WriteIniValueDirect(u"Other"_s, u"X"_s, u"2"_s));
    EXPECT_TRUE(sections.WriteIniValueDirect(u"Recent File List"_s, u"File1"_s, u"/b.txt"_s));
    ASSERT_TRUE(sections.WriteIniSections());

    // The found headers keep their spelling; [Other] is gone.
    EXPECT_EQ(Read(), Utf16File(u"[Settings]\r\nA=5\r\nB=2\r\nC=-3\r\n\r\n"
                                u"[Mailer]\r\nM=新しい\r\nN=日本\r\n\r\n"
                                u"[Recent File List]\r\nFile1=/a.txt\r\n"_s));
}

TEST_F(IniSectionsTest, ValueChangesOnlyWhenItDiffers)
{
    // settingsText is the whole section expected after the write, so a case also shows that the
    // neighbouring lines were left alone.
    struct Case {
        const char* name;
        QString key;
        QString value;
        QString settingsText;
    };
    const QString before = u"[Settings]\r\nKey=abc\r\nLast=1\r\n"_s;
    const std::vector<Case> cases = {
        {"same value", u"Key"_s, u"abc"_s, before},
        {"key in another case, same value", u"KEY"_s, u"abc"_s, before},
        {"value differing in case", u"Key"_s, u"ABC"_s, u"[Settings]\r\nKey=ABC\r\nLast=1\r\n"_s},
        {"value emptied", u"Key"_s, u""_s, u"[Settings]\r\nKey=\r\nLast=1\r\n"_s},
        {"last key", u"Last"_s, u"22"_s, u"[Settings]\r\nKey=abc\r\nLast=22\r\n"_s},
        {"a key that only starts the same", u"Ke"_s, u"x"_s, before + u"Ke=x\r\n"_s},
        {"value cut at its line break", u"New"_s, u"one\r\nEvil=1"_s, before + u"New=one\r\n"_s},
    };
    // The profile is written and loaded anew for each case, so no case sees the change of another.
    // In the last one, a value kept past its line break would have added a separate key Evil to
    // the section.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(Utf16File(before));
        IniSections sections(path, true);
        ASSERT_TRUE(sections.LoadIniSections());
        sections.WriteIniValueDirect(u"Settings"_s, c.key, c.value);
        EXPECT_EQ(sections.SectionText(IniSections::SettingsSection), c.settingsText);
    }
}

TEST_F(IniSectionsTest, HandEditedProfilesKeepTheirKeys)
{
    // Other line ends, no byte-order mark (the ANSI code page) and blanks around a key: the
    // sections are still found and a key is changed where it stands, not added a second time
    // behind a line the profile reader would take first.
    Write(QByteArray("[Settings]\nAutoSave = 1\r[Mailer]\nName=\x93\xfa\x96\x7b\n"));
    IniSections sections(path, true);
    ASSERT_TRUE(sections.LoadIniSections());
    // What stands before the equals sign is kept, blank included, and all after it is replaced:
    // "AutoSave = 1" becomes "AutoSave =0". The lone \r and \n line ends come out as \r\n.
    sections.WriteIniInt(u"Settings"_s, u"AutoSave"_s, 0);
    EXPECT_EQ(sections.SectionText(IniSections::SettingsSection), u"[Settings]\r\nAutoSave =0\r\n"_s);
    EXPECT_EQ(sections.SectionText(IniSections::MailerSection), u"[Mailer]\r\nName=日本\r\n"_s);
    // A section missing from the profile is held as its bare header line.
    EXPECT_EQ(sections.SectionText(IniSections::RecentFileListSection), u"[Recent File List]\r\n"_s);
    ASSERT_TRUE(sections.WriteIniSections());
    // The default of 7 differs from the value written, so a key that the reader fails to find
    // would show.
    EXPECT_EQ(platform::GetPrivateProfileInt(u"Settings", u"AutoSave", 7, path), 0);
    EXPECT_EQ(platform::GetPrivateProfileString(u"Mailer", u"Name", u"", path), u"日本"_s);
}

TEST_F(IniSectionsTest, MissingProfileIsWrittenFromTheHeaders)
{
    // Nothing was written to path before, and loading still succeeds: a missing profile counts as
    // empty, unlike one that is too large.
    IniSections sections(path, true);
    ASSERT_TRUE(sections.LoadIniSections());
    sections.WriteIniInt(u"Mailer"_s, u"A"_s, 1);
    ASSERT_TRUE(sections.WriteIniSections());
    EXPECT_EQ(Read(), Utf16File(u"[Settings]\r\n\r\n[Mailer]\r\nA=1\r\n\r\n[Recent File List]\r\n"_s));
}

TEST_F(IniSectionsTest, ProfileTooLargeToReadIsNeverReplaced)
{
    // A section of blanks fills the file up to one byte over the limit.
    QByteArray large = Utf16File(u"[Settings]\r\nKeep=1\r\n[Blanks]\r\n"_s);
    // The text so far has an even number of bytes and each blank adds two, so with an even limit
    // the loop ends exactly on it. The single byte appended next goes one over, and chop(1) later
    // returns to the limit.
    while (large.size() < IniSections::kLargestProfileBytes)
        large.append(" \0", 2);
    large.append(' ');
    Write(large);
    IniSections sections(path, true);
    EXPECT_FALSE(sections.LoadIniSections());
    sections.WriteIniInt(u"Settings"_s, u"New"_s, 1);
    // After a failed load the write must refuse too; otherwise the sections in memory, which lack
    // Keep=1, would replace the user's file.
    EXPECT_FALSE(sections.WriteIniSections());
    EXPECT_EQ(Read(), large);

    // At the limit it is read.
    large.chop(1);
    Write(large);
    IniSections atLimit(path, true);
    EXPECT_TRUE(atLimit.LoadIniSections());
    // The padding sits in [Blanks], so it does not appear in the text of this section.
    EXPECT_EQ(atLimit.SectionText(IniSections::SettingsSection), u"[Settings]\r\nKeep=1\r\n"_s);
}

TEST_F(IniSectionsTest, FailedWriteLeavesTheOldProfile)
{
    const QByteArray old = Utf16File(u"[Settings]\r\nA=1\r\n"_s);
    Write(old);
    IniSections sections(path, true);
    ASSERT_TRUE(sections.LoadIniSections());
    sections.WriteIniInt(u"Settings"_s, u"A"_s, 2);
    // Makes each write operation fail while letting the other file operations through, so the
    // failure comes in the middle of saving.
    const auto previous
        = platform::SetFileFaultHook([](platform::FileOp op, const QString&) { return op == platform::FileOp::Write; });
    EXPECT_FALSE(sections.WriteIniSections());
    // The hook is put back before the file is checked, and would otherwise stay in force for later
    // tests.
    platform::SetFileFaultHook(previous);
    EXPECT_EQ(Read(), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"korvi.ini"_s});  // no temporary left behind
}

TEST_F(IniSectionsTest, OutsideTheInMemoryModeEachValueGoesIntoTheFile)
{
    const QByteArray old = Utf16File(u"[Settings]\r\nA=1\r\n[Other]\r\nX=1\r\n"_s);
    Write(old);
    IniSections sections(path, false);
    // Loading succeeds in this mode but does not take in the values: the section holds only its
    // header although the file has A=1.
    ASSERT_TRUE(sections.LoadIniSections());
    EXPECT_EQ(sections.SectionText(IniSections::SettingsSection), u"[Settings]\r\n"_s);
    EXPECT_TRUE(sections.WriteIniInt(u"Settings"_s, u"A"_s, 2));
    // The new value is in the file already, before WriteIniSections is called.
    EXPECT_EQ(platform::GetPrivateProfileInt(u"Settings", u"A", 0, path), 2);
    // Reports success without rewriting the file from the nearly empty sections, which is why
    // [Other] survives here but is dropped in the in-memory mode.
    EXPECT_TRUE(sections.WriteIniSections());
    EXPECT_EQ(platform::GetPrivateProfileInt(u"Other", u"X", 0, path), 1);
}

}  // namespace
