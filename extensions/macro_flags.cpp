#include "extensions/macro_flags.h"

MacroRecordingFlags& TheMacroRecordingFlags()
{
    static MacroRecordingFlags flags;
    return flags;
}
