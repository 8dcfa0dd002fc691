/*
 * Checks the path functions, from pure text work on names to operations on real files. The first
 * tests only split, join and clean strings; PathsOnDisk then gives each test its own temporary
 * folder, and PathsInDataFolder adds a temporary data folder and a recorder for message boxes.
 * Many of these functions report refusal by an empty string or false, so the tests check both the
 * result and that the files concerned are still as they were. Names are measured in UTF-8 bytes
 * against the 255 that a Linux file name can hold, not just in characters.
 */
#include "foundation/paths.h"

#include "foundation/mailer_settings.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"
#include "temporary_data_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Creates the file, or empties one that exists; it is closed when the QFile goes out of scope.
// Callers assert the result, because later checks depend on the file being there.
bool touch(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

TEST(PathParts, SplitsFolderTitleAndExtension)
{
    struct Case {
        const char16_t* path;
        const char16_t* folder;
        const char16_t* name;
        const char16_t* extension;
        const char16_t* title;
        const char16_t* withoutExtension;
    };
    // In each row the folder, title and extension joined together give the path again, and folder
    // plus title gives the path without extension. Only the last dot of the file name starts an
    // extension: "a.tar.gz" has ".gz", and the dot in "/M.d/file" does not count.
    const Case cases[] = {
        {u"/M/Inbox.ctx", u"/M/", u"Inbox.ctx", u".ctx", u"Inbox", u"/M/Inbox"},
        {u"/M/受信.ctx", u"/M/", u"受信.ctx", u".ctx", u"受信", u"/M/受信"},
        {u"/M.d/file", u"/M.d/", u"file", u"", u"file", u"/M.d/file"},
        {u"/M/a.tar.gz", u"/M/", u"a.tar.gz", u".gz", u"a.tar", u"/M/a.tar"},
        {u"name.txt", u"", u"name.txt", u".txt", u"name", u"name"},
        {u"/M/", u"/M/", u"", u"", u"", u"/M/"},
        {u"", u"", u"", u"", u"", u""},
    };
    for (const auto& c : cases) {
        const QString path = QString::fromUtf16(c.path);
        EXPECT_EQ(GetPathFolder(path), QString::fromUtf16(c.folder)) << path.toStdString();
        EXPECT_EQ(GetPathFileName(path), QString::fromUtf16(c.name)) << path.toStdString();
        EXPECT_EQ(GetPathExtension(path), QString::fromUtf16(c.extension)) << path.toStdString();
        EXPECT_EQ(GetPathFileTitle(path), QString::fromUtf16(c.title)) << path.toStdString();
        EXPECT_EQ(GetPathWithoutExtension(path), QString::fromUtf16(c.withoutExtension)) << path.toStdString();
    }
}

TEST(PathParts, TrailingSeparator)
{
    // The root keeps its separator, because without it the path would be empty.
    EXPECT_EQ(RemoveTrailingBackslash(u"/"_s), u"/");
    EXPECT_EQ(RemoveTrailingBackslash(u"/A/"_s), u"/A");
    EXPECT_EQ(RemoveTrailingBackslash(u"/A/B"_s), u"/A/B");
    EXPECT_EQ(RemoveTrailingBackslash(u"A"_s), u"A");
    // An empty path becomes the root, so a caller that means the current folder must not pass an
    // empty text.
    EXPECT_EQ(AppendBackslash(QString()), u"/");
    EXPECT_EQ(AppendBackslash(u"/A"_s), u"/A/");
    EXPECT_EQ(AppendBackslash(u"/A/"_s), u"/A/");
    EXPECT_TRUE(IsDriveSpec(u"/"_s));
    // Only "/" counts as a drive here; a drive letter is an ordinary name.
    EXPECT_FALSE(IsDriveSpec(u"C:"_s));
    EXPECT_FALSE(IsDriveSpec(u"/A"_s));
}

TEST(PathParts, SplitPathLevels)
{
    QStringList levels;
    EXPECT_EQ(SplitPathLevels(u"/A/B/"_s, levels, 30), 2);
    EXPECT_EQ(levels, QStringList({u"/A"_s, u"/A/B"_s}));
    // A path without a final separator does not give its last component.
    EXPECT_EQ(SplitPathLevels(u"/A/B"_s, levels, 30), 1);
    EXPECT_EQ(levels, QStringList({u"/A"_s}));
    EXPECT_EQ(SplitPathLevels(u"a/b/"_s, levels, 30), 2);
    EXPECT_EQ(levels, QStringList({u"a"_s, u"a/b"_s}));
    // The limit has to be greater than the number of levels: a path with two levels fails at a
    // limit of 2, and the list is emptied instead of being cut.
    EXPECT_EQ(SplitPathLevels(u"/A/B/"_s, levels, 2), 0);
    EXPECT_TRUE(levels.isEmpty());
    EXPECT_EQ(SplitPathLevels(QString(), levels, 30), 0);
    // The root alone gives no level.
    EXPECT_EQ(SplitPathLevels(u"/"_s, levels, 30), 0);
}

TEST(CompanionPaths, LieInTheFolderOfTheSameName)
{
    const QString folder = u"/M/Inbox.ctx"_s;
    // The companion folder is the path without its extension, and the files in it repeat the
    // title: "/M/Inbox.ctx" leads to "/M/Inbox/" and then "Inbox.prx".
    EXPECT_EQ(GetFolderPropertyPath(folder), u"/M/Inbox/Inbox.prx");
    EXPECT_EQ(GetDisplayPropPath(folder), u"/M/Inbox/Inbox.pry");
    EXPECT_EQ(GetImapInfoPath(folder), u"/M/Inbox/Inbox.ifx");
    EXPECT_EQ(GetThreadInfoPath(folder), u"/M/Inbox/Inbox.thx");
    // The given name replaces only the file's title; the folder still comes from the path.
    EXPECT_EQ(GetFolderPropertyPathNamed(folder, u"New"_s), u"/M/Inbox/New.prx");
    EXPECT_EQ(GetDisplayPropPathNamed(folder, u"New"_s), u"/M/Inbox/New.pry");
    EXPECT_EQ(GetImapInfoPathNamed(folder, u"New"_s), u"/M/Inbox/New.ifx");
    EXPECT_EQ(GetThreadInfoPathNamed(folder, u"New"_s), u"/M/Inbox/New.thx");
    EXPECT_EQ(GetImapInfoPath(u"/D/Account/Account1/送信/待ち.ctx"_s), u"/D/Account/Account1/送信/待ち/待ち.ifx");
}

TEST(FileNames, ValidNames)
{
    EXPECT_TRUE(IsValidFileName(u"report.txt"_s));
    EXPECT_TRUE(IsValidFileName(u"報告書.txt"_s));
    EXPECT_TRUE(IsValidFileName(QString(255, u'a')));
    EXPECT_FALSE(IsValidFileName(QString(256, u'a')));  // longer than a Linux name holds
    // Some of these, such as the comma and the no-break space, would be accepted by a Linux file
    // system and are refused by the function's own rules.
    const QString invalid[] = {
        QString(),
        QString(261, u'a'),
        u"a\u00A0b"_s,
        u"a,b"_s,
        u"a/b"_s,
        u"a\\b"_s,
        u"a:b"_s,
        u"a;b"_s,
        u"a*b"_s,
        u"a?b"_s,
        u"a\"b"_s,
        u"a<b"_s,
        u"a>b"_s,
        u"a|b"_s,
        u"a\tb"_s,
        u"."_s,
        u".."_s,
        // 86 ideographs are 258 bytes in UTF-8, more than a Linux file name holds.
        QString(86, QChar(0x6F22)),
    };
    for (const QString& name : invalid)
        EXPECT_FALSE(IsValidFileName(name)) << name.toStdString();
}

TEST(FileNames, SanitizeReplacesForbiddenCharacters)
{
    // Thirteen forbidden characters each become one "$", so the length stays the same. The escape
    // \x01 ends before the n, which is not a hex digit.
    EXPECT_EQ(SanitizeFileName(u"a/b\\c:d,e;f*g?h\"i<j>k|l\u00A0m\x01n"_s), u"a$b$c$d$e$f$g$h$i$j$k$l$m$n");
    EXPECT_EQ(SanitizeFileName(u"plain.txt"_s), u"plain.txt");
    EXPECT_EQ(SanitizeFileName(QString()), QString());
}

TEST(FileNames, SanitizeRefusesDotNamesAndLongNames)
{
    // Dots are replaced only when they make up the whole name, since "." and ".." would stand for
    // folders.
    EXPECT_EQ(SanitizeFileName(u".."_s), u"$$");
    EXPECT_EQ(SanitizeFileName(u"."_s), u"$");
    // Once the separators are gone, the leading dots are just part of a single file name and may
    // stay.
    EXPECT_EQ(SanitizeFileName(u"../../etc/passwd"_s), u"..$..$etc$passwd");
    EXPECT_EQ(SanitizeFileName(u"..hidden"_s), u"..hidden");

    const QString longName = QString(300, u'a') + u"/x"_s;
    const QString cut = SanitizeFileName(longName);
    EXPECT_EQ(cut.size(), 255);  // 260 characters are more bytes than a Linux name holds
    EXPECT_FALSE(cut.contains(u'/'));
    EXPECT_TRUE(IsValidFileName(cut));

    // A long Japanese name keeps its extension and whole characters.
    const QString japanese = QString(120, QChar(0x6F22)) + u".pdf"_s;
    const QString fitted = SanitizeFileName(japanese);
    EXPECT_TRUE(fitted.endsWith(u".pdf"));
    EXPECT_LE(fitted.toUtf8().size(), 255);
    // ".pdf" takes 4 of the 255 bytes and leaves 251. At 3 bytes each, 83 ideographs fit, 253
    // bytes in all; one more would make 256.
    EXPECT_EQ(fitted, QString(83, QChar(0x6F22)) + u".pdf"_s);
    EXPECT_TRUE(IsValidFileName(fitted));

    // A surrogate pair is never split.
    QString emoji;
    // Seventy emoji of 4 bytes are 280 bytes. The limit of 255 falls inside the 64th, so a cut by
    // bytes alone would break a character.
    for (int i = 0; i < 70; ++i)
        emoji += QString::fromUcs4(U"\U0001F600");
    const QString emojiFitted = SanitizeFileName(emoji);
    EXPECT_FALSE(emojiFitted.back().isHighSurrogate());
    EXPECT_LE(emojiFitted.toUtf8().size(), 255);
}

TEST(FileNames, HtmlAndBrowserNames)
{
    for (const char* ext : {".html", ".HTM", ".shtm", ".shtml", ".Asp", ".htx"})
        EXPECT_TRUE(IsHtmlFileName(QString::fromLatin1(ext))) << ext;
    EXPECT_FALSE(IsHtmlFileName(u".txt"_s));
    // The dot is required here, unlike in IsHtmlExtension, which also takes the bare "HTML".
    EXPECT_FALSE(IsHtmlFileName(u"html"_s));
    EXPECT_TRUE(IsNetscapeExe(u"/opt/netscape/NETSCAPE.EXE"_s));
    EXPECT_TRUE(IsNetscapeExe(u"/usr/bin/netscape"_s));
    EXPECT_FALSE(IsNetscapeExe(u"/usr/bin/firefox"_s));
}

// A new object is made for each test, so each one starts with an empty folder that is removed with
// it.
class PathsOnDisk : public ::testing::Test {
protected:
    QString path(const QString& relative) const { return dir.path() + u'/' + relative; }
    QTemporaryDir dir;
};

TEST_F(PathsOnDisk, ExistenceTests)
{
    ASSERT_TRUE(touch(path(u"a.txt"_s)));
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"Inbox"_s));
    ASSERT_TRUE(touch(path(u"Inbox.ctx"_s)));
    ASSERT_TRUE(touch(path(u"Other.ctx"_s)));

    EXPECT_TRUE(FileExists(path(u"a.txt"_s)));
    // A folder counts as existing too; use IsExistingFolder where the difference matters.
    EXPECT_TRUE(FileExists(path(u"Inbox"_s)));
    EXPECT_FALSE(FileExists(path(u"missing"_s)));
    EXPECT_FALSE(FileExists(QString()));
    EXPECT_TRUE(FileExistsInFolder(u"a.txt"_s, dir.path() + u'/'));

    EXPECT_TRUE(IsExistingFolder(path(u"Inbox"_s)));
    EXPECT_FALSE(IsExistingFolder(path(u"a.txt"_s)));
    EXPECT_FALSE(IsExistingFolder(path(u"missing"_s)));
    EXPECT_TRUE(FolderExists(path(u"Inbox/"_s)));
    // FolderExists expects the final separator and says false without it, even for a folder that
    // is there. PathIsFolder takes both forms.
    EXPECT_FALSE(FolderExists(path(u"Inbox"_s)));
    EXPECT_TRUE(PathIsFolder(path(u"Inbox/"_s)));
    EXPECT_TRUE(PathIsFolder(path(u"Inbox"_s)));
    EXPECT_FALSE(PathIsFolder(path(u"a.txt"_s)));
    // Looks for a folder with the file's title beside it: "Inbox.ctx" has "Inbox", while
    // "Other.ctx" has none.
    EXPECT_TRUE(HasCompanionFolder(path(u"Inbox.ctx"_s)));
    EXPECT_FALSE(HasCompanionFolder(path(u"Other.ctx"_s)));
}

TEST_F(PathsOnDisk, DanglingLinkCountsAsExisting)
{
    const QString link = path(u"link.txt"_s);
    // The first argument is the target, which does not exist, and the second is the link.
    ASSERT_TRUE(QFile::link(path(u"nowhere/target.txt"_s), link));
    EXPECT_TRUE(FileExists(link));
    // A name taken by a dangling link is not offered as free, because writing to it would create
    // the link's target somewhere else.
    EXPECT_EQ(MakeUniqueFileName(link), path(u"link_1.txt"_s));
}

// Names that come from a received message may lead only to files inside their folder.
TEST_F(PathsOnDisk, FileInsideFolderRefusesNamesLeadingOut)
{
    QTemporaryDir outside;
    ASSERT_TRUE(touch(outside.path() + u"/secret.txt"_s));
    ASSERT_TRUE(QDir(dir.path()).mkpath(u"Source/sub"_s));
    const QString folder = path(u"Source/"_s);
    ASSERT_TRUE(touch(folder + u"a.txt"_s));
    // Four links prepare the cases below: to a folder outside, to a file outside, to a file
    // inside, and to an outside file that does not exist.
    ASSERT_TRUE(QFile::link(outside.path(), folder + u"out"_s));
    ASSERT_TRUE(QFile::link(outside.path() + u"/secret.txt"_s, folder + u"secret-link.txt"_s));
    ASSERT_TRUE(QFile::link(folder + u"a.txt"_s, folder + u"inner-link.txt"_s));
    ASSERT_TRUE(QFile::link(outside.path() + u"/none.txt"_s, folder + u"dangling.txt"_s));

    struct Case {
        QString name;
        bool inside;
    };
    // A name is judged by where it finally leads. "sub/../../a.txt" starts inside and climbs out,
    // backslashes separate like slashes, and links are followed, so "out/new.txt" is refused
    // although the file does not exist yet. A zero character is refused because system calls would
    // end the name there.
    const Case cases[] = {
        {u"a.txt"_s, true},
        {u"not-yet.txt"_s, true},  // a file still to be written
        {u"sub/b.txt"_s, true},
        {u"sub\\b.txt"_s, true},
        {u"inner-link.txt"_s, true},
        {u"../a.txt"_s, false},
        {u"sub/../../a.txt"_s, false},
        {u"..\\..\\secret.txt"_s, false},
        {outside.path() + u"/secret.txt"_s, false},
        {u"out/secret.txt"_s, false},
        {u"out/new.txt"_s, false},
        {u"secret-link.txt"_s, false},
        {u"dangling.txt"_s, false},
        {u"a.txt"_s + QChar(0) + u"x"_s, false},
        {QString(300, u'a'), false},
        {QString(), false},
    };
    for (const Case& c : cases) {
        const QString got = FileInsideFolder(folder, c.name);
        // An empty result is the refusal, so callers must test for it before they use the path.
        EXPECT_EQ(!got.isEmpty(), c.inside) << c.name.toStdString();
        if (c.inside) {
            EXPECT_TRUE(got.startsWith(folder)) << got.toStdString();
        }
    }
    // The folder itself has to exist, even though the file need not.
    EXPECT_TRUE(FileInsideFolder(path(u"missing/"_s), u"a.txt").isEmpty());
}

TEST_F(PathsOnDisk, MakeUniqueFileName)
{
    const QString a = path(u"a.txt"_s);
    EXPECT_EQ(MakeUniqueFileName(a), a);
    ASSERT_TRUE(touch(a));
    // The number goes before the extension and rises until a free name is found.
    EXPECT_EQ(MakeUniqueFileName(a), path(u"a_1.txt"_s));
    ASSERT_TRUE(touch(path(u"a_1.txt"_s)));
    EXPECT_EQ(MakeUniqueFileName(a), path(u"a_2.txt"_s));
    EXPECT_EQ(MakeUniqueFileName(QString()), QString());
}

TEST_F(PathsOnDisk, MakeUniqueFileNameFailsWhenEveryNameIsTaken)
{
    const QString b = path(u"b"_s);
    ASSERT_TRUE(touch(b));
    // Together with "b" itself this takes 2,000 names. After _1999 the search ends with an empty
    // text, never with a name already in use.
    for (int i = 1; i <= 1999; ++i)
        ASSERT_TRUE(touch(path(u"b_%1"_s.arg(i))));
    EXPECT_EQ(MakeUniqueFileName(b), QString());
}

TEST_F(PathsOnDisk, DeleteAndMove)
{
    const QString a = path(u"a.txt"_s);
    const QString b = path(u"b.txt"_s);
    ASSERT_TRUE(touch(a));
    ASSERT_TRUE(touch(b));
    // A target that exists is not overwritten: the call fails and the source stays where it is.
    EXPECT_FALSE(MoveFileIfTargetAbsent(a, b));
    EXPECT_TRUE(FileExists(a));
    ASSERT_TRUE(DeleteFileQuietly(b));
    EXPECT_FALSE(DeleteFileQuietly(b));
    EXPECT_TRUE(MoveFileIfTargetAbsent(a, b));
    EXPECT_FALSE(FileExists(a));
    EXPECT_TRUE(FileExists(b));

    ASSERT_TRUE(QDir(dir.path()).mkdir(u"d1"_s));
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"d2"_s));
    // Removes files only; a folder is left in place, even an empty one.
    EXPECT_FALSE(DeleteFileQuietly(path(u"d1"_s)));
    EXPECT_FALSE(MoveFolder(path(u"d1"_s), path(u"d2"_s)));
    EXPECT_TRUE(MoveFolder(path(u"d1"_s), path(u"d3"_s)));
    EXPECT_TRUE(IsExistingFolder(path(u"d3"_s)));

    // A missing entry in the list is passed over without an error.
    const QString list[] = {b, path(u"missing"_s)};
    DeleteFiles(list);
    EXPECT_FALSE(FileExists(b));
}

TEST_F(PathsOnDisk, SizesAndFreeSpace)
{
    const QString f = path(u"f.bin"_s);
    EXPECT_EQ(FormatFileSizeKb(f), QString());
    ASSERT_TRUE(touch(f));
    // An empty file gives the same empty text as a missing one, so the result cannot tell them
    // apart.
    EXPECT_EQ(FormatFileSizeKb(f), QString());
    QFile file(f);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1025, 'x'));
    file.close();
    // Sizes are rounded up to whole units of 1,024 bytes: 1,025 bytes give 2.
    EXPECT_EQ(FormatFileSizeKb(f), u"2");
    // Sets the length without writing the data, so a size of over a gigabyte costs little time.
    ASSERT_TRUE(file.resize(1024LL * 1234567));
    EXPECT_EQ(FormatFileSizeKb(f), u"1,234,567");

    bool ok = false;
    EXPECT_GT(GetDiskFreeBytes(dir.path(), ok), 0);
    EXPECT_TRUE(ok);
    // Set to the opposite of what is expected before the call, so the check shows that the
    // function itself wrote it.
    ok = false;
    EXPECT_EQ(GetDiskFreeBytes(path(u"missing/deeper"_s), ok), 0);
    EXPECT_FALSE(ok);
}

}  // namespace

namespace {

class PathsInDataFolder : public ::testing::Test {
protected:
    // Ends with a separator, so tests append relative names directly.
    QString base() const { return data.base(); }
    TemporaryDataFolder data;
    ModalRecorder boxes;
};

TEST_F(PathsInDataFolder, AttachmentNames)
{
    {
        const ScopedSetting maxAttachNameLen(MaxAttachNameLen, 100);
        EXPECT_TRUE(IsValidAttachmentName(QString(100, u'a')));
        EXPECT_FALSE(IsValidAttachmentName(QString(101, u'a')));
        EXPECT_FALSE(IsValidAttachmentName(u"a:b"_s));
        // The name has 153 characters. The slash becomes "$" and the whole is cut to the limit of
        // 100: three characters and 97 of the 150.
        EXPECT_EQ(LimitAttachmentName(u"../"_s + QString(150, u'x')), u"..$"_s + QString(97, u'x'));
        EXPECT_EQ(LimitAttachmentName(u".."_s), u"$$"_s);
    }

    // Fourteen digits, a dot, ten digits or capital letters, then "_" and the domain. Neither the
    // display name nor the part before the @ appears in the result.
    const QRegularExpression form(u"^\\d{14}\\.[0-9A-Z]{10}_@example\\.jp$"_s);
    EXPECT_TRUE(form.match(MakeNameFromAddress(u"Taro <taro@example.jp>"_s)).hasMatch());
}

TEST_F(PathsInDataFolder, HtmlExtensions)
{
    const ScopedSetting extHtmlExt(ExtHtmlExt);
    // Emptied first, so the checks that follow see only the built-in extensions.
    ExtHtmlExt.clear();
    EXPECT_TRUE(IsHtmlExtension(u"HTML"_s));
    EXPECT_TRUE(IsHtmlExtension(u".htm"_s));
    EXPECT_FALSE(IsHtmlExtension(u".txt"_s));
    ExtHtmlExt = u".xht"_s;
    EXPECT_TRUE(IsHtmlExtension(u".XHT"_s));
    // With exactly four characters set, the last four of the argument count: "xhtm" is not ".xht".
    EXPECT_FALSE(IsHtmlExtension(u".xhtm"_s));
    ExtHtmlExt = u"ht"_s;  // fewer than 4: the end of the extension
    EXPECT_TRUE(IsHtmlExtension(u".pht"_s));
    EXPECT_FALSE(IsHtmlExtension(u".txt"_s));
    ExtHtmlExt = u".xhtml"_s;  // more than 4: its last 4 characters
    EXPECT_TRUE(IsHtmlExtension(u"html"_s));
    EXPECT_FALSE(IsHtmlExtension(u".xhtml"_s));
}

TEST_F(PathsInDataFolder, DropMediaAndArchiveEntries)
{
    const ScopedSetting checkMeToo(CheckMeToo);
    const QStringList original
        = {u"/a/x.GIF"_s, u"/a/y.txt"_s, u"/a/z"_s, u"/a/own.html"_s, u"/a/m.Mp3"_s, u"/a/k.zip"_s};
    CheckMeToo = 1;
    QStringList paths = original;
    // Returns the number of entries kept. Those dropped are emptied in place, so the list keeps
    // its length and the positions of the others.
    EXPECT_EQ(DropMediaAndArchiveEntries(paths, paths.size(), u"/a/own.html"_s), 3);
    EXPECT_EQ(paths, QStringList({QString(), u"/a/y.txt"_s, u"/a/z"_s, u"/a/own.html"_s, QString(), QString()}));
    CheckMeToo = 0;
    paths = original;
    // With CheckMeToo at 0 the entry equal to the third argument is dropped as well, which leaves
    // only the text file and the one without extension.
    EXPECT_EQ(DropMediaAndArchiveEntries(paths, paths.size(), u"/a/own.html"_s), 2);
    EXPECT_TRUE(paths[3].isEmpty());
    paths = original;
    // That entry is compared with exact case, unlike the extensions, so "OWN.html" does not match
    // and three remain.
    EXPECT_EQ(DropMediaAndArchiveEntries(paths, paths.size(), u"/a/OWN.html"_s), 3);
    paths = original;
    // Only the first two entries are examined; the zip file at index 5 is untouched although its
    // type would be dropped.
    EXPECT_EQ(DropMediaAndArchiveEntries(paths, 2, QString()), 1);
    EXPECT_EQ(paths[5], original[5]);
}

TEST_F(PathsInDataFolder, RebaseAccountPath)
{
    const QString accounts = DataFolders.accountFolder;
    // The part up to and including "/Account/" is replaced by the current account folder, whatever
    // came before it.
    EXPECT_EQ(RebaseAccountPath(u"/old/Korvi/Account/Account3/受信.ctx"_s), accounts + u"Account3/受信.ctx"_s);
    // The search ignores case, but the part that is kept retains its own letters.
    EXPECT_EQ(RebaseAccountPath(u"/old/Korvi/account/ACCOUNT3/受信.ctx"_s), accounts + u"ACCOUNT3/受信.ctx"_s);
    EXPECT_EQ(RebaseAccountPath(u"C:\\Korvi\\Account\\Account3\\送信\\待ち.ctx"_s),
              accounts + u"Account3/送信/待ち.ctx"_s);
    const QString current = accounts + u"Account1/受信.ctx"_s;
    EXPECT_EQ(RebaseAccountPath(current), current);
    EXPECT_EQ(RebaseAccountPath(u"/Account/Account"_s), accounts + u"Account"_s);
    // One letter short of the text searched for, so the path is returned unchanged and even its
    // backslashes stay.
    EXPECT_EQ(RebaseAccountPath(u"\\Account\\Accoun"_s), u"\\Account\\Accoun"_s);
    EXPECT_EQ(RebaseAccountPath(u"/somewhere/else/受信.ctx"_s), u"/somewhere/else/受信.ctx"_s);

    EXPECT_EQ(RelativeToDataFolder(base() + u"Account/Account1/受信.ctx"_s), u"Account/Account1/受信.ctx"_s);
    // A path outside the data folder comes back whole, so the result is not always relative.
    EXPECT_EQ(RelativeToDataFolder(u"/other/x"_s), u"/other/x"_s);
}

TEST_F(PathsInDataFolder, WorkAndSignatureFiles)
{
    const QString work = DataFolders.workFolder;
    ASSERT_TRUE(touch(work + u"a.eml"_s));
    ASSERT_TRUE(touch(work + u"b.txt"_s));
    {
        // The setting holds only inside this block, and only the file with this extension may
        // disappear.
        const ScopedSetting emlExt(EmlExt, u".eml"_s);
        DeleteWorkFilesByEmlExt();
    }
    EXPECT_FALSE(FileExists(work + u"a.eml"_s));
    EXPECT_TRUE(FileExists(work + u"b.txt"_s));

    const QString created = CreateEmptyWorkFile(u"new.txt"_s);
    EXPECT_EQ(created, work + u"new.txt"_s);
    EXPECT_TRUE(FileExists(created));
    EXPECT_EQ(QFileInfo(created).size(), 0);
    EXPECT_EQ(CreateEmptyWorkFile(QString()), QString());
    // Names that lead out of the work folder give an empty text, and nothing is created.
    EXPECT_EQ(CreateEmptyWorkFile(u"../escape.txt"_s), QString());
    EXPECT_EQ(CreateEmptyWorkFile(u".."_s), QString());
    EXPECT_FALSE(FileExists(base() + u"escape.txt"_s));
    QTemporaryDir outside;
    const QString victim = outside.path() + u"/victim.txt"_s;
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep");
    file.close();
    ASSERT_TRUE(QFile::link(victim, work + u"link.txt"_s));
    // Creating an empty file through the link would cut its target to nothing; the 4 bytes checked
    // below show that it was not opened for writing.
    EXPECT_EQ(CreateEmptyWorkFile(u"link.txt"_s), QString());
    EXPECT_EQ(QFileInfo(victim).size(), 4);

    const QString folder = DataFolders.attachmentFolder + u"12345678_x/"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(touch(folder + u"s_$org$_.txt"_s));
    ASSERT_TRUE(touch(folder + u"t_$org$_.txt"_s));
    // Only a path ending in ".sig", in either case, leads to a deletion. For "s.SIG" the file
    // removed is the one with the same title followed by "_$org$_.txt".
    DeleteSignatureOriginal(folder + u"t.txt"_s);
    EXPECT_TRUE(FileExists(folder + u"t_$org$_.txt"_s));
    DeleteSignatureOriginal(folder + u"s.SIG"_s);
    EXPECT_FALSE(FileExists(folder + u"s_$org$_.txt"_s));
    ASSERT_TRUE(touch(base() + u"u_$org$_.txt"_s));
    // Neither a path that climbs out of the attachment folder with ".." nor a plain one in the
    // data folder may delete anything.
    DeleteSignatureOriginal(DataFolders.attachmentFolder + u"../u.sig"_s);
    DeleteSignatureOriginal(base() + u"u.sig"_s);
    EXPECT_TRUE(FileExists(base() + u"u_$org$_.txt"_s));
}

TEST_F(PathsInDataFolder, DiskFreeSpaceCheck)
{
    const ScopedSetting diskFreeSpaceCheckType(DiskFreeSpaceCheckType, 0);
    EXPECT_TRUE(CheckDiskFreeSpace(true));
    DiskFreeSpaceCheckType = 1;
    // An empty folder path makes the space query fail, which the strict call below relies on.
    DataFolders.accountFolder.clear();  // no query is made for a check that is not strict
    EXPECT_TRUE(CheckDiskFreeSpace(false));
    // A failed query lets the work go on.
    EXPECT_TRUE(CheckDiskFreeSpace(true));
    DiskFreeSpaceCheckType = 2;
    EXPECT_TRUE(CheckDiskFreeSpace(false));
    // None of the calls opened a box, including the one whose query failed.
    EXPECT_EQ(boxes.count(), 0);
}

}  // namespace
