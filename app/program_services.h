#pragma once
// The services the shell's job machinery reaches in the running program: the account table, the
// job bodies of the main frame, the outbox and the reserved-sending box through the mail manager,
// the message list of the mail window, and the real owners of the program data file's sections and
// of the transport's and shell's windows. The start-up installs them once, before the data file is
// read; the holder puts back what was installed before when it goes.
//
// What belongs to parts not built yet stays neutral here: board receives and posts, the composer's
// send bodies, macros and plug-ins answer with the failure or neutral value their interfaces
// document.

#include <memory>

class CTesmoApp;

class ProgramServices {
public:
    // Installs everything for the application; the mail window's list is looked up on each call.
    explicit ProgramServices(CTesmoApp& app);
    ~ProgramServices();
    ProgramServices(const ProgramServices&) = delete;
    ProgramServices& operator=(const ProgramServices&) = delete;

private:
    struct Installed;
    std::unique_ptr<Installed> installed_;
};

// The program's services, installed for as long as the holder lives.
std::shared_ptr<ProgramServices> InstallProgramServices(CTesmoApp& app);
