/*
 * Checks how received message text becomes a ParsedMessageRecord and what is done with such
 * records afterwards: copying, clearing, dropping attachments and putting an HTML body in place of
 * the text. Many tests send raw bytes through parseBytes, which makes one character of each byte;
 * the record keeps the fields undecoded, and decoded, nameOf and addressOf make them comparable.
 * The parser reads global settings, so they have to be set before the call. HtmlMessageFolder adds
 * a real attachment folder on disk, because finding an HTML body depends on which files exist.
 */
#include "mail/parsed_message_record.h"

#include "foundation/address_text.h"
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "fake_mail_services.h"
#include "mail/job_state.h"
#include "mail/mail_manager.h"
#include "support/scoped_setting.h"
#include "support/scoped_install.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kCorpus = QString::fromUtf8(KORVI_TEST_DATA "/corpus/");

// A file that cannot be opened gives an empty array. The parser answers false for empty text and
// leaves nothing to compare, so a missing fixture shows up as a failed check.
QByteArray readFixture(const QString& name)
{
    QFile file(kCorpus + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Settings the parser reads, set for one test and put back after it.
struct SettingsScope {
    // The members are bound to the globals and offer no way to set them here, so a test that needs
    // particular values assigns the globals itself after creating the scope.
    const ScopedSetting<int> multiIds{MultiMessageIdCount}, prior{PriorNewsgroups}, level{AheaderCheckLevel},
        encode{EncodeType};
};

// The pointer makes the struct movable but not copyable. Assigning a new result replaces the whole
// record, so a second parse in the same test starts without remains of the first. ok is the
// parser's own answer.
struct Parsed {
    std::unique_ptr<ParsedMessageRecord> record = std::make_unique<ParsedMessageRecord>();
    bool ok = false;
};

// Undecoded message text: every character holds one byte, as received.
Parsed parseBytes(const QByteArray& bytes, bool keepThreadIds = true)
{
    // fromLatin1 gives each byte the character of the same number, NUL included, so the parser
    // gets everything that was received. With keepThreadIds false the parser prepares the thread
    // ids for a reply instead of reporting those of the message.
    CMailManeger manager;
    Parsed parsed;
    parsed.ok = manager.ParseMessageHeader(QString::fromLatin1(bytes), *parsed.record, true, keepThreadIds);
    return parsed;
}

QString decoded(const QString& undecoded)
{
    // toLatin1 reverses the mapping made in parseBytes and restores the received bytes, which the
    // decoder needs to read encoded words and 8-bit text.
    return CMailManeger().DecodeHeaderTextA(undecoded.toLatin1());
}

QString nameOf(const QString& display)
{
    // The text is decoded first and split afterwards, so the name comes out in readable form. The
    // address is needed only to satisfy the call.
    QString address, name;
    SplitNameAndAddress(decoded(display), address, name);
    return name;
}

QString addressOf(const QString& display)
{
    return ExtractMailAddress(decoded(display));
}

// Generated messages: the record holds, once decoded, what Python put into each message.
TEST(ParsedMessageCorpus, GeneratedMessagesGiveTheValuesPutIn)
{
    SettingsScope settings;
    // A count of 1 cuts the references down to the last id, as ThreadIdentifiers shows. 50 leaves
    // room to compare the full lists the messages were made with.
    MultiMessageIdCount = 50;
    QFile file(kCorpus + "expectations.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonArray expectations = QJsonDocument::fromJson(file.readAll()).array();
    // Broken JSON gives an empty array, and the loop below would then pass without checking a
    // single message. The lower bound turns that into a failure.
    ASSERT_GE(expectations.size(), 200);
    for (const QJsonValue& value : expectations) {
        const QJsonObject expect = value.toObject();
        const QString fileName = expect["file"].toString();
        // Adds the file name to each failure in this round, since the checks below would otherwise
        // not tell which message they belong to.
        SCOPED_TRACE(fileName.toStdString());
        const Parsed parsed = parseBytes(readFixture(fileName));
        ASSERT_TRUE(parsed.ok);
        const ParsedMessageRecord& record = *parsed.record;
        EXPECT_EQ(decoded(record.subject), expect["subject"].toString());
        EXPECT_EQ(addressOf(record.sender), expect["from_address"].toString());
        EXPECT_EQ(nameOf(record.sender), expect["from_name"].toString());
        const auto checkList = [](const QString* list, int count, const QJsonArray& expected) {
            // An ASSERT leaves only the function it stands in, here the lambda, so a wrong count
            // skips this list while the remaining checks of the message still run. It also keeps
            // the loop from reading entries that are not there.
            ASSERT_EQ(count, expected.size());
            for (int i = 0; i < count; ++i) {
                // Each expected entry is a pair, the name at index 0 and the address at index 1.
                EXPECT_EQ(nameOf(list[i]), expected[i].toArray()[0].toString()) << list[i].toStdString();
                EXPECT_EQ(addressOf(list[i]), expected[i].toArray()[1].toString()) << list[i].toStdString();
            }
        };
        checkList(record.to, record.toCount, expect["to"].toArray());
        checkList(record.cc, record.ccCount, expect["cc"].toArray());
        EXPECT_EQ(record.date, expect["date"].toString());
        EXPECT_EQ(record.messageId, expect["message_id"].toString());
        EXPECT_EQ(record.parentId, expect["in_reply_to"].toString());
        EXPECT_EQ(record.references, expect["references"].toString());
        EXPECT_EQ(record.replyToCount, 0);
        EXPECT_EQ(record.bccCount, 0);
    }
}

// By hand: the forms generators do not make.
TEST(ParsedMessageCorpus, HandMadeMessages)
{
    SettingsScope settings;
    {
        SCOPED_TRACE("duplicated fields: the first one counts");
        const Parsed p = parseBytes(readFixture("duplicated-fields.eml"));
        EXPECT_EQ(p.record->subject, "first");
        ASSERT_EQ(p.record->toCount, 1);
        EXPECT_EQ(p.record->to[0], "a@example.com");
        // The comma inside the quotes belongs to the name, so the sender stays whole, quotes
        // included.
        EXPECT_EQ(p.record->sender, "\"Yamada, Taro\" <taro@example.jp>");
    }
    {
        SCOPED_TRACE("reply-to without from");
        const Parsed p = parseBytes(readFixture("reply-to-without-from.eml"));
        EXPECT_TRUE(p.record->sender.isEmpty());
        ASSERT_EQ(p.record->replyToCount, 1);
        EXPECT_EQ(p.record->replyTo[0], "reply@example.jp");
    }
    {
        SCOPED_TRACE("8-bit Shift_JIS header");
        const Parsed p = parseBytes(readFixture("8bit-shift-jis-header.eml"));
        // The header carries raw Shift_JIS bytes without an encoded word. They survive in the
        // record one character per byte and become readable only through decoded.
        EXPECT_EQ(decoded(p.record->subject), QString::fromUtf8("日本語"));
        EXPECT_EQ(nameOf(p.record->sender), QString::fromUtf8("山田"));
        EXPECT_EQ(addressOf(p.record->sender), "taro@example.jp");
    }
    {
        SCOPED_TRACE("broken encoded words keep the addresses");
        const Parsed p = parseBytes(readFixture("broken-encoded-words.eml"));
        EXPECT_EQ(addressOf(p.record->sender), "taro@example.jp");
        // The record holds the subject undecoded, so the opening of the broken encoded word is
        // still there. Damage in a name or subject must not cost the address or the recipient
        // count.
        EXPECT_TRUE(p.record->subject.startsWith("=?UTF-8?B?"));
        ASSERT_EQ(p.record->toCount, 1);
    }
    {
        SCOPED_TRACE("NUL bytes in the header and body");
        const Parsed p = parseBytes(readFixture("header-with-nul.eml"));
        // The length is passed because a plain C string would end at the NUL and leave only "a".
        // The body check below does the same with 7: four letters, the NUL, CR and LF.
        EXPECT_EQ(p.record->subject, QString::fromLatin1("a\0b", 3));
        EXPECT_EQ(p.record->messageId, "<nul@example.jp>");
        EXPECT_EQ(p.record->body, QString::fromLatin1("body\0\r\n", 7));
    }
    {
        SCOPED_TRACE("no empty line: no header");
        const Parsed p = parseBytes(readFixture("header-without-empty-line.eml"));
        // Parsing still succeeds here, so ok alone does not mean that any field was found.
        EXPECT_TRUE(p.ok);
        EXPECT_TRUE(p.record->sender.isEmpty());
        EXPECT_TRUE(p.record->subject.isEmpty());
    }
    {
        SCOPED_TRACE("news article: newsgroups and followup-to, dot-stuffing undone");
        const Parsed p = parseBytes(readFixture("news-article.eml"));
        // For an article the newsgroups take the place of the recipients and the followup group
        // goes into bcc. Dot-stuffing doubles a dot at the start of a line for transfer, so ".dot"
        // travels as "..dot" and loses one dot here.
        ASSERT_EQ(p.record->toCount, 2);
        EXPECT_EQ(p.record->to[0], "fj.comp.mail");
        EXPECT_EQ(p.record->to[1], "fj.test");
        ASSERT_EQ(p.record->bccCount, 1);
        EXPECT_EQ(p.record->bcc[0], "fj.test");
        EXPECT_EQ(p.record->body, ".dot");
    }
}

// Address lists as real senders write them: each entry and the address and name in it.
TEST(ParsedMessageAddresses, ListFormsTable)
{
    const Parsed p = parseBytes(readFixture("address-forms.eml"));
    // The entry column shows what the list splitter leaves: a group name and the closing semicolon
    // stay in the entry and disappear only when the address is taken out. A trailing comment in
    // parentheses serves as the name, and a bare address has none.
    struct {
        const char* entry;
        const char* address;
        const char* name;
    } const expected[] = {
        {"\"Doe, John\" <john@example.com>", "john@example.com", "Doe, John"},
        {"alice@example.com (Alice A)", "alice@example.com", "Alice A"},
        {"Team: b@example.com", "b@example.com", ""},
        {"c@example.com;", "c@example.com", ""},
        {"<bare@example.org>", "bare@example.org", ""},
    };
    // Checked with ASSERT because the loop uses toCount to index the table; a larger count would
    // read past its end.
    ASSERT_EQ(p.record->toCount, int(std::size(expected)));
    for (int i = 0; i < p.record->toCount; ++i) {
        EXPECT_EQ(p.record->to[i].trimmed(), expected[i].entry);
        QString address, name;
        SplitNameAndAddress(p.record->to[i], address, name);
        EXPECT_EQ(address, expected[i].address) << expected[i].entry;
        EXPECT_EQ(name, expected[i].name) << expected[i].entry;
    }
    ASSERT_EQ(p.record->ccCount, 1);
    // An entry without a usable address still takes a place in the list, so code that goes through
    // cc must be ready for an empty address.
    EXPECT_TRUE(ExtractMailAddress(p.record->cc[0]).isEmpty());
}

// Quoted names as senders write them: the name keeps the marks inside its quotes, its quoted pairs
// unescape, and a quoted pair never splits a list (names and addresses as Python's
// email.headerregistry gives them).
TEST(ParsedMessageAddresses, QuotedNamesKeepWhatTheyQuote)
{
    // The second recipient is the hard one. A splitter that changed state at each quotation mark
    // would leave the quotes at the one before TJ and cut at the comma in "TJ, Jr". The backslash
    // pairs have to be skipped to keep the entry whole. The third recipient comes from a folded
    // line.
    const Parsed p = parseBytes(
        "From: \"Taro \\\"TJ\\\" Yamada\" <t@example.jp>\r\n"
        "To: \"Yamada (Sales)\" <y@example.jp>, \"Taro \\\"TJ, Jr\\\"\" <t@example.jp>,\r\n"
        " \"Suzuki <Tokyo>\" <s@example.jp>\r\n"
        "Subject: names\r\n\r\nbody");
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(nameOf(p.record->sender), u"Taro \"TJ\" Yamada"_s);
    EXPECT_EQ(addressOf(p.record->sender), u"t@example.jp"_s);
    const struct {
        const char* name;
        const char* address;
    } expected[] = {
        {"Yamada (Sales)", "y@example.jp"},
        {"Taro \"TJ, Jr\"", "t@example.jp"},
        {"Suzuki <Tokyo>", "s@example.jp"},
    };
    ASSERT_EQ(p.record->toCount, int(std::size(expected)));
    for (int i = 0; i < p.record->toCount; ++i) {
        EXPECT_EQ(nameOf(p.record->to[i]), QString::fromUtf8(expected[i].name)) << p.record->to[i].toStdString();
        EXPECT_EQ(addressOf(p.record->to[i]), QString::fromUtf8(expected[i].address)) << p.record->to[i].toStdString();
    }
}

TEST(ParsedMessageRecord, ListsStopAtTheirLimits)
{
    QByteArray message = "From: a@example.com\r\nTo: ";
    for (int i = 0; i < 250; ++i)
        message += "user" + QByteArray::number(i) + "@example.com, ";
    message += "\r\n\r\nbody";
    const Parsed p = parseBytes(message);
    // Of the 250 addresses the first 200 are kept, up to index 199, and the other 50 are dropped
    // without failing the parse.
    ASSERT_EQ(p.record->toCount, 200);
    EXPECT_EQ(p.record->to[199], "user199@example.com");
}

TEST(ParsedMessageRecord, ThreadIdentifiers)
{
    SettingsScope settings;
    // In-Reply-To has two ids with a comment between them, and References is folded with a blank
    // and with a tab, so the id search has to cross both.
    const QByteArray message
        = "Message-Id: <own@x>\r\nIn-Reply-To: <p1@x> (comment) <p2@x>\r\n"
          "References: <r1@x>\r\n <r2@x> <r3@x>\r\n\t<r4@x>\r\n\r\nbody";
    MultiMessageIdCount = 1;
    Parsed p = parseBytes(message);
    // With a count of 1 the last id wins in both fields: p2 from In-Reply-To and r4 from
    // References.
    EXPECT_EQ(p.record->parentId, "<p2@x>");
    EXPECT_EQ(p.record->references, "<r4@x>");
    // Prepared for a reply: the last MultiMessageIdCount - 1 ids and then the own id.
    MultiMessageIdCount = 3;
    p = parseBytes(message, false);
    // In a reply the message itself becomes the parent, so its own id replaces p2. A count of 3
    // leaves two places for older ids, r3 and r4, and the own id takes the third.
    EXPECT_EQ(p.record->parentId, "<own@x>");
    EXPECT_EQ(p.record->references, "<r3@x><r4@x><own@x>");
    MultiMessageIdCount = 1;
    p = parseBytes(message, false);
    // A count of 1 leaves no place for older ids; only the own id remains.
    EXPECT_EQ(p.record->references, "<own@x>");
}

TEST(ParsedMessageRecord, StatusAndAttachments)
{
    SettingsScope settings;
    DataFolders.attachmentFolder = "/data/Attachment/";
    AheaderCheckLevel = 2;
    EncodeType = 0;
    // Only the second attachment entry survives, with the attachment folder put in front. The path
    // with a drive letter and the one that climbs out through ".." are dropped, and the count
    // covers just what is kept.
    const QByteArray message
        = "X-Korvi-Attachment-File: C:\\evil.exe, 20261214_0001/a.pdf, ../../etc/passwd\r\n"
          "X-Korvi-Status: 1000\r\nX-Korvi-Status2: 7\r\n\r\n";
    Parsed p = parseBytes(message);
    ASSERT_EQ(p.record->attachmentCount, 1);
    EXPECT_EQ(p.record->attachmentPaths[0], "/data/Attachment/20261214_0001/a.pdf");
    EXPECT_EQ(p.record->attachmentEncoding, 1);
    // Neither status field contributes here: 7 lies outside the values Status2 accepts and reads
    // as 0, and the 1000 of the other field leaves no mark either. The 3 in the next message does
    // arrive in flags.
    EXPECT_EQ(p.record->flags, 0);
    p = parseBytes("X-Korvi-Status2: 3\r\n\r\n");
    EXPECT_EQ(p.record->flags, 3);
    EXPECT_EQ(p.record->attachmentEncoding, 0);
    // Empty text is the case the parser refuses, unlike a message that merely has no body or no
    // known field.
    EXPECT_FALSE(parseBytes("").ok);
}

TEST(ParsedMessageRecord, ExtraHeaderLines)
{
    CMailManeger manager;
    // Of this header only X-Custom and List-Id come back. From and In-Reply-To are known fields,
    // the status belongs to the program, and the last line has no colon. The folded " two" is lost
    // as well, so X-Custom returns with its first line only.
    const QString header
        = "From: a@x\r\nX-Custom: one\r\n two\r\nList-Id: <l.x>\r\nIn-Reply-To: <p@x>\r\n"
          "X-Korvi-Status: 1\r\nnot a field\r\n";
    bool omitted = false;
    EXPECT_EQ(manager.ExtractExtraHeaderLines(header, header.size(), &omitted), "X-Custom: one\r\nList-Id: <l.x>\r\n");
    EXPECT_TRUE(omitted);
    EXPECT_TRUE(manager.IsKnownHeaderLine(u"message-id: <a@x>"));
    EXPECT_FALSE(manager.IsKnownHeaderLine(u"X-Custom: 1"));
    const QString paths[] = {"/a/b.txt", "/a/c.HTM", "/a/d.html"};
    // The ending is compared without regard to case and the first match wins, so c.HTM comes
    // before d.html. The count limits the search: with 1 only the .txt path is looked at.
    EXPECT_EQ(manager.FindHtmlPath(paths, 3), "/a/c.HTM");
    EXPECT_TRUE(manager.FindHtmlPath(paths, 1).isEmpty());
}

// The user's extra-header text: whole lines of fields of the user's own pass, each with CR LF;
// any other line fails the text and stays out.
TEST(ParsedMessageRecord, NormalizedExtraHeaderText)
{
    struct Case {
        const char* name;
        QString text;
        QString kept;
        bool error;
    };
    // An error does not empty the result: the sound lines are still returned, so a caller that
    // wants all or nothing has to look at the flag. Lines are divided at CR LF only. A lone CR or
    // LF therefore stays inside its line and gets the whole line refused, including the harmless
    // part before it. Known names are refused in any case and also without the blank after the
    // colon.
    const Case cases[] = {
        {"two own lines", u"X-A: 1\r\nX-B: 2\r\n"_s, u"X-A: 1\r\nX-B: 2\r\n"_s, false},
        {"line end added", u"X-A: 1"_s, u"X-A: 1\r\n"_s, false},
        {"subject refused", u"X-A: 1\r\nSubject: hi\r\n"_s, u"X-A: 1\r\n"_s, true},
        {"continuation refused", u"X-A: 1\r\n folded\r\n"_s, u"X-A: 1\r\n"_s, true},
        {"no colon", u"plain words\r\nX-A: 1"_s, u"X-A: 1\r\n"_s, true},
        {"empty line inside", u"X-A: 1\r\n\r\nX-B: 2"_s, u"X-A: 1\r\nX-B: 2\r\n"_s, true},
        {"second final line end is an empty line", u"X-A: 1\r\n\r\n"_s, u"X-A: 1\r\n"_s, true},
        {"reserved case ignored", u"bcc: spy@example.net\r\nx-korvi-status: 1"_s, QString(), true},
        {"own field without its blank", u"Message-Id:<x@example.net>\r\nX-A: 1"_s, u"X-A: 1\r\n"_s, true},
        {"lone cr hides a line", u"X-A: a\rBcc: spy@example.net\r\nX-B: 2"_s, u"X-B: 2\r\n"_s, true},
        {"lone lf hides a line", u"X-A: a\nFrom: evil@example.net"_s, QString(), true},
        {"blank before the colon", u"To : spy@example.net\r\nX-A: 1"_s, u"X-A: 1\r\n"_s, true},
        {"control character in the name", u"X-\u0001A: 1"_s, QString(), true},
        {"tab in the value kept", u"X-A: a\tb"_s, u"X-A: a\tb\r\n"_s, false},
        {"non-ascii value kept", u"X-Project: 新製品"_s, u"X-Project: 新製品\r\n"_s, false},
        {"empty", QString(), QString(), false},
    };
    CMailManeger manager;
    for (const Case& c : cases) {
        // Fresh for each row, so an error from an earlier row cannot carry over.
        bool error = false;
        EXPECT_EQ(manager.NormalizeExtraHeaderText(c.text, c.text.size(), &error), c.kept) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
    // Only the first n characters count.
    EXPECT_EQ(manager.NormalizeExtraHeaderText(u"X-A: 1\r\nSubject: x"_s, 8), u"X-A: 1\r\n"_s);
}

TEST(ParsedMessageRecord, ClearAndCopy)
{
    QDir().mkpath(QDir::tempPath());
    // An empty file is enough, since the copy only needs the path to exist.
    const QString existing = QDir::tempPath() + "/korvi_parsed_record_attachment.txt";
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    auto source = std::make_unique<ParsedMessageRecord>();
    source->sender = "a@x";
    source->body = "body";
    source->attachmentCount = 2;
    source->attachmentPaths[0] = "/nonexistent/korvi/file";
    source->attachmentPaths[1] = existing;
    source->toCount = 1;
    source->to[0] = "b@x";
    auto target = std::make_unique<ParsedMessageRecord>();
    // The copy leaves the body out and keeps only attachments found on disk, closing the gap: the
    // path at index 1 moves to index 0 and the count falls from 2 to 1.
    CopyParsedMessageRecord(*source, *target);
    EXPECT_TRUE(target->body.isEmpty());
    EXPECT_EQ(target->attachmentCount, 1);
    EXPECT_EQ(target->attachmentPaths[0], existing);
    EXPECT_EQ(target->to[0], "b@x");
    source->Clear();
    EXPECT_TRUE(source->sender.isEmpty());
    EXPECT_EQ(source->toCount, 0);
    // Clear sets the counts to 0 but leaves old text in the arrays, so array entries may be read
    // only below their count.
    EXPECT_EQ(source->to[0], "b@x");
    QFile::remove(existing);
}

// A 50 MiB header: no crash, the fields behind the filler still found (ctest bounds the time).
TEST(ParsedMessageRecord, HugeHeader)
{
    QByteArray message = "From: a@example.com\r\nSubject: huge\r\nX-Filler: ";
    // The filler is 52428800 bytes, and as UTF-16 text it takes twice that, so each extra copy
    // made by the parser costs about 100 MiB.
    message.append(QByteArray(50 * 1024 * 1024, 'x'));
    message.append("\r\nTo: b@example.com\r\n\r\nbody");
    const Parsed p = parseBytes(message);
    EXPECT_EQ(p.record->subject, "huge");
    ASSERT_EQ(p.record->toCount, 1);
    EXPECT_EQ(p.record->body, "body");
}

}  // namespace

namespace {

// A data folder with the attachment folder of one stored HTML message: its HTML body (in
// Shift_JIS), an image it shows and a real attachment.
class HtmlMessageFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        // The limit of 1 MiB is far above the size of body.html, so the HTML is accepted until a
        // test lowers it.
        MaxReceiveMailLen = 1024 * 1024;
        AddFileUrlPrefix = 1;
        DataFolders.attachmentFolder = temp.path() + "/Attachment/";
        folder = DataFolders.attachmentFolder + "20261214_101010_abc123/";
        ASSERT_TRUE(QDir().mkpath(folder));
        // "日本" in Shift_JIS, as iconv gives it.
        write("body.html", "<p>\x93\xfa\x96\x7b</p><img src=\"image1.gif\"><img src=\"http://x/y.gif\">");
        // This file has to exist next to body.html: it is the local image that the HTML refers to,
        // while doc.pdf is not mentioned there.
        write("image1.gif", "GIF89a");
        write("doc.pdf", "%PDF");
    }
    // A failing ASSERT ends only this helper, not the test. The file is closed and its content
    // written out when the object goes out of scope.
    void write(const QString& name, const QByteArray& bytes)
    {
        QFile file(folder + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Entries are relative to the attachment folder and folded one per line, with a comma after
    // the last one too, like the field the program writes.
    static QString attachmentField(const QStringList& names)
    {
        QStringList entries;
        for (const QString& name : names)
            entries.append("20261214_101010_abc123/" + name);
        return "X-Korvi-Attachment-File: " + entries.join(",\r\n ") + ",\r\n";
    }

    // Members are created before SetUp runs, so these take hold of the globals before SetUp
    // changes them.
    const ScopedSetting<QString> attachmentFolder_{DataFolders.attachmentFolder};
    const ScopedSetting<int> maxLength_{MaxReceiveMailLen}, urlPrefix_{AddFileUrlPrefix};
    QTemporaryDir temp;
    SettingsScope settings;
    QString folder;
};

}  // namespace

TEST_F(HtmlMessageFolder, HtmlKindsOfStoredMessages)
{
    CMailManeger manager;
    struct Row {
        const char* name;
        QString header;
        int kind;
        bool folderFound;
        QString htmlFile;
    };
    const QString alternative = "Content-Type: multipart/alternative; boundary=\"b\"\r\n";
    const QString mixed = "Content-Type: multipart/mixed; boundary=\"b\"\r\n";
    // Kind 1 is text/html without an attachment folder and kind 2 the same with one; 3 and 4 are
    // an HTML file split off from an alternative or a mixed message. Everything else is 0,
    // including text/html without any parameter. For kinds 3 and 4 the HTML file need not come
    // first in the list, but it must exist on disk.
    const Row rows[] = {
        {"plain message", "Subject: s\r\n", 0, false, {}},
        {"text/html without attachment folder", "Content-Type: text/html; charset=utf-8\r\n", 1, false, {}},
        {"text/html without parameters", "Content-Type: text/html\r\n", 0, false, {}},
        {"text/html with attachment folder",
         "Content-Type: text/html; charset=utf-8\r\n" + attachmentField({"image1.gif"}),
         2,
         true,
         {}},
        {"split alternative", alternative + attachmentField({"body.html", "image1.gif"}), 3, true, "body.html"},
        {"split mixed", mixed + attachmentField({"body.html"}), 4, true, "body.html"},
        {"html behind another attachment", mixed + attachmentField({"doc.pdf", "body.html"}), 4, true, "body.html"},
        {"html file missing", mixed + attachmentField({"gone.html"}), 0, true, {}},
        {"no html attachment", mixed + attachmentField({"doc.pdf"}), 0, true, {}},
        // The media type decides, not a substring of a parameter.
        {"boundary names a multipart type",
         "Content-Type: multipart/mixed; boundary=\"multipart/related\"\r\n" + attachmentField({"body.html"}), 4, true,
         "body.html"},
        {"attachment folder that does not exist",
         alternative + "X-Korvi-Attachment-File: 20260101_000000_zzzzzz/a.html,\r\n",
         0,
         false,
         {}},
    };
    for (const Row& row : rows) {
        // Both start with "stale" because the method has to empty them when it finds nothing; a
        // caller may otherwise use a path from an earlier message.
        QString foundFolder = "stale";
        QString htmlPath = "stale";
        EXPECT_EQ(manager.FindHtmlAttachment(row.header, &foundFolder, &htmlPath), row.kind) << row.name;
        // The folder is reported whenever it exists, even for kind 0, so a found folder does not
        // mean that HTML was found.
        EXPECT_EQ(foundFolder, row.folderFound ? folder : QString()) << row.name;
        EXPECT_EQ(htmlPath, row.htmlFile.isEmpty() ? QString() : folder + row.htmlFile) << row.name;
    }
}

TEST_F(HtmlMessageFolder, HtmlBodyReplacesTheTextAndLeavesTheAttachmentList)
{
    CMailManeger manager;
    const QString message = "From: a@x\r\nSubject: html\r\nContent-Type: multipart/alternative; boundary=\"b\"\r\n"
                            + attachmentField({"body.html", "image1.gif", "doc.pdf"}) + "\r\ntext body\r\n";
    auto record = std::make_unique<ParsedMessageRecord>();
    QString htmlPath;
    int htmlBody = -1;
    // Passing a place for the HTML path is what asks for the HTML body; the last call of this test
    // leaves it out and gets the text.
    ASSERT_TRUE(manager.ParseMessageHeader(message, *record, true, true, nullptr, &htmlPath, &htmlBody));
    EXPECT_EQ(htmlPath, folder + "body.html");
    EXPECT_EQ(htmlBody, 1);
    EXPECT_EQ(record->body, QString::fromUtf8("<p>日本</p><img src=\"file://") + folder
                                + "image1.gif\"><img src=\"http://x/y.gif\">");
    // Three entries shrink to one: body.html has become the body and image1.gif is shown inside
    // it, so only doc.pdf is left as an attachment.
    ASSERT_EQ(record->attachmentCount, 1);
    EXPECT_EQ(record->attachmentPaths[0], folder + "doc.pdf");
    EXPECT_EQ(record->subject, "html");

    // An HTML file over MaxReceiveMailLen makes the message a plain one: text body, every attachment.
    MaxReceiveMailLen = 10;
    // The same record is used again, so this also shows that the earlier HTML body and the
    // shortened attachment list are replaced.
    ASSERT_TRUE(manager.ParseMessageHeaderHtml(message, *record, true, true, nullptr, &htmlBody));
    EXPECT_EQ(htmlBody, 0);
    EXPECT_EQ(record->body, "text body\r\n");
    EXPECT_EQ(record->attachmentCount, 3);

    // Without a request for the HTML path the message is parsed as text.
    MaxReceiveMailLen = 1024 * 1024;
    ASSERT_TRUE(manager.ParseMessageHeader(message, *record, true, true));
    EXPECT_EQ(record->body, "text body\r\n");
    EXPECT_EQ(record->attachmentCount, 3);
}

TEST(ParsedMessageRecord, DroppingAttachmentEntries)
{
    CMailManeger manager;
    auto record = std::make_unique<ParsedMessageRecord>();
    const QString entries[] = {"/d/body.html", "/d/a.gif", "/d/b.pdf", "", "/d/A.gif", "/e/a.gif"};
    record->attachmentCount = 6;
    std::copy(std::begin(entries), std::end(entries), record->attachmentPaths);
    // The first entry goes without being named, as the place of the HTML body. Names are compared
    // by file name alone and with case, so a.gif goes from both /d and /e while A.gif stays. The
    // blank entry is dropped too, and 6 entries become 2.
    manager.DropAttachmentEntries(*record, {"a.gif"});
    ASSERT_EQ(record->attachmentCount, 2);
    EXPECT_EQ(record->attachmentPaths[0], "/d/b.pdf");
    EXPECT_EQ(record->attachmentPaths[1], "/d/A.gif");
    // Places that become free behind the new end are emptied, so no old path remains there.
    EXPECT_TRUE(record->attachmentPaths[2].isEmpty());
    // Only the first entry goes when no names are given; an empty list stays empty.
    manager.DropAttachmentEntries(*record, {});
    ASSERT_EQ(record->attachmentCount, 1);
    EXPECT_EQ(record->attachmentPaths[0], "/d/A.gif");
    record->attachmentCount = 0;
    manager.DropAttachmentEntries(*record, {});
    EXPECT_EQ(record->attachmentCount, 0);
}

TEST(ParsedMessageRecord, EveryCcFieldWhileTheMultiFieldSwitchIsOn)
{
    const QByteArray message = "Cc: a@x\r\nSubject: s\r\nCc: b@y, c@z\r\n\r\n";
    // With the switch off only the first Cc field counts. With it on, the second field adds its
    // two addresses to the one already there, which makes 3.
    EXPECT_EQ(parseBytes(message).record->ccCount, 1);
    MultiFieldSwitch = 1;
    const Parsed p = parseBytes(message);
    // Switched off before the ASSERT below, which would leave the test at once and pass the
    // setting on to later tests.
    MultiFieldSwitch = 0;
    ASSERT_EQ(p.record->ccCount, 3);
    EXPECT_EQ(p.record->cc[2], "c@z");
}

TEST(ParsedMessageRecord, RecordFromATextFile)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const ScopedSetting maxReceiveMailLen(MaxReceiveMailLen, 200);
    mail_fakes::FakeTransport transport;
    // Declared after the fake transport and so destroyed before it; the object handed over stays
    // alive as long as the installation.
    const ScopedInstall installedTransport(SetMailTransportServices, &transport);
    const QString path = temp.path() + QString::fromUtf8("/メモ.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray lines;
    for (int i = 0; i < 10; ++i)
        lines += "line " + QByteArray::number(i) + (i == 3 ? "\r\n" : "\n");
    lines += "\x93\xfa\x96\x7b";  // "日本" in Shift_JIS
    file.write(lines);
    file.close();

    CMailManeger manager;
    auto record = std::make_unique<ParsedMessageRecord>();
    // Left over on purpose: the method has to reset the counts of a record that was used before.
    record->ccCount = 4;
    record->attachmentCount = 2;
    ASSERT_TRUE(manager.MakeMessageFromTextFile(path, *record));
    QString expected;
    for (int i = 0; i < 10; ++i)
        expected += "line " + QString::number(i) + "\r\n";
    EXPECT_EQ(record->body, expected + QString::fromUtf8("日本"));
    // The file name without its folder becomes the subject, and the same address serves as sender
    // and recipient.
    EXPECT_EQ(record->subject, QString::fromUtf8("メモ.txt"));
    EXPECT_EQ(record->sender, "Taro <taro@example.jp>");
    ASSERT_EQ(record->toCount, 1);
    EXPECT_EQ(record->to[0], "Taro <taro@example.jp>");
    EXPECT_EQ(record->ccCount, 0);
    EXPECT_EQ(record->attachmentCount, 0);
    EXPECT_TRUE(record->messageId.isEmpty());

    // Larger than half of MaxReceiveMailLen, or missing: refused.
    MaxReceiveMailLen = 100;
    // The file has 75 bytes: ten lines of 7, one extra CR and the 4 bytes at the end. Half of 200
    // is 100 and lets it through, half of 100 is 50 and does not.
    EXPECT_FALSE(manager.MakeMessageFromTextFile(path, *record));
    MaxReceiveMailLen = 200;
    // The limit is back at 200 here, so only the missing file can cause the refusal.
    EXPECT_FALSE(manager.MakeMessageFromTextFile(temp.path() + "/missing.txt", *record));
}

TEST(ParsedMessageRecord, ReferencesOfAReply)
{
    SettingsScope settings;
    struct Row {
        const char* name;
        int setting;
        QString references;
        QString expected;
    };
    const QString five = "<a@x> <b@x> <c@x> <d@x> <e@x>";
    // The setting counts the new id as well, so 3 keeps two old ones. When ids are cut, the rest
    // are joined without blanks; when all fit, the old text stays as written, blank included. The
    // last row has 30725 characters, 5 over the limit, and its old references are dropped
    // completely instead of being shortened.
    const Row rows[] = {
        {"three of five: the last two and the id", 3, five, "<d@x><e@x><own@x>"},
        {"fewer than the setting: all, then the id", 3, "<a@x> <b@x>", "<a@x> <b@x><own@x>"},
        {"setting 1", 1, five, "<own@x>"},
        {"no references", 3, "", "<own@x>"},
        {"references over 30720 characters", 3, "<a@x>" + QString(30720, 'r'), "<own@x>"},
    };
    for (const Row& row : rows) {
        MultiMessageIdCount = row.setting;
        EXPECT_EQ(AppendToReferences(row.references, "<own@x>"), row.expected) << row.name;
    }
}
