#pragma once
// A folder tree over a throw-away data folder: three used accounts (indexes 0, 1 and 3, so that an
// index is never mistaken for a position), each with its five standard folders, and in the first
// account nested folders with Japanese names (UTF-8 on disk). Folder status files are written here
// byte by byte (UTF-16LE records of seven characters), not by the code under test.
//
// The walker ExpectSlotInvariants checks the tree's model against its slot table: every folder item
// names a used slot that holds the item's own path and points back to the item; account items have
// data of 10000 or more; no slot is used without an item.

#include "foundation/account_paths.h"
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "foundation/system_helpers.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"
#include "support/stored_bytes.h"
#include "transport/account_file.h"
#include "transport/account_table.h"
#include "views/tree/folder_tree.h"
#include "views/tree/tree_neighbours.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace folder_tree_test {

// The beeps the code under test asks for.
class TreeBeepCounter : public MainWindowServices {
public:
    TreeBeepCounter() { previous_ = SetMainWindowServices(this); }
    ~TreeBeepCounter() override { SetMainWindowServices(previous_); }
    TreeBeepCounter(const TreeBeepCounter&) = delete;
    TreeBeepCounter& operator=(const TreeBeepCounter&) = delete;
    bool AttachPaneHasItems() override { return false; }
    void Beep() override { ++beeps; }
    int beeps = 0;

private:
    MainWindowServices* previous_ = nullptr;
};

// The status text of a folder: unread records first, then read ones; the first record carries the
// folder's new-mail flag, set when any message is unread.
inline QString StatusText(int unread, int read)
{
    QString text;
    for (int i = 0; i < unread + read; ++i) {
        const bool isUnread = i < unread;
        const QChar newFlag = (i == 0 && unread > 0) ? u'1' : u'0';
        text += u'1';
        text += isUnread ? u'0' : u'1';
        text += newFlag;
        text += u"00\r\n"_s;
    }
    return text;
}

class FolderTreeFixture : public ::testing::Test {
protected:
    static constexpr int kAccounts[3] = {0, 1, 3};

    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        DataFolders.accountFolder = dir_.path() + u"/Account/"_s;
        DataFolders.templateFolder = dir_.path() + u"/Template/"_s;
        DataFolders.dataFolder = dir_.path() + u'/';
        QDir().mkpath(DataFolders.accountFolder);
        CAccountManeger& table = TheAccountManager();
        for (int i = 0; i < kMaxAccounts; ++i) {
            savedSlots_[size_t(i)] = *table.Slot(i);
            *table.Slot(i) = AccountTableSlot();
            savedIcons_[size_t(i)] = table.GetAccountIconKind(i);
            savedFlags_[size_t(i)] = table.AccountFlags(i);
            table.ClearAccountHasNewMail(i);
        }
        const QString names[3] = {u"仕事"_s, u"個人"_s, u"趣味"_s};
        for (int n = 0; n < 3; ++n) {
            AccountTableSlot* slot = table.Slot(kAccounts[n]);
            slot->inUse = 1;
            slot->accountName = names[n];
            for (const QString& standard : {u"受信"_s, u"送信"_s, u"送信/待ち"_s, u"送信/草稿"_s, u"ごみ箱"_s})
                MakeFolder(kAccounts[n], standard);
        }
        // The first account's own folders: two levels below "仕事", one empty sub-directory.
        MakeFolder(0, u"仕事"_s);
        MakeFolder(0, u"仕事/報告"_s);
        MakeFolder(0, u"仕事/予定"_s);
        MakeFolder(0, u"仕事/予定/来週"_s);
        MakeFolder(0, u"アーカイブ"_s);
        MakeFolder(0, u"空"_s);
        table.SetDefaultAccountPaths(0);
        table.SelectCurrentAccount(0);
        DefaultAccountOptions = AccountOptions();
    }

    void TearDown() override
    {
        tree.reset();
        CAccountManeger& table = TheAccountManager();
        for (int i = 0; i < kMaxAccounts; ++i) {
            *table.Slot(i) = savedSlots_[size_t(i)];
            table.SetAccountFlag(i, false, 0xFFFFFFFFu);
            table.SetAccountFlag(i, true, savedFlags_[size_t(i)]);
            table.SetAccountIconKind(i, savedIcons_[size_t(i)]);
            table.ClearAccountHasNewMail(i);
        }
    }

    static QString AccountName(int account) { return TheAccountManager().GetAccountName(account); }
    static QString AccountFolder(int account) { return GetAccountFolderPath(account); }
    // The ".ctx" path of a folder given inside its account ("仕事/報告").
    static QString FolderPath(int account, const QString& relative)
    {
        return AccountFolder(account) + relative + u".ctx"_s;
    }

    // Writes the folder's status file with the given messages and makes its sub-directory, and
    // every parent's sub-directory on the way.
    static void MakeFolderFile(const QString& path, int unread = 0, int read = 0, bool subDirectory = true)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (subDirectory)
            QDir().mkpath(path.chopped(4));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        const QByteArray bytes = Utf16(StatusText(unread, read));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    static void MakeFolder(int account, const QString& relative, int unread = 0, int read = 0)
    {
        MakeFolderFile(FolderPath(account, relative), unread, read);
    }

    // A tree as the mail window makes it: created, then filled the first time.
    std::unique_ptr<CFolderTree> MakeTree()
    {
        auto made = std::make_unique<CFolderTree>();
        made->resize(300, 600);
        EXPECT_EQ(made->OnCreate(), 0);
        made->OnInitialUpdate();
        return made;
    }
    void Open() { tree = MakeTree(); }

    // The children of an item (null: the top level) by label.
    QStringList Labels(HTREEITEM parent) const
    {
        QStringList labels;
        FolderTreeModel* model = tree->TreeModel();
        if (parent == nullptr) {
            for (int i = 0; i < model->TopLevelCount(); ++i)
                labels.append(model->TopLevelItem(i)->label);
        } else {
            for (int i = 0; i < parent->ChildCount(); ++i)
                labels.append(parent->Child(i)->label);
        }
        return labels;
    }
    HTREEITEM Child(HTREEITEM parent, const QString& label) const
    {
        FolderTreeModel* model = tree->TreeModel();
        const int count = parent ? parent->ChildCount() : model->TopLevelCount();
        for (int i = 0; i < count; ++i) {
            HTREEITEM item = parent ? parent->Child(i) : model->TopLevelItem(i);
            if (item->label == label)
                return item;
        }
        return nullptr;
    }
    // The item of a folder, by path from the tree's slot table.
    HTREEITEM Item(int account, const QString& relative) const
    {
        return tree->GetItemOfPath(FolderPath(account, relative));
    }
    QString PathOf(HTREEITEM item) const { return tree->GetSlotPath(int(item->data)); }

    // Walks the model and the slot table and reports every broken tie.
    static void ExpectSlotInvariants(const CFolderTree& view)
    {
        FolderTreeModel* model = view.TreeModel();
        QSet<int> slotsSeen;
        int folderItems = 0;
        std::function<void(HTREEITEM, const QString&)> walk = [&](HTREEITEM item, const QString& directory) {
            for (int i = 0; i < item->ChildCount(); ++i) {
                HTREEITEM child = item->Child(i);
                const qintptr data = child->data;
                ++folderItems;
                ASSERT_GE(data, 0) << child->label.toStdString();
                ASSERT_LT(data, CFolderTree::kSlotCount) << child->label.toStdString();
                const int slot = int(data);
                EXPECT_FALSE(slotsSeen.contains(slot)) << "slot shared: " << slot;
                slotsSeen.insert(slot);
                EXPECT_TRUE(view.IsSlotUsed(slot)) << "free slot on an item: " << slot;
                EXPECT_EQ(view.SlotItem(slot), child) << "slot does not point back: " << slot;
                const QString path = view.GetSlotPath(slot);
                EXPECT_TRUE(path.endsWith(u".ctx"_s)) << path.toStdString();
                // The folder lies in its parent's directory.
                EXPECT_EQ(QFileInfo(path).path() + u'/', directory) << path.toStdString();
                walk(child, path.chopped(4) + u'/');
            }
        };
        for (int i = 0; i < model->TopLevelCount(); ++i) {
            HTREEITEM top = model->TopLevelItem(i);
            EXPECT_GE(top->data, CFolderTree::kFirstAccountItemData) << top->label.toStdString();
            const int account = TheAccountManager().FindAccountIndexByName(top->label);
            ASSERT_GE(account, 0) << top->label.toStdString();
            walk(top, GetAccountFolderPath(account));
        }
        int used = 0;
        for (int slot = 0; slot < CFolderTree::kSlotCount; ++slot)
            used += view.IsSlotUsed(slot) ? 1 : 0;
        EXPECT_EQ(used, folderItems) << "slots used without an item";
        EXPECT_LE(folderItems, CFolderTree::kSlotCount);
    }

    // Declared first: put back last.
    const ScopedSetting<DataFolderPaths> folders_{DataFolders};
    const ScopedSetting<int> current_{CurrentAccountIndex};
    const ScopedSetting<int> selected_{SelectedAccountIndex};
    const ScopedSetting<int> active_{ActiveAccountIndex};
    const ScopedSetting<AccountFolderSet> currentSet_{CurrentFolderSet};
    const ScopedSetting<AccountFolderSet> selectedSet_{SelectedFolderSet};
    const ScopedSetting<AccountOptions> defaultOptions_{DefaultAccountOptions};
    const ScopedSetting<AccountOptions> selectedOptions_{SelectedAccountOptions};
    const ScopedSetting<int> seamless_{bSeamlessAccount, 1};
    const ScopedSetting<std::array<int, 50>> order_{SeamlessAccountArray};
    const ScopedSetting<int> subUnread_{ConsiderSubFolderUnread, 1};
    const ScopedSetting<int> simpleSub_{UseSimpleSFSub, 1};
    const ScopedSetting<int> resting_{EnableRestingMark, 1};
    const ScopedSetting<int> trashMark_{EnableTrashMark, 0};
    const ScopedSetting<int> unreadIcon_{UseUnreadIcon, 1};
    const ScopedSetting<int> customIcon_{UseCustomIcon, 0};
    const ScopedSetting<int> saveState_{SaveFolderTreeState, 1};
    const ScopedSetting<int> stateSaving_{EnFolderStateSaving, 1};
    const ScopedSetting<int> fromFst_{ListUpFromFst, 0};
    const ScopedSetting<int> folderOrder_{EnFolderOrder, 0};
    const ScopedSetting<int> dropImport_{EnDropImport, 0};
    const ScopedSetting<int> treeColor_{EnableFolderTreeColor, 0};
    const ScopedSetting<int> rebuilding_{TreeRebuildingFlag, 0};
    QTemporaryDir dir_;
    ModalRecorder modal;
    TreeBeepCounter beeps;
    std::array<AccountTableSlot, kMaxAccounts> savedSlots_;
    std::array<int, kMaxAccounts> savedIcons_{};
    std::array<quint32, kMaxAccounts> savedFlags_{};
    std::unique_ptr<CFolderTree> tree;
};

}  // namespace folder_tree_test
