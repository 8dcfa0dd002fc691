#pragma once
// The clipboard history: the last texts the editing windows put on the clipboard, shared by all of
// them for the life of the process (never saved). A ring of kClipSlots texts whose lengths together
// stay within kClipTotalLimit; the history paste commands walk it from the newest copy.
//
// Settings read: ClipHistory, MaxClipLength.

#include <QString>
#include <QStringView>

#include <array>

class CClipManeger {
public:
    static constexpr int kClipSlots = 30;
    // currentSlot's value while no entry is current.
    static constexpr int kNoSlot = kClipSlots;
    // The most code units all kept texts hold together.
    static constexpr qsizetype kClipTotalLimit = 0x100000;

    CClipManeger() { Clear(); }
    virtual ~CClipManeger() = default;

    // Keeps a copied text: 1 when kept (or when the history is off), 0 when it is longer than
    // MaxClipLength and so not kept. A text that would take the sum past kClipTotalLimit empties
    // the history first. The newest entry becomes the current one.
    int AddEntry(QStringView text);
    void Clear();
    qsizetype GetTotalLength() const;

    std::array<QString, kClipSlots> entries;
    int count = 0;
    int nextSlot = 0;
    int currentSlot = kNoSlot;

    // The current entry, and the steps of the history paste commands: Older (33025) walks from the
    // newest towards the oldest and wraps, Newer (33026) the other way. False when there is none.
    bool HasCurrent() const { return count != 0 && currentSlot != kNoSlot && currentSlot < count; }
    bool StepOlder();
    bool StepNewer();
};

// The process's history.
CClipManeger& TheClipManager();
