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

namespace {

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
    EXPECT_EQ(RemoveTrailingBackslash(QStringLiteral("/")), u"/");
    EXPECT_EQ(RemoveTrailingBackslash(QStringLiteral("/A/")), u"/A");
    EXPECT_EQ(RemoveTrailingBackslash(QStringLiteral("/A/B")), u"/A/B");
    EXPECT_EQ(RemoveTrailingBackslash(QStringLiteral("A")), u"A");
    EXPECT_EQ(AppendBackslash(QString()), u"/");
    EXPECT_EQ(AppendBackslash(QStringLiteral("/A")), u"/A/");
    EXPECT_EQ(AppendBackslash(QStringLiteral("/A/")), u"/A/");
    EXPECT_TRUE(IsDriveSpec(QStringLiteral("/")));
    EXPECT_FALSE(IsDriveSpec(QStringLiteral("C:")));
    EXPECT_FALSE(IsDriveSpec(QStringLiteral("/A")));
}

TEST(PathParts, SplitPathLevels)
{
    QStringList levels;
    EXPECT_EQ(SplitPathLevels(QStringLiteral("/A/B/"), levels, 30), 2);
    EXPECT_EQ(levels, QStringList({QStringLiteral("/A"), QStringLiteral("/A/B")}));
    // A path without a final separator does not give its last component.
    EXPECT_EQ(SplitPathLevels(QStringLiteral("/A/B"), levels, 30), 1);
    EXPECT_EQ(levels, QStringList({QStringLiteral("/A")}));
    EXPECT_EQ(SplitPathLevels(QStringLiteral("a/b/"), levels, 30), 2);
    EXPECT_EQ(levels, QStringList({QStringLiteral("a"), QStringLiteral("a/b")}));
    EXPECT_EQ(SplitPathLevels(QStringLiteral("/A/B/"), levels, 2), 0);
    EXPECT_TRUE(levels.isEmpty());
    EXPECT_EQ(SplitPathLevels(QString(), levels, 30), 0);
    EXPECT_EQ(SplitPathLevels(QStringLiteral("/"), levels, 30), 0);
}

TEST(CompanionPaths, LieInTheFolderOfTheSameName)
{
    const QString folder = QStringLiteral("/M/Inbox.ctx");
    EXPECT_EQ(GetFolderPropertyPath(folder), u"/M/Inbox/Inbox.prx");
    EXPECT_EQ(GetDisplayPropPath(folder), u"/M/Inbox/Inbox.pry");
    EXPECT_EQ(GetImapInfoPath(folder), u"/M/Inbox/Inbox.ifx");
    EXPECT_EQ(GetThreadInfoPath(folder), u"/M/Inbox/Inbox.thx");
    EXPECT_EQ(GetFolderPropertyPathNamed(folder, QStringLiteral("New")), u"/M/Inbox/New.prx");
    EXPECT_EQ(GetDisplayPropPathNamed(folder, QStringLiteral("New")), u"/M/Inbox/New.pry");
    EXPECT_EQ(GetImapInfoPathNamed(folder, QStringLiteral("New")), u"/M/Inbox/New.ifx");
    EXPECT_EQ(GetThreadInfoPathNamed(folder, QStringLiteral("New")), u"/M/Inbox/New.thx");
    EXPECT_EQ(GetImapInfoPath(QStringLiteral("/D/Account/Account1/送信/待ち.ctx")),
              u"/D/Account/Account1/送信/待ち/待ち.ifx");
}

TEST(FileNames, ValidNames)
{
    EXPECT_TRUE(IsValidFileName(QStringLiteral("report.txt")));
    EXPECT_TRUE(IsValidFileName(QStringLiteral("報告書.txt")));
    EXPECT_TRUE(IsValidFileName(QString(255, u'a')));
    EXPECT_FALSE(IsValidFileName(QString(256, u'a')));  // longer than a Linux name holds
    const QString invalid[] = {
        QString(), QString(261, u'a'), QStringLiteral("a\u00A0b"), QStringLiteral("a,b"),
        QStringLiteral("a/b"), QStringLiteral("a\\b"), QStringLiteral("a:b"), QStringLiteral("a;b"),
        QStringLiteral("a*b"), QStringLiteral("a?b"), QStringLiteral("a\"b"), QStringLiteral("a<b"),
        QStringLiteral("a>b"), QStringLiteral("a|b"), QStringLiteral("a\tb"), QStringLiteral("."),
        QStringLiteral(".."),
        // 86 ideographs are 258 bytes in UTF-8, more than a Linux file name holds.
        QString(86, QChar(0x6F22)),
    };
    for (const QString& name : invalid)
        EXPECT_FALSE(IsValidFileName(name)) << name.toStdString();
}

TEST(FileNames, SanitizeReplacesForbiddenCharacters)
{
    EXPECT_EQ(SanitizeFileName(QStringLiteral("a/b\\c:d,e;f*g?h\"i<j>k|l\u00A0m\x01n")),
              u"a$b$c$d$e$f$g$h$i$j$k$l$m$n");
    EXPECT_EQ(SanitizeFileName(QStringLiteral("plain.txt")), u"plain.txt");
    EXPECT_EQ(SanitizeFileName(QString()), QString());
}

TEST(FileNames, SanitizeRefusesDotNamesAndLongNames)
{
    EXPECT_EQ(SanitizeFileName(QStringLiteral("..")), u"$$");
    EXPECT_EQ(SanitizeFileName(QStringLiteral(".")), u"$");
    EXPECT_EQ(SanitizeFileName(QStringLiteral("../../etc/passwd")), u"..$..$etc$passwd");
    EXPECT_EQ(SanitizeFileName(QStringLiteral("..hidden")), u"..hidden");

    const QString longName = QString(300, u'a') + QStringLiteral("/x");
    const QString cut = SanitizeFileName(longName);
    EXPECT_EQ(cut.size(), 255);  // 260 characters are more bytes than a Linux name holds
    EXPECT_FALSE(cut.contains(u'/'));
    EXPECT_TRUE(IsValidFileName(cut));

    // A long Japanese name keeps its extension and whole characters.
    const QString japanese = QString(120, QChar(0x6F22)) + QStringLiteral(".pdf");
    const QString fitted = SanitizeFileName(japanese);
    EXPECT_TRUE(fitted.endsWith(u".pdf"));
    EXPECT_LE(fitted.toUtf8().size(), 255);
    EXPECT_EQ(fitted, QString(83, QChar(0x6F22)) + QStringLiteral(".pdf"));
    EXPECT_TRUE(IsValidFileName(fitted));

    // A surrogate pair is never split.
    QString emoji;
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
    EXPECT_FALSE(IsHtmlFileName(QStringLiteral(".txt")));
    EXPECT_FALSE(IsHtmlFileName(QStringLiteral("html")));
    EXPECT_TRUE(IsNetscapeExe(QStringLiteral("/opt/netscape/NETSCAPE.EXE")));
    EXPECT_TRUE(IsNetscapeExe(QStringLiteral("/usr/bin/netscape")));
    EXPECT_FALSE(IsNetscapeExe(QStringLiteral("/usr/bin/firefox")));
}

class PathsOnDisk : public ::testing::Test {
protected:
    QString path(const QString& relative) const { return dir.path() + u'/' + relative; }
    QTemporaryDir dir;
};

TEST_F(PathsOnDisk, ExistenceTests)
{
    ASSERT_TRUE(touch(path(QStringLiteral("a.txt"))));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Inbox")));
    ASSERT_TRUE(touch(path(QStringLiteral("Inbox.ctx"))));
    ASSERT_TRUE(touch(path(QStringLiteral("Other.ctx"))));

    EXPECT_TRUE(FileExists(path(QStringLiteral("a.txt"))));
    EXPECT_TRUE(FileExists(path(QStringLiteral("Inbox"))));
    EXPECT_FALSE(FileExists(path(QStringLiteral("missing"))));
    EXPECT_FALSE(FileExists(QString()));
    EXPECT_TRUE(FileExistsInFolder(QStringLiteral("a.txt"), dir.path() + u'/'));

    EXPECT_TRUE(IsExistingFolder(path(QStringLiteral("Inbox"))));
    EXPECT_FALSE(IsExistingFolder(path(QStringLiteral("a.txt"))));
    EXPECT_FALSE(IsExistingFolder(path(QStringLiteral("missing"))));
    EXPECT_TRUE(FolderExists(path(QStringLiteral("Inbox/"))));
    EXPECT_FALSE(FolderExists(path(QStringLiteral("Inbox"))));
    EXPECT_TRUE(PathIsFolder(path(QStringLiteral("Inbox/"))));
    EXPECT_TRUE(PathIsFolder(path(QStringLiteral("Inbox"))));
    EXPECT_FALSE(PathIsFolder(path(QStringLiteral("a.txt"))));
    EXPECT_TRUE(HasCompanionFolder(path(QStringLiteral("Inbox.ctx"))));
    EXPECT_FALSE(HasCompanionFolder(path(QStringLiteral("Other.ctx"))));
}

TEST_F(PathsOnDisk, DanglingLinkCountsAsExisting)
{
    const QString link = path(QStringLiteral("link.txt"));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("nowhere/target.txt")), link));
    EXPECT_TRUE(FileExists(link));
    EXPECT_EQ(MakeUniqueFileName(link), path(QStringLiteral("link_1.txt")));
}

TEST_F(PathsOnDisk, MakeUniqueFileName)
{
    const QString a = path(QStringLiteral("a.txt"));
    EXPECT_EQ(MakeUniqueFileName(a), a);
    ASSERT_TRUE(touch(a));
    EXPECT_EQ(MakeUniqueFileName(a), path(QStringLiteral("a_1.txt")));
    ASSERT_TRUE(touch(path(QStringLiteral("a_1.txt"))));
    EXPECT_EQ(MakeUniqueFileName(a), path(QStringLiteral("a_2.txt")));
    EXPECT_EQ(MakeUniqueFileName(QString()), QString());
}

TEST_F(PathsOnDisk, MakeUniqueFileNameFailsWhenEveryNameIsTaken)
{
    const QString b = path(QStringLiteral("b"));
    ASSERT_TRUE(touch(b));
    for (int i = 1; i <= 1999; ++i)
        ASSERT_TRUE(touch(path(QStringLiteral("b_%1").arg(i))));
    EXPECT_EQ(MakeUniqueFileName(b), QString());
}

TEST_F(PathsOnDisk, DeleteAndMove)
{
    const QString a = path(QStringLiteral("a.txt"));
    const QString b = path(QStringLiteral("b.txt"));
    ASSERT_TRUE(touch(a));
    ASSERT_TRUE(touch(b));
    EXPECT_FALSE(MoveFileIfTargetAbsent(a, b));
    EXPECT_TRUE(FileExists(a));
    ASSERT_TRUE(DeleteFileQuietly(b));
    EXPECT_FALSE(DeleteFileQuietly(b));
    EXPECT_TRUE(MoveFileIfTargetAbsent(a, b));
    EXPECT_FALSE(FileExists(a));
    EXPECT_TRUE(FileExists(b));

    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("d1")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("d2")));
    EXPECT_FALSE(DeleteFileQuietly(path(QStringLiteral("d1"))));
    EXPECT_FALSE(MoveFolder(path(QStringLiteral("d1")), path(QStringLiteral("d2"))));
    EXPECT_TRUE(MoveFolder(path(QStringLiteral("d1")), path(QStringLiteral("d3"))));
    EXPECT_TRUE(IsExistingFolder(path(QStringLiteral("d3"))));

    const QString list[] = {b, path(QStringLiteral("missing"))};
    DeleteFiles(list);
    EXPECT_FALSE(FileExists(b));
}

TEST_F(PathsOnDisk, SizesAndFreeSpace)
{
    const QString f = path(QStringLiteral("f.bin"));
    EXPECT_EQ(FormatFileSizeKb(f), QString());
    ASSERT_TRUE(touch(f));
    EXPECT_EQ(FormatFileSizeKb(f), QString());
    QFile file(f);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1025, 'x'));
    file.close();
    EXPECT_EQ(FormatFileSizeKb(f), u"2");
    ASSERT_TRUE(file.resize(1024LL * 1234567));
    EXPECT_EQ(FormatFileSizeKb(f), u"1,234,567");

    bool ok = false;
    EXPECT_GT(GetDiskFreeBytes(dir.path(), ok), 0);
    EXPECT_TRUE(ok);
    ok = false;
    EXPECT_EQ(GetDiskFreeBytes(path(QStringLiteral("missing/deeper")), ok), 0);
    EXPECT_FALSE(ok);
}

}  // namespace

namespace {

class PathsInDataFolder : public ::testing::Test {
protected:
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
        EXPECT_FALSE(IsValidAttachmentName(QStringLiteral("a:b")));
        EXPECT_EQ(LimitAttachmentName(QStringLiteral("../") + QString(150, u'x')),
                  QStringLiteral("..$") + QString(97, u'x'));
        EXPECT_EQ(LimitAttachmentName(QStringLiteral("..")), QStringLiteral("$$"));
    }

    const QRegularExpression form(QStringLiteral("^\\d{14}\\.[0-9A-Z]{10}_@example\\.jp$"));
    EXPECT_TRUE(form.match(MakeNameFromAddress(QStringLiteral("Taro <taro@example.jp>"))).hasMatch());
}

TEST_F(PathsInDataFolder, HtmlExtensions)
{
    const ScopedSetting extHtmlExt(ExtHtmlExt);
    ExtHtmlExt.clear();
    EXPECT_TRUE(IsHtmlExtension(QStringLiteral("HTML")));
    EXPECT_TRUE(IsHtmlExtension(QStringLiteral(".htm")));
    EXPECT_FALSE(IsHtmlExtension(QStringLiteral(".txt")));
    ExtHtmlExt = QStringLiteral(".xht");
    EXPECT_TRUE(IsHtmlExtension(QStringLiteral(".XHT")));
    EXPECT_FALSE(IsHtmlExtension(QStringLiteral(".xhtm")));
    ExtHtmlExt = QStringLiteral("ht");  // fewer than 4: the end of the extension
    EXPECT_TRUE(IsHtmlExtension(QStringLiteral(".pht")));
    EXPECT_FALSE(IsHtmlExtension(QStringLiteral(".txt")));
    ExtHtmlExt = QStringLiteral(".xhtml");  // more than 4: its last 4 characters
    EXPECT_TRUE(IsHtmlExtension(QStringLiteral("html")));
    EXPECT_FALSE(IsHtmlExtension(QStringLiteral(".xhtml")));
}

TEST_F(PathsInDataFolder, DropMediaAndArchiveEntries)
{
    const ScopedSetting checkMeToo(CheckMeToo);
    const QStringList original = {QStringLiteral("/a/x.GIF"), QStringLiteral("/a/y.txt"), QStringLiteral("/a/z"),
                                  QStringLiteral("/a/own.html"), QStringLiteral("/a/m.Mp3"), QStringLiteral("/a/k.zip")};
    CheckMeToo = 1;
    QStringList paths = original;
    EXPECT_EQ(DropMediaAndArchiveEntries(paths, paths.size(), QStringLiteral("/a/own.html")), 3);
    EXPECT_EQ(paths, QStringList({QString(), QStringLiteral("/a/y.txt"), QStringLiteral("/a/z"),
                                  QStringLiteral("/a/own.html"), QString(), QString()}));
    CheckMeToo = 0;
    paths = original;
    EXPECT_EQ(DropMediaAndArchiveEntries(paths, paths.size(), QStringLiteral("/a/own.html")), 2);
    EXPECT_TRUE(paths[3].isEmpty());
    paths = original;
    EXPECT_EQ(DropMediaAndArchiveEntries(paths, paths.size(), QStringLiteral("/a/OWN.html")), 3);
    paths = original;
    EXPECT_EQ(DropMediaAndArchiveEntries(paths, 2, QString()), 1);
    EXPECT_EQ(paths[5], original[5]);
}

TEST_F(PathsInDataFolder, RebaseAccountPath)
{
    const QString accounts = DataFolders.accountFolder;
    EXPECT_EQ(RebaseAccountPath(QStringLiteral("/old/Korvi/Account/Account3/受信.ctx")),
              accounts + QStringLiteral("Account3/受信.ctx"));
    EXPECT_EQ(RebaseAccountPath(QStringLiteral("/old/Korvi/account/ACCOUNT3/受信.ctx")),
              accounts + QStringLiteral("ACCOUNT3/受信.ctx"));
    EXPECT_EQ(RebaseAccountPath(QStringLiteral("C:\\Korvi\\Account\\Account3\\送信\\待ち.ctx")),
              accounts + QStringLiteral("Account3/送信/待ち.ctx"));
    const QString current = accounts + QStringLiteral("Account1/受信.ctx");
    EXPECT_EQ(RebaseAccountPath(current), current);
    EXPECT_EQ(RebaseAccountPath(QStringLiteral("/Account/Account")), accounts + QStringLiteral("Account"));
    EXPECT_EQ(RebaseAccountPath(QStringLiteral("\\Account\\Accoun")), QStringLiteral("\\Account\\Accoun"));
    EXPECT_EQ(RebaseAccountPath(QStringLiteral("/somewhere/else/受信.ctx")), QStringLiteral("/somewhere/else/受信.ctx"));

    EXPECT_EQ(RelativeToDataFolder(base() + QStringLiteral("Account/Account1/受信.ctx")),
              QStringLiteral("Account/Account1/受信.ctx"));
    EXPECT_EQ(RelativeToDataFolder(QStringLiteral("/other/x")), QStringLiteral("/other/x"));
}

TEST_F(PathsInDataFolder, WorkAndSignatureFiles)
{
    const QString work = DataFolders.workFolder;
    ASSERT_TRUE(touch(work + QStringLiteral("a.eml")));
    ASSERT_TRUE(touch(work + QStringLiteral("b.txt")));
    {
        const ScopedSetting emlExt(EmlExt, QStringLiteral(".eml"));
        DeleteWorkFilesByEmlExt();
    }
    EXPECT_FALSE(FileExists(work + QStringLiteral("a.eml")));
    EXPECT_TRUE(FileExists(work + QStringLiteral("b.txt")));

    const QString created = CreateEmptyWorkFile(QStringLiteral("new.txt"));
    EXPECT_EQ(created, work + QStringLiteral("new.txt"));
    EXPECT_TRUE(FileExists(created));
    EXPECT_EQ(QFileInfo(created).size(), 0);
    EXPECT_EQ(CreateEmptyWorkFile(QString()), QString());
    EXPECT_EQ(CreateEmptyWorkFile(QStringLiteral("../escape.txt")), QString());
    EXPECT_EQ(CreateEmptyWorkFile(QStringLiteral("..")), QString());
    EXPECT_FALSE(FileExists(base() + QStringLiteral("escape.txt")));
    QTemporaryDir outside;
    const QString victim = outside.path() + QStringLiteral("/victim.txt");
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep");
    file.close();
    ASSERT_TRUE(QFile::link(victim, work + QStringLiteral("link.txt")));
    EXPECT_EQ(CreateEmptyWorkFile(QStringLiteral("link.txt")), QString());
    EXPECT_EQ(QFileInfo(victim).size(), 4);

    const QString folder = DataFolders.attachmentFolder + QStringLiteral("12345678_x/");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(touch(folder + QStringLiteral("s_$org$_.txt")));
    ASSERT_TRUE(touch(folder + QStringLiteral("t_$org$_.txt")));
    DeleteSignatureOriginal(folder + QStringLiteral("t.txt"));
    EXPECT_TRUE(FileExists(folder + QStringLiteral("t_$org$_.txt")));
    DeleteSignatureOriginal(folder + QStringLiteral("s.SIG"));
    EXPECT_FALSE(FileExists(folder + QStringLiteral("s_$org$_.txt")));
    ASSERT_TRUE(touch(base() + QStringLiteral("u_$org$_.txt")));
    DeleteSignatureOriginal(DataFolders.attachmentFolder + QStringLiteral("../u.sig"));
    DeleteSignatureOriginal(base() + QStringLiteral("u.sig"));
    EXPECT_TRUE(FileExists(base() + QStringLiteral("u_$org$_.txt")));
}

TEST_F(PathsInDataFolder, DiskFreeSpaceCheck)
{
    const ScopedSetting diskFreeSpaceCheckType(DiskFreeSpaceCheckType, 0);
    EXPECT_TRUE(CheckDiskFreeSpace(true));
    DiskFreeSpaceCheckType = 1;
    DataFolders.accountFolder.clear();  // no query is made for a check that is not strict
    EXPECT_TRUE(CheckDiskFreeSpace(false));
    // A failed query lets the work go on.
    EXPECT_TRUE(CheckDiskFreeSpace(true));
    DiskFreeSpaceCheckType = 2;
    EXPECT_TRUE(CheckDiskFreeSpace(false));
    EXPECT_EQ(boxes.count(), 0);
}

}  // namespace
