#pragma once
// Waiting for another process to end, one that is not this process's child
// (the running instance, for `vistrello --quit`).

#include <chrono>
#include <sys/types.h>

namespace platform {

// True once the process `pid` has ended (a zombie counts as ended, so a
// parent that has not reaped it yet does not hold this up), false when
// `timeout` passed first or `pid` names no process that can be.
bool WaitForProcessEnd(pid_t pid, std::chrono::milliseconds timeout);

} // namespace platform
