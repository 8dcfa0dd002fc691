// Every message the assembly builds is read back by an independent reader, Python's standard
// email package (tests/mail/parse_outgoing_message.py), to the same recipients, subject, body
// text and attachment bytes, with no header line over 76 characters and a sound transfer form.

#include "mail/smtp_manager.h"

#include "foundation/mailer_settings.h"
#include "mail/html_image_references.h"
#include "mail/outgoing_header_lines.h"
#include "mail/parsed_message_record.h"
#include "support/child_process.h"
#include "support/scoped_setting.h"
#include "support/test_files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The data directory macro must be a string literal, since the relative part is joined to it by
// the compiler. The script lies one level above that directory.
const QString kCheckerScript = QString::fromUtf8(KORVI_TEST_DATA "/../parse_outgoing_message.py");

// The reports of the files, in order.
QJsonArray readBack(const QStringList& messagePaths)
{
    QByteArray output;
    QByteArray errors;
    // One Python process reads all the messages, with the script as its first argument and the
    // message files after it. A failed run is recorded here and gives an empty array, so the
    // caller's size check then ends the test.
    if (!peers::RunProgram(u"python3"_s, QStringList{kCheckerScript} + messagePaths, QString(), &output, &errors)) {
        ADD_FAILURE() << "checker failed: " << errors.toStdString();
        return {};
    }
    // Output that is not valid JSON gives a null document and so an empty array, which the
    // caller's size check also catches.
    return QJsonDocument::fromJson(output).array();
}

// Text as the reader hands it back: LF line ends, no line end at the very end.
QString normalised(QString text)
{
    // Pairs become single LFs first, so the loop below needs to look for only one character.
    text.replace(u"\r\n"_s, u"\n"_s);
    // Every LF at the end goes, so a difference in the number of blank lines at the end of a body
    // is not noticed: "end\r\n\r\n" and "end" compare equal.
    while (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

// Lower-case hex, so the checker must report its digests in the same form to match.
QString sha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Selects what the test adds to a case: Plain gets an overlong last line, the Html kinds set the
// HTML flag, and the kinds with attachments fill the attachment list.
enum class Content { Plain, Attachments, Html, HtmlWithImage, HtmlWithImageAndAttachments };

struct RoundTripCase {
    const char* name;
    int charsetCode;
    int transferEncoding;
    const char16_t* body;
    const char16_t* subject;
    Content content;
    // Rows that leave this out get 0. A row with another value is sent without the stored message
    // among its attachments.
    int attachmentEncoding = 0;
};

// Lines that begin with one and with two dots must come back unchanged, which fails if dot
// stuffing is left out or undone wrongly. The last line has no line end.
const char16_t kJapanese[] = u"日本語の本文です。\r\n.で始まる行\r\n..二つの点\r\n最後の行";
const char16_t kKorean[] = u"한국어 본문입니다.\r\n.점으로 시작하는 줄\r\n日本語も少し\r\n끝";
// 44 characters, so at least 88 bytes in a two-byte charset: it cannot fit in a 76-character
// header line and has to be folded.
const char16_t kJapaneseSubject[]
    = u"会議の議事録と次回の予定について（第三回）長い件名が七十六文字を超えても正しく読めること";
const char16_t kKoreanSubject[] = u"회의록과 다음 일정에 대하여 긴 제목이 여러 줄로 나뉘어도 읽을 수 있는지 확인합니다";

// The name only labels failures; the codes beside it go into the account settings unchanged.
// Japanese and Korean bodies both appear with charset code 0, so that code is tried with texts of
// different character sets.
const RoundTripCase kCases[] = {
    {"ascii 7bit", 0, 0, u"Hello\r\n.dot line\r\n\r\nend\r\n", u"Plain subject", Content::Plain},
    {"iso-2022-jp 7bit", 0, 0, kJapanese, kJapaneseSubject, Content::Plain},
    {"utf-8 quoted-printable (automatic)", 0, 0, kKorean, kKoreanSubject, Content::Plain},
    {"utf-8 base64", 1, 1, kKorean, kKoreanSubject, Content::Plain},
    {"utf-8 fixed quoted-printable", 34, 2, kKorean, kJapaneseSubject, Content::Plain},
    {"utf-7", 2, 0, kKorean, kKoreanSubject, Content::Plain},
    {"shift_jis base64", 37, 1, kJapanese, kJapaneseSubject, Content::Plain},
    {"shift_jis 8bit", 37, 0, kJapanese, kJapaneseSubject, Content::Plain},
    {"shift_jis quoted-printable", 37, 2, kJapanese, kJapaneseSubject, Content::Plain},
    {"iso-2022-jp with attachments", 0, 0, kJapanese, kJapaneseSubject, Content::Attachments},
    {"utf-8 base64 with attachments", 1, 1, kKorean, kKoreanSubject, Content::Attachments},
    {"uuencoded attachments", 0, 0, kJapanese, kJapaneseSubject, Content::Attachments, 1},
    {"html", 0, 0, u"<html><body bgcolor=white><p>日本語の<b>HTML</b></p>\r\n<p>.次の段落</p></body></html>",
     kJapaneseSubject, Content::Html},
    {"html with an inline image, utf-8 base64", 1, 1,
     u"<html><body bgcolor=white><p>한국어 HTML</p><img src=\"IMAGE\"></body></html>", kKoreanSubject,
     Content::HtmlWithImage},
    {"html with an inline image and attachments", 0, 2,
     u"<html><body bgcolor=white><p>日本語</p><img src=\"IMAGE\"><p>後</p></body></html>", kJapaneseSubject,
     Content::HtmlWithImageAndAttachments},
};

class RoundTripTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        EmlExt = u".eml"_s;
        EnHtmlSending = 1;

        QByteArray allBytes;
        // 40 runs of all 256 byte values, 10,240 bytes in all, so NUL, lone CR, lone LF and bytes
        // above 127 must all survive the transfer encoding.
        for (int i = 0; i < 256 * 40; ++i)
            allBytes += char(i % 256);
        binary = write(u"all-bytes.bin"_s, allBytes);
        japaneseName = write(QString::fromUtf16(u"日本語の長い名前の添付ファイルを送るときの試験用の文書です.pdf"),
                             "%PDF-1.4\r\n.\r\nbody");
        // The body holds a line of a single dot followed by QUIT. Unstuffed, that dot would end
        // the SMTP data and the rest would be read as a command.
        storedMessage
            = write(u"stored.eml"_s,
                    "Subject: stored\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\nfirst\r\n.\r\nQUIT\r\n");
        // The length is given because a QByteArray built from a plain C string would stop at the
        // first NUL, after 7 bytes.
        image = write(u"picture.gif"_s, QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 13));
        TheFindReplaceManager().AllowInlineImage(image);
    }
    // The list of allowed images belongs to the manager, not to this fixture, so it is emptied
    // here to keep this test's path from reaching later tests.
    void TearDown() override { TheFindReplaceManager().ClearAllowedInlineImages(); }
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.path() + u'/' + name;
        WriteAll(path, bytes);
        return path;
    }

    // Members are constructed before SetUp runs, so these guards are given the settings before
    // SetUp assigns them.
    const ScopedSetting<QString> emlExt_{EmlExt};
    const ScopedSetting<int> htmlSending_{EnHtmlSending};
    // Deleted with the fixture, after the test body has ended, so the attachments and built
    // messages can still be read while the reports are checked.
    QTemporaryDir folder;
    QString binary;
    QString japaneseName;
    QString storedMessage;
    QString image;
};

// Keeps what a message was built from until the checker has run over the whole batch. The form
// pointer stays valid because it points into the static case table.
struct BuiltCase {
    const RoundTripCase* form;
    std::shared_ptr<ParsedMessageRecord> record;
    QString body;
    QList<QString> attached;
    QString path;
};

// Works in two passes: the first builds and writes a message for each case, the second compares
// the reports with the inputs. The checker runs once between them.
TEST_F(RoundTripTest, EveryFormReadsBack)
{
    std::vector<BuiltCase> built;
    QStringList paths;
    for (const RoundTripCase& c : kCases) {
        SCOPED_TRACE(c.name);
        OutgoingAccountSettings job;
        job.charsetCode = c.charsetCode;
        job.transferEncoding = c.transferEncoding;
        auto record = std::make_shared<ParsedMessageRecord>();
        record->sender = QString::fromUtf16(u"\"差出人 太郎\" <sender@example.jp>");
        record->toCount = 3;
        record->to[0] = QString::fromUtf16(u"山田 太郎 <taro@example.jp>");
        // The comma stands inside a quoted name. Splitting the list there would give four
        // recipients instead of three.
        record->to[1] = QString::fromUtf16(u"\"鈴木, 花子\" <hanako@example.jp>");
        record->to[2] = u"plain@example.jp"_s;
        // Thirty addresses of 24 or 25 characters make 740 characters before separators, so the Cc
        // field must be folded over many lines.
        record->ccCount = 30;
        for (int i = 0; i < 30; ++i)
            record->cc[i] = u"member%1@lists.example.jp"_s.arg(i);
        record->subject = QString::fromUtf16(c.subject);
        QString body = QString::fromUtf16(c.body);
        // A line far longer than 7bit and 8bit may carry.
        if (c.content == Content::Plain)
            body += u"\r\n"_s + QString(1500, u'x') + QString::fromUtf16(u"長");
        // Done before the body is stored, so the record and the later comparison use the same
        // text. Bodies without the placeholder stay as they are.
        body.replace(u"IMAGE"_s, u"file://"_s + image);
        record->body = body;
        const bool html = c.content == Content::Html || c.content == Content::HtmlWithImage
                          || c.content == Content::HtmlWithImageAndAttachments;
        if (html)
            record->flags = ParsedMessageRecord::kHtmlSendingFlag;
        QList<QString> attached;
        if (c.content == Content::Attachments || c.content == Content::HtmlWithImageAndAttachments) {
            attached = {binary, japaneseName};
            if (c.attachmentEncoding == 0)
                attached.append(storedMessage);
        }
        record->attachmentCount = int(attached.size());
        for (qsizetype i = 0; i < attached.size(); ++i)
            record->attachmentPaths[i] = attached[i];
        record->attachmentEncoding = c.attachmentEncoding;

        const QString message = TheSmtpManager().BuildOutgoingMessage(&job, *record, QString(), QString());
        ASSERT_FALSE(message.isEmpty());
        const QString path = folder.path() + u"/message%1.txt"_s.arg(paths.size());
        // Latin-1 writes one byte for each character. The message must therefore already be in its
        // transfer form, as a character above U+00FF would be written as a question mark.
        WriteAll(path, message.toLatin1());
        paths.append(path);
        built.push_back({&c, record, body, attached, path});
    }

    const QJsonArray reports = readBack(paths);
    // Reports are matched to cases by position alone, so a differing count has to stop the test
    // before any indexing.
    ASSERT_EQ(reports.size(), qsizetype(built.size()));
    for (std::size_t n = 0; n < built.size(); ++n) {
        const RoundTripCase& c = *built[n].form;
        SCOPED_TRACE(c.name);
        const ParsedMessageRecord* record = built[n].record.get();
        const QString& body = built[n].body;
        const QList<QString>& attached = built[n].attached;
        const bool html = c.content == Content::Html || c.content == Content::HtmlWithImage
                          || c.content == Content::HtmlWithImageAndAttachments;
        const QJsonObject report = reports[qsizetype(n)].toObject();

        EXPECT_EQ(report[u"transfer_problems"].toArray().size(), 0) << QJsonDocument(report).toJson().toStdString();
        EXPECT_EQ(report[u"long_header_lines"].toArray().size(), 0) << QJsonDocument(report).toJson().toStdString();
        EXPECT_EQ(report[u"defects"].toArray().size(), 0)
            << QJsonDocument(report[u"defects"].toArray()).toJson().toStdString();
        EXPECT_EQ(report[u"subject"].toString(), record->subject);
        const QJsonArray from = report[u"from"].toArray();
        ASSERT_EQ(from.size(), 1);
        EXPECT_EQ(from[0].toArray()[0].toString(), QString::fromUtf16(u"差出人 太郎"));
        const QJsonArray to = report[u"to"].toArray();
        ASSERT_EQ(to.size(), 3);
        EXPECT_EQ(to[0].toArray()[0].toString(), QString::fromUtf16(u"山田 太郎"));
        EXPECT_EQ(to[0].toArray()[1].toString(), u"taro@example.jp"_s);
        EXPECT_EQ(to[1].toArray()[0].toString(), QString::fromUtf16(u"鈴木, 花子"));
        EXPECT_EQ(to[1].toArray()[1].toString(), u"hanako@example.jp"_s);
        EXPECT_EQ(to[2].toArray()[1].toString(), u"plain@example.jp"_s);
        EXPECT_EQ(report[u"cc"].toArray().size(), 30);
        EXPECT_EQ(report[u"cc"].toArray()[29].toArray()[1].toString(), u"member29@lists.example.jp"_s);

        if (html) {
            // The text part is checked for one word only, since it need not repeat the HTML
            // source. The HtmlWithImage case is the Korean one.
            EXPECT_TRUE(report[u"text"].toString().contains(
                QString::fromUtf16(c.content == Content::HtmlWithImage ? u"한국어" : u"日本語")));
            QString expectedHtml = normalised(body);
            const QString sentHtml = normalised(report[u"html"].toString());
            if (c.content != Content::Html) {
                const qsizetype cid = sentHtml.indexOf(u"cid:"_s);
                ASSERT_GE(cid, 0);
                // The id runs from after "cid:" to the closing quote. With "cid:" at 10 and the
                // quote at 18, it starts at 14 and has 18 - 10 - 4 = 4 characters.
                const QString id = sentHtml.mid(cid + 4, sentHtml.indexOf(u'"', cid) - cid - 4);
                // The id is not known before the message is built, so the one sent is put into the
                // expected HTML, which can then be compared whole.
                expectedHtml.replace(u"file://"_s + image, u"cid:"_s + id);
                bool found = false;
                for (const QJsonValue& part : report[u"attachments"].toArray()) {
                    // The Content-ID field carries angle brackets that the cid: reference in the
                    // HTML does not.
                    if (part[u"content_id"].toString() == u'<' + id + u'>') {
                        found = true;
                        EXPECT_EQ(part[u"sha256"].toString(), sha256(ReadAll(image)));
                    }
                }
                EXPECT_TRUE(found) << "inline image part";
            }
            EXPECT_EQ(sentHtml, expectedHtml);
        } else {
            EXPECT_EQ(normalised(report[u"text"].toString()), normalised(body));
        }

        for (const QString& file : attached) {
            bool found = false;
            for (const QJsonValue& part : report[u"attachments"].toArray()) {
                // Parts are found by file name without the folder, so a name damaged in encoding
                // shows up below as a missing attachment.
                if (part[u"filename"].toString() != QFileInfo(file).fileName())
                    continue;
                found = true;
                if (file == storedMessage) {
                    EXPECT_EQ(part[u"content_type"].toString(), u"message/rfc822"_s);
                    // Compared as text without the stored header. The single dot must come back as
                    // one dot, not two.
                    EXPECT_EQ(normalised(part[u"text"].toString()), u"first\n.\nQUIT"_s);
                } else {
                    EXPECT_EQ(part[u"sha256"].toString(), sha256(ReadAll(file))) << file.toStdString();
                }
            }
            EXPECT_TRUE(found) << "attachment " << file.toStdString() << "\n"
                               << QJsonDocument(report).toJson().toStdString();
        }
    }
}

}  // namespace
