#include "foundation/folder_operations.h"

#include "foundation/mailer_settings.h"
#include "foundation/paths.h"
#include "platform/file.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"
#include "temporary_data_folder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class FolderOperations : public ::testing::Test {
protected:
    void TearDown() override
    {
        platform::SetFileFaultHook({});
        CloseSharedFind();
    }
    QString path(const QString& relative) const { return root + relative; }
    void makeFolder(const QString& relative) { ASSERT_TRUE(QDir().mkpath(path(relative))); }
    void writeFile(const QString& relative, const QByteArray& content = "x")
    {
        ASSERT_TRUE(QDir().mkpath(GetPathFolder(path(relative))));
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << relative.toStdString();
        file.write(content);
    }
    QByteArray readFile(const QString& relative) const
    {
        QFile file(path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir;
    QString root = dir.path() + u'/';
    ModalRecorder boxes;
};

TEST_F(FolderOperations, ListSubfoldersGivesFoldersOnly)
{
    makeFolder(QStringLiteral("b"));
    makeFolder(QStringLiteral("a"));
    makeFolder(QStringLiteral(".hidden"));
    writeFile(QStringLiteral("file.txt"));
    QStringList names;
    EXPECT_EQ(ListSubfolders(path(QStringLiteral("*.*")), names, 10000, false), 3);
    EXPECT_EQ(names, QStringList({QStringLiteral(".hidden"), QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(ListSubfolders(path(QStringLiteral("*.*")), names, 10000, true), 3);
    EXPECT_EQ(names[1], path(QStringLiteral("a/")));
    for (const QString& name : names) {
        EXPECT_FALSE(name.endsWith(u"/./"));
        EXPECT_FALSE(name.endsWith(u"/../"));
    }
    EXPECT_EQ(ListSubfolders(path(QStringLiteral("missing/*.*")), names, 10000, false), 0);
}

TEST_F(FolderOperations, ListFolderTreeIsBreadthFirst)
{
    makeFolder(QStringLiteral("a/c/e"));
    makeFolder(QStringLiteral("b/d"));
    QStringList folders;
    EXPECT_EQ(ListFolderTree(path(QStringLiteral("*.*")), folders, 10000), 5);
    EXPECT_EQ(folders, QStringList({path(QStringLiteral("a/")), path(QStringLiteral("b/")), path(QStringLiteral("a/c/")),
                                    path(QStringLiteral("b/d/")), path(QStringLiteral("a/c/e/"))}));
}

TEST_F(FolderOperations, LinksAreNeverFollowed)
{
    QTemporaryDir outside;
    ASSERT_TRUE(QDir().mkpath(outside.path() + QStringLiteral("/deep")));
    QFile(outside.path() + QStringLiteral("/secret.txt")).open(QIODevice::WriteOnly);
    makeFolder(QStringLiteral("real"));
    ASSERT_TRUE(QFile::link(outside.path(), path(QStringLiteral("link"))));

    QStringList folders;
    EXPECT_EQ(ListFolderTree(path(QStringLiteral("*.*")), folders, 10000), 1);
    EXPECT_EQ(folders, QStringList({path(QStringLiteral("real/"))}));
    QStringList files;
    EXPECT_EQ(ListMatchingFiles(path(QStringLiteral("*.*")), files, 10000), 1);
    EXPECT_EQ(files, QStringList({path(QStringLiteral("link"))}));
    EXPECT_EQ(ListMatchingFilesInTree(path(QStringLiteral("*.txt")), files, 10000), 0);
}

TEST_F(FolderOperations, ListMatchingFilesUsesWildcards)
{
    writeFile(QStringLiteral("1.mbx"));
    writeFile(QStringLiteral("2.mbx"));
    writeFile(QStringLiteral("2.MBX"));
    writeFile(QStringLiteral("noext"));
    writeFile(QStringLiteral("x.mbx.bak"));
    makeFolder(QStringLiteral("folder.mbx"));
    QStringList files;
    EXPECT_EQ(ListMatchingFiles(path(QStringLiteral("*.mbx")), files, 10000), 2);
    EXPECT_EQ(files, QStringList({path(QStringLiteral("1.mbx")), path(QStringLiteral("2.mbx"))}));
    EXPECT_EQ(ListMatchingFiles(path(QStringLiteral("*.*")), files, 10000), 5);
    EXPECT_TRUE(files.contains(path(QStringLiteral("noext"))));
    EXPECT_EQ(ListMatchingFiles(path(QStringLiteral("?.mbx")), files, 10000), 2);
    EXPECT_EQ(ListMatchingFiles(path(QStringLiteral("no*")), files, 10000), 1);
    EXPECT_EQ(ListMatchingFiles(path(QStringLiteral("")), files, 10000), 0);
}

TEST_F(FolderOperations, ListsReportOverflow)
{
    for (int i = 0; i < 5; ++i)
        writeFile(QStringLiteral("file%1.txt").arg(i));
    const qsizetype entry = path(QStringLiteral("file0.txt")).size() + 1;
    QStringList files;
    // Room for exactly two entries before the reserve is reached.
    EXPECT_EQ(ListMatchingFiles(path(QStringLiteral("*.txt")), files, kListPathReserve + 2 * entry), -1);
    EXPECT_EQ(ListMatchingFiles(path(QStringLiteral("*.txt")), files, kListPathReserve + 5 * entry), 5);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(FolderOperations, ListMatchingFilesInTreeCollectsEveryLevel)
{
    writeFile(QStringLiteral("top.log"));
    makeFolder(QStringLiteral("a/b"));
    writeFile(QStringLiteral("a/one.log"));
    writeFile(QStringLiteral("a/b/two.log"));
    writeFile(QStringLiteral("a/b/other.txt"));
    QStringList files;
    EXPECT_EQ(ListMatchingFilesInTree(path(QStringLiteral("*.log")), files, 10000), 3);
    EXPECT_EQ(files, QStringList({path(QStringLiteral("top.log")), path(QStringLiteral("a/one.log")),
                                  path(QStringLiteral("a/b/two.log"))}));
    EXPECT_EQ(boxes.count(), 0);

    // Room for the top level and one folder only: what fits is kept and the user is told.
    const qsizetype capacity = kListPathReserve + path(QStringLiteral("top.log")).size() + 1
        + path(QStringLiteral("a/one.log")).size() + 1;
    EXPECT_EQ(ListMatchingFilesInTree(path(QStringLiteral("*.log")), files, capacity), 2);
    EXPECT_EQ(files.size(), 2);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.texts()[0], u"ディレクトリ、またはファイルの個数が多すぎて処理できません。");
}

TEST_F(FolderOperations, SharedEnumeration)
{
    makeFolder(QStringLiteral("sub"));
    writeFile(QStringLiteral("a.txt"));
    writeFile(QStringLiteral("b.txt"));
    QString out;
    EXPECT_EQ(FindFirstFolderShared(path(QStringLiteral("*.*")), out, true), 0);
    EXPECT_EQ(out, path(QStringLiteral("sub/")));
    EXPECT_EQ(FindNextFolderShared(out, true), 1);
    EXPECT_EQ(FindNextFolderShared(out, true), 1);

    EXPECT_EQ(FindFirstFileEntryShared(path(QStringLiteral("*.*")), out), 0);
    EXPECT_EQ(out, path(QStringLiteral("a.txt")));
    EXPECT_EQ(FindNextFileEntryShared(out), 0);
    EXPECT_EQ(out, path(QStringLiteral("b.txt")));
    EXPECT_EQ(FindNextFileEntryShared(out), 1);

    EXPECT_EQ(StartSharedFileFind(path(QStringLiteral("b.*")), out), 0);
    EXPECT_EQ(out, path(QStringLiteral("b.txt")));
    EXPECT_EQ(FindNextFileOfPatterns(out), 1);
    EXPECT_EQ(StartSharedFileFind(path(QStringLiteral("none.*")), out), 1);
}

TEST_F(FolderOperations, CreateFolderPathCreatesEveryLevel)
{
    EXPECT_TRUE(CreateFolderPath(path(QStringLiteral("x/y/"))));
    EXPECT_TRUE(IsExistingFolder(path(QStringLiteral("x"))));
    EXPECT_TRUE(IsExistingFolder(path(QStringLiteral("x/y"))));
    EXPECT_TRUE(CreateFolderPath(path(QStringLiteral("x/y/"))));
    EXPECT_TRUE(CreateFolderPath(path(QStringLiteral("受信/送信/待ち/"))));
    EXPECT_TRUE(IsExistingFolder(path(QStringLiteral("受信/送信/待ち"))));
    EXPECT_FALSE(CreateFolderPath(QString()));

    writeFile(QStringLiteral("plain"));
    EXPECT_FALSE(CreateFolderPath(path(QStringLiteral("plain/z/"))));

    QString deep = root;
    const int rootLevels = int(root.count(u'/')) - 1;
    for (int i = rootLevels; i < 30; ++i)
        deep += QStringLiteral("d/");
    EXPECT_FALSE(CreateFolderPath(deep));  // 30 levels
    deep.chop(2);
    EXPECT_TRUE(CreateFolderPath(deep));  // 29 levels
}

TEST(OrderPathsByDepth, DeepestFirstAndStable)
{
    const QStringList list = {QStringLiteral("/a/"), QStringLiteral("/a/b/"), QStringLiteral("/c/d/"),
                              QStringLiteral("/a/b/c/"), QStringLiteral("x"), QStringLiteral("/e/f/")};
    QStringList out;
    EXPECT_EQ(OrderPathsByDepth(list.size(), list, out), 5);
    EXPECT_EQ(out, QStringList({QStringLiteral("/a/b/c/"), QStringLiteral("/a/b/"), QStringLiteral("/c/d/"),
                                QStringLiteral("/e/f/"), QStringLiteral("/a/")}));
    EXPECT_EQ(OrderPathsByDepth(2, list, out), 2);
}

TEST_F(FolderOperations, AskToOverwriteAsksOnlyForExistingTargets)
{
    EXPECT_EQ(AskToOverwrite(path(QStringLiteral("free.txt")), QStringLiteral("free.txt"), true), 0);
    EXPECT_EQ(boxes.count(), 0);
    writeFile(QStringLiteral("taken.txt"));
    boxes.queueAnswer(1);
    EXPECT_EQ(AskToOverwrite(path(QStringLiteral("taken.txt")), QStringLiteral("taken.txt"), true), 1);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.texts()[0], u"CAskToOverwriteDialog");
}

TEST_F(FolderOperations, OverwriteQuestionRunsWithoutTestHook)
{
    writeFile(QStringLiteral("taken.txt"));
    QString asked;
    bool askedCopying = false;
    SetOverwriteQuestion([&](const QString& shown, bool copying) {
        asked = shown;
        askedCopying = copying;
        return 2;
    });
    platform::ModalHook recorderHook = platform::SetModalHook({});
    EXPECT_EQ(AskToOverwrite(path(QStringLiteral("taken.txt")), QStringLiteral("shown"), false), 2);
    EXPECT_EQ(asked, u"shown");
    EXPECT_FALSE(askedCopying);
    SetOverwriteQuestion({});
    EXPECT_EQ(AskToOverwrite(path(QStringLiteral("taken.txt")), QStringLiteral("shown"), false), 3);
    platform::SetModalHook(recorderHook);
}

TEST_F(FolderOperations, CopyFolderFilesOverwriteAllStopsAsking)
{
    for (const char* name : {"a", "b", "c"}) {
        writeFile(QStringLiteral("src/%1.txt").arg(QLatin1String(name)), "new");
        writeFile(QStringLiteral("dst/%1.txt").arg(QLatin1String(name)), "old");
    }
    boxes.queueAnswer(1);  // すべて上書き on the first question
    int choice = -1;
    EXPECT_TRUE(CopyFolderFiles(path(QStringLiteral("dst/")), path(QStringLiteral("src/")), true, choice, false));
    EXPECT_EQ(choice, 1);
    EXPECT_EQ(boxes.count(), 1);
    for (const char* name : {"a", "b", "c"}) {
        EXPECT_EQ(readFile(QStringLiteral("dst/%1.txt").arg(QLatin1String(name))), "new");
        EXPECT_EQ(readFile(QStringLiteral("src/%1.txt").arg(QLatin1String(name))), "new");
    }
}

TEST_F(FolderOperations, CopyFolderFilesSkipAndCancel)
{
    for (const char* name : {"a", "b", "c"}) {
        writeFile(QStringLiteral("src/%1.txt").arg(QLatin1String(name)), "new");
        writeFile(QStringLiteral("dst/%1.txt").arg(QLatin1String(name)), "old");
    }
    boxes.queueAnswer(0);  // はい for a
    boxes.queueAnswer(2);  // いいえ for b
    boxes.queueAnswer(3);  // キャンセル before c is copied
    int choice = -1;
    EXPECT_TRUE(CopyFolderFiles(path(QStringLiteral("dst/")), path(QStringLiteral("src/")), true, choice, true));
    EXPECT_EQ(choice, 3);
    EXPECT_EQ(readFile(QStringLiteral("dst/a.txt")), "new");
    EXPECT_EQ(readFile(QStringLiteral("dst/b.txt")), "old");
    EXPECT_EQ(readFile(QStringLiteral("dst/c.txt")), "old");
    EXPECT_FALSE(FileExists(path(QStringLiteral("src/a.txt"))));  // moved
    EXPECT_TRUE(FileExists(path(QStringLiteral("src/b.txt"))));
    EXPECT_TRUE(FileExists(path(QStringLiteral("src/c.txt"))));
}

TEST_F(FolderOperations, CopyFolderFilesReportsAFailedCopyAndKeepsTheSource)
{
    writeFile(QStringLiteral("src/a.txt"), "aaa");
    writeFile(QStringLiteral("src/b.txt"), "bbb");
    writeFile(QStringLiteral("dst/a.txt"), "old");
    const QString failing = path(QStringLiteral("src/a.txt"));
    platform::SetFileFaultHook([failing](platform::FileOp op, const QString& p) {
        return op == platform::FileOp::Read && p == failing;
    });
    int choice = -1;
    EXPECT_FALSE(CopyFolderFiles(path(QStringLiteral("dst/")), path(QStringLiteral("src/")), false, choice, true));
    EXPECT_EQ(readFile(QStringLiteral("dst/a.txt")), "old");  // the old target is kept whole
    EXPECT_EQ(readFile(QStringLiteral("src/a.txt")), "aaa");  // the source of a failed copy stays
    EXPECT_EQ(readFile(QStringLiteral("dst/b.txt")), "bbb");
    EXPECT_FALSE(FileExists(path(QStringLiteral("src/b.txt"))));
    EXPECT_FALSE(CopyFolderFiles(path(QStringLiteral("dst")), path(QStringLiteral("src/")), false, choice, false));
}

TEST_F(FolderOperations, CopyNeverWritesThroughALink)
{
    QTemporaryDir outside;
    const QString victim = outside.path() + QStringLiteral("/victim.txt");
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    writeFile(QStringLiteral("src/a.txt"), "new");
    makeFolder(QStringLiteral("dst"));
    ASSERT_TRUE(QFile::link(victim, path(QStringLiteral("dst/a.txt"))));
    int choice = -1;
    EXPECT_FALSE(CopyFolderFiles(path(QStringLiteral("dst/")), path(QStringLiteral("src/")), false, choice, false));
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "keep");
}

TEST_F(FolderOperations, CopyFolderTreeCopiesEveryLevel)
{
    writeFile(QStringLiteral("src/top.mbx"), "top");
    makeFolder(QStringLiteral("src/a/b"));
    makeFolder(QStringLiteral("src/empty"));
    writeFile(QStringLiteral("src/a/one.mbx"), "one");
    writeFile(QStringLiteral("src/a/b/two.mbx"), "two");
    int cursor = 0;
    SetWaitCursorSwitch([&](bool on) { cursor += on ? 1 : -1; });
    EXPECT_TRUE(CopyFolderTree(path(QStringLiteral("dst/")), path(QStringLiteral("src/")), false));
    SetWaitCursorSwitch({});
    EXPECT_EQ(cursor, 0);
    EXPECT_EQ(readFile(QStringLiteral("dst/top.mbx")), "top");
    EXPECT_EQ(readFile(QStringLiteral("dst/a/one.mbx")), "one");
    EXPECT_EQ(readFile(QStringLiteral("dst/a/b/two.mbx")), "two");
    EXPECT_TRUE(IsExistingFolder(path(QStringLiteral("dst/empty"))));
    EXPECT_EQ(boxes.count(), 0);

    // Moving empties the source folders but leaves them in place.
    EXPECT_TRUE(CopyFolderTree(path(QStringLiteral("moved/")), path(QStringLiteral("src/")), true));
    EXPECT_EQ(readFile(QStringLiteral("moved/a/b/two.mbx")), "two");
    EXPECT_FALSE(FileExists(path(QStringLiteral("src/a/b/two.mbx"))));
    EXPECT_TRUE(IsExistingFolder(path(QStringLiteral("src/a/b"))));
}

TEST_F(FolderOperations, CopyFolderTreeCancelAndFailure)
{
    writeFile(QStringLiteral("src/a/one.mbx"), "one");
    writeFile(QStringLiteral("dst/a/one.mbx"), "old");
    boxes.queueAnswer(3);
    EXPECT_FALSE(CopyFolderTree(path(QStringLiteral("dst/")), path(QStringLiteral("src/")), false));
    EXPECT_EQ(readFile(QStringLiteral("dst/a/one.mbx")), "old");

    const QString failing = path(QStringLiteral("src/a/one.mbx"));
    platform::SetFileFaultHook([failing](platform::FileOp op, const QString& p) {
        return op == platform::FileOp::Read && p == failing;
    });
    EXPECT_FALSE(CopyFolderTree(path(QStringLiteral("other/")), path(QStringLiteral("src/")), false));
}

}  // namespace

namespace {

class Removers : public ::testing::Test {
protected:
    TemporaryDataFolder data;
    ModalRecorder boxes;
    QString accounts = DataFolders.accountFolder;
    void writeFile(const QString& path, const QByteArray& content = "x")
    {
        ASSERT_TRUE(QDir().mkpath(GetPathFolder(path)));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(content);
    }
};

TEST_F(Removers, RemoveFolderWithFiles)
{
    const QString folder = accounts + QStringLiteral("Account1/受信/");
    writeFile(folder + QStringLiteral("受信.mbx"));
    writeFile(folder + QStringLiteral("受信.hdx"));
    EXPECT_FALSE(RemoveFolderWithFiles(folder, true));  // not empty
    EXPECT_TRUE(FileExists(folder + QStringLiteral("受信.mbx")));
    EXPECT_TRUE(RemoveFolderWithFiles(folder, false));
    EXPECT_FALSE(FileExists(RemoveTrailingBackslash(folder)));
    EXPECT_FALSE(RemoveFolderWithFiles(folder, false));  // already gone

    const QString empty = accounts + QStringLiteral("Account1/empty/");
    ASSERT_TRUE(QDir().mkpath(empty));
    EXPECT_TRUE(RemoveFolderWithFiles(empty, true));
}

TEST_F(Removers, GuardRefusesEverythingOutsideTheAccountsFolder)
{
    const QString base = data.base();
    writeFile(base + QStringLiteral("Work/keep.txt"));
    writeFile(base + QStringLiteral("AccountXYZ/keep.txt"));  // as long as the accounts folder, beside it
    writeFile(accounts + QStringLiteral("Account1/keep.txt"));
    QTemporaryDir outside;
    writeFile(outside.path() + QStringLiteral("/keep.txt"));
    ASSERT_TRUE(QFile::link(outside.path(), accounts + QStringLiteral("Account1/link")));

    const QString refused[] = {
        QString(),
        QStringLiteral("/"),
        base,
        base + QStringLiteral("Work/"),
        base + QStringLiteral("AccountXYZ/"),
        accounts + QStringLiteral("Account1"),                       // no final separator
        accounts + QStringLiteral("../Work/"),                       // leads back out
        accounts + QStringLiteral("Account1/../../Work/"),
        accounts + QStringLiteral("./Account1/"),
        accounts + QStringLiteral("Account1/link/"),                 // a link to a folder elsewhere
        outside.path() + u'/',
    };
    for (const QString& folder : refused) {
        EXPECT_FALSE(RemoveFolderWithFiles(folder, false)) << folder.toStdString();
        EXPECT_FALSE(RemoveFolderTree(folder, false)) << folder.toStdString();
    }
    EXPECT_TRUE(FileExists(base + QStringLiteral("Work/keep.txt")));
    EXPECT_TRUE(FileExists(base + QStringLiteral("AccountXYZ/keep.txt")));
    EXPECT_TRUE(FileExists(accounts + QStringLiteral("Account1/keep.txt")));
    EXPECT_TRUE(FileExists(outside.path() + QStringLiteral("/keep.txt")));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(Removers, RemoveFolderTreeRemovesLinksNotWhatTheyPointAt)
{
    const QString folder = accounts + QStringLiteral("Account1/送信/");
    writeFile(folder + QStringLiteral("待ち/待ち.mbx"));
    writeFile(folder + QStringLiteral("待ち/deeper/x.hdx"));
    writeFile(folder + QStringLiteral("草稿/草稿.ctx"));
    writeFile(folder + QStringLiteral("送信.mbx"));
    QTemporaryDir outside;
    writeFile(outside.path() + QStringLiteral("/keep.txt"));
    ASSERT_TRUE(QFile::link(outside.path(), folder + QStringLiteral("草稿/link")));
    EXPECT_TRUE(RemoveFolderTree(folder, false));
    EXPECT_FALSE(FileExists(RemoveTrailingBackslash(folder)));
    EXPECT_TRUE(FileExists(outside.path() + QStringLiteral("/keep.txt")));
}

TEST_F(Removers, RemoveFolderTreeReportsWhatCouldNotBeRemoved)
{
    const QString folder = accounts + QStringLiteral("Account1/tree/");
    writeFile(folder + QStringLiteral("a/file.txt"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("b/c")));
    // Only empty folders go: a keeps its file, so neither a nor the tree can be removed.
    EXPECT_FALSE(RemoveFolderTree(folder, true));
    EXPECT_FALSE(FileExists(folder + QStringLiteral("b")));
    EXPECT_TRUE(FileExists(folder + QStringLiteral("a/file.txt")));
    EXPECT_TRUE(RemoveFolderTree(folder, false));
    EXPECT_FALSE(FileExists(RemoveTrailingBackslash(folder)));
}

TEST_F(Removers, PruneLogMailboxesKeepsTheNewest)
{
    const ScopedSetting pruneSwitch(DeleteOverCountedLog);
    const ScopedSetting count(AllowedLogCount, 3);
    const QDateTime now = QDateTime::currentDateTime();
    const QString receive = DataFolders.receiveLogFolder;
    for (int i = 0; i < 5; ++i) {
        const QString path = receive + QStringLiteral("2024010%1.mbx").arg(i);
        writeFile(path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // File i is i days old: 3 and 4 are the oldest.
        ASSERT_TRUE(file.setFileTime(now.addDays(-i), QFileDevice::FileModificationTime));
    }
    writeFile(receive + QStringLiteral("notes.txt"));
    writeFile(DataFolders.sendLogFolder + QStringLiteral("only.mbx"));

    DeleteOverCountedLog = 0;
    PruneLogMailboxes();
    EXPECT_TRUE(FileExists(receive + QStringLiteral("20240104.mbx")));

    DeleteOverCountedLog = 1;
    PruneLogMailboxes();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(FileExists(receive + QStringLiteral("2024010%1.mbx").arg(i))) << i;
    EXPECT_FALSE(FileExists(receive + QStringLiteral("20240103.mbx")));
    EXPECT_FALSE(FileExists(receive + QStringLiteral("20240104.mbx")));
    EXPECT_TRUE(FileExists(receive + QStringLiteral("notes.txt")));
    EXPECT_TRUE(FileExists(DataFolders.sendLogFolder + QStringLiteral("only.mbx")));
}

}  // namespace
