// The opener against the desktop's real handler: xdg-open and xdg-settings from xdg-utils, in a
// throw-away desktop whose only application is a recorder. Its desktop entry handles pages, text
// and web links; the script it runs writes its arguments (NUL-separated) and the bytes of the file
// it was given, so the test sees exactly what a browser would have received.
#include "platform/desktop_opener.h"

#include "support/scoped_environment.h"
#include "support/test_files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

class DesktopOpenerInterop : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(u"xdg-open"_s).isEmpty())
            GTEST_SKIP() << "xdg-open (xdg-utils) is not installed";
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir().mkpath(path(u"data/applications"_s)));
        ASSERT_TRUE(QDir().mkpath(path(u"config"_s)));
        ASSERT_TRUE(QDir().mkpath(path(u"files"_s)));
        recorder = path(u"record.sh"_s);
        WriteAll(recorder, "#!/bin/sh\n"
                           "out='" + root.path().toUtf8() + "'\n"
                           "printf '%s\\0' \"$@\" > \"$out/args.part\"\n"
                           "if [ -f \"$1\" ]; then cat -- \"$1\" > \"$out/bytes\"; fi\n"
                           "mv \"$out/args.part\" \"$out/args\"\n");
        QFile::setPermissions(recorder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        WriteAll(path(u"data/applications/korvi-recorder.desktop"_s),
                 "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + recorder.toUtf8()
                     + " %u\nMimeType=text/html;text/plain;x-scheme-handler/http;x-scheme-handler/https;\n");
        WriteAll(path(u"config/mimeapps.list"_s),
                 "[Default Applications]\n"
                 "text/html=korvi-recorder.desktop\n"
                 "text/plain=korvi-recorder.desktop\n"
                 "x-scheme-handler/http=korvi-recorder.desktop\n"
                 "x-scheme-handler/https=korvi-recorder.desktop\n");
        environment.set("XDG_DATA_HOME", path(u"data"_s));
        environment.set("XDG_DATA_DIRS", path(u"data"_s));
        environment.set("XDG_CONFIG_HOME", path(u"config"_s));
        environment.set("XDG_CONFIG_DIRS", path(u"config"_s));
        // X-Generic makes xdg-open take its own generic path (mimeapps.list and the desktop entry)
        // instead of handing over to a desktop's opener; it only looks for a display variable.
        environment.set("XDG_CURRENT_DESKTOP", u"X-Generic"_s);
        environment.set("DE", u"generic"_s);
        environment.set("DISPLAY", u":97"_s);
        for (const char* name : {"BROWSER", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID",
                                 "DESKTOP_SESSION", "WAYLAND_DISPLAY", "XDG_MENU_PREFIX"})
            environment.unset(name);
    }

    QString path(const QString& name) const { return root.filePath(name); }

    // The arguments the recorder got, once it has run (at most 20 seconds).
    std::optional<QStringList> received()
    {
        QElapsedTimer clock;
        clock.start();
        while (!QFile::exists(path(u"args"_s))) {
            if (clock.elapsed() > 20000)
                return std::nullopt;
            QThread::msleep(20);
        }
        const QByteArray bytes = ReadAll(path(u"args"_s));
        QFile::remove(path(u"args"_s));
        QStringList arguments;
        for (const QByteArray& argument : bytes.split('\0'))
            arguments << QString::fromUtf8(argument);
        arguments.removeLast();  // after the last NUL
        return arguments;
    }

    QTemporaryDir root;
    ScopedEnvironment environment;
    QString recorder;
};

TEST_F(DesktopOpenerInterop, FilesArriveIntactAsOneArgument)
{
    const struct {
        QString name;
        QByteArray bytes;
    } files[] = {
        {u"page.html"_s, "<html><body><p>\xe4\xbc\x9a\xe8\xad\xb0</p></body></html>\n"},
        {u"-rf --help.txt"_s, "not an option\n"},
        {u"Bob's \"final\" $(id) `id`;.txt"_s, "quotes\n"},
        {u"議事録 12月.html"_s, "<html><body>\xe8\xad\xb0\xe4\xba\x8b</body></html>\n"},
    };
    for (const auto& file : files) {
        const QString target = path(u"files/"_s) + file.name;
        WriteAll(target, file.bytes);
        ASSERT_TRUE(platform::OpenWithDesktop(target)) << file.name.toStdString();
        const auto arguments = received();
        ASSERT_TRUE(arguments) << "the handler never ran for " << file.name.toStdString();
        EXPECT_EQ(*arguments, QStringList{target});
        EXPECT_EQ(ReadAll(path(u"bytes"_s)), file.bytes) << file.name.toStdString();
        QFile::remove(path(u"bytes"_s));
    }
}

TEST_F(DesktopOpenerInterop, WebLinksArriveUnchanged)
{
    for (const QString& link : {u"https://example.jp/a?b=1&c=-x;d=$(id)"_s, u"http://example.com/%E8%A6%8B%20x"_s}) {
        ASSERT_TRUE(platform::OpenWithDesktop(link));
        const auto arguments = received();
        ASSERT_TRUE(arguments) << "the handler never ran for " << link.toStdString();
        EXPECT_EQ(*arguments, QStringList{link});
    }
}

// A desktop entry saved as a page is refused before the desktop sees it; the next, harmless page
// is the only thing the handler gets.
TEST_F(DesktopOpenerInterop, DesktopEntryNamedAsPageNeverArrives)
{
    const QString entry = path(u"files/report.html"_s);
    WriteAll(entry, "[Desktop Entry]\nType=Application\nExec=" + recorder.toUtf8() + " owned\n");
    const QString page = path(u"files/page.html"_s);
    WriteAll(page, "<p>ok</p>\n");
    EXPECT_FALSE(platform::OpenWithDesktop(entry));
    ASSERT_TRUE(platform::OpenWithDesktop(page));
    const auto arguments = received();
    ASSERT_TRUE(arguments);
    EXPECT_EQ(*arguments, QStringList{page});
}

// The default browser is the desktop's handler of http links, resolved to its program; opening
// with it hands over the link as its one argument.
TEST_F(DesktopOpenerInterop, DefaultBrowserIsTheHttpHandlersProgram)
{
    EXPECT_EQ(platform::DefaultBrowserProgram(), recorder);
    const QString link = u"https://example.jp/news?id=1&x=--new-window"_s;
    ASSERT_TRUE(platform::OpenWithProgram(platform::DefaultBrowserProgram(), link));
    const auto arguments = received();
    ASSERT_TRUE(arguments);
    EXPECT_EQ(*arguments, QStringList{link});

    // Behind a launcher the link would be read as a command: the desktop's handler opens it instead.
    WriteAll(path(u"data/applications/korvi-recorder.desktop"_s),
             "[Desktop Entry]\nType=Application\nName=Recorder\nExec=env A=1 " + recorder.toUtf8() + " %u\n");
    EXPECT_EQ(platform::DefaultBrowserProgram(), QString());
}

}  // namespace
