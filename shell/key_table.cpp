/*
 * Keeps a fixed array of shortcut entries, finds the one a key press means and runs it as a
 * command or a macro. The table starts with built-in defaults; a valid key file replaces them
 * whole, while a missing or refused one leaves them in place. Order matters, since a press takes
 * the first entry that fits. Beside the entries lie a compact copy of their key codes and a set of
 * used key bytes, which IndexKeys rebuilds after entries are added, deleted or read in, because
 * the scan of a press relies on both. Adding and deleting a single entry change memory alone, so
 * the caller saves.
 */
#include "shell/key_table.h"

#include "extensions/macro_flags.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/window_helpers_widgets.h"
#include "platform/messages.h"
#include "platform/virtual_keys.h"
#include "shell/frame_services.h"
#include "shell/main_frame.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <iterator>

using namespace Qt::StringLiterals;

// FindTranslatedEntry takes exactly 1 as editing, and its one-key rule asks for exactly 0.
int FolderLabelEditingFlag = 0;

namespace {

constexpr quint32 Menu = CAccTblManeger::kMenuCommandKey;
constexpr quint32 Extended = CAccTblManeger::kExtendedCommandKey;
constexpr quint16 Ctrl = CAccTblManeger::kCtrlHeld;
constexpr quint16 Shift = CAccTblManeger::kShiftHeld;
constexpr quint16 Alt = CAccTblManeger::kAltHeld;
// Function keys have consecutive codes, so F7 lies six after F1: 0x70 + 6 = 0x76.
constexpr quint32 kF7Key = VK_F1 + 6;
constexpr qsizetype kEntrySize = qsizetype(sizeof(KeyAssignment));
// A full table in the current form: 12 + 536 * 200 = 107212 bytes.
constexpr qsizetype kMaxKeyFileSize = CAccTblManeger::kKeyFileHeadSize + kEntrySize * CAccTblManeger::kMaxEntries;
// The older form's macro name field, in UTF-16 units.
constexpr int kOldMacroNameLength = 9;

// One row of the default table. It has no macro name, so a default can only be a menu or extended
// command.
struct DefaultKey {
    quint32 key;
    quint32 kind;
    quint16 modifiers;
    quint16 command;
};

// The table a first start uses, in its order.
constexpr DefaultKey kDefaultKeys[] = {
    {'A', Menu, Ctrl, 32803},
    {'C', Menu, Ctrl, 57634},
    {'C', Menu, Ctrl | Shift, 32805},
    {'C', Menu, Alt, 34408},
    {'E', Menu, Ctrl, 33734},
    {'F', Extended, Ctrl, 32790},
    {'G', Menu, Ctrl, 33111},
    {'L', Menu, Ctrl, 33082},
    {'M', Menu, Ctrl, 34685},
    {'N', Menu, Ctrl, 33089},
    {'N', Extended, Alt, 32850},
    {'O', Menu, Ctrl, 57601},
    {'P', Menu, Ctrl, 57607},
    {'P', Extended, Alt, 32792},
    {'R', Menu, Ctrl, 33091},
    {'Y', Menu, Ctrl, 57644},
    {'S', Menu, Ctrl, 33182},
    {'T', Menu, Ctrl, 33183},
    {'V', Menu, Ctrl, 57637},
    {CAccTblManeger::kSpaceKey, Extended, 0, CMainFrame::ID_READ_NEXT_UNREAD},
    {CAccTblManeger::kSpaceKey, Extended, Shift, CMainFrame::ID_READ_PREVIOUS_UNREAD},
    {kF7Key, Menu, 0, 32798},
    {kF7Key, Menu, Ctrl, 32799},
    {VK_INSERT, Menu, Ctrl, 57634},
    {VK_INSERT, Menu, Shift, 57637},
    {'X', Menu, Ctrl, 57635},
    {'X', Menu, Ctrl | Shift, 32804},
    {'Z', Menu, Ctrl, 57643},
    {VK_LEFT, Menu, Alt, 33777},
    {VK_RIGHT, Menu, Alt, 33776},
};

// Commands that were retired, and extended commands that became menu commands.
constexpr quint16 kRetiredCommands[] = {32814, 32833, 32780, 32881, 33736};
constexpr quint16 kNowMenuCommands[] = {33776, 33777, 57680, 33070, 57681};

// Ctrl+C, V, X and Z go to the folder-name edit box while a name is edited.
bool IsEditBoxKey(quint32 key)
{
    return key == 'C' || key == 'V' || key == 'X' || key == 'Z';
}

char16_t AsciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

// The stored name is read up to its NUL, so the field must be terminated; StoreMacroName and both
// entry readers see to that. Only A to Z are folded: "Sort" equals "SORT", while accented letters
// must match exactly.
bool SameNameIgnoringAsciiCase(const char16_t* stored, const QString& name)
{
    const QStringView storedName(stored);
    if (storedName.size() != name.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (AsciiLower(storedName[i].unicode()) != AsciiLower(name[i].unicode()))
            return false;
    }
    return true;
}

// The whole field is zeroed first, so no rest of a longer name reaches the key file. At most 261
// units are copied, which leaves the last one as the terminator; a longer name is cut.
void StoreMacroName(KeyAssignment& entry, QStringView name)
{
    std::fill(std::begin(entry.macroName), std::end(entry.macroName), u'\0');
    const qsizetype length = std::min<qsizetype>(name.size(), KeyAssignment::kMacroNameLength - 1);
    std::copy_n(name.utf16(), length, entry.macroName);
}

// Modifiers may hold Ctrl (1), Shift (2) and Alt (0x40) and no other bit. With Alt masked out the
// rest must be 0 to 3: 0x43 passes as 3, 0x04 fails.
bool ValidKindAndModifiers(quint32 kind, quint32 modifiers)
{
    return kind >= CAccTblManeger::kMenuCommandKey && kind <= CAccTblManeger::kExtendedCommandKey
           && (modifiers & ~quint32(Alt)) <= 3;
}

// Neither reader checks bounds; the caller must have made sure that the bytes from this offset are
// there.
quint32 ReadU32(QByteArrayView bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.data() + at);
}

quint16 ReadU16(QByteArrayView bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.data() + at);
}

// Reads one record of the current form field by field, so the result doesn't depend on the
// machine's byte order. The name starts at offset 12 and takes 2 * 262 = 524 bytes, which ends the
// record at 536. KeyFileImage writes the same offsets and must change together with this.
KeyAssignment EntryAt(QByteArrayView bytes, qsizetype at)
{
    KeyAssignment entry;
    entry.key = ReadU32(bytes, at);
    entry.kind = ReadU32(bytes, at + 4);
    entry.modifiers = ReadU16(bytes, at + 8);
    entry.command = ReadU16(bytes, at + 10);
    for (int i = 0; i < KeyAssignment::kMacroNameLength; ++i)
        entry.macroName[i] = ReadU16(bytes, at + 12 + 2 * i);
    // A name without its terminator ends at the field's end.
    entry.macroName[KeyAssignment::kMacroNameLength - 1] = u'\0';
    return entry;
}

// The older record has 16-bit fields throughout and a short name: 8 + 2 * 9 = 26 bytes. The values
// are widened into the current entry, so the next save writes them in the current form.
KeyAssignment OldEntryAt(QByteArrayView bytes, qsizetype at)
{
    KeyAssignment entry;
    entry.key = ReadU16(bytes, at);
    entry.kind = ReadU16(bytes, at + 2);
    entry.modifiers = ReadU16(bytes, at + 4);
    entry.command = ReadU16(bytes, at + 6);
    for (int i = 0; i < kOldMacroNameLength; ++i)
        entry.macroName[i] = ReadU16(bytes, at + 8 + 2 * i);
    // The older name may fill all nine units without a terminator, so one is set right behind
    // them.
    entry.macroName[kOldMacroNameLength] = u'\0';
    return entry;
}

// The name of a macro entry as the command line would accept it; a name that is no plain macro
// name (a path, a device) leaves the entry inert.
bool UsableMacroName(const QString& name)
{
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name == u".."_s || name == u"."_s)
        return false;
    return std::none_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x20; });
}

}  // namespace

CAccTblManeger::CAccTblManeger()
{
    ResetToDefaults();
}

// Only the entries are replaced; the key file stays as it is until someone saves. Each slot is
// cleared before it is filled, so no macro name of an earlier entry survives in it.
void CAccTblManeger::ResetToDefaults()
{
    count_ = 0;
    for (const DefaultKey& key : kDefaultKeys) {
        KeyAssignment& entry = entries_[count_++];
        entry = KeyAssignment{};
        entry.key = key.key;
        entry.kind = key.kind;
        entry.modifiers = key.modifiers;
        entry.command = key.command;
    }
    IndexKeys();
}

// Must run after each change that moves or adds entries, since FindTranslatedEntry looks at the
// full entry only where keys_ matches. The set knows just the low byte of a key: a hit means that
// an entry may fit, a miss that none can.
void CAccTblManeger::IndexKeys()
{
    usedKeyBytes_.reset();
    for (int i = 0; i < count_; ++i) {
        keys_[i] = quint16(entries_[i].key);
        usedKeyBytes_.set(keys_[i] & 0xFF);
    }
}

// A macro goes to the frame's macro runner even when a target is given; the target receives
// commands only.
bool CAccTblManeger::RunEntry(const KeyAssignment& entry, const std::function<void(int)>& target) const
{
    if (entry.kind == kMacroKey) {
        const QString name = QString::fromUtf16(entry.macroName);
        if (UsableMacroName(name))
            InstalledFrameMessageTargets().RunMacro(name);
        // The press counts as handled even if the name was unusable, so the key doesn't fall
        // through to a window.
        return true;
    }
    if (target)
        target(entry.command);
    else
        platform::SendFrameMessage(WM_COMMAND, quintptr(entry.command), 0);
    return true;
}

// Alt presses arrive as WM_SYSKEYDOWN with the context bit set, and all others as WM_KEYDOWN; any
// other message finds nothing. The tests that hold a key back for text editing sit inside the scan
// and skip the entry, so a held-back press ends in -1 and goes on to the window.
int CAccTblManeger::FindTranslatedEntry(const MSG& msg) const
{
    const bool altHeld = msg.message == WM_SYSKEYDOWN && (msg.lParam & kKeyContextAltBit) != 0;
    if (msg.message != WM_KEYDOWN && !altHeld)
        return -1;
    const quint16 key = quint16(msg.wParam);
    if (!usedKeyBytes_.test(key & 0xFF))
        return -1;
    const quint16 pressed = quint16((msg.ctrlHeld ? kCtrlHeld : 0) | (msg.shiftHeld ? kShiftHeld : 0));
    for (int i = 0; i < count_; ++i) {
        if (keys_[i] != key)
            continue;
        const KeyAssignment& entry = entries_[i];
        // An Alt press needs an entry with the Alt bit and the same Ctrl and Shift state:
        // Alt+Shift is 0x40 | 2 = 0x42. It never reaches the one-key rule below.
        if (altHeld) {
            if (key == kSpaceKey && FolderLabelEditingFlag == 1)
                continue;
            if (entry.modifiers == (kAltHeld | pressed))
                return i;
            continue;
        }
        // Without an installed callback the reading view counts as not being in mail-edit mode.
        const bool mailEdit = MailWindowActiveFlag == 1 && mailEditMode && mailEditMode();
        // Space is also typed text. Outside the mail window it is a shortcut only with Ctrl. In
        // the mail window it is held back while a folder name is edited, and without Ctrl also in
        // mail-edit mode.
        if (key == kSpaceKey) {
            if (MailWindowActiveFlag == 0 && !msg.ctrlHeld)
                continue;
            if (MailWindowActiveFlag == 1 && ((!msg.ctrlHeld && mailEdit) || FolderLabelEditingFlag == 1))
                continue;
        }
        if (msg.ctrlHeld && MailWindowActiveFlag == 1 && FolderLabelEditingFlag == 1 && IsEditBoxKey(key))
            continue;
        if (pressed == entry.modifiers)
            return i;
        // One-key action: a bare key stands for the same key with the chosen modifier. With
        // OneKeyActionType 1, a plain C matches the Ctrl+C entry. It is barred wherever the letter
        // could be typed text. As both tests run on each entry in turn, an earlier Ctrl entry wins
        // over a later one without modifiers.
        if (EnableOneKeyAction != 0 && pressed == 0 && entry.modifiers == OneKeyActionType && MailWindowActiveFlag == 1
            && FolderLabelEditingFlag == 0 && !mailEdit)
            return i;
    }
    return -1;
}

int CAccTblManeger::TranslateKey(const MSG& msg, const std::function<void(int)>& target)
{
    const int index = FindTranslatedEntry(msg);
    return index >= 0 && RunEntry(entries_[index], target) ? 1 : 0;
}

// Compares key and modifiers alone, with none of the editing or one-key rules of
// FindTranslatedEntry. The empty target sends a command to the main frame.
int CAccTblManeger::ExecuteKey(quint8 key, quint16 pressed)
{
    for (const KeyAssignment& entry : Entries()) {
        if (quint16(entry.key) == key && entry.modifiers == pressed)
            return RunEntry(entry, {}) ? 1 : 0;
    }
    return 0;
}

// Refuses a full table or a key already taken with the same modifiers, tells the user and returns
// 0 with the table unchanged. The kind isn't checked here, though ValidateKeyFile refuses a whole
// file over one kind outside 1 to 3.
int CAccTblManeger::AddKeyAssignment(int kind, quint32 key, quint16 modifiers, quint16 command,
                                     const QString& macroName)
{
    if (count_ >= kMaxEntries) {
        MessageBoxByStringId(IDS_KEY_TABLE_FULL, MB_OK);
        return 0;
    }
    if (const int taken = FindKeyEntryByKey(quint8(key), quint8(modifiers)); taken >= 0) {
        MessageBoxByStringId(IDS_KEY_ALREADY_ASSIGNED, MB_OK, GetEntryDescription(taken));
        return 0;
    }
    KeyAssignment& entry = entries_[count_];
    entry = KeyAssignment{};
    entry.key = key & 0xFF;
    entry.kind = quint32(kind);
    entry.modifiers = modifiers;
    if (quint32(kind) == kMacroKey)
        StoreMacroName(entry, macroName);
    else
        entry.command = command;
    ++count_;
    IndexKeys();
    return 1;
}

// Later entries move down one place, so their order stays but their indexes change; an index held
// from before is stale. An index out of range does nothing.
void CAccTblManeger::DeleteKeyEntry(int index)
{
    if (index < 0 || index >= count_)
        return;
    std::move(entries_ + index + 1, entries_ + count_, entries_ + index);
    --count_;
    IndexKeys();
}

// Macros are compared by name, the other kinds by command. To walk through all the keys of one
// command, pass the last result plus one as start; a negative start counts as 0.
int CAccTblManeger::FindKeyEntry(int kind, int start, quint32 command, const QString& macroName) const
{
    for (int i = std::max(start, 0); i < count_; ++i) {
        const KeyAssignment& entry = entries_[i];
        if (entry.kind != quint32(kind))
            continue;
        if (quint32(kind) == kMacroKey ? SameNameIgnoringAsciiCase(entry.macroName, macroName)
                                       : entry.command == command)
            return i;
    }
    return -1;
}

// The name is written only on a hit; with -1 it keeps what the caller had in it.
int CAccTblManeger::FindNextMacroEntry(int start, QString& name) const
{
    for (int i = std::max(start, 0); i < count_; ++i) {
        if (entries_[i].kind == kMacroKey) {
            name = QString::fromUtf16(entries_[i].macroName);
            return i;
        }
    }
    return -1;
}

int CAccTblManeger::FindKeyEntryByKey(quint8 key, quint8 modifiers) const
{
    for (int i = 0; i < count_; ++i) {
        if (quint8(entries_[i].key) == key && quint8(entries_[i].modifiers) == modifiers)
            return i;
    }
    return -1;
}

// Picks the one key to show for a command that has several. In the default table 57634 has Ctrl+C
// and Ctrl+Insert: the modifiers are equal, and code 67 beats 45, so Ctrl+C is chosen. For 57637,
// Ctrl+V stays ahead of Shift+Insert.
int CAccTblManeger::FindPreferredKeyEntry(quint32 command, int extended) const
{
    const quint32 kind = extended ? kExtendedCommandKey : kMenuCommandKey;
    int best = -1;
    for (int i = 0; i < count_; ++i) {
        const KeyAssignment& entry = entries_[i];
        if (entry.kind != kind || entry.command != command)
            continue;
        if (best < 0) {
            best = i;
            continue;
        }
        const KeyAssignment& candidate = entries_[best];
        // Equal modifiers: the higher key code. Otherwise no modifier before Ctrl, Ctrl before the
        // rest, Shift before Ctrl+Shift; an Alt key only when nothing else is there.
        const bool replaces
            = entry.modifiers == candidate.modifiers
                  ? entry.key > candidate.key
                  : entry.modifiers == 0 || (entry.modifiers == kCtrlHeld && candidate.modifiers != 0)
                        || ((candidate.modifiers & kAltHeld) && !(entry.modifiers & kAltHeld))
                        || (entry.modifiers == kShiftHeld && candidate.modifiers == (kCtrlHeld | kShiftHeld));
        if (replaces)
            best = i;
    }
    return best;
}

QString KeyFilePathFor(const QString& secondDataFilePath)
{
    // Too short to hold a three-letter extension. The empty path makes both loading and saving
    // return 0.
    if (secondDataFilePath.size() < 3)
        return {};
    return secondDataFilePath.left(secondDataFilePath.size() - 3) + u"key"_s;
}

int CAccTblManeger::ValidateKeyFile(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    // The older head is 16-bit size, 16-bit record count, then the tag. In the current form the
    // tag's place holds the low half of the entry count, so the marker at offset 8 is consulted as
    // well. At least 13 bytes are needed before these fields may be read.
    const bool oldForm = size >= 13 && ReadU16(bytes, 4) == kOldKeyFileTag && ReadU32(bytes, 8) != kKeyFileMarker;
    if (oldForm) {
        // Size and count in the head must both agree with the real length. Two records make 6 + 2
        // * 26 = 58 bytes; a file cut short or with bytes appended fails.
        if (size < 32 || ReadU16(bytes, 0) != size || (size - kOldKeyFileHeadSize) % kOldRecordSize != 0
            || ReadU16(bytes, 2) != (size - kOldKeyFileHeadSize) / kOldRecordSize)
            return 0;
        for (qsizetype at = kOldKeyFileHeadSize; at < size; at += kOldRecordSize) {
            if (!ValidKindAndModifiers(ReadU16(bytes, at + 2), ReadU16(bytes, at + 4)))
                return 0;
        }
        return 2;
    }
    // Saved after every key was deleted: a table without entries, not a broken file.
    if (size == kKeyFileHeadSize && ReadU32(bytes, 0) == kKeyFileHeadSize && ReadU32(bytes, 4) == 0
        && ReadU32(bytes, 8) == kKeyFileMarker)
        return 3;
    // The length test stands first, so that the head is read only when its bytes exist.
    if (size < kKeyFileHeadSize + kEntrySize || size > kMaxKeyFileSize || ReadU32(bytes, 0) != size
        || (size - kKeyFileHeadSize) % kEntrySize != 0 || ReadU32(bytes, 4) != (size - kKeyFileHeadSize) / kEntrySize
        || ReadU32(bytes, 8) != kKeyFileMarker)
        return 0;
    for (qsizetype at = kKeyFileHeadSize; at < size; at += kEntrySize) {
        if (!ValidKindAndModifiers(ReadU32(bytes, at + 4), ReadU16(bytes, at + 8)))
            return 0;
    }
    return 1;
}

int CAccTblManeger::LoadKeyFile()
{
    QFile file(keyFilePath_);
    if (keyFilePath_.isEmpty() || !file.open(QIODevice::ReadOnly))
        return 0;
    // Read one byte past the largest valid file: anything longer is refused unread.
    const QByteArray bytes = file.read(kMaxKeyFileSize + 1);
    // A failed read may have returned part of the file; it ends here without being reported as an
    // invalid one.
    if (file.error() != QFileDevice::NoError)
        return 0;
    const int form = ValidateKeyFile(bytes);
    if (form == 0) {
        MessageBoxByStringId(IDS_KEY_FILE_INVALID, MB_OK);
        return 0;
    }
    if (form == 3) {
        // The user's empty table replaces the defaults too, so deleted shortcuts don't come back
        // at the next start.
        count_ = 0;
        return 1;
    }
    const bool oldForm = form == 2;
    const qsizetype head = oldForm ? kOldKeyFileHeadSize : kKeyFileHeadSize;
    const qsizetype step = oldForm ? kOldRecordSize : kEntrySize;
    count_ = 0;
    // The older form's check sets no upper limit on records, so the entry limit here keeps the
    // array from overflowing; records past the 200th are dropped.
    for (qsizetype at = head; at + step <= bytes.size() && count_ < kMaxEntries; at += step)
        entries_[count_++] = oldForm ? OldEntryAt(bytes, at) : EntryAt(bytes, at);
    IndexKeys();
    return 1;
}

// Two entries give 12 + 2 * 536 = 1084 bytes. An empty table gives the bare head, which
// ValidateKeyFile accepts as form 3.
QByteArray CAccTblManeger::KeyFileImage() const
{
    QByteArray image(kKeyFileHeadSize + kEntrySize * count_, '\0');
    char* out = image.data();
    qToLittleEndian<quint32>(quint32(image.size()), out);
    qToLittleEndian<quint32>(quint32(count_), out + 4);
    qToLittleEndian<quint32>(kKeyFileMarker, out + 8);
    for (int i = 0; i < count_; ++i) {
        const KeyAssignment& entry = entries_[i];
        char* at = out + kKeyFileHeadSize + kEntrySize * i;
        qToLittleEndian<quint32>(entry.key, at);
        qToLittleEndian<quint32>(entry.kind, at + 4);
        qToLittleEndian<quint16>(entry.modifiers, at + 8);
        qToLittleEndian<quint16>(entry.command, at + 10);
        for (int c = 0; c < KeyAssignment::kMacroNameLength; ++c)
            qToLittleEndian<quint16>(quint16(entry.macroName[c]), at + 12 + 2 * c);
    }
    return image;
}

int CAccTblManeger::SaveKeyFile()
{
    // Written aside and renamed over the old file: a crash mid-write keeps the old keys.
    QSaveFile file(keyFilePath_);
    const QByteArray image = KeyFileImage();
    // The tests run from left to right, so the commit happens only after every byte was written.
    // Without it QSaveFile drops its temporary file.
    if (keyFilePath_.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(image) != image.size()
        || !file.commit()) {
        MessageBoxByStringId(IDS_KEY_FILE_WRITE_ERROR, MB_OK);
        return 0;
    }
    return 1;
}

void CAccTblManeger::RemoveMacroAssignments(const QString& name)
{
    bool removed = false;
    for (int i = 0; i < count_;) {
        if (entries_[i].kind == kMacroKey && SameNameIgnoringAsciiCase(entries_[i].macroName, name)) {
            // The next entry has moved into this place, so the index stays; stepping on would skip
            // it. The file is saved once after the loop, and only if something was removed.
            DeleteKeyEntry(i);
            removed = true;
        } else {
            ++i;
        }
    }
    if (removed)
        SaveKeyFile();
}

void CAccTblManeger::RemoveObsoleteAssignments()
{
    bool removed = false;
    for (int i = 0; i < count_;) {
        const KeyAssignment& entry = entries_[i];
        // Macro entries are left out, as their command field carries no meaning.
        const bool command = entry.kind == kMenuCommandKey || entry.kind == kExtendedCommandKey;
        const bool retired
            = command && std::ranges::find(kRetiredCommands, entry.command) != std::end(kRetiredCommands);
        // Only the extended form is outdated. The default Alt+Left entry has command 33777 as a
        // menu command and stays.
        const bool nowMenu = entry.kind == kExtendedCommandKey
                             && std::ranges::find(kNowMenuCommands, entry.command) != std::end(kNowMenuCommands);
        if (retired || nowMenu) {
            DeleteKeyEntry(i);
            removed = true;
        } else {
            ++i;
        }
    }
    if (removed)
        SaveKeyFile();
}

void CAccTblManeger::RemoveMissingMacroAssignments()
{
    RemoveObsoleteAssignments();
    // The macro folder's names come from the macro list; without it nothing is known missing.
    if (!macroNames)
        return;
    // An empty list, unlike an absent callback, means that no macro exists, and every macro entry
    // goes.
    const QStringList names = macroNames();
    bool removed = false;
    for (int i = 0; i < count_;) {
        const KeyAssignment& entry = entries_[i];
        const bool missing
            = entry.kind == kMacroKey && std::none_of(names.begin(), names.end(), [&](const QString& name) {
                  return SameNameIgnoringAsciiCase(entry.macroName, name);
              });
        if (missing) {
            DeleteKeyEntry(i);
            removed = true;
        } else {
            ++i;
        }
    }
    if (removed)
        SaveKeyFile();
}

// Built with the defaults on the first call. It has no key file path until SetKeyFilePath is
// called, which must come before loading or saving.
CAccTblManeger& TheAccTblManeger()
{
    static CAccTblManeger table;
    return table;
}
