// The message view's HTML display: what a received page may load, which notice follows the
// security settings, the page kinds of the message kinds, the page file, and the route to the
// desktop's browser.

#include "support/html_display_support.h"
#include "support/mail_window_document.h"
#include "views/message/message_browser.h"
#include "views/message/tesmo_view.h"

#include "foundation/data_folder.h"
#include "foundation/desktop_opening.h"
#include "foundation/mailer_settings.h"
#include "foundation/system_helpers.h"
#include "foundation/temporary_data_folder.h"
#include "foundation/text_printers.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "support/modal_recorder.h"
#include "support/recording_desktop_starter.h"
#include "support/scoped_setting.h"
#include "support/test_files.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QImage>
#include <QScrollBar>
#include <QTcpSocket>
#include <QTextDocument>
#include <QUrl>
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Answers at once with fixed replies, so no dialog can stop a test. An executable link is
// confirmed and a target is declined on behalf of the plugins, which leaves the desktop starter as
// the place where an opened link shows up. Status texts are kept in order, because the notice test
// counts them.
class RecordingServices : public OpeningServices {
public:
    QString MakeSafeHtmlCopy(const QString&, bool* failed) override
    {
        *failed = false;
        return {};
    }
    QString CopyReferencingHtmlToWork(const QString&) override { return {}; }
    bool ConfirmExecutableLink(const QString&) override { return true; }
    bool OfferTargetToPlugins(const QString&) override { return false; }
    void SetStatusMessage(const QString& text, int) override { status << text; }
    void MessageBeep() override {}

    QStringList status;
};

// Counts beeps, so that a test can tell a call that should beep from one that should stay silent.
class CountingBeep : public MainWindowServices {
public:
    bool AttachPaneHasItems() override { return false; }
    void Beep() override { ++beeps; }
    int beeps = 0;
};

// The hooks only count. Nothing is shown again when the view asks for it, which is why a test can
// still find no browser right after the display was switched on.
class RecordingHooks : public HtmlDisplayHooks {
public:
    void ShowSelectedMessageAgain() override { ++shownAgain; }
    void ActivateMessageList() override { ++activated; }
    int shownAgain = 0;
    int activated = 0;
};

// Reports whether a file was opened or read since the watch began (the kernel's own account).
class FileAccessWatch {
public:
    // Non-blocking, because touched() reads an event queue that is normally empty and would
    // otherwise hang the test. The watch sits on the file itself, so an access through a symbolic
    // link to it is reported as well. fd_ has to be declared before watch_, since the second
    // initialiser uses the first.
    explicit FileAccessWatch(const QString& path)
        : fd_(inotify_init1(IN_NONBLOCK)),
          watch_(inotify_add_watch(fd_, QFile::encodeName(path).constData(), IN_OPEN | IN_ACCESS))
    {}
    // Closing the descriptor also ends the watch, so watch_ needs no removal of its own.
    ~FileAccessWatch() { ::close(fd_); }
    // A copy would close the same descriptor a second time.
    FileAccessWatch(const FileAccessWatch&) = delete;
    FileAccessWatch& operator=(const FileAccessWatch&) = delete;

    // Assert this before relying on touched(): a watch that could not be set up reads as "not
    // touched" and would let a test pass without checking anything.
    bool valid() const { return fd_ >= 0 && watch_ >= 0; }
    // Reading takes the events off the queue, so a second call reports only what happened after
    // the first. An empty queue makes read() return -1, which counts as untouched.
    bool touched() const
    {
        char events[4096];
        return ::read(fd_, events, sizeof events) > 0;
    }

private:
    int fd_;
    int watch_;
};

// The header argument is zero or more complete lines, each with its own CRLF. The CRLF added after
// it is the blank line that separates header from body; a header lacking its last line end would
// swallow that separator.
QString Message(const QString& header, const QString& body)
{
    return u"From: sender@example.com\r\nSubject: news\r\n"_s + header + u"\r\n"_s + body;
}

// Both headers end in CRLF, so further fields can be appended directly, as the tests do with
// MakeAttachmentFolder().
const QString kPlainHeader = u"Content-Type: text/plain; charset=iso-2022-jp\r\n"_s;
const QString kHtmlHeader = u"Content-Type: text/html; charset=iso-2022-jp\r\n"_s;
// Holds visible text beside the script, so a test can check that the page is still shown whatever
// happens to the script.
const QString kScriptPage = u"<html><body><p>offer</p><script>alert(1)</script></body></html>"_s;

// A shown view with recorders in place of the services it calls. The recorders are members of the
// fixture while the installed pointers outlive it, so SetUp() keeps the earlier pointers and
// TearDown() puts them back. A test that needs another setting lays its own ScopedSetting over the
// one here.
class MessageHtmlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousServices = SetOpeningServices(&services);
        previousMainWindow = SetMainWindowServices(&beep);
        previousHooks = SetHtmlDisplayHooks(&hooks);
        view = CTesmoView::Create(document);
        ASSERT_TRUE(view);
        // A fixed size keeps the layout predictable; the paging test needs a page taller than
        // this.
        view->resize(600, 400);
        view->show();
    }
    void TearDown() override
    {
        // The view goes first, while the recorders it may still call are installed. The services
        // are then put back in the reverse order of SetUp().
        view.reset();
        SetHtmlDisplayHooks(previousHooks);
        SetMainWindowServices(previousMainWindow);
        SetOpeningServices(previousServices);
    }

    // An attachment folder of a stored message, with the header field that names its files.
    QString MakeAttachmentFolder(const QString& name, const QStringList& files)
    {
        // Makes the folder but none of the files; a test writes those whose content matters to it.
        // The "a.png" of folder m2, for instance, is named in the header and never written.
        QDir().mkpath(AttachedFolder(name));
        QStringList entries;
        // Entries are relative to the attachment folder: name "news" with file "logo.png" gives
        // "20261216_news/logo.png". Several entries are joined with a comma and a blank.
        for (const QString& file : files)
            entries << u"20261216_"_s + name + u'/' + file;
        return u"X-Korvi-Attachment-File: "_s + entries.join(u", "_s) + u"\r\n"_s;
    }

    // Stored attachment folders are named after their date.
    static QString AttachedFolder(const QString& name)
    {
        return DataFolders.attachmentFolder + u"20261216_"_s + name + u'/';
    }

    // Empty without a browser, so a check for expected text fails with a message instead of
    // crashing.
    QString PlainText() const { return view->Browser() ? view->Browser()->toPlainText() : QString(); }

    // Declared before the view and therefore destroyed after it.
    TemporaryDataFolder data;
    // These starting values are the case in which active content is announced by a box: the page
    // is checked, the warning is not suppressed, and the box style is chosen.
    ScopedSetting<int> display{DisplayHtmlMail, 1};
    ScopedSetting<int> checkBase{CheckSecurityBase, 1};
    ScopedSetting<int> warning1{WarningSecurity1, 0};
    ScopedSetting<int> htmlWarning{WarningHtmlSecurity, 1};
    ScopedSetting<int> highSecurity{HighSecurity, 0};
    ScopedSetting<int> naviMode{DirectNaviMode, 0};
    ScopedSetting<int> existingBrowser{UseExistingIE, 1};
    ModalRecorder boxes;
    RecordingDesktopStarter desktop;
    RecordingServices services;
    CountingBeep beep;
    RecordingHooks hooks;
    OpeningServices* previousServices = nullptr;
    MainWindowServices* previousMainWindow = nullptr;
    HtmlDisplayHooks* previousHooks = nullptr;
    MailWindowDocument document;
    std::unique_ptr<CTesmoView> view;
};

// A newsletter that tries every way of reaching out: remote images, a remote stylesheet, CSS
// url(), script and object elements, a file: reference to a file outside its folder, a relative
// way out and a link in its folder that points out. Only the image beside the page may load.
TEST_F(MessageHtmlTest, NewsletterLoadsNothingFromOutsideItsFolder)
{
    // Listens on this machine, so a request the page manages to send arrives here and is counted.
    CountingServer web;
    const QString canary = data.base() + u"canary.png"_s;
    WriteAll(canary, PngBytes(Qt::red));
    const QString header = kHtmlHeader + MakeAttachmentFolder(u"news"_s, {u"logo.png"_s});
    const QString folder = AttachedFolder(u"news"_s);
    WriteAll(folder + u"logo.png"_s, PngBytes(Qt::green));
    // The link's own path lies inside the permitted folder and only its target lies outside, so
    // comparing the path as written would not catch it. Without the link this case would prove
    // nothing, hence the assertion.
    ASSERT_TRUE(QFile::link(canary, folder + u"escape.png"_s));

    const QString remote = web.base();
    // %1 is the counting server, %2 the path of the canary and %3 a blue image in base64. They are
    // filled in by a single arg() call, which does not search inserted text for further markers.
    const QString page
        = u"<html><head>"
          "<link rel=\"stylesheet\" type=\"text/css\" href=\"%1/x.css\">"
          "<style>body { background-image: url(%1/bg.png); } p { background-image: url(%1/p.png); }</style>"
          "</head><body background=\"%1/body.png\">"
          "<p>今月のお知らせ</p>"
          "<img src=\"%1/remote.png\"><img src=\"https://127.0.0.1:1/secure.png\">"
          "<img src=\"logo.png\" width=4 height=4><img src=\"data:image/png;base64,%3\">"
          "<img src=\"file://%2\"><img src=\"../../canary.png\"><img src=\"escape.png\">"
          "<table background=\"%1/table.png\"><tr><td>x</td></tr></table>"
          // Disarmed, these become comments that run to the end of the page.
          "<script>document.write('<img src=\"%1/script.png\">')</script>"
          "<object data=\"%1/object.swf\"><embed src=\"%1/embed.swf\"></object>"
          "</body></html>"_s.arg(remote, canary, QString::fromLatin1(PngBytes(Qt::blue).toBase64()));

    for (const int check : {0, 1}) {
        SCOPED_TRACE(check ? "disarmed first" : "shown as received");
        const ScopedSetting<int> checking(CheckSecurityBase, check);
        // The second round starts without the browser of the first, so its policy log cannot
        // satisfy the checks here.
        view->CloseBrowser(true);
        // Set up after the canary was written, so the test's own writing does not count as an
        // access.
        const FileAccessWatch canaryWatch(canary);
        ASSERT_TRUE(canaryWatch.valid());

        view->ShowMessageAsHtml(Message(header, page));
        ASSERT_TRUE(view->IsBrowserShown());
        MessageBrowser& browser = *view->Browser();
        // Images load when the page is laid out and painted.
        browser.document()->adjustSize();
        browser.grab();
        // The server runs in this process and learns of a connection only when events are
        // processed. Without this the zero counts below could merely mean that nobody had looked
        // yet.
        ProcessEvents();

        EXPECT_EQ(web.connections, 0);
        EXPECT_FALSE(web.server.hasPendingConnections());
        EXPECT_FALSE(canaryWatch.touched());
        EXPECT_TRUE(browser.toPlainText().contains(u"今月のお知らせ"_s));
        const QStringList& lines = browser.PolicyLog();
        const QString log = lines.join(u'\n');
        // Matches the start and the end of a line only, so a target may be given as a full
        // address, as a bare path that the log may prefix with a scheme, or as just "/escape.png".
        const auto refused = [&lines](const QString& target) {
            return std::any_of(lines.begin(), lines.end(), [&target](const QString& line) {
                return line.startsWith(u"refused "_s) && line.endsWith(target);
            });
        };
        // A selection of the targets. The remaining remote ones, such as body.png, table.png and
        // the object's data, are covered by the connection count above.
        for (const QString& target : {remote + u"/x.css"_s, remote + u"/remote.png"_s, remote + u"/bg.png"_s,
                                      u"https://127.0.0.1:1/secure.png"_s, canary, u"/escape.png"_s})
            EXPECT_TRUE(refused(target)) << target.toStdString() << "\n" << log.toStdString();
        EXPECT_FALSE(log.contains(u"loaded "_s + canary));
        EXPECT_TRUE(lines.contains(u"inline data"_s)) << "an image in the page itself needs no request";
        // Without the check the page stays in its attachment folder and its own image shows;
        // disarmed, it is a copy in the work folder, where the image is not.
        EXPECT_EQ(log.contains(u"loaded "_s + QFileInfo(folder + u"logo.png"_s).canonicalFilePath()), check == 0)
            << log.toStdString();
    }
}

TEST_F(MessageHtmlTest, ClickedLinkGoesToTheOpenerAndThePageStays)
{
    // A blank page is enough to get a browser; no message is needed to test its links.
    view->NavigateBrowser(u"about:blank"_s, 1);
    MessageBrowser& browser = *view->Browser();
    const QString before = browser.NavigatedUrl();
    // Emitting the signal stands for a click, without having to find the link's position on the
    // page.
    emit browser.anchorClicked(QUrl(u"http://127.0.0.1:1/offer"_s));
    emit browser.anchorClicked(QUrl(u"javascript:alert(1)"_s));
    // Two clicks but one start: the web address went to the desktop, while the javascript: address
    // was refused and shows up only in the log.
    ASSERT_EQ(desktop.starts.size(), 1);
    EXPECT_EQ(desktop.starts[0].arguments, QStringList{u"http://127.0.0.1:1/offer"_s});
    EXPECT_EQ(browser.NavigatedUrl(), before);
    EXPECT_TRUE(browser.PolicyLog().contains(u"refused javascript:alert(1)"_s));
}

TEST_F(MessageHtmlTest, ActiveContentNoticeFollowsTheSettings)
{
    const QString box = StringTableText(ActiveContentIgnoredStringId);
    const QString status = StringTableText(SafeHtmlStatusStringId);
    struct Row {
        const char* name;
        int checkBase, warning1, htmlWarning;
        bool expectBox, expectStatus;
    };
    // Three settings decide. Without the check there is no notice; with it, warning1 at 1 silences
    // both styles; otherwise htmlWarning chooses the box (1) or the status text (0). So 1, 0, 0
    // gives one status text and no box.
    const Row rows[] = {
        {"box", 1, 0, 1, true, false},
        {"status text", 1, 0, 0, false, true},
        {"no warning wanted, box style", 1, 1, 1, false, false},
        {"no warning wanted, status style", 1, 1, 0, false, false},
        {"not checked", 0, 0, 1, false, false},
        {"not checked, status style", 0, 0, 0, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ScopedSetting<int> a(CheckSecurityBase, row.checkBase);
        const ScopedSetting<int> b(WarningSecurity1, row.warning1);
        const ScopedSetting<int> c(WarningHtmlSecurity, row.htmlWarning);
        // The recorders collect over the whole test, so each row compares the counts before and
        // after its own message.
        const int boxesBefore = int(boxes.texts().count(box));
        const int statusBefore = int(services.status.count(status));
        view->ShowMessageAsHtml(Message(kHtmlHeader, kScriptPage));
        EXPECT_TRUE(view->IsBrowserShown());
        EXPECT_EQ(boxes.texts().count(box) - boxesBefore, row.expectBox ? 1 : 0);
        EXPECT_EQ(services.status.count(status) - statusBefore, row.expectStatus ? 1 : 0);
        // Disarmed or not, the page is shown, and the script is never run.
        EXPECT_TRUE(PlainText().contains(u"offer"_s));
    }
}

TEST_F(MessageHtmlTest, MessageKindsGivePageKindsOrText)
{
    // The multipart messages carry no HTML in their bodies, so the page shown has to come from the
    // attachment folder. A related message gives page kind 2, a mixed one kind 1.
    const QString relatedHeader = u"Content-Type: multipart/related; boundary=b\r\n"_s
                                  + MakeAttachmentFolder(u"m3"_s, {u"page.html"_s, u"pic.png"_s});
    WriteAll(AttachedFolder(u"m3"_s) + u"page.html"_s, "<html><body>related page</body></html>");
    // The text file is named before the page, so taking simply the first attachment would fail.
    const QString mixedHeader = u"Content-Type: multipart/mixed; boundary=b\r\n"_s
                                + MakeAttachmentFolder(u"m4"_s, {u"notes.txt"_s, u"other.html"_s});
    WriteAll(AttachedFolder(u"m4"_s) + u"notes.txt"_s, "notes");
    WriteAll(AttachedFolder(u"m4"_s) + u"other.html"_s, "<html><body>attached page</body></html>");
    // With attachments the page file is written into their folder instead of the work folder,
    // where relative references to them resolve.
    const QString withFolder = kHtmlHeader + MakeAttachmentFolder(u"m2"_s, {u"a.png"_s});
    const QString work = DataFolders.workFolder + u"$$index.html"_s;

    struct Row {
        const char* name;
        QString message;
        int pageKind;  // 0: the text is shown
        QString page;
        QString shows;
    };
    // The last three rows must show text: one is not HTML, one is empty, and one claims HTML but
    // has no blank line and thus no body.
    const Row rows[] = {
        {"text/html without attachments", Message(kHtmlHeader, u"<p>one</p>"_s), 2, work, u"one"_s},
        {"text/html with attachments", Message(withFolder, u"<p>two</p>"_s), 1,
         AttachedFolder(u"m2"_s) + u"$$index.html"_s, u"two"_s},
        {"HTML alternative", Message(relatedHeader, u"--b\r\n"_s), 2, AttachedFolder(u"m3"_s) + u"page.html"_s,
         u"related page"_s},
        {"HTML attachment", Message(mixedHeader, u"--b\r\n"_s), 1, AttachedFolder(u"m4"_s) + u"other.html"_s,
         u"attached page"_s},
        {"plain text", Message(kPlainHeader, u"hello"_s), 0, {}, {}},
        {"empty", QString(), 0, {}, {}},
        {"header without body", u"From: a\r\nContent-Type: text/html;\r\n"_s, 0, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Start from a shown page, so that the text cases must close it.
        view->NavigateBrowser(u"about:blank"_s, 1);
        view->ShowMessageAsHtml(row.message);
        EXPECT_EQ(view->BrowserPageKind(), row.pageKind);
        EXPECT_EQ(view->Browser() != nullptr, row.pageKind != 0);
        // There is no browser in the text cases, so the checks below would dereference null.
        if (row.pageKind == 0)
            continue;
        // The expected path is absolute, so the address has three slashes after "file:".
        EXPECT_EQ(view->Browser()->NavigatedUrl(), u"file://"_s + row.page);
        EXPECT_TRUE(PlainText().contains(row.shows)) << PlainText().toStdString();
    }

    // With the display off nothing happens at all.
    view->CloseBrowser(true);
    const ScopedSetting<int> off(DisplayHtmlMail, 0);
    view->ShowMessageAsHtml(Message(kHtmlHeader, u"<p>one</p>"_s));
    EXPECT_EQ(view->Browser(), nullptr);
}

TEST_F(MessageHtmlTest, PageBytesAreInTheMessageCharsetAndReadBack)
{
    struct Row {
        const char* name;
        QString header;
        QString page;
        QByteArray bytesContain;
        QString shows;
    };
    // The first page arrives labelled iso-2022-jp and must be stored as UTF-8 with its declaration
    // changed to match. The second stays Latin-1: its é has to be the single byte E9, where UTF-8
    // would have written C3 A9.
    const Row rows[] = {
        {"Japanese message: UTF-8 that says so", u"Content-Type: text/html; charset=iso-2022-jp\r\n"_s,
         u"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-2022-jp\"></head>"
         "<body>日本語のお知らせ</body></html>"_s,
         u"charset=utf-8\"></head><body>日本語のお知らせ"_s.toUtf8(), u"日本語のお知らせ"_s},
        {"Latin-1 page as it names itself", u"Content-Type: text/html; charset=iso-8859-1\r\n"_s,
         u"<html><head><meta charset=\"iso-8859-1\"></head><body>café</body></html>"_s, QByteArray("caf\xe9"),
         u"café"_s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        view->ShowMessageAsHtml(Message(row.header, row.page));
        // Checks the stored bytes as well as the displayed text, since a wrong encoding on writing
        // and the same mistake on reading would cancel out on screen.
        const QByteArray bytes = ReadAll(DataFolders.workFolder + u"$$index.html"_s);
        EXPECT_TRUE(bytes.contains(row.bytesContain)) << bytes.toStdString();
        EXPECT_TRUE(PlainText().contains(row.shows)) << PlainText().toStdString();
    }
}

TEST_F(MessageHtmlTest, AboutBlankInAnyCaseIsNotAFile)
{
    // The address is kept in the spelling it was given, and the empty policy log shows that
    // nothing was requested for it.
    for (const QString& blank : {u"about:blank"_s, u"ABOUT:BLANK"_s, u"About:Blank"_s}) {
        view->NavigateBrowser(blank, 2);
        EXPECT_EQ(view->Browser()->NavigatedUrl(), blank);
        EXPECT_EQ(view->BrowserPageKind(), 2);
        EXPECT_TRUE(view->Browser()->PolicyLog().isEmpty()) << view->Browser()->PolicyLog().join(u'\n').toStdString();
    }
    // Only the whole string counts as the blank page. A path that merely ends in it is treated as
    // a file, even though none exists there.
    view->NavigateBrowser(u"/no/such/about:blank"_s, 1);
    EXPECT_EQ(view->Browser()->NavigatedUrl(), u"file:///no/such/about:blank"_s);
}

TEST_F(MessageHtmlTest, OnePageFileServesEveryMessage)
{
    view->ShowMessageAsHtml(Message(kHtmlHeader, u"<p>first issue</p>"_s));
    const QString first = view->Browser()->NavigatedUrl();
    view->ShowMessageAsHtml(Message(kHtmlHeader, u"<p>second issue</p>"_s));
    // Both messages have the same address, so the browser must read the file again; treating an
    // unchanged address as already loaded would leave the first issue on screen.
    EXPECT_EQ(view->Browser()->NavigatedUrl(), first);
    const QByteArray bytes = ReadAll(DataFolders.workFolder + u"$$index.html"_s);
    EXPECT_TRUE(bytes.contains("second issue"));
    EXPECT_FALSE(bytes.contains("first issue"));
    EXPECT_TRUE(PlainText().contains(u"second issue"_s));
    EXPECT_FALSE(PlainText().contains(u"first issue"_s));

    // Once the process has its own page name, a missing work folder is made again, all levels.
    DataFolders.htmlWorkFileName = u"$i123456.html"_s;
    DataFolders.workFolder = data.base() + u"Gone/Work/"_s;
    view->ShowMessageAsHtml(Message(kHtmlHeader, u"<p>third issue</p>"_s));
    EXPECT_EQ(view->Browser()->NavigatedUrl(), u"file://"_s + data.base() + u"Gone/Work/$i123456.html"_s);
    EXPECT_TRUE(PlainText().contains(u"third issue"_s));
    // Static, and works from the current folder and page name in DataFolders, so it removes the
    // page under the name set above.
    CTesmoView::DeletePreviewFile();
    EXPECT_FALSE(QFile::exists(data.base() + u"Gone/Work/$i123456.html"_s));
}

TEST_F(MessageHtmlTest, DeletePreviewFileTouchesNothingOutsideTheWorkFolder)
{
    // The work folder lies directly below the base, so "../keep.html" leads from it to exactly the
    // file that must survive. The second name reaches for the same file by its absolute path.
    const ScopedSetting<QString> work(DataFolders.workFolder, data.base() + u"Work/"_s);
    QDir().mkpath(DataFolders.workFolder);
    const QString outside = data.base() + u"keep.html"_s;
    for (const QString& name : {u"../keep.html"_s, data.base() + u"keep.html"_s}) {
        // Written anew for each name, so a loss in one round does not decide the result of the
        // next.
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
        file.close();
        const ScopedSetting<QString> page(DataFolders.htmlWorkFileName, name);
        CTesmoView::DeletePreviewFile();
        EXPECT_TRUE(QFile::exists(outside)) << name.toStdString();
    }
    // No page there: nothing happens and nothing is reported.
    const ScopedSetting<QString> page(DataFolders.htmlWorkFileName, QString());
    CTesmoView::DeletePreviewFile();
    EXPECT_TRUE(QFile::exists(outside));
}

TEST_F(MessageHtmlTest, PagingAnswersWhetherTheBrowserTookIt)
{
    // Without a browser the answer is 0, meaning that paging was not handled here.
    EXPECT_EQ(view->BrowserPageDown(), 0);
    EXPECT_EQ(view->BrowserPageUp(), 0);

    QString lines;
    // 300 paragraphs are far taller than the 400 pixels of the view, so there is something to
    // scroll.
    for (int i = 0; i < 300; ++i)
        lines += u"<p>line %1</p>"_s.arg(i);
    view->ShowMessageAsHtml(Message(kHtmlHeader, lines));
    // Gives the layout a chance to settle before the scroll bar's range is read.
    ProcessEvents();
    QScrollBar* bar = view->Browser()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(view->BrowserPageDown(), 1);
    const int down = bar->value();
    EXPECT_GT(down, 0);
    EXPECT_EQ(view->BrowserPageUp(), 1);
    // Only the direction is checked, not a return to the very top.
    EXPECT_LT(bar->value(), down);

    // The display turned off leaves the browser's paging to the editor.
    const ScopedSetting<int> off(DisplayHtmlMail, 0);
    // The page is still open at this point; the setting alone makes the answer 0.
    EXPECT_EQ(view->BrowserPageDown(), 0);
}

TEST_F(MessageHtmlTest, SwitchingShowsTheMessageAgainOnlyWhenSomethingChanged)
{
    struct Row {
        const char* name;
        int displayBefore;
        bool pageShown;
        int displayAfter;
        int shownAgain;
    };
    // Switching on asks for the message again so that it can appear as a page; switching off asks
    // only if a page has to give way to text. With the display on but no page open, the text is
    // already visible and no request is made.
    const Row rows[] = {
        {"off to on", 0, false, 1, 1},
        {"on with a page", 1, true, 0, 1},
        {"on without a page", 1, false, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ScopedSetting<int> setting(DisplayHtmlMail, row.displayBefore);
        view->CloseBrowser(true);
        if (row.pageShown)
            view->ShowMessageAsHtml(Message(kHtmlHeader, u"<p>page</p>"_s));
        // Cleared after the preparation, so only requests made by the switch itself are counted.
        hooks.shownAgain = 0;
        view->ToggleHtmlDisplay();
        EXPECT_EQ(DisplayHtmlMail, row.displayAfter);
        // Holds for "off to on" as well: the view leaves showing the page to the hook, and the
        // hook here only counts.
        EXPECT_EQ(view->Browser(), nullptr);
        EXPECT_EQ(hooks.shownAgain, row.shownAgain);
    }

    view->ShowMessageAsHtml(Message(kHtmlHeader, u"<p>page</p>"_s));
    // Unlike the toggle this goes one way, and it closes the page and resets the page kind along
    // with the setting.
    view->TurnHtmlDisplayOff();
    EXPECT_EQ(DisplayHtmlMail, 0);
    EXPECT_EQ(view->Browser(), nullptr);
    EXPECT_EQ(view->BrowserPageKind(), 0);
}

TEST_F(MessageHtmlTest, AViewGivenItsListsHooksAsksThoseAlone)
{
    // Two mail windows each have their view ask their own list, whatever is installed.
    RecordingHooks own;
    view->SetHtmlHooks(&own);
    {
        // Both blocks start with the display off, the case in which a toggle asks for the message
        // exactly once.
        const ScopedSetting<int> setting(DisplayHtmlMail, 0);
        view->ToggleHtmlDisplay();
    }
    EXPECT_EQ(own.shownAgain, 1);
    EXPECT_EQ(hooks.shownAgain, 0);

    // Null brings back the installed hooks. It is also needed for lifetime: "own" ends with this
    // test body, while the view lives until TearDown() and would be left with a dangling pointer.
    view->SetHtmlHooks(nullptr);
    {
        const ScopedSetting<int> setting(DisplayHtmlMail, 0);
        view->ToggleHtmlDisplay();
    }
    EXPECT_EQ(own.shownAgain, 1);
    EXPECT_EQ(hooks.shownAgain, 1);
}

TEST_F(MessageHtmlTest, DesktopBrowserGetsUtf8ThatSaysSo)
{
    const QString page
        = u"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-2022-jp\">"
          "</head><body>日本語<script>x()</script></body></html>"_s;
    // With the display off, the route to the desktop's browser has to work by itself and must not
    // open the built-in one.
    const ScopedSetting<int> off(DisplayHtmlMail, 0);
    view->OpenMessageHtmlExternally(Message(kHtmlHeader, page), true);

    const QString file = DataFolders.workFolder + u"$$index.html"_s;
    ASSERT_EQ(desktop.starts.size(), 1);
    EXPECT_EQ(desktop.starts[0].arguments, QStringList{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)});
    const QByteArray bytes = ReadAll(file);
    // Proves that the file is valid UTF-8: invalid bytes would be decoded to replacement
    // characters, and encoding those again would give different bytes.
    EXPECT_EQ(QString::fromUtf8(bytes).toUtf8(), bytes);
    EXPECT_TRUE(bytes.contains(u"日本語"_s.toUtf8()));
    EXPECT_TRUE(bytes.contains("charset=utf-8"));
    EXPECT_FALSE(bytes.contains("iso-2022-jp"));
    EXPECT_FALSE(bytes.contains("<script")) << "the page goes out disarmed";
    EXPECT_EQ(view->Browser(), nullptr);

    // A page without a declaration gets one; a message without HTML beeps when asked to.
    view->OpenMessageHtmlExternally(Message(kHtmlHeader, u"<html><head></head><body>plain</body></html>"_s), true);
    // The declaration goes directly behind the opening head tag, ahead of any text it applies to.
    EXPECT_TRUE(ReadAll(file).contains("<head><meta charset=\"utf-8\">"));
    view->OpenMessageHtmlExternally(Message(kPlainHeader, u"text"_s), true);
    view->OpenMessageHtmlExternally(Message(kPlainHeader, u"text"_s), false);
    // Of the two messages without HTML only the first was asked to beep. Neither reached the
    // desktop, so the number of starts stays at the two from the earlier pages.
    EXPECT_EQ(beep.beeps, 1);
    EXPECT_EQ(desktop.starts.size(), 2);

    // A data folder whose name holds a blank, '#', '%' and Japanese still opens its own page.
    DataFolders.workFolder = data.base() + u"メール #1 100%/Work/"_s;
    view->OpenMessageHtmlExternally(Message(kHtmlHeader, u"<p>x</p>"_s), true);
    ASSERT_EQ(desktop.starts.size(), 3);
    // Placed unencoded in an address, '#' would begin a fragment and '%' an escape, cutting or
    // changing the path. Converting the address back to a local path shows that nothing was lost;
    // value(0) gives an empty string if there is no argument.
    EXPECT_EQ(QUrl(desktop.starts[2].arguments.value(0)).toLocalFile(), DataFolders.workFolder + u"$$index.html"_s);
}

}  // namespace
