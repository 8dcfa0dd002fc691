#pragma once
// The user's key table: every shortcut of the mail window and of the composers. Each entry binds a
// key with Ctrl, Shift and Alt to a menu command, an extended command (one without a menu item) or
// a macro file. The table lives in its own key file beside the second data file, which the
// customisation pages and macro dialogs save after each change; the menus show each command's key
// after a tab. Key presses of the frames reach it through TranslateKey before any window sees them.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <bitset>
#include <functional>
#include <span>
#include <vector>

class QByteArray;
class QByteArrayView;
class QMenuBar;
class QWidget;
struct MSG;

// One entry, in memory as in the key file (536 bytes, little-endian).
struct KeyAssignment {
    static constexpr int kMacroNameLength = 262;
    quint32 key = 0;                            // virtual-key code; only the low 16 bits are compared
    quint32 kind = 0;                           // kMenuCommandKey, kMacroKey or kExtendedCommandKey
    quint16 modifiers = 0;                      // kCtrlHeld | kShiftHeld, plus kAltHeld
    quint16 command = 0;                        // 0 for a macro
    char16_t macroName[kMacroNameLength] = {};  // NUL-terminated (kMacroKey)
};
static_assert(sizeof(KeyAssignment) == 536);

// A command and its display text, as the name tables hold them.
struct CommandNameRecord {
    static constexpr int kTextLength = 81;
    quint16 command = 0;
    char16_t text[kTextLength] = {};
};

class CAccTblManeger {
public:
    // The kinds of an entry.
    static constexpr quint32 kMenuCommandKey = 1;
    static constexpr quint32 kMacroKey = 2;
    static constexpr quint32 kExtendedCommandKey = 3;
    // The modifier bits of an entry and of a pressed state.
    static constexpr quint16 kCtrlHeld = 1;
    static constexpr quint16 kShiftHeld = 2;
    static constexpr quint16 kAltHeld = 0x40;
    // The virtual-key code of the space bar.
    static constexpr quint8 kSpaceKey = 32;
    // The most entries the table holds.
    static constexpr int kMaxEntries = 200;
    // The key file: its head, the marker of the current form, and the older form's tag.
    static constexpr qsizetype kKeyFileHeadSize = 12;
    static constexpr quint32 kKeyFileMarker = 200;
    static constexpr quint16 kOldKeyFileTag = 0x0604;
    static constexpr qsizetype kOldKeyFileHeadSize = 6;
    static constexpr qsizetype kOldRecordSize = 26;
    // Messages: the file is refused, cannot be written; the table is full; the key is taken.
    static constexpr int IDS_KEY_FILE_INVALID = 59428;
    static constexpr int IDS_KEY_FILE_WRITE_ERROR = 59430;
    static constexpr int IDS_KEY_ALREADY_ASSIGNED = 59431;
    static constexpr int IDS_KEY_TABLE_FULL = 59432;

    CAccTblManeger();
    virtual ~CAccTblManeger() = default;

    // A key press of a frame: 1 when an entry ran (the press then reaches no window), else 0. The
    // command goes to the target when one is given (a composer frame), else to the main frame.
    int TranslateKey(const MSG& msg, const std::function<void(int)>& target = {});
    // The entry TranslateKey would run for the press, or -1; runs nothing.
    int FindTranslatedEntry(const MSG& msg) const;
    // The first entry for the key whose modifiers equal the pressed Ctrl and Shift state (Alt plays
    // no part) runs on the main frame. 1 when an entry ran, else 0.
    int ExecuteKey(quint8 key, quint16 pressed);

    int AddKeyAssignment(int kind, quint32 key, quint16 modifiers, quint16 command, const QString& macroName);
    void DeleteKeyEntry(int index);
    int FindKeyEntry(int kind, int start, quint32 command, const QString& macroName) const;
    int FindNextMacroEntry(int start, QString& name) const;
    int FindKeyEntryByKey(quint8 key, quint8 modifiers) const;
    int FindPreferredKeyEntry(quint32 command, int extended) const;

    // The key file: where it is, read (defaults kept when missing or refused), written aside and
    // renamed over the old one.
    void SetKeyFilePath(const QString& path) { keyFilePath_ = path; }
    const QString& KeyFilePath() const { return keyFilePath_; }
    int LoadKeyFile();
    int SaveKeyFile();
    // The file's bytes checked as the loader does: 1 current form, 2 older form, 3 no entry, 0 bad.
    static int ValidateKeyFile(QByteArrayView bytes);
    QByteArray KeyFileImage() const;

    void RemoveMacroAssignments(const QString& name);
    void RemoveObsoleteAssignments();
    void RemoveMissingMacroAssignments();

    // Command texts; empty when the id is in no table.
    QString GetCommandText(quint32 command, bool keepMnemonic) const;
    QString GetCommandTextWithKey(quint32 command, bool withKey) const;
    QString GetCommandDisplayText(quint32 command, bool keepMnemonic) const;
    QString GetEntryText(int row, bool keepMnemonic) const;
    QString GetCommandTextWithKey2(quint32 command, bool keepMnemonic, bool withKey) const;
    QString GetComposerMenuTextWithKey(quint32 command, bool fromTable) const;
    QString GetMailMenuTextWithKey(quint32 command, bool withPrefix, bool fromTable) const;
    QString GetMarkCommandText(quint32 command, bool keepMnemonic, bool withPrefix) const;
    QString GetAnyCommandText(quint32 command) const;
    QString GetEntryDescription(int index) const;

    // The menus: the name tables filled from the menu bars' items, and each item labelled with
    // its key after a tab. The menus are the mail window's and the composers' (one bar may serve both).
    void SetMenus(QMenuBar* mailMenu, QMenuBar* composerMenu);
    void FillMenuCommandTables();
    void RefreshToolCommandNames();
    void SetMenuKeyTexts(bool ownerDraw);
    void RefreshToolMenuKeyTexts();
    // Labels the items of a menu bar built later (a composer's) with their keys.
    void ApplyKeyTexts(QMenuBar& bar) const;

    std::span<const KeyAssignment> Entries() const { return {entries_, size_t(count_)}; }
    int Count() const { return count_; }
    std::span<const CommandNameRecord> MailMenuCommands() const { return mailMenuCommands_; }
    std::span<const CommandNameRecord> ComposerMenuCommands() const { return composerMenuCommands_; }
    std::span<const CommandNameRecord> MailExtCommands() const;
    std::span<const CommandNameRecord> ComposerExtCommands() const;
    // The default table, as a first start has it.
    void ResetToDefaults();

    // What the table asks of the windows above the shell, given by the program's wiring: whether
    // the reading view is in mail-edit mode, and the names of the macro folder's macros.
    std::function<bool()> mailEditMode;
    std::function<QStringList()> macroNames;

private:
    bool RunEntry(const KeyAssignment& entry, const std::function<void(int)>& target) const;
    QString MenuItemText(const QMenuBar* bar, quint32 command) const;

    // The low 16 bits of each entry's key, side by side: a press scans these, not the entries.
    void IndexKeys();

    KeyAssignment entries_[kMaxEntries];
    quint16 keys_[kMaxEntries] = {};
    // Which low key bytes any entry uses: most presses are no key of the table and stop here.
    std::bitset<256> usedKeyBytes_;
    int count_ = 0;
    QString keyFilePath_;
    std::vector<CommandNameRecord> mailMenuCommands_;
    std::vector<CommandNameRecord> composerMenuCommands_;
    QMenuBar* mailMenu_ = nullptr;
    QMenuBar* composerMenu_ = nullptr;
};

// The key file beside the second data file: its path with the last three characters "key".
QString KeyFilePathFor(const QString& secondDataFilePath);

// The key text of the entry ("Ctrl+Shift+C", "Alt+←", "F7", "テンキー +").
int MakeAccelKeyText(int index, QString& out);
QString MakeAccelKeyText(const KeyAssignment& entry);

// The 82 keys the key dialogs offer, and the six that depend on the keyboard layout.
std::span<const quint32> AssignableKeyCodes();
std::span<const quint32> LayoutKeyCodes();

QString GetMarkCommandPlaceholderText(quint32 command);
QString GetRecordMenuText(bool keepMnemonic);
int IsToolCommandId(quint32 command);
int GetToolNumber(quint32 command);
int IsMarkNavigationCommand(quint32 command);

// 1 while the folder tree edits a folder name in place: Ctrl+C, V, X, Z and Space reach the box.
extern int FolderLabelEditingFlag;

// The program's key table.
CAccTblManeger& TheAccTblManeger();

// What waits for a key before the table sees it (the extended menu's access key): given the event
// kind (ShortcutOverride, KeyPress or KeyRelease) and the virtual-key code (0 for a key without
// one), true when the key is taken. Alt keys never reach it.
using PendingKeySequence = std::function<bool(int eventType, int virtualKey)>;

// Every key press of the main frame and its children passes the pending sequence, then the table
// (an application event filter, never a dialog's keys). Returns the filter; it goes with the frame.
QObject* InstallKeyTranslation(QWidget& mainFrame, PendingKeySequence pending = {});
