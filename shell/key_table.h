#pragma once
// The user's key table: each entry binds a key with Ctrl and Shift (and Alt) to a command of the
// mail window or the composer. Only the default table lives here so far; the key file and the
// pages that edit it come with the customisation sheet. The mail window's list and reading view
// offer Space to it before they read on by themselves.

#include <QtGlobal>

#include <span>

class QWidget;

// One entry of the table.
struct KeyAssignment {
    quint32 key = 0;        // virtual-key code
    quint32 kind = 0;       // kMenuCommandKey, kMacroKey or kExtendedCommandKey
    quint16 modifiers = 0;  // kCtrlHeld | kShiftHeld, plus kAltHeld
    quint16 command = 0;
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

    CAccTblManeger();
    virtual ~CAccTblManeger() = default;

    // Runs the first entry for the key whose modifiers equal the pressed Ctrl and Shift state
    // (kCtrlHeld | kShiftHeld; Alt plays no part): its command goes to the main frame. 1 when an
    // entry ran, else 0.
    int ExecuteKey(quint8 key, quint16 pressed);

    std::span<const KeyAssignment> Entries() const { return {entries_, size_t(count_)}; }

private:
    KeyAssignment entries_[kMaxEntries];
    int count_ = 0;
};

// The program's key table.
CAccTblManeger& TheAccTblManeger();

// The table's command keys held with Ctrl or Alt (find box, find next, find previous...) become
// keys of the window: each posts its command to the main frame as a menu item would. Keys without
// Ctrl or Alt stay with the pane that has the focus, which offers them to the table itself.
void InstallCommandKeys(QWidget& window);
