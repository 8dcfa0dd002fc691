#pragma once
// A page of the customize dialog: a child window the dialog creates the first time its item is
// chosen, shows in its frame and hides when another item is chosen. Before the page is left (another
// item, OK) the dialog asks it whether it may be: the page checks its controls and stores them into
// its members, or refuses (after its own beep and focus) and stays shown. The opener fills the
// members before the dialog runs and reads them back after OK.

#include <QList>
#include <QWidget>

class QPushButton;

class CustomizePage : public QWidget {
public:
    using QWidget::QWidget;

    // Puts the members into the controls: the page's window is being created.
    virtual void OnInitDialog() = 0;
    // 1: the page may be left, its members hold the controls; 0: it stays.
    virtual int OnValidatePage() = 0;
    // The buttons that Enter presses while they have the focus, instead of closing the dialog.
    virtual QList<QPushButton*> ActionButtons() const { return {}; }
};
