#pragma once
// The OK and Cancel buttons every dialog ends with, in the program's language: Qt's own standard
// buttons would read "Cancel" in a Japanese dialog. They carry the dialog ids IDOK and IDCANCEL
// as object names and are wired to the dialog's accept and reject (overrides included).

#include <initializer_list>

class QDialog;
class QDialogButtonBox;

QDialogButtonBox* MakeOkCancelButtons(QDialog* dialog);

class QPushButton;
class QWidget;

// The "ヘルプ(&H)" button: carries the control id as its object name and opens the help topic of
// the context number through the program's help hook.
QPushButton* MakeHelpButton(int id, int context, QWidget* parent);

class QCheckBox;
class QString;

// A check box carrying its control id as the object name (tests and keyboard journeys find it so).
QCheckBox* MakeCheckBox(int id, const QString& text, QWidget* parent);

class QLabel;

// The warning sign a question dialog shows beside its text (32 pixels, at the top), carrying its
// control id as the object name.
QLabel* MakeWarningIcon(int id, QWidget* parent);

class QSpinBox;

// A number edit with its up-down buddy, one control: the spin box carries the buddy's id as its
// object name and its edit the edit's id; the range is the buddy's.
QSpinBox* MakeNumberField(int editId, int spinId, int minimum, int maximum, QWidget* parent);

class QHBoxLayout;

// A row of controls from the left, after an indent, with the rest of the width left empty.
QHBoxLayout* LeftAlignedRow(std::initializer_list<QWidget*> widgets, int indent = 0);
