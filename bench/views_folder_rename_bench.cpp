// Renaming a folder in the folder tree with 1,599 folders below it: the files of the folder and
// its directory move, every slot path below it is rewritten, its siblings are sorted again and the
// sorting rules are asked whether they name it. The tree is a real widget on the offscreen
// platform, opened on every level that fits its 1,600 slots; each iteration is one rename (the
// names alternate, so that every one really moves the files).
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "transport/account_file.h"
#include "transport/account_table.h"
#include "views/tree/folder_tree.h"

#include "views_folder_messages.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// 39 sub-folders of 40 each, and 39 more: 1,599 folders below the renamed one.
constexpr int kChildren = 39;
constexpr int kGrandChildren = 40;

std::atomic<int> boxesAnswered{0};

bool MakeFolder(const QString& path)
{
    QDir().mkpath(path.chopped(4));
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

struct RenameFolders {
    QTemporaryDir dir;
    QString account;
    bool ok = true;

    RenameFolders()
    {
        account = dir.path() + u"/Account/Account1/"_s;
        for (const QString& standard : {u"受信"_s, u"送信"_s, u"送信/待ち"_s, u"送信/草稿"_s, u"ごみ箱"_s})
            ok = MakeFolder(account + standard + u".ctx"_s) && ok;
        ok = MakeFolder(account + u"親.ctx"_s) && ok;
        int below = 0;
        for (int c = 0; c < kChildren; ++c) {
            const QString child = account + u"親/案件%1"_s.arg(c, 2, 10, QChar(u'0'));
            ok = MakeFolder(child + u".ctx"_s) && ok;
            ++below;
            for (int g = 0; g < kGrandChildren; ++g, ++below)
                ok = MakeFolder(child + u"/Project %1.ctx"_s.arg(g, 2, 10, QChar(u'0'))) && ok;
        }
        ok = ok && below == 1599;
        DataFolders.accountFolder = dir.path() + u"/Account/"_s;
        DataFolders.templateFolder = dir.path() + u"/Template/"_s;
        DataFolders.dataFolder = dir.path() + u'/';
        CAccountManeger& table = TheAccountManager();
        for (int i = 0; i < CFolderTree::kMaxAccounts; ++i)
            *table.Slot(i) = AccountTableSlot();
        table.Slot(0)->inUse = 1;
        table.Slot(0)->accountName = u"仕事"_s;
        table.SetDefaultAccountPaths(0);
        table.SelectCurrentAccount(0);
        DefaultAccountOptions = AccountOptions();
    }
};

void BM_RenameFolderWith1599Below(benchmark::State& state)
{
    RenameFolders folders;
    if (!folders.ok) {
        state.SkipWithError("the data folder could not be written");
        return;
    }
    CFolderTree tree;
    tree.resize(300, 600);
    tree.OnCreate();
    tree.OnInitialUpdate();
    HTREEITEM parent = tree.GetItemOfPath(folders.account + u"親.ctx"_s);
    if (!parent) {
        state.SkipWithError("the folder has no item");
        return;
    }
    // Every level that fits the slots is open, so that the rename rewrites the most slot paths.
    tree.ExpandItem(parent);
    for (int c = 0; c < parent->ChildCount(); ++c)
        tree.ExpandItem(parent->Child(c));
    const QString names[2] = {u"親 改"_s, u"親"_s};
    int turn = 0;
    for (auto _ : state) {
        if (tree.RenameFolderItem(parent, names[turn]) != 1) {
            state.SkipWithError("a rename was refused");
            break;
        }
        turn = 1 - turn;
    }
    state.counters["slots_used"] = tree.CountUsedSlots();
}
BENCHMARK(BM_RenameFolderWith1599Below)->Unit(benchmark::kMillisecond);

}  // namespace

// A QApplication on the offscreen platform (the tree is a widget), the settings at their defaults
// and message boxes (a full tree) answered without a window and counted.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench_folder::PrepareViewsBenchmarkSettings(boxesAnswered);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fprintf(stderr, "views_folder_rename_bench: %d message boxes answered\n", boxesAnswered.load());
    return 0;
}
