#pragma once
// The main frame's jump window: a view window of the composition template that shows a file
// around a line (a quick-find result's hit), loading only the lines near it so that a line deep in
// a large message file shows at once.

#include <QString>

class CompositionTemplate;

// The lines around line (counted from 0): from 200 before it (0 for a line below 201),
// MbxGettedLineCount + 200 of them; a second jump inside the loaded lines only moves the caret.
// False when the file cannot be read (the window then goes) or no window opens.
bool ShowFileAtLineInJumpWindow(CompositionTemplate& compositions, const QString& path, qint64 line);
// The first line the jump window holds, or -1 without one.
qint64 JumpWindowFirstLine(const CompositionTemplate& compositions);
