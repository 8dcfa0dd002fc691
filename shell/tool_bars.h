#pragma once
// The main frame's bars by kind: the edit bar that carries the find box, the mail window's bar,
// and the spare bar kind the frame keeps; the find box and its edit field.

#include <QComboBox>
#include <QLineEdit>
#include <QToolBar>

// The edit bar: the composition's buttons and the find box.
class CToolStyleBar : public QToolBar {
public:
    using QToolBar::QToolBar;
};

// The mail window's bar.
class CWebToolBar : public QToolBar {
public:
    using QToolBar::QToolBar;
};

// A plain bar of the frame's own kind.
class CTesmoToolBar : public QToolBar {
public:
    using QToolBar::QToolBar;
};

// The find box's edit field.
class CCbxEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
};

// The find box on the edit bar: an editable list of the find history.
class CFindComboBox : public QComboBox {
public:
    explicit CFindComboBox(QWidget* parent) : QComboBox(parent) { setLineEdit(new CCbxEdit(this)); }
};
