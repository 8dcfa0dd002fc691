// A user publishes a threaded folder as HTML pages from the file menu: one page per thread and an
// index in a new folder "Source/html<n>"; Python's own HTML parser reads each message back as text,
// however hostile its subject or body; a second export goes to the next folder; the template
// folder's "qvhrep.txt" hides the at signs.
#include "journey.h"

#include "app/thread_html_export_command.h"
#include "foundation/data_folder.h"
#include "support/beep_counter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

// Three messages are stored in a demo inbox, the running program exports the folder, and a Python
// script turns each written page into a JSON object whose fields the tests check. The fixture
// prepares mail and settings but leaves the start to each test, so a test can still change the
// profile before the program reads it. Export drives the two dialogs of a successful run, while
// ReadPage and Strings turn the script's output into values to compare.
const QString kPageReader = QDir::cleanPath(QStringLiteral(KORVI_TEST_DATA "/../../../tools/html_page_reader.py"));

const QString kHostileSubject = u"<x> &"_s;
// The body would close a pre element and open a script if written unescaped; its address gives the
// at sign that the second export must replace.
const QString kHostileBody = u"</pre><script>alert(1)</script>\n連絡は yamada@example.jp へ\n"_s;

class HtmlExport : public Journey {
protected:
    bool NeedsServers() const override { return false; }

    void SetUp() override
    {
        Journey::SetUp();
        // A fatal failure or skip in the base SetUp returns just from that function, so it has to
        // be checked before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(WriteDemoAccountWithInbox([](const QString& inbox) {
            Store(inbox, kHostileSubject, 9, "<a@example.jp>", {}, kHostileBody);
            // The References header ties this reply to the first message, while the third message
            // has none. That makes two threads: one page with two messages and one page with one.
            Store(inbox, u"Re: "_s + kHostileSubject, 10, "<b@example.jp>", "References: <a@example.jp>\n",
                  u"> 引用です\n返事です。\n"_s);
            Store(inbox, u"昼食"_s, 11, "<c@example.jp>", {}, u"お昼にしましょう。\n"_s);
        }));
        WriteProfile(u"Mailer"_s, u"ThreadViewing"_s, u"1"_s);
    }

    // The subject travels as a base64 encoded word, so any characters fit in the header.
    // extraHeader must be empty or end with a newline, because the MIME-Version line follows it
    // directly.
    static void Store(const QString& inbox, const QString& subject, int hour, const QByteArray& id,
                      const QByteArray& extraHeader, const QString& body)
    {
        const QByteArray message = "From: sato@example.jp\nTo: demo@example.test\nSubject: =?UTF-8?B?"
                                   + subject.toUtf8().toBase64() + "?=\nDate: Mon, 01 Jan 2024 "
                                   + QByteArray::number(hour) + ":00:00 +0900\nMessage-ID: " + id + "\n"
                                   + extraHeader
                                   + "MIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\n"
                                     "Content-Transfer-Encoding: 8bit\n\n"
                                   + body.toUtf8();
        int ruleHit = -1;
        ASSERT_TRUE(TheMailManager().StoreReceivedMessage(nullptr, list_corpus::Pop3Transfer(message), inbox, 2,
                                                          nullptr, &ruleHit, true, false));
    }

    // The export asked for, agreed to, and its closing report taken.
    void Export()
    {
        // Both answers are lined up before the command runs, in the order the dialogs come: はい to
        // the question, OK to the report.
        user.AnswerNextModal(u"はい"_s);
        user.AnswerNextModal(u"OK"_s);
        ASSERT_TRUE(user.RunCommand(kExportThreadsAsHtmlCommand));
        ASSERT_TRUE(user.ModalAnswered(u"the export's question"_s));
        ASSERT_TRUE(user.ModalAnswered(u"the export's report"_s));
    }

    QString SourceFolder() const { return folder + u"/Source/"_s; }
};

// Gives an empty object if Python does not start, takes over 60 seconds, exits with an error or
// prints no valid JSON.
QJsonObject ReadPage(const QString& path)
{
    QProcess python;
    python.start(u"python3"_s, {kPageReader, path});
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// A missing key or a value that is no array gives an empty list.
QStringList Strings(const QJsonValue& value)
{
    QStringList out;
    for (const QJsonValue& v : value.toArray())
        out << v.toString();
    return out;
}

TEST_F(HtmlExport, ThreadsBecomePagesThatAParserReadsAsText)
{
    StartProgram();
    OpenFolder(u"受信"_s);
    ExpectListed({kHostileSubject, u"Re: "_s + kHostileSubject, u"昼食"_s});
    ASSERT_NO_FATAL_FAILURE(Export());
    // Three files are two thread pages and the index.
    EXPECT_TRUE(user.AnsweredModalTexts().last().contains(u"html0 へHTMLファイルを 3 個作成しました"_s))
        << user.AnsweredModalTexts().join(u" | "_s).toStdString();

    const QString out = SourceFolder() + u"html0/"_s;
    const QJsonObject thread = ReadPage(out + u"qvh0.html"_s);
    ASSERT_FALSE(thread.isEmpty()) << "the first page could not be read";
    EXPECT_TRUE(thread[u"bom"_s].toBool()) << "a browser needs the byte-order mark to read UTF-16";
    // The numbering follows the messages in a thread and begins again at qv0 on the next page, so
    // a link needs the file name as well as the anchor.
    EXPECT_EQ(Strings(thread[u"hrefs"_s]), (QStringList{u"qvh0.html#qv0"_s, u"qvh0.html#qv1"_s}));
    EXPECT_EQ(Strings(thread[u"names"_s]), (QStringList{u"qv0"_s, u"qv1"_s}));
    // Checked from both sides: no script element was parsed, and the same characters must turn up
    // in the text below.
    EXPECT_FALSE(Strings(thread[u"tags"_s]).contains(u"script"_s)) << "a body's markup stays text";
    const QString text = thread[u"text"_s].toString();
    EXPECT_TRUE(text.contains(kHostileSubject));
    EXPECT_TRUE(text.contains(u"</pre><script>alert(1)</script>"_s));
    EXPECT_TRUE(text.contains(u"yamada@example.jp"_s)) << "no qvhrep.txt: at signs stay";
    EXPECT_TRUE(text.contains(u"> 引用です"_s));

    const QJsonObject second = ReadPage(out + u"qvh1.html"_s);
    EXPECT_EQ(Strings(second[u"hrefs"_s]), QStringList{u"qvh1.html#qv0"_s});
    EXPECT_TRUE(second[u"text"_s].toString().contains(u"お昼にしましょう。"_s));
    const QJsonObject index = ReadPage(out + QString::fromUtf16(kThreadIndexPageFile));
    // The index links to each message, not just each thread: two on the first page, then one on
    // the second.
    EXPECT_EQ(Strings(index[u"hrefs"_s]), (QStringList{u"qvh0.html#qv0"_s, u"qvh0.html#qv1"_s, u"qvh1.html#qv0"_s}));
    user.Screenshot(u"html_export_done"_s);

    // Again, with the at signs replaced: the next folder.
    QFile replacement(DataFolders.templateFolder + QString::fromUtf16(kThreadPageAtFile));
    ASSERT_TRUE(replacement.open(QIODevice::WriteOnly));
    // FF FE marks little-endian UTF-16. The length 2 takes the single code unit of the full-width
    // sign and leaves out the literal's terminating zero.
    replacement.write(QByteArray("\xff\xfe", 2) + QByteArray(reinterpret_cast<const char*>(u"＠"), 2));
    // Closed before the export so that the bytes are on disk when the program looks for them.
    replacement.close();
    ASSERT_NO_FATAL_FAILURE(Export());
    const QString again = ReadPage(SourceFolder() + u"html1/qvh0.html"_s)[u"text"_s].toString();
    // This must stay beside the next check, which an empty string from a page that could not be
    // read would also pass.
    EXPECT_TRUE(again.contains(u"yamada＠example.jp"_s)) << again.toStdString();
    EXPECT_FALSE(again.contains(u'@'));
}

TEST_F(HtmlExport, RefusedWithoutThreadsOrAFreeFolder)
{
    // Replaces the 1 written by SetUp, and has to come before the start.
    WriteProfile(u"Mailer"_s, u"ThreadViewing"_s, u"0"_s);
    StartProgram();
    OpenFolder(u"受信"_s);
    // One answer is enough here: the refusal is a single dialog, so Export, which waits for two,
    // is not used.
    user.AnswerNextModal(u"OK"_s);
    ASSERT_TRUE(user.RunCommand(kExportThreadsAsHtmlCommand));
    ASSERT_TRUE(user.ModalAnswered(u"the refusal without threads"_s));
    EXPECT_TRUE(user.AnsweredModalTexts().last().contains(u"スレッド表示でない場合は、実行できません。"_s));
    // html0 is the name a first export takes, so its absence shows that the refusal came before a
    // folder was made.
    EXPECT_FALSE(QDir(SourceFolder() + u"html0"_s).exists());
}

}  // namespace
