// Dragging on the folder tree: a folder dragged with the mouse is moved (copied with Ctrl) with
// its files and everything below it, never into itself; the edge scrolling and the opening of a
// folder the cursor rests on run on the program's clock; drops from other windows get their
// effects, and dropped files wait for the import.

#include "folder_tree_fixture.h"

#include "platform/window_timers.h"
#include "support/fake_clock.h"
#include "views/list/message_drag_data.h"
#include "views/tree/folder_drop_rules.h"

#include <QApplication>
#include <QDirIterator>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <map>

namespace folder_tree_test {
namespace {

// Every file below a directory by its path inside it, with its bytes.
std::map<QString, QByteArray> FilesBelow(const QString& directory)
{
    // Keys keep whatever follows the given directory: for ".../予定" the mailbox inside is listed as
    // "/予定.mbx". A folder and its moved or copied twin thus give equal maps although their parents
    // differ. A directory that does not exist gives an empty map, and a directory without files
    // leaves no entry.
    std::map<QString, QByteArray> files;
    QDirIterator it(directory, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        files[path.mid(directory.size())] = file.readAll();
    }
    return files;
}

// A missing file and an empty one both come back as an empty array, so equal bytes alone do not
// show that a file exists; that needs its own check.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class TreeDrag : public FolderTreeFixture {
protected:
    void SetUp() override
    {
        // The base comes first: it sets the data folder and makes the folders that are written
        // again below. MakeFolder truncates, so "仕事/予定" goes from no records to five, and this
        // happens before a tree is opened on it.
        FolderTreeFixture::SetUp();
        // Some mail in the folder that moves, so that "read equal" means something.
        MakeFolder(0, u"仕事/予定"_s, 2, 3);
        MakeFolder(0, u"仕事/予定/来週"_s, 1, 0);
        // Dropping the four characters of ".ctx" gives the folder's own directory. The mailbox in
        // it is a file without an item in the tree, which a move or copy has to carry along too.
        QFile mailbox(FolderPath(0, u"仕事/予定"_s).chopped(4) + u"/予定.mbx"_s);
        ASSERT_TRUE(mailbox.open(QIODevice::WriteOnly));
        mailbox.write(Utf16(u"From: 佐藤 <sato@example.jp>\r\nSubject: 会議\r\n\r\n本文\r\n"_s));
    }

    void ShowFolder(int account, const QString& relative)
    {
        // Level by level: a level is filled when the one above it opens.
        const QStringList parts = relative.split(u'/');
        // The loop stops before the last part: for "仕事/予定/来週" it expands "仕事" and then "仕事/予定",
        // and the folder itself stays as it was. Item() searches the slot table, so each level has
        // to be filled before the next one can be looked up.
        for (qsizetype n = 1; n < parts.size(); ++n) {
            HTREEITEM above = Item(account, parts.first(n).join(u'/'));
            ASSERT_NE(above, nullptr) << parts.first(n).join(u'/').toStdString();
            tree->expand(tree->TreeModel()->IndexOf(above));
        }
        HTREEITEM item = Item(account, relative);
        ASSERT_NE(item, nullptr) << relative.toStdString();
        // Scrolling and the event round come before any PointOf call, because a point is worked
        // out from where the item lies in the viewport at that moment.
        tree->scrollTo(tree->TreeModel()->IndexOf(item));
        QApplication::processEvents();
    }
    // The point is in viewport coordinates and goes stale when the tree scrolls or a level opens,
    // so tests take it after their last ShowFolder.
    QPoint PointOf(HTREEITEM item) const { return tree->visualRect(tree->TreeModel()->IndexOf(item)).center(); }

    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
    {
        // Qt wants NoButton as the cause of a move, while buttons tells what is held after the
        // event. A press therefore passes LeftButton there and a release passes NoButton.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(at), QPointF(tree->viewport()->mapToGlobal(at)), button, buttons, modifiers);
        // An item view gets its mouse events through the viewport. sendEvent delivers at once, so
        // the state can be checked on the next line.
        QApplication::sendEvent(tree->viewport(), &event);
    }
    // Presses on from, moves past the drag distance to to and releases there.
    void DragWithMouse(HTREEITEM from, HTREEITEM to, Qt::KeyboardModifiers modifiers)
    {
        // Both points are fixed before the press, so nothing the drag does to the view can shift
        // the end point.
        const QPoint start = PointOf(from);
        const QPoint end = PointOf(to);
        Mouse(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::NoModifier);
        // Two pixels past the drag distance turn the press into a drag: with a distance of 10 the
        // cursor moves 12. Press and first move carry no modifier, so Ctrl first shows in the move
        // to the target and in the release.
        Mouse(QEvent::MouseMove, start + QPoint(0, QApplication::startDragDistance() + 2), Qt::LeftButton,
              Qt::NoModifier);
        ASSERT_TRUE(tree->IsDraggingFolder());
        Mouse(QEvent::MouseMove, end, Qt::LeftButton, modifiers);
        // The highlight marks the folder that would receive the drop; when a folder is dragged
        // onto itself it is that same folder.
        EXPECT_EQ(tree->DropHilightItem(), to);
        Mouse(QEvent::MouseButtonRelease, end, Qt::NoButton, modifiers);
        EXPECT_FALSE(tree->IsDraggingFolder());
        EXPECT_EQ(tree->DropHilightItem(), nullptr);
    }

    // Set while the fixture is constructed, so dragging is on before SetUp runs, and put back
    // after TearDown.
    const ScopedSetting<int> dragDrop_{EnableFolderDragDrop, 1};
};

TEST_F(TreeDrag, AFolderDraggedOntoAnotherMovesWithEverythingBelowIt)
{
    Open();
    ShowFolder(0, u"仕事/予定"_s);
    ShowFolder(0, u"アーカイブ"_s);
    const QString oldPath = FolderPath(0, u"仕事/予定"_s);
    // Taken before the drag, since the old place is expected to be gone afterwards.
    const auto before = FilesBelow(oldPath.chopped(4));
    const QByteArray status = FileBytes(oldPath);
    // Two empty maps would compare equal, so the comparison after the move needs something in this
    // one.
    ASSERT_FALSE(before.empty());

    DragWithMouse(Item(0, u"仕事/予定"_s), Item(0, u"アーカイブ"_s), Qt::NoModifier);

    const QString newPath = FolderPath(0, u"アーカイブ/予定"_s);
    // A folder is a pair, the ".ctx" status file and the directory of the same name beside it;
    // both have to leave the old place.
    EXPECT_FALSE(QFileInfo::exists(oldPath));
    EXPECT_FALSE(QFileInfo::exists(oldPath.chopped(4)));
    EXPECT_EQ(FileBytes(newPath), status);
    EXPECT_EQ(FilesBelow(newPath.chopped(4)), before);
    EXPECT_EQ(Item(0, u"仕事/予定"_s), nullptr);
    EXPECT_NE(Item(0, u"アーカイブ/予定"_s), nullptr);
    EXPECT_EQ(beeps.beeps, 0);
    ExpectSlotInvariants(*tree);
}

TEST_F(TreeDrag, ControlCopiesAndBothFoldersReadEqual)
{
    Open();
    ShowFolder(0, u"仕事/予定"_s);
    ShowFolder(0, u"アーカイブ"_s);
    const QString oldPath = FolderPath(0, u"仕事/予定"_s);
    const auto before = FilesBelow(oldPath.chopped(4));

    DragWithMouse(Item(0, u"仕事/予定"_s), Item(0, u"アーカイブ"_s), Qt::ControlModifier);

    const QString newPath = FolderPath(0, u"アーカイブ/予定"_s);
    EXPECT_EQ(FilesBelow(oldPath.chopped(4)), before) << "the original stays";
    EXPECT_EQ(FilesBelow(newPath.chopped(4)), before);
    EXPECT_EQ(FileBytes(newPath), FileBytes(oldPath));
    EXPECT_NE(Item(0, u"仕事/予定"_s), nullptr);
    EXPECT_NE(Item(0, u"アーカイブ/予定"_s), nullptr);

    // A folder without messages has an empty status file; it copies all the same.
    ASSERT_EQ(QFileInfo(FolderPath(0, u"空"_s)).size(), 0);
    // The target comes first and the dragged folder second, the reverse of DragWithMouse.
    tree->CopyFolderByDrag(Item(0, u"アーカイブ"_s), Item(0, u"空"_s));
    // The file itself is asked for, as FileBytes would give the same empty result for a missing
    // copy.
    EXPECT_TRUE(QFileInfo(FolderPath(0, u"アーカイブ/空"_s)).isFile());
    EXPECT_EQ(beeps.beeps, 0);
    ExpectSlotInvariants(*tree);
}

TEST_F(TreeDrag, AFolderNeverGoesIntoItselfOrBelowItself)
{
    Open();
    ShowFolder(0, u"仕事/予定/来週"_s);
    const auto before = FilesBelow(AccountFolder(0));
    HTREEITEM work = Item(0, u"仕事"_s);
    // One target is a direct child and the other lies two levels down, so a check of the parent
    // alone would not be enough.
    for (HTREEITEM target : {Item(0, u"仕事/予定"_s), Item(0, u"仕事/予定/来週"_s)}) {
        ASSERT_NE(target, nullptr);
        const int beepsBefore = beeps.beeps;
        tree->CopyFolderByDrag(target, work);
        tree->MoveFolderByDrag(target, work);
        // One beep for the refused copy and one for the refused move.
        EXPECT_EQ(beeps.beeps, beepsBefore + 2) << target->label.toStdString();
    }
    // Onto itself: a beep, with the mouse too.
    DragWithMouse(work, work, Qt::ControlModifier);
    EXPECT_EQ(FilesBelow(AccountFolder(0)), before);
    EXPECT_NE(Item(0, u"仕事"_s), nullptr);
    ExpectSlotInvariants(*tree);
}

TEST_F(TreeDrag, RefusedMovesChangeNothing)
{
    // Made before the tree opens, so the name "予定" is already taken in the target when "仕事/予定" is
    // dragged there.
    MakeFolder(0, u"アーカイブ/予定"_s);
    Open();
    ShowFolder(0, u"仕事/予定"_s);
    ShowFolder(0, u"アーカイブ"_s);
    const auto before = FilesBelow(AccountFolder(0));
    struct Row {
        const char* name;
        QString dragged;
        QString target;
    };
    const Row rows[] = {
        {"a standard folder", u"受信"_s, u"アーカイブ"_s},
        {"a name taken in the target", u"仕事/予定"_s, u"アーカイブ"_s},
    };
    for (const Row& row : rows) {
        const int beepsBefore = beeps.beeps;
        // Each row is refused for a different reason and costs exactly one beep; the files are
        // compared once after both rows.
        tree->MoveFolderByDrag(Item(0, row.target), Item(0, row.dragged));
        EXPECT_EQ(beeps.beeps, beepsBefore + 1) << row.name;
    }
    EXPECT_EQ(FilesBelow(AccountFolder(0)), before);
    ExpectSlotInvariants(*tree);
}

TEST_F(TreeDrag, EscapeAndTheRightButtonCancelTheDrag)
{
    Open();
    ShowFolder(0, u"仕事/予定"_s);
    HTREEITEM dragged = Item(0, u"仕事/予定"_s);
    // The result is 0 for a drag that starts and also for the account item further down, so
    // IsDraggingFolder is what tells the two apart.
    ASSERT_EQ(tree->OnBeginDrag(dragged), 0);
    tree->OnMouseMove(PointOf(Item(0, u"アーカイブ"_s)), false);
    // The timer has to be running here, otherwise its absence after Escape would prove nothing.
    EXPECT_TRUE(tree->Timers().IsTimerRunning(kFolderDragExpandTimer));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Keys go to the tree itself, unlike mouse events, which go to its viewport.
    QApplication::sendEvent(tree.get(), &escape);
    EXPECT_FALSE(tree->IsDraggingFolder());
    EXPECT_FALSE(tree->Timers().IsTimerRunning(kFolderDragExpandTimer));

    // A cancelled drag leaves the items in place, so the same handle can start the second one.
    tree->OnBeginDrag(dragged);
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(PointOf(dragged)), QPointF(), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &right);
    EXPECT_FALSE(tree->IsDraggingFolder());
    EXPECT_TRUE(QFileInfo::exists(FolderPath(0, u"仕事/予定"_s)));

    // Account items and the switch off start no drag.
    EXPECT_EQ(tree->OnBeginDrag(tree->TreeModel()->RootItem()), 0);
    EXPECT_FALSE(tree->IsDraggingFolder());
    // Overrides the fixture's 1 until the test body ends; the two restore in reverse order.
    const ScopedSetting<int> off{EnableFolderDragDrop, 0};
    tree->OnBeginDrag(dragged);
    EXPECT_FALSE(tree->IsDraggingFolder());
}

TEST_F(TreeDrag, EdgeScrollingAndOpeningRunOnTheClock)
{
    // The clock is replaced before the tree is made, so the tree meets no other time during the
    // test.
    FakeClock clock;
    Open();
    HTREEITEM work = Item(0, u"仕事"_s);
    ASSERT_NE(work, nullptr);
    tree->collapse(tree->TreeModel()->IndexOf(work));
    ASSERT_FALSE(tree->IsItemExpanded(work));
    ShowFolder(0, u"アーカイブ"_s);
    ASSERT_EQ(tree->OnBeginDrag(Item(0, u"アーカイブ"_s)), 0);

    // In the bottom zone the scroll timer runs; in the middle it stops at the next move.
    const int height = tree->viewport()->height();
    // Five pixels above the lower edge lies inside the scroll zone.
    tree->OnMouseMove(QPoint(40, height - 5), false);
    EXPECT_EQ(tree->Timers().TimerInterval(kFolderDragScrollTimer), kFolderDragScrollMs);
    // One move does both: it leaves the zone, which stops the scrolling, and it reaches a new
    // folder, which starts the wait for opening.
    tree->OnMouseMove(PointOf(work), false);
    EXPECT_FALSE(tree->Timers().IsTimerRunning(kFolderDragScrollTimer));
    EXPECT_EQ(tree->Timers().TimerInterval(kFolderDragExpandTimer), kFolderDragExpandMs);

    // Resting on the closed folder: open after one second, not before.
    clock.Advance(kFolderDragExpandMs - 1);
    // Advancing the clock does not run timers by itself; those that are due fire here. One
    // millisecond short of the interval nothing may open, and the next millisecond completes it.
    tree->Timers().FireDueTimers();
    EXPECT_FALSE(tree->IsItemExpanded(work));
    clock.Advance(1);
    tree->Timers().FireDueTimers();
    EXPECT_TRUE(tree->IsItemExpanded(work));
    // The timer fires once for a rest: it stops after opening the folder, while the drag and its
    // highlight go on.
    EXPECT_FALSE(tree->Timers().IsTimerRunning(kFolderDragExpandTimer));
    EXPECT_EQ(tree->DropHilightItem(), work);
    tree->CancelFolderDrag();
}

TEST_F(TreeDrag, ADragFromAnotherWindowOpensTheFolderItRestsOnAfterOneSecond)
{
    FakeClock clock;
    Open();
    HTREEITEM work = Item(0, u"仕事"_s);
    tree->collapse(tree->TreeModel()->IndexOf(work));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(u"/tmp/a.eml"_s)});
    tree->OnDragEnter(data, false, PointOf(work));
    // No timer is fired in this test: the wait is measured when OnDragOver is called again. The
    // clock stands still between entering and this call, so both count as time 0.
    tree->OnDragOver(data, false, PointOf(work));
    clock.Advance(kDragHoverOpenMs);
    // This call at exactly the limit must not start the wait afresh, or the one at 1001 ms would
    // see a rest of 1 ms. The limit has to be exceeded, whereas the timer of the tree's own drag
    // opens at the full interval.
    tree->OnDragOver(data, false, PointOf(work));
    EXPECT_FALSE(tree->IsItemExpanded(work)) << "1000 ms is not yet more than 1000";
    clock.Advance(1);
    tree->OnDragOver(data, false, PointOf(work));
    EXPECT_TRUE(tree->IsItemExpanded(work));
    tree->OnDragLeave();
    EXPECT_EQ(tree->DropHilightItem(), nullptr);
}

TEST_F(TreeDrag, EffectsOfDropsFromOtherWindows)
{
    const QString reserve = GetAccountReserveBoxPath(0);
    // The box needs its status file before the tree opens, otherwise there is no item to point at.
    MakeFolderFile(reserve);
    Open();
    ShowFolder(0, u"アーカイブ"_s);
    // ShowFolder appends ".ctx" itself, so the ending is taken off the path first.
    ShowFolder(0, GetFolderPathInAccount(reserve).chopped(4));
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(u"/tmp/a.eml"_s)});
    QMimeData messages;
    // The content is a dummy: the expected effects follow from the format being present.
    messages.setData(QString::fromLatin1(kMessageDragMimeType), "x");
    const QPoint archive = PointOf(Item(0, u"アーカイブ"_s));
    // The flag turns messages from move to copy; files are copied even without it.
    EXPECT_EQ(tree->OnDragOver(messages, false, archive), kDropEffectMove);
    EXPECT_EQ(tree->OnDragOver(messages, true, archive), kDropEffectCopy);
    EXPECT_EQ(tree->OnDragOver(files, false, archive), kDropEffectCopy);
    // The reserved-sending box takes nothing dropped.
    const QPoint box = PointOf(tree->GetItemOfPath(reserve));
    EXPECT_EQ(tree->OnDragOver(messages, false, box), kDropEffectNone);
    EXPECT_EQ(tree->OnDragOver(files, true, box), kDropEffectNone);
    // Files are refused outright with ExternalDrop off.
    const ScopedSetting<int> external{ExternalDrop, 0};
    EXPECT_EQ(tree->OnDragOver(files, false, archive), kDropEffectNone);
    // The switch concerns files alone, so messages keep their effect.
    EXPECT_EQ(tree->OnDragOver(messages, false, archive), kDropEffectMove);
}

TEST_F(TreeDrag, DroppedFilesWaitForTheImportOfTheFolderTheyWereDroppedOn)
{
    const ScopedSetting<int> import{EnDropImport, 1};
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    // A space, a dollar sign and a semicolon in the name have to survive on the way from the URL
    // to the waiting list.
    const QString eml = outside.path() + u"/見積 $1;.eml"_s;
    QFile file(eml);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    Open();
    ShowFolder(0, u"アーカイブ"_s);
    const QPoint archive = PointOf(Item(0, u"アーカイブ"_s));
    QMimeData data;
    // Two URLs go in, the file and the directory that holds it; one path is expected to wait.
    data.setUrls({QUrl::fromLocalFile(eml), QUrl::fromLocalFile(outside.path())});

    {
        // With ExternalDrop off the files are refused: nothing waits, nothing else is done.
        const ScopedSetting<int> external{ExternalDrop, 0};
        tree->OnDragOver(data, false, archive);
        EXPECT_FALSE(tree->OnDrop(data, kDropEffectCopy, archive));
        EXPECT_TRUE(tree->DroppedFiles().isEmpty());
    }
    const ScopedSetting<int> external{ExternalDrop, 1};
    tree->OnDragOver(data, false, archive);
    // Accepting the drop just stores the paths and the target's status file path; the import is a
    // separate call.
    EXPECT_TRUE(tree->OnDrop(data, kDropEffectCopy, archive));
    EXPECT_EQ(tree->DropFolder(), FolderPath(0, u"アーカイブ"_s));
    EXPECT_EQ(tree->DroppedFiles(), QStringList{eml}) << "the directory is left out";

    // On an account item the files have no folder: the list is let go without an import.
    tree->OnDragOver(data, false, PointOf(tree->TreeModel()->RootItem()));
    // The drop is still accepted, but it replaces the target of the previous one with an empty
    // path.
    EXPECT_TRUE(tree->OnDrop(data, kDropEffectCopy, PointOf(tree->TreeModel()->RootItem())));
    EXPECT_TRUE(tree->DropFolder().isEmpty());
    // Called directly here. With no target folder it empties the list and shows no dialog.
    tree->OnImportDroppedFiles();
    EXPECT_TRUE(tree->DroppedFiles().isEmpty());
    EXPECT_EQ(modal.count(), 0);
}

}  // namespace
}  // namespace folder_tree_test
