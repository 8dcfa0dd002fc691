/*
 * Turns lists of command ids into the message list's and the text windows' right-button menus and
 * keeps those lists in the second data file. A builder looks up each id's text, sets its access
 * key and names the action after the id; TrackPopup() opens that menu and reads the command back
 * from the name. Ids and keys are parallel vectors matched by position. Both menus share one
 * pointer, so the wanted menu must be the last one built before tracking. The id sections need
 * reading before the key section, which is fitted to the lists' current lengths.
 */
#include "shell/popup_manager.h"

#include "shell/menu_item_texts.h"

#include "foundation/mailer_settings.h"
#include "foundation/program_data_file.h"
#include "foundation/second_data_file.h"
#include "mail/move_manager.h"
#include "mail/move_menu_widgets.h"
#include "resources/menu_table.h"
#include "shell/key_table.h"
#include "transport/news_url.h"

#include <QAction>
#include <QByteArrayView>
#include <QMenu>
#include <QPoint>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr unsigned Separator = CPopupManeger::kSeparator;

// The list's menu as a first start has it.
constexpr unsigned kDefaultListIds[] = {
    33091,     33092,     Separator, CPopupManeger::kMoveSubmenuCommand,
    Separator, 33093,     34373,     Separator,
    33126,     Separator, 34486,     33171,
    35234,     35283,     Separator, 33131,
    Separator, 33116,     33117,     Separator,
    33170,
};
// ApplyListAccessKey() recognises the default menu by this count, so table and constant have to
// change together.
static_assert(std::size(kDefaultListIds) == CPopupManeger::kDefaultListCount);

// The text windows' menu as a first start has it: undo, redo, cut, copy, paste.
constexpr unsigned kDefaultEditorIds[] = {57643, 57644, Separator, 57635, 57634, 57637};

// The editing commands the text windows' menu offers by default, for when the composer's name
// table is not filled yet (no menu bar built).
struct EditCommandText {
    unsigned command;
    const char16_t* text;
};
constexpr EditCommandText kEditCommandTexts[] = {
    {57643, u"アンドゥ(&U)"}, {57644, u"リドゥ(&R)"},   {57635, u"切り取り(&T)"},
    {57634, u"コピー(&C)"},   {57637, u"貼り付け(&P)"},
};

QString MenuTableText(unsigned command)
{
    // The main menu's wording wins; the small table below answers only for editing commands not
    // found there with a text. An unknown command gives an empty string.
    for (const MenuEntry& entry : MainMenuTable()) {
        if (entry.kind == MenuEntryKind::Command && unsigned(entry.id) == command && entry.text)
            return QString::fromUtf16(entry.text);
    }
    for (const EditCommandText& entry : kEditCommandTexts) {
        if (entry.command == command)
            return QString::fromUtf16(entry.text);
    }
    return {};
}

QString EditorCommandText(unsigned command)
{
    // The first source with a text wins: the composer's name table, its text with key, then the
    // fixed tables.
    QString text = TheAccTblManeger().GetCommandText(command, true);
    if (text.isEmpty())
        text = TheAccTblManeger().GetCommandTextWithKey(command, false);
    return text.isEmpty() ? MenuTableText(command) : text;
}

// Layout: a 32-bit count, then 32 bits for each id, so the six default editor entries take 4 + 4 *
// 6 = 28 bytes. A separator is written as -1 and becomes kSeparator again through the unsigned
// cast in ReadIds().
qsizetype WriteIds(DataFileWriter& out, const std::vector<unsigned>& ids)
{
    const qsizetype start = out.Size();
    out.WriteInt32(qint32(ids.size()));
    for (const unsigned id : ids)
        out.WriteInt32(qint32(id));
    return out.Size() - start;
}

qsizetype ReadIds(QByteArrayView data, std::vector<unsigned>& ids)
{
    // The whole section is checked before the list is cleared, so refused data leaves the present
    // entries in place.
    const qsizetype length = CPopupManeger::ValidateIds(data);
    if (length == 0)
        return 0;
    DataFileReader in(data);
    // ValidateIds() lets a negative count through as an empty list of 4 bytes; the clamp reads it
    // the same way.
    const qint32 count = std::max(in.ReadInt32(), 0);
    ids.clear();
    for (qint32 i = 0; i < count; ++i)
        ids.push_back(unsigned(in.ReadInt32()));
    return length;
}

QString ApplyKey(const QString& text, unsigned id, const std::vector<unsigned>& ids, const std::vector<quint8>& keys)
{
    if (text.isEmpty() || ids.empty() || id == Separator)
        return text;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (ids[i] != id)
            continue;
        // Only the first entry of an id counts.
        const quint8 key = i < keys.size() ? keys[i] : 0;
        if (key == 0)
            return text;
        QString changed = text;
        return ReplaceMenuAccessKey(changed, QChar(char16_t(key)));
    }
    return text;
}

// Puts the entry's access key on its item.
void AddItem(QMenu& menu, unsigned id, const QString& text, quint8 key)
{
    QString shown = text;
    if (key != 0)
        shown = ReplaceMenuAccessKey(shown, QChar(char16_t(key)));
    // The object name carries the command id; TrackPopup() gets its result from it.
    menu.addAction(shown)->setObjectName(QString::number(id));
}

// Adapts three functions of the manager to the data file's section interface. They are template
// arguments, so each section is its own class without state, and the manager is fetched anew at
// each call.
template <qsizetype (CPopupManeger::*WriteFn)(DataFileWriter&) const,
          qsizetype (CPopupManeger::*ReadFn)(QByteArrayView), qsizetype (*MeasureSection)(QByteArrayView)>
class PopupSection final : public DataFileSection {
public:
    qsizetype Write(DataFileWriter& out) override { return (ThePopupManager().*WriteFn)(out); }
    qsizetype Read(QByteArrayView data) override { return (ThePopupManager().*ReadFn)(data); }
    qsizetype Measure(QByteArrayView data) const override { return MeasureSection(data); }
};

}  // namespace

QString MailCommandDisplayText(unsigned command)
{
    const CAccTblManeger& table = TheAccTblManeger();
    QString text = table.GetCommandDisplayText(command, true);
    if (text.isEmpty())
        text = table.GetCommandTextWithKey2(command, true, false);
    return text.isEmpty() ? MenuTableText(command) : text;
}

CPopupManeger::CPopupManeger()
{
    ResetListDefaults();
    ResetEditorDefaults();
}

// The QPointer turns null when a parent has already destroyed the menu, so it is not deleted
// twice.
CPopupManeger::~CPopupManeger()
{
    // A menu built without a parent is this manager's own.
    if (menu_ && menu_->parent() == nullptr)
        delete menu_;
}

int CPopupManeger::ResetListDefaults()
{
    listIds.assign(std::begin(kDefaultListIds), std::end(kDefaultListIds));
    // One key slot for each id; 0 means that the entry has no key of its own.
    listKeys.assign(listIds.size(), 0);
    return int(listIds.size());
}

int CPopupManeger::ResetEditorDefaults()
{
    editorIds.assign(std::begin(kDefaultEditorIds), std::end(kDefaultEditorIds));
    editorKeys.assign(editorIds.size(), 0);
    return int(editorIds.size());
}

QMenu* CPopupManeger::BuildPopupMenu(QWidget* parent)
{
    // Either builder destroys the menu last built, whichever kind it was, so pointers returned
    // earlier must not be used after this.
    delete menu_;
    menu_ = new CSelfMenu(CSelfMenu::kEditorMenu, parent);
    menu_->setObjectName(u"editor-popup"_s);
    for (size_t i = 0; i < editorIds.size(); ++i) {
        const unsigned id = editorIds[i];
        if (id == kSeparator)
            menu_->addSeparator();
        else
            AddItem(*menu_, id, EditorCommandText(id), i < editorKeys.size() ? editorKeys[i] : 0);
    }
    return menu_;
}

QMenu* CPopupManeger::BuildListPopupMenu(QWidget* parent)
{
    delete menu_;
    menu_ = new CSelfMenu(CSelfMenu::kListMenu, parent);
    menu_->setObjectName(u"list-popup"_s);
    for (size_t i = 0; i < listIds.size(); ++i) {
        const unsigned id = listIds[i];
        // The vectors are public and may differ in length; an entry without a key slot counts as
        // having key 0.
        const quint8 key = i < listKeys.size() ? listKeys[i] : 0;
        if (id == kSeparator) {
            menu_->addSeparator();
        } else if (id == kMoveSubmenuCommand) {
            CMoveManeger& moves = TheMoveManager();
            moves.BuildMenu();
            // addMenu() does not take ownership, so the submenu is released from its smart pointer
            // here; otherwise it would be gone at the end of this statement.
            QMenu* submenu = MakeMoveMenu(moves, menu_).release();
            QString title = GetPseudoItemText(kMoveOrCopyPseudoItem);
            if (key != 0)
                title = ReplaceMenuAccessKey(title, QChar(char16_t(key)));
            submenu->setTitle(title);
            menu_->addMenu(submenu)->setObjectName(QString::number(id));
        } else {
            AddItem(*menu_, id, MailCommandDisplayText(id), key);
        }
    }
    return menu_;
}

int CPopupManeger::TrackPopup(int x, int y, QWidget* owner, bool listMenu)
{
    if (!menu_)
        return 0;
    (void)owner;
    // These are the manager's own Tracking values (editor 1, list 2). CSelfMenu numbers its kinds
    // the other way round (list 1, editor 2), so the two must not be mixed.
    tracking_ = listMenu ? kListMenu : kEditorMenu;
    // exec() blocks until the menu closes and can also return an action from the submenu. The
    // result is then that action's own name as a number, or 0 if it is not numeric.
    const QAction* chosen = menu_->exec(QPoint(x, y));
    tracking_ = kIdle;
    return chosen ? chosen->objectName().toInt() : 0;
}

int CPopupManeger::IsTrackingEditorMenu(const QMenu* menu) const
{
    // The menu outlives its closing, so the pointer alone would not tell that it is open; the
    // state is set only around exec().
    return tracking_ == kEditorMenu && menu && menu == menu_.data() ? 1 : 0;
}

int CPopupManeger::IsTrackingListMenu(const QMenu* menu) const
{
    return tracking_ == kListMenu && menu && menu == menu_.data() ? 1 : 0;
}

QString CPopupManeger::ApplyEditorAccessKey(const QString& text, unsigned id, int itemCount) const
{
    (void)itemCount;
    return ApplyKey(text, id, editorIds, editorKeys);
}

// With 21 items the id 0xFFFFFFFF is looked up as 34251, the move submenu; with any other count it
// stays a separator and the text comes back unchanged.
QString CPopupManeger::ApplyListAccessKey(const QString& text, unsigned id, int itemCount) const
{
    // The move submenu has no id of its own in the menu: with the default count it stands for it.
    if (id == kSeparator && itemCount == kDefaultListCount)
        id = kMoveSubmenuCommand;
    return ApplyKey(text, id, listIds, listKeys);
}

// Returns the bytes the section takes, or 0 when it is refused, and stores nothing. A count of 21
// needs 4 + 84 = 88 bytes, so 87 are refused, while longer data is accepted and its rest ignored.
qsizetype CPopupManeger::ValidateIds(QByteArrayView data)
{
    DataFileReader in(data);
    const qint32 count = in.ReadInt32();
    if (!in.Ok() || count > kMaxEntries)
        return 0;
    const qsizetype needed = 4 + 4 * qsizetype(std::max(count, 0));
    return needed > data.size() ? 0 : needed;
}

// Walks two runs of key bytes, each behind its own count. Runs of 6 and 21 keys measure 4 + 6 + 4
// + 21 = 35 bytes.
qsizetype CPopupManeger::ValidateKeys(QByteArrayView data)
{
    DataFileReader in(data);
    const qint32 first = in.ReadInt32();
    if (!in.Ok() || first > kMaxEntries)
        return 0;
    in.ReadBytes(std::max(first, 0));
    const qint32 second = in.ReadInt32();
    if (!in.Ok() || second > kMaxEntries)
        return 0;
    in.ReadBytes(std::max(second, 0));
    // The second run is read after the last check, so the reader's state is asked once more.
    return in.Ok() ? in.Position() : 0;
}

qsizetype CPopupManeger::WriteEditorIds(DataFileWriter& out) const
{
    return WriteIds(out, editorIds);
}

qsizetype CPopupManeger::WriteListIds(DataFileWriter& out) const
{
    return WriteIds(out, listIds);
}

qsizetype CPopupManeger::WriteKeys(DataFileWriter& out) const
{
    const qsizetype start = out.Size();
    // Editor first, then list: ReadKeys() depends on the same order, as nothing in the data tells
    // the runs apart.
    for (const auto* keys : {&editorKeys, &listKeys}) {
        out.WriteInt32(qint32(keys->size()));
        out.WriteBytes(QByteArrayView(reinterpret_cast<const char*>(keys->data()), qsizetype(keys->size())));
    }
    return out.Size() - start;
}

qsizetype CPopupManeger::ReadEditorIds(QByteArrayView data)
{
    const qsizetype length = ReadIds(data, editorIds);
    // Keeps the two vectors equally long: surplus keys are dropped and new entries get 0. Keys
    // stay at their position and do not follow an id that moved.
    if (length)
        editorKeys.resize(editorIds.size(), 0);
    return length;
}

qsizetype CPopupManeger::ReadListIds(QByteArrayView data)
{
    const qsizetype length = ReadIds(data, listIds);
    if (length)
        listKeys.resize(listIds.size(), 0);
    return length;
}

qsizetype CPopupManeger::ReadKeys(QByteArrayView data)
{
    const qsizetype length = ValidateKeys(data);
    if (length == 0)
        return 0;
    DataFileReader in(data);
    // The sections of ids say how many entries there are; the key counts only how many bytes follow.
    for (auto* keys : {&editorKeys, &listKeys}) {
        const qint32 count = std::max(in.ReadInt32(), 0);
        const QByteArrayView bytes = in.ReadBytes(count);
        const size_t entries = keys->size();
        // With 6 entries, a run of 4 bytes fills the first four and leaves two at 0. Of a run of
        // 10 the last four are dropped, but they have been read, so the next count is still found
        // at its place.
        keys->assign(entries, 0);
        for (size_t i = 0; i < entries && qsizetype(i) < bytes.size(); ++i)
            (*keys)[i] = quint8(bytes[qsizetype(i)]);
    }
    return length;
}

CPopupManeger& ThePopupManager()
{
    static CPopupManeger manager;
    return manager;
}

void InstallPopupMenuDataFileSections()
{
    // The sections are static because their addresses are handed over for use after this function
    // returns.
    static PopupSection<&CPopupManeger::WriteEditorIds, &CPopupManeger::ReadEditorIds, &CPopupManeger::ValidateIds>
        editor;
    static PopupSection<&CPopupManeger::WriteListIds, &CPopupManeger::ReadListIds, &CPopupManeger::ValidateIds> list;
    static PopupSection<&CPopupManeger::WriteKeys, &CPopupManeger::ReadKeys, &CPopupManeger::ValidateKeys> keys;
    InstallDataFileASection(SecondFileSection::ContextMenusFirst, &editor);
    InstallDataFileASection(SecondFileSection::ContextMenusSecond, &list);
    InstallDataFileASection(SecondFileSection::ContextMenusThird, &keys);
}
