#pragma once
// The one blocking hand-over to the interface thread: a worker hands a piece of work over and
// waits for its result, while the stop predicate can still end the wait. On the interface thread
// (or before there is an application) the work runs at once. Modal boxes and the frame's sent
// messages both go through it.

#include <functional>

namespace platform {

// Runs work on the interface thread and returns its result; abandoned when the stop predicate
// says so while waiting (the work then never runs, or its result is dropped).
int RunOnInterfaceThread(std::function<int()> work, int abandonedResult);

// Polled while a worker waits; true ends the wait.
void SetInterfaceStopPredicate(std::function<bool()> stopRequested);

bool OnInterfaceThread();

}  // namespace platform
