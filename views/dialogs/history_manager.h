#pragma once
// The navigation history of the mail window: the messages the user has read, so that the back and
// forward commands can return to them with the reading view placed as it was. One global history
// keeps the last kMaxHistoryEntries positions and a cursor; selections that the program makes by
// itself are kept out of it while a CHistorySkip lives.

#include "transport/account_history.h"

#include <array>

// The most positions the history keeps; the oldest goes when one more is recorded.
inline constexpr int kMaxHistoryEntries = 21;

// What the history asks of the mail window: its list, tree and reading view. The mail window's own
// are the default; tests give their own.
class HistoryTargets {
public:
    virtual ~HistoryTargets() = default;
    // The message list records the reading position it shows now (a push); false when there is
    // no list or it shows no message.
    virtual bool RecordCurrentPosition() = 0;
    // The entry's folder still holds, at its item index, a message with its id, subject and time.
    virtual bool CheckMessageAtIndex(const AccountFolderRef& entry) = 0;
    // Selects the entry's account, folder and message; a beep and false when it cannot.
    virtual bool ShowMessageInFolder(const AccountFolderRef& entry) = 0;
};

// The mail window's targets: TheRegList(), TheFolderTree() and the list's reading view.
HistoryTargets& MailWindowHistoryTargets();

class CHistoryManeger {
public:
    // Null: the mail window's targets.
    explicit CHistoryManeger(HistoryTargets* targets = nullptr);
    virtual ~CHistoryManeger() = default;
    CHistoryManeger(const CHistoryManeger&) = delete;
    CHistoryManeger& operator=(const CHistoryManeger&) = delete;

    // Records a position at the cursor, dropping the entries ahead of it; nothing while skipped.
    void Push(const AccountFolderRef& position);
    void Back();
    void Forward();
    // Shows entry index when its message is still there; 1 when shown.
    int Go(int index);
    void CopyEntry(int to, int from);
    int CanGoBack() const { return cursor_ > 0 ? 1 : 0; }
    int CanGoForward() const { return cursor_ < last_ ? 1 : 0; }

    int Cursor() const { return cursor_; }
    int Last() const { return last_; }
    const AccountFolderRef& Entry(int index) const { return entries_[size_t(index)]; }
    bool Skipping() const { return skip_ != 0; }

private:
    friend class CHistorySkip;

    HistoryTargets& targets_;
    qint32 skip_ = 0;
    std::array<AccountFolderRef, kMaxHistoryEntries> entries_;
    // At the newest position both are the number of entries; while moving in the history the
    // cursor is the entry shown and last the newest entry's index.
    qint32 cursor_ = 0;
    qint32 last_ = 0;
};

// The program's history.
CHistoryManeger& TheHistoryManager();

// Keeps the history from recording while it lives. It clears the flag when it ends, whatever the
// flag was before.
class CHistorySkip {
public:
    // Null: the program's history.
    explicit CHistorySkip(CHistoryManeger* history = nullptr);
    virtual ~CHistorySkip();
    CHistorySkip(const CHistorySkip&) = delete;
    CHistorySkip& operator=(const CHistorySkip&) = delete;

private:
    CHistoryManeger& history_;
};
