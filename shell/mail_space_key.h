#pragma once
// Space in the mail window's message list and reading view. The key table assigns it, unless the
// user changed that, the frame's reading commands: Space reads on (pages the message, then goes on
// to the next unread one), Shift+Space reads back. Composers never come here: they type blanks.

// Offers Space (with the modifiers held) to the key table, whose entry posts its command to the
// main frame; false when no entry takes it (Ctrl held: the defaults have none) and the caller
// pages by itself.
bool PostMailWindowSpaceCommand(bool shift, bool control);
