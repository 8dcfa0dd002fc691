// The Message-Id and reference searches over a folder's index file: a match only on a listed
// record, on the whole id, in the right field; Esc ends the scan with the cancel flag set.

#include "mail/id_search.h"
#include "mail/mail_manager.h"
#include "mail/stored_message_views.h"
#include "folder_test_support.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

namespace {

QString IndexRecord(const QString& id, const QString& parent)
{
    return u"0\r\n100\r\nfrom@example.jp\r\nto@example.jp\r\n件名\r\n1700000000\r\n00\r\n"_s + id + QChar(1) + parent
           + QChar(1) + u"\r\n"_s;
}

class FolderIdSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Record 0 listed, record 1 taken out (its ids must not count), record 2 listed.
        WriteAll(folder_.folder(), Utf16Le(u"10100\r\n00000\r\n11000\r\n"_s));
        WriteAll(folder_.index(),
                 Utf16Le(IndexRecord(u"<a@example.jp>"_s, QString()) + IndexRecord(u"<gone@example.jp>"_s, QString())
                         + IndexRecord(u"<b@example.jp>"_s, u"<a@example.jp>"_s)));
    }
    void TearDown() override
    {
        SetIdSearchEscapeProbe(nullptr);
        IdSearchCancelFlag = 0;
    }
    TestFolder folder_;
    CMailManeger manager_;
};

TEST_F(FolderIdSearchTest, MatchesWholeIdsOfListedRecordsInTheirField)
{
    const struct {
        const char* name;
        QString id;
        bool own;
        bool referring;
    } cases[] = {
        {"the first record's own id, which the third refers to", u"<a@example.jp>"_s, true, true},
        {"the third record's own id", u"<b@example.jp>"_s, true, false},
        {"a record taken out of the list", u"<gone@example.jp>"_s, false, false},
        {"part of an id", u"a@example.jp"_s, false, false},
        {"an empty id", QString(), false, false},
        {"a 10,000-character id with line breaks", QString(u"<x\r\n"_s).repeated(2500), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(manager_.FolderHasMessageWithId(folder_.folder(), c.id), c.own);
        EXPECT_EQ(manager_.FolderHasMessageReferringToId(folder_.folder(), c.id), c.referring);
    }
    EXPECT_FALSE(manager_.FolderHasMessageWithId(folder_.dir() + u"/missing.ctx"_s, u"<a@example.jp>"_s));
}

TEST_F(FolderIdSearchTest, EscAnswersAtOnceAndLeavesTheFlagSet)
{
    SetIdSearchEscapeProbe([] { return true; });
    EXPECT_TRUE(manager_.FolderHasMessageWithId(folder_.folder(), u"<none@example.jp>"_s));
    EXPECT_EQ(IdSearchCancelFlag.load(), 1);
    // Until the caller clears it, every later scan stops at once too.
    SetIdSearchEscapeProbe(nullptr);
    EXPECT_TRUE(manager_.FolderHasMessageReferringToId(folder_.folder(), u"<none@example.jp>"_s));
    IdSearchCancelFlag = 0;
    EXPECT_FALSE(manager_.FolderHasMessageReferringToId(folder_.folder(), u"<none@example.jp>"_s));
}

class EscapeView final : public StoredMessageViews {
public:
    EscapeView() { previous_ = SetStoredMessageViews(this); }
    ~EscapeView() override { SetStoredMessageViews(previous_); }
    EscapeView(const EscapeView&) = delete;
    EscapeView& operator=(const EscapeView&) = delete;
    bool EscapePressed() override { return ++polls >= 2; }
    int polls = 0;

private:
    StoredMessageViews* previous_ = nullptr;
};

// Without the frame's probe, the mail window's Esc stops the scan: once per folder it is asked.
TEST_F(FolderIdSearchTest, TheMailWindowsEscStopsAScanWithoutAProbe)
{
    EscapeView view;
    EXPECT_FALSE(manager_.FolderHasMessageWithId(folder_.folder(), u"<none@example.jp>"_s));
    EXPECT_EQ(view.polls, 1);
    EXPECT_TRUE(manager_.FolderHasMessageWithId(folder_.folder(), u"<none@example.jp>"_s));
    EXPECT_EQ(IdSearchCancelFlag.load(), 1);
}

}  // namespace
