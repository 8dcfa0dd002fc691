#pragma once
// Space in the mail window's message list and reading view. The key table assigns it, unless the
// user changed that, the frame's reading commands: Space reads on (pages the message, then goes on
// to the next unread one), Shift+Space reads back. Composers never come here: they type blanks.

// Posts the command Space (with the modifiers held) runs to the main frame; false when it runs
// none (Ctrl held: the key table has no entry for it) and the caller pages by itself.
bool PostMailWindowSpaceCommand(bool shift, bool control);
