#include "mail/smtp_manager.h"

#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "mail/html_image_references.h"
#include "mail/outgoing_header_lines.h"
#include "mail/parsed_message_record.h"
#include "mail/pgp_mime.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"
#include "support/test_files.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

QString q(const char16_t* text)
{
    return QString::fromUtf16(text);
}

QString headerOf(const QString& message)
{
    return message.left(message.indexOf(QStringLiteral("\r\n\r\n")) + 2);
}

QString boundaryOf(const QString& header)
{
    static const QRegularExpression boundary(QStringLiteral("boundary=\"([^\"]+)\""));
    return boundary.match(header).captured(1);
}

// The lines of the transfer form: a line of one "." may only be the last one.
void expectOneEndLine(const QString& message)
{
    ASSERT_TRUE(message.endsWith(QStringLiteral("\r\n.\r\n")));
    const QStringList lines = message.split(QStringLiteral("\r\n"));
    for (qsizetype i = 0; i + 2 < lines.size(); ++i)
        EXPECT_NE(lines[i], QStringLiteral(".")) << "line " << i;
}

// The transfer form leaves no line break but CR LF: a lone CR or LF is no line start to the
// dot-stuffing, yet some servers end a line (and the data) at it.
void expectOnlyCrLfBreaks(const QString& message)
{
    for (qsizetype i = 0; i < message.size(); ++i) {
        if (message[i] == u'\r') {
            EXPECT_TRUE(i + 1 < message.size() && message[i + 1] == u'\n') << "lone CR at " << i;
        }
        if (message[i] == u'\n') {
            EXPECT_TRUE(i > 0 && message[i - 1] == u'\r') << "bare LF at " << i;
        }
    }
}

class AssemblyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        EmlExt = QStringLiteral(".eml");
        MaxAttachmentFileMB = 30;
        EnHtmlSending = 1;
        JisAttachment = 0;
        EnableMessageRfc822 = 1;
        job.charsetCode = 0;
        job.transferEncoding = 0;
        record->sender = QStringLiteral("Sender <sender@example.jp>");
        record->toCount = 1;
        record->to[0] = QStringLiteral("to@example.jp");
        record->subject = QStringLiteral("Test");
    }
    void TearDown() override
    {
        TheFindReplaceManager().ClearAllowedInlineImages();
    }
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.path() + u'/' + name;
        WriteAll(path, bytes);
        return path;
    }
    QString build() { return TheSmtpManager().BuildOutgoingMessage(&job, *record, QString(), QString()); }

    const ScopedSetting<int> maxAttachment_{MaxAttachmentFileMB}, htmlSending_{EnHtmlSending}, jis_{JisAttachment},
        rfc822_{EnableMessageRfc822}, localMail_{MakeLocalMail};
    const ScopedSetting<QString> emlExt_{EmlExt};
    QTemporaryDir folder;
    OutgoingAccountSettings job;
    std::unique_ptr<ParsedMessageRecord> record = std::make_unique<ParsedMessageRecord>();
};

TEST_F(AssemblyTest, PlainBodies)
{
    record->body.clear();
    QString message = build();
    EXPECT_TRUE(message.endsWith(QStringLiteral("\r\n\r\n\r\n.\r\n"))) << "the empty line, then CR LF . CR LF";
    EXPECT_TRUE(headerOf(message).contains(QStringLiteral("Content-Type: text/plain; charset=us-ascii\r\n"
                                                          "Content-Transfer-Encoding: 7bit\r\n")));
    EXPECT_TRUE(headerOf(message).contains(QStringLiteral("X-Mailer: Korvi-M Ver5.00\r\nMIME-Version: 1.0\r\n")));

    record->body = QStringLiteral(".hidden\r\nmiddle\r\n.\r\n..two");
    message = build();
    EXPECT_TRUE(message.endsWith(QStringLiteral("\r\n\r\n..hidden\r\nmiddle\r\n..\r\n...two\r\n.\r\n")));
    expectOneEndLine(message);

    // A Japanese body without a final line end: ISO-2022-JP, 7bit, back in ASCII at the end.
    record->body = q(u"日本語");
    message = build();
    EXPECT_TRUE(headerOf(message).contains(QStringLiteral("charset=iso-2022-jp\r\nContent-Transfer-Encoding: 7bit")));
    EXPECT_TRUE(message.endsWith(QStringLiteral("\x1b(B\r\n.\r\n")));
}

TEST_F(AssemblyTest, StoredMessageAttachmentIsDotStuffed)
{
    // A "." line inside an attached message would end SMTP DATA and hand the rest to the server
    // as commands.
    record->body = QStringLiteral("see attached");
    record->attachmentCount = 1;
    record->attachmentPaths[0] = file(QStringLiteral("old.eml"), "Subject: old\r\n\r\nline\r\n.\r\nQUIT\r\n");
    const QString message = build();
    ASSERT_FALSE(message.isEmpty());
    EXPECT_TRUE(message.contains(QStringLiteral("Content-Type: message/rfc822; name=\"old.eml\"")));
    EXPECT_TRUE(message.contains(QStringLiteral("line\r\n..\r\nQUIT\r\n")));
    expectOneEndLine(message);
}

TEST_F(AssemblyTest, UnsendableAttachmentRefusesTheBuild)
{
    record->body = QStringLiteral("body");
    record->attachmentCount = 2;
    record->attachmentPaths[0] = file(QStringLiteral("ok.bin"), "data");
    record->attachmentPaths[1] = folder.path() + QStringLiteral("/missing.bin");
    ModalRecorder boxes;
    EXPECT_TRUE(build().isEmpty());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.texts().front().contains(QStringLiteral("添付ファイルが存在しない")));

    MaxAttachmentFileMB = 1;
    record->attachmentPaths[1] = file(QStringLiteral("big.bin"), QByteArray(1048577, 'x'));
    EXPECT_TRUE(build().isEmpty());
    EXPECT_EQ(boxes.count(), 2);
    // A rebuild of stored messages shows no box but still does not build without the file.
    QuietBuild = 1;
    EXPECT_TRUE(build().isEmpty());
    QuietBuild = 0;
    EXPECT_EQ(boxes.count(), 2);

    // Exactly at the limit, and an empty file, are fine.
    record->attachmentPaths[1] = file(QStringLiteral("limit.bin"), QByteArray(1048576, 'x'));
    record->attachmentPaths[0] = file(QStringLiteral("empty.bin"), QByteArray());
    const QString message = build();
    ASSERT_FALSE(message.isEmpty());
    EXPECT_TRUE(message.contains(QStringLiteral("filename=\"empty.bin\"\r\n\r\n\r\n--")));
}

TEST_F(AssemblyTest, BoundariesAreUniquePerMessageAndBuild)
{
    record->body = QStringLiteral("body");
    record->attachmentCount = 1;
    record->attachmentPaths[0] = file(QStringLiteral("a.txt"), "text");
    const QRegularExpression form(QStringLiteral("^------------Boundary_[0-9a-zA-Z'()+_,\\-./:=?]{15}$"));
    EXPECT_TRUE(form.match(MakeMimeBoundary()).hasMatch());

    // Builds on several threads at once: each message uses the boundary of its own header.
    constexpr int kThreads = 4;
    constexpr int kEach = 25;
    std::vector<QStringList> built(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                const QString header = TheSmtpManager().BuildHeaderBlock(&job, *record, QString(), QString());
                const QString body = TheSmtpManager().BuildOutgoingBody(&job, *record);
                built[t].append(header + body);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    QSet<QString> boundaries;
    for (const QStringList& messages : built) {
        for (const QString& message : messages) {
            const QString boundary = boundaryOf(headerOf(message));
            ASSERT_FALSE(boundary.isEmpty());
            boundaries.insert(boundary);
            EXPECT_EQ(message.count(QStringLiteral("--") + boundary + QStringLiteral("\r\n")), 2);
            EXPECT_TRUE(message.contains(QStringLiteral("--") + boundary + QStringLiteral("--\r\n.\r\n")));
        }
    }
    EXPECT_EQ(boundaries.size(), kThreads * kEach);
}

TEST_F(AssemblyTest, NoFieldInjectsHeaderLines)
{
    const QString hostile = QStringLiteral("x\r\nBcc: victim@example.org\r\nX-Injected: 1");
    record->subject = hostile;
    record->sender = hostile + QStringLiteral(" <a@example.jp>");
    record->to[0] = hostile;
    record->ccCount = 1;
    record->cc[0] = hostile;
    record->references = hostile;
    record->parentId = hostile;
    record->body = QStringLiteral("body");
    record->attachmentCount = 1;
    record->attachmentPaths[0] = file(QStringLiteral("x\nX-Injected: 1.txt"), "data");
    job.makeMessageId = true;
    const QString message = TheSmtpManager().BuildOutgoingMessage(&job, *record, QString(),
                                                                  QStringLiteral("Date: now\r\nX-Injected: 1\r\n"));
    ASSERT_FALSE(message.isEmpty());
    const QStringList lines = message.split(QStringLiteral("\r\n"));
    for (const QString& line : lines) {
        EXPECT_FALSE(line.startsWith(QStringLiteral("X-Injected"))) << line.toStdString();
        EXPECT_FALSE(line.startsWith(QStringLiteral("Bcc: victim"))) << line.toStdString();
    }
}

TEST_F(AssemblyTest, InlineImagesOnlyFromTheComposition)
{
    const QString inserted = file(QStringLiteral("inserted.gif"), "GIF89a-inserted");
    const QString secret = file(QStringLiteral("secret.gif"), "GIF89a-secret");
    record->flags = ParsedMessageRecord::kHtmlSendingFlag;
    record->body = QStringLiteral("<html><body bgcolor=white><p>hi</p><img src=\"file://") + secret
                   + QStringLiteral("\"><img src=\"../../secret.gif\"><img src=\"cid:abc\"></body></html>");
    EXPECT_FALSE(TheFindReplaceManager().HasLocalInlineImages(record->body));
    QString message = build();
    EXPECT_TRUE(headerOf(message).contains(QStringLiteral("multipart/alternative")));
    EXPECT_FALSE(message.contains(QStringLiteral("R0lGODlhLXNlY3JldA")));  // base64 of the secret file
    EXPECT_TRUE(message.contains(QStringLiteral("src=\"file://") + secret));

    // The image the user inserted travels as a related part with a content id.
    TheFindReplaceManager().AllowInlineImage(inserted);
    record->body.replace(QStringLiteral("<p>hi</p>"),
                         QStringLiteral("<p>hi</p><img src=\"file://") + inserted + QStringLiteral("\">"));
    message = build();
    EXPECT_TRUE(headerOf(message).contains(QStringLiteral("multipart/related")));
    EXPECT_TRUE(message.contains(QStringLiteral("R0lGODlhLWluc2VydGVk")));  // base64 of "GIF89a-inserted"
    EXPECT_FALSE(message.contains(QStringLiteral("R0lGODlhLXNlY3JldA")));
    EXPECT_EQ(message.count(QStringLiteral("Content-ID: <")), 1);
    EXPECT_TRUE(message.contains(QStringLiteral("src=\"cid:")));
    expectOneEndLine(message);

    // The images of a message shown from its folder may go out with the reply: those inside the
    // folder only.
    TheFindReplaceManager().ClearAllowedInlineImages();
    QDir().mkpath(folder.path() + QStringLiteral("/msg"));
    const QString own = file(QStringLiteral("msg/own.gif"), "GIF89a-own");
    TheFindReplaceManager().RewriteImagesForDisplay(
        QStringLiteral("<img src=\"own.gif\"><img src=\"../secret.gif\">"), nullptr, folder.path() + QStringLiteral("/msg"),
        nullptr);
    EXPECT_TRUE(TheFindReplaceManager().IsInlineImageAllowed(own));
    EXPECT_FALSE(TheFindReplaceManager().IsInlineImageAllowed(secret));
}

TEST_F(AssemblyTest, JisTextAttachmentWithZeroByteGoesAsBase64)
{
    JisAttachment = 1;
    record->body = QStringLiteral("body");
    record->attachmentCount = 2;
    record->attachmentPaths[0] = file(QStringLiteral("plain.txt"), "abc\r\n");
    record->attachmentPaths[1] = file(QStringLiteral("binary.txt"), QByteArray("a\0b", 3));
    const QString message = build();
    EXPECT_TRUE(message.contains(QStringLiteral("Content-Type: text/plain; charset=ISO-2022-JP; name=\"plain.txt\"\r\n"
                                                "Content-Transfer-Encoding: 7bit\r\n\r\nabc\r\n")));
    EXPECT_TRUE(message.contains(QStringLiteral("Content-Type: text/plain; name=\"binary.txt\"\r\n"
                                                "Content-Transfer-Encoding: base64\r\n"
                                                "Content-Disposition: attachment; filename=\"binary.txt\"\r\n\r\nYQBi\r\n")));
}

TEST_F(AssemblyTest, PgpMimeSignedAndEncrypted)
{
    const ScopedSetting enPgpMime(EnPgpMime, 1);
    SetPgpAvailable(true);
    record->flags = ParsedMessageRecord::kMayCarryPgpFlag;
    record->body = q(u"署名した本文\r\n.dot");
    record->attachmentCount = 1;
    record->attachmentPaths[0] = file(QStringLiteral("body.sig"),
                                      "-----BEGIN PGP SIGNATURE-----\r\n\r\niQEz\r\n-----END PGP SIGNATURE-----\r\n");
    QString message = build();
    const QString boundary = boundaryOf(headerOf(message));
    EXPECT_TRUE(headerOf(message).contains(QStringLiteral("Content-Type: multipart/signed;\r\n\tprotocol=\"application/"
                                                          "pgp-signature\";\r\n\tmicalg=pgp-sha1;")));
    EXPECT_TRUE(message.contains(QStringLiteral("--") + boundary
                                 + QStringLiteral("\r\nContent-Type: text/plain; charset=ISO-2022-JP\r\n"
                                                  "Content-Transfer-Encoding: 7bit\r\n\r\n\x1b$B")));
    EXPECT_TRUE(message.contains(QStringLiteral("\r\n..dot")));
    EXPECT_TRUE(message.contains(QStringLiteral("Content-Type: application/pgp-signature\r\nContent-Transfer-Encoding: "
                                                "7bit\r\n\r\n-----BEGIN PGP SIGNATURE-----")));
    expectOneEndLine(message);

    record->attachmentPaths[0] = file(QStringLiteral("body.asc"), "-----BEGIN PGP MESSAGE-----\r\nhQEM\r\n");
    message = build();
    EXPECT_TRUE(headerOf(message).contains(QStringLiteral("Content-Type: multipart/encrypted;")));
    EXPECT_TRUE(message.contains(QStringLiteral("Content-Type: application/pgp-encrypted\r\n")));
    EXPECT_TRUE(message.contains(QStringLiteral("Content-Type: application/octet-stream\r\n")));
    SetPgpAvailable(false);
}

TEST_F(AssemblyTest, LocalCopiesOfTheText)
{
    const ScopedSetting outgoingTextCopy(DataFolders.outgoingTextCopy, folder.path() + QStringLiteral("/korvi$.tmp1"));
    MakeLocalMail = 1;
    record->body = QStringLiteral("body");
    const QString message = build();
    EXPECT_EQ(ReadAll(DataFolders.outgoingTextCopy), message.toLatin1());
    EXPECT_EQ(ReadAll(DataFolders.outgoingTextCopy + u'w').size(), message.size() * 2);
}

// A line break in an attachment's file name would split the uuencode begin line and put a "."
// line of its own after a bare LF.
TEST_F(AssemblyTest, UuencodeBeginLineKeepsTheNameOnOneLine)
{
    record->body = QStringLiteral("body");
    record->attachmentCount = 1;
    record->attachmentEncoding = 1;
    record->attachmentPaths[0] = file(QStringLiteral("a\n.\nRSET\r.bin"), "data");
    const QString message = build();
    ASSERT_FALSE(message.isEmpty());
    // "data" as uuencode(1) writes it: length character "$", then "9&%T80``".
    EXPECT_TRUE(message.contains(QStringLiteral("\r\n\r\nbegin 666 a . RSET .bin\r\n$9&%T80``\r\n`\r\nend\r\n")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("name=\"a . RSET .bin\"")));
    expectOnlyCrLfBreaks(message);
    expectOneEndLine(message);
}

// A lone CR ends a line as a lone LF does: the "." after it is doubled and the line end goes out
// as CR LF, in every kind of text the assembly writes.
TEST_F(AssemblyTest, LoneCrInABodyBecomesALineEnd)
{
    const QString text = QStringLiteral("first\r.\r\nsecond\n.\rlast");
    const QString stuffed = QStringLiteral("first\r\n..\r\nsecond\r\n..\r\nlast");
    struct Case {
        const char* name;
        const char* attachmentName;  // null: none
        bool textInBody;             // else in the attachment
        int jisAttachment;
    };
    const Case cases[] = {
        {"plain body", nullptr, true, 0},
        {"text part beside an attachment", "data.bin", true, 0},
        {"text attachment as ISO-2022-JP", "note.txt", false, 1},
        {"attached stored message", "old.eml", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JisAttachment = c.jisAttachment;
        record->body = c.textInBody ? text : QStringLiteral("see attached");
        record->attachmentCount = c.attachmentName ? 1 : 0;
        if (c.attachmentName)
            record->attachmentPaths[0] = file(QString::fromLatin1(c.attachmentName),
                                              c.textInBody ? QByteArray("data") : text.toLatin1());
        const QString message = build();
        ASSERT_FALSE(message.isEmpty());
        EXPECT_TRUE(message.contains(stuffed)) << message.toStdString();
        expectOnlyCrLfBreaks(message);
        expectOneEndLine(message);
    }
    // A Japanese body goes through the charset conversion first.
    record->attachmentCount = 0;
    record->body = q(u"日本\r.\r\n語");
    const QString message = build();
    EXPECT_TRUE(message.contains(QStringLiteral("\r\n..\r\n"))) << message.toStdString();
    expectOnlyCrLfBreaks(message);
}

// Identifiers taken from another message stay 7-bit on the wire, where each character is one
// byte: U+010A and U+010D would go out as LF and CR.
TEST_F(AssemblyTest, ContentIdStaysSevenBit)
{
    const QString image = file(QStringLiteral("a.gif"), "GIF89a");
    const QString part = TheSmtpManager().BuildAttachmentPart(&job, image, QStringLiteral("B"), 0,
                                                              q(u"id\u010D\u010AX-Injected: 1@example.jp"));
    EXPECT_TRUE(part.contains(QStringLiteral("\r\nContent-ID: <idX-Injected: 1@example.jp>\r\n"))) << part.toStdString();
    for (const QChar c : part)
        EXPECT_LT(c.unicode(), 0x80);
}

}  // namespace
