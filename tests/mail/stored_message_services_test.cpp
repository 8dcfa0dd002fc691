// The received source of a stored message: read from the receive log mailbox its header names,
// and from nowhere else.
#include "mail/mail_manager.h"

#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "support/fake_clock.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Two messages as a POP3 server sends them: CR LF lines, dot-stuffed, each ended by ".".
const QByteArray kFirstSent
    = "Message-Id: <first@example.jp>\r\n"
      "Subject: =?ISO-2022-JP?B?GyRCMGxITBsoQg==?=\r\n"
      "\r\n"
      "body line\r\n"
      "..hidden dot\r\n"
      ".\r\n";
const QByteArray kSecondSent
    = "Message-Id: <second@example.jp>\r\n"
      "Subject: second\r\n"
      "\r\n"
      "\x1b$B$3$s$K$A$O\x1b(B\r\n"
      ".\r\n";
// The first message as its sender wrote it.
const QByteArray kFirstWritten
    = "Message-Id: <first@example.jp>\r\n"
      "Subject: =?ISO-2022-JP?B?GyRCMGxITBsoQg==?=\r\n"
      "\r\n"
      "body line\r\n"
      ".hidden dot\r\n";

const QString kNoSourceText
    = u"対応するソースデータがありません。ソースデータは、アカウント設定：受信で、受信メッセージのソースを残す指定がある場合に作成されます。\nなお、送信済み、やインポートしたメッセージには、ソースはありません。"_s;
const QString kMissingText = u"対応するソースデータがありません。削除されている可能性があります。"_s;
const QString kMismatchText = u"対応するソースデータの Message-Id: が、元メッセージのそれと一致しません。"_s;
const QString kReadErrorText = u"対応するソースデータの読み込みでエラーが発生しました。"_s;
const QString kTooLargeText = u"添付ファイル  はサイズが大き過ぎます。"_s;

// A stored message as the store keeps it, with the given header field lines.
QString StoredMessage(const QString& messageId, const QString& fields, const QString& body = u"body line\r\n"_s)
{
    return u"Message-Id: "_s + messageId + u"\r\nSubject: stored\r\n"_s + fields + u"\r\n"_s + body;
}

QString LogField(const QString& name, qint64 offset, qint64 length)
{
    return u"X-Korvi-Log: %1 %2 %3\r\n"_s.arg(name).arg(offset).arg(length);
}

class MessageSource : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(base.isValid());
        DataFolders.receiveLogFolder = base.path() + u"/Log/Receive/"_s;
        DataFolders.workFolder = base.path() + u"/Work/"_s;
        ASSERT_TRUE(QDir().mkpath(DataFolders.receiveLogFolder));
        ASSERT_TRUE(QDir().mkpath(DataFolders.workFolder));
        WriteAll(DataFolders.receiveLogFolder + u"a1_261215.mbx"_s, kFirstSent + kSecondSent);
    }

    QStringList workFiles() const { return QDir(DataFolders.workFolder).entryList(QDir::Files | QDir::Hidden); }

    const ScopedSetting<DataFolderPaths> folders{DataFolders};
    const ScopedSetting<QString> extension{EmlExt, u".eml"_s};
    const ScopedSetting<int> maxMegabytes{MaxAttachmentFileMB, 30};
    QTemporaryDir base;
    CMailManeger manager;
};

TEST_F(MessageSource, TextIsTheBytesAsReceivedAndTheFileTheMessageAsWritten)
{
    const QString first = StoredMessage(u"<first@example.jp>"_s, LogField(u"a1_261215.mbx"_s, 0, kFirstSent.size()));
    EXPECT_EQ(manager.ReadMessageSourceText(first, true).toLatin1(), kFirstSent);

    const QString path = manager.ReadMessageSource(first, true);
    ASSERT_EQ(path, DataFolders.workFolder + u"stored.eml"_s);
    EXPECT_EQ(ReadAll(path), kFirstWritten);

    // The second message, with its 8-bit bytes kept as they came.
    const QString second = StoredMessage(u" <second@example.jp> "_s,
                                         LogField(u"a1_261215.mbx"_s, kFirstSent.size(), kSecondSent.size()));
    EXPECT_EQ(manager.ReadMessageSourceText(second, false).toLatin1(), kSecondSent);
}

TEST_F(MessageSource, WorkFileIsNamedAfterTheSubjectWithUnsafeCharactersReplaced)
{
    QString message = StoredMessage(u"<first@example.jp>"_s, LogField(u"a1_261215.mbx"_s, 0, kFirstSent.size()));
    message.replace(u"Subject: stored"_s, u"Subject: ../../見積/書: 最終?版"_s);
    const QString path = manager.ReadMessageSource(message, false);
    EXPECT_EQ(path, DataFolders.workFolder + u"..$..$見積$書$ 最終$版.eml"_s);
    EXPECT_EQ(ReadAll(path), kFirstWritten);

    // A subject cut at 100 characters between the halves of a pair loses the whole pair.
    message = StoredMessage(u"<first@example.jp>"_s, LogField(u"a1_261215.mbx"_s, 0, kFirstSent.size()));
    message.replace(u"Subject: stored"_s, u"Subject: "_s + QString(99, u'a') + u"😀b"_s);
    EXPECT_EQ(manager.ReadMessageSource(message, false), DataFolders.workFolder + QString(99, u'a') + u".eml"_s);
}

TEST_F(MessageSource, FailuresShowTheirMessageOnlyWhenAskedAndGiveNothing)
{
    MaxAttachmentFileMB = 2;
    WriteAll(DataFolders.receiveLogFolder + u"cut.mbx"_s, kFirstSent.left(40));
    struct Case {
        const char* name;
        QString message;
        QString text;
    };
    const Case cases[] = {
        {"sent or imported: no log field", StoredMessage(u"<first@example.jp>"_s, {}), kNoSourceText},
        {"51-character file name",
         StoredMessage(u"<first@example.jp>"_s, LogField(QString(47, u'a') + u".mbx"_s, 0, kFirstSent.size())),
         kNoSourceText},
        {"zero length", StoredMessage(u"<first@example.jp>"_s, LogField(u"a1_261215.mbx"_s, 0, 0)), kNoSourceText},
        {"mailbox deleted", StoredMessage(u"<first@example.jp>"_s, LogField(u"a1_261101.mbx"_s, 0, 10)), kMissingText},
        {"mailbox cut short", StoredMessage(u"<first@example.jp>"_s, LogField(u"cut.mbx"_s, 0, kFirstSent.size())),
         kReadErrorText},
        {"offset past the end",
         StoredMessage(u"<first@example.jp>"_s, LogField(u"a1_261215.mbx"_s, 100000, kFirstSent.size())),
         kReadErrorText},
        {"larger than MaxAttachmentFileMB",
         StoredMessage(u"<first@example.jp>"_s, LogField(u"a1_261215.mbx"_s, 0, 2 * 1048576 + 1)), kTooLargeText},
        {"another message's source",
         StoredMessage(u"<first@example.jp>"_s, LogField(u"a1_261215.mbx"_s, kFirstSent.size(), kSecondSent.size())),
         kMismatchText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            ModalRecorder boxes;
            EXPECT_TRUE(manager.ReadMessageSource(c.message, true).isEmpty());
            EXPECT_TRUE(manager.ReadMessageSourceText(c.message, true).isEmpty());
            EXPECT_EQ(boxes.texts(), QStringList({c.text, c.text}));
        }
        ModalRecorder boxes;
        EXPECT_TRUE(manager.ReadMessageSource(c.message, false).isEmpty());
        EXPECT_TRUE(manager.ReadMessageSourceText(c.message, false).isEmpty());
        EXPECT_EQ(boxes.count(), 0);
    }
    EXPECT_TRUE(workFiles().isEmpty());
}

TEST_F(MessageSource, NoFileOutsideTheReceiveLogFolderIsRead)
{
    // A secret outside the folder that would pass every other check: it carries the Message-Id.
    // Short enough that its absolute path passes the name-length check.
    const QTemporaryDir outsideDir(u"/tmp/ks-XXXXXX"_s);
    const QString outside = outsideDir.path() + u"/"_s;
    WriteAll(outside + u"s.mbx"_s, kFirstSent);
    WriteAll(base.path() + u"/Log/s.mbx"_s, kFirstSent);
    ASSERT_TRUE(QFile::link(outside + u"s.mbx"_s, DataFolders.receiveLogFolder + u"link.mbx"_s));
    ASSERT_TRUE(QFile::link(outside, DataFolders.receiveLogFolder + u"dir"_s));
    const QString absolute = outside + u"s.mbx"_s;
    ASSERT_LE(absolute.size(), 50) << "the absolute path must pass the name-length check to prove anything";
    // The same secret inside the folder under a 51-character name.
    const QString longName = QString(47, u'b') + u".mbx"_s;
    WriteAll(DataFolders.receiveLogFolder + longName, kFirstSent);

    const qint64 length = kFirstSent.size();
    struct Case {
        const char* name;
        QString message;
    };
    const Case cases[] = {
        {"parent level", StoredMessage(u"<first@example.jp>"_s, LogField(u"../s.mbx"_s, 0, length))},
        {"parent level behind a folder",
         StoredMessage(u"<first@example.jp>"_s, LogField(u"x/../../s.mbx"_s, 0, length))},
        {"backslash parent level", StoredMessage(u"<first@example.jp>"_s, LogField(u"..\\s.mbx"_s, 0, length))},
        {"absolute path", StoredMessage(u"<first@example.jp>"_s, LogField(absolute, 0, length))},
        {"link to a file outside", StoredMessage(u"<first@example.jp>"_s, LogField(u"link.mbx"_s, 0, length))},
        {"link to a folder outside", StoredMessage(u"<first@example.jp>"_s, LogField(u"dir/s.mbx"_s, 0, length))},
        {"NUL inside the name", StoredMessage(u"<first@example.jp>"_s,
                                              LogField(u"a1_261215.mbx"_s + QChar(0) + u"/../../s.mbx"_s, 0, length))},
        {"over-long name", StoredMessage(u"<first@example.jp>"_s, LogField(longName, 0, length))},
        {"field in the body only",
         StoredMessage(u"<first@example.jp>"_s, {}, u"X-Korvi-Log: a1_261215.mbx 0 %1\r\n"_s.arg(length))},
        {"field in a part header of the body",
         StoredMessage(u"<first@example.jp>"_s, u"Content-Type: multipart/mixed; boundary=b\r\n"_s,
                       u"--b\r\nX-Korvi-Log: a1_261215.mbx 0 %1\r\n\r\nx\r\n--b--\r\n"_s.arg(length))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModalRecorder boxes;
        EXPECT_TRUE(manager.ReadMessageSourceText(c.message, false).isEmpty());
        EXPECT_TRUE(manager.ReadMessageSource(c.message, false).isEmpty());
    }
    EXPECT_TRUE(workFiles().isEmpty());
}

TEST(StoredMessageHeaderValues, MessageIdAndSubjectAreUnfoldedAndTrimmed)
{
    const CMailManeger manager;
    const QString message
        = u"Subject:  long\r\n\tsubject  \r\nMessage-ID:\r\n <id@example.jp> \r\n\r\nSubject: body\r\n"_s;
    // RFC 5322 unfolding takes out the line break only.
    EXPECT_EQ(manager.GetSubjectValue(message), u"long\tsubject"_s);
    EXPECT_EQ(manager.GetMessageIdValue(message), u"<id@example.jp>"_s);
    EXPECT_TRUE(manager.GetSubjectValue(u"From: a\r\n\r\nSubject: body\r\n"_s).isEmpty());
}

TEST(StoredMessageText, BareLineFeedsOfTheHeaderGetTheirCarriageReturn)
{
    const CMailManeger manager;
    const struct {
        const char* name;
        QByteArray in, out;
    } cases[] = {
        {"bare LF header", "A: 1\nB: 2\n\nbody\nline\n", "A: 1\r\nB: 2\r\n\r\nbody\nline\n"},
        {"mixed", "A: 1\r\nB: 2\n\r\nbody\n", "A: 1\r\nB: 2\r\n\r\nbody\n"},
        {"folded line", "A: 1\n 2\r\n\nbody\n", "A: 1\r\n 2\r\n\r\nbody\n"},
        {"no empty line", "A: 1\nB: 2", "A: 1\r\nB: 2"},
        {"empty header", "\nbody\n", "\r\nbody\n"},
        {"nothing to mend", "A: 1\r\n\r\nbody\nx\n", "A: 1\r\n\r\nbody\nx\n"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(manager.FixBareLfInHeader(c.in), c.out);
    }
}

TEST(StoredMessageText, ReceivedFieldsLeaveTheHeaderOnly)
{
    const CMailManeger manager;
    const QString message
        = u"Received: from a\r\n\tby b; Mon, 14 Dec 2026\r\nFrom: x@example.jp\r\n"
          u"received: from c\r\nX-Received: kept\r\n\r\nReceived: in the body\r\n"_s;
    const QString expected = u"From: x@example.jp\r\nX-Received: kept\r\n\r\nReceived: in the body\r\n"_s;
    EXPECT_EQ(manager.RemoveReceivedFieldsFromMessage(message), expected);
    EXPECT_EQ(manager.RemoveReceivedFields(message.left(message.indexOf(u"\r\n\r\n"_s) + 2)),
              u"From: x@example.jp\r\nX-Received: kept\r\n"_s);
    EXPECT_TRUE(manager.HasRepeatedField(message, u"Received:"));
    EXPECT_FALSE(manager.HasRepeatedField(message, u"From:"));
    EXPECT_FALSE(manager.HasRepeatedField(expected, u"Received:"));
}

TEST(StoredMessageText, PartHeaderAndWhereItsBodyStarts)
{
    const CMailManeger manager;
    const QString message
        = u"Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\n"
          u"Content-Type: text/plain\r\n\r\nfirst\r\n--b\r\n"
          u"Content-Type: message/rfc822\r\nContent-Disposition: inline\r\n\r\nsecond\r\n--b--\r\n"_s;
    qsizetype offset = -1;
    EXPECT_EQ(manager.GetPartHeaderAt(message, 1, &offset),
              u"Content-Type: message/rfc822\r\nContent-Disposition: inline\r\n"_s);
    EXPECT_EQ(offset, message.indexOf(u"second"_s));
    EXPECT_EQ(manager.GetPartHeaderAtA(message.toLatin1(), 0, &offset), QByteArray("Content-Type: text/plain\r\n"));
    EXPECT_EQ(offset, message.indexOf(u"first"_s));
    EXPECT_TRUE(manager.GetPartHeaderAt(message, 2, &offset).isEmpty());
    EXPECT_EQ(offset, 0);
    EXPECT_TRUE(manager.IsRfc822Message(u"Content-Type: Message/RFC822\r\n"_s));
    EXPECT_TRUE(manager.IsMultipartAlternative(u"Content-Type: multipart/Alternative; boundary=x\r\n"_s));
    EXPECT_FALSE(manager.IsMultipartAlternative(u"Content-Type: multipart/mixed\r\n"_s));
}

TEST(StoredMessageText, PermanentMacroLineOfTheCurrentHour)
{
    const ScopedSetting<DataFolderPaths> folders{DataFolders};
    QTemporaryDir base;
    DataFolders.templateFolder = base.path() + u"/"_s;
    QByteArray lines;
    for (int hour = 0; hour < 24; ++hour)
        lines += "hour " + QByteArray::number(hour) + (hour == 5 ? QByteArray(3000, 'x') : QByteArray()) + "\r\n";
    // The file is UTF-16 little-endian, as the program's text files are.
    QByteArray wide;
    for (char c : lines)
        wide.append(c).append('\0');
    WriteAll(DataFolders.templateFolder + u"$permac3.txt"_s, wide);
    WriteAll(DataFolders.templateFolder + u"$permac4.txt"_s, QByteArray("h\0\r\0\n\0", 6));

    FakeClock clock(QDateTime(QDate(2026, 12, 15), QTime(13, 30)));
    const CMailManeger manager;
    EXPECT_EQ(manager.GetPermanentMacroLine(3), u"hour 13"_s);
    clock.SetNow(QDateTime(QDate(2026, 12, 15), QTime(5, 0)));
    EXPECT_EQ(manager.GetPermanentMacroLine(3), u"hour 5"_s + QString(2048 - 6, u'x'));
    EXPECT_TRUE(manager.GetPermanentMacroLine(4).isEmpty());  // one line only
    EXPECT_TRUE(manager.GetPermanentMacroLine(7).isEmpty());  // no file
    EXPECT_TRUE(manager.GetPermanentMacroLine(10).isEmpty());
}

TEST(StoredMessageText, JisBytesAsShiftJisAndAsText)
{
    const CMailManeger manager;
    // "こん" in ISO-2022-JP and in Shift_JIS (iconv).
    const QString jis = QString::fromLatin1("\x1b$B$3$s\x1b(B");
    qsizetype length = 0;
    const std::unique_ptr<char[]> sjis = manager.JisTextToSjisBuffer(jis, &length);
    ASSERT_TRUE(sjis);
    EXPECT_EQ(QByteArray(sjis.get(), length), QByteArray("\x82\xb1\x82\xf1"));
    EXPECT_EQ(manager.JisTextToUtf16Buffer(jis), u"こん"_s);
}

TEST(StoredMessageText, ByteMessageReadAsTheStoreReadsIt)
{
    const CMailManeger manager;
    // Python: base64 of "見積" in ISO-2022-JP and of the body in UTF-8.
    const QByteArray message
        = "Subject: =?ISO-2022-JP?B?GyRCOCtAURsoQg==?=\r\n"
          "Content-Type: text/plain; charset=UTF-8\r\n"
          "Content-Transfer-Encoding: base64\r\n"
          "\r\n"
          "6KaL56mN44Gn44GZ44CCDQrkuozooYznm64NCg==\r\n";
    const QString text = manager.DecodeMessageTextA(message);
    EXPECT_TRUE(text.startsWith(u"Subject: 見積\r\n"_s)) << text.toStdString();
    EXPECT_TRUE(text.endsWith(u"base64\r\n\r\n見積です。\r\n二行目\r\n"_s)) << text.toStdString();
}

}  // namespace
