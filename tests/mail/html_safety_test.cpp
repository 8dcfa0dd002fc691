/*
 * Checks the detection of active HTML, of executable links and of pages that name other
 * attachments. HasActiveHtmlContent and its byte twin rewrite the text in place and return true
 * when they disarmed something. MakeSafeHtmlCopy does the same for a file and puts the result into
 * $$index.html in the work folder. The reference functions return the page when it names a file
 * stored with it, and nothing otherwise. The outcome depends on global settings, so the tests save
 * them and set known values first.
 */
#include "mail/html_safety.h"

#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <array>
#include <gtest/gtest.h>

namespace {

// Reads up to the terminating NUL, so the tables can hold plain char16_t literals.
QString q(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// The expected texts follow three patterns: dangerous elements are wrapped in an HTML comment with
// the tag name in capitals, event attributes get the prefix x-, and script URLs become "#". Inside
// a wrapped script, "a-->0" turns into "a- ->0", since "-->" would end the comment early and let
// the rest of the script out.
struct AttackCase {
    const char* name;
    const char16_t* html;
    const char16_t* disarmed;
};

// Each hostile form with the text the checks must turn it into.
const AttackCase kAttackCases[] = {
    {"script in small letters", u"<script>alert(1)</script>", u"<!-- SCRIPT>alert(1)</script> -->"},
    {"object", u"<Object data=x.swf>", u"<!-- OBJECT data=x.swf> -->"},
    {"applet", u"<applet code=A>", u"<!-- APPLET code=A> -->"},
    {"iframe", u"<IFRAME src=\"http://evil/\"></iframe>", u"<!-- IFRAME src=\"http://evil/\"></iframe> -->"},
    {"frame", u"<frameset><frame src=a.html></frameset>", u"<frameset><!-- FRAME src=a.html> --></frameset>"},
    {"embed", u"<embed src=x.svg>", u"<!-- EMBED src=x.svg> -->"},
    {"form", u"<form action=http://evil/><input name=p></form>",
     u"<!-- FORM action=http://evil/> --><input name=p></form>"},
    {"base", u"<base href=\"http://evil/\">", u"<!-- BASE href=\"http://evil/\"> -->"},
    {"meta refresh", u"<meta http-equiv=\"Refresh\" content=\"0;url=http://evil/\">",
     u"<!-- META http-equiv=\"Refresh\" content=\"0;url=http://evil/\"> -->"},
    {"page after a script", u"<script>if (a-->0) go()</script><p>本文</p>",
     u"<!-- SCRIPT>if (a- ->0) go()</script> --><p>本文</p>"},
    {"event attribute", u"<img src=a.png onerror=\"alert(1)\">", u"<img src=a.png x-onerror=\"alert(1)\">"},
    {"event attribute in capitals after slash", u"<svg/OnLoad=alert(1)>", u"<svg/x-OnLoad=alert(1)>"},
    {"event attribute on body", u"<body onload='go()' bgcolor=white>", u"<body x-onload='go()' bgcolor=white>"},
    {"javascript link", u"<a href=\"javascript:alert(1)\">x</a>", u"<a href=\"#\">x</a>"},
    {"vbscript link unquoted", u"<a href=VBScript:msgbox>x</a>", u"<a href=#>x</a>"},
    {"scheme with tab and entities", u"<a href=\"jav&#x09;ascript&colon;alert(1)\">x</a>", u"<a href=\"#\">x</a>"},
    {"scheme with leading blanks", u"<img src=\"  javascript:x\">", u"<img src=\"#\">"},
    {"scheme in numeric entities", u"<a href='&#106;&#97;vascript:x'>y</a>", u"<a href='#'>y</a>"},
    {"quoted greater-than does not end the tag", u"<a title=\"a>b\" onclick=x>", u"<a title=\"a>b\" x-onclick=x>"},
};

// Forms that look alike but are harmless stay as they are.
const char16_t* const kHarmless[] = {
    u"<p>Click <a href=\"http://example.jp/on\">online</a> now</p>",
    u"<meta http-equiv=\"Content-Type\" content=\"text/html\">",
    u"<img src=\"cid:abc\" alt=\"a word on javascript: here\" width=10>",
    u"a < b and c <2 scripts>",
    u"<font color=red>onward</font>",
};

TEST(HtmlSafety, DisarmsEveryAttackForm)
{
    // At 0 the content is disarmed without a question, so no message box has to be answered here.
    const ScopedSetting warningSecurity1(WarningSecurity1, 0);
    for (const AttackCase& c : kAttackCases) {
        QString text = q(c.html);
        EXPECT_TRUE(HasActiveHtmlContent(text)) << c.name;
        EXPECT_EQ(text, q(c.disarmed)) << c.name;
        // The byte twin does the same on bytes, and a Shift_JIS text around the tag is kept.
        QByteArray bytes = QByteArray("\x93\xfa\x96\x7b") + q(c.html).toLatin1();
        EXPECT_TRUE(HasActiveHtmlContentA(bytes)) << c.name;
        // toLatin1() cannot keep the Japanese text of one row, but the input and the expected text
        // go through the same conversion, so they still match.
        EXPECT_EQ(bytes, QByteArray("\x93\xfa\x96\x7b") + q(c.disarmed).toLatin1()) << c.name;
    }
    // For these the answer must be false and the text must stay unchanged, so a word such as
    // "onward" or a lone "<" is not taken for a danger.
    for (const char16_t* harmless : kHarmless) {
        QString text = q(harmless);
        EXPECT_FALSE(HasActiveHtmlContent(text)) << text.toStdString();
        EXPECT_EQ(text, q(harmless));
    }
    QString empty;
    EXPECT_FALSE(HasActiveHtmlContent(empty));
}

TEST(HtmlSafety, UserMayKeepActiveContent)
{
    const ScopedSetting warningSecurity1(WarningSecurity1, 1);
    ModalRecorder boxes;
    // Only one answer is queued: Yes for the first question. The second call finds none and gets
    // the default.
    boxes.queueAnswer(platform::IDYES);
    QString text = q(u"<script>x</script>");
    // Yes means keep the content, so the call answers false and leaves the text alone. The same
    // text can therefore be used again for the second call.
    EXPECT_FALSE(HasActiveHtmlContent(text));
    EXPECT_EQ(text, q(u"<script>x</script>"));
    // The default answer is No: the content is disarmed.
    EXPECT_TRUE(HasActiveHtmlContent(text));
    EXPECT_EQ(boxes.count(), 2);
}

TEST(HtmlSafety, ExecutableLinks)
{
    struct Case {
        const char16_t* target;
        bool executable;
    };
    const Case cases[] = {
        {u"http://example.jp/setup.exe", false},  // another scheme: the browser decides
        {u"file:///tmp/SETUP.EXE", true},
        {u"/home/u/Attachment/run.com", true},
        {u"/home/u/Attachment/install.sh", true},
        {u"/home/u/Attachment/tool.AppImage", true},
        {u"/home/u/Attachment/app.desktop", true},
        {u"/home/u/Attachment/readme.txt", false},
        {u"a.", false},  // two characters are never executable
        // A file URL is judged by the path it names, once decoded, as an attachment is.
        {u"file:///tmp/setup%2Eexe", true},
        {u"file:///home/u/Attachment/tool.py", true},
        {u"/home/u/Attachment/viewer.jar", true},
        {u"FILE:///home/u/Attachment/setup.msi", true},
        {u"file:///home/u/Attachment/readme.txt", false},
        // It names no file of this machine: nothing shows it harmless.
        {u"file://otherhost/share/readme.txt", true},
        {u"mailto:taro@example.jp", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsExecutableLink(q(c.target)), c.executable) << QString::fromUtf16(c.target).toStdString();

    // A local file the system would run is one, whatever its name.
    QTemporaryDir folder;
    // The ending .dat says nothing, so only the first bytes of the file can give it away.
    const QString elf = folder.path() + q(u"/program.dat");
    // The literal is split because a \x escape takes in all hex digits that follow, and the E of
    // ELF is one. The length 7 covers one byte, the three letters and three more bytes.
    WriteAll(elf, QByteArray("\x7f"
                             "ELF\x02\x01\x01",
                             7));
    EXPECT_TRUE(IsExecutableLink(elf));
    const QString script = folder.path() + q(u"/notes.txt");
    WriteAll(script, "plain text");
    EXPECT_FALSE(IsExecutableLink(script));
    // The content and the name stay the same; the owner's execute permission alone changes the
    // answer.
    QFile(script).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_TRUE(IsExecutableLink(script));
    const QString entry = folder.path() + q(u"/report.html");
    // The file is named .html, but its text is a desktop entry with an Exec line, and that
    // decides.
    WriteAll(entry, "[Desktop Entry]\nType=Application\nExec=id\n");
    EXPECT_TRUE(IsExecutableLink(entry));

    ModalRecorder boxes;
    // The first target is not executable and is confirmed without a box, which is why three calls
    // show only two boxes.
    EXPECT_TRUE(ConfirmExecutableLink(q(u"/a/b.txt")));
    EXPECT_FALSE(ConfirmExecutableLink(q(u"/a/b.exe")));  // default answer No
    boxes.queueAnswer(platform::IDYES);
    EXPECT_TRUE(ConfirmExecutableLink(q(u"/a/b.exe")));
    EXPECT_EQ(boxes.count(), 2);
}

// Gives each test its own work and attachment folders and fixed settings. The scoped members copy
// the globals while the fixture object is built, before SetUp assigns them; copying them later
// would save the test's values instead of the former ones.
class HtmlFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(base.isValid());
        DataFolders.workFolder = base.path() + q(u"/Work/");
        DataFolders.attachmentFolder = base.path() + q(u"/Attachment/");
        // The folder of one message below the attachment folder. The reference check looks for
        // other files next to the page, so tests put both here.
        message = DataFolders.attachmentFolder + q(u"m1/");
        ASSERT_TRUE(QDir().mkpath(message));
        WarningSecurity1 = 0;
        HighSecurity = 1;
        NavigateOutside = 0;
        CheckMeToo = 1;
        EnSimpleExist = 0;
    }

    const ScopedSetting<DataFolderPaths> folders_{DataFolders};
    const ScopedSetting<int> warning_{WarningSecurity1}, highSecurity_{HighSecurity}, navigate_{NavigateOutside},
        checkMeToo_{CheckMeToo}, simpleExist_{EnSimpleExist};
    QTemporaryDir base;
    QString message;
};

TEST_F(HtmlFilesTest, SafeCopyOfActiveHtml)
{
    const QString page = message + q(u"page.html");
    WriteAll(page, "<p>hi</p><script>steal()</script>");
    // Starts as true so that the test fails if a successful call does not reset it.
    bool failed = true;
    const QString copy = MakeSafeHtmlCopy(page, &failed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(copy, DataFolders.workFolder + q(u"$$index.html"));
    EXPECT_EQ(ReadAll(copy), QByteArray("<p>hi</p><!-- SCRIPT>steal()</script> -->"));

    // Nothing to disarm, not HTML, or a web link: no copy.
    const QString quiet = message + q(u"quiet.html");
    WriteAll(quiet, "<p>hi</p>");
    EXPECT_TRUE(MakeSafeHtmlCopy(quiet, &failed).isEmpty());
    const QString text = message + q(u"a.txt");
    WriteAll(text, "<script>");
    EXPECT_TRUE(MakeSafeHtmlCopy(text, &failed).isEmpty());
    // A web address gives no copy even with an HTML ending, and it is not a failure either, as the
    // next check shows.
    EXPECT_TRUE(MakeSafeHtmlCopy(q(u"http://x/a.html"), &failed).isEmpty());
    EXPECT_FALSE(failed);

    // The copy made at the start of this test is still in the work folder, so there is a file to
    // remove.
    ClearWorkFolder();
    EXPECT_TRUE(QDir(DataFolders.workFolder).entryList(QDir::Files).isEmpty());
}

// The disarming reads the file a "file:" URL names; an HTML file it cannot read whole is reported,
// never taken for one without active content.
TEST_F(HtmlFilesTest, FileUrlsAreReadAndUnreadablePagesFail)
{
    const QString page = message + q(u"請求書 1.html");
    WriteAll(page, "<p>hi</p><script>steal()</script>");
    bool failed = true;
    const QString url = QUrl::fromLocalFile(page).toString(QUrl::FullyEncoded);
    EXPECT_EQ(MakeSafeHtmlCopy(url, &failed), DataFolders.workFolder + q(u"$$index.html"));
    EXPECT_FALSE(failed);
    // Despite its name, this returns the disarmed bytes of the page, not a yes or no. It takes the
    // URL as well as a path.
    EXPECT_EQ(HtmlFileHasActiveContentA(url), QByteArray("<p>hi</p><!-- SCRIPT>steal()</script> -->"));

    // The page written above has 33 bytes, so a limit of 16 makes it too large to be read whole.
    const ScopedSetting<int> limit(MaxReceiveMailLen, 16);
    const struct {
        const char* what;
        QString target;
    } unreadable[] = {
        {"missing page", message + q(u"gone.html")},
        {"missing page by URL", QUrl::fromLocalFile(message + q(u"gone.html")).toString()},
        {"page over the size limit", page},
        {"page on another machine", q(u"file://otherhost/share/page.html")},
    };
    for (const auto& row : unreadable) {
        // An empty result also means that there was nothing to disarm. Only the flag tells a
        // caller that the page could not be checked, so it is set to the opposite value before
        // each call.
        failed = false;
        EXPECT_TRUE(MakeSafeHtmlCopy(row.target, &failed).isEmpty()) << row.what;
        EXPECT_TRUE(failed) << row.what;
    }
    // What is not HTML is not the disarming's to read.
    failed = true;
    // This file is missing too, but its ending is not an HTML one, so the flag goes back to false.
    EXPECT_TRUE(MakeSafeHtmlCopy(message + q(u"gone.txt"), &failed).isEmpty());
    EXPECT_FALSE(failed);
}

TEST_F(HtmlFilesTest, ReferenceTest)
{
    const QString page = message + q(u"page.html");
    WriteAll(page, "<p>see picture</p><img src=\"photo.png\"><p>notes</p>");
    WriteAll(message + q(u"photo.png"), "png");
    // Only the page itself and a picture: the page does not name itself.
    EXPECT_TRUE(GetHtmlFileIfAttachmentsReferenced(page).isEmpty());

    WriteAll(message + q(u"notes.doc"), "doc");
    // The name stands as text outside a tag: it counts only with EnSimpleExist on.
    EXPECT_TRUE(GetHtmlFileIfAttachmentsReferenced(page).isEmpty());
    // With this on, the word "notes" in plain text is enough to match notes.doc, without its
    // ending.
    EnSimpleExist = 1;
    EXPECT_FALSE(GetHtmlFileIfAttachmentsReferenced(page).isEmpty());
    EnSimpleExist = 0;
    // Now the name stands inside a tag, which counts even with EnSimpleExist off.
    WriteAll(page, "<a href=\"notes.doc\">notes</a>");
    EXPECT_FALSE(GetHtmlFileIfAttachmentsReferenced(page).isEmpty());
    EXPECT_FALSE(GetHtmlFileBytesIfAttachmentsReferenced(page).isEmpty());
    EXPECT_EQ(CopyReferencingHtmlToWork(page), DataFolders.workFolder + q(u"$$index.html"));

    // The same file outside the attachment folder is never examined.
    QTemporaryDir elsewhere;
    // Both files are copied, so the folder is the only thing that differs from the case that
    // matched.
    QFile::copy(page, elsewhere.path() + q(u"/page.html"));
    QFile::copy(message + q(u"notes.doc"), elsewhere.path() + q(u"/notes.doc"));
    EXPECT_TRUE(GetHtmlFileIfAttachmentsReferenced(elsewhere.path() + q(u"/page.html")).isEmpty());

    // The same page matched just before; with HighSecurity off nothing is reported.
    HighSecurity = 0;
    EXPECT_TRUE(GetHtmlFileIfAttachmentsReferenced(page).isEmpty());
    HighSecurity = 1;
    // Blanks are ignored in the comparison, so "no tes.doc" matches notes.doc. What comes back is
    // the HTML as given, with its blank still in place.
    EXPECT_EQ(GetHtmlIfAttachmentsReferenced(q(u"<img src=\"no tes.doc\">"), message), q(u"<img src=\"no tes.doc\">"));
    EXPECT_TRUE(GetHtmlIfAttachmentsReferenced(q(u"<img src=\"other.doc\">"), message).isEmpty());
}

TEST_F(HtmlFilesTest, ListFilesOfPattern)
{
    WriteAll(message + q(u"a.txt"), "a");
    WriteAll(message + q(u"noext"), "b");
    QStringList names;
    // "*.*" also takes the name without a dot, and the return value is the number of files found.
    EXPECT_EQ(ListFilesOfPattern(message + q(u"*.*"), &names, 50), 2);
    EXPECT_EQ(names, QStringList({q(u"a.txt"), q(u"noext")}));
    EXPECT_EQ(ListFilesOfPattern(message + q(u"*.txt"), &names, 50), 1);
    EXPECT_EQ(ListFilesOfPattern(message + q(u"*.zip"), &names, 50), 0);
    // The blank, the plus sign, the apostrophe and the tab are dropped, and the byte form must
    // agree.
    EXPECT_EQ(StripForReferenceTest(q(u"a b+c'd\te")), q(u"abcde"));
    EXPECT_EQ(StripForReferenceTestA("a b+c'd\te"), QByteArray("abcde"));
}

}  // namespace
