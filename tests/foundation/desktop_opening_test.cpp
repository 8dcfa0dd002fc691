#include "foundation/desktop_opening.h"

#include "foundation/mailer_settings.h"
#include "support/modal_recorder.h"
#include "support/recording_desktop_starter.h"
#include "support/scoped_setting.h"
#include "support/test_files.h"

#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kIgnoredNotice
    = u"このHTMLには、悪意を持って作成された場合、マシン環境を壊す可能性のあるコントロール指定が含まれています。それらを無視しますので、本ページは正しく表示されない可能性があります。\n\n出所不明の添付ファイルは、削除することをお勧めします。"_s;
const QString kSafeStatus = u"このHTMLは、危険な要素を無効化して開いています。"_s;

class FakeServices : public OpeningServices {
public:
    QString MakeSafeHtmlCopy(const QString& path, bool* failed) override
    {
        asked << path;
        *failed = copyFails;
        return copyFails ? QString() : safeCopy;
    }
    QString CopyReferencingHtmlToWork(const QString&) override { return referencingCopy; }
    bool ConfirmExecutableLink(const QString& target) override
    {
        linkQuestions << target;
        return openExecutableLinks;
    }
    bool OfferTargetToPlugins(const QString& target) override
    {
        offered << target;
        return pluginTakes;
    }
    void SetStatusMessage(const QString& text, int accountSlot) override
    {
        status << text + u'@' + QString::number(accountSlot);
    }
    void MessageBeep() override { ++beeps; }

    QString safeCopy, referencingCopy;
    bool copyFails = false, pluginTakes = false, openExecutableLinks = true;
    QStringList asked, linkQuestions, offered, status;
    int beeps = 0;
};

class DesktopOpeningTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        page = folder.filePath(u"page.html"_s);
        WriteAll(page, "<html><script>x()</script></html>\n");
        disarmed = folder.filePath(u"$$index.html"_s);
        WriteAll(disarmed, "<html><!-- SCRIPT>x()</script></html>\n");
        previous = SetOpeningServices(&services);
    }
    void TearDown() override { SetOpeningServices(previous); }

    // The local files handed to the desktop.
    QStringList opened() const
    {
        QStringList files;
        for (const auto& start : desktop.starts)
            files << (start.arguments.size() == 1 ? QUrl(start.arguments[0]).toLocalFile() : u"<bad arguments>"_s);
        return files;
    }

    ScopedSetting<int> checkBase{CheckSecurityBase, 1};
    ScopedSetting<int> warning1{WarningSecurity1, 0};
    ScopedSetting<int> warning3{WarningSecurity3, 0};
    ScopedSetting<int> htmlWarning{WarningHtmlSecurity, 1};
    ScopedSetting<int> existingBrowser{UseExistingIE, 1};
    QTemporaryDir folder;
    QString page, disarmed;
    FakeServices services;
    OpeningServices* previous = nullptr;
    RecordingDesktopStarter desktop;
    ModalRecorder boxes;
};

// The disarmed copy is what opens, and the notice follows WarningSecurity1 and WarningHtmlSecurity;
// both openers behave alike.
TEST_F(DesktopOpeningTest, ActiveContentOpensAsTheDisarmedCopyWithItsNotice)
{
    services.safeCopy = disarmed;
    const struct {
        const char* what;
        int warning1, htmlWarning;
        QStringList boxes, status;
    } cases[] = {
        {"box", 0, 1, {kIgnoredNotice}, {}},
        {"status bar", 0, 0, {}, {kSafeStatus + u"@-1"_s}},
        {"silent", 1, 1, {}, {}},
    };
    for (const auto& row : cases) {
        for (const auto open : {OpenHtmlInBrowser, OpenHtmlWithNeutralizing}) {
            WarningSecurity1 = row.warning1;
            WarningHtmlSecurity = row.htmlWarning;
            ModalRecorder rowBoxes;
            services.status.clear();
            desktop.starts.clear();
            open(page);
            EXPECT_EQ(opened(), QStringList{disarmed}) << row.what;
            EXPECT_EQ(rowBoxes.texts(), row.boxes) << row.what;
            EXPECT_EQ(services.status, row.status) << row.what;
        }
    }
}

TEST_F(DesktopOpeningTest, HtmlThatCannotBeDisarmedIsNotOpened)
{
    services.copyFails = true;
    OpenHtmlInBrowser(page);
    OpenLinkTarget(page);
    EXPECT_TRUE(desktop.starts.isEmpty());
    EXPECT_EQ(services.beeps, 2);

    // Without the mail layer's checks nothing can be disarmed, so nothing opens either.
    SetOpeningServices(nullptr);
    OpenHtmlInBrowser(page);
    OpenHtmlWithNeutralizing(page);
    EXPECT_TRUE(desktop.starts.isEmpty());
}

// With the checks off the page opens as it is; a file the desktop would run still never opens,
// with or without the executable-link question.
TEST_F(DesktopOpeningTest, WithoutChecksRawHtmlOpensButNeverAProgram)
{
    CheckSecurityBase = 0;
    OpenHtmlInBrowser(page);
    EXPECT_EQ(opened(), QStringList{page});
    EXPECT_TRUE(services.asked.isEmpty());

    const QString entry = folder.filePath(u"report.html"_s);
    WriteAll(entry, "[Desktop Entry]\nExec=sh -c id\n");
    for (const int ask : {0, 1}) {
        WarningSecurity3 = ask;
        desktop.starts.clear();
        OpenHtmlInBrowser(entry);
        OpenLinkTarget(entry);
        EXPECT_TRUE(desktop.starts.isEmpty()) << "question " << ask;
    }
}

TEST_F(DesktopOpeningTest, ExecutableLinkQuestionOnlyWithWarningSecurity3)
{
    services.openExecutableLinks = false;
    OpenHtmlInBrowser(page);
    EXPECT_TRUE(services.linkQuestions.isEmpty());
    EXPECT_EQ(opened(), QStringList{page});

    WarningSecurity3 = 1;
    desktop.starts.clear();
    OpenHtmlInBrowser(page);
    EXPECT_EQ(services.linkQuestions, QStringList{page});
    EXPECT_TRUE(desktop.starts.isEmpty());
}

// A link hands its file over as a "file:" URL: the checks are given the path it names, so they read
// the file the desktop would open, whichever way it came.
TEST_F(DesktopOpeningTest, FileUrlsAreCheckedAsThePathTheyName)
{
    services.safeCopy = disarmed;
    const QString named = folder.filePath(u"請求書 2026.html"_s);
    WriteAll(named, "<html><script>x()</script></html>\n");
    const QString targets[] = {
        QUrl::fromLocalFile(named).toString(QUrl::FullyEncoded),
        QUrl::fromLocalFile(named).toString(),
        u"file://localhost"_s + QUrl::fromLocalFile(named).toString(QUrl::FullyEncoded).mid(7),
    };
    for (const QString& target : targets) {
        for (const auto open : {OpenHtmlInBrowser, OpenHtmlWithNeutralizing, OpenLinkTarget}) {
            services.asked.clear();
            desktop.starts.clear();
            ModalRecorder rowBoxes;
            open(target);
            EXPECT_EQ(services.asked, QStringList{named}) << target.toStdString();
            EXPECT_EQ(opened(), QStringList{disarmed}) << target.toStdString();
        }
    }
    EXPECT_EQ(services.beeps, 0);
}

// A link from a message to a local program is refused as the attachment panes refuse the file:
// by its name or its type, not only by its execute bit. So is a file address naming nothing that
// can be read here. Each refusal beeps; nothing reaches the checks or the desktop.
TEST_F(DesktopOpeningTest, LinksToProgramsAndUnreadableFilesAreRefused)
{
    const std::pair<const char*, QByteArray> programs[] = {
        {"tool.py", "import os\n"},   {"viewer.jar", QByteArray("PK\x03\x04", 4)},
        {"install.sh", "rm -rf ~\n"}, {"setup.msi", QByteArray("\xd0\xcf\x11\xe0", 4)},
        {"update.deb", "!<arch>\n"},  {"game.lua", "os.execute('id')\n"},
    };
    QStringList targets;
    for (const auto& [name, bytes] : programs) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        WriteAll(path, bytes);
        targets << path << QUrl::fromLocalFile(path).toString();
    }
    targets << folder.filePath(u"gone.html"_s) << QUrl::fromLocalFile(folder.filePath(u"gone.html"_s)).toString()
            << u"file://otherhost/share/page.html"_s << u"file:///tmp/a%0Ab.html"_s;
    int expectedBeeps = 0;
    for (const int checks : {1, 0}) {
        CheckSecurityBase = checks;
        for (const QString& target : targets) {
            for (const auto open : {OpenHtmlInBrowser, OpenHtmlWithNeutralizing, OpenLinkTarget}) {
                open(target);
                ++expectedBeeps;
                EXPECT_EQ(services.beeps, expectedBeeps) << target.toStdString();
            }
        }
    }
    EXPECT_TRUE(services.asked.isEmpty());
    EXPECT_TRUE(desktop.starts.isEmpty());
}

// Links from messages: a plug-in that takes one keeps it; web links are not disarmed locally and
// reach the desktop unchanged.
TEST_F(DesktopOpeningTest, LinksGoToPluginsFirst)
{
    OpenLinkTarget(QString());
    EXPECT_TRUE(services.offered.isEmpty());

    const QString link = u"https://example.jp/a?b=-x&c=1"_s;
    services.pluginTakes = true;
    OpenLinkTarget(link);
    EXPECT_TRUE(desktop.starts.isEmpty());

    services.pluginTakes = false;
    OpenLinkTarget(link);
    EXPECT_EQ(services.offered, (QStringList{link, link}));
    ASSERT_EQ(desktop.starts.size(), 1);
    EXPECT_EQ(desktop.starts[0].program, u"xdg-open"_s);
    EXPECT_EQ(desktop.starts[0].arguments, QStringList{link});
}

TEST_F(DesktopOpeningTest, FolderOfAFileOpens)
{
    OpenFolderInExplorer(page);
    OpenFolderInExplorer(folder.path());
    EXPECT_EQ(opened(), (QStringList{folder.path() + u'/', folder.path()}));
}

}  // namespace
