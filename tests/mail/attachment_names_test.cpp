/*
 * Checks how an attachment's name is written into a Content-Disposition field, read back from one,
 * and turned into a name that can be used for a file. The writing and reading tests go through the
 * shared mail manager, first with fixed texts in each direction and then in a round trip, while
 * the single-line helpers are called directly. The last test covers SafeAttachmentFileName, which
 * takes any name and depends on the MaxAttachNameLen setting. Most tests walk a table of cases
 * whose first member is the text printed when a case fails.
 */
#include "mail/attachment_names.h"

#include "foundation/mailer_settings.h"
#include "mail/mail_manager.h"
#include "support/scoped_setting.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Handed out as const, so the tests can call only those methods of the shared manager that promise
// not to change it.
const CMailManeger& manager()
{
    return TheMailManager();
}

}  // namespace

// Expected escapes made with Python: "".join(c if c.isalnum() and c.isascii() else "%%%02X" % ord(c)
// for c in name.encode("iso-2022-jp").decode("latin1")).
TEST(Rfc2231Names, WrittenField)
{
    // The name is cut by characters before any escaping: 13 characters give sections of 12 and 1,
    // and the 15 of the last case give 12 plain and 3 escaped. Each section chooses its own form,
    // marked by a "*" before the "=". The charset prefix belongs to the first section alone, so it
    // is absent when that section is plain.
    const struct {
        const char* name;
        QString fileName;
        QString field;
    } cases[] = {
        {"twelve ASCII characters: one plain parameter", u"abcdefgh.txt"_s,
         u"Content-Disposition: attachment;\r\n\tfilename=abcdefgh.txt\r\n"_s},
        {"thirteen: two plain sections", u"abcdefghi.txt"_s,
         u"Content-Disposition: attachment;\r\n\tfilename*0=abcdefghi.tx;\r\n\tfilename*1=t\r\n"_s},
        {"Japanese: escaped with the prefix, the escape byte escaped too", u"日本語名前"_s,
         u"Content-Disposition: attachment;\r\n\tfilename*=iso-2022-jp'ja'"
         "%1B%24BF%7CK%5C8lL%3EA0%1B%28B\r\n"_s},
        {"a blank forces the escaped form", u"a b.txt"_s,
         u"Content-Disposition: attachment;\r\n\tfilename*=iso-2022-jp'ja'a%20b%2Etxt\r\n"_s},
        {"half-width katakana become full-width", u"ﾃｽﾄ"_s,
         u"Content-Disposition: attachment;\r\n\tfilename*=iso-2022-jp'ja'"
         "%1B%24B%25F%259%25H%1B%28B\r\n"_s},
        {"plain first piece, escaped second without the prefix", u"abcdefghijkl報告書"_s,
         u"Content-Disposition: attachment;\r\n\tfilename*0=abcdefghijkl;\r\n"
         "\tfilename*1*=%1B%24BJs9p%3Dq%1B%28B\r\n"_s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(manager().BuildContentDispositionFileName(c.fileName, true), c.field) << c.name;
        // The second argument decides only about the closing line end: with false the same text
        // comes back without its last two characters, CR and LF.
        EXPECT_EQ(manager().BuildContentDispositionFileName(c.fileName, false), c.field.chopped(2)) << c.name;
    }
    // An empty name gives no field at all, not even the line end that was asked for.
    EXPECT_TRUE(manager().BuildContentDispositionFileName(QString(), true).isEmpty());
    // 250 characters: 20 sections of 12, the rest is lost.
    const QString field = manager().BuildContentDispositionFileName(QString(250, u'x'), true);
    // Both the header text and the word "filename" are free of the letter x, so counting x counts
    // exactly the characters of the name that were kept: 20 * 12 = 240 of 250.
    EXPECT_EQ(field.count(u"filename*"), 20);
    EXPECT_EQ(field.count(u'x'), 240);
    // The last section written ends without a semicolon, even though the name was cut there.
    EXPECT_TRUE(field.endsWith(u"xxx\r\n"));
}

TEST(Rfc2231Names, ReadField)
{
    // In the split ISO-2022-JP case the second section starts in the middle of the two-byte text:
    // "8lL>A0" taken alone would read as ASCII. The charset conversion must therefore run over the
    // sections together. The last two cases return nothing, because a plain "filename=" is left to
    // GetDispositionFileName and a charset needs both of its quotes.
    const struct {
        const char* name;
        QString field;
        QString fileName;
    } cases[] = {
        // Python's email package folds a long UTF-8 name into sections like these.
        {"UTF-8 in sections",
         u"Content-Disposition: attachment;\r\n"
         " filename*0*=utf-8''%E6%97%A5%E6%9C%AC%E8%AA%9E%E3%81%AE%E9%95%B7%E3%81%84;\r\n"
         " filename*1*=%E3%83%95%E3%82%A1%E3%82%A4%E3%83%AB.;\r\n"
         " filename*2*=pdf\r\n"_s,
         u"日本語の長いファイル.pdf"_s},
        {"UTF-8 unsplit", u"Content-Disposition: attachment; filename*=UTF-8''%E6%97%A5%E6%9C%AC.txt\r\n"_s,
         u"日本.txt"_s},
        {"ISO-8859-1 with a language", u"Content-Disposition: attachment; filename*=iso-8859-1'en'caf%E9.txt\r\n"_s,
         u"café.txt"_s},
        {"ISO-2022-JP split inside its escapes",
         u"Content-Disposition: attachment;\r\n\tfilename*0*=iso-2022-jp'ja'%1B%24BF%7CK%5C;\r\n"
         "\tfilename*1*=8lL%3EA0%1B%28B\r\n"_s,
         u"日本語名前"_s},
        {"plain and escaped sections mixed",
         u"Content-Disposition: attachment;\r\n\tfilename*0=abcdefghijkl;\r\n"
         "\tfilename*1*=%1B%24BJs9p%3Dq%1B%28B\r\n"_s,
         u"abcdefghijkl報告書"_s},
        {"quoted plain section",
         u"Content-Disposition: attachment;\r\n filename*0=\"a b\";\r\n filename*1=\".txt\"\r\n"_s, u"a b.txt"_s},
        {"control characters removed", u"Content-Disposition: attachment; filename*=utf-8''a%0D%0Ab%07.txt\r\n"_s,
         u"ab.txt"_s},
        {"only the plain parameter", u"Content-Disposition: attachment; filename=\"a.txt\"\r\n"_s, QString()},
        {"one quote without a second", u"Content-Disposition: attachment; filename*=utf-8'abc\r\n"_s, QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(manager().GetRfc2231FileName(c.field), c.fileName) << c.name;
}

TEST(Rfc2231Names, WrittenFieldReadsBack)
{
    // The first name has 24 characters and is cut into two sections, each with Japanese text. The
    // second is short, but its blank forces escaping, which also keeps its semicolon from ending
    // the parameter.
    const QString names[]
        = {u"報告書2026年12月版の最終稿（確定）.pdf"_s, u"a;b c.txt"_s, u"plain-but-long-name-of-a-file.tar.gz"_s};
    for (const QString& name : names) {
        const QString field = manager().BuildContentDispositionFileName(name, true);
        const QString read = manager().GetRfc2231FileName(field);
        // A field with the plain "filename=" alone reads back as empty by design, so only the
        // starred forms are compared.
        if (field.contains(u"filename*")) {
            EXPECT_EQ(read, name) << name.toStdString();
        }
    }
}

TEST(Rfc2231Names, OneLine)
{
    // Starts as true, and the same variable serves all the calls, so the unsplit line below must
    // actively set it to false.
    bool section = true;
    QString charset;
    EXPECT_EQ(ParseRfc2231FilenameLine(u"\tfilename*1*=%41%42;", &section, &charset), "AB");
    EXPECT_TRUE(section);
    EXPECT_TRUE(charset.isEmpty());
    // The text before the first quote is the charset; the language between the quotes is dropped.
    EXPECT_EQ(ParseRfc2231FilenameLine(u" filename*=utf-8'ja'%41", &section, &charset), "A");
    EXPECT_FALSE(section);
    EXPECT_EQ(charset, u"utf-8");
    // Without quotes the value is percent-decoded only when its name ends in "*".
    EXPECT_EQ(ParseRfc2231FilenameLine(u" filename*1=%41", &section), "%41");
    // Another parameter's name, or a line without "=", yields an empty value.
    EXPECT_EQ(ParseRfc2231FilenameLine(u" name=a.txt", &section), "");
    EXPECT_EQ(ParseRfc2231FilenameLine(u" filename*", &section), "");
    // An index of -1 means an unsplit name and writes no section number. The prefix is left out
    // because this text needs no escaping.
    EXPECT_EQ(MakeRfc2231FilenameParameter(u"a.txt", -1, u"p'"), u"\tfilename=a.txt");
    EXPECT_EQ(MakeRfc2231FilenameParameter(u"a b", 2, u""), u"\tfilename*2*=a%20b");
}

TEST(Rfc2231Names, DispositionFileNameForms)
{
    // The starred form wins even when it stands after the plain one. The cases without a result
    // may return a null or an empty string, as QString compares the two as equal.
    const struct {
        const char* name;
        QString header;
        QString fileName;
    } cases[] = {
        {"extended form first",
         u"Content-Disposition: attachment; filename=\"plain.txt\";\r\n filename*=utf-8''%E6%97%A5.txt\r\n"_s,
         u"日.txt"_s},
        {"plain parameter", u"Content-Disposition: attachment; filename=\"plain.txt\"\r\n"_s, u"plain.txt"_s},
        {"encoded word", u"Content-Disposition: attachment; filename=\"=?UTF-8?B?5pel5pys?=.txt\"\r\n"_s,
         u"日本.txt"_s},
        {"no disposition", u"Content-Type: text/plain\r\n"_s, QString()},
        {"too short", u"X: y\r\n"_s, QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(manager().GetDispositionFileName(c.header), c.fileName) << c.name;
}

// Names taken from messages, each an attempt to write outside the attachment folder or to hide
// what the file is. The result must be one plain name component.
TEST(SafeAttachmentFileName, AttackForms)
{
    const ScopedSetting maxAttachNameLen(MaxAttachNameLen, 100);
    // Both kinds of slash separate folders, and only the last component is kept. Unwanted
    // characters are replaced one for one, so CR and LF become "$$", while leading dots and
    // trailing dots and blanks are dropped. Device names are matched without regard to case or
    // extension and get an underscore in front. The literal with \x7f is split because the "b"
    // after it would otherwise count as another hex digit.
    const struct {
        const char* name;
        QString input;
        QString safe;
    } cases[] = {
        {"ordinary", u"report.pdf"_s, u"report.pdf"_s},
        {"Japanese", u"報告書.pdf"_s, u"報告書.pdf"_s},
        {"parent folder", u"../../.bashrc"_s, u"bashrc"_s},
        {"parent folder, backslashes", u"..\\..\\evil.exe"_s, u"evil.exe"_s},
        {"absolute path", u"/etc/passwd"_s, u"passwd"_s},
        {"drive path", u"C:\\Windows\\win.ini"_s, u"win.ini"_s},
        {"drive letter only", u"C:evil.txt"_s, u"C$evil.txt"_s},
        {"only dots", u".."_s, QString()},
        {"folder at the end", u"a/b/"_s, QString()},
        {"trailing dots and blanks", u"a.txt. . "_s, u"a.txt"_s},
        {"device name", u"CON"_s, u"_CON"_s},
        {"device name with extension", u"nul.txt"_s, u"_nul.txt"_s},
        {"numbered device", u"com1.log"_s, u"_com1.log"_s},
        {"not a device", u"console.txt"_s, u"console.txt"_s},
        {"control characters",
         u"a\r\nb\x01"
         ".txt"_s,
         u"a$$b$.txt"_s},
        {"delete character",
         u"a\x7f"
         "b"_s,
         u"a$b"_s},
        {"direction override", u"invoice\u202Etxt.exe"_s, u"invoice$txt.exe"_s},
        {"characters files cannot hold", u"a*b?c\"d<e>f|g:h"_s, u"a$b$c$d$e$f$g$h"_s},
        {"empty", QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SafeAttachmentFileName(c.input), c.safe) << c.name;

    // Over-long names are cut in the title and keep their extension.
    const QString longName = SafeAttachmentFileName(QString(300, u'a') + u".pdf"_s);
    // 96 letters and the four characters of ".pdf" make up the 100.
    EXPECT_EQ(longName.size(), 100);
    EXPECT_TRUE(longName.endsWith(u".pdf"));
    const QString longAscii = SafeAttachmentFileName(QString(300, u'a'));
    EXPECT_EQ(longAscii, QString(100, u'a'));
    MaxAttachNameLen = 255;
    // 255 characters of three UTF-8 bytes each would pass the file system's 255 bytes.
    const QString wide = SafeAttachmentFileName(QString(255, u'長') + u".pdf"_s);
    // The limit in bytes is the tighter one here: ".pdf" takes 4, which leaves 251 and so room for
    // at most 83 characters of three bytes, 253 bytes in all.
    EXPECT_LE(wide.toUtf8().size(), 255);
    EXPECT_TRUE(wide.endsWith(u".pdf"));
}
