/*
 * Holds the user's extended menus in one shared manager and moves them between memory, the second
 * data file and a pop-up's rows. The two section classes pass writing and reading on to that
 * manager, while measuring goes to the free validating functions, which change nothing. Item texts
 * live apart from the menu records but share their indices, and the text writer takes its item
 * counts from the records. BuildExtMenuPopup must run before TrackExtMenuPopup, which shows
 * whatever rows were built last.
 */
#include "extensions/ext_menu_manager.h"

#include "foundation/program_data_file.h"
#include "foundation/second_data_file.h"

#include <algorithm>

namespace {

constexpr qsizetype kMinMenuSection = 13;
constexpr qsizetype kMinTextSection = 5;

// A menu count of 1 to 20 at the start.
bool MenuCountValid(qint32 count)
{
    return count >= 1 && count <= kMaxExtMenus;
}

// Adapter for the menus themselves: it owns no data, so a read changes the shared manager at once.
class ExtMenuSection : public DataFileSection {
public:
    qsizetype Write(DataFileWriter& out) override { return TheExtMenuManager().WriteMenuSection(out); }
    qsizetype Read(QByteArrayView data) override { return TheExtMenuManager().ReadMenuSection(data); }
    qsizetype Measure(QByteArrayView data) const override { return ValidateExtMenuSection(data, data.size()); }
};

// Adapter for the macro names, a section of its own with separate counts, so it can be read
// whether or not the menu section was.
class ExtMenuTextSection : public DataFileSection {
public:
    qsizetype Write(DataFileWriter& out) override { return TheExtMenuManager().WriteItemTextSection(out); }
    qsizetype Read(QByteArrayView data) override { return TheExtMenuManager().ReadItemTextSection(data); }
    qsizetype Measure(QByteArrayView data) const override { return ValidateExtMenuTextSection(data, data.size()); }
};

// A command text without its own mnemonic ("(&R)" or a lone "&"), so that the item's access key
// is the only one of the row.
QString WithoutMnemonic(const QString& text)
{
    // With "Open(&O)" the bracket at index 4 starts a match and i jumps over four characters,
    // leaving "Open"; "&File" becomes "File". The test of i + 3 against the size keeps the
    // look-ahead inside the text.
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'(' && i + 3 < text.size() && text[i + 1] == u'&' && text[i + 3] == u')') {
            i += 3;
            continue;
        }
        // A doubled "&" is how Qt shows a literal ampersand, so the pair is copied whole; dropping
        // one half would turn the other into a mnemonic.
        if (text[i] == u'&' && i + 1 < text.size() && text[i + 1] == u'&') {
            plain += u"&&";
            ++i;
            continue;
        }
        if (text[i] != u'&')
            plain += text[i];
    }
    return plain;
}

}  // namespace

void CExtMenuManeger::ResetMenu(int m)
{
    if (m < 0 || m >= kMaxExtMenus)
        return;
    // Record and texts are cleared together, as a name left behind would show up again once a
    // macro item took the same place.
    menus[size_t(m)] = ExtMenuRecord();
    itemTexts[size_t(m)].fill(QString());
}

QString CExtMenuManeger::GetMenuTitle(int m) const
{
    return m >= 0 && m < kMaxExtMenus ? menus[size_t(m)].title : QString();
}

quint32 CExtMenuManeger::GetMenuItemCommand(int m, int i) const
{
    // The stored count is capped at the array size before i is compared with it, so a count set
    // too high cannot lead past the commands.
    if (m < 0 || m >= kMaxExtMenus || i < 0
        || quint32(i) >= std::min<quint32>(menus[size_t(m)].count, kMaxExtMenuItems))
        return kExtMenuMacroItem;
    const quint32 command = menus[size_t(m)].commands[size_t(i)];
    // Macro items all store the same marker, so the position is added to tell them apart: item 5
    // of menu 2 gives 33300 + 40 + 5 = 33345. Item 0 of menu 0 gives 33300 itself, the same value
    // as the answer for a missing item.
    return command == kExtMenuMacroItem ? kExtMenuMacroItem + quint32(kMaxExtMenuItems * m + i) : command;
}

int CExtMenuManeger::GetItemCountAndFirstCommand(int m, quint32* first) const
{
    *first = 0;
    if (m < 0 || m >= kMaxExtMenus)
        return 0;
    const int count = int(std::min<quint32>(menus[size_t(m)].count, kMaxExtMenuItems));
    // The first item may be a separator, in which case first receives the separator value; first
    // is written on each path and must not be null.
    if (count > 0)
        *first = GetMenuItemCommand(m, 0);
    return count;
}

quint32 CExtMenuManeger::FindAccessKeyCommand(int m, quint8 key) const
{
    if (m < 0 || m >= kMaxExtMenus || key == 0)
        return 0;
    const ExtMenuRecord& menu = menus[size_t(m)];
    const quint32 count = std::min<quint32>(menu.count, kMaxExtMenuItems);
    // The first match wins when two items share a key. The result is the stored value, so a macro
    // item gives the bare marker 33300 and not the id GetMenuItemCommand makes for it.
    for (quint32 i = 0; i < count; ++i) {
        // The page stores a key as typed, and a letter's key press names it in upper case: "r"
        // is the R key (0x72 itself is F3's code, never meant by a typed "r").
        quint8 stored = menu.accessKeys[i];
        if (stored >= 'a' && stored <= 'z')
            stored = quint8(stored - 'a' + 'A');
        if (stored == key)
            return menu.commands[i];
    }
    return 0;
}

QString CExtMenuManeger::GetMacroItemName(int m, int i) const
{
    if (m < 0 || m >= kMaxExtMenus || i < 0 || i >= kMaxExtMenuItems)
        return {};
    const ExtMenuRecord& menu = menus[size_t(m)];
    // The marker is checked as well as the count, because a text may still lie in the slot of an
    // item that is no longer a macro.
    if (quint32(i) >= menu.count || menu.commands[size_t(i)] != kExtMenuMacroItem)
        return {};
    return itemTexts[size_t(m)][size_t(i)];
}

bool CExtMenuManeger::BuildExtMenuPopup(int m, const std::function<QString(quint32 command)>& commandText)
{
    // Cleared before the range check, so that a refused menu leaves no rows of an earlier one to
    // be shown.
    popup.clear();
    if (m < 0 || m >= kMaxExtMenus)
        return false;
    const ExtMenuRecord& menu = menus[size_t(m)];
    const int count = int(std::min<quint32>(menu.count, kMaxExtMenuItems));
    for (int i = 0; i < count; ++i) {
        const quint32 stored = menu.commands[size_t(i)];
        ExtMenuPopupItem item;
        if (stored == kExtMenuSeparator) {
            item.separator = true;
            popup.push_back(item);
            continue;
        }
        // The row sends the positional id for a macro, while the text below is chosen by the
        // stored value, which is what marks the item as a macro.
        item.command = GetMenuItemCommand(m, i);
        item.text = stored == kExtMenuMacroItem ? itemTexts[size_t(m)][size_t(i)]
                                                : (commandText ? commandText(stored) : QString());
        // With key 'R' a text "Open(&O)" becomes "Open(&R)". Without a key the text keeps the
        // mnemonic it came with.
        if (const quint8 key = menu.accessKeys[size_t(i)]; key != 0)
            item.text = WithoutMnemonic(item.text) + QStringLiteral("(&") + QChar(key) + u')';
        popup.push_back(item);
    }
    return !popup.empty();
}

qsizetype CExtMenuManeger::WriteMenuSection(DataFileWriter& out) const
{
    const qsizetype before = out.Size();
    // All the menus are written, empty ones too, so a menu's place in the file is its index.
    out.WriteInt32(kMaxExtMenus);
    for (const ExtMenuRecord& menu : menus) {
        const quint32 count = std::min<quint32>(menu.count, kMaxExtMenuItems);
        out.WriteString(menu.title);
        out.WriteInt32(qint32(menu.delay));
        out.WriteInt32(qint32(count));
        for (quint32 i = 0; i < count; ++i) {
            out.WriteInt32(qint32(menu.commands[i]));
            // The key is one byte after the four of the command; ValidateExtMenuSection counts on
            // these 5 bytes per item.
            const char key = char(menu.accessKeys[i]);
            out.WriteBytes(QByteArrayView(&key, 1));
        }
    }
    return out.Size() - before;
}

qsizetype CExtMenuManeger::ReadMenuSection(QByteArrayView bytes)
{
    DataFileReader in(bytes);
    // Clamping keeps the loops inside the arrays even for a damaged count. Menus past the stored
    // count keep what they held before the read.
    const qint32 stored = std::clamp(in.ReadInt32(), 0, kMaxExtMenus);
    for (int m = 0; m < stored && in.Ok(); ++m) {
        ExtMenuRecord& menu = menus[size_t(m)];
        menu.title = in.ReadString();
        menu.delay = quint32(in.ReadInt32());
        menu.count = quint32(std::clamp(in.ReadInt32(), 0, kMaxExtMenuItems));
        for (quint32 i = 0; i < menu.count && in.Ok(); ++i) {
            menu.commands[i] = quint32(in.ReadInt32());
            const QByteArrayView key = in.ReadBytes(1);
            // When the bytes end before the key, the item gets 0, which means no access key.
            menu.accessKeys[i] = key.isEmpty() ? 0 : quint8(key[0]);
        }
    }
    return in.Position();
}

qsizetype CExtMenuManeger::WriteItemTextSection(DataFileWriter& out) const
{
    const qsizetype before = out.Size();
    out.WriteInt32(kMaxExtMenus);
    for (int m = 0; m < kMaxExtMenus; ++m) {
        // The count comes from the menu record, and non-macro items are written too, so a text's
        // position matches its item's index.
        const quint32 count = std::min<quint32>(menus[size_t(m)].count, kMaxExtMenuItems);
        out.WriteInt32(qint32(count));
        for (quint32 i = 0; i < count; ++i)
            out.WriteString(itemTexts[size_t(m)][i]);
    }
    return out.Size() - before;
}

qsizetype CExtMenuManeger::ReadItemTextSection(QByteArrayView bytes)
{
    DataFileReader in(bytes);
    const qint32 stored = std::clamp(in.ReadInt32(), 0, kMaxExtMenus);
    for (int m = 0; m < stored && in.Ok(); ++m) {
        // The section's own count is used here, not the menu record's, so the two sections may be
        // read in either order.
        const qint32 count = std::clamp(in.ReadInt32(), 0, kMaxExtMenuItems);
        for (qint32 i = 0; i < count && in.Ok(); ++i)
            itemTexts[size_t(m)][size_t(i)] = in.ReadString();
    }
    return in.Position();
}

qsizetype ValidateExtMenuSection(QByteArrayView bytes, qsizetype size)
{
    // The size is clamped first, since taking more bytes than the view holds, or a negative
    // number, is not allowed.
    const QByteArrayView data = bytes.first(std::clamp<qsizetype>(size, 0, bytes.size()));
    if (data.size() < kMinMenuSection)
        return 0;
    DataFileReader in(data);
    const qint32 count = in.ReadInt32();
    if (!MenuCountValid(count))
        return 0;
    for (qint32 m = 0; m < count; ++m) {
        in.SkipString();
        in.ReadInt32();
        const qint32 items = in.ReadInt32();
        // The item count is checked before it is used as a length: a negative one would otherwise
        // reach ReadBytes.
        if (!in.Ok() || items < 0 || items > kMaxExtMenuItems)
            return 0;
        // Four bytes of command and one of key for each item, so 3 items skip 15 bytes.
        in.ReadBytes(5 * qsizetype(items));
        if (!in.Ok())
            return 0;
    }
    return in.Position();
}

qsizetype ValidateExtMenuTextSection(QByteArrayView bytes, qsizetype size)
{
    const QByteArrayView data = bytes.first(std::clamp<qsizetype>(size, 0, bytes.size()));
    if (data.size() < kMinTextSection)
        return 0;
    DataFileReader in(data);
    const qint32 count = in.ReadInt32();
    if (!MenuCountValid(count))
        return 0;
    for (qint32 m = 0; m < count; ++m) {
        const qint32 items = in.ReadInt32();
        if (!in.Ok() || items < 0 || items > kMaxExtMenuItems)
            return 0;
        // The loop runs at most 20 times because the count was checked above, so the reader's
        // state is looked at once after it.
        for (qint32 i = 0; i < items; ++i)
            in.SkipString();
        if (!in.Ok())
            return 0;
    }
    return in.Position();
}

CExtMenuManeger& TheExtMenuManager()
{
    static CExtMenuManeger manager;
    return manager;
}

void InstallExtMenuDataFileSections()
{
    // Static, because their addresses are handed over and must stay valid after this function
    // returns.
    static ExtMenuSection menuSection;
    static ExtMenuTextSection textSection;
    InstallDataFileASection(SecondFileSection::ExtendedMenusFirst, &menuSection);
    InstallDataFileASection(SecondFileSection::ExtendedMenusSecond, &textSection);
}
