/*
 * Drives the folder tree's item model on its own, with no view and no folders on disk. Items go in
 * with a label, two image indexes and a data number; the tests then look them up, sort them by
 * that number and delete them. The first test is one sequence in which each step relies on the
 * tree the previous one left.
 */
#include "views/tree/folder_tree_model.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <gtest/gtest.h>

#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// A null parent stands for the top level, which has no item to ask, so the model itself gives its
// count and items.
QStringList Labels(const FolderTreeModel& model, HTREEITEM parent)
{
    QStringList labels;
    const int count = parent ? parent->ChildCount() : model.TopLevelCount();
    for (int i = 0; i < count; ++i)
        labels.append((parent ? parent->Child(i) : model.TopLevelItem(i))->label);
    return labels;
}

}  // namespace

TEST(FolderTreeModel, ItemsKeepTheirPlaceDataAndIndexesThroughInsertSortAndDelete)
{
    FolderTreeModel model;
    // Checks the model's consistency at each change it signals and aborts on a violation, so it
    // must exist before the first insert.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    // The last argument is the data number that the sort and the removal callbacks read. The
    // account's children go in as 4, 0, 1, so sorting has to move them.
    const HTREEITEM account = model.InsertItem(nullptr, u"仕事"_s, 2, 2, 10000);
    const HTREEITEM trash = model.InsertItem(account, u"ごみ箱"_s, 0, 1, 4);
    const HTREEITEM inbox = model.InsertItem(account, u"受信"_s, 3, 4, 0);
    const HTREEITEM sent = model.InsertItem(account, u"送信"_s, 0, 1, 1);
    const HTREEITEM outbox = model.InsertItem(sent, u"待ち"_s, 0, 1, 2);
    model.InsertItem(nullptr, u"private"_s, 2, 2, 10001);

    EXPECT_EQ(model.RootItem(), account);
    EXPECT_EQ(model.NextSibling(account), model.TopLevelItem(1));
    EXPECT_EQ(model.NextSibling(model.TopLevelItem(1)), nullptr);
    EXPECT_EQ(outbox->Parent(), sent);
    EXPECT_EQ(model.ItemOf(model.IndexOf(outbox)), outbox);
    EXPECT_EQ(model.data(model.IndexOf(inbox), FolderTreeModel::ImageIndexRole).toInt(), 3);
    EXPECT_EQ(model.data(model.IndexOf(inbox), FolderTreeModel::SelectedImageIndexRole).toInt(), 4);

    // Sorting by slot keeps a remembered index on its item.
    const QPersistentModelIndex kept(model.IndexOf(trash));
    // 4, 0, 1 becomes 0, 1, 4: ごみ箱 moves from row 0 to row 2.
    model.SortChildItems(account, [](qintptr a, qintptr b) { return int(a - b); });
    EXPECT_EQ(Labels(model, account), (QStringList{u"受信"_s, u"送信"_s, u"ごみ箱"_s}));
    EXPECT_EQ(model.ItemOf(kept), trash);
    EXPECT_EQ(trash->Row(), 2);
    EXPECT_EQ(inbox->NextSibling(), sent);

    // Deleting hands every removed item over, deepest first, before it goes.
    std::vector<qintptr> removed;
    // The callback reads the item's data, so each item must still be alive when handed over. 待ち
    // (2) precedes its parent 送信 (1).
    model.DeleteItem(sent, [&](HTREEITEM item) { removed.push_back(item->data); });
    EXPECT_EQ(removed, (std::vector<qintptr>{2, 1}));
    EXPECT_EQ(Labels(model, account), (QStringList{u"受信"_s, u"ごみ箱"_s}));

    removed.clear();
    // Only the children go, in row order; the account item stays and is not reported.
    model.DeleteChildItems(account, [&](HTREEITEM item) { removed.push_back(item->data); });
    EXPECT_EQ(removed, (std::vector<qintptr>{0, 4}));
    EXPECT_EQ(account->ChildCount(), 0);
    EXPECT_FALSE(model.hasChildren(model.IndexOf(account)));

    model.DeleteAllItems();
    EXPECT_EQ(model.RootItem(), nullptr);
}

TEST(FolderTreeModel, EqualItemsKeepTheirInsertionOrderWhenSorted)
{
    FolderTreeModel model;
    // Account items all compare equal: they stay in the order they were put in.
    for (int account = 0; account < 5; ++account)
        model.InsertItem(nullptr, QString::number(account), 2, 2, 10000 + account);
    // With 0 for each pair, only a stable sort guarantees this order.
    model.SortChildItems(nullptr, [](qintptr, qintptr) { return 0; });
    EXPECT_EQ(Labels(model, nullptr), (QStringList{u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
}
