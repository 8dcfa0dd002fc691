#pragma once
// The program's message boxes. Every box of the program passes through the platform's modal hand-
// over; the start-up installs here how it is shown: on the screen, a box over the main frame with
// the buttons, icon and default button its flags ask for, waiting for the user's answer; or, for
// runs that nobody watches (a run that closes itself after a set time, tests), the console form,
// which writes the box to standard error and answers with its default button. The choice is made
// by the start-up, never left to a default.

#include "platform/modal.h"

#include <QString>

class QMessageBox;
class QWidget;

enum class MessageBoxForm { Screen, Console };

// The box as it is shown, not yet run: its buttons carry the program's answers (IDOK, IDYES...)
// through BoxAnswer.
QMessageBox* MakeScreenMessageBox(const QString& text, const QString& caption, unsigned flags, QWidget* parent);
// The program's answer for the button the user pressed (or Escape, the close button).
int BoxAnswer(const QMessageBox& box);
// Shows the box over the main frame (or over the dialog open on top of it) and waits. Without a
// widget application (a start that has not got that far, a console tool) the console form answers.
int RunScreenMessageBox(const QString& text, const QString& caption, unsigned flags);

// The chosen form, installed for as long as the holder lives; the one installed before comes back.
class InstalledMessageBoxes {
public:
    explicit InstalledMessageBoxes(MessageBoxForm form);
    ~InstalledMessageBoxes();
    InstalledMessageBoxes(const InstalledMessageBoxes&) = delete;
    InstalledMessageBoxes& operator=(const InstalledMessageBoxes&) = delete;

private:
    platform::MessageBoxRunner previous_;
};
