// The message list over a real folder: every message of a mailbox that Python's email package wrote
// (tools/gen_list_corpus.py) is stored through the receive store into a throw-away data folder, the
// list loads that folder, and each item's cell texts are compared with what Python's own reader
// found in the same mailbox (list-corpus-expected.tsv), not with anything the list computed.

#include "views/list/reg_list.h"

#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "foundation/scope_guards.h"
#include "mail/list_cache.h"
#include "mail/mail_manager.h"
#include "mail/store_received.h"
#include "support/fake_store_rules.h"
#include "support/list_corpus.h"
#include "support/scoped_setting.h"
#include "support/scoped_time_zone.h"
#include "support/test_files.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// One row of the expectations: the cells Python's reader gives, and the ids the list records.
struct ExpectedRow {
    QString subject;
    QString sender;
    QString date;
    QString messageId;
    QString parentId;
};

QString Unescape(QStringView cell)
{
    QString text;
    text.reserve(cell.size());
    for (qsizetype i = 0; i < cell.size(); ++i) {
        if (cell[i] != u'\\' || i + 1 == cell.size()) {
            text.append(cell[i]);
            continue;
        }
        const QChar next = cell[++i];
        text.append(next == u't' ? u'\t' : next == u'n' ? u'\n' : next == u'r' ? u'\r' : next);
    }
    return text;
}

std::vector<ExpectedRow> ReadExpectations(const QString& path)
{
    std::vector<ExpectedRow> rows;
    const QString text = QString::fromUtf8(ReadAll(path));
    for (QStringView line : QStringView(text).split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(u'#'))
            continue;
        const QList<QStringView> cells = line.split(u'\t');
        if (cells.size() != 5)
            return {};
        rows.push_back(
            {Unescape(cells[0]), Unescape(cells[1]), Unescape(cells[2]), Unescape(cells[3]), Unescape(cells[4])});
    }
    return rows;
}

class RegListCorpusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        dir_.setAutoRemove(qEnvironmentVariableIsEmpty("KEEPDIR"));
        DataFolders.attachmentFolder = dir_.filePath(u"Attachment/"_s);
        QDir().mkpath(DataFolders.attachmentFolder);
        QDir(dir_.path()).mkpath(u"受信"_s);
        inbox_ = dir_.filePath(u"受信.ctx"_s);
        AdjustTimeDifference = 0;
        CustomFormDateOnList = 0;
        WorkerThreadSwitch = 0;
        TheMailManager().ResetAccountLastStore(-1);
    }

    // Stores the messages into the inbox on this thread, as a receive without sorting rules does.
    void StoreAll(const std::vector<QByteArray>& messages)
    {
        FakeStoreRules rules;
        list_corpus::QuietStoreViews views;
        StoreRulesStep* const previousRules = SetStoreRulesStep(&rules);
        StoreViewUpdates* const previousViews = SetStoreViewUpdates(&views);
        for (size_t n = 0; n < messages.size(); ++n) {
            int ruleHit = -1;
            const bool stored = TheMailManager().StoreReceivedMessage(nullptr, list_corpus::Pop3Transfer(messages[n]),
                                                                      inbox_, 2, nullptr, &ruleHit, true, false);
            EXPECT_TRUE(stored) << "message " << n;
        }
        SetStoreRulesStep(previousRules);
        SetStoreViewUpdates(previousViews);
    }

    // The size column for each stored message, from the text the store reads back for it: its
    // UTF-16 bytes in whole kilobytes, rounded up.
    QStringList StoredSizes(int count) const
    {
        QStringList sizes;
        const QString index = TheMailManager().ReadFolderIndex(inbox_);
        for (int n = 0; n < count; ++n) {
            const qint64 bytes = TheMailManager().ReadMessageText(inbox_, n, index).size() * 2;
            sizes.append(QString::number((bytes + 1023) / 1024));
        }
        return sizes;
    }

    // Every item's cells against the expectations; reports at most a screenful of differences.
    static void ExpectCells(const CRegList& list, const std::vector<ExpectedRow>& expected, const QStringList& sizes)
    {
        int differences = 0;
        for (int item = 0; item < int(expected.size()) && differences < 20; ++item) {
            const ExpectedRow& want = expected[size_t(item)];
            QString subject, sender, date, size, treeLines;
            list.GetCellTexts(item, &subject, &sender, &date, &size, &treeLines, -1);
            const MessageListRecord& record = list.Items()[item];
            const bool same = subject == want.subject && sender == want.sender && date == want.date
                              && size == sizes[item] && record.messageId == want.messageId
                              && record.parentId == want.parentId && treeLines.isEmpty();
            if (same)
                continue;
            ++differences;
            ADD_FAILURE() << "item " << item << "\n  subject " << subject.toStdString() << "\n     want "
                          << want.subject.toStdString() << "\n  sender  " << sender.toStdString() << "\n     want "
                          << want.sender.toStdString() << "\n  date    " << date.toStdString() << " want "
                          << want.date.toStdString() << "\n  size    " << size.toStdString() << " want "
                          << sizes[item].toStdString() << "\n  ids     " << record.messageId.toStdString() << " "
                          << record.parentId.toStdString() << "\n     want " << want.messageId.toStdString() << " "
                          << want.parentId.toStdString() << "\n  tree lines " << treeLines.toStdString();
        }
    }

    QTemporaryDir dir_;
    QString inbox_;
    const ScopedSetting<QString> attachments_{DataFolders.attachmentFolder};
    const ScopedSetting<std::atomic<int>> workerThreads_{WorkerThreadSwitch};
    const ScopedSetting<int> adjustTime_{AdjustTimeDifference}, customDate_{CustomFormDateOnList};
    const ScopedSetting<int> threadView_{ThreadViewFlag, 0}, sortKey_{CurrentSortKey, 0};
    const ScopedSetting<int> cacheCount_{ListCacheCount, 20000}, leastCached_{LeastCacheCount, 1};
    // The expectations show the dates in UTC+9, which has had no summer time since 1951.
    const ScopedTimeZone zone_{"JST-9"};
};

}  // namespace

TEST_F(RegListCorpusTest, EveryStoredMessageIsOneRowWithTheCellsPythonReadsFromTheMailbox)
{
    const std::vector<ExpectedRow> expected
        = ReadExpectations(QStringLiteral(KORVI_TEST_DATA "/list-corpus-expected.tsv"));
    const std::vector<QByteArray> messages
        = list_corpus::SplitMailbox(ReadAll(QStringLiteral(KORVI_TEST_DATA "/list-corpus.mbox")));
    ASSERT_EQ(expected.size(), 2000u);
    ASSERT_EQ(messages.size(), expected.size());

    StoreAll(messages);
    const int count = int(expected.size());
    ASSERT_EQ(TheMailManager().CountFolderMessages(inbox_, nullptr), count);
    const QStringList sizes = StoredSizes(count);

    CRegList list;
    list.OnCreate();
    list.Reload(inbox_, true);
    ASSERT_EQ(list.ItemCount(), count);
    ASSERT_EQ(list.GetRowCount(), count);
    // The rows show every item once, whatever their order.
    std::set<int> shown;
    for (int row = 0; row < count; ++row)
        shown.insert(list.RowToItem(row));
    EXPECT_EQ(shown.size(), size_t(count));
    EXPECT_EQ(*shown.begin(), 0);
    EXPECT_EQ(*shown.rbegin(), count - 1);
    // Nothing was read yet, so every message is unread.
    EXPECT_EQ(list.UnreadCount(), count);
    ExpectCells(list, expected, sizes);

    // Away to an empty folder and back: the second time the items come from the list cache.
    list.StoreInListCache();
    QDir(dir_.path()).mkpath(u"空"_s);
    list.Reload(dir_.filePath(u"空.ctx"_s), true);
    EXPECT_EQ(list.GetRowCount(), 0);
    ASSERT_NE(list.ListCache(), nullptr);
    ASSERT_EQ(list.ListCache()->GetCachedItemCount(inbox_), count);
    list.Reload(inbox_, true);
    ASSERT_EQ(list.ItemCount(), count);
    ASSERT_EQ(list.GetRowCount(), count);
    ExpectCells(list, expected, sizes);
    list.OnDestroy();
}

TEST_F(RegListCorpusTest, ThreadDisplayPlacesTheMessagesAsThePythonReferenceThreadsThem)
{
    // The reference (tools/thread_reference.py) read the folder this test stores and wrote each
    // placed message's id and depth, top to bottom (list-corpus-threads.tsv).
    std::vector<std::pair<QString, int>> expected;
    const QString text = QString::fromUtf8(ReadAll(QStringLiteral(KORVI_TEST_DATA "/list-corpus-threads.tsv")));
    for (QStringView line : QStringView(text).split(u'\n', Qt::SkipEmptyParts)) {
        const QList<QStringView> cells = line.split(u'\t');
        ASSERT_EQ(cells.size(), 2);
        expected.emplace_back(cells[0].toString(), cells[1].toInt());
    }
    ASSERT_EQ(expected.size(), 2000u);
    StoreAll(list_corpus::SplitMailbox(ReadAll(QStringLiteral(KORVI_TEST_DATA "/list-corpus.mbox"))));

    const ScopedSetting<int> viewing(ThreadViewing, 1);
    CRegList list;
    list.OnCreate();
    list.Reload(inbox_, true);
    ASSERT_EQ(ThreadViewFlag, 1);
    ASSERT_EQ(list.GetRowCount(), int(expected.size()));
    int differences = 0;
    int deepest = 0;
    for (int row = 0; row < list.GetRowCount() && differences < 20; ++row) {
        const int item = list.RowToItem(row);
        const QString id = list.Items()[item].messageId;
        const int depth = list.GetItemDepth(item);
        deepest = std::max(deepest, depth);
        if (id == expected[size_t(row)].first && depth == expected[size_t(row)].second)
            continue;
        ++differences;
        ADD_FAILURE() << "row " << row << ": " << id.toStdString() << " at " << depth << ", want "
                      << expected[size_t(row)].first.toStdString() << " at " << expected[size_t(row)].second;
    }
    // The corpus's deepest thread has 40 replies, each answering the one before.
    EXPECT_EQ(deepest, 40);
    list.OnDestroy();
}
