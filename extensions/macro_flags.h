#pragma once
// The macro recorder's two flags: a macro is being recorded, a macro is being played back. The
// editor reads them (a store that cannot keep an undo copy is given up without asking during
// playback; recording is suspended around internal edits). Interface thread only.

struct MacroRecordingFlags {
    bool recording = false;
    bool playing = false;
};

MacroRecordingFlags& TheMacroRecordingFlags();

// The macro player's arguments of the command it plays: the 16-bit and the 32-bit value of the
// recorded operation, read by the command's handler.
struct MacroPlayerArguments {
    unsigned short word = 0;
    unsigned int value = 0;
};

MacroPlayerArguments& TheMacroPlayerArguments();
