#pragma once
// The short refusal sound of the program (the message beep of the user's BeepSoundType). The
// subsystem that owns the setting and the window installs how it sounds; until then a request
// makes no sound. Tests install a counter.

namespace platform {

using RefusalBeepFunction = void (*)();

// Installs the sound (null: none); returns the one installed before.
RefusalBeepFunction SetRefusalBeep(RefusalBeepFunction beep);
void RefusalBeep();

}  // namespace platform
