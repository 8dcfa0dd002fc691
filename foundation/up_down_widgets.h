#pragma once
// The up-down buddy of a number field: a small pair of arrows beside an edit box that counts the
// box's number up and down within a range. The box stays a plain edit, so the dialog still sees
// (and refuses) what the user typed; the arrows only follow a number in their range.

class QLineEdit;
class QScrollBar;

// Makes the arrows for edit (object name spinId), within min..max; up counts up. Parent them by
// placing them in a layout beside the edit.
QScrollBar* MakeUpDownBuddy(QLineEdit* edit, int spinId, int min, int max);
