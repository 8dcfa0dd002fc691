/*
 * Keeps the tab-bar list in two parallel arrays, path and position, of which the first count slots
 * are in use. A path ending in ".ctx" is handled as a folder, any other as an account, and the
 * lookups resolve either kind through the account manager after checking that the path stays
 * inside the data folder. The list is saved and loaded through a section object that forwards to
 * the one shared manager. Code that moves an entry must move both arrays together.
 */
#include "shell/atab_manager.h"

#include "foundation/paths.h"
#include "foundation/program_data_file.h"
#include "transport/account_table.h"

#include <algorithm>

// The value for an empty list: 0 entries + 1.
int FirstDocumentTabIndex = 1;

namespace {

constexpr QStringView kFolderFileEnding = u".ctx";
// A path shorter than this names nothing.
constexpr qsizetype kMinEntryPathLength = 4;

// Holds no data itself; each call goes to the shared manager or to its static measuring function.
class AtabDataFileSection : public DataFileSection {
public:
    qsizetype Write(DataFileWriter& out) override { return TheAtabManager().WriteSection(out); }
    qsizetype Read(QByteArrayView data) override { return TheAtabManager().ReadSection(data); }
    qsizetype Measure(QByteArrayView data) const override { return CAtabManeger::MeasureSection(data, data.size()); }
};

}  // namespace

bool CAtabManeger::IsFolderEntryPath(const QString& path)
{
    return path.size() >= kFolderFileEnding.size() && path.endsWith(kFolderFileEnding, Qt::CaseInsensitive);
}

// Steps are compared whole, so "a..b/" passes and "a/../b" does not. Backslashes are refused
// outright because the split knows only "/". The empty last step of "Account1/" is accepted.
bool CAtabManeger::IsContainedEntryPath(const QString& path)
{
    if (path.isEmpty() || path.startsWith(u'/') || path.contains(u'\\') || path.contains(QChar(0)))
        return false;
    for (QStringView step : QStringView(path).split(u'/')) {
        if (step == u"..")
            return false;
    }
    return true;
}

// An account entry needs only its account's name. A folder entry must first pass the checked
// lookup, then takes the tree's label, or its file title when that is empty.
QString CAtabManeger::GetEntryDisplayName(int i) const
{
    if (i < 0 || i >= std::clamp(count, 0, kMaxTabEntries))
        return {};
    const QString& relative = path[size_t(i)];
    if (relative.size() < kMinEntryPathLength || !IsContainedEntryPath(relative))
        return {};
    const QString full = MakeDataFolderPath(relative);
    CAccountManeger& accounts = TheAccountManager();
    if (!IsFolderEntryPath(relative))
        return accounts.GetAccountName(accounts.GetAccountIndexOfFolder(full));
    if (accounts.GetAccountIndexOfFolderChecked(full, false) < 0)
        return {};
    const QString label = AccountServices().FolderTreeLabel(full, 0);
    return label.isEmpty() ? GetPathFileTitle(relative) : label;
}

QString CAtabManeger::GetEntryFolderPath(int i) const
{
    if (i < 0 || i >= std::clamp(count, 0, kMaxTabEntries))
        return {};
    const QString& relative = path[size_t(i)];
    if (!IsFolderEntryPath(relative) || !IsContainedEntryPath(relative))
        return {};
    const QString full = MakeDataFolderPath(relative);
    return TheAccountManager().GetAccountIndexOfFolderChecked(full, false) < 0 ? QString() : full;
}

int CAtabManeger::GetEntryAccountIndex(int i) const
{
    if (i < 0 || i >= std::clamp(count, 0, kMaxTabEntries))
        return -1;
    const QString& relative = path[size_t(i)];
    if (relative.size() < kMinEntryPathLength || !IsContainedEntryPath(relative))
        return -1;
    return TheAccountManager().GetAccountIndexOfFolder(MakeDataFolderPath(relative));
}

// Compacts both arrays in place. kept never exceeds i, so an entry is checked before its slot can
// be overwritten. With A, B, C and B gone, C moves from slot 2 to 1, slot 2 is cleared and count
// becomes 2.
void CAtabManeger::RemoveInvalidEntries()
{
    const int entries = std::clamp(count, 0, kMaxTabEntries);
    int kept = 0;
    for (int i = 0; i < entries; ++i) {
        const bool valid
            = IsFolderEntryPath(path[size_t(i)]) ? !GetEntryFolderPath(i).isEmpty() : GetEntryAccountIndex(i) >= 0;
        if (!valid)
            continue;
        if (kept != i) {
            path[size_t(kept)] = path[size_t(i)];
            position[size_t(kept)] = position[size_t(i)];
        }
        ++kept;
    }
    for (int i = kept; i < entries; ++i) {
        path[size_t(i)].clear();
        position[size_t(i)] = AccountFolderRef();
    }
    // Lowered only now, because the lookups in the loop refuse an index at or above count.
    count = kept;
}

int CAtabManeger::FindEntry(const QString& relativePath) const
{
    for (int i = 0; i < std::clamp(count, 0, kMaxTabEntries); ++i) {
        if (path[size_t(i)].compare(relativePath, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Works from the path alone, so it also serves a path that is not in the list.
QString MakeFolderDisplayName(const QString& relativePath)
{
    if (relativePath.size() < kMinEntryPathLength || !CAtabManeger::IsContainedEntryPath(relativePath))
        return {};
    CAccountManeger& accounts = TheAccountManager();
    if (!CAtabManeger::IsFolderEntryPath(relativePath))
        return accounts.GetAccountName(accounts.GetAccountIndexOfFolder(MakeDataFolderPath(relativePath)));
    return accounts.MakeTabEntryText(relativePath, true, 0);
}

// The field order here must match ReadSection. The count written is the clamped one, so it agrees
// with the number of entries that follow.
qsizetype CAtabManeger::WriteSection(DataFileWriter& out) const
{
    const qsizetype before = out.Size();
    const int entries = std::clamp(count, 0, kMaxTabEntries);
    out.WriteInt32(entries);
    for (int i = 0; i < entries; ++i) {
        const AccountFolderRef& entry = position[size_t(i)];
        out.WriteString(path[size_t(i)]);
        out.WriteInt32(entry.itemIndex);
        // An over-long id is dropped whole rather than cut, as a shortened id would name a
        // different item or none.
        out.WriteString(entry.itemId.size() > kTabEntryMaxItemIdLength ? QString() : entry.itemId);
        for (qint32 number : entry.viewPosition)
            out.WriteInt32(number);
    }
    return out.Size() - before;
}

qsizetype CAtabManeger::ReadSection(QByteArrayView bytes)
{
    DataFileReader in(bytes);
    const qint32 stored = in.ReadInt32();
    // Keeps the index within the fixed arrays whatever number the bytes hold.
    count = std::clamp<qint32>(stored, 0, kMaxTabEntries);
    for (int i = 0; i < count && in.Ok(); ++i) {
        AccountFolderRef& entry = position[size_t(i)];
        path[size_t(i)] = in.ReadString();
        entry.itemIndex = in.ReadInt32();
        entry.itemId = in.ReadString();
        for (qint32& number : entry.viewPosition)
            number = in.ReadInt32();
    }
    return in.Position();
}

qsizetype CAtabManeger::MeasureSection(QByteArrayView bytes, qsizetype remaining)
{
    // remaining is brought into 0 to bytes.size() first, because first() requires a length inside
    // the view.
    return MeasureForeignSection(ForeignSection::TabBar,
                                 bytes.first(std::clamp<qsizetype>(remaining, 0, bytes.size())));
}

// Entries hold relative paths while the reference holds a full one, so each folder path is
// expanded before the comparison. Account entries are passed over.
void CAtabManeger::UpdateEntryPosition(const AccountFolderRef& ref)
{
    for (int i = 0; i < std::clamp(count, 0, kMaxTabEntries); ++i) {
        if (!IsFolderEntryPath(path[size_t(i)])
            || MakeDataFolderPath(path[size_t(i)]).compare(ref.folder, Qt::CaseInsensitive) != 0)
            continue;
        AccountFolderRef& entry = position[size_t(i)];
        entry.itemIndex = ref.itemIndex;
        entry.itemId = ref.itemId;
        entry.viewPosition = ref.viewPosition;
        // The path names the folder; the rest of the reference means nothing to a tab.
        entry.folder.clear();
        entry.secondText.clear();
        entry.number1 = 0;
        entry.number2 = 0;
        return;
    }
}

CAtabManeger& TheAtabManager()
{
    static CAtabManeger manager;
    return manager;
}

void InstallAtabDataFileSection()
{
    // Static, because the address is handed over and must stay valid after this function returns.
    static AtabDataFileSection section;
    InstallDataFileSection(ForeignSection::TabBar, &section);
}
