// The private-profile stand-in: lookups as the platform makes them, integer reads, in-place
// writes of UTF-16LE and ANSI files. Shift_JIS bytes below were made with Python's cp932 codec.

#include "platform/profile.h"

#include "platform/file.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <climits>

using namespace Qt::StringLiterals;

using platform::ProfileFile;

namespace {

// Encodes code unit by code unit, low byte first, behind the byte order mark FF FE. A character
// outside the basic plane is two units and a lone surrogate passes unchanged. Each result carries
// its own mark, so a caller that needs just the text in the middle of a file must cut the first
// two bytes.
QByteArray Utf16Le(const QString& text)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

// Each test gets a fresh temporary folder, and the file in it does not exist until Write or a
// profile call creates it. Tests of new files rely on that by not calling Write first.
class ProfileTest : public ::testing::Test {
protected:
    QString Path() const { return dir.filePath(u"test.ini"_s); }
    void Write(const QByteArray& bytes)
    {
        // WriteOnly truncates, so a second Write in one test replaces the old content. The file
        // closes when the helper returns, which puts the bytes on disk before the profile code
        // opens the same path.
        QFile file(Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray Read() const
    {
        QFile file(Path());
        // A file that cannot be opened reads as an empty array here, the same as an empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
};

TEST_F(ProfileTest, LookupIgnoresCaseBlanksQuotesAndComments)
{
    // The sample has one trap for each lookup rule: a line before the first section, blanks inside
    // the brackets, a repeated key, and a second section whose name differs just in case.
    Write(
        Utf16Le(u"top=outside\r\n"
                "[ Mailer ]\r\n"
                "  Name  =  value with blanks  \r\n"
                "quoted=\"  kept  \"\r\n"
                "single='x'\r\n"
                "half=\"open\r\n"
                "; comment=1\r\n"
                "empty=\r\n"
                "name=second\r\n"
                "[mailer]\r\n"
                "other=in the second section\r\n"
                "[Other]\r\n"
                "Name=other section\r\n"_s));
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    // The first match wins at both levels. "name=second" never shows, and "other" gives the
    // default because the search ends with the first [ Mailer ] section. A matched pair of quotes
    // is taken off and keeps the blanks inside it, while a lone opening quote is part of the
    // value. A key that is present but empty gives an empty string, not the default.
    const Case cases[] = {
        {"Mailer", "Name", "value with blanks"},
        {"MAILER", "nAME", "value with blanks"},
        {"Mailer", "quoted", "  kept  "},
        {"Mailer", "single", "x"},
        {"Mailer", "half", "\"open"},
        {"Mailer", "; comment", "<default>"},
        {"Mailer", "empty", ""},
        {"Mailer", "other", "<default>"},
        {"Other", "name", "other section"},
        {"Settings", "Name", "<default>"},
        {"", "top", "<default>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::GetPrivateProfileString(QString::fromLatin1(c.section), QString::fromLatin1(c.key),
                                                    u"<default>", Path())
                      .toStdString(),
                  c.expected)
            << c.section << "/" << c.key;
    }
}

TEST_F(ProfileTest, DefaultLosesTrailingBlanksAndBufferCutsTheValue)
{
    Write(Utf16Le(u"[S]\r\nlong="_s + QString(300, u'v') + u"\r\n"_s));
    // Trailing blanks and tabs are cut from the default as well, so "def  \t" comes back as "def".
    EXPECT_EQ(platform::GetPrivateProfileString(u"S", u"absent", u"def  \t", Path()), u"def"_s);
    // The size counts the closing null as the platform's buffer does: with 256, a value of 300
    // characters keeps 255. The next call gives no size and gets all 300.
    EXPECT_EQ(platform::GetPrivateProfileString(u"S", u"long", u"", Path(), 256), QString(255, u'v'));
    EXPECT_EQ(platform::GetPrivateProfileString(u"S", u"long", u"", Path()), QString(300, u'v'));
    // A missing file is no error for a lookup; it answers with the default.
    EXPECT_EQ(platform::GetPrivateProfileString(u"S", u"x", u"", dir.filePath(u"none.ini"_s)), QString());
}

TEST_F(ProfileTest, IntegerReadsAsThePlatformParses)
{
    struct Case {
        const char* value;
        int expected;
    };
    // Reading stops at the first character that is no digit, so "12abc" is 12 and "0x10" is 0. Too
    // large values wrap at 32 bits instead of being clamped: 2147483648 becomes INT_MIN,
    // 4294967295 becomes -1 and 4294967296 becomes 0. Text without digits gives 0; the default of
    // 99 is for the empty value.
    const Case cases[] = {
        {"42", 42},
        {"-1", -1},
        {"+7", 7},
        {"12abc", 12},
        {"abc", 0},
        {"-", 0},
        {"", 99},  // present but empty: the default
        {"0x10", 0},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MIN},
        {"4294967295", -1},
        {"4294967296", 0},
        {"-2147483648", INT_MIN},
        {"1 2", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::ProfileValueToInt(QString::fromLatin1(c.value), 99), c.expected) << c.value;

    Write(Utf16Le(u"[S]\r\na = -300 \r\nb=\"15\"\r\n"_s));
    // Through the file, blanks and quotes are removed before the number is parsed, so "15" in
    // quotes reads as 15. Without that step the quote would end the parse at once and give 0.
    EXPECT_EQ(platform::GetPrivateProfileInt(u"s", u"A", 5, Path()), -300);
    EXPECT_EQ(platform::GetPrivateProfileInt(u"S", u"b", 5, Path()), 15);
    EXPECT_EQ(platform::GetPrivateProfileInt(u"S", u"c", 5, Path()), 5);
}

// A write changes one line or adds one; every other byte of the file stays.
TEST_F(ProfileTest, WriteKeepsTheRestOfTheFileInPlace)
{
    // The sample mixes CRLF with a bare LF, has an empty line between sections and ends without a
    // line break, so a write that normalised line ends would show in the final comparison.
    const QString original
        = u"; kept comment\r\n"
          "[A]\r\n"
          "Key = old \r\n"
          "Other=1\n"
          "\r\n"
          "[B]\r\n"
          "x=2"_s;
    Write(Utf16Le(original));
    // The key is found without regard to case and keeps the file's spelling "Key", not the
    // caller's "KEY". The blanks around the equals sign and after the old value go with the
    // rewritten line.
    ASSERT_TRUE(platform::WritePrivateProfileString(u"a", u"KEY", u"new", Path()));
    // A new key goes after the section's last line that has text, so it lands before the empty
    // line that separates [A] from [B].
    ASSERT_TRUE(platform::WritePrivateProfileString(u"A", u"Added", u"3", Path()));
    // The line "x=2" has no line break at the end of the file. It must get one before "y=4" is
    // added, or the two would run together as one line.
    ASSERT_TRUE(platform::WritePrivateProfileString(u"B", u"y", u"4", Path()));
    ASSERT_TRUE(platform::WritePrivateProfileString(u"C", u"z", u"5", Path()));
    EXPECT_EQ(Read(), Utf16Le(u"; kept comment\r\n"
                              "[A]\r\n"
                              "Key=new\r\n"
                              "Other=1\n"
                              "Added=3\r\n"
                              "\r\n"
                              "[B]\r\n"
                              "x=2\r\n"
                              "y=4\r\n"
                              "[C]\r\n"
                              "z=5\r\n"_s));
}

TEST_F(ProfileTest, RemovingKeysAndSectionsKeepsEveryOtherLine)
{
    // This test edits a profile in memory; no file is read or written. The bytes have no byte
    // order mark, and ToBytes gives them back in the same narrow form.
    ProfileFile profile
        = ProfileFile::FromBytes(QByteArray("; kept comment\r\n"
                                            "[A]\r\n"
                                            "Key=1\n"
                                            "Other=2\r\n"
                                            "\r\n"
                                            "[b]\r\n"
                                            "x=3\r\n"
                                            "[A]\r\n"
                                            "Key=second section\r\n"
                                            "[C]\r\n"
                                            "y=4"));
    EXPECT_TRUE(profile.HasSection(u"B"));
    EXPECT_FALSE(profile.HasSection(u"D"));
    // The removal touches the first [A] section and leaves "Key=second section" in the later one.
    // Removing a key or section that is not there changes nothing.
    profile.RemoveValue(u"a", u"KEY");
    profile.RemoveValue(u"A", u"missing");
    // The section goes from its header up to the next header. The empty line above [b] belongs to
    // [A] and stays.
    profile.RemoveSection(u"B");
    profile.RemoveSection(u"missing");
    // [C] already answers to "c", so nothing is added for it. "D" is new and goes to the end,
    // after the unfinished line "y=4" has been given its line break.
    profile.AddSection(u"c");
    profile.AddSection(u"D");
    EXPECT_EQ(profile.ToBytes(), QByteArray("; kept comment\r\n"
                                            "[A]\r\n"
                                            "Other=2\r\n"
                                            "\r\n"
                                            "[A]\r\n"
                                            "Key=second section\r\n"
                                            "[C]\r\n"
                                            "y=4\r\n"
                                            "[D]\r\n"));
    // The first of two sections of one name goes; the second then answers.
    profile.RemoveSection(u"A");
    EXPECT_EQ(profile.Value(u"A", u"Key"), u"second section"_s);
}

TEST_F(ProfileTest, WrittenValueStopsAtItsFirstLineBreak)
{
    // The value is cut at the carriage return. Written whole, its second part would become a line
    // of its own, and the lookup of "Injected" below would find 1.
    ASSERT_TRUE(platform::WritePrivateProfileString(u"S", u"k", u"safe\r\nInjected=1", Path()));
    EXPECT_EQ(platform::GetPrivateProfileString(u"S", u"k", u"", Path()), u"safe"_s);
    EXPECT_EQ(platform::GetPrivateProfileString(u"S", u"Injected", u"none", Path()), u"none"_s);
}

TEST_F(ProfileTest, NewFileIsUtf16ThroughTextCallsAndAnsiThroughByteCalls)
{
    ASSERT_TRUE(platform::WritePrivateProfileString(u"設定", u"名前", u"値", Path()));
    EXPECT_EQ(Read(), Utf16Le(u"[設定]\r\n名前=値\r\n"_s));
    // The file has to go before the byte call, because a write into an existing file keeps that
    // file's encoding. Just a new file takes its encoding from the kind of call.
    QFile::remove(Path());
    ASSERT_TRUE(platform::WritePrivateProfileStringAnsi("S", "k", "\x90\xdd\x92\xe8", Path()));
    EXPECT_EQ(Read(), QByteArray("[S]\r\nk=\x90\xdd\x92\xe8\r\n"));
}

TEST_F(ProfileTest, AnsiFileIsMatchedByteWiseWithoutFoldingTheSecondByte)
{
    // "ア" is 83 41 and "ヂ" is 83 61: they differ only where a folded letter would be.
    Write(QByteArray("[\x83\x41]\r\nKey=\x82\xa0\r\n[\x83\x61]\r\nkey=second\r\n[\x83\x5c]\r\nv=\x95\x5c\r\n"));
    // If each byte were folded by itself, 41 and 61 would compare equal, and the first section
    // would answer with 82 A0 instead of "second". The second byte of a two-byte character must
    // therefore be compared as it is, while the ASCII key "KEY" still matches "key".
    EXPECT_EQ(platform::GetPrivateProfileStringAnsi("\x83\x61", "KEY", "", Path()), QByteArray("second"));
    EXPECT_EQ(platform::GetPrivateProfileStringAnsi("\x83\x41", "key", "", Path()), QByteArray("\x82\xa0"));
    EXPECT_EQ(platform::GetPrivateProfileIntAnsi("\x83\x41", "missing", -4, Path()), -4);
    // The text calls on an ANSI file go through the code page.
    EXPECT_EQ(platform::GetPrivateProfileString(u"ア", u"key", u"", Path()), u"あ"_s);
    // Both the section name and the value end in the byte 5C, which is a backslash when it stands
    // alone. It has to be read as half of a character.
    EXPECT_EQ(platform::GetPrivateProfileString(u"ソ", u"v", u"", Path()), u"表"_s);
    // The text is converted to the code page and the file stays ANSI: 設定 is stored as 90 DD 92 E8.
    // The key in the similar section 83 61 is not touched.
    ASSERT_TRUE(platform::WritePrivateProfileString(u"ア", u"Key", u"設定", Path()));
    EXPECT_EQ(
        Read(),
        QByteArray("[\x83\x41]\r\nKey=\x90\xdd\x92\xe8\r\n[\x83\x61]\r\nkey=second\r\n[\x83\x5c]\r\nv=\x95\x5c\r\n"));
}

TEST_F(ProfileTest, ByteCallsOnAUtf16File)
{
    Write(Utf16Le(u"[ア]\r\nk=あ\r\n"_s));
    EXPECT_EQ(platform::GetPrivateProfileStringAnsi("\x83\x41", "K", "", Path()), QByteArray("\x82\xa0"));
    // The conversion runs the other way here: the caller's Shift_JIS bytes are decoded and stored
    // as UTF-16, so one file never holds two encodings.
    ASSERT_TRUE(platform::WritePrivateProfileStringAnsi("\x83\x41", "n", "\x90\xdd\x92\xe8", Path()));
    EXPECT_EQ(Read(), Utf16Le(u"[ア]\r\nk=あ\r\nn=設定\r\n"_s));
}

TEST_F(ProfileTest, HostileFilesNeverLoseBytes)
{
    // Binary content: lookups find nothing, a write appends, and every original byte stays.
    QByteArray binary;
    // 37 and 256 have no common factor, so each run of 256 steps yields all byte values once,
    // among them nulls and line breaks. The sequence starts with 00 25, so it is not taken for a
    // UTF-16 file by its mark.
    for (int i = 0; i < 1000; ++i)
        binary.append(static_cast<char>((i * 37) % 256));
    Write(binary);
    EXPECT_EQ(platform::GetPrivateProfileInt(u"S", u"k", 3, Path()), 3);
    ASSERT_TRUE(platform::WritePrivateProfileString(u"S", u"k", u"1", Path()));
    const QByteArray saved = Read();
    EXPECT_TRUE(saved.startsWith(binary));
    EXPECT_EQ(platform::GetPrivateProfileInt(u"S", u"k", 3, Path()), 1);

    // A UTF-16 file with a lone surrogate and an odd last byte is written back unchanged around the edit.
    QByteArray utf16 = Utf16Le(u"[S]\r\nk=0\r\nbad="_s) + QByteArray("\x00\xD8", 2) + QByteArray("\r\0\n\0z", 5);
    // The tail holds the unit D800 without its partner, a line break, and a single byte "z" that
    // is half a unit. Decoding and encoding the whole file again could lose the first or drop the
    // last.
    Write(utf16);
    ASSERT_TRUE(platform::WritePrivateProfileString(u"S", u"k", u"9", Path()));
    QByteArray expected = utf16;
    // Cutting the mark from both patterns lets them match in the middle of the file. "k=0" occurs
    // once, so this is exactly the one edit expected.
    expected.replace(Utf16Le(u"k=0"_s).mid(2), Utf16Le(u"k=9"_s).mid(2));
    EXPECT_EQ(Read(), expected);

    // Overlong lines and lines without a name or without a closing bracket.
    const QString overlong(200000, u'x');
    Write(Utf16Le(u"[S\r\n=v\r\n[S]\r\n"_s + overlong + u"\r\nk="_s + overlong + u"\r\n"_s));
    // The unclosed "[S" must not open a section. If it did, the real [S] would be a second section
    // of that name, and this lookup would give the default.
    EXPECT_EQ(platform::GetPrivateProfileString(u"S", u"k", u"", Path()), overlong);
    EXPECT_EQ(platform::GetPrivateProfileString(u"S", u"", u"d", Path()), u"d"_s);
}

// Faults are injected below the profile: the file cannot be opened, or the disk fills up while
// the new content is written.
TEST_F(ProfileTest, FailedReadOrWriteLeavesTheFileAsItWas)
{
    const QByteArray original = Utf16Le(u"[S]\r\nk=1\r\n"_s);
    Write(original);
    // A write has to pass each of these operations, so failing any one of them must make the call
    // report failure.
    const struct {
        const char* name;
        platform::FileOp op;
    } faults[] = {{"open", platform::FileOp::Open},
                  {"write", platform::FileOp::Write},
                  {"flush", platform::FileOp::Flush},
                  {"rename", platform::FileOp::Rename}};
    for (const auto& fault : faults) {
        // The hook fails an operation by returning true for it. The hook that was there before is
        // kept and put back after the call, so a fault does not reach the next round or another
        // test.
        const auto previous = platform::SetFileFaultHook(
            [op = fault.op](platform::FileOp current, const QString&) { return current == op; });
        EXPECT_FALSE(platform::WritePrivateProfileString(u"S", u"k", u"2", Path())) << fault.name;
        platform::SetFileFaultHook(previous);
        // The old bytes must survive even a failure late in the write, so the target cannot be
        // emptied before the new content is complete.
        EXPECT_EQ(Read(), original) << fault.name;
    }
    // A read that fails gives the default, as a missing key does.
    const auto previous
        = platform::SetFileFaultHook([](platform::FileOp op, const QString&) { return op == platform::FileOp::Read; });
    // The file still holds k=1; getting 7 shows that the failed read gave the default.
    EXPECT_EQ(platform::GetPrivateProfileInt(u"S", u"k", 7, Path()), 7);
    platform::SetFileFaultHook(previous);
}

TEST_F(ProfileTest, WriteIntoAMissingFolderFails)
{
    // A write creates a missing file, as other tests show, but not the folder above it.
    EXPECT_FALSE(platform::WritePrivateProfileString(u"S", u"k", u"1", dir.filePath(u"no/p.ini"_s)));
}

}  // namespace
