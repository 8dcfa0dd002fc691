#pragma once
// What the stored-message services ask of the mail window: the folder tree, the message list and
// the reading view for showing a message, the view's edit mode for the view text, and the Esc key
// for the unread scans. The window installs its object; until then the defaults answer as if no
// window were there (nothing selected, not in edit mode, Esc never pressed).

#include <QString>

#include <atomic>

// Set to 1 when Esc stopped an unread scan; whoever started the navigation clears it.
extern std::atomic<int> UnreadScanAborted;

class StoredMessageViews {
public:
    virtual ~StoredMessageViews() = default;

    // The tree selects the folder; false when there is no tree or the folder cannot be selected.
    virtual bool SelectFolderInTree(const QString& folder)
    {
        (void)folder;
        return false;
    }
    // The list selects message n of the folder it shows; false without a list or such an item.
    virtual bool SelectMessageInList(int n)
    {
        (void)n;
        return false;
    }
    // The reading view places its caret there and scrolls to it; false when there is no view or it
    // does not take the place.
    virtual bool PlaceViewCaret(int line, int column, int third)
    {
        (void)line, (void)column, (void)third;
        return false;
    }
    // The reading view edits the message text itself.
    virtual bool IsMessageEditMode() { return false; }
    // The Esc key went down since the last call.
    virtual bool EscapePressed() { return false; }
    virtual void WarningBeep() {}
};

// Returns the previous one; null puts the defaults back.
StoredMessageViews* SetStoredMessageViews(StoredMessageViews* views);
StoredMessageViews& GetStoredMessageViews();
