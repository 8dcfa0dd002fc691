#pragma once
// The frame's input-method helpers for the editing windows: where the conversion window opens and
// which font the input method composes in. The window answers the input method's queries
// (inputMethodQuery) from what these set.

class QFont;
class QWidget;

// With a position (x and y not negative) and SpotConversionIME on, the conversion window opens
// at that point of the window; else the window's caret places it.
void SetImeConversionWindowPos(QWidget* window, int x, int y);
// With SetCompositionFont on, the input method composes in a copy of the font (null: the
// window's own font), as wide as its height makes it.
void SetImeCompositionFont(QWidget* window, const QFont* font);
