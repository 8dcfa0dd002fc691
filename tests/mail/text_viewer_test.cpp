// The text viewer is the desktop's default handler of text/plain, as xdg-mime (xdg-utils) answers
// in a throw-away desktop whose only application is a viewer entry; what would be started is
// recorded instead of started.
#include "mail/text_viewer.h"

#include "foundation/mailer_settings.h"
#include "support/modal_recorder.h"
#include "support/recording_desktop_starter.h"
#include "support/scoped_environment.h"
#include "support/scoped_setting.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class TextViewer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(u"xdg-mime"_s).isEmpty())
            GTEST_SKIP() << "xdg-mime (xdg-utils) is not installed";
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir().mkpath(path(u"data/applications"_s)));
        ASSERT_TRUE(QDir().mkpath(path(u"config"_s)));
        ASSERT_TRUE(QDir().mkpath(path(u"files"_s)));
        // The MIME database stays reachable while the data folders are the test's own.
        ASSERT_TRUE(QFile::link(u"/usr/share/mime"_s, path(u"data/mime"_s)));
        viewer = path(u"viewer.sh"_s);
        WriteAll(viewer, "#!/bin/sh\nexit 0\n");
        QFile::setPermissions(viewer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        WriteAll(
            path(u"data/applications/korvi-viewer.desktop"_s),
            "[Desktop Entry]\nType=Application\nName=Viewer\nExec=" + viewer.toUtf8() + " %f\nMimeType=text/plain;\n");
        WriteAll(path(u"config/mimeapps.list"_s), "[Default Applications]\ntext/plain=korvi-viewer.desktop\n");
        environment.set("XDG_DATA_HOME", path(u"data"_s));
        environment.set("XDG_DATA_DIRS", path(u"data"_s));
        environment.set("XDG_CONFIG_HOME", path(u"config"_s));
        environment.set("XDG_CONFIG_DIRS", path(u"config"_s));
        for (const char* name : {"XDG_CURRENT_DESKTOP", "DE", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                                 "MATE_DESKTOP_SESSION_ID", "DESKTOP_SESSION", "XDG_MENU_PREFIX"})
            environment.unset(name);
    }

    QString path(const QString& name) const { return root.filePath(name); }

    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString target = path(u"files/"_s) + name;
        WriteAll(target, bytes);
        return target;
    }

    QTemporaryDir root;
    ScopedEnvironment environment;
    QString viewer;
    const ScopedSetting<QString> extension{TextFileNormalExt, u"txt"_s};
    const ScopedSetting<int> warning{WarningSecurity2, 1};
    const ScopedSetting<int> maxLength{MaxReceiveMailLen, 1048576};
    RecordingDesktopStarter desktop;
    ModalRecorder boxes;
};

TEST_F(TextViewer, ProgramOfAnExtensionIsItsTypesHandler)
{
    EXPECT_EQ(FindExecutableForExtension(u"txt"_s), viewer);
    EXPECT_EQ(FindExecutableForExtension(u".txt"_s), viewer);
    EXPECT_EQ(FindExecutableForExtension(u"html"_s), QString());  // no handler in this desktop
    EXPECT_EQ(FindExecutableForExtension(u"no-such-extension-here"_s), QString());
    EXPECT_EQ(FindExecutableForExtension(QString()), QString());
}

// The path is the viewer's single argument, however its name reads to a shell or an option parser.
TEST_F(TextViewer, FileIsTheViewersOneArgument)
{
    for (const QString& name : {u"notes.txt"_s, u"-n --help.txt"_s, u"議事録 $(id) `id`;'x'.txt"_s}) {
        const QString target = file(name, "text\n");
        desktop.starts.clear();
        OpenWithTextViewer(target);
        ASSERT_EQ(desktop.starts.size(), 1) << name.toStdString();
        EXPECT_EQ(desktop.starts[0].program, viewer);
        EXPECT_EQ(desktop.starts[0].arguments, QStringList{target});
    }
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(TextViewer, ActiveHtmlAsksFirst)
{
    const QString page = file(u"page.html"_s, "<html><SCRIPT>alert(1)</SCRIPT></html>\n");
    const QString expectedQuestion
        = u"このHTMLには、悪意を持って作成された場合、マシン環境を壊す可能性のあるコントロール指定が含まれていますが、"
          "このまま開いてよろしいですか？\n\n出所不明の添付ファイルは、削除することをお勧めします。"_s;

    OpenWithTextViewer(page);  // the default button is No
    EXPECT_TRUE(desktop.starts.isEmpty());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.texts()[0], expectedQuestion);
    EXPECT_EQ(boxes.flags()[0] & platform::MB_DEFBUTTON2, platform::MB_DEFBUTTON2);

    boxes.queueAnswer(platform::IDYES);
    OpenWithTextViewer(page);
    ASSERT_EQ(desktop.starts.size(), 1);
    EXPECT_EQ(desktop.starts[0].arguments, QStringList{page});

    // Without the warning, and for HTML without active content, nothing is asked.
    const ScopedSetting<int> noWarning(WarningSecurity2, 0);
    OpenWithTextViewer(page);
    OpenWithTextViewer(file(u"plain.html"_s, "<html><p>ok</p></html>\n"));
    EXPECT_EQ(desktop.starts.size(), 3);
    EXPECT_EQ(boxes.count(), 2);
}

TEST_F(TextViewer, WithoutAViewerNothingHappens)
{
    WriteAll(path(u"config/mimeapps.list"_s), "[Default Applications]\n");
    ASSERT_TRUE(QFile::remove(path(u"data/applications/korvi-viewer.desktop"_s)));
    OpenWithTextViewer(file(u"page.html"_s, "<SCRIPT>x</SCRIPT>\n"));
    OpenWithTextViewer(file(u"notes.txt"_s, "text\n"));
    EXPECT_TRUE(desktop.starts.isEmpty());
    EXPECT_EQ(boxes.count(), 0);
}

}  // namespace
