#pragma once
// The macro player as the start-up and the later starts reach it: a start-up macro, or one a
// later start names. The macro language is a later part of the program; until its owner installs
// itself no macro runs. The other steps of the start-up and the exit are the program's list of
// named steps (shell/program_steps.h). Tests install a recording one.

#include <QString>

class AppStartupNeighbours {
public:
    virtual ~AppStartupNeighbours() = default;
    virtual void RunMacro(const QString& name) { (void)name; }
};

// Null restores the neutral one. Returns the previous one.
AppStartupNeighbours* SetAppStartupNeighbours(AppStartupNeighbours* neighbours);
AppStartupNeighbours& TheAppStartupNeighbours();
