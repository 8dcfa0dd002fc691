#pragma once
// The number of messages a benchmark works on: the environment variable's value when it holds a
// positive number (for quick iterations), else the benchmark's own figure.

#include <QtGlobal>

inline int MessageCountFromEnvironment(const char* variable, int fallback)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue(variable, &ok);
    return ok && n > 0 ? n : fallback;
}
