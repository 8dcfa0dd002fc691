/*
 * Checks small text helpers against literal input: finding and cutting lines in IMAP replies,
 * quoting strings, reading leading digits, building companion file paths and picking the redirect
 * target out of a raw HTTP reply. The tests share no state and need no server, so they can run in
 * any order. Where a test has a table, a failing row doesn't stop the rows after it, and the
 * failure prints the row's input or label.
 */
#include "transport/imap_text.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(ImapText, FindLineStart)
{
    // The result is a byte offset, or -1 when no line starts with the key: "* OK" and its CRLF
    // take 6 bytes, so the second line starts at 6.
    const struct {
        const char* text;
        const char* key;
        bool exactCase;
        qsizetype expected;
    } rows[] = {
        {"* OK\r\nA001 OK done", "A001", true, 6},
        {"A001 OK done", "A001", true, 0},
        {"a001 OK done", "A001", true, -1},
        {"a001 OK done", "A001", false, 0},
        {"* OK\r\na001 OK", "A001", false, 6},
        {"* OK\r\na001 OK", "A001", true, -1},
        {"* OK A001 inside a line", "A001", true, -1},
        {"* OK\nA001 OK", "A001", true, -1},  // a bare LF is no line end of the protocol
        {"A00", "A001", true, -1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ImapFindLineStart(row.text, row.key, row.exactCase), row.expected) << row.text;
}

TEST(ImapText, LineAfterKey)
{
    // The key matches without regard to case. The flag says whether the key is cut off the result
    // (true) or stays in it (false); the closing CRLF is dropped either way.
    const QByteArray reply = "* 2 EXISTS\r\nA001 OK [READ-WRITE] done\r\n";
    EXPECT_EQ(ImapLineAfterKey(reply, "a001 ", true), "OK [READ-WRITE] done");
    EXPECT_EQ(ImapLineAfterKey(reply, "A001 ", false), "A001 OK [READ-WRITE] done");
    // A last line without CRLF still counts and runs to the end of the text.
    EXPECT_EQ(ImapLineAfterKey("* 2 EXISTS\r\nA001 OK", "A001 ", true), "OK");
    // A missing key, a key with nothing behind it, an empty reply and an empty key all give the
    // same empty result, so a caller can't tell them apart.
    EXPECT_EQ(ImapLineAfterKey(reply, "A002 ", true), "");
    EXPECT_EQ(ImapLineAfterKey("A001 ", "A001 ", true), "");
    EXPECT_EQ(ImapLineAfterKey("", "A001", true), "");
    EXPECT_EQ(ImapLineAfterKey(reply, "", true), "");
}

// Every quote and backslash inside is escaped, also at the ends: a mailbox may be named with them.
TEST(ImapText, QuoteEscapesQuotesAndBackslashes)
{
    // In the row with both characters, the backslash becomes two and the quote gains one, which
    // makes three backslashes before the quote. Escaping quotes first and backslashes in a second
    // pass would double the added ones too. UTF-8 bytes pass through unchanged.
    const struct {
        QByteArray text;
        QByteArray quoted;
    } rows[] = {
        {"", "\"\""},
        {"INBOX", "\"INBOX\""},
        {"\"already\"", "\"\\\"already\\\"\""},
        {"ends in quote\"", "\"ends in quote\\\"\""},
        {"a\\b", "\"a\\\\b\""},
        {"pass word\\\"x", "\"pass word\\\\\\\"x\""},
        {"\xe6\x97\xa5", "\"\xe6\x97\xa5\""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ImapQuote(row.text), row.quoted) << row.text.toStdString();
}

TEST(ImapText, LeadingDigits)
{
    // The largest unsigned 32-bit number comes back as text, so nothing can overflow at this step.
    EXPECT_EQ(LeadingDigits("4294967295 FLAGS (\\Seen)"), "4294967295");
    EXPECT_EQ(LeadingDigits("12"), "12");
    // Leading blanks aren't skipped: the digits must start at the first byte.
    EXPECT_EQ(LeadingDigits(" 12"), "");
    EXPECT_EQ(LeadingDigits(""), "");
}

TEST(ImapText, CompanionPaths)
{
    // With true the affix goes before the file name, with false between the name and its
    // extension; the directory stays as it is.
    EXPECT_EQ(MakeFolderCompanionPath(u"/d/Account1/受信.ctx"_s, true, u"bak_"_s), u"/d/Account1/bak_受信.ctx"_s);
    EXPECT_EQ(MakeFolderCompanionPath(u"/d/Account1/受信.ctx"_s, false, u"_new"_s), u"/d/Account1/受信_new.ctx"_s);
}

TEST(ImapText, RedirectTarget)
{
    // Ends with the blank line that closes the headers, so whatever a row appends is the body.
    const QString head = u"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n"_s;
    const struct {
        const char* label;
        QString reply;
        QString target;
    } rows[] = {
        {"location wins over meta refresh",
         u"HTTP/1.1 302 Found\r\nLocation: http://a.example/x\r\n\r\n"
         "<html><head><meta http-equiv='Refresh' content='0; URL=http://b.example/'></head>"_s,
         u"http://a.example/x"_s},
        {"meta refresh", head + u"<html><HEAD><META http-equiv='REFRESH' content='0;URL=http://b.example/y'></HEAD>"_s,
         u"http://b.example/y"_s},
        {"blanks and equals signs",
         head + u"<head><meta http-equiv='refresh' content='5; url  ==  http://c.example/'></head>"_s,
         u"http://c.example/"_s},
        {"first refresh tag wins",
         head
             + u"<head><meta charset='x'><meta http-equiv='refresh' content='0;URL=one'><meta http-equiv='refresh' "
               "content='0;URL=two'></head>"_s,
         u"one"_s},
        {"refresh without url", head + u"<head><meta http-equiv='refresh' content='30'></head>"_s, u""_s},
        {"meta outside the head", head + u"<head></head><body><meta http-equiv='refresh' content='0;URL=x'>"_s, u""_s},
        {"no head", head + u"<meta http-equiv='refresh' content='0;URL=x'>"_s, u""_s},
        {"nothing", head + u"<html></html>"_s, u""_s},
    };
    for (const auto& row : rows)
        EXPECT_EQ(GetRedirectUrl(row.reply), row.target) << row.label;
}

}  // namespace
