// The folder lists of the jumps: an account's folder files from the disk, put into the tree's
// order (inbox and sent group, trash group, the rest), and the search along it from the selected
// folder without wrapping.

#include "views/tree/folder_jump_search.h"

#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Covers the chain behind a jump to another folder. ListFolderFilesUnder collects an account's
// .ctx paths from the disk, SortFolderPathsInTreeOrder and OrderFolderRunByList rearrange such a
// list in place, and FindFolderInOrder walks it with a test function supplied by the caller. Just
// the listing needs real files; the other steps work on made-up paths. The listing promises no
// order, so its results are sorted before they are compared.
TEST(FolderJumpSearchTest, ListsEveryFolderFileBelowTheAccountUpToTheLimit)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    QDir().mkpath(root + u"/受信/仕事"_s);
    for (const QString& name : {u"受信.ctx"_s, u"受信/仕事.ctx"_s, u"受信/仕事/急ぎ.ctx"_s, u"ごみ箱.ctx"_s})
        WriteAll(root + u'/' + name, QByteArray("10000\r\n"));
    // Another kind of file beside the folder files, which the listing must pass over.
    WriteAll(root + u"/受信/受信.hdx"_s, QByteArray());
    QStringList paths = ListFolderFilesUnder(root, 1600);
    paths.sort();
    QStringList expected{root + u"/ごみ箱.ctx"_s, root + u"/受信.ctx"_s, root + u"/受信/仕事.ctx"_s,
                         root + u"/受信/仕事/急ぎ.ctx"_s};
    expected.sort();
    EXPECT_EQ(paths, expected);
    // Four files match, so the limit really cuts the list. Only the number is checked, since which
    // two come first depends on the directory order.
    EXPECT_EQ(ListFolderFilesUnder(root, 2).size(), 2);
    // QDir takes an empty path as the current directory, so an empty root has to be refused and
    // not listed.
    EXPECT_TRUE(ListFolderFilesUnder(QString(), 1600).isEmpty());
}

// What the walk over the directory entries must keep from the old directory listing: the name
// pattern without case, no hidden entries, no directory named like a folder file, and no way back
// up through a link (which would list the account again, and loop).
TEST(FolderJumpSearchTest, ListingSkipsHiddenEntriesAndLinkedDirectories)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    QDir().mkpath(root + u"/受信/.hidden"_s);
    // A directory whose name fits the pattern; only files may be listed.
    QDir().mkpath(root + u"/Looks.ctx"_s);
    for (const QString& name :
         {u"受信.ctx"_s, u"Upper.CTX"_s, u".secret.ctx"_s, u"受信/.hidden/a.ctx"_s, u"受信/note.txt"_s})
        WriteAll(root + u'/' + name, QByteArray("10000\r\n"));
    // Followed, this link would give 受信/up/受信.ctx and then 受信/up/受信/up and so on without end.
    ASSERT_TRUE(QFile::link(root, root + u"/受信/up"_s));
    // A link to a file, unlike one to a directory, is listed, and under its own path.
    ASSERT_TRUE(QFile::link(root + u"/受信.ctx"_s, root + u"/受信/linked.ctx"_s));
    // The root is given with a trailing slash here and without one above; the results must not
    // contain a double slash.
    QStringList paths = ListFolderFilesUnder(root + u'/', 1600);
    paths.sort();
    // Already in sorted order, as '.' comes before '/': 受信.ctx stands before 受信/linked.ctx.
    EXPECT_EQ(paths, (QStringList{root + u"/Upper.CTX"_s, root + u"/受信.ctx"_s, root + u"/受信/linked.ctx"_s}));
    EXPECT_TRUE(ListFolderFilesUnder(root + u"/missing"_s, 1600).isEmpty());
}

TEST(FolderJumpSearchTest, TreeOrderPutsInboxAndSentFirstThenTrash)
{
    const QString a = u"/d/Account/0/"_s;
    QStringList paths{a + u"Zeta.ctx"_s,      a + u"ごみ箱.ctx"_s,     a + u"送信.ctx"_s,
                      a + u"alpha.ctx"_s,     a + u"受信.ctx"_s,       a + u"受信/Sub.ctx"_s,
                      a + u"送信/待ち.ctx"_s, a + u"ごみ箱/old.ctx"_s, a + u"Beta.ctx"_s};
    // Each of the three special folders brings its sub-folders along directly behind it. The rest
    // is sorted without regard to case: alpha, Beta, Zeta, where a plain comparison would put Beta
    // before alpha.
    SortFolderPathsInTreeOrder(&paths, a + u"受信.ctx"_s, a + u"送信.ctx"_s, a + u"ごみ箱.ctx"_s);
    EXPECT_EQ(paths, (QStringList{a + u"受信.ctx"_s, a + u"受信/Sub.ctx"_s, a + u"送信.ctx"_s, a + u"送信/待ち.ctx"_s,
                                  a + u"ごみ箱.ctx"_s, a + u"ごみ箱/old.ctx"_s, a + u"alpha.ctx"_s, a + u"Beta.ctx"_s,
                                  a + u"Zeta.ctx"_s}));
}

TEST(FolderJumpSearchTest, SearchStartsBesideTheSelectedFolderAndNeverWraps)
{
    const QStringList order{u"a"_s, u"b"_s, u"c"_s, u"d"_s};
    const auto has = [](std::initializer_list<const char*> names) {
        QStringList matching;
        for (const char* name : names)
            matching << QString::fromLatin1(name);
        // Captures the list by value, because the returned function outlives this call.
        return [matching](const QString& path) { return matching.contains(path); };
    };
    const struct {
        const char* name;
        QString current;
        bool forward;
        bool fromEdge;
        std::function<bool(const QString&)> test;
        QString found;
    } cases[] = {
        {"after the selected one", u"b"_s, true, false, has({"a", "d"}), u"d"_s},
        {"never the selected one itself", u"b"_s, true, false, has({"b"}), QString()},
        {"from the first with the flag", u"b"_s, true, true, has({"a", "d"}), u"a"_s},
        {"nothing selected: from the first", QString(), true, false, has({"c"}), u"c"_s},
        {"the last folder selected: nothing", u"d"_s, true, false, has({"a"}), QString()},
        {"backward before the selected one", u"c"_s, false, false, has({"a", "d"}), u"a"_s},
        {"backward from the first: nothing", u"a"_s, false, false, has({"d"}), QString()},
        {"backward from the last with the flag", u"a"_s, false, true, has({"b", "d"}), u"d"_s},
        {"a selected folder not listed: nothing", u"x"_s, true, false, has({"a"}), QString()},
        {"the selected folder found without regard to case", u"B"_s, true, false, has({"c"}), u"c"_s},
    };
    // The walk starts one step beside the selected folder and stops at the end of the list. From b
    // forwards with a and d matching, it looks at c, then d, and finds d; a could only be reached
    // by wrapping. fromEdge ignores the selection and starts at the first entry, or at the last
    // one when going backwards. An empty selection also starts at the first, but a selected folder
    // missing from the list finds nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindFolderInOrder(order, c.current, c.forward, c.fromEdge, c.test), c.found);
    }
}

}  // namespace

namespace {

TEST(FolderJumpSearchTest, NewsGroupFoldersTakeTheOrderOfTheirList)
{
    const QString a = u"/d/Account/Account2/"_s;
    const QString n = a + u"ニュース"_s;
    const QStringList sorted{a + u"受信.ctx"_s,        n + u".ctx"_s,       n + u"/fj.comp.ctx"_s,
                             n + u"/fj.news.ctx"_s,    n + u"/japan.ctx"_s, n + u"/unlisted.b.ctx"_s,
                             n + u"/Unlisted.a.ctx"_s, a + u"ごみ箱.ctx"_s};
    // Names carry neither directory nor .ctx, and they match without regard to case: JAPAN places
    // japan.ctx.
    const QStringList names{u"JAPAN"_s, u"fj.news"_s, u"fj.comp"_s};
    struct Row {
        const char* name;
        QStringList paths;
        QString parent;
        QStringList expected;
    };
    // Only the unbroken run of paths below the parent's directory is rearranged; what stands
    // before the parent or after the run keeps its place, like ごみ箱 in the first row. Folders not
    // named in the list follow the named ones, sorted by path, so Unlisted.a moves ahead of
    // unlisted.b. The last two rows have a run of a single folder, at the end of the list and in
    // the middle of it, where there is nothing to swap.
    const Row rows[] = {
        {"listed first in their order, then the others by path",
         sorted,
         n + u".ctx"_s,
         {a + u"受信.ctx"_s, n + u".ctx"_s, n + u"/japan.ctx"_s, n + u"/fj.news.ctx"_s, n + u"/fj.comp.ctx"_s,
          n + u"/Unlisted.a.ctx"_s, n + u"/unlisted.b.ctx"_s, a + u"ごみ箱.ctx"_s}},
        {"no parent in the list", sorted, a + u"どこにもない.ctx"_s, sorted},
        {"the parent among the last two",
         {a + u"x.ctx"_s, n + u".ctx"_s, n + u"/japan.ctx"_s},
         n + u".ctx"_s,
         {a + u"x.ctx"_s, n + u".ctx"_s, n + u"/japan.ctx"_s}},
        {"one folder after the parent",
         {n + u".ctx"_s, n + u"/fj.comp.ctx"_s, a + u"z.ctx"_s, a + u"zz.ctx"_s},
         n + u".ctx"_s,
         {n + u".ctx"_s, n + u"/fj.comp.ctx"_s, a + u"z.ctx"_s, a + u"zz.ctx"_s}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A copy, since the function reorders the list it is given.
        QStringList paths = row.paths;
        OrderFolderRunByList(&paths, row.parent, names);
        EXPECT_EQ(paths, row.expected);
    }
    QStringList unchanged = sorted;
    // Without names even the unlisted folders are not sorted: unlisted.b stays ahead of
    // Unlisted.a.
    OrderFolderRunByList(&unchanged, n + u".ctx"_s, {});
    EXPECT_EQ(unchanged, sorted) << "an empty list changes nothing";
}

}  // namespace
