// The journeys: the program itself, started exactly as its main starts it, driven through its main
// window as a user drives it (UserDriver in tests/support), against the real Dovecot, Postfix and
// INN on loopback. One file per story; its steps read as the story does. Each story's key step
// leaves a picture of the main window in screenshots/journeys/ of the build folder.
//
// The rule for every later change that builds something a user can do: it adds its step to a
// journey, or a new journey, that fails before the change wires it into the program and passes
// after. A journey never installs a fake: if a step needs one, the program is not wired, and the
// journey waits (DISABLED_, with a line naming what it waits for) until it is.
//
// Where a step needs a process boundary (a kill, a second start, a command-line hand-over), the
// journey runs the built program instead (KORVI_PROGRAM).
//
// The wiring test beside the journeys checks, after the same start-up, that every seam of the
// program is installed by its owner or still listed as waiting for the part that will own it.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
