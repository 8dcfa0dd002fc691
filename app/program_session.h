#pragma once
// One run of the program between the application object's making and its event loop's end: the
// keyring as the passwords' store, the application object's start-up from a command-line text, the
// optional close after some seconds (with the window's dump), and the shut-down. The program's
// main and the journey tests both start through it, so the tests run what the program runs.
//
// KORVI_CLOSE_AFTER_SECONDS=N closes the main window by its normal close after N seconds (the
// offscreen runs of ./run.sh and the end-to-end test); such a run has nobody to answer a box, so its
// message boxes go to the console and take their default buttons. With it, KORVI_DUMP_AT_CLOSE=<folder> writes
// just before that close what the tests check of the window: the message list's rows as text
// ("message_list.txt", UTF-8, one line per row, its text columns separated by tabs), the windows
// ("windows.txt", UTF-8, tab-separated: a line "main window", shown|minimized|hidden,
// active|inactive; then per open composition "composition", its To addresses joined by ", ", its
// subject, active|inactive for the main window's active child) and a picture of the main window
// ("main_window.png").

#include "app/tesmo_app.h"
#include "platform/secret_store.h"

#include <QString>

class ProgramSession {
public:
    // commandLineText: the arguments after the program's name as one text; empty takes the
    // running program's own arguments. A QApplication must exist.
    explicit ProgramSession(QString commandLineText = QString());
    ~ProgramSession();
    ProgramSession(const ProgramSession&) = delete;
    ProgramSession& operator=(const ProgramSession&) = delete;

    // The start-up; false when the program must not run (it has been shut down already then).
    bool Start();
    // The shut-down after the event loop; the exit code. Once only; the destructor ends a
    // session still started.
    int End();

    bool Started() const { return started_; }
    CTesmoApp& App() { return app_; }

private:
    // KORVI_CLOSE_AFTER_SECONDS, or -1 when the run does not close itself.
    static int CloseAfterSeconds();
    void ArmCloseAfterSeconds();

    // The accounts' passwords go to the desktop's keyring whenever it answers.
    platform::KeychainSecretStore keyring_;
    platform::ScopedSecretStore keyringInstalled_{&keyring_};
    CTesmoApp app_;
    bool started_ = false;
};

// Writes the message list's rows, the windows and a picture of the main window into folder.
void DumpMainWindow(const QString& folder);
