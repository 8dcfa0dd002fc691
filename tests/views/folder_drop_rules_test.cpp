// The window-free rules of dragging and dropping on the folder tree: the edge zones of a folder
// drag, the effects of a drop, the dropped files that may be imported (hostile names and kinds of
// file included) and the file type proposed for them, and the folders a folder may go into.

#include "shell/import_message_files.h"
#include "views/tree/folder_drop_rules.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Feeds the folder-drop functions fixed inputs and compares their answers, without a window or a
// tree. The table tests stream the row's name or input into the failure message, and one failing
// row does not stop the others. Dropped paths go through two stages tested apart: DroppedFilePaths
// turns dropped text into local paths, and ImportableDroppedFiles looks at the disk and keeps
// those that may be imported. Tests that need real files make them in a temporary directory of
// their own.
TEST(FolderDropRules, ScrollZonesOfAFolderDrag)
{
    struct Row {
        const char* name;
        int width, height;
        QPoint point;
        DragScrollZone zone;
    };
    // The zones are 20 deep and include their limit: with height 400, y = 380 scrolls down and 379
    // does not; y = 20 scrolls up and 21 does not. Up and down are decided before left and right,
    // so (299, 399), which is also at the right edge, gives Down. A point on the far edge (y =
    // 400) still counts, but y = 450 does not. An area one pixel wide or high gives None although
    // (0, 0) touches its edges.
    const Row rows[] = {
        {"middle", 300, 400, {150, 200}, DragScrollZone::None},
        {"bottom edge", 300, 400, {150, 400}, DragScrollZone::Down},
        {"20 above the bottom", 300, 400, {150, 380}, DragScrollZone::Down},
        {"21 above the bottom", 300, 400, {150, 379}, DragScrollZone::None},
        {"top edge", 300, 400, {150, 0}, DragScrollZone::Up},
        {"20 below the top", 300, 400, {150, 20}, DragScrollZone::Up},
        {"21 below the top", 300, 400, {150, 21}, DragScrollZone::None},
        {"right edge", 300, 400, {300, 200}, DragScrollZone::Right},
        {"left edge", 300, 400, {0, 200}, DragScrollZone::Left},
        {"bottom right corner: down first", 300, 400, {299, 399}, DragScrollZone::Down},
        {"top left corner: up first", 300, 400, {0, 0}, DragScrollZone::Up},
        // An area so small that every point lies in both zones is scrolled downwards.
        {"low area", 300, 30, {150, 15}, DragScrollZone::Down},
        {"one pixel wide", 1, 400, {0, 0}, DragScrollZone::None},
        {"one pixel high", 300, 1, {0, 0}, DragScrollZone::None},
        {"outside below", 300, 400, {150, 450}, DragScrollZone::None},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FolderDragScrollZone(row.width, row.height, row.point), row.zone) << row.name;
}

TEST(FolderDropRules, EffectsOfADrop)
{
    // The first argument is the Ctrl key, the second tells that files are dragged. Either is
    // enough for a copy, so just the plain drag of messages moves.
    EXPECT_EQ(DropEffectOf(false, false), kDropEffectMove) << "messages move";
    EXPECT_EQ(DropEffectOf(true, false), kDropEffectCopy) << "Ctrl copies messages";
    EXPECT_EQ(DropEffectOf(false, true), kDropEffectCopy) << "files are copied in";
    EXPECT_EQ(DropEffectOf(true, true), kDropEffectCopy);
}

TEST(FolderDropRules, ImportTypeProposedFromTheFirstFile)
{
    struct Row {
        const char* file;
        int lastType;
        int proposed;
    };
    // An exact .eml or .rcv gives type 0 whatever was used last. For other names the last type
    // decides: 1, 2 and 7 are kept, while 0 and 5 fall back to 2. So a.txt after 5 proposes 2, but
    // after 1 it stays 1.
    const Row rows[] = {
        {"/tmp/a.eml", 1, 0},
        {"/tmp/a.eml", 2, 0},
        {"/tmp/a.rcv", 7, 0},
        // Exact: another case is another extension.
        {"/tmp/a.EML", 1, 1},
        {"/tmp/a.txt", 5, 2},
        {"/tmp/a.txt", 0, 2},
        {"/tmp/a.txt", 1, 1},
        {"/tmp/a.mbx", 7, 7},
        {"/tmp/no-extension", 0, 2},
        {"/tmp/box.mbox", 2, 2},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ProposeDropImportType(QString::fromUtf8(row.file), row.lastType), row.proposed)
            << row.file << " after " << row.lastType;
}

TEST(FolderDropRules, ImportKindOfEachType)
{
    EXPECT_EQ(DropImportKindOfType(0), kImportKindEmlFile);
    EXPECT_EQ(DropImportKindOfType(1), kImportKindSource);
    EXPECT_EQ(DropImportKindOfType(2), kImportKindUnixMailbox);
    EXPECT_EQ(DropImportKindOfType(7), kImportKindRawLogMailbox);
    // Types 3 and 6 have no named constant here; their kinds lie 3 above the type (3 gives 6, 6
    // gives 9). Types outside the list, such as 8 and -1, fall back to the kind of type 0.
    EXPECT_EQ(DropImportKindOfType(3), 6);
    EXPECT_EQ(DropImportKindOfType(6), 9);
    EXPECT_EQ(DropImportKindOfType(8), kImportKindEmlFile);
    EXPECT_EQ(DropImportKindOfType(-1), kImportKindEmlFile);
}

TEST(FolderDropRules, OnlyRegularFilesAreImported)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Returns the full path of a small mail file, which is closed when the lambda ends. EXPECT is
    // used because a fatal ASSERT returns without a value and would not compile in a lambda that
    // returns a string.
    const auto make = [&](const QString& name) {
        QFile file(dir.path() + u'/' + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("From: a@example.jp\r\n\r\nbody\r\n");
        return file.fileName();
    };
    // A long path of blanks, '$' and ';' is taken whole: nothing of it is cut or read by a shell.
    QString deep = dir.path();
    // Each round adds another directory level, so the whole path grows past 300 characters while
    // every single name stays short enough for the file system.
    while (deep.size() < 300)
        deep += u"/深い $HOME; rm -rf ~"_s;
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString longName = deep + u"/受信 メール $x;y.eml"_s;
    {
        // The inner block closes the file, so its content is on the disk before the listing below
        // looks at it.
        QFile file(longName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Subject: x\r\n\r\n");
    }
    ASSERT_GT(longName.size(), 260);
    const QString plain = make(u"a.eml"_s);
    const QString fifo = dir.path() + u"/pipe.eml"_s;
    // Opening a FIFO for reading normally blocks until a writer comes, so one taken for a mail
    // could hang an import. It has to be sorted out by its kind, as its name ends in .eml like the
    // others.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString directory = dir.path() + u"/folder.eml"_s;
    ASSERT_TRUE(QDir().mkdir(directory));
    const QString linkToFile = dir.path() + u"/link.eml"_s;
    ASSERT_TRUE(QFile::link(plain, linkToFile));
    const QString linkToFifo = dir.path() + u"/link-pipe.eml"_s;
    ASSERT_TRUE(QFile::link(fifo, linkToFifo));
    const QString missing = dir.path() + u"/gone.eml"_s;

    // Starts as true so that the check below proves the function clears it.
    bool overflow = true;
    const QStringList taken = ImportableDroppedFiles(
        {plain, fifo, directory, longName, linkToFile, linkToFifo, missing, u"relative.eml"_s, QString()}, &overflow);
    EXPECT_FALSE(overflow);
    // The order of the drop is kept. A link is judged by what it points to, so the link to the
    // FIFO is dropped, but a link that passes is returned under its own path and not that of its
    // target.
    EXPECT_EQ(taken, (QStringList{plain, longName, linkToFile}));
}

TEST(FolderDropRules, AtMost2000FilesAreTaken)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList paths;
    // One file more than the limit. Opening for writing creates them, and being empty does not
    // keep them out.
    for (int i = 0; i < 2001; ++i) {
        QFile file(dir.path() + u"/m%1.eml"_s.arg(i));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        paths << file.fileName();
    }
    bool overflow = false;
    const QStringList taken = ImportableDroppedFiles(paths, &overflow);
    EXPECT_TRUE(overflow);
    // Fatal, because last() on an empty list is not allowed. The first 2000 are kept in order, so
    // the last one taken is paths[1999].
    ASSERT_EQ(taken.size(), kMaxDroppedFiles);
    EXPECT_EQ(taken.last(), paths[kMaxDroppedFiles - 1]);
    paths.removeLast();
    // overflow is still true from the call before, so this also shows that it is reset on each
    // call.
    ImportableDroppedFiles(paths, &overflow);
    EXPECT_FALSE(overflow) << "exactly 2000 fit";
}

TEST(FolderDropRules, PathsOfADropsText)
{
    const QString spaced = u"/tmp/a b/メール $1;x.eml"_s;
    // The encoded URL must come back with its blank and its Japanese characters, and the bare path
    // loses the blanks and the CR around it. Another scheme, a relative path, an empty line and a
    // file URL naming another host are dropped.
    const QStringList paths
        = DroppedFilePaths({QUrl::fromLocalFile(spaced).toString(QUrl::FullyEncoded), u"  /tmp/plain.mbox \r"_s,
                            u"http://example.jp/x.eml"_s, u"relative.eml"_s, QString(), u"file://otherhost/x.eml"_s});
    EXPECT_EQ(paths, (QStringList{spaced, u"/tmp/plain.mbox"_s}));
}

TEST(FolderDropRules, AFolderNeverGoesInsideItself)
{
    const QString folder = u"/d/Account/Account1/仕事.ctx"_s;
    struct Row {
        const char* target;
        bool inside;
    };
    // The folder is given as its .ctx file, but its sub-folders live in the directory of the same
    // name without the ending, so that is what targets are compared with. A whole path part must
    // match: 仕事2 begins with 仕事 and is still outside. The trailing slash makes no difference.
    const Row rows[] = {
        {"/d/Account/Account1/仕事/", true},
        {"/d/Account/Account1/仕事", true},
        {"/d/Account/Account1/仕事/予定/", true},
        {"/d/Account/Account1/仕事/予定/来週/", true},
        {"/d/Account/Account1/", false},
        {"/d/Account/Account1/仕事2/", false},
        {"/d/Account/Account1/アーカイブ/", false},
        {"/d/Account/Account2/仕事/", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(IsDropInsideFolder(QString::fromUtf8(row.target), folder), row.inside) << row.target;
}

}  // namespace
