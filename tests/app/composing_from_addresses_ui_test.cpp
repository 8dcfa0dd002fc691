// New compositions from a clicked address or a mailto text, news links followed in the folder
// tree, and the stored composition's "X-Korvi-Parent: " read back, in the started program.

#include "started_app.h"

#include "app/app_command_neighbours.h"
#include "app/composition_template.h"
#include "app/frame_wiring.h"
#include "app/mailto_composer.h"
#include "app/news_links.h"
#include "editor/document/tesmo_doc.h"
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "mail/parsed_message_record.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "shell/main_frame.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"
#include "transport/account_table.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace {

// Reads the toCount filled entries of the array and no further. With none, the result is an empty
// string, so a missing field can be compared with QString().
QString ToOf(const CTesmoDoc& doc)
{
    const ParsedMessageRecord& header = doc.HeaderSet();
    return QStringList(header.to, header.to + header.toCount).join(u", "_s);
}

QString CcOf(const CTesmoDoc& doc)
{
    const ParsedMessageRecord& header = doc.HeaderSet();
    return QStringList(header.cc, header.cc + header.ccCount).join(u", "_s);
}

QString TextOf(const CTesmoDoc& doc)
{
    QString text;
    doc.GetWholeText(text);
    return text;
}

// A lone CR or LF counts as well as the pair, because the links tested below escape both %0D%0A
// and %0A.
bool HasLineBreak(const QString& text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

// Compositions() dereferences the running program's template without a check, so a test has to
// call StartApp first.
class ComposingFromAddresses : public StartedApp {
protected:
    CompositionTemplate& Compositions() { return *TheCompositionTemplate(); }
};

TEST_F(ComposingFromAddresses, AClickedAddressIsStrippedDecodedAndTitledAsANewMessage)
{
    StartApp(true);
    const ScopedSetting<int> folderProperties(EnableFPForNewThisAdr, 0);
    CMainFrame& frame = *app->mainFrame;

    // The mailto: prefix is removed and the escapes decoded: %22 to a double quote, %20 to a
    // blank, %3C and %3E to angle brackets. The number in the title counts new compositions, so
    // this one is 新規1 and the next 新規2.
    CTesmoDoc* plain = frame.ComposeToAddress(u"mailto:%22Taro%20Yamada%22%20%3Ctaro@example.jp%3E"_s);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(ToOf(*plain), u"\"Taro Yamada\" <taro@example.jp>"_s);
    EXPECT_TRUE(plain->Title().startsWith(u"新規1 - From: "_s)) << plain->Title().toStdString();

    // A clicked mailto link takes To, Subject and body, never its Cc.
    CTesmoDoc* link
        = frame.ComposeToAddress(u"MAILTO:hanako@example.jp?subject=%E4%BC%9A%E8%AD%B0&cc=c@example.jp&body=Hi"_s);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(ToOf(*link), u"hanako@example.jp"_s);
    // The six escaped bytes are read together as UTF-8 and give two characters; decoding them one
    // by one would garble the subject.
    EXPECT_EQ(link->HeaderSet().subject, u"会議"_s);
    EXPECT_EQ(CcOf(*link), QString());
    // Compares just the beginning, so whatever the composition may hold after the body has no
    // effect here.
    EXPECT_TRUE(TextOf(*link).startsWith(u"Hi"_s)) << TextOf(*link).toStdString();
    EXPECT_TRUE(link->Title().startsWith(u"新規2 - From: "_s)) << link->Title().toStdString();
    EXPECT_EQ(app->mainFrame->MdiArea()->activeSubWindow(), Compositions().WindowOf(*link));
}

// Links in mail are outside input: an escaped line break must not start a header line of its own.
TEST_F(ComposingFromAddresses, EscapedLineBreaksNeverEnterTheHeader)
{
    StartApp(true);
    // The breaks sit in the address before '?', in to=, cc= and subject=, and in a link with no
    // query at all, as CR LF and as LF alone. The second link's subject even begins with two
    // pairs.
    const QString hostile[] = {
        u"mailto:a@example.jp%0D%0ABcc:%20spy@example.com?subject=Hi%0D%0AX-Injected:%201&body=text"_s,
        u"mailto:?to=a@example.jp%0ABcc:spy@example.com&subject=%0D%0A%0D%0Abody&cc=c@example.jp%0D%0AX:1"_s,
        u"mailto:a@example.jp%0D%0ABcc:spy@example.com"_s,
    };
    for (const QString& text : hostile) {
        SCOPED_TRACE(text.toStdString());
        // Both ways from a link to a composition are tried. The list is evaluated first, so both
        // compositions are open before the checks on the first one begin.
        for (CTesmoDoc* doc : {::OpenComposerForMailto(text, QString(), false, true), ::ComposeToAddress(text)}) {
            ASSERT_NE(doc, nullptr);
            const ParsedMessageRecord& header = doc->HeaderSet();
            for (const QString& field : {ToOf(*doc), CcOf(*doc), header.subject}) {
                EXPECT_FALSE(HasLineBreak(field)) << field.toStdString();
            }
            // The test lets the text behind a removed break stay in its field, but the Bcc: in it
            // must not become a blind recipient.
            EXPECT_EQ(header.bccCount, 0);
        }
    }
}

// RFC 6068's examples, as the composition shows them.
TEST_F(ComposingFromAddresses, MailtoExamplesFillTheComposition)
{
    StartApp(true);
    // What one URL has to fill in. Cc is expected because OpenComposerForMailto takes it, while
    // ComposeToAddress leaves it out. An empty bodyStart matches any text, so those rows do not
    // check the body.
    struct Case {
        QString url;
        QString to;
        QString cc;
        QString subject;
        QString bodyStart;
    };
    // Escapes are decoded once: %25 becomes a plain % and is not read again with the letters after
    // it. Escaped breaks are kept in the body as CR LF, unlike in the header fields. A to= field
    // is added behind the address before '?', giving addr1, then addr2.
    const Case cases[] = {
        {u"mailto:chris@example.com"_s, u"chris@example.com"_s, {}, {}, {}},
        {u"mailto:infobot@example.com?subject=current-issue"_s, u"infobot@example.com"_s, {}, u"current-issue"_s, {}},
        {u"mailto:infobot@example.com?body=send%20current-issue%0D%0Asend%20index"_s,
         u"infobot@example.com"_s,
         {},
         {},
         u"send current-issue\r\nsend index"_s},
        {u"mailto:joe@example.com?cc=bob@example.com&body=hello"_s,
         u"joe@example.com"_s,
         u"bob@example.com"_s,
         {},
         u"hello"_s},
        {u"mailto:gorby%25kremvax@example.com"_s, u"gorby%kremvax@example.com"_s, {}, {}, {}},
        {u"mailto:%22not%40me%22@example.org"_s, u"\"not@me\"@example.org"_s, {}, {}, {}},
        {u"mailto:addr1@an.example?to=addr2@an.example&subject=x"_s,
         u"addr1@an.example, addr2@an.example"_s,
         {},
         u"x"_s,
         {}},
        {u"mailto:user@example.org?subject=caf%C3%A9"_s, u"user@example.org"_s, {}, u"café"_s, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        CTesmoDoc* doc = ::OpenComposerForMailto(c.url, QString(), false, true);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(ToOf(*doc), c.to);
        EXPECT_EQ(CcOf(*doc), c.cc);
        EXPECT_EQ(doc->HeaderSet().subject, c.subject);
        EXPECT_TRUE(TextOf(*doc).startsWith(c.bodyStart)) << TextOf(*doc).toStdString();
    }
}

// The value has four fields parted by tabs: kind, folder, record number and a last one in angle
// brackets. Kinds 1 and 2 are taken, 3 is not. A value that breaks a rule is ignored as a whole,
// leaving the path empty and number and kind 0, so no half-read parent remains.
TEST_F(ComposingFromAddresses, TheParentHeaderIsReadInItsWritersOrderAndStaysInTheDataFolder)
{
    StartApp(true);
    // The expected paths append the relative folder directly, so dataFolder has to end with a
    // separator.
    const QString data = DataFolders.dataFolder;
    struct Case {
        const char* why;
        QString value;
        QString folder;  // empty: nothing taken
        std::uint32_t number;
        std::uint32_t kind;
    };
    // The folder is relative to the data folder and may come as an encoded word. It is decoded
    // before use, so the check against leaving the data folder must look at the decoded text, as
    // the last row demands.
    const Case cases[] = {
        {"a reply", u"1\tAccount1/受信.ctx\t12\t<a@example.jp>"_s, data + u"Account1/受信.ctx"_s, 12, 1},
        {"a forward, the folder encoded", u"2\t=?UTF-8?B?QWNjb3VudDEv5Y+X5L+hLmN0eA==?=\t7\t<b@example.jp>"_s,
         data + u"Account1/受信.ctx"_s, 7, 2},
        {"folder first, as never written", u"Account1/受信.ctx\t1\t12\t<a@example.jp>"_s, {}, 0, 0},
        {"another kind", u"3\tAccount1/受信.ctx\t12\t<a@example.jp>"_s, {}, 0, 0},
        {"three fields", u"1\tAccount1/受信.ctx\t12"_s, {}, 0, 0},
        {"up out of the data folder", u"1\t../../etc/passwd\t1\t<c@example.jp>"_s, {}, 0, 0},
        {"an absolute path", u"1\t/etc/passwd\t1\t<c@example.jp>"_s, {}, 0, 0},
        {"encoded way out", u"1\t=?UTF-8?B?Li4vLi4vZXRjL3Bhc3N3ZA==?=\t1\t<c@example.jp>"_s, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each row gets a new document, so values taken from one header cannot pass for those of
        // the next.
        CTesmoDoc* doc = Compositions().OpenDocument(QString());
        ASSERT_NE(doc, nullptr);
        ReadParentHeader(*doc,
                         u"From: a@example.jp\r\nX-Korvi-Parent: "_s + c.value + u"\r\nSubject: s\r\n\r\nbody\r\n"_s);
        EXPECT_EQ(doc->parentFolderPath, c.folder);
        EXPECT_EQ(doc->parentRecordNumber, c.number);
        EXPECT_EQ(doc->replyKind, c.kind);
        // The document goes to its close without unsaved changes, and doc is not touched after
        // OnCloseDocument.
        doc->SetModifiedFlag(false);
        doc->OnCloseDocument();
    }
}

TEST_F(ComposingFromAddresses, NewsLinksAskBeforeMakingAnAccountAndNameAMissingGroup)
{
    StartApp(true);
    const int usedBefore = TheAccountManager().CountUsedAccounts();
    {
        // An unknown server: the question, and No leaves the accounts as they were.
        ModalRecorder boxes;
        // Queued before the call, because the box is answered while OpenNewsUrl runs. The question
        // names the host without its port 1190.
        boxes.queueAnswer(IDNO);
        EXPECT_FALSE(OpenNewsUrl(*app, u"news://news.unknown.example:1190/fj.comp.mail"_s));
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.texts().value(0),
                  StringTableText(NewsAccountForServerStringId).replace(u"%1"_s, u"news.unknown.example"_s));
        EXPECT_EQ(TheAccountManager().CountUsedAccounts(), usedBefore);
    }
    {
        // A group no account holds is named; one with path characters names no folder at all.
        ModalRecorder boxes;
        // Both names end in the same message and show as they were written; the one with ../ gets
        // no special answer.
        EXPECT_FALSE(OpenNewsUrl(*app, u"news:fj.comp.mail"_s));
        EXPECT_FALSE(OpenNewsUrl(*app, u"news:../../受信"_s));
        EXPECT_EQ(boxes.texts(),
                  (QStringList{StringTableText(NewsGroupNotFoundStringId).replace(u"%1"_s, u"fj.comp.mail"_s),
                               StringTableText(NewsGroupNotFoundStringId).replace(u"%1"_s, u"../../受信"_s)}));
        // A name of 150 characters or more is not shown back.
        EXPECT_FALSE(OpenNewsUrl(*app, u"news:"_s + QString(150, u'g')));
        // The long name returned false without a box, so the count is still that of the two calls
        // above.
        EXPECT_EQ(boxes.count(), 2);
    }
}

TEST_F(ComposingFromAddresses, APostedNewsLinkIsFreedAndFollowedByTheFrame)
{
    StartApp(true);
    ModalRecorder boxes;
    const std::size_t before = Compositions().Documents().size();
    // A news link makes no composition: the result is null and the document count must stay as it
    // was.
    EXPECT_EQ(::OpenComposerForMailto(u"news:fj.comp.mail"_s, QString(), false, false), nullptr);
    // Lets the frame handle the posted link. Without this the box about the missing group could
    // not be expected below.
    QCoreApplication::processEvents();
    EXPECT_EQ(Compositions().Documents().size(), before);
    EXPECT_EQ(boxes.texts(),
              QStringList{StringTableText(NewsGroupNotFoundStringId).replace(u"%1"_s, u"fj.comp.mail"_s)});
    // A null posted text is a request with nothing to do.
    EXPECT_EQ(app->mainFrame->OnNavigateTo(0, 0), 0);
    EXPECT_EQ(app->mainFrame->OnOpenAddressRequest(0, 0), 0);
}

}  // namespace
