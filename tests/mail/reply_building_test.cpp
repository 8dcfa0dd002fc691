/*
 * Checks how replies and forwards are built from a parent message: addresses, subject, thread
 * values, automatic and folder copies, attachments and quoted bodies. Most reply tests go through
 * one fixture helper that parses a parent text into a record and fills a second record from it,
 * then compare the address lists entry by entry. Fake services supply the accounts, options and
 * address book, and a counter records beeps, the signal for addresses refused or not fitting. The
 * last test sends Japanese parents through decoding, replying and message building, and has an
 * outside parser read the result back.
 */
#include "mail/reply_building.h"

#include "fake_mail_services.h"
#include "fake_reply_services.h"
#include "foundation/mailer_settings.h"
#include "mail/account_flags.h"
#include "mail/folder_properties.h"
#include "mail/mail_manager.h"
#include "mail/outgoing_header_lines.h"
#include "mail/parsed_message_record.h"
#include "mail/reply_subjects.h"
#include "mail/smtp_manager.h"
#include "support/child_process.h"
#include "support/scoped_setting.h"
#include "support/test_files.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// These numbers index both the account flags and the From texts of the fakes. The mail account
// gets no flag in the fixture, which is what makes it an ordinary one.
constexpr int kMailAccount = 0;
constexpr int kNewsAccount = 2;
constexpr int kBoardAccount = 3;

const QString kOwnFrom = u"Me <me@example.jp>"_s;

// Copies just the counted entries of a record's fixed array, so one comparison covers both the
// count and the contents, and leftovers beyond the count are ignored.
QStringList ListOf(const QString* entries, int count)
{
    return QStringList(entries, entries + count);
}

// Pins each setting that the replies depend on, so results do not hang on defaults or on an
// earlier test. A test that needs another value puts its own ScopedSetting on top, which falls
// back to the value here when it goes out of scope. The settings are declared before the services
// and the manager, so they are restored after those are destroyed.
class ReplyBuildingTest : public ::testing::Test {
protected:
    ReplyBuildingTest()
    {
        mail.transport.accountFlags[kNewsAccount] = kFlagNews;
        mail.transport.accountFlags[kBoardAccount] = kFlagWebBoard;
        replies.fromTexts[kMailAccount] = kOwnFrom;
        replies.fromTexts[kNewsAccount] = u"Me <me@news.example.jp>"_s;
    }

    // The parent parsed from its text as the mail window parses it, and the reply built from it.
    std::unique_ptr<ParsedMessageRecord> Reply(const QString& parentText, bool toAll, int account = kMailAccount,
                                               const QString& explicitAddress = {},
                                               const FolderPropertyRecord* properties = nullptr)
    {
        // The parent is kept in the fixture, so a test can compare the reply with it or use its
        // sender. Each call replaces it, and pointers to the former one become invalid.
        parent = std::make_unique<ParsedMessageRecord>();
        manager.ParseMessageHeader(parentText, *parent, false, true);
        auto reply = std::make_unique<ParsedMessageRecord>();
        reply->Clear();
        // The parent goes in twice, as the parsed record and as the raw text. The body is not
        // filled here; a caller who wants the quotation adds it with MakeQuoteHeader.
        manager.MakeReplyMessage(*parent, *reply, toAll, properties, explicitAddress, account, parentText);
        return reply;
    }

    const ScopedSetting<int> multiFrom_{EnMultiFromReplyTo, 1};
    const ScopedSetting<int> toAll_{ReplyToToAll, 0};
    const ScopedSetting<int> sameAddress_{DeleteSameAdrToCc, 1};
    const ScopedSetting<int> bookNames_{UseAdrNameForReply, 0};
    const ScopedSetting<int> serialTags_{DeleteBbsArtNo, 1};
    // Fixes the word that empties an address list. The folder test writes it as "$CUT", so
    // matching must ignore case.
    const ScopedSetting<QString> cut_{DollarCut, u"$cut"_s};
    const ScopedSetting<int> subjectStyle_{ReplySubjectStyle, 2};
    const ScopedSetting<int> active_{ActiveAccountIndex, kMailAccount};
    mail_fakes::InstalledMailServices mail;
    FakeReplyServices replies;
    MainWindowBeepCounter beeps;
    CMailManeger manager;
    std::unique_ptr<ParsedMessageRecord> parent;
};

}  // namespace

TEST_F(ReplyBuildingTest, ReplyAddresses)
{
    // The defaults repeat the fixture's values, so a row spells out settings only when it departs
    // from them. They are positional: reaching explicitAddress means writing the three settings
    // before it.
    struct Row {
        const char* name;
        QString header;
        bool toAll;
        int account;
        QStringList to;
        QStringList cc;
        int toAllSetting = 0;
        int sameAddressSetting = 1;
        int multiFromSetting = 1;
        QString explicitAddress = {};
    };
    const Row rows[] = {
        {"Reply-To goes first", u"From: b@x.jp\r\nReply-To: a@x.jp\r\n"_s, false, kMailAccount, {u"a@x.jp"_s}, {}},
        {"every From field",
         u"From: b1@x.jp\r\nFrom: B2 <b2@x.jp>\r\n"_s,
         false,
         kMailAccount,
         {u"b1@x.jp"_s, u"B2 <b2@x.jp>"_s},
         {}},
        {"only the first From with the setting off",
         u"From: b1@x.jp\r\nFrom: b2@x.jp\r\n"_s,
         false,
         kMailAccount,
         {u"b1@x.jp"_s},
         {},
         0,
         1,
         0},
        {"every Reply-To field",
         u"From: b@x.jp\r\nReply-To: r1@x.jp\r\nReply-To: r2@x.jp\r\n"_s,
         false,
         kMailAccount,
         {u"r1@x.jp"_s, u"r2@x.jp"_s},
         {}},
        {"to all: To entries to Cc, the user and duplicates left out",
         u"From: b@x.jp\r\nTo: Me <me@example.jp>, c@x.jp\r\nCc: d@x.jp, b@x.jp\r\n"_s,
         true,
         kMailAccount,
         {u"b@x.jp"_s},
         {u"c@x.jp"_s, u"d@x.jp"_s}},
        {"to all: the user's address in another case is the user",
         u"From: b@x.jp\r\nTo: ME@Example.JP, c@x.jp\r\nCc: \"Me\" <Me@example.jp>\r\n"_s,
         true,
         kMailAccount,
         {u"b@x.jp"_s},
         {u"c@x.jp"_s}},
        {"to all: the Reply-To address left out",
         u"From: b@x.jp\r\nReply-To: List@x.jp\r\nTo: list@x.jp, c@x.jp\r\n"_s,
         true,
         kMailAccount,
         {u"List@x.jp"_s},
         {u"c@x.jp"_s}},
        {"to all with ReplyToToAll",
         u"From: b@x.jp\r\nTo: me@example.jp, c@x.jp\r\nCc: d@x.jp\r\n"_s,
         true,
         kMailAccount,
         {u"b@x.jp"_s, u"c@x.jp"_s},
         {u"d@x.jp"_s},
         1},
        {"to all without DeleteSameAdrToCc",
         u"From: b@x.jp\r\nTo: c@x.jp\r\nCc: d@x.jp, B <b@x.jp>\r\n"_s,
         true,
         kMailAccount,
         {u"b@x.jp"_s},
         {u"c@x.jp"_s, u"d@x.jp"_s, u"B <b@x.jp>"_s},
         0,
         0},
        {"follow-up to the newsgroups",
         u"From: b@x.jp\r\nNewsgroups: fj.a,fj.b\r\n"_s,
         false,
         kNewsAccount,
         {u"fj.a"_s, u"fj.b"_s},
         {}},
        {"Followup-To poster goes to the poster by mail",
         u"From: b@x.jp\r\nNewsgroups: fj.a\r\nFollowup-To: Poster\r\n"_s,
         false,
         kNewsAccount,
         {u"b@x.jp"_s},
         {}},
        {"Followup-To poster and a group",
         u"From: b@x.jp\r\nNewsgroups: fj.a\r\nFollowup-To: poster,fj.c\r\n"_s,
         false,
         kNewsAccount,
         {u"poster"_s, u"fj.c"_s},
         {}},
        {"an explicit address",
         u"From: b@x.jp\r\nReply-To: a@x.jp\r\n"_s,
         false,
         kMailAccount,
         {u"z@x.jp"_s},
         {},
         0,
         1,
         1,
         u"z@x.jp"_s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // These three hide the fixture's settings for one row only and are undone at the end of
        // each pass, so rows can be reordered or added freely.
        const ScopedSetting toAll(ReplyToToAll, row.toAllSetting);
        const ScopedSetting same(DeleteSameAdrToCc, row.sameAddressSetting);
        const ScopedSetting multi(EnMultiFromReplyTo, row.multiFromSetting);
        const auto reply
            = Reply(row.header + u"Subject: s\r\n\r\nbody\r\n"_s, row.toAll, row.account, row.explicitAddress);
        EXPECT_EQ(ListOf(reply->to, reply->toCount), row.to);
        EXPECT_EQ(ListOf(reply->cc, reply->ccCount), row.cc);
        // No automatic or folder addresses are configured here, so anything in these two lists
        // would have leaked in from the parent.
        EXPECT_EQ(reply->replyToCount, 0);
        EXPECT_EQ(reply->bccCount, 0);
        EXPECT_EQ(reply->sender, replies.fromTexts.value(row.account));
    }
    // Dropping duplicates or the user's own address is normal work and must stay silent.
    EXPECT_EQ(beeps.beeps, 0);
}

TEST_F(ReplyBuildingTest, ReplyCarriesThreadValuesAndMakesTheSubject)
{
    const QString text
        = u"From: b@x.jp\r\nSubject: Re: [ml:12] topic\r\nMessage-Id: <p@x.jp>\r\n"
          u"In-Reply-To: <q@x.jp>\r\nReferences: <o@x.jp> <q@x.jp>\r\n"
          u"Date: Sat, 12 Dec 2026 09:05:07 +0900\r\n\r\nbody\r\n"_s;
    auto reply = Reply(text, false);
    EXPECT_EQ(reply->subject, u"Re: [ml:12] topic"_s);
    // The reply record carries the parent's own thread values unchanged, not a new Message-Id, so
    // code that later writes the outgoing header can still tell which message is being answered.
    // The date is the parent's as well.
    EXPECT_EQ(reply->messageId, parent->messageId);
    EXPECT_EQ(reply->parentId, parent->parentId);
    EXPECT_EQ(reply->references, parent->references);
    EXPECT_EQ(reply->date, u"Sat, 12 Dec 2026 09:05:07 +0900"_s);
    EXPECT_TRUE(reply->body.isEmpty());
    EXPECT_EQ(reply->attachmentCount, 0);

    // The message list's subject rule comes first; a board drops the article number.
    replies.adjustedSubject = u"Re: [123] topic"_s;
    reply = Reply(text, false, kBoardAccount);
    // The bracketed number goes because DeleteBbsArtNo is on and the account is a board: "Re:
    // [123] topic" becomes "Re: topic". The mail reply above kept its [ml:12] tag.
    EXPECT_EQ(reply->subject, u"Re: topic"_s);
}

TEST_F(ReplyBuildingTest, AddressBookNamesForMailReplies)
{
    const ScopedSetting on(UseAdrNameForReply, 1);
    replies.bookNames[u"b@x.jp"_s] = u"山田 太郎"_s;
    replies.bookNames[u"c@x.jp"_s] = u"Suzuki, Ichiro"_s;
    auto reply = Reply(u"From: b@x.jp\r\nTo: c@x.jp, d@x.jp\r\n\r\n"_s, true);
    EXPECT_EQ(ListOf(reply->to, reply->toCount), QStringList{u"山田 太郎 <b@x.jp>"_s});
    EXPECT_EQ(ListOf(reply->cc, reply->ccCount), (QStringList{u"\"Suzuki, Ichiro\" <c@x.jp>"_s, u"d@x.jp"_s}));
    // Not for news.
    replies.bookNames[u"fj.a"_s] = u"x"_s;
    reply = Reply(u"From: b@x.jp\r\nNewsgroups: fj.a\r\n\r\n"_s, false, kNewsAccount);
    EXPECT_EQ(ListOf(reply->to, reply->toCount), QStringList{u"fj.a"_s});
}

TEST_F(ReplyBuildingTest, ListsStopAtTwoHundred)
{
    // The 150 To addresses move to Cc first and leave 50 places for the 100 Cc ones. So index 150
    // holds c0 and the last index, 199, holds c49; c50 onwards is lost.
    QStringList to, cc;
    for (int i = 0; i < 150; ++i)
        to.append(u"t%1@x.jp"_s.arg(i));
    for (int i = 0; i < 100; ++i)
        cc.append(u"c%1@x.jp"_s.arg(i));
    const QString text
        = u"From: b@x.jp\r\nTo: "_s + to.join(u", "_s) + u"\r\nCc: "_s + cc.join(u", "_s) + u"\r\n\r\n"_s;

    // The 201st Cc entry is dropped without a message.
    auto reply = Reply(text, true);
    ASSERT_EQ(reply->ccCount, 200);
    EXPECT_EQ(reply->cc[199], u"c49@x.jp"_s);
    EXPECT_EQ(beeps.beeps, 0);

    // The automatic Cc beeps when it cannot add all its addresses; its Bcc still comes.
    replies.options.autoCc = true;
    // Neither address fits into the full Cc, yet there is one beep for the whole list and not one
    // per address. Bcc has a count of its own, so a full Cc does not block it.
    replies.options.autoCcList = u"auto1@x.jp, auto2@x.jp"_s;
    replies.options.autoBcc = true;
    replies.options.autoBccList = u"hidden@x.jp"_s;
    reply = Reply(text, true);
    EXPECT_EQ(reply->ccCount, 200);
    EXPECT_EQ(ListOf(reply->bcc, reply->bccCount), QStringList{u"hidden@x.jp"_s});
    EXPECT_EQ(beeps.beeps, 1);
}

TEST_F(ReplyBuildingTest, AutomaticCcAndBcc)
{
    replies.options.autoCc = true;
    // Both commas and blanks separate entries, while quotes hold "Two Names" together and are then
    // removed. The result is three entries, although the text has just one comma.
    replies.options.autoCcList = u"a1@x.jp, \"Two Names\"  a2@x.jp"_s;
    // Account 4 is served from secondOptions, which has only the Bcc switched on. Its row
    // therefore expects no Cc, showing that the two blocks of options do not mix.
    replies.secondAccount = 4;
    replies.secondOptions.autoBcc = true;
    replies.secondOptions.autoBccList = u"second@x.jp"_s;
    struct Row {
        const char* name;
        int account;
        QStringList cc, bcc;
    };
    const Row rows[] = {
        {"active account", kMailAccount, {u"a1@x.jp"_s, u"Two Names"_s, u"a2@x.jp"_s}, {}},
        {"the second loaded block", 4, {}, {u"second@x.jp"_s}},
        {"news", kNewsAccount, {}, {}},
        {"board", kBoardAccount, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto record = std::make_unique<ParsedMessageRecord>();
        record->Clear();
        manager.AddDefaultCcBcc(row.account, *record);
        EXPECT_EQ(ListOf(record->cc, record->ccCount), row.cc);
        EXPECT_EQ(ListOf(record->bcc, record->bccCount), row.bcc);
    }
}

TEST_F(ReplyBuildingTest, FolderAddressListsAndFrom)
{
    auto properties = std::make_unique<FolderPropertyRecord>();
    properties->replyFrom = u"Folder <folder@x.jp>"_s;
    properties->replyLists.to = {2, {u"$CUT"_s, u"ml@x.jp"_s}};
    properties->replyLists.cc = {3, {u"c@x.jp"_s, QString(), u"e@x.jp"_s}};
    properties->replyLists.replyTo = {1, {u"back@x.jp"_s}};
    auto reply = Reply(u"From: b@x.jp\r\nTo: c@x.jp\r\n\r\n"_s, true, kMailAccount, {}, properties.get());
    EXPECT_EQ(reply->sender, u"Folder <folder@x.jp>"_s);
    EXPECT_EQ(ListOf(reply->to, reply->toCount), QStringList{u"ml@x.jp"_s});
    EXPECT_EQ(ListOf(reply->cc, reply->ccCount), (QStringList{u"c@x.jp"_s, u"e@x.jp"_s}));
    EXPECT_EQ(ListOf(reply->replyTo, reply->replyToCount), QStringList{u"back@x.jp"_s});
    EXPECT_EQ(beeps.beeps, 0);

    // A full list takes what fits and beeps once.
    auto record = std::make_unique<ParsedMessageRecord>();
    record->ccCount = 199;
    properties->replyLists.cc = {3, {u"n1@x.jp"_s, u"n2@x.jp"_s, u"n3@x.jp"_s}};
    manager.ApplyFolderReplyAddresses(*record, *properties);
    EXPECT_EQ(record->ccCount, 200);
    EXPECT_EQ(record->cc[199], u"n1@x.jp"_s);
    EXPECT_EQ(beeps.beeps, 1);
}

TEST_F(ReplyBuildingTest, ForwardKinds)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString kept1 = folder.path() + u"/a.pdf"_s, kept2 = folder.path() + u"/b.txt"_s;
    WriteAll(kept1, "a");
    WriteAll(kept2, "b");
    ParsedMessageRecord source;
    source.sender = u"B <b@x.jp>"_s;
    source.subject = u"Fwd: report"_s;
    source.date = u"Sat, 12 Dec 2026 09:05:07 +0900"_s;
    source.messageId = u"<p@x.jp>"_s;
    // The low bit set here must not pass to the forward: the final check expects the HTML flag
    // joined with the new kind and nothing else from the source.
    source.flags = ParsedMessageRecord::kHtmlSendingFlag | 1;
    source.attachmentEncoding = 2;
    source.attachmentCount = 3;
    source.attachmentPaths[0] = kept1;
    // No such file is written, so the forward has to skip it and close the gap: three paths become
    // two, with b.txt moving from index 2 to 1.
    source.attachmentPaths[1] = folder.path() + u"/deleted.doc"_s;
    source.attachmentPaths[2] = kept2;
    replies.options.autoBcc = true;
    replies.options.autoBccList = u"archive@x.jp"_s;

    // What sets the kinds apart is how much of the source they keep: sender and date for two of
    // them, the untouched subject for one, an empty subject for the last two. Otherwise "Fwd: " is
    // put in front even when the subject already starts with it.
    struct Row {
        int kind;
        QString sender, date, subject;
    };
    const Row rows[] = {
        {ForwardPlain, kOwnFrom, {}, u"Fwd: Fwd: report"_s},
        {ForwardWithParentFrom, source.sender, source.date, u"Fwd: Fwd: report"_s},
        {ForwardAsItIs, source.sender, source.date, source.subject},
        {ForwardBare, kOwnFrom, {}, {}},
        {ForwardAsAttachment, kOwnFrom, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        auto forward = std::make_unique<ParsedMessageRecord>();
        forward->Clear();
        // A leftover address shows that building the forward empties the To list, so that an old
        // recipient does not receive it.
        forward->toCount = 1;
        forward->to[0] = u"stale@x.jp"_s;
        manager.MakeForwardMessage(source, *forward, nullptr, row.kind);
        EXPECT_EQ(forward->sender, row.sender);
        EXPECT_EQ(forward->date, row.date);
        EXPECT_EQ(forward->subject, row.subject);
        EXPECT_EQ(forward->toCount, 0);
        EXPECT_EQ(ListOf(forward->bcc, forward->bccCount), QStringList{u"archive@x.jp"_s});
        EXPECT_EQ(ListOf(forward->attachmentPaths, forward->attachmentCount), (QStringList{kept1, kept2}));
        EXPECT_EQ(forward->attachmentEncoding, 2);
        EXPECT_EQ(forward->messageId, source.messageId);
        EXPECT_EQ(forward->flags, ParsedMessageRecord::kHtmlSendingFlag | row.kind);
    }

    auto properties = std::make_unique<FolderPropertyRecord>();
    properties->forwardFrom = u"Folder <f@x.jp>"_s;
    properties->forwardLists.to = {1, {u"boss@x.jp"_s}};
    // Filled only to show that a forward takes the folder's forward lists and leaves its reply
    // lists alone.
    properties->replyLists.to = {1, {u"not-for-forwards@x.jp"_s}};
    auto forward = std::make_unique<ParsedMessageRecord>();
    manager.MakeForwardMessage(source, *forward, properties.get(), ForwardPlain);
    EXPECT_EQ(forward->sender, u"Folder <f@x.jp>"_s);
    EXPECT_EQ(ListOf(forward->to, forward->toCount), QStringList{u"boss@x.jp"_s});
}

// An address may have at most 256 characters, the list at most 200 entries, and an empty address
// is refused. Each of the three refusals beeps and returns false, and the first entry is then
// still the one added at the start.
TEST_F(ReplyBuildingTest, PrependToAddress)
{
    auto record = std::make_unique<ParsedMessageRecord>();
    record->toCount = 1;
    record->to[0] = u"old@x.jp"_s;
    EXPECT_TRUE(manager.PrependToAddress(*record, QString(256, u'a')));
    EXPECT_EQ(ListOf(record->to, record->toCount), (QStringList{QString(256, u'a'), u"old@x.jp"_s}));
    EXPECT_EQ(beeps.beeps, 0);
    EXPECT_FALSE(manager.PrependToAddress(*record, QString(257, u'a')));
    EXPECT_FALSE(manager.PrependToAddress(*record, QString()));
    record->toCount = 200;
    EXPECT_FALSE(manager.PrependToAddress(*record, u"new@x.jp"_s));
    EXPECT_EQ(beeps.beeps, 3);
    EXPECT_EQ(record->to[0], QString(256, u'a'));
}

TEST_F(ReplyBuildingTest, NewsgroupOrBoardOfTheSelectedFolder)
{
    // The path must be reduced to "fj.test", without folder and extension, before it can match.
    // The name is in both the newsgroup and the board list, so the first two refusals come from
    // the kind of account and not from a missing name.
    replies.selectedFolder = u"/data/News/fj.test.ctx"_s;
    replies.newsgroups = {u"fj.test"_s};
    replies.boards = {u"fj.test"_s};
    auto record = std::make_unique<ParsedMessageRecord>();
    manager.GetNewsgroupForFolder(kMailAccount, *record);
    EXPECT_EQ(record->toCount, 0) << "mail account";
    manager.GetBoardForFolder(kNewsAccount, *record);
    EXPECT_EQ(record->toCount, 0) << "not a board account";
    manager.GetNewsgroupForFolder(kNewsAccount, *record);
    EXPECT_EQ(ListOf(record->to, record->toCount), QStringList{u"fj.test"_s});
    // The record is reused from step to step, so this entry stands for one the user already has;
    // the board lookup would otherwise have put fj.test there.
    record->to[0] = u"fj.other"_s;
    manager.GetBoardForFolder(kBoardAccount, *record);
    EXPECT_EQ(record->to[0], u"fj.other"_s) << "a To list that is not empty stays";
    replies.newsgroups.clear();
    record->toCount = 0;
    manager.GetNewsgroupForFolder(kNewsAccount, *record);
    EXPECT_EQ(record->toCount, 0) << "not in the account's lists";
}

TEST_F(ReplyBuildingTest, ArticleNewsgroups)
{
    // The second group is on a folded line, so both are found only when the continuation is joined
    // to the field.
    const QString article = u"Newsgroups: fj.a,\r\n fj.b\r\nSubject: s\r\n\r\nbody\r\n"_s;
    QStringList groups;
    EXPECT_EQ(manager.GetArticleNewsgroups(article, &groups), 0) << "the active account is a mail account";
    // The method takes no account and goes by the active one, so the same article gives 0 groups
    // before this line and 2 after it.
    const ScopedSetting news(ActiveAccountIndex, kNewsAccount);
    EXPECT_EQ(manager.GetArticleNewsgroups(article, &groups), 2);
    EXPECT_EQ(groups, (QStringList{u"fj.a"_s, u"fj.b"_s}));
    QStringList many;
    // More groups than the method returns: of these 120, the count stops at 100.
    for (int i = 0; i < 120; ++i)
        many.append(u"g%1"_s.arg(i));
    EXPECT_EQ(manager.GetArticleNewsgroups(u"Newsgroups: "_s + many.join(u',') + u"\r\n\r\n"_s, &groups), 100);
}

TEST_F(ReplyBuildingTest, SubjectBase)
{
    // Reply prefixes and bracketed tags are stripped from the front in turn, but two tags at most:
    // "[a][b][c] t" keeps "[c]". The first row loses a prefix, a tag, a second prefix and the
    // outer blanks.
    const std::pair<QString, QString> rows[] = {
        {u"  Re: [ml:12] Re: topic "_s, u"topic"_s},
        {u"[a] [b] Re: t"_s, u"t"_s},
        {u"[a][b][c] t"_s, u"[c] t"_s},
        {u"Re: plain"_s, u"plain"_s},
        {u""_s, u""_s},
    };
    for (const auto& [subject, base] : rows)
        EXPECT_EQ(manager.GetSubjectBase(subject), base) << subject.toStdString();
}

TEST_F(ReplyBuildingTest, QuoteMarkOfTheAccount)
{
    // The surrounding quotes, "%y" and "%x" are taken off in any case. "%n" stays as a code while
    // there is no parent text and becomes the sender's name once a message is passed.
    replies.options.replyQuoteMark = u"\"%y%x%n> \""_s;
    EXPECT_EQ(manager.GetQuoteMark(5, {}), u"%n> "_s);
    EXPECT_EQ(replies.selectedAccount, 5);
    EXPECT_EQ(manager.GetQuoteMark(5, u"From: Taro <t@x.jp>\r\n\r\nbody\r\n"_s), u"Taro> "_s);
}

TEST_F(ReplyBuildingTest, HtmlReplyAndForwardBodies)
{
    const QString parentText = u"From: Taro <t@x.jp>\r\nSubject: s\r\nDate: Sat, 12 Dec 2026 09:05:07 +0900\r\n\r\n"_s;
    const QString html = u"<html><body bgcolor=white><p>old text</p></body></html>"_s;

    QString reply = manager.BuildHtmlReplyBody(parentText, u"Taro"_s, u"Sat, 12 Dec 2026"_s, html);
    // A missing piece gives -1, so the rising chain of positions proves both that all five are
    // present and that the attribution stands inside the body and before the quotation.
    const qsizetype body = reply.indexOf(u"<body "_s), wrote = reply.indexOf(u"Taro wrote:"_s),
                    quote = reply.indexOf(u"<blockquote>"_s), old = reply.indexOf(u"old text"_s),
                    end = reply.indexOf(u"</blockquote>"_s);
    EXPECT_TRUE(body >= 0 && body < wrote && wrote < quote && quote < old && old < end) << reply.toStdString();

    // "%x": the parent's body is left out.
    replies.options.replyQuoteMark = u"\"%x> \""_s;
    // The attribution line stays, but the blockquote goes along with the old text, so that no
    // empty quotation is left.
    reply = manager.BuildHtmlReplyBody(parentText, u"Taro"_s, {}, html);
    EXPECT_TRUE(reply.contains(u"Taro wrote:"_s));
    EXPECT_FALSE(reply.contains(u"old text"_s));
    EXPECT_FALSE(reply.contains(u"blockquote"_s));

    // A forward quotes the header summary behind the forward mark, expanded for the parent.
    const ScopedSetting level(RegulateViewHeader, 1);
    const ScopedSetting multi(DispMultiHeaderLine, 0);
    replies.options.forwardQuoteMark = u"%t| "_s;
    const QString forward = manager.BuildHtmlForwardBody(parentText, u"Taro"_s, false, html);
    EXPECT_TRUE(forward.contains(u"Taro| Subject: s"_s)) << forward.toStdString();
    EXPECT_TRUE(forward.contains(u"<blockquote>"_s));
    EXPECT_TRUE(forward.contains(u"old text"_s));
    // With this argument true the HTML comes back exactly as given, with neither summary nor
    // quotation.
    EXPECT_EQ(manager.BuildHtmlForwardBody(parentText, u"Taro"_s, true, html), html);
}

namespace {

// Writes the parents as a Japanese mailer would send them: encoded-word sender and subject, the
// body in the charset (ISO-2022-JP 7bit, Shift_JIS 8bit, UTF-8 base64).
const char kMakeParents[] = R"(
import base64, sys
name = "山田 太郎"; subject = "会議の議事録（第三回）"
body = "本文の一行目です。\r\n> 既に引用された行\r\n三行目 $d %n\r\n"
for charset, path in zip(["iso-2022-jp", "shift_jis", "utf-8"], sys.argv[1:]):
    word = lambda text: "=?%s?B?%s?=" % (charset, base64.b64encode(text.encode(charset)).decode())
    head = "From: %s <taro@example.jp>\r\nTo: me@example.jp\r\nSubject: %s\r\nMIME-Version: 1.0\r\n" % (
        word(name), word(subject))
    data = body.encode(charset)
    if charset == "utf-8":
        head += "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n"
        data = base64.encodebytes(data).replace(b"\n", b"\r\n")
    else:
        head += "Content-Type: text/plain; charset=%s\r\n" % charset
    open(path, "wb").write(head.encode("ascii") + b"\r\n" + data)
)";

// Line ends and closing blank lines may change on the way through the mail format and the parser,
// so both are levelled out before the texts are compared.
QString LfTrimmed(QString text)
{
    text.replace(u"\r\n"_s, u"\n"_s);
    while (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

}  // namespace

TEST_F(ReplyBuildingTest, JapaneseRepliesReadBack)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QStringList parents{folder.path() + u"/jis.eml"_s, folder.path() + u"/sjis.eml"_s,
                              folder.path() + u"/utf8.eml"_s};
    // The parents are made by a Python script, so python3 must be found on the machine running the
    // test. Its error text is shown when it fails.
    QByteArray output, errors;
    ASSERT_TRUE(peers::RunProgram(u"python3"_s, QStringList{u"-c"_s, QString::fromUtf8(kMakeParents)} + parents,
                                  QString(), &output, &errors))
        << errors.toStdString();

    // Hides the fixture's fake services of the same name; inside this test it is the list of
    // written reply files.
    QStringList replies;
    for (const QString& path : parents) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray bytes = ReadAll(path);
        QString body;
        ASSERT_TRUE(manager.DecodeTextPartA(bytes, &body));
        // The blank line is put back between the decoded header and body, because the parser and
        // the quoting both expect a complete message text.
        const QString parentText = manager.DecodeHeaderPartA(bytes) + u"\r\n"_s + body;
        auto reply = Reply(parentText, false);
        reply->body = manager.MakeQuoteHeader(parentText, parent->sender, {}, *reply, false);
        OutgoingAccountSettings job;
        const QString message = TheSmtpManager().BuildOutgoingMessage(&job, *reply, QString(), QString());
        ASSERT_FALSE(message.isEmpty());
        const QString out = path + u".reply"_s;
        // The built message should already be encoded for transport. A character outside Latin-1
        // would be lost here and show up as a difference in the comparison below.
        WriteAll(out, message.toLatin1());
        replies.append(out);
    }
    ASSERT_TRUE(peers::RunProgram(
        u"python3"_s, QStringList{QString::fromUtf8(KORVI_TEST_DATA "/../parse_outgoing_message.py")} + replies,
        QString(), &output, &errors))
        << errors.toStdString();
    const QJsonArray reports = QJsonDocument::fromJson(output).array();
    // Stops the test when the parser's output is not an array of three reports, since the loop
    // would otherwise pass without checking anything.
    ASSERT_EQ(reports.size(), 3);
    for (const QJsonValue& value : reports) {
        const QJsonObject report = value.toObject();
        EXPECT_EQ(report[u"subject"].toString(), u"Re: 会議の議事録（第三回）"_s);
        EXPECT_EQ(report[u"to"].toArray()[0].toArray()[0].toString(), u"山田 太郎"_s);
        EXPECT_EQ(report[u"to"].toArray()[0].toArray()[1].toString(), u"taro@example.jp"_s);
        // One expected text serves all three charsets. The line that was already quoted gets a
        // second mark, and "$d %n" from the parent's body stays as written and is not expanded.
        EXPECT_EQ(
            LfTrimmed(report[u"text"].toString()),
            u"山田 太郎 <taro@example.jp> wrote:\n\n> 本文の一行目です。\n> > 既に引用された行\n> 三行目 $d %n"_s);
    }
}
