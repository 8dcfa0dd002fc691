// Opening and closing threads: the list's corpus in the inbox shown as threads, every thread
// closed from the menu, the program closed and started again: the heads are still closed (their
// bit in the folder's status file) and the rows are the heads. One thread ignored and another
// watched from the Edit menu keep their marks over the restart; the arrow keys open and close a
// thread, and opening all threads gives every row back.
#include "journey.h"

#include "foundation/mailer_settings.h"
#include "support/list_corpus.h"
#include "views/list/reg_list.h"

#include <QFile>
#include <QScrollBar>

namespace {

class ThreadOpenClose : public Journey {
protected:
    bool NeedsServers() const override { return false; }

    void SetUp() override
    {
        Journey::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(WriteDemoAccountWithInbox([&](const QString& path) {
            inbox = path;
            ASSERT_EQ(list_corpus::Store(kData + u"list-corpus.mbox"_s, inbox), kMessages);
            // The inbox shows threads from the start.
            WriteProfile(u"Mailer"_s, u"ThreadViewing"_s, u"1"_s);
        }));
    }

    static CRegList* List() { return TheRegList(); }
    // The rows of the shown list in each thread state.
    static int RowsInState(int state)
    {
        int rows = 0;
        for (int row = 0; List() != nullptr && row < List()->GetRowCount(); ++row)
            rows += List()->GetRowThreadState(row) == state ? 1 : 0;
        return rows;
    }
    // The first row in the state whose thread has at least minReplies replies.
    static int FirstThreadRow(int state, int minReplies = 1)
    {
        for (int row = 0; List() != nullptr && row < List()->GetRowCount(); ++row) {
            if (List()->GetRowThreadState(row) == state && List()->CountClosedReplies(row, false) >= minReplies)
                return row;
        }
        return -1;
    }
    // Clicks the row, as the user picks it.
    bool PickRow(int row)
    {
        if (row < 0)
            return false;
        List()->scrollTo(List()->model()->index(row, CRegList::kThreadColumn));
        List()->selectionModel()->setCurrentIndex(List()->model()->index(row, CRegList::kSubjectColumn),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        List()->setFocus();
        return List()->GetNextSelectedRow(-1) == row;
    }
    // Status character 4 (the reply kind with the thread bits) of every message as stored.
    QString StoredReplyStates() const
    {
        QFile file(inbox);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        QString states;
        const QStringList lines
            = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2)
                  .split(u"\r\n"_s, Qt::SkipEmptyParts);
        for (const QString& line : lines)
            states += line.mid(4, 1);
        return states;
    }
    // The picture; the head icons stand at the list's left edge, which selecting rows keeps in sight.
    void ShootList(const QString& name)
    {
        EXPECT_EQ(List()->horizontalScrollBar()->value(), 0) << name.toStdString();
        user.Screenshot(name);
    }
    void WaitForInbox()
    {
        ASSERT_TRUE(user.WaitFor([] { return List() != nullptr && List()->ItemCount() == kMessages; },
                                 u"the inbox's 2,000 messages"_s));
    }

    static constexpr int kMessages = 2000;
    inline static const QString kData = QDir::cleanPath(QStringLiteral(KORVI_TEST_DATA "/../../views/data")) + u'/';
    QString inbox;
    // The settings page that switches the thread property on is not there yet; the step sets
    // what it would. The profile never keeps the switch on.
    ScopedSetting<int> threadProperty{EnThreadProperty};
};

TEST_F(ThreadOpenClose, ClosedThreadsIgnoreAndWatchSurviveARestartAndKeysOpenAndCloseAThread)
{
    StartProgram();
    OpenFolder(u"受信"_s);
    ASSERT_NO_FATAL_FAILURE(WaitForInbox());
    ASSERT_EQ(List()->GetRowCount(), kMessages) << "every thread open";
    const int heads = RowsInState(CRegList::kOpenHeadRow);
    const int alone = RowsInState(CRegList::kNotThreadRow);
    ASSERT_GT(heads, 0) << "the corpus has threads";
    ShootList(u"threads_open"_s);

    // 表示 > スレッド > すべてのスレッドを閉じる: a row for each head, the replies hidden.
    ASSERT_TRUE(user.RunCommand(CRegList::ID_CLOSE_ALL_THREADS));
    EXPECT_EQ(List()->GetRowCount(), heads + alone);
    EXPECT_EQ(RowsInState(CRegList::kClosedHeadRow), heads);
    EXPECT_EQ(RowsInState(CRegList::kReplyRow), 0);

    // 編集 > スレッド > このスレッドの未読を無視 on a closed thread, then the two properties.
    EnThreadProperty = 1;
    List()->SetPropertyColumnWidth();
    const int ignoredUnreadRow = FirstThreadRow(CRegList::kClosedHeadRow);
    ASSERT_TRUE(PickRow(ignoredUnreadRow));
    const int ignoredUnreadItem = List()->RowToItem(ignoredUnreadRow);
    ASSERT_TRUE(user.RunCommand(CRegList::ID_IGNORE_THREAD_UNREAD));
    EXPECT_TRUE(List()->IsClosedThreadUnreadIgnored(ignoredUnreadRow));

    const int ignoredRow = ignoredUnreadRow + 1;
    ASSERT_TRUE(PickRow(ignoredRow));
    const int ignoredItem = List()->RowToItem(ignoredRow);
    ASSERT_TRUE(user.RunCommand(CRegList::ID_IGNORE_THREAD));
    const int watchedRow = ignoredUnreadRow + 2;
    ASSERT_TRUE(PickRow(watchedRow));
    const int watchedItem = List()->RowToItem(watchedRow);
    ASSERT_TRUE(user.RunCommand(CRegList::ID_WATCH_THREAD));
    EXPECT_EQ(List()->Items()[ignoredItem].threadState & CRegList::kThreadPropertyBits, kThreadPropertyIgnored);
    EXPECT_EQ(List()->Items()[watchedItem].threadState & CRegList::kThreadPropertyBits, kThreadPropertyWatched);
    ShootList(u"threads_closed_with_property_strip"_s);

    // Closed, quit, started again: the heads stay closed, as their status bit says.
    CloseProgram();
    const QString states = StoredReplyStates();
    ASSERT_EQ(states.size(), kMessages);
    EXPECT_EQ(std::count_if(states.begin(), states.end(),
                            [](QChar c) { return (c.unicode() & CRegList::kThreadClosedBit) != 0; }),
              heads);
    StartProgram();
    EnThreadProperty = 1;
    OpenFolder(u"受信"_s);
    ASSERT_NO_FATAL_FAILURE(WaitForInbox());
    EXPECT_EQ(List()->GetRowCount(), heads + alone);
    EXPECT_EQ(RowsInState(CRegList::kClosedHeadRow), heads);
    EXPECT_NE(List()->Items()[ignoredUnreadItem].replyState & CRegList::kUnreadIgnoredBit, 0);
    EXPECT_EQ(List()->Items()[ignoredItem].threadState & CRegList::kThreadPropertyBits, kThreadPropertyIgnored);
    EXPECT_EQ(List()->Items()[watchedItem].threadState & CRegList::kThreadPropertyBits, kThreadPropertyWatched);
    List()->SetPropertyColumnWidth();
    ShootList(u"threads_closed_after_restart"_s);

    // By keyboard: Right opens the focused closed thread, Left closes it again.
    const int row = FirstThreadRow(CRegList::kClosedHeadRow, 2);
    ASSERT_TRUE(PickRow(row));
    const int replies = List()->CountClosedReplies(row);
    ASSERT_TRUE(user.PressKey(Qt::Key_Right));
    EXPECT_EQ(List()->GetRowThreadState(row), CRegList::kOpenHeadRow);
    EXPECT_EQ(List()->GetRowCount(), heads + alone + replies);
    ASSERT_TRUE(user.PressKey(Qt::Key_Down));
    EXPECT_EQ(List()->GetRowThreadState(List()->GetNextSelectedRow(-1)), CRegList::kReplyRow);
    ShootList(u"thread_opened_by_keyboard"_s);
    ASSERT_TRUE(user.PressKey(Qt::Key_Up));
    ASSERT_TRUE(user.PressKey(Qt::Key_Left));
    EXPECT_EQ(List()->GetRowThreadState(row), CRegList::kClosedHeadRow);
    EXPECT_EQ(List()->GetRowCount(), heads + alone);

    // 表示 > スレッド > すべてのスレッドを開く: every message has its row again.
    ASSERT_TRUE(user.RunCommand(CRegList::ID_OPEN_ALL_THREADS));
    EXPECT_EQ(List()->GetRowCount(), kMessages);
    EXPECT_EQ(RowsInState(CRegList::kClosedHeadRow), 0);
}

}  // namespace
