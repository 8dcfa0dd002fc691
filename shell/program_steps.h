#pragma once
// The steps of the program's start-up and exit that belong to the parts above the shell, as one
// ordered list of named steps. Each part registers its own steps in the program's wiring root when
// it is built; the start-up and the frame's close run the list's steps at their places, and a step
// no part has registered yet is simply not in the list: nothing runs there, and the list says so.
// Tests register recording steps.

#include <functional>
#include <vector>

enum class ProgramStep {
    // The start-up, in its order.
    LoadKeyTable,       // the key table's own file beside the second data file
    LoadCabinet,        // the workspace file
    LayOutMailWindow,   // the mail window laid out in the main frame once it is open
    BuildMenus,         // the mark pop-ups, the key table applied, user tools, New sub-menus, help links
    BuildAddressIndex,  // the address books' index, once the books and the settings are there
    StartPgp,
    LoadPlugins,
    LoadSpellChecker,
    AddToolBarTips,
    // The main frame's close (and the end of the session), in its order.
    SaveReadingPosition,     // the message list keeps its reading position
    SaveCabinet,             // the workspace file
    EmptyTrashAtExit,        // the trash folders, when the exit setting and its schedule say so
    DeleteEditorWorkFiles,   // every file of the external editors' work folder
    SaveRecordedOperations,  // the operations recorded so far, as a macro
    FlushListCache,          // the message list's cache written
    // The exit after the close.
    EndPgp,
    UnloadPlugins,
    UnloadSpellChecker,
};

// The step's name as the wiring test and the logs write it ("EmptyTrashAtExit").
const char* ProgramStepName(ProgramStep step);
// Every step, in the list's order.
std::vector<ProgramStep> AllProgramSteps();

class ProgramSteps {
public:
    using Body = std::function<void()>;

    // Registers the step's body (empty: takes the step out of the list); returns the one
    // registered before, empty when the step was not in the list.
    Body Register(ProgramStep step, Body body);
    bool Has(ProgramStep step) const;
    // Runs the step; false, with nothing run, when no part registered it.
    bool Run(ProgramStep step) const;
    // The registered steps in the list's order.
    std::vector<ProgramStep> Registered() const;

private:
    std::vector<Body> bodies_;
};

// The program's list. Used on the interface thread only.
ProgramSteps& TheProgramSteps();

// A step registered for as long as the holder lives; the one registered before comes back.
class RegisteredStep {
public:
    RegisteredStep(ProgramStep step, ProgramSteps::Body body)
        : step_(step), previous_(TheProgramSteps().Register(step, std::move(body)))
    {}
    ~RegisteredStep() { TheProgramSteps().Register(step_, std::move(previous_)); }
    RegisteredStep(const RegisteredStep&) = delete;
    RegisteredStep& operator=(const RegisteredStep&) = delete;

private:
    ProgramStep step_;
    ProgramSteps::Body previous_;
};
