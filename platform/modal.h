#pragma once
// Every modal message box and dialog of the program passes through RunModal. On the interface
// thread the request runs at once; from a worker thread it is handed to the interface thread and
// the worker waits for the answer, while the stop predicate can still end the wait. Tests install
// a hook that answers every request without a window.

#include <QString>
#include <functional>

namespace platform {

// Button sets, icons and answers keep the numbers the program's callers compare with.
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONHAND = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
    MB_SYSTEMMODAL = 0x1000,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

struct ModalRequest {
    enum class Kind { MessageBox, Dialog };
    Kind kind = Kind::MessageBox;
    QString text;  // message box text, or the dialog's class name
    QString caption;
    unsigned flags = 0;        // MB_ values for a message box
    std::function<int()> run;  // shows the window on the interface thread; empty for a box
};

using ModalHook = std::function<int(const ModalRequest&)>;

// Installs the hook that answers every request (tests); returns the previous one.
ModalHook SetModalHook(ModalHook hook);

// How a message box is shown when no hook is installed: the program installs a box on the screen,
// or the console form for runs nobody watches. Without either (library tests), the console form
// answers. Returns the runner installed before.
using MessageBoxRunner = std::function<int(const QString& text, const QString& caption, unsigned flags)>;
MessageBoxRunner SetMessageBoxRunner(MessageBoxRunner runner);
// The console form: the caption and text go to standard error, the default button answers.
int ConsoleMessageBox(const QString& text, const QString& caption, unsigned flags);

// Polled while a worker waits for the interface thread (for a box, or for any other hand-over);
// true ends the wait, a box's with IDCANCEL.
void SetModalStopPredicate(std::function<bool()> stopRequested);

int RunModal(const ModalRequest& request);
// RunModal of a dialog request: run shows the dialog named className and gives its answer.
int RunModalDialog(const QString& className, std::function<int()> run);
int ShowMessageBox(const QString& text, const QString& caption, unsigned flags);

// The default answer of a box: the first button, the second with MB_DEFBUTTON2, the third with
// MB_DEFBUTTON3 (where the box has three).
int DefaultAnswer(unsigned flags);

}  // namespace platform
