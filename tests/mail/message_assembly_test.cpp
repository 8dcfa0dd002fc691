/*
 * Builds complete outgoing messages with TheSmtpManager() and checks the text as it goes to the
 * server: header fields, MIME parts, transfer encodings, line ends and doubled dots. SetUp puts
 * global settings, an account job and a message record into a known state; a test then changes a
 * few of them, writes attachment files into a temporary folder and calls build(). An empty result
 * means that the message was refused. Settings, allowed inline images and PGP availability are
 * shared by the process, so a test's changes have to be put back, by a ScopedSetting, by TearDown
 * or by the test itself.
 */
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

using namespace Qt::StringLiterals;

namespace {

// The + 2 keeps the CR LF of the last header line, so a field can be matched together with its
// line end wherever it stands. Without an empty line indexOf gives -1 and just the first character
// comes back.
QString headerOf(const QString& message)
{
    return message.left(message.indexOf(u"\r\n\r\n"_s) + 2);
}

QString boundaryOf(const QString& header)
{
    static const QRegularExpression boundary(u"boundary=\"([^\"]+)\""_s);
    return boundary.match(header).captured(1);
}

// The lines of the transfer form: a line of one "." may only be the last one.
void expectOneEndLine(const QString& message)
{
    ASSERT_TRUE(message.endsWith(u"\r\n.\r\n"_s));
    // Splitting leaves the final "." and an empty string as the last two items, and i + 2 stops
    // short of both: "a", ".", "" has three items, of which just the first is checked.
    const QStringList lines = message.split(u"\r\n"_s);
    for (qsizetype i = 0; i + 2 < lines.size(); ++i)
        EXPECT_NE(lines[i], u"."_s) << "line " << i;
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
        EmlExt = u".eml"_s;
        MaxAttachmentFileMB = 30;
        EnHtmlSending = 1;
        JisAttachment = 0;
        EnableMessageRfc822 = 1;
        job.charsetCode = 0;
        job.transferEncoding = 0;
        record->sender = u"Sender <sender@example.jp>"_s;
        record->toCount = 1;
        record->to[0] = u"to@example.jp"_s;
        record->subject = u"Test"_s;
    }
    // The allowed images live in a shared manager and would let a later test send a file it did
    // not insert.
    void TearDown() override { TheFindReplaceManager().ClearAllowedInlineImages(); }
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.path() + u'/' + name;
        WriteAll(path, bytes);
        return path;
    }
    QString build() { return TheSmtpManager().BuildOutgoingMessage(&job, *record, QString(), QString()); }

    // These are built with the fixture, before SetUp writes its values, and go away after
    // TearDown, so they hold the settings from before the test.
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
    EXPECT_TRUE(message.endsWith(u"\r\n\r\n\r\n.\r\n"_s)) << "the empty line, then CR LF . CR LF";
    EXPECT_TRUE(
        headerOf(message).contains(u"Content-Type: text/plain; charset=us-ascii\r\n"
                                   "Content-Transfer-Encoding: 7bit\r\n"_s));
    EXPECT_TRUE(headerOf(message).contains(u"X-Mailer: Korvi-M Ver5.00\r\nMIME-Version: 1.0\r\n"_s));

    // Each line that starts with a dot gets one more: ".hidden", "." and "..two" become
    // "..hidden", ".." and "...two". The body has no final line end, so one is added before the
    // closing dot.
    record->body = u".hidden\r\nmiddle\r\n.\r\n..two"_s;
    message = build();
    EXPECT_TRUE(message.endsWith(u"\r\n\r\n..hidden\r\nmiddle\r\n..\r\n...two\r\n.\r\n"_s));
    expectOneEndLine(message);

    // A Japanese body without a final line end: ISO-2022-JP, 7bit, back in ASCII at the end.
    record->body = QString::fromUtf16(u"日本語");
    message = build();
    EXPECT_TRUE(headerOf(message).contains(u"charset=iso-2022-jp\r\nContent-Transfer-Encoding: 7bit"_s));
    EXPECT_TRUE(message.endsWith(u"\x1b(B\r\n.\r\n"_s));
}

TEST_F(AssemblyTest, StoredMessageAttachmentIsDotStuffed)
{
    // A "." line inside an attached message would end SMTP DATA and hand the rest to the server
    // as commands.
    record->body = u"see attached"_s;
    record->attachmentCount = 1;
    record->attachmentPaths[0] = file(u"old.eml"_s, "Subject: old\r\n\r\nline\r\n.\r\nQUIT\r\n");
    const QString message = build();
    ASSERT_FALSE(message.isEmpty());
    EXPECT_TRUE(message.contains(u"Content-Type: message/rfc822; name=\"old.eml\""_s));
    EXPECT_TRUE(message.contains(u"line\r\n..\r\nQUIT\r\n"_s));
    expectOneEndLine(message);
}

TEST_F(AssemblyTest, UnsendableAttachmentRefusesTheBuild)
{
    record->body = u"body"_s;
    record->attachmentCount = 2;
    record->attachmentPaths[0] = file(u"ok.bin"_s, "data");
    // One good file does not help: a single missing one refuses the whole message rather than
    // leaving the part out.
    record->attachmentPaths[1] = folder.path() + u"/missing.bin"_s;
    ModalRecorder boxes;
    EXPECT_TRUE(build().isEmpty());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.texts().front().contains(u"添付ファイルが存在しない"_s));

    // The limit is inclusive and counted in units of 1048576 bytes: 1048577 bytes are one too
    // many, 1048576 pass further down. The box count adds up over the builds, so it is 2 after
    // this one.
    MaxAttachmentFileMB = 1;
    record->attachmentPaths[1] = file(u"big.bin"_s, QByteArray(1048577, 'x'));
    EXPECT_TRUE(build().isEmpty());
    EXPECT_EQ(boxes.count(), 2);
    // A rebuild of stored messages shows no box but still does not build without the file.
    QuietBuild = 1;
    EXPECT_TRUE(build().isEmpty());
    // QuietBuild is not among the settings the fixture restores, so it is put back here.
    QuietBuild = 0;
    EXPECT_EQ(boxes.count(), 2);

    // Exactly at the limit, and an empty file, are fine.
    record->attachmentPaths[1] = file(u"limit.bin"_s, QByteArray(1048576, 'x'));
    record->attachmentPaths[0] = file(u"empty.bin"_s, QByteArray());
    const QString message = build();
    ASSERT_FALSE(message.isEmpty());
    // An empty file still makes a part: the header's last line end, the empty line, an empty
    // content line, then the next delimiter.
    EXPECT_TRUE(message.contains(u"filename=\"empty.bin\"\r\n\r\n\r\n--"_s));
}

TEST_F(AssemblyTest, BoundariesAreUniquePerMessageAndBuild)
{
    record->body = u"body"_s;
    record->attachmentCount = 1;
    record->attachmentPaths[0] = file(u"a.txt"_s, "text");
    const QRegularExpression form(u"^------------Boundary_[0-9a-zA-Z'()+_,\\-./:=?]{15}$"_s);
    EXPECT_TRUE(form.match(MakeMimeBoundary()).hasMatch());

    // Builds on several threads at once: each message uses the boundary of its own header.
    constexpr int kThreads = 4;
    constexpr int kEach = 25;
    // Sized before the threads start, and each thread appends to its own list, so no lock is
    // needed. t is captured by value because the loop goes on changing it.
    std::vector<QStringList> built(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                // Header and body come from two calls, with other threads building in between; the
                // body still has to use the boundary its header announced.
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
            // Two delimiters open the text part and the attachment. The closing one has "--"
            // before its line end, so this search does not count it.
            EXPECT_EQ(message.count(u"--"_s + boundary + u"\r\n"_s), 2);
            EXPECT_TRUE(message.contains(u"--"_s + boundary + u"--\r\n.\r\n"_s));
        }
    }
    EXPECT_EQ(boundaries.size(), kThreads * kEach);
}

TEST_F(AssemblyTest, NoFieldInjectsHeaderLines)
{
    // Left as it stands, this value would end its field at the first CR LF and start two new
    // header lines.
    const QString hostile = u"x\r\nBcc: victim@example.org\r\nX-Injected: 1"_s;
    record->subject = hostile;
    record->sender = hostile + u" <a@example.jp>"_s;
    record->to[0] = hostile;
    record->ccCount = 1;
    record->cc[0] = hostile;
    record->references = hostile;
    record->parentId = hostile;
    record->body = u"body"_s;
    record->attachmentCount = 1;
    record->attachmentPaths[0] = file(u"x\nX-Injected: 1.txt"_s, "data");
    job.makeMessageId = true;
    const QString message
        = TheSmtpManager().BuildOutgoingMessage(&job, *record, QString(), u"Date: now\r\nX-Injected: 1\r\n"_s);
    ASSERT_FALSE(message.isEmpty());
    const QStringList lines = message.split(u"\r\n"_s);
    // The words may stay inside a field's value; what counts is that no line starts with them.
    for (const QString& line : lines) {
        EXPECT_FALSE(line.startsWith(u"X-Injected"_s)) << line.toStdString();
        EXPECT_FALSE(line.startsWith(u"Bcc: victim"_s)) << line.toStdString();
    }
}

TEST_F(AssemblyTest, InlineImagesOnlyFromTheComposition)
{
    const QString inserted = file(u"inserted.gif"_s, "GIF89a-inserted");
    const QString secret = file(u"secret.gif"_s, "GIF89a-secret");
    record->flags = ParsedMessageRecord::kHtmlSendingFlag;
    // None of these three sources was registered with AllowInlineImage: an absolute path, a
    // relative one and a content id. The first names a file that does exist, so its absence from
    // the message is not due to a missing file.
    record->body = u"<html><body bgcolor=white><p>hi</p><img src=\"file://"_s + secret
                   + u"\"><img src=\"../../secret.gif\"><img src=\"cid:abc\"></body></html>"_s;
    EXPECT_FALSE(TheFindReplaceManager().HasLocalInlineImages(record->body));
    QString message = build();
    EXPECT_TRUE(headerOf(message).contains(u"multipart/alternative"_s));
    EXPECT_FALSE(message.contains(u"R0dAUIeeAALnE4OfhZ"_s));  // base64 of the secret file
    EXPECT_TRUE(message.contains(u"src=\"file://"_s + secret));

    // The image the user inserted travels as a related part with a content id.
    TheFindReplaceManager().AllowInlineImage(inserted);
    record->body.replace(u"<p>hi</p>"_s, u"<p>hi</p><img src=\"file://"_s + inserted + u"\">"_s);
    message = build();
    EXPECT_TRUE(headerOf(message).contains(u"multipart/related"_s));
    EXPECT_TRUE(message.contains(u"R0lGODlhLWluc2VydGVk"_s));  // base64 of "GIF89a-inserted"
    EXPECT_FALSE(message.contains(u"R0dAUIeeAALnE4OfhZ"_s));
    // Four images now stand in the body and one is allowed, so there is a single Content-ID.
    EXPECT_EQ(message.count(u"Content-ID: <"_s), 1);
    EXPECT_TRUE(message.contains(u"src=\"cid:"_s));
    expectOneEndLine(message);

    // The images of a message shown from its folder may go out with the reply: those inside the
    // folder only.
    TheFindReplaceManager().ClearAllowedInlineImages();
    QDir().mkpath(folder.path() + u"/msg"_s);
    const QString own = file(u"msg/own.gif"_s, "GIF89a-own");
    // Called for what it leaves behind: showing a message registers the images of its folder as
    // allowed. "../secret.gif" exists as well, but leads out of msg.
    TheFindReplaceManager().RewriteImagesForDisplay(u"<img src=\"own.gif\"><img src=\"../secret.gif\">"_s, nullptr,
                                                    folder.path() + u"/msg"_s, nullptr);
    EXPECT_TRUE(TheFindReplaceManager().IsInlineImageAllowed(own));
    EXPECT_FALSE(TheFindReplaceManager().IsInlineImageAllowed(secret));
}

TEST_F(AssemblyTest, JisTextAttachmentWithZeroByteGoesAsBase64)
{
    JisAttachment = 1;
    record->body = u"body"_s;
    record->attachmentCount = 2;
    record->attachmentPaths[0] = file(u"plain.txt"_s, "abc\r\n");
    // The length is given because a C string would end at the zero byte. The three bytes 61 00 62
    // are YQBi in base64, and the part carries no charset.
    record->attachmentPaths[1] = file(u"binary.txt"_s, QByteArray("a\0b", 3));
    const QString message = build();
    EXPECT_TRUE(
        message.contains(u"Content-Type: text/plain; charset=ISO-2022-JP; name=\"plain.txt\"\r\n"
                         "Content-Transfer-Encoding: 7bit\r\n\r\nabc\r\n"_s));
    EXPECT_TRUE(
        message.contains(u"Content-Type: text/plain; name=\"binary.txt\"\r\n"
                         "Content-Transfer-Encoding: base64\r\n"
                         "Content-Disposition: attachment; filename=\"binary.txt\"\r\n\r\nYQBi\r\n"_s));
}

TEST_F(AssemblyTest, PgpMimeSignedAndEncrypted)
{
    const ScopedSetting enPgpMime(EnPgpMime, 1);
    // PGP availability has no ScopedSetting here, so the last line of the test switches it off
    // again.
    SetPgpAvailable(true);
    record->flags = ParsedMessageRecord::kMayCarryPgpFlag;
    record->body = QString::fromUtf16(u"署名した本文\r\n.dot");
    record->attachmentCount = 1;
    // A signature as the attachment makes the message multipart/signed, with the body as a text
    // part of its own; an encrypted message as the attachment, further down, makes it
    // multipart/encrypted.
    record->attachmentPaths[0]
        = file(u"body.sig"_s, "-----BEGIN PGP SIGNATURE-----\r\n\r\niQEz\r\n-----END PGP SIGNATURE-----\r\n");
    QString message = build();
    const QString boundary = boundaryOf(headerOf(message));
    EXPECT_TRUE(
        headerOf(message).contains(u"Content-Type: multipart/signed;\r\n\tprotocol=\"application/"
                                   "pgp-signature\";\r\n\tmicalg=pgp-sha1;"_s));
    EXPECT_TRUE(message.contains(u"--"_s + boundary
                                 + u"\r\nContent-Type: text/plain; charset=ISO-2022-JP\r\n"
                                   "Content-Transfer-Encoding: 7bit\r\n\r\n\x1b$B"_s));
    // The doubled dot does not spoil the signature: the receiving side of SMTP takes it off again.
    EXPECT_TRUE(message.contains(u"\r\n..dot"_s));
    EXPECT_TRUE(
        message.contains(u"Content-Type: application/pgp-signature\r\nContent-Transfer-Encoding: "
                         "7bit\r\n\r\n-----BEGIN PGP SIGNATURE-----"_s));
    expectOneEndLine(message);

    record->attachmentPaths[0] = file(u"body.asc"_s, "-----BEGIN PGP MESSAGE-----\r\nhQEM\r\n");
    message = build();
    EXPECT_TRUE(headerOf(message).contains(u"Content-Type: multipart/encrypted;"_s));
    EXPECT_TRUE(message.contains(u"Content-Type: application/pgp-encrypted\r\n"_s));
    EXPECT_TRUE(message.contains(u"Content-Type: application/octet-stream\r\n"_s));
    SetPgpAvailable(false);
}

TEST_F(AssemblyTest, LocalCopiesOfTheText)
{
    // The copies go into the temporary folder. The first holds one byte for each character; the
    // second, with a w after its name, two bytes for each and nothing more.
    const ScopedSetting outgoingTextCopy(DataFolders.outgoingTextCopy, folder.path() + u"/korvi$.tmp1"_s);
    MakeLocalMail = 1;
    record->body = u"body"_s;
    const QString message = build();
    EXPECT_EQ(ReadAll(DataFolders.outgoingTextCopy), message.toLatin1());
    EXPECT_EQ(ReadAll(DataFolders.outgoingTextCopy + u'w').size(), message.size() * 2);
}

// A line break in an attachment's file name would split the uuencode begin line and put a "."
// line of its own after a bare LF.
TEST_F(AssemblyTest, UuencodeBeginLineKeepsTheNameOnOneLine)
{
    record->body = u"body"_s;
    record->attachmentCount = 1;
    record->attachmentEncoding = 1;
    // Each CR or LF in the name becomes one space, in the begin line as in the name parameter.
    record->attachmentPaths[0] = file(u"a\n.\nRSET\r.bin"_s, "data");
    // The four bytes give the length character 32 + 4 = 36, "$". The first three, 64 61 74, split
    // into the six-bit values 25, 6, 5 and 52; adding 32 gives "9&%T". A value of zero is written
    // as a grave accent, which also stands alone on the line that ends the data.
    const QString message = build();
    ASSERT_FALSE(message.isEmpty());
    // "data" as uuencode(1) writes it: length character "$", then "9&%T80``".
    EXPECT_TRUE(message.contains(u"\r\n\r\nbegin 666 a . RSET .bin\r\n$9&%T80``\r\n`\r\nend\r\n"_s))
        << message.toStdString();
    EXPECT_TRUE(message.contains(u"name=\"a . RSET .bin\""_s));
    expectOnlyCrLfBreaks(message);
    expectOneEndLine(message);
}

// A lone CR ends a line as a lone LF does: the "." after it is doubled and the line end goes out
// as CR LF, in every kind of text the assembly writes.
TEST_F(AssemblyTest, LoneCrInABodyBecomesALineEnd)
{
    // Four breaks of three kinds: CR, CR LF, LF, CR. Each becomes one CR LF, so the pair must not
    // count as two breaks, and the dots after the lone CR and the lone LF are both doubled.
    const QString text = u"first\r.\r\nsecond\n.\rlast"_s;
    const QString stuffed = u"first\r\n..\r\nsecond\r\n..\r\nlast"_s;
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
        record->body = c.textInBody ? text : u"see attached"_s;
        // One record serves all the cases, so the count is set each time, back to 0 where no
        // attachment is wanted.
        record->attachmentCount = c.attachmentName ? 1 : 0;
        if (c.attachmentName)
            record->attachmentPaths[0]
                = file(QString::fromLatin1(c.attachmentName), c.textInBody ? QByteArray("data") : text.toLatin1());
        const QString message = build();
        ASSERT_FALSE(message.isEmpty());
        EXPECT_TRUE(message.contains(stuffed)) << message.toStdString();
        expectOnlyCrLfBreaks(message);
        expectOneEndLine(message);
    }
    // A Japanese body goes through the charset conversion first.
    record->attachmentCount = 0;
    // The search needs the dots right after CR LF, so the shift back to ASCII has to come before
    // the line end, not after it.
    record->body = QString::fromUtf16(u"日本\r.\r\n語");
    const QString message = build();
    EXPECT_TRUE(message.contains(u"\r\n..\r\n"_s)) << message.toStdString();
    expectOnlyCrLfBreaks(message);
}

// Identifiers taken from another message stay 7-bit on the wire, where each character is one
// byte: U+010A and U+010D would go out as LF and CR.
TEST_F(AssemblyTest, ContentIdStaysSevenBit)
{
    const QString image = file(u"a.gif"_s, "GIF89a");
    // Characters beyond 7 bits are dropped, not replaced, so "id" and "X-Injected" close up on one
    // line. The loop then covers the whole part, not just this field.
    const QString part = TheSmtpManager().BuildAttachmentPart(
        &job, image, u"B"_s, 0, QString::fromUtf16(u"id\u010D\u010AX-Injected: 1@example.jp"));
    EXPECT_TRUE(part.contains(u"\r\nContent-ID: <idX-Injected: 1@example.jp>\r\n"_s)) << part.toStdString();
    for (const QChar c : part)
        EXPECT_LT(c.unicode(), 0x80);
}

}  // namespace
