#include "mail/multipart_store.h"

#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "foundation/scope_guards.h"
#include "mail/dot_stuffing.h"
#include "mail/mail_manager.h"
#include "mail/stored_attachments.h"
#include "foundation/paths.h"

#include "foundation/base64_utf.h"
#include "foundation/file_io.h"
#include "mail/html_display_preparation.h"
#include "mail/pgp_mime.h"
#include "platform/file.h"
#include "support/scoped_setting.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kData = QString::fromUtf8(KORVI_TEST_DATA "/multipart_store/");

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

const CMailManeger& storeManager()
{
    return TheMailManager();
}

// A temporary attachment folder for each test.
class MultipartStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        DataFolders.attachmentFolder = root_.path() + u"/Attachment/"_s;
        QDir().mkpath(DataFolders.attachmentFolder);
    }

    // Every file below the attachment folder, relative to it.
    QStringList allFiles() const
    {
        QStringList files;
        const QDir root(DataFolders.attachmentFolder);
        for (const QString& folder : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            for (const QString& name : QDir(root.filePath(folder)).entryList(QDir::Files))
                files.append(folder + u'/' + name);
        }
        return files;
    }

    QTemporaryDir root_;
    const ScopedSetting<QString> attachmentFolder_{DataFolders.attachmentFolder};
};

}  // namespace

// Messages built with Python's email package and by hand: every attachment, read back through
// the stored text's attachment field, holds exactly the bytes that were attached.
TEST_F(MultipartStore, AttachmentsReadBackByteIdentical)
{
    const QList<QByteArray> rows = readFile(kData + u"expected.tsv"_s).split('\n');
    QMap<QString, QList<QPair<QString, QString>>> expected;
    for (const QByteArray& row : rows) {
        const QList<QByteArray> cells = row.split('\t');
        if (cells.size() == 3)
            expected[QString::fromUtf8(cells[0])].append({QString::fromUtf8(cells[1]), QString::fromUtf8(cells[2])});
    }
    ASSERT_EQ(expected.size(), 2);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QByteArray message = readFile(kData + it.key());
        ASSERT_FALSE(message.isEmpty()) << it.key().toStdString();
        QString stored;
        QString folder;
        ASSERT_TRUE(storeManager().ConvertMultipartForStoreA(message, QString(), -1, &stored, &folder))
            << it.key().toStdString();
        EXPECT_TRUE(stored.endsWith(u"\r\n.\r\n"));
        QStringList paths;
        ASSERT_EQ(storeManager().GetAttachmentFileList(stored, &paths), it.value().size()) << it.key().toStdString();
        for (int i = 0; i < paths.size(); ++i) {
            const auto& [name, payload] = it.value()[i];
            EXPECT_EQ(paths[i], DataFolders.attachmentFolder + folder + u'/' + name) << it.key().toStdString();
            EXPECT_EQ(readFile(paths[i]), readFile(kData + payload)) << name.toStdString();
        }
    }
}

TEST_F(MultipartStore, BodyIsTheJoinedTextParts)
{
    const ScopedSetting attachBoundaryText(AttachBoundaryText, QString(50, u'-'));
    QString stored, folder;
    ASSERT_TRUE(storeManager().ConvertMultipartForStoreA(
        readFile(kData + u"uuencode-binhex-applefile-sjis-names.eml"_s), QString(), -1, &stored, &folder));
    const qsizetype bodyStart = stored.indexOf(u"\r\n\r\n") + 4;
    // The dot line of the UTF-8 part is stuffed in the stored form; the second text part follows
    // the separator.
    EXPECT_EQ(stored.mid(bodyStart),
              u"本文です。\r\n..dot line\r\n\r\n"_s + AttachBoundaryText + u"\r\n\r\n二番目の本文\r\n.\r\n"_s);
    // The sender's own attachment field is renamed, so only the program's field is believed.
    EXPECT_TRUE(stored.contains(u"X-Korvi-Org-X-Korvi-Attachment-File: ../../../../etc/passwd"));
    EXPECT_EQ(stored.count(u"\r\nX-Korvi-Attachment-File: "), 1);
    AttachBoundaryText = QString();
    ASSERT_TRUE(storeManager().ConvertMultipartForStoreA(readFile(kData + u"rfc2231-japanese-names.eml"_s), QString(),
                                                         -1, &stored, &folder));
    EXPECT_EQ(stored.mid(stored.indexOf(u"\r\n\r\n") + 4),
              QString::fromUtf8(readFile(kData + u"rfc2231-japanese-names.body.txt"_s)) + u".\r\n"_s);
}

namespace {

QByteArray twoPartMessage(const QByteArray& secondPart)
{
    return "From: a@example.com\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
           "--b\r\nContent-Type: text/plain\r\n\r\nbody\r\n--b\r\n"
           + secondPart + "\r\n--b--\r\n.\r\n";
}

}  // namespace

// Hostile parts never lose the message: the conversion refuses, the store keeps it as it arrived,
// and no file is left behind.
TEST_F(MultipartStore, HostileMessagesAreRefusedWithoutLeftovers)
{
    const QByteArray hqx = readFile(QString::fromUtf8(KORVI_TEST_DATA "/binhex/payload-sjis-name.hqx"));
    QByteArray badCrc = hqx;
    badCrc[hqx.size() / 2] = badCrc[hqx.size() / 2] == 'A' ? 'B' : 'A';
    QByteArray fiftyOne
        = "From: a@example.com\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
          "--b\r\nContent-Type: text/plain\r\n\r\nbody\r\n";
    for (int i = 0; i < 51; ++i)
        fiftyOne += "--b\r\nContent-Type: application/octet-stream; name=\"f.bin\"\r\n\r\nx\r\n";
    fiftyOne += "--b--\r\n.\r\n";
    const struct {
        const char* name;
        QByteArray message;
    } cases[] = {
        {"BinHex with a bad CRC",
         twoPartMessage("Content-Type: application/mac-binhex40; name=\"a.bin\"\r\n\r\n" + badCrc)},
        {"uuencode without a begin line",
         twoPartMessage("Content-Type: application/octet-stream; name=\"u.bin\"\r\nContent-Transfer-Encoding: "
                        "x-uuencode\r\n\r\n#0V%T\r\n")},
        {"fifty-one attachments", fiftyOne},
        {"no inline text part",
         "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\nContent-Type: image/gif; "
         "name=\"a.gif\"\r\n\r\nGIF\r\n"
         "--b\r\nContent-Type: image/gif; name=\"b.gif\"\r\n\r\nGIF\r\n--b--\r\n.\r\n"},
        {"one part only", "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\n\r\nx\r\n--b--\r\n.\r\n"},
        {"not multipart", "Subject: x\r\n\r\nbody\r\n.\r\n"},
    };
    for (const auto& c : cases) {
        QString stored, folder;
        EXPECT_FALSE(storeManager().ConvertMultipartForStoreA(c.message, QString(), -1, &stored, &folder)) << c.name;
        EXPECT_TRUE(stored.isEmpty()) << c.name;
    }
    EXPECT_TRUE(allFiles().isEmpty()) << allFiles().join(u' ').toStdString();
}

TEST_F(MultipartStore, OddButHarmlessParts)
{
    // A base64 part that is not base64 decodes to what its alphabet characters give; a uuencode
    // block without "end" gives what its lines hold.
    const struct {
        const char* name;
        QByteArray part;
        QByteArray file;
    } cases[] = {
        {"base64 that is not base64",
         "Content-Type: application/octet-stream; name=\"x.bin\"\r\nContent-Transfer-Encoding: base64\r\n\r\n!!!! ???? "
         "****",
         ""},
        {"uuencode without end",
         "Content-Type: application/octet-stream; name=\"x.bin\"\r\nContent-Transfer-Encoding: x-uuencode\r\n\r\n"
         "begin 644 x.bin\r\n#0V%T\r\n",
         "Cat"},
        {"empty body", "Content-Type: application/octet-stream; name=\"x.bin\"\r\n\r\n", ""},
        {"hostile name", "Content-Type: application/octet-stream; name=\"../../x.bin\"\r\n\r\nabc", "abc"},
    };
    for (const auto& c : cases) {
        QString stored, folder;
        ASSERT_TRUE(storeManager().ConvertMultipartForStoreA(twoPartMessage(c.part), QString(), -1, &stored, &folder))
            << c.name;
        QStringList paths;
        ASSERT_EQ(storeManager().GetAttachmentFileList(stored, &paths), 1) << c.name;
        EXPECT_EQ(paths[0], DataFolders.attachmentFolder + folder + u"/x.bin"_s) << c.name;
        EXPECT_EQ(readFile(paths[0]), c.file) << c.name;
    }
    // Nothing was written outside the attachment folder.
    EXPECT_FALSE(QFile::exists(root_.path() + u"/x.bin"_s));
}

TEST_F(MultipartStore, TenThousandEmptyParts)
{
    QByteArray message = "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n";
    for (int i = 0; i < 10000; ++i)
        message += "--b\r\n\r\n";
    message += "--b--\r\n.\r\n";
    QString stored, folder;
    {
        const ScopedSetting attachBoundaryText(AttachBoundaryText, QString());
        EXPECT_TRUE(storeManager().ConvertMultipartForStoreA(message, QString(), -1, &stored, &folder));
    }
    EXPECT_TRUE(folder.isEmpty());
    EXPECT_TRUE(allFiles().isEmpty());
    EXPECT_LT(stored.size(), 100000);
}

TEST_F(MultipartStore, PartFileNames)
{
    const QByteArray message
        = "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
          "--b\r\nContent-Type: text/plain\r\n\r\nbody\r\n"
          "--b\r\nContent-Type: text/plain; name=\"a.txt\"\r\n\r\n1\r\n"
          "--b\r\nContent-Type: application/pdf\r\nContent-Disposition: attachment; filename=\"a.txt\"\r\n\r\n2\r\n"
          "--b\r\nContent-Type: image/gif\r\n\r\nGIF\r\n"
          "--b\r\nContent-Type: application/x-thing\r\n\r\n?\r\n"
          "--b\r\nContent-Type: application/octet-stream; name=\"C:\\\\dir\\\\..\\\\nul.txt\"\r\n\r\n?\r\n"
          "--b--\r\n";
    const QStringList names = storeManager().GetPartFileNamesA(message, "b", 6);
    EXPECT_EQ(names, (QStringList{u"Attach$.txt"_s, u"a_01.txt"_s, u"a_02.txt"_s, u"Attach$.gif"_s, u"Attach$.xxx"_s,
                                  u"_nul.txt"_s}));
    EXPECT_EQ(storeManager().CountInlineTextPartsA(message, "b", 6), 1);
    QString folder, field;
    storeManager().BuildAttachmentFileFieldA(message, "b", 6, &folder, &field);
    EXPECT_FALSE(folder.isEmpty());
    EXPECT_TRUE(field.startsWith(u"X-Korvi-Attachment-File: "_s + folder + u"/a_01.txt,\r\n"_s));
    EXPECT_EQ(field.count(u",\r\n"), 5);

    // The wide twins name the same parts alike, and keep a name that is not all bytes.
    QString wide = QString::fromLatin1(message);
    EXPECT_EQ(storeManager().GetPartFileNames(wide, u"b", 6), names);
    wide.replace(u"name=\"a.txt\""_s, u"name=\"資料.txt\""_s);
    EXPECT_EQ(storeManager().GetPartFileName(wide, 1, u"b"), u"資料.txt"_s);
    QString wideField;
    storeManager().BuildAttachmentFileField(wide, u"b", 6, &folder, &wideField);
    // Both "a.txt" parts are "資料.txt" now.
    EXPECT_TRUE(wideField.startsWith(u"X-Korvi-Attachment-File: "_s + folder + u"/資料_01.txt,\r\n"_s))
        << wideField.toStdString();
    // Parts that are all inline text give an empty field.
    const QByteArray texts
        = "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
          "--b\r\nContent-Type: text/plain\r\n\r\none\r\n--b\r\n\r\ntwo\r\n--b--\r\n";
    EXPECT_EQ(storeManager().BuildAttachmentFileFieldA(texts, "b", 2, &folder, &field), QString());
    EXPECT_EQ(field, QString());
}

TEST_F(MultipartStore, WrappedSinglePart)
{
    const QByteArray single
        = "Content-Type: application/octet-stream; name=\"a.bin\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
          "AAEC\r\n.\r\n";
    const QByteArray wrapped = WrapAsMultipartMixed(single);
    EXPECT_TRUE(
        wrapped.startsWith("Content-Type: multipart/mixed; boundary=\"------------Boundary_Kv7/39xQRTmnaE,\"\r\n"));
    EXPECT_TRUE(wrapped.endsWith("AAEC\r\n--------------Boundary_Kv7/39xQRTmnaE,--\r\n\r\n.\r\n"));
    QString stored, folder;
    ASSERT_TRUE(storeManager().ConvertMultipartForStoreA(wrapped, QString(), -1, &stored, &folder));
    QStringList paths;
    ASSERT_EQ(storeManager().GetAttachmentFileList(stored, &paths), 1);
    EXPECT_EQ(readFile(paths[0]), QByteArray("\x00\x01\x02", 3));
    EXPECT_TRUE(WrapAsMultipartMixed("").isEmpty());
}

TEST_F(MultipartStore, StoredFormHelpers)
{
    {
        const ScopedSetting addEnterIfNoEmptyLine(AddEnterIfNoEmptyLine, 1);
        EXPECT_EQ(storeManager().AddEmptyBodyLine(u"From: a\r\n.\r\n"), u"From: a\r\n\r\n\r\n.\r\n");
        EXPECT_TRUE(storeManager().AddEmptyBodyLine(u"From: a\r\n\r\nreal body\r\n.\r\n").isNull());
    }

    {
        const ScopedSetting ckAlternativeDotChar(CkAlternativeDotChar, 1);
        EXPECT_EQ(DecodeQuotedPrintableKeepingDots("=2E\r\nx"), QByteArray("..\r\nx"));
        EXPECT_EQ(DecodeQuotedPrintableKeepingDots("a\r\n=2Eb"), QByteArray("a\r\n..b"));
        EXPECT_EQ(StuffJisDotLines("a\r\n\x1b(B.b"), QByteArray("a\r\n\x1b(B..b"));
        EXPECT_EQ(StuffJisDotLines("\x1b(B.b"), QByteArray(".\x1b(B.b"));
    }

    EXPECT_TRUE(IsPlainFileTarget(u"/x/out.eml"_s));
    EXPECT_FALSE(IsPlainFileTarget(u"/x/inbox.ctx"_s));
    EXPECT_FALSE(IsPlainFileTarget(u"/x/inbox"_s));

    const QString message
        = u"Subject: s\r\nX-Korvi-Attachment-File: f/a.txt,\r\n"
          "                         f/b c.txt,\r\n\r\nbody\r\n"_s;
    EXPECT_EQ(storeManager().RemoveAttachmentPath(message, {DataFolders.attachmentFolder + u"f/b c.txt"_s}),
              u"Subject: s\r\nX-Korvi-Attachment-File: \"f/b c.txt\",\r\n\r\nbody\r\n"_s);
    EXPECT_EQ(storeManager().RemoveAttachmentPath(message, {}), u"Subject: s\r\n\r\nbody\r\n"_s);
}

// Through the folder store: the converted message lands in the folder, and the attachments
// listed in the text read back from it hold the sender's bytes.
TEST_F(MultipartStore, StoredInAFolderAndReadBack)
{
    QDir(root_.path()).mkpath(u"受信"_s);
    const QString inbox = root_.path() + u"/受信.ctx"_s;
    const QByteArray message = readFile(kData + u"uuencode-binhex-applefile-sjis-names.eml"_s);
    ASSERT_TRUE(TheMailManager().StoreMultipartSplitA(nullptr, message, inbox, 0, nullptr, -1));

    const QByteArray single
        = "From: a@example.com\r\nSubject: one file\r\n"
          "Content-Type: application/octet-stream; name=\"one.bin\"\r\n"
          "Content-Transfer-Encoding: base64\r\n\r\nAAEC\r\n.\r\n";
    ASSERT_TRUE(storeManager().IsNamedSinglePartA(single));
    ASSERT_TRUE(TheMailManager().StoreSinglePartAttachment(nullptr, -1, single, inbox, 0, nullptr));

    const QString index = storeManager().ReadFolderIndex(inbox);
    const QString first = storeManager().ReadMessageText(inbox, 0, index);
    QStringList paths;
    ASSERT_EQ(storeManager().GetAttachmentFileList(first, &paths), 5);
    EXPECT_EQ(readFile(paths[0]), readFile(kData + u"binary.bin"_s));
    EXPECT_EQ(readFile(paths[4]), readFile(kData + u"applefile-data.bin"_s));
    EXPECT_TRUE(first.contains(u"Subject: hand made\r\n"));

    const QString second = storeManager().ReadMessageText(inbox, 1, index);
    ASSERT_EQ(storeManager().GetAttachmentFileList(second, &paths), 1);
    EXPECT_TRUE(paths[0].endsWith(u"/one.bin"));
    EXPECT_EQ(readFile(paths[0]), QByteArray("\x00\x01\x02", 3));
    EXPECT_TRUE(second.contains(u"Subject: one file\r\n"));

    // Deleting the message's attachments removes its files and then its folder.
    const QString folder = GetPathFolder(paths[0]);
    TheMailManager().DeleteMessageAttachments(inbox, 1, index);
    EXPECT_FALSE(QFile::exists(paths[0]));
    EXPECT_FALSE(QDir(folder).exists());
}

TEST_F(MultipartStore, UuencodedBlocksInABody)
{
    const QByteArray block
        = readFile(QString::fromUtf8(KORVI_TEST_DATA "/uuencode/sample-sharutils.uue")).replace("\n", "\r\n");
    QString text = u"Subject: uu\r\n\r\nHere it is:\r\n"_s + QString::fromLatin1(block)
                   + u"begin 644\r\n#0V%T\r\nend\r\nbye\r\n.\r\n"_s;
    {
        const ScopedSetting cutUudataInBody(CutUudataInBody, 1);
        ASSERT_TRUE(storeManager().AutoUudecodeInBody(text, true));
    }
    QStringList paths;
    ASSERT_EQ(storeManager().GetAttachmentFileList(text, &paths), 2);
    EXPECT_TRUE(paths[0].endsWith(u"/sample.bin"));
    EXPECT_EQ(readFile(paths[0]), readFile(QString::fromUtf8(KORVI_TEST_DATA "/uuencode/payload.bin")));
    EXPECT_TRUE(paths[1].endsWith(u"/Attach$_01.xxx"));
    EXPECT_EQ(readFile(paths[1]), QByteArray("Cat"));
    EXPECT_TRUE(text.contains(u"Here it is:\r\n[sample.bin]\r\n[Attach$_01.xxx]\r\nbye\r\n.\r\n"));

    // A begin line without an end line changes nothing.
    QString open = u"Subject: uu\r\n\r\nbegin 644 a\r\n#0V%T\r\n.\r\n"_s;
    EXPECT_FALSE(storeManager().AutoUudecodeInBody(open, false));
    EXPECT_EQ(open, u"Subject: uu\r\n\r\nbegin 644 a\r\n#0V%T\r\n.\r\n"_s);
}

TEST_F(MultipartStore, FlattenedRelatedMessage)
{
    // A related HTML message whose image has a "%" in its Content-ID: the HTML writes it "%25".
    const QByteArray message
        = "From: a@example.com\r\nSubject: related\r\nContent-Type: multipart/related; boundary=\"r\"\r\n\r\n"
          "--r\r\nContent-Type: multipart/alternative; boundary=\"a\"\r\n\r\n"
          "--a\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\nplain text\r\n"
          "--a\r\nContent-Type: text/html; charset=us-ascii\r\n\r\n<img src=\"cid:img%251@example\">\r\n"
          "--a--\r\n"
          "--r\r\nContent-Type: image/gif; name=\"a.gif\"\r\nContent-ID: <img%1@example>\r\n"
          "Content-Transfer-Encoding: base64\r\n\r\nR0lGODlh\r\n"
          "--r--\r\n.\r\n";
    QDir(root_.path()).mkpath(u"in"_s);
    const QString inbox = root_.path() + u"/in.ctx"_s;
    ASSERT_TRUE(TheMailManager().StoreFlatPartsA(nullptr, message, inbox, 0, nullptr, -1));
    const QString stored = storeManager().ReadMessageText(inbox, 0, storeManager().ReadFolderIndex(inbox));
    QStringList paths;
    ASSERT_EQ(storeManager().GetAttachmentFileList(stored, &paths), 2);
    EXPECT_TRUE(paths[0].endsWith(u"/Attach$.html"));
    EXPECT_TRUE(paths[1].endsWith(u"/a.gif"));
    EXPECT_EQ(readFile(paths[1]), QByteArray("GIF89a"));
    EXPECT_EQ(readFile(paths[0]),
              QByteArray("<img src=\"a.gif\">"));  // the line end before a delimiter is the delimiter's
    EXPECT_TRUE(stored.contains(u"\r\n\r\nplain text"));
}

// ---- Through the receive store's writers ----

namespace {

// Messages stored through StoreReceivedMessage into a real folder, then read back from its files.
class ReceiveStoreWiring : public MultipartStore {
protected:
    void SetUp() override
    {
        MultipartStore::SetUp();
        QDir(root_.path()).mkpath(u"受信"_s);
        inbox_ = root_.path() + u"/受信.ctx"_s;
        WorkerThreadSwitch = 0;
        AttachBoundaryText = u"-----"_s;
    }

    // A message as a receiver hands it over: dot-stuffed, its last line end the end line's.
    bool Store(const QByteArray& message)
    {
        const QByteArray text = message.endsWith("\r\n") ? message.chopped(2) : message;
        return TheMailManager().StoreReceivedMessage(nullptr, ApplyDotStuffingA(text, true), inbox_, 0, nullptr,
                                                     nullptr, true, false);
    }
    int Count() const { return storeManager().CountFolderMessages(inbox_, nullptr); }
    QString Stored(int n) const
    {
        return storeManager().ReadMessageText(inbox_, n, storeManager().ReadFolderIndex(inbox_));
    }
    // The stored message's attachment files by file name.
    QMap<QString, QByteArray> Files(const QString& stored) const
    {
        QStringList paths;
        storeManager().GetAttachmentFileList(stored, &paths);
        QMap<QString, QByteArray> files;
        for (const QString& path : paths)
            files.insert(GetPathFileName(path), readFile(path));
        return files;
    }
    static QByteArray Fixture(const char* name) { return readFile(kData + QLatin1String(name)); }

    QString inbox_;
    const ScopedSetting<std::atomic<int>> workerThreads_{WorkerThreadSwitch};
    const ScopedSetting<int> inlineCap_{DoInlineCap}, capHeader_{AddCapHeader}, spread_{SpreadPartInline};
    const ScopedSetting<QString> separator_{AttachBoundaryText};
};

// The bytes of an embedded message part: after its part header, up to the delimiter line.
QByteArray EmbeddedPartBytes(const QByteArray& message)
{
    const qsizetype type = message.indexOf("Content-Type: message/rfc822");
    const qsizetype start = message.indexOf("\r\n\r\n", type) + 4;
    const qsizetype end = message.lastIndexOf("\r\n--");  // the outer close delimiter
    return message.mid(start, end - start);
}

}  // namespace

TEST_F(ReceiveStoreWiring, RelatedMessageWithInlineImages)
{
    ASSERT_TRUE(Store(Fixture("related.eml")));
    const QString stored = Stored(0);
    const auto files = Files(stored);
    ASSERT_EQ(files.keys(), (QStringList{u"Attach$.gif"_s, u"Attach$.html"_s, u"logo.png"_s}));
    EXPECT_EQ(files["logo.png"], Fixture("inline-image.png"));
    EXPECT_EQ(files["Attach$.gif"], Fixture("inline-image.gif"));
    // The references (in either case) point at the saved images; the base tag cannot send them away.
    EXPECT_EQ(files["Attach$.html"], QByteArray("<html><head><!-- <base href=\"http://example.com/\"> --></head><body>"
                                                "<img src=\"logo.png\"><img src=\"Attach$.gif\"></body></html>\r\n"));
    EXPECT_TRUE(stored.contains(u"Subject: related\r\n"));
    EXPECT_TRUE(stored.contains(u"\r\nX-Korvi-Status: 0\r\n"));
    EXPECT_TRUE(stored.contains(u"\r\n\r\nPlain version.\r\n"));
    EXPECT_FALSE(stored.contains(u"base64"));
}

TEST_F(ReceiveStoreWiring, NestedMultipartAndEmbeddedMessages)
{
    ASSERT_TRUE(Store(Fixture("nested.eml")));
    QString stored = Stored(0);
    auto files = Files(stored);
    ASSERT_EQ(files.keys(), (QStringList{u"Attach$.html"_s, u"report.pdf"_s}));
    EXPECT_EQ(files["report.pdf"], Fixture("report.pdf"));
    EXPECT_EQ(files["Attach$.html"], QByteArray("<p>Nested html</p>\r\n"));
    EXPECT_TRUE(stored.contains(u"\r\n\r\nNested plain text.\r\n"));

    // An embedded message is a file of its own while embedded messages are not shown inline...
    const QByteArray forwarded = Fixture("rfc822.eml");
    DoInlineCap = 0;
    ASSERT_TRUE(Store(forwarded));
    stored = Stored(1);
    files = Files(stored);
    ASSERT_EQ(files.keys(), QStringList{u"Attach$.xxx"_s});
    EXPECT_EQ(files["Attach$.xxx"], EmbeddedPartBytes(forwarded));
    EXPECT_TRUE(stored.contains(u"\r\n\r\nSee the message below.\r\n"));

    // ... and otherwise joins the body behind an introduction, its own attachment a file.
    DoInlineCap = 1;
    AddCapHeader = 2;
    ASSERT_TRUE(Store(forwarded));
    stored = Stored(2);
    files = Files(stored);
    ASSERT_EQ(files.keys(), QStringList{u"report.pdf"_s});
    EXPECT_EQ(files["report.pdf"], Fixture("report.pdf"));
    const qsizetype body = stored.indexOf(u"\r\n\r\n");
    EXPECT_TRUE(stored.indexOf(u"See the message below.") > body);
    EXPECT_TRUE(stored.indexOf(u"\r\n-----\r\n") > body);
    EXPECT_TRUE(stored.indexOf(u"Subject: original") > body);
    EXPECT_TRUE(stored.indexOf(u"Inner body.") > stored.indexOf(u"Subject: original"));
    EXPECT_EQ(Count(), 3);
}

TEST_F(ReceiveStoreWiring, DigestIsOneMessageOfTexts)
{
    const QByteArray digest = Fixture("digest.eml");
    ASSERT_TRUE(Store(digest));
    const QString stored = Stored(0);
    EXPECT_TRUE(Files(stored).isEmpty());
    const QByteArray boundary = digest.mid(digest.indexOf("boundary=\"") + 10).split('"')[0];
    const QString part = u"--"_s + QString::fromLatin1(boundary)
                         + u"\r\nContent-Type: message/rfc822\r\nMIME-Version: 1.0\r\n\r\n"
                                          "From: member%1@example.com\r\nSubject: item %1\r\n"_s;
    EXPECT_TRUE(stored.contains(part.arg(1))) << stored.toStdString();
    EXPECT_TRUE(stored.contains(part.arg(2)));
    EXPECT_TRUE(stored.contains(u"Item 2 text.\r\n"));
    EXPECT_TRUE(stored.endsWith(u"--"_s + QString::fromLatin1(boundary) + u"--\r\n.\r\n"_s)) << stored.toStdString();

    // Parts without a header of their own; a preamble and an epilogue.
    const QByteArray bare
        = "Subject: bare digest\r\nContent-Type: multipart/digest; boundary=\"d\"\r\n\r\n"
          "preamble\r\n--d\r\n\r\nFrom: a@example.com\r\nSubject: one\r\n\r\n.line\r\n"
          "--d--\r\nepilogue\r\n";
    ASSERT_TRUE(Store(bare));
    EXPECT_TRUE(
        Stored(1).endsWith(u"\r\n\r\npreamble\r\n--d\r\n\r\nFrom: a@example.com\r\nSubject: one\r\n\r\n"
                           "..line\r\n--d--\r\nepilogue\r\n.\r\n"))
        << Stored(1).toStdString();

    // A digest with a part that is no text is stored the usual way: its parts become files.
    const QByteArray mixed
        = "Subject: odd digest\r\nContent-Type: multipart/digest; boundary=\"d\"\r\n\r\n"
          "--d\r\n\r\nSubject: one\r\n\r\ntext\r\n"
          "--d\r\nContent-Type: application/octet-stream; name=\"x.bin\"\r\n"
          "Content-Transfer-Encoding: base64\r\n\r\nAAEC\r\n--d--\r\n";
    ASSERT_TRUE(Store(mixed));
    EXPECT_EQ(Files(Stored(2)).value(u"x.bin"_s), QByteArray("\x00\x01\x02", 3));
}

TEST_F(ReceiveStoreWiring, NamedSinglePartIsAnAttachmentMessage)
{
    ASSERT_TRUE(Store(Fixture("named-single.eml")));
    const QString stored = Stored(0);
    const auto files = Files(stored);
    ASSERT_EQ(files.keys(), QStringList{u"report.pdf"_s});
    EXPECT_EQ(files["report.pdf"], Fixture("report.pdf"));
    EXPECT_TRUE(stored.contains(u"Subject: just a file\r\n"));
    EXPECT_FALSE(stored.contains(u"application/pdf"));  // the content fields described the file
    EXPECT_TRUE(stored.endsWith(u"\r\n\r\n\r\n.\r\n")) << stored.toStdString();

    // A named part that cannot be converted is stored as it arrived, not lost.
    const QByteArray badBinHex
        = "Subject: broken\r\nContent-Type: application/mac-binhex40; name=\"a.hqx\"\r\n\r\n"
          "(This file must be converted with BinHex 4.0)\r\n:garbage\r\n";
    ASSERT_TRUE(Store(badBinHex));
    EXPECT_TRUE(Stored(1).contains(u":garbage"));
    EXPECT_EQ(Files(Stored(1)).size(), 0);
    EXPECT_EQ(allFiles().size(), 1);
}

// Text files without a charset are kept in Shift_JIS when they are Japanese text; a file whose
// bytes are of another charset is kept as it came instead of losing its characters.
TEST_F(ReceiveStoreWiring, TextAttachmentsWithoutCharset)
{
    const QByteArray utf8 = QString::fromUtf16(u"最後の行\r\n").toUtf8();
    const QByteArray jis = QByteArray::fromHex("1b24423a473865244e39541b28420d0a");  // the same text, ISO-2022-JP
    const QByteArray sjis = QByteArray::fromHex("8dc58ce382cc8d730d0a");             // and in Shift_JIS
    const struct {
        const char* name;
        QByteArray content;
        QByteArray file;
    } cases[] = {
        {"utf8.txt", utf8, utf8},
        {"jis.txt", jis, sjis},
        {"sjis.txt", sjis, sjis},
    };
    for (const auto& c : cases) {
        const QByteArray message = "Subject: t\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
                                   "--b\r\nContent-Type: text/plain\r\n\r\nbody\r\n"
                                   "--b\r\nContent-Type: text/plain; name=\"" + QByteArray(c.name) + "\"\r\n"
                                   "Content-Transfer-Encoding: base64\r\n\r\n" + c.content.toBase64() + "\r\n"
                                   "--b--\r\n";
        ASSERT_TRUE(Store(message)) << c.name;
        const QMap<QString, QByteArray> files = Files(Stored(Count() - 1));
        ASSERT_EQ(files.size(), 1) << c.name;
        EXPECT_EQ(files.first().toHex(), c.file.toHex()) << c.name;
    }
}

TEST_F(ReceiveStoreWiring, HostileMessagesAreStoredWithoutStrayFiles)
{
    QByteArray emptyParts = "Subject: empty parts\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n";
    for (int i = 0; i < 10000; ++i)
        emptyParts += "--b\r\n\r\n";
    emptyParts += "--b--\r\n";
    QByteArray manyFiles
        = "Subject: many files\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
          "--b\r\nContent-Type: text/plain\r\n\r\nbody\r\n";
    for (int i = 0; i < 51; ++i)
        manyFiles += "--b\r\nContent-Type: application/octet-stream; name=\"f.bin\"\r\n\r\nx\r\n";
    manyFiles += "--b--\r\n";
    QByteArray deep = "Subject: deep\r\nContent-Type: multipart/mixed; boundary=\"b0\"\r\n\r\n";
    for (int i = 1; i < 1100; ++i)
        deep += "--b" + QByteArray::number(i - 1) + "\r\nContent-Type: multipart/mixed; boundary=\"b"
                + QByteArray::number(i) + "\"\r\n\r\n";
    deep += "--b1099\r\nContent-Type: text/plain\r\n\r\ninnermost\r\n";
    const struct {
        const char* name;
        QByteArray message;
        const char* mustHold;  // what the stored text keeps
    } cases[] = {
        // More files than a message can list: none is written, the message is kept as it came.
        {"10,000 empty parts", emptyParts, "--b\r\n\r\n--b\r\n"},
        {"51 attachments", manyFiles, "name=\"f.bin\""},
        {"1,100 nested multiparts", deep, "\r\ninnermost"},
    };
    int stored = 0;
    for (const auto& c : cases) {
        ASSERT_TRUE(Store(c.message)) << c.name;
        EXPECT_TRUE(Stored(stored).contains(QLatin1String(c.mustHold))) << c.name;
        EXPECT_TRUE(allFiles().isEmpty()) << c.name << ": " << allFiles().join(u' ').toStdString();
        ++stored;
    }

    // A base64 attachment that is not base64 gives the bytes its alphabet characters make.
    ASSERT_TRUE(
        Store(twoPartMessage("Content-Type: application/octet-stream; name=\"x.bin\"\r\n"
                             "Content-Transfer-Encoding: base64\r\n\r\n!!!! ???? ****\r\nQUJD\r\n")));
    EXPECT_EQ(Files(Stored(stored)).value(u"x.bin"_s), QByteArray("ABC"));
    EXPECT_EQ(Count(), stored + 1);
}

// A store that fails (the disk full under the message file) keeps what was stored before, leaves
// no file of its own behind, and the next store works.
TEST_F(ReceiveStoreWiring, FailedStoreKeepsWhatWasStored)
{
    ASSERT_TRUE(Store(Fixture("nested.eml")));
    const QString first = Stored(0);
    const QStringList firstFiles = allFiles();
    ASSERT_EQ(firstFiles.size(), 2);
    for (const char* name : {"related.eml", "named-single.eml", "digest.eml", "rfc822.eml"}) {
        const auto previous = platform::SetFileFaultHook([](platform::FileOp op, const QString& path) {
            return op == platform::FileOp::Write && path.endsWith(u".mbx");
        });
        EXPECT_FALSE(Store(Fixture(name))) << name;
        platform::SetFileFaultHook(previous);
        EXPECT_EQ(allFiles(), firstFiles) << name;
        EXPECT_EQ(Count(), 1) << name;
        EXPECT_EQ(Stored(0), first) << name;
        EXPECT_EQ(Files(first).value(u"report.pdf"_s), Fixture("report.pdf"));
    }
    ASSERT_TRUE(Store(Fixture("related.eml")));
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(Files(Stored(1)).size(), 3);
}

namespace {

// Peak resident memory since the last reset, in KiB (-1 where the system does not tell).
qint64 PeakResidentKiB()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ')[0].toLongLong();
    }
    return -1;
}

bool ResetPeakResident()
{
    QFile clear(u"/proc/self/clear_refs"_s);
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

}  // namespace

// A 200 MiB attachment, given to the store's own entry (a receiver caps a message at
// MaxReceiveMailLen, 44 MB, before it gets this far). The message itself is in memory; the
// attachment is decoded into its file a piece at a time, so the store needs far less than a
// decoded copy on top of it.
TEST_F(ReceiveStoreWiring, TwoHundredMiBAttachment)
{
    constexpr qsizetype kPayload = qsizetype(200) << 20;
    constexpr qsizetype kPiece = 54 * 19418;  // whole lines of the encoder
    QCryptographicHash expected(QCryptographicHash::Md5);
    QByteArray message
        = "From: a@example.com\r\nSubject: big\r\n"
          "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
          "--b\r\nContent-Type: text/plain\r\n\r\nA big file.\r\n"
          "--b\r\nContent-Type: application/octet-stream; name=\"big.bin\"\r\n"
          "Content-Transfer-Encoding: base64\r\n\r\n";
    message.reserve(kPayload / 3 * 4 + kPayload / 27 + 4096);
    QByteArray piece(kPiece, Qt::Uninitialized);
    quint32 state = 7;
    for (qsizetype done = 0; done < kPayload; done += piece.size()) {
        piece.resize(std::min(kPiece, kPayload - done));
        for (char& c : piece) {
            state = state * 1103515245u + 12345u;
            c = char(state >> 24);
        }
        expected.addData(piece);
        message += EncodeBase64A(piece, true);
    }
    message += "--b--\r\n.\r\n";

    const qint64 messageMiB = message.size() >> 20;
    const bool measured = ResetPeakResident();
    const qint64 before = PeakResidentKiB();
    ASSERT_TRUE(TheMailManager().StoreReceivedMessage(nullptr, message, inbox_, 0, nullptr, nullptr, true, false));
    const qint64 extraMiB = (PeakResidentKiB() - before) / 1024;
    message.clear();
    message.squeeze();

    const auto paths = allFiles();
    ASSERT_EQ(paths.size(), 1);
    QFile file(DataFolders.attachmentFolder + paths[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.size(), kPayload);
    QCryptographicHash actual(QCryptographicHash::Md5);
    ASSERT_TRUE(actual.addData(&file));
    EXPECT_EQ(actual.result(), expected.result());
    EXPECT_TRUE(Stored(0).contains(u"\r\n\r\nA big file."));
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "peak memory under the sanitizers' shadow memory says nothing about the store";
#endif
    if (!measured || before < 0)
        GTEST_SKIP() << "this system does not report peak memory";
    std::printf("extra peak memory of the store: %lld MiB for a %lld MiB message\n", extraMiB, messageMiB);
    // Neither a copy of the message (about 270 MiB of base64) nor a decoded copy of the
    // attachment (200 MiB) fits in this bound.
    EXPECT_LT(extraMiB, 64);
}

// A signed message whose signed part is itself multipart: flattened, the signature saved as a
// ".sig" file, and the signed part kept beside it byte for byte for later checking.
TEST_F(ReceiveStoreWiring, SignedNestedMessageKeepsItsSignedSource)
{
    const QByteArray signedPart
        = "Content-Type: multipart/mixed; boundary=\"m\"\r\n\r\n"
          "--m\r\nContent-Type: text/plain\r\n\r\nSigned text.\r\n"
          "--m\r\nContent-Type: application/octet-stream; name=\"a.bin\"\r\n"
          "Content-Transfer-Encoding: base64\r\n\r\nAAEC\r\n--m--\r\n";
    const QByteArray signature
        = "-----BEGIN PGP SIGNATURE-----\r\n\r\niQEzBAEBCAAdFiEE\r\n-----END PGP SIGNATURE-----\r\n";
    const QByteArray message
        = "From: a@example.com\r\nSubject: signed\r\n"
          "Content-Type: multipart/signed; micalg=pgp-sha256;\r\n"
          " protocol=\"application/pgp-signature\"; boundary=\"s\"\r\n\r\n"
          "--s\r\n"
          + signedPart + "\r\n--s\r\nContent-Type: application/pgp-signature\r\n\r\n" + signature + "\r\n--s--\r\n";
    ASSERT_TRUE(Store(message));
    const QString stored = Stored(0);
    const auto files = Files(stored);
    ASSERT_EQ(files.keys(), (QStringList{u"Attach$.sig"_s, u"a.bin"_s}));
    EXPECT_EQ(files["Attach$.sig"], signature);
    EXPECT_EQ(files["a.bin"], QByteArray("\x00\x01\x02", 3));
    EXPECT_TRUE(stored.contains(u"\r\n\r\nSigned text."));

    QStringList paths;
    storeManager().GetAttachmentFileList(stored, &paths);
    const QString sigPath = paths.filter(u".sig"_s).value(0);
    const QString sourcePath = GetPgpOriginalTextPath(sigPath);
    EXPECT_EQ(sourcePath, GetPathFolder(sigPath) + u"Attach$_$org$_.txt"_s);
    // Each byte of the signed part is one UTF-16 unit of the file.
    bool ok = false;
    const QString source = ReadTextFileAutoDetect(sourcePath, 1 << 20, &ok, true);
    ASSERT_TRUE(ok);
    EXPECT_EQ(source.toLatin1(), signedPart);

    // The source is written once: a file already there stays as it is.
    ASSERT_TRUE(WriteAttachmentFile(sourcePath, "kept"));
    CMailManeger::FlatStoreState state;
    state.folder = GetPathFileName(GetPathFolder(sigPath).chopped(1));
    state.files.push_back({u"Attach$.sig"_s, QString()});
    const QString header = storeManager().DecodeHeaderPartA(message);
    EXPECT_FALSE(storeManager().KeepPgpSourceOfSig(header, QByteArray(message), QByteArray("s"), state));
    EXPECT_EQ(readFile(sourcePath), QByteArray("kept"));
    // Nothing for a message that is not signed, or whose signature was not saved as ".sig".
    state.files.back().name = u"signature.asc"_s;
    QFile::remove(sourcePath);
    EXPECT_FALSE(storeManager().KeepPgpSourceOfSig(header, QByteArray(message), QByteArray("s"), state));
    EXPECT_FALSE(storeManager().KeepPgpSourceOfSig(u"Content-Type: multipart/mixed; boundary=\"s\"\r\n"_s,
                                                   QByteArray(message), QByteArray("s"), state));
    EXPECT_FALSE(QFile::exists(sourcePath));
}

// A first part that is a file by its kind, by its Content-Disposition name or as an embedded
// message is saved as a file with the others; the message keeps the outer header and an empty body.
TEST_F(ReceiveStoreWiring, FirstPartThatIsAFile)
{
    const QByteArray secondPart = "--b\r\nContent-Type: text/plain\r\n\r\nnote\r\n--b--\r\n";
    const struct {
        const char* name;
        QByteArray firstPart;
        const char* fileName;
        QByteArray file;
    } cases[] = {
        {"octet-stream", "Content-Type: application/octet-stream; name=\"o.bin\"\r\n\r\nraw", "o.bin", "raw"},
        {"named by its disposition",
         "Content-Type: application/pdf\r\nContent-Disposition: attachment; filename=\"r.pdf\"\r\n"
         "Content-Transfer-Encoding: base64\r\n\r\nJVBERg==",
         "r.pdf", "%PDF"},
        {"embedded message", "Content-Type: message/rfc822\r\n\r\nSubject: inner\r\n\r\nhi", "Attach$.xxx",
         "Subject: inner\r\n\r\nhi"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QByteArray message
            = "From: a@example.com\r\nSubject: first is a file\r\n"
              "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\n"
              + c.firstPart + "\r\n" + secondPart;
        ASSERT_TRUE(Store(message)) << c.name;
        const QString stored = Stored(n++);
        const auto files = Files(stored);
        EXPECT_EQ(files.size(), 2) << c.name;
        EXPECT_EQ(files.value(QLatin1String(c.fileName)), c.file) << c.name;
        EXPECT_TRUE(stored.contains(u"Subject: first is a file\r\n")) << c.name;
        EXPECT_TRUE(stored.endsWith(u"X-Korvi-Status: 0\r\n\r\n\r\n.\r\n")) << c.name << stored.toStdString();
    }
}

// A named single part handed over as UTF-16 text goes the same way as bytes.
TEST_F(ReceiveStoreWiring, NamedSinglePartAsText)
{
    const QByteArray single
        = "From: a@example.com\r\nSubject: wide\r\nContent-Type: image/gif; name=\"p.gif\"\r\n"
          "Content-Transfer-Encoding: base64\r\n\r\nR0lGODlh\r\n.\r\n";
    ASSERT_TRUE(TheMailManager().StoreReceivedMessageW(nullptr, QString::fromLatin1(single), inbox_, 0, nullptr,
                                                       nullptr, true, false));
    EXPECT_EQ(Files(Stored(0)).value(u"p.gif"_s), QByteArray("GIF89a"));
}

// Base64 written to its file a piece at a time gives what an independent decoder gives for the
// whole: lines of every length, characters outside the alphabet, and a '=' that ends the data
// far into the text.
TEST_F(MultipartStore, LargeBase64AttachmentsDecodeAsAWhole)
{
    QByteArray payload(3 * 1024 * 1024 + 7, Qt::Uninitialized);
    quint32 state = 99;
    for (char& c : payload) {
        state = state * 1103515245u + 12345u;
        c = char(state >> 24);
    }
    const QByteArray encoded = payload.toBase64();
    QByteArray ragged;  // lines of 1 to 97 characters, some with a stray character
    for (qsizetype at = 0, line = 1; at < encoded.size(); at += line, line = line % 97 + 1) {
        ragged += encoded.mid(at, line);
        ragged += (line % 13 == 0) ? "!\r\n" : "\r\n";
    }
    QByteArray endedEarly = payload.left(2 * 1024 * 1024 + 2).toBase64() + "\r\n" + encoded.left(4000);
    ASSERT_TRUE(endedEarly.contains("==\r\n"));  // the padding of a length not divisible by three
    const QByteArray cases[] = {ragged, endedEarly, "!!!!\r\n" + QByteArray(2 * 1024 * 1024, '*') + "\r\nQUJD"};
    for (const QByteArray& body : cases) {
        const QByteArray message = twoPartMessage(
            "Content-Type: application/octet-stream; name=\"x.bin\"\r\n"
            "Content-Transfer-Encoding: base64\r\n\r\n"
            + body);
        QString stored, folder;
        ASSERT_TRUE(storeManager().ConvertMultipartForStoreA(message, QString(), -1, &stored, &folder));
        QStringList paths;
        ASSERT_EQ(storeManager().GetAttachmentFileList(stored, &paths), 1);
        // Qt's decoder skips what is not in the alphabet and stops at the padding, as mail readers do.
        const QByteArray expected
            = QByteArray::fromBase64(body.left(body.indexOf('=') < 0 ? body.size() : body.indexOf('=') + 2));
        EXPECT_EQ(readFile(paths[0]), expected) << body.size();
    }
}

TEST(HtmlDisplayPreparation, BaseTagCommentedOut)
{
    const struct {
        const char* html;
        const char* expected;
    } cases[] = {
        {"<html><HEAD><BASE HREF=\"http://x/\"></HEAD>b</html>",
         "<html><HEAD><!-- <BASE HREF=\"http://x/\"> --></HEAD>b</html>"},
        {"<head><base href='y'><base href='z'></head>", "<head><!-- <base href='y'> --><base href='z'></head>"},
        {"<head><base target=\"_blank\"></head>", "<head><base target=\"_blank\"></head>"},
        {"<head></head><base href=\"x\">", "<head></head><base href=\"x\">"},
        {"<body><base href=\"x\"></body>", "<body><base href=\"x\"></body>"},
        {"<head><base href=\"x\"", "<head><base href=\"x\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TheHtmlManager().CommentOutBaseTag(QString::fromLatin1(c.html)), QString::fromLatin1(c.expected))
            << c.html;
    qsizetype at = -1;
    EXPECT_EQ(TheHtmlManager().GetBaseTag(u"<title>t</title><Base href=\"u\" >", false, &at), u"href=\"u\""_s);
    EXPECT_EQ(at, 21);
    EXPECT_EQ(TheHtmlManager().GetHeadContent(u"<head x><title>t</title></head>", &at), u"<title>t</title>"_s);
    EXPECT_EQ(at, 8);
}

// A signed message whose signed text is stored decoded keeps what it received in a source file,
// named in its header, when the receiver asks for sources.
TEST_F(ReceiveStoreWiring, SignedMessageKeepsItsReceivedSource)
{
    const ScopedSetting sourceFolder(DataFolders.sourceFolder, root_.path() + u"/Source/"_s);
    const QByteArray message
        = "From: a@example.com\r\nSubject: signed text\r\n"
          "Content-Type: multipart/signed; protocol=\"application/pgp-signature\"; boundary=\"s\"\r\n\r\n"
          "--s\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
          "=E3=81=82 caf=C3=A9\r\n.dot line\r\n"
          "--s\r\nContent-Type: application/pgp-signature\r\n\r\n-----BEGIN PGP SIGNATURE-----\r\n"
          "--s--\r\n";
    for (const bool keepSource : {true, false}) {
        ASSERT_TRUE(TheMailManager().StoreReceivedMessage(nullptr, ApplyDotStuffingA(message.chopped(2), true), inbox_,
                                                          0, nullptr, nullptr, true, keepSource));
    }
    const QString kept = Stored(0);
    EXPECT_TRUE(kept.contains(u"\r\nX-Korvi-PGP: 0\r\nContent-Type: text/plain; charset=utf-8\r\n"_s));
    EXPECT_TRUE(kept.contains(u"あ café\r\n..dot line"_s));
    const qsizetype field = kept.indexOf(u"\r\nX-Korvi-Source: ");
    ASSERT_GT(field, 0) << kept.toStdString();
    const QString name = kept.mid(field + 18, kept.indexOf(u"\r\n", field + 2) - field - 18);
    EXPECT_EQ(readFile(DataFolders.sourceFolder + name), message.chopped(2));
    EXPECT_EQ(Files(kept).keys(), QStringList{u"Attach$.sig"_s});
    EXPECT_FALSE(Stored(1).contains(u"X-Korvi-Source: "));
}

// Nameless text/plain and text/html parts, and parts without a Content-Type, are inline text;
// named parts and other types are not. The wide twin reads the same parts the same way, with
// Japanese text in a body.
TEST_F(MultipartStore, InlineTextParts)
{
    const struct {
        const char* header;
        bool isInline;
    } parts[] = {
        {"Content-Type: text/plain", true},
        {"Content-Type: text/html; charset=UTF-8", true},
        {"Content-Type: Text/HTML", true},
        {"Content-Type: text/html; name=\"page.html\"", false},
        {"Content-Type: text/html\r\nContent-Disposition: attachment; filename=\"page.html\"", false},
        {"Content-Type: text/rfc822-headers", false},
        {"Content-Transfer-Encoding: 7bit", true},
        {"Content-Type: application/octet-stream", false},
    };
    QByteArray message = "Subject: parts\r\nContent-Type: multipart/mixed; boundary=\"p\"\r\n\r\n";
    int expectedCount = 0;
    for (const auto& part : parts) {
        message += "--p\r\n" + QByteArray(part.header) + "\r\n\r\nbody\r\n";
        expectedCount += part.isInline ? 1 : 0;
    }
    message += "--p--\r\n";
    const int partCount = int(std::size(parts));
    const QString wide = QString::fromLatin1(message).replace(u"body"_s, u"本文"_s);
    for (int k = 0; k < partCount; ++k) {
        EXPECT_EQ(storeManager().IsInlineTextPartA(message, k, "p"), parts[k].isInline) << parts[k].header;
        EXPECT_EQ(storeManager().IsInlineTextPart(wide, k, u"p"), parts[k].isInline) << parts[k].header;
    }
    EXPECT_EQ(storeManager().CountInlineTextPartsA(message, "p", partCount), expectedCount);
    EXPECT_EQ(storeManager().CountInlineTextParts(wide, u"p", partCount), expectedCount);
    QString text;
    ASSERT_TRUE(storeManager().DecodeTextPartAt(wide, 1, u"p", &text));
    EXPECT_EQ(text, u"本文"_s);
}

// Wide text whose characters stand for bytes, in a part that names another charset: with HeavyEuc
// EUC-JP bytes are read as EUC-JP, and with DoFromJisConversion ISO-2022-JP escapes as JIS.
// The bytes are "日本語の本文" CR LF "二行目" as Python's codecs encode them.
TEST_F(MultipartStore, WideTextOfAnotherCharsetMayBeEucOrJis)
{
    const QString text = u"日本語の本文\r\n二行目"_s;
    const QByteArray euc = QByteArray::fromHex("c6fccbdcb8eca4cecbdccab80d0ac6f3b9d4ccdc");
    const QByteArray jis = QByteArray::fromHex("1b2442467c4b5c386c244e4b5c4a381b28420d0a1b2442467339544c5c1b2842");
    const QByteArray sjis = QByteArray::fromHex("93fa967b8cea82cc967b95b60d0a93f18d7396da");
    const struct {
        const char* name;
        int heavyEuc;
        int fromJis;
        QByteArray bytes;
        QString expected;  // empty: anything but the text
    } cases[] = {
        {"EUC-JP, HeavyEuc off", 0, 1, euc, QString()},
        {"EUC-JP, HeavyEuc on", 1, 1, euc, text},
        {"EUC-JP, HeavyEuc on, no JIS conversion", 1, 0, euc, text},
        {"ISO-2022-JP, JIS conversion on", 0, 1, jis, text},
        {"ISO-2022-JP, HeavyEuc and JIS conversion on", 1, 1, jis, text},
        {"ISO-2022-JP, JIS conversion off", 0, 0, jis, QString::fromLatin1(jis)},
        {"Shift_JIS, both on", 1, 1, sjis, text},
    };
    const ScopedSetting heavyEuc(HeavyEuc);
    const ScopedSetting doFromJisConversion(DoFromJisConversion);
    for (const auto& c : cases) {
        HeavyEuc = c.heavyEuc;
        DoFromJisConversion = c.fromJis;
        const QString part = u"Content-Type: text/plain; charset=Shift_JIS\r\n\r\n"_s + QString::fromLatin1(c.bytes);
        QString decoded;
        ASSERT_TRUE(storeManager().DecodeTextPart(part, &decoded)) << c.name;
        if (c.expected.isEmpty())
            EXPECT_NE(decoded, text) << c.name;
        else
            EXPECT_EQ(decoded, c.expected) << c.name;
        // A decrypted message's body is decoded the same way.
        int count = 0;
        const QString decrypted = storeManager().DecodeDecryptedBody(part, &count, nullptr);
        EXPECT_EQ(decrypted, decoded) << c.name;
    }
}

// With SpreadPartInline a text/html part without a name joins the body like a text/plain one.
TEST_F(ReceiveStoreWiring, HtmlPartJoinsTheBodyWhenSpreading)
{
    SpreadPartInline = 1;
    const QByteArray message
        = "Subject: two kinds\r\nContent-Type: multipart/alternative; boundary=\"a\"\r\n\r\n"
          "--a\r\nContent-Type: text/plain\r\n\r\nplain words\r\n"
          "--a\r\nContent-Type: text/html\r\n\r\n<p>html words</p>\r\n"
          "--a--\r\n";
    ASSERT_TRUE(Store(message));
    const QString stored = Stored(Count() - 1);
    EXPECT_TRUE(stored.endsWith(u"\r\n\r\nplain words\r\n\r\n-----\r\n\r\n<p>html words</p>\r\n.\r\n"_s))
        << stored.toStdString();
    EXPECT_TRUE(allFiles().isEmpty());
}

// A wide message holding Japanese text is converted as a byte message is: its inline text parts
// joined into the body, its other parts saved as files.
TEST_F(ReceiveStoreWiring, WideJapaneseMessageIsSplitWhenSpreading)
{
    SpreadPartInline = 1;
    const QString message
        = u"Subject: 和文\r\nContent-Type: multipart/mixed; boundary=\"w\"\r\n\r\n"
          "--w\r\nContent-Type: text/plain; charset=ISO-2022-JP\r\n\r\n最初の段落\r\n"
          "--w\r\nContent-Type: text/plain\r\n\r\n二番目の段落\r\n.行頭の点\r\n"
          "--w\r\nContent-Type: application/octet-stream; name=\"添付.bin\"\r\n"
          "Content-Transfer-Encoding: base64\r\n\r\nAAEC\r\n"
          u"--w--\r\n"_s;
    ASSERT_TRUE(TheMailManager().StoreReceivedMessageW(nullptr, ApplyDotStuffing(message.chopped(2), true), inbox_, 0,
                                                       nullptr, nullptr, true, false));
    ASSERT_EQ(Count(), 1);
    const QString stored = Stored(0);
    EXPECT_TRUE(stored.startsWith(u"Subject: 和文\r\n"_s)) << stored.toStdString();
    EXPECT_TRUE(stored.endsWith(u"\r\n\r\n最初の段落\r\n\r\n-----\r\n\r\n二番目の段落\r\n..行頭の点\r\n.\r\n"_s))
        << stored.toStdString();
    const QMap<QString, QByteArray> files = Files(stored);
    ASSERT_EQ(files.keys(), QStringList{u"添付.bin"_s});
    EXPECT_EQ(files.first(), QByteArray("\x00\x01\x02", 3));
}
