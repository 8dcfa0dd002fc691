/*
 * Holds one optional callable for each start-up or exit step, in a table indexed by the step's
 * enum value. Register() fills or empties a slot and hands back its former content; Run() calls
 * what is there and reports whether anything was. Running the steps in order is left to the
 * callers, as each call runs a single step.
 */
#include "shell/program_steps.h"

#include <utility>

namespace {

// Has to name the last enumerator. The values run from 0 to 17, giving 18 slots; a step added
// behind it without a change here would be missing from the list and index past the table.
constexpr ProgramStep kLastStep = ProgramStep::UnloadSpellChecker;
constexpr std::size_t kStepCount = std::size_t(kLastStep) + 1;

}  // namespace

const char* ProgramStepName(ProgramStep step)
{
    switch (step) {
    case ProgramStep::LoadKeyTable:
        return "LoadKeyTable";
    case ProgramStep::LoadCabinet:
        return "LoadCabinet";
    case ProgramStep::LayOutMailWindow:
        return "LayOutMailWindow";
    case ProgramStep::BuildMenus:
        return "BuildMenus";
    case ProgramStep::BuildAddressIndex:
        return "BuildAddressIndex";
    case ProgramStep::StartPgp:
        return "StartPgp";
    case ProgramStep::LoadPlugins:
        return "LoadPlugins";
    case ProgramStep::LoadSpellChecker:
        return "LoadSpellChecker";
    case ProgramStep::AddToolBarTips:
        return "AddToolBarTips";
    case ProgramStep::SaveReadingPosition:
        return "SaveReadingPosition";
    case ProgramStep::SaveCabinet:
        return "SaveCabinet";
    case ProgramStep::EmptyTrashAtExit:
        return "EmptyTrashAtExit";
    case ProgramStep::DeleteEditorWorkFiles:
        return "DeleteEditorWorkFiles";
    case ProgramStep::SaveRecordedOperations:
        return "SaveRecordedOperations";
    case ProgramStep::FlushListCache:
        return "FlushListCache";
    case ProgramStep::EndPgp:
        return "EndPgp";
    case ProgramStep::UnloadPlugins:
        return "UnloadPlugins";
    case ProgramStep::UnloadSpellChecker:
        return "UnloadSpellChecker";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

std::vector<ProgramStep> AllProgramSteps()
{
    std::vector<ProgramStep> steps;
    for (std::size_t i = 0; i < kStepCount; ++i)
        steps.push_back(ProgramStep(i));
    return steps;
}

ProgramSteps::Body ProgramSteps::Register(ProgramStep step, Body body)
{
    // The table gets its full size at the first registration; until then Has() answers false by
    // the size check.
    if (bodies_.size() < kStepCount)
        bodies_.resize(kStepCount);
    // RegisteredStep relies on the old body coming back, even an empty one, to restore the slot.
    return std::exchange(bodies_[std::size_t(step)], std::move(body));
}

bool ProgramSteps::Has(ProgramStep step) const
{
    return std::size_t(step) < bodies_.size() && bodies_[std::size_t(step)];
}

bool ProgramSteps::Run(ProgramStep step) const
{
    if (!Has(step))
        return false;
    // A copy: a step may register or take out steps while it runs.
    const Body body = bodies_[std::size_t(step)];
    body();
    return true;
}

std::vector<ProgramStep> ProgramSteps::Registered() const
{
    std::vector<ProgramStep> steps;
    // The result follows the enum's order, whatever the order of registration.
    for (ProgramStep step : AllProgramSteps())
        if (Has(step))
            steps.push_back(step);
    return steps;
}

ProgramSteps& TheProgramSteps()
{
    static ProgramSteps steps;
    return steps;
}
