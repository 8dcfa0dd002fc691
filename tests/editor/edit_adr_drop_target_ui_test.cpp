// The address book tree's drop target on a stand-in tree: the effect it answers while entries are
// dragged over books and groups (move onto a book, copy with Ctrl or onto a group), the highlight
// that follows the cursor and goes at the end, the text handed to the tree whose answer is the
// drop's, and the drops it refuses without asking the tree (no text, a block over 6 MiB).

#include "editor/compose/edit_adr_drop_target_window.h"

#include "addressbook/address_drop.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Qt::Literals::StringLiterals;

// Two books, the second with a group; item slots are their rows in that order.
class StandInAddressTree final : public QTreeWidget, public AddressDropTree {
public:
    StandInAddressTree()
    {
        auto* work = new QTreeWidgetItem(this, QStringList{u"仕事"_s});
        auto* home = new QTreeWidgetItem(this, QStringList{u"Private"_s});
        auto* family = new QTreeWidgetItem(home, QStringList{u"家族"_s});
        items_ = {work, home, family};
        expandAll();
        resize(240, 200);
    }
    int ItemAt(QPoint point) const override
    {
        const auto found = std::find(items_.begin(), items_.end(), itemAt(point));
        return found == items_.end() ? -1 : int(found - items_.begin());
    }
    bool IsTopLevelItem(int item) const override { return items_.at(size_t(item))->parent() == nullptr; }
    void SetDropHighlight(int item) override { highlight = item; }
    int DropAddresses(const QString& text) override
    {
        dropped.push_back(text);
        return answer;
    }
    QPoint CentreOf(int item) const { return visualItemRect(items_.at(size_t(item))).center(); }

    int highlight = -1;
    int answer = 1;
    std::vector<QString> dropped;

private:
    std::vector<QTreeWidgetItem*> items_;
};

class AddressDropTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        target_ = std::make_unique<CEditAdrDropTarget>(tree_.viewport(), tree_);
        tree_.show();
        QCoreApplication::processEvents();
    }
    // Each event as a drag from the address list delivers it; the effect the target answered. The
    // moves and the drop reach the widget that accepted the drag's entry, as in a real drag.
    Qt::DropAction Enter(const QMimeData& data, Qt::KeyboardModifiers keys, QPoint at)
    {
        QDragEnterEvent event(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, keys);
        QCoreApplication::sendEvent(tree_.viewport(), &event);
        return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
    }
    Qt::DropAction Over(const QMimeData& data, Qt::KeyboardModifiers keys, QPoint at)
    {
        Enter(data, keys, at);
        QDragMoveEvent event(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, keys);
        QCoreApplication::sendEvent(tree_.viewport(), &event);
        return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
    }
    Qt::DropAction Drop(const QMimeData& data, Qt::KeyboardModifiers keys, QPoint at)
    {
        Enter(data, keys, at);
        QDropEvent event(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, keys);
        QCoreApplication::sendEvent(tree_.viewport(), &event);
        return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
    }

    StandInAddressTree tree_;
    std::unique_ptr<CEditAdrDropTarget> target_;
    // Two entries as the list drags them: name, address line and memo line each.
    const QString entries_ = u"山田 太郎\r\ntaro@example.jp\r\n営業部\r\nHanako Sato\r\nhanako@example.com\r\n\r\n"_s;
};

TEST_F(AddressDropTest, EntriesMoveOntoABookAndAreCopiedWithCtrlOrOntoAGroup)
{
    const std::unique_ptr<QMimeData> data = MakeAddressDragData(entries_);
    EXPECT_EQ(Enter(*data, Qt::NoModifier, tree_.CentreOf(0)), Qt::MoveAction);
    EXPECT_EQ(Enter(*data, Qt::ControlModifier, tree_.CentreOf(0)), Qt::CopyAction);
    const struct {
        const char* name;
        int item;
        Qt::KeyboardModifiers keys;
        Qt::DropAction effect;
    } rows[] = {
        {"book", 0, Qt::NoModifier, Qt::MoveAction},
        {"book with Ctrl", 0, Qt::ControlModifier, Qt::CopyAction},
        {"other book", 1, Qt::NoModifier, Qt::MoveAction},
        {"group", 2, Qt::NoModifier, Qt::CopyAction},
        {"group with Ctrl", 2, Qt::ControlModifier, Qt::CopyAction},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Over(*data, row.keys, tree_.CentreOf(row.item)), row.effect) << row.name;
        EXPECT_EQ(tree_.highlight, row.item) << row.name;
    }
    // Below the last item there is no item to highlight; the entries would be copied.
    EXPECT_EQ(Over(*data, Qt::NoModifier, QPoint(10, tree_.viewport()->height() - 3)), Qt::CopyAction);
    EXPECT_EQ(tree_.highlight, -1);
    EXPECT_EQ(target_->OnDragScroll(Qt::NoModifier), Qt::MoveAction);
    EXPECT_EQ(target_->OnDragScroll(Qt::ControlModifier), Qt::CopyAction);

    Over(*data, Qt::NoModifier, tree_.CentreOf(1));
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(tree_.viewport(), &leave);
    EXPECT_EQ(tree_.highlight, -1);
    EXPECT_TRUE(tree_.dropped.empty());
}

TEST_F(AddressDropTest, TheTreesAnswerIsTheDropsAndTheHighlightGoesEitherWay)
{
    const std::unique_ptr<QMimeData> data = MakeAddressDragData(entries_);
    Over(*data, Qt::NoModifier, tree_.CentreOf(1));
    EXPECT_EQ(Drop(*data, Qt::NoModifier, tree_.CentreOf(1)), Qt::MoveAction);
    EXPECT_EQ(tree_.dropped, std::vector<QString>{entries_});
    EXPECT_EQ(tree_.highlight, -1);

    // Nothing added (a text not made of whole entries, or the same book): the drag ends with no
    // effect, so the list deletes nothing.
    tree_.answer = 0;
    Over(*data, Qt::NoModifier, tree_.CentreOf(0));
    EXPECT_EQ(Drop(*data, Qt::NoModifier, tree_.CentreOf(0)), Qt::IgnoreAction);
    EXPECT_EQ(tree_.dropped.size(), 2u);
    EXPECT_EQ(tree_.highlight, -1);

    // Another program's text ends at its first NUL.
    tree_.answer = 1;
    QMimeData padded;
    padded.setText(u"Jiro\r\njiro@example.jp\r\n\r\n"_s + QChar(u'\0') + u"garbage"_s);
    EXPECT_EQ(Drop(padded, Qt::ControlModifier, tree_.CentreOf(2)), Qt::CopyAction);
    EXPECT_EQ(tree_.dropped.back(), u"Jiro\r\njiro@example.jp\r\n\r\n"_s);
}

TEST_F(AddressDropTest, WhatIsNotTextOrTooLargeIsRefusedWithoutAskingTheTree)
{
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(u"/tmp/アドレス.csv"_s)});
    QMimeData picture;
    picture.setData(u"image/png"_s, QByteArray("\x89PNG", 4));
    for (const QMimeData* data : {&files, &picture}) {
        EXPECT_EQ(Enter(*data, Qt::NoModifier, tree_.CentreOf(0)), Qt::IgnoreAction);
        EXPECT_EQ(target_->OnDragOver(*data, Qt::NoModifier, tree_.CentreOf(0)), Qt::IgnoreAction);
        EXPECT_FALSE(target_->OnDrop(*data));
    }
    EXPECT_EQ(tree_.highlight, -1);

    // One UTF-16 unit more than the block may hold: freed and ignored.
    const std::unique_ptr<QMimeData> huge
        = MakeAddressDragData(QString(kMaxDroppedAddressBytes / qsizetype(sizeof(char16_t)) + 1, u'x'));
    EXPECT_EQ(Drop(*huge, Qt::NoModifier, tree_.CentreOf(0)), Qt::IgnoreAction);
    EXPECT_EQ(tree_.highlight, -1);
    EXPECT_TRUE(tree_.dropped.empty());
    // At the limit the text goes through.
    const std::unique_ptr<QMimeData> full
        = MakeAddressDragData(QString(kMaxDroppedAddressBytes / qsizetype(sizeof(char16_t)), u'x'));
    EXPECT_EQ(Drop(*full, Qt::NoModifier, tree_.CentreOf(0)), Qt::MoveAction);
    EXPECT_EQ(tree_.dropped.size(), 1u);
}

TEST(AddressDropTargets, TheTreeGetsTheEditorsTargetOnceItIsInstalled)
{
    StandInAddressTree tree;
    tree.viewport()->setAcceptDrops(false);
    AddressDropTargets* previous = SetAddressDropTargets(nullptr);
    EXPECT_EQ(TheAddressDropTargets().RegisterDropTarget(tree.viewport(), tree), nullptr);
    InstallEditAdrDropTargets();
    const std::unique_ptr<QObject> target = TheAddressDropTargets().RegisterDropTarget(tree.viewport(), tree);
    EXPECT_NE(dynamic_cast<CEditAdrDropTarget*>(target.get()), nullptr);
    EXPECT_TRUE(tree.viewport()->acceptDrops());
    SetAddressDropTargets(previous);
}

}  // namespace
