/*
 * Checks listing, creating, copying, pruning and removing folders against real files in temporary
 * folders. Listings fill the caller's list within a character capacity, copies ask before
 * overwriting when told to, and the removers refuse paths outside the accounts folder. Both
 * fixtures hold a ModalRecorder, which answers questions from a queue and counts the boxes.
 * Searches take the folder and the pattern joined in one string.
 */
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

using namespace Qt::StringLiterals;

namespace {

// root is initialised from dir, so dir has to be declared first. The fault hook and the shared
// find outlive a test object, so TearDown clears both before the temporary folder is deleted;
// otherwise the next test would inherit them.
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
    makeFolder(u"b"_s);
    makeFolder(u"a"_s);
    makeFolder(u".hidden"_s);
    writeFile(u"file.txt"_s);
    QStringList names;
    // The pattern *.* also matches names without a dot, and the hidden folder counts. The last
    // argument switches from bare names to full paths with a final separator. Each call replaces
    // the list, so names[1] is then the path of a.
    EXPECT_EQ(ListSubfolders(path(u"*.*"_s), names, 10000, false), 3);
    EXPECT_EQ(names, QStringList({u".hidden"_s, u"a"_s, u"b"_s}));
    EXPECT_EQ(ListSubfolders(path(u"*.*"_s), names, 10000, true), 3);
    EXPECT_EQ(names[1], path(u"a/"_s));
    for (const QString& name : names) {
        EXPECT_FALSE(name.endsWith(u"/./"));
        EXPECT_FALSE(name.endsWith(u"/../"));
    }
    EXPECT_EQ(ListSubfolders(path(u"missing/*.*"_s), names, 10000, false), 0);
}

TEST_F(FolderOperations, ListFolderTreeIsBreadthFirst)
{
    makeFolder(u"a/c/e"_s);
    makeFolder(u"b/d"_s);
    QStringList folders;
    // Each level is finished before the next: a and b, then a/c and b/d, then a/c/e. A parent
    // therefore stands before its children.
    EXPECT_EQ(ListFolderTree(path(u"*.*"_s), folders, 10000), 5);
    EXPECT_EQ(folders,
              QStringList({path(u"a/"_s), path(u"b/"_s), path(u"a/c/"_s), path(u"b/d/"_s), path(u"a/c/e/"_s)}));
}

TEST_F(FolderOperations, LinksAreNeverFollowed)
{
    QTemporaryDir outside;
    ASSERT_TRUE(QDir().mkpath(outside.path() + u"/deep"_s));
    QFile(outside.path() + u"/secret.txt"_s).open(QIODevice::WriteOnly);
    makeFolder(u"real"_s);
    ASSERT_TRUE(QFile::link(outside.path(), path(u"link"_s)));

    // A link to a folder counts as a file: it shows up in the file list, is missing from the tree,
    // and secret.txt behind it is not found.
    QStringList folders;
    EXPECT_EQ(ListFolderTree(path(u"*.*"_s), folders, 10000), 1);
    EXPECT_EQ(folders, QStringList({path(u"real/"_s)}));
    QStringList files;
    EXPECT_EQ(ListMatchingFiles(path(u"*.*"_s), files, 10000), 1);
    EXPECT_EQ(files, QStringList({path(u"link"_s)}));
    EXPECT_EQ(ListMatchingFilesInTree(path(u"*.txt"_s), files, 10000), 0);
}

TEST_F(FolderOperations, ListMatchingFilesUsesWildcards)
{
    writeFile(u"1.mbx"_s);
    writeFile(u"2.mbx"_s);
    writeFile(u"2.MBX"_s);
    writeFile(u"noext"_s);
    writeFile(u"x.mbx.bak"_s);
    makeFolder(u"folder.mbx"_s);
    // Matching is case-sensitive, so *.mbx takes 1.mbx and 2.mbx but not 2.MBX, and folder.mbx is
    // left out as a folder. The five files for *.* include noext and need a file system that keeps
    // 2.mbx and 2.MBX apart.
    QStringList files;
    EXPECT_EQ(ListMatchingFiles(path(u"*.mbx"_s), files, 10000), 2);
    EXPECT_EQ(files, QStringList({path(u"1.mbx"_s), path(u"2.mbx"_s)}));
    EXPECT_EQ(ListMatchingFiles(path(u"*.*"_s), files, 10000), 5);
    EXPECT_TRUE(files.contains(path(u"noext"_s)));
    EXPECT_EQ(ListMatchingFiles(path(u"?.mbx"_s), files, 10000), 2);
    EXPECT_EQ(ListMatchingFiles(path(u"no*"_s), files, 10000), 1);
    EXPECT_EQ(ListMatchingFiles(path(u""_s), files, 10000), 0);
}

TEST_F(FolderOperations, ListsReportOverflow)
{
    for (int i = 0; i < 5; ++i)
        writeFile(u"file%1.txt"_s.arg(i));
    // An entry costs its characters plus one, and kListPathReserve must stay free on top. Five
    // entries that fit exactly succeed; a list that is too long gives -1 and no message, so the
    // caller has to look at the result.
    const qsizetype entry = path(u"file0.txt"_s).size() + 1;
    QStringList files;
    // Room for exactly two entries before the reserve is reached.
    EXPECT_EQ(ListMatchingFiles(path(u"*.txt"_s), files, kListPathReserve + 2 * entry), -1);
    EXPECT_EQ(ListMatchingFiles(path(u"*.txt"_s), files, kListPathReserve + 5 * entry), 5);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(FolderOperations, ListMatchingFilesInTreeCollectsEveryLevel)
{
    writeFile(u"top.log"_s);
    makeFolder(u"a/b"_s);
    writeFile(u"a/one.log"_s);
    writeFile(u"a/b/two.log"_s);
    writeFile(u"a/b/other.txt"_s);
    QStringList files;
    EXPECT_EQ(ListMatchingFilesInTree(path(u"*.log"_s), files, 10000), 3);
    EXPECT_EQ(files, QStringList({path(u"top.log"_s), path(u"a/one.log"_s), path(u"a/b/two.log"_s)}));
    EXPECT_EQ(boxes.count(), 0);

    // Room for the top level and one folder only: what fits is kept and the user is told.
    const qsizetype capacity = kListPathReserve + path(u"top.log"_s).size() + 1 + path(u"a/one.log"_s).size() + 1;
    // Unlike ListMatchingFiles, which gives -1, the tree search returns the 2 entries that fitted,
    // so only the message tells that a/b/two.log is missing.
    EXPECT_EQ(ListMatchingFilesInTree(path(u"*.log"_s), files, capacity), 2);
    EXPECT_EQ(files.size(), 2);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.texts()[0], u"ディレクトリ、またはファイルの個数が多すぎて処理できません。");
}

TEST_F(FolderOperations, SharedEnumeration)
{
    makeFolder(u"sub"_s);
    writeFile(u"a.txt"_s);
    writeFile(u"b.txt"_s);
    // The position is kept between calls rather than in a handle. 0 means out was filled, 1 that
    // nothing is left, and asking again after the end still gives 1. The folder walk passes over
    // files, the file walk over sub.
    QString out;
    EXPECT_EQ(FindFirstFolderShared(path(u"*.*"_s), out, true), 0);
    EXPECT_EQ(out, path(u"sub/"_s));
    EXPECT_EQ(FindNextFolderShared(out, true), 1);
    EXPECT_EQ(FindNextFolderShared(out, true), 1);

    EXPECT_EQ(FindFirstFileEntryShared(path(u"*.*"_s), out), 0);
    EXPECT_EQ(out, path(u"a.txt"_s));
    EXPECT_EQ(FindNextFileEntryShared(out), 0);
    EXPECT_EQ(out, path(u"b.txt"_s));
    EXPECT_EQ(FindNextFileEntryShared(out), 1);

    EXPECT_EQ(StartSharedFileFind(path(u"b.*"_s), out), 0);
    EXPECT_EQ(out, path(u"b.txt"_s));
    EXPECT_EQ(FindNextFileOfPatterns(out), 1);
    EXPECT_EQ(StartSharedFileFind(path(u"none.*"_s), out), 1);
}

TEST_F(FolderOperations, CreateFolderPathCreatesEveryLevel)
{
    EXPECT_TRUE(CreateFolderPath(path(u"x/y/"_s)));
    EXPECT_TRUE(IsExistingFolder(path(u"x"_s)));
    EXPECT_TRUE(IsExistingFolder(path(u"x/y"_s)));
    EXPECT_TRUE(CreateFolderPath(path(u"x/y/"_s)));
    EXPECT_TRUE(CreateFolderPath(path(u"受信/送信/待ち/"_s)));
    EXPECT_TRUE(IsExistingFolder(path(u"受信/送信/待ち"_s)));
    EXPECT_FALSE(CreateFolderPath(QString()));

    writeFile(u"plain"_s);
    EXPECT_FALSE(CreateFolderPath(path(u"plain/z/"_s)));

    QString deep = root;
    // Levels already in root count towards the limit. A root of /tmp/x/ has 3 separators and so 2
    // levels; the loop adds 28 to reach 30, and chopping one d/ leaves 29, which is accepted.
    const int rootLevels = int(root.count(u'/')) - 1;
    for (int i = rootLevels; i < 30; ++i)
        deep += u"d/"_s;
    EXPECT_FALSE(CreateFolderPath(deep));  // 30 levels
    deep.chop(2);
    EXPECT_TRUE(CreateFolderPath(deep));  // 29 levels
}

TEST(OrderPathsByDepth, DeepestFirstAndStable)
{
    const QStringList list = {u"/a/"_s, u"/a/b/"_s, u"/c/d/"_s, u"/a/b/c/"_s, u"x"_s, u"/e/f/"_s};
    QStringList out;
    // Depth follows the separators: /a/b/c/ has 4, /a/ has 2. x has none and is dropped, so six
    // paths give 5. A child comes before its parent, the order needed to remove folders from the
    // inside out.
    EXPECT_EQ(OrderPathsByDepth(list.size(), list, out), 5);
    EXPECT_EQ(out, QStringList({u"/a/b/c/"_s, u"/a/b/"_s, u"/c/d/"_s, u"/e/f/"_s, u"/a/"_s}));
    EXPECT_EQ(OrderPathsByDepth(2, list, out), 2);
}

TEST_F(FolderOperations, AskToOverwriteAsksOnlyForExistingTargets)
{
    // The answers are 0 for yes, 1 for overwrite all, 2 for no and 3 for cancel. A free target
    // gives 0 without a question, so a caller can treat it like a yes.
    EXPECT_EQ(AskToOverwrite(path(u"free.txt"_s), u"free.txt"_s, true), 0);
    EXPECT_EQ(boxes.count(), 0);
    writeFile(u"taken.txt"_s);
    boxes.queueAnswer(1);
    EXPECT_EQ(AskToOverwrite(path(u"taken.txt"_s), u"taken.txt"_s, true), 1);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.texts()[0], u"CAskToOverwriteDialog");
}

TEST_F(FolderOperations, OverwriteQuestionRunsWithoutTestHook)
{
    writeFile(u"taken.txt"_s);
    QString asked;
    bool askedCopying = false;
    SetOverwriteQuestion([&](const QString& shown, bool copying) {
        asked = shown;
        askedCopying = copying;
        return 2;
    });
    // With the modal hook cleared, the function given to SetOverwriteQuestion answers. The
    // recorder's hook is kept and put back at the end.
    platform::ModalHook recorderHook = platform::SetModalHook({});
    EXPECT_EQ(AskToOverwrite(path(u"taken.txt"_s), u"shown"_s, false), 2);
    EXPECT_EQ(asked, u"shown");
    EXPECT_FALSE(askedCopying);
    // The function refers to locals of this test, so it has to go before they do. With none set
    // the answer is 3, cancel, so nothing is agreed to unasked.
    SetOverwriteQuestion({});
    EXPECT_EQ(AskToOverwrite(path(u"taken.txt"_s), u"shown"_s, false), 3);
    platform::SetModalHook(recorderHook);
}

TEST_F(FolderOperations, CopyFolderFilesOverwriteAllStopsAsking)
{
    for (const char* name : {"a", "b", "c"}) {
        writeFile(u"src/%1.txt"_s.arg(QLatin1String(name)), "new");
        writeFile(u"dst/%1.txt"_s.arg(QLatin1String(name)), "old");
    }
    boxes.queueAnswer(1);  // すべて上書き on the first question
    // choice carries the answer from file to file: it starts at -1, outside the answers, and once
    // it is 1 the files b and c are replaced without a question.
    int choice = -1;
    EXPECT_TRUE(CopyFolderFiles(path(u"dst/"_s), path(u"src/"_s), true, choice, false));
    EXPECT_EQ(choice, 1);
    EXPECT_EQ(boxes.count(), 1);
    for (const char* name : {"a", "b", "c"}) {
        EXPECT_EQ(readFile(u"dst/%1.txt"_s.arg(QLatin1String(name))), "new");
        EXPECT_EQ(readFile(u"src/%1.txt"_s.arg(QLatin1String(name))), "new");
    }
}

TEST_F(FolderOperations, CopyFolderFilesSkipAndCancel)
{
    for (const char* name : {"a", "b", "c"}) {
        writeFile(u"src/%1.txt"_s.arg(QLatin1String(name)), "new");
        writeFile(u"dst/%1.txt"_s.arg(QLatin1String(name)), "old");
    }
    boxes.queueAnswer(0);  // はい for a
    boxes.queueAnswer(2);  // いいえ for b
    boxes.queueAnswer(3);  // キャンセル before c is copied
    int choice = -1;
    // Cancelling is not a failure here: the result is true and only choice, now 3, tells the
    // caller to stop. The queued answers rely on the files being taken in name order.
    EXPECT_TRUE(CopyFolderFiles(path(u"dst/"_s), path(u"src/"_s), true, choice, true));
    EXPECT_EQ(choice, 3);
    EXPECT_EQ(readFile(u"dst/a.txt"_s), "new");
    EXPECT_EQ(readFile(u"dst/b.txt"_s), "old");
    EXPECT_EQ(readFile(u"dst/c.txt"_s), "old");
    EXPECT_FALSE(FileExists(path(u"src/a.txt"_s)));  // moved
    EXPECT_TRUE(FileExists(path(u"src/b.txt"_s)));
    EXPECT_TRUE(FileExists(path(u"src/c.txt"_s)));
}

TEST_F(FolderOperations, CopyFolderFilesReportsAFailedCopyAndKeepsTheSource)
{
    writeFile(u"src/a.txt"_s, "aaa");
    writeFile(u"src/b.txt"_s, "bbb");
    writeFile(u"dst/a.txt"_s, "old");
    const QString failing = path(u"src/a.txt"_s);
    // The hook returns true to make an operation fail. Testing the path as well breaks only the
    // copy of a.txt, which shows that the loop goes on to b.txt and still reports false at the
    // end.
    platform::SetFileFaultHook(
        [failing](platform::FileOp op, const QString& p) { return op == platform::FileOp::Read && p == failing; });
    int choice = -1;
    EXPECT_FALSE(CopyFolderFiles(path(u"dst/"_s), path(u"src/"_s), false, choice, true));
    EXPECT_EQ(readFile(u"dst/a.txt"_s), "old");  // the old target is kept whole
    EXPECT_EQ(readFile(u"src/a.txt"_s), "aaa");  // the source of a failed copy stays
    EXPECT_EQ(readFile(u"dst/b.txt"_s), "bbb");
    EXPECT_FALSE(FileExists(path(u"src/b.txt"_s)));
    EXPECT_FALSE(CopyFolderFiles(path(u"dst"_s), path(u"src/"_s), false, choice, false));
}

TEST_F(FolderOperations, CopyNeverWritesThroughALink)
{
    QTemporaryDir outside;
    const QString victim = outside.path() + u"/victim.txt"_s;
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    writeFile(u"src/a.txt"_s, "new");
    makeFolder(u"dst"_s);
    ASSERT_TRUE(QFile::link(victim, path(u"dst/a.txt"_s)));
    int choice = -1;
    // Opening dst/a.txt for writing would follow the link and overwrite the victim, so the copy
    // has to fail instead.
    EXPECT_FALSE(CopyFolderFiles(path(u"dst/"_s), path(u"src/"_s), false, choice, false));
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "keep");
}

TEST_F(FolderOperations, CopyFolderTreeCopiesEveryLevel)
{
    writeFile(u"src/top.mbx"_s, "top");
    makeFolder(u"src/a/b"_s);
    makeFolder(u"src/empty"_s);
    writeFile(u"src/a/one.mbx"_s, "one");
    writeFile(u"src/a/b/two.mbx"_s, "two");
    int cursor = 0;
    // Each switch on adds 1 and each off takes 1 away, so paired calls end at 0. The function
    // refers to cursor and is cleared before that variable goes.
    SetWaitCursorSwitch([&](bool on) { cursor += on ? 1 : -1; });
    EXPECT_TRUE(CopyFolderTree(path(u"dst/"_s), path(u"src/"_s), false));
    SetWaitCursorSwitch({});
    EXPECT_EQ(cursor, 0);
    EXPECT_EQ(readFile(u"dst/top.mbx"_s), "top");
    EXPECT_EQ(readFile(u"dst/a/one.mbx"_s), "one");
    EXPECT_EQ(readFile(u"dst/a/b/two.mbx"_s), "two");
    EXPECT_TRUE(IsExistingFolder(path(u"dst/empty"_s)));
    EXPECT_EQ(boxes.count(), 0);

    // Moving empties the source folders but leaves them in place.
    EXPECT_TRUE(CopyFolderTree(path(u"moved/"_s), path(u"src/"_s), true));
    EXPECT_EQ(readFile(u"moved/a/b/two.mbx"_s), "two");
    EXPECT_FALSE(FileExists(path(u"src/a/b/two.mbx"_s)));
    EXPECT_TRUE(IsExistingFolder(path(u"src/a/b"_s)));
}

TEST_F(FolderOperations, CopyFolderTreeCancelAndFailure)
{
    writeFile(u"src/a/one.mbx"_s, "one");
    writeFile(u"dst/a/one.mbx"_s, "old");
    boxes.queueAnswer(3);
    // For the tree a cancel does count as failure, unlike in CopyFolderFiles, whose result stays
    // true.
    EXPECT_FALSE(CopyFolderTree(path(u"dst/"_s), path(u"src/"_s), false));
    EXPECT_EQ(readFile(u"dst/a/one.mbx"_s), "old");

    const QString failing = path(u"src/a/one.mbx"_s);
    platform::SetFileFaultHook(
        [failing](platform::FileOp op, const QString& p) { return op == platform::FileOp::Read && p == failing; });
    EXPECT_FALSE(CopyFolderTree(path(u"other/"_s), path(u"src/"_s), false));
}

}  // namespace

namespace {

// Members are built in declaration order, so accounts reads DataFolders.accountFolder after data
// has been set up.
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
    const QString folder = accounts + u"Account1/受信/"_s;
    writeFile(folder + u"受信.mbx"_s);
    writeFile(folder + u"受信.hdx"_s);
    // With true only an empty folder goes; with false its files go too.
    EXPECT_FALSE(RemoveFolderWithFiles(folder, true));  // not empty
    EXPECT_TRUE(FileExists(folder + u"受信.mbx"_s));
    EXPECT_TRUE(RemoveFolderWithFiles(folder, false));
    EXPECT_FALSE(FileExists(RemoveTrailingBackslash(folder)));
    EXPECT_FALSE(RemoveFolderWithFiles(folder, false));  // already gone

    const QString empty = accounts + u"Account1/empty/"_s;
    ASSERT_TRUE(QDir().mkpath(empty));
    EXPECT_TRUE(RemoveFolderWithFiles(empty, true));
}

TEST_F(Removers, GuardRefusesEverythingOutsideTheAccountsFolder)
{
    const QString base = data.base();
    writeFile(base + u"Work/keep.txt"_s);
    writeFile(base + u"AccountXYZ/keep.txt"_s);  // as long as the accounts folder, beside it
    writeFile(accounts + u"Account1/keep.txt"_s);
    QTemporaryDir outside;
    writeFile(outside.path() + u"/keep.txt"_s);
    ASSERT_TRUE(QFile::link(outside.path(), accounts + u"Account1/link"_s));

    // Starting with the accounts path is not enough: ../Work/ begins with it and ends up beside
    // it. ./Account1/ does lie inside and is refused all the same, so a dot part alone rules a
    // path out. The loop passes false, the mode that deletes files, so the surviving files show
    // that neither remover acted.
    const QString refused[] = {
        QString(),
        u"/"_s,
        base,
        base + u"Work/"_s,
        base + u"AccountXYZ/"_s,
        accounts + u"Account1"_s,  // no final separator
        accounts + u"../Work/"_s,  // leads back out
        accounts + u"Account1/../../Work/"_s,
        accounts + u"./Account1/"_s,
        accounts + u"Account1/link/"_s,  // a link to a folder elsewhere
        outside.path() + u'/',
    };
    for (const QString& folder : refused) {
        EXPECT_FALSE(RemoveFolderWithFiles(folder, false)) << folder.toStdString();
        EXPECT_FALSE(RemoveFolderTree(folder, false)) << folder.toStdString();
    }
    EXPECT_TRUE(FileExists(base + u"Work/keep.txt"_s));
    EXPECT_TRUE(FileExists(base + u"AccountXYZ/keep.txt"_s));
    EXPECT_TRUE(FileExists(accounts + u"Account1/keep.txt"_s));
    EXPECT_TRUE(FileExists(outside.path() + u"/keep.txt"_s));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(Removers, RemoveFolderTreeRemovesLinksNotWhatTheyPointAt)
{
    const QString folder = accounts + u"Account1/送信/"_s;
    writeFile(folder + u"待ち/待ち.mbx"_s);
    writeFile(folder + u"待ち/deeper/x.hdx"_s);
    writeFile(folder + u"草稿/草稿.ctx"_s);
    writeFile(folder + u"送信.mbx"_s);
    QTemporaryDir outside;
    writeFile(outside.path() + u"/keep.txt"_s);
    ASSERT_TRUE(QFile::link(outside.path(), folder + u"草稿/link"_s));
    // The link goes with its folder, but the removal does not pass through it, so keep.txt outside
    // survives.
    EXPECT_TRUE(RemoveFolderTree(folder, false));
    EXPECT_FALSE(FileExists(RemoveTrailingBackslash(folder)));
    EXPECT_TRUE(FileExists(outside.path() + u"/keep.txt"_s));
}

TEST_F(Removers, RemoveFolderTreeReportsWhatCouldNotBeRemoved)
{
    const QString folder = accounts + u"Account1/tree/"_s;
    writeFile(folder + u"a/file.txt"_s);
    ASSERT_TRUE(QDir().mkpath(folder + u"b/c"_s));
    // Only empty folders go: a keeps its file, so neither a nor the tree can be removed.
    EXPECT_FALSE(RemoveFolderTree(folder, true));
    // A false result does not mean nothing happened: c had to go first to leave b empty, and both
    // are gone while a stays.
    EXPECT_FALSE(FileExists(folder + u"b"_s));
    EXPECT_TRUE(FileExists(folder + u"a/file.txt"_s));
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
        const QString path = receive + u"2024010%1.mbx"_s.arg(i);
        writeFile(path);
        // The time is set last and through an open file, which setFileTime requires; a later write
        // would make the file new again.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // File i is i days old: 3 and 4 are the oldest.
        ASSERT_TRUE(file.setFileTime(now.addDays(-i), QFileDevice::FileModificationTime));
    }
    writeFile(receive + u"notes.txt"_s);
    // This mailbox is newer than the five others, so a count shared by both folders would push out
    // 20240102.mbx. Its survival shows that each folder is counted by itself.
    writeFile(DataFolders.sendLogFolder + u"only.mbx"_s);

    DeleteOverCountedLog = 0;
    PruneLogMailboxes();
    EXPECT_TRUE(FileExists(receive + u"20240104.mbx"_s));

    DeleteOverCountedLog = 1;
    // Age decides, not the name: 20240100.mbx sorts first but is the newest of the five, so 0 to 2
    // stay. notes.txt is no mailbox and is neither counted nor removed.
    PruneLogMailboxes();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(FileExists(receive + u"2024010%1.mbx"_s.arg(i))) << i;
    EXPECT_FALSE(FileExists(receive + u"20240103.mbx"_s));
    EXPECT_FALSE(FileExists(receive + u"20240104.mbx"_s));
    EXPECT_TRUE(FileExists(receive + u"notes.txt"_s));
    EXPECT_TRUE(FileExists(DataFolders.sendLogFolder + u"only.mbx"_s));
}

}  // namespace
