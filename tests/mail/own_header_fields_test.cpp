/*
 * Checks the header fields with the X-Korvi- prefix that the program adds to mail, from writing to
 * reading back, along with some neighbouring helpers for the log file name, the message id and the
 * encoding of an attachment part. Tables of rows feed inputs to CMailManeger or to free functions
 * and compare exact texts or numbers. The readers look only at the header, the text before the
 * first empty line, so several cases put a field in the body and expect nothing. Renaming has to
 * run before own fields are added or read, otherwise incoming ones would be taken for them.
 */
#include "foundation/data_folder.h"
#include "mail/mail_manager.h"
#include "mail/own_header_fields.h"
#include "support/scoped_setting.h"
#include "foundation/text_printers.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

using namespace Qt::StringLiterals;

TEST(OwnHeaderFields, WrittenLinesHaveTheExactSyntax)
{
    const CMailManeger manager;
    struct Row {
        const char* name;
        QString written;
        QString expected;
    };
    // The statuses 7 and -1 both come out as 0, and a log line without a file name is not written
    // at all. The scheduled time is padded to 20 digits, so 1734567890 gets ten zeros in front. In
    // the attachment field a comma follows each path, the last one too. A path with a blank or a
    // comma is quoted, and the second path goes on a continuation line indented by 25 blanks, the
    // width of the name, its colon and one blank.
    const Row rows[] = {
        {"status 1", manager.MakeStatusHeaderLine(1), u"X-Korvi-Status: 1\r\n"_s},
        {"status 2", manager.MakeStatusHeaderLine(2), u"X-Korvi-Status: 2\r\n"_s},
        {"status other", manager.MakeStatusHeaderLine(7), u"X-Korvi-Status: 0\r\n"_s},
        {"status negative", manager.MakeStatusHeaderLine(-1), u"X-Korvi-Status: 0\r\n"_s},
        {"log", manager.MakeLogHeader(u"a3_261213.mbx"_s, 1024, 2048), u"X-Korvi-Log: a3_261213.mbx 1024 2048\r\n"_s},
        {"log without name", manager.MakeLogHeader({}, 1, 2), QString()},
        {"scheduled time", MakeSendReservedLine(1734567890), u"X-Korvi-SendReserved: 2 00000000001734567890\r\n"_s},
        {"one attachment", MakeAttachmentFileField({u"20261213_101010_abc123\\a.txt"_s}),
         u"X-Korvi-Attachment-File: 20261213_101010_abc123\\a.txt,\r\n"_s},
        {"two attachments, one with a blank", MakeAttachmentFileField({u"d\\a.txt"_s, u"d\\my file.pdf"_s}),
         u"X-Korvi-Attachment-File: d\\a.txt,\r\n                         \"d\\my file.pdf\",\r\n"_s},
        {"comma in a name", MakeAttachmentFileField({u"d\\a,b.txt"_s}),
         u"X-Korvi-Attachment-File: \"d\\a,b.txt\",\r\n"_s},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.written, row.expected) << row.name;
}

TEST(OwnHeaderFields, LogFieldIsReadOnlyWhenAllThreeItemsAreSound)
{
    const CMailManeger manager;
    struct Row {
        const char* name;
        QString message;
        QString file;
        qint64 offset;
        qint64 length;
    };
    // Fifty characters is the longest file name accepted. The row that adds one more n is refused
    // as a whole, offset and length included.
    const QString name50(50, u'n');
    // One bad item discards the other two, so a caller does not get a name together with an
    // unusable position. Offset 0 is valid, length 0 is not. In the row "missing" the field stands
    // after the empty line and therefore counts as body.
    const Row rows[] = {
        {"sound", u"Subject: x\r\nX-Korvi-Log:  a1_261213.mbx 0 512 \r\n\r\nbody"_s, u"a1_261213.mbx"_s, 0, 512},
        {"name case ignored", u"x-korvi-log: f 5 6\r\n\r\n"_s, u"f"_s, 5, 6},
        {"50-character name", u"X-Korvi-Log: "_s + name50 + u" 1 2\r\n\r\n"_s, name50, 1, 2},
        {"51-character name", u"X-Korvi-Log: "_s + name50 + u"n 1 2\r\n\r\n"_s, {}, 0, 0},
        {"two items", u"X-Korvi-Log: f 10\r\n\r\n"_s, {}, 0, 0},
        {"four items", u"X-Korvi-Log: f 1 2 3\r\n\r\n"_s, {}, 0, 0},
        {"negative offset", u"X-Korvi-Log: f -1 2\r\n\r\n"_s, {}, 0, 0},
        {"zero length", u"X-Korvi-Log: f 1 0\r\n\r\n"_s, {}, 0, 0},
        {"not a number", u"X-Korvi-Log: f 1x 2\r\n\r\n"_s, {}, 0, 0},
        {"missing", u"Subject: x\r\n\r\nX-Korvi-Log: f 1 2\r\n"_s, {}, 0, 0},
        {"empty message", QString(), {}, 0, 0},
    };
    for (const Row& row : rows) {
        // Both start at 99 so that a refused field has to write 0 into them; leaving them alone
        // would fail the rows that expect 0.
        qint64 offset = 99;
        qint64 length = 99;
        EXPECT_EQ(manager.ParseLogHeaderLine(row.message, &offset, &length), row.file) << row.name;
        EXPECT_EQ(offset, row.offset) << row.name;
        EXPECT_EQ(length, row.length) << row.name;
    }
}

TEST(OwnHeaderFields, ReadValuesOfAttachmentScheduleParentAndStatus2)
{
    // Commas inside quotes do not split, the quotes are removed, and the empty items behind the
    // last path are dropped, which leaves three paths.
    EXPECT_EQ(SplitAttachmentFileList(u"d\\a.txt,\"d\\my file.pdf\",\"d\\a,b.txt\",,"_s),
              QStringList({u"d\\a.txt"_s, u"d\\my file.pdf"_s, u"d\\a,b.txt"_s}));
    EXPECT_TRUE(SplitAttachmentFileList(u""_s).isEmpty());

    // The reader wants the form the writer produces: a 2, a blank and 20 digits. The same time
    // without its leading zeros gives -1, and so does a 1 without a time.
    EXPECT_EQ(ParseSendReservedTime(u"Subject: s\r\nX-Korvi-SendReserved: 2 00000000001734567890\r\n\r\n"_s),
              1734567890);
    EXPECT_EQ(ParseSendReservedTime(u"Subject: s\r\nX-Korvi-SendReserved: 2 1734567890\r\n\r\n"_s), -1);
    EXPECT_EQ(ParseSendReservedTime(u"Subject: s\r\nX-Korvi-SendReserved: 1\r\n\r\n"_s), -1);
    // A scheduled line quoted in the body does not schedule the message.
    EXPECT_EQ(ParseSendReservedTime(u"Subject: s\r\n\r\n\r\nX-Korvi-SendReserved: 2 00000000001734567890\r\n"_s), -1);

    ParentReference parent;
    // The value is four items separated by tabs. Kind 3 and a value of only three items are
    // refused, and the target then still has its initial kind of 0.
    ASSERT_TRUE(ParseParentValue(u"1\tInbox\t12\tnote"_s, &parent));
    EXPECT_EQ(parent.kind, 1);
    EXPECT_EQ(parent.folder, u"Inbox"_s);
    EXPECT_EQ(parent.number, u"12"_s);
    EXPECT_EQ(parent.note, u"note"_s);
    ParentReference untouched;
    EXPECT_FALSE(ParseParentValue(u"3\tInbox\t12\tnote"_s, &untouched));
    EXPECT_FALSE(ParseParentValue(u"2\tInbox\t12"_s, &untouched));
    EXPECT_EQ(untouched.kind, 0);

    // The first column holds characters, not numbers. 1 and 4 come through, while 5 and x fall
    // back to 0, so an unusable value reads the same as a written 0.
    const int status2[][2] = {{'0', 0}, {'1', 1}, {'4', 4}, {'5', 0}, {'x', 0}};
    for (const auto& row : status2)
        EXPECT_EQ(ParseStatus2Value(QString(QChar(row[0]))), row[1]) << char(row[0]);
}

TEST(OwnHeaderFields, UidlIsTheMessageIdAsWritten)
{
    const CMailManeger manager;
    // The id keeps its angle brackets. When the field stands only in the body the result is empty.
    EXPECT_EQ(manager.ComputeMessageUidl(u"Message-ID: <a.b@example.jp>\r\n\r\nbody"_s, true), u"<a.b@example.jp>"_s);
    EXPECT_EQ(manager.ComputeMessageUidl(u"Subject: x\r\n\r\nMessage-Id: <in@body>\r\n"_s, false), QString());
}

// Fields that look like the program's own but come from outside are moved out of the way, so
// that neither the own-field readers nor the kept-former-value check can be fooled.
TEST(OwnHeaderFields, ForgedOwnFieldsAreRenamedBeforeTheStoreAddsItsOwn)
{
    const CMailManeger manager;
    const QString forged
        = u"From: a@example.jp\r\n"
          "X-Korvi-Attachment-File: ..\\..\\etc\\passwd,\r\n"
          "                         other,\r\n"
          "x-korvi-log: a1_261213.mbx 0 99999\r\n"
          "X-Korvi-Org-Subject: forged\r\n"
          "Subject: hello\r\n"
          "\r\n"
          "X-Korvi-Log: body 1 2\r\n"_s;
    // The prefix goes in front of the name and leaves its spelling alone, so x-korvi-log stays in
    // lower case behind it, and the continuation line follows its field unchanged. A name that
    // already starts with X-Korvi-Org- gets the prefix again; without that it would pass for a
    // former subject kept by the program.
    const QString expected
        = u"From: a@example.jp\r\n"
          "X-Korvi-Org-X-Korvi-Attachment-File: ..\\..\\etc\\passwd,\r\n"
          "                         other,\r\n"
          "X-Korvi-Org-x-korvi-log: a1_261213.mbx 0 99999\r\n"
          "X-Korvi-Org-X-Korvi-Org-Subject: forged\r\n"
          "Subject: hello\r\n"
          "\r\n"
          "X-Korvi-Log: body 1 2\r\n"_s;
    const QString renamed = manager.RenameForeignOwnFields(forged);
    EXPECT_EQ(renamed, expected);
    EXPECT_EQ(manager.RenameForeignOwnFieldsA(forged.toLatin1()), expected.toLatin1());

    qint64 offset = 0;
    qint64 length = 0;
    // The reader compares the whole field name, so the longer renamed one no longer matches, and
    // the line of the same name in the body is not searched.
    EXPECT_TRUE(manager.ParseLogHeaderLine(renamed, &offset, &length).isEmpty());
    EXPECT_TRUE(manager.CollectFieldText(renamed, u"X-Korvi-Attachment-File:").isEmpty());
    // The program's own change still keeps the real former subject.
    const QString changed = manager.ReplaceMessageField(renamed, u"Subject:", u"Subject: new"_s, false, true);
    // The line end in front of the name ties the match to the start of a line. The renamed
    // incoming field contains the same name further in and cannot satisfy the check.
    EXPECT_TRUE(changed.contains(u"\r\nX-Korvi-Org-Subject: hello\r\n"_s));
}

TEST(OwnHeaderFields, RenamingSurvivesHostileText)
{
    const CMailManeger manager;
    // The literal keeps its embedded NULs because the _s suffix works with the full length of the
    // literal and does not stop at the first zero.
    const QString withNul = u"X-Korvi-Status: 1\0\r\nSubject: a\0b\r\n\r\nX-Korvi"_s;
    EXPECT_EQ(manager.RenameForeignOwnFields(withNul),
              u"X-Korvi-Org-X-Korvi-Status: 1\0\r\nSubject: a\0b\r\n\r\nX-Korvi"_s);
    // No empty line and no final line end: the whole text is header.
    EXPECT_EQ(manager.RenameForeignOwnFields(u"X-Korvi"_s), u"X-Korvi-Org-X-Korvi"_s);
    // The text ends after five of the seven characters of X-Korvi, so the comparison must stop at
    // the end without reporting a match.
    EXPECT_EQ(manager.RenameForeignOwnFields(u"X-Kor"_s), u"X-Kor"_s);
    EXPECT_EQ(manager.RenameForeignOwnFields(QString()), QString());
    // An empty line at the very start means an empty header, so the status line behind it is body.
    EXPECT_EQ(manager.RenameForeignOwnFields(u"\r\nX-Korvi-Status: 1\r\n"_s), u"\r\nX-Korvi-Status: 1\r\n"_s);
    // The byte form renames exactly what the text form does, the first line and folded ones too.
    for (const QString& text : {withNul, u"X-Korvi"_s, u"X-Kor"_s, u"\r\nX-Korvi-Status: 1\r\n"_s,
                                u"Subject: a\r\n x-KORVI-Log: folded\r\nx-korvi-log: 1\r\n\r\nX-Korvi-Status: 1\r\n"_s,
                                u"Subject: a\nX-Korvi-Status: 1\r\n\r\n"_s}) {
        // Only the agreement of both forms is checked, so the result for the folded look-alike and
        // for the lone line feed is not spelled out here. toLatin1 loses nothing because the texts
        // are plain ASCII.
        EXPECT_EQ(manager.RenameForeignOwnFieldsA(text.toLatin1()), manager.RenameForeignOwnFields(text).toLatin1())
            << text.toStdString();
    }

    QString huge;
    for (int i = 0; i < 100000; ++i)
        huge += u"X-Korvi-Status: 1\r\n"_s;
    huge += u"\r\nbody"_s;
    const QString renamed = manager.RenameForeignOwnFields(huge);
    // Each of the 100000 names grows by the 12 characters of X-Korvi-Org-, so 1900006 characters
    // become 3100006.
    EXPECT_EQ(renamed.size(), huge.size() + 100000 * 12);
    EXPECT_TRUE(manager.CollectFieldText(renamed, u"X-Korvi-Status:").isEmpty());
}

TEST(OwnHeaderFields, ReceiveLogNameIsDatedPerAccount)
{
    const CMailManeger manager;
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const ScopedSetting baseFolder(DataFolders.baseFolder, base.path() + u'/');
    const QString name = manager.MakeReceiveLogName(2);
    // Account index 2 gives a3: the index counts from 0, the name from 1. The date has two digits
    // each for year, month and day.
    EXPECT_EQ(name, base.path() + u"/Log/Receive/a3_"_s + QDate::currentDate().toString(u"yyMMdd"_s) + u".mbx"_s);
    // Asking for the name also creates the missing folders, so the caller can go on to open the
    // log there.
    EXPECT_TRUE(QFileInfo(base.path() + u"/Log/Receive"_s).isDir());
    DataFolders.baseFolder.clear();
    // Without a base folder there is no place for a log, and the empty name tells the caller so.
    EXPECT_EQ(manager.MakeReceiveLogName(0), QString());
}

TEST(OwnHeaderFields, AttachmentFormOfAPart)
{
    const CMailManeger manager;
    // Part 0 is the text; the store asks for part 1, the first attachment.
    auto message = [](const QString& partHeader) {
        // partHeader has to bring its own final line end; the one added behind it then forms the
        // empty line between the part's header and its data.
        return u"Content-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n"
               "--b1\r\nContent-Type: text/plain\r\n\r\nhello\r\n"
               "--b1\r\n"_s
               + partHeader + u"\r\ndata\r\n--b1--\r\n"_s;
    };
    struct Row {
        const char* name;
        QString partHeader;
        int expected;
    };
    // The answer is 1 for uuencode, whether the subtype or the transfer encoding names it, 2 for
    // BinHex and 0 for base64.
    const Row rows[] = {
        {"uuencode subtype", u"Content-Type: application/x-uuencode; name=a.bin\r\n"_s, 1},
        {"uuencode transfer encoding",
         u"Content-Type: application/octet-stream\r\nContent-Transfer-Encoding: x-uuencode\r\n"_s, 1},
        {"binhex", u"Content-Type: application/mac-binhex40; name=a.hqx\r\n"_s, 2},
        {"base64 attachment", u"Content-Type: image/gif\r\nContent-Transfer-Encoding: base64\r\n"_s, 0},
        // The header is decoded first: an encoded word in it does not hide the type.
        {"encoded name", u"Content-Type: application/mac-binhex40;\r\n name=\"=?ISO-2022-JP?B?GyRCJUYbKEI=?=\"\r\n"_s,
         2},
    };
    for (const Row& row : rows) {
        const QString text = message(row.partHeader);
        EXPECT_EQ(manager.GetAttachmentEncoding(text, 1, u"b1"), row.expected) << row.name;
        EXPECT_EQ(manager.GetAttachmentEncodingA(text.toLatin1(), 1, "b1"), row.expected) << row.name;
    }
    // A part that does not exist, and a text that is not multipart.
    EXPECT_EQ(manager.GetAttachmentEncoding(message(rows[2].partHeader), 5, u"b1"), 0);
    // 0 is also the answer for a message without parts and for empty text, so a caller cannot
    // conclude from it that the part exists.
    EXPECT_EQ(manager.GetAttachmentEncoding(u"Subject: x\r\n\r\nbody"_s, 1, u"b1"), 0);
    EXPECT_EQ(manager.GetAttachmentEncodingA(QByteArray(), 1, "b1"), 0);
}
