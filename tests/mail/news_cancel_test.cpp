/*
 * Checks the cancel message the mail manager builds from a news article, and how it reads a
 * Control header field out of raw text. The fixture marks account 2 as a news account, and the
 * Control test depends on that index. One test fills a record and a body from a parent record; the
 * other runs a table of articles through the header lookup.
 */
#include "fake_mail_services.h"
#include "mail/account_flags.h"
#include "mail/mail_manager.h"
#include "mail/parsed_message_record.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class NewsCancelTest : public ::testing::Test {
protected:
    NewsCancelTest() { services.transport.accountFlags[2] = kFlagNews; }

    // Declared before manager, so it is constructed first and destroyed last; manager lives wholly
    // within its lifetime.
    mail_fakes::InstalledMailServices services;
    CMailManeger manager;
};

}  // namespace

TEST_F(NewsCancelTest, CancelRecordAndBody)
{
    ParsedMessageRecord parent;
    parent.sender = u"Taro <taro@example.jp>"_s;
    parent.toCount = 2;
    parent.to[0] = u"fj.test"_s;
    parent.to[1] = u"japan.test"_s;
    parent.subject = u"test"_s;
    parent.messageId = u"<a1@example.jp>"_s;
    parent.date = u"Sat, 12 Dec 2026 09:05:07 +0900"_s;

    auto cancel = std::make_unique<ParsedMessageRecord>();
    cancel->Clear();
    manager.MakeCancelMessage(parent, *cancel);
    EXPECT_EQ(cancel->sender, parent.sender);
    ASSERT_EQ(cancel->toCount, 2);
    EXPECT_EQ(cancel->to[0], u"fj.test"_s);
    EXPECT_EQ(cancel->to[1], u"japan.test"_s);
    EXPECT_EQ(cancel->subject, u"Cancel \"test\""_s);
    EXPECT_TRUE(cancel->body.isEmpty());
    EXPECT_TRUE(cancel->date.isEmpty()) << "nothing else is copied";
    EXPECT_TRUE(cancel->messageId.isEmpty());

    EXPECT_EQ(manager.MakeCancelBody(parent), u"This is a cancel message for <a1@example.jp>."_s);
    parent.messageId.clear();
    EXPECT_EQ(manager.MakeCancelBody(parent), u"This is a cancel message for ."_s);
}

TEST_F(NewsCancelTest, ControlLine)
{
    const QString article
        = u"From: a@example.jp\r\nControl: cancel\r\n <a1@example.jp>\r\nSubject: x\r\n\r\n"
          u"Control: not in the header\r\n"_s;
    struct Row {
        const char* name;
        int account;
        QString text;
        QString expected;
    };
    const Row rows[] = {
        {"folded field of a news account", 2, article, u"cancel <a1@example.jp>\r\n"_s},
        {"mail account", 0, article, QString()},
        {"no field", 2, u"From: a@example.jp\r\n\r\nControl: cancel <x@y>\r\n"_s, QString()},
        {"empty field", 2, u"Control:\r\nFrom: a@example.jp\r\n\r\nbody\r\n"_s, QString()},
        {"empty text", 2, QString(), QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(manager.GetControlLine(row.text, row.account), row.expected);
    }
}
