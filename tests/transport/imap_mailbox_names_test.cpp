/*
 * Checks how IMAP mailbox names become local folder paths and turn back into server names. The
 * codec tests take the text steps one at a time: modified UTF-7, the mail directory put in front,
 * and the escape codes for characters a folder name can't hold. The fixture tests then run the
 * whole mapping against an account folder in temporary storage, mostly server name to local path
 * and back, so that both directions have to agree. A refused name gives an empty local path and a
 * reason in the refusal string. EnUnderInbox changes how INBOX is treated, so it is set before the
 * calls that depend on it.
 */
#include "transport/imap_mailbox_names.h"

#include "foundation/mailer_settings.h"
#include "foundation/temporary_data_folder.h"
#include "mail/account_flags.h"
#include "support/current_account_guard.h"
#include "support/scoped_setting.h"
#include "transport/account_table.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Modified UTF-7 pairs: the RFC 3501 example, then rows computed with Python's utf-16-be codec
// and base64 ("/" turned into ",", "=" dropped).
const struct {
    const char* label;
    QString decoded;
    // An encoded run holds UTF-16BE bytes: é is 00 E9, whose 16 bits fill three base64 characters
    // as 000000 001110 100100, giving "AOk" with two zero bits left at the end.
    QString encoded;
} kUtf7Pairs[] = {
    {"rfc 3501 example", u"~peter/mail/台北/日本語"_s, u"~peter/mail/&U,BTFw-/&ZeVnLIqe-"_s},
    {"japanese run", u"受信トレイ"_s, u"&U9dP4TDIMOwwpA-"_s},
    {"run then ascii", u"送信済み"_s, u"&kAFP4W4IMH8-"_s},
    {"ampersand", u"AT&T"_s, u"AT&-T"_s},
    {"blanks around ampersand", u"Tom & Jerry"_s, u"Tom &- Jerry"_s},
    {"ampersand between runs", u"日本&語"_s, u"&ZeVnLA-&-&ip4-"_s},
    {"latin-1 letter", u"a\u00e9b"_s, u"a&AOk-b"_s},
    {"surrogate pair", u"\U0001F600"_s, u"&2D3eAA-"_s},
    {"blanks and digits", u" 予定 2026 "_s, u" &Tohbmg- 2026 "_s},
    {"plain ascii", u"INBOX.Sent"_s, u"INBOX.Sent"_s},
};

TEST(ImapMailboxNameCodec, ModifiedUtf7BothWays)
{
    for (const auto& row : kUtf7Pairs) {
        EXPECT_EQ(EncodeMailboxName(row.decoded), row.encoded) << row.label;
        EXPECT_EQ(ImapDecodeServerName(row.encoded), row.decoded) << row.label;
    }
}

// Any form but the one encoding of a name is refused, so that two server names never decode to
// one local folder.
TEST(ImapMailboxNameCodec, MalformedNamesDecodeToNothing)
{
    // Several rows would decode to something if read loosely. "&U,BT-" holds 24 bits, one and a
    // half UTF-16 units. "&U,BTFx-" differs from the valid "&U,BTFw-" just in its spare bits,
    // which have to be zero. "&AGE-" spells a plain "a", which must stand for itself.
    // "&ZeVnLA-&ip4-" splits 日本語 into two runs where the encoder writes one.
    const struct {
        const char* label;
        QString encoded;
    } rows[] = {
        {"empty", u""_s},
        {"ampersand at the end", u"abc&"_s},
        {"run without dash", u"&U,BTFw"_s},
        {"run ended by slash", u"&ZeVnLIqe/x-"_s},
        {"ampersand ampersand", u"&&-"_s},
        {"odd byte count", u"&U,BT-"_s},
        {"single base64 char", u"&A-"_s},
        {"bits left over", u"&U,BTFx-"_s},
        {"ascii inside a run", u"&AGE-"_s},
        {"two runs for one", u"&ZeVnLA-&ip4-"_s},
        {"lone high surrogate", u"&2D0-"_s},
        {"raw 8-bit text", u"日本"_s},
        {"plus sign run", u"&+-"_s},
    };
    // QString compares a null and an empty string as equal, so this accepts either as the refusal.
    for (const auto& row : rows)
        EXPECT_EQ(ImapDecodeServerName(row.encoded), QString()) << row.label;

    // The size argument limits the decoded units, not the encoded length: "abcd" needs four and
    // gives -1, while the ten characters of "&ZeVnLIqe-" decode to three and fit exactly, with no
    // room needed for a terminator.
    QChar small[3];
    EXPECT_EQ(DecodeModifiedUtf7(u"abcd", small, 3), -1);
    EXPECT_EQ(DecodeModifiedUtf7(u"&ZeVnLIqe-", small, 3), 3);
    EXPECT_EQ(QString(small, 3), u"日本語"_s);
}

// INBOX is matched without regard to case, and just as a whole first level: "INBOX/Sub" stays
// bare, but "INBOXES" is an ordinary name and gets the directory.
TEST(ImapMailboxNameCodec, MailDirectoryGoesInFrontExceptForTheInbox)
{
    const ScopedSetting underInbox(EnUnderInbox, 0);
    EXPECT_EQ(ApplyMailDirectory(u"Work"_s, u'/', u"Mail"_s), u"Mail/Work"_s);
    // The delimiter is added when the directory lacks one, so "Mail" and "Mail/" give the same
    // path and not "Mail//Work".
    EXPECT_EQ(ApplyMailDirectory(u"Work"_s, u'/', u"Mail/"_s), u"Mail/Work"_s);
    EXPECT_EQ(ApplyMailDirectory(u"Work"_s, u'/', u""_s), u"Work"_s);
    EXPECT_EQ(ApplyMailDirectory(u"inbox"_s, u'/', u"Mail"_s), u"inbox"_s);
    EXPECT_EQ(ApplyMailDirectory(u"INBOX/Sub"_s, u'/', u"Mail"_s), u"INBOX/Sub"_s);
    EXPECT_EQ(ApplyMailDirectory(u"INBOXES"_s, u'/', u"Mail"_s), u"Mail/INBOXES"_s);
    // The mail directory is itself the inbox here; the name must not become "INBOX.INBOX.Sub".
    EXPECT_EQ(ApplyMailDirectory(u"INBOX.Sub"_s, u'.', u"INBOX."_s), u"INBOX.Sub"_s);

    // With the setting on, the inbox loses its exception and is prefixed like other names, keeping
    // the case it was given in.
    EnUnderInbox = 1;
    EXPECT_EQ(ApplyMailDirectory(u"inbox"_s, u'/', u"Mail"_s), u"Mail/inbox"_s);
    EXPECT_EQ(ApplyMailDirectory(u"INBOX/Sub"_s, u'/', u"Mail/"_s), u"Mail/INBOX/Sub"_s);
}

// The second argument lists the delimiter characters. They separate levels, so they pass through
// unescaped even when a code exists for them.
TEST(ImapMailboxNameCodec, EscapesLeaveTheDelimiterAlone)
{
    EXPECT_EQ(EscapeFolderName(u"a:b/c"_s, u"/"), u"a_c$o$l#_b/c"_s);
    EXPECT_EQ(EscapeFolderName(u"a b"_s, u"."), u"a_s$p$a#_b"_s);
    EXPECT_EQ(EscapeFolderName(u"a:b"_s, u":"), u"a:b"_s);
    // Each code brings its own underscores at both ends, so neighbouring codes meet in a double
    // underscore. The ten characters here cover ten different codes.
    EXPECT_EQ(EscapeFolderName(u":,;*?\"<>| "_s, u"////"),
              u"_c$o$l#__c$o$m#__s$e$m#__a$s$t#__q$u$e#__q$u$o#__l$b$r#__r$b$r#__v$e$r#__s$p$a#_"_s);
    EXPECT_EQ(EscapeFolderName(u""_s, u"/"), u""_s);

    // Codes are recognised in either case, while the letters around them keep theirs.
    EXPECT_EQ(UnescapeFolderName(u"A_C$O$L#_B_s$p$a#_c"_s, u"/", false), u"A:B c"_s);
    // A code for the delimiter itself is left as text, because decoding it would split one level
    // into two.
    EXPECT_EQ(UnescapeFolderName(u"a_c$o$l#_b"_s, u":", false), u"a_c$o$l#_b"_s);
    // The last argument asks for text to go inside a quoted string, so a decoded quote gets a
    // backslash in front.
    EXPECT_EQ(UnescapeFolderName(u"say_q$u$o#_hi_q$u$o#_"_s, u"/", true), u"say\\\"hi\\\""_s);
    EXPECT_EQ(UnescapeFolderName(u"say_q$u$o#_hi_q$u$o#_"_s, u"/", false), u"say\"hi\""_s);
}

// An IMAP4 account as the current account, in a data folder of its own.
class ImapMailboxNames : public ::testing::Test {
protected:
    ImapMailboxNames()
    {
        TheAccountManager().SetAccountFlag(CurrentAccountGuard::kIndex, true, kFlagImap4);
        TheAccountManager().SetDefaultAccountPaths(CurrentAccountGuard::kIndex);
        // Tests append local names straight to this path, so it has to end in a separator.
        account_ = CurrentFolderSet.account;
    }

    // The local name stays inside the account folder, by its path and on the disk.
    void ExpectInsideAccount(const QString& local, const char* label)
    {
        // cleanPath resolves ".." in the text alone and drops the closing slash. The slash is put
        // back for the comparison, or a neighbour such as "account2" would pass as lying inside
        // "account".
        const QString root = QDir::cleanPath(account_);
        EXPECT_TRUE(QDir::cleanPath(account_ + local + u".ctx"_s).startsWith(root + u'/')) << label;
        // The folder has to exist first, since canonicalFilePath returns an empty string for a
        // missing path. A failed assertion here leaves just this helper, and the caller goes on to
        // its next row.
        ASSERT_TRUE(QDir().mkpath(account_ + local)) << label;
        // This second check follows symbolic links. The root is made canonical too, as the
        // temporary folder may itself be reached through a link.
        EXPECT_TRUE(
            QFileInfo(account_ + local).canonicalFilePath().startsWith(QFileInfo(root).canonicalFilePath() + u'/'))
            << label;
    }

    // Members are built in this order and destroyed in reverse, so the data folder is there before
    // the account guard and outlives it.
    TemporaryDataFolder data_;
    CurrentAccountGuard guard_;
    const ScopedSetting<int> underInbox_{EnUnderInbox, 0};
    const ScopedSetting<QString> reserveTitle_{RsvBoxTitle, QString()};
    QString account_;
};

// One mapping case, used for accepted and hostile names alike. The mail directory may be given
// with or without its closing delimiter.
struct MappingRow {
    const char* label;
    QChar delimiter;
    QString mailDirectory;
    QString server;
    QString local;  // empty: refused
};

TEST_F(ImapMailboxNames, ServerNamesMapToLocalNamesAndBack)
{
    // The server's delimiter turns into "/" and a "/" that is not the delimiter is escaped: under
    // ".", "a/b.c" becomes "a_s$l$a#_b/c", two levels and not three. A server name equal to one of
    // the program's special folders gets "Rx$_" in front so that the two don't share a path. The
    // whole path has to match, so "受信/sub" stays unmarked.
    const MappingRow rows[] = {
        {"colon escaped, slash is the level", u'/', u""_s, u"a:b/c"_s, u"a_c$o$l#_b/c"_s},
        {"mail directory removed", u'/', u"Mail/"_s, u"Mail/a:b/c"_s, u"a_c$o$l#_b/c"_s},
        {"mail directory without delimiter", u'/', u"Mail"_s, u"Mail/Work"_s, u"Work"_s},
        {"dot delimiter, blank escaped", u'.', u""_s, u"INBOX.Sent Items"_s, u"INBOX/Sent_s$p$a#_Items"_s},
        {"slash inside a dot name", u'.', u""_s, u"a/b.c"_s, u"a_s$l$a#_b/c"_s},
        {"backslash inside a name", u'/', u""_s, u"a\\b"_s, u"a_y$e$n#_b"_s},
        {"backslash delimiter", u'\\', u""_s, u"a\\b/c"_s, u"a/b_s$l$a#_c"_s},
        {"dot mail directory", u'.', u"INBOX."_s, u"INBOX.x.y"_s, u"x/y"_s},
        {"inbox outside the mail directory", u'/', u"Mail/"_s, u"INBOX"_s, u"INBOX"_s},
        {"below inbox outside the mail directory", u'/', u"Mail/"_s, u"INBOX/a"_s, u"INBOX/a"_s},
        {"japanese levels", u'/', u""_s, u"~peter/mail/台北/日本語"_s, u"~peter/mail/台北/日本語"_s},
        {"quotes and bars", u'/', u""_s, u"say \"hi\"|<x>"_s,
         u"say_s$p$a#__q$u$o#_hi_q$u$o#__v$e$r#__l$b$r#_x_r$b$r#_"_s},
        {"ampersand", u'/', u""_s, u"R&D"_s, u"R&D"_s},
        {"inbox", u'/', u""_s, u"受信"_s, u"Rx$_受信"_s},
        {"sent", u'/', u""_s, u"送信"_s, u"Rx$_送信"_s},
        {"waiting", u'/', u""_s, u"送信/待ち"_s, u"Rx$_送信/待ち"_s},
        {"waiting, dot delimiter", u'.', u""_s, u"送信.待ち"_s, u"Rx$_送信/待ち"_s},
        {"drafts", u'/', u""_s, u"送信/草稿"_s, u"Rx$_送信/草稿"_s},
        {"trash", u'/', u""_s, u"ごみ箱"_s, u"Rx$_ごみ箱"_s},
        {"remote folder", u'/', u""_s, u"リモート"_s, u"Rx$_リモート"_s},
        {"import folder", u'/', u""_s, u"インポート"_s, u"Rx$_インポート"_s},
        {"scheduled sending box", u'/', u""_s, u"送信/予約"_s, u"Rx$_送信/予約"_s},
        {"special folder under the mail directory", u'/', u"Mail/"_s, u"Mail/受信"_s, u"Rx$_受信"_s},
        {"below a special folder", u'/', u""_s, u"受信/sub"_s, u"受信/sub"_s},
    };
    for (const MappingRow& row : rows) {
        // Starting from a non-empty text shows that a successful call clears the refusal and
        // doesn't just leave it alone.
        QString refusal = u"unset"_s;
        const QString local = ImapLocalPathOfServerPath(row.server, row.delimiter, row.mailDirectory, &refusal);
        EXPECT_EQ(local, row.local) << row.label << ": " << refusal.toStdString();
        EXPECT_EQ(refusal, QString()) << row.label;
        EXPECT_EQ(ImapServerPathOfLocalName(local, row.delimiter, row.mailDirectory, false), row.server) << row.label;
        ExpectInsideAccount(local, row.label);
    }
}

TEST_F(ImapMailboxNames, HostileServerNamesNeverLeaveTheAccountFolder)
{
    // Counted in characters this level is short, but many file systems limit a name to 255 bytes,
    // so the length has to be judged in UTF-8.
    const QString longLevel = QString(100, u'あ');  // 300 bytes in UTF-8
    // Two rows are accepted, because their slashes or backslashes are not the delimiter and
    // escaping makes them harmless text. A name that already holds a code is refused: "a_c$o$l#_b"
    // would come back as "a:b" and share a folder with the real "a:b". The literal with the NUL
    // keeps its full length, so the text after it is tested as well.
    const MappingRow rows[] = {
        {"dot dot", u'/', u""_s, u".."_s, u""_s},
        {"dot", u'/', u""_s, u"."_s, u""_s},
        {"dot dot inside", u'/', u""_s, u"a/../../b"_s, u""_s},
        {"dot dot in front", u'/', u""_s, u"../x"_s, u""_s},
        {"empty level", u'/', u""_s, u"a//b"_s, u""_s},
        {"leading slash", u'/', u""_s, u"/etc/passwd"_s, u""_s},
        {"trailing delimiter", u'/', u""_s, u"a/"_s, u""_s},
        {"dot delimiter, empty level", u'.', u""_s, u"a..b"_s, u""_s},
        {"dot delimiter, path in a name", u'.', u""_s, u"../../etc/passwd"_s, u""_s},
        {"slash name under dot delimiter", u'.', u""_s, u"/etc/passwd"_s, u"_s$l$a#_etc_s$l$a#_passwd"_s},
        {"backslash dot dot", u'/', u""_s, u"..\\..\\x"_s, u".._y$e$n#_.._y$e$n#_x"_s},
        {"backslash delimiter dot dot", u'\\', u""_s, u"..\\x"_s, u""_s},
        {"nul", u'/', u""_s, u"a\0b"_s, u""_s},
        {"cr", u'/', u""_s, u"a\rb"_s, u""_s},
        {"lf", u'/', u""_s, u"a\nb"_s, u""_s},
        {"cr lf command", u'.', u""_s, u"x\r\nA1 DELETE INBOX"_s, u""_s},
        {"tab", u'/', u""_s, u"a\tb"_s, u""_s},
        {"delete", u'/', u""_s, u"a\x7f"_s, u""_s},
        {"name of 2000 characters", u'/', u""_s, QString(2000, u'x'), u""_s},
        {"level of 300 bytes", u'/', u""_s, longLevel, u""_s},
        {"empty", u'/', u""_s, u""_s, u""_s},
        {"only the mail directory", u'/', u"Mail/"_s, u"Mail/"_s, u""_s},
        {"dot dot under the mail directory", u'/', u"Mail/"_s, u"Mail/../x"_s, u""_s},
        {"outside the mail directory", u'/', u"Mail/"_s, u"Other/x"_s, u""_s},
        {"dot delimiter, outside the mail directory", u'.', u"INBOX."_s, u"Archive.x"_s, u""_s},
        {"holds an escape code", u'/', u""_s, u"a_c$o$l#_b"_s, u""_s},
        {"holds an escape code in capitals", u'/', u""_s, u"a_S$L$A#_b"_s, u""_s},
        {"looks like a marked special folder", u'/', u""_s, u"Rx$_受信"_s, u""_s},
    };
    for (const MappingRow& row : rows) {
        QString refusal;
        const QString local = ImapLocalPathOfServerPath(row.server, row.delimiter, row.mailDirectory, &refusal);
        EXPECT_EQ(local, row.local) << row.label;
        if (local.isEmpty()) {
            EXPECT_FALSE(refusal.isEmpty()) << row.label;
            // Refused rows have no local name to turn back or to create on disk.
            continue;
        }
        EXPECT_EQ(ImapServerPathOfLocalName(local, row.delimiter, row.mailDirectory, false), row.server) << row.label;
        ExpectInsideAccount(local, row.label);
    }
}

// Special folders are compared without regard to case, one way and back.
TEST_F(ImapMailboxNames, RenamedRemoteFolderClashesInAnyCase)
{
    // The special name comes from the account options: once renamed, "remote" is marked and the
    // earlier name リモート becomes an ordinary folder.
    DefaultAccountOptions.folderNames[6] = u"Remote"_s;
    EXPECT_EQ(ImapLocalPathOfServerPath(u"remote"_s, u'/', u""_s), u"Rx$_remote"_s);
    // The mark is taken off because "remote" matches "Remote"; the server's own spelling is what
    // comes back.
    EXPECT_EQ(ImapServerPathOfLocalName(u"Rx$_remote"_s, u'/', u""_s, false), u"remote"_s);
    EXPECT_EQ(ImapLocalPathOfServerPath(u"リモート"_s, u'/', u""_s), u"リモート"_s);
}

TEST_F(ImapMailboxNames, InboxUnderTheMailDirectory)
{
    // INBOX now lives below the mail directory, so "Mail/" is removed on the way in and added on
    // the way out, as for other folders.
    EnUnderInbox = 1;
    EXPECT_EQ(ImapLocalPathOfServerPath(u"Mail/INBOX/a"_s, u'/', u"Mail/"_s), u"INBOX/a"_s);
    EXPECT_EQ(ImapServerPathOfLocalName(u"INBOX/a"_s, u'/', u"Mail/"_s, false), u"Mail/INBOX/a"_s);
    // The INBOX outside the directory is another mailbox now: its folder would name Mail/INBOX.
    EXPECT_EQ(ImapLocalPathOfServerPath(u"INBOX"_s, u'/', u"Mail/"_s), QString());
}

TEST_F(ImapMailboxNames, ServerNameForAQuotedString)
{
    const QString local = u"dir/a_q$u$o#_b_y$e$n#_c"_s;
    EXPECT_EQ(ImapServerPathOfLocalName(local, u'/', u""_s, false), u"dir/a\"b\\c"_s);
    // Quoting comes after the codes are decoded: the quote and the backslash that belong to the
    // name each get a backslash.
    EXPECT_EQ(ImapServerPathOfLocalName(local, u'/', u""_s, true), u"dir/a\\\"b\\\\c"_s);
    // The delimiter is quoted too: "a/b" becomes "a\b" and then "a\\b".
    EXPECT_EQ(ImapServerPathOfLocalName(u"a/b"_s, u'\\', u""_s, true), u"a\\\\b"_s);
}

TEST_F(ImapMailboxNames, ClashNameIsTheMarkedPathInTheAccount)
{
    // The clash name is made from a folder file's full path: the account folder and the ".ctx"
    // ending are dropped and the mark goes in front. A path outside the account has no such name
    // and gives an empty string.
    EXPECT_EQ(ImapClashName(CurrentFolderSet.waiting), u"Rx$_送信/待ち"_s);
    EXPECT_EQ(ImapClashName(account_ + u"受信.ctx"_s), u"Rx$_受信"_s);
    EXPECT_EQ(ImapClashName(u"/elsewhere/受信.ctx"_s), QString());
    // A marked name of a folder that is not special stays as it is.
    EXPECT_EQ(ImapServerPathOfLocalName(u"Rx$_other"_s, u'/', u""_s, false), u"Rx$_other"_s);
}

// The first argument tells which account the folder belongs to and the second is the name to
// convert. An empty answer means there is nothing to convert, either because the name needs no
// change or because the account is not IMAP4.
TEST_F(ImapMailboxNames, DisplayNamesOfImapFolders)
{
    const QString folder = account_ + u"a_c$o$l#_b.ctx"_s;
    EXPECT_EQ(ServerNameOfFolderPath(folder, u"a_c$o$l#_b_Y$E$N#_c_s$l$a#_d"_s), u"a:b\\c/d"_s);
    EXPECT_EQ(ServerNameOfFolderPath(folder, u"plain"_s), QString());
    // The slash is escaped here, unlike in a server path, because the text is the name of a single
    // folder and has no levels.
    EXPECT_EQ(FolderPathOfServerName(folder, u"a:b\\c/d e"_s), u"a_c$o$l#_b_y$e$n#_c_s$l$a#_d_s$p$a#_e"_s);
    EXPECT_EQ(FolderPathOfServerName(folder, u"plain"_s), QString());

    TheAccountManager().SetAccountFlag(CurrentAccountGuard::kIndex, false, kFlagImap4);
    EXPECT_EQ(ServerNameOfFolderPath(folder, u"a_c$o$l#_b"_s), QString());
    EXPECT_EQ(FolderPathOfServerName(folder, u"a:b"_s), QString());
}

}  // namespace
