// The mail layer's checks installed under the opener: a hostile HTML attachment reaches the
// desktop only as its disarmed copy.
#include "mail/html_opening_services.h"

#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "support/modal_recorder.h"
#include "support/recording_desktop_starter.h"
#include "support/scoped_setting.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Overrides three calls and inherits the rest, so the checks under test are those of
// MailOpeningServices. The plug-in call answers false, and the tests then expect the page to go on
// to the desktop.
class QuietFrame : public MailOpeningServices {
public:
    bool OfferTargetToPlugins(const QString&) override { return false; }
    void SetStatusMessage(const QString&, int) override {}
    void MessageBeep() override {}
};

TEST(HtmlOpeningServices, HostileAttachmentOpensAsItsDisarmedCopy)
{
    const ScopedSetting<DataFolderPaths> folders{DataFolders};
    // With WarningSecurity1 at 0, active content is disarmed without asking the user first.
    const ScopedSetting<int> checkBase{CheckSecurityBase, 1}, warning1{WarningSecurity1, 0},
        highSecurity{HighSecurity, 1}, existingBrowser{UseExistingIE, 1};
    QTemporaryDir base;
    DataFolders.workFolder = base.path() + u"/Work/"_s;
    DataFolders.attachmentFolder = base.path() + u"/Attachment/"_s;
    ASSERT_TRUE(QDir().mkpath(DataFolders.attachmentFolder + u"m1"_s));
    const QString page = DataFolders.attachmentFolder + u"m1/請求書.html"_s;
    // The bytes above 0x7f are not valid UTF-8, so they survive only if the page is handled as
    // bytes. The result is compared as a QByteArray for the same reason.
    WriteAll(page, "<p>\x90\xbf\x8b\x81</p><img src=x onerror=steal()><script>steal()</script>");

    QuietFrame frame;
    OpeningServices* previous = SetOpeningServices(&frame);
    RecordingDesktopStarter desktop;
    ModalRecorder boxes;
    OpenHtmlInBrowser(page);
    // The former services go back before the first ASSERT, which could leave the test early while
    // the global still pointed at the local frame.
    SetOpeningServices(previous);

    ASSERT_EQ(desktop.starts.size(), 1);
    ASSERT_EQ(desktop.starts[0].arguments.size(), 1);
    // The desktop is handed a URL, so it is turned back into a path before the comparison.
    const QString opened = QUrl(desktop.starts[0].arguments[0]).toLocalFile();
    EXPECT_EQ(opened, DataFolders.workFolder + u"$$index.html"_s);
    // The event attribute is renamed with x- and the script element is wrapped in an HTML comment.
    EXPECT_EQ(ReadAll(opened),
              QByteArray("<p>\x90\xbf\x8b\x81</p><img src=x x-onerror=steal()><!-- SCRIPT>steal()</script> -->"));
    EXPECT_EQ(boxes.count(), 1);  // the ignored-content notice
}

// A link clicked in a received message hands the same page over as a file URL: it still reaches
// the desktop only as its disarmed copy, never as the page itself.
TEST(HtmlOpeningServices, HostilePageByFileUrlOpensAsItsDisarmedCopy)
{
    const ScopedSetting<DataFolderPaths> folders{DataFolders};
    const ScopedSetting<int> checkBase{CheckSecurityBase, 1}, warning1{WarningSecurity1, 0},
        highSecurity{HighSecurity, 1}, existingBrowser{UseExistingIE, 1};
    QTemporaryDir base;
    DataFolders.workFolder = base.path() + u"/Work/"_s;
    DataFolders.attachmentFolder = base.path() + u"/Attachment/"_s;
    ASSERT_TRUE(QDir().mkpath(DataFolders.attachmentFolder + u"m1"_s));
    // The blank and the Japanese characters make the encoded and the decoded URL differ, so both
    // spellings are really tested.
    const QString page = DataFolders.attachmentFolder + u"m1/請求書 3月.html"_s;
    WriteAll(page, "<p>x</p><script>steal()</script>");

    QuietFrame frame;
    OpeningServices* previous = SetOpeningServices(&frame);
    // The opening functions share one signature, so a plain function pointer can run them all
    // through the same checks.
    const struct {
        const char* route;
        void (*open)(const QString&);
        QString target;
    } routes[] = {
        {"link, encoded URL", OpenLinkTarget, QUrl::fromLocalFile(page).toString(QUrl::FullyEncoded)},
        {"link, decoded URL", OpenLinkTarget, QUrl::fromLocalFile(page).toString()},
        {"opener, encoded URL", OpenHtmlWithNeutralizing, QUrl::fromLocalFile(page).toString(QUrl::FullyEncoded)},
        {"browser, URL", OpenHtmlInBrowser, QUrl::fromLocalFile(page).toString()},
    };
    for (const auto& row : routes) {
        // A new recorder for each round keeps the count of starts to this route alone.
        RecordingDesktopStarter desktop;
        ModalRecorder boxes;
        // Without this, a route that wrote no copy could pass on the one left by the route before.
        QFile::remove(DataFolders.workFolder + u"$$index.html"_s);
        row.open(row.target);
        ASSERT_EQ(desktop.starts.size(), 1) << row.route;
        // value(0) gives an empty string if there is no argument, where an index would be out of
        // range.
        const QString opened = QUrl(desktop.starts[0].arguments.value(0)).toLocalFile();
        EXPECT_EQ(opened, DataFolders.workFolder + u"$$index.html"_s) << row.route;
        EXPECT_EQ(ReadAll(opened), QByteArray("<p>x</p><!-- SCRIPT>steal()</script> -->")) << row.route;
    }
    SetOpeningServices(previous);
}

}  // namespace
