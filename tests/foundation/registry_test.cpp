// The setup key and the mail-client registration in a throw-away home: HOME, XDG_CONFIG_HOME and
// XDG_DATA_HOME point into a temporary folder and no desktop is named, so the desktop's tools
// (xdg-mime and xdg-open from xdg-utils, desktop-file-validate, gio) take their generic paths.
// The registered program is a recorder script that writes its arguments, one per line.
#include "foundation/registry.h"

#include "foundation/data_folder.h"
#include "support/scoped_environment.h"
#include "support/scoped_setting.h"
#include "support/test_files.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

struct ToolResult {
    int exitCode = -1;
    QString output;
};

ToolResult RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000))
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())};
}

bool HaveTool(const char* name)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

// The registry file decoded from UTF-16LE after its byte order mark.
QString RegistryText(const QString& path)
{
    const QByteArray bytes = ReadAll(path);
    if (!bytes.startsWith("\xFF\xFE"))
        return u"<not UTF-16LE: "_s + QString::fromLatin1(bytes) + u'>';
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
}

class RegistryTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir().mkpath(home()));
        ASSERT_TRUE(QDir().mkpath(path(u"system"_s)));
        environment.set("HOME", home());
        environment.set("XDG_CONFIG_HOME", home() + u"/config"_s);
        environment.set("XDG_DATA_HOME", home() + u"/data"_s);
        // The system folders are the test's own: nothing installed on this machine answers for the
        // test's desktop, and another mail client is the system's default until the user's choice
        // says otherwise.
        environment.set("XDG_CONFIG_DIRS", path(u"system"_s));
        environment.set("XDG_DATA_DIRS", path(u"system"_s));
        ASSERT_TRUE(QDir().mkpath(path(u"system/applications"_s)));
        WriteAll(path(u"system/applications/other-mail.desktop"_s),
                 "[Desktop Entry]\nType=Application\nName=Other\nExec=/bin/false %u\n"
                 "MimeType=x-scheme-handler/mailto;\n");
        WriteAll(path(u"system/mimeapps.list"_s),
                 "[Default Applications]\nx-scheme-handler/mailto=other-mail.desktop\n");
        // xdg-open hands a link to a desktop entry only when it sees a display.
        environment.set("DISPLAY", u":97"_s);
        for (const char* name : {"XDG_CURRENT_DESKTOP", "DE", "BROWSER", "KDE_FULL_SESSION", "KDE_SESSION_VERSION",
                                 "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID", "DESKTOP_SESSION",
                                 "WAYLAND_DISPLAY", "XDG_MENU_PREFIX"})
            environment.unset(name);
    }

    QString path(const QString& name) const { return root.filePath(name); }
    QString home() const { return path(u"home"_s); }
    QString registryFile() const { return home() + u"/config/korvi/registry.ini"_s; }
    QString entryFile() const { return home() + u"/data/applications/ZizidA.desktop"_s; }

    // A recorder script at folder/rec, registered as the program.
    QString makeRecorder(const QString& folder)
    {
        EXPECT_TRUE(QDir().mkpath(folder));
        const QString script = folder + u"/rec"_s;
        WriteAll(script, "#!/bin/sh\n"
                         "out='" + path(u"args"_s).toUtf8() + "'\n"
                         "printf '%s\\n' \"$@\" > \"$out.part\"\n"
                         "mv \"$out.part\" \"$out\"\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return script;
    }

    // The arguments the recorder got, once it has run (at most 20 seconds).
    std::optional<QStringList> received()
    {
        const QString file = path(u"args"_s);
        QElapsedTimer clock;
        clock.start();
        while (!QFile::exists(file)) {
            if (clock.elapsed() > 20000)
                return std::nullopt;
            QThread::msleep(20);
        }
        QStringList arguments = QString::fromUtf8(ReadAll(file)).split(u'\n');
        arguments.removeLast();  // after the last line end
        QFile::remove(file);
        return arguments;
    }

    // Every file and folder below the home, relative to it.
    QSet<QString> homeListing() const
    {
        QSet<QString> names;
        QDirIterator it(home(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            names.insert(QDir(home()).relativeFilePath(it.next()));
        return names;
    }

    QTemporaryDir root;
    ScopedEnvironment environment;
    const ScopedSetting<DataFolderInputs> input{DataFolderInput};
};

TEST_F(RegistryTest, SetupValuesLiveInTheProgramsGroupOfTheRegistryFile)
{
    EXPECT_EQ(RegistryFilePath(), registryFile());
    ASSERT_TRUE(SetSetupRegValue(u"korvi", u"DataFolderPath"_s, u"/home/u/データ"_s));
    EXPECT_EQ(RegistryText(registryFile()), u"[Setup]\r\n[Setup/korvi]\r\nDataFolderPath=/home/u/データ\r\n"_s);

    // A second write replaces the value in place; another program's sub-key goes beside it.
    ASSERT_TRUE(SetSetupRegValue(u"korvi", u"DataFolderPath"_s, u"/srv/mail/"_s));
    ASSERT_TRUE(SetSetupRegValue(u"korvi2", u"DataFolderPath"_s, u"/srv/other/"_s));
    EXPECT_EQ(RegistryText(registryFile()),
              u"[Setup]\r\n[Setup/korvi]\r\nDataFolderPath=/srv/mail/\r\n"
              u"[Setup/korvi2]\r\nDataFolderPath=/srv/other/\r\n"_s);

    const auto setup = OpenSetupRegKey();
    ASSERT_TRUE(setup);
    EXPECT_EQ(setup->path, u"Setup"_s);
    const auto sub = CreateSetupSubKey(u"korvi");
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->path, u"Setup/korvi"_s);
}

TEST_F(RegistryTest, NoDataDeletesTheValueAndNoNameTheWholeSubKey)
{
    ASSERT_TRUE(SetSetupRegValue(u"korvi", u"DataFolderPath"_s, u"/a/"_s));
    ASSERT_TRUE(SetSetupRegValue(u"korvi", u"Other"_s, u"1"_s));
    ASSERT_TRUE(SetSetupRegValue(u"korvi2", u"DataFolderPath"_s, u"/b/"_s));

    EXPECT_TRUE(SetSetupRegValue(u"korvi", u"DataFolderPath"_s, std::nullopt));
    EXPECT_EQ(RegistryText(registryFile()),
              u"[Setup]\r\n[Setup/korvi]\r\nOther=1\r\n[Setup/korvi2]\r\nDataFolderPath=/b/\r\n"_s);

    // Data without a name still deletes the sub-key, not a value.
    EXPECT_TRUE(SetSetupRegValue(u"korvi", std::nullopt, u"/a/"_s));
    EXPECT_EQ(RegistryText(registryFile()), u"[Setup]\r\n[Setup/korvi2]\r\nDataFolderPath=/b/\r\n"_s);

    // What is no longer there cannot be deleted again.
    EXPECT_FALSE(SetSetupRegValue(u"korvi", std::nullopt, std::nullopt));
    EXPECT_FALSE(SetSetupRegValue(u"korvi2", u"Other"_s, std::nullopt));
}

TEST_F(RegistryTest, StringValuesAndEditFlagsGoIntoTheKeysGroup)
{
    const RegistryKey top;
    EXPECT_FALSE(SetRegStringValue(top, u"Classes/mailto", u"URL:MailTo Protocol", {}, false))
        << "the key does not exist and may not be created";
    EXPECT_FALSE(QFile::exists(registryFile()) && RegistryText(registryFile()).contains(u"mailto"_s));

    ASSERT_TRUE(SetRegStringValue(top, u"Classes/mailto", u"URL:MailTo Protocol", {}, true));
    ASSERT_TRUE(SetRegStringValue(top, u"Classes/mailto", u"", u"URL Protocol", false));
    ASSERT_TRUE(SetEditFlags(top, u"Classes/mailto", 2, false));
    ASSERT_TRUE(SetEditFlags(RegistryKey{u"Classes"_s}, u"other", 0x12345678, true));
    EXPECT_EQ(RegistryText(registryFile()),
              u"[Classes/mailto]\r\n@=URL:MailTo Protocol\r\nURL Protocol=\r\n"
              u"EditFlags=hex:02,00,00,00\r\n"
              u"[Classes/other]\r\nEditFlags=hex:78,56,34,12\r\n"_s);
}

TEST_F(RegistryTest, AnUnwritableRegistryFileFailsEveryWrite)
{
    // The configuration home is a file, so no folder can be made below it.
    WriteAll(home() + u"/config"_s, "not a folder");
    EXPECT_FALSE(OpenSetupRegKey());
    EXPECT_FALSE(CreateSetupSubKey(u"korvi"));
    EXPECT_FALSE(SetSetupRegValue(u"korvi", u"DataFolderPath"_s, u"/a/"_s));
    EXPECT_FALSE(SetEditFlags(RegistryKey{}, u"Classes/mailto", 2, true));
}

// Expected Exec values written by hand from the Desktop Entry rules: reserved characters need
// the argument quoted; '"', '`', '$' and '\' take a backslash inside the quotes; the value's string
// escapes then double every backslash; '%' is written "%%".
TEST_F(RegistryTest, ExecLineQuotesTheProgramOnlyWhereItMust)
{
    const struct {
        const char* name;
        QString program;
        int account;
        QString exec;
    } cases[] = {
        {"plain path", u"/usr/bin/korvi"_s, 0, u"/usr/bin/korvi /A %u"_s},
        {"account", u"/usr/bin/korvi"_s, 3, u"/usr/bin/korvi /A %u /T=3"_s},
        {"no account below 1", u"/usr/bin/korvi"_s, -1, u"/usr/bin/korvi /A %u"_s},
        {"blank", u"/opt/my mail/korvi"_s, 0, u"\"/opt/my mail/korvi\" /A %u"_s},
        {"single quote", u"/opt/Bob's/korvi"_s, 0, u"\"/opt/Bob's/korvi\" /A %u"_s},
        {"double quote", u"/opt/a\"b/korvi"_s, 0, u"\"/opt/a\\\\\"b/korvi\" /A %u"_s},
        {"backslash", u"/opt/a\\b/korvi"_s, 0, u"\"/opt/a\\\\\\\\b/korvi\" /A %u"_s},
        {"dollar", u"/opt/$HOME/korvi"_s, 0, u"\"/opt/\\\\$HOME/korvi\" /A %u"_s},
        {"backtick", u"/opt/`id`/korvi"_s, 2, u"\"/opt/\\\\`id\\\\`/korvi\" /A %u /T=2"_s},
        {"percent", u"/opt/100%u/korvi"_s, 0, u"/opt/100%%u/korvi /A %u"_s},
        {"semicolon", u"/opt/a;b/korvi"_s, 0, u"\"/opt/a;b/korvi\" /A %u"_s},
        {"line break", u"/opt/a\nExec=/bin/sh/korvi"_s, 0, QString()},
        {"empty", QString(), 0, QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MailtoExecLine(c.program, c.account), c.exec) << c.name;
}

// gio reads the Exec value as GLib does for every desktop, so the program it starts is proof that
// the quoting holds for a real reader. (GLib looks for the program before it undoes "%%", so a
// path with '%' cannot be tried here.)
TEST_F(RegistryTest, TheEntryStartsTheProgramAtAnyPath)
{
    if (!HaveTool("xdg-mime") || !HaveTool("desktop-file-validate") || !HaveTool("gio"))
        GTEST_SKIP() << "xdg-utils, desktop-file-utils or gio (libglib2.0-bin) is not installed";
    const QString folders[] = {u"my mail"_s, u"Bob's"_s, u"a\"b"_s, u"a\\b"_s, u"$HOME"_s, u"`id`"_s};
    for (const QString& folder : folders) {
        DataFolderInput.programFilePath = makeRecorder(path(folder));
        ASSERT_TRUE(RegisterAsMailClient(4)) << folder.toStdString();
        const ToolResult validation = RunTool(u"desktop-file-validate"_s, {entryFile()});
        EXPECT_EQ(validation.exitCode, 0) << folder.toStdString() << ": " << validation.output.toStdString();
        const QString link = u"mailto:a@example.com"_s;
        ASSERT_EQ(RunTool(u"gio"_s, {u"launch"_s, entryFile(), link}).exitCode, 0) << folder.toStdString();
        const auto arguments = received();
        ASSERT_TRUE(arguments) << "the program never ran from " << folder.toStdString();
        EXPECT_EQ(*arguments, (QStringList{u"/A"_s, link, u"/T=4"_s})) << folder.toStdString();
    }
}

TEST_F(RegistryTest, RegistrationMakesTheEntryTheMailtoDefaultAndWritesOnlyInTheXdgFolders)
{
    if (!HaveTool("xdg-mime") || !HaveTool("desktop-file-validate"))
        GTEST_SKIP() << "xdg-utils or desktop-file-utils is not installed";
    const QString program = makeRecorder(path(u"bin"_s));
    DataFolderInput.programFilePath = program;
    const QSet<QString> before = homeListing();

    ASSERT_TRUE(RegisterAsMailClient(0));

    EXPECT_EQ(RunTool(u"xdg-mime"_s, {u"query"_s, u"default"_s, u"x-scheme-handler/mailto"_s}).output.trimmed(),
              u"ZizidA.desktop"_s);
    const ToolResult validation = RunTool(u"desktop-file-validate"_s, {entryFile()});
    EXPECT_EQ(validation.exitCode, 0) << validation.output.toStdString();
    EXPECT_EQ(QString::fromUtf8(ReadAll(entryFile())), u"[Desktop Entry]\nType=Application\nName=ZizidA\n"
                                                       u"Comment=radeve\nExec="_s
                                                           + program + u" /A %u\nTerminal=false\n"
                                                                       u"MimeType=x-scheme-handler/mailto;\n"
                                                                       u"Categories=Network;Email;\n"_s);
    for (const QString& name : homeListing() - before)
        EXPECT_TRUE(name.startsWith(u"config"_s) || name.startsWith(u"data"_s)) << name.toStdString();
}

// The link reaches the program as the one argument after /A, whatever it holds: a quote or a
// blank must not end it and let the rest read as options such as /M (run a macro), and nothing
// in it may run as a command.
TEST_F(RegistryTest, HostileLinksReachTheProgramAsOneArgument)
{
    if (!HaveTool("xdg-mime") || !HaveTool("xdg-open"))
        GTEST_SKIP() << "xdg-utils is not installed";
    DataFolderInput.programFilePath = makeRecorder(path(u"bin"_s));
    ASSERT_TRUE(RegisterAsMailClient(2));
    const QString marker = path(u"pwned"_s);
    const QString links[] = {
        u"mailto:a@example.com?subject=\"x\" /M=macro"_s,
        u"mailto:a@example.com\" /M=\"evil"_s,
        u"mailto:a@example.com?body=one two;three"_s,
        u"mailto:$(touch "_s + marker + u")@example.com"_s,
        u"mailto:a@example.com?subject=`touch "_s + marker + u"`"_s,
        u"mailto:a@example.com?subject='x';touch "_s + marker + u";'"_s,
    };
    for (const QString& link : links) {
        ASSERT_EQ(RunTool(u"xdg-open"_s, {link}).exitCode, 0) << link.toStdString();
        const auto arguments = received();
        ASSERT_TRUE(arguments) << "the program never ran for " << link.toStdString();
        EXPECT_EQ(*arguments, (QStringList{u"/A"_s, link, u"/T=2"_s})) << link.toStdString();
    }
    EXPECT_FALSE(QFile::exists(marker));
}

TEST_F(RegistryTest, AFailedStepFailsTheRegistration)
{
    if (!HaveTool("xdg-mime"))
        GTEST_SKIP() << "xdg-utils is not installed";
    const QString program = makeRecorder(path(u"bin"_s));
    const struct {
        const char* name;
        std::function<void(RegistryTest&, ScopedEnvironment&)> breakStep;
    } cases[] = {
        {"xdg-mime is not on the search path",
         [](RegistryTest& t, ScopedEnvironment& environment) {
             ASSERT_TRUE(QDir().mkpath(t.path(u"empty-bin"_s)));
             environment.set("PATH", t.path(u"empty-bin"_s));
         }},
        {"the applications folder cannot be made",
         [](RegistryTest& t, ScopedEnvironment&) {
             ASSERT_TRUE(QDir().mkpath(t.home() + u"/data"_s));
             WriteAll(t.home() + u"/data/applications"_s, "not a folder");
         }},
        // xdg-mime then cannot write its list, yet reports success.
        {"the configuration folder is a file",
         [](RegistryTest& t, ScopedEnvironment&) { WriteAll(t.home() + u"/config"_s, "not a folder"); }},
        {"the program path holds a line break",
         [](RegistryTest&, ScopedEnvironment&) { DataFolderInput.programFilePath += u"\nExec=/bin/sh"_s; }},
    };
    for (const auto& c : cases) {
        ScopedEnvironment caseEnvironment;
        DataFolderInput.programFilePath = program;
        QDir(home()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(home()));
        c.breakStep(*this, caseEnvironment);
        EXPECT_FALSE(RegisterAsMailClient(0)) << c.name;
    }
}

}  // namespace
