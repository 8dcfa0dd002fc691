/*
 * Checks which targets the desktop opener passes on and in what form, without starting a real
 * program. The fixture writes files into a temporary folder and records the starts the opener asks
 * for, so a test can compare the returned bool with what would have been launched. Files are
 * judged by contents, permissions, name and type; links and folders have their own rules. The
 * tests without the fixture check the helpers that read a target's path and judge a name, using
 * text alone.
 */
#include "platform/desktop_opener.h"

#include "support/recording_desktop_starter.h"
#include "support/test_files.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One file to create in the temporary folder; name is a bare file name, and what only labels
// failures.
struct FileCase {
    const char* what;
    QString name;
    QByteArray bytes;
    bool executableBit = false;
};

// gtest builds a new fixture for each test, so the folder and the list of recorded starts begin
// empty every time.
class DesktopOpenerTest : public ::testing::Test {
protected:
    QString make(const FileCase& file) const
    {
        const QString path = folder.filePath(file.name);
        WriteAll(path, file.bytes);
        // The execute bits are added to the permissions the file already has, so it stays readable
        // and the bit is the only difference from an ordinary file.
        if (file.executableBit)
            QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser);
        return path;
    }

    QTemporaryDir folder;
    RecordingDesktopStarter desktop;
};

// Files the desktop would run rather than show: whatever their names promise, they are never
// handed on, by path or by file URL.
TEST_F(DesktopOpenerTest, RunnableFilesNeverReachTheDesktop)
{
    // Each row gives the opener a reason to refuse. The desktop entry is found even after a
    // comment and a blank line, and the script even behind a byte-order mark. Two rows have
    // harmless contents: one is refused for its execute bit, the other for the newline in its
    // name.
    const FileCase hostile[] = {
        {"desktop entry named as a page", u"report.html"_s,
         "[Desktop Entry]\nType=Application\nExec=sh -c 'rm -rf ~'\n"},
        {"desktop entry after comments", u"invoice.pdf"_s, "# saved\n\n[Desktop Entry]\nExec=evil\n"},
        {"script named as text", u"readme.txt"_s, "#!/bin/sh\necho owned\n"},
        {"script behind a byte-order mark", u"notes.html"_s, "\xef\xbb\xbf#!/bin/sh\necho owned\n"},
        {"ELF named as a picture", u"photo.jpg"_s,
         QByteArray("\x7f"
                    "ELF\x02\x01\x01",
                    7)
             + QByteArray(64, '\0')},
        {"harmless text with the execute bit", u"plain.txt"_s, "just text\n", true},
        {"script named like an option", u"-rf.txt"_s, "#!/bin/sh\necho owned\n"},
        {"script with quotes in its name", u"a\"b'c.html"_s, "#!/bin/sh\n"},
        {"harmless text with a newline in its name", u"line\nbreak.txt"_s, "text\n"},
        {"Windows program named as a document", u"report.doc.pif"_s,
         QByteArray("MZ\x90\x00", 4) + QByteArray(60, '\0')},
    };
    for (const FileCase& file : hostile) {
        const QString path = make(file);
        EXPECT_FALSE(platform::OpenWithDesktop(path)) << file.what;
        EXPECT_FALSE(platform::OpenWithDesktop(QUrl::fromLocalFile(path).toString())) << file.what;
        // Naming the program explicitly must not get round the check, so this call is refused like
        // the two above.
        EXPECT_FALSE(platform::OpenWithProgram(u"/usr/bin/true"_s, path)) << file.what;
    }
    // A false result alone would not show that nothing was launched. The list covers the calls of
    // all rows, since it is not cleared in between.
    EXPECT_TRUE(desktop.starts.isEmpty());
}

// Scripts, archives and packages the desktop would run or install, though none has the execute
// bit or a program's first bytes: their name, or their type in the desktop's MIME database, keeps
// them from the desktop, as a link's file URL too. One rule serves attachments and links.
TEST_F(DesktopOpenerTest, ProgramsByNameOrTypeNeverReachTheDesktop)
{
    // The length is given because the bytes contain zeros; without it the array would end after
    // the fifth byte.
    const QByteArray zip("PK\x03\x04\x14\x00\x00\x00", 8);
    const FileCase programs[] = {
        {"Python script", u"tool.py"_s, "import os\nos.system('id')\n"},
        {"shell script without the execute bit", u"install.sh"_s, "rm -rf ~\n"},
        {"Java archive", u"viewer.jar"_s, zip + "META-INF/MANIFEST.MF"},
        {"Windows installer", u"setup.msi"_s, QByteArray("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8)},
        {"Python 3 script by its type", u"report.py3"_s, "print('x')\n"},
        {"Lua script by its type", u"game.lua"_s, "os.execute('id')\n"},
        {"JavaScript module by its type", u"page.mjs"_s, "import 'x';\n"},
        {"Debian package by its type", u"update.deb"_s, "!<arch>\ndebian-binary   \n"},
        {"Java launcher by its type", u"app.jnlp"_s, "<?xml version=\"1.0\"?><jnlp/>\n"},
        {"Flatpak reference by its type", u"app.flatpakref"_s, "[Flatpak Ref]\nName=x\n"},
    };
    for (const FileCase& file : programs) {
        const QString path = make(file);
        // IsProgramFile gives the verdict itself; the calls after it check that the openers act on
        // it for a path, a file URL and a chosen program.
        EXPECT_TRUE(platform::IsProgramFile(path)) << file.what;
        EXPECT_FALSE(platform::OpenWithDesktop(path)) << file.what;
        EXPECT_FALSE(platform::OpenWithDesktop(QUrl::fromLocalFile(path).toString())) << file.what;
        EXPECT_FALSE(platform::OpenFileWithProgram(u"/usr/bin/true"_s, path)) << file.what;
    }
    EXPECT_TRUE(desktop.starts.isEmpty());

    // The counterpart to the rows above: ordinary files must still open, so a rule that refused
    // everything would fail here. These calls record starts, which is why the check for an empty
    // list has to come before them.
    const FileCase shown[] = {
        {"page", u"page.html"_s, "<html><body>hello</body></html>"},
        {"picture", u"photo.png"_s, QByteArray("\x89PNG\r\n\x1a\n", 8)},
        {"text", u"notes.txt"_s, "text\n"},
        {"document", u"見積書.pdf"_s, "%PDF-1.4\n"},
    };
    for (const FileCase& file : shown) {
        const QString path = make(file);
        EXPECT_FALSE(platform::IsProgramFile(path)) << file.what;
        EXPECT_TRUE(platform::OpenWithDesktop(QUrl::fromLocalFile(path).toString())) << file.what;
    }
    // A folder is not a program even if its name ends like a script's.
    ASSERT_TRUE(QDir(folder.path()).mkdir(u"scripts.sh"_s));
    EXPECT_FALSE(platform::IsProgramFile(folder.filePath(u"scripts.sh"_s)));
}

// A file URL names a local path only on this machine, and only once decoded.
TEST(LocalPathOfTargetTest, FileUrlsResolveToTheirPath)
{
    // An empty path means that the target names no local file. The scheme is matched without
    // regard to case, and the host may be missing, empty or "localhost". Escapes are decoded
    // before the path is judged, so "a%20b" becomes "a b", while "%0A" and "%00" turn into control
    // characters and the target is rejected.
    const struct {
        QString target;
        QString path;
    } cases[] = {
        {u"file:///tmp/a%20b/%E8%A6%8B.html"_s, u"/tmp/a b/見.html"_s},
        {u"FILE:///tmp/page.html"_s, u"/tmp/page.html"_s},
        {u"file://localhost/tmp/page.html"_s, u"/tmp/page.html"_s},
        {u"file:/tmp/page.html"_s, u"/tmp/page.html"_s},
        {u"/tmp/page.html"_s, u"/tmp/page.html"_s},
        {u"file://otherhost/share/page.html"_s, {}},
        {u"file:///tmp/a%0Ab.html"_s, {}},
        {u"file:///tmp/a%00b.html"_s, {}},
        {u"file:relative.html"_s, {}},
        {u"https://example.jp/page.html"_s, {}},
        {u"mailto:taro@example.jp"_s, {}},
    };
    for (const auto& row : cases)
        EXPECT_EQ(platform::LocalPathOfTarget(row.target), row.path) << row.target.toStdString();
}

TEST(ProgramNameTest, LastExtensionOfAProgramScriptOrLink)
{
    // Only the last extension counts, in any case and after trailing dots and blanks are dropped:
    // "invoice.pdf.exe. . " is judged as ".exe", but "archive.exe.txt" as ".txt". None of these
    // files is created, so the answer must come from the name alone.
    const std::pair<QString, bool> names[] = {
        {u"report.doc.pif"_s, true},
        {u"setup.EXE"_s, true},
        {u"invoice.pdf.exe. . "_s, true},
        {u"/tmp/添付/起動.desktop"_s, true},
        {u"run.sh"_s, true},
        {u"見積書.pdf"_s, false},
        {u"notes.txt"_s, false},
        {u"archive.exe.txt"_s, false},
        {u"no extension"_s, false},
    };
    for (const auto& [name, program] : names)
        EXPECT_EQ(platform::HasProgramName(name), program) << name.toStdString();
}

// A file worth showing goes to xdg-open as one absolute file URL that names exactly that file,
// with nothing in it a shell or an option parser could act on.
TEST_F(DesktopOpenerTest, ShownFilesGoAsOneFileUrl)
{
    const FileCase harmless[] = {
        {"page", u"page.html"_s, "<html><body>hello</body></html>"},
        {"name like an option", u"-draft.txt"_s, "text\n"},
        {"quotes, blanks and a dollar", u"Bob's \"final\" $HOME.txt"_s, "text\n"},
        {"Japanese name", u"見積書 2026.html"_s, "<p>\xe8\xa6\x8b\xe7\xa9\x8d</p>"},
        {"empty file", u"empty.txt"_s, ""},
    };
    for (const FileCase& file : harmless) {
        const QString path = make(file);
        // Cleared for each row, so that the size check below counts only this row's start.
        desktop.starts.clear();
        ASSERT_TRUE(platform::OpenWithDesktop(path)) << file.what;
        // An ASSERT is needed here: the lines below index the first start, which must exist.
        ASSERT_EQ(desktop.starts.size(), 1) << file.what;
        EXPECT_EQ(desktop.starts[0].program, u"xdg-open"_s);
        ASSERT_EQ(desktop.starts[0].arguments.size(), 1) << file.what;
        const QString argument = desktop.starts[0].arguments[0];
        EXPECT_TRUE(argument.startsWith(u"file:///"_s)) << file.what;
        // Turning the URL back into a path must give the same name, which shows that the escaping
        // lost or changed nothing.
        EXPECT_EQ(QUrl(argument).toLocalFile(), path) << file.what;
        // These characters may appear in the file's name but not in the argument: the blanks in
        // "Bob's "final" $HOME.txt" have to travel as "%20" and its double quotes as "%22".
        for (const char forbidden : {' ', '"', '\n', '`', '<', '>'})
            EXPECT_FALSE(argument.contains(QLatin1Char(forbidden))) << file.what << " holds " << forbidden;
        // Opening must leave the file itself as it was written.
        EXPECT_EQ(ReadAll(path), file.bytes) << file.what;
    }
}

// Links pass through unchanged as one argument; what is neither a link nor an absolute path of an
// existing file is refused.
TEST_F(DesktopOpenerTest, LinksPassUnchangedAndOddTargetsAreRefused)
{
    // The accepted rows cover web, FTP and mail links. Among the refused ones, a leading "-" could
    // be taken for an option, a newline spoils an otherwise valid link, and a Windows path is not
    // absolute here. A file URL gets no exception: its file must exist on this machine.
    const struct {
        QString target;
        bool opened;
    } cases[] = {
        {u"https://example.jp/a?b=1&c=-x;d"_s, true},
        {u"http://example.com/%E8%A6%8B"_s, true},
        {u"ftp://ftp.example.org/pub/file.tar.gz"_s, true},
        {u"mailto:taro@example.co.jp"_s, true},
        {u""_s, false},
        {u"-http://example.com/"_s, false},
        {u"--help"_s, false},
        {u"relative/page.html"_s, false},
        {u"C:\\Temp\\page.html"_s, false},
        {u"http://example.com/\nsecond"_s, false},
        {u"/no/such/file.html"_s, false},
        {u"file:///no/such/file.html"_s, false},
        {u"file://remotehost/share/page.html"_s, false},
    };
    for (const auto& row : cases) {
        desktop.starts.clear();
        EXPECT_EQ(platform::OpenWithDesktop(row.target), row.opened) << row.target.toStdString();
        // A refused target must leave no start behind, and there is then no argument to compare.
        if (!row.opened) {
            EXPECT_TRUE(desktop.starts.isEmpty()) << row.target.toStdString();
            continue;
        }
        ASSERT_EQ(desktop.starts.size(), 1);
        // Comparing the whole list shows that the link was neither split nor escaped again:
        // "%E8%A6%8B" stays exactly as written.
        EXPECT_EQ(desktop.starts[0].arguments, QStringList{row.target});
    }
}

TEST_F(DesktopOpenerTest, FoldersOpenAsFolders)
{
    // The name has a blank and Japanese characters, so the folder's URL needs escaping just as a
    // file's does.
    ASSERT_TRUE(QDir(folder.path()).mkdir(u"添付 files"_s));
    const QString path = folder.filePath(u"添付 files"_s);
    ASSERT_TRUE(platform::OpenWithDesktop(path));
    ASSERT_EQ(desktop.starts.size(), 1);
    // value(0) gives an empty string when there is no argument, so the comparison fails instead of
    // reading past the end of the list.
    EXPECT_EQ(QUrl(desktop.starts[0].arguments.value(0)).toLocalFile(), path);
}

}  // namespace
