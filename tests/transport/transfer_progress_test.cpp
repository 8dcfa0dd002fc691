/*
 * Checks the status texts that the receive, send, news and web progress reporters build from
 * counts, sizes and mode flags. A recording sink replaces the real status output for each test, so
 * a test sets the global flags, constructs a reporter, feeds it numbers and compares the texts
 * that arrived. The flags have to be set before the reporter is constructed, because some
 * constructors already announce a run. Positions go in counted from zero and are shown counted
 * from one.
 */
#include "transport/transfer_progress.h"

#include "foundation/mailer_settings.h"
#include "support/scoped_setting.h"
#include "transport/worker_threads.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

std::mutex ShownMutex;
QStringList Shown;
// Several tests clear Shown between steps but leave this list alone, so the two indexes drift
// apart and only the last entry here can be matched to a text.
QList<int> ShownAccounts;

// Stands in for the status output. It also requires that every text arrives with post equal to 1,
// so a reporter that passes another value fails whichever test is running.
void RecordStatus(const QString& text, int post, int accountIndex)
{
    EXPECT_EQ(post, 1);
    std::lock_guard lock(ShownMutex);
    Shown << text;
    ShownAccounts << accountIndex;
}

// Starts each test with the recording sink installed, empty lists and the automatic-run flags at
// zero, so that a reporter's constructor announces nothing unless the test asks for it.
class TransferProgressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = SetStatusMessageSink(&RecordStatus);
        Shown.clear();
        ShownAccounts.clear();
        DisplayReceivingBox = 0;
        PatrolReceiveFlag = 0;
        TourReceiveFlag = 0;
        ReceiveAfterSendFlag = 0;
        PatrolSendCount = 0;
        TransferStatusWord = 0;
    }
    void TearDown() override
    {
        SetStatusMessageSink(previous_);
        PatrolReceiveFlag = 0;
        TourReceiveFlag = 0;
        PatrolSendCount = 0;
    }
    StatusMessageSink previous_ = nullptr;
    // Built with the fixture, before SetUp writes 0 to DisplayReceivingBox, and destroyed after
    // TearDown, so it spans every change a test makes to that setting.
    const ScopedSetting<int> receivingBox_{DisplayReceivingBox};
};

TEST_F(TransferProgressTest, KilobyteTextHasOneDecimalPlace)
{
    EXPECT_EQ(KbText(0), "0.0");
    EXPECT_EQ(KbText(1460), "1.4");
    EXPECT_EQ(KbText(3000), "2.9");
    EXPECT_EQ(KbText(10240), "10.0");
    EXPECT_EQ(KbText(1536), "1.5");
}

// The receiving line for the cases the session and message sizes make different.
TEST_F(TransferProgressTest, ReceivingLineBySessionAndMessageSize)
{
    struct Case {
        const char* name;
        qint64 total;
        int count;
        qint64 itemSize;
        int current;
        qint64 sessionDone;
        qint64 messageDone;  // -1: not given
        const char* expected;
    };
    // Growth is measured against a margin of 10240 bytes. With a total of 10240, 15360 done is
    // 5120 over and stays at 10.0/10.0KB, while 20481 done is 10241 over and lifts the total to
    // 20.0KB. The message part follows the same rule: 13312 done of 1024 is 12288 over, giving
    // 13.0/13.0KB.
    const Case cases[] = {
        {"unknown total shows running count and message part", 0, 3, 2048, 1, 5120, 1024,
         "メール 2/3   ... 5.0KB ,  1.0/2.0KB ( 50 % )"},
        {"one message with a known total shows the session only", 4096, 1, 4096, 0, 2048, 2048,
         "メール 1/1   ... 2.0/4.0KB ( 50 % )"},
        {"several messages show both parts", 10240, 2, 4096, 1, 6144, 2048,
         "メール 2/2   ... 6.0/10.0KB ( 60 % ) ,2.0/4.0KB ( 50 % )"},
        {"no message pointer, no message part", 10240, 2, 4096, 0, 1024, -1, "メール 1/2   ... 1.0/10.0KB ( 10 % )"},
        {"unknown message size, no message part", 10240, 2, 0, 0, 1024, 512, "メール 1/2   ... 1.0/10.0KB ( 10 % )"},
        {"growth within 10 KB is held at the size", 10240, 2, 0, 0, 10240 + 5120, -1,
         "メール 1/2   ... 10.0/10.0KB ( 100 % )"},
        {"growth past 10 KB raises the size", 10240, 2, 0, 0, 10240 + 10241, -1,
         "メール 1/2   ... 20.0/20.0KB ( 100 % )"},
        {"a message past its size by over 10 KB raises it", 102400, 2, 1024, 0, 2048, 1024 + 12288,
         "メール 1/2   ... 2.0/100.0KB ( 2 % ) ,13.0/13.0KB ( 100 % )"},
    };
    for (const Case& c : cases) {
        CRecvProgress progress(5);
        progress.SetTotals(c.total, c.count, u"pop.example.jp"_s);
        progress.SetItemSize(c.itemSize);
        progress.SetCurrent(c.current);
        Shown.clear();
        const qint64 messageDone = c.messageDone;
        // A null pointer means no message progress at all, which is a different case from an item
        // size of 0; both leave the message part out.
        progress.ShowReceiving(c.sessionDone, c.messageDone < 0 ? nullptr : &messageDone);
        // One call sends two texts, the source line and then the count line; the assertion also
        // guards the two index reads below.
        ASSERT_EQ(Shown.size(), 2) << c.name;
        EXPECT_EQ(Shown[0], u"pop.example.jp から受信中"_s) << c.name;
        EXPECT_EQ(Shown[1], QString::fromUtf8(c.expected)) << c.name;
    }
    EXPECT_EQ(ShownAccounts.last(), 5);
}

TEST_F(TransferProgressTest, DeletingLine)
{
    CRecvProgress progress(0);
    progress.SetTotals(0, 4, u"acct"_s);
    progress.SetCurrent(2);
    progress.ShowDeleting();
    EXPECT_EQ(Shown, (QStringList{"acct から削除中", "メール 3/4   ... "}));
}

TEST_F(TransferProgressTest, ReceiveTextsAreHiddenWhileTheProgressBoxIsOn)
{
    DisplayReceivingBox = 1;
    // A patrol would normally be announced by the constructor, so this shows that the box silences
    // that text too, not just the later calls.
    PatrolReceiveFlag = 1;
    PatrolCount = 2;
    CRecvProgress progress(0);
    progress.SetTotals(100, 1, u"acct"_s);
    progress.ShowReceiving(10, nullptr);
    progress.ShowText(u"x"_s);
    EXPECT_TRUE(Shown.isEmpty());
}

TEST_F(TransferProgressTest, ReceiveStartTextByAutomaticRun)
{
    struct Case {
        const char* name;
        int patrol;
        int receiveAfterSend;
        int tour;
        const char* expected;  // null: nothing shown
    };
    const Case cases[] = {
        {"patrol", 1, 0, 0, "巡回して受信 2/3"},
        {"patrol inside a receive after send falls to the tour", 1, 1, 1, "定期受信 1/4"},
        {"tour", 0, 0, 1, "定期受信 1/4"},
        {"plain receive", 0, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        PatrolReceiveFlag = c.patrol;
        ReceiveAfterSendFlag = c.receiveAfterSend;
        TourReceiveFlag = c.tour;
        PatrolPositions[0] = 1;
        PatrolCount = 3;
        ReceiveTourPosition = 0;
        ReceiveTourSize = 4;
        Shown.clear();
        // Zeroed so that the 1 checked below can only come from the constructor, which sets it
        // even when no text is shown.
        TransferStatusWord = 0;
        CRecvProgress progress(-1);
        if (c.expected)
            EXPECT_EQ(Shown, QStringList{QString::fromUtf8(c.expected)}) << c.name;
        else
            EXPECT_TRUE(Shown.isEmpty()) << c.name;
        EXPECT_EQ(TransferStatusWord.load(), 1) << c.name;
        progress.Clear();
        EXPECT_EQ(TransferStatusWord.load(), 0) << c.name;
    }
    // TearDown does not reset this flag, so the test does.
    ReceiveAfterSendFlag = 0;
}

// SendAll reports after every piece of 1460 bytes.
TEST_F(TransferProgressTest, SendingThreeThousandBytesInPieces)
{
    CSendProgress progress(0, 2);
    progress.SetCounts(2, 0);
    progress.SetItem(u"会議の件"_s, true, 3000);
    Shown.clear();
    // Kilobytes are rounded but percentages are cut: 2920 bytes are 2.85 KB and show as 2.9, while
    // 1460 of 3000 is 48.67 % and shows as 48.
    for (qint64 done : {1460, 2920, 3000})
        progress.ShowSending(done);
    const QString head = u"メール 1/2  会議の件,...   ... "_s;
    EXPECT_EQ(Shown, (QStringList{head, "送信中1.4/2.9KB  ( 48 % )", head, "送信中2.9/2.9KB  ( 97 % )", head,
                                  "送信中2.9/2.9KB  ( 100 % )"}));
    progress.SetTarget(u"smtp.example.jp"_s);
    Shown.clear();
    // More than the item's 3000 bytes is held at its size, so the line stays at 2.9/2.9KB and 100
    // %.
    progress.ShowSending(4000);
    EXPECT_EQ(Shown.last(), u"smtp.example.jp へ送信中2.9/2.9KB  ( 100 % )"_s);
    progress.ShowItemCount(u"メッセージ作成中"_s);
    EXPECT_EQ(Shown.last(), u"メール 1/2  メッセージ作成中"_s);
    progress.ClearStatusWord();
    EXPECT_EQ(TransferStatusWord.load(), 0);
}

TEST_F(TransferProgressTest, PatrolSendShowsItsPosition)
{
    PatrolSendCount = 3;
    // Zero-based, so 2 of 3 is the last position and reads 3/3; the constructor alone sends the
    // text.
    PatrolSendPosition = 2;
    CSendProgress progress(0);
    EXPECT_EQ(Shown, QStringList{"巡回して送信 3/3"});
    EXPECT_EQ(TransferStatusWord.load(), 1);
}

TEST_F(TransferProgressTest, NewsReceivingLineByMode)
{
    struct Case {
        int mode;
        const char* expected;
    };
    // The same numbers go to each mode, and the mode picks which appear: the group list shows
    // bytes only, the article lists the position only, and Messages sets 2048 against 8192 and
    // 1024 against 4096, both 25 %.
    const Case cases[] = {
        {CNewsProgress::GroupList, "グループ一覧   ... 2.0KB"},
        {CNewsProgress::ArticleList, "メッセージ一覧   ... 3/10"},
        {CNewsProgress::ArticleListAgain, "メッセージ一覧   ... 3/10"},
        {CNewsProgress::Article, "メッセージ   ... 3/10   ... 2.0KB"},
        {CNewsProgress::Messages, "メール 3/10   ... 2.0/8.0KB ( 25 % ) ,1.0/4.0KB ( 25 % )"},
    };
    for (const Case& c : cases) {
        CNewsProgress progress(0, 1, u"news.example.jp"_s);
        progress.SetCounts(10, 2);
        progress.SetMode(c.mode);
        progress.SetSizes(8192, 4096);
        Shown.clear();
        const qint64 messageDone = 1024;
        progress.ShowReceiving(2048, &messageDone);
        EXPECT_EQ(Shown, (QStringList{"news.example.jp から受信中", QString::fromUtf8(c.expected)})) << c.mode;
    }
}

TEST_F(TransferProgressTest, WebReporterKindsAndSlotTable)
{
    struct Case {
        int kind;
        const char* expected;
    };
    const Case cases[] = {
        {1, "メールマガジンカテゴリー一覧受信"},  {2, "メールマガジン一覧受信"},
        {3, "メールマガジン登録 mag.example.jp"}, {4, "メールマガジン解除 mag.example.jp"},
        {5, "メールマガジン登録一覧取寄せ"},
    };
    for (const Case& c : cases) {
        Shown.clear();
        CWebProgress progress(3, c.kind, u"mag.example.jp"_s);
        EXPECT_EQ(Shown, QStringList{QString::fromUtf8(c.expected)}) << c.kind;
        EXPECT_EQ(WebProgressOfSlot(3), &progress);
    }
    // The reporters in the loop registered themselves in slot 3, and leaving scope must have
    // emptied it again.
    EXPECT_EQ(WebProgressOfSlot(3), nullptr);

    CWebProgress progress(4, 0, QString());
    progress.SetTarget(20, u"掲示板"_s);
    // The third argument is how many messages are fetched together: starting at index 4, three of
    // them read as 5-7. Without it, as further down, a single position 5 is shown.
    progress.SetCounts(20, 4, 3);
    Shown.clear();
    progress.ShowReceiving();
    EXPECT_EQ(Shown, (QStringList{"掲示板 から受信中", "メッセージ (5-7)/20   ... "}));
    progress.SetCounts(20, 4);
    progress.ShowSending(u"題"_s);
    EXPECT_EQ(Shown.last(), u"メッセージ 5/20  題   ... 掲示板 へ送信中"_s);
    // Empties the slot while the reporter still exists, unlike the loop above, where destruction
    // did it.
    progress.ClearSlotFlags();
    EXPECT_EQ(WebProgressOfSlot(4), nullptr);
    EXPECT_EQ(TransferStatusWord.load(), 0);
}

}  // namespace
