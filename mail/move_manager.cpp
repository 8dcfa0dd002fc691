/*
 * Keeps the groups of destination folders, turns them into menu items and moves them in and out of
 * the program data file. The shared state is the `groups` array in the one object behind
 * TheMoveManager; the menu lists are derived from it and go stale after an edit until BuildMenu
 * runs again. A chosen command number encodes group and entry, which GetTargetFolder resolves to a
 * full path. WriteSection, ReadSection and GetSectionSize share one layout, so a change to one
 * must be made in the other two.
 */
#include "mail/move_manager.h"

#include "foundation/message_box.h"
#include "foundation/program_data_file.h"
#include "mail/menu_services.h"
#include "resources/string_ids.h"

#include <QFile>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

class MoveMenuDataFileSection : public DataFileSection {
public:
    qsizetype Write(DataFileWriter& out) override { return TheMoveManager().WriteSection(out); }
    qsizetype Read(QByteArrayView data) override { return TheMoveManager().ReadSection(data); }
    qsizetype Measure(QByteArrayView data) const override { return CMoveManeger::GetSectionSize(data, data.size()); }
};

}  // namespace

// The caller must pass an index below the group's count, since nothing is checked here. Entry 3 of
// group 2 becomes command 33851 + 20 * 2 + 3 = 33894. A separator carries command 0, but its index
// still uses up a number.
MoveMenuItem CMoveManeger::EntryItem(const MoveMenuGroup& group, int g, int index)
{
    if (group.names[index].isEmpty())
        return {MoveMenuItem::Kind::Separator, 0, {}, -1};
    return {MoveMenuItem::Kind::Command, kFirstMoveMenuCommand + kMoveMenuEntryCount * g + index, group.names[index],
            -1};
}

void CMoveManeger::BuildMenu()
{
    // The lists are appended to below, so without clearing them a second call would show every
    // entry twice.
    for (auto& submenu : submenus_)
        submenu.clear();
    popup_.clear();
    submenusBuilt_ = popupBuilt_ = false;

    for (int g = 0; g < kMoveMenuGroupCount; ++g) {
        const MoveMenuGroup& group = groups[g];
        if (group.count > 1) {
            for (int i = 0; i < group.count; ++i)
                submenus_[g].push_back(EntryItem(group, g, i));
        }
    }
    submenusBuilt_ = true;

    for (int g = 0; g < kMoveMenuGroupCount; ++g) {
        const MoveMenuGroup& group = groups[g];
        // A lone entry goes straight into the pop-up, and the loop above left its submenu list
        // empty. For larger groups the item carries g, which selects the list in submenus_.
        if (group.count == 1)
            popup_.push_back(EntryItem(group, g, 0));
        else if (group.count > 1)
            popup_.push_back({MoveMenuItem::Kind::Submenu, 0, group.title, g});
    }
    if (popup_.empty())
        popup_.push_back({MoveMenuItem::Kind::Command, kEmptyMoveMenuCommand, u"未登録"_s, -1});
    popupBuilt_ = true;
}

QString CMoveManeger::GetTargetFolder(int group, int index) const
{
    // The group range is tested first because IsEntry already needs a valid `groups[group]`.
    if (group < 0 || group >= kMoveMenuGroupCount || !IsEntry(groups[group], index))
        return {};
    const QString& relative = groups[group].folders[index];
    if (groups[group].names[index].isEmpty() || relative.isEmpty())
        return {};
    MenuServices& services = TheMenuServices();
    const QString full = services.MakeDataFolderPath(relative);
    // Existence is tested at each call, as a stored path can outlive its folder.
    if (!QFile::exists(full)) {
        MessageBoxByStringId(NotFoundStringId, platform::MB_OK | platform::MB_ICONWARNING,
                             services.MakeFolderDisplayPath(relative, true));
        return {};
    }
    return full;
}

MoveMenuGroup* CMoveManeger::Group(int group)
{
    return group >= 0 && group < kMoveMenuGroupCount ? &groups[group] : nullptr;
}

void CMoveManeger::MoveEntryUp(int group, int index)
{
    MoveMenuGroup* g = Group(group);
    if (!g || !IsEntry(*g, index) || index == 0)
        return;
    // Name and folder lie in parallel arrays, so both must be swapped or the entry would point to
    // its neighbour's folder.
    std::swap(g->names[index], g->names[index - 1]);
    std::swap(g->folders[index], g->folders[index - 1]);
}

void CMoveManeger::MoveEntryDown(int group, int index)
{
    MoveMenuGroup* g = Group(group);
    if (!g || !IsEntry(*g, index) || index + 1 >= g->count)
        return;
    std::swap(g->names[index], g->names[index + 1]);
    std::swap(g->folders[index], g->folders[index + 1]);
}

void CMoveManeger::DeleteEntry(int group, int index)
{
    MoveMenuGroup* g = Group(group);
    if (!g || !IsEntry(*g, index))
        return;
    // Closes the gap: deleting index 1 of 4 moves slots 2 and 3 to 1 and 2, and then slot 3 is
    // cleared.
    for (int i = index; i + 1 < g->count; ++i) {
        g->names[i] = std::move(g->names[i + 1]);
        g->folders[i] = std::move(g->folders[i + 1]);
    }
    --g->count;
    // MoveMenuGroup's equality compares all 20 slots, so leftovers beyond the count would make
    // equal menus differ.
    g->names[g->count].clear();
    g->folders[g->count].clear();
}

void CMoveManeger::CopyGroups(const MoveMenuGroups& source)
{
    groups = source;
}

qsizetype CMoveManeger::GetSectionSize(QByteArrayView bytes, qsizetype length)
{
    // The view is cut to the smaller of both sizes, and a negative length counts as 0, because
    // `first` requires a size within the view.
    DataFileReader in(bytes.first(std::min(bytes.size(), std::max<qsizetype>(length, 0))));
    const qint32 groupCount = in.ReadInt32();
    if (!in.Ok() || groupCount < 1 || groupCount > kMoveMenuGroupCount)
        return 0;
    for (qint32 g = 0; g < groupCount; ++g) {
        in.SkipString();
        const qint32 count = in.ReadInt32();
        // Checked before the loop, so a damaged count cannot ask for more than 20 pairs.
        if (!in.Ok() || count < 0 || count > kMoveMenuEntryCount)
            return 0;
        for (qint32 i = 0; i < count; ++i) {
            in.SkipString();
            in.SkipString();
            if (!in.Ok())
                return 0;
        }
    }
    return in.Position();
}

qsizetype CMoveManeger::WriteSection(DataFileWriter& out) const
{
    const qsizetype start = out.Size();
    // Empty groups are written too, so a group's position in the section is its number.
    out.WriteInt32(kMoveMenuGroupCount);
    for (const MoveMenuGroup& group : groups) {
        out.WriteString(group.title);
        out.WriteInt32(group.count);
        for (int i = 0; i < group.count; ++i) {
            out.WriteString(group.names[i]);
            out.WriteString(group.folders[i]);
        }
    }
    // The writer may already hold other data, hence the difference and not the plain size.
    return out.Size() - start;
}

qsizetype CMoveManeger::ReadSection(QByteArrayView bytes)
{
    DataFileReader in(bytes);
    // A smaller count leaves the remaining groups as they were; a negative one reads no group.
    const qint32 groupCount = std::min(in.ReadInt32(), qint32(kMoveMenuGroupCount));
    for (qint32 g = 0; g < groupCount && in.Ok(); ++g) {
        // Starting from a fresh group keeps the slots beyond the count empty.
        MoveMenuGroup group;
        group.title = in.ReadString();
        // The clamp keeps the indexes below within the 20 slots.
        group.count = std::clamp(in.ReadInt32(), 0, kMoveMenuEntryCount);
        for (int i = 0; i < group.count; ++i) {
            group.names[i] = in.ReadString();
            group.folders[i] = in.ReadString();
        }
        groups[g] = std::move(group);
    }
    return in.Position();
}

CMoveManeger& TheMoveManager()
{
    static CMoveManeger manager;
    return manager;
}

void InstallMoveMenuDataFileSection()
{
    // Installed by address, so the object is static and stays valid until the program ends.
    static MoveMenuDataFileSection section;
    InstallDataFileSection(ForeignSection::MoveMenu, &section);
}
