// The folder tree at its limits: the first filling of a data folder with 1,600 folders (one
// account, and the same folders split over two accounts); the change of folder from a selection
// in the tree to the first painted page of a 100,000-message inbox in the list, from its files
// and from the list cache; and the tree's part in every stored message, the refresh of the unread
// marks up from the folder the message went into, below which lie 1,600 folders; the first
// filling from the folder-list cache against the disk.
//
// Each data folder is built once per run in a temporary directory: status files of a few records
// and the sub-directory of each folder, written here byte by byte; the inbox of the folder change
// is filled through the store's append path. KORVI_TREE_BENCH_MESSAGES sets a smaller inbox for
// quick runs. The tree and the list are real widgets on the offscreen platform; a page is painted
// by rendering the widget into an image, which is what a paint of the window does.
#include "foundation/account_paths.h"
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "mail/account_flags.h"
#include "mail/list_cache.h"
#include "mail/mail_manager.h"
#include "platform/modal.h"
#include "transport/account_file.h"
#include "transport/account_table.h"
#include "views/list/reg_list.h"
#include "views/tree/folder_tree.h"

#include "message_count.h"
#include "views_folder_messages.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kInboxMessages = 100000;
constexpr int kStandardFolders = 5;
// Sub-folders of the deep folder: 40, each with 39 of its own, 1,600 in all.
constexpr int kChildren = 40;
constexpr int kGrandChildren = 39;

std::atomic<int> boxesAnswered{0};

// ---- Data folders ----

QByteArray Utf16LeBytes(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// A status text of records read, or with the first one unread carrying the folder's new flag.
QString StatusText(int records, bool firstUnread)
{
    QString text;
    for (int i = 0; i < records; ++i) {
        const bool unread = firstUnread && i == 0;
        text += u'1';
        text += unread ? u'0' : u'1';
        text += unread ? u'1' : u'0';
        text += u"00\r\n"_s;
    }
    return text;
}

// A folder as the mail window leaves it: its status file and its (empty) sub-directory.
bool MakeFolder(const QString& path, int records = 3, bool unread = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QDir().mkpath(path.chopped(4));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = Utf16LeBytes(StatusText(records, unread));
    return file.write(bytes) == bytes.size();
}

// A data folder of its own with some used accounts; Use() makes it the one the program works in.
struct BenchDataFolder {
    QTemporaryDir dir;
    std::vector<int> accounts;
    bool ok = true;

    explicit BenchDataFolder(std::vector<int> used) : accounts(std::move(used)) {}

    QString AccountFolder(int account) const
    {
        return dir.path() + u"/Account/Account"_s + QString::number(account + 1) + u'/';
    }
    QString FolderPath(int account, const QString& relative) const
    {
        return AccountFolder(account) + relative + u".ctx"_s;
    }
    void Add(int account, const QString& relative, int records = 3, bool unread = false)
    {
        ok = MakeFolder(FolderPath(account, relative), records, unread) && ok;
    }
    void AddStandardFolders(int account)
    {
        for (const QString& standard : {u"受信"_s, u"送信"_s, u"送信/待ち"_s, u"送信/草稿"_s, u"ごみ箱"_s})
            Add(account, standard);
    }

    void Use() const
    {
        DataFolders.accountFolder = dir.path() + u"/Account/"_s;
        DataFolders.templateFolder = dir.path() + u"/Template/"_s;
        DataFolders.dataFolder = dir.path() + u'/';
        CAccountManeger& table = TheAccountManager();
        for (int i = 0; i < CFolderTree::kMaxAccounts; ++i) {
            *table.Slot(i) = AccountTableSlot();
            table.ClearAccountHasNewMail(i);
        }
        const QString names[] = {u"仕事"_s, u"Private"_s, u"趣味"_s};
        for (size_t n = 0; n < accounts.size(); ++n) {
            AccountTableSlot* slot = table.Slot(accounts[n]);
            slot->inUse = 1;
            slot->accountName = names[n % 3];
        }
        table.SetDefaultAccountPaths(accounts.front());
        table.SelectCurrentAccount(accounts.front());
        DefaultAccountOptions = AccountOptions();
    }
};

// The 1,600 folders of the filling: the five standard ones of each account and the rest at its
// top level, names Japanese and English; one in seven holds an unread message.
BenchDataFolder& FillingFolder(int accountCount)
{
    static std::unique_ptr<BenchDataFolder> folders[2];
    std::unique_ptr<BenchDataFolder>& made = folders[accountCount - 1];
    if (made)
        return *made;
    made = std::make_unique<BenchDataFolder>(accountCount == 1 ? std::vector<int>{0} : std::vector<int>{0, 1});
    const int perAccount = CFolderTree::kSlotCount / accountCount - kStandardFolders;
    for (const int account : made->accounts) {
        made->AddStandardFolders(account);
        for (int i = 0; i < perAccount; ++i) {
            const QString name = i % 3 == 0   ? u"案件%1 見積"_s.arg(i, 4, 10, QChar(u'0'))
                                 : i % 3 == 1 ? u"Project %1"_s.arg(i, 4, 10, QChar(u'0'))
                                              : u"顧客_%1_メール"_s.arg(i, 4, 10, QChar(u'0'));
            made->Add(account, name, 3 + i % 4, i % 7 == 0);
        }
    }
    return *made;
}

// The inbox of the folder change, filled through the store, and empty folders to show between.
struct SwitchFolders {
    BenchDataFolder data{{0}};
    QString inbox;
    std::vector<QString> empties;
    int stored = 0;

    SwitchFolders()
    {
        const int messages = MessageCountFromEnvironment("KORVI_TREE_BENCH_MESSAGES", kInboxMessages);
        data.AddStandardFolders(0);
        for (int i = 0; i < 4; ++i) {
            empties.push_back(data.FolderPath(0, u"空%1"_s.arg(i)));
            data.Add(0, u"空%1"_s.arg(i), 0);
        }
        inbox = data.FolderPath(0, u"受信"_s);
        QFile(inbox).open(QIODevice::WriteOnly | QIODevice::Truncate);
        QElapsedTimer clock;
        clock.start();
        stored = bench_folder::AppendFolderMessages(inbox, 0, messages);
        std::fprintf(stderr, "views_tree_bench: stored %d messages into the inbox in %.1f s\n", stored,
                     double(clock.nsecsElapsed()) / 1e9);
    }
};

SwitchFolders& Switching()
{
    static SwitchFolders folders;
    return folders;
}

// The deep folder: "親" with 40 sub-folders each holding 39, none unread.
struct DeepFolders {
    BenchDataFolder data{{0}};
    QString parent;
    QString child;
    QString leaf;

    DeepFolders()
    {
        data.AddStandardFolders(0);
        data.Add(0, u"親"_s);
        for (int c = 0; c < kChildren; ++c) {
            const QString childName = u"親/顧客%1"_s.arg(c, 2, 10, QChar(u'0'));
            data.Add(0, childName);
            for (int g = 0; g < kGrandChildren; ++g)
                data.Add(0, childName + u"/Case %1"_s.arg(g, 2, 10, QChar(u'0')));
        }
        parent = data.FolderPath(0, u"親"_s);
        child = data.FolderPath(0, u"親/顧客07"_s);
        leaf = data.FolderPath(0, u"親/顧客07/Case 12"_s);
    }
};

DeepFolders& Deep()
{
    static DeepFolders folders;
    return folders;
}

// ---- Widgets ----

std::unique_ptr<CFolderTree> OpenTree()
{
    auto tree = std::make_unique<CFolderTree>();
    tree->resize(300, 720);
    tree->OnCreate();
    tree->OnInitialUpdate();
    return tree;
}

int UsedSlots(const CFolderTree& tree)
{
    int used = 0;
    for (int slot = 0; slot < CFolderTree::kSlotCount; ++slot)
        used += tree.IsSlotUsed(slot) ? 1 : 0;
    return used;
}

bool Fail(benchmark::State& state, const std::string& why)
{
    state.SkipWithError(why.c_str());
    return false;
}

// ---- 1. The first filling ----

// Timed: the tree made, created and filled the first time (OnInitialUpdate rebuilds it and selects
// the inbox). Untimed after each: the tree painted once (a counter) and destroyed.
void BM_FirstFillingOf1600Folders(benchmark::State& state)
{
    const int accountCount = int(state.range(0));
    BenchDataFolder& data = FillingFolder(accountCount);
    if (!data.ok) {
        Fail(state, "the data folder could not be written");
        return;
    }
    data.Use();
    const int boxesBefore = boxesAnswered.load();
    double paintMs = 0;
    int folderCount = 0;
    int topItems = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto tree = OpenTree();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        QImage page(tree->size(), QImage::Format_ARGB32_Premultiplied);
        clock.restart();
        tree->render(&page);
        paintMs = double(clock.nsecsElapsed()) / 1e6;
        folderCount = UsedSlots(*tree);
        topItems = tree->TreeModel()->TopLevelCount();
        tree->OnDestroy();
        tree.reset();
        if (folderCount != CFolderTree::kSlotCount) {
            Fail(state, "the tree holds " + std::to_string(folderCount) + " folders, not 1600");
            break;
        }
        if (boxesAnswered.load() != boxesBefore) {
            Fail(state, "a message box was shown while filling");
            break;
        }
    }
    state.counters["folders"] = folderCount;
    state.counters["accounts"] = topItems;
    state.counters["first_paint_ms"] = paintMs;
}
BENCHMARK(BM_FirstFillingOf1600Folders)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("accounts")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The same first filling of one account's 1,600 folders from the folder-list cache (written by
// the close of the tree before, untimed) and from the disk, with GNU find listing the same
// folder files as the anchor of the disk's speed on this machine.
enum class FillingSource { Disk, Cache, Find };

void BM_FirstFillingFromListCache(benchmark::State& state)
{
    const auto source = FillingSource(state.range(0));
    BenchDataFolder& data = FillingFolder(1);
    if (!data.ok) {
        Fail(state, "the data folder could not be written");
        return;
    }
    data.Use();
    const int savingBefore = EnFolderStateSaving;
    const int listingBefore = ListUpFromFst;
    EnFolderStateSaving = source == FillingSource::Cache ? 1 : 0;
    ListUpFromFst = EnFolderStateSaving;
    if (source == FillingSource::Cache)
        OpenTree()->OnDestroy();
    int folderCount = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        if (source == FillingSource::Find) {
            QProcess find;
            clock.start();
            find.start(u"find"_s, {DataFolders.accountFolder, u"-name"_s, u"*.ctx"_s});
            find.waitForFinished(-1);
            folderCount = int(find.readAllStandardOutput().count('\n'));
            state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
            continue;
        }
        clock.start();
        auto tree = OpenTree();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        folderCount = UsedSlots(*tree);
        // The close writes the cache the next filling reads.
        tree->OnDestroy();
        if (source == FillingSource::Cache && !QFile::exists(DataFolders.accountFolder + u"korvi.fst"_s)) {
            Fail(state, "the close wrote no folder-list cache");
            break;
        }
    }
    EnFolderStateSaving = savingBefore;
    ListUpFromFst = listingBefore;
    QFile::remove(DataFolders.accountFolder + u"korvi.fst"_s);
    state.counters["folders"] = folderCount;
}
BENCHMARK(BM_FirstFillingFromListCache)
    ->Arg(int(FillingSource::Disk))
    ->Arg(int(FillingSource::Cache))
    ->Arg(int(FillingSource::Find))
    ->ArgName("disk0_cache1_find2")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// ---- 2. The folder change ----

// Timed: CFolderTree::SelectItem(the inbox item), which shows the inbox in the list through
// OnSelChanged, and the paint of the list's first page. Untimed before each: another (empty)
// folder selected in the tree; unless fromCache, the list cache then forgets the inbox (leaving
// it put the inbox there).
void SwitchToInbox(benchmark::State& state, bool fromCache)
{
    SwitchFolders& folders = Switching();
    folders.data.Use();
    auto list = std::make_unique<CRegList>();
    list->resize(1000, 720);
    list->OnCreate();
    list->show();
    auto tree = OpenTree();
    tree->show();
    QCoreApplication::processEvents();
    QImage page(list->size(), QImage::Format_ARGB32_Premultiplied);
    HTREEITEM inbox = tree->GetItemOfPath(folders.inbox);
    std::vector<HTREEITEM> empties;
    for (const QString& path : folders.empties)
        empties.push_back(tree->GetItemOfPath(path));
    double selectMs = 0, paintMs = 0, reloadAloneMs = 0;
    if (inbox == nullptr || std::count(empties.begin(), empties.end(), nullptr) > 0) {
        Fail(state, "the tree does not show the folders");
    } else {
        // The list's own reload of the inbox alone, as the floor of the change.
        tree->SelectItem(empties.front());
        list->ClearListCache(false);
        QElapsedTimer alone;
        alone.start();
        list->Reload(folders.inbox, true);
        reloadAloneMs = double(alone.nsecsElapsed()) / 1e6;
        list->Reload(folders.empties.front(), true);
        // Once untimed through the tree, so that every timed change finds the same (fonts, glyphs,
        // the allocator), and the inbox is the selection the first round leaves.
        tree->SelectItem(empties.back());
        tree->SelectItem(inbox);
        list->render(&page);
        int round = 0;
        for (auto _ : state) {
            tree->SelectItem(empties[size_t(round++) % empties.size()]);
            if (!fromCache) {
                list->ClearListCache(false);
            } else if (list->ListCache() == nullptr || list->ListCache()->GetCachedItemCount(folders.inbox) <= 0) {
                Fail(state, "the list cache does not hold the inbox");
                break;
            }
            QElapsedTimer clock;
            clock.start();
            tree->SelectItem(inbox);
            const qint64 selectNs = clock.nsecsElapsed();
            list->render(&page);
            const qint64 totalNs = clock.nsecsElapsed();
            state.SetIterationTime(double(totalNs) / 1e9);
            selectMs = double(selectNs) / 1e6;
            paintMs = double(totalNs - selectNs) / 1e6;
            if (list->GetFolderPath() != folders.inbox || list->GetRowCount() != folders.stored) {
                Fail(state, "the list shows " + std::to_string(list->GetRowCount()) + " rows, not "
                                + std::to_string(folders.stored));
                break;
            }
        }
    }
    state.counters["rows"] = list->GetRowCount();
    state.counters["select_ms"] = selectMs;
    state.counters["paint_ms"] = paintMs;
    state.counters["list_reload_alone_ms"] = reloadAloneMs;
    tree->OnDestroy();
    tree.reset();
    list->OnDestroy();
    list.reset();
}

void BM_SwitchToInboxFromFiles(benchmark::State& state)
{
    SwitchToInbox(state, false);
}
BENCHMARK(BM_SwitchToInboxFromFiles)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void BM_SwitchToInboxFromListCache(benchmark::State& state)
{
    SwitchToInbox(state, true);
}
BENCHMARK(BM_SwitchToInboxFromListCache)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// ---- 3. The unread marks after a store ----

// The status of a folder with the new flag as a store leaves it (set), or as reading clears it.
void SetNewFlag(const QString& folder, bool set)
{
    CMailManeger& store = TheMailManager();
    store.WriteFolderStatus(folder, StatusText(3, false));
    if (set)
        store.SetFolderNewFlag(folder);
}

int ClassOf(const CFolderTree& tree, const QString& path)
{
    HTREEITEM item = tree.GetItemOfPath(path);
    return item ? tree.GetIconClassOfImage(item->image) : -1;
}

// A tree over the deep folder with "親" and, when asked, one of its sub-folders expanded; every
// flag cleared and the marks in step with it.
std::unique_ptr<CFolderTree> OpenDeepTree(bool expandChild)
{
    DeepFolders& deep = Deep();
    deep.data.Use();
    ConsiderSubFolderUnread = 1;
    for (const QString& path : {deep.parent, deep.child, deep.leaf})
        SetNewFlag(path, false);
    auto tree = OpenTree();
    tree->ExpandItem(tree->GetItemOfPath(deep.parent));
    if (expandChild)
        tree->ExpandItem(tree->GetItemOfPath(deep.child));
    return tree;
}

// Timed: UpdateUnreadMark of the folder a message went into, repeated with nothing changed (the
// steady state of a receive into the folder). The first call, which changes the marks, is a
// counter; the classes the marks end in are counters too.
void UnreadMarkSteady(benchmark::State& state, bool intoLeaf, bool expandChild)
{
    DeepFolders& deep = Deep();
    auto tree = OpenDeepTree(expandChild);
    const QString& stored = intoLeaf ? deep.leaf : deep.parent;
    if (tree->GetItemOfPath(deep.parent) == nullptr || (expandChild && tree->GetItemOfPath(deep.leaf) == nullptr)) {
        Fail(state, "the tree does not show the folders");
        return;
    }
    SetNewFlag(stored, true);
    QElapsedTimer first;
    first.start();
    tree->UpdateUnreadMark(stored);
    const double firstMs = double(first.nsecsElapsed()) / 1e6;
    for (auto _ : state)
        tree->UpdateUnreadMark(stored);
    state.counters["first_call_ms"] = firstMs;
    state.counters["parent_class"] = ClassOf(*tree, deep.parent);
    state.counters["child_class"] = ClassOf(*tree, deep.child);
    state.counters["leaf_class"] = ClassOf(*tree, deep.leaf);
    SetNewFlag(stored, false);
    tree->OnDestroy();
}

void BM_UnreadMarkOfFolderWith1600Below(benchmark::State& state)
{
    UnreadMarkSteady(state, false, false);
}
BENCHMARK(BM_UnreadMarkOfFolderWith1600Below)->Unit(benchmark::kMillisecond);

void BM_UnreadMarkOfLeafDeepBelow(benchmark::State& state)
{
    UnreadMarkSteady(state, true, state.range(0) != 0);
}
BENCHMARK(BM_UnreadMarkOfLeafDeepBelow)->Arg(0)->Arg(1)->ArgName("leaf_shown")->Unit(benchmark::kMillisecond);

// Timed: the first UpdateUnreadMark after a message went into the leaf while nothing below the
// deep folder was unread, so that the marks of the leaf and each ancestor change. Untimed before
// each: the flag cleared and the marks brought back.
void BM_UnreadMarkFirstCallOfLeafDeepBelow(benchmark::State& state)
{
    DeepFolders& deep = Deep();
    auto tree = OpenDeepTree(true);
    if (tree->GetItemOfPath(deep.leaf) == nullptr) {
        Fail(state, "the tree does not show the folders");
        return;
    }
    for (auto _ : state) {
        SetNewFlag(deep.leaf, false);
        tree->UpdateUnreadMark(deep.leaf);
        if (ClassOf(*tree, deep.parent) != 0) {
            Fail(state, "the mark of the deep folder did not come back");
            break;
        }
        SetNewFlag(deep.leaf, true);
        QElapsedTimer clock;
        clock.start();
        tree->UpdateUnreadMark(deep.leaf);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (ClassOf(*tree, deep.parent) != 2) {
            Fail(state, "the deep folder does not show unread below");
            break;
        }
    }
    state.counters["parent_class"] = ClassOf(*tree, deep.parent);
    state.counters["child_class"] = ClassOf(*tree, deep.child);
    state.counters["leaf_class"] = ClassOf(*tree, deep.leaf);
    SetNewFlag(deep.leaf, false);
    tree->OnDestroy();
}
BENCHMARK(BM_UnreadMarkFirstCallOfLeafDeepBelow)->Unit(benchmark::kMillisecond)->UseManualTime();

// ---- 4. The repaint with counts ----

// Sixty folders with unread counts, and a trash of 100,000 read messages whose count the tree
// shows when EnableTrashMark is on.
struct CountFolders {
    BenchDataFolder data{{0}};

    CountFolders()
    {
        data.AddStandardFolders(0);
        for (int i = 0; i < 55; ++i)
            data.Add(0, u"案件%1"_s.arg(i, 2, 10, QChar(u'0')), 3 + i % 4, true);
        data.ok = MakeFolder(data.FolderPath(0, u"ごみ箱"_s), kInboxMessages) && data.ok;
    }
};

// Timed: one paint of the whole tree, sixty rows with their count labels, the trash's among them.
void BM_RepaintOf60FoldersWithCounts(benchmark::State& state)
{
    static CountFolders folders;
    if (!folders.data.ok) {
        Fail(state, "the data folder could not be written");
        return;
    }
    folders.data.Use();
    const int savedCounts = std::exchange(DispFolderUnreadCount, 1);
    const int savedTrash = std::exchange(EnableTrashMark, 1);
    auto tree = OpenTree();
    tree->resize(300, 1200);
    QImage page(tree->size(), QImage::Format_ARGB32_Premultiplied);
    tree->render(&page);
    for (auto _ : state)
        tree->render(&page);
    int labels = 0;
    for (int i = 0; i < tree->TreeModel()->TopLevelCount(); ++i) {
        const HTREEITEM account = tree->TreeModel()->TopLevelItem(i);
        for (int c = 0; c < account->ChildCount(); ++c)
            labels += account->Child(c)->countLabel.isEmpty() ? 0 : 1;
    }
    state.counters["labels"] = labels;
    tree->OnDestroy();
    DispFolderUnreadCount = savedCounts;
    EnableTrashMark = savedTrash;
}
BENCHMARK(BM_RepaintOf60FoldersWithCounts)->Unit(benchmark::kMillisecond);

// ---- 5. Across folders: a Message-Id jump, and a server's mailboxes made into folders ----

constexpr int kIdJumpFolders = 1600 - kStandardFolders;
constexpr int kIdJumpMessages = 100;

QString JumpId(int folder, int message)
{
    return u"<%1.%2@bench.example.jp>"_s.arg(folder).arg(message);
}

// 1,600 folders of 100 messages, each with its index file; every Message-Id is different.
BenchDataFolder& IdJumpFolder()
{
    static std::unique_ptr<BenchDataFolder> made;
    if (made)
        return *made;
    made = std::make_unique<BenchDataFolder>(std::vector<int>{0});
    made->AddStandardFolders(0);
    for (int f = 0; f < kIdJumpFolders; ++f) {
        const QString relative = u"一覧%1"_s.arg(f, 4, 10, QChar(u'0'));
        made->Add(0, relative, kIdJumpMessages);
        const QString path = made->FolderPath(0, relative);
        QString index;
        for (int m = 0; m < kIdJumpMessages; ++m)
            index += u"0\r\n100\r\nfrom@example.jp\r\nto@example.jp\r\n件名 %1\r\n1700000000\r\n00\r\n"_s.arg(m)
                     + JumpId(f, m) + QChar(1) + QChar(1) + u"\r\n"_s;
        QFile file(path.chopped(4) + u'/' + relative + u".hdx"_s);
        made->ok = file.open(QIODevice::WriteOnly) && file.write(Utf16LeBytes(index)) > 0 && made->ok;
    }
    return *made;
}

// Timed: the tree's forward search for the folder holding the id of the last folder's last
// message, from no selection. Anchor: GNU grep listing the index files that hold the id's UTF-16LE
// bytes, in the same run.
void BM_MessageIdJumpOver1600Folders(benchmark::State& state)
{
    BenchDataFolder& data = IdJumpFolder();
    if (!data.ok) {
        Fail(state, "the data folder could not be written");
        return;
    }
    data.Use();
    auto tree = OpenTree();
    tree->SelectItem(tree->GetAccountRootItem(0));
    const QString id = JumpId(kIdJumpFolders - 1, kIdJumpMessages - 1);
    const QString expected = data.FolderPath(0, u"一覧%1"_s.arg(kIdJumpFolders - 1, 4, 10, QChar(u'0')));
    double best = -1;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const QString found = tree->FindNextFolderWithMessageId(false, id);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (found != expected) {
            Fail(state, "the folder of the id was not found");
            break;
        }
        best = best < 0 ? ms : std::min(best, ms);
    }
    tree->OnDestroy();
    QString pattern;
    for (const QChar c : id)
        pattern += QRegularExpression::escape(QString(c)) + u"\\x00"_s;
    double grepBest = -1;
    for (int run = 0; run < 5; ++run) {
        QProcess grep;
        QElapsedTimer clock;
        clock.start();
        grep.start(u"grep"_s, {u"-rlaP"_s, u"--include=*.hdx"_s, pattern, DataFolders.accountFolder});
        grep.waitForFinished(-1);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (grep.readAllStandardOutput().count('\n') != 1) {
            Fail(state, "grep did not find the one index file");
            break;
        }
        grepBest = grepBest < 0 ? ms : std::min(grepBest, ms);
    }
    state.counters["korvi_best_ms"] = best;
    state.counters["grep_best_ms"] = grepBest;
    state.counters["korvi_over_grep"] = grepBest > 0 ? best / grepBest : 0;
}
BENCHMARK(BM_MessageIdJumpOver1600Folders)->Unit(benchmark::kMillisecond)->Iterations(5);

// Timed: 1,000 mailboxes three deep (10 x 10 x 10, with their 110 parent levels) made into the
// folders of an IMAP4 account from the server's list, in a fresh account folder each time.
// Anchor: mkdir -p and touch of the same directories and status files, in one shell.
void BM_ImapMailboxesMadeIntoFolders(benchmark::State& state)
{
    double best = -1;
    double anchorBest = -1;
    int made = 0;
    for (auto _ : state) {
        BenchDataFolder data({0});
        data.AddStandardFolders(0);
        data.Use();
        TheAccountManager().SetAccountFlag(0, true, kFlagImap4);
        auto tree = OpenTree();
        QStringList paths;
        QStringList directories;
        QStringList files;
        for (int a = 0; a < 10; ++a)
            for (int b = 0; b < 10; ++b)
                for (int c = 0; c < 10; ++c)
                    paths << data.FolderPath(0, u"箱%1/中%2/葉%3"_s.arg(a).arg(b).arg(c));
        QElapsedTimer clock;
        clock.start();
        const int result = tree->CreateImapFoldersFromList(paths, 0, QList<int>(paths.size(), 0));
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        made = tree->CountUsedSlots() - kStandardFolders;
        tree->OnDestroy();
        TheAccountManager().SetAccountFlag(0, false, kFlagImap4);
        if (result != 1 || made != 1110) {
            Fail(state, "the tree made " + std::to_string(made) + " folders, not 1110");
            break;
        }
        best = best < 0 ? ms : std::min(best, ms);

        // The same files and directories by the shell, in a fresh folder.
        QTemporaryDir other;
        const QString root = other.path() + u"/Account1/"_s;
        QString script = u"set -e\n"_s;
        QStringList levels;
        for (const QString& path : std::as_const(paths)) {
            const QString inner = path.mid(data.AccountFolder(0).size());
            QString partial;
            for (const QString& level : inner.chopped(4).split(u'/')) {
                partial += level;
                if (!levels.contains(partial))
                    levels << partial;
                partial += u'/';
            }
        }
        QFile list(other.path() + u"/levels"_s);
        list.open(QIODevice::WriteOnly);
        for (const QString& level : std::as_const(levels))
            list.write((root + level + u'\n').toUtf8());
        list.close();
        script += u"cd '"_s + other.path() + u"'\n"_s;
        script += u"xargs -d '\\n' mkdir -p < levels\n"_s;
        script += u"sed 's/$/.ctx/' levels | xargs -d '\\n' touch\n"_s;
        QProcess shell;
        QElapsedTimer anchorClock;
        anchorClock.start();
        shell.start(u"sh"_s, {u"-c"_s, script});
        shell.waitForFinished(-1);
        const double anchorMs = double(anchorClock.nsecsElapsed()) / 1e6;
        if (shell.exitCode() != 0 || !QFileInfo::exists(root + u"箱9/中9/葉9.ctx"_s)) {
            Fail(state, "the shell did not make the folders");
            break;
        }
        anchorBest = anchorBest < 0 ? anchorMs : std::min(anchorBest, anchorMs);
    }
    state.counters["folders"] = made;
    state.counters["korvi_best_ms"] = best;
    state.counters["mkdir_touch_best_ms"] = anchorBest;
    state.counters["korvi_over_shell"] = anchorBest > 0 ? best / anchorBest : 0;
}
BENCHMARK(BM_ImapMailboxesMadeIntoFolders)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// A QApplication on the offscreen platform (the tree and the list are widgets), the settings at
// their defaults with a list cache large enough for the inbox, and message boxes (the
// large-folder warning, a full tree) answered without a window and counted.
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
    std::fprintf(stderr, "views_tree_bench: %d message boxes answered\n", boxesAnswered.load());
    return 0;
}
