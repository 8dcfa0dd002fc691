/*
 * Hands out one shared instance each of the flags and the arguments.
 */
#include "extensions/macro_flags.h"

MacroRecordingFlags& TheMacroRecordingFlags()
{
    static MacroRecordingFlags flags;
    return flags;
}

MacroPlayerArguments& TheMacroPlayerArguments()
{
    static MacroPlayerArguments arguments;
    return arguments;
}
