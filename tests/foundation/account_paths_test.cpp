/*
 * Checks which attachment paths are accepted at the three check levels, where special folders and
 * account boxes lie, and what is read from file heads and ini text. The level and the box title
 * are global settings, so tests set them through ScopedSetting objects whose scope bounds the
 * change. File tests write exact bytes into a temporary folder and read them back through the
 * functions under test. The account tests share a fixture that sets up a temporary data folder
 * first and then takes its expected path prefixes from DataFolders.
 */
#include "foundation/account_paths.h"

#include "foundation/mailer_settings.h"
#include "support/scoped_setting.h"
#include "temporary_data_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// Replaces the file's content and succeeds only if every byte was accepted. The file is closed
// when it goes out of scope, so a reader called afterwards sees the data. The folder must exist
// already.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

TEST(AttachmentReferences, RelativePathByLevel)
{
    struct Case {
        const char16_t* path;
        bool level0;
        bool level1;
        bool level2;
    };
    // Level 2 wants eight digits, an underscore and something after it, so seven digits, a hyphen
    // or a bare "12345678_" fail there. Level 1 drops that form but still refuses an empty path,
    // control characters and a dot at the start of the name, also behind the prefix. Level 0 lets
    // those through.
    const Case cases[] = {
        {u"12345678_file.txt", true, true, true},
        {u"12345678_dir/file.txt", true, true, true},
        {u"1234567_file.txt", true, true, false},
        {u"12345678-file.txt", true, true, false},
        {u"1234567a_file.txt", true, true, false},
        {u"12345678_", true, true, false},
        {u"x", true, true, false},
        {u"", true, false, false},
        {u"12345678_a\u0001b", true, false, false},
        {u"12345678_./x", true, false, false},
        {u"12345678_.\\x", true, false, false},
        // Leaving the attachment folder is refused at every level.
        {u"..\\x", true, false, false},  // a plain name here: '\' separates nothing on Linux
        {u"../x", false, false, false},
        {u"12345678_x/../../../etc/passwd", false, false, false},
        {u"12345678_x/..", false, false, false},
        {u"..", false, false, false},
    };
    for (const auto& c : cases) {
        const QString path = QString::fromUtf16(c.path);
        {
            // Each level has a block of its own, so one ScopedSetting ends before the next one
            // begins.
            const ScopedSetting level(AheaderCheckLevel, 0);
            EXPECT_EQ(IsRelativePathAllowed(path), c.level0) << "level 0: " << path.toStdString();
        }
        {
            const ScopedSetting level(AheaderCheckLevel, 1);
            EXPECT_EQ(IsRelativePathAllowed(path), c.level1) << "level 1: " << path.toStdString();
        }
        {
            const ScopedSetting level(AheaderCheckLevel, 2);
            EXPECT_EQ(IsRelativePathAllowed(path), c.level2) << "level 2: " << path.toStdString();
        }
    }
    const ScopedSetting level(AheaderCheckLevel, 1);
    // The length limit at level 1 is 260 UTF-16 units: 260 pass and 261 do not.
    EXPECT_TRUE(IsRelativePathAllowed(QString(260, u'a')));
    EXPECT_FALSE(IsRelativePathAllowed(QString(261, u'a')));
}

TEST(SpecialFolders, SystemFoldersAndTheProgramsOwnData)
{
    // Folder paths come back with a closing slash, so a file name can be appended directly. An id
    // that stands for no folder, such as 0, gives an empty string.
    EXPECT_EQ(GetSpecialFolderPath(kProgramFilesFolder), u"/usr/"_s);
    EXPECT_EQ(GetSpecialFolderPath(kSystemRootFolder), u"/etc/"_s);
    EXPECT_EQ(GetSpecialFolderPath(kSystemFolder), u"/usr/lib/"_s);
    EXPECT_EQ(GetSpecialFolderPath(0), QString());
    EXPECT_TRUE(GetSpecialFolderPath(kAppDataFolder).endsWith(u'/'));
    // The flag decides about the closing slash: true for a prefix to append to, false for the
    // folder itself.
    EXPECT_TRUE(GetAppDataFolderPath(true).endsWith(ProgramExecutableName() + u'/'));
    EXPECT_TRUE(GetAppDataFolderPath(false).endsWith(ProgramExecutableName()));

    EXPECT_TRUE(IsUnderSystemFolders(u"/usr/local/korvi/"_s));
    // The comparison works on whole path parts from the root: /usr counts without its slash, while
    // /usrdata and /home/user/usr do not.
    EXPECT_TRUE(IsUnderSystemFolders(u"/usr"_s));
    EXPECT_TRUE(IsUnderSystemFolders(u"/etc/korvi"_s));
    EXPECT_FALSE(IsUnderSystemFolders(u"/home/user/usr/korvi/"_s));
    EXPECT_FALSE(IsUnderSystemFolders(u"/usrdata/korvi/"_s));
    EXPECT_FALSE(IsUnderSystemFolders(QString()));
    QTemporaryDir dir;
    EXPECT_FALSE(IsUnderSystemFolders(dir.path()));
    // A link into a system folder is resolved.
    const QString link = dir.path() + u"/linked"_s;
    // The link's own path lies in the temporary folder, which was just shown to be outside, so a
    // true result can come only from following the link to /usr/share.
    ASSERT_TRUE(QFile::link(u"/usr/share"_s, link));
    EXPECT_TRUE(IsUnderSystemFolders(link));
}

TEST(SpecialFolders, HasForeignDatFile)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    // The folder fills up step by step: the program's own .dat file does not count, nor does its
    // upper-case spelling, and one file of another name beside them is enough for true.
    EXPECT_FALSE(HasForeignDatFile(folder));
    ASSERT_TRUE(writeBytes(folder + ProgramExecutableName() + u".dat"_s, "x"));
    EXPECT_FALSE(HasForeignDatFile(folder));
    EXPECT_FALSE(HasForeignDatFile(dir.path()));
    ASSERT_TRUE(writeBytes(folder + ProgramExecutableName().toUpper() + u".dat"_s, "x"));
    EXPECT_FALSE(HasForeignDatFile(folder));
    ASSERT_TRUE(writeBytes(folder + u"other.dat"_s, "x"));
    EXPECT_TRUE(HasForeignDatFile(folder));
}

TEST(FileHeads, Utf16AndNulTests)
{
    QTemporaryDir dir;
    const QString utf16 = dir.path() + u"/utf16.txt"_s;
    const QString bom = dir.path() + u"/bom.txt"_s;
    const QString sjis = dir.path() + u"/sjis.txt"_s;
    const QString empty = dir.path() + u"/empty.txt"_s;
    // The length is given because the text holds zero bytes; without it QByteArray would stop
    // after the first letter.
    ASSERT_TRUE(writeBytes(utf16, QByteArray("a\0b\0", 4)));
    ASSERT_TRUE(writeBytes(bom, QByteArray::fromHex("fffe3042")));
    // These four bytes hold neither a byte order mark nor a zero byte, so nothing in them points
    // to UTF-16.
    ASSERT_TRUE(writeBytes(sjis, QByteArray::fromHex("82a082a2")));
    ASSERT_TRUE(writeBytes(empty, QByteArray()));
    EXPECT_TRUE(IsUtf16File(utf16));
    EXPECT_TRUE(IsUtf16File(bom));
    EXPECT_FALSE(IsUtf16File(sjis));
    // An empty file and a missing one both count as UTF-16, so true does not prove that there is
    // anything to read.
    EXPECT_TRUE(IsUtf16File(empty));
    EXPECT_TRUE(IsUtf16File(dir.path() + u"/missing"_s));

    const QString nul = dir.path() + u"/nul.bin"_s;
    // Four units: a, b, zero, c. The zero unit fills bytes 4 and 5, so a limit of 8 bytes reaches
    // it and a limit of 4 ends right before it.
    ASSERT_TRUE(writeBytes(nul, QByteArray("a\0b\0\0\0c\0", 8)));
    EXPECT_TRUE(FileHeadHasNulChar(nul, 8));
    EXPECT_FALSE(FileHeadHasNulChar(nul, 4));
    // A zero byte that is half of a unit is not a zero unit.
    EXPECT_FALSE(FileHeadHasNulChar(utf16, 4));
    EXPECT_FALSE(FileHeadHasNulChar(dir.path() + u"/missing"_s, 8));
}

TEST(FileHeads, ReadsUnderTheFileStatusLock)
{
    QTemporaryDir dir;
    const QString path = dir.path() + u"/a.ctx"_s;
    const QString text = u"1000000\r\n0100000\r\n"_s;
    ASSERT_TRUE(writeBytes(path, QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)));
    // Two lines of 9 units each make 18 units, or 36 bytes. A missing file reports 0, just as an
    // empty one would.
    EXPECT_EQ(GetFileSizeStatusLocked(path), text.size() * 2);
    EXPECT_EQ(GetFileSizeStatusLocked(dir.path() + u"/missing"_s), 0);
    std::array<char, 4> bytes{};
    // Offset and result count bytes here: offset 2 skips the first digit, and the next four bytes
    // are two zero digits.
    EXPECT_EQ(ReadFilePartStatusLocked(path, 2, bytes), 4);
    // The literal is split because "\00" would be read as one longer octal escape and swallow the
    // digit.
    EXPECT_EQ(QByteArray(bytes.data(), 4), QByteArray("0\0"
                                                      "0\0",
                                                      4));
    std::array<char16_t, 7> chars{};
    // This variant counts UTF-16 units: offset 9 skips the first line with its line break, and 7
    // units fill the array. Offset 100 lies past the 18 units and reads nothing.
    EXPECT_EQ(ReadFilePartCharsStatusLocked(path, 9, chars), 7);
    EXPECT_EQ(QString::fromUtf16(chars.data(), 7), u"0100000"_s);
    EXPECT_EQ(ReadFilePartCharsStatusLocked(path, 100, chars), 0);
}

TEST(IniSectionText, CutsOneSection)
{
    const QString text = u"[A]\r\nx=1\r\n[B]\r\ny=2\r\nz=3\r\n"_s;
    EXPECT_EQ(GetIniSectionText(text, u"A"_s, false), u"x=1\r\n"_s);
    // Section names match without regard to case, and the last section runs to the end of the
    // text. In the next call the flag says that the name already carries its brackets.
    EXPECT_EQ(GetIniSectionText(text, u"b"_s, false), u"y=2\r\nz=3\r\n"_s);
    EXPECT_EQ(GetIniSectionText(text, u"[B]"_s, true), u"y=2\r\nz=3\r\n"_s);
    EXPECT_EQ(GetIniSectionText(text, u"C"_s, false), QString());
    // A section with no lines and a section that does not exist both give an empty string, so the
    // result cannot tell them apart.
    EXPECT_EQ(GetIniSectionText(u"[A]\r\n[B]\r\ny=2"_s, u"A"_s, false), QString());
    EXPECT_EQ(GetIniSectionText(u"[A]\r\n[B]\r\ny=2"_s, u"B"_s, false), u"y=2"_s);
    // A header must stand at the start of a line and end it.
    EXPECT_EQ(GetIniSectionText(u"x[A]\r\ny=1\r\n"_s, u"A"_s, false), QString());
    EXPECT_EQ(GetIniSectionText(u"[AB]\r\ny=1\r\n"_s, u"A"_s, false), QString());
    EXPECT_EQ(GetIniSectionText(QString(), u"A"_s, false), QString());
    EXPECT_EQ(GetIniSectionText(text, QString(), false), QString());
}

}  // namespace

namespace {

// Members are initialised in the order they are declared: data must stay first, so that the two
// paths are copied from DataFolders after the temporary folder has been set up.
class AccountFolders : public ::testing::Test {
protected:
    TemporaryDataFolder data;
    QString accounts = DataFolders.accountFolder;
    QString attachments = DataFolders.attachmentFolder;
};

TEST_F(AccountFolders, AccountBoxes)
{
    // Indexes count from 0 and folder names from 1, so 0 to 49 map to Account1 to Account50.
    // Outside that range the path is empty, and the box paths built on it are empty too.
    EXPECT_EQ(GetAccountFolderPath(0), accounts + u"Account1/"_s);
    EXPECT_EQ(GetAccountFolderPath(49), accounts + u"Account50/"_s);
    EXPECT_EQ(GetAccountFolderPath(50), QString());
    EXPECT_EQ(GetAccountFolderPath(-1), QString());

    // With an empty title the reserve box uses its built-in file name. The setting is held until
    // the test ends, which also covers the assignment further down.
    const ScopedSetting title(RsvBoxTitle, QString());
    EXPECT_EQ(GetReserveBoxPath(), u"送信/予約.ctx"_s);
    EXPECT_EQ(GetAccountReserveBoxPath(0), accounts + u"Account1/送信/予約.ctx"_s);
    EXPECT_EQ(GetAccountDraftsBoxPath(1), accounts + u"Account2/送信/草稿.ctx"_s);
    EXPECT_EQ(GetAccountReserveBoxPath(50), QString());

    // Only the part inside the account folder is compared, so any account's box counts.
    EXPECT_TRUE(IsReserveBox(GetAccountReserveBoxPath(3), false));
    // true says that the path is already relative to an account folder. With false the same text
    // fails, as it does not begin with the real account folder.
    EXPECT_TRUE(IsReserveBox(u"送信/予約.ctx"_s, true));
    EXPECT_FALSE(IsReserveBox(u"送信/予約.ctx"_s, false));
    EXPECT_FALSE(IsReserveBox(accounts + u"Account1/受信.ctx"_s, false));
    EXPECT_FALSE(IsReserveBox(accounts + u"Account1/送信/予約.CTX"_s, false));
    EXPECT_FALSE(IsReserveBox(QString(), true));

    RsvBoxTitle = u"Later"_s;
    EXPECT_EQ(GetAccountReserveBoxPath(0), accounts + u"Account1/送信/Later.ctx"_s);
    EXPECT_TRUE(IsReserveBox(accounts + u"Account7/送信/Later.ctx"_s, false));
}

TEST_F(AccountFolders, FolderPathInAccount)
{
    // One or two digits may follow Account; three digits or a letter give an empty result. A path
    // that ends at the account folder has no inner part, and a similar tree elsewhere does not
    // count.
    EXPECT_EQ(GetFolderPathInAccount(accounts + u"Account12/受信.ctx"_s), u"受信.ctx"_s);
    EXPECT_EQ(GetFolderPathInAccount(accounts + u"Account1/送信/待ち.ctx"_s), u"送信/待ち.ctx"_s);
    EXPECT_EQ(GetFolderPathInAccount(accounts + u"Account123/受信.ctx"_s), QString());
    EXPECT_EQ(GetFolderPathInAccount(accounts + u"AccountX/受信.ctx"_s), QString());
    EXPECT_EQ(GetFolderPathInAccount(accounts + u"Account1"_s), QString());
    EXPECT_EQ(GetFolderPathInAccount(u"/elsewhere/Account/Account1/受信.ctx"_s), QString());
}

TEST_F(AccountFolders, AttachmentPathsStayInTheAttachmentFolderAtEveryLevel)
{
    EXPECT_EQ(StripAttachmentFolderPrefix(attachments + u"12345678_a/b.txt"_s), u"12345678_a/b.txt"_s);
    // A path outside the attachment folder comes back unchanged, so the result alone does not show
    // that a prefix was removed.
    EXPECT_EQ(StripAttachmentFolderPrefix(u"/other/b.txt"_s), u"/other/b.txt"_s);
    EXPECT_EQ(StripAttachmentFolderPrefix(QString()), QString());

    struct Case {
        QString path;
        bool level0;
        bool level1;
        bool level2;
    };
    // The part behind the attachment folder follows the level rules for relative paths, with one
    // difference: the bare folder leaves an empty rest and is refused even at level 0. The
    // upper-case row shows that the prefix is compared with case.
    const Case cases[] = {
        {attachments + u"12345678_a/b.txt"_s, true, true, true},
        {attachments + u"b.txt"_s, true, true, false},
        {attachments + u"../Account/Account1/受信.ctx"_s, false, false, false},
        {attachments + u"12345678_a/../../secret"_s, false, false, false},
        {u"/etc/passwd"_s, false, false, false},
        {attachments, false, false, false},
        {attachments.toUpper() + u"12345678_a/b.txt"_s, false, false, false},
        {QString(), false, false, false},
    };
    for (const auto& c : cases) {
        for (int level : {0, 1, 2}) {
            const ScopedSetting checkLevel(AheaderCheckLevel, level);
            const bool expected = level == 0 ? c.level0 : level == 1 ? c.level1 : c.level2;
            EXPECT_EQ(IsAllowedAttachmentPath(c.path), expected) << "level " << level << ": " << c.path.toStdString();
        }
    }
}

}  // namespace
