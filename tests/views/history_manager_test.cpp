// The navigation history over a stand-in mail window that reads messages one after another: the
// list records the message it leaves, as the real list does when its focus moves on, and the
// history's own selections (back and forward) must stay out of it.

#include "views/dialogs/history_manager.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <set>

using namespace Qt::StringLiterals;

namespace {

AccountFolderRef PositionOf(const QString& id)
{
    AccountFolderRef position;
    position.folder = u"/data/Account/Account1/受信.ctx"_s;
    position.itemIndex = id.mid(1).toInt();
    position.itemId = id;
    position.secondText = u"件名 "_s + id;
    return position;
}

class ReadingWindow final : public HistoryTargets {
public:
    // The user selects a message: the one left is recorded.
    void Read(const QString& id)
    {
        if (!current.isEmpty())
            history.Push(PositionOf(current));
        current = id;
    }
    void ReadAll(const QStringList& ids)
    {
        for (const QString& id : ids)
            Read(id);
    }

    bool RecordCurrentPosition() override
    {
        if (!listExists || current.isEmpty())
            return false;
        history.Push(PositionOf(current));
        return true;
    }
    bool CheckMessageAtIndex(const AccountFolderRef& entry) override { return !gone.contains(entry.itemId); }
    bool ShowMessageInFolder(const AccountFolderRef& entry) override
    {
        // Showing is a selection like any other: the list records the message it leaves.
        Read(entry.itemId);
        shown << entry.itemId;
        return true;
    }

    CHistoryManeger history{this};
    QString current;
    std::set<QString> gone;
    QStringList shown;
    bool listExists = true;
};

TEST(History, BackAndForwardWalkTheMessagesRead)
{
    ReadingWindow window;
    window.ReadAll({u"A"_s, u"B"_s, u"C"_s});
    CHistoryManeger& history = window.history;
    EXPECT_EQ(history.Cursor(), 2);
    EXPECT_EQ(history.Last(), 2);
    EXPECT_EQ(history.CanGoBack(), 1);
    EXPECT_EQ(history.CanGoForward(), 0);

    history.Back();  // C, shown now, becomes the newest entry
    EXPECT_EQ(window.current, u"B"_s);
    EXPECT_EQ(history.Entry(2).itemId, u"C"_s);
    history.Back();
    EXPECT_EQ(window.current, u"A"_s);
    EXPECT_EQ(history.CanGoBack(), 0);
    history.Back();  // nothing before A
    history.Forward();
    EXPECT_EQ(window.current, u"B"_s);
    history.Forward();
    EXPECT_EQ(window.current, u"C"_s);
    EXPECT_EQ(history.CanGoForward(), 0);
    history.Forward();
    EXPECT_EQ(window.shown, (QStringList{u"B"_s, u"A"_s, u"B"_s, u"C"_s}));
    // The history's own selections were not recorded: still A, B, C.
    EXPECT_EQ(history.Last(), 2);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(history.Entry(i).itemId, QString(QChar(u'A' + i))) << i;
    EXPECT_FALSE(history.Skipping());
}

TEST(History, ReadingAfterGoingBackDropsTheEntriesAhead)
{
    ReadingWindow window;
    window.ReadAll({u"A"_s, u"B"_s, u"C"_s});
    window.history.Back();
    window.history.Back();
    ASSERT_EQ(window.current, u"A"_s);
    ASSERT_EQ(window.history.Cursor(), 0);

    window.Read(u"D"_s);  // A is recorded as entry 0 and is the newest
    EXPECT_EQ(window.history.Cursor(), 1);
    EXPECT_EQ(window.history.Last(), 1);
    EXPECT_EQ(window.history.CanGoForward(), 0);
    window.shown.clear();
    while (window.history.CanGoBack() != 0)
        window.history.Back();
    while (window.history.CanGoForward() != 0)
        window.history.Forward();
    EXPECT_EQ(window.shown, (QStringList{u"A"_s, u"D"_s}));  // B and C are out of reach
}

TEST(History, OnlyTheNewestPositionsCanBeReached)
{
    ReadingWindow window;
    QStringList read;
    for (int i = 0; i < 26; ++i)
        read << u"m%1"_s.arg(i);
    window.ReadAll(read);  // m0 to m24 recorded, m25 shown
    EXPECT_EQ(window.history.Cursor(), kMaxHistoryEntries);
    EXPECT_EQ(window.history.Entry(0).itemId, u"m4"_s);

    while (window.history.CanGoBack() != 0)
        window.history.Back();
    // Recording m25 on the first step back pushed m4 out: m25 and the twenty before it remain.
    ASSERT_EQ(window.shown.size(), kMaxHistoryEntries - 1);
    EXPECT_EQ(window.shown.front(), u"m24"_s);
    EXPECT_EQ(window.shown.back(), u"m5"_s);
    EXPECT_EQ(window.history.Entry(kMaxHistoryEntries - 1).itemId, u"m25"_s);
}

TEST(History, EntriesWhoseMessageHasGoneArePassedOver)
{
    ReadingWindow window;
    window.ReadAll({u"A"_s, u"B"_s, u"C"_s, u"D"_s});
    window.gone = {u"B"_s};
    window.history.Back();
    window.history.Back();
    window.history.Forward();
    EXPECT_EQ(window.shown, (QStringList{u"C"_s, u"A"_s, u"C"_s}));

    // Every earlier message gone: back stops at entry 0 and shows nothing.
    ReadingWindow emptied;
    emptied.ReadAll({u"A"_s, u"B"_s, u"C"_s});
    emptied.gone = {u"A"_s, u"B"_s};
    emptied.history.Back();
    EXPECT_TRUE(emptied.shown.isEmpty());
    EXPECT_EQ(emptied.history.Cursor(), 0);
    EXPECT_EQ(emptied.current, u"C"_s);
}

// Nothing shown to record (another folder open with no message selected, or no list): back goes
// to the last message recorded, not past it.
TEST(History, WithNothingShownBackReturnsToTheLastMessageRead)
{
    ReadingWindow window;
    window.ReadAll({u"A"_s, u"B"_s, u"C"_s});
    window.Read(QString());  // C is left for a folder where nothing is selected
    window.history.Back();
    EXPECT_EQ(window.shown, QStringList{u"C"_s});
    EXPECT_EQ(window.history.Cursor(), 2);
    EXPECT_EQ(window.history.Last(), 2);
    EXPECT_EQ(window.history.CanGoForward(), 0);
    window.history.Back();
    window.history.Forward();
    EXPECT_EQ(window.shown, (QStringList{u"C"_s, u"B"_s, u"C"_s}));

    ReadingWindow noList;
    noList.ReadAll({u"A"_s, u"B"_s, u"C"_s});
    noList.listExists = false;
    noList.history.Back();
    EXPECT_EQ(noList.shown, QStringList{u"B"_s});  // C itself was never recorded
    EXPECT_EQ(noList.history.CanGoForward(), 0);

    // An empty history: neither command does anything.
    ReadingWindow fresh;
    fresh.history.Back();
    fresh.history.Forward();
    EXPECT_TRUE(fresh.shown.isEmpty());
    EXPECT_EQ(fresh.history.Cursor(), 0);
}

TEST(History, ASkipScopeKeepsSelectionsOutAndClearsTheFlagWhenItEnds)
{
    ReadingWindow window;
    window.Read(u"A"_s);
    {
        const CHistorySkip outer(&window.history);
        window.Read(u"B"_s);  // opening a thread, say
        {
            const CHistorySkip inner(&window.history);
        }
        // The inner scope cleared the flag although the outer one still lives.
        EXPECT_FALSE(window.history.Skipping());
    }
    EXPECT_EQ(window.history.Cursor(), 0);
    window.Read(u"C"_s);
    EXPECT_EQ(window.history.Cursor(), 1);
    EXPECT_EQ(window.history.Entry(0).itemId, u"B"_s);
}

TEST(History, CopyEntryCopiesEveryField)
{
    ReadingWindow window;
    window.ReadAll({u"A"_s, u"B"_s, u"C"_s});
    AccountFolderRef placed = PositionOf(u"X"_s);
    placed.viewPosition = {3, 4, 5};
    window.history.Push(placed);
    window.history.CopyEntry(0, 2);
    EXPECT_EQ(window.history.Entry(0), placed);
    window.history.CopyEntry(-1, 0);  // outside: nothing
    window.history.CopyEntry(0, kMaxHistoryEntries);
    EXPECT_EQ(window.history.Entry(0), placed);
}

}  // namespace
