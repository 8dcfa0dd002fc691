#pragma once
// Counts the refusal beeps while it lives: a test sets it up, acts, and reads `beeps`.

#include "platform/beep.h"

inline int beeps = 0;

class BeepCounter {
public:
    BeepCounter() : previous_(platform::SetRefusalBeep(&Count)) { beeps = 0; }
    ~BeepCounter() { platform::SetRefusalBeep(previous_); }
    BeepCounter(const BeepCounter&) = delete;
    BeepCounter& operator=(const BeepCounter&) = delete;

private:
    static void Count() { ++beeps; }
    platform::RefusalBeepFunction previous_;
};
